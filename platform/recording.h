// A recording of play: everything a game's outcome depends on, frame by frame (the time
// each frame lasted in engine ticks, the screen, the touches and keys), with the seed of
// the random source and where the pointers rested when it began. Played back on the
// headless backend it gives the same game, frame for frame, on any machine.
//
// The file: "GLYR", the format version and the game's rules version (16 bits each,
// little-endian), the inflated size (32 bits), then the frames as one zlib stream. The
// versions and the size are readable before anything is inflated. Format 2 adds the
// resume mark of a continued game; a recording without one is written as format 1, so
// that a program that reads only format 1 still proves it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/screen.h"

namespace eng {

struct RecordingHeader {
    // Bump when the layout of the file or of its frames changes: the newest format this
    // program reads and writes, and the one written when nothing needs more.
    static constexpr std::uint16_t kFormatVersion = 3;
    static constexpr std::uint16_t kFormatWithoutResumes = 1;
    static constexpr std::uint16_t kFormatWithResumes = 2;
    // Safe-area insets (a phone's notch, rounded corners, home bar) on the screen.
    static constexpr std::uint16_t kFormatWithInsets = 3;
    std::uint16_t formatVersion = kFormatVersion;
    std::uint16_t rulesVersion = 0;
    std::uint64_t seed = 0;
    // Where pointers 0 and 1 last rested, as the shared pointer state held them.
    std::array<Vec2, 2> pointers{};
};

struct RecordedFrame {
    std::int64_t ticks = 0;  // unscaled engine ticks the frame lasted
    int width = 0;
    int height = 0;
    ScreenOrientation orientation = ScreenOrientation::Unknown;
    // What of the screen's edges the device covers: the layouts keep clear of it, so a
    // replay must lay the game out with the same insets to reach the same game.
    ScreenInsets insets{};
    // Touches, keys, the wheel and typed characters. The mouse is not recorded: the
    // game reads it only through the touches the backends make of it.
    InputFrame input{};
    // The first frame of a saved game continued: the digest of the save's game part it
    // went on from (GameRecord::ResumeDigest) and where the pointers rested then. A
    // replay restores the game from its own save there, as Continue did.
    bool resumed = false;
    std::array<std::uint8_t, 32> resumeDigest{};
    std::array<Vec2, 2> resumePointers{};
};

// A frame of no time and no input on the screen of `frame`: what a replay runs while
// a scene is swapped in.
inline RecordedFrame IdleFrame(const RecordedFrame& frame) {
    RecordedFrame idle;
    idle.width = frame.width;
    idle.height = frame.height;
    idle.orientation = frame.orientation;
    idle.insets = frame.insets;
    return idle;
}

// The input a backend hands the engine for a recorded frame.
inline InputFrame RecordedInput(const RecordedFrame& frame) {
    InputFrame in{};
    in.touches = frame.input.touches;
    in.touchCount = frame.input.touchCount;
    in.keyWentDown = frame.input.keyWentDown;
    in.wheel = frame.input.wheel;
    in.typed = frame.input.typed;
    in.typedCount = frame.input.typedCount;
    return in;
}

// What a reader accepts at most; each is checked before the memory it would cost is
// taken.
struct RecordingLimits {
    std::size_t maxFileBytes = 256 * 1024;
    std::size_t maxInflatedBytes = 16 * 1024 * 1024;
    std::int64_t maxFrames = 1'000'000;  // about 4.6 hours at 60 frames a second
};

// Builds a recording one frame at a time. Nothing per frame but the appended bytes.
class RecordingWriter {
  public:
    explicit RecordingWriter(const RecordingHeader& header);
    void Add(const RecordedFrame& frame);
    std::int64_t frames() const { return frames_; }
    // The file's bytes.
    std::vector<std::uint8_t> Finish() const;
    // The frames as written so far, before compression (the header's seed and
    // pointers first).
    std::span<const std::uint8_t> raw() const { return raw_; }

  private:
    RecordingHeader header_;
    std::vector<std::uint8_t> raw_;
    std::int64_t frames_ = 0;
    bool resumed_ = false;
    bool insets_ = false;
    RecordedFrame last_{};
};

// Reads a recording's frames in order. Open checks the header and inflates (within the
// limits); Next gives one frame after another, false at the end or on damage (then
// error() says what).
class RecordingReader {
  public:
    bool Open(std::span<const std::uint8_t> file, const RecordingLimits& limits);
    // Reads only the header (no inflating): for refusing another version cheaply.
    static bool ReadHeader(std::span<const std::uint8_t> file, RecordingHeader& out,
                           std::string* error);

