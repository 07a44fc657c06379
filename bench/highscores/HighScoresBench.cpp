// How long opening the high-score screen takes on the headless backend: the scene's
// build, the start sequence (the sealed store keyed, read and saved; both tables read
// from the preference store; the keyboard placed) and the rows cloned and filled. The
// goal is well under 5 ms, so the screen opens inside the frame that loads it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/Content.h"
#include "glue/First.h"
#include "highscores/HighScoresView.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/ScriptedHttp.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "prefs/VaultStore.h"

namespace {

struct Quiet {
    Quiet() {
        eng::StdOut::SetSink([](std::string_view) {});
        eng::LogConsole::SetSink([](eng::LogLevel, std::string_view) {});
    }
    ~Quiet() {
        eng::StdOut::SetSink({});
        eng::LogConsole::SetSink({});
    }
};

std::string FreshDataDir() {
    auto dir = std::filesystem::temp_directory_path() / "glyphery-highscores-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A headless run with the high-score screen open, over a fresh data folder, its fetch
// never answered.
struct OpenRun {
    OpenRun() {
        ::setenv("GLYPHERY_DEVICE_ID", "bench-device", 1);
        eng::Files::SetDataPath(FreshDataDir());
        eng::Prefs::Reload();
        VaultStore::ResetForTesting();
        content::RegisterAll();
        http.SetFallback(eng::headless::ScriptedReply::Never());
        engine.Start("HighScoresScene");
        backend.Step(engine);
    }
    HighScoresView* view() const {
        eng::GameObject* root = eng::Find("HighScoresSceneRoot");
        return root ? root->GetComponent<HighScoresView>() : nullptr;
    }

    const Quiet quiet;
    eng::headless::ScriptedHttp http;
    eng::headless::HeadlessBackend backend{1024, 768};
    eng::Engine engine{backend};
};

// The screen opened again and again: each iteration loads it (the old one is destroyed)
// and runs its first frame, in which the start sequence runs.
void OpenScreen(benchmark::State& state, bool withKeyboard) {
    OpenRun run;
    for (auto _ : state) {
        if (withKeyboard) {
            state.PauseTiming();
            First::SetKey();
            VaultStore::SetInt("CurrentScore", 1234);
            VaultStore::Save();
            state.ResumeTiming();
        }
        eng::Scenes::Load("HighScoresScene");
        run.backend.Step(run.engine);  // the swap at the end of this frame
        run.backend.Step(run.engine);  // the first frame: the start sequence
        benchmark::DoNotOptimize(run.view());
    }
    if (!run.view() || run.view()->RowItems.size() != 10)
        state.SkipWithError("the screen did not open");
}

void BM_OpenFromTheMenu(benchmark::State& state) {
    OpenScreen(state, false);
}
void BM_OpenWithANewScore(benchmark::State& state) {
    OpenScreen(state, true);
}

// The part that grows with the tables: 400 values read and ten rows redrawn.
void BM_LoadTablesAndRedraw(benchmark::State& state) {
    OpenRun run;
    HighScoresView* view = run.view();
    for (auto _ : state) view->LoadLocalScores();
}

}  // namespace

BENCHMARK(BM_OpenFromTheMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithANewScore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTablesAndRedraw)->Unit(benchmark::kMicrosecond);
