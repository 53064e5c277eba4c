// Every command of the marking system (its statistics window's included)
// and of the review system against the demo server answering it with each
// fault: an error status, malformed XML, an empty body, half the
// body, a connection closed after the headers, and a reply slower than the
// client waits. For each: no crash, no wait past the client's time-out, the
// message the program gives, and the open paper with its marks kept where a
// later command fails.
//
// The windows are driven through their commands and controls found by
// object name. One table says, for each command and group of faults, where
// the command is given from, how, what the user is told, what holds
// afterwards and what works once the server answers again; one test reads
// it for every fault. The slow replies run against a client with a short
// time-out (the point is the same); one case proves the real 30 s limit.

#include "DemoClient.h"
#include "ImageView.h"
#include "ScoreGrid.h"
#include "TagFormat.h"
#include "UntChangePassword.h"
#include "UntLogin.h"
#include "UntMainWindow.h"
#include "UntStaticUser.h"
#include "UntViewTeach.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kShortTimeoutMs = 1500;
constexpr int kSlowReplyMs = 3000;
// A command makes a few requests, each bounded by the time-out; nothing may
// wait for the slow reply itself.
constexpr int kCommandLimitMs = 2 * kShortTimeoutMs + 1500;

// The faults, and "Slow": a reply later than the client waits.
enum class Kind { Status500, Malformed, Empty, Truncated, Close, Slow };
constexpr Kind kEveryKind[] = {Kind::Status500, Kind::Malformed, Kind::Empty,
                               Kind::Truncated, Kind::Close,     Kind::Slow};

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

// Which of the faults a row of the table covers.
enum class Faults {
    Every,
    NoReply,     // no success status: an error status, a closed connection, a slow reply
    UselessBody, // a success status with a body of no use
};

bool Covers(Faults faults, Kind kind) {
    switch (faults) {
    case Faults::Every:
        return true;
    case Faults::NoReply:
        return NoSuccessStatus(kind);
    case Faults::UselessBody:
        return !NoSuccessStatus(kind);
    }
    return false;
}

// Where the command is given from: what is set up before the fault.
enum class Stage {
    SignInWindow,   // the sign-in window filled in for t01, nobody signed in
    MarkerSignedIn, // t01 signed in, no window open
    MarkingWindow,  // t01's marking window on 基础知识 turn 1
    MarkedPaper,    // ... with a paper open, every sub-question scored 1 and a cross
    PasswordDialog, // ... and the password dialog open with a new password typed twice
    ReviewSignedIn, // the review teacher r01 signed in, no window open
    ReviewWindow,   // r01's review window open, its subjects listed
    ReviewSubject,  // ... a subject picked, its classes listed
    ReviewClass,    // ... a class picked, its question groups listed
};

// What the user is told.
struct Message {
    enum Kind {
        Nothing,
        Exactly,    // this one message
        StartingSo, // one message that starts with `text`
        OneWithWhy, // one message, not empty
    } kind = Nothing;
    QString text;
};

const QString kFailedPictures = QStringLiteral("试卷图片下载失败:");
const QString kSaveFailed = QStringLiteral("交卷出错");
const QString kResetFailed = QStringLiteral("清除可以回评的缓冲记录失败!");
const QString kInfoBoxFailed = QStringLiteral("考生信息区位置获取失败，不能显示全卷!!");
const QString kPasswordFailed = QStringLiteral("密码修改失败!!");

// What holds after the command, each a check of its own.
enum Holds : unsigned {
    NoSystemOpened = 1u << 0,    // no window opened, the client not signed in
    NoScoreEdits = 1u << 1,      // the marking window built nothing of the parameters
    NoPaper = 1u << 2,           // no paper open, F5 can be given again
    PaperWithPicture = 1u << 3,  // a paper open with an answer image
    PaperKept = 1u << 4,         // the paper open as before, marks and scores alike
    LoadPaperDisabled = 1u << 5, // F5 waits for the open paper
    PaperTaken = 1u << 6,        // the server took the paper: none open
    MarkConfigKept = 1u << 7,    // the local common scores as before
    MarkConfigChanged = 1u << 8, // the local common scores as the dialog set them
    PasswordKept = 1u << 9,      // the password the server still knows
    // The review window's lists: the one the command would fill stays empty.
    NoSubjects = 1u << 10,
    NoClasses = 1u << 11,
    NoQuestionGroups = 1u << 12,
    NoCutsButStudents = 1u << 13, // no regions, but the students still come
    NoStudents = 1u << 14,
};

