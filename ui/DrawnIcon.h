#pragma once
// An icon the program draws itself, crisp on every screen: the drawing is
// made once per device pixel ratio (1, 2 and 3), so a screen scaled by two
// shows a picture drawn at twice the pixels, not one blown up.

#include <QIcon>
#include <QPainter>
#include <QSize>

#include <functional>

// `draw` paints in logical coordinates (0, 0) to `size`, with antialiasing on.
QIcon DrawnIcon(QSize size, const std::function<void(QPainter&)>& draw);
