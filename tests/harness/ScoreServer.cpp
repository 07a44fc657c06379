#include "tests/harness/ScoreServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace harness {
namespace {

std::string MakeDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/glyphery-scores-own.XXXXXX";
    // mkdtemp replaces the X's in place, so templ then holds the real path. An empty result means
    // no folder was made.
    return mkdtemp(templ.data()) ? templ : std::string();
}

// True also means the child has been reaped, so its pid must not be signalled or waited for again.
bool Exited(pid_t pid, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

ScoreServer::ScoreServer(std::vector<std::string> flags) : dir_(MakeDir()) {
#ifdef GLYPHERY_SCORES_BIN
    if (dir_.empty()) return;
    std::vector<std::string> args{
        GLYPHERY_SCORES_BIN, "--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_ + "/scores.db",
        "--post-rate", "0",
        // The games of these tests play on word lists of their own, which no replay
        // of the real game can prove: the posts are flagged, and stored.
        "--verify", "mark", "--verify-memory", GLYPHERY_TEST_VERIFY_MEMORY};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The game's own secret: the build setting, whatever the environment says.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GLYPHERY_SCORE_SECRET=", 22) != 0) envp.push_back(*e);
    envp.push_back(nullptr);

    const std::string logPath = dir_ + "/server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    static const std::regex listening(R"(listening on (http://127\.0\.0\.1:\d+))");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        std::smatch m;
        const std::string text = log();
        if (std::regex_search(text, m, listening)) {
            url_ = m[1];
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#else
    (void)flags;
#endif
}

ScoreServer::~ScoreServer() {
    // The check matters because kill with -1 would signal every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!Exited(pid_, std::chrono::seconds(10))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// Reads the file afresh on each call; a missing file gives an empty string.
std::string ScoreServer::log() const {
    std::ifstream in(dir_ + "/server.log");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace harness
