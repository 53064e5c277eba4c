// What the start-up preparation changes in Qt's own widgets: standard
// buttons and edit menus in Chinese, the program's own texts untouched.
#include "Messages.h"
#include "ModalBox.h"
#include "Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What answerBox saw in a message box: its caption, its text and every button's text in order.
struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;
};

class StartupTest : public ::testing::Test {
protected:
    // The start-up preparation runs once for the suite. SetMessages(nullptr) afterwards leaves no
    // message interface behind for later suites.
    static void SetUpTestSuite() { PrepareApplication(); }
    static void TearDownTestSuite() { SetMessages(nullptr); }

    // Waits for the modal box `show` opens, records it and presses the button
    // captioned `press`; a box that never opens fails instead of hanging.
    static SeenBox answerBox(const std::function<void()>& show, const QString& press) {
        SeenBox seen;
        // WorkModalBox runs show and hands the open box to this callback.
        WorkModalBox(show, [&](QMessageBox& box) {
            seen.caption = box.windowTitle();
            seen.text = box.text();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box.buttons()) {
                seen.buttons.append(button->text());
                // Buttons are matched by visible text, so a button still labelled in English is
                // never pressed; seen.buttons shows what was there instead.
                if (button->text() == press)
                    chosen = button;
            }
            // With no matching button the box is rejected, so it still closes and the test goes on
            // to its checks.
            if (chosen)
                chosen->click();
            else
                box.reject();
        });
        return seen;
    }
};

TEST_F(StartupTest, TheOkCancelQuestionAndMessagesShowChineseButtons) {
    const QString question = QStringLiteral("你确认提交你所提交的成绩吗??");
    bool answer = true;
    SeenBox seen =
        answerBox([&] { answer = Messages().askOkCancel(question); }, QStringLiteral("取消"));
    EXPECT_EQ(seen.caption.toStdString(), kMessageCaption.toStdString());
    EXPECT_EQ(seen.text.toStdString(), question.toStdString());
    EXPECT_EQ(seen.buttons.join('|').toStdString(), "确定|取消");
    // Pressing the Chinese Cancel button must still make askOkCancel return false. The button's
    // text changed, not its role.
    EXPECT_FALSE(answer) << "取消 must still answer Cancel";

    seen = answerBox([&] { answer = Messages().askOkCancel(question); }, QStringLiteral("确定"));
    EXPECT_TRUE(answer) << "确定 must still answer OK";

    const QString message = QStringLiteral("交卷出错");
    seen = answerBox([&] { Messages().showMessage(message); }, QStringLiteral("确定"));
    EXPECT_EQ(seen.caption.toStdString(), kMessageCaption.toStdString());
    EXPECT_EQ(seen.text.toStdString(), message.toStdString());
    EXPECT_EQ(seen.buttons.join('|').toStdString(), "确定");
}

TEST_F(StartupTest, EveryKindOfEditHasAChineseContextMenu) {
    QLineEdit line;
    QPlainTextEdit plain;
    QTextEdit rich;
    // Each menu is a child of its edit.
    const std::vector<std::pair<const char*, QMenu*>> menus{
        {"line edit", line.createStandardContextMenu()},
        {"plain text edit", plain.createStandardContextMenu()},
        {"rich text edit", rich.createStandardContextMenu()},
    };
    for (const auto& [kind, menu] : menus) {
        SCOPED_TRACE(kind);
        QStringList texts;
        // Separators have no text and are skipped.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
        EXPECT_TRUE(texts.contains(QStringLiteral("复制(&C)"))) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("粘贴(&P)"))) << texts.join(' ').toStdString();
        // Any run of three or more Latin letters counts as an English item. "复制(&C)" passes
        // because its mnemonic is a single letter.
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
                << "an English item is left: " << text.toStdString();
    }
}

} // namespace