// What works once the server answers again, and what it then shows.
enum class NextTry {
    None,
    SignIn,            // the marking system opens
    LoadPaper,         // a paper opens
    SavePaper,         // the paper is taken
    Statistics,        // the statistics window, shown again, fills without a word
    PickSubject,       // the classes come
    PickClass,         // the question groups come
    PickQuestionGroup, // the regions and the students come
};

class MatrixClient;
using Action = qint64 (MatrixClient::*)(); // gives the command; returns how long it took

struct Row {
    const char* command;
    Faults faults;
    Stage stage;
    Action action;
    Message message;
    unsigned holds;
    NextTry nextTry;
};

// A client of an in-process demo server (4 students) with a short time-out;
// base and exam settings of 基础知识 turn 1 (page 1 cut automatically).
class MatrixClient : public ::testing::Test, protected DemoClient {
public:
    explicit MatrixClient(int timeoutMs = kShortTimeoutMs)
        : DemoClient(4, std::make_unique<QtHttpGet>(timeoutMs)) {}

    void SetUp() override {
        ASSERT_TRUE(demo.started()) << demo.error().toStdString();
        storeSetting(QStringLiteral("PermissionId"), QStringLiteral("010101"));
        storeSetting(QStringLiteral("Vidio"), QStringLiteral("50"));
    }
    // The windows go first, then the client and, last, the server.
    void TearDown() override {
        review.reset();
        window.reset();
        login.reset();
    }

