// Moves a client on as a frame loop would, a millisecond apart, until the request is
// done or the budget is spent.
#pragma once

#include <chrono>
#include <thread>

#include "platform/http.h"
#include "platform/http_client.h"

namespace httptest {

// The number of polls it took.
inline int PollUntilDone(eng::HttpClient& client, const eng::HttpRequest& req,
                         std::chrono::seconds budget = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + budget;
    int polls = 0;
    while (!req.done() && std::chrono::steady_clock::now() < end) {
        client.Poll();
        ++polls;
        if (!req.done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return polls;
}

}  // namespace httptest
