#include "server/http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/access_log.h"
#include "server/network.h"

namespace glyphery::scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kNever = Clock::time_point::max();
// How often each thread looks for connections past their deadline: the limits are
// seconds, so a quarter of a second of slack is nothing, and one sweep of a list
// costs far less than a timer operation per read.
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
// After a refusal or a "Connection: close", what the client still sends is read and
// dropped for up to this long: closing with unread data would reset the connection
// and could destroy the reply before the client reads it.
constexpr auto kLinger = std::chrono::seconds(2);
// A stop lets connections that are between requests (or reading one) finish within
// this, so that a request already on its way is still answered.
constexpr auto kStopGrace = std::chrono::seconds(2);
// Reserved for the listening socket, the databases, the log and the like.
constexpr rlim_t kSpareFiles = 64;

bool iequals(std::string_view a, std::string_view b) {
    return beast::iequals(a, b);
}

// The address a client is known by: its own; or, when it is a trusted proxy, the
// last hop of X-Forwarded-For that is not a trusted proxy itself (each proxy appends
// the address it saw, so hops further left are the client's own say).
std::string client_of(const HttpRequest& req, const asio::ip::address& peer,
                      const std::string& peer_text, const std::vector<Network>& proxies) {
    if (proxies.empty() || !in_any(proxies, peer)) return peer_text;
    std::string client = peer_text;
    // Several X-Forwarded-For lines read as one list, in order.
    std::string list;
    for (const auto& field : req) {
        if (!iequals(field.name_string(), "X-Forwarded-For")) continue;
        if (!list.empty()) list.push_back(',');
        list.append(field.value());
    }
    std::string_view rest = list;
    while (!rest.empty()) {
        const auto comma = rest.rfind(',');
        std::string_view hop = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const auto b = hop.find_first_not_of(" \t");
        const auto e = hop.find_last_not_of(" \t");
        if (b == std::string_view::npos) break;
        hop = hop.substr(b, e - b + 1);
        error_code ec;
        const auto addr = asio::ip::make_address(hop, ec);
        if (ec) break;  // not an address: the hops so far are all that can be believed
        client = plain_address(addr).to_string();
        if (!in_any(proxies, addr)) break;
    }
    return client;
}

// The path of the target: origin form up to '?', the absolute form's path, "*".
std::optional<std::string_view> target_path(std::string_view target) {
    if (!target.empty() && target[0] == '/') return target.substr(0, target.find('?'));
    if (target == "*") return target;
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() > scheme.size() && iequals(target.substr(0, scheme.size()), scheme)) {
            const auto slash = target.find('/', scheme.size());
            if (slash == std::string_view::npos) return std::string_view("/");
            return target.substr(slash, target.find('?', slash) - slash);
        }
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

struct Worker;

}  // namespace detail

struct HttpServer::Impl {
    Impl(const Config& c, RequestHandler& h);

    void accept();
    void on_accept(detail::Worker& worker, const error_code& ec, tcp::socket socket);
    void serve(detail::Worker& worker, tcp::socket socket, std::string address);
    void shut_listener();
    // At the limit: asks the workers in turn, from the i-th, to close their oldest
    // idle or slowest connection for the one waiting.
    void displace(std::size_t i);
    // A connection's count and its address's count go; any thread.
    void connection_closed(const std::string& address);

    Config config;
    RequestHandler& handler;
    // Before the accept context: a pending accept holds a socket of a worker's
    // context, so the workers must outlive it.
    std::vector<std::unique_ptr<detail::Worker>> workers;
    asio::io_context accept_context{1};
    tcp::acceptor acceptor{accept_context};
    asio::steady_timer accept_retry{accept_context};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> accept_busy;
    std::size_t next_worker = 0;
    bool accept_paused = false;        // on the accept thread only
    bool accept_pending = false;       // on the accept thread only
    bool displacing = false;           // on the accept thread only
    bool accept_error_logged = false;  // on the accept thread only
    std::vector<Network> proxies;
    std::mutex per_address_mutex;
    std::unordered_map<std::string, std::size_t> per_address;
    std::size_t max_connections;
    std::atomic<std::size_t> open{0};
    std::atomic<bool> stopping{false};
    // Set once the listener is shut: from then on no client can reach a new
    // connection, so replies may tell the open ones to close.
    std::atomic<bool> closing{false};
    std::mutex done_mutex;
    std::condition_variable done;
};

