#pragma once
// The bar charts under the grids: one bar set per series, one bar group per
// table row labelled with a field of that row, every bar with its value.
// Rebuilt from the table after each fill.

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

struct TStatTable;
class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QBarSeries;
class QValueAxis;

struct TStatBarSet {
    QString Title;
    QColor Color;
    QString ValueField;
};

struct TStatChartDef {
    QString Title;
    QString LabelField;
    QList<TStatBarSet> Sets;
};

// The charts of tabs 2, 3 and 4.
TStatChartDef StaticMeSubjectChart();
TStatChartDef QueryStatUserCountChart();
TStatChartDef QueryQualityChart();

class TStatChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int kHeight = 138;
    // The value axis reaches at least this many times the highest value.
    static constexpr double kHeadroom = 1.4;

    TStatChart(TStatChartDef def, const QFont& font, QWidget* parent = nullptr);
    ~TStatChart() override;

    // Bars and labels from the rows of the table (an empty value is a bar of 0).
    void rebuild(const TStatTable& table);

    QBarSeries* series() const { return m_series; }
    QBarCategoryAxis* categoryAxis() const { return m_categories; }
    QValueAxis* valueAxis() const { return m_values; }
    // The value marks of all bars, set by set, and of the bars of 0 alone
    // (see placeValueMarks).
    QList<QGraphicsSimpleTextItem*> valueMarks() const;
    QList<QGraphicsSimpleTextItem*> zeroMarks() const;

private:
    // Every bar carries its value in the general number format (1234, 2.5),
    // as the grid above writes it, just beyond the bar's end; Qt Charts'
    // own labels know only a number of significant digits ("1.23e+03") and
    // none for a bar of 0. The marks are put back in place whenever the plot
    // area or the value range changes. An empty value is a bar of 0 without
    // a value, and without a mark.
    struct ValueMark {
        int set = 0;
        int row = 0;
        double value = 0;
        QGraphicsSimpleTextItem* item = nullptr;
    };
    void addValueMark(int set, int row, double value);
    void placeValueMarks();

    TStatChartDef m_def;
    QFont m_font;
    QFont m_labelFont; // of the bar values
    QBarSeries* m_series = nullptr;
    QBarCategoryAxis* m_categories = nullptr;
    QValueAxis* m_values = nullptr;
    QList<ValueMark> m_marks;
};
