// Figures for the image view: composing an answer picture from page regions
// and rendering marks. Prints timings, never fails.
#include "FontSubstitutions.h"
#include "ImageView.h"
#include "PictureDecoder.h"
#include "Renderer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace imaging;

namespace {

// The seed moves the first line down 7 px per step. Each line's slant comes from y % 13: at y =
// 100 the line ends 9 px lower.
QImage Page(int seed) {
    // An A4 page at 200 dpi with some ink, so drawing is not all one colour.
    QImage page(1654, 2339, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(Qt::black, 3));
    for (int y = 100 + seed * 7; y < 2300; y += 45)
        p.drawLine(80, y, 1570, y + (y % 13));
    return page;
}

void BM_ComposeFourRegionsAndRenderAtFit(benchmark::State& state) {
    // Each iteration builds main from four 600-row regions, two from each page. Every paste lands
    // at main's current bottom (imageHeight).
    ImageView page1, page2, main;
    page1.setImage(Page(1));
    page2.setImage(Page(2));
    main.resize(1280, 900);
    // The target matches main's size. DoNotOptimize keeps the rendered pixels from being
    // discarded.
    QImage screen(main.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        page1.select(0, 0, 1654, 600);
        page1.copySelectionTo(main);
        page1.select(0, 1200, 1654, 1800);
        page1.pasteSelectionTo(main, QPoint(0, main.imageHeight()));
        page2.select(0, 0, 1654, 600);
        page2.pasteSelectionTo(main, QPoint(0, main.imageHeight()));
        page2.select(0, 1200, 1654, 1800);
        page2.pasteSelectionTo(main, QPoint(0, main.imageHeight()));
        main.fit();
        main.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_ComposeFourRegionsAndRenderAtFit)->Unit(benchmark::kMillisecond);

QByteArray PageJpeg() {
    // Page(1) is encoded at quality 80 once, outside the timing loop, so only the decode is
    // measured.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Page(1).save(&buffer, "JPEG", 80);
    return bytes;
}

// One A4 page at 200 dpi: Qt's reader against the program's decoder.
void BM_DecodePageWithQtsReader(benchmark::State& state) {
    const QByteArray bytes = PageJpeg();
    for (auto _ : state) {
        QImage image = QImage::fromData(bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DecodePageWithQtsReader)->Unit(benchmark::kMillisecond);

// Gets the same bytes as the Qt reader case, so the two timings compare decoders alone.
void BM_DecodePageWithDecodePicture(benchmark::State& state) {
    const QByteArray bytes = PageJpeg();
    for (auto _ : state) {
        DecodedPicture picture = DecodePicture(bytes);
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}
BENCHMARK(BM_DecodePageWithDecodePicture)->Unit(benchmark::kMillisecond);

void BM_RenderHundredMarksAt100(benchmark::State& state) {
    VectorLayer layer;
    // A 10×10 grid, 150 px across and 200 px down, with the kind cycling by i % 5, so there are 20
    // marks of each case. For example, i = 37 gives left 1070, top 620 and an ellipse.
    for (int i = 0; i < 100; ++i) {
        VectorObject o;
        o.penColor = kGdiRed;
        o.left = 20 + (i % 10) * 150;
        o.top = 20 + (i / 10) * 200;
        o.width = 120;
        o.height = 40;
        switch (i % 5) {
        case 0:
            o.kind = ObjectKind::Line;
            break;
        case 1:
            o.kind = ObjectKind::Box;
            break;
        case 2:
            o.kind = ObjectKind::Ellipse;
            break;
        case 3:
            o.kind = ObjectKind::Text;
            o.text = "X";
            o.penStyle = PenStyle::Clear;
            break;
        case 4: // a half-transparent score text
            o.kind = ObjectKind::Text;
            o.text = "2.5";
            o.fontName = "宋体";
            o.brushStyle = BrushStyle::Solid;
            o.penStyle = PenStyle::Clear;
            o.transparency = 128;
            o.highlighter = true;
            break;
        }
        layer.add(o);
    }
    // The target is reused, so marks are drawn over the previous iterations' marks. Each iteration
    // opens and ends its own painter.
    QImage target(1654, 2339, QImage::Format_RGB32);
    target.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&target);
        RenderLayer(p, layer, 1.0, QPointF(0, 0), true);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RenderHundredMarksAt100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display, and it must be set before
    // QApplication starts. The font mapping is installed before any benchmark draws 宋体 text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
