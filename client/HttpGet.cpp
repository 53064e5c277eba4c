#include "HttpGet.h"

#include "FailureReason.h"
#include "HttpConnection.h"
#include "SpareConnections.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <signal.h>
#include <vector>

using http_transport::Clock;
using http_transport::ConnectionPool;
using http_transport::SpareConnections;
using http_transport::TlsSessions;
using http_transport::Transfer;
using http_transport::TrustStore;

QList<HttpResult> IHttpGet::getAll(const QList<QByteArray>& addresses, const Arrival& arrived,
                                   const Arrival& onWorker) {
    QList<HttpResult> results;
    results.reserve(addresses.size());
    for (int i = 0; i < addresses.size(); ++i) {
        results.append(get(addresses[i]));
        if (onWorker)
            onWorker(i, results.last());
        if (arrived)
            arrived(i, results.last());
    }
    return results;
}

HttpResult IHttpGet::getAtMost(const QByteArray& address, qint64 maxBytes) {
    HttpResult result = get(address);
    if (result.ok && result.body.size() > maxBytes) {
        result.ok = false;
        result.body.clear();
        result.error = UnreadableReplyReason();
    }
    return result;
}

struct QtHttpGet::Impl {
    Impl(int timeout, qint64 maxBytes) : timeoutMs(timeout), maxReplyBytes(maxBytes) {}
    int timeoutMs;
    qint64 maxReplyBytes;
    TrustStore trust;
    TlsSessions sessions;
    ConnectionPool pool{trust, sessions};
    SpareConnections spares{trust, sessions};
    // Transfers wait on the network, so they get threads of their own
    // rather than the global pool's, which decoding keeps busy.
    QThreadPool transfers;
};

namespace {

// The GETs of one getAll call: started together on the transfer threads,
// waited for in a local event loop, each stopped at the time limit.
class Batch {
public:
    Batch(const QList<QByteArray>& addresses, int timeoutMs, qint64 cap)
        : m_open(int(addresses.size())), m_done(addresses.size(), false) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        m_transfers.reserve(addresses.size());
        for (const QByteArray& address : addresses)
            m_transfers.push_back(std::make_unique<Transfer>(address, cap, deadline, timeoutMs));
    }

    void start(QThreadPool& threads, ConnectionPool& pool, SpareConnections& spares,
               const IHttpGet::Arrival& arrived, const IHttpGet::Arrival& onWorker) {
        for (int i = 0; i < int(m_transfers.size()); ++i) {
            Transfer* transfer = m_transfers[i].get();
            threads.start([this, &pool, &spares, &arrived, &onWorker, i, transfer] {
                transfer->run(pool, spares);
                if (onWorker)
                    onWorker(i, transfer->result);
                QMetaObject::invokeMethod(
                    &m_context, [this, &arrived, i] { finished(i, arrived); },
                    Qt::QueuedConnection);
            });
        }
    }

    // Returns once every transfer and its callbacks are done. Windows keep
    // repainting, but the user cannot start a second request.
    void wait(int timeoutMs) {
        // The limit of each request as a whole, from now to its last byte. A
        // client not connected yet cannot be stopped, so the stop is
        // repeated until every transfer has given up.
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer); // a coarse one may be 5 % late

        QObject::connect(&limit, &QTimer::timeout, &m_context, [this, &limit] {
            for (std::size_t i = 0; i < m_transfers.size(); ++i) {
                if (!m_done[i])
                    m_transfers[i]->stop();
            }
            limit.start(20);
        });
        limit.start(timeoutMs);
        if (m_open > 0) {
            m_looping = true;
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }

    QList<HttpResult> results() {
        QList<HttpResult> results;
        results.reserve(qsizetype(m_transfers.size()));
        for (const std::unique_ptr<Transfer>& transfer : m_transfers)
            results.append(std::move(transfer->result));
        return results;
    }

private:
    void finished(int i, const IHttpGet::Arrival& arrived) {
        if (arrived)
            arrived(i, m_transfers[i]->result);
        m_done[i] = true;
        if (--m_open == 0 && m_looping)
            m_loop.quit();
    }

    std::vector<std::unique_ptr<Transfer>> m_transfers;
    int m_open;               // transfers whose callbacks have not all returned
    std::vector<bool> m_done; // on the requesting thread only
    bool m_looping = false;
    QEventLoop m_loop;
    // Receiver of this batch's queued work: nothing of it outlives the batch.
    QObject m_context;
};

} // namespace

QtHttpGet::QtHttpGet(int timeoutMs, qint64 maxReplyBytes)
    : m_impl(new Impl(timeoutMs, maxReplyBytes)) {
    m_impl->transfers.setMaxThreadCount(8);
    // OpenSSL writing to a connection the server has closed raises SIGPIPE,
    // which would end the program; the failed write reports it instead.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

QtHttpGet::~QtHttpGet() {
    m_impl->transfers.waitForDone();
    delete m_impl;
}

HttpResult QtHttpGet::get(const QByteArray& address) {
    return getAll({address}).first();
}

HttpResult QtHttpGet::getAtMost(const QByteArray& address, qint64 maxBytes) {
    // The transfer stops reading at the smaller bound, before the rest is
    // in memory.
    return getAllAtMost({address}, std::min(m_impl->maxReplyBytes, maxBytes), {}, {}).first();
}

QList<HttpResult> QtHttpGet::getAll(const QList<QByteArray>& addresses, const Arrival& arrived,
                                    const Arrival& onWorker) {
    return getAllAtMost(addresses, m_impl->maxReplyBytes, arrived, onWorker);
}

QList<HttpResult> QtHttpGet::getAllAtMost(const QList<QByteArray>& addresses, qint64 maxBytes,
                                          const Arrival& arrived, const Arrival& onWorker) {
    Batch batch(addresses, m_impl->timeoutMs, maxBytes);
    batch.start(m_impl->transfers, m_impl->pool, m_impl->spares, arrived, onWorker);
    batch.wait(m_impl->timeoutMs);
    return batch.results();
}