    // --- Stages -------------------------------------------------------------
    void reach(Stage stage);
    void openWindow() {
        window = std::make_unique<TFrmMainWindow>(state);
        window->resize(1000, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void openMarkedPaper();
    void openPasswordDialog();
    void openReview() {
        review = std::make_unique<TFrmViewTech>(state);
        review->resize(1000, 800);
        review->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(review.get()));
    }

    // --- Actions: each gives one command and says how long it took ----------
    qint64 clickSignIn() {
        return timed([&] { button(*login, "btnLogin")->click(); });
    }
    qint64 openMarkingWindow() {
        return timed([&] { openWindow(); });
    }
    qint64 loadPaper() { return run("ActLoadPaper"); }
    qint64 savePaper() { return run("ActSavePaper"); }
    qint64 callBack() { return run("ActCallBack"); }
    qint64 confirmSettings();
    qint64 closeMarkingWindow() {
        return timed([&] { window.reset(); });
    }
    qint64 viewWholePaper();
    qint64 savePassword() {
        return timed(
            [&] { button(*window->findChild<TFrmChangePassword*>(), "BtnSave")->click(); });
    }
    qint64 showStatistics() { return run("ActStaticUser"); }
    qint64 openReviewWindow() {
        return timed([&] { openReview(); });
    }
    qint64 pickSubject() { return pick(review->ComboBoxSubject, 0); }
    qint64 pickClass() { return pick(review->ComboBoxClass, 0); }
    qint64 pickQuestionGroup() { return pick(review->ComboBoxQuestionId, 0); }

    // --- Observations -------------------------------------------------------
    template <class F> static qint64 timed(F&& body) {
        QElapsedTimer timer;
        timer.start();
        body();
        return timer.elapsed();
    }
    static QPushButton* button(QWidget& parent, const char* name) {
        return parent.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QAction* command(const char* name) const {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Runs a command of the marking window and returns how long it took.
    qint64 run(const char* name) {
        return timed([&] { command(name)->trigger(); });
    }
    // Picks the item of `list` at `index`, as the teacher's click does, and
    // returns how long it took.
    static qint64 pick(QComboBox* list, int index) {
        return timed([&] {
            list->setCurrentIndex(index);
            emit list->activated(index);
        });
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
    // What is on the paper: its marks (as the tag writes them) and the
    // texts of the score edits.
    QString paperState() const {
        QStringList texts;
        for (const QLineEdit* edit : scoreEdits())
            texts << edit->text();
        return paper::BuildTag(view().layer(), state.SubQuestions) + QLatin1Char('/') +
               texts.join(QLatin1Char(','));
    }
    QString markConfig() const {
        const int i = state.FindPermission();
        return i >= 0 ? state.Permissions[i].MarkConfig : QString();
    }
    QString shown() const { return messages.shown.join(QLatin1Char('|')); }

    std::unique_ptr<TFrmLogin> login;
    int systemsOpened = 0;
    std::unique_ptr<TFrmMainWindow> window;
    std::unique_ptr<TFrmViewTech> review;
};

void MatrixClient::reach(Stage stage) {
    switch (stage) {
    case Stage::SignInWindow:
        login = std::make_unique<TFrmLogin>(state);
        login->setSystemOpener(
            [this](TFrmLogin::System, TPublicFuctionObject&, QWidget*) { ++systemsOpened; });
        login->findChild<QLineEdit*>(QStringLiteral("ServerIP"))->setText(demo.address());
        login->findChild<QLineEdit*>(QStringLiteral("edtUserName"))->setText(QStringLiteral("t01"));
        login->findChild<QLineEdit*>(QStringLiteral("edtPassWord"))->setText(QStringLiteral("1"));
        return;
    case Stage::MarkerSignedIn:
        ASSERT_TRUE(signIn(QStringLiteral("t01")));
        return;
    case Stage::MarkingWindow:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::MarkerSignedIn));
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_FALSE(scoreEdits().isEmpty());
        return;
    case Stage::MarkedPaper:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::MarkingWindow));
        openMarkedPaper();
        return;
    case Stage::PasswordDialog:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::MarkedPaper));
        openPasswordDialog();
        return;
    case Stage::ReviewSignedIn:
        ASSERT_TRUE(signIn(QStringLiteral("r01")));
        return;
    case Stage::ReviewWindow:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::ReviewSignedIn));
        ASSERT_NO_FATAL_FAILURE(openReview());
        ASSERT_GT(review->ComboBoxSubject->count(), 0);
        return;
    case Stage::ReviewSubject:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::ReviewWindow));
        pickSubject();
        ASSERT_GT(review->ComboBoxClass->count(), 0);
        return;
    case Stage::ReviewClass:
        ASSERT_NO_FATAL_FAILURE(reach(Stage::ReviewSubject));
        pickClass();
        ASSERT_GT(review->ComboBoxQuestionId->count(), 0);
        return;
    }
}

// A paper on screen with every sub-question scored 1 and a cross.
void MatrixClient::openMarkedPaper() {
    command("ActLoadPaper")->trigger();
    ASSERT_TRUE(paperOpen()) << shown().toStdString();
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

void MatrixClient::openPasswordDialog() {
    run("ActChangePassword");
    auto* dialog = window->findChild<TFrmChangePassword*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("OneNewPassWord"))->setText("new");
    dialog->findChild<QLineEdit*>(QStringLiteral("TwoNewPassWord"))->setText("new");
}

// The settings dialog's confirm button, with one common score toggled; the
// time is that of the confirmation.
qint64 MatrixClient::confirmSettings() {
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
        button(*dialog, "BtnSave")->click();
    });
    command("ActViewPaperConfig")->trigger();
    return timer.elapsed();
}

// "全卷显示"; should a viewer stay up after all, it is closed rather than hang.
qint64 MatrixClient::viewWholePaper() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(kCommandLimitMs + 5000);
    return run("ActViewOri");
}

// --- The table ------------------------------------------------------------------

