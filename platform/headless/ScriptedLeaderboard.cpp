/*
 * Every request is logged first and then answered through Reply, which either completes it at once
 * or parks it for Release. The log and the sign-in state change at the time of the request, even
 * when the reply is held.
 */
#include "platform/headless/ScriptedLeaderboard.h"

namespace eng::headless {

Leaderboards::ReplyRef ScriptedLeaderboard::Reply(bool success, std::function<void()> fill) {
    if (!script_.held) {
        if (fill) fill();
        return Leaderboards::Answered(success);
    }
    auto reply = std::make_shared<Leaderboards::Reply>();
    reply->success = success;
    held_.push_back({reply, std::move(fill)});
    return reply;
}

int ScriptedLeaderboard::Release() {
    std::vector<Held> due;
    // Emptying the list first means a request made while these complete waits for the next
    // Release.
    due.swap(held_);
    for (Held& h : due) {
        // Filled before completion, so whoever waits finds the scores in place.
        if (h.fill) h.fill();
        h.reply->completion.Complete();
    }
    return static_cast<int>(due.size());
}

Leaderboards::ReplyRef ScriptedLeaderboard::Authenticate() {
    ++log_->authentications;
    signedIn_ = script_.signIn;
    return Reply(script_.signIn);
}

Leaderboards::ReplyRef ScriptedLeaderboard::LoadScores(
    std::shared_ptr<Leaderboards::Handle> handle) {
    if (!handle) return Reply(false);
    log_->loadedBoards.push_back(handle->identifier + " " + std::to_string(handle->rangeFirst) +
                                 " " + std::to_string(handle->rangeCount));
    // The lambda shares ownership of the handle and copies the scores now, so both last until a
    // late release.
    return Reply(script_.scoresLoaded,
                 [handle, scores = script_.scores] { handle->scores = scores; });
}

Leaderboards::ReplyRef ScriptedLeaderboard::LoadProfiles(std::vector<std::string> userIds) {
    log_->profileRequests.push_back(userIds);
    auto reply = Reply(true);
    // Set even on a held reply; only its completion waits.
    reply->profiles = script_.profiles;
    return reply;
}

std::string ScriptedLeaderboard::LocalUserName() const {
    return signedIn_ ? script_.localUserName : std::string();
}

Leaderboards::ReplyRef ScriptedLeaderboard::ReportScore(std::int64_t value, std::string_view id) {
    log_->reports.emplace_back(value, std::string(id));
    return Reply(script_.reportAccepted);
}

}  // namespace eng::headless
