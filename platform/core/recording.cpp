// Each frame is a flags byte and only what changed: the frame time as a difference from
// the last one, the screen, the touch list when it is not the last one at rest, the
// keys. A frame in which nothing happens is two bytes before compression.
#include "platform/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/compress.h"
#include "platform/crypto.h"
#include "platform/engine.h"

namespace eng {
namespace {

constexpr std::uint8_t kMagic[4] = {'G', 'L', 'Y', 'R'};
constexpr std::size_t kHeaderBytes = 12;

enum : std::uint8_t {
    kTicks = 1,
    kScreen = 2,
    kTouches = 4,
    kKeys = 8,
    kWheel = 16,
    kTyped = 32,
    kResume = 64,   // format 2 on
    kInsets = 128,  // format 3 on
    kKnownFlags = kTicks | kScreen | kTouches | kKeys | kWheel | kTyped,
};

constexpr std::int64_t kMaxFrameTicks = Engine::kTicksPerSecond;
constexpr int kMaxScreen = 16384;
constexpr float kMaxPosition = 1e6f;

// The float's bits as they are (the browser's standard library has no std::bit_cast).
std::uint32_t Bits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

float FromBits(std::uint32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    PutU32(out, Bits(f));
}

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutSigned(std::vector<std::uint8_t>& out, std::int64_t v) {
    PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return v;
}

// The list the next frame shows when nothing happens: lifted fingers gone, the others
// at rest where they were.
void AtRest(const InputFrame& last, InputFrame& out) {
    out.touchCount = 0;
    for (std::size_t i = 0; i < last.touchCount; ++i) {
        Touch t = last.touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
        t.phase = TouchPhase::Stationary;
        out.touches[out.touchCount++] = t;
    }
}

bool SameTouches(const InputFrame& a, const InputFrame& b) {
    if (a.touchCount != b.touchCount) return false;
    for (std::size_t i = 0; i < a.touchCount; ++i) {
        const Touch& x = a.touches[i];
        const Touch& y = b.touches[i];
        if (x.fingerId != y.fingerId || x.phase != y.phase ||
            Bits(x.position.x) != Bits(y.position.x) || Bits(x.position.y) != Bits(y.position.y))
            return false;
    }
    return true;
}

std::uint32_t KeyMask(const InputFrame& f) {
    static_assert(kKeyCount <= 32);
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < kKeyCount; ++k)
        if (f.keyWentDown[k]) mask |= 1u << k;
    return mask;
}

}  // namespace

// ---- writing -------------------------------------------------------------------------

RecordingWriter::RecordingWriter(const RecordingHeader& header) : header_(header) {
    // A typical game of a few minutes stays inside this without growing.
    raw_.reserve(std::size_t{64} * 1024);
    PutU64(raw_, header_.seed);
    for (const Vec2& p : header_.pointers) {
        PutFloat(raw_, p.x);
        PutFloat(raw_, p.y);
    }
}

