#include "platform/core/TouchScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/numbers.h"

namespace eng {
namespace {

bool ParsePhase(std::string_view s, TouchPhase& out) {
    static constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {
        {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
        {"cancelled", TouchPhase::Cancelled},
    };
    for (const auto& [name, phase] : kPhases)
        if (s == name) {
            out = phase;
            return true;
        }
    return false;
}

template <class T>
bool ParseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return Numbers::FromChars(s, out) && std::isfinite(out);
    } else {
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && ptr == end && !s.empty();
    }
}

constexpr std::string_view kKeyList =
    "escape, space, enter, backspace, tab, up, down, left, right, pageup, pagedown";

}  // namespace

bool ParseTouchScript(std::string_view text, std::vector<TouchEvent>& out, std::string* error) {
    std::vector<TouchEvent> events;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty() || words[0].front() == '#') continue;
        if (words.size() == 3 && (words[1] == "key" || words[1] == "wheel" || words[1] == "type")) {
            TouchEvent e;
            if (!ParseNumber(words[0], e.frame) || e.frame < 1) return fail("bad frame number");
            if (words[1] == "key") {
                Key key = Key::Escape;
                if (!ParseKeyName(words[2], key))
                    return fail("bad key \"" + std::string(words[2]) + "\" (" +
                                std::string(kKeyList) + ")");
                e.key = key;
            } else if (words[1] == "wheel") {
                if (!ParseNumber(words[2], e.wheel) || e.wheel == 0 || std::abs(e.wheel) > 1000)
                    return fail("bad wheel notches");
            } else {
                for (char c : words[2])
                    if (!std::isalnum(static_cast<unsigned char>(c)))
                        return fail("bad text to type (letters and digits)");
                e.typed = std::string(words[2]);
            }
            events.push_back(e);
            if (end == text.size()) break;
            continue;
        }
        if (words.size() != 5)
            return fail(
                "expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found " +
                std::to_string(words.size()) + " fields");
        TouchEvent e;
        if (!ParseNumber(words[0], e.frame) || e.frame < 1) return fail("bad frame number");
        if (!ParseNumber(words[1], e.pointer) || e.pointer < 0 || e.pointer > 9)
            return fail("bad pointer (0 to 9)");
        if (!ParsePhase(words[2], e.phase))
            return fail("bad phase \"" + std::string(words[2]) +
                        "\" (began, moved, stationary, ended, cancelled)");
        if (!ParseNumber(words[3], e.position.x) || !ParseNumber(words[4], e.position.y))
            return fail("bad position");
        events.push_back(e);
        if (end == text.size()) break;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    return true;
}

}  // namespace eng
