// The marking window never loses a marker's work: the question before
// closing with unsubmitted work, the journal of the open paper and putting
// its work back when the same paper comes again after a crash (here: the
// window destroyed without being closed, as a killed process leaves it).

#include "MarkingWindowFixture.h"
#include "TagFormat.h"
#include "WorkJournal.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Exact text the window must hand to the message hook when it is closed with unsubmitted work;
// every close test compares messages.asked against it, so a change of wording in the window must
// be made here too.
const QString kCloseQuestion = QStringLiteral("当前试卷尚未提交，确定退出吗?");
// Text of the question asked when a paper whose journal is on disk is opened again; the restore
// tests compare against it the same way.
const QString kRestoreQuestion = QStringLiteral("本试卷有上次未提交的评卷结果，是否恢复?");

// Two sub-questions of 0 to 5 at (100, 100) and (100, 200) on a 1000 x 800
// page at 100 %.
class JournalWindowTest : public MarkingWindowTest {
protected:
    // Runs the base fixture's setup first, then switches to the two-sub-question layout, so that
    // every test here starts from the layout described above the class.
    void SetUp() override {
        MarkingWindowTest::SetUp();
        useTwoSubQuestionsOfFive();
    }
    // Two scores, a cross, a comment and an exception choice, as a marker
    // gives them.
    void markThePaper() {
        const MarkingWindowProbe w = probe();
        // The scores 4 and 2.5 add up to 6.5, which the close test later expects on the score
        // panel.
        type(0, QStringLiteral("4"));
        type(1, QStringLiteral("2.5"));
        // Arms the cross tool; the click that follows places the cross at (400, 350) on the page.
        w.ActSymbolX->trigger();
        clickAt(400, 350);
        // The comment text is set before the text tool is armed, so the text placed by the click
        // at (300, 516) carries it.
        w.ComboBoxText->setEditText(QStringLiteral("好"));
        w.ActPutText->trigger();
        clickAt(300, 516);
        // Index 1 is the exception choice that the cancel and restore tests expect to survive; a
        // fresh paper shows index 0.
        w.ComboBoxException->setCurrentIndex(1);
    }
    // What a crash leaves: the window gone without being closed.
    void crash() { window.reset(); }

    // The path depends only on the user and the permission, not on the paper, so a second paper of
    // the same permission shares the file (see the S001/S002 test).
    QString journalPath() const { return JournalPath(state.UserId, state.PermissionId); }
    std::optional<marking::PaperWork> journal() const {
        // Pending journal writes are flushed only while a window exists; after crash() the file is
        // read exactly as the destroyed window left it.
        if (window)
            probe().flushJournal();
        // Tests read an empty optional as "no journal".
        return marking::ReadJournal(journalPath());
    }
    // Serialises every mark on the page layer together with the sub-questions, so comparing two
    // tags compares all placed marks at once.
    QString tag() const { return paper::BuildTag(view().layer(), state.SubQuestions); }
    QStringList editTexts() const {
        QStringList texts;
        for (const QLineEdit* edit : probe().ScoreEdits)
            texts << edit->text();
        return texts;
    }
    int resets() const {
        // Counts the ResetBufferByUser requests the scripted server has received; each closing
        // that really closes is expected to add one.
        return int(server.requestsFor(QStringLiteral("ResetBufferByUser")).size());
    }
    QByteArray lastSaveSymbol() const {
        const QList<QByteArray> sent = server.requestsFor(QStringLiteral("SaveSymbol"));
        // An empty array means no submission was sent, which
        // AnUnscoredSubQuestionIsNotRestoredAsZero relies on.
        return sent.isEmpty() ? QByteArray() : sent.last();
    }
};

// The ways a marker closes the window.
struct WayToClose {
    // Used in SCOPED_TRACE, so a failure names the way of closing.
    const char* name;
    std::function<void(TFrmMainWindow&)> close;
};

// Each close test loops over all three entries, so every way of closing gets the same checks.
const WayToClose kWaysToClose[] = {
    {"F4", [](TFrmMainWindow& w) { QTest::keyClick(&w, Qt::Key_F4); }},
    {"the 退出 button",
     [](TFrmMainWindow& w) {
         // The button is found by its object name, as the window names it.
         QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("BtnActExitSystem")),
                           Qt::LeftButton);
     }},
    // The title bar's close button and the desktop's close both reach the
    // program as the window system's request to close the window.
    {"the window system", [](TFrmMainWindow& w) { w.windowHandle()->close(); }},
};

