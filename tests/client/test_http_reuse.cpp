// Kept-alive connections, over plain HTTP and over TLS: pictures and
// read-only queries reuse them, and a read whose reused connection the
// server closed before answering is sent once more on a new connection; a
// command that changes something travels on a connection of its own and at
// most once, whatever the server does with it.

#include "HttpGet.h"
#include "RecordingMessages.h"
#include "RequestAddress.h"
#include "TestCertificates.h"
#include "UntPublic.h"
#include "XmlReply.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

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
            m_server.reset(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost));
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { accept(); });
    }
    QString url() const {
        return (dynamic_cast<QSslServer*>(m_server.get()) ? QStringLiteral("https://")
                                                          : QStringLiteral("http://")) +
               QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
    }
    QList<Seen> seen;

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
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, connection] { read(socket, connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, int> m_requests;
};

class Reuse : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        certificates = new TestCertificates;
        served =
            certificates->signedFor(QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1")});
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override { ASSERT_EQ(certificates->error(), QString()); }
    const TestCertificates::Pair* tls() const { return GetParam() ? &served : nullptr; }

    static TestCertificates* certificates;
    static TestCertificates::Pair served;
    const TrustOnly trust{*certificates};
};

TestCertificates* Reuse::certificates = nullptr;
TestCertificates::Pair Reuse::served;

QByteArray Picture(const QString& url, const QString& file) {
    return RequestAddress(url, QStringLiteral("GetImageFile"))
        .add(QStringLiteral("File"), file)
        .encoded();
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

INSTANTIATE_TEST_SUITE_P(Schemes, Reuse, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Https" : "Http");
                         });

} // namespace
