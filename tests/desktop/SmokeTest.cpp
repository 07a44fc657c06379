// The real game in a real window under Xvfb (Mesa's software GL): the menu, a game
// frame and the game-over screen are drawn, and their pixels show the expected things
// where they belong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class Image {
  public:
    bool Load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width_, &height_, &channels, 3);
        if (!data) return false;
        pixels_.assign(data, data + static_cast<std::size_t>(width_) * height_ * 3);
        stbi_image_free(data);
        return true;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    // y counts up from the bottom row, as the game's screen pixels do.
    Rgb at(int x, int yUp) const {
        const int row = height_ - 1 - yUp;
        const std::size_t i = (static_cast<std::size_t>(row) * width_ + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

using Family = std::function<bool(Rgb)>;

// The clear colour of the game's camera.
constexpr Rgb kBoard{33, 41, 77};

const Family kBoardColour = [](Rgb c) {
    return std::abs(c.r - kBoard.r) + std::abs(c.g - kBoard.g) + std::abs(c.b - kBoard.b) < 24;
};
const Family kBright = [](Rgb c) { return c.r + c.g + c.b > 600; };
// The highlight stripes: warm gold and white.
const Family kGoldOrWhite = [](Rgb c) { return c.r > 200 && c.g > 140 && c.r >= c.b; };
const Family kGreen = [](Rgb c) { return c.g > c.r + 40 && c.g > c.b + 20; };
const Family kBlue = [](Rgb c) { return c.b > c.r + 60 && c.b > 150; };
const Family kTeal = [](Rgb c) { return c.g > c.r + 40 && c.b > c.r + 40; };
const Family kRed = [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; };
const Family kPink = [](Rgb c) { return c.r > 180 && c.b > 90 && c.r > c.g + 80; };
// The scroll indicator's gold thumb.
const Family kThumb = [](Rgb c) { return c.r > 150 && c.r > c.b + 60; };
// The panels' glassy indigo.
const Family kPanel = [](Rgb c) { return c.b > c.r + 50 && c.b > c.g + 50 && c.b < 200; };

struct Probe {
    const char* what;
    int x0, y0, x1, y1;  // window pixels, y up, ends excluded
    Family family;
    double minShare;  // of the pixels in the area that must be of the family
};

double Share(const Image& img, const Probe& p) {
    int hits = 0, all = 0;
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            ++all;
            hits += p.family(img.at(x, y)) ? 1 : 0;
        }
    return all ? static_cast<double>(hits) / all : 0;
}

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// xvfb-run -a takes the first display number from -n upwards that has no lock file, so two
// runs that start looking at the same number can both take it, and one then talks to the
// other's server without its key. Each test process starts looking at a number of its own.
std::string XvfbRun() {
    return Quote(GLYPHERY_XVFB_RUN) + " -a -n " + std::to_string(100 + getpid() % 5000 * 3);
}

class DesktopSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string xvfb = GLYPHERY_XVFB_RUN;
        if (xvfb.empty() || !fs::exists(xvfb))
            GTEST_SKIP() << "xvfb-run is not installed; the desktop smoke test needs it "
                            "(apt-get install xvfb xauth)";
    }

    // Runs the game in a window of that size (1024 x 768 unless given) and loads the
    // screenshot of `frame`.
    void Run(const std::string& name, const std::string& args, int frame, Image& out,
             int width = 1024, int height = 768) {
        const fs::path dir = fs::path(GLYPHERY_SMOKE_DIR) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string png = (dir / "shot.png").string();
        // The virtual screen holds the whole window, so every pixel of it is drawn.
        const int xHeight = std::max(1024, height + 64);
        // Mesa and SDL keep allocations to the end on purpose; only the game's own
        // leaks would matter, and other suites cover those.
        const std::string cmd =
            XvfbRun() + " -s '-screen 0 1280x" + std::to_string(xHeight) +
            "x24' env LIBGL_ALWAYS_SOFTWARE=1 "
            "ASAN_OPTIONS=detect_leaks=0 " +
            Quote(GLYPHERY_EXE) + " --screen " + std::to_string(width) + "x" +
            std::to_string(height) + " --seed 3 --data-dir " + Quote((dir / "data").string()) +
            " --frames " + std::to_string(frame + 2) + " --screenshot " + std::to_string(frame) +
            ":" + Quote(png) + " " + args + " > " + Quote((dir / "log.txt").string()) + " 2>&1";
        const int rc = std::system(cmd.c_str());
        ASSERT_EQ(rc, 0) << cmd << "\nsee " << (dir / "log.txt").string();
        ASSERT_TRUE(out.Load(png)) << "no screenshot at " << png;
        ASSERT_EQ(out.width(), width);
        ASSERT_EQ(out.height(), height);
    }

    static void Check(const Image& img, const std::vector<Probe>& probes) {
        for (const Probe& p : probes) {
            const double share = Share(img, p);
            EXPECT_GE(share, p.minShare)
                << p.what << " at x " << p.x0 << ".." << p.x1 << ", y " << p.y0 << ".." << p.y1;
        }
    }
};

