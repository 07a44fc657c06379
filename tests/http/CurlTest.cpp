// The libcurl client against real HTTP peers on loopback: a tiny test-only server
// (cpp-httplib) that echoes, fails, answers late, redirects or floods.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "glue/ScoreService.h"
#include "platform/curl/CurlClient.h"
#include "platform/http.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"
#include "tests/highscores/Screen.h"
#include "tests/http/PollUntilDone.h"

namespace {

using Clock = std::chrono::steady_clock;
using httptest::PollUntilDone;

// A real HTTP server on a thread of its own. The handlers are set before it listens, and the
// constructor returns only once it is running, so Url can be used straight away.
class Peer {
  public:
    Peer() {
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The request as it came: each header the game might add, then the body.
            std::string seen;
            // An absent header reads as an empty string, so "Cookie=" with nothing after it in the
            // reply means that none was sent.
            for (const char* h :
                 {"Content-Type", "User-Agent", "Cookie", "Expect", "Accept-Encoding"})
                seen += std::string(h) + "=" + req.get_header_value(h) + "\n";
            res.set_content(seen + "body=" + req.body, "text/plain");
        });
        server_.Post("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
        });
        server_.Post("/empty",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server_.Post("/slow", [](const httplib::Request& req, httplib::Response& res) {
            // The delay comes from the query, as in "/slow?ms=300", and is two seconds without it.
            const int ms = req.has_param("ms") ? std::stoi(req.get_param_value("ms")) : 2000;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            res.set_content("late", "text/plain");
        });
        // The score service's fetch, answered late.
        server_.Post("/late/game_images/Glyphery/PHP/getHighscore.php",
                     [](const httplib::Request&, httplib::Response& res) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(600));
                         res.set_content("LATE\t1\n", "text/plain");
                     });
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            // 307 makes the client repeat the same method and body at the new address, so /echo
            // still receives a POST with the form. Other redirect codes may turn it into a GET.
            res.set_redirect("/echo", 307);
        });
        server_.Post("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop", 307);
        });
        server_.Post("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
            // A redirect to another scheme: the transfer has to end in an error and never open the
            // local file.
            res.set_redirect("file:///etc/passwd", 307);
        });
        server_.Post("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the limit, the smallest reply that must be refused.
            res.set_content(std::string(eng::curl::CurlClient::kMaxReplyBytes + 1, 'x'),
                            "text/plain");
        });
        // One request a connection, so stopping never waits out a kept-alive one.
        server_.set_keep_alive_max_count(1);
        // The system picks a free port, and it is stored before the thread starts, so port_ needs
        // no lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop is called, hence the thread. The wait that follows
        // keeps a test from connecting, or the destructor from stopping, before the server runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Peer() {
        // stop makes the listening call return; only then can the join finish. Destroying a thread
        // that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that nothing listens on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        ADD_FAILURE() << "bind: " << std::strerror(errno);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The client is declared after the peer, so it is destroyed first and its transfers are over
// before the server is stopped and joined.
class Curl : public ::testing::Test {
  protected:
    Peer peer;
    eng::curl::CurlClient client;  // installed for eng::Http::PostForm
};

