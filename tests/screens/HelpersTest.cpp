// The small scene behaviours: camera and object fitting, spinning, following, the
// frame-rate counter, the menu's music backdrop and the mesh fixture.
#include <gtest/gtest.h>

#include <string>

#include "glue/Gen.h"
#include "glue/SceneHelpers.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/renderer.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

// Puts small behaviours on bare objects, each test in a harness of its own, steps a known number
// of frames and reads the outcome from the transform, camera, mesh or sound source. A component
// added by a test does its work in the Step that follows, so the expectations come after it. Tests
// that need the menu's camera or music, or an object that must not go with the start scene, first
// step kMenuStands frames. The time-based ones count on frames of 1/60 s, and those that change
// the time scale or quality level put it back at the end.
constexpr int kMenuStands = 35;

TEST(CameraFitting, OddScreenSizesRoundDown) {
    harness::Harness h(1023, 767);
    h.Start();
    h.Step();
    eng::GameObject* go = eng::CreateGameObject("Cam");
    auto* camera = go->AddComponent<eng::Camera>();
    go->AddComponent<PositionCamera>();
    go->AddComponent<ScaleCamera>();
    h.Step();
    // Half of 1023 is 511.5 and half of 767 is 383.5; both are cut to whole numbers, and the
    // camera's size is cut in the same way.
    EXPECT_EQ(go->transform().position(), (eng::Vec3{511, 383, 0}));
    EXPECT_EQ(camera->orthographicSize, 383);
}

TEST(ScaleObjectTest, FollowsTheScreenEveryFrame) {
    harness::Harness h(768, 1024);
    h.Start();
    h.Step();
    eng::GameObject* go = eng::CreateGameObject("Scaled");
    go->AddComponent<ScaleObject>();
    h.Step();
    EXPECT_EQ(go->transform().localScale, (eng::Vec3{0.75f, 1024.0f / 768.0f, 1}));
    // Turns the screen to 1024 x 768, where both ratios are 1. The component is not added again,
    // so the new scale shows that it is worked out anew and not just at the start.
    h.Rotate();
    h.Step();
    EXPECT_EQ(go->transform().localScale, (eng::Vec3{1, 1, 1}));
}

TEST(SpinObjectTest, FirstTurnCoversTheWholeRealTimeSinceStart) {
    harness::Harness h;
    h.Start();
    h.Step(10);
    eng::GameObject* go = eng::CreateGameObject("Spinner");
    auto* spin = go->AddComponent<SpinObject>();
    spin->SpinSpeed = {0, 0, 30};
    h.Step();
    const float t = eng::Time::realtimeSinceStartup();
    // About eleven frames have passed, some 0.18 s. Being well above a single frame's 0.017 s,
    // this lets the next check tell the whole time since the start from one frame's time.
    ASSERT_GT(t, 0.15f);
    EXPECT_EQ(spin->deltaTime, t);
    EXPECT_EQ(spin->_timeAtLastFrame, t);
    EXPECT_EQ(spin->_timeAtCurrentFrame, t);
    // At 30 degrees a second, 0.18 s of real time turns the object by about 5.5 degrees in its
    // very first frame.
    const eng::Quat expected = eng::Quat::Euler(0, 0, 30 * t);
    const eng::Quat q = go->transform().localRotation;
    EXPECT_NEAR(q.z, expected.z, 1e-5);
    EXPECT_NEAR(q.w, expected.w, 1e-5);

    // It keeps turning while the game is paused: real time goes on.
    eng::Time::SetTimeScale(0);
    h.Step();
    EXPECT_NEAR(spin->deltaTime, 1.0f / 60, 1e-4);
    const eng::Quat q2 = go->transform().localRotation;
    // The turns add up: the angle after two frames is 30 times the first span plus the second, not
    // the second alone.
    EXPECT_NEAR(q2.z, eng::Quat::Euler(0, 0, 30 * (t + spin->deltaTime)).z, 1e-4);
    eng::Time::SetTimeScale(1);
}

TEST(FollowTest, TakesTheTargetsPlaceAfterItMovedThisFrame) {
    harness::Harness h;
    h.Start();
    h.Step();
    eng::GameObject* target = eng::CreateGameObject("Target");
    target->transform().SetPosition({10, 20, 30});
    eng::GameObject* follower = eng::CreateGameObject("Follower");
    auto* follow = follower->AddComponent<Follow>();
    follow->target = target;
    h.Step();
    // The default offsets add 2 to x and y. The z is a fixed -1, whatever the target's depth of
    // 30.
    EXPECT_EQ(follower->transform().position(), (eng::Vec3{12, 22, -1}));
    follow->xOffset = -5;
    follow->yOffset = 0;
    target->transform().SetPosition({1, 1, 1});
    h.Step();
    EXPECT_EQ(follower->transform().position(), (eng::Vec3{-4, 1, -1}));
    eng::Destroy(target);
    // After the two steps at least one frame has run with the target gone, and the follower has to
    // stay at its last place.
    h.Step(2);
    EXPECT_EQ(follower->transform().position(), (eng::Vec3{-4, 1, -1})) << "no target, no move";
}

