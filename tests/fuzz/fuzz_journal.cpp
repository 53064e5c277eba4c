// The journal of the open paper, as a crash, a full disk or a hostile hand
// may leave the file.
//  - Any bytes: read as a journal or refused, never anything worse; the
//    file reader agrees with the byte reader.
//  - A journal that reads: written again, it reads back the same; when it
//    fits a paper, its tag reads whole onto a layer (the window then draws
//    it without an error) and its unscored sub-questions read "?" again.
#include "AppError.h"
#include "FuzzSupport.h"
#include "TagFormat.h"
#include "WorkJournal.h"

#include <QFile>
#include <QTemporaryDir>

using namespace marking;

namespace {

QString JournalFile() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("journal.json"));
}

void Store(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// Sub-questions on a small grid, so a tag's score records can meet them.
QList<TSubQuestion> SubQuestions(int count) {
    QList<TSubQuestion> list(count);
    for (int i = 0; i < count; ++i) {
        list[i].SubQuestionId = QString::number(i + 1);
        list[i].HighestMark = 10;
        list[i].PosX = 100;
        list[i].PosY = 100 * (i + 1);
    }
    return list;
}

void CheckFits(const PaperWork& work, int subQuestionCount) {
    const QList<TSubQuestion> subs = SubQuestions(subQuestionCount);
    if (!WorkFits(work, work.paper, subs, int(work.edits.size())))
        return;
    imaging::VectorLayer layer;
    bool whole = true;
    try {
        paper::DrawTag(layer, subs, work.tag, {});
    } catch (const EAppError&) {
        whole = false;
    }
    FUZZ_CHECK(whole);
    PutBackUnscored(layer, subs, work.unscored);
    for (int i : work.unscored) {
        const imaging::ObjectHandle h = paper::FindScoreText(layer, subs[i].PosX, subs[i].PosY);
        FUZZ_CHECK(h == imaging::kNoObject || layer.object(h)->text != QStringLiteral("0"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareFuzzing();
    FuzzInput in(data, size);
    const int subQuestionCount = in.below(5);
    const QByteArray bytes = in.rest();

    const std::optional<PaperWork> work = DecodeJournal(bytes);
    Store(JournalFile(), bytes);
    FUZZ_CHECK(ReadJournal(JournalFile()) == work);
    if (!work)
        return 0;
    FUZZ_CHECK(work->exception >= 0 && work->exception < kExceptionChoices);
    FUZZ_CHECK(DecodeJournal(EncodeJournal(*work)) == work);
    CheckFits(*work, subQuestionCount);
    return 0;
}
