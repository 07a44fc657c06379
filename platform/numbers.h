// Floating-point numbers to text and back, exactly as std::to_chars and std::from_chars
// do them ("C" locale, no locale or stream state involved). Some standard libraries
// (the browser build's) lack the floating-point overloads; this is the one place that
// knows, so the rest of the code reads the same everywhere.
#pragma once

#include <string_view>

namespace eng::Numbers {

// Each writes into [first, last) and returns the end of the text, or nullptr when the
// buffer is too small. 32 characters hold any shortest or general form; a fixed form
// needs up to 310 digits before the point plus the decimals.

// The shortest text that reads back as the same value ("0.1", "1e+30", "100").
char* ToChars(char* first, char* last, double value);
// printf's %.<precision>g.
char* ToCharsGeneral(char* first, char* last, double value, int precision);
// printf's %.<precision>f.
char* ToCharsFixed(char* first, char* last, double value, int precision);

// The whole text as a number: an optional '-', digits with an optional point and
// exponent, or "inf", "infinity" and "nan" in any case. No leading blank or '+', no
// hexadecimal. False when it is not one; an out-of-range value is false too.
bool FromChars(std::string_view text, double& out);
bool FromChars(std::string_view text, float& out);

// The same on the C library alone: what the functions above do where the standard
// library has no floating-point to_chars and from_chars. Exposed so that builds which
// do have them can check that both agree.
namespace portable {
char* ToChars(char* first, char* last, double value);
char* ToCharsGeneral(char* first, char* last, double value, int precision);
char* ToCharsFixed(char* first, char* last, double value, int precision);
bool FromChars(std::string_view text, double& out);
bool FromChars(std::string_view text, float& out);
}  // namespace portable

}  // namespace eng::Numbers
