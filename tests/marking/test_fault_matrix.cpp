// Every command of the marking system (its statistics window's included)
// and of the review system against the demo server answering it with each
// fault: an error status, malformed XML, an empty body, half the
// body, a connection closed after the headers, and a reply slower than the
// client waits. For each: no crash, no wait past the client's time-out, the
// message the program gives, and the open paper with its marks kept where a
// later command fails.
//
// The windows are driven through their commands and controls found by
// object name. The slow replies run against a client with a short time-out
// (the point is the same); one case proves the real 30 s limit.

#include "AppPaths.h"
#include "HttpGet.h"
#include "ImageView.h"
#include "InProcessDemo.h"
#include "IniFile.h"
#include "RecordingMessages.h"
#include "ScoreGrid.h"
#include "TagFormat.h"
#include "UntChangePassword.h"
#include "UntLogin.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "UntStaticUser.h"
#include "UntViewTeach.h"
#include "XmlReply.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kShortTimeoutMs = 1500;
constexpr int kSlowReplyMs = 3000;
// A command makes a few requests, each bounded by the time-out; nothing may
// wait for the slow reply itself.
constexpr int kCommandLimitMs = 2 * kShortTimeoutMs + 1500;

// The faults, and "Slow": a reply later than the client waits.
enum class Kind { Status500, Malformed, Empty, Truncated, Close, Slow };

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Status500:
        return "Status500";
    case Kind::Malformed:
        return "MalformedXml";
    case Kind::Empty:
        return "EmptyBody";
    case Kind::Truncated:
        return "TruncatedBody";
    case Kind::Close:
        return "ClosedConnection";
    case Kind::Slow:
        return "SlowReply";
    }
    return "";
}

Fault ServerFault(Kind kind) {
    switch (kind) {
    case Kind::Status500:
        return Fault::Status500;
    case Kind::Malformed:
        return Fault::Malformed;
    case Kind::Empty:
        return Fault::Empty;
    case Kind::Truncated:
        return Fault::Truncated;
    case Kind::Close:
        return Fault::Close;
    case Kind::Slow:
        break;
    }
    return Fault::None;
}

// The reply of the command did not arrive at all (as opposed to arriving
// with a success status and a body that is of no use).
bool NoSuccessStatus(Kind kind) {
    return kind == Kind::Status500 || kind == Kind::Close || kind == Kind::Slow;
}

struct Cell {
    QString command;
    Kind kind;
};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.command.toStdString() << "/" << KindName(c.kind);
}

const QString kFailedPictures = QStringLiteral("试卷图片下载失败:");
const QString kSaveFailed = QStringLiteral("交卷出错");
const QString kResetFailed = QStringLiteral("清除可以回评的缓冲记录失败!");
const QString kInfoBoxFailed = QStringLiteral("考生信息区位置获取失败，不能显示全卷!!");
const QString kPasswordFailed = QStringLiteral("密码修改失败!!");

