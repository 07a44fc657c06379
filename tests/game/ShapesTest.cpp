// The game scene on screens of every shape, measured as a player sees it: the headless
// report's screen rectangles give each shown object's size in pixels, and the sizes a
// thumb needs are checked against them (in CSS pixels of a phone: the screens here are
// phones at one device pixel per CSS pixel, and desktop windows of the same shapes,
// where the same ratios hold).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "board/Pause.h"
#include "board/Score.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "platform/headless/SceneReport.h"
#include "platform/scene.h"
#include "tests/harness/Harness.h"

namespace {

using State = Board::State;

Board* FindBoard() {
    eng::GameObject* o = eng::Find("Board");
    return o ? o->GetComponent<Board>() : nullptr;
}

// The start-up into the game, on small word lists: the opening word ADVENTURE, the
// deals DACES; true once the first deal is revealed.
bool StartGame(harness::Harness& h) {
    if (!h.StepUntil([] { return FindBoard() && FindBoard()->state == State::STARTNEWGAME; }, 120))
        return false;
    Dict::LoadText("ADVENTURE\nZZ\n");
    h.Step();
    Dict::LoadText("DACES\nADVENTURES\nDANCE\n");
    return h.StepUntil([] { return FindBoard()->state == State::PLAYERPLACE; }, 600);
}

// One "screen" line of the report, with the object line before it.
struct Shown {
    std::string kind, name, what;  // what: the object line
    float x = 0, y = 0, w = 0, h = 0, font = 0;
    float text = 0;  // a sprite's smallest painted text as drawn (0: none)
    eng::Rect box;   // a label's lines; a sprite's or quad's rectangle
    bool Inside(float left, float bottom, float right, float top) const {
        return x >= left - 0.5f && y >= bottom - 0.5f && x + w <= right + 0.5f &&
               y + h <= top + 0.5f;
    }
    bool BoxInside(float width, float height) const {
        return box.x >= -0.5f && box.y >= -0.5f && box.xMax() <= width + 0.5f &&
               box.yMax() <= height + 0.5f;
    }
    bool BoxOffScreen(float width, float height) const {
        return box.x >= width || box.xMax() <= 0 || box.y >= height || box.yMax() <= 0;
    }
};

std::vector<Shown> Read(const std::string& report) {
    std::vector<Shown> out;
    std::istringstream in(report);
    std::string line, last;
    while (std::getline(in, line)) {
        if (line.rfind("screen ", 0) == 0) {
            Shown s;
            const auto q0 = line.find('"'), q1 = line.find('"', q0 + 1);
            s.kind = line.substr(7, q0 - 8);
            s.name = line.substr(q0 + 1, q1 - q0 - 1);
            s.what = last;
            const std::string rest = line.substr(q1 + 1);
            if (s.kind == "label") {
                std::sscanf(rest.c_str(), "%f %f font %f", &s.x, &s.y, &s.font);
                if (const auto b = rest.find(" box "); b != std::string::npos)
                    std::sscanf(rest.c_str() + b, " box %f %f %f %f", &s.box.x, &s.box.y,
                                &s.box.width, &s.box.height);
            } else {
                std::sscanf(rest.c_str(), "%f %f %f %f", &s.x, &s.y, &s.w, &s.h);
                s.box = {s.x, s.y, s.w, s.h};
                if (const auto t = rest.find(" text "); t != std::string::npos)
                    s.text = std::stof(rest.substr(t + 6));
            }
            out.push_back(s);
        }
        last = line;
    }
    return out;
}

std::vector<Shown> Named(const std::vector<Shown>& all, std::string_view name) {
    std::vector<Shown> out;
    for (const Shown& s : all)
        if (s.name == name) out.push_back(s);
    return out;
}

struct Screen {
    int width, height;
    ScreenShape shape;
    // A phone's shape (upright 390 x 844, sideways 844 x 390, or a window of it): the
    // sizes a thumb needs there hold; other screens are held to the buttons and texts.
    bool phone;
};

// What a thumb needs, in CSS pixels of the phone the shape stands for.
struct Needs {
    float button;     // OK, pause, resume, the game-over controls, both ways
    float dealtTile;  // a dealt tile in the frame, both ways
    float cell;       // a board cell
    float font;       // any text's face
    float value;      // a letter's value painted on its tile, in the frame and on the board
};

class GameShapes : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        h = std::make_unique<harness::Harness>(GetParam().width, GetParam().height);
        First::startScene = "GameScene";
        h->Start();
        ASSERT_TRUE(StartGame(*h));
    }
    void TearDown() override { First::startScene = "menuscene"; }

    Board* board() const { return FindBoard(); }
    std::vector<Shown> Report() const { return Read(eng::headless::SceneReport(h->engine())); }
    // CSS pixels per screen pixel: the phone's short side is 390 CSS pixels (another
    // screen is measured in its own pixels).
    float Css() const {
        if (!GetParam().phone) return 1;
        const float shortSide = static_cast<float>(std::min(GetParam().width, GetParam().height));
        return 390.0f / shortSide;
    }
    Needs Wanted() const {
        if (!GetParam().phone) return {44, 0, 0, 11, 0};
        if (GetParam().shape == ScreenShape::TALL) return {44, 44, 24, 11, 8};
        return {44, 40, 40, 11, 8};
    }
    std::vector<Shown> Dealt(const std::vector<Shown>& all) const {
        std::vector<Shown> out;
        for (const Shown& s : all)
            if (s.kind == "sprite" && s.what.find(" face dealt/") != std::string::npos)
                out.push_back(s);
        return out;
    }
    // ADVENTURE and a dealt S make ADVENTURES: the S dropped in the cell after the E.
    void MakeAdventures() {
        const auto all = Report();
        std::vector<Shown> locked;
        for (const Shown& s : all)
            if (s.kind == "sprite" && s.what.find(" face locked/") != std::string::npos)
                locked.push_back(s);
        ASSERT_EQ(locked.size(), 9u);
        const Shown last = *std::max_element(
            locked.begin(), locked.end(), [](const Shown& l, const Shown& r) { return l.x < r.x; });
        const auto dealt = Dealt(all);
        const auto s = std::find_if(dealt.begin(), dealt.end(), [](const Shown& t) {
            return t.what.find(" face dealt/S ") != std::string::npos;
        });
        ASSERT_NE(s, dealt.end());
        const float px = Gen::RatioX * board()->View.zoom;
        const eng::Vec2 from{s->x + s->w / 2, s->y + s->h / 2};
        const eng::Vec2 to{last.x + last.w * 1.5f, last.y + last.h / 2 - board()->View.lift * px};
        h->Down(0, from.x, from.y);
        h->Step();
        for (int i = 1; i <= 8; ++i) {
            h->Move(0, from.x + (to.x - from.x) * static_cast<float>(i) / 8,
                    from.y + (to.y - from.y) * static_cast<float>(i) / 8);
            h->Step();
        }
        h->Up(0, to.x, to.y);
        h->Step();
    }
    void TapNamed(std::string_view name) {
        const auto all = Named(Report(), name);
        ASSERT_EQ(all.size(), 1u) << name;
        h->Tap(all[0].x + all[0].w / 2, all[0].y + all[0].h / 2);
    }
    std::unique_ptr<harness::Harness> h;
};

