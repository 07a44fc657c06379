// The platform's player accounts and leaderboards: sign the local player in, load a
// leaderboard's best scores and the players' names, report a score, and show the
// platform's own screens.
//
// Every operation answers later through a Reply that a routine waits for:
//
//     auto reply = eng::Leaderboards::Current().Authenticate();
//     co_await eng::WaitFor(reply->completion);
//     if (reply->success) ...
//
// A routine that ends with its scene simply never reads the reply. The desktop, the
// browser and the headless run have no account service: their provider answers every
// sign-in with failure, so the game falls back to its own score service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"

namespace eng::Leaderboards {

struct Score {
    std::string userId;
    std::int64_t value = 0;
};

struct Profile {
    std::string userId;
    std::string userName;
};

struct Reply {
    Completion completion;
    bool success = false;
    std::vector<Score> scores;      // LoadScores: in rank order
    std::vector<Profile> profiles;  // LoadProfiles: in the order of the ids asked for
};
using ReplyRef = std::shared_ptr<Reply>;

// A leaderboard as the game holds it: its id, the ranks asked for and, once loaded,
// the scores.
struct Handle {
    std::string identifier;
    int rangeFirst = 1;
    int rangeCount = 100;
    std::vector<Score> scores;
};

class Provider {
  public:
    virtual ~Provider() = default;
    virtual std::string_view name() const = 0;

    virtual ReplyRef Authenticate() = 0;
    // Fills handle.scores when the reply comes (also on failure, with what was loaded).
    virtual ReplyRef LoadScores(std::shared_ptr<Handle> handle) = 0;
    virtual ReplyRef LoadProfiles(std::vector<std::string> userIds) = 0;
    // The signed-in player's display name; empty when nobody is signed in.
    virtual std::string LocalUserName() const = 0;
    virtual ReplyRef ReportScore(std::int64_t value, std::string_view leaderboardId) = 0;
    virtual void ShowLeaderboard() = 0;
    virtual void ShowAchievements() = 0;
};

// The provider the game talks to: the one installed, else the one without accounts.
Provider& Current();
// Replaces the provider (a backend at start-up, tests); null goes back to the default.
void Install(std::unique_ptr<Provider> provider);

// A reply that is complete already.
ReplyRef Answered(bool success);

}  // namespace eng::Leaderboards
