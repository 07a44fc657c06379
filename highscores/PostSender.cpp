#include "highscores/PostSender.h"

#include <algorithm>

#include "glue/D.h"
#include "glue/ScoreService.h"
#include "highscores/PostQueue.h"
#include "platform/time.h"

PostSender* PostSender::instance = nullptr;

namespace {

constexpr char kPostPath[] = "/game_images/Glyphery/PHP/postScore.php?";

std::string FirstLine(const std::string& body) {
    constexpr std::size_t kMost = 120;
    std::string line = body.substr(0, std::min(body.find('\n'), kMost));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

PostSender::Outcome PostSender::Classify(int status, const std::string& body) {
    if (status >= 200 && status < 300 && body == "done") return Outcome::kStored;
    // Malformed, wrong signature, too large, not a form, above the ceiling: the same
    // post is refused every time.
    switch (status) {
        case 400:
        case 403:
        case 413:
        case 415:
        case 422:
            return Outcome::kRefused;
        default:
            return Outcome::kRetry;
    }
}

std::string PostSender::Cause(const eng::HttpRequest& request) {
    if (request.status() == 0)
        return request.error().empty() ? std::string("no reply") : request.error();
    std::string cause =
        request.error().empty() ? "status " + std::to_string(request.status()) : request.error();
    const std::string line = FirstLine(request.text());
    if (!line.empty()) cause += ": " + line;
    return cause;
}

void PostSender::OnCreate() {
    instance = this;
}

void PostSender::OnDestroyed() {
    if (instance == this) instance = nullptr;
}

void PostSender::Kick() {
    PostSender* s = instance;
    if (!s || s->request_.valid() || s->sinceTry_ < kLeastGap) return;
    s->wait_ = 0;
}

bool PostSender::Sending() {
    return instance && instance->request_.valid();
}

bool PostSender::Unreachable() {
    return instance && instance->unreachable_;
}

std::uint64_t PostSender::confirmations() {
    return instance ? instance->confirmations_ : 0;
}

void PostSender::OnFrame() {
    // Real seconds: a paused game still sends its scores.
    const float dt = eng::Time::unscaledDeltaTime();
    sinceTry_ += dt;
    if (request_.valid()) {
        if (request_.done()) Finish();
        return;
    }
    if (wait_ > 0) {
        wait_ -= dt;
        return;
    }
    if (!PostQueue::Posts().empty()) Send();
}

void PostSender::Send() {
    form_ = PostQueue::Posts().front().form;
    sinceTry_ = 0;
    request_ = eng::Http::PostForm(ScoreService::BaseUrl() + kPostPath, form_);
}

void PostSender::Finish() {
    const eng::HttpRequest request = std::move(request_);
    request_ = {};
    const auto& posts = PostQueue::Posts();
    const auto it = std::find_if(posts.begin(), posts.end(),
                                 [&](const QueuedPost& p) { return p.form == form_; });
    const std::string who =
        it == posts.end() ? std::string("?") : it->name + " " + std::to_string(it->score);
    switch (Classify(request.status(), request.text())) {
        case Outcome::kStored:
            D::logx("High score sent: {0}", who);
            unreachable_ = false;
            backoff_ = 0;
            ++confirmations_;
            PostQueue::Remove(form_);
            break;
        case Outcome::kRefused:
            D::logx("The score service refused the high score for good: {0}: {1}", who,
                    Cause(request));
            unreachable_ = false;
            backoff_ = 0;
            PostQueue::Remove(form_);
            break;
        case Outcome::kRetry:
            backoff_ = backoff_ <= 0 ? kFirstWait : std::min(backoff_ * 2, kLongestWait);
            wait_ = backoff_;
            unreachable_ = true;
            D::logx("There was an error posting the high score: {0}; kept, next try in {1} s",
                    Cause(request), static_cast<int>(backoff_));
            break;
    }
    form_.clear();
}
