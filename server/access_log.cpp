#include "server/access_log.h"

#include <unistd.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <string>

namespace glyphery::scores {

namespace {

// The put methods keep n at 639 or less, which leaves the last byte of buf for the newline that
// flush adds without a check.
struct Line {
    char buf[640];
    std::size_t n = 0;

    // Control bytes become ? one for one, so a message cannot break its line; bytes from 0x80 up
    // pass unchanged.
    void put(std::string_view s) {
        for (const char c : s) {
            if (n >= sizeof buf - 1) return;
            const auto u = static_cast<unsigned char>(c);
            buf[n++] = (u < 0x20 || u == 0x7F) ? '?' : c;
        }
    }
    // Client, method and path come from the request: every byte that could end the
    // quoted field, start an escape or a new line, or confuse a terminal is written
    // as \xHH, so a crafted path cannot forge a field or a line.
    void put_escaped(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
                if (n >= sizeof buf - 1) return;
                buf[n++] = c;
                continue;
            }
            // An escape is written whole or not at all.
            if (n + 4 >= sizeof buf - 1) return;
            buf[n++] = '\\';
            buf[n++] = 'x';
            buf[n++] = kHex[u >> 4];
            buf[n++] = kHex[u & 15];
        }
    }
    void put_num(long long v) {
        // A 64-bit number takes at most 20 characters, so with this room to_chars cannot fail.
        if (n + 24 >= sizeof buf) return;
        n = static_cast<std::size_t>(std::to_chars(buf + n, buf + sizeof buf - 1, v).ptr - buf);
    }
    void stamp() {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        n += std::strftime(buf + n, sizeof buf - n, "%Y-%m-%dT%H:%M:%SZ ", &tm);
    }
    void flush() {
        buf[n++] = '\n';
        std::size_t off = 0;
        // write may accept only part of the line; the loop sends the rest and gives up on an
        // error.
        while (off < n) {
            const ssize_t w = ::write(STDERR_FILENO, buf + off, n - off);
            if (w <= 0) return;
            off += static_cast<std::size_t>(w);
        }
    }
};

}  // namespace

void log_line(std::string_view text) noexcept {
    Line l;
    l.stamp();
    l.put("glyphery-scores: ");
    l.put(text.substr(0, 560));
    l.flush();
}

namespace {

void put_access(Line& l, std::string_view client, std::string_view method, std::string_view path,
                int status, std::size_t bytes, long long micros) {
    l.put_escaped(client.substr(0, 64));
    l.put(" \"");
    l.put_escaped(method.substr(0, 16));
    l.put(" ");
    l.put_escaped(path.substr(0, 400));
    l.put("\" ");
    l.put_num(status);
    l.put(" ");
    l.put_num(static_cast<long long>(bytes));
    l.put(" ");
    l.put_num(micros);
    l.put("us");
}

}  // namespace

std::string access_line(std::string_view client, std::string_view method, std::string_view path,
                        int status, std::size_t bytes, long long micros) {
    Line l;
    put_access(l, client, method, path, status, bytes, micros);
    return std::string(l.buf, l.n);
}

void log_access(std::string_view client, std::string_view method, std::string_view path, int status,
                std::size_t bytes, long long micros) {
    Line l;
    l.stamp();
    put_access(l, client, method, path, status, bytes, micros);
    l.flush();
}

}  // namespace glyphery::scores