TEST_F(DesktopSmoke, MenuShowsTitleButtonsAndTheHighlightOnPlay) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run("menu", "", 100, img));
    Check(img, {
                   {"Play button", 440, 455, 480, 470, kGreen, 0.8},
                   {"Scores button", 440, 350, 480, 365, kBlue, 0.8},
                   {"highlight frame left of Play", 340, 460, 350, 520, kGoldOrWhite, 0.8},
                   {"highlight frame above Play", 400, 538, 640, 546, kGoldOrWhite, 0.8},
                   {"title tiles", 210, 600, 820, 690,
                    [](Rgb c) {
                        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 90;
                    },
                    0.25},
               });
}

TEST_F(DesktopSmoke, AScreenshotRunGivesTheSamePictureEveryTime) {
    // The menu's highlight frame moves with game time; on the fixed step of a screenshot
    // run the same frame shows it at the same place, however fast the machine draws.
    Image first, second;
    ASSERT_NO_FATAL_FAILURE(Run("repeat-1", "", 40, first));
    ASSERT_NO_FATAL_FAILURE(Run("repeat-2", "", 40, second));
    std::ifstream a(fs::path(GLYPHERY_SMOKE_DIR) / "repeat-1" / "shot.png", std::ios::binary);
    std::ifstream b(fs::path(GLYPHERY_SMOKE_DIR) / "repeat-2" / "shot.png", std::ios::binary);
    const std::string bytesA{std::istreambuf_iterator<char>(a), {}};
    const std::string bytesB{std::istreambuf_iterator<char>(b), {}};
    EXPECT_FALSE(bytesA.empty());
    EXPECT_TRUE(bytesA == bytesB) << "two runs of the same frame wrote different pictures";
}

TEST_F(DesktopSmoke, GameFrameShowsTilesInTheirCellsTheWordFrameAndOk) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run("game", "--start-scene GameScene", 190, img));
    Check(img, {
                   {"opening word's tiles on row 2", 400, 168, 624, 216, kBright, 0.35},
                   {"an empty cell shows the board", 100, 420, 150, 460, kBoardColour, 0.9},
                   {"dealt tiles inside the word frame", 300, 690, 720, 720, kBright, 0.3},
                   {"word frame's top band", 300, 742, 720, 756, kGoldOrWhite, 0.8},
                   {"word frame's left band", 268, 660, 282, 740, kGoldOrWhite, 0.8},
                   {"OK button", 780, 688, 800, 720, kGreen, 0.8},
                   // The scroll indicator: the thumb at the track's foot, the bottom rows
                   // in view, and the groove above it.
                   {"scroll thumb", 1001, 60, 1007, 250, kThumb, 0.8},
                   {"scroll track", 1001, 300, 1007, 650, kPanel, 0.8},
               });
}

// Paused: the board dimmed under the veil, the word, and the resume button (ringed in
// gold) where the pause button is.
TEST_F(DesktopSmoke, PausedShowsTheWordAndTheResumeButtonOverTheDimmedBoard) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "pause.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "80 0 began 36 732\n81 0 ended 36 732\n";
    Image img;
    ASSERT_NO_FATAL_FAILURE(
        Run("paused", "--start-scene GameScene --touches " + Quote(touches.string()), 170, img));
    const Family gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 130; };
    const Family notBright = [](Rgb c) { return !kBright(c); };
    Check(img, {
                   {"the word Paused", 380, 395, 640, 445, gold, 0.2},
                   {"resume button's face", 24, 722, 48, 742, kBlue, 0.5},
                   {"resume button's gold ring", 30, 757, 42, 759, gold, 0.3},
                   {"opening word's tiles dimmed", 400, 168, 624, 216, notBright, 0.99},
               });
}

