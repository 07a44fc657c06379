// The libcurl client against the real score service of the glyphery_scores fixture:
// the wire form the game speaks, end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/curl/CurlClient.h"
#include "platform/http.h"
#include "tests/harness/ScoreServiceFixture.h"

namespace {

constexpr char kPostPath[] = "/game_images/Glyphery/PHP/postScore.php?";
constexpr char kFetchPath[] = "/game_images/Glyphery/PHP/getHighscore.php";

class ScoreServiceClient : public ::testing::Test {
  protected:
    void SetUp() override {
        base = harness::ScoreServiceUrl();
        ASSERT_FALSE(base.empty()) << "the glyphery_scores fixture is not running";
    }
    void Wait(const eng::HttpRequest& req) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!req.done() && std::chrono::steady_clock::now() < end) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(req.done());
    }

    std::string base;
    eng::curl::CurlClient client;
};

TEST_F(ScoreServiceClient, FetchesTheTable) {
    eng::HttpRequest req =
        eng::Http::PostForm(base + kFetchPath, eng::Http::Form({{"limit", "100"}}));
    Wait(req);
    EXPECT_EQ(req.status(), 200);
    EXPECT_EQ(req.error(), "");
}

TEST_F(ScoreServiceClient, APostIsDoneAndTheFetchThenListsIt) {
    // A name of this run's own: other cases post to the same service at the same time.
    const std::string name = "curl" + std::to_string(std::random_device{}() % 100000);
    const std::string score = "2000000000";
    const std::string signed_ = name + score + glyphery::build::kScoreSecret;
    const std::string hash = eng::Crypto::Hex(eng::Crypto::Md5(eng::Crypto::AsBytes(signed_)));
    eng::HttpRequest post = eng::Http::PostForm(
        base + kPostPath, eng::Http::Form({{"name", name}, {"score", score}, {"hash", hash}}));
    Wait(post);
    EXPECT_EQ(post.status(), 200);
    EXPECT_EQ(post.text(), "done");
    EXPECT_EQ(post.error(), "");

    eng::HttpRequest fetch =
        eng::Http::PostForm(base + kFetchPath, eng::Http::Form({{"limit", "100"}}));
    Wait(fetch);
    EXPECT_NE(fetch.text().find(name + "\t" + score), std::string::npos) << fetch.text();
}

TEST_F(ScoreServiceClient, AWrongSignatureIsRefused) {
    eng::HttpRequest post = eng::Http::PostForm(
        base + kPostPath,
        eng::Http::Form({{"name", "forger"}, {"score", "5"}, {"hash", std::string(32, '0')}}));
    Wait(post);
    EXPECT_NE(post.text(), "done");
}

}  // namespace
