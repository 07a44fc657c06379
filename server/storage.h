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

// A post's recording, written in its entry's own transaction: the entry is stored only
// when no recording of the digest is there yet (one recording proves one row), and an
// entry that fails to store leaves no recording behind, so a retry is verified afresh
// and the service needs no right to delete.
struct RecordingRow {
    std::string digest;
    std::vector<std::uint8_t> data;
    bool verified = false;
    std::uint16_t rules = 0;
};

struct NewEntry {
    std::string name;
    std::int32_t score = 0;
    std::int32_t score2 = 0;
    std::shared_ptr<const RecordingRow> recording;  // none for a post without one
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

    // Stores the entries, and the recordings they carry, in one durable transaction and
    // returns their ids in the same order; 0 for an entry left out because a recording
    // of its digest is stored already (also one earlier in the batch). Throws
    // StorageError; then nothing of the batch is stored.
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

    // Why the store cannot take posts for good (a damaged file), or empty. Set by the
    // backend when a statement finds the damage; only a restart clears it.
    virtual std::string damaged() const { return {}; }

    // Tries a small write (or, where the service's rights allow none, a read) to see
    // whether the store takes writes again after a failure. Throws StorageError.
    virtual void probe() { top(1); }

    // Told after each commit whose entries changed the best 100, with the score that
    // an entry now needs to enter them; a backend shared by several instances tells
    // the others. Not called for commits that change nothing there.
    virtual void top_changed() {}
};

struct StorageOptions {
    std::size_t pool_size = 4;  // PostgreSQL connections for writes and reads
    bool quick_check = true;    // SQLite: PRAGMA quick_check at start-up
    int db_timeout_ms = 5000;   // every wait for the database
    bool migrate = false;       // create or upgrade the schema (else only check it)
};

// "sqlite:PATH" or "postgresql://..." / "postgres://...". Throws StorageError when the
// database cannot be opened, is damaged, or its schema is not the one this server
// knows (and options.migrate is off).
std::unique_ptr<Storage> open_storage(const std::string& url, const StorageOptions& options);

// SQLite creates or upgrades its own file's schema whatever options.migrate says: the
// process owns the file.
std::unique_ptr<Storage> open_sqlite(const std::string& path, const StorageOptions& options);
std::unique_ptr<Storage> open_postgres(const std::string& conninfo, const StorageOptions& options);

// Copies the SQLite database of url ("sqlite:PATH") into the new file dest with
// SQLite's online backup, consistent while a server writes to it; returns the
// number of entries copied. Throws StorageError.
std::size_t backup_sqlite(const std::string& url, const std::string& dest);

}  // namespace glyphery::scores
