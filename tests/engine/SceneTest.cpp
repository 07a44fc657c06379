// Scenes by name: case-insensitive names, loads at the end of the frame, asynchronous
// loads a frame later, and unknown names.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/time.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"

namespace {

using enginetest::Hook;
using enginetest::Journal;
using enginetest::JournalOf;
using enginetest::Probe;

// Each call of probeScene returns a builder that holds only the pointer to the name. That works
// because the names are string literals, which last as long as the program. The label is set
// inside the builder, before the creation step, so the journal says "one:create" and not
// "probe:create".
void RegisterTestScenes() {
    auto probeScene = [](const char* object) {
        return [object] {
            auto* p = eng::CreateGameObject(object)->AddComponent<Probe>();
            p->label = object;
        };
    };
    eng::Scenes::Register("EngineSceneOne", probeScene("one"));
    eng::Scenes::Register("EngineSceneTwo", probeScene("two"));
}

class SceneLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        Journal().clear();
        RegisterTestScenes();
        // The scenes must be registered before this. If it fails, the fixture's test body is not
        // run; otherwise each test begins with scene one active and "one:create" in the journal.
        ASSERT_TRUE(h.engine().Start("EngineSceneOne"));
    }
    harness::Harness h;
};

TEST_F(SceneLoading, NamesMatchWhateverTheirCase) {
    EXPECT_TRUE(eng::Scenes::Exists("enginescenetwo"));
    EXPECT_TRUE(eng::Scenes::Exists("ENGINESCENETWO"));
    EXPECT_FALSE(eng::Scenes::Exists("EngineSceneThree"));
    // A third spelling, to show that Load looks names up in the same way as Exists.
    eng::Scenes::Load("ENGINEscenetwo");
    h.Step();
    // The active scene carries the name it was registered under.
    EXPECT_EQ(eng::Scenes::activeName(), "EngineSceneTwo");
    EXPECT_NE(eng::Find("two"), nullptr);
}

TEST_F(SceneLoading, LoadTakesPlaceAtTheEndOfTheFrame) {
    eng::Ref<eng::GameObject> one(eng::Find("one"));
    bool oneAliveInLateStep = false;
    auto* hook = eng::CreateGameObject("loader")->AddComponent<Hook>();
    hook->onFrame = [&] {
        if (eng::Time::frameCount() == 2) eng::Scenes::Load("EngineSceneTwo");
    };
    hook->onLateFrame = [&] {
        // The late step comes after the per-frame step that asked for the load. The old object
        // must still be alive here and the new one not yet made.
        if (eng::Time::frameCount() == 2) oneAliveInLateStep = one && eng::Find("two") == nullptr;
    };
    h.Step();
    // Drops the creation and all of frame 1, so the list below is exactly what the old object went
    // through in frame 2.
    Journal().clear();
    h.Step();
    EXPECT_TRUE(oneAliveInLateStep);
    EXPECT_EQ(one, nullptr);
    ASSERT_NE(eng::Find("two"), nullptr);
    // The old scene ran its whole frame, GUI pass included, before it went.
    EXPECT_EQ(JournalOf("one:"),
              (std::vector<std::string>{"one:frame", "one:late", "one:gui:Layout",
                                        "one:gui:Repaint", "one:destroyed"}));
    // The new scene is built in the frame of the load, but its objects get their first-frame step
    // only in the next one.
    EXPECT_EQ(JournalOf("two:"), (std::vector<std::string>{"two:create"}));
    h.Step();
    EXPECT_EQ(JournalOf("two:first").size(), 1u);
}

TEST_F(SceneLoading, LoadAsyncTakesPlaceAFrameLaterAndReportsWhenDone) {
    eng::Scenes::AsyncLoad progress;
    bool requested = false;
    auto* hook = eng::CreateGameObject("loader")->AddComponent<Hook>();
    // Keeps the hook through the load, so it runs on in the new scene; the requested flag then
    // stops it from asking for another load in each frame.
    eng::KeepAcrossLoads(&hook->gameObject());
    hook->onFrame = [&] {
        if (requested) return;
        requested = true;
        progress = eng::Scenes::LoadAsync("enginescenetwo");
    };
    h.Step();  // requested in this frame
    EXPECT_FALSE(progress.isDone());
    EXPECT_EQ(eng::Scenes::activeName(), "EngineSceneOne");
    EXPECT_NE(eng::Find("one"), nullptr);
    h.Step();  // the old scene runs on through this frame, then the new one stands
    EXPECT_TRUE(progress.isDone());
    EXPECT_EQ(eng::Scenes::activeName(), "EngineSceneTwo");
    EXPECT_EQ(eng::Find("one"), nullptr);
    EXPECT_NE(eng::Find("two"), nullptr);
    EXPECT_NE(eng::Find("loader"), nullptr);
}

TEST_F(SceneLoading, UnknownNameWarnsAndChangesNothing) {
    eng::Ref<eng::GameObject> one(eng::Find("one"));
    // Only the warnings of the two requests below should be counted.
    h.ClearLogs();
    eng::Scenes::Load("NoSuchScene");
    eng::Scenes::AsyncLoad progress = eng::Scenes::LoadAsync("NoSuchSceneEither");
    h.Step(3);
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(eng::Scenes::activeName(), "EngineSceneOne");
    // An unknown scene never becomes done, so code that waits for isDone alone would wait without
    // end.
    EXPECT_FALSE(progress.isDone());
    ASSERT_EQ(h.console().size(), 2u);
    EXPECT_NE(h.console()[0].find("NoSuchScene"), std::string::npos);
    EXPECT_NE(h.console()[1].find("NoSuchSceneEither"), std::string::npos);
    EXPECT_TRUE(JournalOf("one:destroyed").empty());
}

TEST(SceneStart, UnknownFirstSceneFailsWithAWarning) {
    // Uses a harness of its own, because the fixture would already have started a scene that
    // exists.
    harness::Harness h;
    EXPECT_FALSE(h.engine().Start("NoSuchScene"));
    ASSERT_EQ(h.console().size(), 1u);
    EXPECT_NE(h.console()[0].find("NoSuchScene"), std::string::npos);
}

TEST_F(SceneLoading, LoadingTheActiveSceneAgainBuildsItAfresh) {
    eng::Ref<eng::GameObject> old(eng::Find("one"));
    eng::Scenes::Load("EngineSceneOne");
    h.Step();
    // Find goes by name and cannot tell the old object from its replacement; the reference can, as
    // it follows the one object. The two "one:create" entries come from SetUp and from this load.
    EXPECT_EQ(old, nullptr);
    EXPECT_NE(eng::Find("one"), nullptr);
    EXPECT_EQ(JournalOf("one:create").size(), 2u);
}

}  // namespace
