// The marking window's submission: the SaveSymbol request for known marks,
// the clean-up of the workstation, a refused or failed submission keeping
// the paper, and the confirmation on the last score edit.

#include "MarkingWindowFixture.h"
#include "ScoreTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Two sub-questions of 0 to 5 at (100, 100) and (100, 200) on a 1000 x 800
// page shown at 100 %; a paper is open and the window active.
class SubmitWindowTest : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        // Runs after the base SetUp and before any test opens a paper, so every
        // openActiveWithPaper sees the two 0..5 sub-questions.
        useTwoSubQuestionsOfFive();
    }
    QList<QByteArray> sent() const { return server.requestsFor(QStringLiteral("SaveSymbol")); }
};

} // namespace

TEST_F(SubmitWindowTest, SubmissionSendsTheMarksAndClearsTheWorkstation) {
    openActiveWithPaper(QStringLiteral("S0042"));
    const MarkingWindowProbe w = probe();
    ASSERT_EQ(w.ScoreEdits.size(), 2);
    type(0, QStringLiteral("5"));
    type(1, QStringLiteral("2.50"));
    w.ActSymbolX->trigger();
    // The cross is 40 wide, centred on the click, with its top 16 above it: 400 - 20 = 380 and 350
    // - 16 = 334, as the tag below shows.
    clickAt(400, 350); // the cross at (380, 334)
    w.ActPutBox->trigger();
    // The box extent counts both end points: 349 - 50 + 1 = 300 and 479 - 280 + 1 = 200, giving
    // the record 3;50;280;300;200.
    dragFromTo({50, 280}, {349, 479});
    w.ComboBoxText->setEditText(QStringLiteral("步骤 不全"));
    w.ActPutText->trigger();
    // The text is 9 GBK bytes (two per Chinese character, one for the space) at 40 per byte, 360
    // wide; centred on 380 that puts its left at 200, and 516 - 16 = 500.
    clickAt(380, 516); // nine bytes wide: the comment at (200, 500)
    w.ComboBoxException->setCurrentIndex(3);
    // Drops the requests made while opening the paper, so the GetQuestion check at the end sees
    // only what the submission caused.
    server.clearRequests();

    w.ActSavePaper->trigger();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
    const QList<QByteArray> sent = server.requestsFor(QStringLiteral("SaveSymbol"));
    ASSERT_EQ(sent.size(), 1);
    const QByteArray& target = sent[0];
    EXPECT_EQ(QueryValue(target, "UserId"), QStringLiteral("T01"));
    EXPECT_EQ(QueryValue(target, "PermissionId"), QStringLiteral("P1"));
    EXPECT_EQ(QueryValue(target, "StudentId"), QStringLiteral("S0042"));
    // Mark is 5 + 2.5 and Submarks writes 2.5, while the tag keeps the score text "2.50" as typed.
    EXPECT_EQ(QueryValue(target, "Mark"), QStringLiteral("7.5"));
    EXPECT_EQ(QueryValue(target, "Submarks"), QStringLiteral("1:5|2:2.5|"));
    EXPECT_EQ(QueryValue(target, "Tag"),
              QStringLiteral("0;100;100;5!0;100;200;2.50!2;380;334;X!3;50;280;300;200!"
                             "2;200;500;步骤 不全!"));
    // Exception index 3 gives the flag "1" and its own text as description.
    EXPECT_EQ(QueryValue(target, "IsExceptional"), QStringLiteral("1"));
    EXPECT_EQ(QueryValue(target, "Description"), QStringLiteral("切割问题"));
    // The comment's space has to be encoded in the query string; a raw space in the request target
    // fails this.
    EXPECT_FALSE(target.contains(' '));

    EXPECT_FALSE(w.PaperLoaded);
    EXPECT_EQ(view().layer().count(), 0);
    EXPECT_EQ(w.ViewImageEnVect->image().pixelColor(10, 10), w.ViewImageEnVect->backgroundColor());
    EXPECT_FALSE(w.ViewImageEnVect->isEnabled());
    for (imaging::ImageView* view : w.PageViews)
        EXPECT_EQ(view->image().pixelColor(10, 10), view->backgroundColor());
    // After the reset the panel reads 0.0, while a computed sum shows without a decimal, as 7 does
    // in the failed-save test.
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(w.ActLoadPaper->isEnabled());
    EXPECT_FALSE(w.ActSavePaper->isEnabled());
    EXPECT_FALSE(w.ActViewOri->isEnabled());
    for (const QLineEdit* edit : w.ScoreEdits)
        EXPECT_EQ(edit->text(), QString());
    // The duration varies, so only the form of the status text is matched.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^交卷操作耗时:\\d+毫秒$"))
                    .match(w.LabelStatus->text())
                    .hasMatch())
        << w.LabelStatus->text().toStdString();
    // The exception choice is left for the next fetch to reset.
    EXPECT_EQ(w.ComboBoxException->currentIndex(), 3);
    // Without AutoLoadPaper no paper is asked for.
    EXPECT_TRUE(server.requestsFor(QStringLiteral("GetQuestion")).isEmpty());
}

