// The one picture-decoding function: JPEG pixels as Qt's reader gives them,
// a picture cut short told from a whole one, and pictures beyond the
// allocation limit refused before anything is allocated.

#include "JpegFiles.h"
#include "PictureDecoder.h"
#include "TestPictures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstring>

#include <gtest/gtest.h>

using imaging::DecodedPicture;
using imaging::DecodePicture;

namespace {

// Something like a scanned answer: a paper tone with strokes and a gradient,
// so the JPEG has real detail in every block.
QImage Sheet(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(240 - x % 40, 235 - y % 30, 200 + (x * y) % 50));
    QPainter p(&image);
    p.setPen(QPen(QColor(20, 40, 140), 3));
    for (int y = 20; y < height; y += 37)
        p.drawLine(10, y, width - 10, y + (y % 11));
    p.end();
    return image.convertToFormat(format);
}

bool RowIsWhite(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255))
            return false;
    return true;
}

// Every pixel of `shown` is the whole decode's own or white.
bool OwnOrWhite(const QImage& shown, const QImage& whole) {
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = whole.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && a.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(PictureDecoder, JpegPixelsAreThoseOfQtsReader) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"colour", JpegBytes(Sheet(333, 250), 80)},
        {"colour, best quality", JpegBytes(Sheet(160, 120), 100)},
        {"grey", JpegBytes(Sheet(200, 150, QImage::Format_Grayscale8), 80)},
        {"progressive", JpegBytes(Sheet(200, 150), 80, true)},
    };
    for (const auto& c : cases) {
        const DecodedPicture decoded = DecodePicture(c.bytes);
        const QImage qt = QImage::fromData(c.bytes);
        ASSERT_FALSE(qt.isNull()) << c.name;
        EXPECT_TRUE(decoded.ok) << c.name;
        EXPECT_EQ(decoded.image.format(), qt.format()) << c.name;
        EXPECT_EQ(decoded.image, qt) << c.name;
    }
}

TEST(PictureDecoder, AJpegCutShortIsAFailureWhiteBelowWhatArrived) {
    const QImage sheet = Sheet(400, 600);
    const QByteArray whole = JpegBytes(sheet, 80);
    const QImage full = DecodePicture(whole).image;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a third of a baseline picture", whole.left(whole.size() / 3)},
        {"all but the end marker", whole.left(whole.size() - 2 - 200)},
    };
    for (const auto& c : cases) {
        const DecodedPicture cut = DecodePicture(c.bytes);
        EXPECT_FALSE(cut.ok) << c.name;
        ASSERT_EQ(cut.image.size(), sheet.size()) << c.name;
        // The rows that arrived are the picture's own, every row after is
        // white (Qt's reader shows them grey and calls the picture whole).
        int firstWhite = cut.image.height();
        while (firstWhite > 0 && RowIsWhite(cut.image, firstWhite - 1))
            --firstWhite;
        EXPECT_GT(firstWhite, 0) << c.name;
        // The last rows above the white show what arrived of them: the
        // picture's own left of where the data stopped, white right of it.
        EXPECT_EQ(cut.image.pixel(sheet.width() - 1, sheet.height() - 1), qRgb(255, 255, 255))
            << c.name;
        EXPECT_TRUE(OwnOrWhite(cut.image, full)) << c.name;
        for (int y = 0; y < firstWhite - 16; ++y)
            ASSERT_EQ(std::memcmp(cut.image.constScanLine(y), full.constScanLine(y),
                                  size_t(full.bytesPerLine())),
                      0)
                << c.name << " row " << y;
    }
    // A progressive picture cut short has no row that is certain: all white.
    const QByteArray progressive = JpegBytes(sheet, 80, true);
    const DecodedPicture cut = DecodePicture(progressive.left(progressive.size() / 2));
    EXPECT_FALSE(cut.ok);
    ASSERT_EQ(cut.image.size(), sheet.size());
    EXPECT_TRUE(RowIsWhite(cut.image, 0));
    EXPECT_TRUE(RowIsWhite(cut.image, sheet.height() - 1));
    // Cut inside the header: nothing to show.
    const DecodedPicture header = DecodePicture(whole.left(60));
    EXPECT_FALSE(header.ok);
    EXPECT_TRUE(header.image.isNull());
}

