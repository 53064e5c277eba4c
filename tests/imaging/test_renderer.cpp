// The layer renderer: one rendered picture per object kind, checked at a
// few pixels.
#include "FontSubstitutions.h"
#include "LayerObjects.h"
#include "Renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace imaging;

namespace {

// Draws one object on a 200 x 120 RGB32 canvas filled with `ground`, through a one-object layer,
// handing scale, offset and blend straight to RenderLayer, so each test sees only that object's
// pixels.
QImage Render(const VectorObject& o, QColor ground = Qt::white, double scale = 1.0,
              QPointF offset = {}, bool blend = true) {
    QImage img(200, 120, QImage::Format_RGB32);
    img.fill(ground);
    VectorLayer layer;
    layer.add(o);
    QPainter p(&img);
    RenderLayer(p, layer, scale, offset, blend);
    return img;
}

// The loose bounds still count anti-aliased or blended near-red pixels as red, while white, black
// and grey never pass.
bool IsRed(QColor c) {
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// Both bounds are inclusive because QRect's right() and bottom() are left + width - 1 and top +
// height - 1, so QRect(80, 40, 40, 40) scans x 80..119 and y 40..79.
int CountPixels(const QImage& img, const QRect& area, const std::function<bool(QColor)>& pred) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += pred(img.pixelColor(x, y));
    return n;
}

// Compares red, green and blue separately and ignores alpha; the default tolerance of 3 absorbs
// rounding when a half-transparent colour is blended.
void ExpectNear(QColor actual, QColor expected, int tolerance = 3) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
}

} // namespace

// Both end pixels (x 10 and 60) must be drawn, while x 62 and the row two below stay white, so the
// line is neither lengthened nor thickened.
TEST(Renderer, LineCoversItsPixelsBothEnds) {
    const QImage img =
        Render(MakeObject(ObjectKind::Line, 60, 10, -49, 1)); // from (60,10) back to (10,10)
    for (int x : {10, 35, 60})
        EXPECT_TRUE(IsRed(img.pixelColor(x, 10))) << x;
    EXPECT_EQ(img.pixelColor(35, 12), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(62, 10), QColor(Qt::white));
}

// With scale 2 and offset 5, image x 10 lands at 10 * 2 + 5 = 25 and image x 30 at 65; canvas x 15
// is image x 5, left of the line, so it stays white.
TEST(Renderer, ScaleAndOffsetMapImagePixels) {
    const QImage img =
        Render(MakeObject(ObjectKind::Line, 10, 10, 21, 1), Qt::white, 2.0, QPointF(5, 5));
    EXPECT_TRUE(IsRed(img.pixelColor(25, 25))); // image (10,10)
    EXPECT_TRUE(IsRed(img.pixelColor(65, 25))); // image (30,10)
    EXPECT_EQ(img.pixelColor(15, 25), QColor(Qt::white));
}

// A 50 x 40 box at (20, 20) covers x 20..69 and y 20..59, so x 69 and y 59 are outline while x 70
// is already outside.
TEST(Renderer, BoxOutlineAndFill) {
    VectorObject box = MakeObject(ObjectKind::Box, 20, 20, 50, 40);
    QImage img = Render(box);
    EXPECT_TRUE(IsRed(img.pixelColor(20, 40)));
    EXPECT_TRUE(IsRed(img.pixelColor(69, 40)));
    EXPECT_TRUE(IsRed(img.pixelColor(45, 59)));
    EXPECT_EQ(img.pixelColor(45, 40), QColor(Qt::white)); // clear brush: not filled
    EXPECT_EQ(img.pixelColor(70, 40), QColor(Qt::white));

    // A solid fill with a clear pen must reach the edge pixel (20, 40) in the brush colour, with
    // no red frame.
    box.brushStyle = BrushStyle::Solid;
    box.brushColor = kGdiBlue;
    box.penStyle = PenStyle::Clear;
    img = Render(box);
    EXPECT_EQ(img.pixelColor(45, 40), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(20, 40), QColor(Qt::blue)); // no outline drawn
}

