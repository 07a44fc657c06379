#include "glue/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/numbers.h"

namespace {

// General form with up to `digits` significant digits: fixed notation for exponents
// from -5 to digits - 1, else d.dddE+XX; no trailing zeros.
void AppendGeneral(std::string& out, double v, int digits) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (v == 0) {
        out += '0';
        return;
    }
    char buf[64];
    char* end = eng::Numbers::ToCharsGeneral(buf, buf + sizeof buf, v, digits);
    // A failed conversion becomes an empty range, and nothing is appended.
    if (!end) end = buf;
    for (char* c = buf; c != end; ++c)
        if (*c == 'e') *c = 'E';
    out.append(buf, end);
}

void AppendInteger(std::string& out, std::int64_t v) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion always fits.
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, p);
}

void AppendUnsigned(std::string& out, std::uint64_t v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, p);
}

// Text and bools are not numeric; FormatTo prints them in default form and ignores their spec.
bool IsNumeric(const FormatArg::Value& v) {
    return !std::holds_alternative<std::string_view>(v) && !std::holds_alternative<bool>(v);
}

double AsDouble(const FormatArg::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*u);
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

// A float gets 7 significant digits and a double 15, so 0.1f prints as 0.1 and not with the digits
// that widening it to double would expose.
void AppendDefault(std::string& out, const FormatArg::Value& v) {
    std::visit(
        [&out](auto x) {
            using T = decltype(x);
            if constexpr (std::is_same_v<T, std::int64_t>)
                AppendInteger(out, x);
            else if constexpr (std::is_same_v<T, std::uint64_t>)
                AppendUnsigned(out, x);
            else if constexpr (std::is_same_v<T, float>)
                AppendGeneral(out, x, 7);
            else if constexpr (std::is_same_v<T, double>)
                AppendGeneral(out, x, 15);
            else if constexpr (std::is_same_v<T, bool>)
                out += x ? "True" : "False";
            else
                out += x;
        },
        v);
}

// A numeric pattern of '0' (digit, shown even when it is a leading or trailing zero),
// '#' (digit, shown only when significant), one '.', ',' between integer placeholders
// (thousands groups) and literal text before and after.
void AppendPattern(std::string& out, double value, std::string_view pattern) {
    const std::size_t first = pattern.find_first_of("0#.,");
    const std::size_t last = pattern.find_last_of("0#.,");
    // With no placeholder the pattern is plain text and the value is not shown.
    if (first == std::string_view::npos) {
        out += pattern;
        return;
    }
    const std::string_view prefix = pattern.substr(0, first);
    const std::string_view number = pattern.substr(first, last - first + 1);
    const std::string_view suffix = pattern.substr(last + 1);

    const std::size_t dot = number.find('.');
    const std::string_view intPart = number.substr(0, dot);
    const std::string_view fracPart =
        dot == std::string_view::npos ? std::string_view{} : number.substr(dot + 1);
    int minInt = 0;
    bool grouping = false;
    for (char c : intPart) {
        if (c == '0') ++minInt;
        if (c == ',') grouping = true;
    }
    int minFrac = 0, maxFrac = 0;
    // A '0' makes every decimal place up to its own mandatory: "0.#0" requires two, while "0.0#"
    // requires one and allows two.
    for (char c : fracPart) {
        if (c == '0')
            minFrac = ++maxFrac;
        else if (c == '#')
            ++maxFrac;
    }

    // NaN and the infinities have no digits to lay out, so they print bare, without the pattern's
    // prefix or suffix.
    if (!std::isfinite(value)) {
        AppendGeneral(out, value, 7);
        return;
    }
    char buf[400];  // the widest double in fixed form with up to 40 decimals fits
    // The cap keeps the text inside buf: 309 integer digits, a point and 40 decimals make 350
    // characters.
    maxFrac = std::min(maxFrac, 40);
    minFrac = std::min(minFrac, maxFrac);
    // The absolute value is converted; the sign is decided below, once rounding is known.
    char* end = eng::Numbers::ToCharsFixed(buf, buf + sizeof buf, std::fabs(value), maxFrac);
    if (!end) {
        AppendGeneral(out, value, 15);
        return;
    }
    std::string_view digits(buf, static_cast<std::size_t>(end - buf));
    const std::size_t point = digits.find('.');
    std::string_view whole = digits.substr(0, point);
    std::string frac =
        point == std::string_view::npos ? std::string() : std::string(digits.substr(point + 1));
    // Rounding to maxFrac leaves zeros that '#' places must not show: 1.5 under "0.0##" arrives as
    // "1.500" and is cut to "1.5".
    while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    // A lone zero counts as no integer digits, so 0.5 gives ".5" under "#.0"; the padding below
    // puts the zero back when the pattern has a '0' there.
    if (whole == "0") whole = {};

    std::string intText(whole);
    if (static_cast<int>(intText.size()) < minInt)
        intText.insert(0, static_cast<std::size_t>(minInt) - intText.size(), '0');
    if (grouping && intText.size() > 3) {
        std::string grouped;
        // lead is the size of the short first group: "12345" has lead 2 and becomes "12,345",
        // while "123456" has lead 0 and becomes "123,456".
        const std::size_t lead = intText.size() % 3;
        for (std::size_t i = 0; i < intText.size(); ++i) {
            // The i >= lead test is needed because i - lead is unsigned and wraps for earlier
            // digits, where the remainder test could still pass.
            if (i != 0 && (i - lead) % 3 == 0 && i >= lead) grouped += ',';
            grouped += intText[i];
        }
        intText = std::move(grouped);
    }

    // The minus sign depends on the digits actually shown: -0.004 under "0.00" rounds to "0.00"
    // and prints without one. Commas are skipped because grouping may have added them to padded
    // zeros.
    const bool nonZero = !intText.empty() && intText.find_first_not_of("0,") != std::string::npos;
    const bool fracNonZero = frac.find_first_not_of('0') != std::string::npos;
    out += prefix;
    if (value < 0 && (nonZero || fracNonZero)) out += '-';
    out += intText;
    // The point appears only with decimals after it, so "0." prints a whole number.
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    out += suffix;
}