// Cancelling the close question must leave the paper, its marks, edits, exception choice and total
// untouched, send no reset, and keep the journal live for further marks.
TEST_F(JournalWindowTest, ClosingWithWorkAsksAndCancelKeepsEverything) {
    for (const WayToClose& way : kWaysToClose) {
        SCOPED_TRACE(way.name);
        openActiveWithPaper();
        markThePaper();
        const QString before = tag();
        const QStringList edits = editTexts();
        // Clears earlier questions and makes the hook answer Cancel, so the close must be refused.
        messages.asked.clear();
        messages.answerOk = false;

        way.close(*window);

        EXPECT_EQ(messages.asked, QStringList{kCloseQuestion});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(probe().PaperLoaded);
        EXPECT_EQ(tag(), before);
        EXPECT_EQ(editTexts(), edits);
        EXPECT_EQ(probe().ComboBoxException->currentIndex(), 1);
        // 4 + 2.5 typed by markThePaper.
        EXPECT_EQ(probe().ScorePanel->text(), QStringLiteral("6.5"));
        // No ResetBufferByUser, since the window never closed.
        EXPECT_EQ(resets(), 0);
        ASSERT_TRUE(journal().has_value());
        EXPECT_EQ(journal()->tag, before);
        // The window still takes work after the question.
        probe().ActSymbolX->trigger();
        clickAt(600, 600);
        EXPECT_EQ(journal()->tag, tag());

        // Prepares the next iteration: Ok answers again, crash() drops the window without a close
        // question, the request log starts empty so resets() counts from zero, and the journal is
        // removed so the next open asks nothing about restoring.
        messages.answerOk = true;
        crash();
        server.clearRequests();
        QFile::remove(journalPath());
    }
}

// Answering Ok hides the window, deletes the journal and sends exactly one reset.
TEST_F(JournalWindowTest, ClosingWithWorkAndOkClosesAsBeforeAndDropsTheJournal) {
    for (const WayToClose& way : kWaysToClose) {
        SCOPED_TRACE(way.name);
        openActiveWithPaper();
        markThePaper();
        ASSERT_TRUE(journal().has_value());
        messages.asked.clear();

        way.close(*window);

        EXPECT_EQ(messages.asked, QStringList{kCloseQuestion});
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(QFileInfo::exists(journalPath()));
        // resets() is checked only after the window is freed, as the sign-in window would free it.
        window.reset(); // the sign-in window frees it once it has closed
        EXPECT_EQ(resets(), 1);
        // The journal is already gone after Ok, so only the request log needs clearing between
        // ways.
        server.clearRequests();
    }
}

// Every row is crossed with every way of closing: none of these states may ask, each must close,
// leave no journal and send one reset.
TEST_F(JournalWindowTest, NoQuestionWithoutWorkOrWithoutAPaper) {
    const struct {
        const char* name;
        bool paper;
        std::function<void()> work;
    } rows[] = {
        {"no paper", false, [] {}},
        {"a paper, nothing done", true, [] {}},
        // Keys that change nothing on the paper.
        {"a letter and arrows in a score edit", true,
         [this] {
             // A letter and the Left arrow in a score edit; the empty question list shows such
             // keys are not counted as work.
             type(0, QStringLiteral("a"));
             press(Qt::Key_Left);
         }},
        // A submitted paper leaves nothing to lose.
        {"a submitted paper", true,
         [this] {
             markThePaper();
             // Submitting removes the paper, so closing afterwards has nothing to ask about.
             probe().ActSavePaper->trigger();
         }},
    };
    for (const auto& row : rows) {
        for (const WayToClose& way : kWaysToClose) {
            SCOPED_TRACE(std::string(row.name) + ", " + way.name);
            if (row.paper) {
                openActiveWithPaper();
            } else {
                // Without a paper the window is only opened and activated; no F5 fetches one.
                open();
                activate();
            }
            row.work();
            messages.asked.clear();
            way.close(*window);
            EXPECT_TRUE(messages.asked.isEmpty());
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(QFileInfo::exists(journalPath()));
            window.reset();
            // One reset is sent even when no paper was ever loaded.
            EXPECT_EQ(resets(), 1);
            server.clearRequests();
        }
    }
}