// The ellipse is inscribed in x 20..100 and y 20..80 with its centre at (60, 50), so its top is
// (60, 20) and its left end (20, 50).
TEST(Renderer, EllipseOutlineInscribed) {
    const QImage img = Render(MakeObject(ObjectKind::Ellipse, 20, 20, 81, 61));
    EXPECT_TRUE(IsRed(img.pixelColor(60, 20))); // top of the ellipse
    EXPECT_TRUE(IsRed(img.pixelColor(20, 50))); // left end
    EXPECT_EQ(img.pixelColor(60, 50), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(21, 21), QColor(Qt::white)); // box corner is outside the ellipse
}

// The glyph comes out red even though the pen style is Clear; Clear only suppresses the frame,
// which the pixel just inside the corner checks.
TEST(Renderer, TextInPenColourInsideItsBox) {
    InstallFontSubstitutions();
    VectorObject x = MakeObject(ObjectKind::Text, 80, 40, 40, 40);
    x.text = "X";
    x.fontHeight = 40;
    x.penStyle = PenStyle::Clear;
    const QImage img = Render(x);
    EXPECT_GT(CountPixels(img, QRect(80, 40, 40, 40), IsRed), 30);
    EXPECT_EQ(CountPixels(img, QRect(0, 0, 70, 120), [](QColor c) { return c != Qt::white; }), 0);
    EXPECT_EQ(img.pixelColor(81, 41), QColor(Qt::white)); // no frame with a clear pen
}

// Every pixel must stay white.
TEST(Renderer, InvisibleObjectsAreNotDrawn) {
    VectorObject box = MakeObject(ObjectKind::Box, 20, 20, 50, 40);
    box.visible = false;
    const QImage img = Render(box);
    EXPECT_EQ(CountPixels(img, img.rect(), [](QColor c) { return c != Qt::white; }), 0);
}

// At transparency 128 the white box over black gives about 128 grey. Text pixels near (128, 0, 0)
// show that the text and box are combined first and then blended as one.
TEST(Renderer, HalfTransparentScoreTextBlendsAsAWhole) {
    InstallFontSubstitutions();
    VectorObject score = MakeObject(ObjectKind::Text, 40, 30, 80, 40);
    score.text = "8";
    score.fontName = "宋体";
    score.brushStyle = BrushStyle::Solid;
    score.brushColor = kGdiWhite;
    score.penStyle = PenStyle::Clear;
    score.transparency = 128;
    score.highlighter = true;

    QImage img = Render(score, Qt::black);
    ExpectNear(img.pixelColor(42, 32), QColor(128, 128, 128)); // white box half over black
    // Where the text is, red over white blended over black: about (128,0,0),
    // never the box showing through the text.
    EXPECT_GT(
        CountPixels(img, QRect(40, 30, 80, 40),
                    [](QColor c) { return c.red() > 110 && c.red() < 145 && c.green() < 20; }),
        20);
    EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::black));

    // With blending off, the same object is drawn opaque: a white box with red text.
    img = Render(score, Qt::black, 1.0, {}, false); // blending off: opaque
    EXPECT_EQ(img.pixelColor(42, 32), QColor(Qt::white));
    EXPECT_GT(CountPixels(img, QRect(40, 30, 80, 40), IsRed), 20);
}

// After substitution both faces, Arial included, report a glyph for the character and draw more
// than 50 red pixels of it.
TEST(Renderer, ChineseFacesRenderChineseGlyphs) {
    InstallFontSubstitutions();
    const QString good = QString::fromUtf8("\xe5\xa5\xbd"); // 好
    for (const char* face : {"宋体", "Arial"}) {
        EXPECT_TRUE(QFontMetrics(QFont(QString::fromUtf8(face))).inFontUcs4(good.at(0).unicode()))
            << face;
        VectorObject t = MakeObject(ObjectKind::Text, 10, 10, 80, 40);
        t.text = good;
        t.fontName = QString::fromUtf8(face);
        t.penStyle = PenStyle::Clear;
        EXPECT_GT(CountPixels(Render(t), QRect(10, 10, 80, 40), IsRed), 50) << face;
    }
}
