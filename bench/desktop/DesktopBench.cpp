// Figures of the desktop game, each measured in a fresh process of this driver:
//   desktop_bench                 all of them, as a table (needs a display: run it under
//                                 xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 for Mesa's
//                                 software GL, or on a desktop)
//   desktop_bench --startup|--window|--game|--empty|--one-quad   one measurement, as "key
//                                 value" lines
// The runs share one cache folder of their own ($XDG_CACHE_HOME), as a player's starts
// share theirs: the first start makes the pictures and sounds, the later ones read them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/Dict.h"
#include "content/Content.h"
#include "content/kit/Sounds.h"
#include "glue/First.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/renderer.h"
#include "platform/sdl/SdlBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

// Time from a to b, so the earlier point goes first. The steady clock keeps changes of the system
// time out of the figures.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The kernel's high-water mark of resident memory, from a line such as "VmHWM:   204800 kB". The 6
// skips the label; strtol passes over the blanks and stops before the unit, giving 204800. Returns
// -1 if there is no such line.
long PeakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// User and system time summed over all threads of the process. For example 1 s and 500000 us of
// user time with 0 s and 250000 us of system time make 1.75.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Silences the console log only. What else reaches standard output is sorted out by Child, which
// keeps just the lines starting with BENCH.
void Quiet() {
    eng::LogConsole::SetSink([](eng::LogLevel, std::string_view) {});
}

// The process id in the name gives each child a folder of its own, so preferences saved by one run
// don't change the next. The caller removes it when done.
std::string DataDir() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("glyphery-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// From entering main to the first frame whose GUI pass drew the menu, less the frames
// the start-up scene spends waiting before it loads the menu. A frame counts as drawn
// when its swap hands it to the display: the pause after it that holds 60 frames a
// second shows nothing new (the yardstick, on a fixed step, has no such pause).
int Startup(Clock::time_point start) {
    Quiet();
    const std::string data = DataDir();
    eng::Files::SetDataPath(data);
    content::RegisterAll();
    content::KeepMadeArtIn(eng::Files::CachePath());
    eng::Random::Seed(1);
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(1024, 768, &error)) {
        std::fprintf(stderr, "desktop_bench: %s\n", error.c_str());
        return 2;
    }
    eng::Engine engine(backend);
    engine.Start(content::kFirstScene);
    const Clock::time_point opened = Clock::now();
    backend.Step(engine);
    const Clock::time_point firstFrame = backend.lastShown();
    Clock::time_point swapStart{}, menuDrawn{};
    bool swapped = false;
    for (int i = 0; i < 600; ++i) {
        const Clock::time_point before = Clock::now();
        backend.Step(engine);
        if (!swapped && engine.activeScene() != content::kFirstScene) {
            swapped = true;
            swapStart = before;
        }
        if (swapped && !eng::Gui::drawList().empty()) {
            menuDrawn = backend.lastShown();
            break;
        }
    }
    std::filesystem::remove_all(data);
    if (!swapped || menuDrawn == Clock::time_point{}) {
        std::fprintf(stderr, "desktop_bench: the menu never drew\n");
        return 1;
    }
    std::printf("BENCH window_open_s %.6f\n", Seconds(start, opened));
    std::printf("BENCH first_frame_s %.6f\n", Seconds(start, firstFrame));
    std::printf("BENCH menu_load_to_drawn_s %.6f\n", Seconds(swapStart, menuDrawn));
    std::printf("BENCH startup_s %.6f\n",
                Seconds(start, firstFrame) + Seconds(swapStart, menuDrawn));
    std::printf("BENCH waited_s %.6f\n", Seconds(firstFrame, swapStart));
    return 0;
}

// A game in progress, stepped flat out on fixed 1/60 s frames.
int Game() {
    Quiet();
    const std::string data = DataDir();
    eng::Files::SetDataPath(data);
    content::RegisterAll();
    content::KeepMadeArtIn(eng::Files::CachePath());
    First::startScene = "GameScene";
    eng::Random::Seed(3);
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(1024, 768, &error)) {
        std::fprintf(stderr, "desktop_bench: %s\n", error.c_str());
        return 2;
    }
    backend.UseTouchScript({});
    eng::Engine engine(backend);
    engine.Start(content::kFirstScene);
    for (int i = 0; i < 240; ++i) backend.Step(engine);  // the board is dealt and settled
    constexpr int kFrames = 900;
    double mainThread = 0;
    const double cpu0 = ProcessCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        backend.Step(engine);
        mainThread += backend.lastWorkSeconds();
    }
    const double wall = Seconds(t0, Clock::now());
    const double cpu = ProcessCpuSeconds() - cpu0;
    std::filesystem::remove_all(data);
    std::printf("BENCH scene %s\n", engine.activeScene().c_str());
    std::printf("BENCH frame_engine_and_draw_cpu_ms %.4f\n", mainThread / kFrames * 1000);
    std::printf("BENCH frame_process_cpu_ms %.4f\n", cpu / kFrames * 1000);
    std::printf("BENCH frame_wall_ms %.4f\n", wall / kFrames * 1000);
    std::printf("BENCH peak_kib %ld\n", PeakKiB());
    std::printf("BENCH texture_kib %zu\n", backend.renderer()->textureBytes() / 1024);
    std::printf("BENCH sound_kib %zu\n", content::SoundBytes() / 1024);
    std::printf("BENCH dictionary_kib %zu\n", Dict::HeldBytes() / 1024);
    std::printf("BENCH draw_calls %zu\n", backend.renderer()->drawCalls());
    return 0;
}

