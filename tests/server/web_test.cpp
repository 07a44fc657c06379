// --web-root (the browser build's files) and --allow-origin (CORS on the game's two
// endpoints), over real sockets on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/server/harness.h"
#include "tests/server/wire.h"

namespace glyphery::scores::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the real server process on a temporary folder tree and talks to it over plain connections,
// so odd request targets arrive exactly as written. The fixture builds the tree, start() launches
// a server with that web root, and ask() sends one request and returns the parsed reply. The tests
// go through file serving, paths that try to leave the folder, the CORS headers, and a server with
// both options off. The text below is planted in files that must not be served, so finding it in a
// reply means that one got out.
constexpr char kSecretText[] = "outside-the-root-4711";

// Each test gets its own tree. The server is not started in SetUp because the tests need different
// options.
class WebRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path() + "/www";
        fs::create_directories(root_ + "/sub");
        fs::create_directories(dir_.path() + "/outside");
        write(dir_.path() + "/outside/secret.txt", kSecretText);
        // Lies directly beside the root, so "/../secret.txt" would reach a real file if it were
        // resolved naively. Without that file a 404 would prove nothing.
        write(dir_.path() + "/secret.txt", kSecretText);
        write(root_ + "/index.html", "<!doctype html><title>Glyphery</title>");
        write(root_ + "/glyphery.js", "var Module = {};");
        // The length is given because the first byte is a NUL, at which a plain literal would end.
        write(root_ + "/glyphery.wasm", std::string("\0asm\1\0\0\0", 8));
        // The twins hold recognisable text rather than compressed data, so the body of a reply
        // tells which file was sent.
        write(root_ + "/glyphery.wasm.br", "brotli bytes");
        write(root_ + "/glyphery.wasm.gz", "gzip bytes");
        write(root_ + "/glyphery.data", "data");
        write(root_ + "/tile.png", "\x89PNG");
        write(root_ + "/style.css", "body{}");
        write(root_ + "/layout.json", "{}");
        write(root_ + "/sub/index.html", "sub page");
        // Inside the root, yet it must be refused: the leading dot is the reason here, not the
        // location.
        write(root_ + "/.env", kSecretText);
        // Three links lead out of the root, through a folder, a relative path and an absolute
        // path. The fourth stays inside and must be served, so refusing all links would fail the
        // tests too.
        fs::create_directory_symlink(dir_.path() + "/outside", root_ + "/link-out");
        fs::create_symlink("../secret.txt", root_ + "/link-up.txt");
        fs::create_symlink(dir_.path() + "/secret.txt", root_ + "/link-abs.txt");
        fs::create_symlink("sub/index.html", root_ + "/link-in.html");
        ::mkfifo((root_ + "/fifo").c_str(), 0600);
    }

    static void write(const std::string& path, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a server starts.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--db",        "sqlite:" + dir_.path() + "/scores.db",
                                      "--post-rate", "0",
                                      "--web-root",  root_};
        // Extra options follow the fixed ones, so a test can add to them without repeating the
        // database and the root.
        args.insert(args.end(), extra.begin(), extra.end());
        auto s = std::make_unique<ServerProcess>(args);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(s->start()) << s->error();
        return s;
    }

    // One request with the given headers; the reply with its headers.
    static Response ask(const ServerProcess& s, const std::string& method,
                        const std::string& target, const std::string& headers = "",
                        const std::string& body = "") {
        // A fresh connection for each request, so no reply can be mixed up with an earlier one.
        Conn conn(s.port());
        std::string req = method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + headers;
        // A POST states its length even when the body is empty, so the server knows that nothing
        // more follows.
        if (!body.empty() || method == "POST") {
            req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        conn.send(req + "\r\n" + body);
        // A reply to HEAD announces a length but carries no body. The parser has to be told, or it
        // would wait for those bytes until the timeout.
        auto replies = conn.replies(1, 10s, method == "HEAD");
        return replies.empty() ? Response{} : std::move(replies[0]);
    }

    TempDir dir_;
    std::string root_;
};

