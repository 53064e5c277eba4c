// The demo server over real HTTP: a marker's whole round trip, handing out
// papers, the call-back buffer, passwords and the refusals of bad requests.

#include "DemoServerHarness.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

using Params = QList<std::pair<QString, QString>>;

// The reply body the server sends when a write succeeds, compared after decoding it from GBK with
// fromGbk; refusals are checked with EXPECT_NE against it.
const QString kSuccess = QStringLiteral("成功");

// One cut region from the parameter reply: the page it lies on, its corners (x1, y1) and (x2, y2)
// in page-image pixels, and imageNo, which no test here reads.
struct Cut {
    int page, x1, y1, x2, y2, imageNo;
};

// Turns parentheses into commas, splits on commas dropping empty pieces, and reads the pieces
// seven at a time, skipping the first of each group and taking the next six in Cut's field order.
// For "(a,1,10,20,300,400,2)" the pieces are a,1,10,20,300,400,2 and the result is one
// Cut{1,10,20,300,400,2}. A trailing group shorter than seven is dropped, and a non-number becomes
// 0 through toInt.
QList<Cut> parseCuts(const QString& text) {
    QStringList items;
    // QString(text) makes a copy because replace() changes the string in place and text is const.
    for (const QString& piece :
         QString(text).replace('(', ',').replace(')', ',').split(',', Qt::SkipEmptyParts))
        items.append(piece);
    QList<Cut> cuts;
    // The condition i + 7 <= size keeps every index up to i + 6 inside the list.
    for (qsizetype i = 0; i + 7 <= items.size(); i += 7)
        cuts.append({items[i + 1].toInt(), items[i + 2].toInt(), items[i + 3].toInt(),
                     items[i + 4].toInt(), items[i + 5].toInt(), items[i + 6].toInt()});
    return cuts;
}

// What the marking client does to fetch a paper and submit it.
class Marker {
public:
    // Holds the harness by reference, so the harness must outlive the Marker; every request
    // carries the same user and permission.
    Marker(DemoServerHarness& h, QString user, QString permission)
        : m_h(h), m_user(std::move(user)), m_permission(std::move(permission)) {}

    // The returned element belongs to *doc, so the caller's document must stay alive while the
    // element is used. A non-200 status is recorded as a failure, but the parse still runs.
    QDomElement getQuestion(QDomDocument* doc) {
        const HttpReply r = m_h.get(QStringLiteral("GetQuestion"), {{"UserId", m_user},
                                                                    {"PermissionId", m_permission},
                                                                    {"FixUserId", ""},
                                                                    {"IsGetFixQuestion", ""}});
        EXPECT_EQ(r.status, 200);
        return xmlRoot(r.body, doc);
    }
    // Keeps the document local and returns only the StudentId text, which is "none" when the
    // server has no paper to hand out.
    QString nextStudent() {
        QDomDocument doc;
        return field(getQuestion(&doc), "StudentId");
    }
    // Returns the whole reply so callers can check either the success body or a refusal status
    // such as 409; IsExceptional and Description are always sent as "0" and empty.
    HttpReply submit(const QString& student, const QString& mark, const QString& submarks,
                     const QString& tag) {
        return m_h.get(QStringLiteral("SaveSymbol"), {{"UserId", m_user},
                                                      {"PermissionId", m_permission},
                                                      {"StudentId", student},
                                                      {"Mark", mark},
                                                      {"Submarks", submarks},
                                                      {"Tag", tag},
                                                      {"IsExceptional", "0"},
                                                      {"Description", ""}});
    }
    // Serial 1 asks for the paper this marker submitted most recently, 2 for the one before, and
    // so on; a serial past the end yields StudentId "none", as the call-back test shows.
    QDomElement callBack(int serial, QDomDocument* doc) {
        const HttpReply r =
            m_h.get(QStringLiteral("CallBack"), {{"UserId", m_user},
                                                 {"PermissionId", m_permission},
                                                 {"CallbackSerial", QString::number(serial)}});
        EXPECT_EQ(r.status, 200);
        return xmlRoot(r.body, doc);
    }

private:
    // A reference, not a copy: every Marker in a test talks to the one server the harness runs,
    // including after h.restart().
    DemoServerHarness& m_h;
    QString m_user;
    QString m_permission;
};

