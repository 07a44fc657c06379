// A load client that keeps count per connection, for the score service benchmark:
// wrk reports totals only, and the question at hundreds of connections is whether
// every single one is served.
//
//   conn_check --port P --conns N --seconds S [--threads T]
//       N keep-alive connections send fetches for S seconds; prints the replies per
//       connection (least, most, how many got none) and the rate.
//   conn_check --port P --conns N --seconds S --idle
//       N connections make one fetch each, then stay open and idle for S seconds
//       (prints "ready" once all are idle), for the server's memory per connection.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Each client runs its own chain of callbacks: connect, write a fetch, read the reply, write
// again. main deals the clients out over several io_contexts, one thread to each, so the handlers
// of one client never overlap. The clients share the stop flag and the totals, both atomic because
// several threads touch them. After the timed sleep main raises the flag, adds up the counts per
// connection and ends the process without joining the threads.
constexpr char kFetch[] = "/game_images/Glyphery/PHP/getHighscore.php";

struct Options {
    int port = 0;
    int conns = 64;
    int seconds = 5;
    int threads = 4;
    bool idle = false;
};

// Each client adds to at most one of these, once: a failure ends its chain, and so does the first
// reply in idle mode. That lets main wait for the two to add up to the number of connections.
struct Totals {
    std::atomic<long> errors{0};
    std::atomic<int> idle_ready{0};
};

// Handlers hold a shared_ptr to the client, which keeps the socket, request and buffer alive while
// an operation uses them. The io_context, totals and stop flag are held by reference and must
// outlive it.
class Client : public std::enable_shared_from_this<Client> {
  public:
    Client(asio::io_context& io, const tcp::endpoint& ep, bool idle, Totals& totals,
           std::atomic<bool>& stop)
        : socket_(io), endpoint_(ep), idle_(idle), totals_(totals), stop_(stop) {
        // Built once and sent again for each fetch. Version 11 means HTTP/1.1, where connections
        // persist by default; prepare_payload fills in the Content-Length, 9 for this body.
        req_ = {http::verb::post, kFetch, 11};
        req_.set(http::field::host, "127.0.0.1");
        req_.set(http::field::content_type, "application/x-www-form-urlencoded");
        req_.body() = "limit=100";
        req_.prepare_payload();
    }

    void start() {
        socket_.async_connect(endpoint_, [self = shared_from_this()](const error_code& ec) {
            if (ec) return self->fail();
            // Turns off Nagle's algorithm, so a small request goes out at once and its delay does
            // not distort the rate.
            self->socket_.set_option(tcp::no_delay(true));
            self->send();
        });
    }

    long replies() const { return replies_; }

  private:
    void send() {
        // This is where the chain ends: with the flag up no new operation starts, though a reply
        // already under way is still read and counted.
        if (stop_.load()) return;
        http::async_write(socket_, req_,
                          [self = shared_from_this()](const error_code& ec, std::size_t) {
                              if (ec) return self->fail();
                              self->receive();
                          });
    }

    void receive() {
        // Starts from an empty message so nothing of the previous reply carries over. buffer_ is
        // kept, since it may hold bytes read past the end of that reply.
        res_ = {};
        http::async_read(socket_, buffer_, res_,
                         [self = shared_from_this()](const error_code& ec, std::size_t) {
                             if (ec) return self->fail();
                             // Other statuses are neither counted nor treated as errors, so a
                             // connection that gets nothing but 500s ends up among those with no
                             // replies.
                             if (self->res_.result_int() == 200) ++self->replies_;
                             if (self->idle_) {
                                 ++self->totals_.idle_ready;
                                 return;  // stays open, idle, until the end
                             }
                             self->send();
                         });
    }

    // There is no reconnect: a failed client keeps the count it had. Failures after the stop are
    // left out of the errors.
    void fail() {
        if (!stop_.load()) ++totals_.errors;
    }

    tcp::socket socket_;
    tcp::endpoint endpoint_;
    bool idle_;
    Totals& totals_;
    std::atomic<bool>& stop_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
    beast::flat_buffer buffer_;
    long replies_ = 0;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it. A missing or non-numeric value gives
        // 0, which the range check at the end rejects.
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--port")
            o.port = next();
        else if (a == "--conns")
            o.conns = next();
        else if (a == "--seconds")
            o.seconds = next();
        else if (a == "--threads")
            o.threads = next();
        else if (a == "--idle")
            o.idle = true;
        else
            return false;
    }
    return o.port > 0 && o.conns > 0 && o.seconds > 0 && o.threads > 0;
}

int Run(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: conn_check --port P --conns N --seconds S [--threads T] "
                     "[--idle]\n");
        return 2;
    }
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"),
                           static_cast<unsigned short>(o.port));
    Totals totals;
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<std::shared_ptr<Client>> clients;
    ios.reserve(static_cast<std::size_t>(o.threads));
    for (int t = 0; t < o.threads; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
    for (int i = 0; i < o.conns; ++i) {
        clients.push_back(std::make_shared<Client>(*ios[static_cast<std::size_t>(i % o.threads)],
                                                   ep, o.idle, totals, stop));
        clients.back()->start();
    }
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& io : ios) {
        guards.emplace_back(io->get_executor());
        threads.emplace_back([&io] { io->run(); });
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (o.idle) {
        while (totals.idle_ready.load() + totals.errors.load() < o.conns &&
               std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::printf("ready %d idle, %ld errors\n", totals.idle_ready.load(), totals.errors.load());
        std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    stop = true;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long total = 0, least = -1, most = 0, starved = 0;
    for (const auto& c : clients) {
        const long n = c->replies();
        total += n;
        least = least < 0 ? n : std::min(least, n);
        most = std::max(most, n);
        if (n == 0) ++starved;
    }
    if (!o.idle) {
        std::printf(
            "conns %d replies %ld per-conn least %ld most %ld none %ld errors %ld req/s %.0f\n",
            o.conns, total, least, most, starved, totals.errors.load(),
            static_cast<double>(total) / took);
    }
    std::fflush(stdout);
    // Sockets close with the process; no need to unwind every pending operation.
    std::_Exit(starved == 0 && totals.errors.load() == 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "conn_check: %s\n", e.what());
        return 1;
    }
}
