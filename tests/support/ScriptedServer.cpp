/*
 * Runs a cpp-httplib server on its own thread and answers each GET from replies the tests script
 * through the public setters. Every request goes through Impl::handle, which records the raw
 * target and then picks its answer in this order: a dropped connection, a trickled body, a reply
 * matched on a query value, the next queued reply, the standing reply, and otherwise 404. One
 * mutex is shared by handle on the server thread and by the setters and readers on the test
 * thread, so a test may change the script while requests are served. The constructor binds and
 * starts listening, and the destructor stops the server and joins its thread.
 */
#include "ScriptedServer.h"

#include "GbkText.h"

#include <httplib.h>

#include <QFile>
#include <QHash>
#include <QQueue>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
// One scripted answer, copied out under the lock before it is sent.
struct CannedReply {
    QByteArray body;
    int status = 200;
    QByteArray contentType;
};

// Strips the query, so "/GetPaper?Id=3" gives "/GetPaper"; a target without '?' comes back whole.
QByteArray pathOf(const QByteArray& target) {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}
} // namespace

// owned must stay declared before server: members initialise in declaration order, and server
// refers to *owned. Plain and SSL servers are then served through the same base reference.
struct ScriptedServer::Impl {
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::thread thread;
    int port = 0;

    // Guards every field below; it is mutable so the const readers can lock it too.
    mutable std::mutex mutex;
    QHash<QString, CannedReply> standing;
    struct ByValue {
        QString command;
        QByteArray name;
        QString value;
        CannedReply reply;
    };
    // Searched in insertion order, and the first match wins.
    QList<ByValue> byValue;
    // A command whose queue is empty falls through to its standing reply.
    QHash<QString, QQueue<CannedReply>> queued;
    QHash<QString, bool> dropped;
    struct Trickle {
        QByteArray body;
        int intervalMs = 0;
    };
    // An entry with an empty body counts as no trickle.
    QHash<QString, Trickle> trickled;
    // Applies to every request, including drops, trickles and 404s.
    int delayMs = 0;
    QList<QByteArray> targets;