// The reply must declare GBK and list one child element per permission of the user.
TEST(DemoServer, SignInListsPermissionsWithMarkConfig) {
    DemoServerHarness h;
    const HttpReply r =
        h.get("ValidateUser", {{"UserId", "t01"}, {"Password", "1"}, {"OperMac", ""}});
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.startsWith(R"(<?xml version="1.0" encoding="GBK"?>)"));
    QDomDocument doc;
    const QDomElement root = xmlRoot(r.body, &doc);
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(root.attribute("Login"), "T");
    EXPECT_EQ(root.attribute("Name"), QStringLiteral("张老师"));
    QStringList ids;
    for (QDomElement p = root.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        ids.append(field(p, "PermissionId"));
    EXPECT_TRUE(ids.contains("010101"));
    EXPECT_TRUE(ids.contains("010102"));
    // Only the first permission's mark config is checked.
    EXPECT_EQ(field(root.firstChildElement(), "MarkConfig"), "|0|1|2|4|6|8|10|");
}

TEST(DemoServer, RefusedSignInsCarryAReasonAndLoginF) {
    DemoServerHarness h;
    // Three refusals: an unknown user, a known user with the wrong password, and the user t09 with
    // password 9.
    const QList<std::pair<QString, QString>> cases{{"nobody", "1"}, {"t01", "wrong"}, {"t09", "9"}};
    for (const auto& [user, password] : cases) {
        SCOPED_TRACE(user.toStdString());
        const HttpReply r =
            h.get("ValidateUser", {{"UserId", user}, {"Password", password}, {"OperMac", ""}});
        ASSERT_EQ(r.status, 200);
        QDomDocument doc;
        const QDomElement root = xmlRoot(r.body, &doc);
        EXPECT_EQ(root.attribute("Login"), "F");
        EXPECT_FALSE(root.attribute("Descrip").isEmpty());
        // A refused sign-in lists no permissions at all.
        EXPECT_TRUE(root.firstChildElement().isNull());
    }
}

