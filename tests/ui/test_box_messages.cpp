// The message boxes behind the message interface as the marker sees them:
// wide enough for their caption, long texts wrapped whole.

#include "BoxMessages.h"
#include "Messages.h"
#include "ModalBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct SeenBox {
    int width = 0;
    QString caption;
    QString text;    // as the box's label holds it
    QRect textRect;  // the label's text area
    QRect textNeeds; // what the text needs, wrapped to that width
    bool shown = false;
};

class BoxMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBoxMessages(); }
    void TearDown() override { SetMessages(nullptr); }

    // Shows a box with `show` and looks at it once it is on screen; a box
    // that never comes fails instead of hanging.
    static SeenBox look(const std::function<void()>& show) {
        SeenBox seen;
        seen.shown = WorkModalBox(show, [&](QMessageBox& box) {
            seen.width = box.frameGeometry().width();
            seen.caption = box.windowTitle();
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                seen.text = label->text();
                seen.textRect = label->contentsRect();
                seen.textNeeds = label->fontMetrics().boundingRect(
                    QRect(QPoint(0, 0), QSize(seen.textRect.width(), 100000)), Qt::TextWordWrap,
                    seen.text);
            }
            box.accept();
        });
        return seen;
    }
};

TEST_F(BoxMessagesTest, TheBoxIsWideEnoughToShowItsCaptionWhole) {
    // A title bar draws the caption bold and larger than the box's text,
    // beside the window's icon and three buttons of some 32 pixels each.
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPixelSize(16);
    const int needed = QFontMetrics(title).horizontalAdvance(kMessageCaption) + 4 * 32;
    const std::function<void()> boxes[] = {
        [] { Messages().showMessage(QStringLiteral("交卷出错")); },
        [] { Messages().showMessage(QStringLiteral("0")); },
        [] { Messages().askOkCancel(QStringLiteral("你确认提交你所提交的成绩吗??")); },
    };
    for (const auto& show : boxes) {
        const SeenBox seen = look(show);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, kMessageCaption);
        EXPECT_GE(seen.width, needed) << seen.text.toStdString();
    }
}

TEST_F(BoxMessagesTest, ALongTextWrapsWholeInsideTheBox) {
    const QString path = QStringLiteral("/home/marker/") + QString(200, QLatin1Char('d')) +
                         QStringLiteral("/Comment.TXT");
    const QString texts[] = {
        QString(300, QChar(0x4E2D)),                           // Chinese, no spaces
        QStringLiteral("Cannot write ") + path,                // a long path
        QStringLiteral("'") + QString(120, QLatin1Char('7')) + // a long typed score
            QStringLiteral("' is not a valid floating point value"),
    };
    const int screenWidth = QApplication::primaryScreen()->availableGeometry().width();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const SeenBox seen = look([&] { Messages().showMessage(text); });
        ASSERT_TRUE(seen.shown);
        EXPECT_LE(seen.width, screenWidth);
        // Every character is there (wrapping adds nothing visible) ...
        EXPECT_EQ(QString(seen.text).remove(QChar(0x200B)), text);
        // ... and inside the text area: wrapped, not cut at its edge.
        EXPECT_LE(seen.textNeeds.width(), seen.textRect.width());
        EXPECT_LE(seen.textNeeds.height(), seen.textRect.height());
        EXPECT_GT(seen.textNeeds.height(), 2 * QFontMetrics(QApplication::font()).height());
    }
}

} // namespace