TEST(PictureDecoder, PicturesBeyondTheAllocationLimitAreRefusedAtOnce) {
    // A small JPEG whose frame header claims 30000 x 30000 (3.6 GB of
    // pixels): refused from the header, nothing allocated.
    QByteArray bytes = JpegBytes(Sheet(16, 16), 80);
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    for (const int at : {5, 7}) { // height, then width, big-endian
        bytes[sof + at] = char(30000 >> 8);
        bytes[sof + at + 1] = char(30000 & 0xFF);
    }
    QElapsedTimer clock;
    clock.start();
    const DecodedPicture refused = DecodePicture(bytes);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_LT(imaging::PictureAllocationLimit(), 30000LL * 30000 * 4);
}

// Around a stacked picture's rows: nothing may be written there.
constexpr int kGuard = 8;
constexpr QRgb kUntouched = qRgb(1, 2, 3);

// Decodes `regions` of `bytes` stacked into one picture and returns it.
// With `slack`, the decoder may write that many pixels left of each row and
// right of it (as into the composer's gutters), and rows go straight into
// place; without, nothing beside a region may change. Beyond that nothing
// may change either way.
QImage Stacked(const QByteArray& bytes, const QList<QRect>& regions, bool* ok, int slack = 0) {
    int width = 0;
    int height = 0;
    for (const QRect& r : regions) {
        width = std::max(width, r.width());
        height += r.height();
    }
    const int left = kGuard + slack;
    QImage canvas(width + 2 * left, height, QImage::Format_RGB32);
    canvas.fill(kUntouched);
    QList<imaging::RegionPlacement> places;
    int y = 0;
    for (const QRect& r : regions) {
        imaging::RegionPlacement place{r, canvas.scanLine(y) + left * 4, canvas.bytesPerLine()};
        // With room, the rest of the row too; without, nothing beside it.
        place.slackLeft = slack;
        place.slackRight = slack > 0 ? slack + width - r.width() : 0;
        places.append(place);
        y += r.height();
    }
    *ok = imaging::DecodeJpegRegions(bytes, places);
    y = 0;
    for (const QRect& r : regions) {
        const int untouchedFrom = slack > 0 ? left + width + slack : left + r.width();
        for (int row = y; row < y + r.height(); ++row) {
            for (int x = 0; x < canvas.width(); ++x) {
                if ((x < kGuard || x >= untouchedFrom) && canvas.pixel(x, row) != kUntouched) {
                    ADD_FAILURE() << "written beside a region at " << x << "," << row;
                    return canvas.copy(left, 0, width, height);
                }
            }
        }
        y += r.height();
    }
    return canvas.copy(left, 0, width, height);
}