// Walks one paper through parameters, image download, submission, call-back, a second turn,
// statistics, the review list and a server restart, all on one server whose state carries from
// step to step.
TEST(DemoServer, MarkingRoundTripSurvivesRestart) {
    DemoServerHarness h;
    // Parameters: cut regions on pages the paper has, inside the pictures.
    HttpReply r = h.get("GetParam", {{"UserId", "t01"}, {"PermissionId", "010101"}});
    ASSERT_EQ(r.status, 200);
    QDomDocument paramDoc;
    const QDomElement param = xmlRoot(r.body, &paramDoc);
    EXPECT_EQ(field(param, "Basic"), "0,10,1,2,0,01,1");
    // Paper fields used below: [0] is the image root, [1] a 1-based start and [2] a length within
    // the student id.
    const QStringList paper = field(param, "Paper").split(',');
    ASSERT_EQ(paper.size(), 9);
    const QList<Cut> cuts = parseCuts(field(param, "Cut"));
    ASSERT_FALSE(cuts.isEmpty());

    Marker t01(h, "t01", "010101");
    QDomDocument doc;
    const QDomElement question = t01.getQuestion(&doc);
    const QString student = field(question, "StudentId");
    ASSERT_FALSE(student.isEmpty());
    ASSERT_NE(student, "none");

    // Its page image, at the address the client builds.
    const QString folder = student.mid(paper[1].toInt() - 1, paper[2].toInt());
    // Backslash separators as in a Windows path; the second component is the first two digits of
    // the permission id.
    const QString file = paper[0] + "\\" + QStringLiteral("010101").left(2) + "\\" + folder + "\\" +
                         student + "_" + QString::number(cuts[0].page) + ".jpg";
    r = h.get("GetImageFile", {{"File", file}});
    ASSERT_EQ(r.status, 200);
    const QImage page = QImage::fromData(r.body, "JPEG");
    ASSERT_FALSE(page.isNull());
    EXPECT_GE(page.width(), 1240);
    EXPECT_GE(page.height(), 1754);
    // The first cut region must lie wholly inside the downloaded page, so the cut coordinates and
    // the images agree.
    EXPECT_TRUE(page.rect().contains(
        QRect(QPoint(cuts[0].x1, cuts[0].y1), QPoint(cuts[0].x2, cuts[0].y2))));

    // Submit with a tag holding Chinese, "+" and "&" (percent-encoded on the wire).
    const QString tag =
        QStringLiteral("0;900;80;3!0;900;330;4.5!2;200;500;好+对&!1;60;600;201;41!");
    r = t01.submit(student, "7.5", "1:3|2:4.5|", tag);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(fromGbk(r.body), kSuccess);

    QDomDocument backDoc;
    QDomElement back = t01.callBack(1, &backDoc);
    EXPECT_EQ(field(back, "StudentId"), student);
    // The tag must come back unchanged, so "+", "&" and Chinese survive the query encoding,
    // storage and the XML reply.
    EXPECT_EQ(field(back, "Tag"), tag);
    EXPECT_EQ(field(back, "Mark"), "7.5");

    // The second turn sees the first turn's mark and tag in its history.
    Marker t02(h, "t02", "010102");
    QString historyOfStudent;
    // t02 marks whatever it is handed until it reaches the paper t01 marked or runs out; ten tries
    // bound the loop, and if neither happens historyOfStudent stays empty and the check below
    // fails.
    for (int i = 0; i < 10; ++i) {
        QDomDocument d;
        const QDomElement q = t02.getQuestion(&d);
        // Breaking here leaves that paper held by t02 and not submitted, which the DoingCount
        // check later relies on.
        if (field(q, "StudentId") == student || field(q, "StudentId") == "none") {
            historyOfStudent = field(q, "AllTurnInfo");
            break;
        }
        ASSERT_EQ(
            fromGbk(
                t02.submit(field(q, "StudentId"), "5", "1:2|2:3|", "0;900;80;2!0;900;330;3!").body),
            kSuccess);
    }
    // The history entry is turn number, mark and tag joined by "$", here "1$7.5$" followed by the
    // tag.
    EXPECT_EQ(historyOfStudent, "1$7.5$" + tag);

    // Statistics computed from the stored marks.
    r = h.get("StaticUser", {{"UserId", "t01"}});
    QDomDocument statDoc;
    QDomElement stat = xmlRoot(r.body, &statDoc);
    // t01 submitted exactly one paper in this test, so its count is 1.
    EXPECT_EQ(field(stat.firstChildElement(), "StudentCount"), "1");
    r = h.get("QueryQuality", {{"QuestionID", "0101"}});
    QDomDocument qualityDoc;
    bool sawT01 = false;
    for (QDomElement row = xmlRoot(r.body, &qualityDoc).firstChildElement(); !row.isNull();
         row = row.nextSiblingElement())
        if (field(row, "UserId") == "t01") {
            sawT01 = true;
            EXPECT_EQ(field(row, "MaxMark"), "7.5");
            // With a single mark the maximum is that mark and the standard deviation is 0.
            EXPECT_EQ(field(row, "StddevMark"), "0");
        }
    EXPECT_TRUE(sawT01);
    // t02 still holds the paper it was handed in turn 2.
    r = h.get("QueryStatUserCount", {{"QuestionID", "0101"}});
    QDomDocument countDoc;
    QStringList doing;
    for (QDomElement row = xmlRoot(r.body, &countDoc).firstChildElement(); !row.isNull();
         row = row.nextSiblingElement())
        doing.append(field(row, "UserName") + ":" + field(row, "DoingCount"));
    // On failure the message prints every name:count pair seen.
    EXPECT_TRUE(doing.contains(QStringLiteral("李老师:1"))) << doing.join(' ').toStdString();

    // The review list shows the mark with the tag as the third field of its turn.
    r = h.get("QueryStQuestion", {{"Questionid", "0101"}, {"ClassId", folder}});
    QDomDocument reviewDoc;
    bool listed = false;
    for (QDomElement row = xmlRoot(r.body, &reviewDoc).firstChildElement(); !row.isNull();
         row = row.nextSiblingElement())
        if (field(row, "StudentId") == student) {
            listed = true;
            EXPECT_EQ(field(row, "Lastmark"), "7.5");
            // Turns are separated by "|" and fields within a turn by "$"; value(2) gives an empty
            // string instead of failing out of range if a field is missing.
            EXPECT_EQ(field(row, "AllTurnInfo").split('|').first().split('$').value(2), tag);
        }
    EXPECT_TRUE(listed);

    // Everything was stored: after a restart the call-back still finds it.
    ASSERT_TRUE(h.restart());
    QDomDocument afterDoc;
    back = Marker(h, "t01", "010101").callBack(1, &afterDoc);
    EXPECT_EQ(field(back, "StudentId"), student);
    EXPECT_EQ(field(back, "Tag"), tag);
}

