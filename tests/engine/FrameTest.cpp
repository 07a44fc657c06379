// The order of the steps within a frame, and the construction scope of builders.
#include <gtest/gtest.h>

#include "platform/gui.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"

namespace {

using enginetest::Hook;
using enginetest::Journal;
using enginetest::JournalOf;
using enginetest::Probe;

// Runs up to its first co_await as soon as it is started, so starting it notes nothing. The engine
// then resumes it once in each following frame, and the note comes after the wait: with times = 2
// it adds one "routine" entry in each of the next two frames and then ends.
eng::Routine NoteEachFrame(Probe* p, int times) {
    for (int i = 0; i < times; ++i) {
        co_await eng::NextFrame();
        p->Note("routine");
    }
}

class FrameOrder : public ::testing::Test {
  protected:
    // The journal is one static vector for the whole process, so entries of an earlier test would
    // stay in it. The harness member is built before SetUp runs, so the test body starts with an
    // empty journal.
    void SetUp() override { Journal().clear(); }

    Probe* MakeProbe(const std::string& name, int order = 0) {
        // The open scope holds back OnCreate until EndConstruction, so the label and order are in
        // place by then. Without it the creation step would run inside AddComponent and be noted
        // as "probe:create", under the default label.
        h.engine().BeginConstruction();
        auto* p = eng::CreateGameObject(name)->AddComponent<Probe>();
        p->label = name;
        p->order = order;
        h.engine().EndConstruction();
        return p;
    }

    harness::Harness h;
};

TEST_F(FrameOrder, OneFrameRunsFirstFrameFrameRoutinesLateThenGuiLayoutAndRepaint) {
    Probe* p = MakeProbe("p");
    p->StartRoutine(NoteEachFrame(p, 2));
    // Drops "p:create", which MakeProbe has already caused, so that the list below holds the
    // entries of one frame only.
    Journal().clear();

    h.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:first", "p:frame", "p:routine", "p:late",
                                                   "p:gui:Layout", "p:gui:Repaint"}));
    Journal().clear();
    h.Step();  // the first-frame step ran once only
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:frame", "p:routine", "p:late", "p:gui:Layout",
                                                   "p:gui:Repaint"}));
}

TEST_F(FrameOrder, EveryFirstFrameStepRunsBeforeAnyPerFrameStep) {
    MakeProbe("a");
    MakeProbe("b");
    h.Step();
    const auto steps = Journal();
    // firstFrame starts at the size as a mark for "not found yet", and the second test in the loop
    // keeps it at the first match. Here the two creations take 0 and 1, the first-frame steps 2
    // and 3, and the earliest per-frame step 4, so 3 < 4. An engine that ran a's per-frame step
    // before b's first step would give 4 and 3.
    std::size_t lastFirst = 0, firstFrame = steps.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].ends_with(":first")) lastFirst = i;
        if (steps[i].ends_with(":frame") && firstFrame == steps.size()) firstFrame = i;
    }
    EXPECT_EQ(JournalOf("a:first").size(), 1u);
    EXPECT_EQ(JournalOf("b:first").size(), 1u);
    EXPECT_LT(lastFirst, firstFrame);
}

TEST_F(FrameOrder, LowExecutionOrderRunsFirstAndEqualOrdersKeepCreationOrder) {
    MakeProbe("late1", 0);
    MakeProbe("late2", 0);
    MakeProbe("startup", -1000);  // made last, as a start-up object's service may be
    MakeProbe("after", 10);
    // Two frames, to show that the sorted order holds from one frame to the next: -1000, then the
    // two zeros as they were made, then 10.
    h.Step(2);
    std::vector<std::string> frames;
    for (const auto& line : Journal())
        if (line.ends_with(":frame")) frames.push_back(line);
    EXPECT_EQ(frames, (std::vector<std::string>{"startup:frame", "late1:frame", "late2:frame",
                                                "after:frame", "startup:frame", "late1:frame",
                                                "late2:frame", "after:frame"}));
}

TEST_F(FrameOrder, BehaviourMadeDuringAFrameStartsInTheNextOne) {
    MakeProbe("maker");
    Probe* made = nullptr;
    auto* hook = eng::CreateGameObject("hook")->AddComponent<Hook>();
    hook->onFrame = [&] {
        // The hook runs in every frame, so this keeps it from making a second probe in the second
        // Step.
        if (made) return;
        h.engine().BeginConstruction();
        made = eng::CreateGameObject("made")->AddComponent<Probe>();
        made->label = "made";
        h.engine().EndConstruction();
    };
    h.Step();
    // The creation step runs within the frame, at EndConstruction, but the new probe gets neither
    // the late step nor the GUI pass of that frame. Its life starts whole, with the first-frame
    // step, in the next one.
    EXPECT_EQ(JournalOf("made:"), (std::vector<std::string>{"made:create"}));
    h.Step();
    EXPECT_EQ(JournalOf("made:"),
              (std::vector<std::string>{"made:create", "made:first", "made:frame", "made:late",
                                        "made:gui:Layout", "made:gui:Repaint"}));
}

