// Per-client token buckets for posts.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace glyphery::scores {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // per_minute tokens flow into each bucket of burst tokens; per_minute 0 turns the
    // limit off.
    RateLimiter(double per_minute, double burst);

    bool enabled() const { return rate_per_second_ > 0; }

    // Takes one token from the bucket of client; false when it is empty.
    bool allow(std::string_view client, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    static constexpr std::size_t kShardSoftLimit = 4096;
    static constexpr std::size_t kShardHardLimit = 65536;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        std::size_t prune_at = kShardSoftLimit;
    };
    // Buckets that have filled up again carry no state worth keeping; they are dropped
    // when a shard grows past a size that doubles after each pruning (so the scans
    // stay rare), and a shard that still holds too many is cleared: a flood of
    // addresses cannot grow memory without bound.
    static constexpr std::size_t kShards = 16;

    void prune(Shard& shard, Clock::time_point now);

    double rate_per_second_;
    double burst_;
    std::array<Shard, kShards> shards_;
};

}  // namespace glyphery::scores
