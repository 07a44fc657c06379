// The controller of the high-score screen: it takes the score the game handed over,
// keeps the local and the global table (and their copies in the preference store),
// fetches and posts through the online score service or the platform leaderboard,
// slides the on-screen keyboard in for a new score and handles its keys.
//
// It draws nothing: the five display hooks do nothing here, and HighScoresView, the
// class the scene actually holds, implements them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highscores/Highscores_struct.h"
#include "platform/audio.h"
#include "platform/leaderboard.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/routine.h"

class HighScores : public eng::Behaviour {
  public:
    enum class State : std::int32_t { IDLE = 0, SHOWKEYBOARD = 1, SHOWINGKEYBOARD = 2 };
    enum class Server : std::int32_t { NONE = 0, GAMECENTRE = 1, OURSERVER = 2, MISSING = 3 };

    static constexpr int MAXENTRIES = 100;
    static constexpr int MAXNAME = 10;
    static constexpr int MAXKEYS = 40;
    static constexpr char kLeaderboardId[] = "Aric0_N";
    static constexpr char kEmptyName[] = "- Empty -";
    // Engine preference: when the stored global table was last confirmed by the service
    // (seconds since 1970, as text). Written by HighScoresServer.cpp when the service's
    // table arrives, read by HighScoresView.cpp for the table's caption. (The tables'
    // own keys are in ScoreTableKeys.h.)
    static constexpr char kGlobalTimeKey[] = "GScoreTime";

    HighScores();

    // --- tables ---
    std::array<Highscores_struct, MAXENTRIES> LScores{};
    std::array<Highscores_struct, MAXENTRIES> GScores{};
    Highscores_struct Player;
    int Lhighlightidx = 0;
    int Ghighlightidx = 0;
    int Lpage = 0;
    int Gpage = 0;
    int page = 0;
    int NumRows = 10;

    // --- score service ---
    std::string PostScoreUrl;
    std::string GetHighscoreUrl;
    std::string ReplaysUrl;
    std::string secretKey;
    bool Use2Entries = false;
    bool DebugServer = false;
    Server ServerFound = Server::NONE;
    std::string ServerScoreString;

    // --- screen and keyboard ---
    State state = State::IDLE;
    int currentscore = 0;
    int currentscore2 = 0;
    Server ServerWanted = Server::NONE;
    Server DefaultUseServer = Server::OURSERVER;
    Server EditorUseServer = Server::OURSERVER;
    Server IOSUseServer = Server::GAMECENTRE;
    Server OSXUseServer = Server::GAMECENTRE;
    Server AndroidUseServer = Server::OURSERVER;
    bool ShowingLocal = false;
    eng::Ref<eng::GameObject> keyboard;
    float KeyboardAnimSpeed = 2;
    eng::Vec3 KBDownPosition{};
    eng::Quat KBDownRotation{};
    eng::Vec3 KBUpPosition{};
    eng::Quat KBUpRotation{};
    eng::Vec3 StartPos{};
    eng::Quat StartRot{};
    eng::Vec3 TargetPos{};
    eng::Quat TargetRot{};
    float TimePassed = 0;
    float Dir = 0;
    eng::Ref<eng::AudioSource> audiosource;
    eng::AudioClipRef Sfx_keyclick;
    eng::AudioClipRef Sfx_keyboardon;
    eng::AudioClipRef Sfx_keyboardoff;
    eng::AudioClipRef SFX_PressedMenu;
    eng::Ref<eng::GameObject> EarthObject;
    std::array<key_struct, MAXKEYS> keys{};

    // --- platform leaderboard ---
    std::shared_ptr<eng::Leaderboards::Handle> Leaderboard;
    std::vector<std::string> userIDs;
    int NumScores = 0;

    // --- tables and storage ---
    void LoadLocalScores();
    void SaveLocalScores();
    void ClearLocalScores();
    void AddHighScore(const Highscores_struct& player);

