#include "JpegDecoder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
// After jpeglib.h: the entropy decoder's "data ran out" flag, which no
// public field carries.
#include <jpegint.h>

namespace imaging::detail {

namespace {

using DecodeMcu = boolean (*)(j_decompress_ptr, JBLOCKROW*);

// The block groups (MCUs) of a picture of one scan, as they lie on the
// picture; taken while the decoder holds its component table, which goes
// with the decode.
struct McuGrid {
    long perRow = 0;
    int width = 0;  // pixels
    int height = 0; // rows
    // The upsampler blends each chroma sample with its neighbours, so the
    // row above (up) and the column left (left) of a block group that lacked
    // data take some of their colour from it.
    int up = 0;
    int left = 0;
};

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to DecodeJpeg. Warnings come through emit_message; the one
// that matters is the end of the data before the end of the picture.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool cutShort = false;
    JDIMENSION rowsBeforeEnd = 0; // rows handed out before the data ended
    // A picture of one scan is decoded block group (MCU) by block group,
    // left to right and top to bottom: the first that lacked data tells
    // exactly what arrived. Counted by a wrapper of the entropy decoder.
    DecodeMcu decodeMcu = nullptr;
    McuGrid grid;
    long mcusDecoded = 0;
    long firstBrokenMcu = -1;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && !errors->cutShort) {
        errors->cutShort = true;
        // Every row handed out so far came from data that was there; the
        // decoder makes the rest from nothing (a grey area).
        errors->rowsBeforeEnd = reinterpret_cast<j_decompress_ptr>(info)->output_scanline;
    }
}

boolean DecodeCountedMcu(j_decompress_ptr info, JBLOCKROW* blocks) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    const bool hadData = !info->entropy->insufficient_data;
    const boolean done = errors->decodeMcu(info, blocks);
    if (hadData && info->entropy->insufficient_data && errors->firstBrokenMcu < 0)
        errors->firstBrokenMcu = errors->mcusDecoded;
    ++errors->mcusDecoded;
    return done;
}

// Whether a component has fewer samples than the picture's pixels across
// (or down), so that the upsampler blends its samples.
bool Blends(const jpeg_decompress_struct& info, bool vertical) {
    if (!info.do_fancy_upsampling || info.out_color_space == JCS_GRAYSCALE)
        return false;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        if (vertical ? comp.v_samp_factor < info.max_v_samp_factor
                     : comp.h_samp_factor < info.max_h_samp_factor)
            return true;
    }
    return false;
}

// After jpeg_start_decompress: counts the block groups of a picture of one
// scan (a progressive picture has read all its data by now).
void CountMcus(jpeg_decompress_struct& info, ErrorManager& errors) {
    if (jpeg_has_multiple_scans(&info) || !info.entropy || !info.entropy->decode_mcu)
        return;
    const bool oneComponent = info.comps_in_scan == 1;
    McuGrid& grid = errors.grid;
    grid.perRow = long(info.MCUs_per_row);
    grid.width = oneComponent ? DCTSIZE : info.max_h_samp_factor * DCTSIZE;
    grid.height = oneComponent ? DCTSIZE : info.max_v_samp_factor * DCTSIZE;
    grid.up = Blends(info, true) ? 1 : 0;
    grid.left = Blends(info, false) ? 1 : 0;
    errors.decodeMcu = info.entropy->decode_mcu;
    info.entropy->decode_mcu = DecodeCountedMcu;
}

// What of a picture cut short arrived: every row above `fullRows`, and of
// the rows from there down to `partialEnd` the columns left of
// `partialWidth`; the rest is white.
struct Arrived {
    int fullRows = 0;
    int partialEnd = 0;
    int partialWidth = 0;
};

Arrived RowsOnly(int rows) {
    return {rows, rows, 0};
}

// What arrived of a picture whose data ended early. Reads only what the
// decode left in plain fields, not its tables, which go with it.
Arrived ArrivedOf(const jpeg_decompress_struct& info, const ErrorManager& errors) {
    const int height = int(info.output_height);
    if (!errors.decodeMcu)
        return RowsOnly(std::min(height, int(errors.rowsBeforeEnd)));
    const McuGrid& grid = errors.grid;
    if (errors.firstBrokenMcu < 0 || grid.perRow == 0)
        return RowsOnly(height); // every block group decoded had its data
    const long row = errors.firstBrokenMcu / grid.perRow;
    const long column = errors.firstBrokenMcu % grid.perRow;
    const int top = int(std::min<long>(row * grid.height, height));
    Arrived arrived;
    arrived.fullRows = std::max(0, top - grid.up);
    arrived.partialEnd = std::min(height, top + grid.height - grid.up);
    arrived.partialWidth = int(std::max<long>(0, column * grid.width - grid.left));
    return arrived;
}