namespace detail {

// One network thread: its io_context, its connections and their deadline sweep.
struct Worker {
    explicit Worker(HttpServer::Impl& s) : server(s) {}

    void start_sweep();
    void sweep();
    void begin_stop();
    // Closes the connection that has waited longest for its client (between requests
    // or within one); false when every connection is busy being answered.
    bool displace_one();

    HttpServer::Impl& server;
    asio::io_context context{1};
    asio::steady_timer sweeper{context};
    Session* first = nullptr;  // every open connection of this thread
    bool stopping = false;
    char discard[16384];  // lingering reads land here; their bytes are dropped
    std::thread thread;
};

// One connection, from accept to close. Its steps, in order: wait_request (a kept
// connection between requests), read_head, read_body (after a "100 Continue" when
// asked), handle, write_reply, then wait_request again or close_gracefully. Errors
// end in fail(), which names the step.
class Session final : public std::enable_shared_from_this<Session> {
  public:
    Session(Worker& worker, tcp::socket socket, std::string address)
        : worker_(worker),
          server_(worker.server),
          socket_(std::move(socket)),
          buffer_(server_.config.max_head_bytes + server_.config.max_body_bytes + 4096),
          address_(std::move(address)) {
        next_ = worker_.first;
        if (next_) next_->prev_ = this;
        worker_.first = this;
    }

    ~Session() {
        if (prev_) prev_->next_ = next_;
        if (next_) next_->prev_ = prev_;
        if (worker_.first == this) worker_.first = next_;
        // A destructor must not throw; what fails here can only be a lock or memory.
        try {
            if (counted_) server_.connection_closed(address_);
        } catch (...) {
            log_line("a closed connection could not be counted off");
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Session* next() const { return next_; }

    // Since when the connection has waited for its client, when it does.
    std::optional<Clock::time_point> waiting_since() const {
        if (phase_ != Phase::kWaiting && phase_ != Phase::kReading) return std::nullopt;
        return since_;
    }

    // Closes it for a newcomer; its place is given up at once, not when it is gone.
    void displace() {
        deadline_ = kNever;
        timed_out_ = true;
        if (counted_) server_.connection_closed(address_);
        counted_ = false;
        error_code ec;
        socket_.close(ec);
    }

    void run() {
        error_code ec;
        socket_.set_option(tcp::no_delay(server_.config.tcp_nodelay), ec);
        const auto peer = socket_.remote_endpoint(ec);
        if (ec) return fail(ec, "accept");
        peer_address_ = plain_address(peer.address());
        peer_ = peer_address_.to_string();
        since_ = Clock::now();
        // The first head must arrive whole within the head time of the connect.
        deadline_ = Clock::now() + std::chrono::milliseconds(server_.config.head_timeout_ms);
        if (worker_.stopping) deadline_ = std::min(deadline_, Clock::now() + kStopGrace);
        read_head(false);
    }

    // The sweep found the deadline passed: closing the socket ends every pending
    // operation with operation_aborted.
    void expire_if_due(Clock::time_point now) {
        if (deadline_ > now) return;
        deadline_ = kNever;
        timed_out_ = true;
        error_code ec;
        socket_.close(ec);
    }

    void begin_stop() {
        if (phase_ == Phase::kWaiting || phase_ == Phase::kReading) {
            deadline_ = std::min(deadline_, Clock::now() + kStopGrace);
        }
    }

    // Called on this connection's thread with the handler's late answer.
    void finish(Reply reply) {
        if (phase_ != Phase::kHandling) return;
        write_reply(std::move(reply));
    }

    asio::any_io_executor executor() { return socket_.get_executor(); }

    ReplyLater take_later() { return ReplyLater(shared_from_this()); }

  private:
    enum class Phase { kWaiting, kReading, kHandling, kWriting, kClosing };

    void arm(int ms) { deadline_ = Clock::now() + std::chrono::milliseconds(ms); }

    // A kept connection between requests holds no buffer: it waits until the socket
    // is readable.
    void wait_request() {
        phase_ = Phase::kWaiting;
        if (buffer_.size() > 0) return read_head(true);
        buffer_.shrink_to_fit();  // empty: frees it until the next request
        since_ = Clock::now();
        arm(server_.config.idle_timeout_ms);
        if (worker_.stopping) begin_stop();
        socket_.async_wait(tcp::socket::wait_read,
                           beast::bind_front_handler(&Session::on_readable, shared_from_this()));
    }

    void on_readable(const error_code& ec) {
        if (ec) return fail(ec, "wait");
        read_head(true);
    }

    // rearm: a later request's head gets the head time from its first byte.
    void read_head(bool rearm) {
        phase_ = Phase::kReading;
        if (rearm) {
            since_ = Clock::now();
            arm(server_.config.head_timeout_ms);
            if (worker_.stopping) begin_stop();
        }
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.config.max_head_bytes));
        parser_->body_limit(server_.config.max_body_bytes);
        http::async_read_header(socket_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::on_head, shared_from_this()));
    }

