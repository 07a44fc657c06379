#include "glue/GameRecord.h"

#include "glue/Gen.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace GameRecord {
namespace {

struct State {
    Game game;
    bool recording = false;
    bool playback = false;
    std::int64_t firstFrame = 0;
    eng::RecordingHeader playbackHeader{};
    std::string recordFile;
    std::array<eng::Vec2, 2> resumePointers{};
    std::string (*resumeHandler)() = nullptr;
    bool seeded = false;
    std::uint64_t nextSeed = 0;
};

State& S() {
    static State state;
    return state;
}

std::uint64_t SplitMix(std::uint64_t x) {
    std::uint64_t z = x + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t FreshSeed() {
    State& s = S();
    if (s.seeded) {
        const std::uint64_t seed = s.nextSeed;
        s.nextSeed = SplitMix(seed);
        return seed;
    }
    const auto hi = static_cast<std::uint64_t>(eng::Random::Range(0, 1 << 30));
    const auto mid = static_cast<std::uint64_t>(eng::Random::Range(0, 1 << 30));
    const auto lo = static_cast<std::uint64_t>(eng::Random::Range(0, 1 << 30));
    return (hi << 34) ^ (mid << 17) ^ lo;
}

}  // namespace

void StartGame() {
    State& s = S();
    s.game = Game{};
    s.game.words.reserve(64);
    s.firstFrame = eng::Time::frameCount();
    eng::RecordingHeader header;
    if (s.playback) {
        header = s.playbackHeader;
        Gen::cursor[0] = header.pointers[0];
        Gen::cursor[1] = header.pointers[1];
    } else {
        header.rulesVersion = kRulesVersion;
        header.seed = FreshSeed();
        header.pointers = {Gen::cursor[0], Gen::cursor[1]};
    }
    eng::Random::Seed(header.seed);
    s.recording = !s.playback;
    if (s.recording) eng::Recorder::Begin(header);
}

std::vector<std::uint8_t> SaveState() {
    return S().recording ? eng::Recorder::Snapshot() : std::vector<std::uint8_t>{};
}

std::array<std::uint8_t, 32> ResumeDigest(std::string_view gamePart) {
    // A keyed hash under a fixed key, the one SHA-256 both builds' crypto offers.
    static constexpr std::string_view kKey = "glyphery resume mark";
    return eng::Crypto::HmacSha256(eng::Crypto::AsBytes(kKey), eng::Crypto::AsBytes(gamePart));
}

bool ResumeGame(std::span<const std::uint8_t> saved, std::string_view gamePart) {
    State& s = S();
    if (s.recording) eng::Recorder::Cancel();
    s.recording = false;
    // The words of the game before it was saved are not kept with it: the list holds
    // those found since (a replay's holds the whole game's).
    s.game = Game{};
    s.game.words.reserve(64);
    s.firstFrame = eng::Time::frameCount();
    if (s.playback) {
        Gen::cursor[0] = s.resumePointers[0];
        Gen::cursor[1] = s.resumePointers[1];
        return true;
    }
    eng::RecordingHeader header;
    std::string error;
    if (saved.empty() ||
        !eng::Recorder::Resume(saved, ResumeDigest(gamePart), {Gen::cursor[0], Gen::cursor[1]},
                               &header, &error) ||
        header.rulesVersion != kRulesVersion) {
        eng::Recorder::Cancel();
        if (!saved.empty())
            eng::LogConsole::Warning(
                "the saved game's recording cannot go on (" +
                (error.empty() ? "rules version " + std::to_string(header.rulesVersion) : error) +
                "): its score will not be proven");
        return false;
    }
    s.recording = true;
    return true;
}

void SetResumeHandler(std::string (*handler)()) {
    S().resumeHandler = handler;
}

bool ResumeHere(const eng::RecordedFrame& marked, std::string* why) {
    State& s = S();
    const std::string part = s.resumeHandler ? s.resumeHandler() : std::string();
    if (part.empty() || ResumeDigest(part) != marked.resumeDigest) {
        if (why) *why = "the recording goes on from a saved game it did not play";
        return false;
    }
    s.resumePointers = marked.resumePointers;
    eng::Scenes::Load("GameScene");
    return true;
}

void WordScored(std::string_view text, int value) {
    S().game.words.push_back({std::string(text), value});
}

void EndGame(int score, std::vector<std::string> grid) {
    State& s = S();
    s.game.grid = std::move(grid);
    s.game.over = true;
    s.game.score = score;
    s.game.frames = eng::Time::frameCount() - s.firstFrame + 1;
    if (s.recording) s.game.recording = eng::Recorder::End();
    s.recording = false;
    if (!s.recordFile.empty() && !s.game.recording.empty()) {
        std::string error;
        if (!eng::Files::WriteAll(s.recordFile, s.game.recording, &error))
            eng::LogConsole::Warning("cannot write the game's recording: " + error);
    }
}

void AbandonGame() {
    State& s = S();
    if (!s.recording) return;
    eng::Recorder::Cancel();
    s.recording = false;
    s.game = Game{};
}

const Game& current() {
    return S().game;
}

std::string ReplayFieldFor(int score) {
    const Game& g = S().game;
    if (!g.over || g.score != score || g.recording.empty()) return {};
    return eng::Crypto::Base64Url(g.recording);
}

void PlayBack(const eng::RecordingHeader& header) {
    S().playback = true;
    S().playbackHeader = header;
}

bool playingBack() {
    return S().playback;
}

void SeedGames(std::uint64_t firstSeed) {
    S().seeded = true;
    S().nextSeed = firstSeed;
}

void SetRecordFile(std::string path) {
    S().recordFile = std::move(path);
}

void Reset() {
    eng::Recorder::Cancel();
    // The board registers its handler once; it outlives the games.
    const auto handler = S().resumeHandler;
    S() = State{};
    S().resumeHandler = handler;
}

}  // namespace GameRecord
