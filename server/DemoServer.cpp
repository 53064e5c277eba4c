#include "DemoServer.h"

#include "Database.h"
#include "Handlers.h"
#include "SheetImages.h"
#include "Wire.h"

#include <QDir>
#include <QFile>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A slow or half-open client holds one worker until a time-out lets it go;
// with many workers and short time-outs a few such clients cannot starve
// the others (with cpp-httplib's 8 workers and 5 s waits, 10 half-open
// connections made a normal request take 3.5 s).
constexpr int kWorkers = 64;
constexpr time_t kReadTimeoutSeconds = 2;  // for each read of a request
constexpr time_t kWriteTimeoutSeconds = 5; // for each write of a reply
constexpr time_t kKeepAliveSeconds = 2;    // an idle connection is closed then
constexpr size_t kKeepAliveRequests = 50;  // requests on one connection at most

} // namespace

struct DemoServer::Impl {
    ServerOptions options;
    Database db;
    std::unique_ptr<SheetImages> images;
    std::unique_ptr<httplib::Server> http; // an SSLServer with --tls-cert
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<int> delayMs{0};
    std::mutex faultMutex;
    QMap<QString, Fault> faults;
    QMap<QString, int> delays;
    QString error;
    // Delays wait on this, so stopping never waits for them to run out.
    std::mutex stopMutex;
    std::condition_variable stopping;
    bool stopped = false;
    // What the clients sent, when the options ask for it.
    mutable std::mutex requestMutex;
    QList<QByteArray> requests;

    Fault faultFor(const QString& command) {
        std::lock_guard lock(faultMutex);
        return faults.value(command, Fault::None);
    }

    int delayFor(const QString& command) {
        std::lock_guard lock(faultMutex);
        return delays.value(command, delayMs.load());
    }