    void on_head(const error_code& ec, std::size_t) {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            return refuse(431, "request head too large");
        }
        if (ec == http::error::body_limit) return refuse(413, "request too large");
        if (!timed_out_ && malformed(ec)) return refuse(400, "bad request");
        if (ec) return fail(ec, "read head");
        arrived_ = Clock::now();
        const HttpRequest& req = parser_->get();
        if (req.version() != 10 && req.version() != 11) {
            return refuse(505, "HTTP version not supported");
        }
        // Two Host lines leave the request's authority to whoever reads it.
        if (req.count(http::field::host) > 1) return refuse(400, "bad request");
        // Only "chunked" alone can be framed safely; anything else would leave the
        // body's end to guesswork (and to request smuggling).
        const auto codings = req.equal_range(http::field::transfer_encoding);
        if (codings.first != codings.second && (std::next(codings.first) != codings.second ||
                                                !iequals(codings.first->value(), "chunked"))) {
            return refuse(400, "bad request");
        }
        if (req.method() == http::verb::post && !parser_->content_length() && !parser_->chunked()) {
            return refuse(411, "length required");
        }
        if (parser_->is_done()) return handle();
        const auto expect = req.find(http::field::expect);
        if (expect != req.end()) {
            if (!iequals(expect->value(), "100-continue")) {
                return refuse(417, "expectation failed");
            }
            if (req.version() == 11) return send_continue();
        }
        read_body();
    }

    void send_continue() {
        static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        arm(server_.config.send_timeout_ms);
        asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                          beast::bind_front_handler(&Session::on_continue, shared_from_this()));
    }

    void on_continue(const error_code& ec, std::size_t) {
        if (ec) return fail(ec, "write 100 Continue");
        read_body();
    }

    void read_body() {
        arm(server_.config.body_timeout_ms);
        if (worker_.stopping) begin_stop();
        http::async_read(socket_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::on_body, shared_from_this()));
    }

    void on_body(const error_code& ec, std::size_t) {
        if (ec == http::error::body_limit) return refuse(413, "request too large");
        if (!timed_out_ && malformed(ec)) return refuse(400, "bad request");
        if (ec) return fail(ec, "read body");
        handle();
    }

    void handle() {
        phase_ = Phase::kHandling;
        deadline_ = kNever;  // a post waits for its commit, which has limits of its own
        const HttpRequest& req = parser_->get();
        const auto path = target_path(req.target());
        if (!path) return refuse(400, "bad request");
        client_ = client_of(req, peer_address_, peer_, server_.proxies);
        std::optional<Reply> reply;
        try {
            reply = server_.handler.handle(Request{req, *path, client_, this});
        } catch (const std::exception& e) {
            log_line(std::string("request failed: ") + e.what());
            reply = Reply(500, "internal error");
        }
        if (reply) write_reply(std::move(*reply));
    }

    void write_reply(Reply reply) {
        phase_ = Phase::kWriting;
        const HttpRequest& req = parser_->get();
        keep_alive_ = req.keep_alive() && !close_after_ && !server_.closing.load();
        const bool head = req.method() == http::verb::head;
        status_ = reply.status;
        res_ = {};
        res_.version(req.version());
        res_.result(reply.status);
        if (!reply.content_type.empty()) res_.set(http::field::content_type, reply.content_type);
        for (const auto& [field, value] : reply.headers) res_.insert(field, value);
        res_.keep_alive(keep_alive_);
        arm(server_.config.send_timeout_ms);

        if (reply.file && !head && !reply.no_body) {
            file_ = std::make_unique<FileReply>(std::move(res_), std::move(*reply.file));
            bytes_ = static_cast<std::size_t>(file_->res.body().size());
            return write_file_part();
        }
        std::uint64_t length = reply.file ? reply.file->size() : reply.body.size();
        if (reply.no_body) {
            res_.body().clear();
        } else if (head) {
            res_.content_length(length);
        } else {
            res_.body() = std::move(reply.body);
            res_.prepare_payload();
        }
        bytes_ = head || reply.no_body ? 0 : static_cast<std::size_t>(length);
        http::async_write(socket_, res_,
                          beast::bind_front_handler(&Session::on_write, shared_from_this()));
    }

    // A file goes out a piece at a time, each piece within the send time: a large
    // file to a slow phone is fine, a client that stops reading is not.
    void write_file_part() {
        http::async_write_some(
            socket_, file_->serializer,
            beast::bind_front_handler(&Session::on_file_part, shared_from_this()));
    }

    void on_file_part(const error_code& ec, std::size_t) {
        if (ec) return fail(ec, "write file");
        if (!file_->serializer.is_done()) {
            arm(server_.config.send_timeout_ms);
            return write_file_part();
        }
        file_.reset();
        on_write({}, 0);
    }

    void on_write(const error_code& ec, std::size_t) {
        if (ec) return fail(ec, "write reply");
        if (server_.config.access_log) {
            const auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - arrived_)
                    .count();
            const HttpRequest& req = parser_->get();
            log_access(client_, req.method_string(), req.target().substr(0, req.target().find('?')),
                       static_cast<int>(status_), bytes_, micros);
        }
        parser_.reset();
        res_ = {};
        if (!keep_alive_) return close_gracefully();
        wait_request();
    }

    // Answers a request that cannot be read further, then closes.
    void refuse(unsigned status, std::string_view text) {
        close_after_ = true;
        if (!parser_ || !parser_->is_header_done()) {
            // No head to answer to: a bare HTTP/1.1 reply.
            phase_ = Phase::kWriting;
            keep_alive_ = false;
            status_ = status;
            res_ = {};
            res_.version(11);
            res_.result(status);
            res_.set(http::field::content_type, kTextType);
            res_.keep_alive(false);
            res_.body() = text;
            res_.prepare_payload();
            bytes_ = text.size();
            arrived_ = Clock::now();
            arm(server_.config.send_timeout_ms);
            http::async_write(socket_, res_,
                              beast::bind_front_handler(&Session::on_refused, shared_from_this()));
            return;
        }
        arrived_ = Clock::now();
        write_reply(Reply(status, text));
    }

    void on_refused(const error_code& ec, std::size_t) {
        if (ec) return fail(ec, "write refusal");
        if (server_.config.access_log)
            log_access(peer_, "-", "-", static_cast<int>(status_), bytes_, 0);
        close_gracefully();
    }

    void close_gracefully() {
        phase_ = Phase::kClosing;
        error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return close();
        deadline_ = Clock::now() + kLinger;
        linger();
    }

    void linger() {
        socket_.async_read_some(asio::buffer(worker_.discard),
                                beast::bind_front_handler(&Session::on_linger, shared_from_this()));
    }

    void on_linger(const error_code& ec, std::size_t) {
        if (ec) return close();
        linger();
    }

    void close() {
        deadline_ = kNever;
        error_code ec;
        socket_.close(ec);
    }

    // Every failure ends here. Ends of streams and the deadline's own closing are the
    // normal way connections go; only the rest is worth a line.
    void fail(const error_code& ec, const char* step) {
        const bool usual = timed_out_ || ec == asio::error::operation_aborted ||
                           ec == http::error::end_of_stream || ec == http::error::partial_message ||
                           ec == asio::error::eof || ec == asio::error::connection_reset ||
                           ec == asio::error::broken_pipe || ec == asio::error::not_connected ||
                           ec == asio::error::bad_descriptor || ec == asio::error::timed_out;
        if (!usual) log_line("connection from " + peer_ + ", " + step + ": " + ec.message());
        close();
    }

    // A request Beast could not parse: 400, unless the stream just ended.
    static bool malformed(const error_code& ec) {
        return ec.category() == http::make_error_code(http::error::bad_method).category() &&
               ec != http::error::end_of_stream && ec != http::error::partial_message;
    }

    struct FileReply {
        FileReply(http::response<http::string_body>&& head, http::file_body::value_type file)
            : res(std::move(head.base()), std::move(file)), serializer(res) {
            res.prepare_payload();
        }
        http::response<http::file_body> res;
        http::serializer<false, http::file_body> serializer;
    };

    Worker& worker_;
    HttpServer::Impl& server_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
    std::unique_ptr<FileReply> file_;
    std::string address_;  // what the per-address count goes by
    asio::ip::address peer_address_;
    std::string peer_;
    std::string client_;
    Clock::time_point deadline_ = kNever;
    Clock::time_point since_{};
    bool counted_ = true;
    Clock::time_point arrived_{};
    Phase phase_ = Phase::kReading;
    unsigned status_ = 0;
    std::size_t bytes_ = 0;
    bool keep_alive_ = false;
    bool close_after_ = false;
    bool timed_out_ = false;
    Session* prev_ = nullptr;
    Session* next_ = nullptr;
};

