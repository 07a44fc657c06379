// The recordings beside the table: one row per recording, known by its digest, with
// the entry it was posted for and whether its replay proved it. A table of its own in
// the service's database ("replays" in SQLite, "glyphery_replays" in PostgreSQL, made
// by the schema's migrations), so an operator can play any row again, and a player
// can watch a proven one. This side only reads it; Storage::insert writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/storage.h"

namespace glyphery::scores {

struct ReplayRow {
    std::int64_t id = 0;
    std::string name;
    std::int32_t score = 0;
    std::int32_t score2 = 0;
};

class ReplayStore {
  public:
    virtual ~ReplayStore() = default;

    // Whether a recording of this digest is stored (one recording proves one row).
    // Recordings are stored with their entries, by Storage::insert.
    virtual bool known(const std::string& digest) = 0;
    // The recording of a row, or nullopt.
    virtual std::optional<std::vector<std::uint8_t>> recording(std::int64_t id) = 0;
    // The best proven rows, ties with the newer first.
    virtual std::vector<ReplayRow> proven(std::size_t limit) = 0;
};

// The same database as --db, its schema current; every wait for it at most timeout_ms.
// Throws StorageError.
std::unique_ptr<ReplayStore> open_replay_store(const std::string& db_url, int timeout_ms);

// The proven rows as the fetch answers them, kept in memory: the game's own format
// (name TAB score LF), and with the row's id in front for the page's table.
class ProvenList {
  public:
    void replace(const std::vector<ReplayRow>& rows, bool two_entries);
    std::string fetch(std::size_t limit) const;
    std::string with_ids(std::size_t limit) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> id_lines_;
};

}  // namespace glyphery::scores
