// The libcurl client against the real score service of the glyphery_scores fixture:
// the wire form the game speaks, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/curl/CurlClient.h"
#include "platform/http.h"
#include "tests/harness/ScoreServer.h"
#include "tests/harness/ScoreServiceFixture.h"
#include "tests/http/PollUntilDone.h"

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
        httptest::PollUntilDone(client, req);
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
    // A name of this run's own, and a score at the foot of the table: other cases post
    // to the same service at the same time and may count on their places.
    const std::string name = "curl" + std::to_string(std::random_device{}() % 100000);
    const std::string score = "1";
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
    EXPECT_EQ(fetch.status(), 200);
    const auto lines = std::count(fetch.text().begin(), fetch.text().end(), '\n');
    if (lines < 100) {
        EXPECT_NE(fetch.text().find(name + "\t" + score + "\n"), std::string::npos) << fetch.text();
    }
}

TEST_F(ScoreServiceClient, AWrongSignatureIsRefused) {
    eng::HttpRequest post = eng::Http::PostForm(
        base + kPostPath,
        eng::Http::Form({{"name", "forger"}, {"score", "5"}, {"hash", std::string(32, '0')}}));
    Wait(post);
    EXPECT_NE(post.text(), "done");
}

// A service of the case's own starts with an empty table, which it sends as a whole
// reply with status 200 and no body: told apart from a failure by its status and error.
TEST(OwnScoreServer, AFreshTableIsAnEmptyReplyWithStatus200) {
    harness::ScoreServer server;
    ASSERT_TRUE(server.ok()) << server.log();
    eng::curl::CurlClient client;
    eng::HttpRequest fetch =
        eng::Http::PostForm(server.url() + kFetchPath, eng::Http::Form({{"limit", "100"}}));
    httptest::PollUntilDone(client, fetch);
    ASSERT_TRUE(fetch.done());
    EXPECT_EQ(fetch.status(), 200);
    EXPECT_EQ(fetch.text(), "");
    EXPECT_EQ(fetch.error(), "");
}

}  // namespace
