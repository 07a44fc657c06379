// Behaviour of the service over real HTTP, the same for every storage backend. Each
// test program compiles this file with SCORES_SUITE naming its backend and supplies
// fresh_db_url().
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "tests/server/harness.h"

#ifndef SCORES_SUITE
#error "SCORES_SUITE must name the test suite"
#endif

namespace glyphery::scores::test {
namespace {

// Runs the score server as a separate process and checks what its HTTP clients see: the table's
// text form, which posts are accepted, and what survives a stop. SetUp gets a database URL from
// fresh_db_url(), start() launches a server on it, and the tests send signed posts and compare the
// fetched table with the rows they expect. The tests that stop a server call start() a second time
// on the same db_, so whatever the new process returns must have come from storage. Client threads
// share atomics and a mutex-guarded set, which the main thread reads after joining them.
class SCORES_SUITE : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so this runs once per test. A skip
    // raised here also keeps the test body from running.
    void SetUp() override {
        std::string skip;
        // The directory is offered for backends that keep their database in a file; the PostgreSQL
        // version of fresh_db_url() ignores it.
        db_ = fresh_db_url(dir_.path(), &skip);
        // An empty URL is the sign that there is no database to test on; skip then holds the
        // reason.
        if (db_.empty()) GTEST_SKIP() << skip;
    }

    // Arguments in extra go after the common ones. A failed start is recorded with EXPECT, because
    // ASSERT cannot be used in a function that returns a value; the caller gets a non-null pointer
    // either way.
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
        // With the post rate at 0 the tests count on bursts being accepted: one of them sends 160
        // posts from eight threads and wants "done" for each.
        std::vector<std::string> args{"--db", db_, "--post-rate", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto s = std::make_unique<ServerProcess>(args);
        EXPECT_TRUE(s->start()) << s->error();
        return s;
    }

