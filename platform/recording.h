// A recording of play: everything a game's outcome depends on, frame by frame (the time
// each frame lasted in engine ticks, the screen, the touches and keys), with the seed of
// the random source and where the pointers rested when it began. Played back on the
// headless backend it gives the same game, frame for frame, on any machine.
//
// The file: "GLYR", the format version and the game's rules version (16 bits each,
// little-endian), the inflated size (32 bits), then the frames as one zlib stream. The
// versions and the size are readable before anything is inflated.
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
    // Bump when the layout of the file or of its frames changes.
    static constexpr std::uint16_t kFormatVersion = 1;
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
    // Touches, keys, the wheel and typed characters. The mouse is not recorded: the
    // game reads it only through the touches the backends make of it.
    InputFrame input{};
};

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

  private:
    RecordingHeader header_;
    std::vector<std::uint8_t> raw_;
    std::int64_t frames_ = 0;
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

// Recording on the running engine: from Begin, every frame the engine runs (the current
// one included) is added, as the backend handed it in, until End.
namespace Recorder {
void Begin(const RecordingHeader& header);
bool active();
// Stops and returns the file; empty when nothing was being recorded.
std::vector<std::uint8_t> End();
// Stops and drops what was recorded.
void Cancel();
}  // namespace Recorder

}  // namespace eng
