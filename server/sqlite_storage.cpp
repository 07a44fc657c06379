// SQLite backend: one file in WAL mode. A commit is made durable in two steps: the
// writer connection commits with synchronous=NORMAL (the WAL is written, not yet
// flushed), and sync() then flushes the WAL file with fdatasync, which covers every
// transaction committed before it began. So the next batch is written while the one
// before it is being flushed, and no post is answered before its flush. Writes go
// through one connection, reads through another, each behind its own lock.
// Checkpoints run on a third connection in a thread of their own: left to the writer,
// every thousandth page would make one commit copy the whole WAL into the database
// and stall the posts waiting behind it. SQLite flushes the WAL before a checkpoint
// and the database after it, so a checkpoint never makes a frame lose its flush.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "server/access_log.h"
#include "server/storage.h"

namespace glyphery::scores {

namespace {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK) {
            throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
  public:
    // synchronous: FULL flushes the WAL at each commit; NORMAL leaves that to sync().
    // busy_ms: how long a statement waits for another connection's lock.
    Connection(const std::string& path, const char* synchronous, int busy_ms) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StorageError("cannot open SQLite database " + path + ": " + msg);
        }
        try {
            sqlite3_busy_timeout(db_, busy_ms);
            exec("PRAGMA journal_mode=WAL");
            wal_ = journal_mode() == "wal";
            // Without a WAL (a database that cannot have one) every commit flushes.
            const std::string sync =
                std::string("PRAGMA synchronous=") + (wal_ ? synchronous : "FULL");
            exec(sync.c_str());
            // A WAL that has been reset is cut back to this size, so that a burst of
            // posts does not leave it holding the disk's space for good.
            if (wal_) exec("PRAGMA journal_size_limit=1048576");
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StorageError("SQLite: " + msg);
        }
    }

    bool wal() const { return wal_; }

    std::string journal_mode() {
        Statement st(db_, "PRAGMA journal_mode");
        if (sqlite3_step(st.get()) != SQLITE_ROW) return "";
        const auto* text = sqlite3_column_text(st.get(), 0);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    int user_version() {
        Statement st(db_, "PRAGMA user_version");
        const int rc = sqlite3_step(st.get());
        if (rc != SQLITE_ROW) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return sqlite3_column_int(st.get(), 0);
    }

    // The first line of PRAGMA quick_check: "ok", or what is wrong.
    std::string quick_check() {
        Statement st(db_, "PRAGMA quick_check(1)");
        if (sqlite3_step(st.get()) != SQLITE_ROW) return sqlite3_errmsg(db_);
        const auto* text = sqlite3_column_text(st.get(), 0);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

  private:
    sqlite3* db_ = nullptr;
    bool wal_ = false;
};

// Each entry of this list moves the schema one version up; never edit a step that
// has shipped, append a new one.
constexpr const char* kMigrations[] = {
    "CREATE TABLE scores ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  score2 INTEGER NOT NULL DEFAULT 0,"
    "  posted_at INTEGER NOT NULL DEFAULT (unixepoch()));"
    "CREATE INDEX scores_rank ON scores (score DESC, id DESC);",
    // The recordings beside the entries; a service of the version before made the
    // table itself.
    "CREATE TABLE IF NOT EXISTS replays (id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE,"
    "  name TEXT NOT NULL, score INTEGER NOT NULL, score2 INTEGER NOT NULL,"
    "  verified INTEGER NOT NULL, rules INTEGER NOT NULL, data BLOB NOT NULL,"
    "  posted_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS replays_proven ON replays (verified, score DESC, id DESC);",
};

class SqliteStorage final : public Storage {
  public:
    SqliteStorage(const std::string& path, const StorageOptions& options)
        : path_(path),
          writer_(path, "NORMAL", options.db_timeout_ms),
          reader_(path, "FULL", options.db_timeout_ms),
          checkpointer_(path, "FULL", options.db_timeout_ms) {
        try {
            if (options.quick_check) {
                const std::string verdict = reader_.quick_check();
                if (verdict != "ok") {
                    throw StorageError("the database " + path +
                                       " is damaged (quick_check: " + verdict +
                                       "); restore it from a backup, or start with "
                                       "--skip-quick-check to serve it as it is");
                }
            }
            migrate();
            if (writer_.wal()) open_wal();
            sqlite3_wal_hook(writer_.get(), &SqliteStorage::on_wal_commit, this);
            insert_ = std::make_unique<Statement>(
                writer_.get(), "INSERT INTO scores (name, score, score2) VALUES (?1, ?2, ?3)");
            insert_replay_ = std::make_unique<Statement>(
                writer_.get(),
                "INSERT INTO replays (digest, name, score, score2, verified, rules, data, "
                "posted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, unixepoch())"
                " ON CONFLICT (digest) DO NOTHING");
            top_ = std::make_unique<Statement>(
                reader_.get(),
                "SELECT id, name, score, score2 FROM scores ORDER BY score DESC, id DESC "
                "LIMIT ?1");
        } catch (...) {
            if (wal_fd_ >= 0) ::close(wal_fd_);
            throw;
        }
        checkpoints_ = std::thread([this] { checkpoint_loop(); });
    }

    ~SqliteStorage() override {
        if (wal_fd_ >= 0) ::close(wal_fd_);
        {
            std::lock_guard lock(checkpoint_mutex_);
            stopping_ = true;
        }
        checkpoint_wake_.notify_all();
        if (checkpoints_.joinable()) checkpoints_.join();
    }

    std::vector<std::int64_t> insert(const std::vector<NewEntry>& entries) override {
        auto ids = write(entries);
        sync();
        return ids;
    }

    bool split_commit() const override { return wal_fd_ >= 0; }

    // Flushes the WAL file, and with it every transaction committed before this call.
    // It runs beside write(): the descriptor is ours, SQLite's locks are not involved.
    void sync() override {
        std::lock_guard lock(sync_mutex_);
        if (wal_fd_ < 0) return;  // no WAL: every commit flushed already
        struct stat st {};
        if (::fstat(wal_fd_, &st) == 0 && st.st_nlink == 0) {
            // Only a last connection closing removes the WAL, after copying it into
            // the database; follow the new one.
            ::close(wal_fd_);
            wal_fd_ = -1;
            open_wal();
        }
        if (::fdatasync(wal_fd_) != 0) {
            throw StorageError(std::string("SQLite: cannot flush the WAL: ") +
                               std::strerror(errno));
        }
    }

    std::vector<std::int64_t> write(const std::vector<NewEntry>& entries) override {
        std::lock_guard lock(write_mutex_);
        if (const std::string why = damaged(); !why.empty()) throw StorageError(why);
        std::vector<std::int64_t> ids;
        ids.reserve(entries.size());
        sqlite3* db = writer_.get();
        writer_.exec("BEGIN IMMEDIATE");
        try {
            sqlite3_stmt* st = insert_->get();
            for (const NewEntry& e : entries) {
                if (e.recording && !claim(e)) {
                    ids.push_back(0);
                    continue;
                }
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, e.name.data(), static_cast<int>(e.name.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int(st, 2, e.score);
                sqlite3_bind_int(st, 3, e.score2);
                if (sqlite3_step(st) != SQLITE_DONE) {
                    throw StorageError(std::string("SQLite insert: ") + sqlite3_errmsg(db));
                }
                ids.push_back(sqlite3_last_insert_rowid(db));
            }
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            sqlite3_reset(insert_replay_->get());
            sqlite3_clear_bindings(insert_replay_->get());
            writer_.exec("COMMIT");
        } catch (...) {
            note_damage(db);
            sqlite3_reset(insert_->get());
            sqlite3_reset(insert_replay_->get());
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A full disk: give the space of the copied-back WAL back at once, so that
            // the next write fits once the disk has room again.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            throw;
        }
        return ids;
    }

    // Inside write()'s transaction: false when a recording of this digest is there.
    bool claim(const NewEntry& e) {
        const RecordingRow& r = *e.recording;
        sqlite3_stmt* st = insert_replay_->get();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, r.digest.data(), static_cast<int>(r.digest.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 3, e.score);
        sqlite3_bind_int(st, 4, e.score2);
        sqlite3_bind_int(st, 5, r.verified ? 1 : 0);
        sqlite3_bind_int(st, 6, r.rules);
        sqlite3_bind_blob(st, 7, r.data.data(), static_cast<int>(r.data.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) {
            throw StorageError(std::string("SQLite insert: ") + sqlite3_errmsg(writer_.get()));
        }
        return sqlite3_changes(writer_.get()) == 1;
    }

    std::string damaged() const override {
        std::lock_guard lock(damage_mutex_);
        return damage_;
    }

    // A real write of one page, flushed: the disk takes writes again only if this does.
    void probe() override {
        std::lock_guard lock(write_mutex_);
        if (const std::string why = damaged(); !why.empty()) throw StorageError(why);
        sqlite3* db = writer_.get();
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        try {
            writer_.exec("BEGIN IMMEDIATE");
            const std::string set = "PRAGMA user_version=" + std::to_string(std::size(kMigrations));
            writer_.exec(set.c_str());
            writer_.exec("COMMIT");
        } catch (...) {
            note_damage(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sync();
    }

    std::vector<Entry> top(std::size_t limit) override {
        std::lock_guard lock(read_mutex_);
        std::vector<Entry> out;
        sqlite3_stmt* st = top_->get();
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(limit));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Entry e;
            e.id = sqlite3_column_int64(st, 0);
            const auto* text = sqlite3_column_text(st, 1);
            e.name.assign(text ? reinterpret_cast<const char*>(text) : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
            e.score = sqlite3_column_int(st, 2);
            e.score2 = sqlite3_column_int(st, 3);
            out.push_back(std::move(e));
        }
        const std::string err = sqlite3_errmsg(reader_.get());
        if (rc != SQLITE_DONE) note_damage(reader_.get());
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throw StorageError("SQLite read: " + err);
        return out;
    }

    // One process owns the file; nothing signals changes, so this only waits.
    bool wait_for_change(std::chrono::milliseconds timeout,
                         const std::atomic<bool>& stop) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::size_t max_writers() const override { return 1; }

    std::string describe() const override { return "sqlite:" + path_; }

  private:
    // Small, so that the WAL stays far below a disk's last megabytes: a checkpoint
    // pass at a quarter of a megabyte, the writer's own at four.
    static constexpr int kCheckpointPages = 64;
    static constexpr int kMaxWalPages = 1000;

    // A statement that found the file damaged makes the store refuse every write
    // from then on: taking posts into a damaged file only buries them there.
    void note_damage(sqlite3* db) {
        const int code = sqlite3_errcode(db) & 0xff;
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return;
        std::lock_guard lock(damage_mutex_);
        if (!damage_.empty()) return;
        damage_ = std::string("the database is damaged: ") + sqlite3_errmsg(db);
        log_line(path_ + ": " + damage_ + "; posts are refused until it is restored");
    }

    // Runs in the writer after each commit, with the number of frames in the WAL. The
    // WAL can only start over from its beginning once every frame has been copied
    // back, which a checkpoint running beside a busy writer never achieves on its own;
    // so once the background pass has copied the bulk, the writer copies the few
    // frames written meanwhile itself, and the next transaction reuses the file.
    static int on_wal_commit(void* arg, sqlite3* db, const char*, int pages) {
        auto* self = static_cast<SqliteStorage*>(arg);
        if (pages < kCheckpointPages) return SQLITE_OK;
        if (self->background_passes_.load() > 0 || pages >= kMaxWalPages) {
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            self->background_passes_ = 0;
        } else {
            self->checkpoint_wake_.notify_one();
        }
        return SQLITE_OK;
    }

    void checkpoint_loop() {
        std::unique_lock lock(checkpoint_mutex_);
        while (!stopping_) {
            checkpoint_wake_.wait_for(lock, std::chrono::seconds(1));
            if (stopping_) break;
            lock.unlock();
            // PASSIVE never waits for the writer and never blocks it. Later passes
            // copy only what the writer added during the one before, so the writer's
            // own pass (above) has little left to do.
            for (int pass = 0; pass < 3; ++pass) {
                int frames = 0, copied = 0;
                if (sqlite3_wal_checkpoint_v2(checkpointer_.get(), nullptr,
                                              SQLITE_CHECKPOINT_PASSIVE, &frames,
                                              &copied) != SQLITE_OK ||
                    frames <= 0 || frames - copied < 16) {
                    break;
                }
            }
            ++background_passes_;
            lock.lock();
        }
    }

    // The WAL file, for sync(). Its folder is flushed once, so that the file's name is
    // on the disk too.
    void open_wal() {
        const char* wal = sqlite3_filename_wal(sqlite3_db_filename(writer_.get(), "main"));
        if (!wal || !*wal) throw StorageError("SQLite: the database has no WAL file name");
        wal_fd_ = ::open(wal, O_RDONLY | O_CLOEXEC);
        if (wal_fd_ < 0) {
            throw StorageError(std::string("SQLite: cannot open the WAL ") + wal + ": " +
                               std::strerror(errno));
        }
        std::string folder(wal);
        const auto slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        // The schema's own commit went out with synchronous=NORMAL.
        if (::fdatasync(wal_fd_) != 0) {
            throw StorageError(std::string("SQLite: cannot flush the WAL: ") +
                               std::strerror(errno));
        }
    }

    // Writes nothing when the schema is current, so that a server starts on a disk
    // with no room left.
    void migrate() {
        if (writer_.user_version() == static_cast<int>(std::size(kMigrations))) return;
        writer_.exec("BEGIN IMMEDIATE");
        try {
            const int have = writer_.user_version();
            const int want = static_cast<int>(std::size(kMigrations));
            if (have > want) {
                throw StorageError("the database has schema version " + std::to_string(have) +
                                   ", newer than this server knows (" + std::to_string(want) + ")");
            }
            for (int v = have; v < want; ++v) writer_.exec(kMigrations[v]);
            const std::string set = "PRAGMA user_version=" + std::to_string(want);
            writer_.exec(set.c_str());
            writer_.exec("COMMIT");
        } catch (...) {
            sqlite3_exec(writer_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::string path_;
    Connection writer_;
    Connection reader_;
    std::mutex write_mutex_;
    std::mutex read_mutex_;
    std::mutex sync_mutex_;
    int wal_fd_ = -1;
    Connection checkpointer_;
    std::unique_ptr<Statement> insert_;
    std::unique_ptr<Statement> insert_replay_;
    std::unique_ptr<Statement> top_;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool stopping_ = false;
    std::atomic<int> background_passes_{0};
    mutable std::mutex damage_mutex_;
    std::string damage_;
    std::thread checkpoints_;
};

}  // namespace

std::size_t backup_sqlite(const std::string& url, const std::string& dest) {
    if (url.rfind("sqlite:", 0) != 0) {
        throw StorageError(
            "--backup copies an SQLite database; for PostgreSQL use pg_dump (see the "
            "service's documentation)");
    }
    std::string path = url.substr(7);
    if (path.rfind("//", 0) == 0) path = path.substr(2);
    if (::access(dest.c_str(), F_OK) == 0) {
        throw StorageError("--backup " + dest + " exists already; give a new file");
    }
    // Written beside its name and renamed when complete, so that a file of that name
    // is always a whole backup.
    const std::string part = dest + ".part";
    ::unlink(part.c_str());
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto close_both = [&] {
        sqlite3_close(src);
        sqlite3_close(dst);
    };
    if (sqlite3_open_v2(path.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(src, "SELECT 1 FROM scores LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string msg = src ? sqlite3_errmsg(src) : "out of memory";
        close_both();
        throw StorageError("cannot read the database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(src, 10000);
    if (sqlite3_open_v2(part.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string msg = dst ? sqlite3_errmsg(dst) : "out of memory";
        close_both();
        throw StorageError("cannot create " + part + ": " + msg);
    }
    // One step copies every page inside one read transaction: a snapshot of a single
    // moment, taken beside a writer in WAL mode without stopping it.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(dst);
    std::size_t rows = 0;
    if (error.empty()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(dst, "SELECT count(*) FROM scores", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            rows = static_cast<std::size_t>(sqlite3_column_int64(st, 0));
        } else {
            error = sqlite3_errmsg(dst);
        }
        sqlite3_finalize(st);
    }
    close_both();
    if (error.empty()) {
        const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) error = std::strerror(errno);
        if (fd >= 0) ::close(fd);
    }
    if (error.empty() && ::rename(part.c_str(), dest.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(part.c_str());
        throw StorageError("cannot back up into " + dest + ": " + error);
    }
    return rows;
}

std::unique_ptr<Storage> open_sqlite(const std::string& path, const StorageOptions& options) {
    return std::make_unique<SqliteStorage>(path, options);
}

}  // namespace glyphery::scores
