#include "server/web_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <boost/beast/core/file.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace glyphery::scores {

namespace {

// Set once the kernel (or a sandbox) has no openat2: paths are then resolved with
// realpath and checked against the folder, which is racy against someone who can
// swap links inside it while we look, but still never follows a link out.
std::atomic<bool> g_no_openat2{false};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The two failures differ in the answer: serve turns kBad into 400 and kHidden into 404, so a dot
// file looks just like a missing one.
enum class PathCheck { kOk, kBad, kHidden };

// Decodes the path and splits it into its segments, joined again with '/'. Decoding
// comes first, so "%2e%2e" and "%2f" are seen as what they are.
PathCheck relative_path(std::string_view path, std::string* rel) {
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded.push_back(path[i]);
            continue;
        }
        // An escape needs two more characters: in "/%4" i is 1 and 1 + 2 reaches the size 3, while
        // "/%41" has size 4 and passes.
        if (i + 2 >= path.size()) return PathCheck::kBad;
        const int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
        if (hi < 0 || lo < 0) return PathCheck::kBad;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. The result is not decoded again, so "%252e" ends
        // as the literal text "%2e".
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    // This also turns away an empty path, which is what lets serve call path.back() later.
    if (decoded.empty() || decoded[0] != '/') return PathCheck::kBad;
    rel->clear();
    std::size_t start = 1;
    while (start <= decoded.size()) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string_view seg(decoded.data() + start, end - start);
        start = end + 1;
        // "/a//./b/" becomes "a/b". The trailing slash is lost here, so serve has to look for it
        // in the raw path.
        if (seg.empty() || seg == ".") continue;
        // Parent segments are refused, not resolved: "/a/../b" is bad even though it would stay
        // inside the folder.
        if (seg == "..") return PathCheck::kBad;
        // A NUL would cut the name short once open_beneath passes it on as a C string, so the name
        // opened would not be the name checked.
        if (seg.find('\0') != std::string_view::npos || seg.find('\\') != std::string_view::npos) {
            return PathCheck::kBad;
        }
        // Dot files (.git, .env, .htpasswd) are not part of a site.
        if (seg[0] == '.') return PathCheck::kHidden;
        if (!rel->empty()) rel->push_back('/');
        rel->append(seg);
    }
    return PathCheck::kOk;
}

// Whether the client takes a content coding: listed (or "*") with a q above 0.
bool accepts(const HttpRequest& req, std::string_view coding) {
    const auto it = req.find(http::field::accept_encoding);
    if (it == req.end()) return false;
    // An entry that names the coding beats "*", wherever it stands: "gzip;q=0, *" refuses gzip but
    // takes br.
    bool star = false, named = false, named_ok = false;
    for (const auto& ext : http::ext_list{it->value()}) {
        bool ok = true;
        for (const auto& param : ext.second) {
            if (boost::beast::iequals(param.first, "q")) {
                const std::string q(param.second);
                // The copy gives strtod a terminated string. A value without a number parses as 0
                // and so counts as a refusal.
                ok = std::strtod(q.c_str(), nullptr) > 0;
            }
        }
        if (boost::beast::iequals(ext.first, coding)) {
            named = true;
            named_ok = ok;
        } else if (ext.first == "*") {
            star = ok;
        }
    }
    return named ? named_ok : star;
}

// The tag is the size and the modification time in nanoseconds, both in hex, then the coding. 4096
// bytes changed one second after the epoch, sent as br, give "1000-3b9aca00-br" in quotes. The
// coding keeps a twin's tag apart from its original's.
std::string etag_of(const struct stat& st, std::string_view coding) {
    char buf[96];
    const long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                         static_cast<long long>(st.st_mtim.tv_nsec);
    std::snprintf(buf, sizeof buf, "\"%llx-%llx%s%.*s\"", static_cast<long long>(st.st_size), ns,
                  coding.empty() ? "" : "-", static_cast<int>(coding.size()), coding.data());
    return buf;
}

// If-None-Match holds the tag (weak comparison, as for GET), or "*".
bool none_match(const HttpRequest& req, const std::string& etag) {
    const auto it = req.find(http::field::if_none_match);
    if (it == req.end()) return false;
    std::string_view v = it->value();
    // Walks the comma-separated list one tag at a time. Anything malformed ends the search with
    // false, which costs only a full reply instead of a 304.
    while (!v.empty()) {
        const auto b = v.find_first_not_of(" \t,");
        if (b == std::string_view::npos) break;
        v.remove_prefix(b);
        if (v[0] == '*') return true;
        if (v.substr(0, 2) == "W/") v.remove_prefix(2);
        if (v.empty() || v[0] != '"') return false;
        const auto close = v.find('"', 1);
        if (close == std::string_view::npos) return false;
        if (v.substr(0, close + 1) == etag) return true;
        v.remove_prefix(close + 1);
    }
    return false;
}

