// PostgreSQL: each test gets a database of its own on the cluster that the CTest
// fixture started; plus the test of several instances on one database.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/crypto.h"
#include "tests/server/harness.h"
#include "tests/server/pg_cluster.h"

namespace glyphery::scores::test {

std::string fresh_db_url(const std::string&, std::string* skip_reason) {
    const std::string state = GLYPHERY_PG_STATE_DIR;
    if (std::filesystem::exists(state + "/absent")) {
        *skip_reason = "PostgreSQL tests skipped: " + slurp(state + "/absent");
        return {};
    }
    const std::string url = slurp(state + "/url");
    if (url.empty()) {
        ADD_FAILURE() << "no PostgreSQL test cluster: run through ctest (the fixture test "
                         "server_pg_cluster_start starts it) or tools/pg-test-cluster.sh start "
                      << state;
        *skip_reason = "no cluster";
        return {};
    }
    static std::atomic<int> counter{0};
    const std::string name = "gs_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    PGconn* c = PQconnectdb(url.c_str());
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
    } else {
        const std::string sql = "CREATE DATABASE " + name;  // name is ours: digits and _
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQerrorMessage(c);
        PQclear(r);
    }
    PQfinish(c);
    if (!error.empty()) {
        ADD_FAILURE() << "cannot create a test database: " << error;
        *skip_reason = "no database";
        return {};
    }
    return url.substr(0, url.rfind('/') + 1) + name;
}

namespace {

class PgInstances : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string skip;
        db_ = fresh_db_url("", &skip);
        if (db_.empty()) GTEST_SKIP() << skip;
    }
    std::string db_;
};

