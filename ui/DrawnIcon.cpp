/*
 * Builds one icon from three pixmaps of the same drawing, one per device pixel ratio.
 */
#include "DrawnIcon.h"

#include <QPixmap>

QIcon DrawnIcon(QSize size, const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (const int ratio : {1, 2, 3}) {
        QPixmap pixmap(size * ratio);
        // With the ratio set, `draw` still paints in logical units: a 16×16 size at ratio 2 fills
        // 32×32 pixels.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