TEST_P(GameShapes, FillsTheScreenAtOneScale) {
    EXPECT_EQ(Gen::shape, GetParam().shape);
    EXPECT_EQ(Gen::Screen_XS, GetParam().width);
    EXPECT_EQ(Gen::Screen_YS, GetParam().height);
    EXPECT_EQ(Gen::RatioX, Gen::RatioY);
    // The veil the pause fades in is the picture's whole extent: the whole screen.
    const auto veil = Named(Report(), "PauseOverlay");
    ASSERT_EQ(veil.size(), 1u);
    EXPECT_NEAR(veil[0].x, 0, 0.5);
    EXPECT_NEAR(veil[0].y, 0, 0.5);
    EXPECT_NEAR(veil[0].w, GetParam().width, 0.5);
    EXPECT_NEAR(veil[0].h, GetParam().height, 0.5);
}

TEST_P(GameShapes, TargetsAreThumbSized) {
    if (GetParam().shape == ScreenShape::CLASSIC) GTEST_SKIP() << "the classic sizes are as ever";
    const auto all = Report();
    const Needs need = Wanted();
    const float css = Css();
    for (const char* button : {"ButtonOK", "PauseButton"}) {
        const auto b = Named(all, button);
        ASSERT_EQ(b.size(), 1u) << button;
        EXPECT_GE(b[0].w * css, need.button) << button;
        EXPECT_GE(b[0].h * css, need.button) << button;
    }
    // Every text on the screen is big enough to read.
    const float W = static_cast<float>(GetParam().width), H = static_cast<float>(GetParam().height);
    int texts = 0;
    for (const Shown& s : all)
        if (s.kind == "label" && s.x >= 0 && s.x <= W && s.y >= 0 && s.y <= H &&
            s.what.find("\"\"") == std::string::npos) {
            EXPECT_GE(s.font * css, need.font) << s.what;
            ++texts;
        }
    EXPECT_GE(texts, 4);
    const auto dealt = Dealt(all);
    ASSERT_GE(dealt.size(), 3u);
    if (!GetParam().phone) return;
    for (const Shown& t : dealt) {
        EXPECT_GE(t.w * css, need.dealtTile) << t.what;
        EXPECT_GE(t.h * css, need.dealtTile) << t.what;
        if (t.what.find(" face dealt/@") == std::string::npos) {
            EXPECT_GE(t.text * css, need.value) << "the value on " << t.what;
        }
    }
    // The opening word's letters lie one to a cell, their values readable.
    int cells = 0;
    for (const Shown& s : all)
        if (s.kind == "sprite" && s.what.find(" face locked/") != std::string::npos) {
            EXPECT_GE(s.w * css, need.cell - 0.01f) << s.what;
            EXPECT_GE(s.text * css, need.value) << "the value on " << s.what;
            ++cells;
        }
    EXPECT_GE(cells, 5);
}

