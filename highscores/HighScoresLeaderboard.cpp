// The platform leaderboard: the global table and the player's name from the platform's
// accounts, with the score service as the fallback when sign-in fails.
#include <utility>

#include "glue/D.h"
#include "highscores/HighScores.h"
#include "platform/log.h"

namespace lb = eng::Leaderboards;

// Sign-in opens a chain in which each step starts the next once its reply completes:
// ProcessAuthentication, DoLeaderboard, LoadScoresRoutine, DidLoadScores, LoadProfilesRoutine and
// DidLoadProfiles.
eng::Routine HighScores::AuthenticateRoutine() {
    const lb::ReplyRef reply = lb::Current().Authenticate();
    co_await eng::WaitFor(reply->completion);
    ProcessAuthentication(reply->success);
}

void HighScores::ProcessAuthentication(bool success) {
    if (success) {
        D::logx("GameCentre Authenticated");
        ServerFound = Server::GAMECENTRE;
        state = State::IDLE;
        DoLeaderboard();
    } else {
        SetPleaseWait(false);
        D::logx("GameCentre Failed to authenticate");
        // AddHighScore picks its route by ServerFound, so anything but GAMECENTRE here sends the
        // finished game to the score service.
        ServerWanted = Server::OURSERVER;
        ServerFound = Server::NONE;
        StartRoutine(GetScoreFromServer());
        // Without a platform account there is no name to take, so a score of 1 or more brings up
        // the keyboard.
        if (currentscore >= 1) {
            state = State::SHOWKEYBOARD;
        } else {
            state = State::IDLE;
            UpdateScores();
        }
    }
    if (ServerWanted != Server::NONE) D::logx("Server Wanted {0}", ServerWanted);
}

void HighScores::DoLeaderboard() {
    Leaderboard = std::make_shared<lb::Handle>();
    Leaderboard->identifier = kLeaderboardId;
    Leaderboard->rangeFirst = 1;
    // Ranks 1 to 100, as many as GScores can hold.
    Leaderboard->rangeCount = MAXENTRIES;
    StartRoutine(LoadScoresRoutine());
}

eng::Routine HighScores::LoadScoresRoutine() {
    const lb::ReplyRef reply = lb::Current().LoadScores(Leaderboard);
    co_await eng::WaitFor(reply->completion);
    // Whatever the flag says: the scores the handle holds are read all the same.
    DidLoadScores();
}

void HighScores::DidLoadScores() {
    NumScores = Leaderboard ? static_cast<int>(Leaderboard->scores.size()) : 0;
    userIDs.assign(static_cast<std::size_t>(NumScores), std::string());
    // Stops at index 99, the last slot of GScores, however many scores the handle holds.
    for (int i = 0; i < NumScores && i <= 99; ++i) {
        const lb::Score& s = Leaderboard->scores[static_cast<std::size_t>(i)];
        userIDs[static_cast<std::size_t>(i)] = s.userId;
        // The table holds 32-bit scores: the low 32 bits, read as a signed number.
        GScores[static_cast<std::size_t>(i)].SetScore(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(s.value)));
    }
    StartRoutine(LoadProfilesRoutine(userIDs));
}

// Takes its own copy of the ids, so moving them into the request leaves userIDs intact.
eng::Routine HighScores::LoadProfilesRoutine(std::vector<std::string> ids) {
    const lb::ReplyRef reply = lb::Current().LoadProfiles(std::move(ids));
    co_await eng::WaitFor(reply->completion);
    DidLoadProfiles(reply->profiles);
}

void HighScores::DidLoadProfiles(const std::vector<lb::Profile>& profiles) {
    const int n = static_cast<int>(profiles.size());
    // Names join scores by position: profile i names GScores[i], which needs the profiles in the
    // order of the ids. Profiles beyond NumScores are ignored.
    for (int i = 0; i < n && i <= 99 && i < NumScores; ++i)
        GScores[static_cast<std::size_t>(i)].UserName =
            profiles[static_cast<std::size_t>(i)].userName;
    SetPleaseWait(false);
    if (ServerFound == Server::GAMECENTRE) SetGameCentre(true);
    // The player goes in only now, because DidLoadScores writes GScores from index 0 and would
    // overwrite an entry inserted earlier.
    if (currentscore > 0) {
        Player.UserName = lb::Current().LocalUserName();
        AddHighScore(Player);
    }
    // AddHighScore has saved already when there was a score; this covers a visit without one.
    SaveLocalScores();
    // AddHighScore takes page from the global index, so the global table must be the one shown.
    ShowingLocal = false;
    UpdateScores();
}

eng::Routine HighScores::ReportRoutine(std::int64_t value) {
    // The constant serves when DoLeaderboard has not yet built a handle.
    const std::string id = Leaderboard ? Leaderboard->identifier : std::string(kLeaderboardId);
    const lb::ReplyRef reply = lb::Current().ReportScore(value, id);
    co_await eng::WaitFor(reply->completion);
    eng::LogConsole::Info(reply->success ? "Reported score successfully"
                                         : "Failed to report score");
}
