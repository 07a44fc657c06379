#include "platform/web/FetchClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/log.h"

namespace eng::web {

FetchClient::FetchClient() {
    Http::SetClient(this);
}

FetchClient::~FetchClient() {
    if (Http::client() == this) Http::SetClient(nullptr);
    for (auto& t : transfers_) {
        if (t->fetch) {
            emscripten_fetch_t* f = std::exchange(t->fetch, nullptr);
            f->userData = nullptr;
            emscripten_fetch_close(f);
        }
        if (t->owner) Fail(*t->owner, "the HTTP client was shut down");
    }
}

void FetchClient::Start(detail::HttpTransfer& transfer) {
    auto t = std::make_unique<Transfer>();
    t->owner = &transfer;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    static const char* const kHeaders[] = {"Content-Type", "application/x-www-form-urlencoded",
                                           nullptr};
    attr.requestHeaders = kHeaders;
    // The body stays put while the transfer lives (http_client.h).
    attr.requestData = transfer.body.data();
    attr.requestDataSize = transfer.body.size();
    attr.userData = t.get();
    attr.onsuccess = &OnDone;
    attr.onerror = &OnDone;
    Transfer* raw = t.get();
    transfers_.push_back(std::move(t));
    raw->fetch = emscripten_fetch(&attr, transfer.url.c_str());
    if (!raw->fetch && !raw->over) {
        raw->over = true;
        raw->reason = "the browser refused to start the request";
    }
}

void FetchClient::OnDone(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t) return;  // closed while in flight: nothing of it is wanted any more
    t->over = true;
    t->status = fetch->status;
    t->reason = fetch->statusText;
    // The Fetch API reports a transport failure (refused, blocked by the page's rules)
    // as status 0; any status that came is a reply.
    t->ok = fetch->status != 0 && fetch->status != static_cast<unsigned short>(-1);
    if (t->ok) {
        if (fetch->numBytes > kMaxReplyBytes) {
            t->ok = false;
            t->reason = "the reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
        } else {
            t->text.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
    }
    t->fetch = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
}

void FetchClient::Drop(detail::HttpTransfer& transfer) noexcept {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        Transfer& t = **it;
        if (t.owner != &transfer) continue;
        if (t.fetch) {
            emscripten_fetch_t* f = std::exchange(t.fetch, nullptr);
            f->userData = nullptr;
            emscripten_fetch_close(f);  // aborts it
        }
        transfers_.erase(it);
        return;
    }
    // Finished, and waiting in Poll for its turn: it gets nothing now.
    for (auto& t : handing_)
        if (t->owner == &transfer) t->owner = nullptr;
}

void FetchClient::Poll() {
    // Reply may end a routine that drops another transfer: take the finished ones out
    // before handing any over.
    handing_.clear();
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if ((*it)->over) {
            handing_.push_back(std::move(*it));
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : handing_) {
        if (!t->owner) continue;
        if (t->ok)
            Reply(*t->owner, t->status, t->reason, std::move(t->text));
        else
            Fail(*t->owner, t->reason.empty() ? "the request failed (no reply)" : t->reason);
        t->owner = nullptr;
    }
    handing_.clear();
}

}  // namespace eng::web
