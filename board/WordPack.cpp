#include "board/WordPack.h"

#include <algorithm>

namespace WordPack {

std::string Pack(std::string_view text) {
    const bool open = !text.empty() && text.back() != '\n';
    std::string out = std::string(kMagic) + (open ? "-\n" : "\n");
    out.reserve(text.size());
    std::string_view previous;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::size_t shared = 0;
        const std::size_t most = std::min({line.size(), previous.size(), std::size_t{255}});
        while (shared < most && line[shared] == previous[shared]) ++shared;
        out.push_back(static_cast<char>(static_cast<unsigned char>(shared)));
        out.append(line.substr(shared));
        out.push_back('\n');
        previous = line;
    }
    return out;
}

std::optional<std::string> Unpack(std::string_view packed, std::string* error) {
    const auto fail = [&](const char* why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    const std::string_view magic = kMagic;
    if (packed.substr(0, magic.size()) != magic) return fail("not a packed word list");
    packed.remove_prefix(magic.size());
    bool open = false;
    if (!packed.empty() && packed[0] == '-') {
        open = true;
        packed.remove_prefix(1);
    }
    if (packed.empty() || packed[0] != '\n') return fail("a bad header");
    packed.remove_prefix(1);

    std::string text, line;
    text.reserve(packed.size() * 3);
    while (!packed.empty()) {
        const auto shared = static_cast<unsigned char>(packed[0]);
        const std::size_t end = packed.find('\n', 1);
        if (end == std::string_view::npos) return fail("a line without its end");
        if (shared > line.size()) return fail("a line sharing more than the line before");
        line.resize(shared);
        line.append(packed.substr(1, end - 1));
        text.append(line);
        text.push_back('\n');
        packed.remove_prefix(end + 1);
    }
    if (open) {
        if (text.empty()) return fail("an open end on no text");
        text.pop_back();
    }
    return text;
}

}  // namespace WordPack
