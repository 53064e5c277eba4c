// Taking marks back in the marking window (Ctrl+Z, Ctrl+Y) and the tick mark.

#include "MarkingWindowFixture.h"
#include "ScoreTexts.h"
#include "TagFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

namespace {

using imaging::VectorObject;

// The default question (sub-questions at (120, 300) 0..5 and (120, 500)
// 0..2, common scores 1, 2, 3, 5) with a paper open at 50 %, the window active.
class UndoWindowTest : public MarkingWindowTest {
protected:
    // The setting is stored before open() and the paper is opened last, after activate(), so every
    // test starts from the state the class comment describes.
    void SetUp() override {
        MarkingWindowTest::SetUp();
        storeSetting(QStringLiteral("Vidio"), QStringLiteral("50"));
        open();
        activate();
        openPaper();
    }

    // Arms the cross tool for one click; a click at (400, 350) leaves the X at (380, 334), the
    // spot the tests look it up at.
    void putCross(int x, int y) {
        probe().ActSymbolX->trigger();
        clickAt(x, y);
    }
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Y, Qt::ControlModifier); }
    // Builds the tag from the layer on screen with the window's own sub-questions, so it can be
    // compared character for character with what was sent.
    QString tag() const { return paper::BuildTag(view().layer(), state.SubQuestions); }
    QString lastSentTag() const {
        const QList<QByteArray> sent = server.requestsFor(QStringLiteral("SaveSymbol"));
        return sent.isEmpty() ? QStringLiteral("<none>") : QueryValue(sent.last(), "Tag");
    }
};

// Three marks, the last two undone, one redone: the submitted tag must hold the cross and the box
// but not the line.
TEST_F(UndoWindowTest, ThreeMarksTwoUndoneOneRedoneAreExactlyWhatIsSubmitted) {
    const MarkingWindowProbe w = probe();
    EXPECT_FALSE(w.ActUndo->isEnabled());
    putCross(400, 350); // X at (380, 334)
    w.ActPutBox->trigger();
    dragFromTo({50, 600}, {150, 650}); // box 101 x 51, both ends included
    w.ActSymbolLine->trigger();
    dragFromTo({600, 100}, {700, 150});
    // ASSERT, so the undo steps below start from three placed marks.
    ASSERT_EQ(w.LabelLineCount->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.ActUndo->isEnabled());

    // Undo works in reverse order: the first takes the line, the second the box, and the cross
    // stays.
    undo();
    undo();
    EXPECT_EQ(w.LabelBoxCount->text(), QStringLiteral("0"));
    EXPECT_EQ(w.LabelLineCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.ActRedo->isEnabled());
    // Redo restores only the most recently undone step, the box; the line stays undone.
    redo();
    EXPECT_EQ(w.LabelBoxCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w.LabelLineCount->text(), QStringLiteral("0"));

    w.ActSetAllZero->trigger();
    const QString onScreen = tag();
    // Sub-question scores are type-0 records, the cross a type-2 record at its top-left, the box a
    // type-3 record with width and height: 150 - 50 + 1 = 101 and 650 - 600 + 1 = 51.
    EXPECT_EQ(onScreen.toStdString(), "0;120;300;0!0;120;500;0!2;380;334;X!3;50;600;101;51!");
    w.ActSavePaper->trigger();
    // Compared as std::string so a failure prints both tags.
    EXPECT_EQ(lastSentTag().toStdString(), onScreen.toStdString());

    // After the submission there is nothing to undo.
    EXPECT_FALSE(w.ActUndo->isEnabled());
    EXPECT_FALSE(w.ActRedo->isEnabled());
    // Ctrl+Z after the submission brings none of the submitted marks back onto the empty layer.
    undo();
    EXPECT_EQ(view().layer().count(), 0);
}

