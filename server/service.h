// The HTTP side: the game's two endpoints and /healthz on top of the storage, the top
// list and the group commit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/config.h"
#include "server/group_commit.h"
#include "server/rate_limiter.h"
#include "server/storage.h"
#include "server/top_cache.h"

namespace httplib {
class Server;
}

namespace glyphery::scores {

inline constexpr std::size_t kMaxBodyBytes = 4096;
inline constexpr char kPostPath[] = "/game_images/Glyphery/PHP/postScore.php";
inline constexpr char kFetchPath[] = "/game_images/Glyphery/PHP/getHighscore.php";

class Service {
  public:
    Service(const Config& config, std::unique_ptr<Storage> storage);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the listening socket; returns the port, or -1.
    int bind();
    // Serves until stop(); then writes what is queued and returns.
    bool run();
    // Safe from any thread.
    void stop();

  private:
    class HttpServer;
    void install_routes();
    void refresh_loop();
    void reload();

    Config config_;
    std::unique_ptr<Storage> storage_;
    TopCache cache_;
    RateLimiter limiter_;
    GroupCommit commits_;
    std::unique_ptr<httplib::Server> http_;
    int listen_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread refresher_;
};

}  // namespace glyphery::scores
