// PostgreSQL backend through libpq: a small pool of connections with prepared
// statements, plus one connection that LISTENs, so that several servers on one
// database learn of each other's posts. Every statement text is fixed; request data
// only ever travels as parameters.
#include <libpq-fe.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "server/storage.h"

namespace glyphery::scores {

namespace {

// Used only to compare incoming notifications. The LISTEN statements and kNotifySql spell the same
// name out, so all of them must change together.
constexpr const char* kChannel = "glyphery_scores";
// Passed to pg_advisory_xact_lock() in migrate(). Instances that used different values would not
// exclude each other.
constexpr long kMigrationLock = 0x676c7970;  // any constant shared by all instances

// Entry v takes the schema from version v to v + 1, and the array's length is the version this
// server expects. Add changes at the end: a database at version 1 never runs entry 0 again, so an
// edit there would not reach it.
constexpr const char* kMigrations[] = {
    "CREATE TABLE scores ("
    "  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  name text NOT NULL,"
    "  score integer NOT NULL,"
    "  score2 integer NOT NULL DEFAULT 0,"
    "  posted_at timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX scores_rank ON scores (score DESC, id DESC);",
};

// Rows come out of unnest in order, so the identity values rise with the input order.
constexpr const char* kInsertSql =
    "INSERT INTO scores (name, score, score2)"
    " SELECT u.name, u.score, u.score2"
    " FROM unnest($1::text[], $2::integer[], $3::integer[]) WITH ORDINALITY"
    " AS u(name, score, score2, ord) ORDER BY u.ord RETURNING id";
// $1 names the sending instance, which ignores its own notifications.
constexpr const char* kNotifySql = "SELECT pg_notify('glyphery_scores', $1)";
// Among equal scores the higher id, the later insert, comes first. The index scores_rank has the
// same order, so the read can stop after $1 rows without sorting the table.
constexpr const char* kTopSql =
    "SELECT id, name, score, score2 FROM scores ORDER BY score DESC, id DESC LIMIT $1";

// Owns one PGresult and clears it on each way out, exceptions included. PQclear() accepts the null
// that libpq returns when it could not make a result.
struct Result {
    PGresult* r;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// Flattens libpq's message, which ends in a newline and may span several lines, into a single line
// for the exception text.
std::string error_of(PGconn* c) {
    std::string msg = PQerrorMessage(c);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    std::replace(msg.begin(), msg.end(), '\t', ' ');
    return msg;
}

// Takes ownership of res and clears it whether or not it throws. A null res counts as a failure
// too, since PQresultStatus() reports PGRES_FATAL_ERROR for it.
void expect(PGconn* c, PGresult* res, ExecStatusType want, const char* what) {
    Result guard(res);
    if (PQresultStatus(res) != want) {
        throw StorageError(std::string("PostgreSQL ") + what + ": " + error_of(c));
    }
}

// For statements that return no rows. A SELECT ends with PGRES_TUPLES_OK and would throw here even
// when it succeeds. The statement itself becomes part of the error text.
void exec(PGconn* c, const char* sql) {
    expect(c, PQexec(c, sql), PGRES_COMMAND_OK, sql);
}

// Returns an open connection that the caller must PQfinish(), or throws StorageError.
PGconn* connect(const std::string& url) {
    // dbname comes last and is expanded as a connection string (the final argument 1). libpq lets
    // later settings win, so the url may override the timeout and the application name given
    // before it.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "glyphery-scores", url.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (!c) throw StorageError("PostgreSQL: out of memory");
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish() frees it.
        // PQfinish() is needed after a failed attempt too.
        const std::string msg = error_of(c);
        PQfinish(c);
        throw StorageError("cannot connect to PostgreSQL: " + msg);
    }
    // Notices ("relation already exists, skipping") are not worth a log line.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return c;
}

// What every pooled connection needs: durable commits regardless of the cluster's
// default, and the prepared statements.
void prepare(PGconn* c) {
    exec(c, "SET synchronous_commit TO on");
    expect(c, PQprepare(c, "insert", kInsertSql, 3, nullptr), PGRES_COMMAND_OK, "prepare");
    expect(c, PQprepare(c, "top", kTopSql, 1, nullptr), PGRES_COMMAND_OK, "prepare");
}

// Tells this process's notifications from those of other instances.
std::string make_instance_id() {
    // The process id alone could repeat on another host, so random digits follow it. An id looks
    // like 1234-0badc0de1f2e3d4c and fits buf with room to spare.
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d-%08x%08x", static_cast<int>(getpid()), rd(), rd());
    return buf;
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

// Three groups of connections share this object: the pool in free_, borrowed through Lease under
// mutex_; listen_, used by the caller of wait_for_change(); and notifier_, used by notify_thread_.
// A PGconn must not be used by two threads at once, and this split is what keeps that rule. A
// successful insert() sets a flag that makes notify_loop() tell the other instances.
class PgStorage final : public Storage {
  public:
    // Opens pool_size connections, at least one, plus two for listening and notifying: a pool of 4
    // uses 6 server connections. On return the schema is current and the notifier thread runs.
    PgStorage(const std::string& url, std::size_t pool_size) : url_(url) {
        pool_size = std::max<std::size_t>(pool_size, 1);
        try {
            PGconn* first = connect(url_);
            // Stored before anything else can throw, so that close_all() in the handler finds it.
            free_.push_back(first);
            // Must precede prepare(): the server resolves table names when a statement is
            // prepared, and on a new database the scores table does not exist until now.
            migrate(first);
            prepare(first);
            for (std::size_t i = 1; i < pool_size; ++i) {
                PGconn* c = connect(url_);
                free_.push_back(c);
                prepare(c);
            }
            listen_ = connect(url_);
            exec(listen_, "LISTEN glyphery_scores");
            notifier_ = connect(url_);
            prepare_notifier(notifier_);
            // Put together from single parts and not from url_, which may contain a password;
            // main() logs this text.
            describe_ = std::string("postgresql host=") + PQhost(first) + " port=" + PQport(first) +
                        " dbname=" + PQdb(first) + " user=" + PQuser(first);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the
            // connections opened so far are closed here.
            close_all();
            throw;
        }
        total_ = free_.size();
        // Started last, when nothing after it can throw and notifier_ is ready for use. The
        // handler above therefore never has a thread to join.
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

    // Stores all entries with one statement, so either all are committed or none, and returns
    // their ids in the order of entries. Blocks while all pooled connections are lent out.
    std::vector<std::int64_t> insert(const std::vector<NewEntry>& entries) override {
        // Builds one array literal per column. Entries Ann 50 and Bob 70, both with score2 0, give
        // {"Ann","Bob"}, {50,70} and {0,0}, which unnest turns back into two rows.
        std::string names = "{", scores = "{", scores2 = "{";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i) {
                names.push_back(',');
                scores.push_back(',');
                scores2.push_back(',');
            }
            append_array_text(names, entries[i].name);
            scores += std::to_string(entries[i].score);
            scores2 += std::to_string(entries[i].score2);
        }
        names.push_back('}');
        scores.push_back('}');
        scores2.push_back('}');
        const char* params[] = {names.c_str(), scores.c_str(), scores2.c_str(), instance_.c_str()};

        Lease lease(*this);
        PGconn* c = lease.conn;
        std::vector<std::int64_t> ids;
        ids.reserve(entries.size());
        {
            // Autocommit: when the result arrives the transaction has committed, and
            // with synchronous_commit on its WAL record is on disk.
            Result res(PQexecPrepared(c, "insert", 3, params, nullptr, nullptr, 0));
            if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
                lease.broken = PQstatus(c) != CONNECTION_OK;
                throw StorageError("PostgreSQL insert: " + error_of(c));
            }
            const int n = PQntuples(res.r);
            for (int i = 0; i < n; ++i) ids.push_back(std::stoll(PQgetvalue(res.r, i, 0)));
        }
        if (ids.size() != entries.size()) throw StorageError("PostgreSQL insert: lost rows");
        {
            // Set only after the commit, so that an instance that reloads on the notification can
            // see the new rows. It is a flag and not a count: several inserts before the thread
            // wakes lead to one notification.
            std::lock_guard lock(notify_mutex_);
            notify_pending_ = true;
        }
        notify_wake_.notify_one();
        // RETURNING promises no order of its rows. As the ids rise with the input, sorting them
        // makes ids[i] the id of entries[i]: 12, 11, 13 becomes 11, 12, 13.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Returns at most limit entries, best first, and fewer when the table is smaller. Shares the
    // pool with insert(), so it can wait for a connection.
    std::vector<Entry> top(std::size_t limit) override {
        const std::string lim = std::to_string(limit);
        const char* params[] = {lim.c_str()};
        Lease lease(*this);
        PGconn* c = lease.conn;
        Result res(PQexecPrepared(c, "top", 1, params, nullptr, nullptr, 0));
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
            // Uses the length libpq reports, so the name is copied without searching for its end.
            e.name.assign(PQgetvalue(res.r, i, 1),
                          static_cast<std::size_t>(PQgetlength(res.r, i, 1)));
            e.score = std::stoi(PQgetvalue(res.r, i, 2));
            e.score2 = std::stoi(PQgetvalue(res.r, i, 3));
            out.push_back(std::move(e));
        }
        return out;
    }