// No more than `rows` rows arrived.
Arrived AtMost(Arrived arrived, int rows) {
    if (rows <= arrived.fullRows)
        return RowsOnly(std::max(0, rows));
    arrived.partialEnd = std::min(arrived.partialEnd, rows);
    return arrived;
}

void Quiet(j_common_ptr) {}

bool LooksLikeJpeg(const QByteArray& bytes) {
    // Start of image, then the first marker.
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 &&
           uchar(bytes[2]) == 0xFF;
}

bool Placeable(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// QImage::Format_RGB32 is 0xffRRGGBB in native byte order.
constexpr J_COLOR_SPACE kRgb32 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

void Prepare(jpeg_decompress_struct& info, ErrorManager& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = Quiet;
}

// Everything a decode touches lives here, on the heap: what is changed
// between setjmp and longjmp must not be an automatic variable of the frame
// that calls setjmp.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;
    bool foreign = false; // a colour space for Qt's reader
    bool tooLarge = false;
    bool ok = false;
};

// The part that may jump out: no object with a destructor may be alive in
// this frame while libjpeg runs.
void Run(Decoding* d, const QByteArray& bytes, qint64 allocationLimit) {
    jpeg_decompress_struct& info = d->info;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (!Placeable(info.jpeg_color_space)) {
        d->foreign = true; // CMYK, YCCK: Qt's reader inverts Adobe's CMYK
        return;
    }
    const int bytesPerPixel = grey ? 1 : 4;
    if (qint64(info.image_width) * info.image_height * bytesPerPixel > allocationLimit) {
        d->tooLarge = true;
        return;
    }
    // The defaults Qt's reader decodes with, so the pixels are the same.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.out_color_space = grey ? JCS_GRAYSCALE : kRgb32;
    jpeg_start_decompress(&info);
    CountMcus(info, d->errors);
    d->image = QImage(int(info.output_width), int(info.output_height),
                      grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (d->image.isNull()) {
        d->tooLarge = true;
        jpeg_abort_decompress(&info);
        return;
    }
    uchar* const bits = d->image.bits();
    const qsizetype stride = d->image.bytesPerLine();
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + qsizetype(first + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
}

// White where nothing arrived: what a failed part of a paper shows.
void Whiten(QImage& image, const Arrived& arrived) {
    const int bytesPerPixel = image.depth() / 8;
    for (int y = std::max(0, arrived.fullRows); y < image.height(); ++y) {
        const int from = y < arrived.partialEnd ? std::min(arrived.partialWidth, image.width()) : 0;
        std::fill_n(image.scanLine(y) + qsizetype(from) * bytesPerPixel,
                    qsizetype(image.width() - from) * bytesPerPixel, uchar(0xff));
    }
}

} // namespace

std::optional<DecodedPicture> DecodeJpeg(const QByteArray& bytes, qint64 allocationLimit) {
    if (!LooksLikeJpeg(bytes))
        return std::nullopt;

    const auto decoding = std::make_unique<Decoding>();
    Decoding* const d = decoding.get();
    Prepare(d->info, d->errors);

    if (setjmp(d->errors.jump) == 0) {
        jpeg_create_decompress(&d->info);
        Run(d, bytes, allocationLimit);
        d->ok = !d->errors.cutShort && !d->tooLarge && !d->image.isNull();
        if (d->errors.cutShort)
            Whiten(d->image, ArrivedOf(d->info, d->errors));
    } else if (!d->image.isNull()) {
        // A fatal error part-way: the rows handed out before it stay.
        const int good = int(d->info.output_scanline);
        Whiten(d->image,
               d->errors.cutShort ? AtMost(ArrivedOf(d->info, d->errors), good) : RowsOnly(good));
    }
    jpeg_destroy_decompress(&d->info);
    if (d->foreign)
        return std::nullopt;
    DecodedPicture picture;
    picture.ok = d->ok;
    if (!d->tooLarge)
        picture.image = std::move(d->image);
    return picture;
}

namespace {

// Columns decoded beside what the regions need. The upsampler blends each
// chroma sample with its neighbours and treats a crop edge as the
// picture's: the columns at the edges of the crop, and every column of a
// crop less than two chroma samples wide, come out otherwise than in a
// whole decode. (Rows need no margin: libjpeg-turbo's skip keeps the
// upsampler's context, so the first row after a skip is that of a whole
// decode.)
constexpr int kMarginColumns = 2;
// Rows asked of libjpeg at once.
constexpr int kBatchRows = 16;

struct RegionDecoding {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    // Rows of a batch that no region takes in place, copied from here into
    // the regions that take them.
    std::vector<uchar> scratch;
    qsizetype scratchStride = 0;
    int xOffset = 0; // the first decoded column (the crop, widened to whole blocks)
    bool foreign = false;
    bool ok = false;
    QSize size;
};

struct Interval {
    int top;
    int bottom; // exclusive
};

// Reads the header and starts a decode of the columns the regions cover;
// false when the picture is for Qt's reader.
bool StartRegions(RegionDecoding* d, const QByteArray& bytes,
                  const QList<RegionPlacement>& regions) {
    jpeg_decompress_struct& info = d->info;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!Placeable(info.jpeg_color_space))
        return false;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.out_color_space = kRgb32;
    jpeg_start_decompress(&info);
    CountMcus(info, d->errors);

    const int width = int(info.output_width);
    int left = width;
    int right = 0;
    for (const RegionPlacement& r : regions) {
        left = std::min(left, r.source.left());
        right = std::max(right, r.source.left() + r.source.width());
    }
    left = std::max(0, left - kMarginColumns);
    right = std::min(width, right + kMarginColumns);
    JDIMENSION xOffset = JDIMENSION(left);
    JDIMENSION cropped = JDIMENSION(right - left);
    if (left > 0 || right < width)
        jpeg_crop_scanline(&info, &xOffset, &cropped); // widened to whole blocks
    d->xOffset = int(xOffset);
    d->scratchStride = qsizetype(info.output_width) * 4;
    d->scratch.resize(size_t(d->scratchStride) * kBatchRows);
    return true;
}

bool Covers(const RegionPlacement& r, int y) {
    return y >= r.source.top() && y <= r.source.bottom();
}

// Whether the decoded row, from the first decoded column to the last, fits
// into the region's row and the room beside it.
bool TakesInPlace(const RegionDecoding& d, const RegionPlacement& r) {
    return r.source.left() - d.xOffset <= r.slackLeft &&
           d.xOffset + int(d.info.output_width) - (r.source.right() + 1) <= r.slackRight;
}

// Where picture row y is decoded to: straight into the first region that
// takes it in place (its index in *inPlace), else into scratch row `slot`.
JSAMPROW RowTarget(RegionDecoding* d, QList<RegionPlacement>& regions, int y, int slot,
                   int* inPlace) {
    for (int i = 0; i < regions.size(); ++i) {
        RegionPlacement& r = regions[i];
        if (Covers(r, y) && TakesInPlace(*d, r)) {
            *inPlace = i;
            return r.target + qsizetype(y - r.source.top()) * r.stride -
                   qsizetype(r.source.left() - d->xOffset) * 4;
        }
    }
    *inPlace = -1;
    return d->scratch.data() + qsizetype(slot) * d->scratchStride;
}

// Every other region that takes picture row y gets its columns of it.
void CopyRow(const RegionDecoding& d, QList<RegionPlacement>& regions, int y, const uchar* row,
             int inPlace) {
    for (int i = 0; i < regions.size(); ++i) {
        RegionPlacement& r = regions[i];
        if (i == inPlace || !Covers(r, y))
            continue;
        std::memcpy(r.target + qsizetype(y - r.source.top()) * r.stride,
                    row + qsizetype(r.source.left() - d.xOffset) * 4, size_t(r.source.width()) * 4);
    }
}

// The rows of one span; each region's time runs
// from the start of the span, or the end of the region before it, to its
// last row.
void DecodeSpan(RegionDecoding* d, const Interval& span, QList<RegionPlacement>& regions) {
    jpeg_decompress_struct& info = d->info;
    QElapsedTimer clock;
    clock.start();
    if (JDIMENSION(span.top) > info.output_scanline)
        jpeg_skip_scanlines(&info, JDIMENSION(span.top) - info.output_scanline);
    JSAMPROW rows[kBatchRows];
    int inPlace[kBatchRows];
    while (int(info.output_scanline) < span.bottom) {
        const int first = int(info.output_scanline);
        const int count = std::min(kBatchRows, span.bottom - first);
        for (int i = 0; i < count; ++i)
            rows[i] = RowTarget(d, regions, first + i, i, &inPlace[i]);
        const int read = int(jpeg_read_scanlines(&info, rows, JDIMENSION(count)));
        for (int i = 0; i < read; ++i)
            CopyRow(*d, regions, first + i, rows[i], inPlace[i]);
        for (RegionPlacement& r : regions) {
            if (r.source.bottom() >= first && r.source.bottom() < first + read) {
                r.decodeNs += clock.nsecsElapsed();
                clock.start();
            }
        }
    }
}

// The rest of the picture is not needed, but a picture whose data stops
// before its end marker is a picture cut short all the same. (A
// progressive picture has been read to its end already.)
void CheckTheEnd(RegionDecoding* d) {
    jpeg_decompress_struct& info = d->info;
    if (info.output_scanline >= info.output_height) {
        jpeg_finish_decompress(&info);
        return;
    }
    // When the last rows decoded lie in the picture's last row of blocks,
    // the entropy decoder has read the end marker already: it is then
    // neither ahead in the data nor noted as the input's end.
    const unsigned char* rest = info.src->next_input_byte;
    const size_t left = info.src->bytes_in_buffer;
    bool end = jpeg_input_complete(&info) || info.unread_marker == JPEG_EOI;
    for (size_t i = 0; i + 1 < left && !end; ++i)
        end = rest[i] == 0xFF && rest[i + 1] == 0xD9;
    if (!end && !d->errors.cutShort) {
        d->errors.cutShort = true;
        d->errors.rowsBeforeEnd = info.output_scanline;
    }
    jpeg_abort_decompress(&info);
}

void RunRegions(RegionDecoding* d, const QByteArray& bytes, QList<RegionPlacement>* regions,
                const std::vector<Interval>* wanted) {
    if (!StartRegions(d, bytes, *regions)) {
        d->foreign = true;
        return;
    }
    for (const Interval& span : *wanted)
        DecodeSpan(d, span, *regions);
    CheckTheEnd(d);
}

// Region pixels where nothing arrived become white.
void WhitenRegions(QList<RegionPlacement>& regions, const Arrived& arrived) {
    for (RegionPlacement& r : regions) {
        const QRect& s = r.source;
        for (int y = std::max(arrived.fullRows, s.top()); y <= s.bottom(); ++y) {
            const int from = y < arrived.partialEnd
                                 ? std::clamp(arrived.partialWidth - s.left(), 0, s.width())
                                 : 0;
            std::memset(r.target + qsizetype(y - s.top()) * r.stride + qsizetype(from) * 4, 0xFF,
                        size_t(s.width() - from) * 4);
        }
    }
}

} // namespace

