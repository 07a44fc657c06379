// PostgreSQL backend through libpq: a small pool of connections with prepared
// statements, plus one connection that LISTENs, so that several servers on one
// database learn of each other's posts, and one that sends the notifications. Every
// statement text is fixed; request data only ever travels as parameters.
//
// Every wait for the database is bounded (StorageOptions::db_timeout_ms): libpq's
// own calls wait for ever on a database that has stopped answering, so statements
// are sent and their results awaited with poll() on the connection's socket. A
// connection that timed out, or that the database closed, is dropped and a fresh one
// made when it is next needed; an idle pooled connection is looked at before use, as
// one that died in a restart of the database still reports itself good.
#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "server/access_log.h"
#include "server/pg_wait.h"
#include "server/storage.h"

namespace glyphery::scores {

namespace {

using pg::bounded;
using pg::Clock;
using pg::connect;
using pg::error_of;
using pg::exec;
using pg::expect;
using pg::PgError;
using pg::prepare_one;
using pg::Result;
using pg::sqlstate;
using pg::usable;
using pg::wait_socket;

// Used only to compare incoming notifications. The LISTEN statements and kNotifySql spell the same
// name out, so all of them must change together.
constexpr const char* kChannel = "glyphery_scores";
// Passed to pg_advisory_xact_lock() in migrate(). Instances that used different values would not
// exclude each other.
constexpr long kMigrationLock = 0x676c7970;  // any constant shared by all instances

constexpr const char* kMigrations[] = {
    "CREATE TABLE scores ("
    "  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  name text NOT NULL,"
    "  score integer NOT NULL,"
    "  score2 integer NOT NULL DEFAULT 0,"
    "  posted_at timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX scores_rank ON scores (score DESC, id DESC);",
    // The recordings beside the entries, made by the owner, so that the running role
    // gets SELECT and INSERT on it as on scores; a service of the version before made
    // the table itself. The ids are an identity column: no right on a sequence.
    "CREATE TABLE IF NOT EXISTS glyphery_replays ("
    "  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  digest text NOT NULL UNIQUE, name text NOT NULL, score integer NOT NULL,"
    "  score2 integer NOT NULL, verified boolean NOT NULL, rules integer NOT NULL,"
    "  data bytea NOT NULL, posted_at timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX IF NOT EXISTS glyphery_replays_proven ON glyphery_replays"
    "  (verified, score DESC, id DESC);",
};

// Rows come out of unnest in order, so the identity values rise with the input order.
constexpr const char* kInsertSql =
    "INSERT INTO scores (name, score, score2)"
    " SELECT u.name, u.score, u.score2"
    " FROM unnest($1::text[], $2::integer[], $3::integer[]) WITH ORDINALITY"
    " AS u(name, score, score2, ord) ORDER BY u.ord RETURNING id";
// Entries with recordings, in one statement and so in one transaction: an entry is
// stored only if its recording was (the digest is new), and nothing of either when
// the statement fails. $4 is NULL for an entry without a recording. The rows answered
// are the new entries' ids and, with a NULL id, the digests stored.
constexpr const char* kInsertWithReplaysSql =
    "WITH u AS (SELECT * FROM unnest($1::text[], $2::integer[], $3::integer[], $4::text[],"
    "   $5::boolean[], $6::integer[], $7::bytea[]) WITH ORDINALITY"
    "   AS u(name, score, score2, digest, verified, rules, data, ord)),"
    " r AS (INSERT INTO glyphery_replays (digest, name, score, score2, verified, rules, data)"
    "   SELECT digest, name, score, score2, verified, rules, data FROM u"
    "   WHERE digest IS NOT NULL ORDER BY ord"
    "   ON CONFLICT (digest) DO NOTHING RETURNING digest),"
    " s AS (INSERT INTO scores (name, score, score2)"
    "   SELECT name, score, score2 FROM u"
    "   WHERE digest IS NULL OR digest IN (SELECT digest FROM r) ORDER BY ord RETURNING id)"
    " SELECT id, NULL::text FROM s UNION ALL SELECT NULL, digest FROM r";
// $1 names the sending instance, which ignores its own notifications.
constexpr const char* kNotifySql = "SELECT pg_notify('glyphery_scores', $1)";
// Among equal scores the higher id, the later insert, comes first. The index scores_rank has the
// same order, so the read can stop after $1 rows without sorting the table.
constexpr const char* kTopSql =
    "SELECT id, name, score, score2 FROM scores ORDER BY score DESC, id DESC LIMIT $1";

// Tells this process's notifications from those of other instances.
std::string make_instance_id() {
    // The process id alone could repeat on another host, so random digits follow it. An id looks
    // like 1234-0badc0de1f2e3d4c and fits buf with room to spare.
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d-%08x%08x", static_cast<int>(getpid()), rd(), rd());
    return buf;
}

// bytea in its hex form, as an element of an array's text: "\\x0a1b".
void append_array_bytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\"\\\\x";
    for (const std::uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    out.push_back('"');
}

// Appends s as a quoted element of a PostgreSQL array literal. The quotes keep commas, braces, an
// empty name or the word NULL as plain text; quotes and backslashes inside get a backslash. The
// name a"b\c becomes "a\"b\\c".
void append_array_text(std::string& out, const std::string& s) {
    out.push_back('"');
    for (const char ch : s) {
        if (ch == '"' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
}

class PgStorage final : public Storage {
  public:
    PgStorage(const std::string& url, const StorageOptions& options)
        : url_(url), timeout_ms_(options.db_timeout_ms) {
        const std::size_t pool_size = std::max<std::size_t>(options.pool_size, 1);
        try {
            PGconn* first = first_connection();
            free_.push_back(first);
            check_schema(first, options.migrate);
            describe_ = std::string("postgresql host=") + PQhost(first) + " port=" + PQport(first) +
                        " dbname=" + PQdb(first) + " user=" + PQuser(first);
            if (options.migrate) return;  // the operator's step: nothing more to set up
            prepare(first);
            for (std::size_t i = 1; i < pool_size; ++i) {
                PGconn* c = connect(url_, timeout_ms_);
                free_.push_back(c);
                prepare(c);
            }
            listen_ = connect(url_, timeout_ms_);
            exec(listen_, timeout_ms_, "LISTEN glyphery_scores");
        } catch (...) {
            close_all();
            throw;
        }
        total_ = free_.size();
        notify_thread_ = std::thread([this] { notify_loop(); });
    }

    ~PgStorage() override {
        {
            // The flag is set under the mutex so that notify_loop() cannot test it, miss the
            // wake-up and then sleep.
            std::lock_guard lock(notify_mutex_);
            notify_stop_ = true;
        }
        notify_wake_.notify_all();
        // Joined before close_all(), because the thread may still be using notifier_.
        if (notify_thread_.joinable()) notify_thread_.join();
        close_all();
    }

    std::vector<std::int64_t> insert(const std::vector<NewEntry>& entries) override {
        // An entry whose recording is one earlier in the batch is left out here: the
        // statement stores a digest once and would keep both entries.
        std::vector<bool> sent(entries.size(), true);
        bool recordings = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].recording) continue;
            recordings = true;
            for (std::size_t j = 0; j < i && sent[i]; ++j) {
                sent[i] = !(sent[j] && entries[j].recording &&
                            entries[j].recording->digest == entries[i].recording->digest);
            }
        }
        std::string arrays[7];
        for (std::string& a : arrays) a = "{";
        bool first = true;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!sent[i]) continue;
            if (!first) {
                for (std::string& a : arrays) a.push_back(',');
            }
            first = false;
            const NewEntry& e = entries[i];
            append_array_text(arrays[0], e.name);
            arrays[1] += std::to_string(e.score);
            arrays[2] += std::to_string(e.score2);
            if (!recordings) continue;
            if (const RecordingRow* r = e.recording.get()) {
                append_array_text(arrays[3], r->digest);
                arrays[4] += r->verified ? "t" : "f";
                arrays[5] += std::to_string(r->rules);
                append_array_bytes(arrays[6], r->data);
            } else {
                arrays[3] += "NULL";
                arrays[4] += "NULL";
                arrays[5] += "NULL";
                arrays[6] += "NULL";
            }
        }
        for (std::string& a : arrays) a.push_back('}');
        const char* params[7];
        for (int i = 0; i < 7; ++i) params[i] = arrays[i].c_str();
        auto send = [&](PGconn* k) {
            return recordings
                       ? PQsendQueryPrepared(k, "insert_replays", 7, params, nullptr, nullptr, 0)
                       : PQsendQueryPrepared(k, "insert", 3, params, nullptr, nullptr, 0);
        };

