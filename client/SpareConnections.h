#pragma once
// Connections opened ahead for commands that change something on the
// server. Such a command travels on a connection of its own, which costs a
// TCP handshake (and a TLS one) a kept-alive connection would not. In a
// marker's loop one command follows another (SaveSymbol then GetQuestion,
// CallBack then GetQuestion), so one spare connection to the same server
// opens in the background, verified as any other, and the next command
// goes out on it: still a connection of its own, used for that one request
// and closed after it, only already open. A spare opens when a command
// goes out on the previous spare, or when the server has answered a
// command sent on a new connection.
// Used by HttpConnection.cpp only.

#include "HttpConnection.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace http_transport {

// How long a spare may wait for its command, from the moment it connected:
// well below the time servers give a new connection to send its first
// request (the demo server 2 s, cpp-httplib's default 5 s, Apache's 20 s,
// nginx's 60 s), so that it is not closed under the request.
constexpr auto kSpareAge = std::chrono::milliseconds(1500);

// At most one spare per server. A spare is used only while young and only
// when a look right before the send shows the server has not closed it or
// said anything; otherwise it is dropped unused and the command opens a
// new connection. Every spare is closed unused when it ages out, and when
// the transport is destroyed. Nothing opens while no command is sent.
class SpareConnections {
public:
    SpareConnections(TrustStore& trust, TlsSessions& sessions);
    ~SpareConnections(); // closes every spare, waits for those opening
    SpareConnections(const SpareConnections&) = delete;
    SpareConnections& operator=(const SpareConnections&) = delete;

    // The target server's spare, for a command about to be sent, or null.
    // A spare still opening is waited for (until `deadline` at most): it
    // began before the command, so it is ready no later than a new
    // connection would be.
    std::unique_ptr<Connection> take(const Target& target, Clock::time_point deadline);
    // Begins to open a spare to the target's server in the background,
    // unless one is open or opening.
    void prepare(const Target& target);

private:
    struct Spare {
        bool ready = false;
        std::unique_ptr<Connection> connection; // while ready and not taken
    };
    void open(const Target& target, const std::shared_ptr<Spare>& spare);
    void keepUntilAged(std::unique_lock<std::mutex>& lock, const std::string& server,
                       const std::shared_ptr<Spare>& spare);
    void forget(const std::string& server, const std::shared_ptr<Spare>& spare);

    TrustStore& m_trust;
    TlsSessions& m_sessions;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<Spare>> m_spares; // by pool key
    std::atomic<bool> m_closing{false};
    // A spare's thread opens it and then closes it if it ages out unused.
    QThreadPool m_threads;
};

} // namespace http_transport
