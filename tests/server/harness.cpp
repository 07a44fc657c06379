#include "tests/server/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace glyphery::scores::test {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "NAME=" alone in extra unsets NAME.
std::vector<std::string> merged_env(const std::vector<std::string>& extra) {
    auto unset = [&](const char* e) {
        for (const auto& x : extra) {
            if (!x.empty() && x.back() == '=' && std::strncmp(e, x.c_str(), x.size()) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "GLYPHERY_SCORE_SECRET=", 22) != 0 && !unset(*e)) {
            env.emplace_back(*e);
        }
    }
    bool has_secret = false;
    for (const auto& e : extra) {
        if (e.rfind("GLYPHERY_SCORE_SECRET=", 0) == 0) has_secret = true;
    }
    if (!has_secret) env.push_back(std::string("GLYPHERY_SCORE_SECRET=") + kSecret);
    for (const auto& e : extra) {
        if (e.empty() || e.back() != '=') env.push_back(e);
    }
    return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log_path) {
    // The pointer arrays borrow the strings of argv and env and are built before fork, so the
    // child makes just a few system calls before execve. Both lists need the closing nullptr, and
    // argv[0] must be a path because execve does not search PATH.
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execve(a[0], a.data(), e.data());
        // _exit skips the exit handlers and stdio buffers copied from the test program, which
        // exit() would run and flush a second time; 127 is the shell's code for a command not
        // found.
        _exit(127);
    }
    return pid;
}

// Folds both ways of ending into one number as a shell does: exit(2) gives 2, death by SIGKILL (9)
// gives 137.
int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/glyphery-scores-test.XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

// These cases post plain signed posts, as before replays: recordings are checked by
// their own suite (tests/verify), which names its --verify mode.
static void with_verify_off(std::vector<std::string>& argv) {
    for (const std::string& a : argv)
        if (a == "--verify" || a.rfind("--verify=", 0) == 0) return;
    argv.insert(argv.begin() + 1, {"--verify", "off"});
}

