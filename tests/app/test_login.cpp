// The sign-in window against a scripted loopback server.
#include "AppPaths.h"
#include "ControlNames.h"
#include "GbkText.h"
#include "HttpGet.h"
#include "RecordingMessages.h"
#include "ScriptedServer.h"
#include "SignInReplies.h"
#include "UntLogin.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One call of the system opener: which system was asked for and the UserId the shared state held
// at that moment, so a test can check both after the sign-in has run.
struct Opened {
    TFrmLogin::System system;
    QString userId;
};

// The members are built in the order they are declared, and each uses the ones above it: state
// holds http and xml, and login holds state.
class LoginTest : public ::testing::Test {
protected:
    // The server outlives the client, which closes its connections first.
    ScriptedServer server;
    QtHttpGet http{5000};
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
    RecordingMessages messages;
    TFrmLogin login{state};
    QList<Opened> opened;

    // The opener is swapped for a recorder, so a granted sign-in opens no real window and only
    // adds an entry to opened. The modal test puts the real opener back.
    void SetUp() override {
        login.setSystemOpener([this](TFrmLogin::System s, TPublicFuctionObject& st, QWidget*) {
            opened.append({s, st.UserId});
        });
    }

    // Only the three edits are filled. Nothing is sent until btnLogin is clicked or Enter is
    // pressed.
    void typeSignIn(const QString& address, const QString& user, const QString& password) {
        // Chinese text cannot be typed key by key; it arrives as an input method would.
        login.ServerIP->setText(address);
        login.edtUserName->setText(user);
        login.edtPassWord->setText(password);
    }
};

// The first click uses the combo's starting index 0, which opens MarkingSystem. The second uses
// index 1, which opens ReviewSystem, so opened ends with two entries.
TEST_F(LoginTest, OpensTheChosenSystemAndSignsInAgainAfterItCloses) {
    server.setReply("ValidateUser", GbkXml(kGranted));
    login.show();
    typeSignIn(server.address(), "t01", "pw");

    login.btnLogin->click();
    login.ComboBoxSystem->setCurrentIndex(1);
    login.btnLogin->click();

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].system, TFrmLogin::MarkingSystem);
    EXPECT_EQ(opened[1].system, TFrmLogin::ReviewSystem);
    EXPECT_EQ(opened[0].userId, "t01");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(state.ServerUrl, "http://" + server.address());
    // The texts stay for the next sign-in.
    EXPECT_EQ(login.edtUserName->text(), "t01");
}

