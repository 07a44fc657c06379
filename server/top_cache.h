// The best entries, kept rendered in the fetch reply's text so that a fetch is a
// pointer copy and a memcpy.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/storage.h"

namespace glyphery::scores {

inline constexpr std::size_t kTopSize = 100;

struct TopList {
    std::vector<Entry> entries;  // best first, at most kTopSize
    std::string text;            // one line per entry: name TAB score [TAB score2] LF
    std::array<std::size_t, kTopSize + 1> line_end{};  // line_end[n]: bytes of n lines

    std::string_view first(std::size_t n) const {
        return std::string_view(text).substr(0, line_end[std::min(n, entries.size())]);
    }
};

class TopCache {
  public:
    explicit TopCache(bool two_entries);

    std::shared_ptr<const TopList> get() const;

    // Replaces the list with the database's view.
    void replace(std::vector<Entry> entries);
    // Adds freshly stored entries; true when any of them is among the best now.
    bool merge(const std::vector<Entry>& added);

    // Serialises a read-from-database-then-replace against merges so that a reload
    // taken before a commit cannot wipe out an entry merged after it.
    std::mutex& update_mutex() { return update_mutex_; }

  private:
    void publish(std::vector<Entry> entries);

    bool two_entries_;
    std::mutex update_mutex_;
    mutable std::mutex ptr_mutex_;
    std::shared_ptr<const TopList> current_;
};

}  // namespace glyphery::scores
