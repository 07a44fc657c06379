#include "board/WordPack.h"

#include <algorithm>

namespace WordPack {
namespace {

constexpr unsigned char kMarks = 0x20;            // bytes below this are marks
constexpr unsigned char kDropWhole = kMarks - 1;  // the line before dropped whole

bool IsMark(char c) {
    return static_cast<unsigned char>(c) < kMarks;
}

std::optional<std::string> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Pack(std::string_view text, std::string* error) {
    const bool open = !text.empty() && text.back() != '\n';
    std::string out = std::string(kMagic) + (open ? "-\n" : "\n");
    out.reserve(out.size() + text.size());
    std::string_view previous;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (std::any_of(line.begin(), line.end(), IsMark))
            return Fail(error, "a line holds a byte below 0x20");
        const std::size_t most = std::min(line.size(), previous.size());
        std::size_t shared = 0;
        while (shared < most && line[shared] == previous[shared]) ++shared;
        const std::size_t drop = previous.size() - shared;
        auto mark = static_cast<unsigned char>(drop);
        if (drop >= kDropWhole) {
            mark = kDropWhole;
            shared = 0;
        }
        out.push_back(static_cast<char>(mark));
        out.append(line.substr(shared));
        previous = line;
    }
    return out;
}

std::optional<std::string> Unpack(std::string_view packed, std::string* error) {
    const std::string_view magic = kMagic;
    if (packed.substr(0, magic.size()) != magic) return Fail(error, "not a packed word list");
    packed.remove_prefix(magic.size());
    bool open = false;
    if (!packed.empty() && packed[0] == '-') {
        open = true;
        packed.remove_prefix(1);
    }
    if (packed.empty() || packed[0] != '\n') return Fail(error, "a bad header");
    packed.remove_prefix(1);

    std::string text, line;
    text.reserve(packed.size() * 3);
    while (!packed.empty()) {
        const auto mark = static_cast<unsigned char>(packed[0]);
        if (mark >= kMarks) return Fail(error, "a line without its mark");
        const std::size_t drop = mark == kDropWhole ? line.size() : mark;
        if (drop > line.size()) return Fail(error, "a line dropping more than the line before");
        const auto next = std::find_if(packed.begin() + 1, packed.end(), IsMark);
        const auto added = static_cast<std::size_t>(next - packed.begin()) - 1;
        line.resize(line.size() - drop);
        line.append(packed.substr(1, added));
        text.append(line);
        text.push_back('\n');
        packed.remove_prefix(added + 1);
    }
    if (open) {
        if (text.empty()) return Fail(error, "an open end on no text");
        text.pop_back();
    }
    return text;
}

}  // namespace WordPack