// Standard numeric formats: D<n> (integer, n digits at least), F<n> (n decimals), N<n>
// (n decimals, thousands groups), G<n> (n significant digits).
bool AppendStandard(std::string& out, const FormatArg::Value& v, std::string_view pattern) {
    if (pattern.empty()) return false;
    const char kind = static_cast<char>(pattern[0] & ~0x20);
    int n = -1;
    if (pattern.size() > 1) {
        int parsed = 0;
        auto [p, ec] = std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), parsed);
        if (ec != std::errc() || p != pattern.data() + pattern.size() || parsed > 99) return false;
        n = parsed;
    }
    const double d = AsDouble(v);
    switch (kind) {
        case 'D': {
            const std::string digits(static_cast<std::size_t>(n < 1 ? 1 : n), '0');
            AppendPattern(out, std::trunc(d), digits);
            return true;
        }
        case 'F':
            AppendPattern(out, d, "0." + std::string(static_cast<std::size_t>(n < 0 ? 2 : n), '0'));
            return true;
        case 'N':
            AppendPattern(out, d,
                          "#,0." + std::string(static_cast<std::size_t>(n < 0 ? 2 : n), '0'));
            return true;
        case 'G':
            AppendGeneral(out, d, n <= 0 ? 15 : n);
            return true;
        default:
            return false;
    }
}

}  // namespace

void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            out += format.substr(i);
            return;
        }
        const std::string_view inner = format.substr(i + 1, close - i - 1);
        const std::size_t colon = inner.find(':');
        std::string_view indexText = inner.substr(0, colon);
        const std::string_view pattern =
            colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
        std::size_t index = 0;
        auto [p, ec] =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        if (ec != std::errc() || p != indexText.data() + indexText.size() || index >= args.size()) {
            out += format.substr(i, close - i + 1);
        } else {
            const FormatArg::Value& v = args[index].value();
            if (pattern.empty() || !IsNumeric(v))
                AppendDefault(out, v);
            else if (!AppendStandard(out, v, pattern))
                AppendPattern(out, AsDouble(v), pattern);
        }
        i = close + 1;
    }
}