bool eventually_contains(const ServerProcess& s, const std::string& row) {
    for (int i = 0; i < 400; ++i) {
        if (s.fetch().body.find(row) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Two servers on one database: a post to either shows in the other's next fetches,
// in the right order, through notifications alone (polling is off).
TEST_F(PgInstances, APostToOneInstanceReachesTheOther) {
    ServerProcess a({"--db", db_, "--post-rate", "0", "--refresh-interval", "0"});
    ServerProcess b({"--db", db_, "--post-rate", "0", "--refresh-interval", "0"});
    ASSERT_TRUE(a.start()) << a.error();
    ASSERT_TRUE(b.start()) << b.error();

    ASSERT_EQ(a.post(kPost, signed_post("FromA", 500)).body, "done");
    EXPECT_TRUE(eventually_contains(b, "FromA\t500\n")) << b.fetch().body;
    ASSERT_EQ(b.post(kPost, signed_post("FromB", 500)).body, "done");
    EXPECT_EQ(b.fetch().body, "FromB\t500\nFromA\t500\n");
    EXPECT_TRUE(eventually_contains(a, "FromB\t500\nFromA\t500\n")) << a.fetch().body;

    // A third instance started later reads the table at start.
    ServerProcess c({"--db", db_});
    ASSERT_TRUE(c.start()) << c.error();
    EXPECT_EQ(c.fetch().body, "FromB\t500\nFromA\t500\n");
}

// Both instances create the schema at once on an empty database, then take posts in
// turn; each ends with the whole table, best first.
TEST_F(PgInstances, ConcurrentStartsAndPollingConverge) {
    ServerProcess a({"--db", db_, "--post-rate", "0", "--refresh-interval", "200"});
    ServerProcess b({"--db", db_, "--post-rate", "0", "--refresh-interval", "200"});
    std::thread ta([&] { EXPECT_TRUE(a.start()) << a.error(); });
    std::thread tb([&] { EXPECT_TRUE(b.start()) << b.error(); });
    ta.join();
    tb.join();
    if (HasFailure()) return;
    for (int i = 0; i < 10; ++i) {
        const ServerProcess& to = i % 2 ? a : b;
        ASSERT_EQ(to.post(kPost, signed_post("P" + std::to_string(i), i)).body, "done");
    }
    std::string expected;
    for (int i = 9; i >= 0; --i)
        expected += "P" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    EXPECT_TRUE(eventually_contains(a, expected)) << a.fetch().body;
    EXPECT_TRUE(eventually_contains(b, expected)) << b.fetch().body;
}

std::string psql() {
    return slurp(std::string(GLYPHERY_PG_STATE_DIR) + "/bindir") + "/psql";
}

// A restart of the database: once it is back, no post is refused (no pooled
// connection that died in the restart is used), and the other instance hears of a
// post at once (its listening connection came back), with polling off.
TEST(PgDatabaseAway, ARestartRefusesNoPostOnceItIsBack) {
    OwnCluster pg;
    std::string why;
    const std::string url = pg.start(&why);
    if (url.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> args{"--db", url, "--post-rate", "0", "--refresh-interval", "0"};
    ServerProcess a(args), b(args);
    ASSERT_TRUE(a.start()) << a.error();
    ASSERT_TRUE(b.start()) << b.error();
    ASSERT_EQ(a.post(kPost, signed_post("Before", 1)).body, "done");
    ASSERT_EQ(b.post(kPost, signed_post("Before", 2)).body, "done");

    ASSERT_TRUE(pg.run("restart"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::atomic<int> done{0}, refused{0};
    std::vector<std::thread> clients;
    clients.reserve(16);
    for (int c = 0; c < 16; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < 5; ++i) {
                const ServerProcess& to = (c + i) % 2 ? a : b;
                const Reply r = to.post(kPost, signed_post("c" + std::to_string(c * 10 + i), 3));
                (r.body == "done" ? done : refused)++;
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(refused.load(), 0) << a.log() << b.log();
    EXPECT_EQ(done.load(), 80);

    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(a.post(kPost, signed_post("After", 900)).body, "done");
    EXPECT_TRUE(eventually_contains(b, "After\t900\n")) << a.log() << b.log();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

// A database whose processes are stopped: a post is answered 503 within the timeout
// (not when the database thaws), /healthz says so, and SIGTERM still ends the
// service in time.
TEST(PgDatabaseAway, AFrozenDatabaseIsAnswered503AndDoesNotHoldTheStop) {
    using Clock = std::chrono::steady_clock;
    OwnCluster pg;
    std::string why;
    const std::string url = pg.start(&why);
    if (url.empty()) GTEST_SKIP() << why;
    ServerProcess s({"--db", url, "--post-rate", "0", "--db-timeout", "1", "--stop-timeout", "4"});
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_EQ(s.post(kPost, signed_post("Before", 1)).body, "done");

    ASSERT_TRUE(pg.run("freeze"));
    auto t0 = Clock::now();
    const Reply r = s.post(kPost, signed_post("Frozen", 2));
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3)) << "the post waited for the database";
    Reply health;
    for (int i = 0; i < 50 && health.status != 503; ++i) {
        health = s.get("/healthz");
        if (health.status != 503) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(health.status, 503) << health.body;
    t0 = Clock::now();
    const int status = s.signal_and_wait(SIGTERM);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(6)) << "the stop waited for the database";
    EXPECT_TRUE(status == 0 || status == 1) << status << s.log();
    ASSERT_TRUE(pg.run("thaw"));
}

// The same with verified posts: the recordings' look-ups wait no longer for a frozen
// database than the entries do, and the fetch is still answered from memory.
TEST(PgDatabaseAway, AFrozenDatabaseHoldsNoVerifiedPostOrRecordingForLong) {
    using Clock = std::chrono::steady_clock;
    if (std::string(GLYPHERY_EXE).empty()) GTEST_SKIP() << "no game program in this build";
    OwnCluster pg;
    std::string why;
    const std::string url = pg.start(&why);
    if (url.empty()) GTEST_SKIP() << why;
    ServerProcess s({"--db", url, "--post-rate", "0", "--db-timeout", "1", "--stop-timeout", "4",
                     "--verify", "require", "--verifier", GLYPHERY_EXE, "--verify-memory",
                     GLYPHERY_TEST_VERIFY_MEMORY});
    ASSERT_TRUE(s.start()) << s.error();
    const std::string dir = GLYPHERY_RECORDINGS_DIR;
    auto post = [&](const std::string& name, int score, const std::string& file) {
        return s.post(kPost, signed_post(name, score) + "&replay=" +
                                 eng::Crypto::Base64Url(eng::Crypto::AsBytes(slurp(dir + file))));
    };
    ASSERT_EQ(post("Before", 2140, "/Headless.glyr").body, "done");
    const std::string id = s.get("/replays").body.substr(0, 1);

    ASSERT_TRUE(pg.run("freeze"));
    auto t0 = Clock::now();
    EXPECT_EQ(post("Frozen", 1950, "/UnevenFrames.glyr").status, 503);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(4)) << "the post waited for the database";
    t0 = Clock::now();
    EXPECT_EQ(s.get("/replays/" + id).status, 503);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(4)) << "the recording waited for it";
    EXPECT_EQ(s.fetch().body, "Before\t2140\n");
    ASSERT_TRUE(pg.run("thaw"));
    Reply again;
    for (int i = 0; i < 50 && again.body != "done"; ++i) {
        again = post("Thawed", 1950, "/UnevenFrames.glyr");
        if (again.body != "done") std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(again.body, "done");
    EXPECT_EQ(s.get("/replays/" + id).status, 200);
}

// A database that is not up yet when the service starts: the service keeps trying
// (up to six times --db-timeout) and starts once the database is there.
TEST(PgDatabaseAway, TheFirstConnectionIsTriedAgain) {
    OwnCluster pg;
    std::string why;
    const std::string url = pg.start(&why);
    if (url.empty()) GTEST_SKIP() << why;
    {
        ServerProcess once({"--db", url});  // creates the schema
        ASSERT_TRUE(once.start()) << once.error();
    }
    ASSERT_TRUE(pg.run("down"));
    ServerProcess s({"--db", url, "--db-timeout", "2", "--post-rate", "0"});
    std::thread up([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(pg.run("up"));
    });
    EXPECT_TRUE(s.start()) << s.error();
    up.join();
    EXPECT_EQ(s.post(kPost, signed_post("Late", 4)).body, "done");
    EXPECT_NE(s.log().find("trying again"), std::string::npos) << s.log();
}

// Posts that reach no place in the best 100 make no other instance read them: no
// notification goes out for them; one that does reach it sends one.
TEST_F(PgInstances, OnlyPostsThatReachTheBestHundredNotify) {
    ServerProcess a({"--db", db_, "--post-rate", "0", "--refresh-interval", "0"});
    ASSERT_TRUE(a.start()) << a.error();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.post(kPost, signed_post("top" + std::to_string(i), 1000 + i)).body, "done");
    }
    PGconn* listen = PQconnectdb(db_.c_str());
    ASSERT_EQ(PQstatus(listen), CONNECTION_OK) << PQerrorMessage(listen);
    PQclear(PQexec(listen, "LISTEN glyphery_scores"));
    auto heard = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        PQconsumeInput(listen);
        int n = 0;
        while (PGnotify* note = PQnotifies(listen)) {
            ++n;
            PQfreemem(note);
        }
        return n;
    };
    heard();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(a.post(kPost, signed_post("low" + std::to_string(i), 5)).body, "done");
    }
    EXPECT_EQ(heard(), 0) << "posts below the best 100 notified";
    ASSERT_EQ(a.post(kPost, signed_post("high", 5000)).body, "done");
    EXPECT_GE(heard(), 1) << "a new best entry did not notify";
    PQfinish(listen);
}

// The roles of server/deploy/postgresql-setup.sql: the owner migrates with
// --migrate; the service runs as a role that may only read and add entries, and
// without a migrated schema it says what to run.
// A database of server/deploy/postgresql-setup.sql's roles, named after this process
// and `what`: the addresses of the owner and of the running role.
struct Roles {
    std::string as_owner, as_runner;
};
bool SetUpRoles(const std::string& what, Roles& out) {
    const std::string state = GLYPHERY_PG_STATE_DIR;
    const std::string admin = slurp(state + "/url");
    if (admin.empty()) return false;
    const std::string tag = what + std::to_string(getpid());
    const std::string db = "gsr_" + tag, owner = "gso_" + tag, runner = "gsu_" + tag;
    const std::string script =
        std::string(GLYPHERY_SOURCE_DIR) + "/server/deploy/postgresql-setup.sql";
    if (shell("'" + psql() + "' -q -v ON_ERROR_STOP=1 -d '" + admin + "' -v dbname=" + db +
              " -v owner=" + owner + " -v runner=" + runner + " -f '" + script + "' >/dev/null") !=
        0)
        return false;
    const std::string base = admin.substr(0, admin.find("://") + 3);
    const std::string host = admin.substr(admin.find('@') + 1, admin.rfind('/') - admin.find('@'));
    out.as_owner = base + owner + "@" + host + db;
    out.as_runner = base + runner + "@" + host + db;
    return true;
}

TEST(PgRoles, TheServiceRunsWithSelectAndInsertOnly) {
    const std::string state = GLYPHERY_PG_STATE_DIR;
    if (std::filesystem::exists(state + "/absent")) GTEST_SKIP() << slurp(state + "/absent");
    Roles roles;
    ASSERT_TRUE(SetUpRoles("a", roles));
    const std::string& as_owner = roles.as_owner;
    const std::string& as_runner = roles.as_runner;

    const RunResult early = run_to_exit({"--db", as_runner, "--db-timeout", "1"});
    EXPECT_EQ(early.exit_code, 2);
    EXPECT_NE(early.output.find("--migrate"), std::string::npos) << early.output;
    const RunResult denied = run_to_exit({"--db", as_runner, "--migrate"});
    EXPECT_EQ(denied.exit_code, 2) << denied.output;
    const RunResult migrated = run_to_exit({"--db", as_owner, "--migrate"});
    ASSERT_EQ(migrated.exit_code, 0) << migrated.output;

    ServerProcess a({"--db", as_runner, "--post-rate", "0", "--refresh-interval", "0"});
    ServerProcess b({"--db", as_runner, "--post-rate", "0", "--refresh-interval", "0"});
    ASSERT_TRUE(a.start()) << a.error();
    ASSERT_TRUE(b.start()) << b.error();
    ASSERT_EQ(a.post(kPost, signed_post("Runner", 77)).body, "done");
    EXPECT_TRUE(eventually_contains(b, "Runner\t77\n")) << b.fetch().body;

    PGconn* c = PQconnectdb(as_runner.c_str());
    PGresult* r = PQexec(c, "DELETE FROM scores");
    EXPECT_NE(PQresultStatus(r), PGRES_COMMAND_OK) << "the running role may delete";
    PQclear(r);
    r = PQexec(c, "CREATE TABLE intruder (x int)");
    EXPECT_NE(PQresultStatus(r), PGRES_COMMAND_OK) << "the running role may create tables";
    PQclear(r);
    PQfinish(c);
}

// Verified posts under the same roles: the running role proves a game, keeps its
// recording in glyphery_replays (an identity column: no right on a sequence) and
// serves the list and the recording, with nothing but what the setup grants.
TEST(PgRoles, VerifiedGamesAndTheirRecordingsNeedNoMoreRights) {
    const std::string state = GLYPHERY_PG_STATE_DIR;
    if (std::filesystem::exists(state + "/absent")) GTEST_SKIP() << slurp(state + "/absent");
    if (std::string(GLYPHERY_EXE).empty()) GTEST_SKIP() << "no game program in this build";
    Roles roles;
    ASSERT_TRUE(SetUpRoles("v", roles));
    const RunResult migrated = run_to_exit({"--db", roles.as_owner, "--migrate"});
    ASSERT_EQ(migrated.exit_code, 0) << migrated.output;
    ServerProcess s({"--db", roles.as_runner, "--verify", "require", "--verifier", GLYPHERY_EXE,
                     "--verify-memory", GLYPHERY_TEST_VERIFY_MEMORY, "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    const std::string game = slurp(std::string(GLYPHERY_RECORDINGS_DIR) + "/Headless.glyr");
    ASSERT_FALSE(game.empty());
    const std::string replay = eng::Crypto::Base64Url(eng::Crypto::AsBytes(game));
    EXPECT_EQ(s.post(kPost, signed_post("Ada", 2140) + "&replay=" + replay).body, "done");
    EXPECT_EQ(s.post(kPost, signed_post("Bob", 2140) + "&replay=" + replay).status, 409);
    EXPECT_EQ(s.fetch("limit=100&verified=1").body, "Ada\t2140\n");
    const Reply listed = s.get("/replays");
    ASSERT_EQ(listed.status, 200);
    const std::string id = listed.body.substr(0, listed.body.find('\t'));
    EXPECT_EQ(listed.body, id + "\tAda\t2140\n");
    const Reply stored = s.get("/replays/" + id);
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, game);
}

// The first column of the first row of sql, run as who; "" (and a failure) on an error.
std::string Query(const std::string& who, const char* sql) {
    PGconn* c = PQconnectdb(who.c_str());
    PGresult* r = PQexec(c, sql);
    std::string out;
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
        out = PQgetvalue(r, 0, 0);
    else if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        ADD_FAILURE() << sql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return out;
}

// Under the same roles a proven post whose score then fails to store keeps no
// recording (the running role may not delete one), so the player's retry is verified
// and stored; and one recording posted under several names at once, all verified
// before any is stored, proves one row.
TEST(PgRoles, AScoreThatFailsToStoreLeavesNoRecordingBehind) {
    const std::string state = GLYPHERY_PG_STATE_DIR;
    if (std::filesystem::exists(state + "/absent")) GTEST_SKIP() << slurp(state + "/absent");
    if (std::string(GLYPHERY_EXE).empty()) GTEST_SKIP() << "no game program in this build";
    Roles roles;
    ASSERT_TRUE(SetUpRoles("t", roles));
    const RunResult migrated = run_to_exit({"--db", roles.as_owner, "--migrate"});
    ASSERT_EQ(migrated.exit_code, 0) << migrated.output;
    ServerProcess s({"--db", roles.as_runner, "--verify", "require", "--verifier", GLYPHERY_EXE,
                     "--verify-memory", GLYPHERY_TEST_VERIFY_MEMORY, "--verify-workers", "4",
                     "--max-connections-per-address", "64", "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    Query(roles.as_owner, "ALTER TABLE scores ADD CONSTRAINT refuse_eve CHECK (name <> 'Eve')");
    const std::string dir = GLYPHERY_RECORDINGS_DIR;
    const std::string game = slurp(dir + "/Headless.glyr");
    ASSERT_FALSE(game.empty());
    auto post = [&](const std::string& name, int score, const std::string& recording) {
        return s.post(kPost, signed_post(name, score) + "&replay=" +
                                 eng::Crypto::Base64Url(eng::Crypto::AsBytes(recording)));
    };
    const Reply refused = post("Eve", 2140, game);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "not stored, try again");
    EXPECT_EQ(Query(roles.as_runner, "SELECT count(*) FROM glyphery_replays"), "0");
    Query(roles.as_owner, "ALTER TABLE scores DROP CONSTRAINT refuse_eve");
    EXPECT_EQ(post("Eve", 2140, game).body, "done");
    EXPECT_EQ(s.fetch("limit=100&verified=1").body, "Eve\t2140\n");

    const std::string other = slurp(dir + "/UnevenFrames.glyr");
    std::vector<std::string> posts;
    posts.reserve(6);
    for (int i = 0; i < 6; ++i)
        posts.push_back(signed_post("P" + std::to_string(i), 1950) +
                        "&replay=" + eng::Crypto::Base64Url(eng::Crypto::AsBytes(other)));
    const std::vector<Reply> replies = s.post_at_once(kPost, posts);
    EXPECT_EQ(count_replies(replies, 200, "done"), 1);
    EXPECT_EQ(count_replies(replies, 409, "replay already used"), 5);
    EXPECT_EQ(Query(roles.as_runner, "SELECT count(*) FROM scores"), "2");
    EXPECT_EQ(Query(roles.as_runner, "SELECT count(*) FROM glyphery_replays"), "2");
}

}  // namespace
}  // namespace glyphery::scores::test
