/*
 * Builds the red marks of a paper's vector layer (score texts, "?" placeholders, symbol texts and
 * line, box and ellipse shapes) and reads that layer back. A score text belongs to a sub-question
 * only by position: FindScoreText looks for a plain text object at exactly the sub-question's
 * PosX, PosY whose text is not a symbol mark. AllScored, SetAllScoresZero and SetAllScoresFull all
 * go through that lookup. Each text mark starts from TextMark, so its width follows the GBK byte
 * count of its text. RecountMarks totals the texts that read as numbers and counts the shapes by
 * kind.
 */
#include "ScoreTexts.h"

#include "CoordinateLimits.h"
#include "GbkText.h"

namespace paper {

using imaging::ObjectHandle;
using imaging::ObjectKind;
using imaging::VectorLayer;
using imaging::VectorObject;

namespace {

const QString kUnscored = QStringLiteral("?");

// Only plain text objects count as texts here; memos are another kind.
bool IsTextObject(const VectorObject& o) {
    return o.kind == ObjectKind::Text;
}

// What every text mark shares: red text, no frame, centred, not editable,
// visible and movable, width = GBK bytes x font height, height = font height.
VectorObject TextMark(int left, int top, const QString& text, const QString& font, int height) {
    VectorObject o;
    o.kind = ObjectKind::Text;
    o.left = left;
    o.top = top;
    o.text = text;
    o.fontName = font;
    o.fontHeight = height;
    o.penColor = imaging::kGdiRed;
    o.penStyle = imaging::PenStyle::Clear;
    o.align = imaging::TextAlign::Center;
    o.width = ScoreTextWidth(text, height);
    o.height = height;
    o.editable = false;
    o.visible = true;
    o.movable = true;
    o.resizable = false;
    return o;
}

} // namespace

// In GBK a Chinese character is two bytes, so it counts twice: "12" at height 20 is 40 wide, and
// "满分" at height 20 is 80.
int ScoreTextWidth(const QString& text, int fontHeight) {
    // A comment from a stored tag may be long enough to overflow the product.
    return imaging::ClampCoordinate(qint64(gbk::byteCount(text)) * fontHeight);
}

VectorObject MakeScoreText(int left, int top, const QString& text) {
    VectorObject o = TextMark(left, top, text, QStringLiteral("宋体"), kTextHeight);
    // Half transparent over a white box: the score stays readable over the
    // handwriting without hiding it.
    o.brushColor = imaging::kGdiWhite;
    o.brushStyle = imaging::BrushStyle::Solid;
    o.transparency = 128;
    o.highlighter = true;
    return o;
}

VectorObject MakeSubQuestionScoreText(int left, int top, const QString& text) {
    VectorObject o = MakeScoreText(left, top, text);
    o.movable = false;
    return o;
}

VectorObject MakePlaceholderScoreText(int left, int top) {
    // It gets a fixed 48 by 32 box instead of the width of "?". Unlike the other score texts it is
    // editable, while it stays fixed at its sub-question's position.
    VectorObject o = MakeScoreText(left, top, kUnscored);
    o.width = 48;
    o.height = 32;
    o.editable = true;
    o.movable = false;
    return o;
}

VectorObject MakeSymbolText(int left, int top, const QString& text, int fontHeight) {
    VectorObject o = TextMark(left, top, text, QStringLiteral("Arial"), fontHeight);
    o.penWidth = 1;
    o.brushColor = imaging::kGdiRed;
    o.brushStyle = imaging::BrushStyle::Clear;
    return o;
}

VectorObject MakeShapeMark(ObjectKind kind, int left, int top, int width, int height) {
    VectorObject o;
    o.kind = kind;
    // A stored tag may carry a box with a zero or negative extent; the two
    // corner points it names keep boxes and ellipses normalised. Clamped
    // first, so the far corner of any position and size is an int.
    left = imaging::ClampCoordinate(left);
    top = imaging::ClampCoordinate(top);
    width = imaging::ClampCoordinate(width);
    height = imaging::ClampCoordinate(height);
    // For example, left 10 and width 5 give the corners 10 and 14. A width of 0 gives a far corner
    // of 9, one to the left of the near corner.
    imaging::SetExtentFromPoints(o, QPoint(left, top), QPoint(left + width - 1, top + height - 1));
    o.penColor = imaging::kGdiRed;
    o.penStyle = imaging::PenStyle::Solid;
    o.penWidth = 1;
    o.brushStyle = imaging::BrushStyle::Clear;
    o.visible = true;
    o.movable = true;
    o.resizable = false;
    return o;
}

// The first match in the layer's handle order wins. The result is kNoObject when no text sits
// exactly at x, y, so a score text moved off its position is no longer found.
ObjectHandle FindScoreText(const VectorLayer& layer, int x, int y) {
    for (ObjectHandle h : layer.handles()) {
        const VectorObject* o = layer.object(h);
        if (IsTextObject(*o) && o->left == x && o->top == y && !IsSymbolMark(o->text))
            return h;
    }
    return imaging::kNoObject;
}

bool IsScorePosition(const QList<TSubQuestion>& subQuestions, int x, int y) {
    return ScoreIndexAt(subQuestions, x, y) >= 0;
}

// Both coordinates must match exactly, and the first sub-question in list order wins. The result
// is -1 for an empty list or when nothing matches.
int ScoreIndexAt(const QList<TSubQuestion>& subQuestions, int x, int y) {
    for (int i = 0; i < subQuestions.size(); ++i) {
        if (subQuestions[i].PosX == x && subQuestions[i].PosY == y)
            return i;
    }
    return -1;
}

// Any text object whose text ReadNumber accepts adds its value, whatever mark it is. Other texts
// and memos add nothing. `counts` is replaced whole, and only when it is non-null.
double RecountMarks(const VectorLayer& layer, MarkCounts* counts) {
    double total = 0;
    MarkCounts found;
    for (ObjectHandle h : layer.handles()) {
        const VectorObject* o = layer.object(h);
        switch (o->kind) {
        case ObjectKind::Text: {
            double value = 0;
            if (ReadNumber(o->text, &value))
                total += value;
            break;
        }
        case ObjectKind::Line:
            ++found.LineCount;
            break;
        case ObjectKind::Box:
            ++found.BoxCount;
            break;
        case ObjectKind::Ellipse:
            ++found.EllipseCount;
            break;
        case ObjectKind::Memo:
            break;
        }
    }
    if (counts)
        *counts = found;
    return total;
}

// Only a score text still reading "?" makes the result false. A sub-question with no score text at
// its position counts as scored. For example, one sub-question showing "3" and another with no
// text gives true.
bool AllScored(const VectorLayer& layer, const QList<TSubQuestion>& subQuestions) {
    bool scored = true;
    for (const TSubQuestion& q : subQuestions) {
        const ObjectHandle h = FindScoreText(layer, q.PosX, q.PosY);
        if (h != imaging::kNoObject && layer.object(h)->text == kUnscored)
            scored = false;
    }
    return scored;
}

// An existing score text only has its text changed and keeps its old width. A missing one is added
// as an unmovable sub-question score.
void SetAllScoresZero(VectorLayer& layer, const QList<TSubQuestion>& subQuestions) {
    const QString zero = QStringLiteral("0");
    for (const TSubQuestion& q : subQuestions) {
        const ObjectHandle h = FindScoreText(layer, q.PosX, q.PosY);
        if (h != imaging::kNoObject)
            layer.object(h)->text = zero;
        else
            layer.add(MakeSubQuestionScoreText(q.PosX, q.PosY, zero));
    }
}

// Returns one text per sub-question, in their order: the HighestMark as FormatNumber writes it. An
// existing text is resized to its new text, and a missing one is added.
QStringList SetAllScoresFull(VectorLayer& layer, const QList<TSubQuestion>& subQuestions) {
    QStringList texts;
    for (const TSubQuestion& q : subQuestions) {
        const QString s = FormatNumber(q.HighestMark);
        const ObjectHandle h = FindScoreText(layer, q.PosX, q.PosY);
        if (h != imaging::kNoObject) {
            VectorObject* o = layer.object(h);
            o->text = s;
            o->width = ScoreTextWidth(s);
        } else {
            layer.add(MakeSubQuestionScoreText(q.PosX, q.PosY, s));
        }
        texts.append(s);
    }
    return texts;
}

} // namespace paper
