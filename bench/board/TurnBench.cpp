// Scoring a crowded turn and one frame of board work during play, with the full
// dictionary loaded and the real game scene on the headless backend.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "board/Board.h"
#include "board/Dict.h"
#include "content/Content.h"
#include "glue/First.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/log.h"
#include "platform/object.h"

namespace {

// A game in its placing state, started through the real start-up.
struct Game {
    eng::headless::HeadlessBackend backend{1024, 768};
    std::unique_ptr<eng::Engine> engine;
    Board* board = nullptr;

    Game() {
        eng::StdOut::SetSink([](std::string_view) {});
        eng::LogConsole::SetSink([](eng::LogLevel, std::string_view) {});
        eng::Files::SetDataPath("/tmp/glyphery-bench");
        content::RegisterAll();
        First::startScene = "GameScene";
        engine = std::make_unique<eng::Engine>(backend);
        engine->Start(content::kFirstScene);
        for (int i = 0; i < 600 && !(board && board->state == Board::State::PLAYERPLACE); ++i) {
            backend.Step(*engine);
            if (!board)
                if (eng::GameObject* o = eng::Find("Board")) board = o->GetComponent<Board>();
        }
        backend.Step(*engine);  // the fuse shows its time from the frame after its reset
    }
    ~Game() {
        engine.reset();
        eng::StdOut::SetSink({});
        eng::LogConsole::SetSink({});
    }
};

// One game for the whole run: the start-up object is a singleton of the process.
Game& TheGame() {
    static Game game;
    return game;
}

// Lays out a turn: PLANETS locked on row 2, seven dealt letters making SAP, SEA and THE
// down through it, and one more letter beside them.
void LayCrowdedTurn(Board& b) {
    b.Clear();
    const std::string locked = "PLANETS";
    for (int i = 0; i < 7; ++i) {
        Board::LetterStruct* c = b.CellAt(4 + i, 2);
        c->Ch = locked[static_cast<std::size_t>(i)];
        c->Locked = true;
    }
    b.NewWord = "SATHSEI";
    struct Drop {
        int x, y;
    };
    static constexpr Drop kDrops[7] = {{4, 4}, {4, 3}, {8, 4}, {8, 3}, {6, 4}, {6, 3}, {7, 3}};
    for (int i = 0; i < 7; ++i) {
        Board::LetterStruct& rec = *b.PlacedLetters[static_cast<std::size_t>(i)];
        rec.Ch = b.NewWord[static_cast<std::size_t>(i)];
        rec.Locked = false;
        rec.X = kDrops[i].x;
        rec.Y = kDrops[i].y;
        Board::LetterStruct* c = b.CellAt(kDrops[i].x, kDrops[i].y);
        c->Ch = rec.Ch;
        c->Locked = false;
    }
}

void BM_WinAnalysisCrowdedTurn(benchmark::State& state) {
    Board& b = *TheGame().board;
    int words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LayCrowdedTurn(b);
        state.ResumeTiming();
        b.WinAnalysis();
        words = b.PlacedWordCount;
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_WinAnalysisCrowdedTurn)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameDuringPlay(benchmark::State& state) {
    Board& b = *TheGame().board;
    for (auto _ : state) {
        b.OnFrame();
        if (b.state != Board::State::PLAYERPLACE) state.SkipWithError("left the placing state");
    }
}
BENCHMARK(BM_BoardFrameDuringPlay)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameDuringPlay(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state) game.backend.Step(*game.engine);
}
BENCHMARK(BM_EngineFrameDuringPlay)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
