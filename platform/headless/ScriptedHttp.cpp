/*
 * Start records a request, picks its reply and either finishes it at once or parks it in the
 * pending list, where Poll counts it down to Finish. Drop takes a parked transfer out again
 * without answering it. Each pending entry finds its record by a number that keeps counting when
 * the record is cleared.
 */
#include "platform/headless/ScriptedHttp.h"

#include <algorithm>

namespace eng::headless {

ScriptedHttp::ScriptedHttp(bool install) {
    if (install) Http::SetClient(this);
}

ScriptedHttp::~ScriptedHttp() {
    // The handles own the transfers and may outlive this client, so each one still pending is
    // ended here.
    for (Pending& p : pending_) Fail(*p.transfer, "the HTTP client was shut down");
    pending_.clear();
}

ScriptedReply ScriptedHttp::Offline() {
    ScriptedReply r;
    r.error = "Couldn't connect to server";
    return r;
}

bool ScriptedHttp::Matches(const std::string& url, const std::string& urlEnd) {
    return url.size() >= urlEnd.size() &&
           url.compare(url.size() - urlEnd.size(), urlEnd.size(), urlEnd) == 0;
}

void ScriptedHttp::Answer(std::string urlEnd, ScriptedReply reply) {
    // Compares with urlEnd, so it must run before the next line moves that text away. Adding at
    // the end also makes a replaced rule the newest.
    std::erase_if(rules_, [&](const Rule& r) { return r.urlEnd == urlEnd; });
    rules_.push_back({std::move(urlEnd), std::move(reply)});
}

void ScriptedHttp::AnswerOnce(std::string urlEnd, ScriptedReply reply) {
    once_.push_back({std::move(urlEnd), std::move(reply)});
}

void ScriptedHttp::ClearRules() {
    rules_.clear();
    once_.clear();
    fallback_ = Offline();
}

std::vector<RecordedRequest> ScriptedHttp::RequestsTo(std::string_view urlEnd) const {
    std::vector<RecordedRequest> out;
    const std::string end(urlEnd);
    for (const RecordedRequest& r : requests_)
        if (Matches(r.url, end)) out.push_back(r);
    return out;
}

void ScriptedHttp::ClearRecord() {
    recordBase_ += requests_.size();
    requests_.clear();
}

RecordedRequest* ScriptedHttp::Record(std::size_t id) {
    // With five requests cleared, the base is 5: id 3 gives null and id 5 gives the first entry.
    // Testing the lower bound first keeps the unsigned subtraction from wrapping.
    if (id < recordBase_ || id - recordBase_ >= requests_.size()) return nullptr;
    return &requests_[id - recordBase_];
}

void ScriptedHttp::Start(detail::HttpTransfer& transfer) {
    const std::size_t id = recordBase_ + requests_.size();
    // Recorded before the reply is chosen, so that a reply with 0 frames can already mark its
    // entry in Finish.
    requests_.push_back({transfer.url, transfer.body, polls_, RecordedRequest::Fate::InFlight});

    ScriptedReply reply = fallback_;
    auto once = std::find_if(once_.begin(), once_.end(),
                             [&](const Rule& r) { return Matches(transfer.url, r.urlEnd); });
    if (once != once_.end()) {
        reply = std::move(once->reply);
        once_.erase(once);
    } else {
        // Searched from the back, so the newest match wins even over one with a longer text. The
        // reply is copied, as the rule stays.
        auto rule = std::find_if(rules_.rbegin(), rules_.rend(),
                                 [&](const Rule& r) { return Matches(transfer.url, r.urlEnd); });
        if (rule != rules_.rend()) reply = rule->reply;
    }
    Pending p{&transfer, std::move(reply), 0, id};
    p.framesLeft = p.reply.frames;
    if (p.framesLeft == 0) {
        Finish(p);
        return;
    }
    pending_.push_back(std::move(p));
}

void ScriptedHttp::Drop(detail::HttpTransfer& transfer) noexcept {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.transfer == &transfer; });
    if (it == pending_.end()) return;
    if (RecordedRequest* r = Record(it->record)) r->fate = RecordedRequest::Fate::Dropped;
    pending_.erase(it);
}

void ScriptedHttp::Finish(Pending& p) {
    if (RecordedRequest* r = Record(p.record)) r->fate = RecordedRequest::Fate::Answered;
    if (!p.reply.error.empty())
        Fail(*p.transfer, std::move(p.reply.error));
    else
        Reply(*p.transfer, p.reply.status, p.reply.reason, std::move(p.reply.text));
}

void ScriptedHttp::Poll() {
    ++polls_;
    std::erase_if(pending_, [this](Pending& p) {
        // A count of 3 goes to 2, then 1, and finishes on the third poll. Negative counts are
        // never decremented.
        if (p.framesLeft < 0 || --p.framesLeft > 0) return false;
        Finish(p);
        return true;
    });
}

}  // namespace eng::headless