// A signed-in marker of 基础知识 turn 1 (page 1 cut automatically) against
// an in-process demo server.
class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    explicit FaultMatrix(int timeoutMs = kShortTimeoutMs) : http(timeoutMs) {}

    void SetUp() override {
        ASSERT_TRUE(appDir.isValid());
        ASSERT_TRUE(demo.started()) << demo.error().toStdString();
        SetAppDir(appDir.path());
        SetUserConfigDir(appDir.filePath(QStringLiteral("user")));
        IniFile(ConfigIniPath())
            .writeString(QStringLiteral("ViewPaper"), QStringLiteral("PermissionId"),
                         QStringLiteral("010101"));
        IniFile(ConfigIniPath())
            .writeString(QStringLiteral("ViewPaper"), QStringLiteral("Vidio"),
                         QStringLiteral("50"));
        state.ServerUrl = demo.serverUrl();
    }
    // The server goes last (members in reverse order): the client's kept-alive
    // connections close first, so stopping it need not wait for them.
    void TearDown() override {
        window.reset();
        SetAppDir(QString());
        SetUserConfigDir(QString());
    }

    void injectFault() {
        const Cell& cell = GetParam();
        if (cell.kind == Kind::Slow)
            demo.server().setDelayMs(cell.command, kSlowReplyMs);
        else
            demo.server().setFault(cell.command, ServerFault(cell.kind));
    }
    void clearFault() {
        demo.server().setFault(GetParam().command, Fault::None);
        demo.server().setDelayMs(GetParam().command, 0);
    }

    void signIn() { ASSERT_TRUE(state.ValidateUser(QStringLiteral("t01"), QStringLiteral("1"))); }
    void openWindow() {
        window = std::make_unique<TFrmMainWindow>(state);
        window->resize(1000, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QAction* command(const char* name) const {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Runs a command and returns how long it took.
    qint64 run(const char* name) {
        QElapsedTimer timer;
        timer.start();
        command(name)->trigger();
        return timer.elapsed();
    }
    imaging::ImageView& view() const {
        return *window->findChild<imaging::ImageView*>(QStringLiteral("ViewImageEnVect"));
    }
    QList<QLineEdit*> scoreEdits() const {
        QList<QLineEdit*> edits;
        for (int i = 0;; ++i) {
            auto* edit = window->findChild<QLineEdit*>(QStringLiteral("ScoreEdit%1").arg(i));
            if (!edit)
                return edits;
            edits.append(edit);
        }
    }
    bool paperOpen() const { return command("ActSavePaper")->isEnabled(); }

    // A paper on screen with every sub-question scored 1 and a cross.
    void openMarkedPaper() {
        command("ActLoadPaper")->trigger();
        ASSERT_TRUE(paperOpen()) << messages.shown.join(QLatin1Char('|')).toStdString();
        // Keys go where the focus is, as the marker's do.
        for (QLineEdit* edit : scoreEdits()) {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("1"));
        }
        command("ActSymbolX")->trigger();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier,
                          view().imageToView(QPointF(300, 200)));
        ASSERT_TRUE(view().layer().count() > int(scoreEdits().size()));
    }
    // What is on the paper: its marks (as the tag writes them) and the
    // texts of the score edits.
    QString paperState() const {
        QStringList texts;
        for (const QLineEdit* edit : scoreEdits())
            texts << edit->text();
        return paper::BuildTag(view().layer(), state.SubQuestions) + QLatin1Char('/') +
               texts.join(QLatin1Char(','));
    }
    QString shown() const { return messages.shown.join(QLatin1Char('|')); }

    QTemporaryDir appDir;
    InProcessDemo demo{4};
    RecordingMessages messages;
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
    std::unique_ptr<TFrmMainWindow> window;
};