using M = MatrixClient;
const Message kNothing{Message::Nothing, QString()};
const Message kOneWithWhy{Message::OneWithWhy, QString()};
Message Says(const QString& text) {
    return {Message::Exactly, text};
}
Message StartingSo(const QString& text) {
    return {Message::StartingSo, text};
}

const Row kRows[] = {
    // The sign-in window: no system opens, the window stays usable; no reply
    // was read, so the sign-in says the connection failed.
    {"ValidateUser", Faults::Every, Stage::SignInWindow, &M::clickSignIn,
     StartingSo(QStringLiteral("连接服务器失败：")), NoSystemOpened, NextTry::SignIn},
    // The first show fetches the parameters; without them the window has
    // no score edits and says nothing.
    {"GetParam", Faults::Every, Stage::MarkerSignedIn, &M::openMarkingWindow, kNothing,
     NoScoreEdits, NextTry::None},
    {"GetQuestion", Faults::Every, Stage::MarkingWindow, &M::loadPaper, kNothing, NoPaper,
     NextTry::LoadPaper},
    // The paper opens with a white area where the picture failed, and the
    // failure is named. Half a JPEG with a success status is a failed
    // picture too: the marker never scores an answer that did not arrive whole.
    {"GetImageFile", Faults::Every, Stage::MarkingWindow, &M::loadPaper,
     StartingSo(kFailedPictures), PaperWithPicture, NextTry::None},
    // Not taken: the paper and its marks stay for another try.
    {"SaveSymbol", Faults::NoReply, Stage::MarkedPaper, &M::savePaper, Says(kSaveFailed),
     PaperKept | LoadPaperDisabled, NextTry::SavePaper},
    // A success status means the server took the paper; the body of this
    // reply is not read.
    {"SaveSymbol", Faults::UselessBody, Stage::MarkedPaper, &M::savePaper, kNothing, PaperTaken,
     NextTry::None},
    {"CallBack", Faults::Every, Stage::MarkedPaper, &M::callBack, kNothing, PaperKept,
     NextTry::None},
    // The local copy of the common scores follows only when the server took them.
    {"SavePersonConfig", Faults::NoReply, Stage::MarkingWindow, &M::confirmSettings, kNothing,
     MarkConfigKept, NextTry::None},
    {"SavePersonConfig", Faults::UselessBody, Stage::MarkingWindow, &M::confirmSettings, kNothing,
     MarkConfigChanged, NextTry::None},
    // Closing the window clears the call-back buffer, or says it could not.
    {"ResetBufferByUser", Faults::Every, Stage::MarkedPaper, &M::closeMarkingWindow,
     Says(kResetFailed), 0, NextTry::None},
    // "全卷显示" without the paper's information box would show the
    // student's name: the viewer says so and closes by itself.
    {"GetInfoParam", Faults::Every, Stage::MarkedPaper, &M::viewWholePaper, Says(kInfoBoxFailed),
     PaperKept, NextTry::None},
    // The password dialog says the change failed; the client keeps the
    // password the server still knows.
    {"ChangePassword", Faults::Every, Stage::PasswordDialog, &M::savePassword,
     Says(kPasswordFailed), PasswordKept | PaperKept, NextTry::None},
    // The statistics window: the failing request is told once, with why,
    // and the paper on screen carries on as it was.
    {"StaticUser", Faults::Every, Stage::MarkedPaper, &M::showStatistics, kOneWithWhy, PaperKept,
     NextTry::Statistics},
    {"StatSubject", Faults::Every, Stage::MarkedPaper, &M::showStatistics, kOneWithWhy, PaperKept,
     NextTry::Statistics},
    {"QueryStatUserCount", Faults::Every, Stage::MarkedPaper, &M::showStatistics, kOneWithWhy,
     PaperKept, NextTry::Statistics},
    {"QueryQuality", Faults::Every, Stage::MarkedPaper, &M::showStatistics, kOneWithWhy, PaperKept,
     NextTry::Statistics},
    // The review window's requests fail silently, the list each would fill
    // keeps what it held, and the next try after the server recovers works.
    {"QuerySubject", Faults::Every, Stage::ReviewSignedIn, &M::openReviewWindow, kNothing,
     NoSubjects, NextTry::None},
    {"QueryClass", Faults::Every, Stage::ReviewWindow, &M::pickSubject, kNothing, NoClasses,
     NextTry::PickSubject},
    {"QueryQuestion", Faults::Every, Stage::ReviewSubject, &M::pickClass, kNothing,
     NoQuestionGroups, NextTry::PickClass},
    // GetCutParam and QueryStQuestion both go out when a question group is chosen.
    {"GetCutParam", Faults::Every, Stage::ReviewClass, &M::pickQuestionGroup, kNothing,
     NoCutsButStudents, NextTry::PickQuestionGroup},
    {"QueryStQuestion", Faults::Every, Stage::ReviewClass, &M::pickQuestionGroup, kNothing,
     NoStudents, NextTry::PickQuestionGroup},
};