// The start-up yardstick: from entering main to an SDL window with its GL context that
// has drawn one empty frame.
int Window(Clock::time_point start) {
    Quiet();
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(1024, 768, &error)) {
        std::fprintf(stderr, "desktop_bench: %s\n", error.c_str());
        return 2;
    }
    backend.UseTouchScript({});
    eng::Engine engine(backend);
    backend.Step(engine);
    std::printf("BENCH window_s %.6f\n", Seconds(start, backend.lastShown()));
    return 0;
}

// The yardstick: an SDL window with a GL ES 3 context drawing nothing, or (oneQuad)
// the renderer drawing one small textured quad, which shows what the driver itself
// takes once it has compiled a shader and sampled a texture.
int Empty(bool oneQuad) {
    Quiet();
    eng::sdl::SdlBackend backend;
    std::string error;
    if (!backend.Open(1024, 768, &error)) {
        std::fprintf(stderr, "desktop_bench: %s\n", error.c_str());
        return 2;
    }
    backend.UseTouchScript({});
    eng::Engine engine(backend);
    if (oneQuad) {
        eng::GameObject* cam = engine.Create("Camera", nullptr);
        cam->AddComponent<eng::Camera>();
        eng::GameObject* o = engine.Create("Quad", nullptr);
        o->transform().localPosition = {0, 0, 10};
        auto texture = std::make_shared<eng::Texture>();
        texture->width = texture->height = 8;
        texture->rgba.assign(std::size_t{8} * 8 * 4, 200);
        o->AddComponent<eng::Quad>()->material = eng::MakeMaterial("one", texture);
    }
    for (int i = 0; i < 120; ++i) backend.Step(engine);
    std::printf("BENCH peak_kib %ld\n", PeakKiB());
    return 0;
}

// Runs this program again in one mode and collects its figures by name. A separate process is
// needed because peak memory belongs to a whole process and would carry over from one measurement
// to the next. The quotes keep a path with spaces in one piece. If the pipe can't be opened the
// map is empty.
std::map<std::string, std::string> Child(const char* self, const char* mode) {
    std::map<std::string, std::string> out;
    const std::string cmd = std::string("'") + self + "' " + mode;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    // The game logs to standard output too; only the driver's own lines count.
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char key[128], value[128];
        // The widths leave room for the closing zero in the 128-byte buffers. "BENCH startup_s
        // 0.450000" stores "0.450000" under "startup_s"; a line without both words is skipped.
        if (std::sscanf(line, "BENCH %127s %127s", key, value) == 2) out[key] = value;
    }
    // The output has been read to its end, so this only waits for the child. A non-zero exit code
    // is kept under "failed", beside any figures that were printed before it.
    const int rc = pclose(p);
    if (rc != 0) out["failed"] = std::to_string(WEXITSTATUS(rc));
    return out;
}

