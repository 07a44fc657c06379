// The command line of the glyphery executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    bool help = false;
    // Print the data folder this run would use, and stop.
    bool printDataDir = false;
    // Print the rules version this program plays recordings back by, and stop.
    bool rulesVersion = false;
    int screenWidth = 1024;
    int screenHeight = 768;
    std::optional<std::int64_t> frames;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string touchesFile;
    // A game's recording to play back ("-": standard input).
    std::string replayFile;
    // Where each finished game's recording is written (the last game's stays).
    std::string recordFile;
    std::string startScene;
    // Replaces the score service's base address (the build setting) for this run.
    std::string scoreUrl;
    // After drawing frame N (counted from 1) the window's pixels go to a PNG file.
    std::vector<std::pair<std::int64_t, std::string>> screenshots;
    // After frame N (headless) an account of what the player sees goes to a text file.
    std::vector<std::pair<std::int64_t, std::string>> reports;
};

// False with a one-line reason in *error for a bad command line.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string* error);

const char* UsageText();

// An absolute http:// or https:// address with a host and no query or fragment, which
// the service's paths can follow.
bool IsServiceUrl(const std::string& url);

}  // namespace app
