#include "HttpConnection.h"

#include "FailureReason.h"
#include "GbkText.h"
#include "SpareConnections.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <QUrl>

#include <fcntl.h>
#include <poll.h>

#include <cstdlib>

// Why not QNetworkAccessManager: Qt 6.4 sends a GET again, on a new
// connection, when the connection drops before the reply's status line (up
// to three times, also for custom verbs and requests with a body), and
// offers no setting against it; a submission the server stored just before
// the drop would be stored twice. cpp-httplib's client sends each request
// once and reports a drop as a failure. A command that changes something
// gets a connection of its own: reusing an idle keep-alive connection races
// the server closing it, and losing that race would fail a request the
// server may or may not have seen. Reads may take that risk, since sending
// one again is harmless.

namespace http_transport {

namespace {

// Kept-alive connections per server, and how long one may wait idle.
constexpr std::size_t kMaxIdlePerServer = 6;
constexpr auto kIdleLimit = std::chrono::seconds(60);
// TLS sessions kept per server (OpenSSL's server sends two per handshake).
constexpr std::size_t kSessionsPerServer = 4;

const char* const kReadOnlyCommands[] = {
    "GetParam",    "GetInfoParam",       "GetImageFile", "StaticUser",
    "StatSubject", "QueryStatUserCount", "QueryQuality", "QuerySubject",
    "QueryClass",  "QueryQuestion",      "GetCutParam",  "QueryStQuestion",
};

// OpenSSL's certificate check, for each certificate of the chain and the
// host name: the first error it finds is kept for the failure's reason.
int OnVerify(int ok, X509_STORE_CTX* store) {
    if (ok)
        return ok;
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl) {
        if (auto* owner = static_cast<Connection*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl))))
            owner->noteCertificateError(X509_STORE_CTX_get_error(store));
    }
    return ok;
}

// A new session from the server (TLS 1.3 sends them after the handshake):
// kept for the next connection to it.
int OnNewSession(SSL* ssl, SSL_SESSION* session) {
    auto* owner = static_cast<Connection*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (!owner)
        return 0; // not taken: OpenSSL frees it
    owner->keepSession(session);
    return 1;
}

// The start of the handshake, before the first message is written: the
// moment to offer the server's last session.
void OnInfo(const SSL* ssl, int where, int) {
    // The first handshake only: nothing to offer in a renegotiation.
    if (!(where & SSL_CB_HANDSHAKE_START) || SSL_get_session(ssl))
        return;
    if (auto* owner = static_cast<Connection*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl))))
        owner->offerSession(const_cast<SSL*>(ssl));
}

// TLS 1.2 or later; the chain verified against the shared trust store and
// the host name (or IP address) checked by OpenSSL during the handshake;
// the server's last session offered for resumption.
void PrepareTls(httplib::SSLClient& client, const std::string& host, X509_STORE* trusted,
                Connection* owner) {
    SSL_CTX* ctx = client.ssl_context();
    if (!ctx)
        return; // the client is not valid and connects nowhere
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Without a store the context keeps its empty one: nothing verifies.
    if (trusted && X509_STORE_up_ref(trusted) == 1)
        SSL_CTX_set_cert_store(ctx, trusted);
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    SSL_CTX_set_app_data(ctx, owner);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &OnVerify);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(ctx, &OnNewSession);
    SSL_CTX_set_info_callback(ctx, &OnInfo);
    // OpenSSL's check above takes the place of cpp-httplib's own, which
    // would read the whole system store again for every connection (40 ms
    // and more) and look at the host name only after the handshake.
    client.enable_server_certificate_verification(false);
}

// A cpp-httplib client that can be handed a socket connected ahead of its
// first request. It then sends that request on it as on a socket it opened
// itself (checking first, as always, that the server has not closed it).
template <class Base> class AdoptingClient final : public Base {
public:
    using Base::Base;
    void adopt(int socket, SSL* ssl) {
        std::lock_guard lock(this->socket_mutex_);
        this->socket_.sock = socket;
        this->socket_.ssl = ssl;
    }
    // What quietSinceOpened() says, of the socket and TLS state it holds.
    bool quietSinceOpened() {
        std::lock_guard lock(this->socket_mutex_);
        return this->socket_.is_open() && QuietSocket(this->socket_.sock, this->socket_.ssl);
    }

private:
    // Nothing waiting on the socket, or over TLS nothing but the messages
    // a server may send after the handshake, which are read here.
    static bool QuietSocket(int socket, SSL* ssl) {
        for (int round = 0; round < 8; ++round) {
            pollfd waiting{socket, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, 0);
            if (ready == 0)
                return !ssl || SSL_pending(ssl) == 0;
            if (ready < 0 || !ssl || !ReadOnlyTlsMessages(socket, ssl))
                return false;
        }
        return false; // the server keeps talking
    }
    // Reads what arrived without waiting: true when it held no application
    // data (a session ticket, or part of a record) and did not end the
    // connection.
    static bool ReadOnlyTlsMessages(int socket, SSL* ssl) {
        const int flags = ::fcntl(socket, F_GETFL);
        ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
        char byte = 0;
        const int read = SSL_read(ssl, &byte, 1);
        const int error = SSL_get_error(ssl, read);
        ::fcntl(socket, F_SETFL, flags);
        ERR_clear_error();
        return read <= 0 && error == SSL_ERROR_WANT_READ;
    }
};

