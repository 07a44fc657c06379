#include "app/AppOptions.h"

#include <charconv>

namespace app {
namespace {

template <class T>
bool ParseInt(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

const char* UsageText() {
    return "usage: glyphery [options]\n"
           "  --headless           run without a window on the deterministic backend\n"
           "  --screen WxH         window (or --headless screen) size in pixels\n"
           "                       (default 1024x768)\n"
           "  --frames N           stop after N frames\n"
           "  --seed N             seed of the random source\n"
           "  --data-dir DIR       folder for the preferences (default ~/.local/share/glyphery)\n"
           "  --touches FILE       touch script replacing the live pointer: lines of\n"
           "                       \"frame pointer phase x y\" (phase: began, moved,\n"
           "                       stationary, ended, cancelled; pixels, y up); in the\n"
           "                       window every frame then lasts exactly 1/60 s\n"
           "  --screenshot N:PNG   after drawing frame N, write the window to PNG\n"
           "                       (repeatable; not with --headless)\n"
           "  --report N:FILE      after frame N, write what the player sees (faces,\n"
           "                       labels, positions) to FILE (repeatable; --headless)\n"
           "  --start-scene NAME   load NAME after start-up instead of the menu\n"
           "  --help               show this text\n";
}

bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--screen") {
            if (!value(v) || !ParseSize(v, out.screenWidth, out.screenHeight))
                return fail("--screen needs WIDTHxHEIGHT, for example 1024x768");
        } else if (a == "--frames") {
            std::int64_t n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0)
                return fail("--frames needs a whole number of frames");
            out.frames = n;
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseInt(v, n)) return fail("--seed needs a whole number");
            out.seed = n;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            out.dataDir = v;
        } else if (a == "--touches") {
            if (!value(v) || v.empty()) return fail("--touches needs a file");
            out.touchesFile = v;
        } else if (a == "--screenshot") {
            std::int64_t n = 0;
            if (!value(v)) return fail("--screenshot needs FRAME:PATH, for example 100:menu.png");
            const auto sep = v.find(':');
            if (sep == std::string::npos || !ParseInt(v.substr(0, sep), n) || n < 1 ||
                sep + 1 >= v.size())
                return fail("--screenshot needs FRAME:PATH, for example 100:menu.png");
            out.screenshots.emplace_back(n, v.substr(sep + 1));
        } else if (a == "--report") {
            std::int64_t n = 0;
            const char* why = "--report needs FRAME:FILE, for example 300:game.txt";
            if (!value(v)) return fail(why);
            const auto sep = v.find(':');
            if (sep == std::string::npos || !ParseInt(v.substr(0, sep), n) || n < 1 ||
                sep + 1 >= v.size())
                return fail(why);
            out.reports.emplace_back(n, v.substr(sep + 1));
        } else if (a == "--start-scene") {
            if (!value(v) || v.empty()) return fail("--start-scene needs a scene name");
            out.startScene = v;
        } else {
            return fail("unknown option \"" + a + "\" (see --help)");
        }
    }
    return true;
}

}  // namespace app
