// The server address of the sign-in window: what can be typed, what the
// typed text makes of the requests (scheme, a path behind a proxy), and the
// message of every way a sign-in can fail before a readable reply, on the
// first attempt and after a refusal.

#include "GbkText.h"
#include "HttpGet.h"
#include "RecordingMessages.h"
#include "RequestAddress.h"
#include "ScriptedServer.h"
#include "SignInReplies.h"
#include "TestCertificates.h"
#include "UntLogin.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ServerAddress, TypedTextBecomesTheServerUrl) {
    const struct {
        const char* typed;
        const char* serverUrl;
    } cases[] = {
        {"127.0.0.1:18080", "http://127.0.0.1:18080"},
        {"exam.school.edu.cn:8080", "http://exam.school.edu.cn:8080"},
        // Without a scheme the text is kept exactly, a trailing "/" too.
        {"exam.school.edu.cn/", "http://exam.school.edu.cn/"},
        {" 10.0.0.1 ", "http:// 10.0.0.1 "},
        {"", "http://"},
        {"http://10.0.0.1:8080", "http://10.0.0.1:8080"},
        {"http://10.0.0.1:8080/", "http://10.0.0.1:8080"},
        {"HTTP://10.0.0.1//", "HTTP://10.0.0.1/"},
        {"https://exam.school.edu.cn/marking", "https://exam.school.edu.cn/marking"},
        {"Https://exam.school.edu.cn/marking/", "Https://exam.school.edu.cn/marking"},
        {"https://", "https://"},
        {"httpx://a", "http://httpx://a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerUrlFromTyped(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.serverUrl))
            << c.typed;
}

// Each test gets a fresh sign-in window wired to a real HTTP getter and an XML reader. The timeout
// is a constructor argument so SignInFailures can shorten it. The members are declared in build
// order: state is made from http and xml, and login from state.
class SignInWindow : public ::testing::Test {
protected:
    explicit SignInWindow(int timeoutMs = 5000) : http(timeoutMs) {}
    void SetUp() override {
        // The step that opens a marking system after a successful sign-in is replaced by a
        // counter. Tests can then count successful sign-ins without any further window appearing.
        login.setSystemOpener(
            [this](TFrmLogin::System, TPublicFuctionObject&, QWidget*) { ++opened; });
        login.show();
    }
    // The tests check the server's requests and the shown messages right after the click, so they
    // rely on the whole sign-in finishing inside click().
    void signIn(const QString& address) {
        login.ServerIP->setText(address);
        login.edtUserName->setText(QStringLiteral("t01"));
        login.edtPassWord->setText(QStringLiteral("1"));
        login.btnLogin->click();
    }

    RecordingMessages messages;
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state{http, xml};
    TFrmLogin login{state};
    int opened = 0;
};

TEST_F(SignInWindow, LongAddressesAreKeptWhole) {
    const QString school = QStringLiteral("192.168.100.200:8080");
    QTest::keyClicks(login.ServerIP, school);
    EXPECT_EQ(login.ServerIP->text(), school);

    // 255 characters: a server behind a proxy with a long path.
    ScriptedServer server;
    const QString prefix = QStringLiteral("http://") + server.address() + QLatin1Char('/');
    const QString path(255 - prefix.size(), QLatin1Char('p'));
    const QString longest = prefix + path;
    login.ServerIP->clear();
    // One character past 255 is typed, so the field must drop it and keep exactly the
    // 255-character address.
    QTest::keyClicks(login.ServerIP, longest + QStringLiteral("z"));
    EXPECT_EQ(login.ServerIP->text(), longest);
    signIn(login.ServerIP->text());
    ASSERT_EQ(server.requests().size(), 1);
    // The whole typed path must reach the server, with the command appended after it.
    EXPECT_TRUE(server.requests()[0].startsWith('/' + path.toLatin1() + "/ValidateUser?"));
}

TEST_F(SignInWindow, TheTypedSchemeAndPathReachTheServer) {
    TestCertificates certificates;
    ASSERT_EQ(certificates.error(), QString());
    const TestCertificates::Pair pair =
        certificates.signedFor(QStringLiteral("server"),
                               {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")});
    const TrustOnly trust(certificates);
    ScriptedServer plain;
    ScriptedServer secure(pair.cert, pair.key);
    // Both servers grant the sign-in both at the root and under "marking". Each case then succeeds
    // whatever path it produces, and a wrong route shows up only in the recorded request path or
    // in which server saw the request.
    for (ScriptedServer* server : {&plain, &secure}) {
        server->setReply(QStringLiteral("ValidateUser"), GbkXml(kGranted));
        server->setReply(QStringLiteral("marking/ValidateUser"), GbkXml(kGranted));
    }
    const struct {
        ScriptedServer* server;
        QString typed;
        QByteArray path;
    } cases[] = {
        {&plain, plain.address(), "/ValidateUser?"},
        {&plain, QStringLiteral("http://") + plain.address() + QStringLiteral("/"),
         "/ValidateUser?"},
        {&secure, QStringLiteral("HTTPS://") + secure.address() + QStringLiteral("/marking"),
         "/marking/ValidateUser?"},
        {&secure, QStringLiteral("https://localhost:%1/").arg(secure.port()), "/ValidateUser?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Both servers' request logs are cleared so the counts below belong to this case alone.
        plain.clearRequests();
        secure.clearRequests();
        signIn(c.typed);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        ASSERT_EQ(c.server->requests().size(), 1);
        EXPECT_TRUE(c.server->requests()[0].startsWith(c.path)) << c.server->requests()[0].data();
        EXPECT_EQ(QueryValue(c.server->requests()[0], "UserId"), QStringLiteral("t01"));
        // The other server must have seen nothing, so an https address never falls back to plain
        // HTTP, and the reverse.
        EXPECT_EQ((c.server == &plain ? secure : plain).requests().size(), 0);
    }
    // Four granted sign-ins, one per case, give four opens.
    EXPECT_EQ(opened, 4);
}

// A loopback port with nothing listening on it.
int ClosedPort() {
    // Listening on loopback without a port lets the system choose a free one. After close()
    // nothing listens there, so a connection to it is refused.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class SignInFailures : public SignInWindow {
protected:
    // A 1000 ms timeout lets the slow case, delayed 1500 ms, time out. This matches the one-second
    // wording of its expected message.
    SignInFailures() : SignInWindow(1000) {}
};

// Each failure is signed in three times: the failure, then a refused sign-in, then the failure
// again. The expected messages show that the refusal's message never stands in for the later
// failure, and the other way round.
TEST_F(SignInFailures, EachIsNamedOnTheFirstTryAndAfterARefusal) {
    TestCertificates certificates;
    ASSERT_EQ(certificates.error(), QString());
    const TestCertificates::Pair untrusted =
        certificates.selfSigned(QStringLiteral("self"), {QStringLiteral("IP:127.0.0.1")});
    const TrustOnly trust(certificates);
    ScriptedServer refusing;
    refusing.setReply(QStringLiteral("ValidateUser"), GbkXml(kRefused));
    ScriptedServer failing;
    failing.setReply(QStringLiteral("Status500/ValidateUser"), "error", 500);
    failing.setReply(QStringLiteral("Malformed/ValidateUser"),
                     GbkXml(QStringLiteral("<User Name=\"张")));
    failing.setReply(QStringLiteral("Slow/ValidateUser"), GbkXml(kGranted));
    failing.setDelayMs(0);
    // This certificate is self-signed rather than issued by the test certificates, so verifying it
    // must fail and name the reason.
    ScriptedServer selfSigned(untrusted.cert, untrusted.key);
    const QString refusedPort = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {refusedPort, QStringLiteral("连接服务器失败：无法连接到 ") + refusedPort},
        {failing.address() + QStringLiteral("/Status500"),
         QStringLiteral("连接服务器失败：服务器返回错误 500")},
        {failing.address() + QStringLiteral("/Malformed"),
         QStringLiteral("连接服务器失败：服务器的回复无法读取")},
        {QStringLiteral("https://") + selfSigned.address(),
         QStringLiteral("连接服务器失败：服务器证书无法验证：self-signed certificate")},
        {failing.address() + QStringLiteral("/Slow"),
         QStringLiteral("连接服务器失败：服务器在1秒内没有回复")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Both the stored message and the recorded ones are cleared so each case starts from
        // nothing.
        state.LastMessage.clear();
        messages.shown.clear();
        const bool slow = c.typed.endsWith(QLatin1String("/Slow"));
        // Only the slow case is delayed, by 1500 ms, which is beyond the 1000 ms timeout; every
        // other reply comes at once.
        failing.setDelayMs(slow ? 1500 : 0);
        signIn(c.typed);
        signIn(refusing.address());
        signIn(c.typed);
        EXPECT_EQ(messages.shown,
                  (QStringList{c.message, QStringLiteral("密码错误 请重试"), c.message}));
    }
    failing.setDelayMs(0);
    // None of the fifteen sign-ins, three per case, may open a system, the refused ones included.
    EXPECT_EQ(opened, 0);
}

} // namespace