using PlainClient = AdoptingClient<httplib::ClientImpl>;
using TlsClient = AdoptingClient<httplib::SSLClient>;

} // namespace

QString Target::server() const {
    const QString name = QString::fromStdString(host);
    return (name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name) +
           QLatin1Char(':') + QString::number(port);
}

std::string Target::poolKey() const {
    return (tls ? "https://" : "http://") + host + ':' + std::to_string(port);
}

bool SplitAddress(const QByteArray& address, Target* target) {
    // Strict parsing refuses what an encoded address never holds (a raw
    // space, a bad escape) while keeping GBK escapes that are not UTF-8.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    target->tls = scheme == QLatin1String("https");
    target->host = url.host().toStdString();
    target->port = url.port(target->tls ? 443 : 80);
    const qsizetype authority = address.indexOf("//") + 2;
    qsizetype start = authority;
    while (start < address.size() && !QByteArray("/?#").contains(address[start]))
        ++start;
    QByteArray rest = address.mid(start);
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest.truncate(fragment);
    if (!rest.startsWith('/'))
        rest.prepend('/');
    target->pathAndQuery = rest.toStdString();
    target->readOnly = IsReadOnlyCommand(rest);
    return true;
}

QString ServerOfAddress(const QByteArray& address) {
    const qsizetype scheme = address.indexOf("://");
    QByteArray server = scheme < 0 ? address : address.mid(scheme + 3);
    for (const char stop : {'/', '?', '#'}) {
        const qsizetype at = server.indexOf(stop);
        if (at >= 0)
            server.truncate(at);
    }
    // User information never appears in a message.
    server = server.mid(server.lastIndexOf('@') + 1);
    return gbk::decode(QByteArray::fromPercentEncoding(server));
}

bool IsReadOnlyCommand(const QByteArray& pathAndQuery) {
    const qsizetype query = pathAndQuery.indexOf('?');
    const QByteArray path = query < 0 ? pathAndQuery : pathAndQuery.left(query);
    const QByteArray command = path.mid(path.lastIndexOf('/') + 1);
    for (const char* readOnly : kReadOnlyCommands) {
        if (command == readOnly)
            return true;
    }
    return false;
}

TrustStore::~TrustStore() {
    X509_STORE_free(m_store); // connections hold references of their own
}

x509_store_st* TrustStore::store() {
    // A mutex rather than std::call_once, whose thread-local state would
    // make the program link the dynamic loader by name.
    std::lock_guard lock(m_mutex);
    if (m_read)
        return m_store;
    m_read = true;
    m_store = X509_STORE_new();
    // The system's trust store, or the file and folder SSL_CERT_FILE and
    // SSL_CERT_DIR name instead.
    if (m_store && X509_STORE_set_default_paths(m_store) != 1) {
        X509_STORE_free(m_store);
        m_store = nullptr;
    }
    ERR_clear_error();
    return m_store;
}

TlsSessions::~TlsSessions() {
    for (const auto& [server, sessions] : m_sessions) {
        for (ssl_session_st* session : sessions)
            SSL_SESSION_free(session);
    }
}

void TlsSessions::keep(const std::string& server, ssl_session_st* session) {
    ssl_session_st* oldest = nullptr;
    {
        std::lock_guard lock(m_mutex);
        std::vector<ssl_session_st*>& kept = m_sessions[server];
        if (kept.size() == kSessionsPerServer) {
            oldest = kept.front();
            kept.erase(kept.begin());
        }
        kept.push_back(session);
    }
    SSL_SESSION_free(oldest);
}

