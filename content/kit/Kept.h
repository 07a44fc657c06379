// Pictures and sounds made once and kept on disk, so a later start of the same build reads
// them instead of painting or synthesizing them again.
//
// Each is one file in a folder of its own for the build (named by the build id): a header,
// the SHA-1 of the payload and the payload. One whose header or digest does not match is
// ignored and made again. When this build's folder is made, the other builds' folders go
// but for the two used last.
// Where they are kept is content::KeepMadeArtIn's (content/Content.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace content::kit {

// What was kept under that kind ("pic", "snd") and name, checked; nullopt if nothing
// sound is kept or keeping is off.
std::optional<std::vector<std::uint8_t>> Kept(std::string_view kind, std::string_view name);
// The first `count` bytes of what is kept under that kind and name, unchecked (Kept
// checks the whole), for a size read ahead of the pixels; nullopt if nothing that long is
// kept or keeping is off.
std::optional<std::vector<std::uint8_t>> KeptHead(std::string_view kind, std::string_view name,
                                                  std::size_t count);
// Whether what is made is kept (off unless content::KeepMadeArtIn named a folder).
bool Keeping();
// Keeps the bytes under that kind and name; a failure is logged and otherwise ignored.
void Keep(std::string_view kind, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace content::kit
