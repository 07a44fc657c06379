// The desktop's HTTP client: libcurl's multi interface, moved on once per frame from
// the main loop. No transfer blocks a frame and none has a thread of its own; https
// checks the server against the system's CA store.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace eng::curl {

class CurlClient final : public HttpClient {
  public:
    // A body larger than this fails the transfer rather than filling memory.
    static constexpr std::size_t kMaxReplyBytes = 4 << 20;
    static constexpr long kMaxRedirects = 5;

    // Installs itself as the client unless told not to; uninstalls when destroyed.
    explicit CurlClient(bool install = true);
    // Fails what is still in flight and lets go of every connection at once.
    ~CurlClient() override;

    void Start(detail::HttpTransfer& transfer) override;
    void Drop(detail::HttpTransfer& transfer) noexcept override;
    void Poll() override;

    std::size_t inFlight() const { return transfers_.size(); }

    // The folder of hashed CA certificates that https servers are checked against, for
    // transfers started from now on. By default the system's (/etc/ssl/certs): looked
    // up by hash, only the issuers a server needs are read, where loading the whole
    // bundle holds the first frame of each https transfer for tens of milliseconds.
    // Empty: libcurl's own default.
    void SetCaFolder(std::string folder) { caFolder_ = std::move(folder); }

    // One transfer's libcurl handle and reply so far (libcurl's callbacks write to it).
    struct Transfer;

  private:
    void Remove(Transfer& t) noexcept;
    // libcurl (and the TLS library under it) starts with the first transfer, not with
    // the game: most starts send nothing. False when it cannot.
    bool Ready();

    void* multi_ = nullptr;  // CURLM*
    bool tried_ = false;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::string caFolder_;
};

}  // namespace eng::curl
