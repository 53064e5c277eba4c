#include "PaperView.h"

#include "GbkText.h"
#include "ScoreTexts.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace paper {

namespace {

const QString kFitZoom = QStringLiteral("适应大小");

// Every n-th pixel of every n-th row, down to `width` pixels across (the
// nearest pixel, as Qt's fast scaling takes it, without its painter).
QImage Subsampled(const QImage& image, int width) {
    if (image.format() != QImage::Format_RGB32)
        return image.scaledToWidth(width, Qt::FastTransformation);
    const int height = std::max(1, int(qint64(image.height()) * width / image.width()));
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[std::size_t(x)] = int((qint64(x) * 2 + 1) * image.width() / (2 * width));
    for (int y = 0; y < height; ++y) {
        const int from = int((qint64(y) * 2 + 1) * image.height() / (2 * height));
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(from));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = in[columns[std::size_t(x)]];
    }
    return out;
}

} // namespace

void ClearView(imaging::ImageView& view) {
    view.blank();
    view.layer().clear();
    view.layerChanged();
}

void MakeThumbnail(imaging::ImageView& mainView, imaging::ImageView& thumbnail) {
    const QImage image = mainView.image();
    const int w = image.width();
    const QRect top = imaging::ClampedSelection(image.size(), 0, 0, w, w);
    mainView.clearSelection();
    // The thumbnail shows the square at its own width: a copy scaled to that
    // (in device pixels) instead of a full-resolution one, which would keep
    // megabytes for a picture a few hundred pixels wide.
    const int target =
        int(std::ceil(thumbnail.maximumViewportSize().width() * thumbnail.devicePixelRatioF()));
    QImage square;
    if (!top.isEmpty()) {
        // The square is the picture's first rows: read in place, not copied.
        const QImage rows(image.constBits(), w, top.height(), image.bytesPerLine(), image.format());
        if (target > 0 && target < w) {
            // Smooth scaling reads every source pixel; a quick pass down to
            // twice the width first gives nearly the same look in a fraction
            // of the time.
            const QImage reduced = w > 2 * target ? Subsampled(rows, 2 * target) : rows;
            square = reduced.scaledToWidth(target, Qt::SmoothTransformation);
        } else {
            square = rows.copy();
        }
    }
    thumbnail.setImage(square);
    thumbnail.viewport()->update();
    thumbnail.fitWidth();
}

void AddPlaceholders(imaging::ImageView& mainView, const QList<TSubQuestion>& subQuestions) {
    for (const TSubQuestion& q : subQuestions)
        mainView.layer().add(MakePlaceholderScoreText(q.PosX, q.PosY));
    if (!subQuestions.isEmpty())
        mainView.setTransparencyRendering(true);
    mainView.layerChanged();
}

void ApplyZoomSetting(imaging::ImageView& view, const QString& zoomSetting) {
    if (zoomSetting == kFitZoom) {
        view.fit();
        return;
    }
    int percent = 0;
    if (!ReadInteger(zoomSetting, &percent))
        percent = 100;
    view.setZoom(percent);
}

QString ZoomSettingText(double zoom) {
    return QString::number(static_cast<qint64>(std::trunc(zoom)));
}

} // namespace paper
