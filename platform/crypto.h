// Digests, the AES cipher and hexadecimal text, as the game needs them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::Crypto {

using Bytes = std::vector<std::uint8_t>;

std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 32> HmacSha256(std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> data);

std::span<const std::uint8_t> AsBytes(std::string_view text);

// Lower-case hexadecimal, two digits a byte, no separators.
std::string Hex(std::span<const std::uint8_t> data);

// AES-256 in CBC mode with PKCS#7 padding. Decrypt fails (nullopt, with a
// description) on a wrong key, a length that is not a multiple of 16 or bad padding.
Bytes Aes256CbcEncrypt(std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 16> iv,
                       std::span<const std::uint8_t> plain);
std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t, 32> key,
                                      std::span<const std::uint8_t, 16> iv,
                                      std::span<const std::uint8_t> cipher,
                                      std::string* error = nullptr);

// Base64 in the URL-safe alphabet without padding (RFC 4648, section 5), the form a
// form field carries without escapes. Decoding refuses any other character, padding
// included, and a length no encoder makes.
std::string Base64Url(std::span<const std::uint8_t> data);
std::optional<Bytes> FromBase64Url(std::string_view text);

// Fills the buffer from the operating system's random source.
void RandomBytes(std::span<std::uint8_t> out);

// Compares in time that depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace eng::Crypto
