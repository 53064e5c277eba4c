/*
 * Keeps a tab widget's hidden page views in step with a paper's page count, adding or removing one
 * tab page per view, always at the end.
 */
#include "PageViews.h"

#include <QVBoxLayout>

namespace paper {

void ResizePageViews(QTabWidget& workArea, QList<QWidget*>& sheets,
                     QList<imaging::ImageView*>& views, int pages) {
    // A negative count is treated as zero, which frees every view.
    pages = qMax(0, pages);
    while (sheets.size() < pages) {
        const int i = int(sheets.size());
        auto* sheet = new QWidget(&workArea);
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        auto* view = new imaging::ImageView(sheet);
        view->setBackgroundColor(QColor(235, 242, 255));
        view->setScrollBarsVisible(false);
        view->viewport()->setCursor(Qt::PointingHandCursor);
        view->setFocusPolicy(Qt::NoFocus);
        fill->addWidget(view);
        const int tab = workArea.addTab(sheet, QString::number(i + 1));
        workArea.setTabToolTip(tab, QString::number(i));
        sheets.append(sheet);
        views.append(view);
    }
    while (sheets.size() > pages) {
        // The view goes before its sheet, which as its parent would otherwise delete it.
        delete views.takeLast();
        delete sheets.takeLast();
    }
    // Reset whenever any tab remains.
    if (workArea.count() > 0)
        workArea.setCurrentIndex(0);
}

} // namespace paper