    // Returns true when the table may have changed, and false on timeout or stop. It uses listen_
    // without a lock, so only one thread may call it; in the service that is the refresher.
    bool wait_for_change(std::chrono::milliseconds timeout,
                         const std::atomic<bool>& stop) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!stop.load()) {
            if (PQstatus(listen_) != CONNECTION_OK) {
                // The LISTEN registration ends with the session, so after a reset it has to be
                // issued again.
                PQreset(listen_);
                if (PQstatus(listen_) == CONNECTION_OK) {
                    PGresult* r = PQexec(listen_, "LISTEN glyphery_scores");
                    PQclear(r);
                    return true;  // posts may have been missed while it was down
                }
            } else {
                // Checked before select(): a notification that libpq has already read into memory
                // no longer makes the socket readable, and would wait for the next traffic.
                if (drain_notifications()) return true;
                const int fd = PQsocket(listen_);
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                // Caps each wait at 200 ms, so stop and the deadline are looked at about five
                // times a second, however long the timeout is.
                timeval tv{0, 200 * 1000};
                const int ready = select(fd + 1, &set, nullptr, nullptr, &tv);
                if (ready > 0) {
                    if (PQconsumeInput(listen_) == 0) continue;  // reset next round
                    if (drain_notifications()) return true;
                }
            }
            // Tested at the end of a pass, so even a timeout of zero looks for notifications once.
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (PQstatus(listen_) != CONNECTION_OK) {
                std::unique_lock lock(mutex_);
                available_.wait_for(lock, std::chrono::milliseconds(200));
            }
        }
        return false;
    }

    // Fixed at construction to the pool size, without the listening and notifying connections; the
    // service gives this number to its committer.
    std::size_t max_writers() const override { return total_; }

    std::string describe() const override { return describe_; }

  private:
    // Borrows one pooled connection; a broken one is reset on return.
    struct Lease {
        PgStorage& owner;
        PGconn* conn;
        bool broken = false;
        explicit Lease(PgStorage& o) : owner(o), conn(o.checkout()) {}
        ~Lease() { owner.checkin(conn, broken); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    };

    // Waits without a time limit for a free connection and takes the one returned last. The
    // connection is then the caller's alone until checkin().
    PGconn* checkout() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !free_.empty(); });
        PGconn* c = free_.back();
        free_.pop_back();
        // Released first because a reset can take seconds, and other threads must be able to
        // borrow and return connections meanwhile.
        lock.unlock();
        // PQstatus() reads local state and asks the server nothing. A connection that died while
        // idle still looks good here; the statement that fails on it throws, and a later checkout
        // resets it.
        if (PQstatus(c) != CONNECTION_OK) {
            PQreset(c);
            if (PQstatus(c) == CONNECTION_OK) {
                try {
                    // Prepared statements and SET values live in the session, so a reset
                    // connection has neither until this runs.
                    prepare(c);
                } catch (const StorageError&) {
                    // The next statement reports the failure.
                }
            }
        }
        return c;
    }

    void checkin(PGconn* c, bool broken) {
        (void)broken;  // checkout() resets whatever is not CONNECTION_OK
        {
            std::lock_guard lock(mutex_);
            free_.push_back(c);
        }
        available_.notify_one();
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

    // Brings the schema to the version this server expects, in one transaction: a failure at any
    // step leaves the old version in place.
    void migrate(PGconn* c) {
        exec(c, "BEGIN");
        try {
            const std::string lock =
                "SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")";
            // Instances that start together queue up here. Without the lock two of them could both
            // read version 0 and both try to create the table. PostgreSQL releases it when the
            // transaction ends, by COMMIT or ROLLBACK.
            expect(c, PQexec(c, lock.c_str()), PGRES_TUPLES_OK, "migration lock");
            exec(c, "CREATE TABLE IF NOT EXISTS glyphery_schema (version integer NOT NULL)");
            int have = 0;
            {
                Result res(PQexec(c, "SELECT version FROM glyphery_schema"));
                if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
                    throw StorageError("PostgreSQL schema: " + error_of(c));
                }
                // A new database has no version row, so one with 0 is inserted; the UPDATE below
                // would otherwise match nothing and the version would be lost.
                if (PQntuples(res.r) > 0)
                    have = std::stoi(PQgetvalue(res.r, 0, 0));
                else
                    exec(c, "INSERT INTO glyphery_schema (version) VALUES (0)");
            }
            const int want = static_cast<int>(std::size(kMigrations));
            // A newer server has changed this database, and there is no way back down, so the
            // start is refused before anything is altered.
            if (have > want) {
                throw StorageError("the database has schema version " + std::to_string(have) +
                                   ", newer than this server knows (" + std::to_string(want) + ")");
            }
            // With have 0 and one migration, entry 0 runs and the version becomes 1. On the next
            // start have equals want and the loop does nothing.
            for (int v = have; v < want; ++v) exec(c, kMigrations[v]);
            const std::string set = "UPDATE glyphery_schema SET version = " + std::to_string(want);
            exec(c, set.c_str());
            exec(c, "COMMIT");
        } catch (...) {
            // The result is ignored, since on a dead connection this fails as well, and the first
            // error is the one worth reporting.
            PQclear(PQexec(c, "ROLLBACK"));
            throw;
        }
    }

    // The notification is only a hint (the others also poll), so it is not worth a
    // disk flush: its own connection commits it asynchronously, off the post's path.
    // A NOTIFY inside the insert would also serialise all inserting transactions,
    // flush included, on the notification queue's lock.
    static void prepare_notifier(PGconn* c) {
        exec(c, "SET synchronous_commit TO off");
        expect(c, PQprepare(c, "notify", kNotifySql, 1, nullptr), PGRES_COMMAND_OK, "prepare");
    }

    // Body of notify_thread_. It holds notify_mutex_ except while talking to the server, so an
    // insert() never waits for a notification to be sent.
    void notify_loop() {
        std::unique_lock lock(notify_mutex_);
        for (;;) {
            notify_wake_.wait(lock, [&] { return notify_pending_ || notify_stop_; });
            // Stop wins over a pending notification, which is then dropped; the other instances
            // find the post when they poll.
            if (notify_stop_) return;
            // Cleared before sending, not after, so that a post committed during the send sets it
            // again and gets its own notification.
            notify_pending_ = false;
            lock.unlock();
            if (PQstatus(notifier_) != CONNECTION_OK) {
                PQreset(notifier_);
                try {
                    if (PQstatus(notifier_) == CONNECTION_OK) prepare_notifier(notifier_);
                } catch (const StorageError&) {
                    // Polling covers what the other instances miss.
                }
            }
            const char* params[] = {instance_.c_str()};
            // The result is not looked at. If the connection has died, this notification is lost
            // and the next round resets the connection first.
            PQclear(PQexecPrepared(notifier_, "notify", 1, params, nullptr, nullptr, 0));
            lock.lock();
        }
    }

    // Closes only what is in free_, so no connection may be on loan when it runs. The pointers are
    // cleared, which makes a second call harmless.
    void close_all() {
        for (PGconn* c : free_) PQfinish(c);
        free_.clear();
        if (listen_) PQfinish(listen_);
        listen_ = nullptr;
        if (notifier_) PQfinish(notifier_);
        notifier_ = nullptr;
    }

    std::string url_;
    std::string instance_ = make_instance_id();
    std::string describe_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> free_;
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

// Connects and migrates before it returns, and throws StorageError when either fails, so the
// caller gets a storage that is ready for use.
std::unique_ptr<Storage> open_postgres(const std::string& conninfo, std::size_t pool_size) {
    return std::make_unique<PgStorage>(conninfo, pool_size);
}

}  // namespace glyphery::scores
