#include "server/service.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "server/access_log.h"
#include "server/validation.h"

namespace glyphery::scores {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTextType[] = "text/plain; charset=utf-8";

// When the request's handling began, for the access log; set before routing.
thread_local Clock::time_point t_request_start{};

void reply(httplib::Response& res, int status, std::string_view body) {
    res.status = status;
    res.set_content(body.data(), body.size(), kTextType);
}

std::string regex_escape(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

// The game sends form bodies; a body declared as anything else is not meant for us.
bool form_content_type(const httplib::Request& req) {
    if (!req.has_header("Content-Type")) return true;
    std::string type = req.get_header_value("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/x-www-form-urlencoded";
}

std::string client_of(const httplib::Request& req, bool trust_proxy) {
    if (trust_proxy && req.has_header("X-Forwarded-For")) {
        std::string v = req.get_header_value("X-Forwarded-For");
        const auto comma = v.rfind(',');
        if (comma != std::string::npos) v = v.substr(comma + 1);
        const auto b = v.find_first_not_of(' ');
        const auto e = v.find_last_not_of(' ');
        if (b != std::string::npos) return v.substr(b, e - b + 1);
    }
    return req.remote_addr;
}

// Finds a field that must appear at most once; on a duplicate answers 400.
bool single_field(const Form& form, std::string_view key, const std::string** out,
                  httplib::Response& res) {
    bool dup = false;
    *out = form.find(key, &dup);
    if (dup) {
        std::string body = "duplicate field ";
        body += key;
        reply(res, 400, body);
        return false;
    }
    return true;
}

// The library writes a reply's status line and headers with one send and its body with
// another: two segments per reply, and with Nagle's algorithm on, the body waits for
// the client's delayed acknowledgement. This stream gathers a whole reply and sends it
// at once; it also reads through a buffer, since the library reads request lines a
// byte at a time.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, int read_timeout_ms)
        : sock_(sock), read_timeout_ms_(read_timeout_ms) {
        out_.reserve(8192);
    }

    bool is_readable() const override { return in_pos_ < in_len_ || poll_in(read_timeout_ms_); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        if (in_pos_ == in_len_) {
            // Whatever the handler wrote so far (a "100 Continue") goes out before
            // waiting for the client.
            if (!flush()) return -1;
            if (!poll_in(read_timeout_ms_)) return -1;
            const ssize_t n = ::recv(sock_, in_, sizeof in_, 0);
            if (n <= 0) return n;
            in_pos_ = 0;
            in_len_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, in_len_ - in_pos_);
        std::memcpy(ptr, in_ + in_pos_, n);
        in_pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        if (out_.size() >= 65536 && !flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    // Asked for on every request; the answer cannot change on one connection.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (remote_port_ < 0) address(&::getpeername, remote_ip_, remote_port_);
        ip = remote_ip_;
        port = remote_port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (local_port_ < 0) address(&::getsockname, local_ip_, local_port_);
        ip = local_ip_;
        port = local_port_;
    }
    socket_t socket() const override { return sock_; }

    bool has_buffered_input() const { return in_pos_ < in_len_; }

    // Sends what was written; the socket's SO_SNDTIMEO bounds a stuck client.
    bool flush() {
        size_t off = 0;
        while (off < out_.size()) {
            const ssize_t n = ::send(sock_, out_.data() + off, out_.size() - off, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                out_.clear();
                return false;
            }
            off += static_cast<size_t>(n);
        }
        out_.clear();
        return true;
    }

    bool poll_in(int timeout_ms) const {
        pollfd p{sock_, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeout_ms);
        } while (r < 0 && errno == EINTR);
        return r > 0;
    }

  private:
    using NameFn = int (*)(int, sockaddr*, socklen_t*);
    void address(NameFn fn, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ip.clear();
        port = -1;
        if (fn(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
        char host[NI_MAXHOST];
        char serv[NI_MAXSERV];
        if (getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, serv,
                        sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    socket_t sock_;
    int read_timeout_ms_;
    char in_[8192];
    size_t in_pos_ = 0;
    size_t in_len_ = 0;
    std::string out_;
    mutable std::string remote_ip_, local_ip_;
    mutable int remote_port_ = -1, local_port_ = -1;
};

}  // namespace

// One connection: requests in turn while the client keeps it alive, the server runs
// and the keep-alive limits allow, each reply sent in one piece.
class Service::HttpServer final : public httplib::Server {
  public:
    explicit HttpServer(bool tcp_nodelay) : tcp_nodelay_(tcp_nodelay) {}

  private:
    bool process_and_close_socket(socket_t sock) override {
        const int nodelay = tcp_nodelay_ ? 1 : 0;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
        timeval send_timeout{static_cast<time_t>(write_timeout_sec_), 0};
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);

        ConnectionStream strm(sock, static_cast<int>(read_timeout_sec_ * 1000));
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0; --left) {
            if (!wait_for_request(strm)) break;
            bool closed = false;
            const bool last = left == 1 || svr_sock_ == INVALID_SOCKET;
            ok = process_request(strm, last, closed, nullptr);
            if (!strm.flush()) ok = false;
            if (!ok || closed || last) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // Waits for the next request in short steps so that a stopping server lets idle
    // connections go at once.
    bool wait_for_request(ConnectionStream& strm) const {
        if (strm.has_buffered_input()) return true;
        const auto deadline = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            if (strm.poll_in(100)) return true;
            if (Clock::now() >= deadline) return false;
        }
        return false;
    }

    bool tcp_nodelay_;
};

Service::Service(const Config& config, std::unique_ptr<Storage> storage)
    : config_(config),
      storage_(std::move(storage)),
      cache_(config.two_entries),
      limiter_(config.post_rate_per_minute, config.post_burst),
      commits_(*storage_, cache_, storage_->max_writers()),
      http_(std::make_unique<HttpServer>(config.tcp_nodelay)) {
    {
        std::lock_guard lock(cache_.update_mutex());
        cache_.replace(storage_->top(kTopSize));
    }
    install_routes();
}

Service::~Service() {
    stop();
    commits_.stop();
    if (refresher_.joinable()) refresher_.join();
}

void Service::install_routes() {
    httplib::Server& s = *http_;
    const std::size_t threads = config_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_tcp_nodelay(config_.tcp_nodelay);
    s.set_keep_alive_max_count(1000000);
    s.set_payload_max_length(kMaxBodyBytes);
    s.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listen_fd_ = sock;
    });
    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_request_start = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const char* text = "error";
            switch (res.status) {
                case 400:
                    text = "bad request";
                    break;
                case 404:
                    text = "not found";
                    break;
                case 405:
                    text = "method not allowed";
                    break;
                case 413:
                    text = "request too large";
                    break;
                case 414:
                    text = "request too large";
                    break;
                default:
                    break;
            }
            reply(res, res.status, text);
            return httplib::Server::HandlerResponse::Handled;
        }));
    if (config_.access_log) {
        const bool trust = config_.trust_proxy;
        s.set_logger([trust](const httplib::Request& req, const httplib::Response& res) {
            long long micros = -1;
            if (t_request_start != Clock::time_point{}) {
                micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() -
                                                                               t_request_start)
                             .count();
                t_request_start = Clock::time_point{};
            }
            log_access(client_of(req, trust), req.method, req.path, res.status, res.body.size(),
                       micros);
        });
    }

    const std::string post_path = regex_escape(config_.base_path + kPostPath);
    const std::string fetch_path = regex_escape(config_.base_path + kFetchPath);

    s.Post(post_path, [this](const httplib::Request& req, httplib::Response& res) {
        if (!limiter_.allow(client_of(req, config_.trust_proxy))) {
            reply(res, 429, "too many posts");
            return;
        }
        if (!form_content_type(req)) {
            reply(res, 415, "form expected");
            return;
        }
        Form form;
        if (const FormError err = parse_form(req.body, form); err != FormError::kNone) {
            reply(res, 400, err == FormError::kTooManyFields ? "too many fields" : "bad form");
            return;
        }
        const std::string *name, *score, *score2, *hash;
        if (!single_field(form, "name", &name, res) || !single_field(form, "score", &score, res) ||
            !single_field(form, "score2", &score2, res) ||
            !single_field(form, "hash", &hash, res)) {
            return;
        }
        if (!name) return reply(res, 400, "missing field name");
        if (!score) return reply(res, 400, "missing field score");
        if (config_.two_entries && !score2) return reply(res, 400, "missing field score2");
        if (!config_.two_entries && score2) return reply(res, 400, "unexpected field score2");
        if (!hash) return reply(res, 400, "missing field hash");
        if (!valid_name(*name)) return reply(res, 400, "bad name");
        const auto score_value = parse_score(*score);
        if (!score_value) return reply(res, 400, "bad score");
        std::optional<std::int32_t> score2_value = 0;
        if (score2) {
            score2_value = parse_score(*score2);
            if (!score2_value) return reply(res, 400, "bad score2");
        }
        const auto expected = post_signature(
            *name, *score, score2 ? std::optional<std::string_view>(*score2) : std::nullopt,
            config_.secret);
        if (!signature_matches(*hash, expected)) return reply(res, 403, "bad hash");
        if (*score_value > config_.max_score) return reply(res, 422, "score above the ceiling");
        if (!commits_.submit(NewEntry{*name, *score_value, *score2_value})) {
            return reply(res, 503, "not stored, try again");
        }
        reply(res, 200, "done");
    });

    s.Post(fetch_path, [this](const httplib::Request& req, httplib::Response& res) {
        if (!form_content_type(req)) return reply(res, 415, "form expected");
        Form form;
        if (parse_form(req.body, form) != FormError::kNone) return reply(res, 400, "bad form");
        const std::string* limit_text;
        if (!single_field(form, "limit", &limit_text, res)) return;
        std::size_t limit = kTopSize;
        if (limit_text) {
            const auto v = parse_score(*limit_text);
            if (!v) return reply(res, 400, "bad limit");
            limit = std::min<std::size_t>(static_cast<std::size_t>(*v), kTopSize);
        }
        const auto list = cache_.get();
        reply(res, 200, list->first(limit));
    });

    s.Get("/healthz",
          [](const httplib::Request&, httplib::Response& res) { reply(res, 200, "ok\n"); });

    auto not_allowed = [](const char* allow) {
        return [allow](const httplib::Request&, httplib::Response& res) {
            res.set_header("Allow", allow);
            reply(res, 405, "method not allowed");
        };
    };
    for (const std::string& p : {post_path, fetch_path}) {
        s.Get(p, not_allowed("POST"));
        s.Put(p, not_allowed("POST"));
        s.Delete(p, not_allowed("POST"));
        s.Patch(p, not_allowed("POST"));
        s.Options(p, not_allowed("POST"));
    }
    s.Post("/healthz", not_allowed("GET, HEAD"));
    s.Put("/healthz", not_allowed("GET, HEAD"));
    s.Delete("/healthz", not_allowed("GET, HEAD"));
}

