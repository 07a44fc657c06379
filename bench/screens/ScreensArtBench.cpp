// Painting the pictures of the options, instructions and more-games screens and the
// banner. They are painted when their screen first opens, so together a screen's
// pictures should stay under a few frames' worth (goal: all six instruction pages
// under 250 ms, any other screen's under 100 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/kit/Art.h"

namespace {

void Paint(benchmark::State& state, const std::vector<std::string>& names) {
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(content::PaintPicture(n));
}

void InstructionPages(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 1; i <= 6; ++i) names.push_back("instructions-" + std::to_string(i));
    Paint(state, names);
}
BENCHMARK(InstructionPages)->Unit(benchmark::kMillisecond);

void OptionsPictures(benchmark::State& state) {
    Paint(state, {"options-panel", "slider-track", "slider-thumb-music", "slider-thumb-sound",
                  "button-more", "button-more-pressed"});
}
BENCHMARK(OptionsPictures)->Unit(benchmark::kMillisecond);

void MoreGamesPictures(benchmark::State& state) {
    Paint(state, {"advert-heading", "advert-1", "advert-2", "advert-3", "advert-4"});
}
BENCHMARK(MoreGamesPictures)->Unit(benchmark::kMillisecond);

void Banner(benchmark::State& state) {
    Paint(state, {"banner"});
}
BENCHMARK(Banner)->Unit(benchmark::kMillisecond);

}  // namespace
