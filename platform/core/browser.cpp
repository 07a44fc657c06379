/*
 * Screens a web address by scheme, host and characters, then hands it to the running engine's
 * backend. Each way of failing logs a line and returns false.
 */
#include "platform/browser.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace eng {
namespace {

// Lowers only s, and only its ASCII letters, so the prefix must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool Backend::OpenURL(const std::string& url) {
    LogConsole::Warning("the " + std::string(name()) + " backend cannot open web addresses; \"" +
                        url + "\" is not opened");
    return false;
}

bool Browser::IsOpenable(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest || url[rest] == '/') return false;  // no host
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast; with it they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool Browser::OpenURL(std::string_view url) {
    if (!IsOpenable(url)) {
        LogConsole::Warning("OpenURL refused \"" + std::string(url) +
                            "\": only http: and https: addresses are opened");
        return false;
    }
    Engine* engine = Engine::current();
    if (!engine) {
        LogConsole::Warning("OpenURL: no engine is running; \"" + std::string(url) +
                            "\" is not opened");
        return false;
    }
    return engine->backend().OpenURL(std::string(url));
}

}  // namespace eng
