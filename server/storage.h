// Where the entries live. Both backends keep one table of every accepted post and
// answer the best entries, ties with the newer (higher id) first.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace glyphery::scores {

struct NewEntry {
    std::string name;
    std::int32_t score = 0;
    std::int32_t score2 = 0;
};

struct Entry {
    std::int64_t id = 0;
    std::string name;
    std::int32_t score = 0;
    std::int32_t score2 = 0;
};

// Best first: higher score, then newer entry.
inline bool ranks_before(const Entry& a, const Entry& b) {
    return a.score != b.score ? a.score > b.score : a.id > b.id;
}

class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // Stores the entries in one durable transaction and returns their ids in the same
    // order. Throws StorageError; then nothing of the batch is stored.
    virtual std::vector<std::int64_t> insert(const std::vector<NewEntry>& entries) = 0;

    // A commit in two steps, for a backend that can write a transaction without
    // waiting for the disk: write() commits the entries (readers may see them) and
    // returns their ids; sync() then makes everything written so far durable, so one
    // writer can write the next batch while the one before it is being synced. Both
    // throw StorageError. Backends without the split write durably in write() and
    // have nothing to do in sync().
    virtual bool split_commit() const { return false; }
    virtual std::vector<std::int64_t> write(const std::vector<NewEntry>& entries) {
        return insert(entries);
    }
    virtual void sync() {}

    // The best limit entries.
    virtual std::vector<Entry> top(std::size_t limit) = 0;

    // Blocks up to timeout for a sign that another process changed the table; true
    // when there was one. Backends without such signs just wait.
    virtual bool wait_for_change(std::chrono::milliseconds timeout,
                                 const std::atomic<bool>& stop) = 0;

    // How many writers may insert at once.
    virtual std::size_t max_writers() const = 0;

    // Short description for the start-up line (no password).
    virtual std::string describe() const = 0;
};

// "sqlite:PATH" or "postgresql://..." / "postgres://..."; pool_size is the number of
// PostgreSQL connections for writes and reads. Creates or migrates the schema. Throws
// StorageError when the database cannot be opened.
std::unique_ptr<Storage> open_storage(const std::string& url, std::size_t pool_size);

std::unique_ptr<Storage> open_sqlite(const std::string& path);
std::unique_ptr<Storage> open_postgres(const std::string& conninfo, std::size_t pool_size);

}  // namespace glyphery::scores
