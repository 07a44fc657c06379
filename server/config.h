// Command-line flags and environment of glyphery-scores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/verifier.h"

namespace glyphery::scores {

struct Config {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db;               // empty until resolved: sqlite in the data folder
    std::string base_path;        // prefix of the two game paths, "" or "/something"
    std::string secret;           // never printed
    bool default_secret = false;  // the game's built-in secret, which every copy holds
    bool two_entries = false;
    std::int32_t max_score = INT32_MAX;
    double post_rate_per_minute = 30;
    double post_burst = 10;
    // Proxies whose X-Forwarded-For is believed: addresses or networks as given
    // ("127.0.0.1", "10.0.0.0/8", "::1"); empty: none.
    std::vector<std::string> trusted_proxies;
    std::size_t threads = 0;  // 0 until resolved: one per core
    std::size_t pool_size = 4;
    int refresh_ms = 1000;
    bool tcp_nodelay = true;
    bool access_log = true;

    // Connection limits. Times are in milliseconds.
    int head_timeout_ms = 10000;  // the whole request head, however slowly it comes
    int idle_timeout_ms = 5000;   // a kept connection's wait for its next request
    int body_timeout_ms = 10000;  // the body, after the head
    int send_timeout_ms = 10000;  // each piece of a reply the client must take
    std::size_t max_head_bytes = 8192;
    // 0 until resolved: 4096, or 65536 when posts carry recordings to verify.
    std::size_t max_body_bytes = 0;
    std::size_t max_connections = 10000;
    std::size_t max_per_address = 64;  // open connections from one client address

    // The database: every wait (connect, statement, commit) ends within db_timeout;
    // a stop finishes within stop_timeout whatever the database does.
    int db_timeout_ms = 5000;
    int stop_timeout_ms = 10000;
    bool quick_check = true;  // SQLite: check the file at start-up
    bool migrate = false;     // --migrate: create or upgrade the schema, then exit
    std::string backup;       // --backup FILE: copy the SQLite database, then exit

    // Group commit: a batch closes at this many posts, or when its oldest post has
    // waited this long for the batch before it.
    std::size_t commit_batch = 256;

    VerifyConfig verify;

    std::string web_root;                    // empty: no files served
    std::vector<std::string> allow_origins;  // CORS on the game's two endpoints
    bool help = false;
    bool version = false;
};

// Parses argv (without argv[0]) and the environment. On a bad flag returns nullopt and
// sets *error to a one-line message.
std::optional<Config> parse_config(const std::vector<std::string>& args, std::string* error);

// sqlite:<data folder>/glyphery/scores.db, with the data folder from XDG_DATA_HOME or
// ~/.local/share; creates the folder.
std::string default_db(std::string* error);

std::string usage();

}  // namespace glyphery::scores
