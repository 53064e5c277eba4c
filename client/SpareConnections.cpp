#include "SpareConnections.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace http_transport {

namespace {

// Waits are cut into slices so that a transport being destroyed ends them
// at once.
constexpr auto kSlice = std::chrono::milliseconds(20);

// Until the socket is ready for `events` (true), the deadline passes or
// `abandon` is set.
bool WaitFor(int socket, short events, Clock::time_point deadline,
             const std::atomic<bool>& abandon) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (abandon || left.count() <= 0)
            return false;
        pollfd ready{socket, events, 0};
        const int result = ::poll(&ready, 1, int(std::min(left, kSlice).count()));
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
    }
}

// A non-blocking TCP connection to one address, with the options every
// connection of the transport has (no Nagle delay: the request is one
// small write after the handshake).
int ConnectTo(const addrinfo& address, Clock::time_point deadline,
              const std::atomic<bool>& abandon) {
    const int socket = ::socket(
        address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (socket < 0)
        return -1;
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    int failure = 0;
    socklen_t length = sizeof failure;
    const bool connected =
        ::connect(socket, address.ai_addr, address.ai_addrlen) == 0 ||
        (errno == EINPROGRESS && WaitFor(socket, POLLOUT, deadline, abandon) &&
         ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0);
    if (!connected) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// The first address of the server that takes a connection, as cpp-httplib
// tries them; -1 when none does by the deadline.
int ConnectTcp(const Target& target, Clock::time_point deadline, const std::atomic<bool>& abandon) {
    if (abandon)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.host.c_str(), std::to_string(target.port).c_str(), &hints, &found) !=
        0)
        return -1;
    int socket = -1;
    for (const addrinfo* address = found; address && socket < 0; address = address->ai_next)
        socket = ConnectTo(*address, deadline, abandon);
    ::freeaddrinfo(found);
    return socket;
}

// The TLS handshake on a connected non-blocking socket, with the
// connection's own context: its certificate check (chain and host name)
// refuses a server as it refuses any, and the server's last session is
// offered. The host goes in the server name extension as cpp-httplib puts
// it. Null when the handshake failed.
SSL* Handshake(SSL_CTX* context, int socket, const std::string& host, Clock::time_point deadline,
               const std::atomic<bool>& abandon) {
    SSL* ssl = context ? SSL_new(context) : nullptr;
    if (!ssl || SSL_set_fd(ssl, socket) != 1 ||
        SSL_set_tlsext_host_name(ssl, const_cast<char*>(host.c_str())) != 1) {
        SSL_free(ssl);
        return nullptr;
    }
    for (;;) {
        const int result = SSL_connect(ssl);
        if (result == 1)
            return ssl;
        const int error = SSL_get_error(ssl, result);
        const short events = error == SSL_ERROR_WANT_READ    ? POLLIN
                             : error == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                             : 0;
        if (events == 0 || !WaitFor(socket, events, deadline, abandon)) {
            SSL_free(ssl);
            ERR_clear_error();
            return nullptr;
        }
    }
}

// Connects `connection` ahead of its request: TCP, and over TLS the
// handshake, then hands the socket to its client (blocking again, as the
// client keeps its sockets).
bool OpenAhead(Connection& connection, const Target& target, Clock::time_point deadline,
               const std::atomic<bool>& abandon) {
    const int socket = ConnectTcp(target, deadline, abandon);
    if (socket < 0)
        return false;
    connection.openedAhead = true;
    connection.connectedAt = Clock::now();
    SSL* ssl = nullptr;
    if (target.tls) {
        ssl = Handshake(connection.tlsContext(), socket, target.host, deadline, abandon);
        if (!ssl) {
            ::close(socket);
            return false;
        }
    }
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK);
    connection.adopt(socket, ssl);
    return true;
}

} // namespace

SpareConnections::SpareConnections(TrustStore& trust, TlsSessions& sessions)
    : m_trust(trust), m_sessions(sessions) {
    // One thread per server with a spare; more servers wait their turn.
    m_threads.setMaxThreadCount(4);
}

SpareConnections::~SpareConnections() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_threads.waitForDone();
}

std::unique_ptr<Connection> SpareConnections::take(const Target& target,
                                                   Clock::time_point deadline) {
    const std::string server = target.poolKey();
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(m_mutex);
        const auto found = m_spares.find(server);
        if (found == m_spares.end())
            return nullptr;
        const std::shared_ptr<Spare> spare = found->second;
        // Ready, or failed and forgotten (then the command opens its own).
        m_changed.wait_until(lock, deadline, [&] {
            const auto now = m_spares.find(server);
            return spare->ready || now == m_spares.end() || now->second != spare;
        });
        if (!spare->ready || !spare->connection)
            return nullptr;
        connection = std::move(spare->connection);
        forget(server, spare);
    }
    m_changed.notify_all(); // its thread need not wait for it to age
    // Dropped unused (closed here) when too old, closed by the server or
    // holding anything the server sent.
    if (Clock::now() - connection->connectedAt >= kSpareAge || !connection->quietSinceOpened())
        connection.reset();
    return connection;
}

void SpareConnections::prepare(const Target& target) {
    std::lock_guard lock(m_mutex);
    const std::string server = target.poolKey();
    if (m_closing || m_spares.count(server) > 0)
        return;
    auto spare = std::make_shared<Spare>();
    m_spares.emplace(server, spare);
    m_threads.start([this, target, spare] { open(target, spare); });
}

// On a thread of its own: opens the spare (within its age: one not open by
// then would be of no use), then keeps it until it is taken or ages out.
// The thread keeps the normal priority: a command waits for a spare still
// opening, and a thread of idle priority can wait for a core as long as
// other programs keep both busy.
void SpareConnections::open(const Target& target, const std::shared_ptr<Spare>& spare) {
    auto connection = std::make_unique<Connection>(target, m_trust, m_sessions, false);
    const bool opened = OpenAhead(*connection, target, Clock::now() + kSpareAge, m_closing);
    std::unique_lock lock(m_mutex); // released before a connection left here closes
    if (opened && !m_closing) {
        spare->connection = std::move(connection);
        spare->ready = true;
    } else {
        forget(target.poolKey(), spare);
    }
    m_changed.notify_all();
    if (spare->ready)
        keepUntilAged(lock, target.poolKey(), spare);
}

void SpareConnections::keepUntilAged(std::unique_lock<std::mutex>& lock, const std::string& server,
                                     const std::shared_ptr<Spare>& spare) {
    const Clock::time_point aged = spare->connection->connectedAt + kSpareAge;
    m_changed.wait_until(lock, aged, [&] { return m_closing || !spare->connection; });
    const std::unique_ptr<Connection> unused = std::move(spare->connection);
    forget(server, spare);
    lock.unlock();
    // `unused`, if the spare was not taken, closes here.
}

void SpareConnections::forget(const std::string& server, const std::shared_ptr<Spare>& spare) {
    const auto found = m_spares.find(server);
    if (found != m_spares.end() && found->second == spare)
        m_spares.erase(found);
}

} // namespace http_transport
