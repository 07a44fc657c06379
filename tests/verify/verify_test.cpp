// The score service with --verify: a post is stored only when the game's own program,
// playing its recording back, reaches its score. Real recordings of real games, and the
// attacks a forger would try: another score, an endless game, a bomb, random and cut
// bytes, a recording used twice, another rules version, many posts at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/compress.h"
#include "platform/crypto.h"
#include "platform/recording.h"
#include "tests/server/harness.h"

namespace glyphery::scores::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A real game (2140 points, eleven words) and another (1950 points).
Bytes Game2140() {
    return ReadFile(std::string(GLYPHERY_RECORDINGS_DIR) + "/Headless.glyr");
}
Bytes Game1950() {
    return ReadFile(std::string(GLYPHERY_RECORDINGS_DIR) + "/UnevenFrames.glyr");
}

std::string PostWith(const std::string& name, std::int64_t score, const Bytes& recording) {
    return signed_post(name, score) + "&replay=" + eng::Crypto::Base64Url(recording);
}

// Each case's service with a database of its own.
ServerProcess Service(const char* mode, std::vector<std::string> more = {}) {
    static TempDir dbs;
    static std::atomic<int> n{0};
    std::vector<std::string> args = {"--verify",
                                     mode,
                                     "--verifier",
                                     GLYPHERY_EXE,
                                     "--post-rate",
                                     "0",
                                     "--verify-memory",
                                     GLYPHERY_TEST_VERIFY_MEMORY,
                                     "--db",
                                     "sqlite:" + dbs.path() + "/" + std::to_string(++n) + ".db"};
    args.insert(args.end(), more.begin(), more.end());
    return ServerProcess(args);
}

// A recording of nothing but frames, as a forger would write one.
Bytes Frames(std::int64_t count, std::uint16_t rules = 1) {
    eng::RecordingHeader header;
    header.rulesVersion = rules;
    eng::RecordingWriter w(header);
    eng::RecordedFrame f;
    f.ticks = 120000;
    f.width = 1024;
    f.height = 768;
    f.orientation = eng::ScreenOrientation::LandscapeLeft;
    for (std::int64_t i = 0; i < count; ++i) w.Add(f);
    return w.Finish();
}

TEST(Verify, AProvenPostIsStoredWithItsRecordingAndListed) {
    auto s = Service("require");
    ASSERT_TRUE(s.start()) << s.error();
    const Bytes game = Game2140();
    ASSERT_FALSE(game.empty());
    const Reply r = s.post(kPost, PostWith("Ada", 2140, game));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "done");
    EXPECT_EQ(s.fetch().body, "Ada\t2140\n");
    EXPECT_EQ(s.fetch("limit=100&verified=1").body, "Ada\t2140\n");
    const Reply listed = s.get("/replays");
    EXPECT_EQ(listed.body, "1\tAda\t2140\n");
    const Reply stored = s.get("/replays/1");
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(Bytes(stored.body.begin(), stored.body.end()), game);
    EXPECT_EQ(s.get("/replays/2").status, 404);
    EXPECT_EQ(s.get("/replays/x").status, 404);
    // Without a recording, a post proves nothing.
    const Reply bare = s.post(kPost, signed_post("Bob", 10));
    EXPECT_EQ(bare.status, 422);
    EXPECT_EQ(bare.body, "replay required");
}