void RecordingWriter::Add(const RecordedFrame& frame) {
    const bool first = frames_ == 0;
    InputFrame rest;
    AtRest(last_.input, rest);
    const std::uint32_t keys = KeyMask(frame.input);

    std::uint8_t flags = 0;
    if (first || frame.ticks != last_.ticks) flags |= kTicks;
    if (first || frame.width != last_.width || frame.height != last_.height ||
        frame.orientation != last_.orientation)
        flags |= kScreen;
    if (!SameTouches(rest, frame.input)) flags |= kTouches;
    if (keys) flags |= kKeys;
    if (Bits(frame.input.wheel) != Bits(0.0f)) flags |= kWheel;
    if (frame.input.typedCount) flags |= kTyped;
    if (frame.resumed) flags |= kResume;
    // The insets before the first frame are none, so a recording of a screen that never
    // had any writes none and keeps its older format: a service with an older program
    // still proves it.
    if (frame.insets != last_.insets) flags |= kInsets;

    raw_.push_back(flags);
    if (flags & kTicks) PutSigned(raw_, frame.ticks - last_.ticks);
    if (flags & kScreen) {
        PutVarint(raw_, static_cast<std::uint64_t>(frame.width));
        PutVarint(raw_, static_cast<std::uint64_t>(frame.height));
        raw_.push_back(static_cast<std::uint8_t>(frame.orientation));
    }
    if (flags & kTouches) {
        raw_.push_back(static_cast<std::uint8_t>(frame.input.touchCount));
        for (std::size_t i = 0; i < frame.input.touchCount; ++i) {
            const Touch& t = frame.input.touches[i];
            PutSigned(raw_, t.fingerId);
            raw_.push_back(static_cast<std::uint8_t>(t.phase));
            PutFloat(raw_, t.position.x);
            PutFloat(raw_, t.position.y);
        }
    }
    if (flags & kKeys) PutVarint(raw_, keys);
    if (flags & kWheel) PutFloat(raw_, frame.input.wheel);
    if (flags & kTyped) {
        raw_.push_back(static_cast<std::uint8_t>(frame.input.typedCount));
        for (std::size_t i = 0; i < frame.input.typedCount; ++i)
            raw_.push_back(static_cast<std::uint8_t>(frame.input.typed[i]));
    }
    if (flags & kResume) {
        raw_.insert(raw_.end(), frame.resumeDigest.begin(), frame.resumeDigest.end());
        for (const Vec2& p : frame.resumePointers) {
            PutFloat(raw_, p.x);
            PutFloat(raw_, p.y);
        }
        resumed_ = true;
    }
    if (flags & kInsets) {
        for (const float v :
             {frame.insets.left, frame.insets.top, frame.insets.right, frame.insets.bottom})
            PutFloat(raw_, v);
        insets_ = true;
    }

    last_.ticks = frame.ticks;
    last_.insets = frame.insets;
    last_.width = frame.width;
    last_.height = frame.height;
    last_.orientation = frame.orientation;
    last_.input.touches = frame.input.touches;
    last_.input.touchCount = frame.input.touchCount;
    ++frames_;
}

