#include "tests/harness/Harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "board/Statics.h"
#include "content/Content.h"
#include "glue/GameRecord.h"
#include "glue/ScoreService.h"
#include "glue/Statics.h"
#include "highscores/Statics.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/statics.h"
#include "prefs/VaultStore.h"
#include "tests/harness/ScoreServiceFixture.h"

namespace harness {
namespace {

std::string MakeTempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto dir = base / ("glyphery-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        // True only when this call made the folder, so a name already taken leads to another draw.
        if (std::filesystem::create_directory(dir, ec)) return dir.string();
    }
}

}  // namespace

Harness::Harness(int width, int height) : dataDir_(MakeTempDir()), backend_(width, height) {
    ::setenv("GLYPHERY_DEVICE_ID", "harness-device", 1);
    eng::StdOut::SetSink([this](std::string_view line) { out_.emplace_back(line); });
    eng::LogConsole::SetSink(
        [this](eng::LogLevel, std::string_view m) { console_.emplace_back(m); });
    ResetSharedState();
    content::RegisterAll();
    engine_ = std::make_unique<eng::Engine>(backend_);
}

Harness::~Harness() {
    Shutdown();
    // The sinks capture this, so they must go before the members do. Shutdown runs first so that
    // lines written during teardown still have a place to land.
    eng::StdOut::SetSink({});
    eng::LogConsole::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

// Every floor's statics back to a new process's, each by the code that holds them, then
// this harness's own choices: its data folder, seed 1 for the dealing and the games.
void Harness::ResetSharedState() {
    eng::Files::SetDataPath(dataDir_);
    eng::ResetStatics();
    eng::Prefs::Reload();
    VaultStore::ResetForTesting();
    ResetHighScoresStatics();
    eng::Random::Seed(1);
    // Emptying the word list logs its check; that line belongs to no run, so it is
    // dropped, and the glue's reset after it starts the run's numbering at 0.
    const std::size_t lines = out_.size();
    ResetBoardStatics();
    out_.resize(lines);
    ResetGlueStatics();
    GameRecord::SeedGames(1);
}

// The engine goes first, so values its objects store while being destroyed are still saved.
void Harness::Shutdown() {
    engine_.reset();
    VaultStore::Shutdown();
    eng::Prefs::Save();
}

void Harness::Restart() {
    Shutdown();
    // A run's address stays across Restart, as a command line's would.
    std::string url = ScoreService::BaseUrl();
    ResetSharedState();
    ScoreService::SetBaseUrl(std::move(url));
    engine_ = std::make_unique<eng::Engine>(backend_);
}

#if GLYPHERY_HAVE_CURL
eng::curl::CurlClient& Harness::UseRealHttp() {
    if (!realHttp_) realHttp_ = std::make_unique<eng::curl::CurlClient>(false);
    eng::Http::SetClient(realHttp_.get());
    return *realHttp_;
}
#endif

void Harness::UseScriptedHttp() {
    eng::Http::SetClient(&http_);
}

bool Harness::UseScoreService() {
    const std::string url = ScoreServiceUrl();
    if (url.empty()) return false;
#if GLYPHERY_HAVE_CURL
    UseScoreService(url);
    return true;
#else
    return false;  // no real HTTP client in this build
#endif
}

#if GLYPHERY_HAVE_CURL
void Harness::UseScoreService(const std::string& baseUrl) {
    UseRealHttp();
    ScoreService::SetBaseUrl(baseUrl);
}
#endif

void Harness::Start() {
    StartScene(content::kFirstScene);
}

void Harness::StartScene(std::string_view scene) {
    engine_->Start(scene);
}

void Harness::Step(int frames) {
    for (int i = 0; i < frames; ++i) backend_.Step(*engine_);
}

void Harness::StepSeconds(double seconds) {
    // Rounds up: 0.51 s is 30.6 frames, so 31 run. Subtracting 1e-9 avoids an extra frame when
    // floating-point error lifts a whole product slightly.
    const auto frames = static_cast<int>(std::ceil(seconds * 60.0 - 1e-9));
    Step(frames);
}

void Harness::Down(int p, float x, float y) {
    backend_.QueueTouch(p, eng::TouchPhase::Began, {x, y});
}
void Harness::Move(int p, float x, float y) {
    backend_.QueueTouch(p, eng::TouchPhase::Moved, {x, y});
}
void Harness::Up(int p, float x, float y) {
    backend_.QueueTouch(p, eng::TouchPhase::Ended, {x, y});
}
void Harness::Cancel(int p, float x, float y) {
    backend_.QueueTouch(p, eng::TouchPhase::Cancelled, {x, y});
}

void Harness::Tap(float x, float y) {
    Down(0, x, y);
    Step();
    Up(0, x, y);
    Step();
}

std::vector<std::string> Harness::messages() const {
    std::vector<std::string> result;
    for (const std::string& line : out_) {
        // "KPLX <n> <message>"
        const auto second = line.find(' ', 5);
        // The search starts just past "KPLX ", so it finds the space after the number: "KPLX 12
        // Hello world" gives "Hello world". A line without that space is kept whole.
        result.push_back(second == std::string::npos ? line : line.substr(second + 1));
    }
    return result;
}

bool Harness::HasMessage(std::string_view message) const {
    return CountMessage(message) > 0;
}

// Compares whole messages, not parts of them, and covers everything since the last ClearLogs.
int Harness::CountMessage(std::string_view message) const {
    int n = 0;
    for (const std::string& m : messages())
        if (m == message) ++n;
    return n;
}

}  // namespace harness