// Each score command must be one undo step that takes back the score texts, the edits and the
// total together.
TEST_F(UndoWindowTest, ScoresSetByCommandsComeBackWithTheirEditsAndTotal) {
    const MarkingWindowProbe w = probe();
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList texts; // the score texts after the command
        QString total;
    } const cases[] = {
        {"全零", [&] { w.ActSetAllZero->trigger(); }, {"0", "0"}, "0"},
        {"满分", [&] { w.ActSetFullMark->trigger(); }, {"5", "2"}, "7"},
        {"common score",
         [&] {
             // The pointer over (140, 510), near the second sub-question at (120, 500), decides
             // which sub-question the menu item scores; the first keeps its "?".
             QTest::mouseMove(view().viewport(), viewPoint(140, 510)); // highlight the second
             window->MenuItemClick(w.ScoreMenuItems[1]);               // 2分
         },
         {"?", "2"},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(objectTexts(), c.texts);
        EXPECT_EQ(w.ScorePanel->text(), c.total);
        // Undo brings back both placeholders, empties both edits and drops the total to 0.
        undo();
        EXPECT_EQ(objectTexts(), (QStringList{"?", "?"}));
        EXPECT_EQ(w.ScoreEdits[0]->text(), QString());
        EXPECT_EQ(w.ScoreEdits[1]->text(), QString());
        EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("0"));
        redo();
        EXPECT_EQ(objectTexts(), c.texts);
        EXPECT_EQ(w.ScorePanel->text(), c.total);
        // The edit shows the redone score, but a "?" placeholder leaves it empty.
        EXPECT_EQ(w.ScoreEdits[1]->text(), c.texts[1] == "?" ? QString() : c.texts[1]);
        // The closing undo returns to the bare paper, so the next case again starts from two
        // placeholders.
        undo();
    }
}

TEST_F(UndoWindowTest, DeletedAndMovedMarksComeBack) {
    putCross(400, 350);
    // A copy of the cross as placed, to compare with what undo brings back.
    const VectorObject placed = *view().layer().object(view().layer().findAt(380, 334));

    // A right click on the mark deletes it.
    clickAt(400, 350, Qt::RightButton);
    EXPECT_EQ(view().layer().findAt(380, 334), imaging::kNoObject);
    undo();
    const imaging::ObjectHandle back = view().layer().findAt(380, 334);
    ASSERT_NE(back, imaging::kNoObject);
    // Undo restores an identical object, not just something at the same place.
    EXPECT_EQ(*view().layer().object(back), placed);

    // Dragging by (100, 100) moves the mark from (380, 334) to (480, 434).
    dragFromTo({400, 350}, {500, 450});
    EXPECT_NE(view().layer().findAt(480, 434), imaging::kNoObject);
    undo();
    EXPECT_NE(view().layer().findAt(380, 334), imaging::kNoObject);
    EXPECT_EQ(view().layer().findAt(480, 434), imaging::kNoObject);
    redo();
    EXPECT_NE(view().layer().findAt(480, 434), imaging::kNoObject);
    // Three objects: the two score texts and the one cross, so moving and undoing added no copies.
    EXPECT_EQ(view().layer().count(), 3);
}

TEST_F(UndoWindowTest, UndoKeepsWhatTheMarkerTypedInBetweenAndWorksFromAScoreEdit) {
    const MarkingWindowProbe w = probe();
    putCross(400, 350);
    // Typing leaves the keyboard focus in the first score edit.
    type(0, QStringLiteral("4"));
    // The focus is in the score edit: Ctrl+Z takes the cross back, not the 4.
    undo();
    EXPECT_EQ(w.ScoreEdits[0]->text(), QStringLiteral("4"));
    EXPECT_EQ(objectTexts().join('|').toStdString(), "4|?");
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("4"));
    // Ctrl+Shift+Z acts as redo; the X comes back after the two score texts.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(objectTexts().join('|').toStdString(), "4|?|X");
}

// Each tool's mark must be a single undo step: undo returns the tag to the bare one and redo gives
// back exactly the placed tag.
TEST_F(UndoWindowTest, EachKindOfMarkGoesWithUndoAndComesBackWithRedo) {
    const MarkingWindowProbe w = probe();
    struct Case {
        const char* name;
        std::function<void()> place;
        QLabel* counter; // the status bar count it moves, if any
    } const cases[] = {
        {"cross", [&] { putCross(400, 350); }, nullptr},
        {"tick",
         [&] {
             w.ActSymbolTick->trigger();
             clickAt(400, 350);
         },
         nullptr},
        {"comment",
         [&] {
             w.ComboBoxText->setEditText(QStringLiteral("书写工整"));
             w.ActPutText->trigger();
             clickAt(400, 350);
         },
         nullptr},
        {"line",
         [&] {
             w.ActSymbolLine->trigger();
             dragFromTo({600, 100}, {700, 150});
         },
         w.LabelLineCount},
        {"box",
         [&] {
             w.ActPutBox->trigger();
             dragFromTo({50, 600}, {150, 650});
         },
         w.LabelBoxCount},
        {"ellipse",
         [&] {
             w.ActPutEllipse->trigger();
             dragFromTo({300, 600}, {400, 700});
         },
         w.LabelEllipseCount},
    };
    // Taken once; every case ends with an undo, so each one starts from this tag.
    const QString bare = tag();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        const QString placed = tag();
        // ASSERT, since an unchanged tag would let the undo and redo checks pass without proving
        // anything.
        ASSERT_NE(placed, bare);
        // Cross, tick and comment move no status count, so only lines, boxes and ellipses check
        // one.
        if (c.counter) {
            EXPECT_EQ(c.counter->text(), QStringLiteral("1"));
        }
        undo();
        EXPECT_EQ(tag(), bare);
        if (c.counter) {
            EXPECT_EQ(c.counter->text(), QStringLiteral("0"));
        }
        redo();
        EXPECT_EQ(tag(), placed);
        if (c.counter) {
            EXPECT_EQ(c.counter->text(), QStringLiteral("1"));
        }
        undo();
    }
}

