#include "app/AppOptions.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace app {
namespace {

// The whole string must be the number: from_chars stops at the first character it can't use, so
// "12x" leaves p short of the end and fails. It takes no leading space or plus sign, no minus for
// an unsigned T, and reports a value too big for T through ec. After a failure out may already
// hold the part that was read.
template <class T>
bool ParseInt(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first lower-case x, so "1024x768" gives 1024 and 768, while "1024x768x2" fails on
// the rest "768x2". Both sides must lie in 1 to 16384.
bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

// Takes the digits without their colon. "8080" passes; "0", "65536", "80a" and the empty string
// don't.
bool IsPort(std::string_view s) {
    int port = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), port);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && port > 0 && port <= 65535;
}

}  // namespace

bool IsServiceUrl(const std::string& url) {
    std::string_view rest(url);
    auto scheme = [&](std::string_view name) {
        if (rest.size() < name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(rest[i])) != name[i]) return false;
        rest.remove_prefix(name.size());
        return true;
    };
    if (!scheme("http://") && !scheme("https://")) return false;
    for (const char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        // A query or fragment would swallow a path appended later. The comparison uses the
        // unsigned value because a signed char would put bytes from 0x80 up below the space and
        // refuse them.
        if (c <= ' ' || c == 0x7f || ch == '?' || ch == '#' || ch == '\\') return false;
    }
    std::string_view authority = rest.substr(0, rest.find('/'));
    // The last @ ends the user part, so one that holds an @ itself is still dropped whole.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // A bracketed IPv6 host has colons of its own, so the port can only be looked for after the
    // closing bracket. "[]" is refused here, as is anything but a colon behind the bracket.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
        if (!port.empty() && port.front() != ':') return false;
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    if (host.empty()) return false;
    // The port still carries its colon here, so "host:" reaches IsPort as an empty string and
    // fails, while "host" alone passes.
    return port.empty() || IsPort(port.substr(1));
}

const char* UsageText() {
    return "usage: glyphery [options]\n"
           "  --headless           run without a window on the deterministic backend\n"
           "  --screen WxH         window (or --headless screen) size in pixels\n"
           "                       (default 1024x768)\n"
           "  --frames N           stop after N frames\n"
           "  --seed N             seed of the random source\n"
           "  --data-dir DIR       folder for the preferences (default ~/.local/share/glyphery)\n"
           "  --print-data-dir     print the folder the preferences go to, and stop\n"
           "  --touches FILE       touch script replacing the live pointer and keys: lines\n"
           "                       of \"frame pointer phase x y\" (phase: began, moved,\n"
           "                       stationary, ended, cancelled; pixels, y up) and\n"
           "                       \"frame key NAME\" (escape, space, enter, backspace,\n"
           "                       tab, up, down, left, right, pageup, pagedown),\n"
           "                       \"frame wheel N\" (notches, + away from the player)\n"
           "                       and \"frame type TEXT\"; in the window every frame\n"
           "                       then lasts exactly 1/60 s\n"
           "  --replay FILE        play a game's recording back (FILE - reads standard\n"
           "                       input) and print its final score, the words found\n"
           "                       and the final grid; frames of --report (headless)\n"
           "                       and --screenshot (the window, which plays it at its\n"
           "                       own pace) count from the game's first frame\n"
           "  --record FILE        write each finished game's recording to FILE\n"
           "  --screenshot N:PNG   after drawing frame N, write the window to PNG\n"
           "                       (repeatable; not with --headless)\n"
           "  --report N:FILE      after frame N, write what the player sees (faces,\n"
           "                       labels, positions) to FILE (repeatable; --headless)\n"
           "  --start-scene NAME   load NAME after start-up instead of the menu\n"
           "  --score-url URL      the online score service's base address for this run\n"
           "                       (http:// or https://; default the build setting)\n"
           "  --rules-version      print the rules version this program plays back\n"
           "  --help               show this text\n"
           "keys:\n"
           "  Escape               pause or resume a game, leave full screen; on the other\n"
           "                       screens their Menu button, at game over too\n"
           "  Space, Enter         OK, while letters are being placed\n"
           "  F11                  full screen on or off\n"
           "environment:\n"
           "  GLYPHERY_DATA_DIR    folder for the preferences (--data-dir wins over it)\n"
           "  XDG_DATA_HOME        without the above, the preferences go to\n"
           "                       $XDG_DATA_HOME/glyphery\n"
           "  GLYPHERY_ASSET_DIR   folder of the game's data (word list, fonts), searched\n"
           "                       before ../share/glyphery beside the program and the\n"
           "                       install's\n"
           "  GLYPHERY_DEVICE_ID   this device's identifier, which seals the saved scores\n"
           "                       (default: the system's machine id)\n"
           "  SDL_VIDEODRIVER      SDL's video driver, for example offscreen (no display)\n";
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
        } else if (a == "--rules-version") {
            out.rulesVersion = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--print-data-dir") {
            out.printDataDir = true;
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
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file (- for standard input)");
            out.replayFile = v;
        } else if (a == "--record") {
            if (!value(v) || v.empty() || v == "-") return fail("--record needs a file");
            out.recordFile = v;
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
        } else if (a == "--score-url") {
            if (!value(v) || !IsServiceUrl(v))
                return fail(
                    "--score-url needs an absolute http:// or https:// address, for example "
                    "http://127.0.0.1:8080");
            out.scoreUrl = v;
        } else {
            return fail("unknown option \"" + a + "\" (see --help)");
        }
    }
    if (!out.replayFile.empty()) {
        // A recording holds its own seed, screens and input.
        if (!out.touchesFile.empty()) return fail("--replay and --touches do not go together");
        if (out.seed)
            return fail("--replay plays the recording's own seed; --seed does not go with it");
        if (!out.startScene.empty())
            return fail("--replay starts the game scene; --start-scene does not go with it");
    }
    return true;
}

}  // namespace app
