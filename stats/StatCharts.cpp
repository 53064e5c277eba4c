#include "StatCharts.h"

#include "StatTables.h"

#include "GbkText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QSet>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TStatChartDef StaticMeSubjectChart() {
    return {QStringLiteral("评卷全局统计"),
            QStringLiteral("Question"),
            {{QStringLiteral("总份数"), Qt::red, QStringLiteral("TotalCount")},
             {QStringLiteral("已完成"), QColor(0, 128, 0), QStringLiteral("FinishCount")},
             {QStringLiteral("正批阅"), Qt::yellow, QStringLiteral("DoingCount")}}};
}

TStatChartDef QueryStatUserCountChart() {
    return {QStringLiteral("工作量统计"),
            QStringLiteral("Teacher"),
            {{QStringLiteral("工作量统计"), Qt::red, QStringLiteral("ViewCount")}}};
}

TStatChartDef QueryQualityChart() {
    // The workload chart's title here too: that is what the window has
    // always shown above the quality bars.
    return {QStringLiteral("工作量统计"),
            QStringLiteral("Teacher"),
            {{QStringLiteral("最高分"), Qt::red, QStringLiteral("MaxScore")},
             {QStringLiteral("最低分"), QColor(0, 128, 0), QStringLiteral("MinScore")},
             {QStringLiteral("平均分"), Qt::yellow, QStringLiteral("AvgScore")},
             {QStringLiteral("均方差"), Qt::blue, QStringLiteral("Avg")}}};
}

TStatChart::TStatChart(TStatChartDef def, const QFont& font, QWidget* parent)
    : QChartView(parent), m_def(std::move(def)), m_font(font), m_labelFont(font) {
    m_labelFont.setPointSize(std::max(1, font.pointSize() - 1));
    setFixedHeight(kHeight);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::white);

    QChart* c = chart();
    c->setTitle(m_def.Title);
    c->setTitleFont(m_font);
    c->setBackgroundBrush(Qt::white);
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    c->setMargins(QMargins(2, 0, 2, 0));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->legend()->setFont(m_font);
    c->legend()->setAlignment(Qt::AlignRight);

    m_categories = new QBarCategoryAxis;
    m_categories->setLabelsFont(m_font);
    m_values = new QValueAxis;
    m_values->setLabelsFont(m_font);
    m_values->setLabelFormat(QStringLiteral("%g"));
    m_values->setTickCount(3);
    c->addAxis(m_categories, Qt::AlignBottom);
    c->addAxis(m_values, Qt::AlignLeft);

    m_series = new QBarSeries; // the values are marked by the chart itself
    c->addSeries(m_series);
    m_series->attachAxis(m_categories);
    m_series->attachAxis(m_values);

    connect(c, &QChart::plotAreaChanged, this, [this] { placeValueMarks(); });
    connect(m_values, &QValueAxis::rangeChanged, this, [this] { placeValueMarks(); });
}

// The chart and its axes outlive this part of the view (the chart view frees
// them): what they signal then must not reach the marks.
TStatChart::~TStatChart() {
    disconnect(chart(), nullptr, this, nullptr);
    disconnect(m_values, nullptr, this, nullptr);
}

QList<QGraphicsSimpleTextItem*> TStatChart::valueMarks() const {
    QList<QGraphicsSimpleTextItem*> items;
    for (const ValueMark& mark : m_marks)
        items.append(mark.item);
    return items;
}

QList<QGraphicsSimpleTextItem*> TStatChart::zeroMarks() const {
    QList<QGraphicsSimpleTextItem*> items;
    for (const ValueMark& mark : m_marks) {
        if (mark.value == 0)
            items.append(mark.item);
    }
    return items;
}

void TStatChart::addValueMark(int set, int row, double value) {
    auto* item = new QGraphicsSimpleTextItem(FormatNumber(value), chart());
    item->setFont(m_labelFont);
    item->setBrush(Qt::black);
    item->setZValue(1000);
    m_marks.append({set, row, value, item});
}

void TStatChart::placeValueMarks() {
    // Bar s of category r spans r - w/2 + s*w/n to r - w/2 + (s+1)*w/n, with
    // w the series' bar width and n its number of sets (Qt's bar layout).
    const qreal width = m_series->barWidth();
    const int sets = std::max(1, int(m_series->count()));
    const QRectF plot = chart()->plotArea().adjusted(-1, -1, 1, 1);
    for (const ValueMark& mark : m_marks) {
        const qreal x = mark.row - width / 2 + (mark.set + 0.5) * width / sets;
        const QPointF base = chart()->mapToPosition(QPointF(x, 0), m_series);
        const QPointF end = chart()->mapToPosition(QPointF(x, mark.value), m_series);
        const QRectF box = mark.item->boundingRect();
        // Above a bar that rises, below one that falls.
        const qreal top = mark.value < 0 ? end.y() + 2 : end.y() - box.height() - 2;
        mark.item->setPos(end.x() - box.width() / 2, top);
        mark.item->setVisible(plot.contains(base) && plot.contains(QPointF(base.x(), end.y())));
    }
}

void TStatChart::rebuild(const TStatTable& table) {
    m_series->clear();
    m_categories->clear();
    for (const ValueMark& mark : m_marks)
        delete mark.item;
    m_marks.clear();

    // The axis takes every category once; rows that share a label (two
    // markers of one name, empty names) get invisible characters to stay apart.
    QStringList labels;
    QSet<QString> seen;
    for (int r = 0; r < table.Rows.size(); ++r) {
        QString label = StatCellText(table.value(r, m_def.LabelField));
        if (label.isEmpty())
            label = QChar(0x200B); // the axis takes no empty category
        while (seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        labels.append(label);
    }

    double low = 0;
    double high = 0;
    for (int s = 0; s < m_def.Sets.size(); ++s) {
        const TStatBarSet& def = m_def.Sets[s];
        auto* set = new QBarSet(def.Title);
        set->setColor(def.Color);
        set->setBorderColor(def.Color.darker(130));
        for (int r = 0; r < table.Rows.size(); ++r) {
            const QVariant v = table.value(r, def.ValueField);
            const double value = v.isNull() ? 0.0 : v.toDouble();
            set->append(value);
            if (!v.isNull())
                addValueMark(s, r, value);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        m_series->append(set);
    }
    m_categories->append(labels);

    // Room above the highest bar for its value label: in a chart this low a
    // bar taller than about three quarters of the plot gets its label drawn
    // over its own top. The nice numbers start from three ticks every time
    // (they change the tick count).
    if (high <= low)
        high = low + 1;
    const double top = std::isfinite(high * kHeadroom) ? high * kHeadroom : high;
    const double bottom = low < 0 && std::isfinite(low * 1.2) ? low * 1.2 : low;
    m_values->setTickCount(3);
    m_values->setRange(bottom, top);
    m_values->applyNiceNumbers();
    placeValueMarks();
}
