// The pure parts of the service: form parsing, name and score checks, the signature,
// the rate limiter, the rendered top list and the commit pipeline.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/group_commit.h"
#include "server/rate_limiter.h"
#include "server/recent_posts.h"
#include "server/top_cache.h"
#include "server/validation.h"

namespace glyphery::scores {
namespace {

// Checks the score service's building blocks inside the test process, without sockets or a
// database. The first tests feed literal input to one function or cache and compare the result,
// and the limiter tests pass in their own time points instead of sleeping. The last test runs
// GroupCommit against GatedStorage, whose sync() blocks until the test opens it, so the steps of a
// commit can be seen one by one. Answers gathers the commit's callbacks, which the test compares
// with what TopCache shows.
TEST(ScoreForm, DecodesEscapesAndPlus) {
    Form f;
    // The empty pair between the two & is skipped without being counted, which leaves name, score
    // and hash.
    ASSERT_EQ(parse_form("name=A%20b+c%26&score=5&&hash=ab", f), FormError::kNone);
    ASSERT_EQ(f.count, 3u);
    bool dup = true;
    ASSERT_NE(f.find("name", &dup), nullptr);
    EXPECT_EQ(*f.find("name", &dup), "A b c&");
    EXPECT_FALSE(dup);
    EXPECT_EQ(f.find("missing", &dup), nullptr);

    // A repeated key is no parse error: find() returns the first value and reports the repeat
    // through dup, so the caller decides.
    ASSERT_EQ(parse_form("a=1&a=2", f), FormError::kNone);
    EXPECT_EQ(*f.find("a", &dup), "1");
    EXPECT_TRUE(dup);

    // A pair without '=' is malformed, and so is a % without two hex digits after it. Nine pairs
    // are well formed but too many, which has its own error.
    struct Bad {
        const char* body;
        FormError error;
    } bad[] = {{"a", FormError::kMalformed},
               {"a=%4", FormError::kMalformed},
               {"a=%", FormError::kMalformed},
               {"a=%g1", FormError::kMalformed},
               {"%=1&b", FormError::kMalformed},
               {"a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&i=9", FormError::kTooManyFields}};
    for (const auto& b : bad) EXPECT_EQ(parse_form(b.body, f), b.error) << b.body;
    // f has been through earlier calls that stored fields, so a count of 0 also shows that parsing
    // starts afresh.
    EXPECT_EQ(parse_form("", f), FormError::kNone);
    EXPECT_EQ(f.count, 0u);
}

TEST(ScoreName, AcceptsUtf8WithoutControlCharacters) {
    // The empty name and one of exactly 64 bytes are accepted. The four-byte range ends between f4
    // 8f bf bf here and f4 90 80 80 in the list of bad names.
    const std::string good[] = {"",
                                "ANN",
                                "Zo\xc3\xab",
                                "\xe6\xbc\xa2",
                                "\xf0\x9f\x8e\xb2",
                                "\xf4\x8f\xbf\xbf",
                                std::string(64, 'a'),
                                "a b~\"\\"};
    for (const auto& n : good) EXPECT_TRUE(valid_name(n)) << n;
    // The NUL is built with a count because a plain literal would end there and give the empty
    // name, which is valid.
    const std::string bad[] = {
        "\t",
        "\n",
        "\r",
        std::string(1, '\0'),
        "\x7f",
        "\xc2\x80",
        "\xc2\x9f",  // controls
        "\xff",
        "\x80",
        "\xc0\xaf",
        "\xc1\xbf",
        "\xe0\x80\xaf",  // invalid
        "\xf0\x80\x80\xaf",
        "\xed\xa0\x80",
        "\xed\xbf\xbf",
        "\xf4\x90\x80\x80",  // forms
        "\xe6\xbc",
        "\xc3",
        std::string(65, 'a'),
        std::string(32, 'a') + std::string(11, '\t'),
    };
    // PrintToString escapes the raw bytes, so a failure message stays readable.
    for (const auto& n : bad) EXPECT_FALSE(valid_name(n)) << testing::PrintToString(n);
    // Long in characters but within 64 bytes, and the other way round.
    std::string three_byte;
    // 21 characters of 3 bytes make 63 bytes and fit; one more makes 66 and is refused, although
    // it is only the 22nd character.
    for (int i = 0; i < 21; ++i) three_byte += "\xe6\xbc\xa2";
    EXPECT_TRUE(valid_name(three_byte));
    EXPECT_FALSE(valid_name(three_byte + "\xe6\xbc\xa2"));
}

TEST(ScoreNumber, IsANonNegative32BitDecimal) {
    // nullopt marks text that must be refused. Leading zeros are harmless (007 is 7), any sign is
    // refused even for zero, and 2147483648, one above the largest value, must fail rather than
    // wrap.
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"0", 0},
                 {"7", 7},
                 {"007", 7},
                 {"2147483647", 2147483647},
                 {"2147483648", std::nullopt},
                 {"99999999999999999999", std::nullopt},
                 {"-1", std::nullopt},
                 {"-0", std::nullopt},
                 {"+5", std::nullopt},
                 {" 5", std::nullopt},
                 {"5 ", std::nullopt},
                 {"", std::nullopt},
                 {"1e3", std::nullopt},
                 {"0x10", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_score(c.text), c.value) << c.text;
}

TEST(ScoreSignature, IsLowerCaseMd5OfTheJoinedFields) {
    // The digest is an array of 32 characters without a terminating NUL, so the length has to be
    // given.
    const auto hex = [](const std::array<char, 32>& a) { return std::string(a.data(), 32); };
    // This fixed digest anchors the test: the comparisons after it only set outputs of the same
    // code against each other.
    EXPECT_EQ(hex(md5_hex("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(post_signature("ANN", "500", std::nullopt, "12345")),
              hex(md5_hex("ANN50012345")));
    // The optional value goes between the score and the last argument; when absent, as above, it
    // adds nothing to the text.
    EXPECT_EQ(hex(post_signature("ANN", "500", "7", "12345")), hex(md5_hex("ANN500712345")));
    // The format joins without separators: digits can move between name and score.
    EXPECT_EQ(hex(post_signature("ANN1", "500", std::nullopt, "s")),
              hex(post_signature("ANN", "1500", std::nullopt, "s")));

    const auto sig = post_signature("A", "5", std::nullopt, "s");
    std::string given = hex(sig);
    EXPECT_TRUE(signature_matches(given, sig));
    std::string upper = given;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Without a letter the upper-case copy would equal the signature, and the next check would
    // fail for the wrong reason.
    ASSERT_NE(upper, given) << "the digest should contain a letter";
    EXPECT_FALSE(signature_matches(upper, sig));
    // Lengths of 31, 33 and 0 are refused, so a correct prefix is not enough.
    EXPECT_FALSE(signature_matches(given.substr(0, 31), sig));
    EXPECT_FALSE(signature_matches(given + "0", sig));
    EXPECT_FALSE(signature_matches("", sig));
}

TEST(ScoreRateLimiter, AllowsABurstThenRefillsAtTheRate) {
    RateLimiter limiter(30, 10);  // one token every two seconds
    const auto t0 = RateLimiter::Clock::now();
    // All ten calls carry the same time, so nothing refills in between and the burst is used up
    // exactly.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.allow("1.2.3.4", t0)) << i;
    EXPECT_FALSE(limiter.allow("1.2.3.4", t0));
    EXPECT_TRUE(limiter.allow("5.6.7.8", t0)) << "buckets are per client";
    // At half a token a second, 1.9 s give 0.95 of a token, too little. At 2.1 s there are 1.05;
    // spending one leaves 0.05, which has grown to only 0.1 at 2.2 s. The refused call at 1.9 s
    // must not restart the refill.
    EXPECT_FALSE(limiter.allow("1.2.3.4", t0 + std::chrono::milliseconds(1900)));
    EXPECT_TRUE(limiter.allow("1.2.3.4", t0 + std::chrono::milliseconds(2100)));
    EXPECT_FALSE(limiter.allow("1.2.3.4", t0 + std::chrono::milliseconds(2200)));
    // A long pause refills only up to the burst.
    const auto later = t0 + std::chrono::hours(1);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.allow("1.2.3.4", later)) << i;
    EXPECT_FALSE(limiter.allow("1.2.3.4", later));

    // A rate of 0 switches the limiter off instead of meaning "no refill": 1000 calls pass against
    // a burst of 10.
    RateLimiter off(0, 10);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.allow("x", t0));
}

TEST(ScoreRateLimiter, ManyClientsDoNotGrowWithoutBound) {
    RateLimiter limiter(30, 10);
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 300000; ++i) limiter.allow("c" + std::to_string(i), t0);
    // A client seen last can still be limited: its bucket survived the pruning.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(limiter.allow("c299999", t0));
    // The long loop took one of this client's ten tokens and the nine calls above took the rest. A
    // dropped bucket would have started again with ten, and this call would pass.
    EXPECT_FALSE(limiter.allow("c299999", t0));
}

