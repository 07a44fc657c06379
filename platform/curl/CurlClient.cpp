#include "platform/curl/CurlClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace eng::curl {

struct CurlClient::Transfer {
    detail::HttpTransfer* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // The reason phrase of the last status line (a redirect or "100 Continue" comes
    // before the final one).
    std::string reason;
    // Tells Poll that the write error came from the size limit, so that it can say so instead of
    // passing on libcurl's general text.
    bool tooLarge = false;
    // Stays empty when libcurl has no details to give; Poll then falls back to the text of the
    // result code.
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first because it still points to the header list, which libcurl does not
        // copy.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

CURLM* M(void* multi) {
    return static_cast<CURLM*>(multi);
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlClient::Transfer*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit; a reply of exactly 4 MiB
    // still passes.
    if (t->body.size() + n > CurlClient::kMaxReplyBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Only the reason phrase of each status line is kept; libcurl reads the rest.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlClient::Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // Each response in a redirect chain starts with its own status line, so clearing here
        // leaves the phrase of the last one, or nothing if that one has none.
        t->reason.clear();
        const auto code = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, which leaves "Not Found".
        // A missing first space is passed on as npos, since npos + 1 would wrap to 0 and search
        // from the start.
        const auto text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (text != std::string_view::npos) {
            line.remove_prefix(text + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.remove_suffix(1);
            t->reason.assign(line);
        }
    }
    return n;
}

constexpr char kSystemCaFolder[] = "/etc/ssl/certs";

void GlobalInit() {
    // A function-local static, so libcurl is initialised once however many clients are made.
    static const bool ok = [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK)
            LogConsole::Error(std::string("HTTP: libcurl did not start: ") +
                              curl_easy_strerror(rc));
        return rc == CURLE_OK;
    }();
    (void)ok;
}

}  // namespace

CurlClient::CurlClient(bool install) {
    std::error_code ec;
    if (std::filesystem::is_directory(kSystemCaFolder, ec)) caFolder_ = kSystemCaFolder;
    if (install) Http::SetClient(this);
}

bool CurlClient::Ready() {
    if (multi_ || tried_) return multi_ != nullptr;
    tried_ = true;
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) LogConsole::Error("HTTP: libcurl could not make a multi handle; requests fail");
    return multi_ != nullptr;
}

CurlClient::~CurlClient() {
    // A client installed after this one stays in place.
    if (Http::client() == this) Http::SetClient(nullptr);
    while (!transfers_.empty()) {
        Transfer& t = *transfers_.back();
        // Remove destroys the Transfer, so the owner is taken out of it first.
        detail::HttpTransfer* owner = t.owner;
        Remove(t);
        Fail(*owner, "the HTTP client was shut down");
    }
    if (multi_) curl_multi_cleanup(M(multi_));
}

void CurlClient::Start(detail::HttpTransfer& owner) {
    if (!Ready()) {
        Fail(owner, "libcurl is not available");
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->owner = &owner;
    t->easy = curl_easy_init();
    if (!t->easy) {
        Fail(owner, "libcurl could not make a transfer");
        return;
    }
    CURL* e = t->easy;
    // The form as is and nothing else: no user agent, cookie or compression of our own;
    // "Expect:" keeps libcurl from holding a larger body back for a "100 Continue".
    t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_URL, owner.url.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, owner.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(owner.body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Signals belong to the game; the resolver runs on libcurl's own thread instead.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    if (!caFolder_.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_CAPATH, caFolder_.c_str());
    }
    // No time limit of our own, but a peer that vanished is noticed in the end.
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    // Dropping a transfer mid-lookup must not wait for the lookup to finish.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);

    const CURLMcode rc = curl_multi_add_handle(M(multi_), e);
    if (rc != CURLM_OK) {
        Fail(owner, std::string("libcurl refused the transfer: ") + curl_multi_strerror(rc));
        return;
    }
    transfers_.push_back(std::move(t));
}

// Detaches the handle before the erase, whose destructor cleans it up; libcurl wants that order.
// The reference is dangling afterwards.
void CurlClient::Remove(Transfer& t) noexcept {
    curl_multi_remove_handle(M(multi_), t.easy);
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
    if (it != transfers_.end()) transfers_.erase(it);
}

// The owner hears nothing, and one without a transfer here is ignored.
void CurlClient::Drop(detail::HttpTransfer& owner) noexcept {
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const std::unique_ptr<Transfer>& p) { return p->owner == &owner; });
    if (it != transfers_.end()) Remove(**it);
}

void CurlClient::Poll() {
    if (transfers_.empty()) return;
    int running = 0;
    const CURLMcode rc = curl_multi_perform(M(multi_), &running);
    if (rc != CURLM_OK) {
        // The transfers stay in the list and are tried again on the next call.
        LogConsole::Warning(std::string("HTTP: ") + curl_multi_strerror(rc));
        return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(M(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* user = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
        auto* t = reinterpret_cast<Transfer*>(user);
        // Copied now because the message is no longer valid once Remove has detached the handle.
        const CURLcode result = msg->data.result;
        detail::HttpTransfer& owner = *t->owner;
        // CURLE_OK means a whole response arrived, whatever its status: a 404 also goes to Reply.
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            // Moved out before Remove destroys the Transfer that holds them.
            std::string body = std::move(t->body);
            std::string reason = std::move(t->reason);
            Remove(*t);
            Reply(owner, static_cast<int>(status), reason, std::move(body));
        } else {
            std::string error = t->tooLarge ? "the reply is larger than " +
                                                  std::to_string(kMaxReplyBytes >> 20) + " MiB"
                                : t->errorText[0] ? std::string(t->errorText)
                                                  : std::string(curl_easy_strerror(result));
            Remove(*t);
            Fail(owner, std::move(error));
        }
    }
}

}  // namespace eng::curl