    void wait(int ms) {
        std::unique_lock lock(stopMutex);
        stopping.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped; });
    }

    bool openData();
    bool makeListener();
    bool listen();

    Reply dispatch(const QString& command, const QByteArray& target) {
        const Handler handler = handlerFor(command);
        if (!handler)
            return refusal(404, QStringLiteral("未知命令：%1").arg(command));
        const Query query = wire::parseQuery(target);
        HandlerContext context{db, *images};
        try {
            if (command == QLatin1String("GetImageFile"))
                return handler(context, query); // reads no table; may draw a picture
            std::lock_guard lock(db.mutex());
            return handler(context, query);
        } catch (const std::exception& e) {
            return refusal(500,
                           QStringLiteral("服务器内部错误：%1").arg(QString::fromUtf8(e.what())));
        }
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        const QString command = QString::fromUtf8(QByteArray::fromStdString(req.path)).mid(1);
        if (options.recordRequests) {
            std::lock_guard lock(requestMutex);
            requests.append(QByteArray::fromStdString(req.target));
        }
        if (const int delay = delayFor(command); delay > 0)
            wait(delay);
        const Fault fault = faultFor(command);
        if (fault == Fault::Status500) {
            res.status = 500;
            res.set_content("injected fault", "text/plain");
            return;
        }
        if (fault == Fault::Close) {
            // Headers go out, then the connection is closed before the body.
            res.set_content_provider(1024, "text/plain",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (fault == Fault::Empty) {
            res.status = 200;
            res.set_content("", "text/xml");
            return;
        }
        if (fault == Fault::Malformed) {
            res.status = 200;
            const QByteArray broken = wire::toGbk(
                QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><Reply><StudentId>2601"));
            res.set_content(broken.toStdString(), "text/xml; charset=GBK");
            return;
        }
        Reply reply = dispatch(command, QByteArray::fromStdString(req.target));
        if (!reply.filePath.isEmpty()) {
            QFile file(reply.filePath);
            if (!file.open(QIODevice::ReadOnly)) {
                reply = refusal(500, QStringLiteral("无法读取图像文件"));
            } else {
                reply.body = file.readAll();
            }
        }
        if (fault == Fault::Truncated)
            reply.body.truncate(reply.body.size() / 2);
        res.status = reply.status;
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

bool DemoServer::Impl::openData() {
    const QString dataDir = QDir(options.dataDir).absolutePath();
    if (!QDir().mkpath(dataDir)) {
        error = QStringLiteral("cannot create data folder %1").arg(dataDir);
        return false;
    }
    const QString dbFile = options.dbFile.isEmpty()
                               ? QDir(dataDir).filePath(QStringLiteral("demo.sqlite"))
                               : options.dbFile;
    if (!db.open(dbFile, options.students, &error))
        return false;
    QList<layout::Student> students;
    for (const Row& r :
         db.query(QStringLiteral("SELECT student_id, name, class_id, seq FROM students")))
        students.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toInt()});
    images = std::make_unique<SheetImages>(dataDir, students, options.dpi);
    return true;
}

bool DemoServer::Impl::makeListener() {
    if (options.tlsCert.isEmpty()) {
        http = std::make_unique<httplib::Server>();
    } else {
        // The certificate file may hold the chain up to the CA after the
        // server's own certificate.
        const QByteArray cert = QFile::encodeName(options.tlsCert);
        const QByteArray key = QFile::encodeName(options.tlsKey);
        http = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
        if (!http->is_valid()) {
            error = QStringLiteral("cannot use the certificate %1 with the key %2")
                        .arg(options.tlsCert, options.tlsKey);
            return false;
        }
    }
    http->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http->set_read_timeout(kReadTimeoutSeconds, 0);
    http->set_write_timeout(kWriteTimeoutSeconds, 0);
    http->set_keep_alive_timeout(kKeepAliveSeconds);
    http->set_keep_alive_max_count(kKeepAliveRequests);
    http->Get(".*",
              [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    // httplib writes the status line and headers, then the body: with
    // Nagle's algorithm on, the body's last segment waits for the client's
    // delayed acknowledgement of the headers (40 ms on Linux). Accepted
    // sockets inherit the option from the listening one.
    http->set_tcp_nodelay(true);
    return true;
}

bool DemoServer::Impl::listen() {
    int bound = options.port;
    if (bound == 0) {
        bound = http->bind_to_any_port("127.0.0.1");
    } else if (!http->bind_to_port("127.0.0.1", bound)) {
        bound = -1;
    }
    if (bound <= 0) {
        error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.port);
        return false;
    }
    port = bound;
    thread = std::thread([this] { http->listen_after_bind(); });
    // A stop() before the listener runs would be lost and stop() would wait
    // for it for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

DemoServer::DemoServer(ServerOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->faults = m_impl->options.faults;
    m_impl->delays = m_impl->options.delays;
    m_impl->delayMs = m_impl->options.delayMs;
}

DemoServer::~DemoServer() {
    stop();
}

bool DemoServer::start() {
    Impl& d = *m_impl;
    return d.openData() && d.makeListener() && d.listen();
}

void DemoServer::stop() {
    Impl& d = *m_impl;
    if (d.thread.joinable()) {
        {
            std::lock_guard lock(d.stopMutex);
            d.stopped = true;
        }
        d.stopping.notify_all();
        d.http->stop();
        d.thread.join();
    }
    d.db.close();
}

int DemoServer::port() const {
    return m_impl->port;
}

QString DemoServer::error() const {
    return m_impl->error;
}

void DemoServer::setFault(const QString& command, Fault fault) {
    std::lock_guard lock(m_impl->faultMutex);
    if (fault == Fault::None)
        m_impl->faults.remove(command);
    else
        m_impl->faults.insert(command, fault);
}

void DemoServer::setDelayMs(int ms) {
    m_impl->delayMs = ms;
}

void DemoServer::setDelayMs(const QString& command, int ms) {
    std::lock_guard lock(m_impl->faultMutex);
    if (ms <= 0)
        m_impl->delays.remove(command);
    else
        m_impl->delays.insert(command, ms);
}

QList<QByteArray> DemoServer::requests() const {
    std::lock_guard lock(m_impl->requestMutex);
    return m_impl->requests;
}

int DemoServer::pregenerate(int threads) {
    return m_impl->images ? m_impl->images->generateAll(threads) : 0;
}
