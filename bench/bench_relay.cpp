// A loopback relay that adds a one-way delay to every byte in both
// directions, for the benchmark's "25 ms each way" cases where no network
// namespace with tc netem can be made (scripts/bench.sh).
//
//   bench_relay --to 127.0.0.1:PORT [--delay-ms 25]
//
// Prints the port it listens on (127.0.0.1) as its first line and relays
// until it is stopped. Each chunk read from one side is written to the other
// `delay` after it arrived. The TCP handshake with the relay itself cannot
// be delayed, so the first bytes a client sends are held as if the
// connection had taken its round trip: not delivered before 2 x delay after
// the connection was accepted, plus the delay.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    std::string bytes; // empty: the sender closed its side
    Clock::time_point due;
};

// One direction of one connection: a reader that stamps what arrives and a
// writer that sends it on when it is due.
class Pipe {
public:
    Pipe(int from, int to, Clock::duration delay, Clock::time_point notBefore)
        : m_from(from), m_to(to), m_delay(delay), m_notBefore(notBefore) {}

    void run() {
        std::thread writer([this] { write(); });
        read();
        writer.join();
    }

private:
    void read() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_from, buffer, sizeof buffer, 0);
            const Clock::time_point arrived = std::max(Clock::now(), m_notBefore);
            std::lock_guard lock(m_mutex);
            m_queue.push_back(
                Chunk{n > 0 ? std::string(buffer, size_t(n)) : std::string(), arrived + m_delay});
            m_ready.notify_one();
            if (n <= 0)
                return;
        }
    }

    void write() {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty(); });
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                ::shutdown(m_to, SHUT_WR);
                return;
            }
            if (!sendAll(chunk.bytes)) {
                // The other side is gone: stop reading this side as well.
                ::shutdown(m_from, SHUT_RDWR);
                return;
            }
        }
    }

    bool sendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    int m_from;
    int m_to;
    Clock::duration m_delay;
    Clock::time_point m_notBefore;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk> m_queue;
};

void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int ConnectTo(const sockaddr_in& target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        NoDelay(fd);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Relays one accepted connection until both directions have ended.
void Relay(int client, sockaddr_in target, Clock::duration delay) {
    const Clock::time_point accepted = Clock::now();
    const int server = ConnectTo(target);
    if (server < 0) {
        ::close(client);
        return;
    }
    NoDelay(client);
    Pipe up(client, server, delay, accepted + 2 * delay);
    Pipe down(server, client, delay, accepted);
    std::thread upward([&up] { up.run(); });
    down.run();
    upward.join();
    ::close(server);
    ::close(client);
}

bool ParseTarget(const std::string& text, sockaddr_in* target) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::memset(target, 0, sizeof *target);
    target->sin_family = AF_INET;
    target->sin_port = htons(uint16_t(std::atoi(text.c_str() + colon + 1)));
    return ::inet_pton(AF_INET, text.substr(0, colon).c_str(), &target->sin_addr) == 1 &&
           target->sin_port != 0;
}

int Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    sockaddr_in target{};
    int delayMs = 25;
    bool haveTarget = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--to")
            haveTarget = ParseTarget(argv[i + 1], &target);
        else if (option == "--delay-ms")
            delayMs = std::atoi(argv[i + 1]);
    }
    if (!haveTarget || delayMs < 0) {
        std::fprintf(stderr, "usage: bench_relay --to 127.0.0.1:PORT [--delay-ms 25]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = Listen();
    if (listener < 0) {
        std::perror("bench_relay: listen");
        return 1;
    }
    const auto delay = std::chrono::milliseconds(delayMs);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0)
            std::thread(Relay, client, target, delay).detach();
    }
}