TEST(ScoreTopList, RanksBestThenNewestAndRendersLines) {
    TopCache cache(false);
    EXPECT_EQ(cache.get()->first(100), "");
    cache.replace({{1, "old", 400, 0}, {2, "top", 500, 0}, {3, "new", 400, 0}});
    EXPECT_EQ(cache.get()->first(100), "top\t500\nnew\t400\nold\t400\n");
    EXPECT_EQ(cache.get()->first(1), "top\t500\n");
    EXPECT_EQ(cache.get()->first(0), "");
    cache.merge({{4, "newest", 400, 0}, {3, "new", 400, 0}});
    EXPECT_EQ(cache.get()->first(100), "top\t500\nnewest\t400\nnew\t400\nold\t400\n");

    std::vector<Entry> many;
    many.reserve(150);
    for (int i = 0; i < 150; ++i) many.push_back({i + 10, "n", i, 0});
    cache.merge(many);
    const auto list = cache.get();
    EXPECT_EQ(list->entries.size(), kTopSize);
    EXPECT_EQ(list->entries.front().score, 500);
    EXPECT_EQ(list->entries.back().score, 54);

    TopCache two(true);
    two.replace({{1, "a", 5, 9}});
    EXPECT_EQ(two.get()->first(100), "a\t5\t9\n");
}

