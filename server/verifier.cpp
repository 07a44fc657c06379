#include "server/verifier.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "server/access_log.h"

namespace glyphery::scores {
namespace {

// The worker's exit codes (app/ReplayRun.h).
constexpr int kExitUnreadable = 3;
constexpr int kExitOtherRules = 4;
constexpr int kExitNoGameOver = 5;
constexpr int kExitTooLong = 6;

constexpr std::size_t kMaxOutput = 1 << 20;

bool parse_double(const std::string& s, double lo, double hi, double* out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || errno || *end || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

bool parse_size(const std::string& s, std::size_t lo, std::size_t hi, std::size_t* out) {
    if (s.empty() || s.size() > 12) return false;
    std::size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

std::string find_program(const std::string& configured, const std::string& service_path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!configured.empty()) {
        if (::access(configured.c_str(), X_OK) != 0)
            throw std::runtime_error("--verifier " + configured + " is not an executable program");
        return fs::absolute(configured, ec).string();
    }
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = service_path;
    const fs::path dir = self.parent_path();
    // Installed side by side; in a build tree the game is in app/ beside server/.
    for (const fs::path& p : {dir / "glyphery", dir / ".." / "app" / "glyphery"}) {
        if (::access(p.c_str(), X_OK) == 0) return fs::weakly_canonical(p, ec).string();
    }
    throw std::runtime_error("no glyphery program beside " + dir.string() +
                             " to verify replays with (--verifier PATH names one)");
}

struct Child {
    int exit_code = -1;  // -1: killed by a signal
    int signal = 0;
    bool timed_out = false;
    std::string out;
};

// Runs program with args, the input on its standard input, its standard output read
// back; limits set in the child before exec.
Child run_child(const std::string& program, const std::vector<std::string>& args,
                std::span<const std::uint8_t> input, const VerifyConfig& config,
                const std::string& workdir, bool isolate, std::string* error) {
    Child result;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A small environment of its own: nothing of the service's (its secret) leaks in.
    std::vector<std::string> env_strings = {"HOME=" + workdir, "XDG_DATA_HOME=" + workdir,
                                            "GLYPHERY_DEVICE_ID=verifier", "LC_ALL=C"};
    if (const char* assets = std::getenv("GLYPHERY_ASSET_DIR"))
        env_strings.push_back(std::string("GLYPHERY_ASSET_DIR=") + assets);
    std::vector<char*> envp;
    envp.reserve(env_strings.size() + 1);
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto cpu = static_cast<rlim_t>(config.cpu_seconds + 0.999);
    const rlim_t memory = static_cast<rlim_t>(config.memory_mb) << 20;

    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return result;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a threaded process.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        if (::chdir(workdir.c_str()) != 0) ::_exit(126);
        const rlimit cpu_limit{cpu, cpu + 1};
        const rlimit mem_limit{memory, memory};
        const rlimit file_limit{16 << 20, 16 << 20};
        const rlimit core_limit{0, 0};
        ::setrlimit(RLIMIT_CPU, &cpu_limit);
        if (memory) ::setrlimit(RLIMIT_AS, &mem_limit);
        ::setrlimit(RLIMIT_FSIZE, &file_limit);
        ::setrlimit(RLIMIT_CORE, &core_limit);
        if (isolate && ::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            ::_exit(125);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    // The wall-clock deadline: the CPU limit plus room for a loaded machine.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<int>(config.cpu_seconds * 2000) + 2000);
    std::size_t written = 0;
    int in_fd = in[1];
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    char buffer[16384];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        const int n =
            ::poll(fds, in_fd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = ::write(in_fd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t r = ::read(out[0], buffer, sizeof buffer);
            if (r > 0) {
                if (result.out.size() < kMaxOutput)
                    result.out.append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                break;  // the worker closed its output: it is ending
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    ::close(out[0]);
    if (result.timed_out) ::kill(-pid, SIGKILL);
    int status = 0;
    // A worker that closed its output ends at once; one that does not is killed.
    for (int waited = 0;; ++waited) {
        const pid_t r = ::waitpid(pid, &status, waited < 200 ? WNOHANG : 0);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
        if (waited == 199) ::kill(-pid, SIGKILL);
        if (r == 0) ::usleep(5000);
    }
    ::kill(-pid, SIGKILL);  // anything it may have left behind in its group
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::error_code ec;
        std::string tmpl =
            (std::filesystem::temp_directory_path(ec) / "glyphery-verify.XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The text after "key " on the first line that starts so, or nullopt.
std::optional<std::string_view> line_text(const std::string& out, std::string_view key) {
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        std::string_view line(out.data() + pos, end - pos);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ' ')
            return line.substr(key.size() + 1);
        pos = end + 1;
    }
    return std::nullopt;
}

std::optional<std::int64_t> line_value(const std::string& out, std::string_view key) {
    const auto digits = line_text(out, key);
    if (!digits || digits->empty() || digits->size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : *digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

bool parse_verify_flag(const std::string& flag, const std::function<bool(std::string*)>& value,
                       VerifyConfig* out, std::string* error, bool* bad) {
    std::string v;
    auto fail = [&](std::string why) {
        *error = std::move(why);
        *bad = true;
        return true;
    };
    if (flag == "--verify") {
        if (!value(&v)) return fail(flag + " needs a value");
        if (v == "off")
            out->mode = VerifyMode::kOff;
        else if (v == "mark")
            out->mode = VerifyMode::kMark;
        else if (v == "require")
            out->mode = VerifyMode::kRequire;
        else
            return fail("--verify takes off, mark or require, not " + v);
        return true;
    }
    if (flag == "--verifier") {
        if (!value(&v) || v.empty())
            return fail("--verifier needs the path of the glyphery program");
        out->program = v;
        return true;
    }
    if (flag == "--verify-workers") {
        if (!value(&v) || !parse_size(v, 1, 1024, &out->workers))
            return fail("--verify-workers takes a number of processes from 1 to 1024");
        return true;
    }
    if (flag == "--verify-cpu") {
        if (!value(&v) || !parse_double(v, 0.1, 3600, &out->cpu_seconds))
            return fail("--verify-cpu takes seconds of CPU time from 0.1 to 3600");
        return true;
    }
    if (flag == "--verify-memory") {
        if (!value(&v) || !parse_size(v, 0, 65536, &out->memory_mb) ||
            (out->memory_mb != 0 && out->memory_mb < 64))
            return fail("--verify-memory takes megabytes from 64 to 65536 (0: no limit)");
        return true;
    }
    return false;
}

std::string verify_usage() {
    return R"(Verified scores (each post's recording played back by the game's own program):
  --verify MODE           require (default): store a post only when its replay
                          reaches its score; mark: store every post, flag the proven
                          ones; off: replays are neither checked nor kept
  --verifier PATH         the glyphery program (default: beside the service)
  --verify-workers N      replays played back at once (default one per core)
  --verify-cpu S          CPU seconds a replay may take (default 10)
  --verify-memory MB      memory a replay may take (default 512; 0: no limit, for
                          a verifier built with AddressSanitizer)
)";
}

std::pair<int, std::string> refusal(const Verdict& v) {
    switch (v.kind) {
        case Verdict::Kind::kProven:
            return {200, "done"};
        case Verdict::Kind::kOtherScore:
            return {422, "replay does not reach this score"};
        case Verdict::Kind::kOtherRules:
            return {422, "replay of a rules version this service does not have"};
        case Verdict::Kind::kTooLong:
            return {422, "replay too long"};
        case Verdict::Kind::kBad:
            return {400, "bad replay"};
        case Verdict::Kind::kFailed:
            break;
    }
    return {503, "not verified, try again"};
}

Verifier::Verifier(const VerifyConfig& config, const std::string& service_path)
    : config_(config), program_(find_program(config.program, service_path)) {
    // A worker that stops reading its input must not take the service down with it.
    ::signal(SIGPIPE, SIG_IGN);
    // Network isolation needs a namespace; where the kernel refuses one, say so once.
    isolated_ = true;
    {
        ScratchDir dir;
        std::string error;
        Child c = run_child(program_, {"--rules-version"}, {}, config_, dir.path, true, &error);
        if (c.exit_code == 125) {
            isolated_ = false;
            c = run_child(program_, {"--rules-version"}, {}, config_, dir.path, false, &error);
        }
        if (c.exit_code != 0) {
            throw std::runtime_error("the verifier " + program_ + " does not run" +
                                     (error.empty() ? "" : ": " + error));
        }
        rules_ = c.out;
        while (!rules_.empty() && (rules_.back() == '\n' || rules_.back() == ' '))
            rules_.pop_back();
    }
    std::size_t n =
        config_.workers ? config_.workers : std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

Verifier::~Verifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void Verifier::submit(std::vector<std::uint8_t> recording, std::int64_t score, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(recording), score, std::move(done)});
    }
    wake_.notify_one();
}

std::size_t Verifier::queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void Verifier::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Every queued job is still played back when stopping: its post waits for it.
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.done(run(job.recording, job.score));
    }
}

Verdict Verifier::run(std::span<const std::uint8_t> recording, std::int64_t score) const {
    Verdict v;
    if (recording.size() < 12 || std::memcmp(recording.data(), "GLYR", 4) != 0) {
        v.kind = Verdict::Kind::kBad;
        v.detail = "not a recording";
        return v;
    }
    ScratchDir dir;
    if (dir.path.empty()) {
        v.detail = "no scratch folder";
        return v;
    }
    std::string error;
    const Child c =
        run_child(program_, {"--headless", "--replay", "-", "--data-dir", dir.path + "/data"},
                  recording, config_, dir.path, isolated_, &error);
    if (!error.empty()) {
        v.detail = error;
        return v;
    }
    const auto printed = line_value(c.out, "score");
    const auto over = line_value(c.out, "over");
    if (printed) v.score = *printed;
    if (const auto digest = line_text(c.out, "digest");
        digest && digest->size() == 64 &&
        digest->find_first_not_of("0123456789abcdef") == std::string_view::npos)
        v.digest = *digest;
    if (c.timed_out || c.signal == SIGXCPU || c.signal == SIGKILL) {
        v.kind = Verdict::Kind::kTooLong;
        v.detail = c.timed_out ? "killed at the time limit" : "over the CPU limit";
    } else if (c.signal) {
        // A crash of the game on a recording is the recording's doing until shown
        // otherwise; the log keeps it for the operator.
        v.kind = Verdict::Kind::kBad;
        v.detail = "the replay died of signal " + std::to_string(c.signal);
    } else if (c.exit_code == 0 && printed && over == 1) {
        v.kind = *printed == score ? Verdict::Kind::kProven : Verdict::Kind::kOtherScore;
        v.detail = "replayed to " + std::to_string(*printed);
    } else if (c.exit_code == kExitNoGameOver) {
        v.kind = Verdict::Kind::kOtherScore;
        v.detail = "no game over";
    } else if (c.exit_code == kExitOtherRules) {
        v.kind = Verdict::Kind::kOtherRules;
    } else if (c.exit_code == kExitTooLong) {
        v.kind = Verdict::Kind::kTooLong;
        v.detail = "over the frame limit";
    } else if (c.exit_code == kExitUnreadable) {
        v.kind = Verdict::Kind::kBad;
    } else {
        v.detail = "the verifier exited with " + std::to_string(c.exit_code);
    }
    return v;
}

std::string replay_digest(std::span<const std::uint8_t> recording) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    unsigned int len = 0;
    EVP_Digest(recording.data(), recording.size(), md, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode_replay_field(std::string_view text) {
    if (text.empty() || text.size() % 4 == 1) return std::nullopt;
    std::string standard(text);
    for (char& c : standard) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (!plain)
            return std::nullopt;
    }
    const std::size_t pad = (4 - standard.size() % 4) % 4;
    standard.append(pad, '=');
    std::vector<std::uint8_t> out(standard.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(standard.data()),
                        static_cast<int>(standard.size()));
    if (n < 0 || static_cast<std::size_t>(n) < pad) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace glyphery::scores
