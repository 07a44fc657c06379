#include "server/recent_posts.h"

namespace glyphery::scores {

std::string RecentPosts::key(const NewEntry& entry, std::string_view hash) {
    std::string k = entry.name;
    k += '\0';
    k += std::to_string(entry.score);
    k += '\0';
    k += std::to_string(entry.score2);
    k += '\0';
    k += hash;
    return k;
}

void RecentPosts::expire(Clock::time_point now) {
    while (!order_.empty() &&
           (now - order_.front().first >= kWindow || order_.size() > kMaxPosts)) {
        const auto it = posts_.find(order_.front().second);
        if (it != posts_.end() && it->second.stored && it->second.at == order_.front().first)
            posts_.erase(it);
        order_.pop_front();
    }
}

RecentPosts::Claim RecentPosts::claim(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    expire(now);
    const auto [it, inserted] = posts_.try_emplace(key, Seen{now, false});
    if (inserted) return Claim::kNew;
    return it->second.stored ? Claim::kStored : Claim::kInFlight;
}

void RecentPosts::stored(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Seen& s = posts_[key];
    s.at = now;
    s.stored = true;
    order_.emplace_back(now, key);
    expire(now);
}

void RecentPosts::failed(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = posts_.find(key);
    if (it != posts_.end() && !it->second.stored) posts_.erase(it);
}

std::size_t RecentPosts::size() const {
    std::lock_guard lock(mutex_);
    return posts_.size();
}

}  // namespace glyphery::scores
