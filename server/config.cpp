#include "server/config.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "glyphery/build_config.h"
#include "server/network.h"

namespace glyphery::scores {

namespace {

// "FLAG takes WHAT, not VALUE": a flag's value that does not parse.
std::string refused_value(const std::string& flag, std::string_view what,
                          const std::string& value) {
    std::string text = flag;
    text.append(" takes ").append(what).append(", not ").append(value);
    return text;
}

// Accepts text only when the whole of it is a number from min to max. from_chars skips no leading
// spaces and takes no plus sign, and the pointer check refuses leftovers, so "80x" fails. A value
// too large for T comes back as an error code, and an unsigned T refuses "-1" instead of wrapping
// it. *out is written only on success.
template <typename T>
bool parse_number(const std::string& text, T min, T max, T* out) {
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || v < min || v > max) {
        return false;
    }
    *out = v;
    return true;
}

// Splits HOST:PORT. A bracketed host loses its brackets: in "[::1]:8080" the closing one is at
// index 4, so the host is the 3 characters from index 1, "::1", and the port starts at index 6.
// Without brackets the last colon divides the two. c is changed only once both parts have passed.
bool parse_listen(const std::string& text, Config& c) {
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty()) return false;
    int p = 0;
    if (!parse_number(port, 0, 65535, &p)) return false;
    c.host = host;
    c.port = p;
    return true;
}

// Reads the file as raw bytes and strips the line ends at its tail, since a newline left by an
// editor would otherwise become part of the secret. Other white space is kept. A file with nothing
// but line ends counts as empty and is an error.
bool read_secret_file(const std::string& path, std::string* secret, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read --secret-file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty()) {
        *error = "--secret-file " + path + " is empty";
        return false;
    }
    *secret = std::move(s);
    return true;
}

// Seconds with an optional fraction, to milliseconds.
bool parse_seconds(const std::string& text, int* ms) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || !(v >= 0.1 && v <= 3600)) {
        return false;
    }
    *ms = static_cast<int>(std::lround(v * 1000));
    return true;
}

// "*" or scheme://host[:port], as a browser sends it in Origin: no path, no user.
bool valid_origin(const std::string& text) {
    if (text == "*") return true;
    const auto sep = text.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    for (std::size_t i = 0; i < sep; ++i) {
        // The cast is needed because isalpha is undefined for a negative char, which a byte above
        // 0x7F can be.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) return false;
    }
    const std::string host = text.substr(sep + 3);
    if (host.empty()) return false;
    for (const char ch : host) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ':' ||
              ch == '[' || ch == ']')) {
            return false;
        }
    }
    return true;
}

// The folder's canonical path, so that every later check compares against it.
bool web_root_dir(const std::string& dir, std::string* out, std::string* error) {
    // Given a null buffer, realpath allocates the result, which must be freed after it is copied.
    // It also resolves symbolic links, and it fails when the path does not exist.
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) {
        *error = "cannot use --web-root " + dir + ": " + std::strerror(errno);
        return false;
    }
    *out = real;
    std::free(real);
    struct stat st {};
    // realpath succeeds for a plain file as well, so the type needs its own check.
    if (::stat(out->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "--web-root " + dir + " is not a folder";
        return false;
    }
    return true;
}

// A comma-separated list of addresses and networks (ADDRESS/PREFIX), IPv4 or IPv6.
bool parse_proxies(const std::string& text, std::vector<std::string>* out) {
    if (text.empty()) return false;
    std::vector<std::string> list;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        std::string item = text.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!parse_network(item)) return false;
        list.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out->insert(out->end(), list.begin(), list.end());
    return true;
}

// Creates each missing folder along the path, parents first: "/a/b" leads to mkdir of "/a", then
// of "/a/b". Starting at index 1 avoids a call with an empty name for the leading slash. EEXIST is
// not a failure, so a second run succeeds. New folders get mode 0700, for the owner alone. On
// failure errno is still set for the caller's message.
bool mkdirs(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            const std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

}  // namespace

