// PostgreSQL: each test gets a database of its own on the cluster that the CTest
// fixture started; plus the test of several instances on one database.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/harness.h"

namespace glyphery::scores::test {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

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

}  // namespace
}  // namespace glyphery::scores::test
