// Group commit: posts that arrive while a transaction is being written wait and go
// into the next one together, so one fsync serves many posts. Each post is answered
// only once its own transaction has committed and the top list shows the entry.
#pragma once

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
    // Runs on a writer thread: true once the entry is durable, false when its
    // transaction failed (nothing of it is stored).
    using Done = std::function<void(bool stored)>;

    GroupCommit(Storage& storage, TopCache& cache, std::size_t writers,
                std::size_t max_batch = 256);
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
    };

    void run();

    Storage& storage_;
    TopCache& cache_;
    std::size_t max_batch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;
};

}  // namespace glyphery::scores
