// A marker's work survives a killed client: the built marking-client runs
// on a virtual X screen (Xvfb) against the demo server and is worked with
// xdotool as a marker works it. One run scores a paper, puts a cross and a
// comment and submits; another does the same, is killed with SIGKILL before
// submitting, starts again, signs in, fetches the same paper, takes the work
// back and submits. Both SaveSymbol requests must be the same bytes.
//
// Every wait has a bound: a window that never comes, a journal that never
// changes or a request that never arrives fails the test, never hangs it.

#include "AppPaths.h"
#include "DemoServer.h"
#include "FontSubstitutions.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "ImageView.h"
#include "UntMainWindow.h"
#include "UntPublic.h"
#include "WorkJournal.h"
#include "XmlReply.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// Bounds of the waits: generous for a busy machine and the sanitizer build.
constexpr int kWindowMs = 30000;
constexpr int kChangeMs = 20000;
constexpr int kToolMs = 10000;

// Polls `done` until it holds or `timeoutMs` has passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Runs xdotool on `display`, bounded; false when it failed. The X server
// here now and then closes a new connection at once (xcb: "could not
// connect", xdotool: "Can't open display"): nothing was sent then, so that
// is tried again.
bool Xdotool(const QString& display, const QStringList& arguments, QByteArray* out = nullptr) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!xdotool.waitForFinished(kToolMs)) {
            xdotool.kill();
            xdotool.waitForFinished(kToolMs);
            return false;
        }
        if (xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0) {
            if (out)
                *out = xdotool.readAllStandardOutput();
            return true;
        }
        if (!xdotool.readAllStandardError().contains("Can't open display"))
            return false;
        QThread::msleep(100);
    }
    return false;
}

// Whether the X display takes clients: xdotool asks it for its size.
bool DisplayAnswers(const QString& display) {
    return Xdotool(display, {QStringLiteral("getdisplaygeometry")});
}

// A virtual X screen for the life of the object, on a display number of
// its own: well above the low numbers that servers started with -displayfd
// (which keep no lock file) search through, and taken with a lock file, so
// test runs side by side never share or break one another's display.
class VirtualScreen {
public:
    VirtualScreen() {
        const int first = 300 + int(QCoreApplication::applicationPid() % 500);
        for (int n = first; n < first + 40 && m_display.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            m_xvfb.start(QStringLiteral("Xvfb"),
                         {display, QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            // A server that lost the race for the number ends at once.
            if (WaitFor(
                    [&] {
                        return m_xvfb.state() == QProcess::NotRunning || DisplayAnswers(display);
                    },
                    kToolMs) &&
                m_xvfb.state() != QProcess::NotRunning)
                m_display = display;
            else
                stop();
        }
    }
    ~VirtualScreen() { stop(); }
    bool started() const { return !m_display.isEmpty(); }
    const QString& display() const { return m_display; }

private:
    // SIGTERM, so the server removes its lock file and socket.
    void stop() {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(kToolMs)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(kToolMs);
        }
    }

    QProcess m_xvfb;
    QString m_display;
};

// xdotool on the virtual screen.
class Xdo {
public:
    explicit Xdo(QString display) : m_display(std::move(display)) {}