// The page fetches the proven rows' ids and a row's recording from wherever it is
// served: the list is answered to a POST as well (the game's HTTP layer posts forms),
// and both carry the CORS header for an allowed origin.
TEST(Verify, TheListAndTheRecordingsServeAPageOfAnotherOrigin) {
    auto s = Service("require", {"--allow-origin", "https://play.example"});
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_EQ(s.post(kPost, PostWith("Ada", 2140, Game2140())).body, "done");
    EXPECT_EQ(s.post("/replays", "").body, "1\tAda\t2140\n");
    auto ask = [&](const std::string& method, const std::string& path, const std::string& origin) {
        return s.raw(method + " " + path + " HTTP/1.1\r\nHost: x\r\nOrigin: " + origin +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        const std::string list = ask(method, "/replays", "https://play.example");
        EXPECT_NE(list.find("200 OK"), std::string::npos) << list;
        EXPECT_NE(list.find("Access-Control-Allow-Origin: https://play.example"), std::string::npos)
            << list;
    }
    const std::string one = ask("GET", "/replays/1", "https://play.example");
    EXPECT_NE(one.find("Access-Control-Allow-Origin: https://play.example"), std::string::npos);
    EXPECT_EQ(ask("GET", "/replays/1", "https://evil.example").find("Access-Control-Allow-Origin"),
              std::string::npos);
    // A recording is only read.
    const std::string posted = ask("POST", "/replays/1", "https://play.example");
    EXPECT_NE(posted.find("405"), std::string::npos) << posted;
}

TEST(Verify, ForgedAndBrokenRecordingsAreRefusedAndStoreNothing) {
    auto s = Service("require");
    ASSERT_TRUE(s.start()) << s.error();
    const Bytes game = Game2140();
    Bytes otherRules = game;
    otherRules[6] = 99;
    Bytes newerFormat = game;
    newerFormat[4] = static_cast<std::uint8_t>(eng::RecordingHeader::kFormatVersion + 1);
    Bytes cut(game.begin(), game.begin() + static_cast<long>(game.size() / 2));
    Bytes flipped = game;
    flipped[game.size() / 2] ^= 0x40;
    Bytes random(3000);
    std::uint32_t x = 12345;
    for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    // States 32 MiB inflated: refused before a byte is inflated.
    Bytes bomb = game;
    bomb[8] = 0, bomb[9] = 0, bomb[10] = 0, bomb[11] = 2;
    // States its true size, but the size of a whole game's worth of frames.
    const Bytes endless = Frames(2'000'000);

    struct Case {
        const char* what;
        std::int64_t score;
        Bytes recording;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"a higher score than the game made", 2141, game, 422, "replay does not reach this score"},
        {"a lower score than the game made", 2000, game, 422, "replay does not reach this score"},
        {"a game that never ends", 0, Frames(20000), 422, "replay does not reach this score"},
        {"a game beyond the frame limit", 0, endless, 422, "replay too long"},
        {"another rules version", 2140, otherRules, 422,
         "replay of a rules version this service does not have"},
        {"a newer format", 2140, newerFormat, 422,
         "replay of a rules version this service does not have"},
        {"a decompression bomb", 2140, bomb, 422, "replay too long"},
        {"a cut recording", 2140, cut, 400, "bad replay"},
        {"a flipped bit", 2140, flipped, 400, "bad replay"},
        {"random bytes", 2140, random, 400, "bad replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = s.post(kPost, PostWith("Eve", c.score, c.recording));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
    for (const char* field : {"replay=not*base64", "replay=A", "replay="}) {
        SCOPED_TRACE(field);
        const Reply r = s.post(kPost, signed_post("Eve", 5) + "&" + field);
        EXPECT_GE(r.status, 400);
        EXPECT_NE(r.body, "done");
    }
    EXPECT_EQ(s.fetch().body, "");
    EXPECT_EQ(s.get("/replays").body, "");
}

// The game of a recording packed anew: its frames inflated and deflated at another
// level, as anyone who fetched it from /replays/ID could.
Bytes Repacked(const Bytes& file) {
    std::vector<std::uint8_t> raw(file[8] | file[9] << 8 | file[10] << 16 | file[11] << 24);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, file.data() + 12, file.size() - 12), Z_OK);
    Bytes out(file.begin(), file.begin() + 12);
    out.resize(12 + compressBound(rawSize));
    uLongf packed = out.size() - 12;
    EXPECT_EQ(compress2(out.data() + 12, &packed, raw.data(), rawSize, 1), Z_OK);
    out.resize(12 + packed);
    return out;
}

TEST(Verify, ARecordingProvesOneRow) {
    auto s = Service("require");
    ASSERT_TRUE(s.start()) << s.error();
    const Bytes game = Game2140();
    EXPECT_EQ(s.post(kPost, PostWith("Ada", 2140, game)).body, "done");
    // The same post again (its reply was lost) is answered as stored; the recording
    // under another name is someone else's game.
    EXPECT_EQ(s.post(kPost, PostWith("Ada", 2140, game)).body, "done");
    const Reply stolen = s.post(kPost, PostWith("Mallory", 2140, game));
    EXPECT_EQ(stolen.status, 409);
    EXPECT_EQ(stolen.body, "replay already used");
    // Packed anew it is still Ada's game.
    const Bytes repacked = Repacked(game);
    ASSERT_NE(repacked, game);
    const Reply repackedReply = s.post(kPost, PostWith("Mallory", 2140, repacked));
    EXPECT_EQ(repackedReply.status, 409);
    EXPECT_EQ(repackedReply.body, "replay already used");
    EXPECT_EQ(s.fetch().body, "Ada\t2140\n");
    EXPECT_EQ(s.get("/replays").body, "1\tAda\t2140\n");
}

