#include "server/group_commit.h"

#include "server/access_log.h"

namespace glyphery::scores {

GroupCommit::GroupCommit(Storage& storage, TopCache& cache, std::size_t writers,
                         std::size_t max_batch)
    : storage_(storage), cache_(cache), max_batch_(max_batch) {
    if (writers == 0) writers = 1;
    for (std::size_t i = 0; i < writers; ++i) writers_.emplace_back([this] { run(); });
}

GroupCommit::~GroupCommit() {
    stop();
}

bool GroupCommit::submit(NewEntry entry, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(Pending{std::move(entry), std::move(done)});
    }
    wake_.notify_one();
    return true;
}

void GroupCommit::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && writers_.empty()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : writers_) t.join();
    writers_.clear();
}

void GroupCommit::run() {
    std::vector<Pending> batch;
    std::vector<NewEntry> entries;
    std::vector<Entry> stored;
    batch.reserve(max_batch_);
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;  // stopping and drained
            while (!queue_.empty() && batch.size() < max_batch_) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        entries.clear();
        for (Pending& p : batch) entries.push_back(std::move(p.entry));
        bool ok = false;
        try {
            const std::vector<std::int64_t> ids = storage_.insert(entries);
            stored.clear();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                stored.push_back(
                    Entry{ids[i], std::move(entries[i].name), entries[i].score, entries[i].score2});
            }
            std::lock_guard lock(cache_.update_mutex());
            cache_.merge(stored);
            ok = true;
        } catch (const std::exception& e) {
            log_line(std::string("storage error, ") + std::to_string(batch.size()) +
                     " post(s) refused: " + e.what());
        }
        for (Pending& p : batch) p.done(ok);
        batch.clear();
    }
}

}  // namespace glyphery::scores