std::vector<std::uint8_t> RecordingWriter::Finish() const {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU16(out, insets_    ? RecordingHeader::kFormatWithInsets
                : resumed_ ? RecordingHeader::kFormatWithResumes
                           : RecordingHeader::kFormatWithoutResumes);
    PutU16(out, header_.rulesVersion);
    PutU32(out, static_cast<std::uint32_t>(raw_.size()));
    const std::vector<std::uint8_t> packed = Compress::Deflate(raw_);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// ---- reading -------------------------------------------------------------------------

bool RecordingReader::ReadHeader(std::span<const std::uint8_t> file, RecordingHeader& out,
                                 std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (file.size() < kHeaderBytes ||
        !std::equal(std::begin(kMagic), std::end(kMagic), file.begin()))
        return fail("not a recording");
    out.formatVersion = static_cast<std::uint16_t>(file[4] | (file[5] << 8));
    out.rulesVersion = static_cast<std::uint16_t>(file[6] | (file[7] << 8));
    return true;
}

bool RecordingReader::Fail(std::string why) {
    error_ = std::move(why);
    raw_.clear();
    pos_ = 0;
    return false;
}

static_assert(RecordingPlayer::kTicksPerSecondForPacing == Engine::kTicksPerSecond);

RecordingPlayer::Verdict RecordingPlayer::Load(std::vector<std::uint8_t> file,
                                               std::uint16_t rulesVersion, std::string* error,
                                               const RecordingLimits& limits) {
    finished_ = true;
    played_ = 0;
    ticksPlayed_ = 0;
    totalTicks_ = 0;
    contentDigest_ = {};
    owed_ = 0;
    file_ = std::move(file);
    std::string why;
    auto fail = [&](Verdict v, std::string text) {
        if (error) *error = std::move(text);
        return v;
    };
    auto unreadable = [&](const std::string& text) {
        return fail(text == "recording too long" || text == "recording too large"
                        ? Verdict::kTooLong
                        : Verdict::kUnreadable,
                    text);
    };
    RecordingHeader header;
    if (!RecordingReader::ReadHeader(file_, header, &why)) return fail(Verdict::kUnreadable, why);
    // A newer program's recording is not damaged: this one is too old for it.
    if (header.formatVersion > RecordingHeader::kFormatVersion)
        return fail(Verdict::kOtherRules,
                    "recording format " + std::to_string(header.formatVersion) +
                        " (this program reads up to " +
                        std::to_string(RecordingHeader::kFormatVersion) + ")");
    if (header.formatVersion >= RecordingHeader::kFormatWithoutResumes &&
        header.formatVersion <= RecordingHeader::kFormatVersion &&
        header.rulesVersion != rulesVersion)
        return fail(Verdict::kOtherRules, "rules version " + std::to_string(header.rulesVersion) +
                                              " (this program plays " +
                                              std::to_string(rulesVersion) + ")");
    if (!reader_.Open(file_, limits)) return unreadable(reader_.error());
    // Written anew, the frames come out in the one encoding the writer has.
    RecordingWriter canonical(reader_.header());
    while (reader_.Next(next_)) {
        totalTicks_ += next_.ticks;
        canonical.Add(next_);
    }
    if (reader_.failed()) return unreadable(reader_.error());
    std::vector<std::uint8_t> content;
    PutU16(content, reader_.header().rulesVersion);
    content.insert(content.end(), canonical.raw().begin(), canonical.raw().end());
    static constexpr std::string_view kKey = "glyphery recording content";
    contentDigest_ = Crypto::HmacSha256(Crypto::AsBytes(kKey), content);
    reader_.Open(file_, limits);
    if (!reader_.Next(next_))
        return fail(Verdict::kUnreadable, reader_.error().empty() ? "no frames" : reader_.error());
    finished_ = false;
    return Verdict::kOk;
}

bool RecordingReader::Open(std::span<const std::uint8_t> file, const RecordingLimits& limits) {
    limits_ = limits;
    error_.clear();
    framesRead_ = 0;
    pos_ = 0;
    last_ = RecordedFrame{};
    std::string why;
    if (file.size() > limits.maxFileBytes) return Fail("recording too large");
    if (!ReadHeader(file, header_, &why)) return Fail(why);
    if (header_.formatVersion < RecordingHeader::kFormatWithoutResumes ||
        header_.formatVersion > RecordingHeader::kFormatVersion)
        return Fail("recording format " + std::to_string(header_.formatVersion) +
                    " is not known here");
    // The stated size is checked before a byte is inflated, and the inflater may not
    // write past it.
    const std::size_t inflated = GetU32(file, 8);
    if (inflated > limits.maxInflatedBytes) return Fail("recording too large");
    if (!Compress::Inflate(file.subspan(kHeaderBytes), inflated, raw_, &why))
        return Fail("damaged recording: " + why);
    if (raw_.size() < 24) return Fail("damaged recording: no header");
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) seed |= static_cast<std::uint64_t>(raw_[i]) << (8 * i);
    header_.seed = seed;
    for (std::size_t p = 0; p < 2; ++p) {
        const float x = FromBits(GetU32(raw_, 8 + 8 * p));
        const float y = FromBits(GetU32(raw_, 12 + 8 * p));
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxPosition ||
            std::fabs(y) > kMaxPosition)
            return Fail("damaged recording: bad pointer position");
        header_.pointers[p] = {x, y};
    }
    pos_ = 24;
    return true;
}