TEST_P(GameShapes, TheHeldLetterRidesAboveTheFingerAndDropsIntoTheMarkedCell) {
    Board& b = *board();
    const auto dealt = Dealt(Report());
    ASSERT_FALSE(dealt.empty());
    const Shown& tile = dealt[0];
    const eng::Vec2 from{tile.x + tile.w / 2, tile.y + tile.h / 2};
    // An empty cell in view: the middle of the board's area, a column from the left.
    const eng::Rect area = b.View.area;
    const float px = Gen::RatioX * b.View.zoom;
    const eng::Vec2 cellWorld{64 * 2 + 64, area.y + area.height / 2};
    const eng::Vec2 to{(cellWorld.x - b.View.origin.x) * px,
                       (cellWorld.y - b.View.lift - b.View.origin.y) * px};
    h->Down(0, from.x, from.y);
    h->Step();
    ASSERT_TRUE(b.SelectedObj);
    for (int i = 1; i <= 8; ++i) {
        h->Move(0, from.x + (to.x - from.x) * static_cast<float>(i) / 8,
                from.y + (to.y - from.y) * static_cast<float>(i) / 8);
        h->Step();
    }
    const auto held = Report();
    const std::string letter = b.SelectedObj->name;
    const auto markers = Named(held, "DropMarker");
    ASSERT_EQ(markers.size(), 1u) << "the cell it would take is marked";
    const Shown& marker = markers[0];
    // Over the board the letter is a cell's size, and no part of it is under the finger
    // in the tall and wide layouts (the classic one centres it on the pointer).
    for (const Shown& s : held)
        if (s.kind == "sprite" && s.what.rfind("sprite \"" + letter + "\" face dealt/", 0) == 0 &&
            s.what.find(" 100 colour") != std::string::npos) {
            EXPECT_NEAR(s.w, marker.w, 0.5) << "shrunk to the cell";
            if (GetParam().shape != ScreenShape::CLASSIC) {
                EXPECT_GT(s.y, to.y) << "above the finger";
            }
        }
    h->Up(0, to.x, to.y);
    h->Step();
    EXPECT_FALSE(b.SelectedObj);
    // It lies in the cell that was marked.
    const int col =
        static_cast<int>(std::floor((marker.x / px + b.View.origin.x - 32) / 64 + 0.01f));
    const int row = static_cast<int>(
        std::floor((marker.y / px + b.View.origin.y - 32 - b.MovingOffset.y) / 64 + 0.01f));
    const Board::LetterStruct* cell = b.CellAt(col, row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::string(1, cell->Ch), letter);
}

