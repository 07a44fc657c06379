// The high-score screen as a player meets it: opened from the menu (nothing to enter) or
// after a new best (the keyboard slides in), names typed by tapping the keys where they
// show, the done key, the table buttons and leaving. HTTP answers as a device offline
// unless a case scripts it.
#include <gtest/gtest.h>

#include <string>

#include "highscores/PostQueue.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "tests/highscores/Screen.h"

namespace {

using hstest::Played;
using State = HighScores::State;
using Server = HighScores::Server;

constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kGlobal{0.8f, 0.8f, 0, 1};
constexpr eng::Color kLocal{0.8f, 0.8f, 0.8f, 1};

class ScreenTest : public ::testing::Test {
  protected:
    harness::Harness h;
    hstest::Screen s{h};
};

TEST_F(ScreenTest, FromTheMenuTheTablesShowAtOnceWithoutAKeyboard) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    EXPECT_TRUE(h.HasMessage("ServerWanted: OURSERVER"));
    EXPECT_EQ(v->state, State::IDLE);
    EXPECT_TRUE(s.TableShown());
    EXPECT_TRUE(s.GlobeShown());
    EXPECT_FALSE(v->ShowingLocal);
    EXPECT_TRUE(hstest::Near(s.keyboard()->transform().position(), v->KBDownPosition));

    // Offline: the fetch fails, the rows show the stored table under "Offline".
    h.Step(5);
    EXPECT_EQ(v->ServerFound, Server::MISSING);
    EXPECT_EQ(
        h.CountMessage("There was an error getting the high score: Couldn't connect to server"), 1)
        << ::testing::PrintToString(h.messages());
    EXPECT_EQ(v->StatusLabel->text(), "Offline");
    const auto first = s.Row(0);
    EXPECT_EQ(first.name, "- Empty -");
    EXPECT_EQ(first.sprite, "HighlightHighest");
    EXPECT_EQ(first.colour, kWhite);
    for (int j = 1; j < 10; ++j) {
        const auto row = s.Row(j);
        EXPECT_TRUE(row.shown);
        EXPECT_EQ(row.rank, std::to_string(j + 1));
        EXPECT_EQ(row.name, "- Empty -");
        EXPECT_EQ(row.score, "00000000");
        EXPECT_EQ(row.sprite, "ScoreBox");
        EXPECT_EQ(row.colour, kGlobal);
    }
    // The fresh store got its 400 seeds.
    EXPECT_TRUE(eng::Prefs::HasKey("99GScoreName"));
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "- Empty -");
    // Taps on the screen type nothing: there is no keyboard.
    h.Tap(512, 100);
    EXPECT_EQ(Played("keyclick"), 0);
}

TEST_F(ScreenTest, ANewScoreSlidesTheKeyboardInWithTheTableHidden) {
    ASSERT_NO_FATAL_FAILURE(s.Open(1810));
    HighScoresView* v = s.view();
    // The score being entered stands beside the caption.
    EXPECT_EQ(eng::Find("EnteredScore")->GetComponent<eng::TextLabel>()->shownText(), "1810");
    EXPECT_FALSE(s.TableShown());
    EXPECT_EQ(v->currentscore, 1810);
    First::SetKey();
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", -1), 0) << "taken and reset";

    // The frame after the start sequence: the slide begins from the pose away.
    if (v->state == State::SHOWKEYBOARD) h.Step();
    ASSERT_EQ(v->state, State::SHOWINGKEYBOARD);
    EXPECT_EQ(Played("keyboardon"), 1);
    EXPECT_LT(v->TimePassed, 0.05f);
    EXPECT_GT(v->KBUpPosition.z, 0) << "laid out in front of the camera";
    ASSERT_TRUE(s.WaitKeyboardUp());
    EXPECT_TRUE(hstest::Near(s.keyboard()->transform().position(), v->KBUpPosition));
    // Leaving now would drop the new best: Menu is away with the table.
    EXPECT_EQ(eng::Find("MenuButton"), nullptr);
    h.Tap(126, 768 - 722);
    h.StepSeconds(2);
    EXPECT_EQ(eng::Scenes::activeName(), "HighScoresScene");
    const eng::Quat r = s.keyboard()->transform().rotation(), u = v->KBUpRotation;
    EXPECT_NEAR(std::abs(r.x * u.x + r.y * u.y + r.z * u.z + r.w * u.w), 1, 1e-4);
    // Every key stands on screen, where a finger can reach it.
    for (const key_struct& k : v->keys) {
        if (k.Index == 99) break;
        const eng::Vec2 p = s.KeyPoint(k.name_txt);
        EXPECT_GT(p.x, 0) << k.name_txt;
        EXPECT_LT(p.x, 1024) << k.name_txt;
        EXPECT_GT(p.y, 0) << k.name_txt;
        EXPECT_LT(p.y, 768) << k.name_txt;
    }
}