TEST(DemoServer, EveryPaperIsHandedOutOnceThenNone) {
    // The test expects exactly as many distinct papers as the 5 passed here.
    DemoServerHarness h(5);
    Marker a(h, "t01", "020101");
    Marker b(h, "t02", "020101");
    // Fetching again without submitting gives the same paper back.
    const QString first = a.nextStudent();
    // A second fetch without submitting returns the held paper rather than a new one.
    EXPECT_EQ(a.nextStudent(), first);
    QSet<QString> seen{first};
    ASSERT_EQ(fromGbk(a.submit(first, "5", "1:2.5|2:2.5|", "").body), kSuccess);
    for (int i = 0; i < 10; ++i) {
        // Alternates markers, b on even turns and a on odd ones, so both draw from the same pool;
        // ten iterations leave room beyond five papers, and the loop ends at the first "none".
        Marker& m = i % 2 ? a : b;
        const QString id = m.nextStudent();
        if (id == "none")
            break;
        // No paper may go to two markers or come back after it was submitted.
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        ASSERT_EQ(fromGbk(m.submit(id, "5", "1:2.5|2:2.5|", "").body), kSuccess);
    }
    EXPECT_EQ(seen.size(), 5);
    // Once every paper is submitted, the marker that started first gets nothing more either.
    EXPECT_EQ(a.nextStudent(), "none");
}

// A marking client killed mid-paper gets the same paper back when it starts
// again: a paper handed to a marker stays that marker's until it is
// submitted or ResetBufferByUser releases it.
TEST(DemoServer, AHeldPaperStaysItsMarkersUntilSubmittedOrReleased) {
    DemoServerHarness h;
    Marker a(h, "t01", "020101");
    Marker b(h, "t02", "020101");
    const QString held = a.nextStudent();
    const QString other = b.nextStudent();
    ASSERT_NE(held, "none");
    ASSERT_NE(other, "none");
    // Two markers asking in turn must be handed different papers.
    EXPECT_NE(other, held);

    // A new sign-in, a paper of another permission and a server restart
    // change nothing: each marker is handed back its own paper first.
    ASSERT_EQ(h.get("ValidateUser", {{"UserId", "t01"}, {"Password", "1"}, {"OperMac", ""}}).status,
              200);
    // Fetching under another permission takes a paper from that pool and leaves t01's paper under
    // 020101 held.
    EXPECT_NE(Marker(h, "t01", "010101").nextStudent(), "none");
    ASSERT_TRUE(h.restart());
    // After the restart each marker still gets its held paper first, and asking twice does not
    // advance it.
    EXPECT_EQ(a.nextStudent(), held);
    EXPECT_EQ(b.nextStudent(), other);
    EXPECT_EQ(a.nextStudent(), held);

    // Submitted, it is not handed out again.
    ASSERT_EQ(fromGbk(a.submit(held, "5", "1:2.5|2:2.5|", "").body), kSuccess);
    const QString next = a.nextStudent();
    // next is a new paper: neither the submitted one nor the one b still holds.
    EXPECT_NE(next, held);
    EXPECT_NE(next, other);

    // Released, it goes to whoever asks next.
    ASSERT_EQ(fromGbk(h.getRaw("/ResetBufferByUser?UserId=t01").body), kSuccess);
    // The reset released t01's hold on next, so once b submits its own paper, b's next fetch is
    // handed next.
    ASSERT_EQ(fromGbk(b.submit(other, "5", "1:2.5|2:2.5|", "").body), kSuccess);
    EXPECT_EQ(b.nextStudent(), next);
}

