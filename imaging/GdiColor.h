#pragma once
// Colours as the server, the tags and the window layouts give them: GDI
// values 0x00BBGGRR, so 255 is red and 0xFF0000 blue. Header only: the
// windows that colour their controls with such values need nothing else of
// the image library.

#include <QColor>

namespace imaging {

inline QColor FromGdiColor(quint32 gdi) {
    return QColor(int(gdi & 0xFF), int((gdi >> 8) & 0xFF), int((gdi >> 16) & 0xFF));
}
inline quint32 ToGdiColor(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace imaging