bool RecordingReader::Next(RecordedFrame& frame) {
    if (!error_.empty() || pos_ >= raw_.size()) return false;
    if (framesRead_ >= limits_.maxFrames) return Fail("recording too long");

    auto byte = [this](std::uint8_t& out) {
        if (pos_ >= raw_.size()) return false;
        out = raw_[pos_++];
        return true;
    };
    auto varint = [this](std::uint64_t& out) {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= raw_.size()) return false;
            const std::uint8_t b = raw_[pos_++];
            out |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    auto signedVarint = [&varint](std::int64_t& out) {
        std::uint64_t v = 0;
        if (!varint(v)) return false;
        out = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
        return true;
    };
    auto real = [this](float& out) {
        if (raw_.size() - pos_ < 4) return false;
        out = FromBits(GetU32(raw_, pos_));
        pos_ += 4;
        return std::isfinite(out) && std::fabs(out) <= kMaxPosition;
    };

    const bool first = framesRead_ == 0;
    std::uint8_t flags = 0;
    std::uint8_t known = kKnownFlags;
    if (header_.formatVersion >= RecordingHeader::kFormatWithResumes) known |= kResume;
    if (header_.formatVersion >= RecordingHeader::kFormatWithInsets) known |= kInsets;
    if (!byte(flags) || (flags & ~known)) return Fail("damaged recording: bad frame");
    if (first && (flags & (kTicks | kScreen)) != (kTicks | kScreen))
        return Fail("damaged recording: no first frame");

    RecordedFrame f = last_;
    f.input = InputFrame{};
    f.resumed = false;
    if (flags & kTicks) {
        std::int64_t delta = 0;
        if (!signedVarint(delta) || delta < -kMaxFrameTicks || delta > kMaxFrameTicks)
            return Fail("damaged recording: bad frame time");
        f.ticks = last_.ticks + delta;
    }
    if (f.ticks < 0 || f.ticks > kMaxFrameTicks) return Fail("damaged recording: bad frame time");
    if (flags & kScreen) {
        std::uint64_t w = 0, h = 0;
        std::uint8_t o = 0;
        if (!varint(w) || !varint(h) || !byte(o) || w < 1 || h < 1 || w > kMaxScreen ||
            h > kMaxScreen || o > static_cast<std::uint8_t>(ScreenOrientation::LandscapeRight))
            return Fail("damaged recording: bad screen");
        f.width = static_cast<int>(w);
        f.height = static_cast<int>(h);
        f.orientation = static_cast<ScreenOrientation>(o);
    }
    if (flags & kTouches) {
        std::uint8_t count = 0;
        if (!byte(count) || count > InputFrame::kMaxTouches)
            return Fail("damaged recording: bad touches");
        for (std::uint8_t i = 0; i < count; ++i) {
            std::int64_t id = 0;
            std::uint8_t phase = 0;
            Touch t;
            if (!signedVarint(id) || id < -1'000'000 || id > 1'000'000 || !byte(phase) ||
                phase > static_cast<std::uint8_t>(TouchPhase::Cancelled) || !real(t.position.x) ||
                !real(t.position.y))
                return Fail("damaged recording: bad touches");
            t.fingerId = static_cast<int>(id);
            t.phase = static_cast<TouchPhase>(phase);
            f.input.AddTouch(t);
        }
    } else {
        AtRest(last_.input, f.input);
    }
    if (flags & kKeys) {
        std::uint64_t keys = 0;
        if (!varint(keys) || keys == 0 || keys >= (std::uint64_t{1} << kKeyCount))
            return Fail("damaged recording: bad keys");
        for (std::size_t k = 0; k < kKeyCount; ++k) f.input.keyWentDown[k] = (keys >> k) & 1;
    }
    if (flags & kWheel) {
        // A turn of the wheel, in notches: finite and far below any real one's size.
        if (raw_.size() - pos_ < 4) return Fail("damaged recording: bad wheel");
        f.input.wheel = FromBits(GetU32(raw_, pos_));
        pos_ += 4;
        if (!std::isfinite(f.input.wheel) || std::fabs(f.input.wheel) > 1e4f)
            return Fail("damaged recording: bad wheel");
    }
    if (flags & kTyped) {
        std::uint8_t count = 0;
        if (!byte(count) || count == 0 || count > InputFrame::kMaxTyped)
            return Fail("damaged recording: bad typing");
        for (std::uint8_t i = 0; i < count; ++i) {
            std::uint8_t c = 0;
            const bool typable =
                byte(c) && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ');
            if (!typable) return Fail("damaged recording: bad typing");
            f.input.typed[f.input.typedCount++] = static_cast<char>(c);
        }
    }
    if (flags & kResume) {
        if (raw_.size() - pos_ < f.resumeDigest.size())
            return Fail("damaged recording: bad resume");
        std::copy_n(raw_.begin() + static_cast<std::ptrdiff_t>(pos_), f.resumeDigest.size(),
                    f.resumeDigest.begin());
        pos_ += f.resumeDigest.size();
        for (Vec2& p : f.resumePointers)
            if (!real(p.x) || !real(p.y)) return Fail("damaged recording: bad resume");
        f.resumed = true;
    }
    if (flags & kInsets) {
        // An inset covers at most the screen it is on.
        const auto inset = [&](float& v, int span) {
            return real(v) && v >= 0 && v <= static_cast<float>(span);
        };
        if (!inset(f.insets.left, f.width) || !inset(f.insets.top, f.height) ||
            !inset(f.insets.right, f.width) || !inset(f.insets.bottom, f.height))
            return Fail("damaged recording: bad insets");
    }

    last_ = f;
    frame = f;
    ++framesRead_;
    return true;
}

