// Drawn frames on the desktop with and without a score fetch in flight: the real SDL
// backend and GL renderer, the real libcurl client, and a loopback server that answers
// each fetch after 2 s. Phases without and with a transfer alternate, so drift of the
// machine falls on both alike. On the high-score screen the fetch is the screen's own
// (its reply read into the global table, the rows redrawn, the tables stored); on any
// other scene a bare request.
//
//   http_frame_bench [--scene NAME] [--rounds N]   (needs a display: run it under
//                                                   xvfb-run with LIBGL_ALWAYS_SOFTWARE=1)
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "glue/First.h"
#include "glue/ScoreService.h"
#include "highscores/HighScoresView.h"
#include "platform/curl/CurlClient.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/SdlBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times each Poll of the real client; the rest goes straight through.
class TimedClient final : public eng::HttpClient {
  public:
    TimedClient() { eng::Http::SetClient(this); }
    void Start(eng::detail::HttpTransfer& t) override { curl_.Start(t); }
    void Drop(eng::detail::HttpTransfer& t) noexcept override { curl_.Drop(t); }
    void Poll() override {
        const auto t0 = Clock::now();
        curl_.Poll();
        lastPollMs = Ms(Clock::now() - t0);
    }
    double lastPollMs = 0;

  private:
    eng::curl::CurlClient curl_{false};
};

struct Stats {
    std::size_t frames = 0;
    double mean = 0, p50 = 0, p99 = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.frames = v.size();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

void Print(const char* what, const Stats& s) {
    std::printf("  %-34s %6zu frames  mean %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f ms\n", what,
                s.frames, s.mean, s.p50, s.p99, s.max);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "GameScene";
    int rounds = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--scene")
            scene = argv[i + 1];
        else if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    httplib::Server slow;
    slow.Post("/game_images/Glyphery/PHP/getHighscore.php", [](const httplib::Request&,
                                                               httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::string list;
        for (int i = 0; i < 100; ++i)
            list += "Player" + std::to_string(i) + "\t" + std::to_string(100000 - i) + "\n";
        res.set_content(list, "text/plain");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread server([&] { slow.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string url = base + "/game_images/Glyphery/PHP/getHighscore.php";
    ScoreService::SetBaseUrl(base);

    // Sound plays no part here; no sound card is needed either.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::LogConsole::SetSink([](eng::LogLevel, std::string_view) {});
    eng::StdOut::SetSink([](std::string_view) {});
    const auto data =
        std::filesystem::temp_directory_path() / ("glyphery-http-bench-" + std::to_string(port));
    std::filesystem::create_directories(data);
    eng::Files::SetDataPath(data.string());
    content::RegisterAll();
    First::startScene = scene.c_str();
    eng::Random::Seed(3);

    int rc = 0;
    {
        TimedClient client;
        eng::sdl::SdlBackend backend;
        std::string error;
        if (!backend.Open(1024, 768, &error)) {
            std::fprintf(stderr, "http_frame_bench: %s\n", error.c_str());
            rc = 2;
        } else {
            backend.UseTouchScript({});  // flat out, fixed 1/60 s steps
            eng::Engine engine(backend);
            engine.Start(content::kFirstScene);
            for (int i = 0; i < 240; ++i) backend.Step(engine);
            HighScoresView* view = nullptr;
            if (eng::GameObject* root = eng::Find("HighScoresSceneRoot"))
                view = root->GetComponent<HighScoresView>();
            // The screen's fetch when it opened must be over before the first phase.
            while (view && view->ServerFound == HighScores::Server::NONE) backend.Step(engine);

            // Wall time of each drawn frame, and the main thread's CPU time in it (input,
            // the HTTP poll, the engine's frame and the draw calls), which other work on
            // the machine disturbs far less.
            std::vector<double> idle, busy, idleCpu, busyCpu, polls;
            int fetches = 0, replies = 0;
            constexpr auto kPhase = std::chrono::milliseconds(2500);
            for (int r = 0; r < rounds; ++r) {
                auto end = Clock::now() + kPhase;
                while (Clock::now() < end) {
                    const auto t0 = Clock::now();
                    backend.Step(engine);
                    idle.push_back(Ms(Clock::now() - t0));
                    idleCpu.push_back(backend.lastWorkSeconds() * 1000);
                }
                // The fetch is sent at the start of the phase and its reply comes 2 s
                // later, inside the phase: connect, send, wait and read all count.
                eng::HttpRequest req;
                if (view)
                    view->StartRoutine(view->GetScoreFromServer());
                else
                    req = eng::Http::PostForm(url, eng::Http::Form({{"limit", "100"}}));
                ++fetches;
                end = Clock::now() + kPhase;
                while (Clock::now() < end) {
                    const auto t0 = Clock::now();
                    backend.Step(engine);
                    busy.push_back(Ms(Clock::now() - t0));
                    busyCpu.push_back(backend.lastWorkSeconds() * 1000);
                    polls.push_back(client.lastPollMs);
                }
                if (view ? view->ServerScoreString.size() > 1000 &&
                               view->GScores[99].UserName == "Player99"
                         : req.done() && req.status() == 200 && req.text().size() > 1000)
                    ++replies;
            }
            const Stats a = Summarise(idle), b = Summarise(busy), p = Summarise(polls);
            const Stats ac = Summarise(idleCpu), bc = Summarise(busyCpu);
            const char* driver =
                std::getenv("LIBGL_ALWAYS_SOFTWARE") ? "Mesa software GL" : "the default GL driver";
            std::printf("drawn frames of %s, 1024x768, %s, %d rounds of 2.5 s each way\n",
                        engine.activeScene().c_str(), driver, rounds);
            auto diff = [](const Stats& x, const Stats& y) {
                std::printf(
                    "  difference with the fetch: mean %+.3f  p50 %+.3f  p99 %+.3f  max %+.3f "
                    "ms\n",
                    y.mean - x.mean, y.p50 - x.p50, y.p99 - x.p99, y.max - x.max);
            };
            std::printf(" wall time per drawn frame, flat out:\n");
            Print("no transfer", a);
            Print("a fetch in flight (reply after 2 s)", b);
            diff(a, b);
            std::printf(" main thread CPU time per drawn frame:\n");
            Print("no transfer", ac);
            Print("a fetch in flight (reply after 2 s)", bc);
            diff(ac, bc);
            Print("of which in the HTTP poll", p);
            std::printf("  fetches %d, whole replies %d\n", fetches, replies);
            // The goal: no drawn frame longer by more than 1 ms while a fetch is in flight,
            // read on the main thread's CPU time, which the machine's other work disturbs
            // least.
            const double worst = bc.max - ac.max;
            std::printf("  goal (longest frame at most 1 ms longer with the fetch): %+.3f ms, %s\n",
                        worst, worst <= 1.0 ? "met" : "NOT met");
            if (replies != fetches) rc = 1;
        }
    }
    slow.stop();
    server.join();
    std::filesystem::remove_all(data);
    return rc;
}
