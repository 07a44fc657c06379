// An HTTP client for tests: replies come from a script, each after a set number of
// frames, and every request is recorded with its exact URL and body.
//
//     eng::headless::ScriptedHttp http;               // installs itself
//     http.Answer("getHighscore.php", ScriptedReply::Body("A\t500\n").After(3));
//     http.AnswerOnce("postScore.php?", ScriptedReply::Failure("Couldn't connect to server"));
//     ...
//     EXPECT_EQ(http.requests()[0].body, "limit=100");
//
// A request takes the first once-only reply queued for its URL, else the newest
// standing rule for it, else the fallback, which by default is the device offline (a
// transport error after one frame).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace eng::headless {

struct ScriptedReply {
    int status = 200;
    std::string text;
    // The status line's reason phrase; the standard one when empty.
    std::string reason;
    // Not empty: the transfer fails with this transport message (no status, no text).
    std::string error;
    // Polls (frames) after the request until it is done: 0 ends it at once, when it
    // is sent; a negative count never ends it.
    int frames = 1;

    // A whole reply with status 200.
    static ScriptedReply Body(std::string text) { return Status(200, std::move(text)); }
    static ScriptedReply Status(int status, std::string text = {}, std::string reason = {}) {
        ScriptedReply r;
        r.status = status;
        r.text = std::move(text);
        r.reason = std::move(reason);
        return r;
    }
    // A transport failure with this message.
    static ScriptedReply Failure(std::string error) {
        ScriptedReply r;
        r.error = std::move(error);
        return r;
    }
    // Stays in flight for ever.
    static ScriptedReply Never() { return Body({}).After(-1); }
    ScriptedReply After(int pollCount) && {
        frames = pollCount;
        return std::move(*this);
    }
};

struct RecordedRequest {
    enum class Fate { InFlight, Answered, Dropped };
    std::string url;
    std::string body;
    // The responder's poll count when the request was sent.
    std::int64_t sentAtPoll = 0;
    Fate fate = Fate::InFlight;
};

class ScriptedHttp final : public HttpClient {
  public:
    // Installs itself as the client unless told not to; uninstalls when destroyed.
    explicit ScriptedHttp(bool install = true);
    ~ScriptedHttp() override;

    // A URL matches a rule when it ends with the rule's text ("" matches every URL).
    // From now on, requests to it get this reply; a rule for the same text is replaced.
    void Answer(std::string urlEnd, ScriptedReply reply);
    // The next request to it gets this reply, once; several queue up in order.
    void AnswerOnce(std::string urlEnd, ScriptedReply reply);
    // What requests no rule matches get.
    void SetFallback(ScriptedReply reply) { fallback_ = std::move(reply); }
    // Forgets rules and once-only replies (not the record), and restores the fallback.
    void ClearRules();

    const std::vector<RecordedRequest>& requests() const { return requests_; }
    // Requests to URLs ending with the text.
    std::vector<RecordedRequest> RequestsTo(std::string_view urlEnd) const;
    void ClearRecord();
    std::size_t inFlight() const { return pending_.size(); }
    std::int64_t polls() const { return polls_; }

    static ScriptedReply Offline();

    void Start(detail::HttpTransfer& transfer) override;
    void Drop(detail::HttpTransfer& transfer) noexcept override;
    void Poll() override;

  private:
    struct Rule {
        std::string urlEnd;
        ScriptedReply reply;
    };
    struct Pending {
        detail::HttpTransfer* transfer;
        ScriptedReply reply;
        int framesLeft;
        // Counted over the whole run; the record holds those from recordBase_ on.
        std::size_t record;
    };
    static bool Matches(const std::string& url, const std::string& urlEnd);
    void Finish(Pending& p);
    RecordedRequest* Record(std::size_t id);

    std::vector<Rule> rules_;
    std::vector<Rule> once_;
    ScriptedReply fallback_ = Offline();
    std::vector<Pending> pending_;
    std::vector<RecordedRequest> requests_;
    std::size_t recordBase_ = 0;
    std::int64_t polls_ = 0;
};

}  // namespace eng::headless