TEST_F(LoginTest, EnterSignsInFromAnEditAndQuitsFromTheQuitButton) {
    server.setReply("ValidateUser", GbkXml(kGranted));
    login.show();
    login.activateWindow();
    typeSignIn(server.address(), "t01", "pw");
    // The counts add up across the cases: 1 after the password edit, 2 after the user edit, and
    // still 2 after the quit button, because that closes the window instead of signing in.
    const struct {
        const char* name;
        QWidget* focused;
        int signIns; // sign-ins so far
        bool open;   // the sign-in window still open
    } cases[] = {
        {"password edit", login.edtPassWord, 1, true},
        // Once the focus has left the quit button, Enter signs in again.
        {"user edit after the quit button", login.edtUserName, 2, true},
        {"quit button", login.btnCancel, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus goes to the quit button first and then to the case's widget, so every case starts
        // from having just left the quit button.
        login.btnCancel->setFocus();
        c.focused->setFocus();
        QTest::keyClick(c.focused, Qt::Key_Return);
        EXPECT_EQ(opened.size(), c.signIns);
        EXPECT_EQ(server.requestsFor("ValidateUser").size(), c.signIns);
        EXPECT_EQ(login.isVisible(), c.open);
    }
}

TEST_F(LoginTest, EachSystemWindowOpensModallyAndHandsTheSignInBack) {
    QTemporaryDir appDir; // Config.InI of the marking window
    ASSERT_TRUE(appDir.isValid());
    SetAppDir(appDir.path());
    // The reset lives in a destructor, so the app folder is cleared even when an ASSERT leaves the
    // test early.
    struct RestoreAppDir {
        ~RestoreAppDir() { SetAppDir(QString()); }
    } restoreAppDir;
    server.setReply("ValidateUser", GbkXml(kGranted));
    server.setReply("ResetBufferByUser", gbk::encode(QStringLiteral("成功")), 200, "text/plain");
    // With the real opener, the click returns only after the modal system window has closed, which
    // is why the timer below has to close it.
    login.setSystemOpener(&TFrmLogin::OpenSystemWindow);
    login.show();
    typeSignIn(server.address(), "t01", "pw");

    // Closes whatever modal window is up once no request is running (a
    // request shows the wait cursor), innermost first.
    QStringList closed;
    // The timer fires every 20 ms inside the modal window's own event loop. It leaves the sign-in
    // window alone and waits while the override cursor shows a request is running.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &login && modal->isVisible() && !QApplication::overrideCursor()) {
            closed.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    closer.start(20);

    // The order review, marking, review checks that a second system window opens after another one
    // has closed. Each modal is closed innermost first, so closed.last() is the system window
    // itself.
    for (int system : {1, 0, 1}) {
        closed.clear();
        login.ComboBoxSystem->setCurrentIndex(system);
        login.btnLogin->click();
        ASSERT_FALSE(closed.isEmpty());
        EXPECT_EQ(closed.last(), system == 0 ? "TFrmMainWindow" : "TFrmViewTech");
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Three sign-ins, but only the single marking window sends ResetBufferByUser when it closes.
    EXPECT_EQ(server.requestsFor("ValidateUser").size(), 3);
    // Closing the marking window cleared the user's call-back buffer.
    EXPECT_EQ(server.requestsFor("ResetBufferByUser").size(), 1);
    EXPECT_EQ(login.edtUserName->text(), "t01");
}

// The user and password hold a space, &, =, #, + and % as well as a Chinese character. QueryValue
// must decode them back exactly, so each must be percent-encoded, with a space as %20 rather than
// left raw.
TEST_F(LoginTest, ValuesTravelUnchangedWhateverTheyHold) {
    server.setReply("ValidateUser", GbkXml(kGranted));
    typeSignIn(server.address(), QStringLiteral("张 t&1"), QStringLiteral("a b&c=d#e+f%g"));
    login.btnLogin->click();

    const QList<QByteArray> requests = server.requestsFor("ValidateUser");
    ASSERT_EQ(requests.size(), 1);
    const QByteArray& target = requests.first();
    EXPECT_TRUE(target.startsWith("/ValidateUser?UserId=")) << target.constData();
    EXPECT_FALSE(target.contains(' '));
    EXPECT_TRUE(target.contains("%20"));
    EXPECT_EQ(QueryValue(target, "UserId"), QStringLiteral("张 t&1"));
    EXPECT_EQ(QueryValue(target, "Password"), QStringLiteral("a b&c=d#e+f%g"));
    // OperMac must be in the query even when it is empty. When it has a value, that value is
    // twelve upper-case hex digits.
    bool found = false;
    const QString mac = QueryValue(target, "OperMac", &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(mac.isEmpty() || QRegularExpression("^[0-9A-F]{12}$").match(mac).hasMatch())
        << mac.toStdString();
}

TEST_F(LoginTest, RefusalShowsTheServersTextAndAnUnreachableServerSaysSo) {
    // An unreachable server is named as such, on the first attempt and
    // after a refusal: never the refusal's text again.
    const QString unreachable = QStringLiteral("连接服务器失败：无法连接到 127.0.0.1:1");
    typeSignIn("127.0.0.1:1", "t01", "bad");
    login.btnLogin->click();
    EXPECT_EQ(messages.shown, QStringList{unreachable});
    messages.shown.clear();

    server.setReply("ValidateUser", GbkXml(kRefused));
    typeSignIn(server.address(), "t01", "bad");
    login.btnLogin->click();
    // messages.shown keeps adding texts and is not cleared after the refusal, so the second
    // unreachable text is at index 1.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], QStringLiteral("密码错误 请重试"));

    typeSignIn("127.0.0.1:1", "t01", "bad");
    login.btnLogin->click();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1], unreachable);
    EXPECT_TRUE(opened.isEmpty());
}

// The reply is granted but its User element has no children, and that is enough for the
// no-permission text. No window opens.
TEST_F(LoginTest, AccountWithoutPermissionIsToldSo) {
    server.setReply("ValidateUser",
                    GbkXml(QStringLiteral("<User Name=\"李\" Descrip=\"\" Login=\"T\"></User>")));
    typeSignIn(server.address(), "t09", "pw");
    login.btnLogin->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], QStringLiteral("您没有批阅权限,请联系管理员"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LoginTest, ControlsAsTheMarkerFindsThem) {
    EXPECT_EQ(login.windowTitle(), QStringLiteral("请登录"));
    EXPECT_EQ(login.size(), QSize(400, 248));
    EXPECT_EQ(login.ComboBoxSystem->count(), 2);
    EXPECT_EQ(login.ComboBoxSystem->itemText(0), QStringLiteral("评卷系统"));
    EXPECT_EQ(login.ComboBoxSystem->itemText(1), QStringLiteral("点评系统"));
    EXPECT_EQ(login.btnLogin->text(), QStringLiteral("&L.登录"));
    EXPECT_EQ(login.btnCancel->text(), QStringLiteral("&C.退出"));
    EXPECT_TRUE(login.btnLogin->isDefault());
    EXPECT_EQ(login.edtPassWord->echoMode(), QLineEdit::Password);

    // Over-long user ids cannot be typed (server addresses: test_login_address).
    QTest::keyClicks(login.edtUserName, "abcdefghijkl");
    EXPECT_EQ(login.edtUserName->text(), "abcdefghij");

    // Focus order.
    EXPECT_EQ(login.btnLogin->nextInFocusChain(), login.btnCancel);
    QWidget* afterCancel = login.btnCancel->nextInFocusChain();
    EXPECT_EQ(afterCancel, login.ComboBoxSystem);
}

TEST_F(LoginTest, PasswordIsShownAsHashes) {
    login.show();
    // Four characters, the space among them, show as four hashes while text() keeps the real
    // characters, so the masking changes only what is displayed.
    QTest::keyClicks(login.edtPassWord, "a b!");
    EXPECT_EQ(login.edtPassWord->displayText(), "####");
    EXPECT_EQ(login.edtPassWord->text(), "a b!");
}

TEST_F(LoginTest, EveryControlHasAnAccessibleName) {
    // Each field is named by the caption beside it.
    EXPECT_EQ(login.ServerIP->accessibleName(), QStringLiteral("服务器IP"));
    EXPECT_EQ(login.edtUserName->accessibleName(), QStringLiteral("用户帐号"));
    EXPECT_EQ(login.edtPassWord->accessibleName(), QStringLiteral("用户密码"));
    EXPECT_EQ(login.ComboBoxSystem->accessibleName(), QStringLiteral("登陆系统"));
    EXPECT_EQ(login.btnLogin->accessibleName(), QStringLiteral("L.登录"));
    // UnnamedControls lists the controls that have no accessible name, so this checks that none
    // are left.
    EXPECT_EQ(UnnamedControls(login), QStringList());
}

} // namespace
