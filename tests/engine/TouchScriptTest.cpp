// The headless backend's touch scripts and the phases its fingers go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/input.h"
#include "tests/harness/Harness.h"

namespace {

using eng::ParseTouchScript;
using eng::TouchEvent;
using eng::TouchPhase;

TEST(TouchScript, GoodLinesParseInFrameOrder) {
    // Mixes what the parser has to put up with: a comment, an empty line, a line ending in \r\n,
    // spaces and tabs around and between the fields, and a last line without a break. Eight lines,
    // of which six are events.
    const std::string text =
        "# a tap and a drag\n"
        "\n"
        "5 0 began 10 20\n"
        "3 1 began 1.5 -2\r\n"
        "  5\t0   moved  11 21  \n"
        "7 0 ended 12 22\n"
        "8 1 cancelled 0 0\n"
        "9 9 stationary 1e2 3";  // no line break at the end
    std::vector<TouchEvent> events;
    std::string error;
    ASSERT_TRUE(ParseTouchScript(text, events, &error)) << error;
    ASSERT_EQ(events.size(), 6u);
    // Sorted by frame; lines of one frame keep their order.
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[0].pointer, 1);
    EXPECT_EQ(events[0].position, (eng::Vec2{1.5f, -2}));
    // Two lines share frame 5, and "began" must stay ahead of "moved": an event for a finger that
    // is not yet down would be ignored.
    EXPECT_EQ(events[1].phase, TouchPhase::Began);
    EXPECT_EQ(events[1].position, (eng::Vec2{10, 20}));
    EXPECT_EQ(events[2].phase, TouchPhase::Moved);
    EXPECT_EQ(events[3].phase, TouchPhase::Ended);
    EXPECT_EQ(events[4].phase, TouchPhase::Cancelled);
    EXPECT_EQ(events[5].phase, TouchPhase::Stationary);
    EXPECT_EQ(events[5].pointer, 9);
    // Positions take exponent form as well: 1e2 is 100.
    EXPECT_EQ(events[5].position.x, 100);
}

TEST(TouchScript, KeyLinesPressTheirKeyInTheirFrame) {
    std::vector<TouchEvent> events;
    std::string error;
    ASSERT_TRUE(
        ParseTouchScript("4 key enter\n2 key escape\n2 0 began 1 2\n3 key space\n", events, &error))
        << error;
    // The script's frames are 4, 2, 2, 3; sorted they give escape, the touch, space and enter. A
    // key line sets the event's key, and a touch line leaves it empty.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].frame, 2);
    EXPECT_EQ(events[0].key, eng::Key::Escape);
    EXPECT_FALSE(events[1].key);  // the touch of the same frame keeps its place
    EXPECT_EQ(events[2].key, eng::Key::Space);
    EXPECT_EQ(events[3].key, eng::Key::Enter);

    harness::Harness h;
    h.backend().AddTouchEvents(events);
    h.Step();
    // Frame 1 has no event, so a key added ahead of its time must not show yet.
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Escape));
    h.Step();  // frame 2: the key and the touch together
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Escape));
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Space));
    EXPECT_EQ(eng::Input::touchCount(), 1);
    h.Step();  // a key is down for one frame only
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Escape));
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Space));
    // A queued key arrives in the next frame, frame 4, where the script also presses enter. Both
    // must be down together, neither replacing the other.
    h.backend().QueueKey(eng::Key::Escape);
    h.Step();
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Enter));
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Escape));
    h.Step();
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Enter));
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Escape));
}

