#pragma once
// The memory an answer image is composed in. JPEG cuts are decoded straight
// into place, and the decoder writes whole blocks: an answer canvas is the
// inner rectangle of a wider buffer, with room beside every row for what a
// block sticks out. The buffer lives as long as the last QImage that shows
// it, and the next paper of the same size can take the memory of the one it
// replaces.

#include <QImage>
#include <QSize>

namespace paper {

// Pixels of room left and right of every row.
constexpr int kCanvasGutter = 64;

// Bytes an answer canvas of `size` takes, gutters included.
qint64 AnswerCanvasBytes(QSize size);

// An answer canvas of `size` (Format_RGB32, pixels undefined); null when it
// cannot be allocated.
QImage MakeAnswerCanvas(QSize size);

// `image` is an answer canvas of `size` that no other QImage shares: its
// memory, gutters included, may be written anew.
bool IsFreeAnswerCanvas(const QImage& image, QSize size);

} // namespace paper