void TlsSessions::offer(const std::string& server, ssl_st* ssl) {
    std::vector<ssl_session_st*> spent; // freed once the lock is released
    {
        std::lock_guard lock(m_mutex);
        std::vector<ssl_session_st*>& kept = m_sessions[server];
        // OpenSSL marks a session that cannot be resumed (any more, or
        // too old for the server to take).
        while (!kept.empty() && !SSL_SESSION_is_resumable(kept.back())) {
            spent.push_back(kept.back());
            kept.pop_back();
        }
        // SSL_set_session takes a reference of its own.
        if (!kept.empty())
            SSL_set_session(ssl, kept.back());
    }
    for (ssl_session_st* session : spent)
        SSL_SESSION_free(session);
}

Connection::Connection(const Target& target, TrustStore& trust, TlsSessions& sessions,
                       bool keepAlive)
    : m_sessions(sessions), m_server(target.poolKey()), m_tls(target.tls) {
    if (target.tls) {
        auto tls = std::make_unique<TlsClient>(target.host, target.port);
        PrepareTls(*tls, target.host, trust.store(), this);
        m_client = std::move(tls);
    } else {
        m_client = std::make_unique<PlainClient>(target.host, target.port);
    }
    m_client->set_url_encode(false); // the target is sent byte for byte
    m_client->set_keep_alive(keepAlive);
    m_client->set_follow_location(false);
    // A TLS client writes its last handshake message and then the request:
    // without this the request would wait for the server's delayed ACK.
    m_client->set_tcp_nodelay(true);
}

Connection::~Connection() = default;

QString Connection::certificateProblem() const {
    const long error = m_certificateError;
    return error == 0 ? QString() : QString::fromUtf8(X509_verify_cert_error_string(error));
}

bool Connection::reusable() {
    if (!m_client->is_socket_open())
        return false;
    pollfd idle{m_client->socket(), POLLIN, 0};
    return ::poll(&idle, 1, 0) == 0;
}

ssl_ctx_st* Connection::tlsContext() const {
    return m_tls ? static_cast<TlsClient&>(*m_client).ssl_context() : nullptr;
}

void Connection::adopt(int socket, ssl_st* ssl) {
    if (m_tls)
        static_cast<TlsClient&>(*m_client).adopt(socket, ssl);
    else
        static_cast<PlainClient&>(*m_client).adopt(socket, nullptr);
}

bool Connection::quietSinceOpened() {
    return m_tls ? static_cast<TlsClient&>(*m_client).quietSinceOpened()
                 : static_cast<PlainClient&>(*m_client).quietSinceOpened();
}

void Connection::noteCertificateError(long error) {
    long none = 0;
    m_certificateError.compare_exchange_strong(none, error);
}

std::unique_ptr<Connection> ConnectionPool::take(const Target& target) {
    std::vector<std::unique_ptr<Connection>> stale; // closed once the lock is released
    std::unique_ptr<Connection> found;
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::unique_ptr<Connection>>& idle = m_idle[target.poolKey()];
        while (!idle.empty() && !found) {
            std::unique_ptr<Connection> last = std::move(idle.back());
            idle.pop_back();
            if (Clock::now() - last->idleSince < kIdleLimit && last->reusable())
                found = std::move(last);
            else
                stale.push_back(std::move(last));
        }
    }
    if (!found)
        return fresh(target, true);
    found->reused = true;
    return found;
}

std::unique_ptr<Connection> ConnectionPool::fresh(const Target& target, bool keepAlive) {
    return std::make_unique<Connection>(target, m_trust, m_sessions, keepAlive);
}

void ConnectionPool::giveBack(const Target& target, std::unique_ptr<Connection> connection) {
    if (!connection->client().is_socket_open())
        return;
    connection->idleSince = Clock::now();
    std::lock_guard lock(m_mutex);
    std::vector<std::unique_ptr<Connection>>& idle = m_idle[target.poolKey()];
    if (idle.size() < kMaxIdlePerServer)
        idle.push_back(std::move(connection));
    else
        connection.reset();
}

struct Transfer::Attempt {
    bool completed = false; // the whole reply arrived
    httplib::Error error = httplib::Error::Success;
    int status = 0;           // once the reply's head arrived
    bool headArrived = false; // the status line and headers arrived
    bool tooLarge = false;
    std::string body;
};

Transfer::Transfer(const QByteArray& address, qint64 cap, Clock::time_point deadline, int timeoutMs)
    : m_cap(cap), m_deadline(deadline), m_timeoutMs(timeoutMs) {
    m_valid = SplitAddress(address, &m_target);
    if (!m_valid)
        result.error = CannotConnectReason(ServerOfAddress(address));
}