std::string default_db(std::string* error) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        *error =
            "neither XDG_DATA_HOME nor HOME is set, so there is no data folder; give --db "
            "sqlite:PATH (under systemd: --db sqlite:${STATE_DIRECTORY}/scores.db)";
        return {};
    }
    const std::string dir = base + "/" + glyphery::build::kAppName;
    if (!mkdirs(dir)) {
        *error = "cannot create data folder " + dir + ": " + std::strerror(errno);
        return {};
    }
    return "sqlite:" + dir + "/scores.db";
}

std::optional<Config> parse_config(const std::vector<std::string>& args, std::string* error) {
    Config c;
    std::string secret_file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inline_value;
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        auto value = [&](std::string* out) {
            if (inline_value) {
                *out = *inline_value;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = flag + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        auto on_off = [&](bool* out) {
            std::string v;
            if (!value(&v)) return false;
            if (v == "on")
                *out = true;
            else if (v == "off")
                *out = false;
            else {
                *error = refused_value(flag, "on or off", v);
                return false;
            }
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            c.help = true;
        } else if (flag == "--version") {
            c.version = true;
        } else if (flag == "--listen") {
            if (!value(&v)) return std::nullopt;
            if (!parse_listen(v, c)) {
                *error = "--listen takes HOST:PORT, not " + v;
                return std::nullopt;
            }
        } else if (flag == "--db") {
            if (!value(&v)) return std::nullopt;
            c.db = v;
        } else if (flag == "--base-path") {
            if (!value(&v)) return std::nullopt;
            while (!v.empty() && v.back() == '/') v.pop_back();
            if (!v.empty() && v[0] != '/') {
                *error = "--base-path must start with /";
                return std::nullopt;
            }
            for (const char ch : v) {
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '/' || ch == '-' ||
                      ch == '_' || ch == '.' || ch == '~')) {
                    *error = "--base-path may hold only letters, digits and / - _ . ~";
                    return std::nullopt;
                }
            }
            c.base_path = v;
        } else if (flag == "--secret-file") {
            if (!value(&secret_file)) return std::nullopt;
        } else if (flag == "--secret") {
            *error =
                "the secret is never taken from the command line (other users can "
                "read it there); set GLYPHERY_SCORE_SECRET or use --secret-file";
            return std::nullopt;
        } else if (flag == "--two-entries") {
            c.two_entries = true;
        } else if (flag == "--max-score") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::int32_t{0}, std::int32_t{INT32_MAX}, &c.max_score)) {
                *error = "--max-score takes a number from 0 to 2147483647";
                return std::nullopt;
            }
        } else if (flag == "--post-rate") {
            if (!value(&v)) return std::nullopt;
            int n = 0;
            if (!parse_number(v, 0, 1000000000, &n)) {
                *error = "--post-rate takes posts per minute (0 turns the limit off)";
                return std::nullopt;
            }
            c.post_rate_per_minute = n;
        } else if (flag == "--post-burst") {
            if (!value(&v)) return std::nullopt;
            int n = 0;
            if (!parse_number(v, 1, 1000000000, &n)) {
                *error = "--post-burst takes a number of posts of at least 1";
                return std::nullopt;
            }
            c.post_burst = n;
        } else if (flag == "--trust-proxy") {
            if (inline_value || (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)) {
                if (!value(&v)) return std::nullopt;
            } else {
                v.clear();
            }
            if (!parse_proxies(v, &c.trusted_proxies)) {
                *error =
                    "--trust-proxy takes the proxies' addresses or networks, such as "
                    "127.0.0.1,10.0.0.0/8" +
                    (v.empty() ? std::string() : ", not " + v);
                return std::nullopt;
            }
        } else if (flag == "--max-connections-per-address") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1}, std::size_t{1000000}, &c.max_per_address)) {
                *error = "--max-connections-per-address takes a number from 1 to 1000000";
                return std::nullopt;
            }
        } else if (flag == "--db-timeout" || flag == "--stop-timeout") {
            if (!value(&v)) return std::nullopt;
            int* out = flag == "--db-timeout" ? &c.db_timeout_ms : &c.stop_timeout_ms;
            if (!parse_seconds(v, out)) {
                *error = refused_value(flag, "seconds from 0.1 to 3600", v);
                return std::nullopt;
            }
        } else if (flag == "--skip-quick-check") {
            c.quick_check = false;
        } else if (flag == "--migrate") {
            c.migrate = true;
        } else if (flag == "--backup") {
            if (!value(&c.backup)) return std::nullopt;
            if (c.backup.empty()) {
                *error = "--backup needs a file name";
                return std::nullopt;
            }
        } else if (flag == "--threads") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1}, std::size_t{1024}, &c.threads)) {
                *error = "--threads takes a number from 1 to 1024";
                return std::nullopt;
            }
        } else if (flag == "--head-timeout" || flag == "--idle-timeout" ||
                   flag == "--body-timeout" || flag == "--send-timeout") {
            if (!value(&v)) return std::nullopt;
            int* out = flag == "--head-timeout"   ? &c.head_timeout_ms
                       : flag == "--idle-timeout" ? &c.idle_timeout_ms
                       : flag == "--body-timeout" ? &c.body_timeout_ms
                                                  : &c.send_timeout_ms;
            if (!parse_seconds(v, out)) {
                *error = refused_value(flag, "seconds from 0.1 to 3600", v);
                return std::nullopt;
            }
        } else if (flag == "--max-head-bytes") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1024}, std::size_t{1} << 20, &c.max_head_bytes)) {
                *error = "--max-head-bytes takes a number from 1024 to 1048576";
                return std::nullopt;
            }
        } else if (flag == "--max-body-bytes") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{256}, std::size_t{1} << 20, &c.max_body_bytes)) {
                *error = "--max-body-bytes takes a number from 256 to 1048576";
                return std::nullopt;
            }
        } else if (flag == "--max-connections") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1}, std::size_t{1000000}, &c.max_connections)) {
                *error = "--max-connections takes a number from 1 to 1000000";
                return std::nullopt;
            }
        } else if (flag == "--commit-batch") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1}, std::size_t{100000}, &c.commit_batch)) {
                *error = "--commit-batch takes a number of posts from 1 to 100000";
                return std::nullopt;
            }
        } else if (flag == "--web-root") {
            if (!value(&v)) return std::nullopt;
            if (!web_root_dir(v, &c.web_root, error)) return std::nullopt;
        } else if (flag == "--allow-origin") {
            if (!value(&v)) return std::nullopt;
            if (!valid_origin(v)) {
                *error =
                    "--allow-origin takes * or an origin such as https://example.org, not " + v;
                return std::nullopt;
            }
            c.allow_origins.push_back(v);
        } else if (flag == "--pool-size") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, std::size_t{1}, std::size_t{64}, &c.pool_size)) {
                *error = "--pool-size takes a number from 1 to 64";
                return std::nullopt;
            }
        } else if (flag == "--refresh-interval") {
            if (!value(&v)) return std::nullopt;
            if (!parse_number(v, 0, 3600000, &c.refresh_ms)) {
                *error = "--refresh-interval takes milliseconds (0 turns polling off)";
                return std::nullopt;
            }
        } else if (flag == "--tcp-nodelay") {
            if (!on_off(&c.tcp_nodelay)) return std::nullopt;
        } else if (flag == "--access-log") {
            if (!on_off(&c.access_log)) return std::nullopt;
        } else if (bool bad = false; parse_verify_flag(flag, value, &c.verify, error, &bad)) {
            if (bad) return std::nullopt;
        } else {
            *error = "unknown flag " + flag + " (see --help)";
            return std::nullopt;
        }
        if (inline_value &&
            (flag == "--help" || flag == "--two-entries" || flag == "--skip-quick-check" ||
             flag == "--migrate" || flag == "--version")) {
            *error = flag + " takes no value";
            return std::nullopt;
        }
    }

    if (c.max_body_bytes == 0) c.max_body_bytes = c.verify.mode == VerifyMode::kOff ? 4096 : 65536;

    if (!secret_file.empty()) {
        // A bare name is a credential that systemd's LoadCredential= put in place.
        const char* creds = std::getenv("CREDENTIALS_DIRECTORY");
        if (secret_file.find('/') == std::string::npos && creds && *creds) {
            secret_file = std::string(creds) + "/" + secret_file;
        }
        if (!read_secret_file(secret_file, &c.secret, error)) return std::nullopt;
    } else if (const char* env = std::getenv("GLYPHERY_SCORE_SECRET"); env && *env) {
        c.secret = env;
    } else {
        c.secret = glyphery::build::kScoreSecret;
    }
    c.default_secret = c.secret == glyphery::build::kScoreSecret;
    if (c.threads == 0) c.threads = std::max(1u, std::thread::hardware_concurrency());
    return c;
}

