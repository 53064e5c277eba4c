// The picture decoder: any bytes a server may send as a page or region
// picture. Decoded whole (the program's one picture-loading function), and,
// when it is a JPEG whose regions can be placed, up to three regions decoded
// straight into a stacked answer picture as the composer places them: the
// regions chosen by the first bytes of the input, the picture is the rest.
// Nothing is written outside the regions' rectangles (or, decoded straight
// into place, outside the room given beside them, with the same pixels),
// and a picture is never larger than the allocation limit.
#include "FuzzSupport.h"
#include "ImageView.h"
#include "PictureDecoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr int kHeaderBytes = 16;
// Larger pictures take the same paths, only more slowly: the fuzzer spends
// its time on pictures of a page's size and less.
constexpr qint64 kLargestArea = 4096 * 4096;
constexpr QRgb kUntouched = 0xff345678; // opaque: Format_RGB32 keeps no alpha
// Room beside each row for the decoder's whole blocks, as the composer gives.
constexpr int kSlack = 64;

QSize PictureSize(const QByteArray& bytes) {
    if (const std::optional<QSize> jpeg = imaging::PlaceableJpegSize(bytes))
        return *jpeg;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.size();
}

// A coordinate along `extent` from one byte of the input.
int Along(FuzzInput& in, int extent) {
    return int(qint64(in.byte()) * extent / 255);
}

// Decodes `rects` stacked as the composer stacks them, each row with `slack`
// pixels of room on either side; returns the picture with that room and
// checks that nothing beyond the room (and with no room, nothing beside a
// narrower region) was written.
QImage Stack(const QByteArray& bytes, const QList<QRect>& rects, int width, int height, int slack) {
    QImage canvas(width + 2 * slack, height, QImage::Format_RGB32);
    canvas.fill(kUntouched);
    QList<imaging::RegionPlacement> placements;
    int top = 0;
    for (const QRect& r : rects) {
        imaging::RegionPlacement place{r, canvas.scanLine(top) + slack * 4, canvas.bytesPerLine()};
        // With room, the rest of the row too; without, nothing beside it.
        place.slackLeft = slack;
        place.slackRight = slack > 0 ? slack + width - r.width() : 0;
        placements.append(place);
        top += r.height();
    }
    static_cast<void>(imaging::DecodeJpegRegions(bytes, placements));
    top = 0;
    for (const QRect& r : rects) {
        const int untouchedFrom = slack > 0 ? canvas.width() : slack + r.width();
        for (int y = top; y < top + r.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = untouchedFrom; x < canvas.width(); ++x)
                FUZZ_CHECK(row[x] == kUntouched);
        }
        top += r.height();
    }
    return canvas;
}

void CheckRegions(FuzzInput& head, const QByteArray& bytes, QSize size) {
    // The regions as the composer cuts them: kept inside the picture, one
    // below the other at the left edge of a picture as wide as the widest.
    QList<QRect> rects;
    const int count = 1 + head.below(3);
    for (int i = 0; i < count; ++i) {
        const int x1 = Along(head, size.width());
        const int y1 = Along(head, size.height());
        const int x2 = x1 + 1 + Along(head, size.width());
        const int y2 = y1 + 1 + Along(head, size.height());
        const QRect r = imaging::ClampedSelection(size, x1, y1, x2, y2);
        if (!r.isEmpty())
            rects.append(r);
    }
    if (rects.isEmpty())
        return;
    int width = 0;
    int height = 0;
    for (const QRect& r : rects) {
        width = std::max(width, r.width());
        height += r.height();
    }
    if (qint64(width + 2 * kSlack) * height > kLargestArea)
        return;
    // Through a copy, then straight into place with room beside the rows:
    // the same pixels either way.
    const QImage copied = Stack(bytes, rects, width, height, 0);
    const QImage inPlace = Stack(bytes, rects, width, height, kSlack);
    int top = 0;
    for (const QRect& r : rects) {
        FUZZ_CHECK(inPlace.copy(kSlack, top, r.width(), r.height()) ==
                   copied.copy(0, top, r.width(), r.height()));
        top += r.height();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareFuzzing();
    if (size < size_t(kHeaderBytes))
        return 0;
    FuzzInput head(data, kHeaderBytes);
    const QByteArray bytes(reinterpret_cast<const char*>(data + kHeaderBytes),
                           qsizetype(size - kHeaderBytes));
    const QSize pictureSize = PictureSize(bytes);
    if (qint64(pictureSize.width()) * pictureSize.height() > kLargestArea)
        return 0;

    const imaging::DecodedPicture whole = imaging::DecodePicture(bytes);
    if (whole.ok)
        FUZZ_CHECK(!whole.image.isNull());
    if (!whole.image.isNull())
        FUZZ_CHECK(whole.image.sizeInBytes() <= imaging::PictureAllocationLimit());

    if (const std::optional<QSize> jpeg = imaging::PlaceableJpegSize(bytes)) {
        FUZZ_CHECK(!jpeg->isEmpty());
        CheckRegions(head, bytes, *jpeg);
    }
    return 0;
}
