#pragma once
// The transport below the GET facade (HttpGet): where an address goes, the
// connections to a server (plain or TLS) and the one GET of an address with
// its single retry. Used by HttpGet.cpp and SpareConnections.cpp only.

#include "HttpGet.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class ClientImpl;
}
struct x509_store_st;
struct ssl_session_st;
struct ssl_st;
struct ssl_ctx_st;

namespace http_transport {

using Clock = std::chrono::steady_clock;

// Where an encoded absolute address goes.
struct Target {
    bool tls = false;
    std::string host;
    int port = 80;
    std::string pathAndQuery; // the address's own bytes from the first "/" on
    // A read-only query or a picture: it may reuse a kept-alive connection
    // and is sent once more when a reused one fails before its reply.
    bool readOnly = false;

    // "host:port", as a failure names the server.
    QString server() const;
    // What connections to the same server share.
    std::string poolKey() const;
};

// False for anything that is not an "http://" or "https://" address with a
// host (or that carries user information).
bool SplitAddress(const QByteArray& address, Target* target);
// The server part of an address that SplitAddress refused, as typed.
QString ServerOfAddress(const QByteArray& address);
// The commands that change nothing on the server: GetParam, GetInfoParam,
// GetImageFile and the statistics and review windows' queries. Every other
// command travels at most once, on a connection of its own.
bool IsReadOnlyCommand(const QByteArray& pathAndQuery);

// The certificates TLS connections trust: the system's store, read once
// through OpenSSL's default paths (so SSL_CERT_FILE and SSL_CERT_DIR count)
// when the first TLS connection needs it.
class TrustStore {
public:
    TrustStore() = default;
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;
    // Null when OpenSSL could not make one (then no certificate verifies).
    x509_store_st* store();

private:
    std::mutex m_mutex;
    bool m_read = false;
    x509_store_st* m_store = nullptr;
};

// The last TLS sessions of each server, one offered when the next
// connection to it begins: a resumed handshake skips sending and checking the
// certificate again (it was checked when the session began). Requests are
// never sent before the handshake ends (no early data), so every request
// still travels at most once.
class TlsSessions {
public:
    TlsSessions() = default;
    ~TlsSessions();
    TlsSessions(const TlsSessions&) = delete;
    TlsSessions& operator=(const TlsSessions&) = delete;
    // Takes over the reference to `session`.
    void keep(const std::string& server, ssl_session_st* session);
    // Sets the server's newest session that can still be resumed on `ssl`,
    // if there is one.
    void offer(const std::string& server, ssl_st* ssl);

private:
    std::mutex m_mutex;
    // Newest last. A TLS 1.3 server sends several tickets, each good for
    // one resumption (OpenSSL marks one used), so that connections opened
    // close together (the pictures' pool, a spare) can each resume.
    std::map<std::string, std::vector<ssl_session_st*>> m_sessions;
};

// One connection to a server: a cpp-httplib client, TLS or not. A TLS one
// verifies the chain against the trust store and the host name (or IP)
// inside the handshake, so a refused server never receives a request line.
class Connection {
public:
    Connection(const Target& target, TrustStore& trust, TlsSessions& sessions, bool keepAlive);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    httplib::ClientImpl& client() { return *m_client; }
    // Why the server's certificate was refused (OpenSSL's words), or "".
    QString certificateProblem() const;
    // Open, idle and with nothing from the server waiting (a server that
    // closed it, or said anything unasked, makes it unusable).
    bool reusable();

    // A connection opened ahead of its request (SpareConnections.h).
    // The TLS context every handshake of this connection uses (with the
    // certificate check and the sessions above), or null over plain HTTP.
    ssl_ctx_st* tlsContext() const;
    // Makes a socket connected ahead of the request (with its finished TLS
    // handshake over HTTPS) the one the next request goes on, as if the
    // client had opened it itself; the client closes it.
    void adopt(int socket, ssl_st* ssl);
    // Like reusable(), for a connection that never carried a request: over
    // TLS the server's own messages after the handshake (session tickets)
    // are read and do not count as something said unasked.
    bool quietSinceOpened();

    // Called by OpenSSL on a transfer thread: its certificate check, a new
    // session, the start of the handshake.
    void noteCertificateError(long error);
    void keepSession(ssl_session_st* session) { m_sessions.keep(m_server, session); }
    void offerSession(ssl_st* ssl) { m_sessions.offer(m_server, ssl); }

    bool reused = false; // carried a request before
    Clock::time_point idleSince;
    bool openedAhead = false;      // a spare (SpareConnections.h)
    Clock::time_point connectedAt; // of a spare

private:
    TlsSessions& m_sessions;
    const std::string m_server; // the pool key
    const bool m_tls;
    std::unique_ptr<httplib::ClientImpl> m_client;
    std::atomic<long> m_certificateError{0};
};

// A small pool of kept-alive connections per server, for read-only queries
// and pictures.
class ConnectionPool {
public:
    ConnectionPool(TrustStore& trust, TlsSessions& sessions)
        : m_trust(trust), m_sessions(sessions) {}
    // An idle connection to the target's server, or a new one.
    std::unique_ptr<Connection> take(const Target& target);
    // A new connection that no request has used.
    std::unique_ptr<Connection> fresh(const Target& target, bool keepAlive);
    // Keeps a connection whose request completed, while there is room.
    void giveBack(const Target& target, std::unique_ptr<Connection> connection);

private:
    TrustStore& m_trust;
    TlsSessions& m_sessions;
    std::mutex m_mutex;
    std::map<std::string, std::vector<std::unique_ptr<Connection>>> m_idle;
};

class SpareConnections;

// One GET on a transfer thread. The requesting thread may stop it (its time
// limit) while it runs.
class Transfer {
public:
    Transfer(const QByteArray& address, qint64 cap, Clock::time_point deadline, int timeoutMs);
    void run(ConnectionPool& pool, SpareConnections& spares);
    void stop();
    HttpResult result;

private:
    struct Attempt;
    std::unique_ptr<Connection> ownConnection(ConnectionPool& pool, SpareConnections& spares);
    Attempt send(Connection& connection);
    void judge(const Attempt& attempt, const Connection& connection);

    Target m_target;
    bool m_valid = false;
    QString m_invalidServer;
    qint64 m_cap = 0;
    Clock::time_point m_deadline;
    int m_timeoutMs = 0;
    std::atomic<bool> m_timedOut{false};
    std::mutex m_clientMutex;
    httplib::ClientImpl* m_client = nullptr; // while an attempt runs
};

} // namespace http_transport