TEST_P(FaultMatrix, NoCrashNoLongWaitTheMessageAndThePaperKept) {
    const Cell& cell = GetParam();
    const QString& c = cell.command;

    if (c == QLatin1String("ValidateUser")) {
        // The sign-in window: no system opens, the window stays usable.
        TFrmLogin login(state);
        int opened = 0;
        login.setSystemOpener(
            [&](TFrmLogin::System, TPublicFuctionObject&, QWidget*) { ++opened; });
        login.findChild<QLineEdit*>(QStringLiteral("ServerIP"))->setText(demo.address());
        login.findChild<QLineEdit*>(QStringLiteral("edtUserName"))->setText(QStringLiteral("t01"));
        login.findChild<QLineEdit*>(QStringLiteral("edtPassWord"))->setText(QStringLiteral("1"));
        injectFault();
        QElapsedTimer timer;
        timer.start();
        login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(state.Validated);
        // No reply was read, so there is no reason to show.
        EXPECT_EQ(shown(), QString());
        clearFault();
        login.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
        EXPECT_EQ(opened, 1);
        return;
    }

    signIn();
    if (c == QLatin1String("GetParam")) {
        // The first show fetches the parameters; without them the window
        // has no score edits and says nothing.
        injectFault();
        QElapsedTimer timer;
        timer.start();
        openWindow();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_TRUE(scoreEdits().isEmpty());
        EXPECT_EQ(shown(), QString());
        return;
    }

    openWindow();
    ASSERT_FALSE(scoreEdits().isEmpty());

    if (c == QLatin1String("GetQuestion")) {
        injectFault();
        EXPECT_LT(run("ActLoadPaper"), kCommandLimitMs);
        EXPECT_FALSE(paperOpen());
        EXPECT_TRUE(command("ActLoadPaper")->isEnabled());
        EXPECT_EQ(shown(), QString());
        clearFault();
        command("ActLoadPaper")->trigger(); // and the next try works
        EXPECT_TRUE(paperOpen());
    } else if (c == QLatin1String("GetImageFile")) {
        // The paper opens with a white area where the picture failed, and
        // the failure is named.
        injectFault();
        EXPECT_LT(run("ActLoadPaper"), kCommandLimitMs);
        EXPECT_TRUE(paperOpen());
        EXPECT_GT(view().imageHeight(), 0);
        // Half a JPEG with a success status is a failed picture too: the
        // marker never scores an answer that did not arrive whole.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].startsWith(kFailedPictures)) << shown().toStdString();
    } else if (c == QLatin1String("SaveSymbol")) {
        openMarkedPaper();
        const QString before = paperState();
        injectFault();
        EXPECT_LT(run("ActSavePaper"), kCommandLimitMs);
        if (NoSuccessStatus(cell.kind)) {
            // Not taken: the paper and its marks stay for another try.
            EXPECT_EQ(shown(), kSaveFailed);
            EXPECT_TRUE(paperOpen());
            EXPECT_FALSE(command("ActLoadPaper")->isEnabled());
            EXPECT_EQ(paperState(), before);
            clearFault();
            command("ActSavePaper")->trigger();
            EXPECT_FALSE(paperOpen()) << shown().toStdString();
        } else {
            // A success status means the server took the paper; the body of
            // this reply is not read.
            EXPECT_EQ(shown(), QString());
            EXPECT_FALSE(paperOpen());
        }
    } else if (c == QLatin1String("CallBack")) {
        openMarkedPaper();
        const QString before = paperState();
        injectFault();
        EXPECT_LT(run("ActCallBack"), kCommandLimitMs);
        EXPECT_EQ(shown(), QString());
        EXPECT_TRUE(paperOpen());
        EXPECT_EQ(paperState(), before);
    } else if (c == QLatin1String("SavePersonConfig")) {
        // The settings dialog's confirm button, with one common score
        // toggled; the local copy follows only when the server took it.
        const int i = state.FindPermission();
        ASSERT_GE(i, 0);
        const QString before = state.Permissions[i].MarkConfig;
        injectFault();
        QElapsedTimer timer;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* grid = dialog->findChild<ScoreGrid*>(QStringLiteral("Grid"));
            ASSERT_NE(grid, nullptr);
            for (int y = 0; y < grid->height(); ++y) {
                int col = -1;
                int row = -1;
                if (grid->cellAt(QPoint(y, y), &col, &row) && col == 0 && row == 0) {
                    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(y, y));
                    break;
                }
            }
            timer.start();
            dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        });
        command("ActViewPaperConfig")->trigger();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_EQ(shown(), QString());
        if (NoSuccessStatus(cell.kind))
            EXPECT_EQ(state.Permissions[i].MarkConfig, before);
        else
            EXPECT_NE(state.Permissions[i].MarkConfig, before);
    } else if (c == QLatin1String("ResetBufferByUser")) {
        // Closing the window clears the call-back buffer, or says it could not.
        openMarkedPaper();
        injectFault();
        QElapsedTimer timer;
        timer.start();
        window.reset();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_EQ(shown(), kResetFailed);
    } else if (c == QLatin1String("GetInfoParam")) {
        // "全卷显示" without the paper's information box would show the
        // student's name: the viewer says so and closes by itself.
        openMarkedPaper();
        const QString before = paperState();
        injectFault();
        // Should a viewer stay up after all, it is closed rather than hang.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(kCommandLimitMs + 5000);
        EXPECT_LT(run("ActViewOri"), kCommandLimitMs);
        EXPECT_EQ(shown(), kInfoBoxFailed);
        EXPECT_TRUE(paperOpen());
        EXPECT_EQ(paperState(), before);
    } else if (c == QLatin1String("ChangePassword")) {
        // The password dialog says the change failed; the client keeps the
        // password the server still knows, and the paper stays as it was.
        openMarkedPaper();
        const QString before = paperState();
        run("ActChangePassword");
        auto* dialog = window->findChild<TFrmChangePassword*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("OneNewPassWord"))->setText("new");
        dialog->findChild<QLineEdit*>(QStringLiteral("TwoNewPassWord"))->setText("new");
        injectFault();
        QElapsedTimer timer;
        timer.start();
        dialog->findChild<QPushButton*>(QStringLiteral("BtnSave"))->click();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_EQ(shown(), kPasswordFailed);
        EXPECT_EQ(state.Password, QStringLiteral("1"));
        EXPECT_TRUE(paperOpen());
        EXPECT_EQ(paperState(), before);
    } else if (c == QLatin1String("StaticUser") || c == QLatin1String("StatSubject") ||
               c == QLatin1String("QueryStatUserCount") || c == QLatin1String("QueryQuality")) {
        // The statistics window: the failing request is told once, with
        // why, and the paper on screen carries on as it was.
        openMarkedPaper();
        const QString before = paperState();
        injectFault();
        EXPECT_LT(run("ActStaticUser"), kCommandLimitMs);
        ASSERT_EQ(messages.shown.size(), 1) << shown().toStdString();
        EXPECT_FALSE(messages.shown[0].isEmpty());
        EXPECT_TRUE(paperOpen());
        EXPECT_EQ(paperState(), before);
        // Shown again once the server answers, it fills without a word.
        clearFault();
        messages.shown.clear();
        window->findChild<TFrmStaticUser*>()->close();
        run("ActStaticUser");
        EXPECT_EQ(shown(), QString());
    } else {
        FAIL() << "no scenario for " << c.toStdString();
    }
}