// The grid's rows in view under the HUD, on the screen (pixels, y up): the board's area
// across the 15 columns, less the word frame's row where the frame lies over the board.
eng::Rect GridInView(const Board& b) {
    const Board::BoardView& v = b.View;
    const float px = Gen::RatioX * v.zoom;
    float top = v.area.yMax();
    if (v.wordframeY >= v.area.y && v.wordframeY < top) top = v.wordframeY;
    return {(32 - v.origin.x) * px, (v.area.y - v.origin.y) * px, 960 * px, (top - v.area.y) * px};
}

bool Meets(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.xMax() - 0.5f && a.xMax() > b.x + 0.5f && a.y < b.yMax() - 0.5f &&
           a.yMax() > b.y + 0.5f;
}

// The panels and the HUD's own texts: what the score panels and the running score are
// made of.
bool IsScorePart(const Shown& s) {
    return s.name == "ScoreDisplay" || s.name == "WinDisplay" || s.name == "BonusDisplay" ||
           s.name == "ScoreHud" ||
           (s.kind == "label" && (s.name == "Caption" || s.name == "Value"));
}

// While letters are placed the running score and the best are in view, and through the
// scoring of a word the panels that count it up keep off the grid; neither leaves the
// screen where it rests.
TEST_P(GameShapes, TheScoreIsInViewAndThePanelsStayOffTheGrid) {
    Board& b = *board();
    const float W = static_cast<float>(GetParam().width), H = static_cast<float>(GetParam().height);
    const eng::Rect grid = GridInView(b);
    auto checkRest = [&](const std::vector<Shown>& all, const char* when) {
        for (const Shown& s : all) {
            if (!IsScorePart(s) || s.BoxOffScreen(W, H)) continue;  // away
            EXPECT_FALSE(Meets(s.box, grid)) << s.what << " over the grid " << when;
            EXPECT_TRUE(s.BoxInside(W, H)) << s.what << " leaves the screen " << when;
        }
    };
    auto inView = [&](const std::vector<Shown>& all, std::string_view text) {
        return std::any_of(all.begin(), all.end(), [&](const Shown& s) {
            return s.kind == "label" &&
                   s.what.find("\"" + std::string(text) + "\"") != std::string::npos &&
                   s.BoxInside(W, H);
        });
    };

    // Placing: the score and the best in view.
    const auto placing = Report();
    EXPECT_TRUE(inView(placing, "SCORE"));
    EXPECT_TRUE(inView(placing, "BEST"));
    checkRest(placing, "while placing");

    ASSERT_NO_FATAL_FAILURE(MakeAdventures());
    ASSERT_NO_FATAL_FAILURE(TapNamed("ButtonOK"));

    // The count-up: every frame from the slide in to the slide away.
    bool sawWords = false, sawScore = false;
    for (int f = 0; f < 1200 && b.state != State::NEWWORD; ++f) {
        h->Step();
        if (b.state < State::SLIDEONSCORE || b.state > State::SLIDEOFFSCORE) continue;
        const auto all = Report();
        const bool resting = b.state > State::SLIDEONSCORE && b.state < State::SLIDEOFFSCORE &&
                             b.state != State::PAYFULLWORDBONUS;
        for (const Shown& p : all) {
            if (!IsScorePart(p) || p.BoxOffScreen(W, H)) continue;
            EXPECT_FALSE(Meets(p.box, grid))
                << p.what << " over the grid in state " << static_cast<int>(b.state);
            if (resting) {
                EXPECT_TRUE(p.BoxInside(W, H))
                    << p.what << " leaves the screen in state " << static_cast<int>(b.state);
            }
            sawScore = sawScore || p.name == "ScoreDisplay";
        }
        sawWords = sawWords || (resting && inView(all, "WORDS") && b.state == State::TRANSFERWIN);
    }
    EXPECT_EQ(b.state, State::NEWWORD);
    EXPECT_GT(Score::Getscore(), 0) << "ADVENTURES scored";
    EXPECT_TRUE(sawScore);
    EXPECT_TRUE(sawWords);
    ASSERT_TRUE(h->StepUntil([&] { return b.state == State::PLAYERPLACE; }, 600));
    checkRest(Report(), "while placing the next deal");
}

