/*
 * Draws a fixed grid of cells, each holding a text and a GDI-style colour, and reports left clicks
 * on them. setGridSize reallocates the cells, so it must come before texts and colours are set.
 * setColWidth and setRowHeight give the cell size; the grid line width is added to each to get the
 * pitch. Painting and hit-testing use the same pitch, so a click maps to the cell as it was drawn.
 * Every change calls update, and the accessors ignore or default on coordinates outside the grid.
 */
#include "ScoreGrid.h"

#include "GdiColor.h"

#include <QMouseEvent>
#include <QPainter>

ScoreGrid::ScoreGrid(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void ScoreGrid::setGridSize(int colCount, int rowCount) {
    m_cols = qMax(0, colCount);
    m_rows = qMax(0, rowCount);
    // Negative counts are clamped to zero, so a grid with no rows or columns has no cells; any
    // earlier texts and colours are dropped.
    m_cells = QVector<Cell>(m_cols * m_rows);
    update();
}

void ScoreGrid::setColWidth(int width) {
    m_colWidth = qMax(0, width);
    update();
}

void ScoreGrid::setRowHeight(int height) {
    m_rowHeight = qMax(0, height);
    update();
}

bool ScoreGrid::valid(int col, int row) const {
    return col >= 0 && row >= 0 && col < m_cols && row < m_rows;
}

QString ScoreGrid::cellText(int col, int row) const {
    return valid(col, row) ? m_cells[index(col, row)].text : QString();
}

void ScoreGrid::setCellText(int col, int row, const QString& text) {
    if (!valid(col, row))
        return;
    m_cells[index(col, row)].text = text;
    update();
}

quint32 ScoreGrid::cellColor(int col, int row) const {
    // Reads outside the grid give 0xFFFFFF instead of failing.
    return valid(col, row) ? m_cells[index(col, row)].color : 0xFFFFFFu;
}

void ScoreGrid::setCellColor(int col, int row, quint32 gdiColor) {
    if (!valid(col, row))
        return;
    m_cells[index(col, row)].color = gdiColor;
    update();
}

void ScoreGrid::setCellFontSize(int points) {
    m_fontSize = points;
    update();
}

bool ScoreGrid::cellAt(const QPoint& pos, int* col, int* row) const {
    const int pitchX = m_colWidth + kGridLineWidth;
    const int pitchY = m_rowHeight + kGridLineWidth;
    // A zero pitch would divide by zero below. Negative positions are refused because integer
    // division truncates toward zero, so x = -5 would otherwise land in column 0.
    if (pos.x() < 0 || pos.y() < 0 || pitchX <= 0 || pitchY <= 0)
        return false;
    // With a pitch of 41, x = 85 gives column 2; a point on the line after a cell counts as that
    // cell.
    const int c = pos.x() / pitchX;
    const int r = pos.y() / pitchY;
    if (!valid(c, r))
        return false;
    *col = c;
    *row = r;
    return true;
}

void ScoreGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont font = this->font();
    font.setPointSize(m_fontSize);
    p.setFont(font);
    const int pitchX = m_colWidth + kGridLineWidth;
    const int pitchY = m_rowHeight + kGridLineWidth;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            const Cell& cell = m_cells[index(c, r)];
            const QRect box(c * pitchX, r * pitchY, m_colWidth, m_rowHeight);
            p.fillRect(box, imaging::FromGdiColor(cell.color));
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, cell.text);
        }
    }
    // Lines between the cells (right of and below each cell).
    p.setPen(QColor(192, 192, 192));
    // The lines are drawn after all the cells, so they stay on top of every cell's fill.
    for (int c = 1; c <= m_cols; ++c)
        p.drawLine(c * pitchX - 1, 0, c * pitchX - 1, m_rows * pitchY - 1);
    for (int r = 1; r <= m_rows; ++r)
        p.drawLine(0, r * pitchY - 1, m_cols * pitchX - 1, r * pitchY - 1);
}

void ScoreGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    // The signal carries the row before the column, the reverse of the grid's own (col, row)
    // argument order.
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &col, &row))
        emit cellClicked(row, col);
    // The event is still passed to the base class after the signal is emitted.
    QWidget::mousePressEvent(event);
}