// One statement on the service's database file, as the operator's sqlite3 would run it;
// the first column of the first row, or "" (and a failure) on an error.
std::string Sql(const std::string& db, const char* sql) {
    sqlite3* c = nullptr;
    std::string out;
    if (sqlite3_open(db.c_str(), &c) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(c);
    } else {
        sqlite3_busy_timeout(c, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(c);
        } else {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(c);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    return out;
}

// A proven post whose entry then fails to store keeps no recording, so the player's
// retry is verified and stored; and one recording posted under several names at once
// (all verified before any is stored) proves one row only.
TEST(Verify, AnEntryThatFailsToStoreLeavesNoRecordingBehind) {
    TempDir dir;
    const std::string db = dir.path() + "/scores.db";
    ServerProcess s({"--verify", "require", "--verifier", GLYPHERY_EXE, "--post-rate", "0",
                     "--verify-memory", GLYPHERY_TEST_VERIFY_MEMORY, "--verify-workers", "4",
                     "--max-connections-per-address", "64", "--db", "sqlite:" + db});
    ASSERT_TRUE(s.start()) << s.error();
    Sql(db,
        "CREATE TRIGGER refuse_eve BEFORE INSERT ON scores WHEN NEW.name = 'Eve'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Bytes game = Game2140();
    const Reply refused = s.post(kPost, PostWith("Eve", 2140, game));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "not stored, try again");
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM replays"), "0");
    Sql(db, "DROP TRIGGER refuse_eve");
    EXPECT_EQ(s.post(kPost, PostWith("Eve", 2140, game)).body, "done");
    EXPECT_EQ(s.get("/replays").body, "1\tEve\t2140\n");

    const Bytes other = Game1950();
    std::vector<std::string> posts;
    posts.reserve(6);
    for (int i = 0; i < 6; ++i) posts.push_back(PostWith("P" + std::to_string(i), 1950, other));
    const std::vector<Reply> replies = s.post_at_once(kPost, posts);
    EXPECT_EQ(count_replies(replies, 200, "done"), 1);
    EXPECT_EQ(count_replies(replies, 409, "replay already used"), 5);
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM scores"), "2");
    EXPECT_EQ(Sql(db, "SELECT count(*) FROM replays"), "2");
}

TEST(Verify, MarkStoresEveryPostAndFlagsTheProvenOnes) {
    auto s = Service("mark");
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.post(kPost, PostWith("Ada", 2140, Game2140())).body, "done");
    EXPECT_EQ(s.post(kPost, PostWith("Eve", 99999, Game1950())).body, "done");
    EXPECT_EQ(s.post(kPost, signed_post("Old", 500)).body, "done");
    EXPECT_EQ(s.fetch().body, "Eve\t99999\nAda\t2140\nOld\t500\n");
    EXPECT_EQ(s.fetch("verified=1").body, "Ada\t2140\n");
    EXPECT_EQ(s.get("/replays").body, "1\tAda\t2140\n");
    // Eve's recording is kept too, for the operator to look at.
    EXPECT_EQ(s.get("/replays/2").status, 200);
}

TEST(Verify, OffKeepsTheServiceAsItWas) {
    auto s = Service("off");
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.post(kPost, PostWith("Eve", 99999, Game1950())).body, "done");
    EXPECT_EQ(s.post(kPost, signed_post("Old", 500)).body, "done");
    EXPECT_EQ(s.fetch().body, "Eve\t99999\nOld\t500\n");
    EXPECT_EQ(s.get("/replays").status, 404);
}

TEST(Verify, AMissingVerifierIsAStartUpError) {
    const RunResult r = run_to_exit({"--verify", "require", "--verifier", "/nonexistent/glyphery"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("--verifier /nonexistent/glyphery is not an executable program"),
              std::string::npos)
        << r.output;
}

// 64 games of their own (a score of 0 each: OK pressed on every deal), posted at once to
// a pool of four workers: every post is answered, each after its own verification and
// the queue before it, and fetches go on being answered meanwhile.
TEST(Verify, SixtyFourVerificationsAtOnce) {
    TempDir dir;
    std::vector<Bytes> games(64);
    std::vector<std::thread> makers;
    std::atomic<int> made{0};
    makers.reserve(8);
    for (int t = 0; t < 8; ++t)
        makers.emplace_back([&, t] {
            for (int i = t; i < 64; i += 8) {
                const std::string file = dir.path() + "/g" + std::to_string(i) + ".glyr";
                const std::string cmd =
                    std::string("\"") + GLYPHERY_EXE + "\" --headless --seed " +
                    std::to_string(100 + i) +
                    " --start-scene GameScene --frames 4500 --data-dir \"" + dir.path() + "/d" +
                    std::to_string(i) + "\" --touches \"" + GLYPHERY_TOUCHES_DIR +
                    "/press-ok-every-turn.touches\" --record \"" + file + "\" >/dev/null 2>&1";
                if (std::system(cmd.c_str()) == 0) {
                    games[static_cast<std::size_t>(i)] = ReadFile(file);
                    ++made;
                }
            }
        });
    for (auto& m : makers) m.join();
    ASSERT_EQ(made, 64);

    auto s = Service("require", {"--verify-workers", "4", "--max-connections-per-address", "256"});
    ASSERT_TRUE(s.start()) << s.error();
    std::vector<Reply> replies(64);
    std::vector<std::thread> posters;
    posters.reserve(64);
    for (int i = 0; i < 64; ++i)
        posters.emplace_back([&, i] {
            replies[static_cast<std::size_t>(i)] = s.post(
                kPost, PostWith("P" + std::to_string(i), 0, games[static_cast<std::size_t>(i)]));
        });
    std::atomic<bool> posting{true};
    int fetches = 0, fetched = 0;
    std::thread fetcher([&] {
        while (posting) {
            ++fetches;
            if (s.fetch().status == 200) ++fetched;
        }
    });
    for (auto& p : posters) p.join();
    posting = false;
    fetcher.join();
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replies[static_cast<std::size_t>(i)].body, "done");
    }
    EXPECT_GT(fetches, 0);
    EXPECT_EQ(fetched, fetches);
    std::string listed = s.get("/replays").body;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 64);
}

}  // namespace
}  // namespace glyphery::scores::test