void Worker::start_sweep() {
    sweeper.expires_after(kSweepEvery);
    sweeper.async_wait([this](const error_code& ec) {
        if (ec) return;
        sweep();
        start_sweep();
    });
}

void Worker::sweep() {
    const auto now = Clock::now();
    for (Session* s = first; s;) {
        Session* next = s->next();
        s->expire_if_due(now);
        s = next;
    }
}

bool Worker::displace_one() {
    Session* oldest = nullptr;
    Clock::time_point when = kNever;
    for (Session* s = first; s; s = s->next()) {
        const auto since = s->waiting_since();
        if (since && *since < when) {
            when = *since;
            oldest = s;
        }
    }
    if (!oldest) return false;
    oldest->displace();
    return true;
}

void Worker::begin_stop() {
    stopping = true;
    for (Session* s = first; s; s = s->next()) s->begin_stop();
}

}  // namespace detail

ReplyLater::ReplyLater(std::shared_ptr<detail::Session> session) : session_(std::move(session)) {}

namespace {

// A deferred reply dropped unanswered says so. From a destructor and a noexcept move,
// so a failure (memory) is logged and the connection closes without the reply.
void send_unstored(ReplyLater& later) noexcept {
    try {
        later.send(Reply(503, "not stored, try again"));
    } catch (...) {
        log_line("a dropped reply could not be answered");
    }
}

}  // namespace

