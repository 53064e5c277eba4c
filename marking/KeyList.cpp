/*
 * Turns the window's commands into key rows and shows them in a read-only two-column table dialog.
 * MarkingKeyRows builds one row per command that has shortcuts, then appends the fixed rows for
 * keys the window and its score edits handle themselves. TFrmKeyList fills GridKeys from those
 * rows, sizes itself to fit the table, and closes on a plain F1.
 */
#include "KeyList.h"

#include "AccessibleNames.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Keys that are no command: the window's own scrolling and the score edits'.
const KeyRow kWindowKeys[] = {
    {QStringLiteral("Page Up / Up"), QStringLiteral("试卷向上滚动20像素")},
    {QStringLiteral("Page Down / Down"), QStringLiteral("试卷向下滚动20像素")},
    {QStringLiteral("Right"), QStringLiteral("试卷向左滚动20像素")},
    {QStringLiteral("Left"), QStringLiteral("试卷向右滚动20像素")},
    {QStringLiteral("0-9 / . / Backspace"), QStringLiteral("在打分框中输入分数")},
    {QStringLiteral("Enter / Down"),
     QStringLiteral("打分框：分数在范围内时到下一小题，最后一小题时确认提交")},
    {QStringLiteral("Up"), QStringLiteral("打分框：回到上一小题")},
    {QStringLiteral("Tab / Shift+Tab"), QStringLiteral("到下一个 / 上一个输入框")},
};

// Each key is written in PortableText form, so the text does not depend on the locale; two keys
// such as Ctrl+= and Ctrl++ read "Ctrl+= / Ctrl++".
QString KeysText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts << key.toString(QKeySequence::PortableText);
    return texts.join(QStringLiteral(" / "));
}

} // namespace

QList<KeyRow> MarkingKeyRows(const QList<QAction*>& commands) {
    QList<KeyRow> rows;
    for (const QAction* command : commands) {
        // Commands without keys get no row; the others keep the order of the list they came in.
        if (!command->shortcuts().isEmpty())
            rows.append({KeysText(command->shortcuts()), command->text()});
    }
    for (const KeyRow& row : kWindowKeys)
        rows.append(row);
    return rows;
}

TFrmKeyList::TFrmKeyList(const QList<KeyRow>& rows, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("快捷键"));
    GridKeys = new QTableWidget(int(rows.size()), 2, this);
    GridKeys->setObjectName(QStringLiteral("GridKeys"));
    GridKeys->setHorizontalHeaderLabels({QStringLiteral("按键"), QStringLiteral("功能")});
    GridKeys->verticalHeader()->hide();
    GridKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < rows.size(); ++i) {
        GridKeys->setItem(i, 0, new QTableWidgetItem(rows[i].keys));
        GridKeys->setItem(i, 1, new QTableWidgetItem(rows[i].does));
    }
    // Columns are sized to their text before the last one is set to stretch, so the header length
    // read below is the fitted width.
    GridKeys->resizeColumnsToContents();
    GridKeys->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridKeys);
    // Wide enough for both columns, tall enough for every row when the
    // screen allows.
    const int width = GridKeys->horizontalHeader()->length() + 2 * GridKeys->frameWidth() + 40;
    const int height = GridKeys->verticalHeader()->length() +
                       GridKeys->horizontalHeader()->height() + 2 * GridKeys->frameWidth() + 30;
    // For example, a header 500 wide with a frame of 1 gives a width of 500 + 2 + 40 = 542.
    resize(width, height);
    NameControls(this);
}

void TFrmKeyList::keyPressEvent(QKeyEvent* event) {
    // F1 closes the list as it opened it; Escape as in every dialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    // F1 with any modifier, and every other key, falls through here, so QDialog's own Escape
    // handling still applies.
    QDialog::keyPressEvent(event);
}