    // --- score service ---
    // A row of the world table as shown: the table the service last confirmed, with
    // this device's posts it has not confirmed yet placed where they would rank.
    struct GlobalRow {
        Highscores_struct entry;
        bool pending = false;
    };
    std::vector<GlobalRow> GlobalRows() const;
    eng::Routine GetScoreFromServer();
    // The world table's proven rows as the service lists them with their ids, for
    // watching their games: fetched after the table when there is a page to watch on.
    struct ProvenRow {
        std::int64_t id = 0;
        std::string name;
        int score = 0;
    };
    std::vector<ProvenRow> Proven;
    // The id of the shown world table's row at that index when its game can be watched
    // (a confirmed row the service proved), else 0.
    std::int64_t WatchIdAt(int index) const;
    // One post to the score service: what is sent, and what a post kept to send again
    // must keep. `replay` is the finished game's recording (base64url) that lets the
    // service prove the score; empty when there is none (the service then stores the
    // score unproven, or refuses it, as it is run).
    struct ScorePost {
        std::string name;
        int score = 0;
        int score2 = 0;
        std::string replay;
    };
    eng::Routine PostScoreToServer(ScorePost post);
    static std::string CreateHash(std::string_view input);

    // --- screen ---
    // The start sequence; the view calls it once its rows stand.
    void StartScreen();
    void OnFrame() override;
    void do_keyhit(const eng::RaycastHit& hit);
    // The keyboard's place in view moved (the screen was turned or resized): it takes
    // the scale of the new view, and the slide in progress, or the rest in view, heads
    // for the new place from where it now is along its path. Before the start sequence
    // the keyboard itself is put there, as the scene lays it out.
    void KeyboardMoved(eng::Vec3 upPosition, eng::Quat upRotation);
    eng::Routine LoadScene(std::string scene, float delay);
    void OnGlobalPressed();
    void OnLocalPressed();

    // --- platform leaderboard ---
    void ProcessAuthentication(bool success);
    void DoLeaderboard();
    void DidLoadScores();
    void DidLoadProfiles(const std::vector<eng::Leaderboards::Profile>& profiles);

    // --- display hooks ---
    virtual void SetPleaseWait(bool state);
    virtual void SetGameCentre(bool state);
    virtual void UpdateScores();
    virtual void SetKeyboardNameLabel(const std::string& str);
    virtual void ShowScores(bool show);
    // Shows whether the service can be reached and what is still to be sent.
    virtual void ShowStatus();

    // True once the done key was pressed on this visit: later taps are ignored, so the
    // same game is never entered twice while the keyboard slides away.
    bool doneKeyPressed() const { return doneKeyPressed_; }

  private:
    // Puts the entry above the first one it reaches or ties; its index, or -1.
    static int InsertInto(std::array<Highscores_struct, MAXENTRIES>& table,
                          const Highscores_struct& p);
    eng::Routine AuthenticateRoutine();
    eng::Routine LoadScoresRoutine();
    eng::Routine LoadProfilesRoutine(std::vector<std::string> ids);
    eng::Routine ReportRoutine(std::int64_t value);
    void PlayClip(const eng::AudioClipRef& clip);
    // The keyboard's scale for the main camera's view (its width over 1.45).
    static void ScaleKeyboard(eng::GameObject& kb);
    // The physical keyboard presses the 3-D key of the same character (Backspace the
    // delete key, Enter the done key), with its click and its dip.
    void TypeFromKeyboard();
    void PressKeyObject(std::string_view name);

    bool doneKeyPressed_ = false;
    // The post of this visit's entry, as queued, and the name it was sent with.
    std::string playerForm_;
    std::string sentName_;
    bool playerConfirmed_ = false;
    // What the screen last saw of the queue and its sender.
    std::uint64_t seenConfirmations_ = 0;
    std::uint64_t seenRevision_ = 0;
    bool seenSending_ = false;
    bool seenUnreachable_ = false;
    void WatchPosts();
};

std::string_view EnumName(HighScores::State s);
std::string_view EnumName(HighScores::Server s);

// Reads a score service list ("name TAB score" groups, separated by TAB or LF) into the
// table: true when the reading ran to its end (the unfilled entries are then empty
// slots), false when a group broke off (the entries read before it keep what was read).
bool ReadScoreList(std::string_view body, bool use2Entries,
                   std::array<Highscores_struct, HighScores::MAXENTRIES>& table);
// The service's list of proven rows ("id TAB name TAB score" lines); lines that are
// not such a row are left out.
std::vector<HighScores::ProvenRow> ReadProvenRows(std::string_view body);
// A decimal integer with an optional sign and white space around it (CR included).
bool ParseScoreNumber(std::string_view token, std::int32_t& out);
