// The statistics window against a scripted loopback server: the four
// requests of every showing, the tables, grids and charts they fill, and what
// a failure leaves behind.

#include "ControlNames.h"
#include "CursorSample.h"
#include "GbkText.h"
#include "RecordingMessages.h"
#include "ScriptedClient.h"
#include "ScriptedServer.h"
#include "StatCharts.h"
#include "StatTables.h"
#include "UntNormalManage.h"
#include "UntPublic.h"
#include "UntStaticUser.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The four commands are listed in the order a showing sends them. tables() and charts() index the
// window's tables and charts in the same order, 0 to 3.
const QStringList kCommands = {QStringLiteral("StaticUser"), QStringLiteral("StatSubject"),
                               QStringLiteral("QueryStatUserCount"),
                               QStringLiteral("QueryQuality")};

// The record elements of each command's reply, in the order the server writes them.
QStringList elementsOf(const QString& command) {
    if (command == QStringLiteral("StaticUser"))
        return {"UserName", "PermissionName", "StudentCount"};
    if (command == QStringLiteral("StatSubject"))
        return {"QuestionName", "TotalNum", "CompNum", "ToNum", "MaxMark", "MinMark", "AvgMark"};
    if (command == QStringLiteral("QueryStatUserCount"))
        return {"UserName", "StudentCount", "DoingCount"};
    // Any command not matched above gets the QueryQuality elements.
    return {"UserId", "UserName", "MaxMark", "MinMark", "AvgMark", "StddevMark"};
}

// Names carry the reply's generation and the record's position ("名2-0");
// numbers are 10 * generation + position.
QString valueOf(const QString& element, int generation, int record) {
    if (element == QStringLiteral("UserId"))
        return QStringLiteral("t%1-%2").arg(generation).arg(record);
    if (element.endsWith(QStringLiteral("Name")))
        return QStringLiteral("名%1-%2").arg(generation).arg(record);
    // Every other element, StudentCount included, gets numeric text. For example, generation 2,
    // record 1 gives "21".
    return QString::number(10 * generation + record);
}

// The default record of -1 matches no row, so a default Override leaves the reply unchanged.
struct Override {
    int record = -1;
    QString element;
    QString text;
};

// Only the listed elements are written, so an element left out of the list is missing from that
// row.
QString rowXml(const QList<std::pair<QString, QString>>& fields) {
    QString xml = QStringLiteral("<Row>");
    for (const auto& [name, text] : fields)
        xml += QStringLiteral("<%1>%2</%1>").arg(name, text);
    return xml + QStringLiteral("</Row>");
}

// The reply holds `records` rows of every element of the command. A cell whose record and element
// match `change` gets its text instead of the generated value, and the whole body is encoded by
// GbkXml.
QByteArray replyOf(const QString& command, int generation, int records, Override change = {}) {
    QString rows;
    for (int i = 0; i < records; ++i) {
        QList<std::pair<QString, QString>> fields;
        for (const QString& element : elementsOf(command))
            fields.append({element, i == change.record && element == change.element
                                        ? change.text
                                        : valueOf(element, generation, i)});
        rows += rowXml(fields);
    }
    return GbkXml(QStringLiteral("<Stat>") + rows + QStringLiteral("</Stat>"));
}

QStringList firstColumn(const TStatTableModel& table) {
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts << table.cellText(r, 0);
    return texts;
}

QStringList column(const TStatTableModel& table, int c) {
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts << table.cellText(r, c);
    return texts;
}

// The first column of `records` rows of a generation, as the tables show it.
QStringList expectedFirstColumn(int table, int generation, int records) {
    QStringList texts;
    for (int i = 0; i < records; ++i)
        texts << (table == 3 ? QStringLiteral("t%1-%2") : QStringLiteral("名%1-%2"))
                     .arg(generation)
                     .arg(i);
    return texts;
}

// Category labels as a user reads them (without the marks that keep equal ones apart).
QStringList categories(const TStatChart& chart) {
    // 0x200B is the zero-width space.
    QStringList labels = chart.categoryAxis()->categories();
    for (QString& label : labels)
        label.remove(QChar(0x200B));
    return labels;
}

QList<qreal> values(const QBarSet& set) {
    QList<qreal> out;
    for (int i = 0; i < set.count(); ++i)
        out << set.at(i);
    return out;
}

// The fixture starts as teacher T01 on question 0101. All four commands are scripted to answer
// with generation 1, two records each, so later generations show which tables a showing replaced.
class StaticUserTest : public ::testing::Test, protected ScriptedClient {
protected:
    void SetUp() override {
        state.UserId = QStringLiteral("T01");
        state.QuestionId = QStringLiteral("0101");
        scriptAll(1, 2);
    }

    void scriptAll(int generation, int records) {
        for (const QString& command : kCommands)
            server.setReply(command, replyOf(command, generation, records));
    }

    QStringList commandsSent() const {
        QStringList commands;
        for (const QByteArray& target : server.requests())
            commands << QString::fromLatin1(target.mid(1, target.indexOf('?') - 1));
        return commands;
    }

