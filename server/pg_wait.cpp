#include "server/pg_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace glyphery::scores::pg {

std::string error_of(PGconn* c) {
    std::string msg = c ? PQerrorMessage(c) : "no connection";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    std::replace(msg.begin(), msg.end(), '\t', ' ');
    return msg;
}

std::string sqlstate(PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

bool usable(PGconn* c) {
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    pollfd p{PQsocket(c), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

bool wait_socket(PGconn* c, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{PQsocket(c), events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

PGresult* bounded(PGconn* c, int timeout_ms, const std::function<int(PGconn*)>& send,
                  const char* what) {
    if (!send(c)) throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), true);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string late = std::string("PostgreSQL ") + what + ": no answer within " +
                             std::to_string(timeout_ms) + " ms (--db-timeout)";
    for (;;) {
        const int f = PQflush(c);
        if (f == 0) break;
        if (f < 0) throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), false);
        if (!wait_socket(c, POLLOUT | POLLIN, deadline)) throw PgError(late, false);
        if (PQconsumeInput(c) == 0) {
            throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), false);
        }
    }
    PGresult* last = nullptr;
    for (;;) {
        while (!PQisBusy(c)) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                if (!last) {
                    throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), false);
                }
                return last;
            }
            PQclear(last);
            last = r;
        }
        if (!wait_socket(c, POLLIN, deadline)) {
            PQclear(last);
            throw PgError(late, false);
        }
        if (PQconsumeInput(c) == 0) {
            PQclear(last);
            throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), false);
        }
    }
}

void expect(PGconn* c, PGresult* res, ExecStatusType want, const char* what) {
    Result guard(res);
    if (PQresultStatus(res) != want) {
        throw PgError(std::string("PostgreSQL ") + what + ": " + error_of(c), false);
    }
}

void exec(PGconn* c, int timeout_ms, const char* sql) {
    expect(c,
           bounded(
               c, timeout_ms, [sql](PGconn* k) { return PQsendQuery(k, sql); }, sql),
           PGRES_COMMAND_OK, sql);
}

void prepare_one(PGconn* c, int timeout_ms, const char* name, const char* sql, int params) {
    expect(c,
           bounded(
               c, timeout_ms,
               [&](PGconn* k) { return PQsendPrepare(k, name, sql, params, nullptr); }, "prepare"),
           PGRES_COMMAND_OK, "prepare");
}

PGconn* connect(const std::string& url, int timeout_ms) {
    const std::string seconds = std::to_string(std::max(2, (timeout_ms + 999) / 1000));
    const char* keys[] = {"connect_timeout", "application_name", "keepalives", "dbname", nullptr};
    const char* values[] = {seconds.c_str(), "glyphery-scores", "1", url.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (!c) throw PgError("PostgreSQL: out of memory", true);
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = error_of(c);
        PQfinish(c);
        throw PgError("cannot connect to PostgreSQL: " + msg, true);
    }
    // Notices ("relation already exists, skipping") are not worth a log line.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return c;
}

}  // namespace glyphery::scores::pg
