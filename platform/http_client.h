// What an HTTP backend provides behind platform/http.h. Game code never includes this;
// backends, the app and the test harness do.
//
// The core owns each transfer (through the game's HttpRequest handles) and hands it to
// the installed client, which moves it on in Poll, once per frame from the backend's
// main loop, and ends it with Reply or Fail. When the last handle goes first, the core
// calls Drop and the client forgets the transfer at once: nothing of it is written
// afterwards. A browser backend is one more HttpClient.
#pragma once

#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/routine.h"

namespace eng {

class HttpClient;

namespace detail {

struct HttpTransfer {
    HttpTransfer(std::string url, std::string body);
    // Drops the transfer from its client while still in flight.
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    const std::string url;
    // The form body; stays put while the transfer lives, so a client may send from it.
    const std::string body;

    std::string text;
    std::string error;
    int status = 0;
    bool done = false;
    Completion completion;
    // The client moving it on; none once done.
    HttpClient* client = nullptr;
};

}  // namespace detail

class HttpClient {
  public:
    HttpClient() = default;
    // Stops being the installed client. Transfers still in flight are the concrete
    // client's to fail in its own destructor.
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Takes on a new transfer (its client is already this one). May end it at once.
    virtual void Start(detail::HttpTransfer& transfer) = 0;
    // The transfer's last handle went while it was in flight: forget it now.
    virtual void Drop(detail::HttpTransfer& transfer) noexcept = 0;
    // Moves the transfers on; never blocks.
    virtual void Poll() = 0;

  protected:
    // A whole reply arrived. The error is set from the status for status >= 400 (the
    // server's reason phrase, or the standard one when it sent none).
    static void Reply(detail::HttpTransfer& transfer, int status, std::string_view reason,
                      std::string text);
    // No whole reply: status 0, no text, the transport's message.
    static void Fail(detail::HttpTransfer& transfer, std::string error);
};

namespace Http {

// The client new requests go to; not owned. Without one, requests fail at once with
// a warning.
void SetClient(HttpClient* client);
HttpClient* client();

// Moves the installed client's transfers on. Backends call it once per frame, before
// the engine's frame, so a reply that arrived resumes its routine in that frame.
void Poll();

// "500 Internal Server Error": the status and the reason phrase, the standard phrase
// when the reason is empty, the bare number when there is none.
std::string StatusLine(int status, std::string_view reason);

}  // namespace Http

}  // namespace eng
