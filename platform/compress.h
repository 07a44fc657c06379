// Lossless compression of byte strings (zlib's deflate format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng::Compress {

// The whole input as one zlib stream, at the best ratio.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data);

// Inflates a whole zlib stream that must come to exactly `expectedSize` bytes. The
// output is never allowed to grow past that size, so a stream that would inflate to
// more stops there: a small input cannot make a large allocation. False, with a reason
// in *error, for a damaged, short or oversized stream, or trailing bytes.
bool Inflate(std::span<const std::uint8_t> data, std::size_t expectedSize,
             std::vector<std::uint8_t>& out, std::string* error);

}  // namespace eng::Compress