// NAME.HASH.EXT, HASH 16 to 64 hexadecimal digits: the browser build names its game
// files by their content, so such a name always means the same bytes.
bool content_hashed(std::string_view rel) {
    const auto slash = rel.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    const auto first = name.find('.');
    const auto last = name.rfind('.');
    if (first == 0 || first == std::string_view::npos || first == last) return false;
    const std::string_view middle = name.substr(first + 1, last - first - 1);
    // The hash is the part just before the extension.
    const auto dot = middle.rfind('.');
    const std::string_view hash = dot == std::string_view::npos ? middle : middle.substr(dot + 1);
    if (hash.size() < 16 || hash.size() > 64) return false;
    for (const char c : hash) {
        if (hex_value(c) < 0) return false;
    }
    return true;
}

// Accepts the -1 of a failed open, so callers can pass the result straight in. It never closes fd,
// and st is to be relied on only when it returns true.
bool regular(int fd, struct stat* st) {
    return fd >= 0 && ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);
}

}  // namespace

std::string_view content_type_for(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".webmanifest", "application/manifest+json"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
    };
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    // The dot must come after the last slash, or a folder such as "v1.2/readme" would lend its
    // name as an extension.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view ext = name.substr(dot);
        for (const auto& [e, type] : kTypes) {
            if (boost::beast::iequals(e, ext)) return type;
        }
    }
    return "application/octet-stream";
}

WebRoot::WebRoot(const std::string& dir) : dir_(dir) {
    // The descriptor stays open for the object's life, and openat2 resolves names against it.
    dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) {
        throw std::runtime_error("cannot open --web-root " + dir + ": " + std::strerror(errno));
    }
}

WebRoot::~WebRoot() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
}

int WebRoot::open_beneath(const std::string& rel) const {
    // The folder itself has an empty relative name, which openat2 would reject, so it is opened as
    // ".".
    const char* name = rel.empty() ? "." : rel.c_str();
    if (!g_no_openat2.load(std::memory_order_relaxed)) {
        open_how how{};
        // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; serve then drops
        // whatever is not a regular file.
        how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, dir_fd_, name, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // Other errors, such as a missing file, concern this name only. These two are taken to
        // mean that the call itself is unavailable, and later opens go straight to the fallback.
        if (errno != ENOSYS && errno != EPERM) return -1;
        g_no_openat2 = true;
    }
    char* real = ::realpath((dir_ + "/" + rel).c_str(), nullptr);
    if (!real) return -1;
    const std::string resolved = real;
    std::free(real);
    if (resolved != dir_ && resolved.compare(0, dir_.size() + 1, dir_ + "/") != 0) return -1;
    return ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
}

Reply WebRoot::serve(const HttpRequest& request, std::string_view path) const {
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        Reply r(405, "method not allowed");
        r.headers.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    std::string rel;
    switch (relative_path(path, &rel)) {
        case PathCheck::kBad:
            return Reply(400, "bad path");
        case PathCheck::kHidden:
            return Reply(404, "not found");
        case PathCheck::kOk:
            break;
    }
    struct stat st {};
    int fd = open_beneath(rel);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (path.back() != '/') {
            // Relative links in the folder's page need the slash. The location is
            // built from the checked segments, so it can never name another host.
            Reply r(301, "moved");
            r.headers.emplace_back("Location", "/" + rel + (rel.empty() ? "" : "/"));
            return r;
        }
        rel += rel.empty() ? "index.html" : "/index.html";
        fd = open_beneath(rel);
    }
    if (!regular(fd, &st)) {
        if (fd >= 0) ::close(fd);
        return Reply(404, "not found");
    }

    // A compressed twin is used only next to its original, and only when taken.
    std::string_view coding;
    bool twins = false;
    for (const std::string_view c : {"br", "gzip"}) {
        struct stat tst {};
        const int tfd = open_beneath(rel + (c == "br" ? ".br" : ".gz"));
        if (!regular(tfd, &tst)) {
            if (tfd >= 0) ::close(tfd);
            continue;
        }
        twins = true;
        if (coding.empty() && accepts(request, c)) {
            ::close(fd);
            fd = tfd;
            st = tst;
            coding = c;
        } else {
            ::close(tfd);
        }
    }

    Reply r;
    r.content_type = std::string(content_type_for(rel));
    const std::string etag = etag_of(st, coding);
    r.headers.emplace_back("ETag", etag);
    // A content-hashed name never changes its bytes: cached for a year, never asked
    // again. Every other file (the page, its worker) is revalidated (cheap with the
    // ETag), so a new release never meets a cached old half.
    r.headers.emplace_back(
        "Cache-Control", content_hashed(rel) ? "public, max-age=31536000, immutable" : "no-cache");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (twins) r.headers.emplace_back("Vary", "Accept-Encoding");
    if (!coding.empty()) r.headers.emplace_back("Content-Encoding", coding);
    if (none_match(request, etag)) {
        ::close(fd);
        r.status = 304;
        r.content_type.clear();
        r.no_body = true;
        return r;
    }
    boost::beast::file f;
    f.native_handle(fd);
    boost::beast::error_code ec;
    r.file.emplace();
    r.file->reset(std::move(f), ec);
    if (ec) return Reply(500, "cannot read the file");
    return r;
}

}  // namespace glyphery::scores