TEST_F(JournalWindowTest, JournalGoesWithAnAcceptedSubmissionAndStaysAfterARefusedOne) {
    // A 500 reply with "busy" makes the submission fail, so the error message appears and the
    // journal must stay.
    server.setReply(QStringLiteral("SaveSymbol"), QByteArray("busy"), 500, "text/plain");
    openActiveWithPaper();
    markThePaper();
    probe().ActSavePaper->trigger();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("交卷出错")});
    ASSERT_TRUE(journal().has_value());
    EXPECT_EQ(journal()->tag, tag());

    // A 200 reply carrying the GBK-encoded text is taken as accepted, after which the paper leaves
    // and the journal is deleted.
    server.setReply(QStringLiteral("SaveSymbol"), gbk::encode(QStringLiteral("成功")), 200,
                    "text/plain");
    probe().ActSavePaper->trigger();
    EXPECT_FALSE(probe().PaperLoaded);
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
}

TEST_F(JournalWindowTest, EveryKindOfChangeIsInTheJournalAtOnce) {
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    // The journal counts as current only if its tag, its edits and its exception index all equal
    // what is on screen.
    const auto journalMatches = [this] {
        const std::optional<marking::PaperWork> saved = journal();
        return saved && saved->tag == tag() && saved->edits == editTexts() &&
               saved->exception == probe().ComboBoxException->currentIndex();
    };
    // Rows run in order on one paper and build on each other: the backspace erases the typed 3,
    // the press at (400, 354) catches the cross placed at (400, 350) and drags it to (500, 454),
    // the right click there deletes it, and undo reverses the last step.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a typed score", [&] { type(0, QStringLiteral("3")); }},
        {"a score typed away", [&] { press(Qt::Key_Backspace); }},
        {"a cross",
         [&] {
             w.ActSymbolX->trigger();
             clickAt(400, 350);
         }},
        {"a mark moved",
         [&] {
             QTest::mousePress(view().viewport(), Qt::LeftButton, {}, viewPoint(400, 354));
             QTest::mouseMove(view().viewport(), viewPoint(500, 454));
             QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, viewPoint(500, 454));
         }},
        {"a mark deleted", [&] { clickAt(500, 454, Qt::RightButton); }},
        {"undone", [&] { w.ActUndo->trigger(); }},
        {"all zero", [&] { w.ActSetAllZero->trigger(); }},
        {"full mark", [&] { w.ActSetFullMark->trigger(); }},
        {"the exception choice", [&] { w.ComboBoxException->setCurrentIndex(4); }},
    };
    for (const auto& row : changes) {
        SCOPED_TRACE(row.name);
        // Before the first change there is no journal, so an empty array stands in and any written
        // journal differs from it.
        const QByteArray before = journal() ? marking::EncodeJournal(*journal()) : QByteArray();
        row.change();
        ASSERT_TRUE(journal().has_value());
        EXPECT_TRUE(journalMatches());
        // The encoded bytes must differ from before, so each change alone rewrote the file.
        EXPECT_NE(marking::EncodeJournal(*journal()), before);
    }
}

// Reopening the same paper after a crash asks the restore question and brings back the tag, edits,
// exception choice and total.
TEST_F(JournalWindowTest, TheSamePaperAfterACrashGetsItsWorkBack) {
    openActiveWithPaper();
    markThePaper();
    const QString before = tag();
    const QStringList edits = editTexts();
    const QString total = probe().ScorePanel->text();
    crash();

    messages.asked.clear();
    openActiveWithPaper();
    const MarkingWindowProbe w = probe();
    EXPECT_EQ(messages.asked, QStringList{kRestoreQuestion});
    EXPECT_EQ(tag(), before);
    EXPECT_EQ(editTexts(), edits);
    EXPECT_EQ(w.ComboBoxException->currentIndex(), 1);
    EXPECT_EQ(w.ScorePanel->text(), total);
    // Restored marks are not counted as lines drawn and leave undo disabled, so the restored paper
    // starts without undo history.
    EXPECT_EQ(w.LabelLineCount->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.ActUndo->isEnabled());
    // Still this paper's work, so still asked about on closing.
    ASSERT_TRUE(journal().has_value());
    messages.asked.clear();
    messages.answerOk = false;
    // Cancel on the close question keeps the window visible.
    w.ActExitSystem->trigger();
    EXPECT_EQ(messages.asked, QStringList{kCloseQuestion});
    EXPECT_TRUE(window->isVisible());
}

