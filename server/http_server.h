// The HTTP side of the service: Boost.Beast on Boost.Asio, one io_context and thread
// per network thread, connections handed out by one acceptor in turn. Each connection
// is a chain of asynchronous steps with one deadline, re-armed for each step; its
// expiry is the only way a stuck client is dropped. The rules of the endpoints live
// behind RequestHandler and never see a socket.
#pragma once

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/config.h"

namespace glyphery::scores {

namespace http = boost::beast::http;

using HttpRequest = http::request<http::string_body>;

inline constexpr char kTextType[] = "text/plain; charset=utf-8";

// What an endpoint answers; the transport adds the framing and connection headers.
struct Reply {
    unsigned status = 200;
    std::string body;
    std::string content_type = kTextType;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    // A file to send instead of body (opened by the handler).
    std::optional<http::file_body::value_type> file;
    // Headers only, as for 304; the body, if any, is dropped.
    bool no_body = false;

    Reply() = default;
    Reply(unsigned s, std::string_view text) : status(s), body(text) {}
};

namespace detail {
class Session;
}

// The way to answer a request later, from any thread: exactly one send(). Dropped
// unsent, it answers 503.
class ReplyLater {
  public:
    ReplyLater() = default;
    ReplyLater(ReplyLater&&) noexcept = default;
    ReplyLater& operator=(ReplyLater&&) noexcept;
    ~ReplyLater();

    void send(Reply reply);

  private:
    friend class detail::Session;
    explicit ReplyLater(std::shared_ptr<detail::Session> session);
    std::shared_ptr<detail::Session> session_;
};

struct Request {
    const HttpRequest& msg;
    std::string_view path;    // the target up to '?', as sent (not decoded)
    std::string_view client;  // address of the client, for limits and the log
    detail::Session* session;

    // Takes over the answer; handle() then returns nullopt.
    ReplyLater later() const;
};

class RequestHandler {
  public:
    virtual ~RequestHandler() = default;
    // Runs on a network thread and must not block: answers now, or takes later().
    virtual std::optional<Reply> handle(const Request& request) = 0;
};

class HttpServer {
  public:
    HttpServer(const Config& config, RequestHandler& handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the listening socket; returns the port, or -1 with *error saying why.
    int bind(std::string* error);
    // Serves until stop(); then answers what is in progress (replies carry
    // "Connection: close") and returns once every connection has closed.
    void run();
    // Safe from any thread, also before run().
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace glyphery::scores