// Two wheel notches away from the player show two rows higher up: the opening word goes
// down by two cells, and the thumb climbs off the track's foot.
TEST_F(DesktopSmoke, TheWheelScrollsTheBoardARowANotch) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "wheel.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "100 wheel 2\n";
    Image img;
    ASSERT_NO_FATAL_FAILURE(
        Run("wheel", "--start-scene GameScene --touches " + Quote(touches.string()), 190, img));
    const Family notBright = [](Rgb c) { return !kBright(c); };
    Check(img, {
                   {"opening word's tiles two rows lower", 400, 40, 624, 88, kBright, 0.35},
                   {"no tile where they were", 400, 180, 624, 210, notBright, 0.95},
                   {"scroll thumb off the foot", 1001, 250, 1007, 280, kThumb, 0.8},
               });
}

// OK is dimmed while the deal is revealed; a letter dropped on the board wears the
// placed sand, not the green of a word that locked.
TEST_F(DesktopSmoke, OkDimmedInTheRevealAndAPlacedLetterInSand) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "tint.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "200 0 began 512 704\n201 0 moved 300 500\n202 0 moved 128 448\n"
                              "203 0 ended 128 448\n";
    const std::string args = "--start-scene GameScene --touches " + Quote(touches.string());
    const Family brightGreen = [](Rgb c) { return c.g > 170 && c.g > c.r + 40; };
    const Family notBrightGreen = [&](Rgb c) { return !brightGreen(c); };
    const Family sand = [](Rgb c) { return c.r > 200 && c.g > 120 && c.r > c.b + 80; };
    Image reveal, placed;
    ASSERT_NO_FATAL_FAILURE(Run("tint-reveal", args, 40, reveal));
    Check(reveal, {{"OK dimmed", 780, 688, 800, 720, notBrightGreen, 0.95}});
    ASSERT_NO_FATAL_FAILURE(Run("tint-placed", args, 240, placed));
    Check(placed, {
                      {"OK lit", 780, 688, 800, 720, brightGreen, 0.8},
                      {"the placed letter's sand", 104, 430, 152, 470, sand, 0.4},
                  });
    EXPECT_LT(Share(placed, {"green", 104, 430, 152, 470, kGreen, 0}), 0.02);
}

TEST_F(DesktopSmoke, PlayOnTheMenuOpensTheGame) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run("play", "--touches " + Quote(GLYPHERY_PLAY_TOUCHES), 300, img));
    Check(img, {
                   {"an empty cell shows the board", 100, 420, 150, 460, kBoardColour, 0.9},
                   {"OK button", 780, 688, 800, 720, kGreen, 0.8},
                   {"word frame's left band", 268, 660, 282, 740, kGoldOrWhite, 0.8},
               });
}

TEST_F(DesktopSmoke, OptionsFromTheMenuWithTheMusicThumbDraggedToTheEnd) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(
        Run("options", "--touches " + Quote(GLYPHERY_OPTIONS_TOUCHES), 170, img));
    Check(img, {
                   {"music thumb at the track's right end", 755, 445, 785, 470, kPink, 0.35},
                   {"effects thumb three tenths along", 485, 380, 512, 405, kBlue, 0.35},
                   {"panel behind the captions", 130, 450, 180, 470, kPanel, 0.8},
                   {"Menu button", 260, 150, 300, 165, kTeal, 0.8},
                   {"highlight frame left of Menu", 158, 120, 168, 200, kGoldOrWhite, 0.8},
               });
}

TEST_F(DesktopSmoke, InstructionsFromTheMenuSwipedToTheSecondPage) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(
        Run("instructions", "--touches " + Quote(GLYPHERY_INSTRUCT_TOUCHES), 175, img));
    Check(img, {
                   {"page 2's locked word PLANET", 330, 405, 640, 450, kBright, 0.3},
                   {"the page's plate", 60, 250, 120, 300, kPanel, 0.8},
                   {"Menu button", 440, 50, 480, 65, kTeal, 0.8},
               });
}

