#include "server/replay_store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "server/pg_wait.h"

namespace glyphery::scores {
namespace {

class SqliteReplays final : public ReplayStore {
  public:
    SqliteReplays(const std::string& path, int timeout_ms) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + " for replays: " + why);
        }
        sqlite3_busy_timeout(db_, timeout_ms);
    }
    ~SqliteReplays() override { sqlite3_close(db_); }

    bool known(const std::string& digest) override {
        std::lock_guard lock(mutex_);
        Statement st(db_, "SELECT 1 FROM replays WHERE digest = ?");
        sqlite3_bind_text(st.s, 1, digest.data(), static_cast<int>(digest.size()),
                          SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st.s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("look a replay up");
        return rc == SQLITE_ROW;
    }

    std::optional<std::vector<std::uint8_t>> recording(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Statement st(db_, "SELECT data FROM replays WHERE id = ?");
        sqlite3_bind_int64(st.s, 1, id);
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) fail("read a replay");
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.s, 0));
        return std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(st.s, 0));
    }

    std::vector<ReplayRow> proven(std::size_t limit) override {
        std::lock_guard lock(mutex_);
        Statement st(db_,
                     "SELECT id, name, score, score2 FROM replays WHERE verified = 1"
                     " ORDER BY score DESC, id DESC LIMIT ?");
        sqlite3_bind_int64(st.s, 1, static_cast<sqlite3_int64>(limit));
        std::vector<ReplayRow> rows;
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            ReplayRow r;
            r.id = sqlite3_column_int64(st.s, 0);
            const auto* name = sqlite3_column_text(st.s, 1);
            r.name.assign(name ? reinterpret_cast<const char*>(name) : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(st.s, 1)));
            r.score = sqlite3_column_int(st.s, 2);
            r.score2 = sqlite3_column_int(st.s, 3);
            rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) fail("list the proven replays");
        return rows;
    }

  private:
    struct Statement {
        sqlite3_stmt* s = nullptr;
        Statement(sqlite3* db, const char* sql) {
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
                throw StorageError(std::string("replays: ") + sqlite3_errmsg(db));
        }
        ~Statement() { sqlite3_finalize(s); }
    };
    [[noreturn]] void fail(const char* what) {
        throw StorageError(std::string("cannot ") + what + ": " + sqlite3_errmsg(db_));
    }

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// Every statement waits at most the database timeout, for its connection as for its
// answer, as the entries' own do: a database that stopped answering makes a post or a
// recording's fetch fail (503), never hang the network thread that asked.
class PgReplays final : public ReplayStore {
  public:
    PgReplays(const std::string& conninfo, int timeout_ms)
        : conninfo_(conninfo), timeout_ms_(timeout_ms) {
        conn_ = pg::connect(conninfo_, timeout_ms_);
    }
    ~PgReplays() override { PQfinish(conn_); }

    bool known(const std::string& digest) override {
        const char* values[1] = {digest.c_str()};
        return run("SELECT 1 FROM glyphery_replays WHERE digest = $1", values, 0,
                   "look a replay up", [](PGresult* r) { return PQntuples(r) > 0; });
    }

    std::optional<std::vector<std::uint8_t>> recording(std::int64_t id) override {
        const std::string text = std::to_string(id);
        const char* values[1] = {text.c_str()};
        return run("SELECT data FROM glyphery_replays WHERE id = $1", values, 1, "read a replay",
                   [](PGresult* r) -> std::optional<std::vector<std::uint8_t>> {
                       if (PQntuples(r) == 0) return std::nullopt;
                       const auto* p = reinterpret_cast<const std::uint8_t*>(PQgetvalue(r, 0, 0));
                       return std::vector<std::uint8_t>(p, p + PQgetlength(r, 0, 0));
                   });
    }

    std::vector<ReplayRow> proven(std::size_t limit) override {
        const std::string text = std::to_string(limit);
        const char* values[1] = {text.c_str()};
        return run(
            "SELECT id, name, score, score2 FROM glyphery_replays WHERE verified"
            " ORDER BY score DESC, id DESC LIMIT $1",
            values, 0, "list the proven replays", [](PGresult* r) {
                std::vector<ReplayRow> rows;
                for (int i = 0; i < PQntuples(r); ++i) {
                    ReplayRow row;
                    row.id = std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
                    row.name = PQgetvalue(r, i, 1);
                    row.score =
                        static_cast<std::int32_t>(std::strtol(PQgetvalue(r, i, 2), nullptr, 10));
                    row.score2 =
                        static_cast<std::int32_t>(std::strtol(PQgetvalue(r, i, 3), nullptr, 10));
                    rows.push_back(std::move(row));
                }
                return rows;
            });
    }

  private:
    // One statement of one parameter on the connection (made again when it broke),
    // its rows read by take. Throws StorageError; the connection is dropped after a
    // failure, as it may be in the middle of a statement.
    template <class Take>
    auto run(const char* sql, const char* const* values, int result_format, const char* what,
             Take take) -> decltype(take(nullptr)) {
        std::unique_lock lock(mutex_, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(timeout_ms_)))
            throw StorageError(std::string("cannot ") + what + ": the database is busy");
        try {
            if (!pg::usable(conn_)) {
                PQfinish(conn_);
                conn_ = nullptr;
                conn_ = pg::connect(conninfo_, timeout_ms_);
            }
            pg::Result r(pg::bounded(
                conn_, timeout_ms_,
                [&](PGconn* c) {
                    return PQsendQueryParams(c, sql, 1, nullptr, values, nullptr, nullptr,
                                             result_format);
                },
                what));
            if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
                throw StorageError(std::string("cannot ") + what + ": " + pg::error_of(conn_));
            return take(r.r);
        } catch (const StorageError&) {
            PQfinish(conn_);
            conn_ = nullptr;
            throw;
        }
    }

    std::string conninfo_;
    int timeout_ms_;
    std::timed_mutex mutex_;
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<ReplayStore> open_replay_store(const std::string& url, int timeout_ms) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.rfind("//", 0) == 0) path = path.substr(2);
        return std::make_unique<SqliteReplays>(path, timeout_ms);
    }
    return std::make_unique<PgReplays>(url, timeout_ms);
}

void ProvenList::replace(const std::vector<ReplayRow>& rows, bool two_entries) {
    std::vector<std::string> lines, id_lines;
    for (const ReplayRow& r : rows) {
        std::string line = r.name + "\t" + std::to_string(r.score);
        if (two_entries) line += "\t" + std::to_string(r.score2);
        line += "\n";
        id_lines.push_back(std::to_string(r.id) + "\t" + line);
        lines.push_back(std::move(line));
    }
    std::lock_guard lock(mutex_);
    lines_ = std::move(lines);
    id_lines_ = std::move(id_lines);
}

std::string ProvenList::fetch(std::size_t limit) const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (std::size_t i = 0; i < lines_.size() && i < limit; ++i) out += lines_[i];
    return out;
}

std::string ProvenList::with_ids(std::size_t limit) const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (std::size_t i = 0; i < id_lines_.size() && i < limit; ++i) out += id_lines_[i];
    return out;
}

}  // namespace glyphery::scores
