// The desktop's command-line options: screenshots by frame and the window size.
#include "app/AppOptions.h"

#include <gtest/gtest.h>

namespace {

// The three values split at their first colon only, so "7:/tmp/a:b.png" gives frame 7 and a path
// that keeps its own colon. Repeating the flag adds another pair in command-line order and does
// not replace the earlier one.
TEST(DesktopOptions, ScreenshotsAreRepeatableFramePathPairs) {
    app::AppOptions o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(
        {"--screenshot", "100:menu.png", "--screenshot", "7:/tmp/a:b.png", "--screen", "800x600"},
        o, &error))
        << error;
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0], (std::pair<std::int64_t, std::string>{100, "menu.png"}));
    EXPECT_EQ(o.screenshots[1], (std::pair<std::int64_t, std::string>{7, "/tmp/a:b.png"}));
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_FALSE(o.headless);
}

TEST(DesktopOptions, BadScreenshotsAreRefusedWithTheForm) {
    // In turn: no colon at all, frame zero, a negative frame, a frame that is no number, an empty
    // path and an empty frame. The lowest frame accepted is therefore above zero.
    for (const char* bad :
         {"menu.png", "0:menu.png", "-3:menu.png", "x:menu.png", "100:", ":a.png"}) {
        app::AppOptions o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions({"--screenshot", bad}, o, &error)) << bad;
        EXPECT_NE(error.find("FRAME:PATH"), std::string::npos) << bad << ": " << error;
    }
    app::AppOptions o;
    std::string error;
    // The flag as the last argument has no value to read, which must be refused too.
    EXPECT_FALSE(app::ParseOptions({"--screenshot"}, o, &error));
}

TEST(DesktopOptions, HelpNamesTheWindowOptions) {
    const std::string usage = app::UsageText();
    EXPECT_NE(usage.find("--screenshot N:PNG"), std::string::npos);
    EXPECT_NE(usage.find("--screen WxH"), std::string::npos);
}

TEST(DesktopOptions, HelpNamesTheEnvironmentVariables) {
    const std::string usage = app::UsageText();
    // The search text is a line break, two spaces, the name and a space, so a name counts only
    // where it starts an indented line of the help. A mention inside a sentence does not satisfy
    // it.
    for (const char* name : {"GLYPHERY_DATA_DIR", "XDG_DATA_HOME", "GLYPHERY_ASSET_DIR",
                             "GLYPHERY_DEVICE_ID", "SDL_VIDEODRIVER"})
        EXPECT_NE(usage.find(std::string("\n  ") + name + " "), std::string::npos) << name;
}

TEST(DesktopOptions, HelpNamesTheKeys) {
    const std::string usage = app::UsageText();
    for (const char* key : {"Escape", "Space, Enter", "F11"})
        EXPECT_NE(usage.find(std::string("\n  ") + key + " "), std::string::npos) << key;
    EXPECT_NE(usage.find("\"frame key NAME\""), std::string::npos);
}

}  // namespace
