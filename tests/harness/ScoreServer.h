// A glyphery-scores of one test's own: a fresh, empty SQLite table on a free loopback
// port, for cases that need the service in a known state (an empty table, exactly
// their own entries). Cases that only need a working service share the one of the
// glyphery_scores fixture (ScoreServiceFixture.h), which costs no start-up.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

class ScoreServer {
  public:
    // Starts the build's glyphery-scores with the game's own secret and no post rate
    // limit, plus any further flags, and waits until it listens (at most 60 s).
    explicit ScoreServer(std::vector<std::string> flags = {});
    // Stops it (SIGTERM, then SIGKILL after 10 s) and deletes its database.
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // False when it did not start; log() says why.
    bool ok() const { return !url_.empty(); }
    // Its base address, such as "http://127.0.0.1:41234"; empty unless ok().
    const std::string& url() const { return url_; }
    // What it wrote to standard output and standard error so far.
    std::string log() const;

  private:
    std::string dir_;
    std::string url_;
    pid_t pid_ = -1;
};

}  // namespace harness
