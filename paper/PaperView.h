#pragma once
// What a view shows of a paper besides its answer image: blanking it, the
// thumbnail, the "?" placeholders and the zoom a new paper opens at.

#include "ImageView.h"
#include "UntPublic.h"

#include <QList>
#include <QString>

namespace paper {

// Blanks the view's picture and removes its objects.
void ClearView(imaging::ImageView& view);

// The thumbnail: the top square of the answer image (full width, height of
// the width or of the picture, whichever is less) becomes the thumbnail
// view's picture, scaled down to the view's width in device pixels (never
// up), zoomed to fit its width. The main view's selection is removed.
void MakeThumbnail(imaging::ImageView& mainView, imaging::ImageView& thumbnail);

// One "?" placeholder score text per sub-question at its PosX, PosY; turns
// on the view's rendering of transparent objects.
void AddPlaceholders(imaging::ImageView& mainView, const QList<TSubQuestion>& subQuestions);

// Zoom of a new paper: "适应大小" fits the whole picture; otherwise the
// setting read as a whole number, 100 when it is not one.
void ApplyZoomSetting(imaging::ImageView& view, const QString& zoomSetting);

// The remembered zoom: the zoom truncated to a whole percentage, in decimal.
QString ZoomSettingText(double zoom);

} // namespace paper
