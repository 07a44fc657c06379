#include "app/ReplayRun.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "content/Content.h"
#include "content/kit/Palette.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "platform/crypto.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/SceneReport.h"
#include "platform/log.h"
#include "platform/recording.h"
#include "platform/scene.h"
#if GLYPHERY_HAVE_DESKTOP
#include "platform/sdl/SdlBackend.h"
#endif

namespace app {
namespace {

constexpr char kGameScene[] = "GameScene";
// The start-up waits half a second and loads the game scene in the frame after.
constexpr int kStartupFrameLimit = 600;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "glyphery: replay: %s\n", message.c_str());
    return code;
}

// Reads at most limit + 1 bytes, so an oversized input is known without keeping it.
bool ReadInput(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
               std::string* error) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    out.resize(limit + 1);
    std::size_t got = 0;
    while (got < out.size()) {
        const std::size_t n = std::fread(out.data() + got, 1, out.size() - got, f);
        if (n == 0) break;
        got += n;
    }
    const bool bad = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    out.resize(got);
    if (bad) *error = "cannot read " + path;
    return !bad;
}

// A folder of its own for the preferences the game writes while it plays, so a replay
// never touches the player's data.
struct ScratchData {
    std::filesystem::path dir;
    ~ScratchData() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

void PrintResult(const GameRecord::Game& game, const eng::RecordingPlayer& player) {
    std::string out;
    out += "rules " + std::to_string(player.header().rulesVersion) + "\n";
    // What the game played, however it was packed: the service knows a recording by it.
    out += "digest " + eng::Crypto::Hex(player.contentDigest()) + "\n";
    out += "score " + std::to_string(game.score) + "\n";
    out += std::string("over ") + (game.over ? "1" : "0") + "\n";
    out += "frames " + std::to_string(game.frames) + "\n";
    out += "words " + std::to_string(game.words.size()) + "\n";
    for (const auto& w : game.words) out += "word " + w.text + " " + std::to_string(w.value) + "\n";
    for (const auto& row : game.grid) out += "grid " + row + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

// Reads and checks the recording, and makes the scratch data folder; kReplayOk, or the
// exit code with its message written.
int Prepare(const AppOptions& opts, eng::RecordingPlayer& player, ScratchData& scratch) {
    const eng::RecordingLimits limits;
    std::vector<std::uint8_t> file;
    std::string error;
    if (!ReadInput(opts.replayFile, limits.maxFileBytes, file, &error))
        return Fail(kReplayUnreadable, error);

    switch (player.Load(std::move(file), GameRecord::kRulesVersion, &error, limits)) {
        case eng::RecordingPlayer::Verdict::kOk:
            break;
        case eng::RecordingPlayer::Verdict::kOtherRules:
            return Fail(kReplayOtherRules, error);
        case eng::RecordingPlayer::Verdict::kTooLong:
            return Fail(kReplayTooLong, error);
        case eng::RecordingPlayer::Verdict::kUnreadable:
            return Fail(kReplayUnreadable, error);
    }
    if (opts.dataDir.empty()) {
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        std::string tmpl =
            (ec ? std::filesystem::path("/tmp") : base).string() + "/glyphery-replay.XXXXXX";
        if (!mkdtemp(tmpl.data())) return Fail(1, "cannot make a scratch data folder");
        scratch.dir = tmpl;
        eng::Files::SetDataPath(tmpl);
    }
    return kReplayOk;
}

std::string g_resumeFailure;

// A continued game's mark: the game is taken up from the replay's own save.
bool ResumeAtMark(const eng::RecordedFrame& marked) {
    return GameRecord::ResumeHere(marked, &g_resumeFailure);
}

}  // namespace

int RunReplay(const AppOptions& opts, const std::atomic<bool>& stop) {
    eng::RecordingPlayer player;
    ScratchData scratch;
    if (const int rc = Prepare(opts, player, scratch); rc != kReplayOk) return rc;
    const eng::RecordedFrame& first = *player.next();
    std::string error;
    // The result alone on standard output.
    eng::StdOut::SetSink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });

    GameRecord::PlayBack(player.header());
    First::startScene = kGameScene;
    eng::headless::HeadlessBackend backend(first.width, first.height);
    backend.SetScreen(first.width, first.height, first.orientation);
    // The game is laid out from its first frame as it was played: inside the same insets.
    backend.SetSafeArea(first.insets);
    eng::Engine engine(backend);
    if (!engine.Start(content::kFirstScene)) return Fail(1, "the start-up scene is missing");
    while (eng::Scenes::activeName() != kGameScene) {
        if (engine.frameCount() >= kStartupFrameLimit || stop)
            return Fail(1, "the game scene did not start");
        backend.Step(engine);
    }

    int rc = kReplayOk;
    std::int64_t played = 0;
    while (!player.finished() && !stop) {
        if (opts.frames && played >= *opts.frames) break;
        if (GameRecord::current().over) {
            rc = Fail(kReplayNoGameOver, "the recording goes on after game over");
            break;
        }
        if (const eng::RecordedFrame* next = player.next(); next->resumed) {
            // A saved game went on here: the game is taken up from the replay's own save,
            // in a fresh game scene, which stands after a frame of no time.
            if (!ResumeAtMark(*next)) {
                rc = Fail(kReplayNoGameOver, g_resumeFailure);
                break;
            }
            backend.StepRecorded(engine, eng::IdleFrame(*next));
        }
        player.Step([&](const eng::RecordedFrame& f) { backend.StepRecorded(engine, f); });
        ++played;
        for (const auto& [at, path] : opts.reports) {
            if (at != played) continue;
            if (!eng::Files::WriteText(path, eng::headless::SceneReport(engine), &error)) {
                std::fprintf(stderr, "glyphery: cannot write report %s: %s\n", path.c_str(),
                             error.c_str());
                rc = 1;
            }
        }
    }
    eng::StdOut::SetSink({});
    PrintResult(GameRecord::current(), player);
    if (rc == kReplayOk && !opts.frames && !GameRecord::current().over)
        rc = Fail(kReplayNoGameOver, "the recording ends before game over");
    return rc;
}

