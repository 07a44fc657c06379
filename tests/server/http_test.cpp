// Operation of glyphery-scores: flags, secret handling, limits and paths, run on SQLite.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "glyphery/build_config.h"
#include "tests/server/harness.h"

namespace glyphery::scores::test {
namespace {

// Each test gets its own folder and so an empty database; dir_ outlives the servers declared in
// the test body, and db() names the same file each time it is called.
class ScoreService : public ::testing::Test {
  protected:
    std::string db() const { return "sqlite:" + dir_.path() + "/scores.db"; }
    TempDir dir_;
};

TEST_F(ScoreService, BadFlagsAndUnreachableDatabasesExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
        int lines = 1;  // an unreachable database is tried again, and says so first
    } cases[] = {
        {{"--bogus"}, "unknown flag --bogus"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "nowhere"}, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, "--listen takes HOST:PORT"},
        {{"--post-rate", "-3"}, "--post-rate"},
        {{"--max-score", "2147483648"}, "--max-score"},
        {{"--tcp-nodelay", "maybe"}, "on or off"},
        {{"--db", "mysql://x"}, "--db must start with"},
        {{"--db", "postgresql://postgres@127.0.0.1:1/none", "--db-timeout", "0.2"},
         "cannot connect to PostgreSQL",
         2},
        {{"--trust-proxy"}, "--trust-proxy takes the proxies' addresses"},
        {{"--trust-proxy", "--two-entries"}, "--trust-proxy takes the proxies' addresses"},
        {{"--trust-proxy", "10.0.0.0/33"}, "not 10.0.0.0/33"},
        {{"--trust-proxy", "127.0.0.1,proxy.example"}, "--trust-proxy"},
        {{"--db-timeout", "0"}, "--db-timeout takes seconds"},
        {{"--stop-timeout", "x"}, "--stop-timeout takes seconds"},
        {{"--max-connections-per-address", "0"}, "--max-connections-per-address"},
        {{"--backup", "/tmp/x.db", "--db", "postgresql://postgres@127.0.0.1:1/none"},
         "for PostgreSQL use pg_dump"},
        {{"--db", "sqlite:/nonexistent-dir/x/scores.db"}, "cannot open SQLite database"},
        {{"--secret-file", "/nonexistent/secret"}, "cannot read --secret-file"},
        {{"--secret", "hunter2"}, "never taken from the command line"},
        {{"--secret=hunter2"}, "never taken from the command line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunResult r = run_to_exit(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), c.lines) << r.output;
        EXPECT_EQ(r.output.find("hunter2"), std::string::npos);
    }
    const RunResult help = run_to_exit({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("--db URL"), std::string::npos);
    EXPECT_NE(help.output.find("GLYPHERY_SCORE_SECRET"), std::string::npos);
}

TEST_F(ScoreService, DefaultSecretIsTheGamesBuildSetting) {
    // The bare name leaves the variable unset, so neither the caller's environment nor kSecret
    // reaches the server and its built-in secret applies.
    ServerProcess s({"--db", db()}, {"GLYPHERY_SCORE_SECRET="});
    ASSERT_TRUE(s.start()) << s.error();
    const std::string game_secret = glyphery::build::kScoreSecret;
    EXPECT_EQ(s.post(kPost, signed_post("A", 5, std::nullopt, game_secret)).body, "done");
    // signed_post falls back to kSecret here, which this server must not accept.
    EXPECT_EQ(s.post(kPost, signed_post("B", 5)).status, 403);
    EXPECT_EQ(s.fetch().body, "A\t5\n");
}

TEST_F(ScoreService, SecretFileWinsAndNoSecretOrSignatureIsLogged) {
    const std::string file = dir_.path() + "/secret";
    // The signature below is made without the newline, so the server has to leave it out of the
    // secret.
    std::ofstream(file) << "from-the-file-77\n";
    // No env is passed, so merged_env also supplies kSecret and the two sources compete.
    ServerProcess s({"--db", db(), "--secret-file", file});
    ASSERT_TRUE(s.start()) << s.error();
    const std::string body = signed_post("A", 5, std::nullopt, "from-the-file-77");
    EXPECT_EQ(s.post(kPost, body).body, "done");
    EXPECT_EQ(s.post(kPost, signed_post("B", 5)).status, 403) << "the environment lost";
    // Stopping the server first means the log is complete before it is searched.
    EXPECT_EQ(s.signal_and_wait(SIGTERM), 0);
    const std::string log = s.log();
    EXPECT_NE(log.find("\"POST /game_images/Glyphery/PHP/postScore.php\" 200"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" 403 "), std::string::npos) << log;
    EXPECT_EQ(log.find("from-the-file-77"), std::string::npos);
    EXPECT_EQ(log.find(kSecret), std::string::npos);
    // Cuts out what follows "hash=", the 32 digits signed for this post, which must not show up in
    // the log.
    EXPECT_EQ(log.find(body.substr(body.find("hash=") + 5)), std::string::npos);
}

TEST_F(ScoreService, RateLimitAnswers429AndStoresNothing) {
    ServerProcess s({"--db", db(), "--post-rate", "1", "--post-burst", "3"});
    ASSERT_TRUE(s.start()) << s.error();
    // Uses up the burst of 3 with scores 0, 1 and 2; the fetch below then lists them highest first
    // and without B.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.post(kPost, signed_post("A", i)).body, "done");
    const Reply limited = s.post(kPost, signed_post("B", 99));
    EXPECT_EQ(limited.status, 429);
    EXPECT_NE(limited.body, "done");
    EXPECT_EQ(s.fetch().body, "A\t2\nA\t1\nA\t0\n");
    EXPECT_EQ(s.fetch().status, 200) << "fetches are not limited";
}

TEST_F(ScoreService, ScoreCeilingRefusesHigherScores) {
    ServerProcess s({"--db", db(), "--post-rate", "0", "--max-score", "1000"});
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.post(kPost, signed_post("A", 1000)).body, "done");
    const Reply high = s.post(kPost, signed_post("B", 1001));
    // The signature is right, so 422 tells the ceiling apart from the 403 of a bad hash; 1000
    // itself is still accepted.
    EXPECT_EQ(high.status, 422);
    EXPECT_NE(high.body, "done");
    EXPECT_EQ(s.fetch().body, "A\t1000\n");
}

TEST_F(ScoreService, BasePathPrefixesTheGamePaths) {
    ServerProcess s({"--db", db(), "--post-rate", "0", "--base-path", "/scores/"});
    ASSERT_TRUE(s.start()) << s.error();
    // kPost starts with a slash and the flag's value ends with one, yet the path asked for has a
    // single slash between them.
    EXPECT_EQ(s.post(std::string("/scores") + kPost, signed_post("A", 5)).body, "done");
    EXPECT_EQ(s.post(kPost, signed_post("B", 5)).status, 404);
    EXPECT_EQ(s.post(std::string("/scores") + kFetch, "limit=100").body, "A\t5\n");
    EXPECT_EQ(s.get("/healthz").status, 200);
}

TEST_F(ScoreService, HealthAndMethods) {
    ServerProcess s({"--db", db()});
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.get("/healthz").status, 200);
    // 405 marks a known path with the wrong method, 404 an unknown path.
    EXPECT_EQ(s.post("/healthz", "").status, 405);
    EXPECT_EQ(s.get(kFetch).status, 405);
    EXPECT_EQ(s.get("/nothing-here").status, 404);
}

