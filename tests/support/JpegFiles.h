#pragma once
// JPEG files as scanners and other encoders write them, made with
// libjpeg-turbo: the chroma sampling chosen (Qt's writer always takes
// 4:2:0), and restart markers after every block group (MCU) when asked for.

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

enum class JpegSampling { Yuv420, Yuv422, Yuv444, Grey };

inline const char* SamplingName(JpegSampling s) {
    switch (s) {
    case JpegSampling::Yuv420:
        return "4:2:0";
    case JpegSampling::Yuv422:
        return "4:2:2";
    case JpegSampling::Yuv444:
        return "4:4:4";
    case JpegSampling::Grey:
        return "grey";
    }
    return "?";
}

// Rows in one row of block groups (MCUs) of a picture of that sampling.
inline int BlockRowHeight(JpegSampling s) {
    return s == JpegSampling::Yuv420 ? 16 : 8;
}

// Block groups (MCUs) of a picture of that sampling: their width and height.
inline int BlockGroupWidth(JpegSampling s) {
    return s == JpegSampling::Yuv420 || s == JpegSampling::Yuv422 ? 16 : 8;
}

// Baseline JPEG of `image` at `quality`; with `restartEveryGroup` a restart
// marker ends every block group, so a file cut right after the k-th one
// holds exactly the first k block groups.
inline QByteArray EncodeJpeg(const QImage& image, JpegSampling sampling, int quality = 85,
                             bool restartEveryGroup = false) {
    const bool grey = sampling == JpegSampling::Grey;
    const QImage source =
        image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // a bad call ends the test program
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (!grey) {
        const int h = sampling == JpegSampling::Yuv444 ? 1 : 2;
        const int v = sampling == JpegSampling::Yuv420 ? 2 : 1;
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
        for (int c = 1; c < 3; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (restartEveryGroup)
        info.restart_interval = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}