TEST_F(WebRoot, ServesTheBrowserBuildWithTypesAndRevalidation) {
    auto s = start();
    // A path ending in a slash gives that folder's index.html, and a query such as ?v=2 plays no
    // part in finding the file.
    struct Case {
        const char* path;
        const char* type;
        const char* body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>Glyphery</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Glyphery</title>"},
        {"/glyphery.js", "text/javascript; charset=utf-8", "var Module = {};"},
        {"/glyphery.data", "application/octet-stream", "data"},
        {"/tile.png", "image/png", "\x89PNG"},
        {"/style.css", "text/css; charset=utf-8", "body{}"},
        {"/layout.json", "application/json", "{}"},
        {"/sub/", "text/html; charset=utf-8", "sub page"},
        {"/link-in.html", "text/html; charset=utf-8", "sub page"},
        {"/glyphery.js?v=2", "text/javascript; charset=utf-8", "var Module = {};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Response r = ask(*s, "GET", c.path);
        EXPECT_EQ(r.result_int(), 200u);
        EXPECT_EQ(r[http::field::content_type], c.type);
        EXPECT_EQ(r.body(), c.body);
        // no-cache lets a browser keep the file but makes it ask again before each use, which is
        // what the ETag is for.
        EXPECT_EQ(r[http::field::cache_control], "no-cache");
        EXPECT_FALSE(r[http::field::etag].empty());
        EXPECT_TRUE(r[http::field::access_control_allow_origin].empty());
    }

    const Response wasm = ask(*s, "GET", "/glyphery.wasm");
    EXPECT_EQ(wasm[http::field::content_type], "application/wasm");
    EXPECT_EQ(wasm.body(), std::string("\0asm\1\0\0\0", 8));
    EXPECT_TRUE(wasm[http::field::content_encoding].empty());
    // Sent with the uncompressed file too: a shared cache must learn from any of the replies that
    // the body depends on Accept-Encoding.
    EXPECT_EQ(wasm[http::field::vary], "Accept-Encoding");

    // Compressed twins, when the client takes them.
    const std::string wasm_bytes("\0asm\1\0\0\0", 8);
    // br wins over gzip when both are accepted, whatever their order in the header. q=0 rules a
    // coding out, so with both at 0 the plain file is sent, and * admits br.
    struct Coding {
        const char* accept;
        const char* encoding;
        std::string body;
    } codings[] = {
        {"gzip, deflate, br", "br", "brotli bytes"},
        {"gzip", "gzip", "gzip bytes"},
        {"br;q=0, gzip;q=0.5", "gzip", "gzip bytes"},
        {"br;q=0, gzip;q=0", "", wasm_bytes},
        {"*", "br", "brotli bytes"},
    };
    for (const Coding& c : codings) {
        SCOPED_TRACE(c.accept);
        const Response r =
            ask(*s, "GET", "/glyphery.wasm", std::string("Accept-Encoding: ") + c.accept + "\r\n");
        EXPECT_EQ(r[http::field::content_encoding], c.encoding);
        // The type is that of the file asked for, not one derived from the .br or .gz name.
        EXPECT_EQ(r[http::field::content_type], "application/wasm");
        EXPECT_EQ(r.body(), c.body);
    }

    // Revalidation: the same tag answers 304 without a body; another tag the file.
    const std::string etag(ask(*s, "GET", "/glyphery.js")[http::field::etag]);
    // The matching tag comes second in the list, after a weak one that does not match, so
    // comparing only the first would fail.
    const Response same =
        ask(*s, "GET", "/glyphery.js", "If-None-Match: W/\"x\", " + etag + "\r\n");
    EXPECT_EQ(same.result_int(), 304u);
    EXPECT_EQ(same.body(), "");
    EXPECT_EQ(same[http::field::etag], etag);
    EXPECT_EQ(ask(*s, "GET", "/glyphery.js", "If-None-Match: \"other\"\r\n").result_int(), 200u);
    // With one tag for both forms, a 304 could confirm a stored body in the wrong encoding.
    const Response br = ask(*s, "GET", "/glyphery.wasm", "Accept-Encoding: br\r\n");
    EXPECT_NE(br[http::field::etag], ask(*s, "GET", "/glyphery.wasm")[http::field::etag])
        << "each encoding has its own tag";

    const Response head = ask(*s, "HEAD", "/glyphery.js");
    EXPECT_EQ(head.result_int(), 200u);
    // The length GET would send: "var Module = {};" has 16 characters.
    EXPECT_EQ(head[http::field::content_length], "16");
    EXPECT_EQ(head.body(), "");

    // The redirect adds the slash because a browser resolves a page's relative links against the
    // last slash of its address.
    const Response folder = ask(*s, "GET", "/sub");
    EXPECT_EQ(folder.result_int(), 301u);
    EXPECT_EQ(folder[http::field::location], "/sub/");
    EXPECT_EQ(ask(*s, "POST", "/index.html", "", "x=1").result_int(), 405u);
    EXPECT_EQ(ask(*s, "GET", "/missing.js").result_int(), 404u);

    // The game's endpoints and the health check come first.
    EXPECT_EQ(s->post(kPost, signed_post("A", 5)).body, "done");
    EXPECT_EQ(s->fetch().body, "A\t5\n");
    EXPECT_EQ(s->get("/healthz").body, "ok\n");
}

// The browser build's content-hashed names (NAME.HASH.EXT) are cached for a year; every
// other name, lookalikes too, is revalidated.
TEST_F(WebRoot, ContentHashedNamesAreCachedForAYear) {
    constexpr char kYear[] = "public, max-age=31536000, immutable";
    struct Case {
        const char* name;
        bool hashed;
    } cases[] = {
        {"glyphery.0123456789abcdef.wasm", true},
        {"icon-maskable-512.0123456789abcdef0123.png", true},
        {"sub/glyphery.0123456789ABCDEF.js", true},
        {"glyphery.0123456789abcde.js", false},   // 15 digits
        {"glyphery.0123456789abcdeg.js", false},  // not hexadecimal
        {"0123456789abcdef.js", false},           // no name before the hash
        {"glyphery.js.0123456789abcdef", false},  // the hash as the extension
        {"sw.js", false},
    };
    for (const Case& c : cases) write(root_ + "/" + c.name, "x");
    write(root_ + "/glyphery.0123456789abcdef.wasm.br", "brotli bytes");
    auto s = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = ask(*s, "GET", std::string("/") + c.name);
        EXPECT_EQ(r.result_int(), 200u);
        EXPECT_EQ(r[http::field::cache_control], c.hashed ? kYear : "no-cache");
    }
    // The brotli twin and a revalidation of a hashed name say the same.
    const Response br =
        ask(*s, "GET", "/glyphery.0123456789abcdef.wasm", "Accept-Encoding: br\r\n");
    EXPECT_EQ(br[http::field::content_encoding], "br");
    EXPECT_EQ(br[http::field::cache_control], kYear);
    const Response again =
        ask(*s, "GET", "/glyphery.0123456789abcdef.wasm",
            "Accept-Encoding: br\r\nIf-None-Match: " + std::string(br[http::field::etag]) + "\r\n");
    EXPECT_EQ(again.result_int(), 304u);
    EXPECT_EQ(again[http::field::cache_control], kYear);
}