// Strips into a temporary copy, so the built program itself stays as it is. Gives -1 if the strip
// command fails.
long StrippedBytes() {
    const auto tmp =
        std::filesystem::temp_directory_path() / ("glyphery-stripped-" + std::to_string(getpid()));
    const std::string cmd = std::string("strip -o '") + tmp.string() + "' '" + GLYPHERY_EXE + "'";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::error_code ec;
    const auto size = std::filesystem::file_size(tmp, ec);
    std::filesystem::remove(tmp, ec);
    return ec ? -1 : static_cast<long>(size);
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--startup") return Startup(start);
    if (mode == "--window") return Window(start);
    if (mode == "--game") return Game();
    if (mode == "--empty") return Empty(false);
    if (mode == "--one-quad") return Empty(true);
    if (!mode.empty()) {
        std::fprintf(stderr,
                     "usage: desktop_bench [--startup|--window|--game|--empty|--one-quad]\n");
        return 2;
    }

    const char* self = "/proc/self/exe";
    std::string exe = std::filesystem::read_symlink(self).string();
    const auto cache = std::filesystem::temp_directory_path() /
                       ("glyphery-bench-cache-" + std::to_string(getpid()));
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    auto num = [](const std::map<std::string, std::string>& m, const char* k) {
        auto it = m.find(k);
        return it == m.end() ? -1.0 : std::strtod(it->second.c_str(), nullptr);
    };
    // The first start makes what the later ones read; the window and the starts take
    // turns, so a change in the machine's load falls on both alike.
    constexpr int kRuns = 15;
    const auto cold = Child(exe.c_str(), "--startup");
    std::vector<std::map<std::string, std::string>> starts, windows;
    for (int i = 0; i < kRuns; ++i) {
        windows.push_back(Child(exe.c_str(), "--window"));
        starts.push_back(Child(exe.c_str(), "--startup"));
    }
    auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto median = [&](const std::vector<std::map<std::string, std::string>>& runs, const char* k) {
        std::vector<double> v;
        v.reserve(runs.size());
        for (const auto& r : runs) v.push_back(num(r, k));
        return sorted(v)[v.size() / 2];
    };
    const char* driver =
        std::getenv("LIBGL_ALWAYS_SOFTWARE") ? "Mesa software (llvmpipe)" : "the default GL driver";
    std::printf("desktop figures, 1024x768 window, %s\n", driver);
    std::printf("  start-up to the first drawn menu frame (the 0.5 s wait aside):\n");
    auto show = [&](const char* what, const std::map<std::string, std::string>& s) {
        std::printf(
            "    %s %.1f ms  (window and GL context %.1f ms, first frame %.1f ms, menu load to "
            "drawn %.1f ms)\n",
            what, num(s, "startup_s") * 1000, num(s, "window_open_s") * 1000,
            num(s, "first_frame_s") * 1000, num(s, "menu_load_to_drawn_s") * 1000);
    };
    show("first start (makes the pictures and sounds):", cold);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        show("later start:", starts[i]);
        std::printf("      empty SDL window + GL context, one frame drawn: %.1f ms\n",
                    num(windows[i], "window_s") * 1000);
    }
    // The ratio of the medians is the verdict; the pairs' own ratios show how much the
    // machine moved under the runs.
    const double startMedian = median(starts, "startup_s"),
                 windowMedian = median(windows, "window_s");
    const double ratio = startMedian / windowMedian;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < starts.size(); ++i)
        ratios.push_back(num(starts[i], "startup_s") / num(windows[i], "window_s"));
    ratios = sorted(ratios);
    std::printf("  the pairs' ratios: median %.2f x, from %.2f to %.2f\n",
                ratios[ratios.size() / 2], ratios.front(), ratios.back());
    std::printf(
        "  start-up / empty window, medians of %d in turns: %.1f / %.1f ms = %.2f x (goal <= 1.5 "
        "x): %s\n",
        kRuns, startMedian * 1000, windowMedian * 1000, ratio, ratio <= 1.5 ? "met" : "not met");
    // The first game makes and keeps the game scene's pictures, as a player's first game
    // does; the figures are those of a later game, which reads them back.
    const auto firstGame = Child(exe.c_str(), "--game");
    const auto game = Child(exe.c_str(), "--game");
    const auto empty = Child(exe.c_str(), "--empty");
    const auto oneQuad = Child(exe.c_str(), "--one-quad");
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    std::printf("  game frame (%s), per drawn frame:\n",
                game.count("scene") ? game.at("scene").c_str() : "?");
    std::printf("    engine step and draw calls, main thread CPU: %.3f ms\n",
                num(game, "frame_engine_and_draw_cpu_ms"));
    std::printf("    whole process CPU (incl. the driver's threads): %.3f ms\n",
                num(game, "frame_process_cpu_ms"));
    std::printf("    draw calls: %.0f\n", num(game, "draw_calls"));
    std::printf("    wall time, flat out: %.3f ms\n", num(game, "frame_wall_ms"));
    const double gamePeak = num(game, "peak_kib"), emptyPeak = num(empty, "peak_kib");
    std::printf(
        "  peak memory (VmHWM): game %.1f MiB (the first, which makes its pictures: %.1f MiB), "
        "empty SDL window with GL %.1f MiB, difference %.1f MiB\n",
        gamePeak / 1024, num(firstGame, "peak_kib") / 1024, emptyPeak / 1024,
        (gamePeak - emptyPeak) / 1024);
    const double quadPeak = num(oneQuad, "peak_kib");
    const double above = (gamePeak - quadPeak) / 1024;
    std::printf(
        "    the same window drawing one textured quad %.1f MiB; the game is %.1f MiB above "
        "that (goal <= 10 MiB): %s\n",
        quadPeak / 1024, above, above <= 10 ? "met" : "not met");
    const double textures = num(game, "texture_kib") / 1024, sounds = num(game, "sound_kib") / 1024,
                 dictionary = num(game, "dictionary_kib") / 1024;
    std::printf(
        "    its shares: textures %.1f MiB, sounds %.1f MiB, dictionary %.1f MiB, the rest "
        "%.1f MiB\n",
        textures, sounds, dictionary, above - textures - sounds - dictionary);
    std::printf("  stripped binary: %.2f MiB (%ld bytes)\n",
                static_cast<double>(StrippedBytes()) / (1024 * 1024), StrippedBytes());
    bool failed = cold.count("failed") || firstGame.count("failed") || game.count("failed") ||
                  empty.count("failed") || oneQuad.count("failed");
    for (const auto& r : starts) failed = failed || r.count("failed");
    for (const auto& r : windows) failed = failed || r.count("failed");
    return failed ? 1 : 0;
}
