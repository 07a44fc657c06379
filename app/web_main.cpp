// glyphery in the browser: loads the saves from IndexedDB, then starts the engine on the
// page's frame clock. The page (app/web/index.html) holds the canvas and the messages.
#include <emscripten.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "content/Content.h"
#include "content/kit/Palette.h"
#include "glue/GameRecord.h"
#include "glue/ScoreService.h"
#include "glyphery/build_config.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/web/FetchClient.h"
#include "platform/web/WebBackend.h"
#include "prefs/VaultStore.h"

// The page's origin ("http://127.0.0.1:8000") into out; its length in bytes.
// clang-format off
EM_JS(int, glyphery_page_origin, (char* out, int size), {
    stringToUTF8(location.origin, out, size);
    return lengthBytesUTF8(location.origin);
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
    VaultStore::Shutdown();
    eng::Prefs::Save();
    eng::web::SyncSaves();
}

int main() {
    ::setenv("GLYPHERY_ASSET_DIR", "/assets", 1);
    eng::Files::SetDataPath(kDataDir);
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
    eng::web::MountSaves(kDataDir, &Start);
    return 0;
}
