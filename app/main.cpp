// glyphery: picks a backend, registers the scenes and resources, runs the frame loop.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/AppOptions.h"
#include "app/ReplayRun.h"
#include "content/Content.h"
#include "content/kit/Palette.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "glue/ScoreService.h"
#if GLYPHERY_HAVE_CURL
#include "platform/curl/CurlClient.h"
#endif
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/SceneReport.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"
#include "prefs/VaultStore.h"
#if GLYPHERY_HAVE_DESKTOP
#include "platform/sdl/SdlBackend.h"
#endif

namespace {

// Set from a signal handler and read by both frame loops between steps, hence atomic.
std::atomic<bool> g_stop{false};

// Only raises the flag. The loop then ends by itself and main still reaches its saving steps,
// which the default action of these signals would skip.
void OnSignal(int) {
    g_stop = true;
}

// Prints the reason and hands back exit code 2, so callers can return it directly. Code 1 is kept
// for a run that went through but could not write a report or screenshot.
int Fail(const std::string& message) {
    std::fprintf(stderr, "glyphery: %s\n", message.c_str());
    return 2;
}

int RunHeadless(const app::AppOptions& opts, const std::vector<eng::TouchEvent>& touches) {
    eng::headless::HeadlessBackend backend(opts.screenWidth, opts.screenHeight);
    backend.AddTouchEvents(touches);
    eng::Engine engine(backend);
    if (!engine.Start(content::kFirstScene)) return Fail("the start-up scene is missing");
    int rc = 0;
    while (!g_stop && !engine.quitRequested()) {
        if (opts.frames && engine.frameCount() >= *opts.frames) break;
        backend.Step(engine);
        for (const auto& [frame, path] : opts.reports) {
            if (frame != engine.frameCount()) continue;
            std::string error;
            if (!eng::Files::WriteText(path, eng::headless::SceneReport(engine), &error)) {
                std::fprintf(stderr, "glyphery: cannot write report %s: %s\n", path.c_str(),
                             error.c_str());
                rc = 1;
            }
        }
    }
    return rc;
}

// Another copy holds the data folder: its window says so until it is closed (or --frames
// runs out), and nothing of the player's is read or written.
void ShowAlreadyRunning(const app::AppOptions& opts) {
#if GLYPHERY_HAVE_DESKTOP
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(opts.screenWidth, opts.screenHeight, &error)) return;
    backend.SetBackdrop(content::palette::kNightDeep);
    for (const auto& [frame, path] : opts.screenshots) backend.AddScreenshot(frame, path);
    eng::Engine engine(backend);
    if (!engine.Start(content::kAlreadyRunningScene)) return;
    while (!g_stop) {
        if (opts.frames && engine.frameCount() >= *opts.frames) break;
        if (!backend.Step(engine)) break;
    }
#else
    (void)opts;
#endif
}

int RunDesktop(const app::AppOptions& opts, const std::vector<eng::TouchEvent>& touches) {
#if GLYPHERY_HAVE_DESKTOP
    // The pictures and sounds are made once a build and read back on later starts.
    content::KeepMadeArtIn(eng::Files::CachePath());
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(opts.screenWidth, opts.screenHeight, &error))
        return Fail("cannot open a window: " + error + " (use --headless)");
    backend.SetBackdrop(content::palette::kNightDeep);
    if (!opts.touchesFile.empty()) backend.UseTouchScript(touches);
    for (const auto& [frame, path] : opts.screenshots) backend.AddScreenshot(frame, path);
    eng::Engine engine(backend);
    if (!engine.Start(content::kFirstScene)) return Fail("the start-up scene is missing");
    while (!g_stop) {
        if (opts.frames && engine.frameCount() >= *opts.frames) break;
        if (!backend.Step(engine)) break;
    }
    return backend.screenshotsOk() ? 0 : 1;
