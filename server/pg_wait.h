// Statements on a PostgreSQL connection that wait no longer than a limit: libpq's own
// calls wait for ever on a database that has stopped answering, so statements are
// sent and their results awaited with poll() on the connection's socket. Shared by the
// entries' storage and the recordings' store.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <string>

#include "server/storage.h"

namespace glyphery::scores::pg {

using Clock = std::chrono::steady_clock;

struct Result {
    PGresult* r;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// A failure of the connection or of a statement. not_sent: the statement never left,
// so sending it again on another connection cannot store anything twice.
class PgError : public StorageError {
  public:
    PgError(const std::string& what, bool not_sent) : StorageError(what), not_sent_(not_sent) {}
    bool not_sent() const { return not_sent_; }

  private:
    bool not_sent_;
};

// The connection's last error on one line.
std::string error_of(PGconn* c);
std::string sqlstate(PGresult* r);

// False when the connection is known to be unusable: broken before, or closed by the
// database, which libpq only learns by reading. An idle connection that does not
// LISTEN has nothing to read, so anything there (a restart ends every session with a
// FATAL message and the end of the stream) means it is better made again.
bool usable(PGconn* c);

// Waits until the socket is ready for events or the deadline passes.
bool wait_socket(PGconn* c, short events, Clock::time_point deadline);

// Sends one statement with send() and returns its last result, waiting at most
// timeout_ms. Throws PgError; after a timeout the connection is in the middle of a
// statement and must be dropped.
PGresult* bounded(PGconn* c, int timeout_ms, const std::function<int(PGconn*)>& send,
                  const char* what);

// Throws PgError unless the result has the status wanted; frees it.
void expect(PGconn* c, PGresult* res, ExecStatusType want, const char* what);
void exec(PGconn* c, int timeout_ms, const char* sql);
void prepare_one(PGconn* c, int timeout_ms, const char* name, const char* sql, int params);

// A connection made within timeout_ms (libpq's connect_timeout is whole seconds, at
// least 2). Throws PgError.
PGconn* connect(const std::string& url, int timeout_ms);

}  // namespace glyphery::scores::pg
