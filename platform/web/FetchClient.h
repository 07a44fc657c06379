// The browser's HTTP client: emscripten's asynchronous Fetch API (the page's own
// XMLHttpRequest underneath), never a synchronous request. Replies arrive between
// frames; Poll hands them to the game once per frame, so a routine resumes in the frame
// after its reply as it does on the desktop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"

struct emscripten_fetch_t;

namespace eng::web {

class FetchClient final : public HttpClient {
  public:
    // A reply larger than this fails the transfer rather than filling memory.
    static constexpr std::size_t kMaxReplyBytes = 4 << 20;

    // Installs itself as the client; uninstalls when destroyed.
    FetchClient();
    ~FetchClient() override;

    void Start(detail::HttpTransfer& transfer) override;
    void Drop(detail::HttpTransfer& transfer) noexcept override;
    void Poll() override;

    struct Transfer {
        detail::HttpTransfer* owner = nullptr;  // none once dropped
        emscripten_fetch_t* fetch = nullptr;    // none once over
        bool over = false;
        bool ok = false;
        int status = 0;
        std::string reason;
        std::string text;
    };

  private:
    static void OnDone(emscripten_fetch_t* fetch);
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> handing_;  // finished, being handed over by Poll
};

}  // namespace eng::web