TEST_F(FrameOrder, GuiEventTypeIsNoneOutsideTheGuiPass) {
    std::vector<eng::GuiEventType> seen;
    auto* hook = eng::CreateGameObject("hook")->AddComponent<Hook>();
    hook->onFrame = [&] { seen.push_back(eng::Gui::currentEventType()); };
    hook->onLateFrame = [&] { seen.push_back(eng::Gui::currentEventType()); };
    h.Step();
    EXPECT_EQ(seen,
              (std::vector<eng::GuiEventType>{eng::GuiEventType::None, eng::GuiEventType::None}));
    // The GUI pass of the step above has set Layout and Repaint by now, so this checks that the
    // type is put back to None afterwards.
    EXPECT_EQ(eng::Gui::currentEventType(), eng::GuiEventType::None);
}

TEST_F(FrameOrder, DisabledBehaviourGetsNoSteps) {
    Probe* p = MakeProbe("off");
    // The probe has had its creation step by now, which is why "off:create" is still expected.
    // Disabling puts the first-frame step off without losing it: it comes in the first frame after
    // enabling, and frames counts that frame alone.
    p->enabled = false;
    h.Step(2);
    EXPECT_EQ(JournalOf("off:"), (std::vector<std::string>{"off:create"}));
    p->enabled = true;
    h.Step();
    EXPECT_EQ(JournalOf("off:first").size(), 1u);
    EXPECT_EQ(p->frames, 1);
}

// Code for the late step only, and a class that inherits it.
class LateOnly : public eng::Behaviour {
  public:
    void OnFirstFrame() override { Journal().push_back("late-only:first"); }
    void OnLateFrame() override { Journal().push_back("late-only:late"); }
};
class InheritsLate : public LateOnly {};
static_assert(eng::Behaviour::StepsOf<LateOnly>() == eng::Behaviour::kLateFrame);
static_assert(eng::Behaviour::StepsOf<InheritsLate>() == eng::Behaviour::kLateFrame);
static_assert(eng::Behaviour::StepsOf<Probe>() ==
              (eng::Behaviour::kFrame | eng::Behaviour::kLateFrame | eng::Behaviour::kGui));

TEST_F(FrameOrder, ABehaviourEnabledMidFrameStartsInThatFrameWithoutCodeForTheStep) {
    auto* hook = eng::CreateGameObject("hook")->AddComponent<Hook>();
    hook->order = -1;
    auto* late = eng::CreateGameObject("late")->AddComponent<InheritsLate>();
    late->enabled = false;
    auto* after = eng::CreateGameObject("after")->AddComponent<Hook>();
    after->order = 1;
    h.Step();
    EXPECT_TRUE(Journal().empty());
    // Enabled during the frame step, before its own turn in it: its first frame is in
    // that frame step, which it has no code for, then its late step runs, frame after frame.
    hook->onFrame = [&] {
        if (!late->enabled) Journal().push_back("enabled");
        late->enabled = true;
    };
    after->onFrame = [] { Journal().push_back("after:frame"); };
    h.Step(2);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"enabled", "late-only:first", "after:frame",
                                        "late-only:late", "after:frame", "late-only:late"}));
}

// ---- construction scope ----------------------------------------------------------------

TEST(ConstructionScope, CreationStepSeesTheFieldsASceneBuilderSet) {
    Journal().clear();
    harness::Harness h;
    Probe* built = nullptr;
    // The builder sets its fields after AddComponent and opens no scope of its own; Start has to
    // hold the creation step back until the builder is done. It refers to the local variable
    // built, so the scene may run only while this test does.
    eng::Scenes::Register("EngineBuilt", [&built] {
        built = eng::CreateGameObject("built")->AddComponent<Probe>();
        built->configured = 7;
        built->label = "built";
    });
    ASSERT_TRUE(h.engine().Start("EngineBuilt"));
    ASSERT_NE(built, nullptr);
    // The three values tell the cases apart: -1 if the creation step never ran, 0 if it ran inside
    // AddComponent, 7 if it waited for the builder.
    EXPECT_EQ(built->seenAtCreate, 7);
    EXPECT_EQ(JournalOf("built:"), (std::vector<std::string>{"built:create"}));
}

TEST(ConstructionScope, CreationStepSeesTheFieldsAResourceFactorySet) {
    Journal().clear();
    harness::Harness h;
    eng::Resources::Register("EngineTest/Thing", [] {
        eng::GameObject* go = eng::CreateGameObject("thing");
        auto* p = go->AddComponent<Probe>();
        p->configured = 9;
        return go;
    });
    // Instantiate gives the factory the same scope as a scene builder gets, and puts the object at
    // the position passed here, which the factory itself knows nothing of.
    eng::GameObject* go =
        eng::Resources::Instantiate("EngineTest/Thing", {1, 2, 3}, eng::Quat::Identity());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Probe>()->seenAtCreate, 9);
    EXPECT_EQ(go->transform().position(), (eng::Vec3{1, 2, 3}));
}

TEST(ConstructionScope, OutsideAScopeTheCreationStepRunsAtOnce) {
    harness::Harness h;
    auto* p = eng::CreateGameObject("bare")->AddComponent<Probe>();
    EXPECT_EQ(p->seenAtCreate, 0);  // ran before the field below was set
    p->configured = 4;
    h.Step();
    EXPECT_EQ(p->seenAtCreate, 0);  // and only once
}

TEST(ConstructionScope, UnknownResourceGivesNoneAndOneWarning) {
    harness::Harness h;
    EXPECT_EQ(eng::Resources::Instantiate("EngineTest/Nothing"), nullptr);
    ASSERT_EQ(h.console().size(), 1u);
    EXPECT_NE(h.console()[0].find("EngineTest/Nothing"), std::string::npos);
}

}  // namespace