TEST(DemoServer, CallBackCountsBackFromTheMostRecentAndResetClearsIt) {
    DemoServerHarness h;
    Marker m(h, "t01", "020101");
    QStringList submitted;
    // Three submissions with marks 0, 1 and 2 and tags numbered through arg(i), so each call-back
    // can be matched to its submission.
    for (int i = 0; i < 3; ++i) {
        const QString id = m.nextStudent();
        submitted.append(id);
        ASSERT_EQ(
            fromGbk(
                m.submit(id, QString::number(i), "", QStringLiteral("2;1;1;第%1份!").arg(i)).body),
            kSuccess);
    }
    QDomDocument doc;
    // Serial 1 is the latest submission, submitted[2]; serial 3 reaches back to the first; serial
    // 4 is past the three stored and yields "none".
    EXPECT_EQ(field(m.callBack(1, &doc), "StudentId"), submitted[2]);
    EXPECT_EQ(field(m.callBack(3, &doc), "StudentId"), submitted[0]);
    EXPECT_EQ(field(m.callBack(3, &doc), "Tag"), QStringLiteral("2;1;1;第0份!"));
    EXPECT_EQ(field(m.callBack(4, &doc), "StudentId"), "none");

    // Re-submitting a called-back paper replaces its mark.
    ASSERT_EQ(fromGbk(m.submit(submitted[0], "9", "", "").body), kSuccess);
    // The re-submitted paper is still at serial 3, now with mark 9, so re-submitting changes the
    // entry in place rather than making it the most recent.
    EXPECT_EQ(field(m.callBack(3, &doc), "Mark"), "9");

    // A paper held but not submitted goes back to the pool on reset.
    const QString held = m.nextStudent();
    // One reset request releases the held paper and empties this marker's call-back buffer.
    HttpReply r = h.getRaw("/ResetBufferByUser?UserId=t01");
    EXPECT_EQ(fromGbk(r.body), kSuccess);
    EXPECT_EQ(field(m.callBack(1, &doc), "StudentId"), "none");
    // Another marker on the same permission is handed the released paper next.
    EXPECT_EQ(Marker(h, "t02", "020101").nextStudent(), held);
    // After the reset the buffer no longer allows re-submitting old papers.
    EXPECT_EQ(m.submit(submitted[0], "1", "", "").status, 409);
}

TEST(DemoServer, ControlCharactersInAStoredTagNeverBreakTheReplies) {
    DemoServerHarness h;
    Marker m(h, "t01", "010101");
    const QString student = m.nextStudent();
    // Bytes a marking client never sends, but a request may carry.
    const QString tag = QStringLiteral("0;900;80;3!0;900;330;4!2;1;1;a") + QChar(0x01) + "b" +
                        QChar(0x0B) + QChar(0x1F) + "!";
    // The submit is accepted with the control characters; the replies below must come back without
    // them, since XML 1.0 does not allow those characters.
    ASSERT_EQ(fromGbk(m.submit(student, "7", "1:3|2:4|", tag).body), kSuccess);
    // The expected tag is the submitted one with 0x01, 0x0B and 0x1F removed and everything else
    // kept.
    const QString readable = QStringLiteral("0;900;80;3!0;900;330;4!2;1;1;ab!");

    QDomDocument callBackDoc;
    EXPECT_EQ(field(m.callBack(1, &callBackDoc), "Tag"), readable);
    // The same tag in the history of the next turn and in the review list.
    const HttpReply review =
        h.get("QueryStQuestion", {{"Questionid", "0101"}, {"ClassId", student.mid(2, 2)}});
    QDomDocument reviewDoc;
    const QDomElement root = xmlRoot(review.body, &reviewDoc);
    // An unparseable reply gives a null root; checking it here tells a broken XML reply apart from
    // a missing row.
    ASSERT_FALSE(root.isNull());
    bool listed = false;
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
        if (field(row, "StudentId") == student) {
            listed = true;
            // The turn entry carries the cleaned tag after turn 1 and mark 7.
            EXPECT_EQ(field(row, "AllTurnInfo"), "1$7$" + readable);
        }
    EXPECT_TRUE(listed);
}

TEST(DemoServer, ChangePasswordNeedsTheOldOne) {
    DemoServerHarness h;
    // Sends a change for t02 and returns the decoded reply body, so each case compares it with
    // kSuccess.
    auto change = [&](const QString& oldPassword, const QString& newPassword) {
        return fromGbk(
            h.get("ChangePassword",
                  {{"UserId", "t02"}, {"OldPassword", oldPassword}, {"NewPassword", newPassword}})
                .body);
    };
    // A wrong old password and an empty new password are both refused.
    EXPECT_NE(change("wrong", "x"), kSuccess);
    EXPECT_NE(change("2", ""), kSuccess);
    // A new password with a space, a "+" and Chinese must survive encoding on the way in and match
    // at sign-in.
    EXPECT_EQ(change("2", QStringLiteral("新 密+码")), kSuccess);
    QDomDocument doc;
    const HttpReply r =
        h.get("ValidateUser",
              {{"UserId", "t02"}, {"Password", QStringLiteral("新 密+码")}, {"OperMac", ""}});
    EXPECT_EQ(xmlRoot(r.body, &doc).attribute("Login"), "T");
}