void Transfer::run(ConnectionPool& pool, SpareConnections& spares) {
    if (!m_valid)
        return;
    std::unique_ptr<Connection> connection =
        m_target.readOnly ? pool.take(m_target) : ownConnection(pool, spares);
    Attempt attempt = send(*connection);
    // A kept-alive connection the server closed as it was being reused:
    // the read goes once more, on a new connection, if nothing of its reply
    // came. Commands never get here: theirs is a connection of its own.
    const bool dropped =
        attempt.error == httplib::Error::Read || attempt.error == httplib::Error::Write;
    if (connection->reused && dropped && !attempt.headArrived && !m_timedOut) {
        connection = pool.fresh(m_target, true);
        attempt = send(*connection);
    }
    judge(attempt, *connection);
    // The first command of a series (sent on a connection opened for it)
    // opens the next one's spare once the server has answered: the server
    // is there, the spare can resume its TLS session, and it never races
    // the command's own connection to the server.
    if (!m_target.readOnly && !connection->openedAhead && attempt.headArrived)
        spares.prepare(m_target);
    if (m_target.readOnly && result.ok)
        pool.giveBack(m_target, std::move(connection));
}

// A command's connection of its own: the spare opened ahead for it, or a
// new one.
std::unique_ptr<Connection> Transfer::ownConnection(ConnectionPool& pool,
                                                    SpareConnections& spares) {
    std::unique_ptr<Connection> spare = spares.take(m_target, m_deadline);
    if (!spare)
        return pool.fresh(m_target, false);
    // Commands in a row: the next one's spare opens as this one goes out,
    // so that a command sent as soon as this one is answered (GetQuestion
    // after SaveSymbol) finds it open rather than still opening.
    spares.prepare(m_target);
    return spare;
}

Transfer::Attempt Transfer::send(Connection& connection) {
    Attempt attempt;
    const auto remaining = m_deadline - Clock::now();
    // A limit that passed before the client could be stopped ends it here.
    if (m_timedOut || remaining <= Clock::duration::zero()) {
        m_timedOut = true;
        attempt.error = httplib::Error::Canceled;
        return attempt;
    }
    httplib::ClientImpl& client = connection.client();
    client.set_connection_timeout(remaining);
    client.set_read_timeout(remaining);
    client.set_write_timeout(remaining);
    {
        std::lock_guard lock(m_clientMutex);
        m_client = &client;
    }
    const httplib::Result reply = client.Get(
        m_target.pathAndQuery, httplib::Headers(),
        [&](const httplib::Response& response) {
            attempt.headArrived = true;
            attempt.status = response.status;
            const std::string length = response.get_header_value("Content-Length");
            attempt.tooLarge = !length.empty() && std::strtoll(length.c_str(), nullptr, 10) > m_cap;
            return !attempt.tooLarge;
        },
        [&](const char* data, size_t size) {
            attempt.tooLarge = qint64(attempt.body.size() + size) > m_cap;
            if (!attempt.tooLarge)
                attempt.body.append(data, size);
            return !attempt.tooLarge;
        });
    {
        std::lock_guard lock(m_clientMutex);
        m_client = nullptr;
    }
    attempt.completed = bool(reply);
    attempt.error = reply.error();
    return attempt;
}

void Transfer::judge(const Attempt& attempt, const Connection& connection) {
    result.status = attempt.status;
    const bool cannotConnect = attempt.error == httplib::Error::Connection ||
                               attempt.error == httplib::Error::ConnectionTimeout;
    const bool errorStatus = attempt.headArrived && (attempt.status < 200 || attempt.status > 299);
    // cpp-httplib's own time-outs (set to end at the limit) wait in whole
    // milliseconds and may end the transfer just before the limit's timer.
    const bool atLimit = Clock::now() + std::chrono::milliseconds(20) >= m_deadline;
    if (m_timedOut || (!attempt.completed && atLimit && !cannotConnect)) {
        result.error =
            cannotConnect ? CannotConnectReason(m_target.server()) : NoReplyReason(m_timeoutMs);
    } else if (errorStatus) {
        result.error = ErrorStatusReason(attempt.status);
    } else if (attempt.completed && !attempt.tooLarge) {
        result.body = QByteArray(attempt.body.data(), qsizetype(attempt.body.size()));
        result.ok = true;
    } else if (const QString problem = connection.certificateProblem(); !problem.isEmpty()) {
        result.error = CertificateReason(problem);
    } else if (cannotConnect) {
        result.error = CannotConnectReason(m_target.server());
    } else {
        result.error = UnreadableReplyReason();
    }
}

void Transfer::stop() {
    m_timedOut = true;
    std::lock_guard lock(m_clientMutex);
    if (m_client)
        m_client->stop();
}

} // namespace http_transport
