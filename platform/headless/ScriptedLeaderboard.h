// A leaderboard provider that answers from a script: the sign-in result, the scores
// (64-bit values), the profiles and the report result, each at once, or held until the
// test lets them go (a platform that answers late, after the player left). It keeps what
// was asked of it, so tests can read which scores were reported and whose names fetched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/leaderboard.h"

namespace eng::headless {

class ScriptedLeaderboard final : public Leaderboards::Provider {
  public:
    struct Script {
        bool signIn = true;
        std::string localUserName = "Player One";
        bool scoresLoaded = true;
        std::vector<Leaderboards::Score> scores;
        std::vector<Leaderboards::Profile> profiles;
        bool reportAccepted = true;
        // Replies wait for Release() instead of coming at once.
        bool held = false;
    };
    struct Log {
        int authentications = 0;
        std::vector<std::string> loadedBoards;  // "id first count"
        std::vector<std::vector<std::string>> profileRequests;
        std::vector<std::pair<std::int64_t, std::string>> reports;
        int leaderboardShown = 0;
        int achievementsShown = 0;
    };

    explicit ScriptedLeaderboard(Script script) : script_(std::move(script)) {}

    std::string_view name() const override { return "scripted"; }
    Leaderboards::ReplyRef Authenticate() override;
    Leaderboards::ReplyRef LoadScores(std::shared_ptr<Leaderboards::Handle> handle) override;
    Leaderboards::ReplyRef LoadProfiles(std::vector<std::string> userIds) override;
    std::string LocalUserName() const override;
    Leaderboards::ReplyRef ReportScore(std::int64_t value, std::string_view id) override;
    void ShowLeaderboard() override { ++log_->leaderboardShown; }
    void ShowAchievements() override { ++log_->achievementsShown; }

    // Completes every held reply, in the order asked; the number released.
    int Release();

    // Stays readable after the provider has been replaced.
    std::shared_ptr<const Log> log() const { return log_; }

  private:
    // A reply, complete at once or held; fill runs when it completes (the platform
    // fills a handle's scores only when they have been loaded).
    Leaderboards::ReplyRef Reply(bool success, std::function<void()> fill = {});

    struct Held {
        Leaderboards::ReplyRef reply;
        std::function<void()> fill;
    };
    Script script_;
    std::vector<Held> held_;
    bool signedIn_ = false;
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace eng::headless