struct TypingCase {
    const char* name;
    std::vector<std::string> keys;
    std::string expected;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class TypingTest : public ScreenTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, KeysEditTheName) {
    ASSERT_NO_FATAL_FAILURE(s.Open(500));
    ASSERT_TRUE(s.WaitKeyboardUp());
    for (const std::string& k : GetParam().keys) s.TapKey(k);
    EXPECT_EQ(s.view()->Player.UserName, GetParam().expected);
    EXPECT_EQ(s.NameShown(), GetParam().expected);
    EXPECT_EQ(Played("keyclick"), static_cast<int>(GetParam().keys.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(
        TypingCase{"LettersAndDigits", {"Key a", "Key b", "Key 7"}, "AB7"},
        TypingCase{"DeletePastEmpty", {"Key a", "Key b", "Key del", "Key del", "Key del"}, ""},
        TypingCase{"ElevenKeepTen",
                   {"Key q", "Key w", "Key e", "Key r", "Key t", "Key y", "Key u", "Key i", "Key o",
                    "Key p", "Key z"},
                   "QWERTYUIOP"},
        TypingCase{"SpaceFirst", {"Key space", "Key m"}, " M"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, APressedKeyDipsAndComesBackUp) {
    ASSERT_NO_FATAL_FAILURE(s.Open(500));
    ASSERT_TRUE(s.WaitKeyboardUp());
    eng::GameObject* key = eng::Find("Key g");
    const eng::Vec3 rest = key->transform().localPosition;
    const eng::Vec2 p = s.KeyPoint("Key g");
    h.Down(0, p.x, p.y);
    h.Step();
    EXPECT_NEAR(key->transform().localPosition.y, rest.y - 0.015f, 1e-6);
    h.Up(0, p.x, p.y);
    h.StepSeconds(0.12);
    EXPECT_EQ(key->transform().localPosition, rest);
}

// The physical keyboard types as the 3-D keys do: each key pressed there presses its
// 3-D key (the click and the dip); Backspace deletes, Enter is done.
TEST_F(ScreenTest, ThePhysicalKeyboardTypesThroughThe3DKeys) {
    ASSERT_NO_FATAL_FAILURE(s.Open(900));
    HighScoresView* v = s.view();
    ASSERT_TRUE(s.WaitKeyboardUp());
    eng::GameObject* keyQ = eng::Find("Key q");
    const eng::Vec3 rest = keyQ->transform().localPosition;
    eng::AudioOut::ClearHistory();
    h.backend().QueueType("q");
    h.Step();
    EXPECT_EQ(v->Player.UserName, "Q");
    EXPECT_EQ(s.NameShown(), "Q");
    EXPECT_NEAR(keyQ->transform().localPosition.y, rest.y - 0.015f, 1e-6) << "the key dips";
    EXPECT_EQ(Played("keyclick"), 1);
    h.backend().QueueType("a7");
    h.backend().QueueKey(eng::Key::Space);  // types a space as the space key does
    h.Step();
    EXPECT_EQ(v->Player.UserName, "QA7 ");
    EXPECT_EQ(Played("keyclick"), 4);
    h.backend().QueueKey(eng::Key::Backspace);
    h.Step();
    h.backend().QueueKey(eng::Key::Backspace);
    h.Step();
    EXPECT_EQ(v->Player.UserName, "QA");
    // Ten characters at most, as on the 3-D keys.
    h.backend().QueueType("ZXCVBNMLKJ");
    h.Step();
    EXPECT_EQ(v->Player.UserName, "QAZXCVBNML");
    h.backend().QueueKey(eng::Key::Enter);
    h.Step();
    EXPECT_EQ(Played("keyboardoff"), 1);
    EXPECT_LT(v->Dir, 0);
    EXPECT_EQ(v->LScores[0].UserName, "QAZXCVBNML");
    // Sliding away it takes no more keys, and the game is entered once.
    h.backend().QueueType("W");
    h.backend().QueueKey(eng::Key::Enter);
    h.Step();
    EXPECT_EQ(v->Player.UserName, "QAZXCVBNML");
    EXPECT_EQ(Played("keyboardoff"), 1);
    EXPECT_EQ(v->LScores[1].UserName, "- Empty -");
}

TEST_F(ScreenTest, DoneEntersTheGameOnceAndTheTableComesBack) {
    ASSERT_NO_FATAL_FAILURE(s.Open(1810));
    HighScoresView* v = s.view();
    ASSERT_TRUE(s.WaitKeyboardUp());
    s.Type("AB");
    s.TapKey("Key done");
    EXPECT_EQ(Played("keyboardoff"), 1);
    EXPECT_LT(v->Dir, 0);
    // A second press during the slide-out is ignored, so the game is entered once.
    s.TapKey("Key done");
    s.TapKey("Key x");
    EXPECT_EQ(v->Player.UserName, "AB");

    First::SetKey();
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 1810);
    EXPECT_EQ(v->LScores[0].UserName, "AB");
    EXPECT_EQ(v->LScores[0].ScoreTxt, "00001810");
    EXPECT_EQ(v->LScores[1].UserName, "- Empty -");
    // The world table waits for the service; the entry shows there as not yet sent.
    EXPECT_EQ(v->GScores[0].UserName, "- Empty -");
    EXPECT_EQ(v->GlobalRows()[0].entry.UserName, "AB");
    EXPECT_TRUE(v->GlobalRows()[0].pending);
    EXPECT_EQ(v->Lhighlightidx, 0);
    h.Step(2);
    EXPECT_EQ(h.http().RequestsTo("postScore.php?").size(), 1u);
    const std::string hash =
        HighScores::CreateHash("AB1810" + v->secretKey);  // capitals; the wire takes lower case
    std::string lower = hash;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(h.http().RequestsTo("postScore.php?")[0].body, "name=AB&score=1810&hash=" + lower);

    // The entry is on disk at once, not only when the process ends.
    const auto file = eng::Files::ReadText(eng::Files::DataPath() + "/prefs.json");
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("AB"), std::string::npos);

    // The rows show again in the frame the slide-out ends.
    ASSERT_TRUE(h.StepUntil([&] { return v->state == State::IDLE; }, 120));
    EXPECT_TRUE(s.TableShown());
    EXPECT_EQ(v->TimePassed, 0);
    EXPECT_TRUE(hstest::Near(s.keyboard()->transform().position(), v->KBDownPosition));
}

TEST_F(ScreenTest, LocalAndGlobalSwitchTablesPagesAndTheGlobe) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    for (int i = 0; i < 100; ++i) {
        v->LScores[static_cast<std::size_t>(i)].UserName = "L" + std::to_string(i);
        v->GScores[static_cast<std::size_t>(i)].UserName = "G" + std::to_string(i);
    }
    v->Lpage = 2;
    v->Lhighlightidx = 23;
    auto title = [] { return eng::Find("Title")->GetComponent<eng::ui::Label>()->shownText(); };
    EXPECT_EQ(title(), "WORLD HIGH SCORES");
    s.TapButton("LocalButton");
    EXPECT_TRUE(v->ShowingLocal);
    EXPECT_FALSE(s.GlobeShown());
    EXPECT_EQ(title(), "LOCAL HIGH SCORES");
    EXPECT_EQ(s.Row(0).name, "L20");
    EXPECT_EQ(s.Row(0).colour, kLocal);
    EXPECT_EQ(s.Row(3).sprite, "HighlightHighest");
    EXPECT_EQ(s.Row(3).colour, kWhite);

    s.TapButton("GlobalButton");
    EXPECT_FALSE(v->ShowingLocal);
    EXPECT_TRUE(s.GlobeShown());
    EXPECT_EQ(s.Row(0).name, "G0");
    EXPECT_EQ(s.Row(0).sprite, "HighlightHighest") << "the first entry until one is inserted";
    EXPECT_EQ(s.Row(1).colour, kGlobal);
}

// Next and Prev run through the pages that hold entries, in a ring; the shown table's
// button is lit and the other's is not, and paging is unlit with one page only.
TEST_F(ScreenTest, NextAndPrevRunThroughThePagesThatHoldEntries) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    auto lit = [](const char* button) {
        return eng::Find(button)->GetComponent<eng::ui::Image>()->color == eng::Color{1, 1, 1, 1};
    };
    EXPECT_TRUE(lit("GlobalButton"));
    EXPECT_FALSE(lit("LocalButton"));
    s.TapButton("LocalButton");
    EXPECT_TRUE(lit("LocalButton"));
    EXPECT_FALSE(lit("GlobalButton"));

    // An empty table is one page.
    EXPECT_EQ(v->PageCount(), 1);
    EXPECT_FALSE(lit("NextButton"));
    EXPECT_FALSE(lit("PrevButton"));
    for (const char* button : {"NextButton", "PrevButton"}) {
        s.TapButton(button);
        EXPECT_EQ(s.Row(0).rank, "1") << button;
        EXPECT_EQ(s.Row(9).rank, "10") << button;
    }

    // 23 entries: three pages.
    for (int i = 0; i < 23; ++i) {
        v->LScores[static_cast<std::size_t>(i)].UserName = "L" + std::to_string(i);
        v->LScores[static_cast<std::size_t>(i)].SetScore(5000 - i);
    }
    v->UpdateScores();
    EXPECT_TRUE(lit("NextButton"));
    EXPECT_TRUE(lit("PrevButton"));
    for (const char* first : {"11", "21", "1"}) {
        s.TapButton("NextButton");
        EXPECT_EQ(s.Row(0).rank, first);
    }
    s.TapButton("PrevButton");
    EXPECT_EQ(s.Row(0).rank, "21");
    EXPECT_EQ(s.Row(2).name, "L22");
    EXPECT_FALSE(s.Row(3).shown && s.Row(3).name.rfind('L', 0) == 0);
}

