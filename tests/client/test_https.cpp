// Requests over real TLS on loopback, with certificates made by the test
// with openssl: a server that cannot be trusted, or that speaks the other
// scheme, is refused with its reason before it receives a request line; the
// trust comes from OpenSSL's default paths; the time limit and the size cap
// hold as over plain HTTP.

#include "HttpGet.h"
#include "RequestAddress.h"
#include "ScriptedServer.h"
#include "TestCertificates.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kGranted =
    QStringLiteral("<User Name=\"张老师\" Descrip=\"\" Login=\"T\">"
                   "<P><PermissionId>0101</PermissionId><PermissionName>语文一</PermissionName>"
                   "<MarkConfig>|1|2|</MarkConfig></P></User>");

const QStringList kLoopback = {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")};

// Every test in this fixture shares the certificates made once in SetUpTestSuite, and SetUp stops
// each test at once if making them reported an error.
class Https : public ::testing::Test {
protected:
    // openssl takes a moment per certificate: one set for the whole suite.
    static void SetUpTestSuite() {
        certificates = new TestCertificates;
        trusted = certificates->signedFor(QStringLiteral("trusted"), kLoopback);
        selfSigned = certificates->selfSigned(QStringLiteral("self"), kLoopback);
        otherHost = certificates->signedFor(QStringLiteral("other"),
                                            {QStringLiteral("DNS:exam.school.edu.cn")});
        // The case table expects this certificate to be refused as expired.
        expired = certificates->signedFor(QStringLiteral("expired"), kLoopback, -1);
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override { ASSERT_EQ(certificates->error(), QString()); }

    static TestCertificates* certificates;
    static TestCertificates::Pair trusted, selfSigned, otherHost, expired;
};

TestCertificates* Https::certificates = nullptr;
TestCertificates::Pair Https::trusted, Https::selfSigned, Https::otherHost, Https::expired;

// What a sign-in against `serverUrl` leaves for the sign-in window to show
// ("" when it succeeded).
QString SignInMessage(const QString& serverUrl, int timeoutMs = 30000) {
    QtHttpGet http(timeoutMs);
    XmlReply xml;
    TPublicFuctionObject state(http, xml);
    state.ServerUrl = serverUrl;
    // The message is set to something else beforehand, so a failed sign-in has to write its own
    // message to match the expected text.
    state.LastMessage = QStringLiteral("密码错误");
    return state.ValidateUser(QStringLiteral("t01"), QStringLiteral("1")) ? QString()
                                                                          : state.LastMessage;
}

TEST_F(Https, RefusedServersAreNamedWithTheirReasonAndReceiveNothing) {
    // The test CA stays trusted for the whole loop, so only the served certificate and the scheme
    // differ from case to case.
    const TrustOnly trust(*certificates);
    const QString certificate = QStringLiteral("连接服务器失败：服务器证书无法验证：");
    const QString unreadable = QStringLiteral("连接服务器失败：服务器的回复无法读取");
    // An empty expected message means the sign-in succeeds. Any other message is the full text the
    // sign-in window would show for that refusal.
    const struct {
        const char* name;
        const TestCertificates::Pair* served; // null: a plain HTTP server
        const char* scheme;
        const char* host;
        QString message;
    } cases[] = {
        {"trusted", &trusted, "https://", "127.0.0.1", QString()},
        {"trusted, by name", &trusted, "https://", "localhost", QString()},
        {"self-signed", &selfSigned, "https://", "127.0.0.1",
         certificate + QStringLiteral("self-signed certificate")},
        {"another host name", &otherHost, "https://", "localhost",
         certificate + QStringLiteral("hostname mismatch")},
        {"another host than this IP", &otherHost, "https://", "127.0.0.1",
         certificate + QStringLiteral("IP address mismatch")},
        {"expired", &expired, "https://", "127.0.0.1",
         certificate + QStringLiteral("certificate has expired")},
        {"http:// to a TLS server", &trusted, "http://", "127.0.0.1", unreadable},
        {"https:// to a plain server", nullptr, "https://", "127.0.0.1", unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = c.served
                                ? std::make_unique<ScriptedServer>(c.served->cert, c.served->key)
                                : std::make_unique<ScriptedServer>();
        server->setReply(QStringLiteral("ValidateUser"), GbkXml(kGranted));
        QElapsedTimer clock;
        clock.start();
        const QString message =
            SignInMessage(QString::fromLatin1(c.scheme) + QString::fromLatin1(c.host) +
                          QStringLiteral(":%1").arg(server->port()));
        EXPECT_EQ(message, c.message);
        // Refused within seconds, not at the 30 s limit.
        EXPECT_LT(clock.elapsed(), 10000);
        // A refused server must never see a request line. An accepted one sees exactly one
        // request, the ValidateUser sign-in.
        EXPECT_EQ(server->requests().size(), c.message.isEmpty() ? 1 : 0);
    }
}

TEST_F(Https, TrustComesFromOpenSslsDefaultPaths) {
    ScriptedServer server(trusted.cert, trusted.key);
    server.setReply(QStringLiteral("ValidateUser"), GbkXml(kGranted));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    {
        SCOPED_TRACE("the system's store, which does not hold the test CA");
        // With no TrustOnly in scope, the test CA is unknown to the client, so even the trusted
        // certificate fails to verify.
        EXPECT_EQ(SignInMessage(url), QStringLiteral("连接服务器失败：服务器证书无法验证：unable "
                                                     "to get local issuer certificate"));
    }
    // Trust is given once as a single file and once as a folder. Each TrustOnly lives only for its
    // own loop pass.
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "SSL_CERT_DIR" : "SSL_CERT_FILE");
        const TrustOnly trust(*certificates, asFolder);
        ASSERT_TRUE(trust.ok());
        EXPECT_EQ(SignInMessage(url), QString());
    }
    // Only the two passes that had trust reached the server. The first refusal sent nothing.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(Https, ANewConnectionResumesTheServersLastSession) {
    // openssl's own server answers any GET with a page that tells whether
    // the connection's session was new or resumed.
    const TrustOnly trust(*certificates);
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // With port 0, s_server picks a free port and prints it in its ACCEPT line. The loop below
    // keeps reading the merged output until that line matches, or until 10 s pass with no new
    // output.
    server.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_server"), QStringLiteral("-accept"),
                  QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), trusted.cert,
                  QStringLiteral("-key"), trusted.key, QStringLiteral("-www")});
    QByteArray said;
    const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch port;
    while (!(port = accept.match(QString::fromLatin1(said))).hasMatch() &&
           server.waitForReadyRead(10000))
        said += server.readAll();
    ASSERT_TRUE(port.hasMatch()) << said.constData();
    const QByteArray address = "https://127.0.0.1:" + port.captured(1).toLatin1() + "/Status";

    QtHttpGet http;
    QStringList sessions;
    for (int i = 0; i < 3; ++i) {
        // Not a read: each GET goes on a connection of its own.
        const HttpResult page = http.get(address);
        ASSERT_TRUE(page.ok) << page.error.toStdString();
        // In -www mode the status page shows whether the session was resumed. Only that marker
        // decides the label.
        sessions.append(QString::fromLatin1(page.body).contains(QLatin1String("Reused, TLS"))
                            ? QStringLiteral("reused")
                            : QStringLiteral("new"));
    }
    // The first connection needs a full handshake. The two later ones each resume the session the
    // client kept from the server.
    EXPECT_EQ(sessions, (QStringList{"new", "reused", "reused"}));
    server.kill();
    server.waitForFinished();
}