#else
    (void)opts;
    (void)touches;
    return Fail("cannot open a window: this build has no desktop backend (use --headless)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppOptions opts;
    std::string error;
    if (!app::ParseOptions(args, opts, &error)) return Fail(error);
    if (opts.help) {
        std::fputs(app::UsageText(), stdout);
        return 0;
    }
    if (opts.rulesVersion) {
        std::printf("%u\n", static_cast<unsigned>(GameRecord::kRulesVersion));
        return 0;
    }

    if (opts.printDataDir) {
        // As the run would decide it, but nothing is made or locked.
        const std::string& dir = opts.dataDir.empty() ? eng::Files::DataPath() : opts.dataDir;
        std::printf("%s\n", dir.c_str());
        return 0;
    }

    std::vector<eng::TouchEvent> touches;
    if (!opts.touchesFile.empty()) {
        auto text = eng::Files::ReadText(opts.touchesFile, &error);
        if (!text) return Fail("cannot read touch file " + opts.touchesFile + ": " + error);
        if (!eng::ParseTouchScript(*text, touches, &error))
            return Fail(opts.touchesFile + ": " + error);
    }
    if (!opts.dataDir.empty()) {
        if (!eng::Files::MakeDirectories(opts.dataDir, &error))
            return Fail("cannot use data folder " + opts.dataDir + ": " + error);
        eng::Files::SetDataPath(opts.dataDir);
    }

    // Without its word list no word ever scores, and without its font nothing is
    // written on the screen: no game worth starting.
    for (const auto& [file, what] : {std::pair{"dictionary.txt", "the word list"},
                                     std::pair{"fonts/DejaVuSans-Bold.ttf", "the font"}}) {
        if (!eng::Files::FindAsset(file).empty()) continue;
        std::string tried;
        for (const std::string& dir : eng::Files::AssetDirs())
            tried += (tried.empty() ? "" : ", ") + dir;
        return Fail(std::string("cannot find ") + what + " (" + file + ") in " + tried +
                    "; set GLYPHERY_ASSET_DIR to the folder that holds the game's data");
    }

    content::RegisterAll();
    // Two copies on one folder would each write their own saves over the other's. A
    // replay writes only to a scratch folder of its own, so it takes no lock.
    if (opts.replayFile.empty()) {
        switch (eng::Files::LockDataFolder(&error)) {
            case eng::Files::FolderLock::kHeld:
                break;
            case eng::Files::FolderLock::kFailed:
                return Fail("cannot use data folder " + eng::Files::DataPath() + ": " + error);
            case eng::Files::FolderLock::kBusy:
                std::fprintf(stderr,
                             "glyphery: another copy is already running with the data folder %s\n",
                             eng::Files::DataPath().c_str());
                if (!opts.headless) ShowAlreadyRunning(opts);
                return 3;
        }
    }
    if (!opts.startScene.empty()) {
        if (!eng::Scenes::Exists(opts.startScene))
            return Fail("no scene named \"" + opts.startScene + "\"");
        First::startScene = opts.startScene.c_str();
    }
    // --seed N makes the first game's seed N, so a touch script meets the same deals.
    std::random_device device;
    const std::uint64_t seed =
        opts.seed ? *opts.seed : (static_cast<std::uint64_t>(device()) << 32) ^ device();
    eng::Random::Seed(seed);
    GameRecord::SeedGames(seed);
    if (!opts.scoreUrl.empty()) ScoreService::SetBaseUrl(opts.scoreUrl);
    if (!opts.recordFile.empty()) GameRecord::SetRecordFile(opts.recordFile);

#if GLYPHERY_HAVE_CURL
    // Both backends talk to the score service through libcurl; it outlives the engine.
    eng::curl::CurlClient http;
#endif

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!opts.replayFile.empty()) {
        // The replay keeps its preferences in a scratch folder of its own and drops them.
        if (opts.headless && !opts.screenshots.empty())
            return Fail("--screenshot needs the window; it does not work with --headless");
        if (!opts.headless && !opts.reports.empty())
            return Fail("--report works with --headless only");
        return opts.headless ? app::RunReplay(opts, g_stop) : app::RunReplayInWindow(opts, g_stop);
    }
    if (opts.headless && !opts.screenshots.empty())
        return Fail("--screenshot needs the window; it does not work with --headless");
    if (!opts.headless && !opts.reports.empty()) return Fail("--report works with --headless only");
    const int rc = opts.headless ? RunHeadless(opts, touches) : RunDesktop(opts, touches);

    VaultStore::Shutdown();
    eng::Prefs::Save();
    return rc;
}
