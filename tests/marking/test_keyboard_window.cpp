// A marker's day by keyboard: where the keyboard goes when a paper opens and
// after a mark, typing over a score, the keys of the commands, the tool
// buttons, the counters after a submission, the key list (F1) and the
// waiting pane of the status bar.

#include "KeyList.h"
#include "MarkingWindowFixture.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// A second turn: the history's last entry scored 4 and 1, and those scores
// fill the score edits when a paper opens.
const QString kSecondTurn = QStringLiteral("0,10,1,0,0,02,2");
const QString kHistory = QStringLiteral("张$5$0;120;300;4!0;120;500;1!");

// Fixture for keyboard behaviour; windows are opened per case and dropped with window.reset()
// between cases.
class KeyboardWindowTest : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        // At half size the whole page fits the view, so every point of it
        // can be clicked.
        storeSetting(QStringLiteral("Vidio"), QStringLiteral("50"));
    }

    // The window opened and active, a paper of `basic` on screen.
    void openWithPaper(const QString& basic = QStringLiteral("0,10,1,0,0,01,1")) {
        // The question's basic string is set before open(), so the served question carries it;
        // tests pass kSecondTurn to get prefilled score edits.
        question.basic = basic;
        open();
        activate();
        // S001 is served with kHistory, and F5 then fetches it as a marker would.
        serveQuestion(QStringLiteral("S001"), kHistory);
        press(Qt::Key_F5);
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(probe().PaperLoaded);
    }

    QLineEdit* edit(int i) const { return probe().ScoreEdits[i]; }
    // QWidget::focusWidget on the window gives the child that last took focus in it, even when the
    // window is not active.
    QWidget* focused() const { return window->focusWidget(); }
    // Keys typed where the keyboard is, as a marker types them.
    void typeHere(const QString& text) { QTest::keyClicks(focused(), text); }

    // The marker types a comment into the comment box: the keyboard is there.
    void typeComment() {
        // Focus is set first so that the keys land in the comment box; the ASSERT confirms the
        // keyboard is there afterwards.
        probe().ComboBoxText->setFocus();
        QTest::keyClicks(probe().ComboBoxText, QStringLiteral("good"));
        ASSERT_EQ(focused(), probe().ComboBoxText);
    }
    QToolButton* button(const QAction* command) const {
        // The tool button's object name is "Btn" followed by the command's object name, e.g.
        // BtnActPutBox for ActPutBox.
        return window->findChild<QToolButton*>(QStringLiteral("Btn") + command->objectName());
    }
};

// While it lives, runs `act` on each modal window that comes up, once the
// window is on screen and waits for nothing any more.
class OnModal {
public:
    explicit OnModal(std::function<void(QWidget*)> act) {
        m_poll.setInterval(10);
        // Polls every 10 ms; the callback only runs while an event loop turns, such as inside a
        // modal's exec or a qWait. It calls act on every tick while the modal stays up, and the
        // wait-cursor check skips a modal that is still busy.
        QObject::connect(&m_poll, &QTimer::timeout, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && !QApplication::overrideCursor())
                act(modal);
        });
        m_poll.start();
    }

private:
    // The timer is a member, so polling ends when the OnModal is destroyed at the end of its
    // scope.
    QTimer m_poll;
};

