// Request addresses and the GET facade, over real loopback HTTP.
#include "GbkText.h"
#include "HttpGet.h"
#include "RequestAddress.h"
#include "ScriptedServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {
QString serverUrl(const ScriptedServer& server) {
    return QStringLiteral("http://") + server.address();
}

// A server that reads each request to the end of its head and then closes
// the connection without a byte of reply (httplib cannot close before the
// status line). It runs in the test's thread: the client's local event loop
// serves it.
class ClosingServer {
public:
    // Listens on a free localhost port and gathers each connection's bytes per socket until the
    // blank line that ends the request head. It then counts the request and closes the socket
    // closeAfterMs later. With 0 it closes as soon as control returns to the event loop; with 150
    // the client waits on an open connection before the drop.
    explicit ClosingServer(int closeAfterMs) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, closeAfterMs] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, closeAfterMs] {
                                     // A head may arrive over several reads, so bytes build up
                                     // under the socket's key until the terminator is seen.
                                     m_heads[socket] += socket->readAll();
                                     if (!m_heads[socket].contains("\r\n\r\n"))
                                         return;
                                     // Removing the entry before counting means later bytes on the
                                     // same socket start a fresh head, so a second request on that
                                     // connection would be counted as well.
                                     m_heads.remove(socket);
                                     ++requests;
                                     // The timer's context is the socket, so the timer goes away
                                     // if the socket is destroyed first.
                                     QTimer::singleShot(closeAfterMs, socket, [socket] {
                                         socket->close();
                                         socket->deleteLater();
                                     });
                                 });
            }
        });
    }
    // The target must begin with '/', since it is appended straight after the port.
    QByteArray address(const QByteArray& target) const {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + target;
    }
    // Counts complete heads over all connections. The tests compare it with 1 or 2 to show that no
    // request was sent a second time.
    int requests = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_heads;
};

// A loopback port with nothing listening on it.
int closedPort() {
    // The system picks a free port, which is closed again at once, so a connection to it is
    // expected to be refused.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

// Parameters appear in the order they were added. An int is written in decimal, and a null QString
// leaves nothing after "Empty=".
TEST(RequestAddress, BuildsNamesAndValuesInOrder) {
    const QByteArray address =
        RequestAddress(QStringLiteral("http://127.0.0.1:18080"), QStringLiteral("GetParam"))
            .add(QStringLiteral("UserId"), QStringLiteral("t01"))
            .add(QStringLiteral("PermissionId"), 12)
            .add(QStringLiteral("Empty"), QString())
            .encoded();
    EXPECT_EQ(address,
              QByteArray("http://127.0.0.1:18080/GetParam?UserId=t01&PermissionId=12&Empty="));
}

TEST(RequestAddress, ServerPartKeepsWhatWasTyped) {
    // The server part is escaped but not normalised. The space in the host becomes %20, and
    // non-ASCII characters become escapes of their GBK bytes rather than UTF-8.
    EXPECT_EQ(EncodeServerUrl(QStringLiteral("http://my host:80/sub")),
              QByteArray("http://my%20host:80/sub"));
    EXPECT_EQ(EncodeServerUrl(QStringLiteral("http://评卷")), QByteArray("http://%C6%C0%BE%ED"));
}

TEST(RequestAddress, ValuesReachTheServerAsTheirGbkBytes) {
    ScriptedServer server;
    server.setReply(QStringLiteral("SaveSymbol"), "ok");
    QtHttpGet http;
    // Each value holds something that would split the query, end it, or upset percent decoding if
    // sent raw: space, '&', '=', '#', '+', '%' and non-ASCII text. "~-._" covers the unreserved
    // marks.
    const QString values[] = {
        QStringLiteral("a b"),     QStringLiteral("x&UserId=evil"), QStringLiteral("a=b"),
        QStringLiteral("#frag"),   QStringLiteral("1+1"),           QStringLiteral("100%"),
        QStringLiteral("成功 好"), QStringLiteral("~-._"),
    };
    for (const QString& value : values) {
        // Clearing on each pass lets the size check below require exactly one request for this
        // value.
        server.clearRequests();
        const QByteArray address = RequestAddress(serverUrl(server), QStringLiteral("SaveSymbol"))
                                       .add(QStringLiteral("UserId"), QStringLiteral("t01"))
                                       .add(QStringLiteral("Description"), value)
                                       .encoded();
        const HttpResult result = http.get(address);
        ASSERT_TRUE(result.ok) << value.toStdString() << " " << result.error.toStdString();
        const QList<QByteArray> targets = server.requestsFor(QStringLiteral("SaveSymbol"));
        ASSERT_EQ(targets.size(), 1);
        // The request line carries exactly the address's path and query.
        EXPECT_EQ(targets.first(), address.mid(address.indexOf('/', 7)));
        EXPECT_EQ(QueryValue(targets.first(), "UserId"), QStringLiteral("t01"));
        // Getting the whole value back shows nothing leaked into other parameters. For example,
        // "x&UserId=evil" must leave UserId as t01 and stay whole in Description.
        EXPECT_EQ(QueryValue(targets.first(), "Description"), value);
        // 12 is the length of "Description=". Description is the last parameter, so the rest of
        // the target is its escaped value.
        const QByteArray raw = targets.first().mid(targets.first().indexOf("Description=") + 12);
        EXPECT_EQ(QByteArray::fromPercentEncoding(raw), gbk::encode(value));
    }
    // Non-UTF-8 escapes pass Qt's URL handling untouched.
    server.clearRequests();
    // Pins the exact bytes on the wire: GBK escapes plus %20 for the space, with nothing
    // re-encoded on the way out.
    http.get(RequestAddress(serverUrl(server), QStringLiteral("SaveSymbol"))
                 .add(QStringLiteral("Tag"), QStringLiteral("成功 好"))
                 .encoded());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first(), QByteArray("/SaveSymbol?Tag=%B3%C9%B9%A6%20%BA%C3"));
}

