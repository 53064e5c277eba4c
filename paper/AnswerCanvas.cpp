#include "AnswerCanvas.h"

#include <QMutex>
#include <QSet>

#include <cstdlib>

namespace paper {

namespace {

// The live canvases, known by their first inner pixel: a QImage keeps no
// word of the buffer around its rows.
QMutex& CanvasMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<const uchar*>& LiveCanvases() {
    static QSet<const uchar*> live;
    return live;
}

// Runs where the last QImage showing the canvas goes, on any thread.
void FreeCanvas(void* buffer) {
    {
        const QMutexLocker lock(&CanvasMutex());
        LiveCanvases().remove(static_cast<const uchar*>(buffer) + kCanvasGutter * 4);
    }
    std::free(buffer);
}

qsizetype CanvasStride(int width) {
    // Whole cache lines per row.
    return (qsizetype(width + 2 * kCanvasGutter) * 4 + 63) / 64 * 64;
}

} // namespace

qint64 AnswerCanvasBytes(QSize size) {
    return qint64(CanvasStride(size.width())) * size.height();
}

QImage MakeAnswerCanvas(QSize size) {
    if (size.isEmpty())
        return QImage();
    const qsizetype stride = CanvasStride(size.width());
    void* buffer = std::aligned_alloc(64, size_t(stride) * size_t(size.height()));
    if (!buffer)
        return QImage();
    uchar* inner = static_cast<uchar*>(buffer) + kCanvasGutter * 4;
    {
        const QMutexLocker lock(&CanvasMutex());
        LiveCanvases().insert(inner);
    }
    return QImage(inner, size.width(), size.height(), stride, QImage::Format_RGB32, FreeCanvas,
                  buffer);
}

bool IsFreeAnswerCanvas(const QImage& image, QSize size) {
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached() ||
        image.bytesPerLine() != CanvasStride(size.width()))
        return false;
    const QMutexLocker lock(&CanvasMutex());
    return LiveCanvases().contains(image.constBits());
}

} // namespace paper