ReplyLater& ReplyLater::operator=(ReplyLater&& other) noexcept {
    if (this != &other) {
        if (session_) send_unstored(*this);
        session_ = std::move(other.session_);
    }
    return *this;
}

ReplyLater::~ReplyLater() {
    if (session_) send_unstored(*this);
}

void ReplyLater::send(Reply reply) {
    if (!session_) return;
    // The last reference to the session goes with the handler, so the session ends
    // on its own thread.
    auto executor = session_->executor();
    asio::post(executor, [s = std::move(session_), r = std::move(reply)]() mutable {
        s->finish(std::move(r));
    });
}

ReplyLater Request::later() const {
    return session->take_later();
}

HttpServer::Impl::Impl(const Config& c, RequestHandler& h)
    : config(c), handler(h), max_connections(c.max_connections) {
    for (const std::string& p : c.trusted_proxies) {
        if (auto n = parse_network(p)) proxies.push_back(*n);
    }
    for (std::size_t i = 0; i < std::max<std::size_t>(1, c.threads); ++i) {
        workers.push_back(std::make_unique<detail::Worker>(*this));
    }
}

void HttpServer::Impl::accept() {
    if (stopping.load() || !acceptor.is_open() || accept_pending || displacing) return;
    if (open.load() >= max_connections) return displace(0);
    detail::Worker& worker = *workers[next_worker];
    next_worker = (next_worker + 1) % workers.size();
    accept_pending = true;
    acceptor.async_accept(worker.context, [this, &worker](const error_code& ec, tcp::socket s) {
        accept_pending = false;
        on_accept(worker, ec, std::move(s));
    });
}

