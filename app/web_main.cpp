// glyphery in the browser: loads the saves from IndexedDB, then starts the engine on the
// page's frame clock. The page (app/web/index.html) holds the canvas and the messages.
#include <emscripten.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "content/Content.h"
#include "content/kit/Palette.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "glue/ScoreService.h"
#include "glyphery/build_config.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/recording.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/web/FetchClient.h"
#include "platform/web/WebBackend.h"
#include "prefs/VaultStore.h"

// The page's origin ("http://127.0.0.1:8000") into out; its length in bytes.
// clang-format off
EM_JS(int, glyphery_page_origin, (char* out, int size), {
    stringToUTF8(location.origin, out, size);
    return lengthBytesUTF8(location.origin);
});
// The page's own address without its query ("http://127.0.0.1:8000/"), for watching a
// game on it; its length in bytes.
EM_JS(int, glyphery_page_address, (char* out, int size), {
    const here = location.origin + location.pathname;
    stringToUTF8(here, out, size);
    return lengthBytesUTF8(here);
});
// The page's ?watch= value into out (empty when there is none); its length in bytes.
EM_JS(int, glyphery_watch_param, (char* out, int size), {
    const id = new URLSearchParams(location.search).get("watch");
    if (id === null) return 0;
    stringToUTF8(id, out, size);
    return Math.max(1, lengthBytesUTF8(id));
});
// Fetches a stored game's recording; calls back with the bytes and the status, or with
// status 0 when no reply came.
EM_JS(void, glyphery_watch_fetch, (const char* url), {
    fetch(UTF8ToString(url), {cache: "no-cache"}).then(async (reply) => {
        const bytes = new Uint8Array(reply.ok ? await reply.arrayBuffer() : new ArrayBuffer(0));
        const at = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, at);
        Module._glyphery_watch_loaded(at, bytes.length, reply.status);
        _free(at);
    }).catch((e) => {
        console.warn("watch: " + e);
        Module._glyphery_watch_loaded(0, 0, 0);
    });
});
// What the page's watch bar shows: the state ("loading", "playing", "paused", "over"),
// the time played and the whole game's in seconds, and, once over, the final score and
// the words found.
EM_JS(void, glyphery_watch_report, (const char* state, double at, double length, int score,
                                    int words), {
    const g = window.glyphery || (window.glyphery = {});
    const w = g.watch || (g.watch = {});
    w.state = UTF8ToString(state);
    w.at = at;
    w.length = length;
    w.score = score;
    w.words = words;
    if (window.glypheryWatchShow) window.glypheryWatchShow(w);
});
EM_JS(void, glyphery_watch_failed, (const char* text), {
    const g = window.glyphery || (window.glyphery = {});
    const w = g.watch || (g.watch = {});
    w.state = "failed";
    w.message = UTF8ToString(text);
    if (window.glypheryWatchFailed) window.glypheryWatchFailed(w.message);
    else console.warn(w.message);
});
// clang-format on