// Answering Cancel to the restore question shows the paper as fresh and deletes the journal, so
// closing then asks nothing.
TEST_F(JournalWindowTest, CancelDropsTheWorkAndTheJournal) {
    openActiveWithPaper();
    markThePaper();
    crash();

    messages.answerOk = false;
    messages.asked.clear();
    openActiveWithPaper();
    EXPECT_EQ(messages.asked, QStringList{kRestoreQuestion});
    // "?" is what an unscored sub-question object shows.
    EXPECT_EQ(objectTexts(), (QStringList{"?", "?"}));
    EXPECT_EQ(editTexts(), (QStringList{"", ""}));
    EXPECT_EQ(probe().ComboBoxException->currentIndex(), 0);
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
    // And nothing is asked on closing.
    messages.asked.clear();
    probe().ActExitSystem->trigger();
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(JournalWindowTest, RestoredPaperIsSubmittedByteForByteAsWithoutTheCrash) {
    openActiveWithPaper();
    markThePaper();
    probe().ActSavePaper->trigger();
    // The submission of an uninterrupted session, kept as the reference.
    const QByteArray uninterrupted = lastSaveSymbol();
    ASSERT_FALSE(uninterrupted.isEmpty());
    // The accepted submission removed the journal, so the next open asks nothing; clearing the log
    // leaves lastSaveSymbol only the second round.
    crash();
    server.clearRequests();

    openActiveWithPaper();
    markThePaper();
    crash();
    openActiveWithPaper();
    // The same marks are made, the window crashes, the paper is restored and submitted without
    // further marking.
    probe().ActSavePaper->trigger();
    // The restored paper's request must equal the uninterrupted one byte for byte.
    EXPECT_EQ(lastSaveSymbol(), uninterrupted);
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
}

// Only sub-question 0 gets a score; after restoring, sub-question 1 must still be unscored, so
// submitting is refused with a message and no SaveSymbol goes out.
TEST_F(JournalWindowTest, AnUnscoredSubQuestionIsNotRestoredAsZero) {
    openActiveWithPaper();
    type(0, QStringLiteral("4"));
    crash();
    openActiveWithPaper();
    EXPECT_EQ(objectTexts(), (QStringList{"4", "?"}));
    messages.shown.clear();
    probe().ActSavePaper->trigger();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("每道题必须打分!!")});
    EXPECT_TRUE(lastSaveSymbol().isEmpty());
}

// A journal belonging to S001 must not be offered for S002 and must stay on disk until S002 gets
// its first change, which overwrites it.
TEST_F(JournalWindowTest, AnotherPapersJournalWaitsUntilTheFirstChange) {
    openActiveWithPaper(QStringLiteral("S001"));
    markThePaper();
    crash();
    // Reads the raw file left by the crash, only to make sure a journal was written.
    const QByteArray saved = [this] {
        QFile file(journalPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(saved.isEmpty());

    messages.asked.clear();
    openActiveWithPaper(QStringLiteral("S002"));
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(objectTexts(), (QStringList{"?", "?"}));
    ASSERT_TRUE(journal().has_value());
    // journal() flushes first, yet the file still names S001: opening S002 wrote nothing.
    EXPECT_EQ(journal()->paper.studentId, QStringLiteral("S001"));
    // Closing a paper with nothing done leaves the other journal alone.
    crash();
    openActiveWithPaper(QStringLiteral("S002"));
    // The first change on S002 is what replaces the other paper's journal.
    type(0, QStringLiteral("1"));
    ASSERT_TRUE(journal().has_value());
    EXPECT_EQ(journal()->paper.studentId, QStringLiteral("S002"));
}

// A journal that cannot be used for this paper is skipped silently: no question, no message, and
// the paper opens fresh.
TEST_F(JournalWindowTest, ADamagedJournalIsIgnoredWithoutAWord) {
    openActiveWithPaper();
    markThePaper();
    crash();
    QFile file(journalPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // Five damaged forms of the good bytes: cut short, foreign bytes, an altered tag record,
    // another user's id, and one edit more than there are sub-questions.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"truncated", good.left(good.size() - 7)},
        {"garbage", QByteArray("\xff\xfe\x00garbage", 10)},
        {"a bad tag record", QByteArray(good).replace("X!", "X!1;2;3!")},
        {"another user", QByteArray(good).replace("\"userId\":\"T01\"", "\"userId\":\"T02\"")},
        {"one edit too many", QByteArray(good).replace("\"edits\":[", "\"edits\":[\"1\",")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Guards each row: if a replaced pattern were missing from the encoding, the row would
        // equal the good bytes and test nothing.
        ASSERT_NE(row.bytes, good);
        // The same QFile is reopened each time, truncated and rewritten with the row's bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.bytes);
        file.close();
        messages.asked.clear();
        messages.shown.clear();
        openActiveWithPaper();
        EXPECT_TRUE(messages.asked.isEmpty());
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(objectTexts(), (QStringList{"?", "?"}));
        // Drops the window without closing, so the next row starts from its own rewritten file.
        crash();
    }
}

} // namespace
