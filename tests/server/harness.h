// Test support for the score service: runs the real glyphery-scores binary on a
// loopback port and talks to it over HTTP.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphery::scores::test {

inline constexpr char kSecret[] = "test-secret-91";
inline constexpr char kPost[] = "/game_images/Glyphery/PHP/postScore.php?";
inline constexpr char kFetch[] = "/game_images/Glyphery/PHP/getHighscore.php";

// A fresh folder under TMPDIR, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Reply {
    int status = 0;  // 0: no HTTP reply
    std::string body;
};

struct RunResult {
    int exit_code = -1;
    std::string output;  // standard error and output
};

// Runs glyphery-scores to completion (for flag errors and --help).
RunResult run_to_exit(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

class ServerProcess {
  public:
    // args come after "--listen 127.0.0.1:0"; env entries are NAME=VALUE and replace
    // the default GLYPHERY_SCORE_SECRET=kSecret when they set it.
    ServerProcess(std::vector<std::string> args, std::vector<std::string> env = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it and waits for its "listening" line; false (with the log in error())
    // when it exits or does not come up.
    bool start();
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }
    std::string log() const;

    // Sends sig and waits for the exit; returns the exit status, or 128+signal.
    int signal_and_wait(int sig);

    Reply post(const std::string& path, const std::string& body,
               const std::string& content_type = "application/x-www-form-urlencoded") const;
    Reply get(const std::string& path) const;
    Reply fetch(const std::string& body = "limit=100") const { return post(kFetch, body); }
    // Writes raw bytes on a fresh connection and returns what comes back until close.
    std::string raw(const std::string& bytes) const;
    // Posts every body at once, each from a thread of its own; the replies in order.
    std::vector<Reply> post_at_once(const std::string& path,
                                    const std::vector<std::string>& bodies) const;

  private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    TempDir dir_;
    std::string log_path_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

// Percent-encodes everything but unreserved characters, as browsers and the game's
// form encoder do.
std::string form_encode(const std::string& text);

// MD5 of the text, 32 lower-case hexadecimal digits.
std::string md5_lower(const std::string& text);

// A form body signed the way the game signs it.
std::string signed_post(const std::string& name, std::int64_t score,
                        std::optional<std::int64_t> score2 = std::nullopt,
                        const std::string& secret = kSecret);

// How many of the replies have this status and body.
long count_replies(const std::vector<Reply>& replies, int status, const std::string& body);

// Fetch reply text for the given lines.
std::string lines(const std::vector<std::string>& rows);

}  // namespace glyphery::scores::test

namespace glyphery::scores::test {

// What the scenario suites need from a storage backend, given by each test program.
// Returns the --db value for an empty database of its own, or an empty text and a
// reason to skip.
std::string fresh_db_url(const std::string& dir, std::string* skip_reason);

}  // namespace glyphery::scores::test