std::string usage() {
    return R"(Usage: glyphery-scores [FLAG...]
The online score service of Glyphery: keeps the global high-score table.

  --listen HOST:PORT      address to listen on (default 127.0.0.1:8080; port 0 picks one)
  --db URL                sqlite:PATH or postgresql://USER@HOST:PORT/DB
                          (default sqlite:$XDG_DATA_HOME/glyphery/scores.db)
  --base-path PATH        prefix of the game's paths (default none)
  --secret-file PATH      file holding the shared secret (one line)
  --two-entries           entries carry a second score (the game's Use2Entries)
  --max-score N           refuse posts with a score above N (default 2147483647)
  --post-rate N           posts per minute per client address (default 30; 0 = no limit)
  --post-burst N          posts a client may send at once (default 10)
  --trust-proxy LIST      proxies (addresses or networks, comma-separated, such as
                          127.0.0.1,10.0.0.0/8) whose X-Forwarded-For names the client
  --threads N             network threads (default: one per core)
  --pool-size N           PostgreSQL connections (default 4)
  --refresh-interval MS   reload the table from PostgreSQL at least this often, for
                          posts made through other instances (default 1000; 0 = only
                          on notification)
  --tcp-nodelay on|off    disable Nagle's algorithm on connections (default on)
  --access-log on|off     one line per request on standard error (default on)
  --web-root DIR          serve the files under DIR at / (GET and HEAD; default none)
  --allow-origin ORIGIN   let pages from ORIGIN (or *) call the two game endpoints
                          (CORS); may be repeated (default none)

Limits:
  --head-timeout S        seconds to receive a whole request head (default 10)
  --idle-timeout S        seconds a kept connection waits for a request (default 5)
  --body-timeout S        seconds to receive a request body (default 10)
  --send-timeout S        seconds a client may take to accept each part of a
                          reply (default 10)
  --max-head-bytes N      largest request head; larger gets 431 (default 8192)
  --max-body-bytes N      largest request body; larger gets 413 (default 65536,
                          4096 with --verify off)
  --max-connections N     open connections at most; beyond it a new connection
                          displaces the oldest idle or slowest one (default 10000)
  --max-connections-per-address N
                          open connections from one client address (default 64;
                          trusted proxies are not counted)
  --commit-batch N        posts in one transaction at most (default 256)
  --db-timeout S          longest wait for the database: connect, statement, commit;
                          a post that waits longer is answered 503 (default 5)
  --stop-timeout S        longest a stop may take after SIGTERM (default 10)
  --skip-quick-check      do not check an SQLite file at start-up (for huge tables)

Operator's steps (each runs, then exits):
  --migrate               create or upgrade the database's schema (PostgreSQL: with a
                          role that may; the service itself then needs none)
  --backup FILE           copy the SQLite database into FILE, consistently, also
                          while the service runs
  --help                  this text
  --version               the version

)" + verify_usage() +
           R"(
Environment:
  GLYPHERY_SCORE_SECRET   the shared secret, when --secret-file is not given; without
                          either, the game's built-in setting is used (and a warning
                          logged)
  CREDENTIALS_DIRECTORY   where a --secret-file given as a bare name is read
                          (systemd's LoadCredential=)

Exit status: 0 after SIGTERM or SIGINT, 2 for bad flags or an unreachable database.
)";
}

}  // namespace glyphery::scores
