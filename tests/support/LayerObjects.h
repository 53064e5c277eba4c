#pragma once
// Vector objects for tests: one made from its kind and extent, and what a
// layer holds, in layer order.

#include "VectorLayer.h"

#include <QList>
#include <QStringList>

// An object of `kind` at (left, top) with that extent, drawn in red as the
// marks are.
inline imaging::VectorObject MakeObject(imaging::ObjectKind kind, int left, int top, int width,
                                        int height) {
    imaging::VectorObject o;
    o.kind = kind;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    o.penColor = imaging::kGdiRed;
    return o;
}

inline QList<imaging::VectorObject> Objects(const imaging::VectorLayer& layer) {
    QList<imaging::VectorObject> objects;
    for (imaging::ObjectHandle h : layer.handles())
        objects.append(*layer.object(h));
    return objects;
}

inline QStringList ObjectTexts(const imaging::VectorLayer& layer) {
    QStringList texts;
    for (imaging::ObjectHandle h : layer.handles())
        texts.append(layer.object(h)->text);
    return texts;
}
