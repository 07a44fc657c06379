// https through libcurl: a server whose certificate chains to a CA in the folder the
// client checks against is reached; the same server checked against the system's
// store, or a certificate for another name, is refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/curl/CurlClient.h"
#include "platform/http.h"
#include "tests/http/PollUntilDone.h"

namespace {

// A CA of the test's own (hashed into a folder, as /etc/ssl/certs is) and a server
// certificate it signed, for "localhost" and 127.0.0.1 only.
class TestPki {
  public:
    TestPki() {
        dir_ = std::filesystem::temp_directory_path() /
               ("glyphery-tls-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir_ / "ca");
        const std::string d = dir_.string();
        const std::string script =
            "cd '" + d +
            "' && printf '[ext]\\nsubjectAltName=IP:127.0.0.1,DNS:localhost\\n' >ext.cnf"
            " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "
            "ca.key -out ca/ca.pem -days 2"
            "    -subj /CN=GlypheryTestCA"
            " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "
            "server.key -out server.csr"
            "    -subj /CN=localhost"
            " && openssl x509 -req -in server.csr -CA ca/ca.pem -CAkey ca.key -CAcreateserial"
            "    -out server.pem -days 1 -extfile ext.cnf -extensions ext"
            " && openssl rehash ca";
        ok_ = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    }
    ~TestPki() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    std::string caFolder() const { return (dir_ / "ca").string(); }
    std::string cert() const { return (dir_ / "server.pem").string(); }
    std::string key() const { return (dir_ / "server.key").string(); }

  private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

TEST(CurlTls, ChecksTheServerAgainstTheCaFolder) {
    TestPki pki;
    ASSERT_TRUE(pki.ok()) << "openssl could not make the test certificates";
    httplib::SSLServer server(pki.cert().c_str(), pki.key().c_str());
    ASSERT_TRUE(server.is_valid());
    // One request a connection, so stopping never waits out a kept-alive one.
    server.set_keep_alive_max_count(1);
    server.Post("/x", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("secure " + req.body, "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string at = ":" + std::to_string(port) + "/x";

    eng::curl::CurlClient client;
    {
        // The system's store does not know the test's CA.
        eng::HttpRequest req = eng::Http::PostForm("https://127.0.0.1" + at, "limit=100");
        httptest::PollUntilDone(client, req);
        ASSERT_TRUE(req.done());
        EXPECT_EQ(req.status(), 0);
        EXPECT_NE(req.error().find("SSL certificate problem"), std::string::npos) << req.error();
    }
    client.SetCaFolder(pki.caFolder());
    for (const char* host : {"https://127.0.0.1", "https://localhost"}) {
        eng::HttpRequest req = eng::Http::PostForm(host + at, "limit=100");
        httptest::PollUntilDone(client, req);
        ASSERT_TRUE(req.done());
        EXPECT_EQ(req.status(), 200) << host << ": " << req.error();
        EXPECT_EQ(req.text(), "secure limit=100");
    }
    {
        // The same certificate on an address it is not for.
        httplib::SSLServer other(pki.cert().c_str(), pki.key().c_str());
        other.set_keep_alive_max_count(1);
        other.Post("/x", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure", "text/plain");
        });
        const int otherPort = other.bind_to_any_port("127.0.0.2");
        ASSERT_GT(otherPort, 0);
        std::thread otherThread([&] { other.listen_after_bind(); });
        while (!other.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        eng::HttpRequest req = eng::Http::PostForm(
            "https://127.0.0.2:" + std::to_string(otherPort) + "/x", "limit=100");
        httptest::PollUntilDone(client, req);
        EXPECT_EQ(req.status(), 0);
        EXPECT_NE(req.error().find("SSL: no alternative certificate subject name matches"),
                  std::string::npos)
            << req.error();
        other.stop();
        otherThread.join();
    }
    server.stop();
    thread.join();
}

}  // namespace