// While a name is typed the physical keys go to it alone: no arrow, Tab or Space moves
// a highlight, and Enter is done. Once the table is back, Tab and the arrows move the
// frame among its buttons in reading order and Enter or Space presses the framed one.
TEST_F(ScreenTest, TheKeysTypeTheNameThenMoveAmongTheTablesButtons) {
    ASSERT_NO_FATAL_FAILURE(s.Open(700));
    HighScoresView* v = s.view();
    ASSERT_TRUE(s.WaitKeyboardUp());
    for (eng::Key k : {eng::Key::Tab, eng::Key::Right, eng::Key::Down, eng::Key::Left}) {
        h.backend().QueueKey(k);
        h.Step();
    }
    h.backend().QueueType("JO");
    h.Step();
    EXPECT_EQ(s.FrameOnScreen().width, 0) << "no frame over the keyboard";
    EXPECT_EQ(v->Player.UserName, "JO");
    h.backend().QueueKey(eng::Key::Enter);
    h.Step();
    EXPECT_EQ(v->LScores[0].UserName, "JO");
    // Keys while the keyboard slides away, and Enter once the table is back, press nothing.
    h.backend().QueueKey(eng::Key::Tab);
    h.Step();
    ASSERT_TRUE(h.StepUntil([&] { return s.TableShown(); }, 120));
    h.backend().QueueKey(eng::Key::Enter);
    h.backend().QueueKey(eng::Key::Space);
    h.Step(2);
    EXPECT_FALSE(v->ShowingLocal);
    EXPECT_EQ(s.FrameOnScreen().width, 0);
    EXPECT_EQ(eng::Scenes::activeName(), "HighScoresScene");

    struct Step {
        eng::Key key;
        const char* framed;
    };
    for (const Step& step :
         {Step{eng::Key::Tab, "MenuButton"}, Step{eng::Key::Right, "LocalButton"},
          Step{eng::Key::Down, "GlobalButton"}, Step{eng::Key::Tab, "PrevButton"},
          Step{eng::Key::Tab, "NextButton"}, Step{eng::Key::Tab, "MenuButton"},
          Step{eng::Key::Up, "NextButton"}, Step{eng::Key::Left, "PrevButton"},
          Step{eng::Key::Left, "GlobalButton"}, Step{eng::Key::Left, "LocalButton"}}) {
        h.backend().QueueKey(step.key);
        h.Step(2);
        EXPECT_TRUE(s.Framed(step.framed)) << step.framed;
    }
    h.backend().QueueKey(eng::Key::Enter);
    h.Step();
    EXPECT_TRUE(v->ShowingLocal);
    h.backend().QueueKey(eng::Key::Right);
    h.Step();
    h.backend().QueueKey(eng::Key::Space);
    h.Step();
    EXPECT_FALSE(v->ShowingLocal) << "Space pressed Global";
    EXPECT_EQ(v->LScores[1].UserName, "- Empty -") << "no key entered the game twice";
}

