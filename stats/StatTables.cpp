/*
 * Describes the four statistics tables: for each, the typed fields that hold one record and the
 * XML element each is read from, plus the grid columns that show fields by name. StoreFieldText
 * turns an element's text into the value kept for its field, and StatCellText turns a kept value
 * back into a cell's text. TStatTableModel holds one table and maps each column to its field once.
 * It changes rows only through clear and appendRow, so views hear of each change. MakeStatGrid
 * builds the read-only grid over such a model, with the widths from its column list.
 */
#include "StatTables.h"

#include "AppError.h"
#include "GbkText.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// A reply can put any amount of text where a number belongs; the message
// shows enough of it to recognise.
constexpr int kShownValueLength = 60;

// A 100-character text comes back as its first 60 characters and "...", 63 in all.
QString shownValue(const QString& text) {
    if (text.size() <= kShownValueLength)
        return text;
    return text.left(kShownValueLength) + QStringLiteral("...");
}

TStatField stringField(const QString& name, int size, const QString& element) {
    return {name, TStatFieldType::String, size, element};
}

TStatField integerField(const QString& name, const QString& element) {
    return {name, TStatFieldType::Integer, 0, element};
}

TStatField doubleField(const QString& name, const QString& element) {
    return {name, TStatFieldType::Double, 0, element};
}

} // namespace

// Linear search: the first field with that name wins, and -1 means none.
int TStatTable::fieldIndex(const QString& fieldName) const {
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].FieldName == fieldName)
            return i;
    return -1;
}

QVariant TStatTable::value(int row, const QString& fieldName) const {
    const int field = fieldIndex(fieldName);
    // An unknown row or field gives a null QVariant, which the chart draws as a bar of 0 with no
    // value mark.
    if (row < 0 || row >= Rows.size() || field < 0)
        return QVariant();
    return Rows[row].Values.value(field);
}

// Keeps the longest prefix of whole characters whose gbk::byteCount stays within maxBytes.
QString CutToGbkBytes(const QString& text, int maxBytes) {
    if (gbk::byteCount(text) <= maxBytes)
        return text;
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured and kept as one character, so the result never ends in half
        // a pair. A high surrogate with nothing after it is measured alone.
        const qsizetype len = (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        const int charBytes = gbk::byteCount(text.mid(end, len));
        // Stops at the first character that does not fit. Say 'a' and 'b' count 1 each and 中 and 文
        // count 2 each, and maxBytes is 5: "ab中文" keeps "ab中" (4 bytes), since 文 would make 6.
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        end += len;
    }
    return text.left(end);
}

QVariant StoreFieldText(const TStatField& field, const QString& text) {
    // Empty text, from an empty or missing element, is kept as a null value in every field type:
    // an empty cell, and a chart bar of 0 without a mark.
    if (text.isEmpty())
        return QVariant();
    switch (field.Type) {
    case TStatFieldType::String:
        return CutToGbkBytes(text, field.Size);
    case TStatFieldType::Integer:
        // Kept as a 32-bit int so that StatCellText's Int branch prints it as a plain integer. The
        // text handed on for the message is first cut by shownValue.
        return QVariant::fromValue(qint32(IntegerOrRaise(text, shownValue(text))));
    case TStatFieldType::Double:
        return NumberOrRaise(text, shownValue(text));
    }
    return QVariant();
}

QString StatCellText(const QVariant& value) {
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return FormatNumber(value.toDouble());
    if (value.typeId() == QMetaType::Int)
        return QString::number(value.toInt());
    return value.toString();
}

// ------------------------------------------------------------ the four tables

TStatTable StaticMeTable() {
    return {QStringLiteral("StaticMe"),
            {stringField(QStringLiteral("TeacherName"), 100, QStringLiteral("UserName")),
             stringField(QStringLiteral("Permission"), 100, QStringLiteral("PermissionName")),
             // Text here, though the same element is a number elsewhere.
             stringField(QStringLiteral("ViewCount"), 30, QStringLiteral("StudentCount"))},
            {}};
}

TStatTable StaticMeSubjectTable() {
    return {QStringLiteral("StaticMeSubject"),
            {stringField(QStringLiteral("Question"), 100, QStringLiteral("QuestionName")),
             integerField(QStringLiteral("TotalCount"), QStringLiteral("TotalNum")),
             integerField(QStringLiteral("FinishCount"), QStringLiteral("CompNum")),
             integerField(QStringLiteral("DoingCount"), QStringLiteral("ToNum")),
             doubleField(QStringLiteral("MaxScore"), QStringLiteral("MaxMark")),
             doubleField(QStringLiteral("MinScore"), QStringLiteral("MinMark")),
             doubleField(QStringLiteral("AvgScore"), QStringLiteral("AvgMark"))},
            {}};
}

TStatTable QueryStatUserCountTable() {
    return {QStringLiteral("QueryStatUserCount"),
            {stringField(QStringLiteral("Teacher"), 100, QStringLiteral("UserName")),
             integerField(QStringLiteral("ViewCount"), QStringLiteral("StudentCount")),
             integerField(QStringLiteral("DoingCount"), QStringLiteral("DoingCount"))},
            {}};
}

