#pragma once
// A paper whose tag is exactly at the 499-byte limit, shared by the
// benchmarks that time the tag and the journal.

#include "GbkText.h"
#include "ScoreTexts.h"
#include "Submission.h"
#include "TagFormat.h"

namespace bench {

// Six sub-questions scored and marks added until the tag reaches the
// 499-byte limit, the last cross lengthened into a comment to fill it
// exactly.
struct PaperAtTheLimit {
    QList<TSubQuestion> subs;
    imaging::VectorLayer layer;

    PaperAtTheLimit() {
        for (int i = 0; i < 6; ++i) {
            TSubQuestion q;
            q.SubQuestionId = QString::number(i + 1);
            q.HighestMark = 10;
            q.PosX = 900;
            q.PosY = 80 + 120 * i;
            subs.append(q);
            layer.add(paper::MakeSubQuestionScoreText(q.PosX, q.PosY, QStringLiteral("7.5")));
        }
        imaging::ObjectHandle lastText = imaging::kNoObject;
        for (int i = 0;; ++i) {
            const bool text = i % 3 == 2;
            const imaging::ObjectHandle added = layer.add(
                text ? paper::MakeSymbolText(100 + i * 7, 200 + i * 11, QStringLiteral("X"))
                     : paper::MakeShapeMark(imaging::ObjectKind::Box, 100 + i * 7, 200 + i * 11,
                                            150, 40));
            if (tagBytes() > marking::kMaxTagBytes) {
                layer.remove(added);
                break;
            }
            if (text)
                lastText = added;
        }
        if (const int missing = marking::kMaxTagBytes - tagBytes();
            missing > 0 && lastText != imaging::kNoObject)
            layer.object(lastText)->text += QString(missing, QLatin1Char('X'));
    }
    int tagBytes() const { return gbk::byteCount(paper::BuildTag(layer, subs)); }
};

} // namespace bench
