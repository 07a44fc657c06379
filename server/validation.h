// Parsing and checking of what the game sends: urlencoded forms, player names, scores
// and the MD5 signature over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glyphery::scores {

// A decoded application/x-www-form-urlencoded body. The game sends at most four
// fields, so a small fixed table is enough and parsing allocates nothing for short
// values.
struct FormField {
    std::string key;
    std::string value;
};

struct Form {
    static constexpr std::size_t kMaxFields = 8;
    std::array<FormField, kMaxFields> fields;
    std::size_t count = 0;

    // The value of key, or nullptr when absent; *duplicate is set when it appears
    // more than once.
    const std::string* find(std::string_view key, bool* duplicate) const;
};

enum class FormError { kNone, kMalformed, kTooManyFields };

// Splits body at '&', each pair at its first '=', and decodes '+' and %XX escapes.
// Empty segments are skipped; a pair without '=' or a broken escape is malformed.
FormError parse_form(std::string_view body, Form& out);

// Valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF), at most 64 bytes,
// and no control character (C0, DEL, C1): the fetch reply separates fields with TAB
// and LF, so those can never be part of a name.
inline constexpr std::size_t kMaxNameBytes = 64;
bool valid_name(std::string_view name);

// A decimal integer from 0 to 2^31-1, digits only (no sign, no space).
std::optional<std::int32_t> parse_score(std::string_view text);

// Lower-case hexadecimal MD5 of data (32 characters).
std::array<char, 32> md5_hex(std::string_view data);

// The signature the game sends: MD5 over name, score, (score2) and secret joined
// without separators, in lower case. The scores are signed as they were sent.
std::array<char, 32> post_signature(std::string_view name, std::string_view score,
                                    std::optional<std::string_view> score2,
                                    std::string_view secret);

// True when given is exactly the 32 lower-case digits of expected; the comparison
// takes the same time wherever the first difference is.
bool signature_matches(std::string_view given, const std::array<char, 32>& expected);

}  // namespace glyphery::scores
