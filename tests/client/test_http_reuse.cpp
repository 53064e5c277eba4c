// Kept-alive connections, over plain HTTP and over TLS: pictures and
// read-only queries reuse them, and a read whose reused connection the
// server closed before answering is sent once more on a new connection; a
// command that changes something travels on a connection of its own and at
// most once, whatever the server does with it. A command that follows
// another goes on a spare connection opened ahead for it: used only while
// young, open and verified, for that one request.

#include "HttpGet.h"
#include "RecordingMessages.h"
#include "RequestAddress.h"
#include "TestCertificates.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A loopback server, plain or TLS, in the test's thread (the client's local
// event loop serves it while a request waits). It answers each request with
// 200, keeping the connection, and its body names the connection and the
// request; a request that `closes` picks is read and then answered by
// closing the connection without a byte.
class KeepAliveServer {
public:
    struct Seen {
        int connection; // 0, 1, ... in the order they were accepted
        QByteArray target;
    };
    using Closes = std::function<bool(int requestOnConnection, const QByteArray& target)>;

    KeepAliveServer(Closes closes, const TestCertificates::Pair* tls)
        : m_closes(std::move(closes)) {
        if (tls) {
            auto* server = new QSslServer;
            server->setSslConfiguration(ServerConfiguration(*tls));
            QObject::connect(server, &QSslServer::startedEncryptionHandshake, server,
                             [this] { ++m_handshakes; });
            m_server.reset(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost));
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { accept(); });
    }
    // The sockets go first: their last signals still find what they record.
    ~KeepAliveServer() { m_server.reset(); }
    KeepAliveServer(const KeepAliveServer&) = delete;
    KeepAliveServer& operator=(const KeepAliveServer&) = delete;

    QString url() const {
        return (dynamic_cast<QSslServer*>(m_server.get()) ? QStringLiteral("https://")
                                                          : QStringLiteral("http://")) +
               QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
    }
    QList<Seen> seen;

    // Connections accepted so far (over TLS, once their handshake ended).
    int connections() const { return m_connections; }
    // TLS handshakes begun, whether they ended well or not.
    int handshakes() const { return m_handshakes; }
    // Whether the client has closed connection `n` (or close() did).
    bool closed(int connection) const { return m_closed.contains(connection); }
    int requestsOn(int connection) const {
        int count = 0;
        for (const Seen& s : seen)
            count += s.connection == connection ? 1 : 0;
        return count;
    }
    // Closes connection `n` as a server does when it stops waiting: over
    // TLS it says so first (close_notify), then the TCP connection ends.
    void close(int connection) {
        m_closed.insert(connection);
        if (QTcpSocket* socket = m_sockets.value(connection))
            socket->disconnectFromHost();
    }
    // Later connections are offered this certificate instead.
    void serve(const TestCertificates::Pair& pair) {
        static_cast<QSslServer*>(m_server.get())->setSslConfiguration(ServerConfiguration(pair));
    }

private:
    static QSslConfiguration ServerConfiguration(const TestCertificates::Pair& pair) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QFile cert(pair.cert);
        QFile key(pair.key);
        EXPECT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        configuration.setLocalCertificate(QSslCertificate(cert.readAll()));
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

    void accept() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            const int connection = m_connections++;
            m_sockets.insert(connection, socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, connection] { read(socket, connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, connection] {
                m_closed.insert(connection);
                socket->deleteLater();
            });
            read(socket, connection);
        }
    }

    void read(QTcpSocket* socket, int connection) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        qsizetype end;
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            const QByteArray target = head.split(' ').value(1);
            const int nth = m_requests[socket]++;
            seen.append(Seen{connection, target});
            if (m_closes(nth, target)) {
                m_pending.remove(socket);
                socket->abort();
                return;
            }
            const QByteArray body = "connection " + QByteArray::number(connection) + ' ' + target;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    Closes m_closes;
    std::unique_ptr<QTcpServer> m_server;
    int m_connections = 0;
    int m_handshakes = 0;
    QHash<int, QPointer<QTcpSocket>> m_sockets;
    QSet<int> m_closed;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, int> m_requests;
};

// Certificates for the loopback server, made once per suite.
class Certified : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certificates = new TestCertificates;
        served =
            certificates->signedFor(QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1")});
        untrusted =
            certificates->selfSigned(QStringLiteral("untrusted"), {QStringLiteral("IP:127.0.0.1")});
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override { ASSERT_EQ(certificates->error(), QString()); }

    static TestCertificates* certificates;
    static TestCertificates::Pair served;
    static TestCertificates::Pair untrusted;
    const TrustOnly trust{*certificates};
};