// The button under a mouse stands a little forward and the pointer is a hand over it;
// off the buttons, neither.
TEST_F(ScreenTest, TheButtonUnderTheMouseAnswersAndThePointerIsAHand) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(2);
    const eng::Rect local = s.ButtonRect("LocalButton");
    EXPECT_FALSE(eng::Application::pointerHand());
    h.backend().QueueMouse({local.x + 5, local.y + 5}, 0, false, false, false);
    h.Step(2);
    EXPECT_TRUE(eng::Application::pointerHand());
    const eng::Rect lit = s.ButtonRect("LocalButton");
    EXPECT_NEAR(lit.width, local.width * 1.04f, 0.5f);
    EXPECT_NEAR(lit.height, local.height * 1.04f, 0.5f);
    EXPECT_NEAR(lit.center().x, local.center().x, 0.01f);
    EXPECT_FALSE(s.view()->ShowingLocal) << "passing over is no press";
    const eng::Rect frame = s.ButtonRect("Frame");
    h.backend().QueueMouse(frame.center(), 0, false, false, false);
    h.Step(2);
    EXPECT_FALSE(eng::Application::pointerHand());
    EXPECT_EQ(s.ButtonRect("LocalButton"), local);
}

TEST_F(ScreenTest, MenuLeavesAfterOneAndAHalfSeconds) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    s.TapButton("MenuButton");
    EXPECT_EQ(Played("pressedmenu"), 1);
    s.TapButton("MenuButton");
    EXPECT_EQ(Played("pressedmenu"), 1) << "one press leaves";
    h.StepSeconds(1.3);
    EXPECT_EQ(eng::Scenes::activeName(), "HighScoresScene");
    h.StepSeconds(0.3);
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
}