int Service::bind() {
    const int port = config_.port == 0
                         ? http_->bind_to_any_port(config_.host)
                         : (http_->bind_to_port(config_.host, config_.port) ? config_.port : -1);
    if (port < 0) return -1;
    // The library listens with a tiny backlog; a load balancer or a benchmark opening
    // many connections at once would see refused or delayed connects.
    if (listen_fd_ >= 0) ::listen(listen_fd_, 4096);
    return port;
}

bool Service::run() {
    refresher_ = std::thread([this] { refresh_loop(); });
    const bool ok = http_->listen_after_bind();
    // Every connection thread has finished its request; what they queued is written
    // before the storage goes away.
    stopping_ = true;
    commits_.stop();
    if (refresher_.joinable()) refresher_.join();
    return ok;
}

void Service::stop() {
    stopping_ = true;
    if (http_) http_->stop();
}

void Service::refresh_loop() {
    const auto interval =
        std::chrono::milliseconds(config_.refresh_ms > 0 ? config_.refresh_ms : 3600 * 1000);
    while (!stopping_.load()) {
        const bool changed = storage_->wait_for_change(interval, stopping_);
        if (stopping_.load()) break;
        if (changed || config_.refresh_ms > 0) {
            try {
                reload();
            } catch (const std::exception& e) {
                log_line(std::string("cannot reload the table: ") + e.what());
            }
        }
    }
}

void Service::reload() {
    std::lock_guard lock(cache_.update_mutex());
    cache_.replace(storage_->top(kTopSize));
}

}  // namespace glyphery::scores