TEST(PictureDecoder, RegionsDecodedStraightIntoPlaceHaveTheWholeDecodesPixels) {
    const QList<QRect> regions = {{0, 0, 333, 517},   {5, 7, 100, 50},  {17, 200, 300, 40},
                                  {250, 480, 83, 37}, {0, 100, 333, 1}, {160, 3, 9, 500},
                                  {40, 210, 20, 20},  {0, 5, 1, 3},     {332, 9, 1, 2}};
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"colour", JpegBytes(Sheet(333, 517), 80)},
        {"grey", JpegBytes(Sheet(333, 517, QImage::Format_Grayscale8), 80)},
        {"progressive", JpegBytes(Sheet(333, 517), 80, true)},
        {"best quality", JpegBytes(Sheet(333, 517), 100)},
        {"4:2:2", EncodeJpeg(Sheet(333, 517), JpegSampling::Yuv422, 80)},
        {"4:4:4", EncodeJpeg(Sheet(333, 517), JpegSampling::Yuv444, 80)},
    };
    for (const auto& c : cases) {
        const QImage whole = QImage::fromData(c.bytes).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(imaging::PlaceableJpegSize(c.bytes), std::optional<QSize>(whole.size()));
        // Each region alone (rows skipped above and below, columns cropped),
        // then all of them in one pass; through a copy, and straight into
        // place with room beside the rows.
        for (const int slack : {0, 64}) {
            for (const QRect& r : regions) {
                bool ok = false;
                const QImage one = Stacked(c.bytes, {r}, &ok, slack);
                EXPECT_TRUE(ok) << c.name << " " << r.x() << "," << r.y();
                ASSERT_EQ(one, whole.copy(r)) << c.name << " slack " << slack << " " << r.x() << ","
                                              << r.y() << " " << r.width() << "x" << r.height();
            }
            bool ok = false;
            const QImage all = Stacked(c.bytes, regions, &ok, slack);
            EXPECT_TRUE(ok) << c.name;
            int y = 0;
            for (const QRect& r : regions) {
                EXPECT_EQ(all.copy(0, y, r.width(), r.height()), whole.copy(r))
                    << c.name << " slack " << slack;
                y += r.height();
            }
        }
    }
}

// A cut whose bottom edge lies in the page's last row of blocks reads the
// end of the data with that row: the page arrived whole all the same. Pages
// of every sampling at heights around A4's 1754 rows (150 dpi), cuts ending
// on every row of the last row of blocks, alone and with a cut above.
TEST(PictureDecoder, CutsEndingInThePageBottomBlockRowAreWhole) {
    const QImage tall = Sheet(72, 1760);
    for (const JpegSampling sampling :
         {JpegSampling::Yuv420, JpegSampling::Yuv422, JpegSampling::Yuv444, JpegSampling::Grey}) {
        for (int height = 1747; height <= 1760; ++height) {
            const QByteArray bytes = EncodeJpeg(tall.copy(0, 0, 72, height), sampling);
            const QImage whole = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(whole.height(), height);
            const int block = BlockRowHeight(sampling);
            for (int bottom = (height - 1) / block * block + 1; bottom <= height; ++bottom) {
                const QRect cut(3, bottom - 50, 61, 50);
                const QRect above(0, 100, 72, 30);
                for (const QList<QRect>& regions : {QList<QRect>{cut}, QList<QRect>{above, cut}}) {
                    bool ok = false;
                    const QImage stacked = Stacked(bytes, regions, &ok);
                    EXPECT_TRUE(ok)
                        << SamplingName(sampling) << " height " << height << " bottom " << bottom;
                    ASSERT_EQ(stacked.copy(0, stacked.height() - 50, 61, 50), whole.copy(cut))
                        << SamplingName(sampling) << " height " << height << " bottom " << bottom;
                }
            }
        }
    }
}

// Where the k-th restart marker of a JPEG's data ends; -1 when it has fewer.
qsizetype AfterRestartMarker(const QByteArray& bytes, int k) {
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    int seen = 0;
    for (qsizetype i = scan + 2; scan >= 0 && i + 1 < bytes.size(); ++i) {
        const uchar next = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) == 0xFF && next >= 0xD0 && next <= 0xD7 && ++seen == k)
            return i + 2;
    }
    return -1;
}

