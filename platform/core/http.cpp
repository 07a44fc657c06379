// The game's HTTP handles and form encoding; transfers go to the installed client.
#include <utility>

#include "platform/http.h"
#include "platform/http_client.h"
#include "platform/log.h"

namespace eng {
namespace {

// Not owned. ~HttpClient clears it, so it does not dangle once the installed client is destroyed.
HttpClient* g_client = nullptr;

// Gives the getters that return references something lasting to refer to when there is no result.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// Shared by all handles that have no transfer. Nothing completes it, just as done() stays false
// for them.
const Completion& NeverCompleted() {
    static const Completion never;
    return never;
}

// The bytes a form leaves as they are: letters, digits and "*-._", as browsers do.
bool Plain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// "a b&c" becomes "a+b%26c", and a UTF-8 é, the bytes C3 A9, becomes "%C3%A9".
void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // Without the unsigned cast, a byte above 127 could be negative and index kHex out of
        // range.
        const auto c = static_cast<unsigned char>(ch);
        if (Plain(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string_view StandardReason(int status) {
    static constexpr std::pair<int, std::string_view> kReasons[] = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto& [code, reason] : kReasons)
        if (code == status) return reason;
    // An unlisted status gives an empty view, and StatusLine then writes the number alone.
    return {};
}

}  // namespace

namespace detail {

HttpTransfer::HttpTransfer(std::string u, std::string b) : url(std::move(u)), body(std::move(b)) {}

HttpTransfer::~HttpTransfer() {
    // client is set only while a transfer is under way; Reply and Fail clear it. Start receives a
    // plain reference, so Drop is the client's notice that the transfer is about to vanish, which
    // happens when its last owner lets go.
    if (client) client->Drop(*this);
}

}  // namespace detail

// ---- the game's handle ---------------------------------------------------------------

HttpRequest::HttpRequest(std::shared_ptr<detail::HttpTransfer> transfer)
    : transfer_(std::move(transfer)) {}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::done() const {
    return transfer_ && transfer_->done;
}

const std::string& HttpRequest::text() const {
    // The text stays hidden until the transfer is done, so a caller never sees a partial body.
    return transfer_ && transfer_->done ? transfer_->text : Empty();
}

const std::string& HttpRequest::error() const {
    return transfer_ ? transfer_->error : Empty();
}

int HttpRequest::status() const {
    // 0 means either not done yet or failed without a status; done() and error() tell these apart.
    return transfer_ && transfer_->done ? transfer_->status : 0;
}

const Completion& HttpRequest::completion() const {
    return transfer_ ? transfer_->completion : NeverCompleted();
}

// ---- the client seam -----------------------------------------------------------------

HttpClient::~HttpClient() {
    // Only the installed client clears the pointer, so destroying an old one leaves its successor
    // in place.
    if (g_client == this) g_client = nullptr;
}

void HttpClient::Reply(detail::HttpTransfer& t, int status, std::string_view reason,
                       std::string text) {
    t.status = status;
    t.text = std::move(text);
    // Statuses from 400 up count as errors while the body is kept: 404 without a reason gives "404
    // Not Found". A 302 leaves the error empty.
    t.error = status >= 400 ? Http::StatusLine(status, reason) : std::string();
    t.client = nullptr;
    t.done = true;
    // Must come last, so that whoever is woken by the completion finds the status, text and error
    // already final.
    t.completion.Complete();
}

void HttpClient::Fail(detail::HttpTransfer& t, std::string error) {
    t.status = 0;
    t.text.clear();
    // A failure must leave a non-empty error, because status 0 and empty text do not show it by
    // themselves.
    t.error = error.empty() ? std::string("the transfer failed") : std::move(error);
    t.client = nullptr;
    t.done = true;
    t.completion.Complete();
}

namespace Http {

void SetClient(HttpClient* c) {
    // Affects new requests only: a transfer already started keeps its own pointer to the client it
    // was given to.
    g_client = c;
}

HttpClient* client() {
    return g_client;
}

void Poll() {
    if (g_client) g_client->Poll();
}

std::string StatusLine(int status, std::string_view reason) {
    // The reason passed in wins, and the standard one fills in only when it is empty.
    if (reason.empty()) reason = StandardReason(status);
    std::string line = std::to_string(status);
    if (!reason.empty()) {
        line += ' ';
        line += reason;
    }
    return line;
}

std::string Form(std::initializer_list<Field> fields) {
    return Form(std::span<const Field>(fields.begin(), fields.size()));
}

std::string Form(std::span<const Field> fields) {
    std::string out;
    bool first = true;
    for (const Field& f : fields) {
        if (!first) out += '&';
        first = false;
        AppendEncoded(out, f.name);
        out += '=';
        AppendEncoded(out, f.value);
    }
    return out;
}

HttpRequest PostForm(std::string url, std::string formBody) {
    auto transfer = std::make_shared<detail::HttpTransfer>(std::move(url), std::move(formBody));
    if (!g_client) {
        static bool warned = false;
        if (!warned) {
            LogConsole::Warning("HTTP: this backend has no HTTP client; requests fail");
            warned = true;
        }
        // The handle returned is already done and carries an error, so callers need no separate
        // path for a missing client.
        transfer->error = "no HTTP client";
        transfer->done = true;
        transfer->completion.Complete();
        return HttpRequest(std::move(transfer));
    }
    // Set before Start, since a client may reply at once and Reply clears this field. Setting it
    // afterwards would make the destructor call Drop for a finished transfer.
    transfer->client = g_client;
    g_client->Start(*transfer);
    return HttpRequest(std::move(transfer));
}

}  // namespace Http

}  // namespace eng
