/*
 * Limits how often each client may post, with one token bucket per client. Buckets are spread over
 * shards by hash, so clients in different shards do not wait for one lock. allow() refills a
 * bucket by the time passed and then takes a token; it calls prune() under the same shard lock.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace glyphery::scores {

RateLimiter::RateLimiter(double per_minute, double burst)
    : rate_per_second_(per_minute / 60.0), burst_(std::max(burst, 1.0)) {}

bool RateLimiter::allow(std::string_view client, Clock::time_point now) {
    if (!enabled()) return true;
    Shard& shard = shards_[std::hash<std::string_view>{}(client) % kShards];
    std::lock_guard lock(shard.mutex);
    // Done before the lookup, as erasing could invalidate the iterator.
    if (shard.buckets.size() >= shard.prune_at) prune(shard, now);
    auto it = shard.buckets.find(std::string(client));
    if (it == shard.buckets.end()) {
        it = shard.buckets.emplace(std::string(client), Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    if (elapsed > 0) {
        // At 6 per minute, 20 seconds add 20 * 0.1 = 2 tokens, never beyond burst_.
        b.tokens = std::min(burst_, b.tokens + elapsed * rate_per_second_);
        b.last = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::prune(Shard& shard, Clock::time_point now) {
    std::erase_if(shard.buckets, [&](const auto& item) {
        const double elapsed = std::chrono::duration<double>(now - item.second.last).count();
        return item.second.tokens + elapsed * rate_per_second_ >= burst_;
    });
    if (shard.buckets.size() >= kShardHardLimit) shard.buckets.clear();
    // If 5000 buckets stay, the next scan comes at 10000.
    shard.prune_at = std::max(kShardSoftLimit, shard.buckets.size() * 2);
}

}  // namespace glyphery::scores