// One command of the table against one fault.
struct Cell {
    const Row* row;
    Kind kind;
};

std::string CellName(const Cell& c) {
    return std::string(c.row->command) + "_" + KindName(c.kind);
}

void PrintTo(const Cell& c, std::ostream* os) {
    *os << CellName(c);
}

// Every row against each fault it covers.
QList<Cell> Cells() {
    QList<Cell> cells;
    for (const Row& row : kRows)
        for (Kind kind : kEveryKind)
            if (Covers(row.faults, kind))
                cells.append(Cell{&row, kind});
    return cells;
}

class FaultMatrix : public MatrixClient, public ::testing::WithParamInterface<Cell> {
protected:
    const Row& row() const { return *GetParam().row; }
    void injectFault() {
        const Cell& cell = GetParam();
        if (cell.kind == Kind::Slow)
            demo.server().setDelayMs(QString::fromLatin1(row().command), kSlowReplyMs);
        else
            demo.server().setFault(QString::fromLatin1(row().command), ServerFault(cell.kind));
    }
    void clearFault() {
        demo.server().setFault(QString::fromLatin1(row().command), Fault::None);
        demo.server().setDelayMs(QString::fromLatin1(row().command), 0);
    }

    // What the command may keep: the paper and the common scores before it.
    struct Before {
        QString paper;
        QString markConfig;
    };
    Before before() const {
        return {window && paperOpen() ? paperState() : QString(), markConfig()};
    }

    void expectMessage(const Message& message) const;
    void expectHolds(unsigned holds, const Before& was) const;
    void expectNextTryWorks(NextTry next);
};

void FaultMatrix::expectMessage(const Message& message) const {
    switch (message.kind) {
    case Message::Nothing:
        EXPECT_EQ(shown(), QString());
        return;
    case Message::Exactly:
        EXPECT_EQ(shown(), message.text);
        return;
    case Message::StartingSo:
        ASSERT_EQ(messages.shown.size(), 1) << shown().toStdString();
        EXPECT_TRUE(messages.shown[0].startsWith(message.text)) << shown().toStdString();
        return;
    case Message::OneWithWhy:
        ASSERT_EQ(messages.shown.size(), 1) << shown().toStdString();
        EXPECT_FALSE(messages.shown[0].isEmpty());
        return;
    }
}

