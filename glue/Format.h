// Message formatting for the diagnostic log and the labels: numbered placeholders
// "{0}", "{1}", ... replaced by each argument's text, with optional numeric patterns
// such as "{0:00.00}" (at least two integer digits, exactly two decimals) and
// "{0:00000000}" (eight digits with leading zeros).
//
// Default texts: integers in decimal; floats in general form with up to seven
// significant digits (doubles fifteen); booleans "True"/"False"; enumerations by the
// name their EnumName function gives; texts as they are.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

class FormatArg {
  public:
    using Value = std::variant<std::int64_t, std::uint64_t, float, double, bool, std::string_view>;

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
        FormatArg(T v)
        : value_(static_cast<std::int64_t>(v)) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
        FormatArg(T v)
        : value_(static_cast<std::uint64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string_view(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}
    template <class E>
    requires std::is_enum_v<E> FormatArg(E e) : value_(EnumName(e)) {}

    const Value& value() const { return value_; }

  private:
    Value value_;
};

// Appends the formatted text to out. A placeholder without a matching argument is
// copied as it stands.
void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    std::string out;
    FormatTo(out, format, list);
    return out;
}