    const RecordingHeader& header() const { return header_; }
    bool Next(RecordedFrame& frame);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::int64_t framesRead() const { return framesRead_; }

  private:
    bool Fail(std::string why);

    RecordingHeader header_{};
    RecordingLimits limits_{};
    std::vector<std::uint8_t> raw_;
    std::size_t pos_ = 0;
    std::int64_t framesRead_ = 0;
    RecordedFrame last_{};
    std::string error_;
};

// A recording checked whole and played at the pace of a clock: at normal speed a
// recorded frame is due once as much real time has gone by as it lasted; faster, time
// counts that many times over; paused, nothing is due.
class RecordingPlayer {
  public:
    enum class Verdict { kOk, kUnreadable, kOtherRules, kTooLong };
    // Reads the header, refuses a recording of other rules than `rulesVersion`, then
    // reads every frame once, so that a damaged or endless recording is refused before
    // any frame is played. *error says why when not kOk.
    Verdict Load(std::vector<std::uint8_t> file, std::uint16_t rulesVersion, std::string* error,
                 const RecordingLimits& limits = {});

    const RecordingHeader& header() const { return reader_.header(); }
    // What the recording plays, however it was packed: a keyed SHA-256 over its rules
    // version and its frames written anew (zeros until a Load succeeds). The same game
    // compressed another way, or its frames encoded with needless bytes, has the same.
    const std::array<std::uint8_t, 32>& contentDigest() const { return contentDigest_; }
    // The frame that plays next (the first one right after Load); nothing once finished.
    const RecordedFrame* next() const { return finished_ ? nullptr : &next_; }
    bool finished() const { return finished_; }
    std::int64_t framesPlayed() const { return played_; }
    // The time the frames played so far lasted, and the whole recording's, in ticks.
    std::int64_t ticksPlayed() const { return ticksPlayed_; }
    std::int64_t totalTicks() const { return totalTicks_; }

    void SetSpeed(double speed) { speed_ = speed > 0 ? speed : 1; }
    double speed() const { return speed_; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Plays the frames due after `seconds` more of real time, each through play(frame),
    // at most maxFrames of them (the time owed beyond is let go, so a slow device falls
    // behind rather than stalls). The number played.
    template <class Play>
    int Advance(double seconds, Play&& play, int maxFrames = 32) {
        if (paused_ || finished_) return 0;
        owed_ += seconds * speed_ * kTicksPerSecondForPacing;
        int n = 0;
        // A frame played may pause the player (a replay that cannot go on).
        while (!finished_ && !paused_ && static_cast<double>(next_.ticks) <= owed_) {
            if (n == maxFrames) {
                owed_ = 0;
                break;
            }
            owed_ -= static_cast<double>(next_.ticks);
            ++n;
            Play1(play);
        }
        return n;
    }
    // The next frame played at once, whatever the clock (a test's or a replay's pace).
    template <class Play>
    bool Step(Play&& play) {
        if (finished_) return false;
        Play1(play);
        return true;
    }

    // Engine::kTicksPerSecond, which this header does not include.
    static constexpr double kTicksPerSecondForPacing = 7'200'000;

  private:
    template <class Play>
    void Play1(Play& play) {
        ++played_;
        ticksPlayed_ += next_.ticks;
        play(static_cast<const RecordedFrame&>(next_));
        finished_ = !reader_.Next(next_);
    }

    std::vector<std::uint8_t> file_;
    RecordingReader reader_;
    RecordedFrame next_{};
    bool finished_ = true;
    std::int64_t played_ = 0;
    std::int64_t ticksPlayed_ = 0;
    std::int64_t totalTicks_ = 0;
    std::array<std::uint8_t, 32> contentDigest_{};
    double speed_ = 1;
    bool paused_ = false;
    double owed_ = 0;
};

// Recording on the running engine: from Begin, every frame the engine runs (the current
// one included) is added, as the backend handed it in, until End.
namespace Recorder {
void Begin(const RecordingHeader& header);
bool active();
// Stops and returns the file; empty when nothing was being recorded.
std::vector<std::uint8_t> End();
// Stops and drops what was recorded.
void Cancel();
// The recording so far as a file, recording on; empty when nothing is being recorded.
std::vector<std::uint8_t> Snapshot();
// Goes on from a recording made earlier (a snapshot kept with a saved game): its
// frames, then, as Begin does, the current frame, carrying the resume mark. False
// (nothing being recorded) when the file cannot be read; *header gets its header.
bool Resume(std::span<const std::uint8_t> file, const std::array<std::uint8_t, 32>& digest,
            const std::array<Vec2, 2>& pointers, RecordingHeader* header, std::string* error);
}  // namespace Recorder

}  // namespace eng