TEST(HttpGet, ReturnsTheBodyBytesUnchanged) {
    ScriptedServer server;
    // A GBK XML body followed by CRLF, a control byte and 0xFF would change under any text
    // decoding or line-ending conversion.
    const QByteArray body = GbkXml(QStringLiteral("<R><Name>张三</Name></R>")) + "\r\n\x01\xFF";
    server.setReply(QStringLiteral("GetQuestion"), body);
    QtHttpGet http;
    const HttpResult result =
        http.get(RequestAddress(serverUrl(server), QStringLiteral("GetQuestion")).encoded());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, body);
}

TEST(HttpGet, FailuresAreReportedWithoutTheAddress) {
    ScriptedServer server;
    // The four cases fail in different ways: a 500, a 404 for a command with no reply set, a 302
    // that must not count as success, and a connection dropped before any status.
    server.setReply(QStringLiteral("Broken"), "oops", 500);
    server.setReply(QStringLiteral("Moved"), "", 302);
    server.setDropConnection(QStringLiteral("Dropped"));
    const struct {
        QString command;
        int status;
    } cases[] = {
        {QStringLiteral("Broken"), 500},
        {QStringLiteral("Unscripted"), 404},
        {QStringLiteral("Moved"), 302},
        {QStringLiteral("Dropped"), -1},
    };
    QtHttpGet http;
    for (const auto& c : cases) {
        const QByteArray address = RequestAddress(serverUrl(server), c.command)
                                       .add(QStringLiteral("Password"), QStringLiteral("secret"))
                                       .encoded();
        const HttpResult result = http.get(address);
        EXPECT_FALSE(result.ok) << c.command.toStdString();
        // A dropped connection has no HTTP status, so -1 marks the case whose status is not
        // checked.
        if (c.status >= 0) {
            EXPECT_EQ(result.status, c.status) << c.command.toStdString();
        }
        EXPECT_FALSE(result.error.isEmpty());
        // The address carries a password and the host, so the error text must not echo the
        // address.
        EXPECT_FALSE(result.error.contains(QStringLiteral("secret"))) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QStringLiteral("127.0.0.1")))
            << result.error.toStdString();
    }
    // The server read the dropped request exactly once before closing it.
    EXPECT_EQ(server.requestsFor(QStringLiteral("Dropped")).size(), 1);
}

TEST(HttpGet, RefusedConnectionFails) {
    QtHttpGet http;
    const HttpResult result = http.get(QByteArray("http://127.0.0.1:") +
                                       QByteArray::number(closedPort()) + "/ValidateUser?UserId=a");
    EXPECT_FALSE(result.ok);
    // Status 0 marks a failure with no HTTP reply at all.
    EXPECT_EQ(result.status, 0);
}

TEST(HttpGet, InvalidAddressFailsWithoutRequest) {
    QtHttpGet http;
    // One address has an unescaped space in its path; the other has no scheme or host. Both must
    // fail.
    EXPECT_FALSE(http.get("http://127.0.0.1:1/a b").ok);
    EXPECT_FALSE(http.get("not an address").ok);
}

TEST(HttpGet, SilentServerTimesOut) {
    ScriptedServer server;
    server.setReply(QStringLiteral("GetParam"), "late");
    server.setDelayMs(1500);
    // The first constructor argument is the whole-request limit in milliseconds. Here it is 300 ms
    // against a reply due at 1500 ms; the 1450 ms bound leaves room for scheduling.
    QtHttpGet http(300);
    QElapsedTimer clock;
    clock.start();
    const HttpResult result =
        http.get(RequestAddress(serverUrl(server), QStringLiteral("GetParam")).encoded());
    EXPECT_LT(clock.elapsed(), 1450); // gave up before the reply came at 1500 ms
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.isEmpty());
}

