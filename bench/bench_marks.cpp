// Figures for a paper with very many marks: a 100,000-mark tag read onto the
// layer (the tag reader takes its first kMaxTagRecords records and stops),
// and a layer of 100,000 marks counted (RecountMarks) and written
// (BuildTag). Prints timings, never fails.
#include "AppError.h"
#include "ScoreTexts.h"
#include "TagFormat.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace paper;

namespace {

constexpr int kMarks = 100'000;

QList<TSubQuestion> TwoSubQuestions() {
    TSubQuestion a;
    a.PosX = 120;
    a.PosY = 300;
    TSubQuestion b = a;
    b.PosY = 420;
    return {a, b};
}

QString ManyMarksTag() {
    QString tag = QStringLiteral("0;120;300;5!0;120;420;2.5!");
    for (int i = 0; i < kMarks; ++i) {
        const int x = 10 + i % 1000;
        const int y = 10 + i / 1000;
        static const char* const kinds[] = {"1;%1;%2;30;-4!", "3;%1;%2;30;20!", "4;%1;%2;30;20!",
                                            "2;%1;%2;X!", "0;%1;%2;1!"};
        tag += QString::fromLatin1(kinds[i % 5]).arg(x).arg(y);
    }
    return tag;
}

// The layer the marks of ManyMarksTag make, built mark by mark.
imaging::VectorLayer ManyMarksLayer() {
    imaging::VectorLayer layer;
    layer.add(MakeSubQuestionScoreText(120, 300, QStringLiteral("5")));
    layer.add(MakeSubQuestionScoreText(120, 420, QStringLiteral("2.5")));
    for (int i = 0; i < kMarks; ++i) {
        const int x = 10 + i % 1000;
        const int y = 10 + i / 1000;
        switch (i % 5) {
        case 0:
            layer.add(MakeShapeMark(imaging::ObjectKind::Line, x, y, 30, -4));
            break;
        case 1:
            layer.add(MakeShapeMark(imaging::ObjectKind::Box, x, y, 30, 20));
            break;
        case 2:
            layer.add(MakeShapeMark(imaging::ObjectKind::Ellipse, x, y, 30, 20));
            break;
        case 3:
            layer.add(MakeSymbolText(x, y, QStringLiteral("X")));
            break;
        default:
            layer.add(MakeScoreText(x, y, QStringLiteral("1")));
            break;
        }
    }
    return layer;
}

void BM_ReadTagOf100000Marks(benchmark::State& state) {
    const QString tag = ManyMarksTag();
    const QList<TSubQuestion> subQuestions = TwoSubQuestions();
    for (auto _ : state) {
        imaging::VectorLayer layer;
        try {
            DrawTag(layer, subQuestions, tag, {});
        } catch (const EAppError&) {
            // Beyond kMaxTagRecords: read up to there, then stopped.
        }
        benchmark::DoNotOptimize(layer.count());
    }
}
BENCHMARK(BM_ReadTagOf100000Marks)->Unit(benchmark::kMillisecond);

void BM_RecountAndWrite100000Marks(benchmark::State& state) {
    const QList<TSubQuestion> subQuestions = TwoSubQuestions();
    const imaging::VectorLayer layer = ManyMarksLayer();
    for (auto _ : state) {
        MarkCounts counts;
        benchmark::DoNotOptimize(RecountMarks(layer, &counts));
        benchmark::DoNotOptimize(BuildTag(layer, subQuestions).size());
    }
}
BENCHMARK(BM_RecountAndWrite100000Marks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