void HttpServer::Impl::displace(std::size_t i) {
    if (stopping.load()) return;
    if (i == workers.size()) {
        // Every connection is busy being answered: new ones wait in the backlog until
        // one closes.
        displacing = false;
        accept_paused = true;
        if (open.load() < max_connections) {
            accept_paused = false;
            accept();
        }
        return;
    }
    displacing = true;
    detail::Worker& worker = *workers[(next_worker + i) % workers.size()];
    asio::post(worker.context, [this, &worker, i] {
        const bool done = worker.displace_one();
        asio::post(accept_context, [this, done, i] {
            if (!done) return displace(i + 1);
            displacing = false;
            accept();
        });
    });
}

void HttpServer::Impl::on_accept(detail::Worker& worker, const error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
        if (stopping.load()) return;
        // Out of descriptors or memory: wait a moment instead of spinning on accept.
        if (!accept_error_logged) {
            log_line("cannot accept a connection: " + ec.message());
            accept_error_logged = true;
        }
        accept_retry.expires_after(std::chrono::milliseconds(50));
        accept_retry.async_wait([this](const error_code& e) {
            if (!e) accept();
        });
        return;
    }
    accept_error_logged = false;
    error_code peer_error;
    const auto peer = socket.remote_endpoint(peer_error);
    std::string address;
    if (!peer_error) {
        const auto a = plain_address(peer.address());
        address = a.to_string();
        // One address may hold only so many connections; a trusted proxy speaks for
        // many clients and is not counted.
        if (!in_any(proxies, a)) {
            std::lock_guard lock(per_address_mutex);
            std::size_t& n = per_address[address];
            if (n >= config.max_per_address) {
                error_code ignored;
                socket.close(ignored);
                return accept();
            }
            ++n;
        } else {
            address.clear();
        }
    }
    // A connection accepted is served, even once stopping: its client's connect()
    // succeeded and it may already have sent a request.
    serve(worker, std::move(socket), std::move(address));
    accept();
}

void HttpServer::Impl::serve(detail::Worker& worker, tcp::socket socket, std::string address) {
    open.fetch_add(1);
    asio::post(worker.context, [&worker, s = std::move(socket), a = std::move(address)]() mutable {
        std::make_shared<detail::Session>(worker, std::move(s), std::move(a))->run();
    });
}

// On the accept thread. What the kernel has already accepted into the backlog is
// taken and served, then the listener closes, so that a client either reaches a
// connection that answers it or has its connect() refused.
void HttpServer::Impl::shut_listener() {
    error_code ec;
    acceptor.cancel(ec);
    acceptor.non_blocking(true, ec);
    for (std::size_t i = 0; !ec; ++i) {
        detail::Worker& worker = *workers[(next_worker + i) % workers.size()];
        tcp::socket socket(worker.context);
        acceptor.accept(socket, ec);
        if (!ec) serve(worker, std::move(socket), {});
    }
    acceptor.close(ec);
    accept_retry.cancel();
    accept_busy.reset();
    closing = true;
}