TEST(FPSCounterTest, SixtyFramesASecondAndHasFPSAfterTheThirdInterval) {
    harness::Harness h;
    h.Start();
    h.Step(kMenuStands);  // the menu's load would take the counter with the start scene
    auto* counter = eng::CreateGameObject("FPS")->AddComponent<FPSCounter>();
    EXPECT_EQ(counter->GetFPS(), 15) << "the value before any interval";

    std::vector<bool> hasAfter;
    for (int interval = 1; interval <= 3; ++interval) {
        // The counter is checked at the end of each interval, and the limit of 100 frames stops
        // the wait if an interval never closes.
        ASSERT_TRUE(h.StepUntil([&] { return counter->gotIntervals == interval; }, 100));
        hasAfter.push_back(counter->HasFPS());
        EXPECT_NEAR(counter->GetFPS(), 60, 0.005) << "interval " << interval;
    }
    EXPECT_EQ(hasAfter, (std::vector<bool>{false, false, true}));

    eng::Application::SetQualityLevel(3);
    h.Step();
    // The loop skips every command that is not the counter's box, so without this flag the test
    // would pass even if no box were drawn.
    bool found = false;
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList()) {
        if (c.kind != eng::GuiDrawCommand::Kind::Box ||
            c.text.find("QSetting") == std::string::npos)
            continue;
        found = true;
        EXPECT_EQ(c.text, "60.00 | QSetting: 3");
        EXPECT_EQ(c.rect, (eng::Rect{0, 0, 200, 40}));
        EXPECT_EQ(c.matrix, Gen::GUI_Matrix);
    }
    EXPECT_TRUE(found);
    eng::Application::SetQualityLevel(0);
}

TEST(BackgroundTest, MenuMusicLoopsAtTheMusicVolumeOverABackPlaneOnLayer11) {
    harness::Harness h;
    h.Start();
    h.Step(kMenuStands);
    eng::GameObject* music = eng::Find("MenuMusic");
    ASSERT_NE(music, nullptr);
    auto* background = music->GetComponent<Background>();
    ASSERT_NE(background, nullptr);

    eng::GameObject* plane = background->BackgroundPlane.get();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->name, "BackgroundPlane");
    EXPECT_EQ(plane->transform().parent(), &music->transform());
    EXPECT_EQ(plane->layer, Background::kLayer);
    auto* renderer = plane->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The layer has to reach the renderer as well as the object; both are expected to be
    // Background::kLayer, 11.
    EXPECT_EQ(renderer->renderLayer, 11);
    EXPECT_EQ(renderer->material, background->BackBackgroundMaterial);
    EXPECT_EQ(renderer->mesh->vertices.at(0).z, 300);

    auto* source = music->GetComponent<eng::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, background->SFXBackgound);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "music");
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.5f) << "the default music volume";
    EXPECT_TRUE(source->isPlaying());

    // The music keeps the volume it started with.
    Gen::SetMUSVolume(80);
    h.Step(3);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

TEST(TestFixture, StretchesTheMeshOverTheScreenAndBelowAndLogsTheCorners) {
    harness::Harness h;
    h.Start();
    h.Step(kMenuStands);  // the menu's camera shows the reference space
    eng::GameObject* go = eng::CreateGameObject("Fixture");
    auto* holder = go->AddComponent<eng::MeshRenderer>();
    holder->mesh = std::make_shared<eng::Mesh>();
    // The mesh gets its four vertices before the component runs; all lie at the origin, so the
    // corners found later must come from the component.
    holder->mesh->vertices.assign(4, eng::Vec3{});
    // The leading :: is needed: inside a test body plain Test means GoogleTest's base class, not
    // the component of that name.
    go->AddComponent<::Test>();
    h.ClearLogs();
    h.Step();
    // The mesh spans the view's width but hangs below it: y runs from 0 down to -768, at depth
    // 500. The order is top left, top right, bottom left, bottom right, and the log lines must
    // keep to it.
    const std::vector<eng::Vec3> expected{
        {0, 0, 500}, {1024, 0, 500}, {0, -768, 500}, {1024, -768, 500}};
    ASSERT_EQ(holder->mesh->vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(holder->mesh->vertices[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(holder->mesh->vertices[i].y, expected[i].y, 1e-3) << i;
        EXPECT_NEAR(holder->mesh->vertices[i].z, expected[i].z, 1e-3) << i;
    }
    EXPECT_EQ(h.messages(),
              (std::vector<std::string>{"(0.0, 0.0, 500.0)", "(1024.0, 0.0, 500.0)",
                                        "(0.0, -768.0, 500.0)", "(1024.0, -768.0, 500.0)"}));
}

}  // namespace
