/*
 * Holds the one leaderboard provider of the program: Install() puts it in a static slot, and
 * Current() returns it, or a built-in fallback while the slot is empty. The fallback's requests
 * come back already completed and unsuccessful, so callers can handle a missing service like a
 * failed one.
 */
#include "platform/leaderboard.h"

#include "platform/log.h"

namespace eng::Leaderboards {
namespace {

// No platform account service: nobody can sign in, nothing is loaded or reported.
class NoAccounts final : public Provider {
  public:
    std::string_view name() const override { return "none"; }
    ReplyRef Authenticate() override { return Answered(false); }
    ReplyRef LoadScores(std::shared_ptr<Handle> handle) override {
        (void)handle;
        return Answered(false);
    }
    ReplyRef LoadProfiles(std::vector<std::string> userIds) override {
        (void)userIds;
        return Answered(false);
    }
    std::string LocalUserName() const override { return {}; }
    ReplyRef ReportScore(std::int64_t value, std::string_view leaderboardId) override {
        (void)value;
        (void)leaderboardId;
        return Answered(false);
    }
    void ShowLeaderboard() override { Warn(); }
    void ShowAchievements() override { Warn(); }

  private:
    void Warn() {
        // Both Show calls share this flag, so repeated presses log a single line.
        if (!warned_) LogConsole::Warning("no platform leaderboard service on this backend");
        warned_ = true;
    }
    bool warned_ = false;
};

std::unique_ptr<Provider>& Installed() {
    static std::unique_ptr<Provider> p;
    return p;
}

}  // namespace

Provider& Current() {
    static NoAccounts none;
    auto& p = Installed();
    return p ? *p : none;
}

// The previous provider is destroyed here, so a reference from Current() must not be kept across
// this call. Passing null brings the fallback back.
void Install(std::unique_ptr<Provider> provider) {
    Installed() = std::move(provider);
}

ReplyRef Answered(bool success) {
    auto r = std::make_shared<Reply>();
    r->success = success;
    r->completion.Complete();
    return r;
}

}  // namespace eng::Leaderboards
