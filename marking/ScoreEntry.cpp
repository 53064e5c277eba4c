/*
 * Filters and routes the keys of the score edits, and copies each edit's text into its
 * sub-question's score text on the layer. The window's key preview calls MyEditKeyPress to drop
 * characters, MyEditKeyDown for Enter, Down and Up, and MyEditKeyUp after each release. Everything
 * beyond the edits and the layer reaches the window through Hooks, and any hook left empty is
 * skipped. Edit i pairs with sub-question i; edits are held through QPointer, so one the window
 * frees reads as null.
 */
#include "ScoreEntry.h"

#include "AppError.h"
#include "GbkText.h"
#include "Messages.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace marking {

namespace {

const QString kConfirmSubmit = QStringLiteral("你确认提交你所提交的成绩吗??");
const QString kRangeHead = QStringLiteral("输入的分数不在指定");
const QString kRangeMiddle = QStringLiteral("到");
const QString kRangeTail = QStringLiteral("得分区间内,请重新输入!!");

// Each character is checked alone, so a second "." still passes this filter.
bool IsAllowedScoreCharacter(QChar c) {
    return c == u'.' || (c >= u'0' && c <= u'9');
}

} // namespace

ScoreEntry::ScoreEntry(imaging::VectorLayer& layer, const QList<TSubQuestion>& subQuestions,
                       Hooks hooks, QObject* parent)
    : QObject(parent), m_layer(layer), m_subQuestions(subQuestions), m_hooks(std::move(hooks)) {}

void ScoreEntry::setEdits(const QList<QLineEdit*>& edits) {
    m_edits.clear();
    // Static, so all edits share one compiled pattern; it also matches the empty text, so an edit
    // can still be cleared.
    static const QRegularExpression kScoreText(QStringLiteral("[0-9.]*"));
    for (QLineEdit* e : edits) {
        m_edits.append(e);
        // A null entry is still appended so that edit indices keep matching sub-question indices.
        if (!e)
            continue;
        // An edit that already has a validator keeps it, so calling setEdits again never stacks a
        // second one.
        if (!e->validator())
            e->setValidator(new QRegularExpressionValidator(kScoreText, e));
    }
}

QLineEdit* ScoreEntry::edit(int index) const {
    return index >= 0 && index < m_edits.size() ? m_edits[index].data() : nullptr;
}

int ScoreEntry::indexOf(const QObject* edit) const {
    if (!edit)
        return -1;
    for (int i = 0; i < m_edits.size(); ++i) {
        if (m_edits[i] == edit)
            return i;
    }
    return -1;
}

bool ScoreEntry::paperLoaded() const {
    return m_hooks.paperLoaded && m_hooks.paperLoaded();
}

bool ScoreEntry::MyEditKeyPress(int, const QKeyEvent* event) const {
    const bool loaded = paperLoaded();
    if (event->key() == Qt::Key_Backspace)
        return !loaded;
    // Pasting types characters too; the edit's validator keeps a paste to
    // digits and ".", and without a paper nothing may be typed at all.
    if (event->matches(QKeySequence::Paste))
        return !loaded;
    const QString text = event->text();
    if (text.isEmpty() || text.at(0) < u' ' || text.at(0) == QChar(0x7F))
        return false; // not a typed character: arrows, Delete, Enter, Tab...
    if (!loaded)
        return true;
    // A multi-character text, such as an input method's commit, is discarded whole if any one of
    // its characters is not a digit or ".".
    for (QChar c : text) {
        if (!IsAllowedScoreCharacter(c))
            return true;
    }
    return false;
}

bool ScoreEntry::MyEditKeyDown(int index, const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        return enterOrDown(index);
    case Qt::Key_Up:
        return up(index);
    default:
        return false;
    }
}