    // Runs xdotool; its output, or a null array when it failed.
    QByteArray run(const QStringList& arguments) const {
        QByteArray out;
        if (!Xdotool(m_display, arguments, &out))
            return QByteArray();
        return out.isNull() ? QByteArray("") : out;
    }
    // The first visible window of that name, or an empty string.
    QString window(const QString& name) const {
        const QByteArray ids = run({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), name});
        return QString::fromLatin1(ids.split('\n').value(0).trimmed());
    }
    // Waits for the window and gives it the keyboard; false when it never came.
    bool focus(const QString& name) const {
        QString id;
        if (!WaitFor([&] { return !(id = window(name)).isEmpty(); }, kWindowMs))
            return false;
        // Not "windowfocus --sync": it waits for a change of focus that
        // never comes when the window has the keyboard already.
        return WaitFor(
            [&] {
                run({QStringLiteral("windowfocus"), id});
                return run({QStringLiteral("getwindowfocus")}).trimmed() == id.toLatin1();
            },
            kToolMs);
    }
    void keys(const QStringList& keys) const {
        run(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
            keys);
    }
    void type(const QString& text) const {
        run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    void click(QPoint at) const {
        run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    }

private:
    QString m_display;
};

// Where the marker clicks: the window fills the screen from its top-left
// corner, so these are worked out on the same window laid out off screen.
struct ScreenPoints {
    QPoint crossButton;
    QPoint commentButton;
    QPoint crossAt;
    QPoint commentAt;
};

ScreenPoints LayOutTheWindow() {
    InstallFontSubstitutions();
    QTemporaryDir appDir;
    SetAppDir(appDir.path());
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state(http, xml);
    ScreenPoints points;
    {
        TFrmMainWindow window(state);
        window.setGeometry(0, 0, kScreenWidth, kScreenHeight);
        window.show();
        if (QTest::qWaitForWindowExposed(&window)) {
            const auto centre = [&window](const char* name) {
                const auto* button = window.findChild<QToolButton*>(QString::fromLatin1(name));
                return button ? button->mapTo(&window, button->rect().center()) : QPoint();
            };
            points.crossButton = centre("BtnActSymbolX");
            points.commentButton = centre("BtnActPutText");
            const QWidget* view =
                window.findChild<imaging::ImageView*>(QStringLiteral("ViewImageEnVect"))
                    ->viewport();
            points.crossAt = view->mapTo(&window, QPoint(700, 250));
            points.commentAt = view->mapTo(&window, QPoint(560, 480));
        }
    }
    SetAppDir(QString());
    return points;
}

// The demo server in-process, recording what the clients send.
class RecordingDemo {
public:
    RecordingDemo() {
        ServerOptions options;
        options.port = 0;
        options.dataDir = m_data.path();
        options.students = 6;
        options.recordRequests = true;
        m_server = std::make_unique<DemoServer>(options);
        m_started = m_data.isValid() && m_server->start();
    }
    bool started() const { return m_started; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }
    QList<QByteArray> requestsFor(const QByteArray& command) const {
        QList<QByteArray> found;
        for (const QByteArray& target : m_server->requests())
            if (target.startsWith("/" + command + "?"))
                found.append(target);
        return found;
    }

private:
    QTemporaryDir m_data;
    std::unique_ptr<DemoServer> m_server;
    bool m_started = false;
};

// One marker's computer: the client copied into a folder of its own (it
// keeps Config.InI beside itself), a home and configuration folder, and the
// client process when it runs.
class Desk {
public:
    explicit Desk(const QString& display) {
        m_app = m_root.filePath(QStringLiteral("app"));
        m_config = m_root.filePath(QStringLiteral("config"));
        const QString runtime = m_root.filePath(QStringLiteral("runtime"));
        QDir().mkpath(m_app);
        QDir().mkpath(m_config);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_ready = QFile::copy(QStringLiteral(MARKING_CLIENT), m_app + "/marking-client");
        // The permission 基础知识 (two sub-questions) at 100 %, and one
        // canned comment.
        write("Config.InI", "[ViewPaper]\r\nPermissionId=010101\r\nVidio=100\r\n");
        write("Comment.TXT", gbk::encode(QStringLiteral("好\r\n")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_client.setProcessEnvironment(env);
        m_client.setWorkingDirectory(m_app);
        // To a file: a pipe nobody reads while the test waits could fill.
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        m_client.setStandardOutputFile(m_root.filePath(QStringLiteral("client.log")));
    }
    ~Desk() { kill(); }

    bool ready() const { return m_ready; }
    bool start() {
        m_client.start(m_app + "/marking-client", {});
        return m_client.waitForStarted(kToolMs);
    }
    // Without an event loop QProcess learns of the end only when asked.
    bool running() {
        return m_client.state() != QProcess::NotRunning && !m_client.waitForFinished(0);
    }
    // SIGKILL: no handler, no clean-up, no ResetBufferByUser.
    void kill() {
        if (m_client.state() == QProcess::NotRunning)
            return;
        m_client.kill();
        m_client.waitForFinished(kToolMs);
    }
    // What the client printed, for a failure's message.
    QString output() const {
        QFile log(m_root.filePath(QStringLiteral("client.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }
    // The journal the client keeps in the configuration folder.
    std::optional<marking::PaperWork> journal() const {
        for (const QFileInfo& folder :
             QDir(m_config).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& file :
                 QDir(folder.filePath()).entryInfoList({QStringLiteral("Journal_*")}, QDir::Files))
                return marking::ReadJournal(file.filePath());
        return std::nullopt;
    }

private:
    void write(const char* name, const QByteArray& bytes) {
        QFile file(m_app + QLatin1Char('/') + QString::fromLatin1(name));
        m_ready = m_ready && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_root;
    QString m_app;
    QString m_config;
    QProcess m_client;
    bool m_ready = false;
};

class CrashRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh installs them)";
        points = LayOutTheWindow();
        ASSERT_FALSE(points.crossButton.isNull());
        ASSERT_FALSE(points.commentButton.isNull());
        screen = std::make_unique<VirtualScreen>();
        ASSERT_TRUE(screen->started());
        xdo = std::make_unique<Xdo>(screen->display());
    }

    // Starts the client and waits for its sign-in window; a client the X
    // server turned away at once (see Xdotool) is started again.
    void start(Desk& desk) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ASSERT_TRUE(desk.start());
            const bool shown = WaitFor(
                [&] { return !desk.running() || !xdo->window(QStringLiteral("请登录")).isEmpty(); },
                kWindowMs);
            if (shown && desk.running())
                return;
            ASSERT_FALSE(desk.running()) << desk.output().toStdString();
            ASSERT_TRUE(desk.output().contains(QStringLiteral("could not connect")))
                << desk.output().toStdString();
        }
        FAIL() << "the client never reached the X server";
    }

    // Starts the client, signs in as t01 and fetches a paper with F5.
    void signInAndFetch(Desk& desk, const RecordingDemo& demo) {
        ASSERT_NO_FATAL_FAILURE(start(desk));
        ASSERT_TRUE(xdo->focus(QStringLiteral("请登录"))) << desk.output().toStdString();
        // From the sign-in button, Shift+Tab goes round to the address,
        // then to the user and the password.
        xdo->keys({QStringLiteral("shift+Tab")});
        xdo->type(demo.address());
        xdo->keys({QStringLiteral("shift+Tab")});
        xdo->type(QStringLiteral("t01"));
        xdo->keys({QStringLiteral("shift+Tab")});
        xdo->type(QStringLiteral("1"));
        xdo->keys({QStringLiteral("Return")});
        ASSERT_TRUE(xdo->focus(QStringLiteral("网上评卷客户端"))) << desk.output().toStdString();
        xdo->keys({QStringLiteral("F5")});
        ASSERT_TRUE(
            WaitFor([&] { return !demo.requestsFor("GetImageFile").isEmpty(); }, kWindowMs));
    }

    // Two scores, a cross and a comment, each waited for in the journal.
    void markThePaper(Desk& desk) {
        const auto journalHas = [&desk](const std::function<bool(const marking::PaperWork&)>& has) {
            return WaitFor(
                [&] {
                    const std::optional<marking::PaperWork> work = desk.journal();
                    return work && has(*work);
                },
                kChangeMs);
        };
        // The score edits take the first digits typed on a new paper.
        xdo->type(QStringLiteral("3"));
        xdo->keys({QStringLiteral("Return")});
        xdo->type(QStringLiteral("4"));
        ASSERT_TRUE(journalHas([](const marking::PaperWork& w) {
            return w.edits == QStringList{"3", "4"} && w.tag.startsWith("0;900;80;3!0;900;330;4!");
        }));
        xdo->click(points.crossButton);
        xdo->click(points.crossAt);
        ASSERT_TRUE(journalHas([](const marking::PaperWork& w) { return w.tag.endsWith(";X!"); }));
        xdo->click(points.commentButton);
        xdo->click(points.commentAt);
        ASSERT_TRUE(journalHas(
            [](const marking::PaperWork& w) { return w.tag.endsWith(QStringLiteral(";好!")); }));
    }

    QByteArray submit(Desk& desk, const RecordingDemo& demo) {
        if (!xdo->focus(QStringLiteral("网上评卷客户端")))
            return QByteArray();
        xdo->keys({QStringLiteral("F8")});
        if (!WaitFor([&] { return !demo.requestsFor("SaveSymbol").isEmpty(); }, kWindowMs))
            return QByteArray();
        // The journal goes once the server has taken the paper.
        EXPECT_TRUE(WaitFor([&] { return !desk.journal(); }, kChangeMs));
        return demo.requestsFor("SaveSymbol").first();
    }

    ScreenPoints points;
    std::unique_ptr<VirtualScreen> screen;
    std::unique_ptr<Xdo> xdo;
};

TEST_F(CrashRestoreTest, KilledMidPaperThenRestoredSendsTheBytesOfAnUninterruptedRun) {
    // Uninterrupted.
    QByteArray uninterrupted;
    {
        RecordingDemo demo;
        ASSERT_TRUE(demo.started());
        Desk desk(screen->display());
        ASSERT_TRUE(desk.ready());
        ASSERT_NO_FATAL_FAILURE(signInAndFetch(desk, demo));
        ASSERT_NO_FATAL_FAILURE(markThePaper(desk));
        uninterrupted = submit(desk, demo);
        ASSERT_FALSE(uninterrupted.isEmpty()) << desk.output().toStdString();
    }
    // The same on a fresh server, which hands out the same paper, killed
    // after the comment.
    RecordingDemo demo;
    ASSERT_TRUE(demo.started());
    Desk desk(screen->display());
    ASSERT_TRUE(desk.ready());
    ASSERT_NO_FATAL_FAILURE(signInAndFetch(desk, demo));
    ASSERT_NO_FATAL_FAILURE(markThePaper(desk));
    const std::optional<marking::PaperWork> kept = desk.journal();
    desk.kill();
    EXPECT_TRUE(demo.requestsFor("SaveSymbol").isEmpty());
    EXPECT_TRUE(demo.requestsFor("ResetBufferByUser").isEmpty());
    EXPECT_EQ(desk.journal(), kept);

    // Started again: the same paper, its work offered back and taken.
    ASSERT_NO_FATAL_FAILURE(signInAndFetch(desk, demo));
    ASSERT_TRUE(xdo->focus(QStringLiteral("提示信息"))) << desk.output().toStdString();
    xdo->keys({QStringLiteral("Return")});
    ASSERT_TRUE(
        WaitFor([&] { return xdo->window(QStringLiteral("提示信息")).isEmpty(); }, kChangeMs));
    const QByteArray restored = submit(desk, demo);
    EXPECT_EQ(restored.toStdString(), uninterrupted.toStdString());
    // Both scores, the cross and the comment (好 in GBK) were sent.
    for (const char* part : {"Submarks=1%3A3%7C2%3A4%7C", "X%21", "%BA%C3%21"})
        EXPECT_TRUE(uninterrupted.contains(part)) << part << " in " << uninterrupted.toStdString();
}

} // namespace
