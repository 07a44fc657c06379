// Group commit: posts that arrive while a transaction is being written wait and go
// into the next one together, so one flush serves many posts. Each post is answered
// only once its own transaction is durable and the top list shows the entry.
//
// With a backend that splits a commit (Storage::split_commit), the writer and the
// flush are a pipeline: one thread writes batch after batch, as soon as it has posts
// and at most max_batch at a time, and a second thread flushes what has been written
// and answers it. A post thus waits for at most the flush in progress and its own,
// never for a batch it could not join.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/storage.h"
#include "server/top_cache.h"

namespace glyphery::scores {

class GroupCommit {
  public:
    // kStored once the entry is durable; kFailed when its transaction failed (nothing
    // of it is stored) or could not be flushed; kRecordingUsed when it was left out
    // because a recording of its digest is stored already.
    enum class Outcome { kStored, kFailed, kRecordingUsed };
    // Runs on a writer thread.
    using Done = std::function<void(Outcome)>;
    // Told the outcome of every commit: nullptr when it was stored, else the error.
    using Report = std::function<void(const char* error)>;

    // max_wait: a post still queued after this long is answered as not stored (the
    // writers are stuck on a database that does not answer); zero waits for ever.
    GroupCommit(Storage& storage, TopCache& cache, std::size_t writers, std::size_t max_batch = 256,
                Report report = {}, std::chrono::milliseconds max_wait = {});
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Queues the entry; false (and done is never called) once stop() has begun.
    bool submit(NewEntry entry, Done done);

    // Writes what is queued, then ends the writers. Later submits fail.
    void stop();

  private:
    struct Pending {
        NewEntry entry;
        Done done;
        std::chrono::steady_clock::time_point queued;
    };
    // A batch the writer has committed and the flusher has still to make durable.
    struct Written {
        std::vector<Done> done;
        std::vector<bool> left_out;  // by done's index
        std::vector<Entry> stored;
    };

    void run();
    static void answer(Written& w, bool ok);
    void run_flusher();
    void expire_loop();
    // Merges what a commit stored into the top list; tells the storage when that
    // changed it.
    void merge(const std::vector<Entry>& stored);
    void report(const char* error) {
        if (report_) report_(error);
    }
    // Takes up to max_batch queued posts; false once stopping and drained.
    bool take(std::vector<Pending>& batch);

    Storage& storage_;
    TopCache& cache_;
    std::size_t max_batch_;
    bool split_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;
    std::chrono::milliseconds max_wait_;
    std::condition_variable expire_wake_;
    std::thread expirer_;

    // The pipeline's second stage (split commits only).
    std::mutex written_mutex_;
    std::condition_variable written_wake_;
    std::vector<Written> written_;
    bool writers_done_ = false;
    std::thread flusher_;
};

}  // namespace glyphery::scores
