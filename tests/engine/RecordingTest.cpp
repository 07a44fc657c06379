// The recording's file: what goes in comes out frame for frame, and a damaged, forged
// or oversized file is refused with a reason, before it costs memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/compress.h"
#include "platform/crypto.h"
#include "platform/recording.h"

namespace {

using eng::RecordedFrame;
using eng::RecordingHeader;
using eng::RecordingLimits;
using eng::RecordingReader;
using eng::RecordingWriter;
using eng::ScreenOrientation;
using eng::Touch;
using eng::TouchPhase;

RecordedFrame Frame(std::int64_t ticks, int w = 1024, int h = 768) {
    RecordedFrame f;
    f.ticks = ticks;
    f.width = w;
    f.height = h;
    f.orientation = w >= h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    return f;
}

RecordedFrame WithTouch(RecordedFrame f, int id, TouchPhase phase, float x, float y) {
    f.input.AddTouch(Touch{id, {x, y}, phase});
    return f;
}

// A short game of every kind of frame: uneven frame times, a drag, two fingers, keys,
// a resize and a turn.
std::vector<RecordedFrame> Sample() {
    std::vector<RecordedFrame> frames;
    frames.push_back(Frame(120000));
    frames.push_back(WithTouch(Frame(119003), 0, TouchPhase::Began, 824.5f, 704.25f));
    frames.push_back(WithTouch(Frame(121400), 0, TouchPhase::Moved, 500.f, 300.f));
    frames.push_back(WithTouch(Frame(121400), 0, TouchPhase::Stationary, 500.f, 300.f));
    RecordedFrame two = WithTouch(Frame(0), 0, TouchPhase::Stationary, 500.f, 300.f);
    frames.push_back(WithTouch(two, 7, TouchPhase::Began, -3.f, 1e5f));
    frames.push_back(WithTouch(Frame(720000), 0, TouchPhase::Ended, 500.f, 300.f));
    RecordedFrame keys = Frame(120000, 768, 1024);
    keys.input.PressKey(eng::Key::Escape);
    keys.input.PressKey(eng::Key::PageDown);
    keys.input.wheel = -1.5f;
    keys.input.Type('a');
    keys.input.Type('7');
    frames.push_back(keys);
    frames.push_back(Frame(120000, 1280, 720));
    for (int i = 0; i < 1000; ++i) frames.push_back(Frame(120000, 1280, 720));
    return frames;
}

std::vector<std::uint8_t> Write(const std::vector<RecordedFrame>& frames,
                                RecordingHeader header = {}) {
    RecordingWriter w(header);
    for (const auto& f : frames) w.Add(f);
    return w.Finish();
}

void ExpectSame(const RecordedFrame& a, const RecordedFrame& b, std::size_t i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_TRUE(a.insets == b.insets);
    ASSERT_EQ(a.input.touchCount, b.input.touchCount);
    for (std::size_t t = 0; t < a.input.touchCount; ++t) {
        EXPECT_EQ(a.input.touches[t].fingerId, b.input.touches[t].fingerId);
        EXPECT_EQ(a.input.touches[t].phase, b.input.touches[t].phase);
        EXPECT_EQ(a.input.touches[t].position.x, b.input.touches[t].position.x);
        EXPECT_EQ(a.input.touches[t].position.y, b.input.touches[t].position.y);
    }
    EXPECT_EQ(a.input.keyWentDown, b.input.keyWentDown);
    EXPECT_EQ(a.input.wheel, b.input.wheel);
    EXPECT_EQ(std::string(a.input.typed.data(), a.input.typedCount),
              std::string(b.input.typed.data(), b.input.typedCount));
}

// The inflated body and a file around it, for forging frames by hand.
std::vector<std::uint8_t> FileAround(const std::vector<std::uint8_t>& raw,
                                     std::uint16_t format = RecordingHeader::kFormatVersion) {
    std::vector<std::uint8_t> out = {'G',
                                     'L',
                                     'Y',
                                     'R',
                                     static_cast<std::uint8_t>(format),
                                     static_cast<std::uint8_t>(format >> 8),
                                     1,
                                     0};
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(raw.size() >> (8 * i)));
    const auto packed = eng::Compress::Deflate(raw);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<std::uint8_t> BodyWith(std::initializer_list<std::uint8_t> frames) {
    std::vector<std::uint8_t> raw;
    raw.reserve(24 + frames.size());
    raw.resize(24);  // seed and two resting pointers at 0
    for (const std::uint8_t b : frames) raw.push_back(b);
    return raw;
}

std::string OpenError(const std::vector<std::uint8_t>& file, RecordingLimits limits = {}) {
    RecordingReader r;
    if (!r.Open(file, limits)) return r.error();
    RecordedFrame f;
    while (r.Next(f)) {
    }
    return r.error();
}

TEST(RecordingTest, FramesComeBackAsTheyWentIn) {
    RecordingHeader header;
    header.rulesVersion = 42;
    header.seed = 0xfedcba9876543210ULL;
    header.pointers = {eng::Vec2{12.5f, -7}, eng::Vec2{1023, 767}};
    const auto frames = Sample();
    const auto file = Write(frames, header);

    RecordingReader r;
    ASSERT_TRUE(r.Open(file, {})) << r.error();
    EXPECT_EQ(r.header().formatVersion, RecordingHeader::kFormatWithoutResumes);
    EXPECT_EQ(r.header().rulesVersion, 42);
    EXPECT_EQ(r.header().seed, header.seed);
    EXPECT_EQ(r.header().pointers[0].x, 12.5f);
    EXPECT_EQ(r.header().pointers[1].y, 767);
    RecordedFrame f;
    std::size_t i = 0;
    while (r.Next(f)) {
        ASSERT_LT(i, frames.size());
        ExpectSame(f, frames[i], i);
        ++i;
    }
    EXPECT_FALSE(r.failed()) << r.error();
    EXPECT_EQ(i, frames.size());
    // A thousand frames of nothing cost next to nothing.
    EXPECT_LT(file.size(), 200u);
}

TEST(RecordingTest, TheHeaderIsReadWithoutInflating) {
    RecordingHeader header;
    header.rulesVersion = 9;
    auto file = Write(Sample(), header);
    file.resize(12);  // the compressed frames cut off entirely
    RecordingHeader read;
    std::string error;
    ASSERT_TRUE(RecordingReader::ReadHeader(file, read, &error)) << error;
    EXPECT_EQ(read.rulesVersion, 9);
}

TEST(RecordingTest, DamagedFilesAreRefusedWithAReason) {
    const auto good = Write(Sample());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* error;
    };
    auto withByte = [&](std::size_t at, std::uint8_t v) {
        auto f = good;
        f[at] = v;
        return f;
    };
    const Case cases[] = {
        {"empty", {}, "not a recording"},
        {"another magic", withByte(0, 'X'), "not a recording"},
        {"a later format", withByte(4, 4), "recording format 4 is not known here"},
        {"stated size too small", withByte(8, static_cast<std::uint8_t>(good[8] - 1)),
         "damaged recording: inflates to more than its stated size"},
        {"stated size too large", withByte(9, static_cast<std::uint8_t>(good[9] + 1)),
         "damaged recording: inflates to less than its stated size"},
        {"damaged stream", withByte(14, static_cast<std::uint8_t>(good[14] ^ 0x55)), nullptr},
        {"unknown frame flag", FileAround(BodyWith({0x83, 0, 2, 2, 1}), 2),
         "damaged recording: bad frame"},
        {"first frame without a screen", FileAround(BodyWith({0x01, 2})),
         "damaged recording: no first frame"},
        {"a screen of no width", FileAround(BodyWith({0x03, 2, 0, 2, 1})),
         "damaged recording: bad screen"},
        {"a negative frame time", FileAround(BodyWith({0x03, 1, 8, 8, 1})),
         "damaged recording: bad frame time"},
        {"eleven touches", FileAround(BodyWith({0x07, 2, 8, 8, 1, 11})),
         "damaged recording: bad touches"},
        {"a touch at infinity",
         FileAround(BodyWith({0x07, 2, 8, 8, 1, 1, 0, 0, 0, 0, 0x80, 0x7f, 0, 0, 0, 0})),
         "damaged recording: bad touches"},
        {"a key that does not exist", FileAround(BodyWith({0x0b, 2, 8, 8, 1, 0x80, 0x80, 0x40})),
         "damaged recording: bad keys"},
        {"a wheel at infinity", FileAround(BodyWith({0x13, 2, 8, 8, 1, 0, 0, 0x80, 0x7f})),
         "damaged recording: bad wheel"},
        {"a character the game never types", FileAround(BodyWith({0x23, 2, 8, 8, 1, 1, 'a'})),
         "damaged recording: bad typing"},
        {"a frame cut off", FileAround(BodyWith({0x03, 2, 8})), "damaged recording: bad screen"},
        {"no header in the body", FileAround({1, 2, 3}), "damaged recording: no header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = OpenError(c.file);
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(RecordingTest, EveryCutOfAFileIsRefused) {
    const auto good = Write(Sample());
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(OpenError(cut).empty()) << "cut at " << n;
    }
}

TEST(RecordingTest, ABombIsRefusedBeforeItInflates) {
    // 64 MiB of zeros deflate to about 64 KiB.
    const std::vector<std::uint8_t> zeros(64u << 20, 0);
    const auto packed = eng::Compress::Deflate(zeros);
    auto file = FileAround({});
    file.resize(8);
    for (std::uint32_t size : {std::uint32_t{64u << 20}, std::uint32_t{1000}}) {
        std::vector<std::uint8_t> bomb = file;
        for (int i = 0; i < 4; ++i) bomb.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        bomb.insert(bomb.end(), packed.begin(), packed.end());
        RecordingLimits limits;
        limits.maxFileBytes = bomb.size();
        SCOPED_TRACE(size);
        EXPECT_EQ(OpenError(bomb, limits),
                  size > limits.maxInflatedBytes
                      ? "recording too large"
                      : "damaged recording: inflates to more than its stated size");
    }
    RecordingLimits small;
    small.maxFileBytes = 100;
    EXPECT_EQ(OpenError(std::vector<std::uint8_t>(101, 'G'), small), "recording too large");
}

TEST(RecordingTest, AnEndlessRecordingStopsAtTheFrameLimit) {
    RecordingLimits limits;
    limits.maxFrames = 500;
    EXPECT_EQ(OpenError(Write(Sample()), limits), "recording too long");
    limits.maxFrames = static_cast<std::int64_t>(Sample().size());
    EXPECT_EQ(OpenError(Write(Sample()), limits), "");
}

// A continued game's recording: the frames saved with it, then its resume mark (the
// save's digest and where the pointers rested) on the first frame after. Only such a
// recording is written as format 2; every other stays format 1.
// A recording is known by what it plays: the same frames in needless bytes, in an older
// format version or packed at another level have one digest; another frame time, or a
// frame more, another. A newer format than this program reads is another version's.
TEST(RecordingTest, TheContentDigestIsWhatThePlayerPlays) {
    using V = eng::RecordingPlayer::Verdict;
    auto digest = [](const std::vector<std::uint8_t>& file) {
        eng::RecordingPlayer p;
        std::string error;
        EXPECT_EQ(p.Load(file, 1, &error), V::kOk) << error;
        return eng::Crypto::Hex(p.contentDigest());
    };
    // A frame of no time on a 1024 x 768 screen, then one in which nothing changes.
    const auto raw = BodyWith({3, 0, 0x80, 0x08, 0x80, 0x06, 3, 0});
    const std::string plain = digest(FileAround(raw));
    // Packed without compressing: a zlib stream of one stored block (at most 65535 bytes).
    auto repacked = FileAround(raw);
    repacked.resize(12);
    const auto n = static_cast<std::uint16_t>(raw.size());
    repacked.insert(
        repacked.end(),
        {0x78, 0x01, 0x01, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
         static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    repacked.insert(repacked.end(), raw.begin(), raw.end());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (const std::uint32_t v : {b >> 8, b, a >> 8, a})
        repacked.push_back(static_cast<std::uint8_t>(v));
    ASSERT_NE(repacked, FileAround(raw));
    EXPECT_EQ(digest(repacked), plain);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool same;
    };
    const Case cases[] = {
        {"the frame time written again",
         FileAround(BodyWith({3, 0, 0x80, 0x08, 0x80, 0x06, 3, 1, 0})), true},
        {"the screen written again",
         FileAround(BodyWith({3, 0, 0x80, 0x08, 0x80, 0x06, 3, 2, 0x80, 0x08, 0x80, 0x06, 3})),
         true},
        {"format 1", FileAround(raw, RecordingHeader::kFormatWithoutResumes), true},
        {"another frame time", FileAround(BodyWith({3, 0, 0x80, 0x08, 0x80, 0x06, 3, 1, 4})),
         false},
        {"a frame more", FileAround(BodyWith({3, 0, 0x80, 0x08, 0x80, 0x06, 3, 0, 0})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(digest(c.file) == plain, c.same);
    }
    eng::RecordingPlayer newer;
    std::string error;
    EXPECT_EQ(newer.Load(FileAround(raw, RecordingHeader::kFormatVersion + 1), 1, &error),
              V::kOtherRules);
    EXPECT_NE(error.find("recording format 4"), std::string::npos) << error;
    EXPECT_EQ(eng::Crypto::Hex(newer.contentDigest()), std::string(64, '0'));
}

TEST(RecordingTest, AResumeMarkComesBackAndOnlyItMakesFormatTwo) {
    RecordingHeader header;
    header.rulesVersion = 1;
    const auto frames = Sample();
    const auto plain = Write(frames, header);
    RecordingReader r;
    ASSERT_TRUE(r.Open(plain, {})) << r.error();
    EXPECT_EQ(r.header().formatVersion, RecordingHeader::kFormatWithoutResumes);

    RecordingWriter w(header);
    for (const auto& f : frames) w.Add(f);
    RecordedFrame marked = frames.back();
    marked.resumed = true;
    for (std::size_t i = 0; i < marked.resumeDigest.size(); ++i)
        marked.resumeDigest[i] = static_cast<std::uint8_t>(i * 7);
    marked.resumePointers = {eng::Vec2{10, 20}, eng::Vec2{-1, 700}};
    w.Add(marked);
    w.Add(frames.front());
    const auto file = w.Finish();
    ASSERT_TRUE(r.Open(file, {})) << r.error();
    EXPECT_EQ(r.header().formatVersion, RecordingHeader::kFormatWithResumes);
    RecordedFrame f;
    std::size_t n = 0, marks = 0;
    while (r.Next(f)) {
        ++n;
        if (!f.resumed) continue;
        ++marks;
        EXPECT_EQ(n, frames.size() + 1);
        EXPECT_EQ(f.resumeDigest, marked.resumeDigest);
        EXPECT_EQ(f.resumePointers[1].y, 700);
        ExpectSame(f, marked, n);
    }
    EXPECT_FALSE(r.failed()) << r.error();
    EXPECT_EQ(n, frames.size() + 2);
    EXPECT_EQ(marks, 1u);

    // Format 1 has no such mark, and a mark cut short is damage.
    EXPECT_EQ(OpenError(FileAround(BodyWith({0x03, 0x00, 0x02, 0x02, 0x01, 0x40}), 1)),
              "damaged recording: bad frame");
    EXPECT_EQ(OpenError(FileAround(BodyWith({0x43, 0x00, 0x02, 0x02, 0x01, 0x01}), 2)),
              "damaged recording: bad resume");
}

// Insets are kept as they change, and only a recording that had any is written in the
// format that knows them: an older service still proves every other recording.
TEST(Recording, KeepsTheSafeAreaInsetsAsTheyChange) {
    auto frames = Sample();
    ASSERT_GE(frames.size(), 4u);
    frames[1].insets = eng::ScreenInsets{0, 47, 0, 34};
    frames[2].insets = frames[1].insets;
    frames[3].insets = eng::ScreenInsets{47, 0, 47, 21};
    const auto file = Write(frames);
    RecordingReader r;
    ASSERT_TRUE(r.Open(file, {})) << r.error();
    EXPECT_EQ(r.header().formatVersion, RecordingHeader::kFormatWithInsets);
    RecordedFrame f;
    for (std::size_t i = 0; r.Next(f); ++i) ExpectSame(f, frames[i], i);
    EXPECT_FALSE(r.failed()) << r.error();

    // An inset that is no length on the screen is damage, and an older format has none.
    EXPECT_EQ(OpenError(FileAround(BodyWith({0x83, 0x00, 0x02, 0x02, 0x01, 0, 0, 0x80, 0xbf, 0, 0,
                                             0,    0,    0,    0,    0,    0, 0, 0,    0,    0}),
                                   3)),
              "damaged recording: bad insets");
    EXPECT_EQ(OpenError(FileAround(BodyWith({0x83, 0x00, 0x02, 0x02, 0x01}), 2)),
              "damaged recording: bad frame");
}

}  // namespace