TEST_F(SubmitWindowTest, RefusedSubmissionSendsNothingAndKeepsThePaper) {
    struct Case {
        const char* name;
        QString first;
        QString second;
        QString message;
    } const cases[] = {
        {"unscored", QStringLiteral("5"), QString(), QStringLiteral("每道题必须打分!!")},
        {"not a number", QStringLiteral("5"), QStringLiteral("."),
         QStringLiteral("每道题必须打分!!")},
    };
    // Each case opens its own paper and ends with window.reset(), so no marks or enabled actions
    // carry over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openActiveWithPaper();
        const MarkingWindowProbe w = probe();
        messages.shown.clear();
        type(0, c.first);
        // An empty second text leaves that edit untouched, which is the unscored case.
        if (!c.second.isEmpty())
            type(1, c.second);
        // Taken before the attempt so a refused submission can be shown to leave every mark's text
        // as it was.
        const QStringList before = objectTexts();

        w.ActSavePaper->trigger();

        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_TRUE(server.requestsFor(QStringLiteral("SaveSymbol")).isEmpty());
        EXPECT_TRUE(w.PaperLoaded);
        EXPECT_EQ(objectTexts(), before);
        EXPECT_FALSE(w.ActLoadPaper->isEnabled());
        EXPECT_TRUE(w.ActSavePaper->isEnabled());
        EXPECT_TRUE(w.ActViewOri->isEnabled());
        EXPECT_TRUE(w.ViewImageEnVect->isEnabled());
        window.reset();
    }
}

TEST_F(SubmitWindowTest, FailedSaveSymbolKeepsThePaperForAnotherTry) {
    // The 500 reply makes the save fail; the window shows 交卷出错 and keeps the paper.
    server.setReply(QStringLiteral("SaveSymbol"), QByteArray("busy"), 500, "text/plain");
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    type(0, QStringLiteral("4"));
    type(1, QStringLiteral("3"));
    const QString status = w.LabelStatus->text();
    // The status from the fetch is kept to show that a failed save does not replace it with the
    // timing text.
    ASSERT_TRUE(status.startsWith(QStringLiteral("提卷")));
    const QStringList before = objectTexts();

    w.ActSavePaper->trigger();

    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("交卷出错")});
    EXPECT_EQ(server.requestsFor(QStringLiteral("SaveSymbol")).size(), 1);
    EXPECT_TRUE(w.PaperLoaded);
    EXPECT_EQ(objectTexts(), before);
    EXPECT_EQ(w.ScoreEdits[0]->text(), QStringLiteral("4"));
    EXPECT_EQ(w.ScoreEdits[1]->text(), QStringLiteral("3"));
    // The panel shows the sum 4 + 3 without a decimal.
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("7"));
    EXPECT_FALSE(w.ActLoadPaper->isEnabled());
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
    EXPECT_TRUE(w.ActViewOri->isEnabled());
    EXPECT_EQ(w.LabelStatus->text(), status);

    // The server answers again: the same paper goes through.
    server.setReply(QStringLiteral("SaveSymbol"), gbk::encode(QStringLiteral("成功")), 200,
                    "text/plain");
    // With a 200 reply whose GBK body reads 成功, the same marks go through and the paper unloads;
    // the count of 2 includes the failed try.
    w.ActSavePaper->trigger();
    EXPECT_EQ(server.requestsFor(QStringLiteral("SaveSymbol")).size(), 2);
    EXPECT_FALSE(w.PaperLoaded);
}

