// Pictures and sounds kept between starts: written once a build, read back only when
// their header and digest hold, other builds' folders cleared away. Its own program, so the
// in-process caches of Picture and Sound start empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/kit/Art.h"
#include "content/kit/Kept.h"
#include "content/kit/Sounds.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class KeptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (eng::Files::BuildId().empty()) GTEST_SKIP() << "this build has no build id";
        eng::LogConsole::SetSink([](eng::LogLevel, std::string_view) {});
        root = fs::temp_directory_path() /
               ("glyphery-kept-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        content::KeepMadeArtIn(root.string());
        mine = root / ("art-" + eng::Files::BuildId());
    }
    void TearDown() override {
        content::KeepMadeArtIn("");
        eng::LogConsole::SetSink(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, mine;
};

TEST_F(KeptTest, APaintedPictureAndAMadeSoundAreKeptAsMadeAndReadBack) {
    const eng::Texture painted = content::PaintPicture("menu-background");
    ASSERT_GT(painted.width, 0);
    content::Picture("menu-background");
    const auto kept = content::kit::Kept("pic", "menu-background");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 8 + painted.rgba.size());
    EXPECT_TRUE(std::equal(painted.rgba.begin(), painted.rgba.end(), kept->begin() + 8));

    const auto clip = content::Sound("click");
    const auto sound = content::kit::Kept("snd", "click");
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->size(), clip->samples.size() * sizeof(std::int16_t));
    EXPECT_EQ(std::memcmp(sound->data(), clip->samples.data(), sound->size()), 0);
}

TEST_F(KeptTest, AKeptPictureIsUsedInsteadOfPaintingOneUnlessItsSizeIsWrong) {
    // One red pixel kept for "title": what Picture gives is that, not the painted title.
    content::kit::Keep("pic", "title",
                       std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 255});
    const auto title = content::Picture("title");
    EXPECT_EQ(title->width, 1);
    EXPECT_EQ(title->height, 1);
    EXPECT_EQ(title->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // Its digest holds but it claims 2 x 2 pixels with one: painted afresh, and kept anew.
    content::kit::Keep("pic", "banner",
                       std::vector<std::uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 9, 9, 9, 9});
    const auto banner = content::Picture("banner");
    EXPECT_EQ(banner->rgba, content::PaintPicture("banner").rgba);
    EXPECT_EQ(content::kit::Kept("pic", "banner")->size(), 8 + banner->rgba.size());
}

TEST_F(KeptTest, APictureOnDemandHoldsItsSizeAndFillsItsPixelsAsKept) {
    // Nothing kept yet: painted for its size and kept, its pixels let go until drawn.
    const eng::Texture painted = content::PaintPicture("locked-Q");
    const auto fresh = content::PictureOnDemand("locked-Q");
    EXPECT_EQ(fresh->width, painted.width);
    EXPECT_EQ(fresh->height, painted.height);
    EXPECT_TRUE(fresh->rgba.empty());
    ASSERT_TRUE(fresh->fill);
    ASSERT_TRUE(content::kit::Kept("pic", "locked-Q"));
    fresh->fill(*fresh);
    EXPECT_EQ(fresh->rgba, painted.rgba);
    EXPECT_EQ(content::PictureOnDemand("locked-Q"), fresh);

    // Kept already (one red pixel): the size comes from the file's head, the pixels from
    // the file when filled.
    content::kit::Keep("pic", "locked-V",
                       std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 255});
    const auto kept = content::PictureOnDemand("locked-V");
    EXPECT_EQ(kept->width, 1);
    EXPECT_EQ(kept->height, 1);
    EXPECT_TRUE(kept->rgba.empty());
    kept->fill(*kept);
    EXPECT_EQ(kept->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // A file damaged since: painted afresh, at the painted size, and kept anew.
    auto bytes = FileBytes(mine / "pic-locked-V");
    bytes.back() ^= 1;
    WriteBytes(mine / "pic-locked-V", bytes);
    kept->rgba.clear();
    kept->fill(*kept);
    const eng::Texture v = content::PaintPicture("locked-V");
    EXPECT_EQ(kept->width, v.width);
    EXPECT_EQ(kept->rgba, v.rgba);
    EXPECT_EQ(content::kit::Kept("pic", "locked-V")->size(), 8 + v.rgba.size());

    // Keeping off: the pixels are there from the start, as Picture gives them.
    content::KeepMadeArtIn("");
    const auto plain = content::PictureOnDemand("locked-W");
    EXPECT_FALSE(plain->fill);
    EXPECT_EQ(plain->rgba, content::PaintPicture("locked-W").rgba);
}

TEST_F(KeptTest, AFileThatDoesNotHoldIsIgnored) {
    const std::vector<std::uint8_t> payload(64, 7);
    content::kit::Keep("snd", "x", payload);
    const fs::path file = mine / "snd-x";
    const std::vector<std::uint8_t> good = FileBytes(file);
    ASSERT_EQ(*content::kit::Kept("snd", "x"), payload);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto flipped = good;
    flipped.back() ^= 1;
    cases.push_back({"a payload byte changed", flipped});
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"another magic", magic});
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back(
        {"only part of the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        WriteBytes(file, c.bytes);
        EXPECT_FALSE(content::kit::Kept("snd", "x")) << c.what;
    }
    fs::remove(file);
    EXPECT_FALSE(content::kit::Kept("snd", "x")) << "missing";
}

TEST_F(KeptTest, OfOtherBuildsFoldersTheTwoUsedLastStayAndNamesStayInside) {
    const auto now = fs::file_time_type::clock::now();
    for (const char* build : {"art-new", "art-newer", "art-old", "art-older"}) {
        fs::create_directories(root / build);
        const int hours = std::string(build) == "art-newer" ? 1
                          : std::string(build) == "art-new" ? 2
                          : std::string(build) == "art-old" ? 30
                                                            : 40;
        fs::last_write_time(root / build, now - std::chrono::hours(hours));
    }
    fs::create_directories(root / "scores");
    content::kit::Keep("pic", "../../escape/a b", std::vector<std::uint8_t>{1});
    EXPECT_TRUE(fs::exists(root / "art-newer"));
    EXPECT_TRUE(fs::exists(root / "art-new"));
    EXPECT_FALSE(fs::exists(root / "art-old"));
    EXPECT_FALSE(fs::exists(root / "art-older"));
    EXPECT_TRUE(fs::exists(root / "scores"));
    EXPECT_FALSE(fs::exists(root / "escape"));
    ASSERT_TRUE(content::kit::Kept("pic", "../../escape/a b"));
    EXPECT_TRUE(fs::exists(mine / "pic-%2e%2e%2f%2e%2e%2fescape%2fa%20b"));
}

TEST_F(KeptTest, AStartMarksItsBuildsFolderAsUsed) {
    content::kit::Keep("pic", "z", std::vector<std::uint8_t>{1});
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(mine, old);
    content::KeepMadeArtIn(root.string());
    EXPECT_GT(fs::last_write_time(mine), old + std::chrono::hours(49));
}

TEST_F(KeptTest, WithKeepingOffNothingIsWrittenOrRead) {
    content::KeepMadeArtIn("");
    content::kit::Keep("pic", "y", std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_FALSE(content::kit::Kept("pic", "y"));
    EXPECT_FALSE(fs::exists(mine));
}

}  // namespace
