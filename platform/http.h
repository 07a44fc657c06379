// HTTP requests as the game needs them: a POST with a form body whose reply a routine
// waits for.
//
//     eng::HttpRequest req = eng::Http::PostForm(url, eng::Http::Form({{"limit", "100"}}));
//     co_await eng::WaitFor(req.completion());
//     if (req.text().empty()) D::logx("... {0}", req.error());
//
// Transfers run outside the frame: the backend moves them on once per frame from its
// main loop and never blocks a frame. A request belongs to its handle: when the last
// handle goes (the routine that made it ended with its scene), the transfer is removed
// and nothing of it is called back.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/routine.h"

namespace eng {

namespace detail {
struct HttpTransfer;
}

class HttpRequest {
  public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> transfer);
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&&) noexcept = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    // Removes a transfer still in flight.
    ~HttpRequest();

    bool valid() const { return transfer_ != nullptr; }
    // True once the reply has arrived whole or the transfer failed.
    bool done() const;
    // The reply's body; empty until done, and after a transport failure.
    const std::string& text() const;
    // Empty when a reply with a status below 400 arrived; otherwise what went wrong (the
    // transport's message, or the status line such as "404 Not Found").
    const std::string& error() const;
    // The reply's HTTP status, 0 when no reply arrived.
    int status() const;
    // Completed when done() becomes true; for eng::WaitFor.
    const Completion& completion() const;

  private:
    std::shared_ptr<detail::HttpTransfer> transfer_;
};

namespace Http {

struct Field {
    std::string_view name;
    std::string_view value;
};

// application/x-www-form-urlencoded text of the fields in the given order (UTF-8 bytes
// percent-encoded, space as "+").
std::string Form(std::initializer_list<Field> fields);
std::string Form(std::span<const Field> fields);

// Sends a POST with the form body (Content-Type application/x-www-form-urlencoded) and
// no other header, cookie or time limit of its own.
HttpRequest PostForm(std::string url, std::string formBody);

}  // namespace Http

}  // namespace eng