// ---- the engine's recorder -----------------------------------------------------------

namespace {

std::unique_ptr<RecordingWriter>& Writer() {
    static std::unique_ptr<RecordingWriter> writer;
    return writer;
}

RecordedFrame CurrentFrame(const Engine& e) {
    const Backend& b = e.backend();
    RecordedFrame f;
    f.ticks = e.unscaledDeltaTicks();
    f.width = b.screenWidth();
    f.height = b.screenHeight();
    f.orientation = b.orientation();
    f.insets = b.safeArea();
    const InputFrame& in = b.input();
    f.input.touches = in.touches;
    f.input.touchCount = in.touchCount;
    f.input.keyWentDown = in.keyWentDown;
    f.input.wheel = in.wheel;
    f.input.typed = in.typed;
    f.input.typedCount = in.typedCount;
    return f;
}

}  // namespace

namespace detail {
// The engine calls it at the start of every frame.
void RecordFrame(const Engine& engine) {
    if (auto& w = Writer()) w->Add(CurrentFrame(engine));
}
}  // namespace detail

void Recorder::Begin(const RecordingHeader& header) {
    Engine* e = Engine::current();
    Writer() = std::make_unique<RecordingWriter>(header);
    if (e && e->frameCount() > 0) Writer()->Add(CurrentFrame(*e));
}

bool Recorder::active() {
    return Writer() != nullptr;
}

std::vector<std::uint8_t> Recorder::End() {
    auto& w = Writer();
    if (!w) return {};
    std::vector<std::uint8_t> file = w->Finish();
    w.reset();
    return file;
}

void Recorder::Cancel() {
    Writer().reset();
}

std::vector<std::uint8_t> Recorder::Snapshot() {
    return Writer() ? Writer()->Finish() : std::vector<std::uint8_t>{};
}

bool Recorder::Resume(std::span<const std::uint8_t> file,
                      const std::array<std::uint8_t, 32>& digest,
                      const std::array<Vec2, 2>& pointers, RecordingHeader* header,
                      std::string* error) {
    Writer().reset();
    RecordingReader reader;
    if (!reader.Open(file, {})) {
        if (error) *error = reader.error();
        return false;
    }
    auto writer = std::make_unique<RecordingWriter>(reader.header());
    RecordedFrame f;
    while (reader.Next(f)) writer->Add(f);
    if (reader.failed() || writer->frames() == 0) {
        if (error) *error = reader.failed() ? reader.error() : "no frames";
        return false;
    }
    if (header) *header = reader.header();
    Writer() = std::move(writer);
    if (Engine* e = Engine::current(); e && e->frameCount() > 0) {
        RecordedFrame now = CurrentFrame(*e);
        now.resumed = true;
        now.resumeDigest = digest;
        now.resumePointers = pointers;
        Writer()->Add(now);
    }
    return true;
}

}  // namespace eng