QList<Cell> CellsOf(std::initializer_list<const char*> commands) {
    QList<Cell> cells;
    for (const char* command : commands)
        for (Kind kind : {Kind::Status500, Kind::Malformed, Kind::Empty, Kind::Truncated,
                          Kind::Close, Kind::Slow})
            cells.append(Cell{QString::fromLatin1(command), kind});
    return cells;
}

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
    return info.param.command.toStdString() + "_" + KindName(info.param.kind);
}

// The marking window's commands, its statistics window's among them.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, FaultMatrix,
    ::testing::ValuesIn(CellsOf({"ValidateUser", "GetParam", "GetQuestion", "GetImageFile",
                                 "SaveSymbol", "CallBack", "SavePersonConfig", "ResetBufferByUser",
                                 "GetInfoParam", "ChangePassword", "StaticUser", "StatSubject",
                                 "QueryStatUserCount", "QueryQuality"})),
    CellName);

// The real client waits 30 s for a reply and no longer: a paper request
// answered after 35 s fails at 30 s, and the window is usable again.
class RealTimeOut : public FaultMatrix {
protected:
    RealTimeOut() : FaultMatrix(30000) {}
};

TEST_F(RealTimeOut, AReplyAfter35SecondsFailsAt30) {
    signIn();
    openWindow();
    demo.server().setDelayMs(QStringLiteral("GetQuestion"), 35000);
    const qint64 elapsed = run("ActLoadPaper");
    EXPECT_GE(elapsed, 29000);
    EXPECT_LT(elapsed, 32000);
    EXPECT_FALSE(paperOpen());
    EXPECT_TRUE(command("ActLoadPaper")->isEnabled());
    EXPECT_EQ(shown(), QString());
}