TEST_P(GameShapes, TheGameOverControlsAreThumbSized) {
    Board& b = *board();
    const auto ok = Named(Report(), "ButtonOK")[0];
    for (int turn = 0; turn < 40 && b.state != State::SLIDEONCONTROLS; ++turn) {
        if (b.state == State::PLAYERPLACE) h->Tap(ok.x + ok.w / 2, ok.y + ok.h / 2);
        h->Step(30);
    }
    ASSERT_TRUE(h->StepUntil([&] { return b.state == State::SLIDEONCONTROLS; }, 2000));
    h->Step(400);
    for (const char* name : {"Replay", "Scores", "Menu"}) {
        const auto c = Named(Report(), name);
        ASSERT_EQ(c.size(), 1u) << name;
        EXPECT_GE(c[0].w * Css(), 44) << name;
        EXPECT_GE(c[0].h * Css(), 44) << name;
        EXPECT_TRUE(c[0].Inside(0, 0, static_cast<float>(GetParam().width),
                                static_cast<float>(GetParam().height)))
            << name;
    }
}

// The pause's sheet: through every frame of its fading in and out, nothing but the sheet's
// own word, hint and play button is drawn nearer than its veil, in the middle of a
// word's scoring (its points and bonus labels in flight) as while letters are placed.
TEST_P(GameShapes, NothingIsDrawnOverThePauseSheet) {
    Board& b = *board();
    const Pause& pause = *b.PauseControl;
    auto depth = [](const Shown& s) {
        float x = 0, y = 0, z = 0;
        const auto at = s.what.find(" at ");
        return at != std::string::npos &&
                       std::sscanf(s.what.c_str() + at, " at %f %f %f", &x, &y, &z) == 3
                   ? z
                   : 1e9f;
    };
    auto checkFade = [&](const char* when) {
        int frames = 0;
        auto fading = [&] {
            return pause.state == Pause::PauseState::IN_PAUSEONINIT ||
                   pause.state == Pause::PauseState::IN_PAUSEOFFINIT;
        };
        for (int f = 0; f < 200 && (f < 3 || fading()); ++f) {
            h->Step();
            if (!fading()) continue;
            ++frames;
            const auto all = Report();
            const auto veil = Named(all, "PauseOverlay");
            ASSERT_EQ(veil.size(), 1u);
            for (const Shown& s : all) {
                if (s.name == "PauseOverlay" || s.name == "PausedWord" || s.name == "PausedHint" ||
                    s.name == "ResumeButton")
                    continue;
                EXPECT_GE(depth(s), depth(veil[0])) << s.what << " over the pause sheet " << when
                                                    << " in state " << EnumName(pause.state);
            }
        }
        EXPECT_GE(frames, 3) << "a fade " << when;
    };

    ASSERT_NO_FATAL_FAILURE(MakeAdventures());
    ASSERT_NO_FATAL_FAILURE(TapNamed("ButtonOK"));
    ASSERT_TRUE(h->StepUntil([&] { return b.state == State::HIGHLIGHTWORDS; }, 600));
    h->Step(10);
    ASSERT_NO_FATAL_FAILURE(TapNamed("PauseButton"));
    checkFade("fading in as a word is scored");
    ASSERT_TRUE(h->StepUntil([&] { return pause.state == Pause::PauseState::IN_PAUSE; }, 10));
    ASSERT_NO_FATAL_FAILURE(TapNamed("ResumeButton"));
    checkFade("fading out as a word is scored");

    ASSERT_TRUE(h->StepUntil([&] { return b.state == State::PLAYERPLACE; }, 1200));
    ASSERT_NO_FATAL_FAILURE(TapNamed("PauseButton"));
    checkFade("fading in while placing");
    ASSERT_TRUE(h->StepUntil([&] { return pause.state == Pause::PauseState::IN_PAUSE; }, 10));
    ASSERT_NO_FATAL_FAILURE(TapNamed("ResumeButton"));
    checkFade("fading out while placing");
}

