// glyphery: picks a backend, registers the scenes and resources, runs the frame loop.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "content/Content.h"
#include "glue/First.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"
#include "prefs/VaultStore.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Fail(const std::string& message) {
    std::fprintf(stderr, "glyphery: %s\n", message.c_str());
    return 2;
}

int RunHeadless(const app::AppOptions& opts, const std::vector<eng::headless::TouchEvent>& touches) {
    eng::headless::HeadlessBackend backend(opts.screenWidth, opts.screenHeight);
    backend.AddTouchEvents(touches);
    eng::Engine engine(backend);
    if (!engine.Start(content::kFirstScene)) return Fail("the start-up scene is missing");
    while (!g_stop && !engine.quitRequested()) {
        if (opts.frames && engine.frameCount() >= *opts.frames) break;
        backend.Step(engine);
    }
    return 0;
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

    std::vector<eng::headless::TouchEvent> touches;
    if (!opts.touchesFile.empty()) {
        auto text = eng::Files::ReadText(opts.touchesFile, &error);
        if (!text) return Fail("cannot read touch file " + opts.touchesFile + ": " + error);
        if (!eng::headless::ParseTouchScript(*text, touches, &error))
            return Fail(opts.touchesFile + ": " + error);
    }
    if (!opts.dataDir.empty()) {
        if (!eng::Files::MakeDirectories(opts.dataDir, &error))
            return Fail("cannot use data folder " + opts.dataDir + ": " + error);
        eng::Files::SetDataPath(opts.dataDir);
    }

    content::RegisterAll();
    if (!opts.startScene.empty()) {
        if (!eng::Scenes::Exists(opts.startScene))
            return Fail("no scene named \"" + opts.startScene + "\"");
        First::startScene = opts.startScene.c_str();
    }
    eng::Random::Seed(opts.seed ? *opts.seed : std::random_device{}());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!opts.headless)
        eng::LogConsole::Warning("this build has no desktop backend yet; running headless");
    const int rc = RunHeadless(opts, touches);

    VaultStore::Shutdown();
    eng::Prefs::Save();
    return rc;
}