// The merge's answer decides whether the other instances are told. A stored entry
// that a reload brought in before its own merge is still news for them; one that
// ranks below a full list is not.
TEST(ScoreTopList, AMergeAnswersWhetherItsEntriesAreAmongTheBest) {
    TopCache cache(false);
    cache.replace({{1, "old", 400, 0}, {2, "mine", 900, 0}});
    EXPECT_TRUE(cache.merge({{2, "mine", 900, 0}}));
    EXPECT_EQ(cache.get()->first(100), "mine\t900\nold\t400\n");

    std::vector<Entry> full;
    full.reserve(kTopSize);
    for (int i = 0; i < static_cast<int>(kTopSize); ++i) full.push_back({i + 10, "n", 100 + i, 0});
    cache.replace(full);
    EXPECT_FALSE(cache.merge({{5000, "low", 1, 0}}));
    EXPECT_TRUE(cache.merge({{5001, "high", 1000, 0}}));
}

// A backend whose flush waits until the test lets it go, and can be told to fail.
class GatedStorage final : public Storage {
  public:
    // The commit test needs the two-step path: insert() never calls sync(), so with it alone no
    // flush would start and until() would time out.
    bool split_commit() const override { return true; }
    // Does not wait for the gate, so a batch can be written while a flush is held. Ids run on
    // across batches.
    std::vector<std::int64_t> write(const std::vector<NewEntry>& entries) override {
        std::lock_guard lock(mutex_);
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < entries.size(); ++i) ids.push_back(++next_id_);
        batches_.push_back(entries.size());
        changed_.notify_all();
        return ids;
    }
    void sync() override {
        std::unique_lock lock(mutex_);
        ++syncs_started_;
        changed_.notify_all();
        // Waiting releases mutex_, which lets write() and open_one() run meanwhile. Both counters
        // only grow, so the n-th flush passes after n openings, and openings made in advance are
        // kept.
        changed_.wait(lock, [&] { return opened_ >= syncs_started_; });
        if (fail_next_) {
            // Cleared before the throw, so one request to fail spoils one flush only.
            fail_next_ = false;
            throw StorageError("flush failed");
        }
    }
    std::vector<std::int64_t> insert(const std::vector<NewEntry>& entries) override {
        return write(entries);
    }
    // Always empty, so a line in the cache can come only from entries the commit merged, not from
    // a reload.
    std::vector<Entry> top(std::size_t) override { return {}; }
    bool wait_for_change(std::chrono::milliseconds, const std::atomic<bool>&) override {
        return false;
    }
    std::size_t max_writers() const override { return 1; }
    std::string describe() const override { return "gated"; }

    // Lets one flush through (with fail, it throws).
    void open_one(bool fail = false) {
        std::lock_guard lock(mutex_);
        if (fail) fail_next_ = true;
        ++opened_;
        changed_.notify_all();
    }
    // Waits until pred holds (on the storage's lock), at most 5 s.
    template <class Pred>
    bool until(Pred pred) {
        std::unique_lock lock(mutex_);
        // pred runs with mutex_ held: it may read the members but must not call a method that
        // locks. On a timeout the result is false, so the test fails instead of hanging.
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return pred(*this); });
    }

    std::vector<std::size_t> batches_;
    int syncs_started_ = 0;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t next_id_ = 0;
    int opened_ = 0;
    bool fail_next_ = false;
};

