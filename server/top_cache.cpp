#include "server/top_cache.h"

#include <algorithm>
#include <charconv>

namespace glyphery::scores {

namespace {

void append_int(std::string& out, std::int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

TopCache::TopCache(bool two_entries)
    : two_entries_(two_entries), current_(std::make_shared<TopList>()) {}

std::shared_ptr<const TopList> TopCache::get() const {
    std::lock_guard lock(ptr_mutex_);
    return current_;
}

void TopCache::replace(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), ranks_before);
    if (entries.size() > kTopSize) entries.resize(kTopSize);
    publish(std::move(entries));
}

bool TopCache::merge(const std::vector<Entry>& added) {
    auto list = get();
    const bool full = list->entries.size() >= kTopSize;
    std::vector<Entry> entries = list->entries;
    bool enters = false;
    bool among_best = false;
    for (const Entry& e : added) {
        // Into a full list only what ranks before its last entry.
        if (full && !ranks_before(e, list->entries.back())) continue;
        // One already there came with a reload that another instance's news caused
        // between the commit and this merge: still among the best, and the other
        // instances still have to hear of it.
        among_best = true;
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [&](const Entry& x) { return x.id == e.id; });
        if (!known) {
            entries.push_back(e);
            enters = true;
        }
    }
    if (enters) replace(std::move(entries));
    return among_best;
}

void TopCache::publish(std::vector<Entry> entries) {
    auto list = std::make_shared<TopList>();
    list->entries = std::move(entries);
    list->line_end[0] = 0;
    for (std::size_t i = 0; i < list->entries.size(); ++i) {
        const Entry& e = list->entries[i];
        list->text.append(e.name).push_back('\t');
        append_int(list->text, e.score);
        if (two_entries_) {
            list->text.push_back('\t');
            append_int(list->text, e.score2);
        }
        list->text.push_back('\n');
        list->line_end[i + 1] = list->text.size();
    }
    // With 3 entries, slots 4 to 100 repeat line_end[3], so every slot is a valid length of text.
    for (std::size_t i = list->entries.size() + 1; i <= kTopSize; ++i) {
        list->line_end[i] = list->text.size();
    }
    std::lock_guard lock(ptr_mutex_);
    current_ = std::move(list);
}

}  // namespace glyphery::scores
