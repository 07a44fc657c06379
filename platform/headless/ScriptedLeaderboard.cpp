#include "platform/headless/ScriptedLeaderboard.h"

namespace eng::headless {

Leaderboards::ReplyRef ScriptedLeaderboard::Authenticate() {
    ++log_->authentications;
    signedIn_ = script_.signIn;
    return Leaderboards::Answered(script_.signIn);
}

Leaderboards::ReplyRef ScriptedLeaderboard::LoadScores(
    std::shared_ptr<Leaderboards::Handle> handle) {
    if (!handle) return Leaderboards::Answered(false);
    log_->loadedBoards.push_back(handle->identifier + " " + std::to_string(handle->rangeFirst) +
                                 " " + std::to_string(handle->rangeCount));
    handle->scores = script_.scores;
    return Leaderboards::Answered(script_.scoresLoaded);
}

Leaderboards::ReplyRef ScriptedLeaderboard::LoadProfiles(std::vector<std::string> userIds) {
    log_->profileRequests.push_back(userIds);
    auto reply = Leaderboards::Answered(true);
    reply->profiles = script_.profiles;
    return reply;
}

std::string ScriptedLeaderboard::LocalUserName() const {
    return signedIn_ ? script_.localUserName : std::string();
}

Leaderboards::ReplyRef ScriptedLeaderboard::ReportScore(std::int64_t value, std::string_view id) {
    log_->reports.emplace_back(value, std::string(id));
    return Leaderboards::Answered(script_.reportAccepted);
}

}  // namespace eng::headless
