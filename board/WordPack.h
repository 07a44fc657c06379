// The word list packed for the page's download. In a sorted list each line mostly
// repeats the one before less a few letters at its end, so each line is kept as how
// many bytes to drop from the end of the line before, then the bytes to add. Unpacking
// gives back the very text, byte for byte, which the dictionary then reads as it reads
// the plain file.
//
// Format: the header "GLYPHERY-WORDS 2\n", then for each line of the text (the text
// split at '\n'; a final '\n' ends the last line rather than starting an empty one) one
// mark byte and the bytes the line adds. A mark of 0 to 30 drops that many bytes from
// the end of the line before; 31 drops it whole. The added bytes run to the next byte
// below 0x20, so a text whose lines hold such bytes (a tab, a carriage return) has no
// pack. A text that does not end in '\n' has its header's last line mark
// "GLYPHERY-WORDS 2-\n".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace WordPack {

inline constexpr char kMagic[] = "GLYPHERY-WORDS 2";

// The pack, or none when a line holds a byte below 0x20 (why in *error).
std::optional<std::string> Pack(std::string_view text, std::string* error = nullptr);
// The text, or none when `packed` is not a well-formed pack (why in *error).
std::optional<std::string> Unpack(std::string_view packed, std::string* error = nullptr);

}  // namespace WordPack