TestCertificates* Certified::certificates = nullptr;
TestCertificates::Pair Certified::served;
TestCertificates::Pair Certified::untrusted;

// Each case over plain HTTP and over TLS.
class Reuse : public Certified, public ::testing::WithParamInterface<bool> {
protected:
    const TestCertificates::Pair* tls() const { return GetParam() ? &served : nullptr; }
};

class ReuseOverTls : public Certified {};

QByteArray Picture(const QString& url, const QString& file) {
    return RequestAddress(url, QStringLiteral("GetImageFile"))
        .add(QStringLiteral("File"), file)
        .encoded();
}

QByteArray Command(const QString& url, const QString& command) {
    return RequestAddress(url, command).encoded();
}

// Serves the loopback server (it lives in this thread) until `done` holds;
// false when `ms` passed first.
bool ServeUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

void ServeFor(int ms) {
    ServeUntil([] { return false; }, ms);
}

TEST_P(Reuse, PicturesAndQueriesShareAConnection) {
    KeepAliveServer server([](int, const QByteArray&) { return false; }, tls());
    QtHttpGet http;
    const QList<QByteArray> addresses = {
        Picture(server.url(), QStringLiteral("1.jpg")),
        RequestAddress(server.url(), QStringLiteral("GetParam")).encoded(),
        Picture(server.url(), QStringLiteral("2.jpg"))};
    for (const QByteArray& address : addresses)
        EXPECT_TRUE(http.get(address).ok) << address.constData();
    ASSERT_EQ(server.seen.size(), 3);
    for (const KeepAliveServer::Seen& s : server.seen)
        EXPECT_EQ(s.connection, 0) << s.target.constData();
}

TEST_P(Reuse, APictureWhoseKeptConnectionWasClosedIsFetchedOnceMoreOnANewOne) {
    // The second request on any connection is read and answered by closing.
    KeepAliveServer server([](int nth, const QByteArray&) { return nth == 1; }, tls());
    QtHttpGet http;
    ASSERT_TRUE(http.get(Picture(server.url(), QStringLiteral("1.jpg"))).ok);

    const HttpResult second = http.get(Picture(server.url(), QStringLiteral("2.jpg")));
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    ASSERT_EQ(server.seen.size(), 3);
    // Sent on the kept connection, closed unanswered, sent on a new one.
    EXPECT_EQ(server.seen[1].connection, 0);
    EXPECT_EQ(server.seen[2].connection, 1);
    EXPECT_EQ(server.seen[1].target, server.seen[2].target);
    EXPECT_EQ(second.body, "connection 1 " + server.seen[2].target);
}

TEST_P(Reuse, ASubmissionInTheSameSituationFailsSentOnce) {
    // Every SaveSymbol, and the second request on any connection, is read
    // and answered by closing.
    KeepAliveServer server(
        [](int nth, const QByteArray& target) {
            return nth == 1 || target.startsWith("/SaveSymbol");
        },
        tls());
    RecordingMessages messages;
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state(http, xml);
    state.ServerUrl = server.url();
    ASSERT_TRUE(http.get(Picture(server.url(), QStringLiteral("1.jpg"))).ok);

    EXPECT_FALSE(state.SaveSymbol(QStringLiteral("5"), QStringLiteral("0;10;10;5!"), 5,
                                  QStringLiteral("0"), QString()));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("交卷出错")});
    int saves = 0;
    for (const KeepAliveServer::Seen& s : server.seen) {
        if (s.target.startsWith("/SaveSymbol")) {
            ++saves;
            // Not the picture's kept connection: one of its own.
            EXPECT_NE(s.connection, 0);
        }
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(server.seen.size(), 2);
}

TEST_P(Reuse, ACommandAfterAnotherGoesAloneOnASpareOpenedAhead) {
    KeepAliveServer server([](int, const QByteArray&) { return false; }, tls());
    QtHttpGet http;
    ASSERT_TRUE(http.get(Picture(server.url(), QStringLiteral("1.jpg"))).ok);
    // The first command goes on a new connection; once the server has
    // answered it, a spare opens.
    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.connections() == 3; }));

    const HttpResult saved = http.get(Command(server.url(), QStringLiteral("SaveSymbol")));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    ASSERT_EQ(server.seen.size(), 3);
    // The picture on the pool's connection, each command on one of its own:
    // the second on the spare, opened before it was sent.
    EXPECT_EQ(server.seen[0].connection, 0);
    EXPECT_EQ(server.seen[1].connection, 1);
    EXPECT_EQ(server.seen[2].connection, 2);
    EXPECT_TRUE(server.seen[2].target.startsWith("/SaveSymbol"));
    // One request on it, then the client closes it; and as the command
    // went out on the spare, the next spare opened.
    EXPECT_TRUE(ServeUntil([&] { return server.closed(2) && server.connections() == 4; }));
    EXPECT_EQ(server.requestsOn(2), 1);
    EXPECT_EQ(server.requestsOn(3), 0);
}

