// The connection side of glyphery-scores over real sockets on loopback: framing,
// limits, slow and hostile clients, pipelining and stopping.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "tests/server/harness.h"
#include "tests/server/wire.h"

namespace glyphery::scores::test {
namespace {

using namespace std::chrono_literals;

class Transport : public ::testing::Test {
  protected:
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
        // Every test client comes from 127.0.0.1: the per-address limit is lifted
        // but where a test is about it.
        std::vector<std::string> args{"--db", "sqlite:" + dir_.path() + "/scores.db", "--post-rate",
                                      "0",    "--max-connections-per-address",        "1000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto s = std::make_unique<ServerProcess>(args);
        EXPECT_TRUE(s->start()) << s->error();
        return s;
    }
    TempDir dir_;
};

// extra is placed among the header fields, so it must be made of complete lines, each ending in
// CRLF. The fixed Content-Length of 9 is the size of "limit=100" and has to change with it.
std::string fetch_request(const std::string& extra = "") {
    return std::string("POST ") + kFetch + " HTTP/1.1\r\nHost: x\r\n" + extra +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n"
           "limit=100";
}

// The length is computed, since signed bodies differ in size. No Connection field is sent, so
// under HTTP/1.1 the connection stays open by default.
std::string post_request(const std::string& body) {
    return std::string("POST ") + kPost +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool keeps_alive(const Response& r) {
    return r.keep_alive();
}

// Each row is one request (sometimes with a second one smuggled behind it): it is
// refused with the status, the connection closes, and nothing behind it is answered.
TEST_F(Transport, MalformedAndSmuggledRequestsAreRefusedAndTheConnectionCloses) {
    auto s = start();
    const std::string post = std::string("POST ") + kPost + " HTTP/1.1\r\nHost: x\r\n";
    const std::string fetch = std::string("POST ") + kFetch + " HTTP/1.1\r\nHost: x\r\n";
    const std::string smuggled = post_request(signed_post("Smuggled", 99));
    struct Case {
        const char* label;
        std::string bytes;
        unsigned status;
    } cases[] = {
        {"two Host lines", fetch + "Host: y\r\nContent-Length: 7\r\n\r\nlimit=1" + smuggled, 400},
        {"two different Content-Length",
         fetch + "Content-Length: 7\r\nContent-Length: 8\r\n\r\n" + "limit=1" + smuggled, 400},
        {"Content-Length list", fetch + "Content-Length: 7, 8\r\n\r\nlimit=1" + smuggled, 400},
        {"Content-Length then Transfer-Encoding",
         fetch + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled,
         400},
        {"Transfer-Encoding then Content-Length",
         fetch + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + smuggled,
         400},
        {"Transfer-Encoding not chunked", fetch + "Transfer-Encoding: gzip\r\n\r\n" + smuggled,
         400},
        {"chunked not alone",
         fetch + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + smuggled, 400},
        {"two Transfer-Encoding fields",
         fetch + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             smuggled,
         400},
        {"Content-Length not a number", fetch + "Content-Length: 7x\r\n\r\nlimit=1", 400},
        {"negative Content-Length", fetch + "Content-Length: -1\r\n\r\n", 400},
        {"bad chunk size", fetch + "Transfer-Encoding: chunked\r\n\r\nzz\r\nlimit=1\r\n0\r\n\r\n",
         400},
        {"space before the colon", fetch + "Content-Length : 7\r\n\r\nlimit=1" + smuggled, 400},
        {"bare LF line ends", "GET /healthz HTTP/1.1\nHost: x\n\n" + smuggled, 400},
        {"header without a colon", "GET /healthz HTTP/1.1\r\nHost x\r\n\r\n", 400},
        {"NUL in a header", std::string("GET /healthz HTTP/1.1\r\nHost: a\0b\r\n\r\n", 34), 400},
        {"request line with four parts", "GET /healthz HTTP/1.1 x\r\nHost: x\r\n\r\n", 400},
        {"no version", "GET /healthz\r\nHost: x\r\n\r\n", 400},
        {"unknown version", "GET /healthz HTTP/3.0\r\nHost: x\r\n\r\n", 400},
        {"target that is no path", "GET healthz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"post without a length", post + "\r\n" + smuggled, 411},
        {"chunked body over the limit",
         fetch + "Transfer-Encoding: chunked\r\n\r\n" +
             [] {
                 std::string body;
                 for (int i = 0; i < 5; ++i) body += "400\r\n" + std::string(1024, 'a') + "\r\n";
                 return body + "0\r\n\r\n";
             }() +
             smuggled,
         413},
        {"unknown expectation", fetch + "Expect: magic\r\nContent-Length: 7\r\n\r\nlimit=1", 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Conn conn(s->port());
        ASSERT_TRUE(conn.send(c.bytes));
        const auto replies = conn.replies(2, 5s);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].result_int(), c.status) << replies[0].body();
        EXPECT_FALSE(keeps_alive(replies[0]));
        EXPECT_TRUE(conn.wait_closed(5s));
    }
    // Identical copies of one length are one length.
    Conn same(s->port());
    ASSERT_TRUE(same.send(fetch + "Content-Length: 9\r\nContent-Length: 9\r\n\r\nlimit=100"));
    const auto replies = same.replies(1, 5s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].result_int(), 200u);
    // A multipart form is framed well but is not the game's: 415, and the connection
    // goes on.
    Conn multipart(s->port());
    const std::string form =
        "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nA\r\n--b--";
    ASSERT_TRUE(multipart.send(post + "Content-Type: multipart/form-data; boundary=b\r\n" +
                               "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" +
                               form + "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    const auto two = multipart.replies(2, 5s);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].result_int(), 415u);
    EXPECT_EQ(two[0].body(), "form expected");
    EXPECT_EQ(two[1].body(), "ok\n");
    EXPECT_EQ(s->fetch().body, "") << "a smuggled post was stored";
}

TEST_F(Transport, PipelinedRequestsAreAnsweredInOrder) {
    auto s = start();
    std::string bytes;
    constexpr int kPosts = 20;
    for (int i = 1; i <= kPosts; ++i) {
        bytes += post_request(signed_post("p" + std::to_string(i), i));
        bytes += std::string("POST ") + kFetch +
                 " HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\nlimit=1";
        bytes += "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    Conn conn(s->port());
    ASSERT_TRUE(conn.send(bytes));
    const auto replies = conn.replies(std::size_t{3} * kPosts, 20s);
    ASSERT_EQ(replies.size(), 3u * kPosts);
    for (int i = 1; i <= kPosts; ++i) {
        SCOPED_TRACE(i);
        const std::size_t at = 3 * static_cast<std::size_t>(i - 1);
        EXPECT_EQ(replies[at].body(), "done");
        // The fetch behind a post sees it: the post was answered after its commit.
        EXPECT_EQ(replies[at + 1].body(),
                  "p" + std::to_string(i) + "\t" + std::to_string(i) + "\n");
        EXPECT_EQ(replies[at + 2].body(), "ok\n");
        EXPECT_TRUE(keeps_alive(replies[at + 2]));
    }
}

TEST_F(Transport, DeclaredHugeBodyGets413WithoutReadingIt) {
    auto s = start();
    // The same check with and without the client asking for permission to send its body.
    for (const std::string expect : {"", "Expect: 100-continue\r\n"}) {
        SCOPED_TRACE(expect);
        Conn conn(s->port());
        const auto t0 = Clock::now();
        // Announces 1,000,000,000 bytes and sends none of them, so a server that waited for the
        // body before judging its size could not answer in time.
        ASSERT_TRUE(conn.send(std::string("POST ") + kPost +
                              " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                              "application/x-www-form-urlencoded\r\n" +
                              expect + "Content-Length: 1000000000\r\n\r\n"));
        const auto replies = conn.replies(1, 5s);
        const auto took = Clock::now() - t0;
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].result_int(), 413u) << "no 100 Continue for a body we refuse";
        EXPECT_EQ(replies[0].body(), "request too large");
        EXPECT_LT(took, kPrompt);
        // The connection cannot be reused, because whatever came next on it would be the announced
        // body and not a new request.
        EXPECT_TRUE(conn.wait_closed(5s));
    }
}

// Endless header lines: each connection is cut at the head limit with 431, and the
// server's memory does not grow with what they send.
TEST_F(Transport, EndlessHeadIsCutAt431AndMemoryStaysFlat) {
    auto s = start();
    ASSERT_EQ(s->get("/healthz").status, 200);
    const long idle = rss_kib(s->pid());
    ASSERT_GT(idle, 0);
    constexpr int kClients = 16;
    std::vector<std::thread> clients;
    std::atomic<int> cut{0};
    const std::string line = "X-Filler: " + std::string(90, 'f') + "\r\n";
    clients.reserve(kClients);
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            Conn conn(s->port());
            if (!conn.send("GET /healthz HTTP/1.1\r\nHost: x\r\n")) return;
            std::string chunk;
            for (int i = 0; i < 100; ++i) chunk += line;  // 10 KB a send
            // Up to 8 MB per client, or until the server answers.
            for (int i = 0; i < 800; ++i) {
                if (!conn.send(chunk)) break;
                pollfd p{conn.fd(), POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) break;
            }
            const auto replies = conn.replies(1, 10s);
            if (replies.size() == 1 && replies[0].result_int() == 431) ++cut;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(cut.load(), kClients);
    const long after = rss_kib(s->pid());
    EXPECT_LT(after - idle, 50 * 1024) << "idle " << idle << " KiB, after " << after << " KiB";
    EXPECT_EQ(s->get("/healthz").status, 200);
}

// Slow clients that trickle a head a byte a second hold no thread: a fresh client is
// answered at once throughout, and the slow ones are closed at the head time limit.
TEST_F(Transport, TricklingClientsHoldNoOneBackAndCloseAtTheHeadLimit) {
    constexpr int kSlow = 2000;
    // Each slow client takes one descriptor in this process; the 512 on top leave room for the
    // probes and everything else that is open. The limit is raised before the server starts
    // because a child process inherits it.
    if (!raise_open_files(kSlow + 512)) {
        GTEST_SKIP() << "the open-file limit is below " << kSlow + 512
                     << " and cannot be raised (ulimit -n)";
    }
    // A limit of 3 s fits well inside the 10 s that the loop below runs at most.
    auto s = start({"--head-timeout", "3"});
    std::vector<Conn> slow;
    slow.reserve(kSlow);
    // Timed from the first connect: on a loaded machine opening 2,000 connections can take
    // long enough that the first ones reach their limit soon after the last one opens.
    const auto opened = Clock::now();
    for (int i = 0; i < kSlow; ++i) {
        slow.emplace_back(s->port());
        ASSERT_TRUE(slow.back().ok()) << i;
    }
    // The text contains no blank line, so the head stays unfinished however many bytes are sent,
    // even when the index wraps round to its start.
    const std::string head = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(64, 's');
    // A default time point means "still open"; the loops below test for it and skip the clients
    // that have closed.
    std::vector<Clock::time_point> closed_at(kSlow);
    int open = kSlow;
    std::size_t next_byte = 0;
    // Both schedules start at once and advance by fixed steps from their last due time, not from
    // now, so a round that comes late is followed sooner by the next and the number of probes
    // holds up on a slow machine.
    auto next_trickle = opened;
    auto next_probe = opened;
    std::vector<Clock::duration> waits;
    while (open > 0 && Clock::now() - opened < 10s) {
        const auto now = Clock::now();
        if (now >= next_trickle) {
            // One byte to each client still open. MSG_DONTWAIT keeps a full socket buffer from
            // blocking the loop, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. The
            // result is ignored because closes are detected by the recv further down.
            for (int i = 0; i < kSlow; ++i) {
                if (closed_at[i] == Clock::time_point{}) {
                    (void)!::send(slow[i].fd(), &head[next_byte % head.size()], 1,
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            ++next_byte;
            next_trickle += 1s;
        }
        if (now >= next_probe) {
            // The probe runs in the same thread as the trickle, on the server that is holding all
            // the slow connections, so any delay they cause shows in its duration.
            const auto t0 = Clock::now();
            const Reply r = s->fetch();
            waits.push_back(Clock::now() - t0);
            EXPECT_EQ(r.status, 200);
            next_probe += 100ms;
        }
        std::vector<pollfd> fds;
        // Maps a position in fds back to its client: once client 0 has closed, fds[0] belongs to
        // client 1 and which[0] is 1.
        std::vector<int> which;
        for (int i = 0; i < kSlow; ++i) {
            if (closed_at[i] == Clock::time_point{}) {
                fds.push_back({slow[i].fd(), POLLIN, 0});
                which.push_back(i);
            }
        }
        // Waits up to 20 ms for an event, which also paces the loop when nothing is happening.
        if (::poll(fds.data(), fds.size(), 20) > 0) {
            for (std::size_t k = 0; k < fds.size(); ++k) {
                if (fds[k].revents == 0) continue;
                char buf[256];
                const ssize_t n = ::recv(fds[k].fd, buf, sizeof buf, MSG_DONTWAIT);
                // 0 is an orderly close and a negative result an error such as a reset; both count
                // as closed. Received bytes are dropped, and the client stays in the set until its
                // close arrives. A closed client is left out of the next poll set, so open goes
                // down once for each.
                if (n <= 0) {
                    closed_at[which[k]] = Clock::now();
                    --open;
                }
            }
        }
    }
    EXPECT_EQ(open, 0) << "slow clients still open 10 s after connecting";
    // At a probe every 100 ms, the 3 s before the limit give about 30 samples; fewer than 20 would
    // say little about the median.
    ASSERT_GE(waits.size(), 20u);
    std::sort(waits.begin(), waits.end());
    auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    // After the sort the middle element is the median and the last one the slowest.
    EXPECT_LT(waits[waits.size() / 2], kQuick) << "median fetch " << ms(waits[waits.size() / 2]);
    EXPECT_LT(waits.back(), kPrompt) << "slowest fetch " << ms(waits.back()) << " ms";
    const auto earliest = *std::min_element(closed_at.begin(), closed_at.end());
    // Allows half a second below the 3 s limit. Together with the check that none is left open,
    // this shows that the limit closed them, neither too early nor not at all.
    EXPECT_GE(earliest - opened, 2500ms) << "closed before the head time limit";
}

// A kept connection with nothing more to ask, and a body that stops half way, are each
// closed at their time limit, the body without an answer.
TEST_F(Transport, IdleConnectionsAndStalledBodiesCloseOnTime) {
    auto s = start({"--idle-timeout", "1", "--body-timeout", "1"});
    Conn idle(s->port());
    // A complete request is answered first, so that this connection falls under the idle limit and
    // not under the one for heads.
    ASSERT_TRUE(idle.send(fetch_request()));
    ASSERT_EQ(idle.replies(1, 5s).size(), 1u);
    Conn stalled(s->port());
    const std::string whole = fetch_request();
    // Cuts the last four bytes, "=100": the head promises 9 bytes of body and only the 5 of
    // "limit" arrive.
    ASSERT_TRUE(stalled.send(whole.substr(0, whole.size() - 4)));
    const auto t0 = Clock::now();
    EXPECT_TRUE(idle.wait_closed(5s));
    // The server's clock started a little before t0, when it finished the reply, so the lower
    // bound is 700 ms and not the full second.
    EXPECT_GE(Clock::now() - t0, 700ms);
    // No reply may come: the request never became complete, so there is nothing to answer.
    EXPECT_TRUE(stalled.replies(1, 5s).empty());
    EXPECT_TRUE(stalled.wait_closed(5s));
    EXPECT_GE(Clock::now() - t0, 700ms);
}

// At --max-connections a new client takes the place of the connection that has
// waited longest for its own client: the oldest idle one, or a head still trickling.
// Connections being answered are never displaced: with all of them busy, a newcomer
// waits in the listen backlog until one is done.
TEST_F(Transport, ConnectionsBeyondTheLimitDisplaceTheLongestWaiting) {
    auto s = start({"--max-connections", "4", "--threads", "2"});
    std::vector<Conn> held;
    for (int i = 0; i < 4; ++i) {
        held.emplace_back(s->port());
        ASSERT_TRUE(held.back().send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(held.back().replies(1, 5s).size(), 1u);
        std::this_thread::sleep_for(20ms);  // so that they wait from distinct moments
    }
    // held[3] starts a request and leaves it: still waiting, but since later.
    ASSERT_TRUE(held[3].send("GET /healthz HTTP/1.1\r\n"));
    for (int round = 0; round < 2; ++round) {
        Conn fresh(s->port());
        ASSERT_TRUE(fresh.send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        const auto replies = fresh.replies(1, kPrompt);
        ASSERT_EQ(replies.size(), 1u) << "round " << round;
        EXPECT_EQ(replies[0].body(), "ok\n");
        EXPECT_TRUE(held[round].wait_closed(kPrompt)) << "the oldest idle was kept, " << round;
        fresh.close();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(held[3].send("Host: x\r\n\r\n"));
    EXPECT_EQ(held[3].replies(1, 5s).size(), 1u) << "a younger connection was displaced";
}

// Clients that keep their connections busy while the server is told to stop: every
// request they send is answered (the last ones with "Connection: close"), and every
// post answered "done" is stored.
TEST_F(Transport, TerminateUnderKeepAliveStreamDropsNoRequest) {
    auto s = start();
    constexpr int kClients = 8;
    std::atomic<int> sent{0}, answered{0}, told_to_close{0};
    std::mutex mutex;
    std::set<int> acked;
    std::atomic<int> next_score{0};
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            Conn conn(s->port());
            for (int i = 0; i < 100000; ++i) {
                // At most 100 posts, so that every one fits the fetched table.
                const int score = (i + c) % 4 == 0 ? next_score++ : 100;
                const bool posting = score < 100;
                const std::string req =
                    posting ? post_request(signed_post("k" + std::to_string(score), score))
                            : fetch_request();
                if (!conn.send(req)) return;
                ++sent;
                const auto replies = conn.replies(1, 20s);
                if (replies.size() != 1) return;
                ++answered;
                if (posting && replies[0].body() == "done") {
                    std::lock_guard lock(mutex);
                    acked.insert(score);
                }
                if (!keeps_alive(replies[0])) {
                    ++told_to_close;
                    return;
                }
            }
        });
    }
    while (answered.load() < 200) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(s->signal_and_wait(SIGTERM), 0) << s->log();
    for (auto& t : clients) t.join();
    EXPECT_EQ(sent.load(), answered.load()) << "requests sent but never answered";
    EXPECT_EQ(told_to_close.load(), kClients);

    auto again = start();
    const std::string table = again->fetch("limit=100").body;
    for (const int score : acked) {
        const std::string row = "k" + std::to_string(score) + "\t" + std::to_string(score) + "\n";
        EXPECT_NE(table.find(row), std::string::npos) << "lost acknowledged post " << score;
    }
}

// The size of the long runs: small in the normal suites, full in
// tools/bench-server.sh (GLYPHERY_SERVER_LONG=1).
int long_run(int quick, int full) {
    const char* v = std::getenv("GLYPHERY_SERVER_LONG");
    return v && *v == '1' ? full : quick;
}

std::set<std::string> stored_names(const std::string& db_path) {
    std::set<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM scores", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return names;
}

// Clients that post on keep-alive connections and, told to close, connect again at
// once, while the server is told to stop: every request written is answered (a
// connect refused is the only way a client learns it is too late), and every "done"
// is stored. Round after round, since the faulty window is a few milliseconds wide.
TEST_F(Transport, TerminateAnswersEveryRequestOfClientsThatReconnect) {
    const int rounds = long_run(4, 150);
    constexpr int kClients = 16;
    const std::string db = dir_.path() + "/scores.db";
    std::atomic<int> next{0};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto s = start();
        std::atomic<int> sent{0}, answered{0};
        std::mutex mutex;
        std::vector<std::string> acked;
        std::vector<std::thread> clients;
        clients.reserve(kClients);
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                for (;;) {
                    Conn conn(s->port());
                    if (!conn.ok()) return;  // refused: the server has stopped listening
                    for (;;) {
                        const std::string name = "r" + std::to_string(next++);
                        if (!conn.send(post_request(signed_post(name, 7)))) break;
                        ++sent;
                        const auto replies = conn.replies(1, 20s);
                        if (replies.size() != 1) return;  // lost: counted below
                        ++answered;
                        if (replies[0].body() == "done") {
                            std::lock_guard lock(mutex);
                            acked.push_back(name);
                        }
                        if (!keeps_alive(replies[0])) break;
                    }
                }
            });
        }
        std::this_thread::sleep_for(long_run(300, 1000) * 1ms);
        EXPECT_EQ(s->signal_and_wait(SIGTERM), 0) << s->log();
        for (auto& t : clients) t.join();
        ASSERT_EQ(sent.load(), answered.load()) << "requests written but never answered";
        const auto names = stored_names(db);
        for (const auto& name : acked) {
            ASSERT_TRUE(names.count(name)) << "lost acknowledged post " << name;
        }
    }
}

TEST_F(Transport, CannotListenSaysWhy) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel choose a free one; getsockname() then reads back
    // which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening, and not just binding, makes the address plainly taken for the server's own
    // attempt.
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string where = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    // The socket stays open until the program has exited, so the port cannot become free while it
    // starts.
    const RunResult r =
        run_to_exit({"--listen", where, "--db", "sqlite:" + dir_.path() + "/scores.db"});
    ::close(fd);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("cannot listen on " + where + ": Address already in use"),
              std::string::npos)
        << r.output;
    // Exactly one newline: the reason is a single line, with no usage text or second message
    // behind it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST_F(Transport, LimitFlagsAreCheckedAndDocumented) {
    // Each row is a flag and a value it must refuse: zero, not a number, negative, too large, too
    // small, a directory that does not exist, or an origin with a path behind the host.
    const std::vector<std::string> bad[] = {
        {"--head-timeout", "0"},
        {"--idle-timeout", "x"},
        {"--body-timeout", "-1"},
        {"--send-timeout", "99999"},
        {"--max-head-bytes", "10"},
        {"--max-body-bytes", "0"},
        {"--max-connections", "0"},
        {"--threads", "0"},
        {"--commit-batch", "0"},
        {"--web-root", "/nonexistent/www"},
        {"--allow-origin", "https://a.example/path"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const RunResult r = run_to_exit(args);
        EXPECT_EQ(r.exit_code, 2);
        // The message has to name the flag at fault, so that someone with a long command line
        // knows which one to correct.
        EXPECT_NE(r.output.find(args.front()), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    const RunResult help = run_to_exit({"--help"});
    for (const char* flag :
         {"--head-timeout", "--idle-timeout", "--max-head-bytes", "--max-body-bytes",
          "--max-connections", "--web-root", "--allow-origin"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
}

// A crafted path cannot forge a field of its access log line.
TEST_F(Transport, AccessLogEscapesWhatThePathCarries) {
    auto s = start();
    Conn conn(s->port());
    // On the wire the path is /x"y\z%22: a bare quote, a backslash and a quote that is already
    // percent-encoded.
    ASSERT_TRUE(conn.send("GET /x\"y\\z%22 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    ASSERT_EQ(conn.replies(1, 5s).size(), 1u);
    conn.close();
    // The log is searched after the server has exited, when it can no longer be about to write the
    // line.
    EXPECT_EQ(s->signal_and_wait(SIGTERM), 0);
    // The quote turns into \x22 and the backslash into \x5c, so the quotes around the request in
    // the log line stay unambiguous. The %22 remains as it was sent, which shows that the path is
    // logged without decoding.
    EXPECT_NE(s->log().find("\"GET /x\\x22y\\x5cz%22\" 404 "), std::string::npos) << s->log();
}

}  // namespace
}  // namespace glyphery::scores::test