TEST(DemoServer, PlusStaysPlusAndUnencodedValuesAreRead) {
    DemoServerHarness h;
    // A literal "+" is not a space; "%2B" is a plus; "%20" a space.
    ASSERT_EQ(
        fromGbk(h.getRaw("/ChangePassword?UserId=t01&OldPassword=1&NewPassword=a+b%2Bc%20d").body),
        kSuccess);
    // Signing in with the decoded form shows how the raw query was read: literal "+" kept, "%2B" a
    // plus and "%20" a space, giving a+b+c d.
    QDomDocument doc;
    const HttpReply r =
        h.get("ValidateUser", {{"UserId", "t01"}, {"Password", "a+b+c d"}, {"OperMac", ""}});
    EXPECT_EQ(xmlRoot(r.body, &doc).attribute("Login"), "T");
    // Raw GBK bytes, unencoded, as an older client sends them, read the same.
    ASSERT_EQ(fromGbk(h.getRaw("/ChangePassword?UserId=t01&OldPassword=a+b%2Bc%20d&NewPassword=" +
                               gbk(QStringLiteral("成绩")))
                          .body),
              kSuccess);
    // The second change sent the previous password in its raw form and the new one as unencoded
    // GBK bytes; the encoded sign-in must match what was stored.
    QDomDocument again;
    const HttpReply signIn = h.get(
        "ValidateUser", {{"UserId", "t01"}, {"Password", QStringLiteral("成绩")}, {"OperMac", ""}});
    EXPECT_EQ(xmlRoot(signIn.body, &again).attribute("Login"), "T");
}

// One refused request: the path and query sent as they are, and the status the server must answer
// with.
struct Refusal {
    const char* target;
    int status;
};

// The static harness is created before the first case and destroyed after the last, so a case that
// left the server unable to answer would also fail the cases after it.
class BadRequest : public ::testing::TestWithParam<Refusal> {
protected:
    // One server for all cases: each case also checks it still answers.
    static void SetUpTestSuite() { s_harness = std::make_unique<DemoServerHarness>(); }
    static void TearDownTestSuite() { s_harness.reset(); }
    static std::unique_ptr<DemoServerHarness> s_harness;
};
// Definition of the static member declared in the fixture.
std::unique_ptr<DemoServerHarness> BadRequest::s_harness;

TEST_P(BadRequest, IsRefusedWithAReasonAndTheServerCarriesOn) {
    DemoServerHarness& h = *s_harness;
    const HttpReply r = h.getRaw(GetParam().target);
    EXPECT_EQ(r.status, GetParam().status);
    // Every refusal carries a non-blank body holding its reason.
    EXPECT_FALSE(fromGbk(r.body).trimmed().isEmpty());
    // The follow-up sign-in shows the server still answers after refusing.
    EXPECT_EQ(h.get("ValidateUser", {{"UserId", "t01"}, {"Password", "1"}, {"OperMac", ""}}).status,
              200);
}

// Cases in order: an unknown command; missing parameters; an unknown user and users refused the
// parameters; a save for a paper t01 never fetched on this server; marks "abc" and "11"; a
// non-numeric serial; an unknown student; image paths that leave the image root by "..", encoded
// slashes or another root; a student, folder or page with no image; and a missing File.
INSTANTIATE_TEST_SUITE_P(
    DemoServer, BadRequest,
    ::testing::Values(
        Refusal{"/NoSuchCommand?UserId=t01", 404}, Refusal{"/ValidateUser?UserId=t01", 400},
        Refusal{"/GetQuestion?UserId=t01", 400},
        Refusal{"/GetQuestion?UserId=ghost&PermissionId=010101&FixUserId=&IsGetFixQuestion=", 403},
        Refusal{"/GetParam?UserId=r01&PermissionId=010101", 403},
        Refusal{"/GetParam?UserId=t09&PermissionId=010101", 403},
        Refusal{"/SaveSymbol?UserId=t01&PermissionId=010101&StudentId=260101&Mark=5&Submarks=&Tag=",
                409},
        Refusal{
            "/SaveSymbol?UserId=t01&PermissionId=010101&StudentId=260101&Mark=abc&Submarks=&Tag=",
            400},
        Refusal{
            "/SaveSymbol?UserId=t01&PermissionId=010101&StudentId=260101&Mark=11&Submarks=&Tag=",
            400},
        Refusal{"/CallBack?UserId=t01&PermissionId=010101&CallbackSerial=x", 400},
        Refusal{"/GetInfoParam?StudentId=999999&QuestionId=0101", 404},
        Refusal{"/GetImageFile?File=D:\\demo\\..\\demo.sqlite", 403},
        Refusal{"/GetImageFile?File=D:\\demo\\01\\..\\..\\..\\etc\\passwd", 403},
        Refusal{"/GetImageFile?File=%2Fetc%2Fpasswd", 403},
        Refusal{"/GetImageFile?File=D:\\demo\\01\\%2F..%2F..%2Fdemo.sqlite", 403},
        Refusal{"/GetImageFile?File=D:\\other\\01\\01\\260101_1.jpg", 403},
        Refusal{"/GetImageFile?File=D:\\demo\\01\\01\\999999_1.jpg", 404},
        Refusal{"/GetImageFile?File=D:\\demo\\01\\02\\260101_1.jpg", 404},
        Refusal{"/GetImageFile?File=D:\\demo\\01\\01\\260101_9.jpg", 404},
        Refusal{"/GetImageFile", 400}));

