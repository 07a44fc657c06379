// The number text helper: the C-library path (the browser build's) must write and read
// exactly what the standard library's to_chars and from_chars do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/numbers.h"

namespace {

namespace N = eng::Numbers;

// Picked for the edges of the format: both zeros, values on either side of the change to exponent
// form, the smallest subnormal (5e-324) and the largest finite double. 9007199254740993 is 2^53 +
// 1, which a double can't hold, so it is stored as a neighbour; 3.14159f is a float widened to
// double and needs more digits than it shows.
constexpr double kValues[] = {0.0,      -0.0,      1.0,      -1.0,
                              0.1,      0.5,       100.0,    1e21,
                              1e22,     1e-5,      1e-7,     123456.789,
                              1e30,     1.5e-300,  5e-324,   1.7976931348623157e308,
                              2.0 / 3,  1234567.0, 0.000123, 9007199254740993.0,
                              3.14159f, -42.25,    1e15,     123e-20};

std::string Shortest(char* (*f)(char*, char*, double), double v) {
    char buf[64];
    char* end = f(buf, buf + sizeof buf, v);
    return end ? std::string(buf, end) : std::string("<none>");
}

std::string Precise(char* (*f)(char*, char*, double, int), double v, int precision) {
    // Enough for the longest fixed form asked of it: 309 digits before the point for the largest
    // double, the point, 17 digits and a sign make 328.
    char buf[400];
    char* end = f(buf, buf + sizeof buf, v, precision);
    return end ? std::string(buf, end) : std::string("<none>");
}

TEST(Numbers, ShortestFormMatchesToChars) {
    for (double v : kValues) {
        EXPECT_EQ(Shortest(N::portable::ToChars, v), Shortest(N::ToChars, v)) << v;
        double back = 0;
        ASSERT_TRUE(N::portable::FromChars(Shortest(N::portable::ToChars, v), back)) << v;
        // Reading the text back must give the very same double. As -0.0 equals 0.0 here, the sign
        // of zero is checked by the text comparison above.
        EXPECT_EQ(back, v);
    }
    // The loop only compares the two paths with each other; these pin the text itself. The shorter
    // notation wins: "1e+30" against 31 digits, "100" against "1e+02".
    EXPECT_EQ(Shortest(N::ToChars, 0.1), "0.1");
    EXPECT_EQ(Shortest(N::ToChars, 1e30), "1e+30");
    EXPECT_EQ(Shortest(N::ToChars, 100), "100");
}

TEST(Numbers, GeneralAndFixedFormsMatchToChars) {
    for (double v : kValues)
        for (int precision : {0, 1, 3, 7, 15, 17}) {
            EXPECT_EQ(Precise(N::portable::ToCharsGeneral, v, precision),
                      Precise(N::ToCharsGeneral, v, precision))
                << v << " G" << precision;
            // Leaves only the largest double out of the fixed form; the general form above still
            // covers it.
            if (std::fabs(v) < 1e300) {
                EXPECT_EQ(Precise(N::portable::ToCharsFixed, v, precision),
                          Precise(N::ToCharsFixed, v, precision))
                    << v << " F" << precision;
            }
        }
}

TEST(Numbers, TooSmallABufferIsNoText) {
    // One character short of "1.25" and far too small for "123456.5". The answer is null, not a
    // cut-off text.
    char buf[3];
    EXPECT_EQ(N::ToChars(buf, buf + sizeof buf, 123456.5), nullptr);
    EXPECT_EQ(N::portable::ToChars(buf, buf + sizeof buf, 123456.5), nullptr);
    EXPECT_EQ(N::portable::ToCharsFixed(buf, buf + sizeof buf, 1.25, 2), nullptr);
}

TEST(Numbers, ParsingAcceptsAndRefusesWhatFromCharsDoes) {
    struct Case {
        std::string_view text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"0", true, 0},     {"12.5", true, 12.5}, {"-3", true, -3},     {".5", true, 0.5},
        {"5.", true, 5},    {"1e3", true, 1000},  {"1E-2", true, 0.01}, {"2e+2", true, 200},
        {"", false, 0},     {" 1", false, 0},     {"1 ", false, 0},     {"+1", false, 0},
        {"0x10", false, 0}, {"1e", false, 0},     {"e5", false, 0},     {"-", false, 0},
        {".", false, 0},    {"1..2", false, 0},   {"1e400", false, 0},  {"12a", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // FromChars is overloaded for float and double, so the casts choose the double form and
        // give both parsers one type for the list.
        for (auto parse :
             {static_cast<bool (*)(std::string_view, double&)>(N::FromChars),
              static_cast<bool (*)(std::string_view, double&)>(N::portable::FromChars)}) {
            // A value that no case expects, so a write to out on a refused text would show. The
            // whole text must be a number: "1e" and "12a" are refused although they begin with
            // one, and so is "1e400", which is out of range.
            double out = -999;
            EXPECT_EQ(parse(c.text, out), c.ok) << '"' << c.text << '"';
            const double expected = c.ok ? c.value : -999;  // a refusal leaves it alone
            EXPECT_EQ(out, expected) << '"' << c.text << '"';
        }
    }
    double inf = 0;
    EXPECT_TRUE(N::portable::FromChars("-inf", inf));
    EXPECT_EQ(inf, -std::numeric_limits<double>::infinity());
    // The float overload must give the float nearest to 0.1, which is a different value from the
    // double.
    float f = 0;
    EXPECT_TRUE(N::portable::FromChars("0.1", f));
    EXPECT_EQ(f, 0.1f);
}

}  // namespace