TEST_F(ScreenTest, PlatformButtonsDoNothingWithoutThePlatformLeaderboard) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(3);
    EXPECT_EQ(eng::Find("LeaderboardButton"), nullptr) << "hidden";
    s.view()->OnGameCenterPressed();
    s.view()->OnRankPressed();
    EXPECT_EQ(s.view()->ServerFound, Server::MISSING);
}

TEST_F(ScreenTest, TheMenuScoresButtonOpensTheScreenWithoutAKeyboard) {
    First::SetKey();
    VaultStore::SetInt("CurrentScore", 4321);  // a hand-over left unfinished
    VaultStore::Save();
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
    h.Step(2);
    // The menu's Scores button (second of the column).
    h.Tap(512, 768 - (232 + 104 + 44));
    ASSERT_TRUE(
        h.StepUntil([&] { return s.view() && s.view()->ServerWanted != Server::NONE; }, 120));
    EXPECT_EQ(s.view()->currentscore, 0);
    EXPECT_EQ(s.view()->state, State::IDLE);
    EXPECT_TRUE(s.TableShown());
}

TEST_F(ScreenTest, AHighScoreSurvivesTheNextProcessStart) {
    ASSERT_NO_FATAL_FAILURE(s.Open(2500));
    ASSERT_TRUE(s.WaitKeyboardUp());
    s.Type("ZED");
    s.TapKey("Key done");
    h.Restart();
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    EXPECT_EQ(s.view()->LScores[0].UserName, "ZED");
    EXPECT_EQ(s.view()->LScores[0].Score, 2500);
    First::SetKey();
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 2500);
}

