// Raw connections for the transport tests: bytes in, replies parsed by Beast, and
// the moment the server closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace glyphery::scores::test {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;
using Response = http::response<http::string_body>;

// Latency bounds. kQuick is the bound the service is built for, held by the median
// of repeated probes; a single request on a loaded machine (or under the sanitizers)
// can miss it by scheduling alone, so one-off waits get kPrompt, still far below the
// seconds a server that waited for a body or a thread would take.
inline constexpr auto kQuick = std::chrono::milliseconds(100);
#if defined(__SANITIZE_ADDRESS__)
inline constexpr auto kPrompt = std::chrono::milliseconds(2000);
#else
inline constexpr auto kPrompt = std::chrono::milliseconds(1000);
#endif

class Conn {
  public:
    // source: a loopback address of 127.0.0.0/8 to connect from, as a client of
    // its own.
    explicit Conn(int port, const char* source = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (source) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &from.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
                close();
                return;
            }
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
        const int one = 1;
        if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Conn() { close(); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    Conn(Conn&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool send(const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Whatever arrives within timeout; empty on a timeout, and closed() after the
    // server's end of the stream.
    std::string read(std::chrono::milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return {};
        }
        return std::string(buf, static_cast<std::size_t>(n));
    }

    // Reads until count replies are complete (or the stream ends, or timeout).
    std::vector<Response> replies(std::size_t count, std::chrono::milliseconds timeout,
                                  bool head = false) {
        const auto end = Clock::now() + timeout;
        std::vector<Response> out;
        while (out.size() < count && !closed_ && Clock::now() < end) {
            pending_ += read(std::chrono::duration_cast<std::chrono::milliseconds>(
                end - Clock::now() + std::chrono::milliseconds(1)));
            parse(out, head);
        }
        return out;
    }

    // Until the server closes (true) or timeout.
    bool wait_closed(std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!closed_ && Clock::now() < end) {
            read(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()) +
                 std::chrono::milliseconds(1));
        }
        return closed_;
    }
    bool closed() const { return closed_; }

  private:
    void parse(std::vector<Response>& out, bool head) {
        while (!pending_.empty()) {
            http::response_parser<http::string_body> p;
            p.eager(true);
            p.skip(head);
            boost::beast::error_code ec;
            std::size_t used = 0;
            while (!p.is_done() && used < pending_.size()) {
                const std::size_t n =
                    p.put(boost::asio::buffer(pending_.data() + used, pending_.size() - used), ec);
                if (ec == http::error::need_more) break;
                if (ec || n == 0) return;
                used += n;
            }
            if (!p.is_done()) return;
            pending_.erase(0, used);
            out.push_back(p.release());
        }
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string pending_;
};

// Resident memory of a process, in KiB.
inline long rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

// Raises the soft limit on open files to at least want; false when the hard limit
// does not allow it.
inline bool raise_open_files(rlim_t want) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
    if (lim.rlim_cur >= want) return true;
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < want) return false;
    lim.rlim_cur = want;
    return setrlimit(RLIMIT_NOFILE, &lim) == 0;
}

}  // namespace glyphery::scores::test
