// The operator's kit of server/deploy/ as it stands: Debian's nginx with the shipped
// configuration in front of the service over TLS (a certificate made here), reached
// with the game's own libcurl client; three instances on one PostgreSQL behind it;
// the systemd unit checked by systemd-analyze.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "platform/curl/CurlClient.h"
#include "platform/http.h"
#include "tests/server/harness.h"
#include "tests/server/pg_cluster.h"

extern char** environ;

namespace glyphery::scores::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kSource = GLYPHERY_SOURCE_DIR;

int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        ADD_FAILURE() << "bind: " << std::strerror(errno);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the one line of text that holds from, whole, or fails the test.
void replace(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the shipped file no longer has: " << from;
    text.replace(at, from.size(), to);
}

// nginx with server/deploy/nginx-glyphery-scores.conf, its addresses, certificate and
// instances set for the test; in the foreground, stopped with the object.
class Nginx {
  public:
    Nginx(const TempDir& dir, const std::vector<int>& instances) : dir_(dir.path()) {
        bin_ = std::filesystem::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "";
        if (bin_.empty()) return;
        const std::string d = dir_;
        // A CA folder for the client, and the certificate nginx shows (self-signed,
        // for 127.0.0.1 and localhost).
        std::filesystem::create_directories(d + "/ca");
        std::filesystem::create_directories(d + "/tmp");
        const std::string make =
            "cd '" + d +
            "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -keyout key.pem -out ca/cert.pem -days 1 -subj /CN=localhost"
            " -addext subjectAltName=IP:127.0.0.1,DNS:localhost && openssl rehash ca";
        if (shell("(" + make + ") >/dev/null 2>&1") != 0) return;
        https_port = free_port();
        http_port = free_port();
        std::string site = read_all(kSource + "/server/deploy/nginx-glyphery-scores.conf");
        std::string servers;
        for (const int p : instances)
            servers += "server 127.0.0.1:" + std::to_string(p) + ";\n    ";
        replace(site, "server 127.0.0.1:8080;\n    ", servers);
        replace(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(http_port) + ";");
        replace(site, "listen [::]:80;", "");
        replace(site, "listen 443 ssl http2;",
                "listen 127.0.0.1:" + std::to_string(https_port) + " ssl http2;");
        replace(site, "listen [::]:443 ssl http2;", "");
        replace(site, "/etc/ssl/glyphery/fullchain.pem", d + "/ca/cert.pem");
        replace(site, "/etc/ssl/glyphery/privkey.pem", d + "/key.pem");
        if (::testing::Test::HasFailure()) return;
        std::ofstream(d + "/site.conf") << site;
        std::ofstream(d + "/nginx.conf")
            << "daemon off;\nworker_processes 2;\npid " << d << "/nginx.pid;\nerror_log " << d
            << "/error.log;\nevents { worker_connections 1024; }\nhttp {\n"
            << "  log_format test '$server_protocol $status $request_uri';\n"
            << "  access_log " << d << "/access.log test;\n"
            << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d
            << "/tmp/proxy;\n  fastcgi_temp_path " << d << "/tmp/fcgi;\n  uwsgi_temp_path " << d
            << "/tmp/uwsgi;\n  scgi_temp_path " << d << "/tmp/scgi;\n  include " << d
            << "/site.conf;\n}\n";
        const std::string conf = d + "/nginx.conf";
        std::vector<std::string> argv{bin_, "-p", d, "-c", conf};
        std::vector<char*> a;
        a.reserve(argv.size() + 1);
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        if (posix_spawn(&pid_, bin_.c_str(), nullptr, nullptr, a.data(), environ) != 0) pid_ = -1;
        for (int i = 0; i < 500 && pid_ > 0 && !listening(https_port); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ok_ = pid_ > 0 && listening(https_port);
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool present() const { return !bin_.empty(); }
    bool ok() const { return ok_; }
    std::string log() const { return read_all(dir_ + "/error.log"); }
    std::string access() const { return read_all(dir_ + "/access.log"); }
    std::string ca() const { return dir_ + "/ca"; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(https_port); }

    int https_port = 0;
    int http_port = 0;

  private:
    std::string dir_;
    std::string bin_;
    pid_t pid_ = -1;
    bool ok_ = false;
};

// The game's own client, installed as the game installs it and moved on as its frame
// loop would.
struct GameClient {
    explicit GameClient(const std::string& ca) { client.SetCaFolder(ca); }
    eng::HttpRequest send(const std::string& url, const std::string& body) {
        eng::HttpRequest req = eng::Http::PostForm(url, body);
        const auto end = Clock::now() + 30s;
        while (!req.done() && Clock::now() < end) {
            client.Poll();
            if (!req.done()) std::this_thread::sleep_for(1ms);
        }
        return req;
    }
    eng::curl::CurlClient client;
};

TEST(Deploy, NginxServesTheGameOverTls) {
    TempDir dir;
    ServerProcess s({"--db", "sqlite:" + dir.path() + "/scores.db", "--trust-proxy", "127.0.0.1"});
    ASSERT_TRUE(s.start()) << s.error();
    Nginx nginx(dir, {s.port()});
    if (!nginx.present()) GTEST_SKIP() << "nginx is not installed (tools/setup-deps.sh test)";
    ASSERT_TRUE(nginx.ok()) << nginx.log();
    EXPECT_NE(read_all(kSource + "/docs/score-service.md")
                  .find(read_all(kSource + "/server/deploy/nginx-glyphery-scores.conf")),
              std::string::npos)
        << "docs/score-service.md no longer holds the nginx configuration as shipped";

    GameClient game(nginx.ca());
    const auto post = game.send(nginx.base() + kPost, signed_post("Secure", 640));
    EXPECT_EQ(post.status(), 200) << post.error();
    EXPECT_EQ(post.text(), "done");
    const auto fetch = game.send(nginx.base() + kFetch, "limit=100");
    EXPECT_EQ(fetch.text(), "Secure\t640\n") << fetch.error();
    const auto health = game.send(nginx.base() + "/healthz", "");
    EXPECT_EQ(health.status(), 405) << "healthz reached by POST: " << health.text();
    // Plain HTTP points to https (on port 443, where nothing listens in this test).
    game.send("http://127.0.0.1:" + std::to_string(nginx.http_port) + kFetch, "limit=1");
    EXPECT_NE(nginx.access().find("HTTP/1.1 308 " + std::string(kFetch)), std::string::npos)
        << nginx.access();

    EXPECT_NE(nginx.access().find("HTTP/2.0 200 " + std::string(kPost)), std::string::npos)
        << nginx.access();
    EXPECT_EQ(s.signal_and_wait(SIGTERM), 0);
    EXPECT_NE(s.log().find("Z 127.0.0.1 \"POST /game_images"), std::string::npos) << s.log();
}

// Three instances on one PostgreSQL behind nginx as the load balancer: every post,
// through any of them, is in each instance's own fetch within a second; an instance
// killed mid-run loses no acknowledged post; a restart of the database refuses no
// post once it is back.
TEST(Deploy, ThreeInstancesBehindNginxOnOnePostgres) {
    OwnCluster pg;
    std::string why;
    const std::string url = pg.start(&why);
    if (url.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> args{"--db",        url, "--trust-proxy",      "127.0.0.1",
                                        "--post-rate", "0", "--refresh-interval", "1000"};
    std::vector<std::unique_ptr<ServerProcess>> inst;
    for (int i = 0; i < 3; ++i) {
        inst.push_back(std::make_unique<ServerProcess>(args));
        ASSERT_TRUE(inst.back()->start()) << inst.back()->error();
    }
    TempDir dir;
    Nginx nginx(dir, {inst[0]->port(), inst[1]->port(), inst[2]->port()});
    if (!nginx.present()) GTEST_SKIP() << "nginx is not installed (tools/setup-deps.sh test)";
    ASSERT_TRUE(nginx.ok()) << nginx.log();
    GameClient game(nginx.ca());

    // Each post is in every instance's fetch within a second of its "done".
    for (int i = 0; i < 9; ++i) {
        const std::string name = "lb" + std::to_string(i);
        const auto post = game.send(nginx.base() + kPost, signed_post(name, 1000 + i));
        ASSERT_EQ(post.text(), "done") << post.error();
        const auto t0 = Clock::now();
        for (auto& s : inst) {
            while (s->fetch().body.find(name + "\t") == std::string::npos &&
                   Clock::now() - t0 < 1s) {
                std::this_thread::sleep_for(5ms);
            }
            EXPECT_NE(s->fetch().body.find(name + "\t"), std::string::npos)
                << name << " not on an instance within 1 s";
        }
    }

    // Posts stream through nginx while one instance is killed and, later, the
    // database restarts; every acknowledged post is stored, and once the database is
    // back no post is refused.
    // Four posts in flight at a time, as four games would have them.
    std::atomic<int> phase{0};  // 1: instance killed, 2: database restarted and back
    std::thread events([&] {
        std::this_thread::sleep_for(500ms);
        inst[2]->signal_and_wait(SIGKILL);
        phase = 1;
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(pg.run("restart"));
        std::this_thread::sleep_for(1s);
        phase = 2;
        std::this_thread::sleep_for(1s);
        phase = 3;
    });
    std::vector<std::string> acked;
    int refused_after = 0, next = 0;
    struct InFlight {
        std::string name;
        eng::HttpRequest req;
        bool after;
    };
    std::vector<InFlight> flying;
    while (phase.load() < 3 || !flying.empty()) {
        while (phase.load() < 3 && flying.size() < 4) {
            const std::string name = "s" + std::to_string(next++);
            flying.push_back({name, eng::Http::PostForm(nginx.base() + kPost, signed_post(name, 5)),
                              phase.load() == 2});
        }
        game.client.Poll();
        for (auto it = flying.begin(); it != flying.end();) {
            if (!it->req.done()) {
                ++it;
                continue;
            }
            if (it->req.text() == "done") {
                acked.push_back(it->name);
            } else if (it->after) {
                ++refused_after;
            }
            it = flying.erase(it);
        }
        std::this_thread::sleep_for(1ms);
    }
    events.join();
    EXPECT_EQ(refused_after, 0) << "posts refused after the database was back";

    ServerProcess check({"--db", url});
    ASSERT_TRUE(check.start()) << check.error();
    PGconn* c = PQconnectdb(url.c_str());
    PGresult* r = PQexec(c, "SELECT name FROM scores");
    std::set<std::string> names;
    for (int i = 0; i < PQntuples(r); ++i) names.insert(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    ASSERT_GE(acked.size(), 20u);
    for (const auto& name : acked) EXPECT_TRUE(names.count(name)) << "lost " << name;
}

// The shipped unit passes systemd-analyze verify (with the binary's path of this
// build), and its offline security score is "OK" or better.
TEST(Deploy, SystemdUnitVerifiesAndIsConfined) {
    if (!std::filesystem::exists("/usr/bin/systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is not installed (tools/setup-deps.sh test)";
    }
    TempDir dir;
    std::string unit = read_all(kSource + "/server/deploy/glyphery-scores.service");
    std::string::size_type at;
    while ((at = unit.find("/usr/local/bin/glyphery-scores")) != std::string::npos) {
        unit.replace(at, 30, GLYPHERY_SCORES_BIN);
    }
    const std::string path = dir.path() + "/glyphery-scores.service";
    std::ofstream(path) << unit;
    EXPECT_EQ(shell("systemd-analyze verify '" + path + "' > '" + dir.path() + "/verify.log' 2>&1"),
              0)
        << read_all(dir.path() + "/verify.log");
    shell("systemd-analyze security --offline=yes '" + path + "' > '" + dir.path() +
          "/security.log' 2>&1");
    const std::string report = read_all(dir.path() + "/security.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m,
                                  std::regex(R"(Overall exposure level for \S+: ([0-9.]+) (\w+))")))
        << report;
    const std::string rating = m[2];
    EXPECT_TRUE(rating == "OK" || rating == "SAFE" || rating == "PERFECT")
        << "rated " << m[1] << " " << rating;
    std::printf("systemd-analyze security: %s %s\n", std::string(m[1]).c_str(), rating.c_str());
}

}  // namespace
}  // namespace glyphery::scores::test