// Answers given by the commit, by name.
struct Answers {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> got;
    GroupCommit::Done done(const std::string& name) {
        return [this, name](GroupCommit::Outcome o) {
            std::lock_guard lock(mutex);
            got.emplace_back(name, o == GroupCommit::Outcome::kStored);
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return got.size();
    }
};

TEST(ScoreGroupCommit, WritesTheNextBatchWhileOneIsFlushedAndAnswersOnlyAfterItsFlush) {
    GatedStorage storage;
    TopCache cache(false);
    Answers answers;
    {
        GroupCommit commits(storage, cache, 4, 2);
        ASSERT_TRUE(commits.submit({"A", 1, 0, {}}, answers.done("A")));
        ASSERT_TRUE(storage.until([](auto& s) { return s.syncs_started_ == 1; }));
        // A's flush is held: B, C, D are written meanwhile, two at most a batch.
        for (const char* n : {"B", "C", "D"}) {
            ASSERT_TRUE(commits.submit({n, 2, 0, {}}, answers.done(n)));
        }
        ASSERT_TRUE(storage.until([](auto& s) {
            std::size_t n = 0;
            for (auto b : s.batches_) n += b;
            return n == 4;
        }));
        EXPECT_EQ(answers.count(), 0u) << "answered before its flush";
        EXPECT_EQ(cache.get()->first(100), "");
        for (auto b : storage.batches_) EXPECT_LE(b, 2u);

        storage.open_one();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answers.count() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(answers.count(), 1u);
        EXPECT_EQ(cache.get()->first(100), "A\t1\n");
        // The next flush fails: the posts it held are refused and not shown.
        storage.open_one(true);
        for (int i = 0; i < 8; ++i) storage.open_one();
        ASSERT_TRUE(commits.submit({"E", 3, 0, {}}, answers.done("E")));
    }  // stop() writes and flushes what is queued
    ASSERT_EQ(answers.got.size(), 5u);
    EXPECT_EQ(answers.got[0], std::make_pair(std::string("A"), true));
    int refused = 0;
    const std::string shown(cache.get()->first(100));
    for (const auto& [name, ok] : answers.got) {
        refused += ok ? 0 : 1;
        EXPECT_EQ(shown.find(name + "\t") != std::string::npos, ok) << name;
    }
    EXPECT_GE(refused, 1);
}

TEST(RecentPosts, RemembersAStoredPostForADay) {
    using Claim = RecentPosts::Claim;
    RecentPosts recent;
    const auto t0 = RecentPosts::Clock::time_point{} + std::chrono::hours(1000);
    const std::string a = RecentPosts::key(NewEntry{"A", 5, 0, {}}, "ab");
    // The key tells the fields apart where their texts run together.
    EXPECT_NE(RecentPosts::key(NewEntry{"A1", 5, 0, {}}, "ab"),
              RecentPosts::key(NewEntry{"A", 15, 0, {}}, "ab"));

    EXPECT_EQ(recent.claim(a, t0), Claim::kNew);
    EXPECT_EQ(recent.claim(a, t0), Claim::kInFlight);
    recent.failed(a);  // not stored: the next try stores it
    EXPECT_EQ(recent.claim(a, t0), Claim::kNew);
    recent.stored(a, t0);
    EXPECT_EQ(recent.claim(a, t0 + std::chrono::hours(23)), Claim::kStored);
    EXPECT_EQ(recent.claim(a, t0 + std::chrono::hours(24)), Claim::kNew);
    EXPECT_EQ(recent.size(), 1u);
}

TEST(RecentPosts, ForgetsTheOldestPastItsBound) {
    RecentPosts recent;
    const auto t0 = RecentPosts::Clock::time_point{} + std::chrono::hours(1000);
    for (std::size_t i = 0; i <= RecentPosts::kMaxPosts; ++i) {
        const std::string k =
            RecentPosts::key(NewEntry{"N", static_cast<std::int32_t>(i), 0, {}}, "");
        ASSERT_EQ(recent.claim(k, t0), RecentPosts::Claim::kNew);
        recent.stored(k, t0);
    }
    EXPECT_EQ(recent.size(), RecentPosts::kMaxPosts);
    EXPECT_EQ(recent.claim(RecentPosts::key(NewEntry{"N", 0, 0, {}}, ""), t0),
              RecentPosts::Claim::kNew);
}

}  // namespace
}  // namespace glyphery::scores
