// The message formatter and the numbered diagnostic log.
#include <gtest/gtest.h>

#include <string>

#include "glue/D.h"
#include "glue/Format.h"
#include "glue/Gen.h"
#include "tests/harness/Harness.h"

namespace {

// Format writes an enum as the text its EnumName gives, so this one has an EnumName beside it in
// the same namespace; DefaultTexts relies on the pair to turn Source::OURSERVER into OURSERVER.
enum class Source { LOCAL, OURSERVER };
std::string_view EnumName(Source s) {
    return s == Source::LOCAL ? "LOCAL" : "OURSERVER";
}

// One call plus one plus eight makes ten lines, numbered 0 to 9; D::cnt holds the number the next
// line will get, hence 10 at the end.
TEST(DiagnosticLog, LinesAreNumberedFromZero) {
    harness::Harness h;
    D::logx("first");
    D::logx("second {0}", 2);
    for (int i = 0; i < 8; ++i) D::logx("more");
    ASSERT_EQ(h.out().size(), 10u);
    EXPECT_EQ(h.out()[0], "KPLX 0 first");
    EXPECT_EQ(h.out()[1], "KPLX 1 second 2");
    EXPECT_EQ(h.out()[9], "KPLX 9 more");
    EXPECT_EQ(D::cnt, 10);
    EXPECT_TRUE(h.console().empty());  // standard output only
}

// An empty message still takes a number and a line, and the space after the number stays, so the
// third line is "KPLX 2 " with its trailing blank.
TEST(DiagnosticLog, MessageWithoutPlaceholdersIsWrittenUnchanged) {
    harness::Harness h;
    D::logx("Control.Start Called");
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    D::logx("");
    EXPECT_EQ(
        h.out(),
        (std::vector<std::string>{
            "KPLX 0 Control.Start Called",
            "KPLX 1 Cannot have two instances of singleton. Self destruction in 3...", "KPLX 2 "}));
}

TEST(DiagnosticLog, RatiosOfATallScreen) {
    harness::Harness h;
    D::logx("GUI Matrix set {0} {1}", 768.0f / 1024.0f, 1024.0f / 768.0f);
    EXPECT_EQ(h.out()[0], "KPLX 0 GUI Matrix set 0.75 1.333333");
}

// The number is written at its full length, with neither padding nor wrap, whatever the counter
// was set to before the call.
TEST(DiagnosticLog, CounterRunsOnPastManyLines) {
    harness::Harness h;
    D::cnt = 12345;
    D::logx("x");
    EXPECT_EQ(h.out()[0], "KPLX 12345 x");
}

struct FormatCase {
    std::string expected;
    std::string actual;
};

// A float gets at most seven significant digits: 1234567 fits as it is, while 12345678 is rounded
// to 1.234568E+07. Small values turn to the exponent form between 0.0001 and 0.00001, and negative
// zero loses its sign.
TEST(Formatter, DefaultTexts) {
    const FormatCase cases[] = {
        {"0.5", Format("{0}", 0.5f)},
        {"1", Format("{0}", 1.0f)},
        {"1.333333", Format("{0}", 4.0f / 3.0f)},
        {"0.37", Format("{0}", 37.0f / 100.0f)},
        {"0", Format("{0}", 0.0f)},
        {"0", Format("{0}", -0.0f)},
        {"-2.25", Format("{0}", -2.25f)},
        {"1234567", Format("{0}", 1234567.0f)},
        {"1.234568E+07", Format("{0}", 12345678.0f)},
        {"1E-05", Format("{0}", 0.00001f)},
        {"0.0001", Format("{0}", 0.0001f)},
        {"0.1", Format("{0}", 0.1)},
        {"42", Format("{0}", 42)},
        {"-7", Format("{0}", -7)},
        {"4294967295", Format("{0}", 4294967295u)},
        {"True", Format("{0}", true)},
        {"False", Format("{0}", false)},
        {"IPHONENEW5", Format("{0}", devicetype::IPHONENEW5)},
        {"IPAD3", Format("{0}", devicetype::IPAD3)},
        {"OURSERVER", Format("{0}", Source::OURSERVER)},
        {"text", Format("{0}", "text")},
        {"a string", Format("{0}", std::string("a string"))},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Formatter, PlaceholdersByIndexInAnyOrderAndRepeated) {
    EXPECT_EQ(Format("Gen Read Vol M={0} S={1}", 0.5f, 0.3f), "Gen Read Vol M=0.5 S=0.3");
    EXPECT_EQ(Format("{1}-{0}-{1}", 1, 2), "2-1-2");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
}

// Zeros before the point set a least width, not a limit: eight of them pad 1234 to 00001234 but
// let the nine digits of 123456789 through. Zeros after it fix the decimals, and a minus sign
// comes on top of the width, as in -05.50.
TEST(Formatter, NumericPatterns) {
    const FormatCase cases[] = {
        {"90.00", Format("{0:00.00}", 90.0f)},
        {"05.50", Format("{0:00.00}", 5.5f)},
        {"00.00", Format("{0:00.00}", 0.0f)},
        {"123.40", Format("{0:00.00}", 123.4f)},
        {"-05.50", Format("{0:00.00}", -5.5f)},
        {"00001234", Format("{0:00000000}", 1234)},
        {"00000000", Format("{0:00000000}", 0)},
        {"12345678", Format("{0:00000000}", 12345678)},
        {"123456789", Format("{0:00000000}", 123456789)},
        {"time 07.25 s", Format("time {0:00.00} s", 7.25)},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// In the three-brace case the outer pairs each give one literal brace and the inner {0} is still
// replaced, which leaves {5}.
TEST(Formatter, EscapedBracesStandForThemselves) {
    EXPECT_EQ(Format("{{0}}", 5), "{0}");
    EXPECT_EQ(Format("{{{0}}}", 5), "{5}");
    EXPECT_EQ(Format("a {{ b }} c"), "a { b } c");
}

// An index past the arguments, a name instead of a number and a missing closing brace all leave
// the text as written, so a faulty message is still logged rather than lost.
TEST(Formatter, PlaceholderWithoutArgumentIsCopiedAsItStands) {
    EXPECT_EQ(Format("{0} and {1}", 1), "1 and {1}");
    EXPECT_EQ(Format("{0}"), "{0}");
    EXPECT_EQ(Format("{x}", 1), "{x}");
    EXPECT_EQ(Format("open {0", 1), "open {0");
}

// FormatTo must not clear its target: the text already there, here a line prefix, has to stay in
// front.
TEST(Formatter, AppendsToWhatIsThere) {
    std::string out = "KPLX 3 ";
    const FormatArg args[] = {FormatArg(2), FormatArg(true)};
    FormatTo(out, "{0} {1}", args);
    EXPECT_EQ(out, "KPLX 3 2 True");
}

}  // namespace
