// Figures for the journal of the open paper, one change of a paper at the
// 499-byte tag limit at a time:
//  - what the change costs the window (the tag written, the journal encoded
//    and handed to the writer thread);
//  - the same with no journal writer at all (capture and encoding only);
//  - how long until the change is on the disk (written to a new file,
//    fdatasync, rename, the folder flushed): the window does not wait for
//    this, the writer thread does.
// Prints timings, never fails.
#include "GbkText.h"
#include "PaperAtTheLimit.h"
#include "Submission.h"
#include "TagFormat.h"
#include "WorkJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const marking::PaperIdentity kPaper{QStringLiteral("t01"), QStringLiteral("010101"),
                                    QStringLiteral("260101")};

// Every iteration is one change: the first score edit's text alternates.
marking::PaperWork Change(const bench::PaperAtTheLimit& paper, benchmark::IterationCount i) {
    const QStringList edits = {i % 2 ? QStringLiteral("7.5") : QStringLiteral("7"),
                               QStringLiteral("7.5"),
                               QStringLiteral("7.5"),
                               QStringLiteral("7.5"),
                               QStringLiteral("7.5"),
                               QStringLiteral("7.5")};
    return marking::CaptureWork(kPaper, paper.layer, paper.subs, edits, 0);
}

void BM_JournalOneChangeAtTheTagLimit(benchmark::State& state) {
    const bench::PaperAtTheLimit paper;
    QTemporaryDir dir;
    marking::PaperJournal journal;
    journal.open(dir.filePath(QStringLiteral("Journal_t01_010101.json")), marking::PaperWork{});
    benchmark::IterationCount i = 0;
    for (auto _ : state)
        journal.note(Change(paper, i++));
    state.counters["tag_bytes"] = paper.tagBytes();
}
BENCHMARK(BM_JournalOneChangeAtTheTagLimit)->Unit(benchmark::kMicrosecond);

void BM_JournalOneChangeUntilOnTheDisk(benchmark::State& state) {
    const bench::PaperAtTheLimit paper;
    QTemporaryDir dir;
    marking::PaperJournal journal;
    journal.open(dir.filePath(QStringLiteral("Journal_t01_010101.json")), marking::PaperWork{});
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        journal.note(Change(paper, i++));
        journal.flush();
    }
    state.counters["tag_bytes"] = paper.tagBytes();
}
BENCHMARK(BM_JournalOneChangeUntilOnTheDisk)->Unit(benchmark::kMicrosecond);

void BM_JournalOneChangeWithoutTheDisk(benchmark::State& state) {
    const bench::PaperAtTheLimit paper;
    benchmark::IterationCount i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(marking::EncodeJournal(Change(paper, i++)).size());
    state.counters["tag_bytes"] = paper.tagBytes();
}
BENCHMARK(BM_JournalOneChangeWithoutTheDisk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("The journal is written in a new folder under %s\n", qPrintable(QDir::tempPath()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