TEST(TouchScript, WheelAndTypeLinesReachTheirFrame) {
    std::vector<TouchEvent> events;
    std::string error;
    ASSERT_TRUE(
        ParseTouchScript("2 wheel 1.5\n2 wheel -0.5\n2 type ab7\n2 key space\n3 key "
                         "pagedown\n3 key backspace\n",
                         events, &error))
        << error;
    harness::Harness h;
    h.backend().AddTouchEvents(events);
    h.Step();
    EXPECT_EQ(eng::Input::wheel(), 0);
    EXPECT_EQ(eng::Input::typed(), "");
    h.Step();
    EXPECT_EQ(eng::Input::wheel(), 1);       // the frame's turns add up
    EXPECT_EQ(eng::Input::typed(), "AB7 ");  // capitals; the space key types a space
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Space));
    EXPECT_EQ(eng::Input::touchCount(), 0);
    h.Step();
    EXPECT_EQ(eng::Input::wheel(), 0);
    EXPECT_EQ(eng::Input::typed(), "");
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::PageDown));
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Backspace));
    // More than a frame holds is typed up to what it holds.
    h.backend().QueueType("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    h.Step();
    EXPECT_EQ(eng::Input::typed(), "ABCDEFGHIJKLMNOP");
}

TEST(TouchScript, EmptyScriptIsNoEvents) {
    std::vector<TouchEvent> events{TouchEvent{}};
    std::string error;
    EXPECT_TRUE(ParseTouchScript("", events, &error));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ParseTouchScript("\n\n# nothing\n", events, &error));
    EXPECT_TRUE(events.empty());
}

#define KEYS "escape, space, enter, backspace, tab, up, down, left, right, pageup, pagedown"
TEST(TouchScript, EveryBadLineNamesItsLineNumberAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 0 began 1",
         "line 1: expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found 4 "
         "fields"},
        {"1 0 began 1 2 3",
         "line 1: expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found 6 "
         "fields"},
        {"# c\n\n1 0 began 1 2\nx 0 began 1 2", "line 4: bad frame number"},
        {"0 0 began 1 2", "line 1: bad frame number"},
        {"-3 0 began 1 2", "line 1: bad frame number"},
        {"1.5 0 began 1 2", "line 1: bad frame number"},
        {"1 10 began 1 2", "line 1: bad pointer (0 to 9)"},
        {"1 -1 began 1 2", "line 1: bad pointer (0 to 9)"},
        {"1 a began 1 2", "line 1: bad pointer (0 to 9)"},
        {"1 0 pressed 1 2",
         "line 1: bad phase \"pressed\" (began, moved, stationary, ended, cancelled)"},
        {"1 0 Began 1 2",
         "line 1: bad phase \"Began\" (began, moved, stationary, ended, cancelled)"},
        {"1 0 began one 2", "line 1: bad position"},
        {"1 0 began 1 2px", "line 1: bad position"},
        {"1 0 began inf 2", "line 1: bad position"},
        {"1 0 began 1 nan", "line 1: bad position"},
        {"1 key",
         "line 1: expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found 2 "
         "fields"},
        {"1 key f1", "line 1: bad key \"f1\" (" KEYS ")"},
        {"1 key Escape", "line 1: bad key \"Escape\" (" KEYS ")"},
        {"1 wheel 0", "line 1: bad wheel notches"},
        {"1 wheel up", "line 1: bad wheel notches"},
        {"1 wheel 1e9", "line 1: bad wheel notches"},
        {"1 type A-B", "line 1: bad text to type (letters and digits)"},
        {"0 key escape", "line 1: bad frame number"},
        {"1 0 began 1 2\r\n2 0 moved 3\r\n",
         "line 2: expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found 4 "
         "fields"},
    };
    for (const Case& c : cases) {
        std::vector<TouchEvent> events{TouchEvent{}};
        std::string error;
        EXPECT_FALSE(ParseTouchScript(c.text, events, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(events.size(), 1u) << "left untouched on failure: " << c.text;
    }
}

TEST(TouchScript, ErrorTextIsOptional) {
    std::vector<TouchEvent> events;
    // The caller may pass null for the error text; the result alone then tells of the failure.
    EXPECT_FALSE(ParseTouchScript("nonsense", events, nullptr));
}

// ---- finger phases on the headless backend -------------------------------------------------

struct Seen {
    int pointer;
    TouchPhase phase;
    // Lets whole lists of touches be compared in one check, in order and phase by phase.
    bool operator==(const Seen&) const = default;
};

// Reads the touches of the current frame only, so it has to be called after each Step whose phases
// matter. The list keeps the engine's own order, which some tests below rely on.
std::vector<Seen> Touches() {
    std::vector<Seen> out;
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch t = eng::Input::GetTouch(i);
        out.push_back({t.fingerId, t.phase});
    }
    return out;
}

