// The app's --score-url: an absolute http:// or https:// address, or a one-line refusal.
#include <gtest/gtest.h>

#include "app/AppOptions.h"

namespace {

// Each address must come back in o.scoreUrl exactly as typed: the upper-case scheme, the trailing
// slash and the user part are neither normalised nor stripped. Port 1 is the lowest one taken,
// since 0 is in the list of refusals below.
TEST(ScoreUrlOption, TakesAbsoluteWebAddresses) {
    for (const char* good :
         {"http://127.0.0.1:8080", "https://scores.example.org", "HTTPS://Scores.Example.org/",
          "http://[::1]:8080/scores", "http://localhost/base/path", "http://user@host:1",
          "https://xn--bcher-kva.example/"}) {
        app::AppOptions o;
        std::string error;
        EXPECT_TRUE(app::ParseOptions({"--headless", "--score-url", good}, o, &error))
            << good << ": " << error;
        EXPECT_EQ(o.scoreUrl, good);
    }
}

// The ports 0 and 70000 fall outside 1 to 65535. Queries and fragments are refused because request
// addresses are built as base + path: a path added after "?x=1" would become part of the query.
TEST(ScoreUrlOption, RefusesAnythingElse) {
    for (const char* bad : {"",
                            "127.0.0.1:8080",
                            "ftp://host/",
                            "file:///etc/passwd",
                            "http://",
                            "http:///path",
                            "http://:8080",
                            "http://host:0",
                            "http://host:70000",
                            "http://host:port",
                            "http://host:",
                            "http://[::1",
                            "http://[]:80",
                            "http://ho st",
                            "http://host/a b",
                            "http://host/?x=1",
                            "http://host/#top",
                            "http://host\\evil",
                            "//host/",
                            "javascript:alert(1)",
                            "http://host\n"}) {
        app::AppOptions o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions({"--score-url", bad}, o, &error)) << bad;
        // The whole text is compared, so one fixed message serves all these refusals and the bad
        // value is not echoed; a newline in it cannot split the message.
        EXPECT_EQ(error,
                  "--score-url needs an absolute http:// or https:// address, for example "
                  "http://127.0.0.1:8080")
            << bad;
    }
    // Here the value is absent, not empty as in the first row above. Only the opening words are
    // checked, so the rest may differ.
    app::AppOptions o;
    std::string error;
    EXPECT_FALSE(app::ParseOptions({"--score-url"}, o, &error));
    EXPECT_NE(error.find("--score-url needs"), std::string::npos);
}

TEST(ScoreUrlOption, HelpNamesIt) {
    EXPECT_NE(std::string(app::UsageText()).find("--score-url URL"), std::string::npos);
}

}  // namespace
