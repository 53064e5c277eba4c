#include "BoxMessages.h"

#include "WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QTextBoundaryFinder>

namespace {

// The window that was active gets the keyboard back, so its short-cut keys
// (F5, F8, ...) work at once even where no window manager hands the focus
// back when the box closes.
void GiveBackKeyboard(QWidget* owner) {
    if (owner && owner->isVisible())
        owner->activateWindow();
}

// A title bar draws its caption in a larger font than the box's text, beside
// the window's icon and buttons: the box keeps room for all of them, so the
// caption is never cut short.
constexpr int kTitleBarRoom = 160;
constexpr int kTitleFontPixels = 16;

int CaptionWidth(const QWidget& box) {
    QFont font = box.font();
    font.setBold(true);
    font.setPixelSize(qMax(kTitleFontPixels, QFontInfo(box.font()).pixelSize() * 4 / 3));
    return QFontMetrics(font).horizontalAdvance(box.windowTitle());
}

// Widens the box's layout to at least the width its caption needs (the box
// sizes itself from its layout every time it is shown).
void FitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionWidth(box) + kTitleBarRoom - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The box wraps its text at spaces and between Chinese characters; a long
// stretch without such a place (a file path, an address, a long number)
// would be cut at the box's edge. Such stretches get zero-width spaces, so
// they wrap too; nothing visible is added.
constexpr int kLongestUnbroken = 40;

QString Wrappable(const QString& text) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = breaks.toNextBoundary();
        if (to < 0 || to > text.size())
            to = text.size();
        for (qsizetype run = 0; from < to; ++from) {
            // Never between the two halves of a surrogate pair.
            if (run >= kLongestUnbroken && !text.at(from).isLowSurrogate()) {
                out += QChar(0x200B);
                run = 0;
            }
            out += text.at(from);
            ++run;
        }
    }
    return out;
}

} // namespace

// A box shown in the middle of a command that waits takes the normal pointer
// for its life: the marker is asked to act, not to wait.
void BoxMessages::showMessage(const QString& text) {
    const NormalPointer pointer;
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, kMessageCaption, Wrappable(text), QMessageBox::Ok, owner);
    FitCaption(box);
    box.exec();
    GiveBackKeyboard(owner);
}

bool BoxMessages::askOkCancel(const QString& text) {
    const NormalPointer pointer;
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, kMessageCaption, Wrappable(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    FitCaption(box);
    const bool ok = box.exec() == QMessageBox::Ok;
    GiveBackKeyboard(owner);
    return ok;
}

void InstallBoxMessages() {
    static BoxMessages messages;
    SetMessages(&messages);
}