std::optional<QSize> JpegSize(const QByteArray& bytes) {
    if (!LooksLikeJpeg(bytes))
        return std::nullopt;
    const auto session = std::make_unique<RegionDecoding>();
    RegionDecoding* const d = session.get();
    Prepare(d->info, d->errors);
    if (setjmp(d->errors.jump) == 0) {
        jpeg_create_decompress(&d->info);
        jpeg_mem_src(&d->info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&d->info, TRUE);
        if (Placeable(d->info.jpeg_color_space) && d->info.image_width > 0 &&
            d->info.image_height > 0)
            d->size = QSize(int(d->info.image_width), int(d->info.image_height));
    }
    jpeg_destroy_decompress(&d->info);
    if (d->size.isEmpty())
        return std::nullopt;
    return d->size;
}

bool DecodeJpegInto(const QByteArray& bytes, QList<RegionPlacement>& regions) {
    if (regions.isEmpty())
        return true;
    // The rows wanted, in order, overlapping spans merged.
    std::vector<Interval> wanted;
    for (const RegionPlacement& r : regions)
        wanted.push_back({r.source.top(), r.source.top() + r.source.height()});
    std::sort(wanted.begin(), wanted.end(),
              [](const Interval& a, const Interval& b) { return a.top < b.top; });
    std::vector<Interval> merged;
    for (const Interval& i : wanted) {
        if (!merged.empty() && i.top <= merged.back().bottom)
            merged.back().bottom = std::max(merged.back().bottom, i.bottom);
        else
            merged.push_back(i);
    }

    const auto session = std::make_unique<RegionDecoding>();
    RegionDecoding* const d = session.get();
    Prepare(d->info, d->errors);
    if (setjmp(d->errors.jump) == 0) {
        jpeg_create_decompress(&d->info);
        if (LooksLikeJpeg(bytes))
            RunRegions(d, bytes, &regions, &merged);
        else
            d->foreign = true;
        d->ok = !d->errors.cutShort && !d->foreign;
        if (d->errors.cutShort)
            WhitenRegions(regions, ArrivedOf(d->info, d->errors));
        else if (d->foreign)
            WhitenRegions(regions, RowsOnly(0));
    } else {
        // A fatal error part-way: the rows handed out before it stay.
        const int good = int(d->info.output_scanline);
        WhitenRegions(regions, d->errors.cutShort ? AtMost(ArrivedOf(d->info, d->errors), good)
                                                  : RowsOnly(good));
    }
    jpeg_destroy_decompress(&d->info);
    return d->ok;
}

} // namespace imaging::detail
