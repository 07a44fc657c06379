// The posts stored in the last day, so that a game that sends the same post again
// (its reply was lost after the commit) is told it is stored instead of storing a
// second row. A post is the same when its name, scores and signature are.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/storage.h"

namespace glyphery::scores {

class RecentPosts {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::hours kWindow{24};
    // Past this many remembered posts the oldest are forgotten first, so a flood of
    // distinct posts cannot grow the table without bound.
    static constexpr std::size_t kMaxPosts = 65536;

    enum class Claim {
        kNew,       // not seen: the caller stores it, then calls stored() or failed()
        kStored,    // stored within the window: answer as stored
        kInFlight,  // the same post is being stored right now: ask to try again
    };

    static std::string key(const NewEntry& entry, std::string_view hash);

    Claim claim(const std::string& key, Clock::time_point now = Clock::now());
    void stored(const std::string& key, Clock::time_point now = Clock::now());
    void failed(const std::string& key);

    std::size_t size() const;

  private:
    struct Seen {
        Clock::time_point at;
        bool stored = false;
    };
    void expire(Clock::time_point now);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Seen> posts_;
    // Stored keys in the order they were stored, for expiry; a key may appear again
    // after it failed and was claimed once more, so entries are checked against posts_.
    std::deque<std::pair<Clock::time_point, std::string>> order_;
};

}  // namespace glyphery::scores