namespace {

// The data folder, kept in IndexedDB; the page's data file puts the assets in /assets.
constexpr char kDataDir[] = "/saves/glyphery";

eng::web::WebBackend* g_backend = nullptr;
eng::Engine* g_engine = nullptr;
// Another tab has the saves: this one never starts, or stops for good.
bool g_madeWay = false;

void Frame() {
    g_backend->Step(*g_engine);
}

// Watching a stored game (?watch=ID): its recording is fetched from the score service
// and played on a game scene of its own. Nothing the visitor does reaches the game, and
// nothing of the visitor's is read or written: the data folder is a fresh one in memory,
// never copied to IndexedDB, and a game played back posts nothing and enters no table.
struct Watching {
    std::string id;
    eng::RecordingPlayer player;
    bool started = false;  // the game scene is up and the recording plays
    double lengthSeconds = 0;
    bool failed = false;
    std::string failure;
};
Watching* g_watch = nullptr;

constexpr char kWatchDataDir[] = "/watching/glyphery";
constexpr char kGameScene[] = "GameScene";

// A row's id as the service gives it: decimal digits, no sign, at most 18 of them.
bool IsRowId(const std::string& id) {
    if (id.empty() || id.size() > 18 || id[0] == '0') return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

void FailWatching(const std::string& text);

// A continued game's recording: the game is taken up where it was saved.
bool ResumeWatched(const eng::RecordedFrame& marked) {
    if (GameRecord::ResumeHere(marked, &g_watch->failure)) return true;
    g_watch->failed = true;
    return false;
}

void WatchFrame() {
    Watching& w = *g_watch;
    if (!w.started && eng::Scenes::activeName() == kGameScene) w.started = true;
    g_backend->StepWatching(*g_engine, w.started ? &w.player : nullptr, &ResumeWatched);
    if (w.failed) {
        emscripten_cancel_main_loop();
        FailWatching("This game cannot be shown on: " + w.failure + ".");
        return;
    }
    const bool over = w.player.finished();
    const char* state = !w.started          ? "loading"
                        : over              ? "over"
                        : w.player.paused() ? "paused"
                                            : "playing";
    const GameRecord::Game& game = GameRecord::current();
    const double at = static_cast<double>(w.player.ticksPlayed()) / eng::Engine::kTicksPerSecond;
    // Once a frame is plenty for the bar; the page's own code draws it.
    glyphery_watch_report(state, at, w.lengthSeconds, game.over ? game.score : -1,
                          static_cast<int>(game.words.size()));
}

void FailWatching(const std::string& text) {
    glyphery_watch_failed(text.c_str());
}

void StartWatching(std::string id) {
    g_watch = new Watching{};
    g_watch->id = std::move(id);
    if (!IsRowId(g_watch->id)) {
        FailWatching("There is no stored game \"" + g_watch->id.substr(0, 40) +
                     "\" to watch: a game's id is a number from the world table.");
        return;
    }
    const std::string url = ScoreService::BaseUrl() + "/replays/" + g_watch->id;
    glyphery_watch_fetch(url.c_str());
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_watch_loaded(const std::uint8_t* data, int size,
                                                           int status) {
    if (!g_watch || g_engine) return;
    Watching& w = *g_watch;
    if (status == 0) {
        FailWatching(
            "The score service cannot be reached, so the game cannot be shown. "
            "Try again later.");
        return;
    }
    if (status == 404) {
        FailWatching("There is no stored game " + w.id +
                     " to watch: it may have been taken off the world table.");
        return;
    }
    if (status < 200 || status > 299) {
        FailWatching("The score service did not give the game (status " + std::to_string(status) +
                     "). Try again later.");
        return;
    }
    std::vector<std::uint8_t> file(data, data + size);
    std::string error;
    switch (w.player.Load(std::move(file), GameRecord::kRulesVersion, &error)) {
        case eng::RecordingPlayer::Verdict::kOk:
            break;
        case eng::RecordingPlayer::Verdict::kOtherRules:
            FailWatching("This game was played by another version of Glyphery (its " + error +
                         "), so this page cannot show it.");
            return;
        case eng::RecordingPlayer::Verdict::kTooLong:
        case eng::RecordingPlayer::Verdict::kUnreadable:
            FailWatching("The stored recording of game " + w.id + " cannot be played (" + error +
                         ").");
            return;
    }
    w.lengthSeconds = static_cast<double>(w.player.totalTicks()) / eng::Engine::kTicksPerSecond;

    g_backend = new eng::web::WebBackend("#canvas");
    if (!g_backend->Open(&error)) {
        FailWatching("Glyphery cannot start: " + error + ".");
        return;
    }
    g_backend->SetBackdrop(content::palette::kNightDeep);
    const eng::RecordedFrame& first = *w.player.next();
    g_backend->Watch(first);
    GameRecord::PlayBack(w.player.header());
    First::startScene = kGameScene;
    g_engine = new eng::Engine(*g_backend);
    if (!g_engine->Start(content::kFirstScene)) {
        FailWatching("Glyphery cannot start: the start-up scene is missing.");
        return;
    }
    emscripten_set_main_loop(&WatchFrame, 0, 0);
}

// The watch bar's buttons.
extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_watch_pause(int paused) {
    if (g_watch) g_watch->player.SetPaused(paused != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_watch_speed(double speed) {
    if (g_watch) g_watch->player.SetSpeed(speed);
}

namespace {

// Runs once the saves are in: the device id, the stores and the run count read them.
void Start() {
    if (g_madeWay) return;
    // Lives as long as the page: the main loop never returns.
    g_backend = new eng::web::WebBackend("#canvas");
    std::string error;
    if (!g_backend->Open(&error)) {
        eng::web::ShowMessage("Glyphery cannot start: " + error + ".");
        return;
    }
    g_backend->SetBackdrop(content::palette::kNightDeep);
    new eng::web::FetchClient();
    g_engine = new eng::Engine(*g_backend);
    if (!g_engine->Start(content::kFirstScene)) {
        eng::web::ShowMessage("Glyphery cannot start: the start-up scene is missing.");
        return;
    }
    emscripten_set_main_loop(&Frame, 0, 0);
}

}  // namespace

// Another tab of the page takes the saves over (app/web/index.html keeps one tab at a
// time with the Web Locks API). Asked to make way, the game saves what it holds and
// stops; its copy in IndexedDB is then synced, and the page lets the lock go once that
// is done. Overruled, it stops at once and writes nothing more.
extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_make_way(int save) {
    if (std::exchange(g_madeWay, true) || !g_engine) return;
    emscripten_cancel_main_loop();
    if (!save) return;
    eng::Application::NotifySuspending();
    VaultStore::Shutdown();
    eng::Prefs::Save();
    eng::web::SyncSaves();
}

int main() {
    ::setenv("GLYPHERY_ASSET_DIR", "/assets", 1);
    char watch[64];
    const int watchLength = glyphery_watch_param(watch, sizeof watch);
    const bool watching = watchLength > 0;
    std::string error;
    if (watching) {
        eng::Files::MakeDirectories(kWatchDataDir, &error);
        eng::Files::SetDataPath(kWatchDataDir);
    } else {
        eng::Files::SetDataPath(kDataDir);
    }
    content::RegisterAll();
    std::random_device device;
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    eng::Random::Seed(seed);
    GameRecord::SeedGames(seed);
    // One origin for the page and its scores, unless the build names another service.
    if (glyphery::build::kWebScoreBaseUrl[0]) {
        ScoreService::SetBaseUrl(glyphery::build::kWebScoreBaseUrl);
    } else {
        char origin[256];
        const int n = glyphery_page_origin(origin, sizeof origin);
        if (n > 0 && n < static_cast<int>(sizeof origin)) ScoreService::SetBaseUrl(origin);
    }
    {
        // The world table's rows are watched on this very page.
        char here[512];
        const int n = glyphery_page_address(here, sizeof here);
        if (n > 0 && n < static_cast<int>(sizeof here)) ScoreService::SetWatchPageUrl(here);
    }
    if (watching) {
        StartWatching(watchLength < static_cast<int>(sizeof watch) ? std::string(watch)
                                                                   : std::string(watch) + "...");
        return 0;
    }
    eng::web::MountSaves(kDataDir, &Start);
    return 0;
}