TEST_F(Https, TheLimitAndTheSizeCapHoldOverTls) {
    const TrustOnly trust(*certificates);
    ScriptedServer server(trusted.cert, trusted.key);
    // 4 s in all, never silent for more than 0.1 s.
    server.setTrickle(QStringLiteral("GetParam"), QByteArray(40, 'x'), 100);
    server.setReply(QStringLiteral("Small"), QByteArray(1000, 'x'));
    server.setReply(QStringLiteral("Big"), QByteArray(1001, 'x'));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    // This client has an 800 ms limit and a 1000-byte cap. The error text "0.8秒" and the Small/Big
    // pair below confirm both values.
    QtHttpGet http(800, 1000);

    QElapsedTimer clock;
    clock.start();
    const HttpResult slow = http.get(RequestAddress(url, QStringLiteral("GetParam")).encoded());
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.error, QStringLiteral("服务器在0.8秒内没有回复"));
    // The lower bound shows the request ran to the limit and did not fail early. The upper bound
    // shows the trickle did not keep it alive.
    EXPECT_GE(clock.elapsed(), 750);
    EXPECT_LT(clock.elapsed(), 2500);

    EXPECT_TRUE(http.get(RequestAddress(url, QStringLiteral("Small")).encoded()).ok);
    // Big is one byte over the cap, while Small, exactly at the cap, succeeded. The cap is
    // therefore inclusive.
    const HttpResult big = http.get(RequestAddress(url, QStringLiteral("Big")).encoded());
    EXPECT_FALSE(big.ok);
    // An oversized reply gives back no partial body, only the error.
    EXPECT_TRUE(big.body.isEmpty());
    EXPECT_EQ(big.error, QStringLiteral("服务器的回复无法读取"));
}

} // namespace