    // The fixture outlives the servers a test body holds in local variables, so a second start()
    // finds the same directory and database.
    TempDir dir_;
    std::string db_;
};

TEST_F(SCORES_SUITE, PostsAndFetchesInTheGameWireFormat) {
    auto s = start();
    EXPECT_EQ(s->fetch().status, 200);
    EXPECT_EQ(s->fetch().body, "") << "an empty table answers an empty body";

    EXPECT_EQ(s->post(kPost, signed_post("A", 500)).body, "done");
    EXPECT_EQ(s->post(kPost, signed_post("B", 400)).body, "done");
    EXPECT_EQ(s->fetch().body, "A\t500\nB\t400\n");

    // The newer of two equal scores comes first, as in the game's own table.
    EXPECT_EQ(s->post(kPost, signed_post("C", 400)).body, "done");
    EXPECT_EQ(s->fetch().body, "A\t500\nC\t400\nB\t400\n");

    // Each body is sent as it stands. An empty body asks for the default number of rows, a limit
    // above the three stored rows returns just those three, 0 returns none, and an unrelated field
    // is ignored.
    struct Limit {
        const char* body;
        const char* expected;
    } limits[] = {
        {"limit=2", "A\t500\nC\t400\n"},
        {"", "A\t500\nC\t400\nB\t400\n"},
        {"limit=1000", "A\t500\nC\t400\nB\t400\n"},
        {"limit=0", ""},
        {"limit=1&other=x", "A\t500\n"},
    };
    for (const auto& l : limits) EXPECT_EQ(s->fetch(l.body).body, l.expected) << l.body;
    // A negative or repeated limit is refused with 400; it is neither clamped nor settled by
    // picking one of the two values.
    EXPECT_EQ(s->fetch("limit=-1").status, 400);
    EXPECT_EQ(s->fetch("limit=1&limit=2").status, 400);
}

TEST_F(SCORES_SUITE, NamesKeepTheirBytes) {
    auto s = start();
    // Covers multi-byte UTF-8, characters that have a meaning in form encoding, the empty name,
    // and 64 bytes, the longest length accepted: the next test has 65 refused.
    const std::vector<std::string> names = {
        "Zo\xc3\xab", "a&b=c+d %",        "\xe6\xbc\xa2\xe5\xad\x97",
        "",           "\xf0\x9f\x8e\xb2", std::string(64, 'x')};
    std::int64_t score = 100;
    std::vector<std::string> rows;
    for (const auto& n : names) {
        EXPECT_EQ(s->post(kPost, signed_post(n, score)).body, "done") << n;
        // Scores climb by 10 from 100, so the latest name is always the best and its row goes to
        // the front. The empty name, fourth in the list, gives the row "\t130".
        rows.insert(rows.begin(), n + "\t" + std::to_string(score));
        score += 10;
    }
    EXPECT_EQ(s->fetch().body, lines(rows));
}

// Every refusal answers 4xx and something other than "done", and leaves the table as
// it was. The bodies are signed correctly unless the signature is what is wrong.
TEST_F(SCORES_SUITE, BadPostsAreRefusedAndStoreNothing) {
    auto s = start();
    ASSERT_EQ(s->post(kPost, signed_post("Seed", 10)).body, "done");
    const std::string before = s->fetch().body;
    ASSERT_EQ(before, "Seed\t10\n");

    const std::string form = "application/x-www-form-urlencoded";
    std::string upper = signed_post("A", 5);
    for (std::size_t i = upper.find("hash=") + 5; i < upper.size(); ++i) {
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    }
    struct Case {
        const char* label;
        std::string method;
        std::string path;
        std::string body;
        std::string type;
    } cases[] = {
        {"missing name", "POST", kPost, "score=5&hash=" + md5_lower(std::string("5") + kSecret),
         form},
        {"missing score", "POST", kPost, "name=A&hash=" + md5_lower(std::string("A") + kSecret),
         form},
        {"missing hash", "POST", kPost, "name=A&score=5", form},
        {"duplicate name", "POST", kPost, signed_post("A", 5) + "&name=B", form},
        {"duplicate score", "POST", kPost, signed_post("A", 5) + "&score=5", form},
        {"duplicate hash", "POST", kPost, signed_post("A", 5) + "&hash=00", form},
        {"wrong secret", "POST", kPost, signed_post("A", 5, std::nullopt, "guess"), form},
        {"upper-case hash", "POST", kPost, upper, form},
        {"empty hash", "POST", kPost, "name=A&score=5&hash=", form},
        {"TAB in name", "POST", kPost, signed_post("A\tB", 5), form},
        {"LF in name", "POST", kPost, signed_post("A\nB", 5), form},
        {"CR in name", "POST", kPost, signed_post("A\rB", 5), form},
        {"NUL in name", "POST", kPost, signed_post(std::string("A\0B", 3), 5), form},
        {"DEL in name", "POST", kPost, signed_post("A\x7f", 5), form},
        {"C1 control in name", "POST", kPost, signed_post("A\xc2\x85", 5), form},
        {"invalid byte in name", "POST", kPost, signed_post("A\xff", 5), form},
        {"overlong UTF-8", "POST", kPost, signed_post("\xc0\xaf", 5), form},
        {"UTF-16 surrogate", "POST", kPost, signed_post("\xed\xa0\x80", 5), form},
        {"truncated UTF-8", "POST", kPost, signed_post("A\xe6\xbc", 5), form},
        {"65-byte name", "POST", kPost, signed_post(std::string(65, 'n'), 5), form},
        {"negative score", "POST", kPost, signed_post("A", -5), form},
        {"overflowing score", "POST", kPost, signed_post("A", 2147483648LL), form},
        {"huge score", "POST", kPost, signed_post("A", 99999999999999LL), form},
        {"score with plus", "POST", kPost,
         "name=A&score=%2B5&hash=" + md5_lower(std::string("A+5") + kSecret), form},
        {"score with space", "POST", kPost,
         "name=A&score=+5&hash=" + md5_lower(std::string("A 5") + kSecret), form},
        {"score not a number", "POST", kPost,
         "name=A&score=5x&hash=" + md5_lower(std::string("A5x") + kSecret), form},
        {"empty score", "POST", kPost,
         "name=A&score=&hash=" + md5_lower(std::string("A") + kSecret), form},
        {"second score without two entries", "POST", kPost, signed_post("A", 5, 7), form},
        {"broken escape", "POST", kPost,
         "name=%zz&score=5&hash=" + md5_lower(std::string("%zz5") + kSecret), form},
        {"pair without =", "POST", kPost, signed_post("A", 5) + "&junk", form},
        {"too many fields", "POST", kPost, signed_post("A", 5) + "&a=1&b=2&c=3&d=4&e=5&f=6", form},
        {"body over 4 KiB", "POST", kPost, signed_post("A", 5) + "&pad=" + std::string(5000, 'p'),
         form},
        {"not a form", "POST", kPost, signed_post("A", 5), "application/json"},
        {"GET", "GET", kPost, "", form},
        {"wrong path", "POST", "/game_images/Glyphery/PHP/postscore.php", signed_post("A", 5),
         form},
        {"no path", "POST", "/", signed_post("A", 5), form},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Reply r = c.method == "GET" ? s->get(c.path) : s->post(c.path, c.body, c.type);
        EXPECT_GE(r.status, 400);
        EXPECT_LT(r.status, 500);
        EXPECT_NE(r.body, "done");
        EXPECT_FALSE(r.body.empty());
        EXPECT_LT(r.body.size(), 64u);
    }
    // Bytes that are not HTTP at all.
    const std::string garbage[] = {
        std::string("\x00\x01\x02\xff\xfe\r\n\r\n\x00", 10),
        "POST " + std::string(kPost) + " HTTP/1.1\r\nContent-Length: -5\r\n\r\n" +
            signed_post("A", 5),
        "GARBAGE\r\n\r\n",
        "POST " + std::string(kPost) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n",
    };
    for (const auto& g : garbage) EXPECT_EQ(s->raw(g).find("\r\n\r\ndone"), std::string::npos);

    EXPECT_EQ(s->fetch().body, before);
}

TEST_F(SCORES_SUITE, KeepsTheBestHundredOfManyConcurrentPosts) {
    auto s = start();
    constexpr int kThreads = 8, kPerThread = 20;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int score = t * kPerThread + i;  // 0..159, all different
                if (s->post(kPost, signed_post("p" + std::to_string(score), score)).body ==
                    "done") {
                    ++done;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(done.load(), kThreads * kPerThread);
    std::vector<std::string> rows;
    for (int score = 159; score >= 60; --score) {
        rows.push_back("p" + std::to_string(score) + "\t" + std::to_string(score));
    }
    EXPECT_EQ(s->fetch().body, lines(rows));
    EXPECT_EQ(s->fetch("limit=100").body, lines(rows));
}

// Posts stream in from several clients while the server is killed without warning;
// after a restart every post that had been answered "done" is in the table.
TEST_F(SCORES_SUITE, KillingTheServerLosesNoAcknowledgedPost) {
    auto s = start();
    const int port = s->port();
    constexpr int kThreads = 6, kMaxPosts = 100, kKillAfter = 40;
    std::atomic<int> next{0}, acked_count{0};
    std::mutex mutex;
    std::set<int> acked;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                const int score = next++;
                if (score >= kMaxPosts) return;
                const Reply r = s->post(kPost, signed_post("k" + std::to_string(score), score));
                if (r.body == "done") {
                    std::lock_guard lock(mutex);
                    acked.insert(score);
                    ++acked_count;
                } else if (r.status == 0) {
                    return;  // the server is gone
                }
            }
        });
    }
    for (int i = 0; i < 3000 && acked_count.load() < kKillAfter; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(s->signal_and_wait(SIGKILL), 128 + SIGKILL);
    for (auto& t : threads) t.join();
    ASSERT_GE(acked.size(), 1u);
    (void)port;

    auto again = start();
    const std::string table = again->fetch().body;
    for (const int score : acked) {
        const std::string row = "k" + std::to_string(score) + "\t" + std::to_string(score) + "\n";
        EXPECT_NE(table.find(row), std::string::npos) << "lost acknowledged post " << score;
    }
}

