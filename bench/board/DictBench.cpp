// The dictionary's costs: loading the shipped list (goal: under 30 ms), reading its file,
// looking a word up, and dealing a turn's word.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/Dict.h"
#include "board/DictionaryAsset.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

const std::string& AssetText() {
    static const std::string text = [] {
        auto t = LoadDictionaryText();
        if (!t) {
            std::fprintf(stderr, "board_bench: assets/dictionary.txt not found\n");
            std::exit(1);
        }
        return *t;
    }();
    return text;
}

// The load's log line would otherwise go to standard output once per iteration.
void QuietLog() {
    eng::StdOut::SetSink([](std::string_view) {});
}

void LoadedOnce() {
    static const bool loaded = [] {
        QuietLog();
        Dict::LoadText(AssetText());
        return true;
    }();
    (void)loaded;
}

void BM_DictLoad(benchmark::State& state) {
    QuietLog();
    const std::string& text = AssetText();
    // The game hands its dictionary the shared asset, so the load copies no text.
    const TextAsset asset(text);
    for (auto _ : state) {
        Dict::LoadText(asset);
        benchmark::DoNotOptimize(Dict::Entries);
    }
    state.counters["lines"] = Dict::Entries;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DictLoad)->Unit(benchmark::kMillisecond);

// Reading the file, which the game does once per process.
void BM_DictFileRead(benchmark::State& state) {
    const auto dirs = DictionaryAssetDirs();
    for (auto _ : state) {
        auto text = ReadDictionaryText(dirs);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DictFileRead)->Unit(benchmark::kMillisecond);

void BM_FindWordHit(benchmark::State& state) {
    LoadedOnce();
    const std::string words[] = {"CAT", "ZYMURGY", "QUIZZED", "ABSTRACTIONS", "A"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dict::FindWord(words[i++ % std::size(words)]));
    }
}
BENCHMARK(BM_FindWordHit);

void BM_FindWordMiss(benchmark::State& state) {
    LoadedOnce();
    const std::string words[] = {"QXZ", "CATX", "cat", "ZYMURGYS", "ABSTRACTIONSS"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dict::FindWord(words[i++ % std::size(words)]));
    }
}
BENCHMARK(BM_FindWordMiss);

void BM_FindAndMarkWord_3_7(benchmark::State& state) {
    LoadedOnce();
    eng::Random::Seed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dict::FindAndMarkWord(3, 7));
    }
}
BENCHMARK(BM_FindAndMarkWord_3_7);

}  // namespace
