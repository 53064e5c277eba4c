#pragma once
// The one synchronous HTTP GET of the program.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct HttpResult {
    bool ok = false; // transfer completed with a success (2xx) status
    int status = 0;  // HTTP status, 0 when no reply arrived
    QByteArray body; // reply body, bytes unchanged
    // Why it failed, one of the reasons of FailureReason.h; it names the
    // server's host and port at most, never the path or the query.
    QString error;
};

class IHttpGet {
public:
    virtual ~IHttpGet() = default;
    // `address` is an encoded absolute address ("http://host:port/Cmd?..."
    // or "https://..."). Every command that changes something on the server
    // travels at most once: a connection that drops before the whole reply
    // has arrived is a failed request, never sent again. A read-only query
    // or a picture may be sent once more, when the kept-alive connection it
    // was sent on fails before any of its reply arrived.
    virtual HttpResult get(const QByteArray& address) = 0;

    // As get, for a kind of reply that is never larger than `maxBytes` (an
    // XML reply, a bare word): a larger one is a failed request, refused as
    // it arrives, before it is all in memory. The default reads the whole
    // reply first (within the transport's own bound) and then refuses it.
    virtual HttpResult getAtMost(const QByteArray& address, qint64 maxBytes);

    // Called as each GET of getAll completes, with its position in the list;
    // the result may be changed or moved from (what is left of it is what
    // getAll returns at that position).
    using Arrival = std::function<void(int index, HttpResult& result)>;
    // Several GETs together (the pictures of one paper); results in the
    // order of `addresses`. Each travels as get() says.
    //  - `onWorker` runs for each result as it arrives, on a worker thread
    //    where the transport has them (decoding, while later transfers still
    //    run); it must touch nothing but that result and what it owns;
    //  - `arrived` runs on the requesting thread, after `onWorker` of the
    //    same result.
    // getAll returns once every callback has returned. The default makes the
    // GETs one after another and runs both callbacks on the calling thread.
    virtual QList<HttpResult> getAll(const QList<QByteArray>& addresses,
                                     const Arrival& arrived = {}, const Arrival& onWorker = {});
};

// cpp-httplib's client on transfer threads of its own, waited for in a
// local event loop that excludes user input: windows keep repainting while
// the user cannot start a second request. The wait cursor is the windows'
// business: they show it around each command. getAll sends its GETs at the
// same time and runs `onWorker` on the transfer thread that received the
// reply.
//
// "https://" addresses go over TLS, the server's certificate verified
// against the system's trust store (OpenSSL's default paths, so
// SSL_CERT_FILE and SSL_CERT_DIR count) and its host name or IP address
// checked; nothing falls back to plain HTTP. A command that changes
// something on the server gets a new connection that carries it alone
// (opened ahead, as the previous command was sent, when one follows
// another within moments); read-only queries and pictures share a small
// pool of kept-alive connections per server.
class QtHttpGet : public IHttpGet {
public:
    // `timeoutMs` limits each request as a whole, from sending to the last
    // byte of the reply (a server trickling bytes does not extend it).
    explicit QtHttpGet(int timeoutMs = 30000, qint64 maxReplyBytes = 64 * 1024 * 1024);
    QtHttpGet(const QtHttpGet&) = delete;
    QtHttpGet& operator=(const QtHttpGet&) = delete;
    ~QtHttpGet() override;
    HttpResult get(const QByteArray& address) override;
    HttpResult getAtMost(const QByteArray& address, qint64 maxBytes) override;
    QList<HttpResult> getAll(const QList<QByteArray>& addresses, const Arrival& arrived = {},
                             const Arrival& onWorker = {}) override;

private:
    QList<HttpResult> getAllAtMost(const QList<QByteArray>& addresses, qint64 maxBytes,
                                   const Arrival& arrived, const Arrival& onWorker);

    struct Impl;
    Impl* m_impl;
};