TEST_F(Curl, SendsTheFormAsIsAndNothingElse) {
    // Larger than the size at which libcurl would otherwise wait for "100 Continue".
    const std::string name(1500, 'n');
    eng::HttpRequest req =
        eng::Http::PostForm(peer.Url("/echo"), eng::Http::Form({{"name", name}, {"score", "7"}}));
    // PostForm only starts the transfer. Nothing completes until the client is polled.
    EXPECT_FALSE(req.done());
    PollUntilDone(client, req);
    ASSERT_TRUE(req.done());
    EXPECT_EQ(req.status(), 200);
    EXPECT_EQ(req.error(), "");
    // The whole reply is compared, so an added User-Agent, Cookie, Expect or Accept-Encoding
    // header would fail the test, as would any change to the body.
    EXPECT_EQ(req.text(),
              "Content-Type=application/x-www-form-urlencoded\nUser-Agent=\nCookie=\nExpect=\n"
              "Accept-Encoding=\nbody=name=" +
                  name + "&score=7");
    // The finished transfer has left the client although req still holds its reply.
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(Curl, RepliesAndFailures) {
    struct Case {
        const char* what;
        std::string url;
        int status;
        std::string text;
        std::string errorStart;  // the start of the error text; "" for none
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    // Status 0 stands for a request that ended without a usable reply, and its text is then empty,
    // even for the flood, where bytes had already arrived. An HTTP error such as 500 keeps both
    // its status and its page.
    const Case cases[] = {
        {"an error page", peer.Url("/error"), 500,
         "<html><body>Internal Server Error</body></html>", "500 Internal Server Error"},
        {"an empty list", peer.Url("/empty"), 200, "", ""},
        {"a missing page", peer.Url("/nothing-here"), 404, "", "404 Not Found"},
        {"a redirect kept to", peer.Url("/moved"), 200, "", ""},
        {"no server", refused, 0, "", "Failed to connect to 127.0.0.1 port"},
        {"a redirect loop", peer.Url("/loop"), 0, "", "Maximum (5) redirects followed"},
        {"a redirect off the web", peer.Url("/elsewhere"), 0, "", "Protocol \"file\""},
        {"a flood", peer.Url("/huge"), 0, "", "the reply is larger than 4 MiB"},
        {"not an address", "http://[::1", 0, "", "URL"},
        {"not the web", "ftp://127.0.0.1/", 0, "", "Protocol \"ftp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::HttpRequest req = eng::Http::PostForm(c.url, "limit=100");
        PollUntilDone(client, req);
        ASSERT_TRUE(req.done());
        EXPECT_EQ(req.status(), c.status);
        // The redirected request ends at /echo, whose reply lists headers first, so only its end
        // is compared and the case's text field is not used.
        if (c.url.ends_with("/moved")) {
            EXPECT_TRUE(req.text().ends_with("body=limit=100")) << req.text();
        } else {
            EXPECT_EQ(req.text(), c.text);
        }
        if (c.errorStart.empty()) {
            EXPECT_EQ(req.error(), "");
        } else {
            // The fragment may stand anywhere in the error, so the wording around it, such as the
            // port number, is free to differ.
            EXPECT_NE(req.error().find(c.errorStart), std::string::npos) << req.error();
        }
    }
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(Curl, ASlowServerNeverHoldsAPoll) {
    eng::HttpRequest req = eng::Http::PostForm(peer.Url("/slow?ms=1500"), "limit=100");
    const auto start = Clock::now();
    const int polls = PollUntilDone(client, req);
    const auto waited = Clock::now() - start;
    ASSERT_TRUE(req.done());
    EXPECT_EQ(req.text(), "late");
    // The polls went on while the server took its time: the lower bound leaves 100 ms of slack
    // under the 1500 ms delay, and a client that blocked inside Poll would return after only a few
    // calls.
    EXPECT_EQ(req.error(), "");
    // The polls went on while the server took its time: many, not one that waited.
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_GT(polls, 100);
}

TEST_F(Curl, ARequestDroppedInFlightIsRemovedAtOnce) {
    // Held by pointer so that the test can choose the moment at which the handle is destroyed.
    auto req = std::make_unique<eng::HttpRequest>(
        eng::Http::PostForm(peer.Url("/slow?ms=800"), "limit=100"));
    // About 20 ms of polling gets the request on its way, far short of the 800 ms the server waits
    // before replying.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(req->done());
    EXPECT_EQ(client.inFlight(), 1u);
    req.reset();
    // Checked with no Poll in between: dropping the handle itself removes the transfer, without
    // waiting for the next round.
    EXPECT_EQ(client.inFlight(), 0u);
    // The reply the server still sends goes nowhere.
    for (int i = 0; i < 50; ++i) {
        // Fifty rounds of 20 ms make a full second, so the polling goes on past the moment when
        // the 800 ms reply is sent.
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST_F(Curl, SeveralRequestsAtOnce) {
    std::vector<eng::HttpRequest> reqs;
    reqs.reserve(8);
    for (int i = 0; i < 8; ++i)
        reqs.push_back(eng::Http::PostForm(peer.Url(i % 2 ? "/slow?ms=300" : "/echo"),
                                           eng::Http::Form({{"i", std::to_string(i)}})));
    EXPECT_EQ(client.inFlight(), 8u);
    for (const auto& r : reqs) PollUntilDone(client, r);
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        EXPECT_EQ(reqs[i].status(), 200);
        if (i % 2 == 0) {
            EXPECT_TRUE(reqs[i].text().ends_with("body=i=" + std::to_string(i)));
        }
    }
}

TEST(CurlShutdown, AClientEndedMidTransferFailsItAndDoesNotWait) {
    Peer peer;
    // Declared outside the client's block, so the handle is still there to be read after the
    // client has gone.
    eng::HttpRequest req;
    const auto start = Clock::now();
    {
        eng::curl::CurlClient client;
        req = eng::Http::PostForm(peer.Url("/slow?ms=1000"), "limit=100");
        for (int i = 0; i < 20; ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The reply is due after 1000 ms, so ending below 900 shows that the client's destructor did
    // not wait for it. The time is taken before the peer is destroyed, as joining the server may
    // have to wait for the slow handler.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    // The client takes itself out as the one PostForm uses, so no pointer to a destroyed client is
    // left behind.
    EXPECT_EQ(eng::Http::client(), nullptr);
    ASSERT_TRUE(req.done());
    EXPECT_EQ(req.status(), 0);
    EXPECT_EQ(req.error(), "the HTTP client was shut down");
}

// What a routine saw of its request.
struct Seen {
    bool resumed = false;
    // -1 means the routine never got as far as writing; 0 would be a failed request.
    int status = -1;
    std::string text, error;
};

// The request handle lives in the routine's frame, so ending the routine drops the transfer with
// it. The url is taken by value because the frame can outlive the caller's argument; s must
// outlive the routine.
eng::Routine Fetch(Seen* s, std::string url) {
    eng::HttpRequest req = eng::Http::PostForm(std::move(url), "limit=100");
    co_await eng::WaitFor(req.completion());
    s->resumed = true;
    s->status = req.status();
    s->text = req.text();
    s->error = req.error();
}

TEST(CurlFrames, TheHeadlessLoopMovesARoutinesRequest) {
    Peer peer;
    Seen seen;
    harness::Harness h;
    // Swaps the scripted responder for the real client. The test never polls it: stepping the
    // harness has to do that.
    h.UseRealHttp();
    auto* owner = eng::CreateGameObject("owner")->AddComponent<enginetest::Hook>();
    owner->StartRoutine(Fetch(&seen, peer.Url("/slow?ms=200")));
    EXPECT_TRUE(h.StepUntil(
        [&] {
            // The server's delay runs in real time, so each check sleeps 1 ms. 20000 checks leave
            // far more than the 200 ms needed.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return seen.resumed;
        },
        20000));
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.text, "late");
    EXPECT_EQ(seen.error, "");
}

TEST(CurlFrames, ARoutineEndedWithItsSceneTakesItsTransferAlong) {
    Peer peer;
    Seen seen;
    harness::Harness h;
    eng::curl::CurlClient& client = h.UseRealHttp();
    auto* owner = eng::CreateGameObject("owner")->AddComponent<enginetest::Hook>();
    owner->StartRoutine(Fetch(&seen, peer.Url("/slow?ms=500")));
    h.Step(3);
    EXPECT_EQ(client.inFlight(), 1u);
    eng::Destroy(&owner->gameObject());
    // The object's end, and the routine's with it, is carried out by the step after Destroy, which
    // is why the count is read only here.
    h.Step();
    EXPECT_EQ(client.inFlight(), 0u);
    // Sixty rounds of 10 ms last past the 500 ms at which the reply is sent.
    for (int i = 0; i < 60; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(seen.resumed);
}

// The high-score screen left for the menu while its fetch is still on the wire: the
// transfer goes with the screen, and the late reply reaches nothing.
TEST(CurlFrames, TheHighScoreScreenLeftWithItsFetchInFlight) {
    Peer peer;
    harness::Harness h;
    eng::curl::CurlClient& client = h.UseRealHttp();
    // The service appends its own path to this base, which gives the address of the peer's delayed
    // handler. It must be set before the screen opens and fetches.
    ScoreService::SetBaseUrl(peer.Url("/late"));
    hstest::Screen s{h};
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(2);
    EXPECT_EQ(client.inFlight(), 1u);
    s.TapButton("MenuButton");
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
    EXPECT_EQ(client.inFlight(), 0u);
    // The fetch is answered after 600 ms, so a full second of frames covers the moment when it
    // would arrive.
    const auto end = Clock::now() + std::chrono::milliseconds(1000);
    while (Clock::now() < end) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
    // The first row is still the empty placeholder and not "LATE", so the reply was not stored;
    // the loop below shows that the dropped fetch was not logged as an error either.
    EXPECT_EQ(eng::Prefs::GetString("0GScoreName"), "- Empty -");
    for (const std::string& m : h.messages())
        EXPECT_EQ(m.find("There was an error getting the high score"), std::string::npos) << m;
}

}  // namespace