// Every way out of the folder is refused and shows nothing of what lies outside.
TEST_F(WebRoot, NothingOutsideTheFolderIsServed) {
    auto s = start();
    const std::string outside = dir_.path() + "/outside/secret.txt";
    // The targets vary the spelling of "..", plain, escaped once and escaped twice, and add links,
    // hidden names and broken escapes. %00 would cut the name to index.html if it were handled as
    // a C string. /fifo is inside the root, but opening a FIFO for reading can block until a
    // writer appears.
    const char* targets[] = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/..%2fsecret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/%252e%252e/secret.txt",
        "/link-out/secret.txt",
        "/link-up.txt",
        "/link-abs.txt",
        "/.env",
        "/%2eenv",
        "/fifo",
        "/index.html%00.png",
        "/%zz",
        "/..\\secret.txt",
        "http://x/../secret.txt",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const Response r = ask(*s, "GET", target);
        // The targets fail for different reasons, so any 4xx will do; a 5xx will not.
        EXPECT_GE(r.result_int(), 400u);
        EXPECT_LT(r.result_int(), 500u);
        EXPECT_EQ(r.body().find(kSecretText), std::string::npos);
    }
    // An absolute path is a path inside the folder.
    const Response absolute = ask(*s, "GET", outside);
    // The file exists at this path on the disk, but the target is looked up below the root, where
    // there is no such file.
    EXPECT_EQ(absolute.result_int(), 404u);
    EXPECT_EQ(absolute.body().find(kSecretText), std::string::npos);
    // A redirect names only this host, whatever the path looked like.
    const Response slashes = ask(*s, "GET", "//sub");
    EXPECT_EQ(slashes.result_int(), 301u);
    // The doubled slash must not survive: a browser reads a Location of "//sub/" as a host named
    // sub.
    EXPECT_EQ(slashes[http::field::location], "/sub/");
}