TStatTable QueryQualityTable() {
    return {QStringLiteral("QueryQuality"),
            {stringField(QStringLiteral("TeacherID"), 100, QStringLiteral("UserId")),
             stringField(QStringLiteral("Teacher"), 20, QStringLiteral("UserName")),
             doubleField(QStringLiteral("MaxScore"), QStringLiteral("MaxMark")),
             doubleField(QStringLiteral("MinScore"), QStringLiteral("MinMark")),
             doubleField(QStringLiteral("AvgScore"), QStringLiteral("AvgMark")),
             // The standard deviation of the marker's marks.
             doubleField(QStringLiteral("Avg"), QStringLiteral("StddevMark"))},
            {}};
}

// Columns refer to fields of StaticMeTable by name. The third number is the column width in
// pixels, applied by MakeStatGrid.
QList<TStatColumn> StaticMeColumns() {
    return {{QStringLiteral("TeacherName"), QStringLiteral("教师"), 200},
            {QStringLiteral("Permission"), QStringLiteral("权限"), 250},
            {QStringLiteral("ViewCount"), QStringLiteral("评阅数量"), 60}};
}

QList<TStatColumn> StaticMeSubjectColumns() {
    return {{QStringLiteral("Question"), QStringLiteral("题组"), 200},
            {QStringLiteral("TotalCount"), QStringLiteral("总份数"), 50},
            {QStringLiteral("FinishCount"), QStringLiteral("已完成"), 50},
            {QStringLiteral("DoingCount"), QStringLiteral("正批阅"), 50},
            {QStringLiteral("MaxScore"), QStringLiteral("最大分"), 50},
            {QStringLiteral("MinScore"), QStringLiteral("最小分"), 50},
            {QStringLiteral("AvgScore"), QStringLiteral("平均分"), 50}};
}

QList<TStatColumn> QueryStatUserCountColumns() {
    return {{QStringLiteral("Teacher"), QStringLiteral("教师"), 280},
            {QStringLiteral("ViewCount"), QStringLiteral("批阅总数"), 115},
            {QStringLiteral("DoingCount"), QStringLiteral("正批阅"), 115}};
}

QList<TStatColumn> QueryQualityColumns() {
    return {{QStringLiteral("TeacherID"), QStringLiteral("教师代码"), 100},
            {QStringLiteral("Teacher"), QStringLiteral("教师"), 150},
            {QStringLiteral("MaxScore"), QStringLiteral("最大分"), 60},
            {QStringLiteral("MinScore"), QStringLiteral("最小分"), 60},
            {QStringLiteral("AvgScore"), QStringLiteral("平均分"), 60},
            {QStringLiteral("Avg"), QStringLiteral("均方差"), 60}};
}

// ------------------------------------------------------------ the model

TStatTableModel::TStatTableModel(TStatTable table, QList<TStatColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(std::move(table)), m_columns(std::move(columns)) {
    // Resolved once. A column whose field the table lacks maps to -1 and shows empty cells,
    // because QList::value gives a null QVariant for -1.
    for (const TStatColumn& column : m_columns)
        m_columnFields.append(m_table.fieldIndex(column.FieldName));
}

void TStatTableModel::clear() {
    beginResetModel();
    m_table.Rows.clear();
    endResetModel();
}

void TStatTableModel::appendRow(TStatRow row) {
    // Every stored row holds exactly one slot per field, in field order, padded with nulls or cut
    // to size, so indexes from fieldIndex stay valid.
    row.Values.resize(m_table.Fields.size());
    const int at = int(m_table.Rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_table.Rows.append(std::move(row));
    endInsertRows();
}

QString TStatTableModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_table.Rows.size() || column < 0 || column >= m_columns.size())
        return QString();
    return StatCellText(m_table.Rows[row].Values.value(m_columnFields[column]));
}

int TStatTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.Rows.size());
}

int TStatTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TStatTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int field = m_columnFields.value(index.column(), -1);
        // Numeric fields align right; text fields and unmapped columns align left.
        const bool number = field >= 0 && m_table.Fields[field].Type != TStatFieldType::String;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant TStatTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].Title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

QTableView* MakeStatGrid(TStatTableModel* model, const QFont& font, QWidget* parent) {
    auto* grid = new QTableView(parent);
    // Set on the header too: the platform may give headers a font of their own.
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Row height follows the grid's font: its line height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    QHeaderView* header = grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Beyond the last column the title row keeps the titles' colour, not the
    // tab's.
    QPalette titles = header->palette();
    titles.setColor(QPalette::Window, titles.color(QPalette::Button));
    header->setPalette(titles);
    // Widths come from the model's column list, in pixels. The last section is not stretched, so
    // the strip beyond it keeps the title colour.
    for (int c = 0; c < model->columns().size(); ++c)
        header->resizeSection(c, model->columns()[c].Width);
    return grid;
}