// SIGTERM lets the requests in flight finish; their entries are stored.
TEST_F(SCORES_SUITE, TerminateFinishesRequestsInFlight) {
    auto s = start();
    constexpr int kThreads = 6;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::set<int> acked;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const int score = next++;
                if (score >= 90) return;
                const Reply r = s->post(kPost, signed_post("t" + std::to_string(score), score));
                if (r.body == "done") {
                    std::lock_guard lock(mutex);
                    acked.insert(score);
                } else if (r.status == 0) {
                    return;
                }
            }
        });
    }
    for (int i = 0; i < 3000 && next.load() < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s->signal_and_wait(SIGTERM), 0) << s->log();
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_NE(s->log().find("SIGTERM"), std::string::npos);

    auto again = start();
    const std::string table = again->fetch().body;
    for (const int score : acked) {
        const std::string row = "t" + std::to_string(score) + "\t" + std::to_string(score) + "\n";
        EXPECT_NE(table.find(row), std::string::npos) << "lost acknowledged post " << score;
    }
}

TEST_F(SCORES_SUITE, TwoEntriesCarryTheSecondScore) {
    auto s = start({"--two-entries"});
    EXPECT_EQ(s->post(kPost, signed_post("A", 500, 7)).body, "done");
    EXPECT_EQ(s->post(kPost, signed_post("B", 600, 0)).body, "done");
    // The second score is a third column, and the first one decides the order: B with 600 and 0
    // stands above A with 500 and 7.
    EXPECT_EQ(s->fetch().body, "B\t600\t0\nA\t500\t7\n");

    // With --two-entries the second score is required; without the flag, sending one is refused,
    // as the table of bad posts checks.
    const Reply missing = s->post(kPost, signed_post("C", 700));
    EXPECT_EQ(missing.status, 400);
    // The second score is signed too: changing it breaks the signature.
    std::string forged = signed_post("C", 700, 1);
    // Swaps eight characters for eight and keeps the old hash. The answer is 403 for a signature
    // that does not match, as opposed to 400 for the correctly signed but negative score below.
    forged.replace(forged.find("score2=1"), 8, "score2=9");
    EXPECT_EQ(s->post(kPost, forged).status, 403);
    EXPECT_EQ(s->post(kPost, signed_post("C", 700, -1)).status, 400);
    // C's 700 would have led the table, so the unchanged text shows that none of its three posts
    // was stored.
    EXPECT_EQ(s->fetch().body, "B\t600\t0\nA\t500\t7\n");
}

// A game sends a post again when the reply to the first was lost: the same name, score
// and signature within a day is answered as stored and stores one row; the same name
// and score under another game's signature is another post.
TEST_F(SCORES_SUITE, ARepeatedPostIsAnsweredAsStoredAndStoresOneRow) {
    auto s = start({"--two-entries"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->post(kPost, signed_post("A", 500, 7)).body, "done");
    EXPECT_EQ(s->fetch().body, "A\t500\t7\n");
    EXPECT_EQ(s->post(kPost, signed_post("A", 500, 8)).body, "done");
    EXPECT_EQ(s->fetch().body, "A\t500\t8\nA\t500\t7\n");
    // A refused post is not remembered: it stays refused and stores nothing.
    std::string forged = signed_post("B", 600, 1);
    forged.replace(forged.find("score2=1"), 8, "score2=9");
    EXPECT_EQ(s->post(kPost, forged).status, 403);
    EXPECT_EQ(s->post(kPost, forged).status, 403);
    EXPECT_EQ(s->fetch().body, "A\t500\t8\nA\t500\t7\n");
}

}  // namespace
}  // namespace glyphery::scores::test
