/*
 * A non-modal tool window with four tabs: each shows a read-only grid over one statistics table,
 * and three also show a bar chart below. Each time the application shows the window, FormShow
 * fetches the four tables one after another. fillTable sends one command with one parameter taken
 * from the shared state (server address, user id, question id). It reads the XML reply through the
 * state's shared reader and refills the model record by record. Once the model has been cleared, a
 * ChartFollows guard redraws the tab's chart from the model however fillTable is left. Failures
 * are reported through RaiseError.
 */
#include "UntStaticUser.h"

#include "AccessibleNames.h"
#include "AppError.h"
#include "FailureReason.h"
#include "GbkText.h"
#include "GdiColor.h"
#include "HttpGet.h"
#include "RequestAddress.h"
#include "StatCharts.h"
#include "StatTables.h"
#include "UntPublic.h"
#include "WaitCursor.h"
#include "XmlReply.h"

#include <QDomElement>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The window's size at start; it is centred on the primary screen.
constexpr QSize kClientSize(547, 406);

// Redraws the chart from the table when the fill ends, however it ends.
class ChartFollows {
public:
    // Holds a reference to the model, so it must not outlive it. A null chart, as for the first
    // tab, makes the destructor do nothing.
    ChartFollows(TStatChart* chart, const TStatTableModel& table)
        : m_chart(chart), m_table(table) {}
    ~ChartFollows() {
        if (m_chart)
            m_chart->rebuild(m_table.table());
    }
    ChartFollows(const ChartFollows&) = delete;
    ChartFollows& operator=(const ChartFollows&) = delete;

private:
    TStatChart* m_chart;
    const TStatTableModel& m_table;
};

} // namespace

TFrmStaticUser::TFrmStaticUser(TPublicFuctionObject& state, QWidget* parent)
    : TFrmNormalManage(parent), m_state(state) {
    setWindowTitle(QStringLiteral("用户统计"));
    // A tool window: small caption, no minimise or maximise.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    // The models are parented to the window and made before buildLayout, which hands them to the
    // grids.
    StaticMe = new TStatTableModel(StaticMeTable(), StaticMeColumns(), this);
    StaticMeSubject = new TStatTableModel(StaticMeSubjectTable(), StaticMeSubjectColumns(), this);
    QueryStatUserCount =
        new TStatTableModel(QueryStatUserCountTable(), QueryStatUserCountColumns(), this);
    QueryQuality = new TStatTableModel(QueryQualityTable(), QueryQualityColumns(), this);
    buildLayout();
    NameControls(this);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the size is centred in a rectangle of its own size, which puts the
    // window at the origin.
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), kClientSize);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kClientSize, area));
}

void TFrmStaticUser::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0); // the 4-pixel strip above the tabs
    layout->setSpacing(0);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setDocumentMode(false);
    const QColor page = imaging::FromGdiColor(kPageColor);
    // The tabs take the colour and height through the tab bar's own style
    // sheet: one on the page control would stop the window's font reaching
    // the grids. 17 pixels and the top border make the 18-pixel tab.
    RzPageControl1->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: %1; height: 17px; padding: 0 10px;"
                       " border: 1px solid #7f9db9; border-bottom: none; margin-right: 1px; }"
                       "QTabBar::tab:!selected { margin-top: 2px; height: 15px; }"
                       "QTabBar::tab:selected { font-weight: bold; }")
            .arg(page.name()));
    QPalette pagePalette = RzPageControl1->palette();
    pagePalette.setColor(QPalette::Window, page);
    RzPageControl1->setPalette(pagePalette);
    layout->addWidget(RzPageControl1);

    // Read once, so every grid and chart gets the window's font as it is at this point.
    const QFont font = this->font();
    const auto addPage = [&](const QString& caption, const char* name, TStatTableModel* table,
                             QTableView** grid, TStatChart** chart, const TStatChartDef* def) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        sheet->setAutoFillBackground(true);
        QPalette pal = sheet->palette();
        pal.setColor(QPalette::Window, page);
        sheet->setPalette(pal);
        auto* box = new QVBoxLayout(sheet);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        *grid = MakeStatGrid(table, font, sheet);
        // A screen reader says which table and chart it is in by its tab.
        (*grid)->setAccessibleName(caption);
        box->addWidget(*grid, 1);
        // With no chart definition, *chart is left untouched, which is why the first tab passes
        // the throwaway none.
        if (def) {
            *chart = new TStatChart(*def, font, sheet);
            (*chart)->setAccessibleName(caption + QStringLiteral("图表"));
            box->addWidget(*chart);
        }
        RzPageControl1->addTab(sheet, caption);
        return sheet;
    };
    const TStatChartDef subjectChart = StaticMeSubjectChart();
    const TStatChartDef workloadChart = QueryStatUserCountChart();
    const TStatChartDef qualityChart = QueryQualityChart();
    TStatChart* none = nullptr;
    TabSheet1 =
        addPage(QStringLiteral("个人统计"), "TabSheet1", StaticMe, &DBGrid1, &none, nullptr);
    TabSheet2 = addPage(QStringLiteral("全局统计"), "TabSheet2", StaticMeSubject, &DBGrid2,
                        &DBChart1, &subjectChart);
    TabSheet3 = addPage(QStringLiteral("本题工作量统计"), "TabSheet3", QueryStatUserCount, &DBGrid3,
                        &DBChart2, &workloadChart);
    TabSheet4 = addPage(QStringLiteral("本题评卷质量"), "TabSheet4", QueryQuality, &DBGrid4,
                        &DBChart3, &qualityChart);
    RzPageControl1->setCurrentIndex(0);
}