TEST(FingerPhases, BeganThenStationaryThenEndedThenGone) {
    harness::Harness h;
    // The event is only queued here; the following Step delivers it. Each frame without an event
    // for a finger that is down turns its phase to Stationary and keeps its last position, so
    // Began and Moved last one frame each.
    h.Down(0, 10, 20);
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Began}}));
    EXPECT_EQ(eng::Input::GetTouch(0).position, (eng::Vec2{10, 20}));
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Stationary}}));
    h.Move(0, 15, 25);
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Moved}}));
    EXPECT_EQ(eng::Input::GetTouch(0).position, (eng::Vec2{15, 25}));
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Stationary}}));
    EXPECT_EQ(eng::Input::GetTouch(0).position, (eng::Vec2{15, 25}));
    h.Up(0, 16, 26);
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Ended}}));
    // An ended finger stays listed for the one frame that reports its end, so that the game can
    // see it, and is gone in the next.
    h.Step();
    EXPECT_TRUE(Touches().empty());
}

TEST(FingerPhases, CancelledTouchIsListedOnceThenGone) {
    harness::Harness h;
    h.Down(0, 1, 1);
    h.Step();
    // Cancelling follows the same path as lifting the finger, but with its own phase, so a game
    // can tell the two apart.
    h.Cancel(0, 1, 1);
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Cancelled}}));
    h.Step();
    EXPECT_TRUE(Touches().empty());
}

TEST(FingerPhases, TouchesAreListedInTheOrderTheyWentDown) {
    harness::Harness h;
    h.Down(1, 100, 100);
    h.Step();
    h.Down(0, 200, 200);
    h.Step();
    // Finger 1 went down first and so comes first: the place in the list is not the finger's
    // number.
    EXPECT_EQ(Touches(), (std::vector<Seen>{{1, TouchPhase::Stationary}, {0, TouchPhase::Began}}));
    h.Up(1, 100, 100);
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{1, TouchPhase::Ended}, {0, TouchPhase::Stationary}}));
    h.Step();  // the remaining finger moves up to the front of the list
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Stationary}}));
}

TEST(FingerPhases, ScriptedEventsArriveAtTheStartOfTheirFrame) {
    harness::Harness h;
    std::vector<TouchEvent> events;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("3 0 began 5 6\n5 0 ended 5 6\n", events, &error)) << error;
    h.backend().AddTouchEvents(events);
    // The first Step is frame 1, so after two of them the event of frame 3 must still be waiting.
    // Frame 4 has no event of its own and reads as Stationary.
    h.Step(2);
    EXPECT_TRUE(Touches().empty());
    h.Step();  // frame 3
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Began}}));
    h.Step();
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Stationary}}));
    h.Step();  // frame 5
    EXPECT_EQ(Touches(), (std::vector<Seen>{{0, TouchPhase::Ended}}));
    h.Step();
    EXPECT_TRUE(Touches().empty());
}

TEST(FingerPhases, EventForAFingerThatIsNotDownWarnsAndIsIgnored) {
    harness::Harness h;
    // No Down came before, so there is no finger to move. The event must neither create one nor
    // stop the frame; it leaves one warning.
    h.Move(3, 1, 1);
    h.Step();
    EXPECT_TRUE(Touches().empty());
    ASSERT_EQ(h.console().size(), 1u);
    EXPECT_EQ(h.console()[0], "touch script: pointer 3 is not down; event ignored");
}

TEST(FingerPhases, OutOfRangeTouchIndexReadsAsADefaultTouch) {
    harness::Harness h;
    h.Step();
    const eng::Touch t = eng::Input::GetTouch(5);
    EXPECT_EQ(t.position, (eng::Vec2{0, 0}));
    // An index below the range reads like one above it. The default finger number 0 is also that
    // of a real finger, so callers have to keep to touchCount, as Touches does.
    EXPECT_EQ(eng::Input::GetTouch(-1).fingerId, 0);
}

}  // namespace