// Whichever way the keyboard reaches a prefilled score edit, a typed digit must replace the whole
// text instead of being added to it.
TEST_F(KeyboardWindowTest, TypingOverAPrefilledScoreReplacesIt) {
    struct Case {
        const char* name;
        // Brings the keyboard to a pre-filled score edit and returns it.
        std::function<QLineEdit*()> bring;
    } const cases[] = {
        {"a second-turn paper opens", [this] { return edit(0); }},
        {"a click into the edit",
         [this] {
             // A click near the left edge of edit 1 at (4, 5); the edit must still select its
             // whole text.
             QTest::mouseClick(edit(1), Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
             return edit(1);
         }},
        {"back from the comment box after a comment",
         [this] {
             typeComment();
             probe().ActPutText->trigger();
             // The click places the comment, after which the keyboard returns to edit 0.
             clickAt(600, 400);
             return edit(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh second-turn paper, whose history scores fill the edits.
        openWithPaper(kSecondTurn);
        QLineEdit* target = c.bring();
        ASSERT_EQ(focused(), target);
        // Checks that there is prefilled text, so the replacement is meaningful.
        ASSERT_FALSE(target->text().isEmpty());
        typeHere(QStringLiteral("2"));
        EXPECT_EQ(target->text(), QStringLiteral("2"));
        window.reset();
    }
}

// After a paper opens or a mark is placed, moved or deleted, the keyboard must be in a score edit
// with its whole text selected, so the next digit replaces it.
TEST_F(KeyboardWindowTest, TheKeyboardIsInTheScoreEditsAfterAPaperOpensAndAfterAMark) {
    struct Case {
        const char* name;
        QString basic;
        bool autoLoad;                // AutoLoadPaper in Config.InI
        std::function<void()> before; // the paper is open; puts the keyboard elsewhere
        std::function<void()> act;
        int lands; // the score edit with the keyboard, its whole text selected
    } const cases[] = {
        {"F5, the history shown", kSecondTurn, false,
         [this] {
             // With "none" served as the callback, F3 clears the paper; the history grid then
             // takes the keyboard.
             serveCallBack(QStringLiteral("none"));
             press(Qt::Key_F3); // the paper goes, the fetch comes back
             probe().StringGridHist->setFocus();
         },
         [this] { press(Qt::Key_F5); }, 0},
        {"F3, the history shown", kSecondTurn, false,
         [this] {
             serveCallBack(QStringLiteral("S002"), kHistory, QStringLiteral("0;120;300;3!"));
             typeComment();
         },
         [this] { press(Qt::Key_F3); }, 0},
        {"the automatic fetch after a confirmed submission, the history shown", kSecondTurn, true,
         [this] { edit(1)->setFocus(); }, [this] { press(Qt::Key_Return); }, 0},
        {"a comment placed from the comment box", QString(), false, [this] { typeComment(); },
         [this] {
             probe().ActPutText->trigger();
             clickAt(600, 400);
         },
         0},
        {"a mark moved", QString(), false,
         [this] {
             probe().ActSymbolX->trigger();
             clickAt(600, 400); // the cross, centred on the click
             typeComment();
         },
         [this] {
             // Drags the cross placed at (600, 400) to (700, 450).
             dragFromTo({600, 400}, {700, 450});
         },
         0},
        {"a mark deleted", QString(), false,
         [this] {
             probe().ActSymbolX->trigger();
             clickAt(600, 400);
             typeComment();
         },
         [this] { clickAt(600, 400, Qt::RightButton); }, 0},
        {"a mark placed goes back to the edit last used", QString(), false,
         [this] {
             // Edit 1 is the last score edit used before the comment box, so the placed mark sends
             // the keyboard back to edit 1, not edit 0.
             edit(1)->setFocus();
             typeComment();
         },
         [this] {
             probe().ActPutText->trigger();
             clickAt(600, 400);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is written before each case's window opens.
        storeSetting(QStringLiteral("AutoLoadPaper"),
                     c.autoLoad ? QStringLiteral("1") : QStringLiteral("0"));
        openWithPaper(c.basic.isEmpty() ? QStringLiteral("0,10,1,0,0,01,1") : c.basic);
        c.before();
        // Precondition: before() must have moved the keyboard away, otherwise landing there would
        // prove nothing.
        ASSERT_NE(focused(), edit(c.lands));
        c.act();
        EXPECT_TRUE(probe().PaperLoaded);
        EXPECT_EQ(focused(), edit(c.lands));
        // The whole text is selected, so the next digit replaces the score.
        EXPECT_EQ(edit(c.lands)->selectedText(), edit(c.lands)->text());
        messages.shown.clear();
        window.reset();
    }
}

// Each command key must run its command exactly once from both the image and a score edit, without
// typing into the edit, and leave the keyboard in edit 0.
TEST_F(KeyboardWindowTest, EachNewKeyRunsItsCommandFromTheImageAndFromAScoreEdit) {
    struct Case {
        const char* command;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString named; // how the command's hint names the key
    } const cases[] = {
        {"ActSymbolX", Qt::Key_1, Qt::ControlModifier, QStringLiteral("Ctrl+1")},
        {"ActSymbolTick", Qt::Key_2, Qt::ControlModifier, QStringLiteral("Ctrl+2")},
        {"ActSymbolLine", Qt::Key_3, Qt::ControlModifier, QStringLiteral("Ctrl+3")},
        {"ActPutBox", Qt::Key_4, Qt::ControlModifier, QStringLiteral("Ctrl+4")},
        {"ActPutEllipse", Qt::Key_5, Qt::ControlModifier, QStringLiteral("Ctrl+5")},
        {"ActPutText", Qt::Key_6, Qt::ControlModifier, QStringLiteral("Ctrl+6")},
        {"ActSize100", Qt::Key_0, Qt::ControlModifier, QStringLiteral("Ctrl+0")},
        {"ActSizeToLarge", Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("Ctrl+=")},
        {"ActSizeToSmall", Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("Ctrl+-")},
        {"ActSetAllZero", Qt::Key_0, Qt::ControlModifier | Qt::AltModifier,
         QStringLiteral("Ctrl+Alt+0")},
        {"ActSetFullMark", Qt::Key_9, Qt::ControlModifier | Qt::AltModifier,
         QStringLiteral("Ctrl+Alt+9")},
        {"ActViewOri", Qt::Key_F6, Qt::NoModifier, QStringLiteral("F6")},
        {"ActShowKeys", Qt::Key_F1, Qt::NoModifier, QStringLiteral("F1")},
    };
    // Answer for GetInfoParam, set before the window opens: an area's start and end coordinates as
    // GBK-encoded XML.
    server.setReply(
        QStringLiteral("GetInfoParam"),
        GbkXml(QStringLiteral("<Info><InfoStartX>10</InfoStartX><InfoStartY>10</InfoStartY>"
                              "<InfoEndX>300</InfoEndX><InfoEndY>200</InfoEndY></Info>")));
    openWithPaper();
    // Gives the comment box text before the text command's key is pressed.
    probe().ComboBoxText->setEditText(QStringLiteral("好"));
    // The full sheet and the key list are modal windows: Escape closes them.
    const OnModal closing([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    for (const Case& c : cases) {
        auto* command = window->findChild<QAction*>(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr) << c.command;
        // The command's tooltip must end with the word for shortcut followed by the key's name as
        // listed.
        EXPECT_TRUE(command->toolTip().endsWith(QStringLiteral("快捷键") + c.named))
            << c.command << " " << command->toolTip().toStdString();
        for (const char* from : {"the image", "a score edit"}) {
            SCOPED_TRACE(std::string(c.command) + " from " + from);
            const bool fromEdit = std::string(from) == "a score edit";
            QWidget* target = fromEdit ? static_cast<QWidget*>(edit(0)) : view().viewport();
            if (fromEdit)
                edit(0)->setFocus();
            QSignalSpy ran(command, &QAction::triggered);
            // textEdited is emitted only for user edits, so any count above zero means the key was
            // typed into the edit.
            QSignalSpy typed(edit(0), &QLineEdit::textEdited);
            QTest::keyClick(target, c.key, c.modifiers);
            EXPECT_EQ(ran.count(), 1);
            EXPECT_EQ(typed.count(), 0) << "the key typed into the score edit";
            // keyClick returns after any modal opened by the key has been closed, so none may
            // still be up.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // The keyboard is back in the window, where it was.
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            // Opening the paper put the keyboard in edit 0; keys sent to the viewport must not
            // move it away.
            EXPECT_EQ(focused(), edit(0));
        }
    }
}

// A tool's button stays checked while its tool is armed and is released once the mark is placed or
// the paper changes.
TEST_F(KeyboardWindowTest, AToolButtonStaysDownUntilItsMarkIsPlacedOrTheToolIsDropped) {
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<void()> end;
    } const cases[] = {
        {"armed by key, placed", [this] { press(Qt::Key_4, Qt::ControlModifier); },
         [this] {
             dragFromTo({100, 600}, {200, 700});
         }},
        {"armed by click, placed",
         [this] { QTest::mouseClick(button(probe().ActPutBox), Qt::LeftButton); },
         [this] { clickAt(600, 400); }},
        {"armed by key, dropped by F3", [this] { press(Qt::Key_4, Qt::ControlModifier); },
         [this] {
             serveCallBack(QStringLiteral("S002"));
             press(Qt::Key_F3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWithPaper();
        const MarkingWindowProbe w = probe();
        c.arm();
        // Of the six drawing tools, only the Box button may be down.
        ASSERT_TRUE(w.DrawToolArmed);
        for (QAction* tool : {w.ActSymbolX, w.ActSymbolTick, w.ActSymbolLine, w.ActPutBox,
                              w.ActPutEllipse, w.ActPutText})
            EXPECT_EQ(button(tool)->isChecked(), tool == w.ActPutBox) << tool->text().toStdString();
        c.end();
        EXPECT_FALSE(w.DrawToolArmed);
        EXPECT_FALSE(button(w.ActPutBox)->isChecked());
        window.reset();
    }
    // Without a paper no tool is armed, so its button does not stay down.
    open();
    QTest::mouseClick(button(probe().ActSymbolLine), Qt::LeftButton);
    EXPECT_FALSE(button(probe().ActSymbolLine)->isChecked());
}

// After a submission clears the paper, the line, box and ellipse counters and the score panel must
// show no marks.
TEST_F(KeyboardWindowTest, TheCountersShowNoMarksOnceASubmissionHasClearedThePaper) {
    openWithPaper();
    const MarkingWindowProbe w = probe();
    w.ActSymbolLine->trigger();
    dragFromTo({100, 600}, {200, 700});
    w.ActPutBox->trigger();
    dragFromTo({300, 600}, {400, 700});
    w.ActPutEllipse->trigger();
    dragFromTo({500, 600}, {600, 700});
    // The single line drawn shows as 1 before submitting.
    ASSERT_EQ(w.LabelLineCount->text(), QStringLiteral("1"));
    // Setting every score to zero lets F8 submit, after which the paper is gone.
    w.ActSetAllZero->trigger();
    press(Qt::Key_F8);
    ASSERT_FALSE(w.PaperLoaded);
    for (const QLabel* counter : {w.LabelLineCount, w.LabelBoxCount, w.LabelEllipseCount})
        EXPECT_EQ(counter->text(), QStringLiteral("0")) << counter->objectName().toStdString();
    EXPECT_EQ(w.LineCount + w.BoxCount + w.EllipseCount, 0);
    EXPECT_EQ(w.ScorePanel->text(), QStringLiteral("0.0"));
}

// F1's key list must name every shortcut of every listed command and the window's own keys, and
// close with either Escape or F1.
TEST_F(KeyboardWindowTest, F1ListsEveryKeyOfTheWindowAndEscapeOrF1ClosesTheList) {
    open();
    activate();
    for (const Qt::Key closeBy : {Qt::Key_Escape, Qt::Key_F1}) {
        SCOPED_TRACE(QKeySequence(closeBy).toString().toStdString());
        QStringList rows;
        QString title;
        {
            // The key goes where the list's keyboard is.
            const OnModal reading([&](QWidget* modal) {
                auto* list = qobject_cast<TFrmKeyList*>(modal);
                if (!list)
                    return;
                title = list->windowTitle();
                rows.clear();
                for (int r = 0; r < list->GridKeys->rowCount(); ++r)
                    rows << list->GridKeys->item(r, 0)->text() + QLatin1Char('\t') +
                                list->GridKeys->item(r, 1)->text();
                // The closing key goes to the widget holding the list's keyboard, or to the list
                // itself if none does.
                QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, closeBy);
            });
            press(Qt::Key_F1); // returns once the list has closed
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(title, QStringLiteral("快捷键"));
        for (const QAction* command : probe().ActionListView) {
            for (const QKeySequence& key : command->shortcuts()) {
                const auto listed = [&](const QString& row) {
                    // A row matches if its first column contains the key's text, so one row may
                    // name several keys, and it ends with a tab and the command's text.
                    return row.split(QLatin1Char('\t')).value(0).contains(key.toString()) &&
                           row.endsWith(QLatin1Char('\t') + command->text());
                };
                EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(), listed))
                    << key.toString().toStdString() << " " << command->text().toStdString();
            }
        }
        // The window's own keys are no commands; they are listed too.
        for (const char* key : {"Page Up", "Page Down", "Left", "Right", "Enter", "Tab"})
            EXPECT_FALSE(rows.filter(QString::fromLatin1(key)).isEmpty()) << key;
    }
}

// While the window waits for the server, the waiting pane shows what it waits for, and it is empty
// again afterwards.
TEST_F(KeyboardWindowTest, TheWaitingPaneSaysWhatTheWindowWaitsForWhileItWaits) {
    // Each statistics request gets an empty answer, so the statistics case raises no message; the
    // last check requires none at all.
    for (const char* command : {"StaticUser", "StatSubject", "QueryStatUserCount", "QueryQuality"})
        server.setReply(QString::fromLatin1(command), GbkXml(QStringLiteral("<Stat/>")));
    open();
    activate();
    const MarkingWindowProbe w = probe();
    const QLabel* pane = window->findChild<QLabel*>(QStringLiteral("LabelWaiting"));
    ASSERT_NE(pane, nullptr);
    // A pane of its own, right after the timing text.
    const auto* row = qobject_cast<QHBoxLayout*>(w.LabelStatus->parentWidget()->layout());
    ASSERT_NE(row, nullptr);
    // The pane sits directly after LabelStatus in the same horizontal layout.
    EXPECT_EQ(row->indexOf(pane), row->indexOf(w.LabelStatus) + 1);

    struct Case {
        const char* name;
        std::function<void()> run;
        QString says;
    } const cases[] = {
        {"F5", [this] { press(Qt::Key_F5); }, QStringLiteral("正在获取试卷…")},
        {"F8",
         [&] {
             w.ActSetAllZero->trigger();
             press(Qt::Key_F8);
         },
         QStringLiteral("正在提交…")},
        {"F3", [this] { press(Qt::Key_F3); }, QStringLiteral("正在回评…")},
        {"the settings' parameters",
         [this] {
             // The hook replaces showing the dialog; picking index 1 of the new permission makes
             // the window read the parameters.
             window->ShowSettingsDialog = [](TFrmViewPaperConfig& dialog) {
                 dialog.ComboBoxNewPermission->setCurrentIndex(1);
             };
             window->ActViewPaperConfigExecute();
         },
         QStringLiteral("正在读取评卷参数…")},
        {"the statistics", [this] { window->ActStaticUserExecute(); },
         QStringLiteral("正在读取统计…")},
    };
    serveQuestion(QStringLiteral("S001"));
    serveCallBack(QStringLiteral("S001"));
    // Every reply is held back 300 ms, so the pane is read mid-wait at 100 ms.
    server.setDelayMs(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString during;
        // Only fires if the window keeps the event loop running while it waits; otherwise during
        // stays empty and the check fails.
        QTimer::singleShot(100, [&] { during = pane->text(); });
        c.run();
        EXPECT_EQ(during, c.says);
        EXPECT_EQ(pane->text(), QString());
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(KeyboardWindowTest, TheKeyboardComesBackWhenAWindowOpenedFromHereCloses) {
    // Where no window manager hands it back, the window takes it itself, so
    // that the next key (F5, a digit) is not lost.
    const OnModal answering([](QWidget* modal) {
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal,
                        qobject_cast<TFrmKeyList*>(modal) ? Qt::Key_Escape : Qt::Key_Return);
    });
    struct Case {
        const char* name;
        std::function<void()> openAndLeave;
    } const cases[] = {
        {"the settings dialog, left with Enter",
         [this] {
             // exec() makes the settings dialog modal, so the OnModal above answers it with Enter.
             window->ShowSettingsDialog = [](TFrmViewPaperConfig& dialog) { dialog.exec(); };
             press(Qt::Key_F2);
         }},
        {"the key list, left with Escape", [this] { press(Qt::Key_F1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        activate();
        c.openAndLeave();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
        // No paper is loaded, yet the keyboard must come back to edit 0.
        EXPECT_EQ(QApplication::focusWidget(), edit(0));
        window.reset();
    }
}

} // namespace