void TFrmStaticUser::showEvent(QShowEvent* event) {
    // The base class handles the event first. Each showing after a hide fetches all four tables
    // again.
    TFrmNormalManage::showEvent(event);
    // Only the window's own showing, not the window system restoring it.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
}

void TFrmStaticUser::FormShow() {
    // The wait cursor and its message stay up through all four fetches, until FormShow returns.
    const WaitCursor waiting(QStringLiteral("正在读取统计…"));
    const QString questionId = m_state.QuestionId;
    fillTable(QStringLiteral("StaticUser"), QStringLiteral("UserId"), m_state.UserId, *StaticMe,
              nullptr);
    // The subject code leads every question id.
    fillTable(QStringLiteral("StatSubject"), QStringLiteral("Subject"), questionId.left(2),
              *StaticMeSubject, DBChart1);
    fillTable(QStringLiteral("QueryStatUserCount"), QStringLiteral("QuestionID"), questionId,
              *QueryStatUserCount, DBChart2);
    fillTable(QStringLiteral("QueryQuality"), QStringLiteral("QuestionID"), questionId,
              *QueryQuality, DBChart3);
}

void TFrmStaticUser::fillTable(const QString& command, const QString& parameter,
                               const QString& value, TStatTableModel& table, TStatChart* chart) {
    RequestAddress address(m_state.ServerUrl, command);
    address.add(parameter, value);
    // The body is capped at kMaxXmlReplyBytes. A failed request is reported as a connection
    // failure before anything is cleared.
    const HttpResult reply = m_state.http().getAtMost(address.encoded(), kMaxXmlReplyBytes);
    if (!reply.ok)
        RaiseError(ConnectionFailedMessage(reply.error));

    XmlReply& xml = m_state.xml();
    if (!xml.load(reply.body))
        RaiseError(ConnectionFailedMessage(UnreadableReplyReason()));
    // A reply with fewer than two top-level items leaves the table and its chart as they were.
    if (xml.topLevelCount() < 2)
        return;

    const QDomElement root = xml.root();
    // Counted in a pass of its own before anything is cleared, so an oversized reply is refused
    // while the old rows are still shown.
    int records = 0;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (++records > kMaxStatRecords)
            RaiseError(QStringLiteral("the reply holds more than %1 records").arg(kMaxStatRecords));

    // Made after the checks above and before clear(). From here on, whichever way the function is
    // left, the chart is redrawn from the rows the model then holds.
    const ChartFollows follows(chart, table);
    table.clear();
    const QList<TStatField> fields = table.table().Fields;
    // Records by walking the siblings once: a long reply is read in one pass.
    for (QDomElement record = root.firstChildElement(); !record.isNull();
         record = record.nextSiblingElement()) {
        TStatRow row;
        for (const TStatField& field : fields)
            row.Values.append(
                StoreFieldText(field, TrimCtl(record.firstChildElement(field.Element).text())));
        table.appendRow(std::move(row));
    }
}