TEST_P(Reuse, ASpareTheServerClosedIsDroppedAndTheCommandGoesOnceOnANewConnection) {
    KeepAliveServer server([](int, const QByteArray&) { return false; }, tls());
    QtHttpGet http;
    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.connections() == 2; }));
    server.close(1);
    ServeFor(50);

    const HttpResult saved = http.get(Command(server.url(), QStringLiteral("SaveSymbol")));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    ASSERT_EQ(server.seen.size(), 2);
    EXPECT_EQ(server.requestsOn(1), 0);
    EXPECT_EQ(server.seen[1].connection, 2);
    EXPECT_TRUE(server.seen[1].target.startsWith("/SaveSymbol"));
}

TEST_P(Reuse, ASpareThatAgedUnusedIsClosedAndNothingOpensWhileNoCommandIsSent) {
    KeepAliveServer server([](int, const QByteArray&) { return false; }, tls());
    QtHttpGet http;
    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("CallBack"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.connections() == 2; }));
    // Closed by the client unused, well before the server would give up on
    // it; nothing else opens.
    EXPECT_TRUE(ServeUntil([&] { return server.closed(1); }, 3000));
    ServeFor(300);
    EXPECT_EQ(server.connections(), 2);

    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_EQ(server.seen.size(), 2);
    EXPECT_EQ(server.requestsOn(1), 0);
    EXPECT_EQ(server.seen[1].connection, 2);
}

TEST_P(Reuse, TheSpareClosesWithTheClient) {
    KeepAliveServer server([](int, const QByteArray&) { return false; }, tls());
    auto http = std::make_unique<QtHttpGet>();
    ASSERT_TRUE(http->get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.connections() == 2; }));
    QElapsedTimer timer;
    timer.start();
    http.reset();
    // Long before the spare would have aged out.
    EXPECT_TRUE(ServeUntil([&] { return server.closed(1); }, 1000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(server.requestsOn(1), 0);
}

TEST_P(Reuse, ASubmissionWhoseSpareDropsAfterTheRequestFailsSentOnce) {
    // Every SaveSymbol is read and answered by closing the connection.
    KeepAliveServer server(
        [](int, const QByteArray& target) { return target.startsWith("/SaveSymbol"); }, tls());
    RecordingMessages messages;
    QtHttpGet http;
    XmlReply xml;
    TPublicFuctionObject state(http, xml);
    state.ServerUrl = server.url();
    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.connections() == 2; }));

    EXPECT_FALSE(state.SaveSymbol(QStringLiteral("5"), QStringLiteral("0;10;10;5!"), 5,
                                  QStringLiteral("0"), QString()));
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("交卷出错")});
    ASSERT_EQ(server.seen.size(), 2);
    EXPECT_TRUE(server.seen[1].target.startsWith("/SaveSymbol"));
    EXPECT_EQ(server.seen[1].connection, 1); // the spare
}

INSTANTIATE_TEST_SUITE_P(Schemes, Reuse, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Https" : "Http");
                         });

// A spare's handshake checks the certificate as any other: a server whose
// certificate stopped being trusted after the first command gets no
// request on the spare or on a new connection.
TEST_F(ReuseOverTls, ASpareIsVerifiedAsAnyConnection) {
    // The certificate changes as the first request is answered, before the
    // spare can begin.
    KeepAliveServer* answering = nullptr;
    KeepAliveServer server(
        [&answering](int, const QByteArray&) {
            answering->serve(untrusted);
            return false;
        },
        &served);
    answering = &server;
    QtHttpGet http;
    ASSERT_TRUE(http.get(Command(server.url(), QStringLiteral("GetQuestion"))).ok);
    ASSERT_TRUE(ServeUntil([&] { return server.handshakes() == 2; }));
    ServeFor(100);

    const HttpResult saved = http.get(Command(server.url(), QStringLiteral("SaveSymbol")));
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.startsWith(QStringLiteral("服务器证书无法验证：")))
        << saved.error.toStdString();
    EXPECT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.connections(), 1);
}

} // namespace
