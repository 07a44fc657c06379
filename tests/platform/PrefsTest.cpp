#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/NeedsHost.h"

namespace {

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Files::SetDataPath(dir_.path());
        eng::Prefs::Reload();
        eng::LogConsole::SetSink(
            [this](eng::LogLevel, std::string_view text) { log_.emplace_back(text); });
    }
    void TearDown() override {
        eng::LogConsole::SetSink({});
        eng::Prefs::Reload();
        eng::Files::SetDataPath({});
    }
    std::string File() const { return dir_ / "prefs.json"; }

    TempDir dir_;
    std::vector<std::string> log_;
};

TEST_F(PrefsTest, ValuesSurviveSaveAndReload) {
    eng::Prefs::SetInt("RunCount", 2);
    eng::Prefs::SetInt("neg", -2147483647 - 1);
    eng::Prefs::SetString("0LScoreName", "Ann \"the\" caf\xC3\xA9");
    eng::Prefs::SetString("empty", "");
    ASSERT_TRUE(eng::Prefs::Save());
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 2);
    EXPECT_EQ(eng::Prefs::GetInt("neg"), -2147483647 - 1);
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "Ann \"the\" caf\xC3\xA9");
    EXPECT_TRUE(eng::Prefs::HasKey("empty"));
    EXPECT_EQ(eng::Prefs::GetString("empty", "d"), "");
    EXPECT_TRUE(log_.empty());
}

TEST_F(PrefsTest, MissingKeysReadAsZeroOrEmptyOrTheDefault) {
    EXPECT_EQ(eng::Prefs::GetInt("none"), 0);
    EXPECT_EQ(eng::Prefs::GetInt("none", 50), 50);
    EXPECT_EQ(eng::Prefs::GetString("none"), "");
    EXPECT_EQ(eng::Prefs::GetString("none", "- Empty -"), "- Empty -");
    EXPECT_FALSE(eng::Prefs::HasKey("none"));
    // A key of the other kind reads as absent for that kind.
    eng::Prefs::SetString("s", "text");
    EXPECT_EQ(eng::Prefs::GetInt("s", 3), 3);
    eng::Prefs::SetInt("i", 4);
    EXPECT_EQ(eng::Prefs::GetString("i", "d"), "d");
}

TEST_F(PrefsTest, DeleteKeyAndOverwrite) {
    eng::Prefs::SetInt("k", 1);
    eng::Prefs::SetString("k", "now text");
    EXPECT_EQ(eng::Prefs::GetString("k"), "now text");
    eng::Prefs::DeleteKey("k");
    EXPECT_FALSE(eng::Prefs::HasKey("k"));
    ASSERT_TRUE(eng::Prefs::Save());
    eng::Prefs::Reload();
    EXPECT_FALSE(eng::Prefs::HasKey("k"));
}

TEST_F(PrefsTest, SavesOnlyWhenSomethingChanged) {
    EXPECT_TRUE(eng::Prefs::Save());
    EXPECT_FALSE(eng::Files::Exists(File()));
    eng::Prefs::SetInt("a", 1);
    ASSERT_TRUE(eng::Prefs::Save());
    ASSERT_TRUE(eng::Files::WriteText(File(), "{\"a\":7}"));  // changed behind our back
    eng::Prefs::SetInt("a", 1);                               // same value: not dirty
    EXPECT_TRUE(eng::Prefs::Save());
    EXPECT_EQ(eng::Files::ReadText(File()), "{\"a\":7}");
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string damaged[] = {"{\"a\":1",           "[1,2]",   "{\"a\":1.5}", "{\"a\":null}",
                                   "{\"a\":9999999999}", "\xFF\xFE"};
    for (const auto& text : damaged) {
        log_.clear();
        eng::Files::Remove(File() + ".bad");
        ASSERT_TRUE(eng::Files::WriteText(File(), text));
        eng::Prefs::Reload();
        EXPECT_EQ(eng::Prefs::GetInt("a", -1), -1) << text;
        ASSERT_EQ(log_.size(), 1u) << text;
        EXPECT_NE(log_[0].find("prefs.json.bad"), std::string::npos) << log_[0];
        EXPECT_EQ(eng::Files::ReadText(File() + ".bad"), text);
        EXPECT_FALSE(eng::Files::Exists(File()));
    }
    eng::Prefs::SetInt("a", 2);
    ASSERT_TRUE(eng::Prefs::Save());
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("a"), 2);
}

TEST_F(PrefsTest, LoadingRemovesOnlyStaleTemporaryFilesOfTheStore) {
    // emscripten 3.1.6's file system under node sets a modification time hundreds of
    // years off, so a file cannot be made stale there.
    GLYPHERY_NEEDS_HOST("a settable modification time");
    const std::string stale = File() + ".tmp-Ab12Cd", fresh = File() + ".tmp-Ef34Gh";
    const std::string other = (dir_ / "notes.txt.tmp-Ab12Cd");
    for (const std::string& f : {stale, fresh, other}) ASSERT_TRUE(eng::Files::WriteText(f, "{"));
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(stale, longAgo);
    std::filesystem::last_write_time(other, longAgo);
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh)) << "it may be another copy's save in progress";
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(PrefsTest, SaveFailureIsReported) {
    ASSERT_TRUE(eng::Files::WriteText(dir_ / "blocker", "x"));
    eng::Files::SetDataPath(dir_ / "blocker");
    eng::Prefs::Reload();
    log_.clear();
    eng::Prefs::SetInt("a", 1);
    EXPECT_FALSE(eng::Prefs::Save());
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("cannot save preferences"), std::string::npos) << log_.back();
    EXPECT_EQ(eng::Prefs::GetInt("a"), 1);  // still in memory
}

}  // namespace