// A baseline JPEG cut short shows every pixel that arrived. With a restart
// marker after every block group (MCU), a file cut right after the k-th
// holds exactly the first k groups: they show as in a whole decode, the rest
// is white, also in a region decoded straight into place. Where the chroma
// is halved the upsampler blends each chroma sample with its neighbours, so
// the one row (4:2:0) and column (4:2:0, 4:2:2) beside a group that did not
// arrive take colour from it: they are white too.
TEST(PictureDecoder, AJpegCutShortShowsEverythingThatArrived) {
    const QImage sheet = Sheet(200, 400);
    const QRect region(10, 0, 150, 300);
    for (const JpegSampling sampling :
         {JpegSampling::Yuv420, JpegSampling::Yuv422, JpegSampling::Yuv444, JpegSampling::Grey}) {
        const QByteArray bytes = EncodeJpeg(sheet, sampling, 85, true);
        const QImage full = DecodePicture(bytes).image.convertToFormat(QImage::Format_RGB32);
        const int height = BlockRowHeight(sampling);
        const int width = BlockGroupWidth(sampling);
        const int perRow = (sheet.width() + width - 1) / width;
        const int up = sampling == JpegSampling::Yuv420 ? 1 : 0;
        const int left = sampling == JpegSampling::Yuv420 || sampling == JpegSampling::Yuv422;
        for (const int groups : {perRow, 5 * perRow + 3, 13 * perRow - 1}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 block groups")
                             .arg(QLatin1String(SamplingName(sampling)))
                             .arg(groups)
                             .toStdString());
            const int wholeRows = std::max(0, groups / perRow * height - up);
            const int partWidth = std::max(0, groups % perRow * width - left);
            QImage expected = full.copy();
            for (int y = wholeRows; y < expected.height(); ++y)
                for (int x = y < wholeRows + height ? partWidth : 0; x < expected.width(); ++x)
                    expected.setPixel(x, y, qRgb(255, 255, 255));

            const QByteArray cut = bytes.left(AfterRestartMarker(bytes, groups));
            const DecodedPicture decoded = DecodePicture(cut);
            EXPECT_FALSE(decoded.ok);
            EXPECT_EQ(decoded.image.convertToFormat(QImage::Format_RGB32), expected);
            bool ok = true;
            EXPECT_EQ(Stacked(cut, {region}, &ok), expected.copy(region));
            EXPECT_FALSE(ok);
        }
    }
}

TEST(PictureDecoder, RegionsOfAJpegCutShort) {
    const QByteArray whole = JpegBytes(Sheet(300, 600), 80);
    const QImage full = QImage::fromData(whole).convertToFormat(QImage::Format_RGB32);
    const QByteArray cut = whole.left(whole.size() / 2);
    bool ok = true;
    // A region above the end arrived whole, but the picture is cut short.
    const QImage top = Stacked(cut, {QRect(10, 0, 200, 60)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(top, full.copy(10, 0, 200, 60));
    // A region below the end is white; one across it keeps what arrived.
    const QImage bottom = Stacked(cut, {QRect(0, 500, 300, 100), QRect(0, 0, 300, 600)}, &ok);
    EXPECT_FALSE(ok);
    for (int y = 0; y < 100; ++y)
        ASSERT_TRUE(RowIsWhite(bottom, y)) << y;
    const QImage across = bottom.copy(0, 100, 300, 600);
    int firstWhite = across.height();
    while (firstWhite > 0 && RowIsWhite(across, firstWhite - 1))
        --firstWhite;
    EXPECT_GT(firstWhite, 100);
    EXPECT_LT(firstWhite, 500);
    EXPECT_TRUE(OwnOrWhite(across, full.copy(0, 0, 300, 600)));
    EXPECT_EQ(across.copy(0, 0, 300, firstWhite - 16), full.copy(0, 0, 300, firstWhite - 16));
    // Not a JPEG at all: nothing to place, the regions white.
    const QImage junk = Stacked("\xFF\xD8\xFF\xE0 junk", {QRect(0, 0, 10, 10)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(RowIsWhite(junk, 9));
    EXPECT_FALSE(imaging::PlaceableJpegSize("\xFF\xD8\xFF\xE0 junk"));
}

TEST(PictureDecoder, OtherFormatsAndJunk) {
    const QByteArray png = PngBytes(Sheet(30, 20));
    const DecodedPicture decoded = DecodePicture(png);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.image.convertToFormat(QImage::Format_RGB32), Sheet(30, 20));
    for (const QByteArray& junk : {QByteArray(), QByteArray("\xFF\xD8\xFF"),
                                   QByteArray("\xFF\xD8\xFF\xE0 not really"), QByteArray("GIF")}) {
        const DecodedPicture bad = DecodePicture(junk);
        EXPECT_FALSE(bad.ok);
    }
}

} // namespace
