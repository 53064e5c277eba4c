// The review window's selection chain against a scripted loopback server:
// the requests byte for byte, the ids sent, the lists after each kind of
// failure, the cut parameters and the hidden page views.
#include "ControlNames.h"
#include "CoordinateLimits.h"
#include "CursorSample.h"
#include "ReviewWindowFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <climits>
#include <functional>

namespace {

// A request target with its percent-encoding undone, as GBK bytes.
QByteArray Decoded(const QByteArray& target) {
    // fromPercentEncoding turns each %XX back into its byte and leaves every other byte alone, so
    // the result holds the GBK bytes the window encoded and can be compared byte for byte with
    // Gbk() of the expected text.
    return QByteArray::fromPercentEncoding(target);
}

// Expected targets are built as GBK bytes because the decoded targets are GBK; ASCII text is the
// same in GBK, so plain literals in an expected list compare as they stand.
QByteArray Gbk(const QString& text) {
    return gbk::encode(text);
}

// A list of two classes that is well-formed but for its size: white space
// beyond what an XML reply holds.
QByteArray PaddedBeyondAnyXmlReply() {
    // The text is encoded first so that size() below counts GBK bytes, not characters.
    QByteArray reply = gbk::encode(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><Root><R><Class>08:八班</Class>"
                       "</R><R><Class>09:九班</Class></R></Root>"));
    // The spaces go just before the last closing tag, so the XML stays well-formed. The padding is
    // kMaxXmlReplyBytes + 1 minus the current size, so the reply ends up exactly one byte over the
    // bound. For example, a 150-byte reply gets kMaxXmlReplyBytes - 149 spaces.
    reply.insert(reply.lastIndexOf("</"), QByteArray(kMaxXmlReplyBytes + 1 - reply.size(), ' '));
    return reply;
}

// Gives a list's item texts in list order, so whole lists can be compared and printed when an
// expectation fails.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

using ReviewChain = ReviewWindowTest;