// Faults are set per command on the harness's server and stay in force until replaced, so each
// step sets the next one and Fault::None restores normal service.
TEST(DemoServer, InjectedFaultsAndDelay) {
    DemoServerHarness h;
    const Params question{
        {"UserId", "t01"}, {"PermissionId", "010101"}, {"FixUserId", ""}, {"IsGetFixQuestion", ""}};
    h.server().setFault("GetQuestion", Fault::Status500);
    EXPECT_EQ(h.get("GetQuestion", question).status, 500);
    h.server().setFault("GetQuestion", Fault::Empty);
    HttpReply r = h.get("GetQuestion", question);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.isEmpty());
    h.server().setFault("GetQuestion", Fault::Malformed);
    QDomDocument doc;
    // Malformed: the body must fail to parse as XML.
    EXPECT_FALSE(doc.setContent(h.get("GetQuestion", question).body));
    h.server().setFault("GetQuestion", Fault::Close);
    r = h.get("GetQuestion", question);
    // Close: the connection is dropped, which the harness reports either as status 0 or as an
    // empty body.
    EXPECT_TRUE(r.status == 0 || r.body.isEmpty());
    h.server().setFault("GetQuestion", Fault::None);
    EXPECT_EQ(h.get("GetQuestion", question).status, 200);

    const Params image{{"File", "D:\\demo\\01\\01\\260101_1.jpg"}};
    const QByteArray whole = h.get("GetImageFile", image).body;
    h.server().setFault("GetImageFile", Fault::Truncated);
    const QByteArray cut = h.get("GetImageFile", image).body;
    EXPECT_FALSE(cut.isEmpty());
    // Truncated sends a nonempty body shorter than the whole image fetched before the fault was
    // set.
    EXPECT_LT(cut.size(), whole.size());

    // The delay applies to a command with no fault set, and the elapsed time must be at least the
    // 300 ms set.
    h.server().setDelayMs(300);
    QElapsedTimer timer;
    timer.start();
    h.get("GetInfoParam", {{"StudentId", "260101"}, {"QuestionId", "0101"}});
    EXPECT_GE(timer.elapsed(), 300);
}

TEST(DemoServer, SendsWithoutNaglesDelay) {
    // The body follows the headers in a second write; with Nagle's
    // algorithm its last segment would wait for the client's delayed
    // acknowledgement. Accepted sockets inherit the listening socket's
    // option, so that is the one to look at.
    DemoServerHarness h;
    // The search reads this process's descriptors under /proc/self/fd, so it needs Linux; an IPv4
    // socket bound to the server's port that accepts connections is the listening one.
    int listening = -1;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        const int fd = entry.toInt();
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int accepting = 0;
        socklen_t size = sizeof accepting;
        // The checks run left to right and stop at the first that fails: descriptors that are not
        // sockets fail getsockname, and connected sockets on the same port fail SO_ACCEPTCONN.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == h.server().port() &&
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting)
            listening = fd;
    }
    // No match means the server's listening socket was not found.
    ASSERT_GE(listening, 0);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(listening, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    // The option reads back as 1 when TCP_NODELAY is set on the socket.
    EXPECT_EQ(noDelay, 1);
}

} // namespace
