// glyphery-scores when things go wrong around it, on SQLite: a full disk, a damaged
// file, many connections from one address, and the operator's steps (backups, the
// proxy's addresses, the secret from systemd).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "glyphery/build_config.h"
#include "tests/server/harness.h"
#include "tests/server/wire.h"

namespace glyphery::scores::test {
namespace {

using namespace std::chrono_literals;

int long_run(int quick, int full) {
    const char* v = std::getenv("GLYPHERY_SERVER_LONG");
    return v && *v == '1' ? full : quick;
}

std::string db_of(const TempDir& dir) {
    return "sqlite:" + dir.path() + "/scores.db";
}

bool sql(const std::string& path, const char* text) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, text, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A folder on a tmpfs of its own, of the given size; unmounted with the object.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& path, const char* size) : path_(path) {
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

    // Fills the disk with a file, leaving about leave bytes free.
    void fill(const std::string& name, std::size_t leave) {
        const int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        static const std::string chunk(4096, 'f');
        std::size_t written = 0;
        while (::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size())) {
            written += chunk.size();
        }
        if (leave > 0)
            (void)!::ftruncate(fd, static_cast<off_t>(written > leave ? written - leave : 0));
        ::close(fd);
    }
    void remove(const std::string& name) { ::unlink((path_ + "/" + name).c_str()); }

  private:
    std::string path_;
    bool mounted_ = false;
};

// A full disk refuses posts with 503 and says so on /healthz; once there is room
// again, posts are taken within a second, the WAL does not grow back into the room,
// and the server starts again on the nearly full disk.
TEST(ScoreFailures, AFullDiskRecoversOnceThereIsRoom) {
    TempDir dir;
    SmallDisk disk(dir.path(), "2m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::vector<std::string> args{"--db", db_of(dir), "--post-rate", "0"};
    auto s = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(s->start()) << s->error();
    int n = 0;
    auto post = [&] {
        ++n;
        return s->post(kPost, signed_post("p" + std::to_string(n), n));
    };
    ASSERT_EQ(post().body, "done");

    disk.fill("filler", 0);
    Reply refused;
    for (int i = 0; i < 50 && refused.status != 503; ++i) refused = post();
    ASSERT_EQ(refused.status, 503) << refused.body;
    const Reply health = s->get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_NE(health.body.find("full"), std::string::npos) << health.body;

    disk.remove("filler");
    const auto freed = Clock::now();
    Reply again;
    while (again.body != "done" && Clock::now() - freed < 3s) {
        again = post();
        if (again.body != "done") std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(again.body, "done");
    EXPECT_LT(Clock::now() - freed, 1s) << "posts refused after the disk had room";
    // Half a megabyte of room: far more posts than that fit, as the WAL is kept small.
    disk.fill("filler", std::size_t{512} * 1024);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(post().body, "done") << "post " << i;
    Reply ok;
    for (int i = 0; i < 40 && ok.status != 200; ++i) {
        ok = s->get("/healthz");
        if (ok.status != 200) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(ok.body, "ok\n");
    EXPECT_EQ(s->signal_and_wait(SIGTERM), 0) << s->log();

    s = std::make_unique<ServerProcess>(args);
    ASSERT_TRUE(s->start()) << "no restart on a nearly full disk: " << s->error();
    EXPECT_EQ(post().body, "done");
    EXPECT_TRUE(sql(dir.path() + "/scores.db", "PRAGMA integrity_check"));
}

// Builds a table of 3,000 entries, scores falling with the id, compacted so that the
// index's last page holds the lowest scores; then overwrites that page.
void damage_last_page(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scores (name, score) VALUES (?1, ?2)", -1, &st, nullptr);
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "n" + std::to_string(i) + std::string(40, 'x');
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1000000 - i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; VACUUM", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const int fd = ::open(path.c_str(), O_RDWR);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const std::string junk(4096, '\xab');
    ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), size - 4096), 4096);
    ::close(fd);
}