// What the HUD is made of on the screen: its buttons, counters, the word frame, the score
// and the bands of backdrop it lies on.
bool IsHudPart(const Shown& s) {
    return s.name == "PauseButton" || s.name == "Lives" || s.name == "LivesValue" ||
           s.name == "ButtonOK" || s.name == "CountDown" || s.name == "WordFrame" ||
           s.name == "HudBand" || s.name == "RackBand" || IsScorePart(s);
}

// Nothing of the screen is left empty: the board's frame or the HUD comes to every edge
// of it, and in the classic layout the HUD band lies along the screen's top, with no row
// of the board above it.
TEST_P(GameShapes, TheBoardAndTheHudReachEveryEdge) {
    if (GetParam().shape != ScreenShape::CLASSIC)
        GTEST_SKIP() << "the tall and wide layouts lay the HUD in bands and a column of their own";
    const float W = static_cast<float>(GetParam().width), H = static_cast<float>(GetParam().height);
    const float slack = 0.03f * std::min(W, H);
    for (const char* when : {"while placing", "at the top of the board"}) {
        const auto all = Report();
        const auto frame = Named(all, "Outside");
        ASSERT_EQ(frame.size(), 1u);
        eng::Rect reach = frame[0].box;
        float hudTop = 0;
        for (const Shown& s : all) {
            if (!IsHudPart(s) || s.BoxOffScreen(W, H)) continue;
            const float x0 = std::min(reach.x, s.box.x), y0 = std::min(reach.y, s.box.y);
            const float x1 = std::max(reach.xMax(), s.box.xMax());
            const float y1 = std::max(reach.yMax(), s.box.yMax());
            reach = {x0, y0, x1 - x0, y1 - y0};
            hudTop = std::max(hudTop, s.box.yMax());
        }
        EXPECT_LE(reach.x, slack) << "an empty band on the left " << when;
        EXPECT_GE(reach.xMax(), W - slack) << "an empty band on the right " << when;
        EXPECT_LE(reach.y, slack) << "an empty band at the bottom " << when;
        EXPECT_GE(reach.yMax(), H - slack) << "an empty band at the top " << when;
        if (GetParam().shape == ScreenShape::CLASSIC) {
            EXPECT_GE(hudTop, H - slack) << "board rows above the HUD " << when;
        }
        // Scrolled as far up as it goes: the board's top row under the HUD band.
        board()->MovingOffset.y = board()->Captop;
        board()->SetView(board()->View);
        h->Step();
    }
}