// The subject list is asked for on opening. Each pick then sends the next request, and the
// question-group pick sends two requests, GetCutParam and then QueryStQuestion. Re-picking the
// subject sends QueryClass again, so six targets are expected in this order.
TEST_F(ReviewChain, WholeChainSendsItsRequestsByteForByte) {
    serveSubjects({QStringLiteral("01:语文"), QStringLiteral("02:数学")});
    serveClasses({QStringLiteral("01:一班"), QStringLiteral("02:二班")});
    // The second group's id holds a space, so its requests test how a space is encoded in both
    // GetCutParam and QueryStQuestion.
    serveQuestions({{QStringLiteral("0201"), QStringLiteral("计算题")},
                    {QStringLiteral("02 2"), QStringLiteral("解答题")}});
    serveCutParam(QString(), PaperOf(QStringLiteral("自动"), 1));
    serveStudents({{QStringLiteral("260201"), QStringLiteral("王一"), QStringLiteral("7"), {}}});
    // The user id is set before the window is made, because QuerySubject is the first request and
    // carries it. The id holds a Chinese character and a space, so both GBK encoding and space
    // encoding are tested.
    state.UserId = QStringLiteral("张 r01");
    window = std::make_unique<TFrmViewTech>(state);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Each list waits for the user: nothing is preselected.
    EXPECT_EQ(Items(window->ComboBoxSubject),
              (QStringList{QStringLiteral("01:语文"), QStringLiteral("02:数学")}));
    // -1 means no current item.
    EXPECT_EQ(window->ComboBoxSubject->currentIndex(), -1);
    EXPECT_EQ(window->ComboBoxClass->count(), 0);

    // Item 1 is "02:数学", so the id sent from here on is "02".
    pick(window->ComboBoxSubject, 1);
    EXPECT_EQ(window->ComboBoxClass->currentIndex(), -1);
    pick(window->ComboBoxClass, 1);
    EXPECT_EQ(Items(window->ComboBoxQuestionId),
              (QStringList{QStringLiteral("计算题"), QStringLiteral("解答题")}));
    EXPECT_EQ(window->ComboBoxQuestionId->currentIndex(), -1);
    // The list shows "解答题" while the requests carry its id "02 2": items show names, requests
    // carry ids.
    pick(window->ComboBoxQuestionId, 1);
    // Re-picking an item repeats its step.
    pick(window->ComboBoxSubject, 1);

    // The raw targets, still percent-encoded, in the order the server received them.
    const QList<QByteArray> targets = server.requests();
    const QList<QByteArray> expected = {
        Gbk(QStringLiteral("/QuerySubject?UserId=张 r01")),
        "/QueryClass?SubjectId=02",
        "/QueryQuestion?SubjectId=02",
        "/GetCutParam?Questionid=02 2",
        "/QueryStQuestion?Questionid=02 2&ClassId=02",
        "/QueryClass?SubjectId=02",
    };
    // ASSERT rather than EXPECT, so the loop below never indexes expected past its end.
    ASSERT_EQ(targets.size(), expected.size());
    for (int i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(Decoded(targets[i]), expected[i]) << i;
        // A space travels as "%20", never as itself.
        EXPECT_FALSE(targets[i].contains(' ')) << targets[i].constData();
    }
    // The raw form: the user id's first character as GBK bytes percent-encoded, followed by the
    // space as %20.
    EXPECT_TRUE(targets[0].startsWith("/QuerySubject?UserId=%D5%C5%20r01"))
        << targets[0].constData();
    EXPECT_TRUE(targets[3].endsWith("Questionid=02%202")) << targets[3].constData();
    // Both the question id and the permission id take the chosen group's id, not its shown name.
    EXPECT_EQ(state.QuestionId, QStringLiteral("02 2"));
    EXPECT_EQ(state.PermissionId, QStringLiteral("02 2"));
    EXPECT_EQ(window->ListView->topLevelItemCount(), 1);
    // An empty list of shown messages means the whole chain ran without a dialog.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// name labels the case in test names; item is the text served for both the subject and the class
// list; id is what the requests must carry for it.
struct IdCase {
    const char* name;
    QString item;
    QString id;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

// The window fixture, run once per IdCase.
class ReviewItemId : public ReviewWindowTest, public ::testing::WithParamInterface<IdCase> {};

// The id of a subject or class item is the text before its first ":".
TEST_P(ReviewItemId, IsSentForBothSubjectAndClass) {
    // The same item is served as the only subject and the only class, so one id must show up in
    // all three requests.
    const IdCase& c = GetParam();
    serveSubjects({c.item});
    serveClasses({c.item});
    serveQuestions({{QStringLiteral("0101"), QStringLiteral("基础知识")}});
    serveCutParam(QString(), PaperOf(QStringLiteral("自动"), 1));
    serveStudents({});
    openWindow();
    chooseQuestionGroup();

    // Each request is taken by its command, and each must be sent exactly once for the single pick
    // chain.
    const QList<QByteArray> classes = server.requestsFor(QStringLiteral("QueryClass"));
    const QList<QByteArray> questions = server.requestsFor(QStringLiteral("QueryQuestion"));
    const QList<QByteArray> students = server.requestsFor(QStringLiteral("QueryStQuestion"));
    ASSERT_EQ(classes.size(), 1);
    ASSERT_EQ(questions.size(), 1);
    ASSERT_EQ(students.size(), 1);
    // The expectation goes through Gbk because some ids are Chinese, as in ChineseId, where the id
    // is "语文".
    EXPECT_EQ(Decoded(classes[0]), Gbk(QStringLiteral("/QueryClass?SubjectId=") + c.id));
    EXPECT_EQ(Decoded(questions[0]), Gbk(QStringLiteral("/QueryQuestion?SubjectId=") + c.id));
    EXPECT_EQ(Decoded(students[0]),
              Gbk(QStringLiteral("/QueryStQuestion?Questionid=0101&ClassId=") + c.id));
    // found reports whether ClassId is present at all. With an empty id it must still be sent,
    // with an empty value.
    bool found = false;
    // ClassId comes last in the query, so for the QueryCharacters case this only reads back
    // "a&b=c" if the "&" and "=" were percent-encoded and did not split the query.
    EXPECT_EQ(QueryValue(students[0], "ClassId", &found), c.id);
    EXPECT_TRUE(found);
    // The lists show the items exactly as sent.
    EXPECT_EQ(window->ComboBoxSubject->itemText(0), c.item);
}

// Each case runs under its own name, for example
// ReviewItemId.IsSentForBothSubjectAndClass/Cases/SpaceInTheId.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewItemId,
    ::testing::Values(
        IdCase{"TwoDigits", QStringLiteral("01:语文"), QStringLiteral("01")},
        IdCase{"NoColonGivesEmptyId", QStringLiteral("语文"), QString()},
        IdCase{"TwoColonsTakeTheFirst", QStringLiteral("01:语:文"), QStringLiteral("01")},
        IdCase{"SpaceInTheId", QStringLiteral("0 1:语文"), QStringLiteral("0 1")},
        IdCase{"LeadingColon", QStringLiteral(":语文"), QString()},
        IdCase{"ChineseId", QStringLiteral("语文:一"), QStringLiteral("语文")},
        IdCase{"QueryCharacters", QStringLiteral("a&b=c:x"), QStringLiteral("a&b=c")}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

// --- Failures -----------------------------------------------------------

struct FailureKind {
    // Used as the test name suffix and by PrintTo.
    const char* name;
    // The HTTP status the scripted server answers with.
    int status = 200;
    QByteArray body;
    // When true, the server closes the connection without replying.
    bool drop = false;
    bool loads = false;   // the body is well-formed XML
    bool hasRoot = false; // and has a declaration before its root
};

void PrintTo(const FailureKind& c, std::ostream* os) {
    *os << c.name;
}

// Each FailureKind is applied in turn to every request of the chain.
class ReviewFailure : public ReviewWindowTest, public ::testing::WithParamInterface<FailureKind> {
protected:
    // Sets both the drop flag and the reply for one command, so every later request of that
    // command meets this kind of failure until it is scripted again.
    void fail(const QString& command) {
        const FailureKind& k = GetParam();
        server.setDropConnection(command, k.drop);
        server.setReply(command, k.body, k.status);
    }
};

// Every request of the chain is silent; what each list keeps after each kind
// of failure.
TEST_P(ReviewFailure, ListsKeepWhatTheyHeldAndNothingIsShown) {
    // The window is first brought fully up with good replies; after that, each step breaks one
    // command.
    const FailureKind& k = GetParam();
    // Two turns separated by "|"; their first "$" fields, 1 and 2, become the turn items checked
    // below.
    const QString row1Turns = QStringLiteral("1$7$0;10;10;7!|2$8$0;10;10;8!");
    // One cut region 40 wide and 30 high, on page 1, with image number 0; auto cut mode and one
    // page.
    openAt(QStringLiteral("1,1,0,0,40,30,0"), QStringLiteral("自动"), 1,
           {{QStringLiteral("260201"), QStringLiteral("王一"), QStringLiteral("8"), row1Turns},
            {QStringLiteral("260202"), QStringLiteral("王二"), QStringLiteral("6"), {}}});
    // Picture 1 of the first student is served, so clicking its row loads an image and fills the
    // turn list.
    servePicture(FileOf(QStringLiteral("260201"), 1), MarkedPicture(60, 60, 1));
    clickRow(0);
    ASSERT_EQ(turnItems(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Taken before any failure, so the final checks can show the subject list was never touched.
    const QStringList subjects = Items(window->ComboBoxSubject);
    const QStringList classes = Items(window->ComboBoxClass);

    // A class list fails to reload.
    fail(QStringLiteral("QueryClass"));
    // Re-picking the subject re-sends QueryClass, which now fails.
    pick(window->ComboBoxSubject, 0);
    EXPECT_EQ(Items(window->ComboBoxClass), classes);

    // The cut parameters fail: the regions stay (a readable reply without a
    // Cut has none) and the question choice still loads the student list.
    const QList<CutRegion> cutsBefore = window->ReviewCuts;
    // Breaks only GetCutParam; the student list reply is still good at this point.
    fail(QStringLiteral("GetCutParam"));
    // Clearing requests makes the count below cover only this pick.
    server.clearRequests();
    pick(window->ComboBoxQuestionId, 0);
    // Only NoRecords has both a declaration and a root, so only that reply is read as a readable
    // list of no regions, which replaces the old ones.
    if (k.hasRoot) {
        EXPECT_TRUE(window->ReviewCuts.isEmpty());
    } else {
        ASSERT_EQ(window->ReviewCuts.size(), cutsBefore.size());
        EXPECT_EQ(CutFields(window->ReviewCuts[0]), CutFields(cutsBefore[0]));
    }
    // A failed GetCutParam must not stop the chain; the student request still follows it.
    EXPECT_EQ(server.requestsFor(QStringLiteral("QueryStQuestion")).size(), 1);

    // The student list fails to reload: it keeps its rows, unless the reply
    // was a readable list of no students.
    fail(QStringLiteral("QueryStQuestion"));
    // The question group is picked again, with GetCutParam still failing and QueryStQuestion now
    // failing as well.
    pick(window->ComboBoxQuestionId, 0);
    // NoRecords empties the list; every other kind keeps both earlier rows.
    EXPECT_EQ(window->ListView->topLevelItemCount(), k.hasRoot ? 0 : 2);
    // The selection is cleared whether or not the rows are kept.
    EXPECT_EQ(window->ListView->selectedItems().size(), 0);

    // The question list: a reply that loads clears it and the turn list.
    fail(QStringLiteral("QueryQuestion"));
    // Picking the class sends QueryQuestion.
    pick(window->ComboBoxClass, 0);
    // NoDeclaration and NoRecords both load, so the question list is cleared; every other kind
    // leaves its single item.
    EXPECT_EQ(Items(window->ComboBoxQuestionId).size(), k.loads ? 0 : 1);
    EXPECT_EQ(turnItems().size(), k.loads ? 0 : 2);
    // The turn list is disabled together with being cleared, and stays enabled when it keeps its
    // items.
    EXPECT_EQ(window->ComboBoxTurn->isEnabled(), !k.loads);

    EXPECT_EQ(Items(window->ComboBoxSubject), subjects);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// No good reply is scripted before this failure, so the subject list has never held anything.
TEST_P(ReviewFailure, SubjectListStaysEmptyWhenTheFirstRequestFails) {
    fail(QStringLiteral("QuerySubject"));
    openWindow();
    EXPECT_EQ(window->ComboBoxSubject->count(), 0);
    // Exactly one request: a failure is not retried.
    EXPECT_EQ(server.requestsFor(QStringLiteral("QuerySubject")).size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// ErrorStatus carries well-formed XML, yet its 500 status makes it count as not loaded.
// LargerThanAnyXmlReply is well-formed but one byte over the bound, and is also treated as not
// loaded.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReviewFailure,
    ::testing::Values(
        FailureKind{"ErrorStatus", 500, "<?xml version=\"1.0\"?><Root/>"},
        FailureKind{"DroppedConnection", 200, "", true}, FailureKind{"EmptyBody", 200, ""},
        FailureKind{"BlankBody", 200, " \r\n\t "},
        FailureKind{"MalformedXml", 200, "<?xml version=\"1.0\"?><Root><R><Class>x</R>"},
        // Loads, but the root is the only top-level node.
        FailureKind{"NoDeclaration", 200, "<Root><R><Class>03:三班</Class></R></Root>", false,
                    true},
        FailureKind{"NoRecords", 200, "<?xml version=\"1.0\" encoding=\"GBK\"?><Root/>", false,
                    true, true},
        FailureKind{"LargerThanAnyXmlReply", 200, PaddedBeyondAnyXmlReply()}),
    [](const ::testing::TestParamInfo<FailureKind>& info) { return std::string(info.param.name); });

// --- Cut parameters -------------------------------------------------------

struct CutParamCase {
    // Used as the test name suffix and by PrintTo.
    const char* name;
    // The Cut value of the GetCutParam reply.
    QString cut;
    // The Paper value, as comma-separated pieces.
    QString paper;
    QList<CutRegion> cuts; // ReviewCuts afterwards
    bool paperStored;      // ImageRoot, the counts and CutMode taken
    int slotCount;         // size of ReviewPageSlots afterwards
};

void PrintTo(const CutParamCase& c, std::ostream* os) {
    *os << c.name;
}

class ReviewCutParam : public ReviewWindowTest,
                       public ::testing::WithParamInterface<CutParamCase> {};

// All nines, a value no case's reply produces, so a case can tell regions that were kept from
// regions that were replaced.
const QList<CutRegion> kOldCuts = {{9, 9, 9, 9, 9, 9, 9}};
// The regions of the fourteen integers "1,1,0,0,10,10,21,2,2,0,10,10,20,22", taken seven at a time
// in CutFields order.
const QList<CutRegion> kTwoCuts = {{1, 1, 0, 0, 10, 10, 21}, {2, 2, 0, 10, 10, 20, 22}};

// `count` pieces of "1".
QString Ones(int count) {
    // Joined with commas; Ones(3) gives "1,1,1".
    return QStringList(count, QStringLiteral("1")).join(QLatin1Char(','));
}

// Each case shows what is taken from the reply and what is left as it was.
TEST_P(ReviewCutParam, StoresWhatTheReplyHoldsWithinBounds) {
    const CutParamCase& c = GetParam();
    // The old state values all differ from what the reply's paper "D:\img,3,2,4,…,定制" would set,
    // so the checks below can tell whether the paper was stored.
    state.ImageRoot = QStringLiteral("old");
    state.StudentFolderStart = 7;
    state.StudentFolderLength = 7;
    state.SheetImageCount = 7;
    state.PageCount = 3;
    state.CutMode = QStringLiteral("旧");
    serveSubjects({QStringLiteral("01:语文")});
    serveClasses({QStringLiteral("01:一班")});
    serveQuestions({{QStringLiteral("0101"), QStringLiteral("基础知识")}});
    serveCutParam(c.cut, c.paper);
    serveStudents({});
    openWindow();
    // Set once the window exists and before the chain reaches GetCutParam, so it is the value that
    // a reply stores over or keeps.
    window->ReviewCuts = kOldCuts;
    chooseQuestionGroup();

    // ASSERT on the size first, so the loop below never indexes past the end of either list.
    ASSERT_EQ(window->ReviewCuts.size(), c.cuts.size());
    for (int i = 0; i < c.cuts.size(); ++i)
        EXPECT_EQ(CutFields(window->ReviewCuts[i]), CutFields(c.cuts[i])) << i;
    // From the paper's pieces: piece 1 is the image root, pieces 2 to 4 are the folder start,
    // folder length and sheet image count, and piece 7 is the cut mode.
    if (c.paperStored) {
        EXPECT_EQ(state.ImageRoot, QStringLiteral("D:\\img"));
        EXPECT_EQ(state.StudentFolderStart, 3);
        EXPECT_EQ(state.StudentFolderLength, 2);
        EXPECT_EQ(state.SheetImageCount, 4);
        EXPECT_EQ(state.CutMode, QStringLiteral("定制"));
    } else {
        EXPECT_EQ(state.ImageRoot, QStringLiteral("old"));
        EXPECT_EQ(state.CutMode, QStringLiteral("旧"));
        EXPECT_EQ(state.SheetImageCount, 7);
    }
    // The slot count is the page count plus one whenever the layout ends in a valid page count: 2
    // pages give 3 slots, and the kept count of 3 gives 4. It is 0 in the cases where the slots
    // are not rebuilt.
    ASSERT_EQ(window->ReviewPageSlots.size(), c.slotCount);
    // Slot 0 is left unchecked; every later slot must start empty, with page number 0 and not
    // loaded.
    for (int i = 1; i < c.slotCount; ++i) {
        EXPECT_EQ(window->ReviewPageSlots[i].PageNumber, 0) << i;
        EXPECT_FALSE(window->ReviewPageSlots[i].Loaded) << i;
    }
    // The page views follow PageCount whatever happened.
    EXPECT_EQ(window->PageViews.size(), qMax(0, int(state.PageCount)));
    // Whatever happened to the cuts, the student list is still requested exactly once.
    EXPECT_EQ(server.requestsFor(QStringLiteral("QueryStQuestion")).size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// In the first case, 15 integers make two full regions of seven, and the trailing 99 does not fill
// a third, so it is dropped. MostRegionsAllowed has 256 × 7 + 6 integers, giving 256 regions with
// six left over. 257 full regions is one past the bound, so nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewCutParam,
    ::testing::Values(
        CutParamCase{"FifteenIntegersGiveTwoRegions",
                     QStringLiteral("1,1,0,0,10,10,21,2,2,0,10,10,20,22,99"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"), kTwoCuts, true, 3},
        CutParamCase{"RegionsInParentheses",
                     QStringLiteral("(1,1,0,0,10,10,21)(2,2,0,10,10,20,22)"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"), kTwoCuts, true, 3},
        CutParamCase{
            "NoCut", QString(), QStringLiteral("D:\\img,3,2,4,0,0101,定制,是"), {}, true, 1},
        // A bad piece part-way: the regions are resized and read up to it;
        // the paper layout is not reached.
        CutParamCase{"NonIntegerPiece",
                     QStringLiteral("1,1,0,0,10,10,21,2,x,0,10,10,20,22"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"),
                     {{1, 1, 0, 0, 10, 10, 21}, {2, 0, 0, 0, 0, 0, 0}},
                     false,
                     0},
        CutParamCase{"NinePiecePaperIsIgnored",
                     QStringLiteral("1,1,0,0,10,10,21"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是,x"),
                     {{1, 1, 0, 0, 10, 10, 21}},
                     false,
                     4},
        CutParamCase{"SevenPiecePaperIsIgnored",
                     QStringLiteral("1,1,0,0,10,10,21"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制"),
                     {{1, 1, 0, 0, 10, 10, 21}},
                     false,
                     4},
        CutParamCase{"PageCountMinusOne",
                     QStringLiteral("1,1,0,0,10,10,21"),
                     QStringLiteral("D:\\img,3,2,4,-1,0101,定制,是"),
                     {{1, 1, 0, 0, 10, 10, 21}},
                     true,
                     0},
        // Beyond the bounds nothing of the reply is stored.
        CutParamCase{"TooManyRegions", Ones(257 * 7),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"), kOldCuts, false, 0},
        CutParamCase{"MostRegionsAllowed", Ones(256 * 7 + 6),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"),
                     QList<CutRegion>(256, CutRegion{1, 1, 1, 1, 1, 1, 1}), true, 3},
        CutParamCase{"PageCountBeyondLimits", QStringLiteral("1,1,0,0,10,10,21"),
                     QStringLiteral("D:\\img,3,2,4,65,0101,定制,是"), kOldCuts, false, 0},
        // Region edges beyond any picture are clamped to the image layer's
        // bound, as the marking parameters clamp them; page and image
        // numbers are names and stay as sent.
        CutParamCase{"EdgesBeyondAnyPictureAreClamped",
                     QStringLiteral("1,2147483647,-2147483648,2147483647,2147483647,-2147483648,"
                                    "-2147483648"),
                     QStringLiteral("D:\\img,3,2,4,2,0101,定制,是"),
                     {{1, 2147483647, -imaging::kMaxCoordinate, imaging::kMaxCoordinate,
                       imaging::kMaxCoordinate, -imaging::kMaxCoordinate, INT_MIN}},
                     true,
                     3}),
    [](const ::testing::TestParamInfo<CutParamCase>& info) {
        // Each case runs under its own name.
        return std::string(info.param.name);
    });

// --- Page views -------------------------------------------------------------

TEST_F(ReviewChain, PageViewsFollowThePageCount) {
    // No cut parameters are served here; choose() below serves them, with a new page count each
    // time.
    serveSubjects({QStringLiteral("01:语文")});
    serveClasses({QStringLiteral("01:一班")});
    serveQuestions({{QStringLiteral("0101"), QStringLiteral("基础知识")}});
    serveStudents({});
    openWindow();
    // Serves a paper with the given page count, then picks the question group, so its GetCutParam
    // reply carries that count.
    const auto choose = [&](int pageCount) {
        serveCutParam(QString(), PaperOf(QStringLiteral("自动"), pageCount));
        pick(window->ComboBoxQuestionId, 0);
    };
    pick(window->ComboBoxSubject, 0);
    pick(window->ComboBoxClass, 0);

    choose(2);
    ASSERT_EQ(window->PageViews.size(), 2);
    // The pointers are kept, so the check below can show that growing to four pages reuses the
    // first two views rather than making new ones.
    const QList<imaging::ImageView*> firstTwo = window->PageViews;
    choose(4);
    ASSERT_EQ(window->PageViews.size(), 4);
    // Each view has its own sheet, and each sheet is a tab of WorkPageControl.
    ASSERT_EQ(window->PageSheets.size(), 4);
    EXPECT_EQ(window->PageViews.mid(0, 2), firstTwo);
    QTabWidget* tabs = window->WorkPageControl;
    ASSERT_EQ(tabs->count(), 4);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(tabs->widget(j), window->PageSheets[j]);
        // The tab text is the page number counted from 1, while the tool tip holds the index
        // counted from 0.
        EXPECT_EQ(tabs->tabText(j), QString::number(j + 1));
        EXPECT_EQ(tabs->tabToolTip(j), QString::number(j));
        EXPECT_EQ(window->PageViews[j]->parentWidget(), window->PageSheets[j]);
        EXPECT_EQ(window->PageViews[j]->backgroundColor(), QColor(235, 242, 255));
        // Every page view stays hidden within the window.
        EXPECT_FALSE(window->PageViews[j]->isVisibleTo(window.get()));
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Four pages give five slots.
    EXPECT_EQ(window->ReviewPageSlots.size(), 5);

    // A page count of 0 removes every view, sheet and tab, and leaves a single slot.
    choose(0);
    EXPECT_TRUE(window->PageViews.isEmpty());
    EXPECT_TRUE(window->PageSheets.isEmpty());
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_EQ(window->ReviewPageSlots.size(), 1);
}

// --- What each choice clears ------------------------------------------------

TEST_F(ReviewChain, ClassChoiceKeepsTheStudentsUntilAQuestionGroupIsChosen) {
    // One student whose only turn has a single tag record, so clicking the row enables the turn
    // list.
    openAt(QString(), QStringLiteral("自动"), 1,
           {{QStringLiteral("260101"), QStringLiteral("李一"), QStringLiteral("5"),
             QStringLiteral("1$5$2;1;1;X!")}});
    // The class list is rescripted with two classes and reloaded by re-picking the subject.
    serveClasses({QStringLiteral("01:一班"), QStringLiteral("02:二班")});
    pick(window->ComboBoxSubject, 0);
    clickRow(0);
    ASSERT_TRUE(window->ComboBoxTurn->isEnabled());
    // Clearing requests makes the emptiness check below cover only the class pick.
    server.clearRequests();

    // Item 1 is "02:二班". The pick clears and disables the turn list, but keeps the student rows
    // and sends no student request.
    pick(window->ComboBoxClass, 1);
    EXPECT_EQ(window->ListView->topLevelItemCount(), 1);
    EXPECT_EQ(window->ComboBoxTurn->count(), 0);
    EXPECT_FALSE(window->ComboBoxTurn->isEnabled());
    EXPECT_TRUE(server.requestsFor(QStringLiteral("QueryStQuestion")).isEmpty());

    // The student list is only requested once a group is chosen, and it then carries the new class
    // id.
    pick(window->ComboBoxQuestionId, 0);
    const QList<QByteArray> students = server.requestsFor(QStringLiteral("QueryStQuestion"));
    ASSERT_EQ(students.size(), 1);
    EXPECT_EQ(QueryValue(students[0], "ClassId"), QStringLiteral("02"));
}

TEST_F(ReviewChain, QuestionChoiceClearsSelectionTurnTagsAndImageButKeepsTheTurnItems) {
    // The region runs from 0 to 40 across and 0 to 30 down, so the image cut from the 50 × 50
    // picture is 40 wide.
    openAt(QStringLiteral("1,1,0,0,40,30,0"), QStringLiteral("自动"), 1,
           {{QStringLiteral("260101"), QStringLiteral("李一"), QStringLiteral("5"),
             QStringLiteral("1$5$2;1;1;X!|2$6$3;2;2;10;10!")}});
    servePicture(FileOf(QStringLiteral("260101"), 1), MarkedPicture(50, 50, 1));
    clickRow(0);
    ASSERT_EQ(image().layer().count(), 1);
    // 40 is the region's X2 minus its X1.
    ASSERT_EQ(image().imageWidth(), 40);

    pick(window->ComboBoxQuestionId, 0);
    EXPECT_TRUE(window->ListView->selectedItems().isEmpty());
    EXPECT_TRUE(window->TurnTags.isEmpty());
    EXPECT_EQ(image().layer().count(), 0);
    // After the pick, every pixel of the image must be white.
    const QImage blank = image().image();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    // The turn items stay; picking one now only removes the marks.
    EXPECT_EQ(turnItems(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // A blank object is added by hand, so the turn pick can be seen to empty the layer even with
    // no student selected.
    image().layer().add(imaging::VectorObject{});
    pick(window->ComboBoxTurn, 0);
    EXPECT_EQ(image().layer().count(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// --- Layout -------------------------------------------------------------------

TEST_F(ReviewChain, ControlsAsTheTeacherFindsThem) {
    // Checks the properties of a shown window, and of an unshown one for its geometry.
    openWindow();
    TFrmViewTech& w = *window;
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A second window that is never shown; it must take the primary screen's whole available area.
    TFrmViewTech fresh(state);
    EXPECT_EQ(fresh.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(w.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(w.font().pointSize(), 9);

    EXPECT_EQ(w.RzToolbar1->height(), 29);
    EXPECT_EQ(w.RzToolButton20->text(), QStringLiteral("退出"));
    EXPECT_EQ(w.LabelSubject->text(), QStringLiteral("科目:"));
    EXPECT_EQ(w.LabelClass->text(), QStringLiteral("班级:"));
    EXPECT_EQ(w.LabelQuestionId->text(), QStringLiteral("题组:"));
    EXPECT_EQ(w.LabelTurn->text(), QStringLiteral("轮次"));
    const QList<QPair<QComboBox*, int>> lists = {{w.ComboBoxSubject, 109},
                                                 {w.ComboBoxClass, 108},
                                                 {w.ComboBoxQuestionId, 138},
                                                 {w.ComboBoxTurn, 72}};
    // Each list has its fixed width and cannot be edited, so the user can only pick existing
    // items.
    for (const auto& [list, width] : lists) {
        EXPECT_EQ(list->width(), width) << list->objectName().toStdString();
        EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
    }
    // Left to right along the tool bar.
    const QList<QWidget*> order = {w.RzToolButton4, w.RzToolButton20,     w.ComboBoxSubject,
                                   w.ComboBoxClass, w.ComboBoxQuestionId, w.ComboBoxTurn,
                                   w.RzToolButton1, w.RzToolButton2,      w.RzToolButton3};
    // Each control's x must be strictly greater than the one before it, which holds them in the
    // listed order.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;

    EXPECT_EQ(w.Panel1->width(), 105);
    EXPECT_EQ(w.Splitter->widget(0), w.Panel1);
    EXPECT_EQ(w.Splitter->widget(1), w.ImageEnVect);
    EXPECT_EQ(w.ListView->columnCount(), 4);
    EXPECT_TRUE(w.ListView->isHeaderHidden());
    // Column 0 is one pixel wide, column 3 is hidden, and the header is hidden, so the rows show
    // as bare text.
    EXPECT_EQ(w.ListView->columnWidth(0), 1);
    EXPECT_TRUE(w.ListView->isColumnHidden(3));
    EXPECT_EQ(w.ListView->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(w.ListView->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(w.ListView->isSortingEnabled());
    EXPECT_FALSE(w.WorkPageControl->isVisibleTo(&w));
    EXPECT_FALSE(w.WorkPageControl->isEnabled());
    // The page tabs are hidden and disabled, and only 2 pixels high.
    EXPECT_EQ(w.WorkPageControl->height(), 2);
    EXPECT_EQ(w.ImageEnVect->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(w.ImageEnVect->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_DOUBLE_EQ(w.ImageEnVect->zoom(), 100);
}

// The tool bar's style sheet (its gradient) once kept the window's font from
// the controls on it: they showed the desktop's sans-serif face while the
// rest of the window showed 宋体.
TEST_F(ReviewChain, ToolBarControlsAndTheirDropDownsShowTheWindowsFont) {
    // Besides the controls themselves, the pop-up views of two lists are checked, since a pop-up
    // is a separate widget with its own font.
    openWindow();
    TFrmViewTech& w = *window;
    const QList<QWidget*> controls = {w.RzToolButton20,      w.LabelSubject,
                                      w.ComboBoxSubject,     w.LabelClass,
                                      w.ComboBoxClass,       w.LabelQuestionId,
                                      w.ComboBoxQuestionId,  w.LabelTurn,
                                      w.ComboBoxTurn,        w.ComboBoxSubject->view(),
                                      w.ComboBoxTurn->view()};
    for (const QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString() + " " +
                     control->metaObject()->className());
        // The family is compared as a std::string, so a failure prints the name that was actually
        // found.
        EXPECT_EQ(control->font().family().toStdString(), "宋体");
        EXPECT_EQ(control->font().pointSize(), 9);
    }
}

// With no subject picked, Down moves to the first item, and that key step alone must send
// QueryClass for it.
TEST_F(ReviewChain, ArrowKeyInASubjectListPicksTheNextSubject) {
    serveSubjects({QStringLiteral("01:语文"), QStringLiteral("02:数学")});
    serveClasses({QStringLiteral("01:一班")});
    openWindow();
    window->activateWindow();
    // The window is activated first so the key press reaches the subject list.
    window->ComboBoxSubject->setFocus();
    QTest::keyClick(window->ComboBoxSubject, Qt::Key_Down);
    const QList<QByteArray> classes = server.requestsFor(QStringLiteral("QueryClass"));
    ASSERT_EQ(classes.size(), 1);
    EXPECT_EQ(QueryValue(classes[0], "SubjectId"), QStringLiteral("01"));
    // The single class served is loaded from that request.
    EXPECT_EQ(window->ComboBoxClass->count(), 1);
}

// The student case goes through GetImageFile, so the picture is served before the loop starts.
TEST_F(ReviewChain, EachChoiceThatAsksTheServerShowsTheWaitCursorWhileItWaits) {
    openAt(QStringLiteral("1,1,0,0,40,30,0"), QStringLiteral("自动"), 1,
           {{QStringLiteral("260101"), QStringLiteral("李一"), QStringLiteral("5"),
             QStringLiteral("1$5$2;1;1;X!")}});
    servePicture(FileOf(QStringLiteral("260101"), 1), PlainPicture(40, 30, qRgb(200, 200, 200)));
    // For each choice, its name in the trace, the request it sends first, and the action that
    // makes the choice.
    const struct {
        const char* name;
        QString command; // the choice's first request
        std::function<void()> choose;
    } cases[] = {
        {"subject", QStringLiteral("QueryClass"), [this] { pick(window->ComboBoxSubject, 0); }},
        {"class", QStringLiteral("QueryQuestion"), [this] { pick(window->ComboBoxClass, 0); }},
        {"question group", QStringLiteral("GetCutParam"),
         [this] { pick(window->ComboBoxQuestionId, 0); }},
        {"student", QStringLiteral("GetImageFile"), [this] { clickRow(0); }},
    };
    // Every reply is delayed by 300 ms, so the cursor can be seen while the window waits.
    server.setDelayMs(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Exactly one cursor shape is seen during the choice, and that shape is the wait cursor.
        EXPECT_EQ(CursorSeenDuring(c.choose), QList<Qt::CursorShape>{Qt::WaitCursor});
        EXPECT_FALSE(server.requestsFor(c.command).isEmpty());
        // No override cursor may be left behind once the choice returns.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Accessible names are checked for a few controls directly and for every control through
// UnnamedControls.
TEST_F(ReviewChain, EveryControlHasAnAccessibleName) {
    openWindow();
    TFrmViewTech& w = *window;
    // A list is named by its label, without the colon.
    EXPECT_EQ(w.ComboBoxSubject->accessibleName(), QStringLiteral("科目"));
    EXPECT_EQ(w.ComboBoxTurn->accessibleName(), QStringLiteral("轮次"));
    EXPECT_EQ(w.RzToolButton1->accessibleName(), QStringLiteral("放大"));
    EXPECT_EQ(w.RzToolButton20->accessibleName(), QStringLiteral("退出"));
    // UnnamedControls lists the controls that have no accessible name; the list must be empty.
    EXPECT_EQ(UnnamedControls(w), QStringList());
    // The drawn icons are drawn again for a screen scaled by two.
    const QPixmap sharp = w.RzToolButton1->icon().pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
}