TEST(HttpGet, ADroppedConnectionIsAFailedRequestSentOnce) {
    // Qt would send such a request again on a new connection; a submission
    // the server stored before the drop would then be stored twice.
    const struct {
        QByteArray target;
        int closeAfterMs;
    } cases[] = {
        {"/SaveSymbol?UserId=t01&Mark=5", 0},
        {"/GetQuestion?UserId=t01&PermissionId=010101", 150},
    };
    QtHttpGet http;
    for (const auto& c : cases) {
        // A fresh server for each case, so requests counts only that case's attempts.
        ClosingServer server(c.closeAfterMs);
        const HttpResult result = http.get(server.address(c.target));
        EXPECT_FALSE(result.ok) << c.target.constData();
        EXPECT_EQ(result.status, 0);
        EXPECT_FALSE(result.error.isEmpty());
        // The pause gives any delayed retry time to reach the server before the count is checked.
        QTest::qWait(200); // no late second try either
        EXPECT_EQ(server.requests, 1) << c.target.constData();
    }
    ClosingServer server(0);
    // Sending together must not resend either: two addresses give two heads and two failures.
    const QList<HttpResult> both = http.getAll(
        {server.address("/GetImageFile?File=1"), server.address("/GetImageFile?File=2")});
    QTest::qWait(200);
    EXPECT_EQ(server.requests, 2);
    ASSERT_EQ(both.size(), 2);
    EXPECT_FALSE(both[0].ok);
    EXPECT_FALSE(both[1].ok);
}

TEST(HttpGet, TheLimitCoversTheWholeRequestNotOnlySilence) {
    ScriptedServer server;
    // 4 s in all, never silent for more than 0.1 s.
    server.setTrickle(QStringLiteral("GetParam"), QByteArray(40, 'x'), 100);
    // The trickle keeps the connection busy, so a timeout that only watches for idleness would
    // never fire. Taking 750 to 2500 ms shows the 800 ms limit ended the request long before the 4
    // s stream finished.
    QtHttpGet http(800);
    QElapsedTimer clock;
    clock.start();
    const HttpResult result =
        http.get(RequestAddress(serverUrl(server), QStringLiteral("GetParam")).encoded());
    const qint64 elapsed = clock.elapsed();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.isEmpty());
    // The expected message gives the limit in seconds, with 800 ms written as 0.8.
    EXPECT_EQ(result.error, QStringLiteral("服务器在0.8秒内没有回复"));
    EXPECT_GE(elapsed, 750);
    EXPECT_LT(elapsed, 2500);
}

TEST(HttpGet, GetAllSendsTogetherAndAnswersInOrder) {
    ScriptedServer server;
    QList<QByteArray> addresses;
    for (int k = 0; k < 4; ++k) {
        // The reply is keyed on the File value, so each address gets its own body and a result in
        // the wrong slot would show the wrong number.
        server.setReplyFor(QStringLiteral("GetImageFile"), "File", QString::number(k),
                           "picture " + QByteArray::number(k));
        addresses.append(RequestAddress(serverUrl(server), QStringLiteral("GetImageFile"))
                             .add(QStringLiteral("File"), QString::number(k))
                             .encoded());
    }
    // The malformed address at index 2 moves files 2 and 3 to indices 3 and 4; k below maps them
    // back.
    addresses.insert(2, "not an address");
    // Four real requests at 400 ms each would take 1.6 s in series, so finishing under 1200 ms
    // shows they overlap.
    server.setDelayMs(400);

    QtHttpGet http;
    QThread* const requester = QThread::currentThread();
    std::atomic<int> offThread{0};
    QList<int> arrivedAfterWork;
    QList<int> arrivedOnRequester;
    QElapsedTimer clock;
    clock.start();
    // The last callback runs off the requesting thread and may change a result; the earlier one
    // then sees it on the requester. The '!' that the later callback adds proves that order.
    const QList<HttpResult> results = http.getAll(
        addresses,
        [&](int i, HttpResult& r) {
            if (r.body.endsWith('!'))
                arrivedAfterWork.append(i);
            if (QThread::currentThread() == requester)
                arrivedOnRequester.append(i);
        },
        [&](int, HttpResult& r) {
            if (QThread::currentThread() != requester)
                ++offThread;
            r.body += '!';
        });
    const qint64 elapsed = clock.elapsed();

    // One after another they would take 1.6 s.
    EXPECT_LT(elapsed, 1200);
    ASSERT_EQ(results.size(), 5);
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            EXPECT_FALSE(results[i].ok);
            // Even the failed address passes through the work callback, so its empty body becomes
            // "!".
            EXPECT_EQ(results[i].body, QByteArray("!"));
            continue;
        }
        const int k = i < 2 ? i : i - 1;
        EXPECT_TRUE(results[i].ok) << i;
        EXPECT_EQ(results[i].body, "picture " + QByteArray::number(k) + "!");
    }
    // All five results, the failed one included, were worked on off the requester.
    EXPECT_EQ(offThread, 5);
    std::sort(arrivedAfterWork.begin(), arrivedAfterWork.end());
    std::sort(arrivedOnRequester.begin(), arrivedOnRequester.end());
    EXPECT_EQ(arrivedAfterWork, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(arrivedOnRequester, (QList<int>{0, 1, 2, 3, 4}));
    // Only four requests reached the server, so the malformed address was never sent.
    EXPECT_EQ(server.requestsFor(QStringLiteral("GetImageFile")).size(), 4);
}