// A damaged file stops the start with the reason (and, under the sanitizers, leaks
// nothing); started anyway, the first statement that meets the damage turns every
// post away with 503 and /healthz with it, instead of burying posts in the file.
TEST(ScoreFailures, ADamagedDatabaseIsNeverTakenForAGoodOne) {
    TempDir dir;
    const std::string path = dir.path() + "/scores.db";
    {
        ServerProcess s({"--db", db_of(dir)});
        ASSERT_TRUE(s.start()) << s.error();
        EXPECT_EQ(s.signal_and_wait(SIGTERM), 0);
    }
    damage_last_page(path);
    const RunResult refused = run_to_exit({"--db", db_of(dir), "--listen", "127.0.0.1:0"});
    EXPECT_EQ(refused.exit_code, 2) << refused.output;
    EXPECT_NE(refused.output.find("is damaged (quick_check"), std::string::npos) << refused.output;

    ServerProcess s({"--db", db_of(dir), "--skip-quick-check", "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.fetch("limit=1").body, "n0" + std::string(40, 'x') + "\t1000000\n");
    EXPECT_EQ(s.get("/healthz").status, 200);
    const Reply low = s.post(kPost, signed_post("Low", 1));
    EXPECT_EQ(low.status, 503) << low.body;
    EXPECT_EQ(s.post(kPost, signed_post("High", 2000000)).status, 503);
    const Reply health = s.get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_NE(health.body.find("damaged"), std::string::npos) << health.body;
    EXPECT_EQ(health.body.find(dir.path()), std::string::npos) << "a path on /healthz";
    EXPECT_NE(s.log().find("is damaged"), std::string::npos) << s.log();

    std::ofstream(dir.path() + "/junk.db") << std::string(8192, 'j');
    const RunResult junk = run_to_exit({"--db", "sqlite:" + dir.path() + "/junk.db"});
    EXPECT_EQ(junk.exit_code, 2) << junk.output;
    EXPECT_NE(junk.output.find("not a database"), std::string::npos) << junk.output;
}

// The fetch times of a fresh client while others hold connections.
struct Probe {
    std::vector<Clock::duration> waits;
    int failed = 0;
    void once(int port) {
        Conn c(port, "127.0.0.1");
        const auto t0 = Clock::now();
        c.send(std::string("POST ") + kFetch +
               " HTTP/1.1\r\nHost: x\r\nContent-Length: 9\r\nConnection: close\r\n\r\nlimit=100");
        const auto r = c.replies(1, 10s);
        waits.push_back(Clock::now() - t0);
        if (r.size() != 1 || r[0].result_int() != 200) ++failed;
    }
    long p99_ms() {
        std::sort(waits.begin(), waits.end());
        return std::chrono::duration_cast<std::chrono::milliseconds>(waits[waits.size() * 99 / 100])
            .count();
    }
};

// One address that opens connection after connection and trickles nothing but a
// head gets 64 of them; everyone else is served as before.
TEST(ScoreFailures, OneAddressCannotTakeEveryConnection) {
    const int kHeads = long_run(1000, 10000);
    if (!raise_open_files(static_cast<rlim_t>(kHeads) + 512)) {
        GTEST_SKIP() << "the open-file limit is below " << kHeads + 512;
    }
    TempDir dir;
    ServerProcess s({"--db", db_of(dir), "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    std::vector<Conn> heads;
    heads.reserve(static_cast<std::size_t>(kHeads));
    Probe probe;
    for (int i = 0; i < kHeads; ++i) {
        heads.emplace_back(s.port(), "127.0.0.2");
        ASSERT_TRUE(heads.back().ok()) << i;
        heads.back().send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
        if (i % (kHeads / 20) == 0) probe.once(s.port());
    }
    for (int i = 0; i < 50; ++i) probe.once(s.port());
    int open = 0;
    for (auto& h : heads) open += h.wait_closed(1ms) ? 0 : 1;
    EXPECT_LE(open, 64) << "connections held by one address";
    EXPECT_GE(open, 32);
    EXPECT_EQ(probe.failed, 0);
    const long p99 = probe.p99_ms();
    std::printf("%d slow heads from one address (%d held): a fresh client's fetch p99 %ld ms\n",
                kHeads, open, p99);
    EXPECT_LT(p99, kPrompt.count()) << "fetch p99 beside the slow heads";
}

// At the connection limit, idle connections from many addresses make room for a new
// client at once instead of keeping it in the backlog.
TEST(ScoreFailures, IdleConnectionsFromManyAddressesMakeRoom) {
    const int kAddresses = long_run(10, 100), kEach = 100;
    const int total = kAddresses * kEach;
    if (!raise_open_files(static_cast<rlim_t>(total) + 512)) {
        GTEST_SKIP() << "the open-file limit is below " << total + 512;
    }
    TempDir dir;
    ServerProcess s({"--db", db_of(dir), "--max-connections", std::to_string(total),
                     "--max-connections-per-address", std::to_string(kEach), "--idle-timeout",
                     "600", "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    std::vector<Conn> idle;
    idle.reserve(static_cast<std::size_t>(total));
    for (int a = 0; a < kAddresses; ++a) {
        const std::string from = "127.0.1." + std::to_string(a + 1);
        for (int i = 0; i < kEach; ++i) {
            idle.emplace_back(s.port(), from.c_str());
            ASSERT_TRUE(idle.back().ok());
            ASSERT_TRUE(idle.back().send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        }
    }
    for (auto& c : idle) ASSERT_EQ(c.replies(1, 10s).size(), 1u);
    Probe probe;
    for (int i = 0; i < 100; ++i) probe.once(s.port());
    EXPECT_EQ(probe.failed, 0);
    const long p99 = probe.p99_ms();
    std::printf(
        "%d idle connections from %d addresses at the limit: a fresh client's fetch "
        "p99 %ld ms\n",
        total, kAddresses, p99);
    EXPECT_LT(p99, kPrompt.count()) << "fetch p99 at the connection limit";
}

// X-Forwarded-For is believed only from the proxies named, and only up to the first
// hop that is not one of them; a client elsewhere is known by its own address.
TEST(ScoreFailures, OnlyTrustedProxiesNameTheClient) {
    TempDir dir;
    ServerProcess s({"--db", db_of(dir), "--trust-proxy", "127.0.0.1, 10.0.0.0/8"});
    ASSERT_TRUE(s.start()) << s.error();
    struct Case {
        const char* from;
        std::string forwarded;
        const char* logged;
    } cases[] = {
        {"127.0.0.1", "X-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
        {"127.0.0.1", "X-Forwarded-For: 198.51.100.1, 203.0.113.8, 10.1.2.3\r\n", "203.0.113.8"},
        {"127.0.0.1", "X-Forwarded-For: 198.51.100.2\r\nX-Forwarded-For: 10.0.0.9\r\n",
         "198.51.100.2"},
        {"127.0.0.1", "X-Forwarded-For: junk, 10.4.4.4\r\n", "10.4.4.4"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.3", "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.3"},
    };
    for (const Case& c : cases) {
        Conn conn(s.port(), c.from);
        ASSERT_TRUE(conn.send("GET /healthz?" + std::string(c.logged) +
                              " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + c.forwarded +
                              "\r\n"));
        ASSERT_EQ(conn.replies(1, 5s).size(), 1u);
    }
    EXPECT_EQ(s.signal_and_wait(SIGTERM), 0);
    const std::string log = s.log();
    for (const Case& c : cases) {
        EXPECT_NE(log.find(std::string("Z ") + c.logged + " \"GET /healthz\""), std::string::npos)
            << c.forwarded << log;
    }
}

// A backup taken while posts stream in holds every post answered before it began, and
// a fresh server started on it serves them.
TEST(ScoreFailures, BackupDuringPostsRestoresEveryAcknowledgedPost) {
    TempDir dir;
    ServerProcess s({"--db", db_of(dir), "--post-rate", "0"});
    ASSERT_TRUE(s.start()) << s.error();
    std::atomic<bool> stop{false};
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::string> acked;
    std::vector<std::thread> clients;
    clients.reserve(4);
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&] {
            while (!stop.load()) {
                const std::string name = "b" + std::to_string(next++);
                if (s.post(kPost, signed_post(name, 1)).body == "done") {
                    std::lock_guard lock(mutex);
                    acked.push_back(name);
                }
            }
        });
    }
    while (next.load() < 200) std::this_thread::sleep_for(5ms);
    std::vector<std::string> before;
    {
        std::lock_guard lock(mutex);
        before = acked;
    }
    const std::string file = dir.path() + "/backup.db";
    const RunResult b = run_to_exit({"--db", db_of(dir), "--backup", file});
    std::this_thread::sleep_for(100ms);
    stop = true;
    for (auto& t : clients) t.join();
    ASSERT_EQ(b.exit_code, 0) << b.output;
    EXPECT_NE(b.output.find("backed up"), std::string::npos) << b.output;
    const RunResult twice = run_to_exit({"--db", db_of(dir), "--backup", file});
    EXPECT_EQ(twice.exit_code, 2);
    EXPECT_NE(twice.output.find("exists already"), std::string::npos) << twice.output;

    TempDir fresh;
    ASSERT_EQ(std::rename(file.c_str(), (fresh.path() + "/scores.db").c_str()), 0);
    ServerProcess restored({"--db", db_of(fresh)});
    ASSERT_TRUE(restored.start()) << restored.error();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((fresh.path() + "/scores.db").c_str(), &db), SQLITE_OK);
    std::set<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM scores", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_GE(before.size(), 100u);
    for (const auto& name : before) EXPECT_TRUE(names.count(name)) << "lost " << name;
    EXPECT_EQ(restored.post(kPost, signed_post("after", 3)).body, "done");
}

// Under systemd: the secret from LoadCredential=, and without a data folder the
// service names the flag to give.
TEST(ScoreFailures, SystemdCredentialsAndNoDataFolder) {
    TempDir dir;
    std::ofstream(dir.path() + "/secret") << "from-systemd-31\n";
    ServerProcess s({"--db", db_of(dir), "--secret-file", "secret"},
                    {"CREDENTIALS_DIRECTORY=" + dir.path(), "GLYPHERY_SCORE_SECRET="});
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(s.post(kPost, signed_post("A", 5, std::nullopt, "from-systemd-31")).body, "done");
    EXPECT_EQ(s.log().find("warning"), std::string::npos) << s.log();

    const RunResult none = run_to_exit({}, {"HOME=", "XDG_DATA_HOME="});
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_NE(none.output.find("give --db sqlite:PATH"), std::string::npos) << none.output;
}

// The built-in secret is in every copy of the game: using it is said at start.
TEST(ScoreFailures, TheBuiltInSecretIsAWarning) {
    TempDir dir;
    ServerProcess builtin({"--db", db_of(dir)}, {"GLYPHERY_SCORE_SECRET="});
    ASSERT_TRUE(builtin.start()) << builtin.error();
    EXPECT_NE(builtin.log().find("warning: no secret given"), std::string::npos) << builtin.log();
    EXPECT_EQ(builtin.log().find(glyphery::build::kScoreSecret), std::string::npos);
    ServerProcess own({"--db", "sqlite:" + dir.path() + "/other.db"});
    ASSERT_TRUE(own.start()) << own.error();
    EXPECT_EQ(own.log().find("warning"), std::string::npos) << own.log();
}

}  // namespace
}  // namespace glyphery::scores::test
