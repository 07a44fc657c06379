// glyphery-scores: the online score service of Glyphery.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "glyphery/build_config.h"
#include "server/access_log.h"
#include "server/config.h"
#include "server/service.h"
#include "server/storage.h"
#include "server/verified_posts.h"

namespace {

// Returned for every failure before serving starts: a bad option, a storage that does not open, a
// port that cannot be bound.
constexpr int kExitUsage = 2;

// Prints the message and returns the exit code, so that main() can write return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "glyphery-scores: error: %s\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace glyphery::scores;

    // Blocked before any thread starts, so that only the waiter below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    const auto config = parse_config(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!config) return fail(error);
    if (config->help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (config->version) {
        std::printf("glyphery-scores %s\n", glyphery::build::kVersion);
        return 0;
    }
    std::string db = config->db;
    if (db.empty()) {
        db = default_db(&error);
        if (db.empty()) return fail(error);
    }

    if (!config->backup.empty()) {
        try {
            const std::size_t rows = backup_sqlite(db, config->backup);
            std::printf("backed up %zu entries into %s\n", rows, config->backup.c_str());
            return 0;
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }

    StorageOptions options;
    options.pool_size = config->pool_size;
    options.quick_check = config->quick_check;
    options.db_timeout_ms = config->db_timeout_ms;
    options.migrate = config->migrate;
    std::unique_ptr<Service> service;
    std::string where;
    try {
        auto storage = open_storage(db, options);
        where = storage->describe();
        if (config->migrate) {
            std::printf("the schema of %s is current\n", where.c_str());
            return 0;
        }
        auto verified =
            std::make_unique<VerifiedPosts>(config->verify, db, config->db_timeout_ms,
                                            config->two_entries, config->base_path, argv[0]);
        where += "; " + verified->describe();
        service = std::make_unique<Service>(*config, std::move(storage), std::move(verified));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (config->default_secret) {
        log_line(
            "warning: no secret given (GLYPHERY_SCORE_SECRET or --secret-file), so the "
            "game's built-in one is in use: anyone with a copy of the game can sign posts; "
            "build the game with a secret of your own and give the service the same");
    }
    const int port = service->bind(&error);
    if (port < 0) return fail(error);
    log_line(
        "listening on http://" +
        (config->host.find(':') != std::string::npos ? "[" + config->host + "]" : config->host) +
        ":" + std::to_string(port) + config->base_path + " storage " + where +
        (config->two_entries ? " two entries" : ""));

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        log_line(sig == SIGTERM ? "SIGTERM: finishing requests" : "SIGINT: finishing requests");
        service->stop();
        // A stop waits for the database (a post is answered after its commit), and a
        // database can hang; the stop does not.
        std::thread([ms = config->stop_timeout_ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            log_line("the stop took longer than --stop-timeout; exiting without waiting");
            std::_Exit(1);
        }).detach();
    });
    const bool ok = service->run();
    // run() also returns when listening fails; wake the waiter in that case.
    // SIGTERM is blocked in every thread and only taken by the waiter's sigwait: it ends
    // no thread.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    service.reset();
    log_line("stopped");
    return ok ? 0 : 1;
}
