// The word list packed for the page's download: sorted lists share long prefixes, so
// each line is kept as the length it shares with the line before (one byte) and the
// rest. Unpacking gives back the very text, byte for byte, which the dictionary then
// reads as it reads the plain file.
//
// Format: the header "GLYPHERY-WORDS 1\n", then for each line of the text (the text
// split at '\n'; a final '\n' ends the last line rather than starting an empty one)
// one byte of shared length (0 to 255), the rest of the line, and '\n'. A text that
// does not end in '\n' has its header's last line mark "GLYPHERY-WORDS 1-\n".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace WordPack {

inline constexpr char kMagic[] = "GLYPHERY-WORDS 1";

std::string Pack(std::string_view text);
// The text, or none when `packed` is not a well-formed pack (why in *error).
std::optional<std::string> Unpack(std::string_view packed, std::string* error = nullptr);

}  // namespace WordPack