// A process killed right after the done key never reaches its save at exit: the entry
// must already be in the preference file.
TEST_F(ScreenTest, TheNewEntryIsInTheFileAsSoonAsDoneIsPressed) {
    ASSERT_NO_FATAL_FAILURE(s.Open(2600));
    ASSERT_TRUE(s.WaitKeyboardUp());
    s.Type("KIL");
    s.TapKey("Key done");
    eng::Prefs::Reload();  // what is in memory is lost, as with a kill
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "KIL");
    EXPECT_EQ(eng::Prefs::GetInt("0LScore"), 2600);
    // The world table on file is the service's; the post is in its sealed queue.
    EXPECT_EQ(eng::Prefs::GetString("0GScoreName"), "- Empty -");
    PostQueue::ResetForTesting();
    ASSERT_EQ(PostQueue::Posts().size(), 1u);
    EXPECT_EQ(PostQueue::Posts()[0].name, "KIL");
    EXPECT_EQ(PostQueue::Posts()[0].score, 2600);
}

// A player tapping anywhere, at any moment: during the slide-in, on the keys, between
// them, on the buttons, during the slide-out and after. The game goes in once, the name
// never passes ten characters, and the screen keeps working.
TEST_F(ScreenTest, RandomTapsInEveryStateKeepTheScreenSound) {
    ASSERT_NO_FATAL_FAILURE(s.Open(900));
    HighScoresView* v = s.view();
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    bool leftForTheMenu = false;
    for (int i = 0; i < 400 && !leftForTheMenu; ++i) {
        const float x = next(1024), y = next(768);
        // Keep clear of the Menu button, which would end the visit.
        if (x < 240 && y > 680) continue;
        h.Down(0, x, y);
        h.Step(1 + static_cast<int>(next(3)));
        h.Up(0, x, y);
        h.Step(1 + static_cast<int>(next(4)));
        EXPECT_LE(v->Player.UserName.size(), 10u);
        leftForTheMenu = eng::Scenes::activeName() != "HighScoresScene";
    }
    ASSERT_FALSE(leftForTheMenu);
    if (!v->doneKeyPressed()) {
        ASSERT_TRUE(s.WaitKeyboardUp() || v->Dir < 0);
        s.TapKey("Key done");
    }
    ASSERT_TRUE(h.StepUntil([&] { return v->state == State::IDLE; }, 120));
    int entries = 0;
    for (const Highscores_struct& e : v->LScores) entries += e.Score == 900 ? 1 : 0;
    EXPECT_EQ(entries, 1);
    // One post, however often it is tried.
    const auto posts = h.http().RequestsTo("postScore.php?");
    ASSERT_GE(posts.size(), 1u);
    for (const auto& p : posts) EXPECT_EQ(p.body, posts[0].body);
    EXPECT_EQ(PostQueue::Posts().size(), 1u);
    EXPECT_TRUE(s.TableShown());
}

}  // namespace