TEST(HttpGet, ReplyBeyondTheSizeCapFails) {
    ScriptedServer server;
    server.setReply(QStringLiteral("Small"), QByteArray(1000, 'x'));
    server.setReply(QStringLiteral("Big"), QByteArray(1001, 'x'));
    server.setReply(QStringLiteral("Huge"), QByteArray(512 * 1024, 'x'));
    // The second argument caps the body at 1000 bytes. 1000 passes and 1001 fails, so the cap is
    // inclusive.
    QtHttpGet http(30000, 1000);
    EXPECT_TRUE(http.get(RequestAddress(serverUrl(server), QStringLiteral("Small")).encoded()).ok);
    EXPECT_FALSE(http.get(RequestAddress(serverUrl(server), QStringLiteral("Big")).encoded()).ok);
    const HttpResult huge =
        http.get(RequestAddress(serverUrl(server), QStringLiteral("Huge")).encoded());
    EXPECT_FALSE(huge.ok);
    // A body over the cap is discarded, not returned cut short.
    EXPECT_TRUE(huge.body.isEmpty());
}

// A transport that is not the program's: the default getAtMost.
class PlainHttp : public IHttpGet {
public:
    // Forwarding to the real transport keeps the same wire behaviour. Because only get is
    // overridden, getAtMost comes from IHttpGet itself.
    explicit PlainHttp(IHttpGet& inner) : m_inner(inner) {}
    HttpResult get(const QByteArray& address) override { return m_inner.get(address); }

private:
    IHttpGet& m_inner;
};

// Each kind of reply has its bound: a picture keeps the transport's, an XML
// reply is refused beyond its own (the program's transport refuses it as it
// arrives, any other once it has it).
TEST(HttpGet, AKindOfReplyIsRefusedBeyondItsOwnBound) {
    ScriptedServer server;
    // A 5 MiB body, which the transport's default cap must admit, since a plain get succeeds.
    server.setReply(QStringLiteral("Reply"), QByteArray(5 * 1024 * 1024, 'x'));
    const QByteArray address = RequestAddress(serverUrl(server), QStringLiteral("Reply")).encoded();
    QtHttpGet http(30000);
    PlainHttp plain(http);
    for (IHttpGet* transport : {static_cast<IHttpGet*>(&http), static_cast<IHttpGet*>(&plain)}) {
        EXPECT_TRUE(transport->get(address).ok);
        // A 4 MiB bound refuses the reply, while a bound of exactly 5 MiB accepts it.
        const HttpResult refused = transport->getAtMost(address, 4 * 1024 * 1024);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.body.isEmpty());
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_TRUE(transport->getAtMost(address, 5 * 1024 * 1024).ok);
        // The bound holds for that request only.
        EXPECT_EQ(transport->get(address).body.size(), 5 * 1024 * 1024);
    }
}

// Queued replies are used up in order, then the standing reply answers every later request. The
// queued 500 shows that a queued reply carries its own status.
TEST(ScriptedServer, QueuedRepliesComeBeforeTheStandingOne) {
    ScriptedServer server;
    server.setReply(QStringLiteral("GetQuestion"), "standing");
    server.queueReply(QStringLiteral("GetQuestion"), "first");
    server.queueReply(QStringLiteral("GetQuestion"), "second", 500);
    QtHttpGet http;
    const QByteArray address =
        RequestAddress(serverUrl(server), QStringLiteral("GetQuestion")).encoded();
    EXPECT_EQ(http.get(address).body, QByteArray("first"));
    EXPECT_EQ(http.get(address).status, 500);
    EXPECT_EQ(http.get(address).body, QByteArray("standing"));
    EXPECT_EQ(http.get(address).body, QByteArray("standing"));
    EXPECT_EQ(server.requestsFor(QStringLiteral("GetQuestion")).size(), 4);
    // Requests are recorded per command, so none appear for a command that was never called.
    EXPECT_TRUE(server.requestsFor(QStringLiteral("GetParam")).isEmpty());
}