bool ScoreEntry::enterOrDown(int index) {
    QLineEdit* e = edit(index);
    if (!e)
        return false;
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    // The text is read before any bounds check, so text such as "1.2.3" throws here and never
    // reaches the range message.
    const double value = NumberOrRaise(text);
    if (index >= m_subQuestions.size())
        return false;
    const TSubQuestion& q = m_subQuestions[index];
    // Both bounds are inclusive: with LowestMark 0 and HighestMark 5, "5" passes and "5.5" gets
    // the range message.
    if (value >= q.LowestMark && value <= q.HighestMark) {
        if (index < m_edits.size() - 1) {
            moveFocus(e, 1, false);
            return true;
        }
        // On Cancel the key is not consumed and the focus stays on the last edit.
        if (!Messages().askOkCancel(kConfirmSubmit))
            return false;
        const bool nextPaperOpened = m_hooks.submit && m_hooks.submit();
        // Four Tabs, unless the next paper has the keyboard already: with
        // the history shown they would leave it in the history grid.
        if (!nextPaperOpened)
            moveFocus(e, 4, false);
        return true;
    }
    Messages().showMessage(kRangeHead + FormatNumber(q.LowestMark) + kRangeMiddle +
                           FormatNumber(q.HighestMark) + kRangeTail);
    // The refused text is selected so that the next typed key replaces it.
    e->selectAll();
    return false;
}

bool ScoreEntry::up(int index) {
    QLineEdit* e = edit(index);
    if (!e)
        return false;
    // Any edit but the first moves one control back.
    if (index >= 1) {
        moveFocus(e, 1, true);
        return true;
    }
    const bool history = m_hooks.historyVisible && m_hooks.historyVisible();
    // From the first edit the focus goes back four controls, or five while the history group is
    // shown.
    moveFocus(e, history ? 5 : 4, true);
    return true;
}

void ScoreEntry::moveFocus(QWidget* from, int presses, bool backward) {
    if (m_hooks.moveFocus)
        m_hooks.moveFocus(from, presses, backward);
}

void ScoreEntry::MyEditKeyUp(int index) {
    QLineEdit* e = edit(index);
    if (!e || index >= m_subQuestions.size())
        return;
    const TSubQuestion& q = m_subQuestions[index];
    // The score text is found by the sub-question's position; if there is none, the edit's text is
    // not copied anywhere.
    const imaging::ObjectHandle h = paper::FindScoreText(m_layer, q.PosX, q.PosY);
    if (h == imaging::kNoObject)
        return;
    imaging::VectorObject* o = m_layer.object(h);
    const QString text = e->text();
    if (!text.isEmpty()) {
        o->text = text;
        o->width = paper::ScoreTextWidth(text, o->fontHeight);
    } else {
        // The "?" is the text the submission counts as unscored.
        o->text = QStringLiteral("?");
    }
    if (m_hooks.layerChanged)
        m_hooks.layerChanged();
    refreshTotal();
}

void ScoreEntry::setAllZero() {
    if (!paperLoaded())
        return;
    const QString zero = QStringLiteral("0");
    for (const QPointer<QLineEdit>& e : std::as_const(m_edits)) {
        if (e)
            e->setText(zero);
    }
    paper::SetAllScoresZero(m_layer, m_subQuestions);
    if (m_hooks.layerChanged)
        m_hooks.layerChanged();
    refreshTotal();
}

void ScoreEntry::setFullMark() {
    if (!paperLoaded())
        return;
    // Every edit is zeroed first, so an edit with no entry in the returned list keeps "0"; entry i
    // then overwrites edit i.
    for (const QPointer<QLineEdit>& e : std::as_const(m_edits)) {
        if (e)
            e->setText(QStringLiteral("0"));
    }
    const QStringList full = paper::SetAllScoresFull(m_layer, m_subQuestions);
    for (int i = 0; i < full.size(); ++i) {
        if (QLineEdit* e = edit(i))
            e->setText(full[i]);
    }
    if (m_hooks.layerChanged)
        m_hooks.layerChanged();
    refreshTotal();
}

void ScoreEntry::refreshTotal() {
    if (m_hooks.refreshTotal)
        m_hooks.refreshTotal();
}

} // namespace marking