// A phone-shaped portrait window: the instructions' upright layout over the whole
// window (the reference space 1024 units across, 0.703 px a unit): the night sky above
// and below, the page across the width less its margins, the Menu button under it.
TEST_F(DesktopSmoke, InstructionsOnAPortraitWindow) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(
        Run("instructions-portrait", "--start-scene InstructScene", 90, img, 720, 1280));
    const Family sky = [](Rgb c) { return c.b > c.r + 20 && c.b > c.g + 20 && c.r < 120; };
    Check(img, {
                   {"the sky above the page", 0, 1100, 720, 1280, sky, 0.9},
                   {"the sky below the Menu button", 0, 0, 720, 180, sky, 0.9},
                   {"the page's title", 270, 1034, 450, 1048, kGoldOrWhite, 0.15},
                   {"the page's plate left of the picture", 40, 900, 90, 950, kPanel, 0.8},
                   {"Menu button", 480, 220, 520, 260, kTeal, 0.8},
               });
}

TEST_F(DesktopSmoke, GameOverOffersReplayScoresAndMenu) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run(
        "gameover", "--start-scene GameScene --touches " + Quote(GLYPHERY_OK_TOUCHES), 1500, img));
    Check(img,
          {
              {"game-over display", 250, 360, 300, 380, kRed, 0.8},
              {"Replay button", 220, 60, 260, 75, kGreen, 0.8},
              {"Scores button", 440, 60, 480, 75, kBlue, 0.8},
              {"Menu button", 660, 60, 700, 75, kTeal, 0.8},
              // Nothing of the turn is left: no OK, no countdown, no square under
              // the Scores button.
              {"no OK button", 780, 688, 800, 720, [](Rgb c) { return !kGreen(c); }, 0.99},
              {"no countdown", 925, 694, 995, 714, [](Rgb c) { return !kBright(c); }, 0.99},
              {"no square under Scores", 490, 34, 534, 42, [](Rgb c) { return !kBlue(c); }, 0.99},
          });
}

// The high-score screen from the menu with no service to reach: the global table's rows
// in the frame, the first one highlighted, "Offline" beside them, the table buttons, the
// title and the globe.
TEST_F(DesktopSmoke, HighScoreTableShowsItsRowsButtonsAndGlobe) {
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run("highscores", "--start-scene HighScoresScene", 100, img));
    const Family box = [](Rgb c) { return c.b > c.r + 15 && c.r + c.g + c.b < 330; };
    const Family gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 130; };
    const Family globe = [](Rgb c) { return c.b > c.r + 40 || c.g > c.r + 30; };
    Check(img, {
                   {"first row highlighted", 400, 628, 760, 653,
                    [](Rgb c) { return c.r > 200 && c.g > 90 && c.b < 90; }, 0.5},
                   {"Offline", 85, 190, 190, 210, gold, 0.15},
                   {"a row's name box", 560, 410, 760, 430, box, 0.9},
                   {"a row's score box", 800, 410, 980, 416, box, 0.9},
                   {"Local button", 290, 45, 320, 60, kGreen, 0.8},
                   {"Global button", 480, 45, 500, 60, kBlue, 0.8},
                   {"Next button", 840, 45, 870, 60, kTeal, 0.8},
                   {"title", 440, 703, 770, 743, gold, 0.2},
                   {"globe", 60, 470, 200, 600, globe, 0.6},
               });
}

// Tab twice takes the striped highlight frame to Local (Menu first); nothing is framed
// before a key asks for it.
TEST_F(DesktopSmoke, HighScoreButtonsTakeTheKeyboardsHighlight) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "tab-tab.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "100 key tab\n110 key tab\n";
    Image before, after;
    const std::string args = "--start-scene HighScoresScene --touches " + Quote(touches.string());
    ASSERT_NO_FATAL_FAILURE(Run("tab-before", args, 98, before));
    ASSERT_NO_FATAL_FAILURE(Run("tab-local", args, 130, after));
    // Left of Local, between it and the table's edge: the frame's stroke.
    const Probe frame{"the frame beside Local", 264, 30, 274, 70, kGoldOrWhite, 0.6};
    EXPECT_LT(Share(before, frame), 0.05) << "no frame before a key";
    Check(after, {frame});
}

