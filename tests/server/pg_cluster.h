// A PostgreSQL cluster of a test's own (tools/pg-test-cluster.sh), for the tests that
// restart, stop or freeze the database: the shared cluster serves other tests at the
// same time.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/server/harness.h"

namespace glyphery::scores::test {

// The file's text without its final line ends.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Runs a shell command line made of our own paths; its exit status.
inline int shell(const std::string& line) {
    const int rc = std::system(line.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A PostgreSQL cluster of the test's own, for the tests that restart, stop or freeze
// it (the shared one serves other tests at the same time).
class OwnCluster {
  public:
    // Empty when the cluster did not start; then why says so.
    std::string start(std::string* why) {
        const std::string shared = GLYPHERY_PG_STATE_DIR;
        if (std::filesystem::exists(shared + "/absent")) {
            *why = "PostgreSQL tests skipped: " + slurp(shared + "/absent");
            return {};
        }
        if (shell(command("start") + " >/dev/null") != 0) {
            *why = "the test's own cluster did not start";
            return {};
        }
        started_ = true;
        return slurp(state_.path() + "/url");
    }
    ~OwnCluster() {
        if (!started_) return;
        run("thaw");
        run("stop");
    }
    bool run(const char* what) { return shell(command(what)) == 0; }

  private:
    std::string command(const char* what) const {
        return std::string("'") + GLYPHERY_PG_CLUSTER_SCRIPT + "' " + what + " '" + state_.path() +
               "'";
    }
    TempDir state_;
    bool started_ = false;
};

}  // namespace glyphery::scores::test
