// Sends the unsent scores of PostQueue to the score service, oldest first and one at a
// time, for the life of the game: it sits on the start-up object, so a post in flight
// goes on through scene changes. A post the service confirms or refuses for good leaves
// the queue; any other outcome (no connection, a server error, a reply that is not the
// service's) keeps it and tries again later, waiting longer after each failure. The
// high-score screen asks for a try at once when it opens and when it adds a post.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http.h"
#include "platform/object.h"

class PostSender final : public eng::Behaviour {
  public:
    static PostSender* instance;

    static constexpr float kFirstWait = 5;  // seconds after the first failure
    static constexpr float kLongestWait = 300;
    static constexpr float kLeastGap = 2;  // between two tries, even when asked

    enum class Outcome { kStored, kRefused, kRetry };
    // What a reply to a post means: only "done" in a 2xx reply is stored; the service's
    // own refusals of a bad post are final; everything else may go through later.
    static Outcome Classify(int status, const std::string& body);
    // The cause of a failed request as the log shows it: the status and the reply's
    // first line, or the transport's error.
    static std::string Cause(const eng::HttpRequest& request);

    // Asks for a try now, unless one is in flight or the last was moments ago.
    static void Kick();
    // True while a post is on its way.
    static bool Sending();
    // True when the last try could not reach the service (reset when one gets through).
    static bool Unreachable();
    // Counts the posts the service confirmed since the game started.
    static std::uint64_t confirmations();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

  private:
    void Send();
    void Finish();

    eng::HttpRequest request_;
    std::string form_;  // the form in flight
    float wait_ = 0;    // seconds left before the next try
    float backoff_ = 0;
    float sinceTry_ = 1e9f;
    bool unreachable_ = false;
    std::uint64_t confirmations_ = 0;
};
