#include "server/group_commit.h"

#include "server/access_log.h"

namespace glyphery::scores {

GroupCommit::GroupCommit(Storage& storage, TopCache& cache, std::size_t writers,
                         std::size_t max_batch, Report report, std::chrono::milliseconds max_wait)
    : storage_(storage),
      cache_(cache),
      max_batch_(max_batch),
      split_(storage.split_commit()),
      report_(std::move(report)),
      max_wait_(max_wait) {
    // A split commit has one writer: its batches are flushed in the order written.
    if (writers == 0 || split_) writers = 1;
    for (std::size_t i = 0; i < writers; ++i) writers_.emplace_back([this] { run(); });
    if (split_) flusher_ = std::thread([this] { run_flusher(); });
    if (max_wait_.count() > 0) expirer_ = std::thread([this] { expire_loop(); });
}

GroupCommit::~GroupCommit() {
    stop();
}

bool GroupCommit::submit(NewEntry entry, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(
            Pending{std::move(entry), std::move(done), std::chrono::steady_clock::now()});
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
    expire_wake_.notify_all();
    for (auto& t : writers_) t.join();
    writers_.clear();
    if (expirer_.joinable()) expirer_.join();
    {
        std::lock_guard lock(written_mutex_);
        writers_done_ = true;
    }
    written_wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
}

// The queue is in order of arrival, so the posts that waited too long are at its front.
void GroupCommit::expire_loop() {
    std::vector<Pending> late;
    std::unique_lock lock(mutex_);
    while (!stopping_ || !queue_.empty()) {
        // Its own wake-up: a notify_one() meant for a writer must not land here.
        expire_wake_.wait_for(lock, std::chrono::milliseconds(100));
        const auto oldest = std::chrono::steady_clock::now() - max_wait_;
        while (!queue_.empty() && queue_.front().queued < oldest) {
            late.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        if (late.empty()) continue;
        lock.unlock();
        log_line(std::to_string(late.size()) +
                 " post(s) refused: the database has not taken them within --db-timeout");
        report("the database takes no writes within --db-timeout");
        for (Pending& p : late) p.done(Outcome::kFailed);
        late.clear();
        lock.lock();
    }
}

bool GroupCommit::take(std::vector<Pending>& batch) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return false;  // stopping and drained
    // With max_batch_ 256 and 600 posts queued, successive calls take 256, 256 and 88.
    while (!queue_.empty() && batch.size() < max_batch_) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return true;
}

void GroupCommit::run() {
    std::vector<Pending> batch;
    std::vector<NewEntry> entries;
    batch.reserve(max_batch_);
    while (take(batch)) {
        entries.clear();
        Written w;
        w.done.reserve(batch.size());
        for (Pending& p : batch) {
            entries.push_back(std::move(p.entry));
            w.done.push_back(std::move(p.done));
        }
        batch.clear();
        bool ok = false;
        try {
            const std::vector<std::int64_t> ids =
                split_ ? storage_.write(entries) : storage_.insert(entries);
            w.stored.reserve(entries.size());
            w.left_out.assign(entries.size(), false);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (ids[i] == 0) {
                    w.left_out[i] = true;
                    continue;
                }
                w.stored.push_back(
                    Entry{ids[i], std::move(entries[i].name), entries[i].score, entries[i].score2});
            }
            ok = true;
        } catch (const std::exception& e) {
            log_line(std::string("storage error, ") + std::to_string(w.done.size()) +
                     " post(s) refused: " + e.what());
            report(e.what());
        }
        if (ok && split_) {
            {
                std::lock_guard lock(written_mutex_);
                written_.push_back(std::move(w));
            }
            written_wake_.notify_one();
            continue;
        }
        if (ok) {
            merge(w.stored);
            report(nullptr);
        }
        answer(w, ok);
    }
}

void GroupCommit::answer(Written& w, bool ok) {
    for (std::size_t i = 0; i < w.done.size(); ++i) {
        w.done[i](!ok                                      ? Outcome::kFailed
                  : i < w.left_out.size() && w.left_out[i] ? Outcome::kRecordingUsed
                                                           : Outcome::kStored);
    }
}

void GroupCommit::merge(const std::vector<Entry>& stored) {
    bool changed;
    {
        std::lock_guard lock(cache_.update_mutex());
        changed = cache_.merge(stored);
    }
    if (changed) storage_.top_changed();
}

// Each round flushes every batch written before it began, however many: a slow flush
// makes the next round larger, never longer in coming.
void GroupCommit::run_flusher() {
    std::vector<Written> round;
    std::vector<Entry> stored;
    for (;;) {
        {
            std::unique_lock lock(written_mutex_);
            written_wake_.wait(lock, [&] { return !written_.empty() || writers_done_; });
            if (written_.empty()) return;  // the writer has ended and all is flushed
            round.swap(written_);
        }
        bool ok = false;
        try {
            storage_.sync();
            ok = true;
        } catch (const std::exception& e) {
            std::size_t posts = 0;
            for (const Written& w : round) posts += w.done.size();
            log_line(std::string("storage error, ") + std::to_string(posts) +
                     " post(s) refused: " + e.what());
            report(e.what());
        }
        if (ok) {
            stored.clear();
            for (Written& w : round) {
                for (Entry& e : w.stored) stored.push_back(std::move(e));
            }
            merge(stored);
            report(nullptr);
        }
        for (Written& w : round) answer(w, ok);
        round.clear();
    }
}

}  // namespace glyphery::scores
