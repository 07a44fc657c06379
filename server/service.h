// The game's two endpoints and /healthz (and, when asked, the files of a web root) on
// top of the storage, the top list and the group commit.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "server/config.h"
#include "server/group_commit.h"
#include "server/http_server.h"
#include "server/rate_limiter.h"
#include "server/recent_posts.h"
#include "server/storage.h"
#include "server/top_cache.h"
#include "server/verified_posts.h"
#include "server/web_root.h"

namespace glyphery::scores {

inline constexpr char kPostPath[] = "/game_images/Glyphery/PHP/postScore.php";
inline constexpr char kFetchPath[] = "/game_images/Glyphery/PHP/getHighscore.php";

// The rules of the two endpoints, apart from any connection. content_type is the
// request's Content-Type, or nullopt when it has none (read as a form).
//
// A post: the entry to store, or the refusal to answer.
std::variant<NewEntry, Reply> check_post(const Config& config,
                                         std::optional<std::string_view> content_type,
                                         std::string_view body);
// A fetch, answered from the list.
Reply fetch_reply(const TopList& list, std::optional<std::string_view> content_type,
                  std::string_view body);

class Service final : public RequestHandler {
  public:
    // verified: what --verify asks of posts' recordings; none is --verify off.
    Service(const Config& config, std::unique_ptr<Storage> storage,
            std::unique_ptr<VerifiedPosts> verified = nullptr);
    ~Service() override;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the listening socket; returns the port, or -1 with *error saying why.
    int bind(std::string* error);
    // Serves until stop(); then answers what is in flight, writes what is queued and
    // returns.
    bool run();
    // Safe from any thread.
    void stop();

    std::optional<Reply> handle(const Request& request) override;

  private:
    std::optional<Reply> post(const Request& request, const std::string* origin);
    Reply fetch(const Request& request);
    // The origin to name in Access-Control-Allow-Origin, or nullptr.
    const std::string* allowed_origin(const HttpRequest& msg) const;
    void refresh_loop();
    void reload();
    // Why the store cannot take posts now, or empty.
    std::string unhealthy() const;
    void set_health(const char* error);

    Config config_;
    std::unique_ptr<Storage> storage_;
    mutable std::mutex health_mutex_;
    std::string health_error_;  // the last failure, until a write or probe succeeds
    TopCache cache_;
    RateLimiter limiter_;
    // Before commits_, which calls into it until it stops.
    RecentPosts recent_;
    GroupCommit commits_;
    std::optional<WebRoot> web_;
    std::string post_path_;
    std::string fetch_path_;
    HttpServer http_;
    std::atomic<bool> stopping_{false};
    std::thread refresher_;
    std::unique_ptr<VerifiedPosts> verified_;
};

}  // namespace glyphery::scores
