// Proving posted scores: each post's recording is played back by the game's own program
// (`glyphery --headless --replay -`) in a worker process of a bounded pool, with a CPU
// limit, a memory limit, no network and an empty working folder, and killed when it
// runs too long. The service itself holds no game code: it reads the recording's eight
// byte header and the worker's printed result, nothing else.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace glyphery::scores {

enum class VerifyMode { kOff, kMark, kRequire };

struct VerifyConfig {
    VerifyMode mode = VerifyMode::kRequire;
    std::string program;                       // empty: glyphery beside the service
    std::size_t workers = 0;                   // 0: one per core
    double cpu_seconds = 10;                   // per replay
    std::size_t memory_mb = 512;               // address space per worker
    std::size_t max_replay_bytes = 48 * 1024;  // the recording, decoded
};

// Parses a --verify* flag of the service's command line into *out. Returns false when
// flag is none of them; *error is set (and *bad true) for a bad value.
bool parse_verify_flag(const std::string& flag, const std::function<bool(std::string*)>& value,
                       VerifyConfig* out, std::string* error, bool* bad);
std::string verify_usage();

struct Verdict {
    enum class Kind {
        kProven,      // played back to game over at the posted score
        kOtherScore,  // played back, to another score or to no game over
        kOtherRules,  // a rules version the program does not have
        kTooLong,     // over the frame limit or the CPU limit
        kBad,         // not a recording, or damaged
        kFailed,      // the worker could not run (the service's fault, not the post's)
    };
    Kind kind = Kind::kFailed;
    std::int64_t score = -1;  // what the replay came to, when it ran
    std::string detail;       // for the log
    // What the recording plays, however it was packed (64 hexadecimal digits), when
    // the program read it whole; empty otherwise.
    std::string digest;
};

// The refusal a post gets for a verdict other than proven: status and body.
std::pair<int, std::string> refusal(const Verdict& v);

class Verifier {
  public:
    using Done = std::function<void(Verdict)>;

    // Starts the pool. Throws std::runtime_error when the program cannot be found.
    explicit Verifier(const VerifyConfig& config, const std::string& service_path);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    const std::string& program() const { return program_; }
    // The rules versions the program plays ("1"), asked of it at start-up.
    const std::string& rules() const { return rules_; }
    // Whether the workers run without network (a namespace of their own).
    bool isolated() const { return isolated_; }

    // Queues a recording; done runs on a worker thread with the verdict for `score`.
    void submit(std::vector<std::uint8_t> recording, std::int64_t score, Done done);
    // Plays one recording back on the calling thread.
    Verdict run(std::span<const std::uint8_t> recording, std::int64_t score) const;

    std::size_t queued() const;

  private:
    struct Job {
        std::vector<std::uint8_t> recording;
        std::int64_t score;
        Done done;
    };
    void work();

    VerifyConfig config_;
    std::string program_;
    std::string rules_;
    bool isolated_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The SHA-256 of the recording's bytes, in lower-case hexadecimal: what a recording is
// known by before it is played (a post of the very same bytes is refused unplayed), and
// stored by when its program could not read it whole (Verdict::digest).
std::string replay_digest(std::span<const std::uint8_t> recording);

// The base64url text of the post's field, decoded; nullopt for anything else.
std::optional<std::vector<std::uint8_t>> decode_replay_field(std::string_view text);

}  // namespace glyphery::scores
