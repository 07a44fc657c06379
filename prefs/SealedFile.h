// Small files of the game's own that must not be edited by hand or carried to another
// device (the unsent scores, the game in progress), each one text sealed in a file of
// the data folder.
//
// The key comes from the store's build secret and the device identifier, as the
// store's does. Each file is a random initialisation vector, the text enciphered with
// AES-256-CBC, and an HMAC-SHA-256 over both; the text names its kind, so one sealed
// file renamed to another's name is refused too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SealedFile {

// Replaces the file atomically; false with *error saying why.
bool Write(const std::string& path, std::string_view kind, std::string_view text,
           std::string* error = nullptr);

enum class ReadResult { kRead, kMissing, kRefused };
// The text of the file. kRefused when it is damaged, of another kind, or sealed on
// another device or under another secret; *why says which.
ReadResult Read(const std::string& path, std::string_view kind, std::string& text,
                std::string* why = nullptr);

}  // namespace SealedFile