int RunReplayInWindow(const AppOptions& opts, const std::atomic<bool>& stop) {
#if GLYPHERY_HAVE_DESKTOP
    eng::RecordingPlayer player;
    ScratchData scratch;
    if (const int rc = Prepare(opts, player, scratch); rc != kReplayOk) return rc;
    const eng::RecordedFrame& first = *player.next();
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(opts.screenWidth, opts.screenHeight, &error))
        return Fail(1, "cannot open a window: " + error + " (use --headless)");
    backend.SetBackdrop(content::palette::kNightDeep);
    // Frame N of a picture counts from the game's first frame, as --report's does.
    for (const auto& [frame, path] : opts.screenshots) backend.AddScreenshot(frame, path);
    backend.Watch(first);
    GameRecord::PlayBack(player.header());
    First::startScene = kGameScene;
    eng::Engine engine(backend);
    if (!engine.Start(content::kFirstScene)) return Fail(1, "the start-up scene is missing");
    bool started = false;
    bool told = false;
    std::int64_t shown = 0;  // frames drawn since the game's first
    // The window stays on the game's end until it is closed (or --frames runs out).
    while (!stop) {
        if (opts.frames && shown >= *opts.frames) break;
        if (!started && eng::Scenes::activeName() == kGameScene) started = true;
        if (started) ++shown;
        if (!started && engine.frameCount() >= kStartupFrameLimit)
            return Fail(1, "the game scene did not start");
        if (!backend.StepWatching(engine, started ? &player : nullptr, &ResumeAtMark)) break;
        if (player.paused()) return Fail(kReplayNoGameOver, g_resumeFailure);
        if (player.finished() && !told) {
            told = true;
            PrintResult(GameRecord::current(), player);
        }
    }
    if (!told) PrintResult(GameRecord::current(), player);
    return backend.screenshotsOk() ? kReplayOk : 1;
#else
    (void)opts;
    (void)stop;
    return Fail(2, "cannot open a window: this build has no desktop backend (use --headless)");
#endif
}

}  // namespace app