    std::unique_ptr<TFrmStaticUser> openWindow() {
        // Showing the window is what sends the four requests.
        auto w = std::make_unique<TFrmStaticUser>(state);
        w->show();
        return w;
    }

    static QList<TStatTableModel*> tables(const TFrmStaticUser& w) {
        // Index 0 (StaticMe) has no chart, hence the null entry in charts().
        return {w.StaticMe, w.StaticMeSubject, w.QueryStatUserCount, w.QueryQuality};
    }
    static QList<TStatChart*> charts(const TFrmStaticUser& w) {
        return {nullptr, w.DBChart1, w.DBChart2, w.DBChart3};
    }
};

struct AddressCase {
    QString userId;
    QString questionId;
    QList<QByteArray> targets;
};

TEST_F(StaticUserTest, EveryShowingSendsTheFourRequestsInOrderWithTheirValues) {
    // The subject code is the first two characters of the question id. "0101" gives "01", "7"
    // stays "7", and "0 1" gives "0 ", which goes out as "0%20".
    const AddressCase cases[] = {
        {"T01",
         "0101",
         {"/StaticUser?UserId=T01", "/StatSubject?Subject=01",
          "/QueryStatUserCount?QuestionID=0101", "/QueryQuality?QuestionID=0101"}},
        // A one-character question id is its own subject code.
        {"T01",
         "7",
         {"/StaticUser?UserId=T01", "/StatSubject?Subject=7", "/QueryStatUserCount?QuestionID=7",
          "/QueryQuality?QuestionID=7"}},
        // Before any parameters were fetched the values are empty.
        {"",
         "",
         {"/StaticUser?UserId=", "/StatSubject?Subject=", "/QueryStatUserCount?QuestionID=",
          "/QueryQuality?QuestionID="}},
        // Values go out as percent-encoded GBK; "&" cannot start a parameter.
        {"张 三&x",
         "0 1",
         {"/StaticUser?UserId=%D5%C5%20%C8%FD%26x", "/StatSubject?Subject=0%20",
          "/QueryStatUserCount?QuestionID=0%201", "/QueryQuality?QuestionID=0%201"}},
    };
    for (const AddressCase& c : cases) {
        server.clearRequests();
        state.UserId = c.userId;
        state.QuestionId = c.questionId;
        auto w = openWindow();
        EXPECT_EQ(server.requests(), c.targets) << c.userId.toStdString();
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

// Generation 1 numbers are 10 + record, so the three rows' third column reads 10, 11 and 12.
TEST_F(StaticUserTest, ThreeRecordsGiveThreeRowsAndReopeningReplacesThem) {
    server.setReply(QStringLiteral("StaticUser"), replyOf(QStringLiteral("StaticUser"), 1, 3));
    auto w = openWindow();
    EXPECT_EQ(firstColumn(*w->StaticMe), expectedFirstColumn(0, 1, 3));
    EXPECT_EQ(column(*w->StaticMe, 2), (QStringList{"10", "11", "12"}));
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 3);

    // The command on a visible window only raises it: no new requests.
    w->show();
    w->raise();
    // Only the first showing fetched, so there are still four requests.
    EXPECT_EQ(server.requests().size(), 4);

    // Closing only hides the window. The next show fetches all four commands again, eight in all.
    w->close();
    EXPECT_TRUE(w->isHidden());
    // Hidden, the tables keep their rows until the next showing.
    EXPECT_EQ(w->StaticMe->rowCount(), 3);
    w->show();
    EXPECT_EQ(firstColumn(*w->StaticMe), expectedFirstColumn(0, 1, 3));
    EXPECT_EQ(commandsSent(), kCommands + kCommands);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each body fails in its own way: empty, only a line break, or a root element without a
// declaration. In each case StatSubject must keep its generation-1 rows while the other three
// tables take generation 2, and no message appears. Such a reply is passed over without stopping
// the showing.
TEST_F(StaticUserTest, AReplyOfFewerThanTwoTopLevelNodesLeavesItsTableAndTheNextRequestGoes) {
    // Without a declaration the body reads as UTF-8: plain ASCII here.
    const QByteArray onlyRoot = "<Stat><Row><QuestionName>X</QuestionName></Row></Stat>";
    const QByteArray bodies[] = {
        GbkXml(QString()),
        GbkXml(QStringLiteral("\r\n")),
        onlyRoot,
    };
    for (const QByteArray& body : bodies) {
        // Every round opens a fresh window on generation 1, then scripts generation 2 before
        // showing it again.
        scriptAll(1, 2);
        auto w = openWindow();
        scriptAll(2, 3);
        server.setReply(QStringLiteral("StatSubject"), body);
        server.clearRequests();
        w->close();
        w->show();

        EXPECT_EQ(commandsSent(), kCommands) << body.toStdString();
        EXPECT_EQ(firstColumn(*w->StaticMeSubject), expectedFirstColumn(1, 1, 2));
        EXPECT_EQ(categories(*w->DBChart1), expectedFirstColumn(1, 1, 2));
        EXPECT_EQ(firstColumn(*w->StaticMe), expectedFirstColumn(0, 2, 3));
        EXPECT_EQ(firstColumn(*w->QueryQuality), expectedFirstColumn(3, 2, 3));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    }
}

// These fault kinds belong to this test alone; each says how the failing request is spoiled.
enum class Fault { Status500, Malformed, Empty, Drop, BadValue, TooMany, TooLarge };

// For one spoiled request, this records the single message expected and what its table holds
// afterwards.
struct FailureCase {
    int failing; // index of the request that fails
    Fault fault;
    Override change; // for BadValue: which record and element get which text
    QString message; // "" = any short text without the address
    int rowsKept;    // rows of the failing table afterwards
    int generationKept;
};

// After the failure the window must show exactly one message, and no request after the failing one
// is sent. Tables before it hold generation 2, tables after it still hold generation 1. The
// failing table keeps generationKept and rowsKept. A broken reply leaves the old rows, while a bad
// value leaves the new records stored before it. For example, a bad record 1 keeps one
// generation-2 row.
TEST_F(StaticUserTest, AFailureStopsTheShowingWithOneMessageAndKeepsTheRowsStoredSoFar) {
    const QString notWellFormed = QStringLiteral("连接服务器失败：服务器的回复无法读取");
    const FailureCase cases[] = {
        {1, Fault::Status500, {}, QStringLiteral("连接服务器失败：服务器返回错误 500"), 2, 1},
        {0, Fault::Malformed, {}, notWellFormed, 2, 1},
        {3, Fault::Empty, {}, notWellFormed, 2, 1},
        {0, Fault::Drop, {}, notWellFormed, 2, 1},
        {2, Fault::TooMany, {}, QStringLiteral("the reply holds more than 1000 records"), 2, 1},
        // Three good records, padded beyond what an XML reply holds.
        {1, Fault::TooLarge, {}, QString(), 2, 1},
        // A value a numeric field does not take: the records before it stay.
        {2,
         Fault::BadValue,
         {1, "StudentCount", "12a"},
         QStringLiteral("'12a' is not a valid integer value"),
         1,
         2},
        {3,
         Fault::BadValue,
         {1, "AvgMark", "7,5"},
         QStringLiteral("'7,5' is not a valid floating point value"),
         1,
         2},
        {1,
         Fault::BadValue,
         {2, "ToNum", "3.0"},
         QStringLiteral("'3.0' is not a valid integer value"),
         2,
         2},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " at request " + std::to_string(c.failing));
        scriptAll(1, 2);
        // The server lives through every case, so connection drops set by an earlier case are
        // turned off first.
        for (const QString& command : kCommands)
            server.setDropConnection(command, false);
        auto w = openWindow();
        ASSERT_EQ(w->StaticMe->rowCount(), 2);

        scriptAll(2, 3);
        const QString& command = kCommands[c.failing];
        switch (c.fault) {
        case Fault::Status500:
            server.setReply(command, "error", 500);
            break;
        case Fault::Malformed:
            server.setReply(command, GbkXml(QStringLiteral("<Stat><Row><UserName>x</UserName>")));
            break;
        case Fault::Empty:
            server.setReply(command, QByteArray());
            break;
        case Fault::Drop:
            server.setDropConnection(command);
            break;
        case Fault::TooMany:
            // One record more than kMaxStatRecords is sent, which is what the expected message
            // refers to.
            server.setReply(command, replyOf(command, 2, kMaxStatRecords + 1));
            break;
        case Fault::TooLarge: {
            QByteArray reply = replyOf(command, 2, 3);
            const qsizetype end = reply.lastIndexOf("</");
            // Spaces go in before the last closing tag, so the body stays well-formed XML. Its
            // length becomes exactly kMaxXmlReplyBytes + 1, since size + (max + 1 - size) = max +
            // 1.
            reply.insert(end, QByteArray(kMaxXmlReplyBytes + 1 - reply.size(), ' '));
            server.setReply(command, reply);
            break;
        }
        case Fault::BadValue:
            server.setReply(command, replyOf(command, 2, 3, c.change));
            break;
        }
        server.clearRequests();
        messages.shown.clear();
        w->close();
        w->show();

        ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join('|').toStdString();
        // With no expected text, any non-empty message passes as long as it does not reveal the
        // server address.
        if (c.message.isEmpty()) {
            EXPECT_FALSE(messages.shown[0].isEmpty());
            EXPECT_FALSE(messages.shown[0].contains(QStringLiteral("127.0.0.1")));
        } else {
            EXPECT_EQ(messages.shown[0], c.message);
        }
        EXPECT_EQ(commandsSent(), kCommands.mid(0, c.failing + 1));

        const auto all = tables(*w);
        for (int t = 0; t < all.size(); ++t) {
            QStringList expected;
            if (t < c.failing)
                expected = expectedFirstColumn(t, 2, 3);
            else if (t == c.failing)
                expected = expectedFirstColumn(t, c.generationKept, c.rowsKept);
            else
                expected = expectedFirstColumn(t, 1, 2);
            EXPECT_EQ(firstColumn(*all[t]), expected) << "table " << t;
            if (const TStatChart* chart = charts(*w)[t]) {
                // A chart shows its table's rows, labelled as in the grid.
                QStringList labels = firstColumn(*all[t]);
                // The QueryQuality chart is labelled by column 1, the teacher's name, not by the
                // id in column 0.
                if (t == 3)
                    labels = column(*all[t], 1);
                EXPECT_EQ(categories(*chart), labels) << "chart of table " << t;
            }
        }
    }
}

// One StatSubject row has no MaxMark and an empty CompNum, and one QueryQuality row has no
// MaxMark. Both the missing and the empty value must store null and show an empty cell. Their bars
// have the value 0: set 1 of the first chart is the finished count, and set 0 of the third is the
// highest score.
TEST_F(StaticUserTest, AMissingOrEmptyValueLeavesItsCellEmpty) {
    server.setReply(QStringLiteral("StatSubject"), GbkXml(QStringLiteral("<Stat>") +
                                                          rowXml({{"QuestionName", "基础知识"},
                                                                  {"TotalNum", "42"},
                                                                  {"CompNum", ""},
                                                                  {"ToNum", "1"},
                                                                  {"MinMark", "2"},
                                                                  {"AvgMark", "5"}}) +
                                                          QStringLiteral("</Stat>")));
    server.setReply(QStringLiteral("QueryQuality"), GbkXml(QStringLiteral("<Stat>") +
                                                           rowXml({{"UserId", "t01"},
                                                                   {"UserName", "张老师"},
                                                                   {"MinMark", "1"},
                                                                   {"AvgMark", "4"},
                                                                   {"StddevMark", "0.5"}}) +
                                                           QStringLiteral("</Stat>")));
    auto w = openWindow();
    EXPECT_TRUE(messages.shown.isEmpty());
    // Question, TotalCount, FinishCount, DoingCount, MaxScore, MinScore, AvgScore.
    const QModelIndex first = w->DBGrid2->model()->index(0, 0);
    EXPECT_EQ(w->DBGrid2->model()->data(first).toString(), QStringLiteral("基础知识"));
    EXPECT_EQ(w->StaticMeSubject->cellText(0, 2), QString());
    EXPECT_EQ(w->StaticMeSubject->cellText(0, 4), QString());
    EXPECT_TRUE(w->StaticMeSubject->table().value(0, QStringLiteral("MaxScore")).isNull());
    EXPECT_TRUE(w->StaticMeSubject->table().value(0, QStringLiteral("FinishCount")).isNull());
    EXPECT_EQ(w->StaticMeSubject->cellText(0, 5), QStringLiteral("2"));
    EXPECT_EQ(w->QueryQuality->cellText(0, 2), QString());
    // An empty value is a bar of nothing.
    EXPECT_EQ(values(*w->DBChart1->series()->barSets()[1]), QList<qreal>{0});
    EXPECT_EQ(values(*w->DBChart3->series()->barSets()[0]), QList<qreal>{0});
}

// The name is 24 bytes. The workload table's teacher field holds 100 bytes and keeps all of it.
// The quality table's holds 20 and keeps ten characters. Each chart shows what its table stored.
TEST_F(StaticUserTest, ALongChineseNameShowsInFullOnTheWorkloadTabAndCutOnTheQualityTab) {
    const QString name = QStringLiteral("一二三四五六七八九十甲乙"); // 24 GBK bytes
    ASSERT_EQ(gbk::byteCount(name), 24);
    server.setReply(QStringLiteral("QueryStatUserCount"),
                    replyOf(QStringLiteral("QueryStatUserCount"), 1, 1, {0, "UserName", name}));
    server.setReply(QStringLiteral("QueryQuality"),
                    replyOf(QStringLiteral("QueryQuality"), 1, 1, {0, "UserName", name}));
    auto w = openWindow();
    EXPECT_EQ(w->QueryStatUserCount->cellText(0, 0), name);
    EXPECT_EQ(w->QueryQuality->cellText(0, 1), QStringLiteral("一二三四五六七八九十"));
    EXPECT_EQ(categories(*w->DBChart2), QStringList{name});
    EXPECT_EQ(categories(*w->DBChart3), QStringList{QStringLiteral("一二三四五六七八九十")});
}

TEST_F(StaticUserTest, NumbersReadWithAPointAndShowInTheGeneralFormatInAnyLocale) {
    const QLocale previous;
    // French also uses a comma as its decimal point. The default is restored right after the fill,
    // before any check can stop the test.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    server.setReply(QStringLiteral("StatSubject"),
                    GbkXml(QStringLiteral("<Stat>") +
                           rowXml({{"QuestionName", "作文"},
                                   {"TotalNum", " 42 "},
                                   {"CompNum", "+7"},
                                   {"ToNum", "0"},
                                   {"MaxMark", "8"},
                                   {"MinMark", "7.50"},
                                   {"AvgMark", "6.666666666666667"}}) +
                           QStringLiteral("</Stat>")));
    // The own-work count is text: whatever the server writes is shown.
    server.setReply(QStringLiteral("StaticUser"),
                    replyOf(QStringLiteral("StaticUser"), 1, 1, {0, "StudentCount", "约30份"}));
    auto w = openWindow();
    QLocale::setDefault(previous);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    QStringList shown;
    for (int c = 1; c < 7; ++c)
        shown << w->StaticMeSubject->cellText(0, c);
    // " 42 " is read with its spaces trimmed, and "+7" shows as 7.
    EXPECT_EQ(shown, (QStringList{"42", "7", "0", "8", "7.5", "6.66666666666667"}));
    // ViewCount is a string field, so "约30份" is stored and shown unchanged.
    EXPECT_EQ(w->StaticMe->cellText(0, 2), QStringLiteral("约30份"));
    // Numbers lean right, text left.
    const QAbstractItemModel* model = w->DBGrid2->model();
    EXPECT_TRUE(model->data(model->index(0, 4), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model->data(model->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
}

// Each case names a chart member, its title, its bar sets with their colours and the bar values of
// each set.
struct ChartCase {
    TStatChart* TFrmStaticUser::*chart;
    QString title;
    QStringList sets;
    QList<QColor> colors;
    QList<QList<qreal>> values; // per set, per row of generation 2 with 3 records
};

TEST_F(StaticUserTest, ChartsAreRebuiltFromTheirTablesAfterEachFill) {
    auto w = openWindow();
    scriptAll(2, 3);
    w->close();
    w->show();

    const QColor green(0, 128, 0);
    // Every numeric element of generation 2 is 20 + record. Each set of the three rows therefore
    // has the bars 20, 21 and 22.
    const QList<qreal> row = {20, 21, 22};
    const ChartCase cases[] = {
        {&TFrmStaticUser::DBChart1,
         QStringLiteral("评卷全局统计"),
         {"总份数", "已完成", "正批阅"},
         {Qt::red, green, Qt::yellow},
         {row, row, row}},
        {&TFrmStaticUser::DBChart2, QStringLiteral("工作量统计"), {"工作量统计"}, {Qt::red}, {row}},
        {&TFrmStaticUser::DBChart3,
         QStringLiteral("工作量统计"),
         {"最高分", "最低分", "平均分", "均方差"},
         {Qt::red, green, Qt::yellow, Qt::blue},
         {row, row, row, row}},
    };
    for (const ChartCase& c : cases) {
        const TStatChart& chart = *(w.get()->*c.chart);
        SCOPED_TRACE(c.sets.join(',').toStdString());
        EXPECT_EQ(chart.chart()->title(), c.title);
        EXPECT_EQ(chart.height(), 138);
        // Every bar carries its value.
        EXPECT_EQ(chart.valueMarks().size(), c.sets.size() * 3);
        const QList<QBarSet*> sets = chart.series()->barSets();
        ASSERT_EQ(sets.size(), c.sets.size());
        for (int s = 0; s < sets.size(); ++s) {
            EXPECT_EQ(sets[s]->label(), c.sets[s]);
            EXPECT_EQ(sets[s]->color(), c.colors[s]);
            EXPECT_EQ(values(*sets[s]), c.values[s]);
        }
        EXPECT_EQ(chart.categoryAxis()->count(), 3);
    }
    EXPECT_EQ(categories(*w->DBChart1), expectedFirstColumn(1, 2, 3));
}

// Two rows with the same name, one empty name and one missing name each keep their own bar group.
// The values 3, 5, 1 and 2 stay in reply order.
TEST_F(StaticUserTest, MarkersOfOneNameKeepABarGroupEach) {
    const QString rows =
        rowXml({{"UserName", "张老师"}, {"StudentCount", "3"}, {"DoingCount", "0"}}) +
        rowXml({{"UserName", "张老师"}, {"StudentCount", "5"}, {"DoingCount", "1"}}) +
        rowXml({{"UserName", ""}, {"StudentCount", "1"}, {"DoingCount", "0"}}) +
        rowXml({{"StudentCount", "2"}, {"DoingCount", "0"}});
    server.setReply(QStringLiteral("QueryStatUserCount"),
                    GbkXml(QStringLiteral("<Stat>") + rows + QStringLiteral("</Stat>")));
    auto w = openWindow();
    EXPECT_EQ(categories(*w->DBChart2), (QStringList{"张老师", "张老师", "", ""}));
    EXPECT_EQ(values(*w->DBChart2->series()->barSets()[0]), (QList<qreal>{3, 5, 1, 2}));
}

// The bars Qt Charts laid out for a set, in scene coordinates, left to right:
// its rectangles inside the plot area (a bar of 0 is one without height, and
// Qt hides it).
QList<QRectF> barsOf(const TStatChart& chart, const QColor& color) {
    // Only rectangle items of the set's colour that lie inside the plot area count. The area is
    // widened by 1 pixel so a bar of height 0 on its edge is not lost.
    const QRectF plot = chart.chart()->mapRectToScene(chart.chart()->plotArea());
    QList<QRectF> bars;
    for (QGraphicsItem* item : chart.scene()->items()) {
        const auto* bar = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (!bar || bar->brush().color() != color)
            continue;
        const QRectF r = bar->mapRectToScene(bar->rect());
        // (QRectF::contains takes no rectangle without height.)
        const QRectF area = plot.adjusted(-1, -1, 1, 1);
        if (r.left() >= area.left() && r.right() <= area.right() && r.top() >= area.top() &&
            r.bottom() <= area.bottom())
            bars.append(r);
    }
    // Sorting by left edge puts the bars in row order.
    std::sort(bars.begin(), bars.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    return bars;
}

// Qt Charts draws no value label on a bar of 0: the window marks such bars
// itself, on top of the bar's base, and an empty value has no mark.
TEST_F(StaticUserTest, BarsOfZeroCarryTheirValueAndEmptyValuesNone) {
    // 李老师 has a workload of 0 and must get a mark. 王老师's empty value must get none. In the
    // StatSubject row, the finished and in-progress counts of 0 give the green and yellow sets one
    // mark each.
    server.setReply(
        QStringLiteral("QueryStatUserCount"),
        GbkXml(QStringLiteral("<Stat>") +
               rowXml({{"UserName", "张老师"}, {"StudentCount", "3"}, {"DoingCount", "0"}}) +
               rowXml({{"UserName", "李老师"}, {"StudentCount", "0"}, {"DoingCount", "0"}}) +
               rowXml({{"UserName", "王老师"}, {"StudentCount", ""}, {"DoingCount", "0"}}) +
               QStringLiteral("</Stat>")));
    server.setReply(QStringLiteral("StatSubject"), GbkXml(QStringLiteral("<Stat>") +
                                                          rowXml({{"QuestionName", "基础知识"},
                                                                  {"TotalNum", "12"},
                                                                  {"CompNum", "0"},
                                                                  {"ToNum", "0"}}) +
                                                          QStringLiteral("</Stat>")));
    auto w = openWindow();
    // At the window's size the charts have room to lay out their bars.
    w->resize(547, 406);

    struct Case {
        int tab;
        TStatChart* chart;
        QList<QColor> colors; // of the sets whose bar of row `row` is 0
        int row;
    };
    // Each case names the tab to show, its chart, the colours of the sets with a 0 bar, and the
    // row of that bar. For example, row 1 of the workload chart is 李老师.
    const Case cases[] = {
        {2, w->DBChart2, {Qt::red}, 1},
        {1, w->DBChart1, {QColor(0, 128, 0), Qt::yellow}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        w->RzPageControl1->setCurrentIndex(c.tab);
        // Processing events after switching tabs lets the chart lay out before its geometry is
        // read.
        QCoreApplication::processEvents();
        const QList<QGraphicsSimpleTextItem*> marks = c.chart->zeroMarks();
        ASSERT_EQ(marks.size(), c.colors.size());
        for (int m = 0; m < marks.size(); ++m) {
            const QList<QRectF> bars = barsOf(*c.chart, c.colors[m]);
            ASSERT_GT(bars.size(), c.row);
            const QRectF bar = bars[c.row];
            EXPECT_EQ(bar.height(), 0);
            const QRectF mark = marks[m]->sceneBoundingRect();
            EXPECT_EQ(marks[m]->text(), QStringLiteral("0"));
            EXPECT_TRUE(marks[m]->isVisible());
            // The mark must be centred on the bar within 1 pixel, and its bottom must sit at most
            // 6 pixels above the bar's base.
            EXPECT_NEAR(mark.center().x(), bar.center().x(), 1.0);
            EXPECT_LE(mark.bottom(), bar.bottom());
            EXPECT_GE(mark.bottom(), bar.bottom() - 6);
        }
    }

    // Filled again without a 0, the marks go.
    scriptAll(1, 2);
    w->close();
    w->show();
    EXPECT_TRUE(w->DBChart1->zeroMarks().isEmpty());
    EXPECT_TRUE(w->DBChart2->zeroMarks().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The texts a chart shows in its scene (titles, axis labels, value marks).
QStringList shownTexts(const TStatChart& chart) {
    QStringList texts;
    // Hidden items are skipped, so only what a user can read counts.
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (!item->isVisible())
            continue;
        if (const auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
            texts << simple->text();
        else if (const auto* rich = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            texts << rich->toPlainText();
    }
    return texts;
}

// Every bar's value mark is written in the general number format, as the
// grid above writes it: a group of 1,234 papers is "1234", not "1.23e+03".
TEST(StatChart, ValueMarksAreInTheGeneralNumberFormat) {
    const struct {
        double value;
        const char* mark;
    } cases[] = {{1234, "1234"},     {2.5, "2.5"},
                 {100000, "100000"}, {6.666666666666667, "6.66666666666667"},
                 {0.5, "0.5"},       {98765.25, "98765.25"}};
    // Each case gives the bar value and the mark it must show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        // One QueryQuality row sets the highest score, the first and red set, to the case's value.
        TStatTable table = QueryQualityTable();
        TStatRow row;
        row.Values = {QStringLiteral("t01"), QStringLiteral("张老师"), c.value, 1.0, 1.0, 1.0};
        table.Rows.append(row);
        TStatChart chart(QueryQualityChart(), QFont());
        // Being resized and shown gives the chart a layout, so its marks and bars have scene
        // positions.
        chart.resize(500, TStatChart::kHeight);
        chart.show();
        chart.rebuild(table);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownTexts(chart).contains(QString::fromLatin1(c.mark)))
            << shownTexts(chart).join(QLatin1Char('|')).toStdString();
        // Centred just above its bar, the first (red) one.
        const QList<QRectF> bars = barsOf(chart, Qt::red);
        ASSERT_EQ(bars.size(), 1);
        const QList<QGraphicsSimpleTextItem*> marks = chart.valueMarks();
        ASSERT_FALSE(marks.isEmpty());
        const QRectF mark = marks.first()->sceneBoundingRect();
        EXPECT_EQ(marks.first()->text(), QString::fromLatin1(c.mark));
        EXPECT_NEAR(mark.center().x(), bars.first().center().x(), 1.0);
        EXPECT_LE(mark.bottom(), bars.first().top());
        EXPECT_GE(mark.bottom(), bars.first().top() - 6);
    }
}

// The value axis leaves room above the highest bar for its value: a bar that
// reaches past three quarters of the plot has its label drawn over its top.
TEST(StatChart, TheHighestBarLeavesRoomForItsValueAbove) {
    // For each highest bar value the axis must start at 0 and use at most five ticks. Its maximum
    // must be at least four thirds of the value; for example, 99 needs a maximum of at least 132.
    for (double high : {0.5, 1.0, 1.87, 5.1, 7.0, 8.0, 10.0, 12.0, 42.0, 99.0, 100.0, 1234.0}) {
        SCOPED_TRACE(high);
        TStatTable table = QueryQualityTable();
        TStatRow row;
        row.Values = {QStringLiteral("t01"), QStringLiteral("张老师"), high, 0.0, high / 2, 0.1};
        table.Rows.append(row);
        TStatChart chart(QueryQualityChart(), QFont());
        chart.rebuild(table);
        EXPECT_GE(chart.valueAxis()->max() * 0.75, high);
        EXPECT_EQ(chart.valueAxis()->min(), 0);
        EXPECT_LE(chart.valueAxis()->tickCount(), 5);
    }
}

// Each case names a grid member, its tab caption and the header titles and widths of its columns.
struct ColumnCase {
    QTableView* TFrmStaticUser::*grid;
    QString caption;
    QStringList titles;
    QList<int> widths;
};

TEST_F(StaticUserTest, LayoutOfTheToolWindowItsTabsAndGrids) {
    // The window is checked before showing: a tool window without a minimize button, not modal,
    // 547 x 406, centred on the primary screen within 2 pixels, in 9-point 宋体.
    auto w = std::make_unique<TFrmStaticUser>(state);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("用户统计"));
    EXPECT_EQ(w->size(), QSize(547, 406));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_EQ(w->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(w->font().pointSize(), 9);
    EXPECT_EQ(w->RzPageControl1->currentIndex(), 0);

    const ColumnCase cases[] = {
        {&TFrmStaticUser::DBGrid1, "个人统计", {"教师", "权限", "评阅数量"}, {200, 250, 60}},
        {&TFrmStaticUser::DBGrid2,
         "全局统计",
         {"题组", "总份数", "已完成", "正批阅", "最大分", "最小分", "平均分"},
         {200, 50, 50, 50, 50, 50, 50}},
        {&TFrmStaticUser::DBGrid3,
         "本题工作量统计",
         {"教师", "批阅总数", "正批阅"},
         {280, 115, 115}},
        {&TFrmStaticUser::DBGrid4,
         "本题评卷质量",
         {"教师代码", "教师", "最大分", "最小分", "平均分", "均方差"},
         {100, 150, 60, 60, 60, 60}},
    };
    // Tab i holds grid i, and every column header is centred.
    for (int tab = 0; tab < 4; ++tab) {
        const ColumnCase& c = cases[tab];
        const QTableView& grid = *(w.get()->*c.grid);
        EXPECT_EQ(w->RzPageControl1->tabText(tab), c.caption);
        EXPECT_TRUE(w->RzPageControl1->widget(tab)->isAncestorOf(&grid));
        EXPECT_EQ(grid.font().family(), QStringLiteral("宋体"));
        EXPECT_EQ(grid.horizontalHeader()->font().family(), QStringLiteral("宋体"));
        QStringList titles;
        QList<int> widths;
        for (int col = 0; col < grid.model()->columnCount(); ++col) {
            titles << grid.model()->headerData(col, Qt::Horizontal).toString();
            widths << grid.horizontalHeader()->sectionSize(col);
            EXPECT_EQ(grid.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                      int(Qt::AlignCenter));
        }
        EXPECT_EQ(titles, c.titles) << c.caption.toStdString();
        EXPECT_EQ(widths, c.widths) << c.caption.toStdString();
    }

    // The charts sit at the bottom of tabs 2 to 4, under their grids.
    w->show();
    for (TStatChart* chart : {w->DBChart1, w->DBChart2, w->DBChart3}) {
        // Each chart's parent is its tab page, and the chart's bottom edge must meet the page's.
        QWidget* sheet = chart->parentWidget();
        w->RzPageControl1->setCurrentWidget(sheet);
        QCoreApplication::processEvents();
        EXPECT_EQ(chart->geometry().bottom(), sheet->rect().bottom());
        EXPECT_EQ(chart->height(), 138);
    }
    EXPECT_EQ(w->RzPageControl1->tabBar()->tabRect(0).height(), 18);
    // Colour value 16767935 (red 191, green 219, blue 255) on every tab and
    // every page, as drawn.
    const QColor page(191, 219, 255);
    // The tab bar is grabbed as drawn. Each tab is sampled 4 pixels in from its left edge at its
    // vertical centre.
    const QImage tabs = w->RzPageControl1->tabBar()->grab().toImage();
    for (int tab = 0; tab < 4; ++tab) {
        const QRect r = w->RzPageControl1->tabBar()->tabRect(tab);
        EXPECT_EQ(tabs.pixelColor(r.left() + 4, r.center().y()), page) << "tab " << tab;
        QWidget* sheet = w->RzPageControl1->widget(tab);
        EXPECT_EQ(sheet->palette().color(sheet->backgroundRole()), page) << "page " << tab;
        EXPECT_TRUE(sheet->autoFillBackground());
    }

    // The chart loop left tab 3 current, so the test moves to tab 0 and then chooses tab 2.
    w->RzPageControl1->setCurrentIndex(0);
    // The tab a user chose stays when the window is shown again.
    w->RzPageControl1->setCurrentIndex(2);
    w->close();
    w->show();
    EXPECT_EQ(w->RzPageControl1->currentIndex(), 2);
}

TEST_F(StaticUserTest, EveryControlHasAnAccessibleName) {
    auto w = std::make_unique<TFrmStaticUser>(state);
    w->show();
    // Grids and charts are named by their tab.
    EXPECT_EQ(w->DBGrid1->accessibleName(), QStringLiteral("个人统计"));
    EXPECT_EQ(w->DBGrid4->accessibleName(), QStringLiteral("本题评卷质量"));
    EXPECT_EQ(w->DBChart1->accessibleName(), QStringLiteral("全局统计图表"));
    // UnnamedControls must find no control left without an accessible name.
    EXPECT_EQ(UnnamedControls(*w), QStringList());
}

TEST_F(StaticUserTest, TheWaitCursorShowsWhileTheRequestsRun) {
    // Each reply is held back 150 ms, so the requests last long enough for the cursor to be
    // sampled. The wait cursor must be the only one seen, and none may remain afterwards.
    server.setDelayMs(150);
    std::unique_ptr<TFrmStaticUser> w;
    EXPECT_EQ(CursorSeenDuring([&] { w = openWindow(); }, 60),
              QList<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A form that records what its key preview sees.
class PreviewProbe : public TFrmNormalManage {
public:
    // The edit is a child of the form, so its keys pass the form's preview first.
    PreviewProbe() : edit(new QLineEdit(this)) {}
    QLineEdit* edit;
    QList<int> previewed;

protected:
    // Each key the form previews is recorded in order.
    void FormKeyDown(QKeyEvent* event) override { previewed << event->key(); }
};

// "A" goes to the edit, which types "a". F9 goes to the edit, which ignores it, and travels on to
// the form. "B" goes to the form itself. The preview must see exactly these three keys, F9 only
// once.
TEST(NormalManage, TheFormSeesEveryKeyOnceBeforeItsControlAndTheControlStillGetsIt) {
    PreviewProbe form;
    form.show();
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_EQ(form.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(form.font().pointSize(), 9);
    QTest::keyClick(form.edit, Qt::Key_A);
    // F9 means nothing to the edit and travels on to the form: still one preview.
    QTest::keyClick(form.edit, Qt::Key_F9);
    QTest::keyClick(&form, Qt::Key_B);
    EXPECT_EQ(form.previewed, (QList<int>{Qt::Key_A, Qt::Key_F9, Qt::Key_B}));
    EXPECT_EQ(form.edit->text(), QStringLiteral("a"));
}

} // namespace