// A new score opens the screen with the keyboard in and the table away.
TEST_F(DesktopSmoke, HighScoreKeyboardSlidesInForANewScore) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "submit-score.touches";
    fs::create_directories(touches.parent_path());
    // The test screen's Submit button hands a score over and opens the screen.
    std::ofstream(touches) << "90 0 began 672 240\n92 0 ended 672 240\n";
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run(
        "keyboard", "--start-scene ScoreTestScene --touches " + Quote(touches.string()), 220, img));
    const Family strip = [](Rgb c) { return c.r + c.g + c.b < 150; };
    const Family cap = [](Rgb c) { return c.r > 200 && c.g > 190 && c.b > 140; };
    Check(img, {
                   {"done key", 700, 85, 740, 100, kGreen, 0.8},
                   {"delete key", 725, 160, 745, 175, kRed, 0.8},
                   {"space bar", 270, 100, 380, 110, kBlue, 0.8},
                   {"letter keys' caps", 220, 250, 800, 320, cap, 0.25},
                   {"the name's strip", 340, 410, 690, 430, strip, 0.9},
                   {"no table row over the keyboard", 400, 628, 760, 653,
                    [](Rgb c) { return !(c.g > 150 && c.b > 200); }, 0.97},
                   {"no Menu button while the name is typed", 60, 700, 200, 740,
                    [](Rgb c) { return !kTeal(c); }, 0.97},
               });
}

// A name typed on the physical keyboard shows in the keyboard's name strip.
TEST_F(DesktopSmoke, HighScoreNameTypedOnThePhysicalKeyboard) {
    const fs::path touches = fs::path(GLYPHERY_SMOKE_DIR) / "type-name.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "90 0 began 672 240\n92 0 ended 672 240\n200 type GLYPH\n";
    Image before, after;
    const std::string args = "--start-scene ScoreTestScene --touches " + Quote(touches.string());
    ASSERT_NO_FATAL_FAILURE(Run("name-before", args, 198, before));
    ASSERT_NO_FATAL_FAILURE(Run("name-typed", args, 230, after));
    const Family gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 130; };
    const Probe name{"the typed name in gold", 440, 400, 590, 436, gold, 0.1};
    EXPECT_LT(Share(before, name), 0.01) << "no name before it is typed";
    Check(after, {name});
}

}  // namespace