void FaultMatrix::expectHolds(unsigned holds, const Before& was) const {
    const std::pair<Holds, std::function<void()>> checks[] = {
        {NoSystemOpened,
         [&] {
             EXPECT_EQ(systemsOpened, 0);
             EXPECT_FALSE(state.Validated);
         }},
        {NoScoreEdits, [&] { EXPECT_TRUE(scoreEdits().isEmpty()); }},
        {NoPaper,
         [&] {
             EXPECT_FALSE(paperOpen());
             EXPECT_TRUE(command("ActLoadPaper")->isEnabled());
         }},
        {PaperWithPicture,
         [&] {
             EXPECT_TRUE(paperOpen());
             EXPECT_GT(view().imageHeight(), 0);
         }},
        {PaperKept,
         [&] {
             EXPECT_TRUE(paperOpen());
             EXPECT_EQ(paperState(), was.paper);
         }},
        {LoadPaperDisabled, [&] { EXPECT_FALSE(command("ActLoadPaper")->isEnabled()); }},
        {PaperTaken, [&] { EXPECT_FALSE(paperOpen()); }},
        {MarkConfigKept, [&] { EXPECT_EQ(markConfig(), was.markConfig); }},
        {MarkConfigChanged, [&] { EXPECT_NE(markConfig(), was.markConfig); }},
        {PasswordKept, [&] { EXPECT_EQ(state.Password, QStringLiteral("1")); }},
        {NoSubjects, [&] { EXPECT_EQ(review->ComboBoxSubject->count(), 0); }},
        {NoClasses, [&] { EXPECT_EQ(review->ComboBoxClass->count(), 0); }},
        {NoQuestionGroups, [&] { EXPECT_EQ(review->ComboBoxQuestionId->count(), 0); }},
        {NoCutsButStudents,
         [&] {
             EXPECT_TRUE(review->ReviewCuts.isEmpty());
             EXPECT_GT(review->ListView->topLevelItemCount(), 0);
         }},
        {NoStudents, [&] { EXPECT_EQ(review->ListView->topLevelItemCount(), 0); }},
    };
    for (const auto& [flag, check] : checks)
        if (holds & flag)
            check();
}

void FaultMatrix::expectNextTryWorks(NextTry next) {
    clearFault();
    switch (next) {
    case NextTry::None:
        return;
    case NextTry::SignIn:
        button(*login, "btnLogin")->click();
        EXPECT_EQ(systemsOpened, 1);
        return;
    case NextTry::LoadPaper:
        command("ActLoadPaper")->trigger();
        EXPECT_TRUE(paperOpen());
        return;
    case NextTry::SavePaper:
        command("ActSavePaper")->trigger();
        EXPECT_FALSE(paperOpen()) << shown().toStdString();
        return;
    case NextTry::Statistics:
        messages.shown.clear();
        window->findChild<TFrmStaticUser*>()->close();
        run("ActStaticUser");
        EXPECT_EQ(shown(), QString());
        return;
    case NextTry::PickSubject:
        pickSubject();
        EXPECT_GT(review->ComboBoxClass->count(), 0);
        break;
    case NextTry::PickClass:
        pickClass();
        EXPECT_GT(review->ComboBoxQuestionId->count(), 0);
        break;
    case NextTry::PickQuestionGroup:
        pickQuestionGroup();
        EXPECT_FALSE(review->ReviewCuts.isEmpty());
        EXPECT_GT(review->ListView->topLevelItemCount(), 0);
        break;
    }
    EXPECT_EQ(shown(), QString());
}

TEST_P(FaultMatrix, NoCrashNoLongWaitTheMessageAndWhatIsKept) {
    ASSERT_NO_FATAL_FAILURE(reach(row().stage));
    const Before was = before();
    injectFault();
    EXPECT_LT((this->*row().action)(), kCommandLimitMs);
    ASSERT_NO_FATAL_FAILURE(expectMessage(row().message));
    expectHolds(row().holds, was);
    expectNextTryWorks(row().nextTry);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, FaultMatrix, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return CellName(info.param);
                         });

// The real client waits 30 s for a reply and no longer: a paper request
// answered after 35 s fails at 30 s, and the window is usable again.
class RealTimeOut : public MatrixClient {
protected:
    RealTimeOut() : MatrixClient(30000) {}
};

TEST_F(RealTimeOut, AReplyAfter35SecondsFailsAt30) {
    ASSERT_NO_FATAL_FAILURE(reach(Stage::MarkingWindow));
    demo.server().setDelayMs(QStringLiteral("GetQuestion"), 35000);
    const qint64 elapsed = run("ActLoadPaper");
    EXPECT_GE(elapsed, 29000);
    EXPECT_LT(elapsed, 32000);
    EXPECT_FALSE(paperOpen());
    EXPECT_TRUE(command("ActLoadPaper")->isEnabled());
    EXPECT_EQ(shown(), QString());
}

} // namespace
