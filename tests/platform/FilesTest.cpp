#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "glyphery/build_config.h"
#include "platform/files.h"
#include "tests/NeedsHost.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, WriteReadCopyRemove) {
    TempDir dir;
    const std::string a = dir / "a.bin";
    const Bytes content = {0, 1, 2, 255, '\n'};
    std::string error;
    EXPECT_FALSE(eng::Files::Exists(a));
    ASSERT_TRUE(eng::Files::WriteAll(a, content, &error)) << error;
    EXPECT_TRUE(eng::Files::Exists(a));
    EXPECT_EQ(eng::Files::ReadAll(a), content);

    ASSERT_TRUE(eng::Files::WriteText(a, "replaced"));
    EXPECT_EQ(eng::Files::ReadText(a), "replaced");
    ASSERT_TRUE(eng::Files::WriteAll(a, Bytes{}));
    EXPECT_EQ(eng::Files::ReadAll(a), Bytes{});

    ASSERT_TRUE(eng::Files::WriteText(a, "copied"));
    ASSERT_TRUE(eng::Files::Copy(a, dir / "b.bin"));
    EXPECT_EQ(eng::Files::ReadText(dir / "b.bin"), "copied");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.bin", "b.bin"}));

    EXPECT_TRUE(eng::Files::Remove(a));
    EXPECT_FALSE(eng::Files::Exists(a));
    EXPECT_TRUE(eng::Files::Remove(a));  // already gone
}

TEST(Files, ReadHeadReadsNoMoreThanAsked) {
    TempDir dir;
    const std::string a = dir / "a.bin";
    const Bytes content = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(eng::Files::WriteAll(a, content));
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{4}, std::size_t{10}, std::size_t{64}})
        EXPECT_EQ(eng::Files::ReadHead(a, count),
                  Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(count, content.size()))))
            << count;
    std::string error;
    EXPECT_FALSE(eng::Files::ReadHead(dir / "none", 4, &error));
    EXPECT_NE(error.find(dir / "none"), std::string::npos) << error;
}

TEST(Files, FailuresSayWhatAndWhy) {
    TempDir dir;
    const std::string plain = dir / "plain";
    ASSERT_TRUE(eng::Files::WriteText(plain, "old"));
    struct Case {
        const char* what;
        std::function<bool(std::string*)> call;
    };
    const Case cases[] = {
        {"read missing",
         [&](std::string* e) { return eng::Files::ReadAll(dir / "none", e).has_value(); }},
        {"write under a file",
         [&](std::string* e) { return eng::Files::WriteText(plain + "/x", "new", e); }},
        {"copy missing",
         [&](std::string* e) { return eng::Files::Copy(dir / "none", dir / "c", e); }},
        {"copy under a file",
         [&](std::string* e) { return eng::Files::Copy(plain, plain + "/c", e); }},
        {"mkdir under a file",
         [&](std::string* e) { return eng::Files::MakeDirectories(plain + "/d/e", e); }},
        {"replace a folder", [&](std::string* e) {
             fs::create_directory(dir / "folder");
             fs::create_directory(dir / "folder/inner");
             return eng::Files::WriteText(dir / "folder", "x", e);
         }}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(c.call(&error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(dir.path()), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(eng::Files::ReadText(plain), "old");
    // Failed writes leave no temporary files behind.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"folder", "plain"}));
}

// A write that fails half-way (the file size limit stops it) leaves the old content.
TEST(Files, FailedWriteKeepsThePreviousContent) {
    GLYPHERY_NEEDS_HOST("a file size limit (setrlimit)");
    TempDir dir;
    const std::string path = dir / "store";
    ASSERT_TRUE(eng::Files::WriteText(path, "old content"));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = eng::Files::WriteAll(path, Bytes(100000, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(eng::Files::ReadText(path), "old content");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"store"});
}

TEST(Files, MakeDirectoriesMakesParentsAndAcceptsExisting) {
    TempDir dir;
    const std::string deep = dir / "a/b/c";
    EXPECT_TRUE(eng::Files::MakeDirectories(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(eng::Files::MakeDirectories(deep));
    EXPECT_TRUE(eng::Files::MakeDirectories(deep + "/"));
    EXPECT_FALSE(eng::Files::MakeDirectories(""));
}

// Sets or clears environment variables for one scope.
class EnvScope {
  public:
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        Apply(name, value);
    }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
    }

  private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Files, DataFolderChoiceFollowsTheEnvironment) {
    TempDir dir;
    const std::string app = glyphery::build::kAppName;
    struct Case {
        const char* name;
        std::optional<std::string> dataDir, xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"override wins", dir / "own", dir / "xdg", dir / "own"},
        {"xdg", std::nullopt, dir / "xdg", dir / "xdg" + "/" + app},
        {"xdg trailing slash", std::nullopt, dir / "xdg/", dir / "xdg" + "/" + app},
        {"empty override ignored", std::string(), dir / "xdg", dir / "xdg" + "/" + app},
        {"relative xdg ignored", std::nullopt, std::string("rel"),
         dir / "home/.local/share/" + app},
        {"home", std::nullopt, std::nullopt, dir / "home/.local/share/" + app},
    };
    for (const auto& c : cases) {
        EnvScope env;
        env.Set("HOME", dir / "home");
        env.Set("GLYPHERY_DATA_DIR", c.dataDir);
        env.Set("XDG_DATA_HOME", c.xdg);
        eng::Files::SetDataPath({});
        EXPECT_EQ(eng::Files::DataPath(), c.expected) << c.name;
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.name << ": made when first needed";
    }
    eng::Files::SetDataPath(dir / "explicit/");
    EXPECT_EQ(eng::Files::DataPath(), dir / "explicit");
    eng::Files::SetDataPath({});
}

}  // namespace