TEST_F(UndoWindowTest, ANewPaperOrAnotherTurnLeavesNothingToUndo) {
    const MarkingWindowProbe w = probe();
    putCross(400, 350);
    ASSERT_TRUE(w.ActUndo->isEnabled());
    serveCallBack(QStringLiteral("S002"), QString(), QStringLiteral("0;120;300;1!"));
    // Calling back another paper replaces the layer and clears the undo history.
    w.ActCallBack->trigger();
    EXPECT_FALSE(w.ActUndo->isEnabled());
    undo();
    // The called-back tag "0;120;300;1!" gives the single score text "1", and Ctrl+Z leaves it in
    // place.
    EXPECT_EQ(objectTexts(), QStringList{"1"});
}

TEST_F(UndoWindowTest, TickIsPlacedReadBackAndTreatedLikeTheCross) {
    const MarkingWindowProbe w = probe();
    w.ActSymbolTick->trigger();
    // The tick tool stays armed for one click only.
    EXPECT_TRUE(w.DrawToolArmed);
    clickAt(400, 350);
    const imaging::ObjectHandle h = view().layer().findAt(360, 334); // two GBK bytes: 80 wide
    ASSERT_NE(h, imaging::kNoObject);
    const VectorObject tick = *view().layer().object(h);
    // The tick is a symbol text like the cross; it lands 40 left of the click, where the one-byte
    // X lands 20 left.
    EXPECT_EQ(tick, paper::MakeSymbolText(360, 334, QStringLiteral("√")));
    EXPECT_FALSE(w.DrawToolArmed);
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("0")); // counts nothing

    w.ActSetFullMark->trigger();
    w.ActSavePaper->trigger();
    // Saved as a type-2 record, the same record type as the cross, after the full marks 5 and 2.
    EXPECT_EQ(lastSentTag(), QStringLiteral("0;120;300;5!0;120;500;2!2;360;334;√!"));

    // Called back, the tick is drawn again as the cross would be.
    serveCallBack(QStringLiteral("S001"), QString(), lastSentTag());
    w.ActCallBack->trigger();
    const imaging::ObjectHandle again = view().layer().findAt(360, 334);
    ASSERT_NE(again, imaging::kNoObject);
    // Read back from its record, the tick is the same object as when it was placed.
    EXPECT_EQ(*view().layer().object(again), tick);
    // Deleted with the right button like any mark.
    clickAt(400, 350, Qt::RightButton);
    EXPECT_EQ(view().layer().findAt(360, 334), imaging::kNoObject);
}

} // namespace

// A history row on screen is another turn's marks: the marker's changes to the
// paper before it are not there to take back.
TEST_F(MarkingWindowTest, AHistoryRowOnScreenLeavesNothingToUndo) {
    question.basic = QStringLiteral("0,10,1,0,0,02,2");
    open();
    activate();
    // The paper opens with one history row whose tag scores the sub-questions 3 and 0.
    openPaper(QStringLiteral("张$3$0;120;300;3!0;120;500;0!"));
    const MarkingWindowProbe w = probe();
    ASSERT_EQ(w.StringGridHist->rowCount(), 1);
    w.ActSymbolX->trigger();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, viewPoint(400, 350));
    // The cross is placed first, so undo is enabled before the row is clicked.
    ASSERT_TRUE(w.ActUndo->isEnabled());

    const QRect cell = w.StringGridHist->visualItemRect(w.StringGridHist->item(0, 0));
    // Clicking the row's first cell shows that turn's marks in place of the current ones.
    QTest::mouseClick(w.StringGridHist->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(objectTexts(), (QStringList{"3", "0"}));
    EXPECT_FALSE(w.ActUndo->isEnabled());
    // Ctrl+Z on the history view changes nothing on it.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objectTexts(), (QStringList{"3", "0"}));
}