        std::vector<std::int64_t> ids;
        std::vector<std::string> claimed;
        // A statement that never left may go again on a fresh connection; one that did
        // may have committed, and is not repeated.
        for (int attempt = 0;; ++attempt) {
            Lease lease(*this);
            PGconn* c = lease.conn;
            try {
                // Autocommit: when the result arrives the transaction has committed,
                // and with synchronous_commit on its WAL record is on disk.
                Result res(bounded(c, timeout_ms_, send, "insert"));
                if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
                    lease.broken = PQstatus(c) != CONNECTION_OK;
                    throw PgError("PostgreSQL insert: " + error_of(c), false);
                }
                const int n = PQntuples(res.r);
                ids.reserve(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) {
                    if (PQgetisnull(res.r, i, 0))
                        claimed.emplace_back(PQgetvalue(res.r, i, 1));
                    else
                        ids.push_back(std::stoll(PQgetvalue(res.r, i, 0)));
                }
                break;
            } catch (const PgError& e) {
                lease.broken = lease.broken || PQstatus(c) != CONNECTION_OK || !e.not_sent() ||
                               std::strstr(e.what(), "no answer within") != nullptr;
                if (e.not_sent() && attempt == 0) continue;
                throw;
            }
        }
        std::sort(ids.begin(), ids.end());
        // The stored entries' ids rise in the batch's order.
        std::vector<std::int64_t> out(entries.size(), 0);
        std::size_t next = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const RecordingRow* r = entries[i].recording.get();
            if (!sent[i] ||
                (r && std::find(claimed.begin(), claimed.end(), r->digest) == claimed.end()))
                continue;
            if (next == ids.size()) throw StorageError("PostgreSQL insert: lost rows");
            out[i] = ids[next++];
        }
        if (next != ids.size()) throw StorageError("PostgreSQL insert: lost rows");
        return out;
    }

    // Only a commit that changed the best 100 makes the other instances read them.
    void top_changed() override {
        {
            std::lock_guard lock(notify_mutex_);
            notify_pending_ = true;
        }
        notify_wake_.notify_one();
    }

    std::vector<Entry> top(std::size_t limit) override {
        const std::string lim = std::to_string(limit);
        const char* params[] = {lim.c_str()};
        Lease lease(*this);
        PGconn* c = lease.conn;
        PGresult* raw = nullptr;
        try {
            raw = bounded(
                c, timeout_ms_,
                [&](PGconn* k) {
                    return PQsendQueryPrepared(k, "top", 1, params, nullptr, nullptr, 0);
                },
                "read");
        } catch (...) {
            lease.broken = true;
            throw;
        }
        Result res(raw);
        if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
            lease.broken = PQstatus(c) != CONNECTION_OK;
            throw StorageError("PostgreSQL read: " + error_of(c));
        }
        std::vector<Entry> out;
        const int n = PQntuples(res.r);
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Entry e;
            e.id = std::stoll(PQgetvalue(res.r, i, 0));
            e.name.assign(PQgetvalue(res.r, i, 1),
                          static_cast<std::size_t>(PQgetlength(res.r, i, 1)));
            e.score = std::stoi(PQgetvalue(res.r, i, 2));
            e.score2 = std::stoi(PQgetvalue(res.r, i, 3));
            out.push_back(std::move(e));
        }
        return out;
    }

    // The running role may not write anything but posts, so the probe is a read.
    void probe() override { top(1); }

    // A listening connection that died (a restart of the database) is made again at
    // once, LISTENs again, and reports a change: whatever was posted meanwhile came
    // with no notification.
    bool wait_for_change(std::chrono::milliseconds timeout,
                         const std::atomic<bool>& stop) override {
        const auto deadline = Clock::now() + timeout;
        while (!stop.load()) {
            if (!listen_) {
                try {
                    listen_ = connect(url_, timeout_ms_);
                    exec(listen_, timeout_ms_, "LISTEN glyphery_scores");
                    log_line("listening for other instances' posts again");
                    return true;
                } catch (const StorageError&) {
                    if (listen_) PQfinish(listen_);
                    listen_ = nullptr;
                }
            } else {
                if (drain_notifications()) return true;
                pollfd p{PQsocket(listen_), POLLIN, 0};
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                const int ready =
                    ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 200)));
                if (ready > 0) {
                    if (PQconsumeInput(listen_) == 0 || PQstatus(listen_) != CONNECTION_OK) {
                        log_line(
                            "the connection listening for other instances' posts "
                            "closed: " +
                            error_of(listen_));
                        PQfinish(listen_);
                        listen_ = nullptr;
                        continue;
                    }
                    if (drain_notifications()) return true;
                }
            }
            if (Clock::now() >= deadline) return false;
            if (!listen_) {
                // The database is away: try again shortly.
                const auto pause = std::min<Clock::duration>(std::chrono::milliseconds(200),
                                                             deadline - Clock::now());
                std::this_thread::sleep_for(pause);
            }
        }
        return false;
    }

    // Fixed at construction to the pool size, without the listening and notifying connections; the
    // service gives this number to its committer.
    std::size_t max_writers() const override { return total_; }

    std::string describe() const override { return describe_; }

  private:
    // Borrows one pooled connection, made fresh when the one in the pool is gone;
    // a broken one is dropped on return.
    struct Lease {
        PgStorage& owner;
        PGconn* conn;
        bool broken = false;
        explicit Lease(PgStorage& o) : owner(o), conn(o.checkout()) {}
        ~Lease() { owner.checkin(conn, broken); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    };

    PGconn* checkout() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !free_.empty(); });
        PGconn* c = free_.back();
        free_.pop_back();
        lock.unlock();
        if (usable(c)) return c;
        if (c) PQfinish(c);
        try {
            c = connect(url_, timeout_ms_);
            prepare(c);
            return c;
        } catch (...) {
            // The slot stays, empty, for the next attempt.
            checkin(nullptr, false);
            throw;
        }
    }

    void checkin(PGconn* c, bool broken) {
        if (c && broken) {
            PQfinish(c);
            c = nullptr;
        }
        {
            std::lock_guard lock(mutex_);
            free_.push_back(c);
        }
        available_.notify_one();
    }

    // What every pooled connection needs: durable commits regardless of the
    // cluster's default, a statement limit on the database's side too, and the
    // prepared statements.
    void prepare(PGconn* c) {
        exec(c, timeout_ms_, "SET synchronous_commit TO on");
        const std::string limit = "SET statement_timeout TO " + std::to_string(timeout_ms_);
        exec(c, timeout_ms_, limit.c_str());
        prepare_one(c, timeout_ms_, "insert", kInsertSql, 3);
        prepare_one(c, timeout_ms_, "insert_replays", kInsertWithReplaysSql, 7);
        prepare_one(c, timeout_ms_, "top", kTopSql, 1);
    }

    // A database that is still starting (or a network that is still coming up) gets
    // a while: the first connection is tried again with a growing pause, up to six
    // times the database timeout.
    PGconn* first_connection() {
        const auto give_up = Clock::now() + 6 * std::chrono::milliseconds(timeout_ms_);
        auto pause = std::chrono::milliseconds(250);
        bool logged = false;
        for (;;) {
            try {
                return connect(url_, timeout_ms_);
            } catch (const StorageError& e) {
                if (Clock::now() + pause >= give_up) throw;
                if (!logged) {
                    log_line(std::string(e.what()) + "; trying again for up to " +
                             std::to_string(6 * timeout_ms_ / 1000) + " s");
                    logged = true;
                }
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::milliseconds(4000));
            }
        }
    }

    // True when another instance announced a post; our own posts are in the cache
    // already.
    bool drain_notifications() {
        bool any = false;
        // Empties the whole queue even after a match, so that several posts announced together
        // cause one reload and not one each.
        while (PGnotify* n = PQnotifies(listen_)) {
            any = any || (std::strcmp(n->relname, kChannel) == 0 && instance_ != n->extra);
            PQfreemem(n);
        }
        return any;
    }

    int schema_version(PGconn* c) {
        Result res(bounded(
            c, timeout_ms_,
            [](PGconn* k) { return PQsendQuery(k, "SELECT version FROM glyphery_schema"); },
            "schema"));
        if (PQresultStatus(res.r) == PGRES_TUPLES_OK) {
            return PQntuples(res.r) > 0 ? std::stoi(PQgetvalue(res.r, 0, 0)) : 0;
        }
        if (sqlstate(res.r) == "42P01") return 0;  // undefined_table: a new database
        throw StorageError("PostgreSQL schema: " + error_of(c));
    }

    // Reads the schema's version, and only when it is behind (or the operator asked)
    // migrates, so the running role needs no right to create anything.
    void check_schema(PGconn* c, bool asked) {
        const int want = static_cast<int>(std::size(kMigrations));
        const int have = schema_version(c);
        if (have > want) {
            throw StorageError("the database has schema version " + std::to_string(have) +
                               ", newer than this server knows (" + std::to_string(want) + ")");
        }
        if (have == want && !asked) return;
        try {
            migrate(c);
        } catch (const StorageError& e) {
            throw StorageError(std::string(e.what()) + " (the schema is at version " +
                               std::to_string(have) + ", this server needs " +
                               std::to_string(want) +
                               ": run glyphery-scores --migrate as a role that may create "
                               "tables)");
        }
    }

    void migrate(PGconn* c) {
        // The migration waits for another instance's under the advisory lock, so it
        // gets more time than a statement.
        const int t = std::max(timeout_ms_, 60000);
        exec(c, t, "BEGIN");
        try {
            const std::string lock =
                "SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")";
            expect(c,
                   bounded(
                       c, t, [&](PGconn* k) { return PQsendQuery(k, lock.c_str()); },
                       "migration lock"),
                   PGRES_TUPLES_OK, "migration lock");
            exec(c, t, "CREATE TABLE IF NOT EXISTS glyphery_schema (version integer NOT NULL)");
            int have = 0;
            {
                Result res(bounded(
                    c, t,
                    [](PGconn* k) { return PQsendQuery(k, "SELECT version FROM glyphery_schema"); },
                    "schema"));
                if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
                    throw StorageError("PostgreSQL schema: " + error_of(c));
                }
                if (PQntuples(res.r) > 0)
                    have = std::stoi(PQgetvalue(res.r, 0, 0));
                else
                    exec(c, t, "INSERT INTO glyphery_schema (version) VALUES (0)");
            }
            const int want = static_cast<int>(std::size(kMigrations));
            for (int v = have; v < want; ++v) exec(c, t, kMigrations[v]);
            const std::string set = "UPDATE glyphery_schema SET version = " + std::to_string(want);
            exec(c, t, set.c_str());
            exec(c, t, "COMMIT");
        } catch (...) {
            PQclear(PQexec(c, "ROLLBACK"));
            throw;
        }
    }

    // The notification is only a hint (the others also poll), so it is not worth a
    // disk flush: its own connection commits it asynchronously, off the post's path.
    // A NOTIFY inside the insert would also serialise all inserting transactions,
    // flush included, on the notification queue's lock.
    void prepare_notifier(PGconn* c) {
        exec(c, timeout_ms_, "SET synchronous_commit TO off");
        prepare_one(c, timeout_ms_, "notify", kNotifySql, 1);
    }

    // Sends one notification; a connection that died since its last use is made
    // again first, and a send that failed is tried once more on a fresh one.
    void notify_once() {
        const char* params[] = {instance_.c_str()};
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!usable(notifier_)) {
                    if (notifier_) PQfinish(notifier_);
                    notifier_ = nullptr;
                    notifier_ = connect(url_, timeout_ms_);
                    prepare_notifier(notifier_);
                }
                expect(notifier_,
                       bounded(
                           notifier_, timeout_ms_,
                           [&](PGconn* k) {
                               return PQsendQueryPrepared(k, "notify", 1, params, nullptr, nullptr,
                                                          0);
                           },
                           "notify"),
                       PGRES_TUPLES_OK, "notify");
                return;
            } catch (const StorageError&) {
                if (notifier_) PQfinish(notifier_);
                notifier_ = nullptr;
            }
        }
        // Polling covers what the other instances miss.
    }

    void notify_loop() {
        std::unique_lock lock(notify_mutex_);
        for (;;) {
            notify_wake_.wait(lock, [&] { return notify_pending_ || notify_stop_; });
            if (notify_stop_) return;
            notify_pending_ = false;
            lock.unlock();
            notify_once();
            lock.lock();
        }
    }

    void close_all() {
        for (PGconn* c : free_) {
            if (c) PQfinish(c);
        }
        free_.clear();
        if (listen_) PQfinish(listen_);
        listen_ = nullptr;
        if (notifier_) PQfinish(notifier_);
        notifier_ = nullptr;
    }

    std::string url_;
    int timeout_ms_;
    std::string instance_ = make_instance_id();
    std::string describe_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> free_;  // nullptr: a slot whose connection is to be made
    std::size_t total_ = 0;
    PGconn* listen_ = nullptr;
    PGconn* notifier_ = nullptr;
    std::mutex notify_mutex_;
    std::condition_variable notify_wake_;
    bool notify_pending_ = false;
    bool notify_stop_ = false;
    std::thread notify_thread_;
};

}  // namespace

std::unique_ptr<Storage> open_postgres(const std::string& conninfo, const StorageOptions& options) {
    return std::make_unique<PgStorage>(conninfo, options);
}

}  // namespace glyphery::scores
