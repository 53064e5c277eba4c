#pragma once
// The window "快捷键" (F1 in the marking window): every key of the marking
// window with what it does. The commands' keys are read from the commands
// themselves, so the list cannot fall behind them. Escape or F1 closes it.

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QTableWidget;

struct KeyRow {
    QString keys; // one key, or several joined by " / "
    QString does;
};

// Each command that has keys (its keys, its caption), in the order of the
// list, then the keys the marking window and its score edits handle
// themselves.
QList<KeyRow> MarkingKeyRows(const QList<QAction*>& commands);

class TFrmKeyList : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKeyList(const QList<KeyRow>& rows, QWidget* parent = nullptr);

    QTableWidget* GridKeys = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