    explicit Impl(std::unique_ptr<httplib::Server> listener)
        : owned(std::move(listener)), server(*owned) {}
    void start();
    void handle(const httplib::Request& req, httplib::Response& res) {
        const QByteArray target = QByteArray::fromStdString(req.target);
        // The command is the percent-decoded path without its leading '/', so "/GetPaper?Id=3"
        // gives "GetPaper".
        const QString command =
            QString::fromLatin1(QByteArray::fromPercentEncoding(pathOf(target).mid(1)));
        CannedReply reply;
        bool found = false;
        bool drop = false;
        int delay = 0;
        Trickle trickle;
        {
            std::lock_guard lock(mutex);
            targets.append(target);
            delay = delayMs;
            drop = dropped.value(command, false);
            trickle = trickled.value(command);
            if (!drop) {
                for (const ByValue& v : std::as_const(byValue)) {
                    bool present = false;
                    // QueryValue returns "" for an absent parameter, so present is checked too;
                    // otherwise a rule for the value "" would match requests that lack the
                    // parameter.
                    if (v.command == command && QueryValue(target, v.name, &present) == v.value &&
                        present) {
                        reply = v.reply;
                        found = true;
                        break;
                    }
                }
                auto q = queued.find(command);
                if (!found && q != queued.end() && !q->isEmpty()) {
                    reply = q->dequeue();
                    found = true;
                } else if (!found && standing.contains(command)) {
                    reply = standing.value(command);
                    found = true;
                }
            }
        }
        // Runs after the request is recorded, so requests() lists it while it is still waiting.
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));

        if (drop) {
            // httplib offers no way to close a connection from a handler
            // before the status line is out. A content provider that fails at
            // once makes httplib close the connection after the headers,
            // with none of the announced body sent: the client sees the
            // connection end in the middle of the reply.
            res.status = 200;
            res.set_content_provider(1024, "text/xml",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        // A trickle overrides any found reply of the same command.
        if (!trickle.body.isEmpty()) {
            res.status = 200;
            const std::string body = trickle.body.toStdString();
            const auto interval = std::chrono::milliseconds(trickle.intervalMs);
            // httplib calls the provider again with a larger offset until the whole length is out.
            // Each call writes one byte after one interval, so a 10-byte body at 100 ms takes
            // about a second.
            res.set_content_provider(
                body.size(), "text/xml",
                [body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(interval);
                    // Fails once the client has given up and closed.
                    return sink.write(body.data() + offset, 1);
                });
            return;
        }
        if (!found) {
            res.status = 404;
            res.set_content("not scripted", "text/plain");
            return;
        }
        res.status = reply.status;
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

// Listens at once; the port is known when the constructor returns.
ScriptedServer::ScriptedServer()
    : m_impl(std::make_unique<Impl>(std::make_unique<httplib::Server>())) {
    m_impl->start();
}

ScriptedServer::ScriptedServer(const QString& certFile, const QString& keyFile)
    : m_impl(std::make_unique<Impl>(std::make_unique<httplib::SSLServer>(
          QFile::encodeName(certFile).constData(), QFile::encodeName(keyFile).constData()))) {
    // Checked before start, so no thread runs for an unusable certificate or key.
    if (!m_impl->server.is_valid())
        throw std::runtime_error("scripted server: cannot use the certificate or key");
    m_impl->start();
}

// The catch-all route is registered before binding, so no request can arrive unrouted. The wait
// below gives up after 5 s and returns even if the server never reports itself running.
void ScriptedServer::Impl::start() {
    server.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    // One request per connection: an idle keep-alive connection would hold
    // stop() for the whole keep-alive time-out.
    server.set_keep_alive_max_count(1);
    // httplib returns the port the system chose, or a negative value when binding fails.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("scripted server: cannot bind 127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop makes listen_after_bind return, and that lets the join finish.
ScriptedServer::~ScriptedServer() {
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

int ScriptedServer::port() const {
    return m_impl->port;
}

QString ScriptedServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_impl->port);
}

// Replaces any earlier standing reply of the command; its queue and value rules stay as they are.
void ScriptedServer::setReply(const QString& command, const QByteArray& body, int status,
                              const QByteArray& contentType) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->standing.insert(command, CannedReply{body, status, contentType});
}

// A rule with the same command, name and value is replaced where it stands, which keeps its place
// in the search order; otherwise the new rule goes last.
void ScriptedServer::setReplyFor(const QString& command, const QByteArray& name,
                                 const QString& value, const QByteArray& body, int status,
                                 const QByteArray& contentType) {
    std::lock_guard lock(m_impl->mutex);
    for (Impl::ByValue& v : m_impl->byValue) {
        if (v.command == command && v.name == name && v.value == value) {
            v.reply = CannedReply{body, status, contentType};
            return;
        }
    }
    m_impl->byValue.append(Impl::ByValue{command, name, value, {body, status, contentType}});
}

void ScriptedServer::queueReply(const QString& command, const QByteArray& body, int status,
                                const QByteArray& contentType) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->queued[command].enqueue(CannedReply{body, status, contentType});
}

// Passing false stores false, which handle treats as no drop.
void ScriptedServer::setDropConnection(const QString& command, bool drop) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->dropped.insert(command, drop);
}

// A later call replaces the earlier one, and an empty body turns the trickle off.
void ScriptedServer::setTrickle(const QString& command, const QByteArray& body, int intervalMs) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->trickled.insert(command, Impl::Trickle{body, intervalMs});
}

void ScriptedServer::setDelayMs(int ms) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->delayMs = ms;
}

// Returns a copy taken under the lock.
QList<QByteArray> ScriptedServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->targets;
}

// Compares raw, undecoded paths, whereas handle matches commands after percent-decoding them.
QList<QByteArray> ScriptedServer::requestsFor(const QString& command) const {
    const QByteArray path = '/' + command.toLatin1();
    QList<QByteArray> result;
    std::lock_guard lock(m_impl->mutex);
    for (const QByteArray& target : m_impl->targets)
        if (pathOf(target) == path)
            result.append(target);
    return result;
}

// Only the record is cleared; the scripted replies stay.
void ScriptedServer::clearRequests() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->targets.clear();
}

QByteArray GbkXml(const QString& body) {
    return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>") + body);
}

// Keys are compared byte for byte without decoding, and the first matching pair wins.
// "a&File=x%20y" with name "File" gives "x y"; name "a" is found with the value "".
QString QueryValue(const QByteArray& target, const QByteArray& name, bool* found) {
    if (found)
        *found = false;
    const qsizetype q = target.indexOf('?');
    if (q < 0)
        return QString();
    for (const QByteArray& pair : target.mid(q + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        if (key != name)
            continue;
        if (found)
            *found = true;
        return gbk::decode(
            QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1)));
    }
    return QString();
}