// Turned mid-turn with a letter in the hand: the turn, the letter and the scroll go on.
TEST_P(GameShapes, TurningMidDragKeepsTheTurnTheLetterAndTheScroll) {
    Board& b = *board();
    b.MovingOffset.y = std::max(b.Captop, -64.0f * 3);
    const float scroll = b.MovingOffset.y;
    const auto dealt = Dealt(Report());
    ASSERT_FALSE(dealt.empty());
    h->Down(0, dealt[0].x + dealt[0].w / 2, dealt[0].y + dealt[0].h / 2);
    h->Step();
    ASSERT_TRUE(b.SelectedObj);
    eng::GameObject* letter = b.SelectedObj.get();
    h->Rotate();
    h->Move(0, 10, 10);
    h->Step(2);
    EXPECT_EQ(b.state, State::PLAYERPLACE);
    EXPECT_EQ(b.SelectedObj.get(), letter) << "still in the hand";
    EXPECT_GE(b.MovingOffset.y, std::min(scroll, b.Captop) - 0.01f);
    EXPECT_LE(b.MovingOffset.y, b.Capbottom);
    if (scroll >= b.Captop) {
        EXPECT_FLOAT_EQ(b.MovingOffset.y, scroll) << "the rows in view stay";
    }
    // Let go off the board: back to its slot in the new frame.
    h->Up(0, 10, 10);
    h->Step();
    EXPECT_FALSE(b.SelectedObj);
    const eng::Vec3 at = letter->transform().position();
    bool inSlot = false;
    for (int i = 0; i < static_cast<int>(b.NewWord.size()); ++i) {
        const eng::Vec3 slot = b.FrameSlot(i, static_cast<int>(b.NewWord.size()));
        inSlot = inSlot || (std::abs(slot.x - at.x) < 0.01f && std::abs(slot.y - at.y) < 0.01f);
    }
    EXPECT_TRUE(inSlot);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GameShapes,
    ::testing::Values(Screen{390, 844, ScreenShape::TALL, true},       // a phone upright
                      Screen{1170, 2532, ScreenShape::TALL, true},     // the same, 3 pixels a point
                      Screen{780, 1688, ScreenShape::TALL, true},      // a window of that shape
                      Screen{720, 1280, ScreenShape::TALL, false},     // a tall window
                      Screen{1024, 1366, ScreenShape::TALL, false},    // a tablet upright
                      Screen{844, 390, ScreenShape::WIDE, true},       // a phone sideways
                      Screen{2532, 1170, ScreenShape::WIDE, true},     // the same, 3 pixels a point
                      Screen{1600, 900, ScreenShape::WIDE, false},     // a wide window
                      Screen{2520, 1080, ScreenShape::WIDE, false},    // 21:9
                      Screen{1024, 768, ScreenShape::CLASSIC, false},  // the classic screen
                      Screen{1152, 864, ScreenShape::CLASSIC, false},  // 4:3, larger
                      Screen{1000, 1000, ScreenShape::CLASSIC, false},  // grown upwards
                      Screen{1280, 1024, ScreenShape::CLASSIC, false},  // 5:4
                      Screen{1440, 960, ScreenShape::CLASSIC, false},   // grown sideways, 3:2
                      Screen{1540, 1000, ScreenShape::CLASSIC, false}   // the widest classic
                      ),
    [](const ::testing::TestParamInfo<Screen>& i) {
        return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
    });

// A phone's notch and home bar: everything the player reads or presses stays clear.
TEST(GameShapesSafeArea, ButtonsAndTextStayInsideTheInsets) {
    struct Case {
        int w, hgt;
        eng::ScreenInsets insets;
    };
    // Upright: a notch at the top, a home bar at the bottom; a tablet held sideways (the
    // classic shape) has a status bar and a home bar.
    for (const Case& c : {Case{390, 844, {0, 47, 0, 34}}, Case{844, 390, {47, 0, 47, 21}},
                          Case{1180, 820, {0, 24, 0, 20}}}) {
        const int w = c.w, hgt = c.hgt;
        const eng::ScreenInsets insets = c.insets;
        harness::Harness h(w, hgt);
        First::startScene = "GameScene";
        h.backend().SetSafeArea(insets);
        h.Start();
        ASSERT_TRUE(StartGame(h));
        const float left = insets.left, right = static_cast<float>(w) - insets.right;
        const float bottom = insets.bottom, top = static_cast<float>(hgt) - insets.top;
        for (const Shown& s : Read(eng::headless::SceneReport(h.engine()))) {
            const bool button = s.name == "ButtonOK" || s.name == "PauseButton";
            const bool hudText = s.kind == "label" && s.x > 0 && s.x < static_cast<float>(w) &&
                                 s.y > 0 && s.y < static_cast<float>(hgt);
            if (button) {
                EXPECT_TRUE(s.Inside(left, bottom, right, top)) << s.what;
            }
            if (hudText) {
                EXPECT_GE(s.x, left) << s.what;
                EXPECT_LE(s.x, right) << s.what;
                EXPECT_GE(s.y - s.font / 2, bottom - 0.5f) << s.what;
                EXPECT_LE(s.y + s.font / 2, top + 0.5f) << s.what;
            }
        }
    }
    First::startScene = "menuscene";
}

}  // namespace