namespace {

std::map<std::string, std::string> FolderFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two copies on one data folder: the second says so in one line and in its window and
// exits 3, and the first's saves stay as they were; once the first dies (killed, so it
// never unlocks anything itself), the folder is free again.
TEST_F(DesktopSmoke, ASecondCopyOnTheSameDataFolderSaysSoAndLeavesTheFirstAlone) {
    const fs::path dir = fs::path(GLYPHERY_SMOKE_DIR) / "two-copies";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = (dir / "data").string();
    std::vector<std::string> args{GLYPHERY_EXE, "--headless", "--data-dir",
                                  data,         "--frames",   "2000000000"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t first = -1;
    ASSERT_EQ(posix_spawn(&first, GLYPHERY_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Whatever happens below, the first copy goes with the test.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{first};
    // Past its start-up, with its menu up: it writes nothing more until it ends. Its
    // folder has to have stood still for a second (a loaded machine starts it slowly).
    auto before = FolderFiles(dir / "data");
    for (int still = 0, i = 0; still < 4 && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto now = FolderFiles(dir / "data");
        still = now == before && now.count("glyphery.lock") ? still + 1 : 0;
        before = std::move(now);
    }
    ASSERT_TRUE(before.count("glyphery.lock"));

    const std::string second = Quote(GLYPHERY_EXE) + " --data-dir " + Quote(data);
    const std::string err = (dir / "err.txt").string();
    EXPECT_EQ(ExitCode(std::system((second + " --headless --frames 10 2> " + Quote(err)).c_str())),
              3);
    std::ifstream in(err);
    const std::string said{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(said,
              "glyphery: another copy is already running with the data folder " + data + "\n");

    const std::string png = (dir / "shot.png").string();
    // The copy's own exit code, written by the shell inside: xvfb-run's would also count
    // its clean-up of its scratch folder, which fails now and then under a loaded machine.
    const std::string code = (dir / "code.txt").string();
    const std::string windowed = XvfbRun() +
                                 " -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 "
                                 "ASAN_OPTIONS=detect_leaks=0 sh -c " +
                                 Quote(second + " --frames 30 --screenshot 20:" + Quote(png) +
                                       "; echo $? > " + Quote(code)) +
                                 " > /dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(windowed.c_str());
    std::ifstream codeFile(code);
    int windowedExit = -1;
    codeFile >> windowedExit;
    EXPECT_EQ(windowedExit, 3);
    Image img;
    ASSERT_TRUE(img.Load(png));
    const Family gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 130; };
    Check(img, {{"\"Glyphery is already running\"", 200, 425, 830, 455, gold, 0.15}});
    EXPECT_EQ(FolderFiles(dir / "data"), before) << "the second copy wrote in the first's folder";

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    reaper.pid = -1;
    EXPECT_EQ(ExitCode(std::system((second + " --headless --frames 10 > /dev/null").c_str())), 0);
}

}  // namespace

namespace {

// What `glyphery --headless --replay FILE` prints (its result lines), or "" on failure.
std::string ReplayOf(const fs::path& file) {
    const std::string cmd =
        Quote(GLYPHERY_EXE) + " --headless --replay " + Quote(file.string()) + " 2>/dev/null";
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) return "";
    }
    return out;
}

}  // namespace

// A game played in the window records what the headless game records of the same
// touches, and its recording plays back to the same end.
TEST_F(DesktopSmoke, AWindowGamesRecordingPlaysBackHeadless) {
    const fs::path dir = fs::path(GLYPHERY_SMOKE_DIR) / "record";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path window = dir / "window.glyr", headless = dir / "headless.glyr";
    const std::string game =
        " --start-scene GameScene --touches " + Quote(GLYPHERY_LIVES_TOUCHES) + " --record ";
    Image img;
    ASSERT_NO_FATAL_FAILURE(Run("record", game + Quote(window.string()), 1400, img));
    const std::string cmd = Quote(GLYPHERY_EXE) + " --headless --seed 3 --frames 1402 --data-dir " +
                            Quote((dir / "headless-data").string()) + game +
                            Quote(headless.string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string fromWindow = ReplayOf(window);
    ASSERT_NE(fromWindow.find("over 1\n"), std::string::npos) << fromWindow;
    EXPECT_EQ(fromWindow, ReplayOf(headless));
    std::ifstream a(window, std::ios::binary), b(headless, std::ios::binary);
    const std::string wa{std::istreambuf_iterator<char>(a), {}},
        hb{std::istreambuf_iterator<char>(b), {}};
    EXPECT_EQ(wa, hb) << "the two backends recorded different games";
}

// A recording played in the window (--replay without --headless): it ends as the
// headless replay does, its result printed the same, and --screenshot takes frame N of
// the game as it would of a touch script's run.
TEST_F(DesktopSmoke, ARecordingPlaysInTheWindowToTheHeadlessReplaysEnd) {
    const fs::path file = GLYPHERY_KEPT_RECORDING;
    const std::string headless = ReplayOf(file);
    const auto at = headless.find("frames ");
    ASSERT_NE(at, std::string::npos) << headless;
    const int frames = std::stoi(headless.substr(at + 7));
    const fs::path dir = fs::path(GLYPHERY_SMOKE_DIR) / "replay-window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string png = (dir / "shot.png").string();
    // The last frame: game over, the grid still in view. A replay takes no --seed.
    const std::string cmd = XvfbRun() +
                            " -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 "
                            "ASAN_OPTIONS=detect_leaks=0 " +
                            Quote(GLYPHERY_EXE) + " --frames " + std::to_string(frames + 2) +
                            " --screenshot " + std::to_string(frames) + ":" + Quote(png) +
                            " --replay " + Quote(file.string()) + " > " +
                            Quote((dir / "log.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Image img;
    ASSERT_TRUE(img.Load(png)) << "no screenshot at " << png;
    std::ifstream log(dir / "log.txt");
    std::string result, line;
    while (std::getline(log, line)) {
        for (const char* key :
             {"rules ", "digest ", "score ", "over ", "frames ", "words ", "word ", "grid "})
            if (line.rfind(key, 0) == 0) {
                result += line + "\n";
                break;
            }
    }
    EXPECT_EQ(result, headless);
    EXPECT_NE(result.find("over 1\n"), std::string::npos);
    // The picture is the game's end: the game-over sign over the board.
    Check(img, {{"the board", 40, 40, 200, 240, kBoardColour, 0.6},
                {"game-over sign", 300, 365, 700, 372, kRed, 0.8}});
}

namespace {

std::string LogOf(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// A game closed in the middle of a turn, by its window (the frame loop ends as the close
// button ends it) or by a kill -9 of the process, is continued from the menu the next
// time: the same turn on the board, its letters in the frame.
TEST_F(DesktopSmoke, AGameClosedOrKilledMidTurnContinuesFromTheMenu) {
    const fs::path dir = fs::path(GLYPHERY_SMOKE_DIR) / "continue";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = Quote((dir / "data").string());
    Image img;
    // Closed 5 s into the first turn's fuse.
    ASSERT_NO_FATAL_FAILURE(
        Run("continue-closed", "--start-scene GameScene --data-dir " + data, 500, img));
    ASSERT_TRUE(fs::exists(dir / "data" / "SavedGame.sealed"));
    ASSERT_NO_FATAL_FAILURE(
        Run("continue-menu", "--data-dir " + data + " --touches " + Quote(GLYPHERY_ENTER_TOUCHES),
            400, img));
    const std::string log = LogOf(fs::path(GLYPHERY_SMOKE_DIR) / "continue-menu" / "log.txt");
    EXPECT_NE(log.find("Continued game: turn 1, score 0, lives 20"), std::string::npos) << log;
    Check(img, {
                   {"opening word's tiles on row 2", 400, 168, 624, 216, kBright, 0.35},
                   {"dealt tiles inside the word frame", 300, 690, 720, 720, kBright, 0.3},
                   {"OK button", 780, 688, 800, 720, kGreen, 0.8},
               });

    // Killed without warning mid-turn, in its window: what it kept is continued the same
    // way. The shell inside xvfb-run tells the game's own process id.
    fs::remove_all(dir / "data");
    const fs::path pidFile = dir / "pid.txt";
    const std::string game = "echo $$ > " + Quote(pidFile.string()) + "; exec " +
                             Quote(GLYPHERY_EXE) + " --start-scene GameScene --data-dir " + data +
                             " --frames 100000";
    std::string shell = XvfbRun() +
                        " -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 "
                        "ASAN_OPTIONS=detect_leaks=0 sh -c " +
                        Quote(game) + " > /dev/null 2>&1";
    std::vector<std::string> args{"/bin/sh", "-c", shell};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t runner = -1;
    ASSERT_EQ(posix_spawn(&runner, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
    pid_t pid = -1;
    for (int i = 0; i < 600 && !fs::exists(dir / "data" / "SavedGame.sealed"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    // A second copy on the folder mid-game stops at once and touches nothing of the
    // game kept there.
    EXPECT_EQ(ExitCode(std::system((Quote(GLYPHERY_EXE) + " --headless --data-dir " + data +
                                    " --frames 10 2> /dev/null")
                                       .c_str())),
              3);
    // A second into the turn's fuse.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(runner, &status, 0);
    ASSERT_TRUE(fs::exists(dir / "data" / "SavedGame.sealed"));
    const std::string report = (dir / "report.txt").string();
    const std::string cmd = Quote(GLYPHERY_EXE) + " --headless --data-dir " + data + " --touches " +
                            Quote(GLYPHERY_ENTER_TOUCHES) +
                            " --frames 400 --report 90:" + Quote(report) + " > " +
                            Quote((dir / "killed.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(LogOf(dir / "killed.txt").find("Continued game: turn "), std::string::npos)
        << LogOf(dir / "killed.txt");
    EXPECT_NE(LogOf(report).find("screen button \"Continue\""), std::string::npos)
        << "the menu's report lists Continue";
}