// The review window's requests, against a signed-in review teacher: each
// fails silently, the list it would fill keeps what it held, and the next
// try after the server recovers works.
class ReviewFaultMatrix : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        ASSERT_TRUE(state.ValidateUser(QStringLiteral("r01"), QStringLiteral("1")));
    }
    void TearDown() override {
        review.reset();
        FaultMatrix::TearDown();
    }
    void openReview() {
        review = std::make_unique<TFrmViewTech>(state);
        review->resize(1000, 800);
        review->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(review.get()));
    }
    // Picks the item of `list` at `index`, as the teacher's click does, and
    // returns how long it took.
    static qint64 pick(QComboBox* list, int index) {
        QElapsedTimer timer;
        timer.start();
        list->setCurrentIndex(index);
        emit list->activated(index);
        return timer.elapsed();
    }

    std::unique_ptr<TFrmViewTech> review;
};

TEST_P(ReviewFaultMatrix, SilentTheListsKeptAndTheNextTryWorks) {
    const QString& c = GetParam().command;
    if (c == QLatin1String("QuerySubject")) {
        injectFault();
        QElapsedTimer timer;
        timer.start();
        openReview();
        EXPECT_LT(timer.elapsed(), kCommandLimitMs);
        EXPECT_EQ(review->ComboBoxSubject->count(), 0);
        EXPECT_EQ(shown(), QString());
        return;
    }
    openReview();
    ASSERT_GT(review->ComboBoxSubject->count(), 0);
    if (c == QLatin1String("QueryClass")) {
        injectFault();
        EXPECT_LT(pick(review->ComboBoxSubject, 0), kCommandLimitMs);
        EXPECT_EQ(review->ComboBoxClass->count(), 0);
        clearFault();
        pick(review->ComboBoxSubject, 0);
        EXPECT_GT(review->ComboBoxClass->count(), 0);
        EXPECT_EQ(shown(), QString());
        return;
    }
    pick(review->ComboBoxSubject, 0);
    ASSERT_GT(review->ComboBoxClass->count(), 0);
    if (c == QLatin1String("QueryQuestion")) {
        injectFault();
        EXPECT_LT(pick(review->ComboBoxClass, 0), kCommandLimitMs);
        EXPECT_EQ(review->ComboBoxQuestionId->count(), 0);
        clearFault();
        pick(review->ComboBoxClass, 0);
        EXPECT_GT(review->ComboBoxQuestionId->count(), 0);
        EXPECT_EQ(shown(), QString());
        return;
    }
    pick(review->ComboBoxClass, 0);
    ASSERT_GT(review->ComboBoxQuestionId->count(), 0);
    // GetCutParam and QueryStQuestion both go out when a question group is
    // chosen.
    injectFault();
    EXPECT_LT(pick(review->ComboBoxQuestionId, 0), kCommandLimitMs);
    if (c == QLatin1String("GetCutParam")) {
        EXPECT_TRUE(review->ReviewCuts.isEmpty());
        EXPECT_GT(review->ListView->topLevelItemCount(), 0); // the students still come
    } else {
        EXPECT_EQ(review->ListView->topLevelItemCount(), 0);
    }
    clearFault();
    pick(review->ComboBoxQuestionId, 0);
    EXPECT_FALSE(review->ReviewCuts.isEmpty());
    EXPECT_GT(review->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(shown(), QString());
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, ReviewFaultMatrix,
                         ::testing::ValuesIn(CellsOf({"QuerySubject", "QueryClass", "QueryQuestion",
                                                      "GetCutParam", "QueryStQuestion"})),
                         CellName);

} // namespace