// Requests that arrive together on one connection are each answered, in order, and
// the connection ends when the client's side does.
TEST_F(ScoreService, PipelinedAndContinuedRequestsOnOneConnection) {
    ServerProcess s({"--db", db(), "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    const std::string post_body = signed_post("Pipe", 42);
    // The client announces Expect: 100-continue but sends the body without waiting, so the server
    // must write the interim reply and still find the body right behind the header.
    const std::string post = std::string("POST ") + kPost +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                             "Content-Length: " +
                             std::to_string(post_body.size()) + "\r\n\r\n" + post_body;
    const std::string fetch =
        std::string("POST ") + kFetch + " HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\nlimit=5";
    const std::string replies = s.raw(post + fetch + fetch);
    EXPECT_NE(replies.find("HTTP/1.1 100 Continue\r\n"), std::string::npos) << replies;
    // The blank line before the text ties the match to the start of a body.
    const auto done = replies.find("\r\n\r\ndone");
    const auto first = replies.find("\r\n\r\nPipe\t42\n");
    ASSERT_NE(done, std::string::npos) << replies;
    ASSERT_NE(first, std::string::npos) << replies;
    EXPECT_LT(done, first);
    // Starting one past the first match finds the second fetch's own reply.
    EXPECT_NE(replies.find("\r\n\r\nPipe\t42\n", first + 1), std::string::npos) << replies;

    const std::string closing = std::string("POST ") + kFetch +
                                " HTTP/1.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    // A further request follows the one that asks for the close and must get no answer; searching
    // from 1 skips the status line at position 0.
    const std::string one = s.raw(closing + fetch);
    EXPECT_NE(one.find("Connection: close"), std::string::npos) << one;
    EXPECT_EQ(one.find("HTTP/1.1", 1), std::string::npos) << "answered after close: " << one;
}

TEST_F(ScoreService, DefaultDatabaseLivesInTheDataFolder) {
    const std::string data = dir_.path() + "/xdg";
    {
        // The test does not create the data folder, so the server has to. The end of the block
        // stops it with SIGKILL, so the row must already be stored when the second server opens
        // the same file by its explicit URL.
        ServerProcess s({"--post-rate", "0"}, {"XDG_DATA_HOME=" + data});
        ASSERT_TRUE(s.start()) << s.error();
        EXPECT_EQ(s.post(kPost, signed_post("A", 5)).body, "done");
        EXPECT_NE(s.log().find(data + "/glyphery/scores.db"), std::string::npos) << s.log();
    }
    ServerProcess again({"--db", "sqlite:" + data + "/glyphery/scores.db"});
    ASSERT_TRUE(again.start()) << again.error();
    EXPECT_EQ(again.fetch().body, "A\t5\n");
}

}  // namespace
}  // namespace glyphery::scores::test