TEST_F(WebRoot, AllowOriginAddsCorsOnTheGameEndpointsOnly) {
    auto s = start({"--allow-origin", "https://play.example"});
    const std::string origin = "Origin: https://play.example\r\n";
    // What a browser sends by itself before a cross-origin POST; the real request follows only if
    // the reply permits it.
    const Response preflight = ask(*s, "OPTIONS", kPost,
                                   origin +
                                       "Access-Control-Request-Method: POST\r\n"
                                       "Access-Control-Request-Headers: content-type\r\n");
    EXPECT_EQ(preflight.result_int(), 204u);
    EXPECT_EQ(preflight[http::field::access_control_allow_origin], "https://play.example");
    EXPECT_EQ(preflight[http::field::access_control_allow_methods], "POST");
    EXPECT_EQ(preflight[http::field::access_control_allow_headers], "Content-Type");
    // The other endpoint and an origin that was not allowed: the preflight is refused outright.
    EXPECT_EQ(ask(*s, "OPTIONS", kFetch, "Origin: https://evil.example\r\n").result_int(), 403u);

    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const Response post = ask(*s, "POST", kPost, origin + form, signed_post("A", 5));
    EXPECT_EQ(post.body(), "done");
    EXPECT_EQ(post[http::field::access_control_allow_origin], "https://play.example");
    const Response fetch = ask(*s, "POST", kFetch, origin + form, "limit=100");
    EXPECT_EQ(fetch.body(), "A\t5\n");
    EXPECT_EQ(fetch[http::field::access_control_allow_origin], "https://play.example");
    // The header depends on who asks, so a cache must not reuse the reply for another origin.
    EXPECT_EQ(fetch[http::field::vary], "Origin");
    // A form without score and signature is refused, but the reply still needs the CORS header, or
    // the browser would hide the error from the game.
    const Response refused = ask(*s, "POST", kPost, origin + form, "name=A");
    EXPECT_EQ(refused.result_int(), 400u);
    EXPECT_EQ(refused[http::field::access_control_allow_origin], "https://play.example");

    // Only the header is checked: without it the browser withholds the reply from the foreign
    // page.
    EXPECT_TRUE(ask(*s, "POST", kFetch, "Origin: https://evil.example\r\n" + form,
                    "limit=1")[http::field::access_control_allow_origin]
                    .empty());
    // Even the allowed origin gets no CORS header on files, nor on the health check below.
    EXPECT_TRUE(
        ask(*s, "GET", "/index.html", origin)[http::field::access_control_allow_origin].empty());
    EXPECT_TRUE(
        ask(*s, "GET", "/healthz", origin)[http::field::access_control_allow_origin].empty());
}

TEST_F(WebRoot, BothAreOffByDefault) {
    // Built directly because start() would add --web-root.
    ServerProcess s({"--db", "sqlite:" + dir_.path() + "/scores.db"});
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_EQ(ask(s, "GET", "/index.html").result_int(), 404u);
    EXPECT_EQ(ask(s, "GET", "/").result_int(), 404u);
    const Response options = ask(s, "OPTIONS", kPost, "Origin: https://play.example\r\n");
    // Without --allow-origin there is no preflight handling, so OPTIONS is refused as a method,
    // where the same endpoint answered 204 above.
    EXPECT_EQ(options.result_int(), 405u);
    EXPECT_TRUE(options[http::field::access_control_allow_origin].empty());
}

}  // namespace
}  // namespace glyphery::scores::test
