#include "platform/numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng::Numbers {
namespace portable {
namespace {

// Copies everything or nothing: a range that is too short gives nullptr and stays unwritten.
char* Put(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return nullptr;
    std::memcpy(first, text, n);
    return first + n;
}

char* Printf(char* first, char* last, const char* format, int precision, double value) {
    // The widest %f of a double: 309 digits, a sign, a point and the decimals.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, format, precision, value);
    // snprintf returns the length it wanted, so a value at or above the buffer size means the text
    // was cut.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) return nullptr;
    return Put(first, last, buf, static_cast<std::size_t>(n));
}

// What from_chars reads; strtod alone would take more (blanks, "+", hexadecimal).
bool PlainSyntax(std::string_view t) {
    // Only a leading minus is skipped; a lone "-" then fails the length test below.
    std::size_t i = t.empty() || t[0] != '-' ? 0 : 1;
    if (i >= t.size()) return false;
    std::string_view rest = t.substr(i);
    auto lower = [](std::string_view s, std::string_view word) {
        if (s.size() != word.size()) return false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if ((s[k] | 0x20) != word[k]) return false;
        return true;
    };
    if (lower(rest, "inf") || lower(rest, "infinity") || lower(rest, "nan")) return true;
    bool digits = false, point = false;
    std::size_t k = 0;
    for (; k < rest.size(); ++k) {
        const char c = rest[k];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    // One digit on either side of the point is enough: "1." and ".5" pass, "." does not.
    if (!digits) return false;
    if (k == rest.size()) return true;
    if ((rest[k] | 0x20) != 'e') return false;
    ++k;
    if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) ++k;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused as a whole rather than
    // read as 1.
    if (k == rest.size()) return false;
    for (; k < rest.size(); ++k)
        if (rest[k] < '0' || rest[k] > '9') return false;
    return true;
}

template <class T>
bool Parse(std::string_view text, T& out) {
    if (!PlainSyntax(text)) return false;
    // strtof and strtod need a terminating zero, which a string_view doesn't promise.
    const std::string copy(text);
    // The strto functions set errno on a range error but never clear it, so an old ERANGE would
    // spoil the test below.
    errno = 0;
    char* end = nullptr;
    T value;
    // float goes through strtof so that the text is rounded once; reading a double and narrowing
    // it could round twice.
    if constexpr (std::is_same_v<T, float>)
        value = std::strtof(copy.c_str(), &end);
    else
        value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    // Out of range is an overflow or a value too small even for a denormal; a denormal
    // itself (strtod's ERANGE too) is a fine result.
    if (errno == ERANGE && (value == 0 || std::isinf(value))) return false;
    out = value;
    return true;
}

}  // namespace

char* ToChars(char* first, char* last, double value) {
    if (std::isnan(value))
        return Put(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    if (value == 0)
        return Put(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);

    // The fewest significant digits that read back as the same double, nearest first.
    char sci[40];
    int precision = 0;
    for (; precision < 17; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, value);
        if (std::strtod(sci, nullptr) == value) break;
    }
    std::snprintf(sci, sizeof sci, "%.*e", precision, value);
    // sci is [-]d[.ddd]e(+|-)XX: its digits and its exponent.
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    const int n = static_cast<int>(digits.size());

    // to_chars picks whichever of the scientific and the fixed form is shorter, fixed
    // on a tie.
    std::string scientific = sci;
    std::string fixed;
    if (negative) fixed += '-';
    if (exponent >= 0) {
        if (exponent + 1 >= n) {
            fixed += digits;
            fixed.append(static_cast<std::size_t>(exponent + 1 - n), '0');
        } else {
            fixed += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            fixed += '.';
            fixed += digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
    } else {
        fixed += "0.";
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += digits;
    }
    const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
    return Put(first, last, best.data(), best.size());
}

// Here precision counts significant digits, while in ToCharsFixed() it counts decimals.
char* ToCharsGeneral(char* first, char* last, double value, int precision) {
    return Printf(first, last, "%.*g", precision, value);
}

char* ToCharsFixed(char* first, char* last, double value, int precision) {
    return Printf(first, last, "%.*f", precision, value);
}

bool FromChars(std::string_view text, double& out) {
    return Parse(text, out);
}

bool FromChars(std::string_view text, float& out) {
    return Parse(text, out);
}

}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

char* ToChars(char* first, char* last, double value) {
    auto [p, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? p : nullptr;
}

char* ToCharsGeneral(char* first, char* last, double value, int precision) {
    auto [p, ec] = std::to_chars(first, last, value, std::chars_format::general, precision);
    return ec == std::errc() ? p : nullptr;
}

char* ToCharsFixed(char* first, char* last, double value, int precision) {
    auto [p, ec] = std::to_chars(first, last, value, std::chars_format::fixed, precision);
    return ec == std::errc() ? p : nullptr;
}

template <class T>
static bool StdParse(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    T value;
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use and still reports success, so "1.5x" is
    // only caught by comparing p with the end.
    if (ec != std::errc() || p != end || text.empty()) return false;
    out = value;
    return true;
}

bool FromChars(std::string_view text, double& out) {
    return StdParse(text, out);
}

bool FromChars(std::string_view text, float& out) {
    return StdParse(text, out);
}

#else

char* ToChars(char* first, char* last, double value) {
    return portable::ToChars(first, last, value);
}
char* ToCharsGeneral(char* first, char* last, double value, int precision) {
    return portable::ToCharsGeneral(first, last, value, precision);
}
char* ToCharsFixed(char* first, char* last, double value, int precision) {
    return portable::ToCharsFixed(first, last, value, precision);
}
bool FromChars(std::string_view text, double& out) {
    return portable::FromChars(text, out);
}
bool FromChars(std::string_view text, float& out) {
    return portable::FromChars(text, out);
}

#endif

}  // namespace eng::Numbers