TEST_F(SubmitWindowTest, ConfirmingOnTheLastScoreEditSubmits) {
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    type(0, QStringLiteral("5"));
    type(1, QStringLiteral("1"));
    // Return on the last edit asks the recorded question; the save that follows shows the
    // confirmation went through.
    press(Qt::Key_Return);
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral("你确认提交你所提交的成绩吗??")});
    const QList<QByteArray> sent = server.requestsFor(QStringLiteral("SaveSymbol"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QueryValue(sent[0], "Submarks"), QStringLiteral("1:5|2:1|"));
    EXPECT_FALSE(w.PaperLoaded);
}

TEST_F(SubmitWindowTest, NothingIsSubmittedWithoutAnOpenPaper) {
    openActiveWithPaper();
    type(0, QStringLiteral("5"));
    type(1, QStringLiteral("1"));
    // The paper is taken off the screen while the edits keep their text.
    closePaperByEmptyCallBack();
    // Called directly rather than through the action, so it is the window's own check for an open
    // paper that stops the save, with no message.
    window->ActSavePaperExecute();
    EXPECT_TRUE(server.requestsFor(QStringLiteral("SaveSymbol")).isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SubmitWindowTest, AutoLoadPaperFetchesTheNextPaperAfterTheSubmission) {
    storeSetting(QStringLiteral("AutoLoadPaper"), QStringLiteral("1"));
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    type(0, QStringLiteral("2"));
    type(1, QStringLiteral("2"));
    serveQuestion(QStringLiteral("S0100"));
    server.clearRequests();

    w.ActSavePaper->trigger();

    QStringList commands;
    for (const QByteArray& target : server.requests())
        commands.append(QString::fromLatin1(target.mid(1, target.indexOf('?') - 1)));
    ASSERT_GE(commands.size(), 2);
    // The save must come before the fetch; only the first two commands are compared.
    EXPECT_EQ(commands.mid(0, 2), (QStringList{"SaveSymbol", "GetQuestion"}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.PaperLoaded);
    EXPECT_EQ(state.StudentId, QStringLiteral("S0100"));
    EXPECT_FALSE(w.ActLoadPaper->isEnabled());
    EXPECT_TRUE(w.ActSavePaper->isEnabled());
}

TEST_F(SubmitWindowTest, AutomaticFetchEndingInAnErrorIsReported) {
    question.basic = QStringLiteral("0,10,1,0,0,03,2");
    storeSetting(QStringLiteral("AutoLoadPaper"), QStringLiteral("1"));
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    type(0, QStringLiteral("2"));
    type(1, QStringLiteral("2"));
    // The next paper's last earlier turn carries a box record without its
    // height, which stops the tag reader with an error.
    serveQuestion(QStringLiteral("S0100"), QStringLiteral("张$90$0;100;100;3!3;1;2;3!"));

    w.ActSavePaper->trigger();

    EXPECT_EQ(server.requestsFor(QStringLiteral("SaveSymbol")).size(), 1);
    // No requests are cleared in this test, so the two GetQuestion requests are the one that
    // opened the first paper and the automatic one after the save.
    EXPECT_EQ(server.requestsFor(QStringLiteral("GetQuestion")).size(), 2);
    // The save itself succeeded once; only the failing automatic fetch is reported.
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("自动提卷出错")});
}
