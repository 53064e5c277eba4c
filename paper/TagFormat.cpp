/*
 * Serialises the main view's layer into a tag and rebuilds layers from one. BuildTag writes the
 * score section by looking up each sub-question's score text, then walks the layer once for the
 * mark section. ReadTagRecords splits a tag and hands TagRecord objects to a maker. DrawTag and
 * DrawReviewMarks supply those makers, and ShapeMarkFromRecord and SymbolTextFromRecord turn
 * single records into objects. DrawTagOnView wraps DrawTag in the view hooks, so painting resumes
 * and the status is refreshed even when a record raises.
 */
#include "TagFormat.h"

#include "AppError.h"
#include "GbkText.h"

#include <QStringList>

#include <algorithm>

namespace paper {

using imaging::ObjectHandle;
using imaging::ObjectKind;
using imaging::VectorLayer;
using imaging::VectorObject;

namespace {

QString Num(int value) {
    return QString::number(value);
}

// Writes kind;left;top;width;height! from the stored extents, so a line at (10,20) with width 30
// and height 1 gives "1;10;20;30;1!".
QString ShapeRecord(const QString& kind, const VectorObject& o) {
    return kind + u';' + Num(o.left) + u';' + Num(o.top) + u';' + Num(o.width) + u';' +
           Num(o.height) + u'!';
}

} // namespace

QString BuildTag(const VectorLayer& layer, const QList<TSubQuestion>& subQuestions) {
    QString tag;
    for (const TSubQuestion& q : subQuestions) {
        const ObjectHandle h = FindScoreText(layer, q.PosX, q.PosY);
        if (h == imaging::kNoObject)
            continue;
        const VectorObject* o = layer.object(h);
        // A placeholder not yet scored is written as 0, so the score section holds a number in
        // place of "?".
        const QString score = o->text == QStringLiteral("?") ? QStringLiteral("0") : o->text;
        tag += QStringLiteral("0;") + Num(o->left) + u';' + Num(o->top) + u';' + score + u'!';
    }

    for (ObjectHandle h : layer.handles()) {
        const VectorObject* o = layer.object(h);
        switch (o->kind) {
        case ObjectKind::Text: {
            // A text at any sub-question position is left out here, because the score section
            // above already holds the text FindScoreText picks at that spot.
            if (IsScorePosition(subQuestions, o->left, o->top))
                break;
            const QString t = TrimCtl(o->text);
            const QString at = Num(o->left) + u';' + Num(o->top) + u';';
            double value = 0;
            // A cross becomes a kind 2 record. A tick or any other text that does not read as a
            // number is stored as a kind 2 comment, and a number of 0 or more is stored as a kind
            // 0 record, like a score.
            if (t == QStringLiteral("X"))
                tag += QStringLiteral("2;") + at + QStringLiteral("X!");
            else if (!ReadNumber(t, &value))
                tag += QStringLiteral("2;") + at + t + u'!';
            else if (value >= 0)
                tag += QStringLiteral("0;") + at + t + u'!';
            // A negative number gives no record (it still counts in the total).
            break;
        }
        case ObjectKind::Line:
            tag += ShapeRecord(QStringLiteral("1"), *o);
            break;
        case ObjectKind::Box:
            tag += ShapeRecord(QStringLiteral("3"), *o);
            break;
        case ObjectKind::Ellipse:
            tag += ShapeRecord(QStringLiteral("4"), *o);
            break;
        // Memo objects never reach the tag.
        case ObjectKind::Memo:
            break;
        }
    }
    return tag;
}

const QString& TagRecord::text(int field) const {
    // Raises instead of returning, so one short record ends the whole reading; asking for field 3
    // of "1;10;20" raises with (3).
    if (field < 0 || field >= m_fields.size())
        RaiseError(QStringLiteral("List index out of bounds (%1)").arg(field));
    return m_fields[field];
}

int TagRecord::integer(int field) const {
    return IntegerOrRaise(text(field));
}

QString TooManyTagRecordsMessage() {
    return QStringLiteral("试卷标记过多，只显示了前%1个。").arg(kMaxTagRecords);
}

void ReadTagRecords(const QString& tag, const TagRecordMaker& make) {
    // One piece beyond the limit is split so the check below can tell an overlong tag apart. With
    // 10,001 pieces, the first 10,000 are made and then the error is raised.
    const QStringList records = SplitList(tag, QStringLiteral("!"), kMaxTagRecords + 1);
    const int read = std::min(int(records.size()), kMaxTagRecords);
    for (int i = 0; i < read; ++i)
        make(TagRecord(i, SplitList(records[i], QStringLiteral(";"))));
    if (records.size() > kMaxTagRecords)
        RaiseError(TooManyTagRecordsMessage());
}

std::optional<VectorObject> ShapeMarkFromRecord(const TagRecord& record) {
    const QString& kind = record.kind();
    ObjectKind shape;
    if (kind == QStringLiteral("1"))
        shape = ObjectKind::Line;
    else if (kind == QStringLiteral("3"))
        shape = ObjectKind::Box;
    else if (kind == QStringLiteral("4"))
        shape = ObjectKind::Ellipse;
    else
        return std::nullopt;
    // One field after the other, so a bad record names its first bad field.
    const int left = record.integer(1);
    const int top = record.integer(2);
    const int width = record.integer(3);
    const int height = record.integer(4);
    return MakeShapeMark(shape, left, top, width, height);
}

VectorObject SymbolTextFromRecord(const TagRecord& record, int fontHeight) {
    const int left = record.integer(1);
    const int top = record.integer(2);
    VectorObject o = MakeSymbolText(left, top, record.text(3));
    // MakeSymbolText sizes the text for kTextHeight, so the font, the height and the width are set
    // again for `fontHeight`; "OK" at 36 gets a width of 2 × 36 = 72.
    o.fontHeight = fontHeight;
    o.height = fontHeight;
    o.width = ScoreTextWidth(o.text, fontHeight);
    return o;
}

void DrawTag(VectorLayer& layer, const QList<TSubQuestion>& subQuestions, const QString& tag,
             const ScoreEditSetter& setScoreEdit) {
    // The layer is cleared first, so FindScoreText below finds only a text that an earlier record
    // of this tag put at the sub-question's spot. That text then takes the score, and no second
    // one is added.
    layer.clear();
    ReadTagRecords(tag, [&](const TagRecord& record) {
        const QString& kind = record.kind();
        // Fields 1 and 2 of such a record are never read here. With three sub-questions, kind 0
        // records 0 to 2 fill them, and a kind 0 record at index 5 is drawn at its own position.
        if (kind == QStringLiteral("0") && record.index() < subQuestions.size()) {
            // The section order makes the i-th record sub-question i's score,
            // whatever its own position says.
            const int i = record.index();
            const TSubQuestion& q = subQuestions[i];
            const QString& score = record.text(3);
            const ObjectHandle h = FindScoreText(layer, q.PosX, q.PosY);
            if (h != imaging::kNoObject)
                layer.object(h)->text = score;
            else
                layer.add(MakeSubQuestionScoreText(q.PosX, q.PosY, score));
            // Only this branch feeds the score edits; a free number text counts in the total
            // alone.
            if (setScoreEdit)
                setScoreEdit(i, score);
        } else if (kind == QStringLiteral("0")) {
            const int left = record.integer(1);
            const int top = record.integer(2);
            layer.add(MakeScoreText(left, top, record.text(3)));
        } else if (kind == QStringLiteral("2")) {
            layer.add(SymbolTextFromRecord(record, kTextHeight));
        } else if (const std::optional<VectorObject> shape = ShapeMarkFromRecord(record)) {
            layer.add(*shape);
        }
    });
}

void DrawReviewMarks(VectorLayer& layer, const QString& tag) {
    layer.clear();
    ReadTagRecords(tag, [&](const TagRecord& record) {
        const QString& kind = record.kind();
        // A score is drawn like a comment: the review ties no record to a
        // sub-question and has no score edits or total to fill.
        if (kind == QStringLiteral("0") || kind == QStringLiteral("2"))
            layer.add(SymbolTextFromRecord(record, kReviewTextHeight));
        else if (const std::optional<VectorObject> shape = ShapeMarkFromRecord(record))
            layer.add(*shape);
    });
}

void DrawTagOnView(VectorLayer& layer, const QList<TSubQuestion>& subQuestions, const QString& tag,
                   const ScoreEditSetter& setScoreEdit, const TagReaderHooks& hooks) {
    // One lambda serves both exits, so the status and the painting come back whether DrawTag
    // returns or raises. The total is recounted only when a refresh hook is set.
    const auto finish = [&] {
        if (hooks.refreshStatus) {
            MarkCounts counts;
            const double total = RecountMarks(layer, &counts);
            hooks.refreshStatus(total, counts);
        }
        if (hooks.resumePainting)
            hooks.resumePainting();
    };
    if (hooks.suspendPainting)
        hooks.suspendPainting();
    try {
        DrawTag(layer, subQuestions, tag, setScoreEdit);
    } catch (...) {
        finish();
        // The caught exception is rethrown as is, after the partly rebuilt layer has been counted.
        throw;
    }
    finish();
}

} // namespace paper