RunResult run_to_exit(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    TempDir dir;
    const std::string log = dir.path() + "/out.log";
    std::vector<std::string> argv{GLYPHERY_SCORES_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    with_verify_off(argv);
    // Without --db the service opens its default database under HOME: a run keeps it in
    // its own folder, never in the user's, unless the caller sets HOME itself.
    std::vector<std::string> own_env = env;
    const bool sets_home = std::any_of(env.begin(), env.end(), [](const std::string& e) {
        return e.rfind("HOME=", 0) == 0 || e.rfind("XDG_DATA_HOME=", 0) == 0;
    });
    if (!sets_home) {
        own_env.insert(own_env.end(), {"HOME=", "XDG_DATA_HOME=", "HOME=" + dir.path(),
                                       "XDG_DATA_HOME=" + dir.path() + "/data"});
    }
    const pid_t pid = spawn(argv, merged_env(own_env), log);
    int status = 0;
    waitpid(pid, &status, 0);
    return RunResult{exit_status(status), read_file(log)};
}

ServerProcess::ServerProcess(std::vector<std::string> args, std::vector<std::string> env)
    : args_(std::move(args)), env_(std::move(env)), log_path_(dir_.path() + "/server.log") {}

ServerProcess::~ServerProcess() {
    // Runs before the members are destroyed, so the server is gone when dir_ removes its folder.
    if (pid_ > 0) signal_and_wait(SIGKILL);
}

bool ServerProcess::start() {
    std::vector<std::string> argv{GLYPHERY_SCORES_BIN, "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), args_.begin(), args_.end());
    with_verify_off(argv);
    pid_ = spawn(argv, merged_env(env_), log_path_);
    static const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch m;
        const std::string text = read_file(log_path_);
        if (std::regex_search(text, m, listening)) {
            port_ = std::stoi(m[1]);
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "server exited (" + std::to_string(exit_status(status)) + "): " + log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "server did not start: " + log();
    return false;
}

std::string ServerProcess::log() const {
    return read_file(log_path_);
}

int ServerProcess::signal_and_wait(int sig) {
    // kill() with -1 would reach every process the user may signal, so the call is refused when no
    // server is running.
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return exit_status(status);
}

namespace {

// A blocking socket as a Beast stream; SO_RCVTIMEO bounds every read.
class FdStream {
  public:
    using executor_type = void;
    explicit FdStream(int fd) : fd_(fd) {}

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& ec) {
        const auto b = *boost::asio::buffer_sequence_begin(buffers);
        const ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
        if (n < 0) {
            ec.assign(errno, boost::system::system_category());
            return 0;
        }
        if (n == 0) ec = boost::asio::error::eof;
        return static_cast<std::size_t>(n);
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        boost::system::error_code ec;
        const std::size_t n = read_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& ec) {
        std::size_t total = 0;
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::const_buffer b = *it;
            // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
            // SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL);
            if (n < 0) {
                ec.assign(errno, boost::system::system_category());
                return total;
            }
            total += static_cast<std::size_t>(n);
            // After a short send the later buffers must wait, or the stream would have a gap. For
            // 200 and 50 bytes, sends of 200 and 30 return 230 and the caller resends the last 20.
            if (static_cast<std::size_t>(n) < b.size()) break;
        }
        return total;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers) {
        boost::system::error_code ec;
        const std::size_t n = write_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

  private:
    int fd_;
};

// Returns an open descriptor that the caller must close, or -1 with nothing left open.
int connect_loopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on a fresh connection, as a plain HTTP client sends it.
Reply exchange(int port, boost::beast::http::verb method, const std::string& target,
               const std::string* body, const std::string& content_type) {
    namespace http = boost::beast::http;
    const int fd = connect_loopback(port);
    if (fd < 0) return {};
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    Reply reply;
    try {
        FdStream stream(fd);
        http::request<http::string_body> req{method, target, 11};
        req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        req.set(http::field::connection, "close");
        // A null body means a request without content, as get() sends; an empty string still gets
        // its type and length headers.
        if (body) {
            req.set(http::field::content_type, content_type);
            req.body() = *body;
            req.prepare_payload();
        }
        http::write(stream, req);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        reply.status = static_cast<int>(res.result_int());
        reply.body = std::move(res.body());
    } catch (const std::exception&) {
        // A timeout or a malformed answer ends as status 0, so a half-filled reply is not
        // returned.
        reply = {};
    }
    ::close(fd);
    return reply;
}

}  // namespace

Reply ServerProcess::post(const std::string& path, const std::string& body,
                          const std::string& content_type) const {
    return exchange(port_, boost::beast::http::verb::post, path, &body, content_type);
}

Reply ServerProcess::get(const std::string& path) const {
    return exchange(port_, boost::beast::http::verb::get, path, nullptr, "");
}

std::string ServerProcess::raw(const std::string& bytes) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        timeval tv{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        // Reads until the server closes, an error or 10 silent seconds; 1000 rounds of 4096 bytes
        // cap the reply at 4,096,000 bytes.
        for (int i = 0; i < 1000; ++i) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

std::string form_encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // isalnum is undefined for negative values and the table index below must be 0 to 15,
        // hence the unsigned byte: the UTF-8 bytes of é become %C3%A9, and a space %20.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string md5_lower(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    char hex[3];
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

std::string signed_post(const std::string& name, std::int64_t score,
                        std::optional<std::int64_t> score2, const std::string& secret) {
    // The hash covers the raw name, the scores and the secret with no separators, while the body
    // carries the encoded name. For "A b", 5, 7 and secret "s" it hashes "A b57s" and sends
    // name=A%20b&score=5&score2=7 before the hash.
    std::string signed_text = name + std::to_string(score);
    std::string body = "name=" + form_encode(name) + "&score=" + std::to_string(score);
    if (score2) {
        signed_text += std::to_string(*score2);
        body += "&score2=" + std::to_string(*score2);
    }
    body += "&hash=" + md5_lower(signed_text + secret);
    return body;
}

std::vector<Reply> ServerProcess::post_at_once(const std::string& path,
                                               const std::vector<std::string>& bodies) const {
    std::vector<Reply> replies(bodies.size());
    std::vector<std::thread> posters;
    posters.reserve(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        posters.emplace_back([&, i] { replies[i] = post(path, bodies[i]); });
    for (auto& p : posters) p.join();
    return replies;
}

long count_replies(const std::vector<Reply>& replies, int status, const std::string& body) {
    return std::count_if(replies.begin(), replies.end(),
                         [&](const Reply& r) { return r.status == status && r.body == body; });
}

std::string lines(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += r + "\n";
    return out;
}

}  // namespace glyphery::scores::test
