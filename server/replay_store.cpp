#include "server/replay_store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

namespace glyphery::scores {
namespace {

class SqliteReplays final : public ReplayStore {
  public:
    explicit SqliteReplays(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + path + " for replays: " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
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

class PgReplays final : public ReplayStore {
  public:
    explicit PgReplays(const std::string& conninfo) : conninfo_(conninfo) { connect(); }
    ~PgReplays() override { PQfinish(conn_); }

    bool known(const std::string& digest) override {
        std::lock_guard lock(mutex_);
        const char* values[1] = {digest.c_str()};
        Result r(exec_params("SELECT 1 FROM glyphery_replays WHERE digest = $1", 1, values, nullptr,
                             nullptr));
        check(r, PGRES_TUPLES_OK, "look a replay up");
        return PQntuples(r.r) > 0;
    }

    std::optional<std::vector<std::uint8_t>> recording(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        const std::string text = std::to_string(id);
        const char* values[1] = {text.c_str()};
        Result r(PQexecParams(conn_, "SELECT data FROM glyphery_replays WHERE id = $1", 1, nullptr,
                              values, nullptr, nullptr, 1));
        check(r, PGRES_TUPLES_OK, "read a replay");
        if (PQntuples(r.r) == 0) return std::nullopt;
        const auto* p = reinterpret_cast<const std::uint8_t*>(PQgetvalue(r.r, 0, 0));
        return std::vector<std::uint8_t>(p, p + PQgetlength(r.r, 0, 0));
    }

    std::vector<ReplayRow> proven(std::size_t limit) override {
        std::lock_guard lock(mutex_);
        const std::string text = std::to_string(limit);
        const char* values[1] = {text.c_str()};
        Result r(
            exec_params("SELECT id, name, score, score2 FROM glyphery_replays WHERE verified"
                        " ORDER BY score DESC, id DESC LIMIT $1",
                        1, values, nullptr, nullptr));
        check(r, PGRES_TUPLES_OK, "list the proven replays");
        std::vector<ReplayRow> rows;
        for (int i = 0; i < PQntuples(r.r); ++i) {
            ReplayRow row;
            row.id = std::strtoll(PQgetvalue(r.r, i, 0), nullptr, 10);
            row.name = PQgetvalue(r.r, i, 1);
            row.score = static_cast<std::int32_t>(std::strtol(PQgetvalue(r.r, i, 2), nullptr, 10));
            row.score2 = static_cast<std::int32_t>(std::strtol(PQgetvalue(r.r, i, 3), nullptr, 10));
            rows.push_back(std::move(row));
        }
        return rows;
    }

  private:
    struct Result {
        PGresult* r;
        explicit Result(PGresult* p) : r(p) {}
        ~Result() { PQclear(r); }
    };
    void connect() {
        conn_ = PQconnectdb(conninfo_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw StorageError("cannot connect for replays: " + why);
        }
    }
    PGresult* exec_params(const char* sql, int n, const char* const* values, const int* lengths,
                          const int* formats) {
        if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
        return PQexecParams(conn_, sql, n, nullptr, values, lengths, formats, 0);
    }
    void check(const Result& r, ExecStatusType want, const char* what) {
        if (PQresultStatus(r.r) != want)
            throw StorageError(std::string("cannot ") + what + ": " + PQerrorMessage(conn_));
    }

    std::string conninfo_;
    std::mutex mutex_;
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<ReplayStore> open_replay_store(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.rfind("//", 0) == 0) path = path.substr(2);
        return std::make_unique<SqliteReplays>(path);
    }
    return std::make_unique<PgReplays>(url);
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
