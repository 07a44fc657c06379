// Command-line flags and environment of glyphery-scores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphery::scores {

struct Config {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db;         // empty until resolved: sqlite in the data folder
    std::string base_path;  // prefix of the two game paths, "" or "/something"
    std::string secret;     // never printed
    bool two_entries = false;
    std::int32_t max_score = INT32_MAX;
    double post_rate_per_minute = 30;
    double post_burst = 10;
    bool trust_proxy = false;
    std::size_t threads = 128;
    std::size_t pool_size = 4;
    int refresh_ms = 1000;
    bool tcp_nodelay = true;
    bool access_log = true;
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