void HttpServer::Impl::connection_closed(const std::string& address) {
    if (!address.empty()) {
        std::lock_guard lock(per_address_mutex);
        const auto it = per_address.find(address);
        if (it != per_address.end() && --it->second == 0) per_address.erase(it);
    }
    const std::size_t before = open.fetch_sub(1);
    if (before >= max_connections) {
        asio::post(accept_context, [this] {
            if (accept_paused) {
                accept_paused = false;
                accept();
            }
        });
    }
    if (before == 1 && stopping.load()) {
        std::lock_guard lock(done_mutex);
        done.notify_all();
    }
}

HttpServer::HttpServer(const Config& config, RequestHandler& handler)
    : impl_(std::make_unique<Impl>(config, handler)) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind(std::string* error) {
    Impl& s = *impl_;
    const std::string where =
        (s.config.host.find(':') != std::string::npos ? "[" + s.config.host + "]" : s.config.host) +
        ":" + std::to_string(s.config.port);
    error_code ec;
    tcp::resolver resolver(s.accept_context);
    const auto results =
        resolver.resolve(s.config.host, std::to_string(s.config.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) {
        *error = "cannot listen on " + where + ": " + (ec ? ec.message() : "no such address");
        return -1;
    }
    const tcp::endpoint endpoint = results.begin()->endpoint();
    auto failed = [&](const error_code& e) {
        *error = "cannot listen on " + where + ": " + e.message();
        error_code ignored;
        s.acceptor.close(ignored);
        return -1;
    };
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec) s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(endpoint, ec);
    if (!ec) s.acceptor.listen(4096, ec);
    if (ec) return failed(ec);

    // Each connection is a descriptor: the soft limit goes up to what the
    // connection limit needs, as far as the hard limit allows.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        const rlim_t want = static_cast<rlim_t>(s.max_connections) + kSpareFiles;
        if (lim.rlim_cur < want) {
            lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? want : std::min(want, lim.rlim_max);
            setrlimit(RLIMIT_NOFILE, &lim);
            getrlimit(RLIMIT_NOFILE, &lim);
        }
        if (lim.rlim_cur < want) {
            const std::size_t fit =
                lim.rlim_cur > 2 * kSpareFiles ? lim.rlim_cur - kSpareFiles : kSpareFiles;
            log_line("the open-file limit (" + std::to_string(lim.rlim_cur) + ") allows " +
                     std::to_string(fit) + " connections, not " +
                     std::to_string(s.max_connections));
            s.max_connections = fit;
        }
    }
    return s.acceptor.local_endpoint(ec).port();
}

void HttpServer::run() {
    Impl& s = *impl_;
    for (auto& w : s.workers) {
        w->start_sweep();
        w->thread = std::thread([&w = *w] {
            for (;;) {
                try {
                    w.context.run();
                    return;
                } catch (const std::exception& e) {
                    log_line(std::string("network thread: ") + e.what());
                }
            }
        });
    }
    s.accept_busy.emplace(s.accept_context.get_executor());
    std::thread acceptor_thread([&s] {
        s.accept();
        s.accept_context.run();
    });

    {
        std::unique_lock lock(s.done_mutex);
        s.done.wait(lock, [&] { return s.stopping.load(); });
    }
    // Stopping: the listener shuts first; then the open connections finish what they
    // are doing, told to close. The accept thread ends once the aborted accept has run
    // its handler.
    asio::post(s.accept_context, [&s] { s.shut_listener(); });
    acceptor_thread.join();
    for (auto& w : s.workers) {
        asio::post(w->context, [&w = *w] { w.begin_stop(); });
    }
    {
        std::unique_lock lock(s.done_mutex);
        s.done.wait(lock, [&] { return s.open.load() == 0; });
    }
    for (auto& w : s.workers) {
        w->context.stop();
        w->thread.join();
    }
}

void HttpServer::stop() {
    Impl& s = *impl_;
    std::lock_guard lock(s.done_mutex);
    s.stopping = true;
    s.done.notify_all();
}

}  // namespace glyphery::scores
