// glyphery-scores: the online score service of Glyphery.
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "glyphery/build_config.h"
#include "server/access_log.h"
#include "server/config.h"
#include "server/service.h"
#include "server/storage.h"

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
    // Writing to a socket whose peer has gone would otherwise kill the process; ignored, the write
    // fails with EPIPE.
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
    // An empty db asks for the default place; if default_db() returns an empty string too, error
    // holds the reason.
    if (db.empty()) {
        db = default_db(&error);
        if (db.empty()) return fail(error);
    }

    std::unique_ptr<Service> service;
    std::string where;
    try {
        // describe() is read while the storage is still owned here, before the move into the
        // Service.
        auto storage = open_storage(db, config->pool_size);
        where = storage->describe();
        service = std::make_unique<Service>(*config, std::move(storage));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Bound before the waiter thread exists, so the early return leaves no joinable std::thread
    // behind, whose destructor would terminate the process.
    const int port = service->bind(&error);
    if (port < 0) return fail(error);
    log_line(
        "listening on http://" +
        (config->host.find(':') != std::string::npos ? "[" + config->host + "]" : config->host) +
        ":" + std::to_string(port) + config->base_path + " storage " + where +
        (config->two_entries ? " two entries" : ""));

    std::thread waiter([&] {
        int sig = 0;
        // Takes one signal only. A second SIGINT or SIGTERM stays blocked and pending, so it does
        // not cut the shutdown short.
        sigwait(&signals, &sig);
        log_line(sig == SIGTERM ? "SIGTERM: finishing requests" : "SIGINT: finishing requests");
        service->stop();
    });
    const bool ok = service->run();
    // run() also returns when listening fails; wake the waiter in that case.
    if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses the service, so it must have ended before the service is destroyed.
    waiter.join();
    service.reset();
    log_line("stopped");
    return ok ? 0 : 1;
}
