// Chinese typed through a real input method: IBus with its pinyin engine on
// a virtual X screen (with_ibus.sh prepares them). Keys go in as X key
// events (xdotool), so they travel the way a teacher's keyboard does: X, Qt's
// IBus module, the engine, and the committed text back into the edit. A
// comment typed as pinyin into the comment box is placed on the paper and
// submitted, and the tag the scripted server receives carries its GBK
// bytes; password edits keep the input method off, so there a pinyin key
// stays a letter.

#include "GbkText.h"
#include "MarkingWindowFixture.h"
#include "Startup.h"
#include "UntChangePassword.h"
#include "UntLogin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <functional>

namespace {

// What a teacher types for 你好 with the pinyin engine: the syllables, then
// the space that commits the first candidate.
const QStringList kNihaoKeys = {"n", "i", "h", "a", "o", "space"};

struct ToolRun {
    int exitCode = -1; // -1: did not start or did not end in time
    QString output;
};

// Runs a command-line tool while the event loop goes on, so the windows keep
// answering X and IBus meanwhile; never longer than `timeoutMs`.
ToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(timeoutMs)) {
        run.output = program + QStringLiteral(" did not start");
        return run;
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        run.output = program + QStringLiteral(" did not end in time");
        return run;
    }
    run.output = QString::fromUtf8(process.readAll()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

// Makes `engine` the input method's engine; the first tries can fail while
// the engine loads. Returns what `ibus engine` last named.
QString SwitchEngine(const QString& engine) {
    QString current;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        RunTool(QStringLiteral("ibus"), {QStringLiteral("engine"), engine});
        current = RunTool(QStringLiteral("ibus"), {QStringLiteral("engine")}).output;
        if (current == engine)
            break;
        QTest::qWait(200);
    }
    return current;
}

// Presses and releases each key as the X server's keyboard, one at a time,
// into the window that has the X input focus.
void PressKeys(const QStringList& keys) {
    for (const QString& key : keys) {
        const ToolRun run = RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        ASSERT_EQ(run.exitCode, 0)
            << "xdotool key " << key.toStdString() << ": " << run.output.toStdString();
        QTest::qWait(30);
    }
}

// Gives `window` the X input focus and `edit` the keyboard within it.
void FocusEdit(QWidget* window, QWidget* edit) {
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window))
        << window->objectName().toStdString() << " did not get the focus";
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000))
        << edit->objectName().toStdString() << " did not get the keyboard";
}

// Waits until `text` gives `expected`; the last text seen either way.
QString WaitForText(const std::function<QString()>& text, const QString& expected,
                    int timeoutMs = 10000) {
    (void)QTest::qWaitFor([&] { return text() == expected; }, timeoutMs);
    return text();
}

// The bytes of query parameter `name` in a raw request target, percent-
// decoded but not decoded from GBK: what the server receives.
QByteArray RawValue(const QByteArray& target, const QByteArray& name) {
    const qsizetype query = target.indexOf('?');
    if (query < 0)
        return {};
    for (const QByteArray& pair : target.mid(query + 1).split('&')) {
        if (pair.startsWith(name + '='))
            return QByteArray::fromPercentEncoding(pair.mid(name.size() + 1));
    }
    return {};
}

class ChineseInputTest : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs a real X display: run through tests/ime/with_ibus.sh";
    }
    void TearDown() override {
        // The next window starts from plain keys, as the teacher's desktop does.
        SwitchEngine(QStringLiteral("xkb:us::eng"));
        MarkingWindowTest::TearDown();
    }
};

TEST_F(ChineseInputTest, PinyinTypedIntoTheCommentBoxIsPlacedAndSubmittedAsGbk) {
    open();
    openPaper();
    QLineEdit* box = probe().ComboBoxText->lineEdit();
    ASSERT_NE(box, nullptr);
    FocusEdit(window.get(), box);

    ASSERT_EQ(SwitchEngine(QStringLiteral("libpinyin")), QStringLiteral("libpinyin"));
    PressKeys(kNihaoKeys);
    ASSERT_EQ(
        WaitForText([&] { return probe().ComboBoxText->currentText(); }, QStringLiteral("你好"))
            .toStdString(),
        "你好")
        << "the input method did not reach the comment box";
    SwitchEngine(QStringLiteral("xkb:us::eng"));

    // Put on the paper where the marker clicks: 4 GBK bytes give a text of
    // 160 pixels, centred on the point, its top 16 pixels above it.
    probe().ActPutText->trigger();
    view().setZoom(100);
    view().setScroll(0, 0);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, viewPoint(500, 400));
    ASSERT_TRUE(objectTexts().contains(QStringLiteral("你好")))
        << objectTexts().join('|').toStdString();
    type(0, QStringLiteral("3"));
    type(1, QStringLiteral("2"));
    probe().ActSavePaper->trigger();
    ASSERT_FALSE(probe().PaperLoaded) << messages.shown.join('|').toStdString();

    const QList<QByteArray> saves = server.requestsFor(QStringLiteral("SaveSymbol"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(
        RawValue(saves[0], "Tag").toHex(' ').toStdString(),
        QByteArray("0;120;300;3!0;120;500;2!2;420;384;\xC4\xE3\xBA\xC3!").toHex(' ').toStdString())
        << saves[0].toStdString();

    // The comment list learnt it, in GBK too.
    QFile comments(CommentTxtPath());
    ASSERT_TRUE(comments.open(QIODevice::ReadOnly));
    EXPECT_TRUE(comments.readAll().contains("\xC4\xE3\xBA\xC3\r\n"));
}

TEST_F(ChineseInputTest, PasswordEditsTakePinyinKeysAsLetters) {
    TFrmLogin login(state);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    open();
    probe().ActChangePassword->trigger();
    auto* dialog = qobject_cast<TFrmChangePassword*>(probe().FrmChangePassword.data());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // The user id edit beside them shows that the engine is on and reaches
    // the window: without it a password edit taking letters would prove
    // nothing.
    struct Row {
        QWidget* window;
        QLineEdit* edit;
        QString expected;
    };
    const Row rows[] = {
        {&login, login.edtUserName, QStringLiteral("你好")},
        {&login, login.edtPassWord, QStringLiteral("nihao ")},
        {dialog, dialog->OneNewPassWord, QStringLiteral("nihao ")},
        {dialog, dialog->TwoNewPassWord, QStringLiteral("nihao ")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit->objectName().toStdString());
        FocusEdit(row.window, row.edit);
        ASSERT_EQ(SwitchEngine(QStringLiteral("libpinyin")), QStringLiteral("libpinyin"));
        PressKeys(kNihaoKeys);
        EXPECT_EQ(WaitForText([&] { return row.edit->text(); }, row.expected).toStdString(),
                  row.expected.toStdString());
    }
}

} // namespace

// The windows run on the X display that with_ibus.sh prepared, with Qt's
// IBus module, as the installed program does; the start-up preparation is
// the program's own.
int main(int argc, char** argv) {
    if (qEnvironmentVariable("QT_IM_MODULE") != QLatin1String("ibus") ||
        qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "Run through tests/ime/with_ibus.sh: it prepares X, D-Bus and IBus.\n");
        return 1;
    }
    QApplication app(argc, argv);
    PrepareApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
