#include "server/validation.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace glyphery::scores {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decode_component(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the input: %41 at the end passes, %4 does not.
            if (i + 2 >= in.size()) return false;
            const int hi = hex_value(in[i + 1]);
            const int lo = hex_value(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>((hi << 4) | lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

}  // namespace

// The first match wins, but the scan goes on to spot a repeat. The pointer leads into this Form,
// so the next parse_form on it may change the value.
const std::string* Form::find(std::string_view key, bool* duplicate) const {
    const std::string* found = nullptr;
    if (duplicate) *duplicate = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].key == key) {
            if (found && duplicate) *duplicate = true;
            if (!found) found = &fields[i].value;
        }
    }
    return found;
}

FormError parse_form(std::string_view body, Form& out) {
    // Fields past count may hold text from an earlier parse. The count grows only after both
    // halves of a pair decode, so find never looks at them.
    out.count = 0;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return FormError::kMalformed;
        // The ninth non-empty pair is refused before it is written, as the table has 8 slots;
        // repeated keys take one each.
        if (out.count == Form::kMaxFields) return FormError::kTooManyFields;
        FormField& field = out.fields[out.count];
        if (!decode_component(pair.substr(0, eq), field.key) ||
            !decode_component(pair.substr(eq + 1), field.value)) {
            return FormError::kMalformed;
        }
        ++out.count;
    }
    return FormError::kNone;
}

bool valid_name(std::string_view name) {
    if (name.size() > kMaxNameBytes) return false;
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t n = name.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;  // continuation byte, overlong lead (C0, C1) or beyond F4
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0u) != 0x80u) return false;
            // For E2 82 AC, cp starts as 2, becomes 0x82, then 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // A value that fits a shorter form is refused: E0 9F BF gives 0x7FF, which two bytes can
        // hold.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp > 0x10FFFF) return false;
        if (cp >= 0x80 && cp <= 0x9F) return false;  // C1 controls
        i += len;
    }
    return true;
}

std::optional<std::int32_t> parse_score(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits: 2147483647 passes, 2147483648 is refused.
        if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::array<char, 32> md5_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr) != 1 || len != 16) {
        throw std::runtime_error("MD5 is not available from libcrypto");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::array<char, 32> out{};
    for (std::size_t i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return out;
}

std::array<char, 32> post_signature(std::string_view name, std::string_view score,
                                    std::optional<std::string_view> score2,
                                    std::string_view secret) {
    std::string text;
    // The full length is reserved so that the appends never reallocate and leave a copy of the
    // secret in a freed buffer.
    text.reserve(name.size() + score.size() + (score2 ? score2->size() : 0) + secret.size());
    text.append(name).append(score);
    if (score2) text.append(*score2);
    text.append(secret);
    const auto digest = md5_hex(text);
    // A plain overwrite just before the string is freed could be optimised away; OPENSSL_cleanse
    // is not.
    OPENSSL_cleanse(text.data(), text.size());
    return digest;
}

bool signature_matches(std::string_view given, const std::array<char, 32>& expected) {
    // CRYPTO_memcmp reads 32 bytes from both sides, so a shorter given must be turned away first.
    if (given.size() != expected.size()) return false;
    return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace glyphery::scores
