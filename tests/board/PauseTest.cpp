#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/Pause.h"
#include "board/Spark.h"
#include "glue/Format.h"
#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

using State = Pause::PauseState;

// Stands in for the start-up object's service: refreshes the shared pointer state
// before anything else looks at it.
class PointerRefresh final : public eng::Behaviour {
  public:
    int ExecutionOrder() const override { return -1000; }
    void OnFrame() override { Gen::cursor_getpressed(); }
};

// The button covers GUI x 940..1004, y 20..84 (top-right); on a 1024 x 768 screen that is
// screen pixels x 940..1004, y 684..748.
constexpr eng::Rect kButton{940, 20, 64, 64};
constexpr eng::Vec2 kOnButton{972, 716};
constexpr eng::Vec2 kOffButton{300, 300};

void BuildPauseScene(bool withFuse) {
    eng::CreateGameObject("Service")->AddComponent<PointerRefresh>();

    eng::GameObject* overlay = eng::CreateGameObject("PauseOverlay");
    auto* quad = overlay->AddComponent<eng::Quad>();
    quad->size = {1024, 768};
    quad->color = {1, 0, 0, 1};  // the first frame must replace it
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "PauseSound";
    clip->samples.assign(4410, 0);
    overlay->AddComponent<eng::AudioSource>()->clip = clip;
    overlay->AddComponent<Pause>()->PauseButton.guiRect = kButton;

    if (withFuse) {
        eng::GameObject* sparkObj = eng::CreateGameObject("Spark");
        auto* spark = sparkObj->AddComponent<Spark>();
        spark->CountDownText = eng::CreateGameObject("CountDown")->AddComponent<eng::TextLabel>();
    }
}

class PauseTest : public ::testing::Test {
  protected:
    void Start(bool withFuse = false) {
        eng::Scenes::Register("PauseTestScene", [withFuse] { BuildPauseScene(withFuse); });
        h.StartScene("PauseTestScene");
        h.Step();
        pause = eng::Find("PauseOverlay")->GetComponent<Pause>();
        quad = eng::Find("PauseOverlay")->GetComponent<eng::Quad>();
    }

    // Holds a finger on the button until the pause has faded in; returns the frames it took.
    int PressAndFadeIn() {
        h.Down(0, kOnButton.x, kOnButton.y);
        h.Step();
        EXPECT_EQ(pause->state, State::IN_PAUSEONINIT);
        int frames = 0;
        while (pause->state == State::IN_PAUSEONINIT && frames < 200) {
            h.Step();
            ++frames;
        }
        return frames;
    }
    void Lift() {
        h.Up(0, kOnButton.x, kOnButton.y);
        h.Step();
    }

    harness::Harness h;
    Pause* pause = nullptr;
    eng::Quad* quad = nullptr;
};

TEST(PauseButtonImage, HitAreaFollowsTheScreenRatios) {
    const float savedX = Gen::RatioX, savedY = Gen::RatioY, savedH = Gen::Screen_YS;
    Gen::RatioX = 2;
    Gen::RatioY = 2;
    Gen::Screen_YS = 1536;
    const PauseButtonImage b{kButton, true};
    EXPECT_EQ(b.PixelRect(), (eng::Rect{1880, 1536 - 168, 128, 128}));
    EXPECT_TRUE(b.HitTest({1880, 1368}));  // lower-left corner
    EXPECT_TRUE(b.HitTest({2000, 1490}));
    EXPECT_FALSE(b.HitTest({1879, 1400}));
    EXPECT_FALSE(b.HitTest({1900, 1496}));  // just above the top edge
    EXPECT_FALSE(b.HitTest(kOnButton));
    const PauseButtonImage off{kButton, false};
    EXPECT_FALSE(off.HitTest({1900, 1400}));
    Gen::RatioX = savedX;
    Gen::RatioY = savedY;
    Gen::Screen_YS = savedH;
}

TEST_F(PauseTest, FirstFrameStartsUnpausedWithAClearOverlay) {
    eng::Time::SetTimeScale(0.25f);
    eng::AudioOut::SetMasterVolume(0.5f);
    Start();
    EXPECT_EQ(pause->state, State::IN_PAUSEOFF);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(eng::AudioOut::masterVolume(), 1);
    EXPECT_EQ(quad->color, (eng::Color{0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(Format("{0}", pause->state), "IN_PAUSEOFF");
}

TEST_F(PauseTest, FadesInOverOneSecondThenFreezesTimeAndMutes) {
    Start();
    Gen::SFX_Volume = 0.6f;
    h.Down(0, kOnButton.x, kOnButton.y);
    h.Step();
    ASSERT_EQ(pause->state, State::IN_PAUSEONINIT);
    ASSERT_EQ(eng::AudioOut::history().size(), 1u);
    EXPECT_EQ(eng::AudioOut::history()[0].clip, "PauseSound");
    EXPECT_FLOAT_EQ(eng::AudioOut::history()[0].volume, 0.6f);

    h.StepSeconds(0.5);
    EXPECT_EQ(pause->state, State::IN_PAUSEONINIT);
    EXPECT_NEAR(quad->color.a, 0.5f, 0.02f);
    EXPECT_EQ(quad->color, pause->FadeColor);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(eng::AudioOut::masterVolume(), 1);

    h.StepUntil([&] { return pause->state != State::IN_PAUSEONINIT; }, 40);
    EXPECT_NEAR(h.engine().frameCount(), 1 + 1 + 30 + 30, 1);
    EXPECT_EQ(pause->state, State::IN_PAUSEDEBOUNCE);
    EXPECT_EQ(quad->color, (eng::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
    EXPECT_FLOAT_EQ(eng::AudioOut::masterVolume(), 0);
    EXPECT_TRUE(eng::Application::cursorVisible());
    EXPECT_EQ(eng::AudioOut::history().size(), 1u);  // the sound plays once
}

TEST_F(PauseTest, ResumesOnASecondPressAndFadesOutInATenthOfASecond) {
    Start();
    eng::Application::SetCursorVisible(false);
    PressAndFadeIn();
    Lift();
    ASSERT_EQ(pause->state, State::IN_PAUSE);
    h.Step(120);  // paused: nothing moves on
    EXPECT_EQ(pause->state, State::IN_PAUSE);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);

    h.Down(0, kOnButton.x, kOnButton.y);
    h.Step();
    EXPECT_EQ(pause->state, State::IN_PAUSEOFFINIT);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(eng::AudioOut::masterVolume(), 1);
    EXPECT_EQ(eng::AudioOut::history().size(), 1u);  // only pausing makes the sound

    int frames = 0;
    while (pause->state == State::IN_PAUSEOFFINIT && frames < 60) {
        h.Step();
        ++frames;
    }
    // Six frames of fading (0.1 s) and the frame that finds the overlay clear.
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(pause->state, State::IN_PAUSEOFFDEBOUNCE);
    EXPECT_EQ(quad->color, (eng::Color{0.5f, 0.5f, 0.5f, 0}));
    EXPECT_TRUE(eng::Application::cursorVisible()) << "a mouse player plays on with the cursor";

    // Still held: the pause does not fire again until the finger has been lifted.
    h.Step(30);
    EXPECT_EQ(pause->state, State::IN_PAUSEOFFDEBOUNCE);
    Lift();
    EXPECT_EQ(pause->state, State::IN_PAUSEOFF);
    h.Tap(kOnButton.x, kOnButton.y);
    EXPECT_EQ(pause->state, State::IN_PAUSEONINIT);
}

TEST_F(PauseTest, AHeldFingerDoesNotResumeUntilLifted) {
    Start();
    PressAndFadeIn();
    h.Step(60);
    EXPECT_EQ(pause->state, State::IN_PAUSEDEBOUNCE);
    // A second finger joining in keeps it waiting too.
    h.Down(1, kOffButton.x, kOffButton.y);
    h.Step(5);
    EXPECT_EQ(pause->state, State::IN_PAUSEDEBOUNCE);
    h.Up(1, kOffButton.x, kOffButton.y);
    h.Step();
    EXPECT_EQ(pause->state, State::IN_PAUSEDEBOUNCE);
    Lift();
    EXPECT_EQ(pause->state, State::IN_PAUSE);
}

TEST_F(PauseTest, TwoFingersOrAPressBesideTheButtonDoNotPause) {
    Start();
    h.Down(0, kOnButton.x, kOnButton.y);
    h.Down(1, kOffButton.x, kOffButton.y);
    h.Step();
    EXPECT_EQ(Gen::down, 3);
    h.Step(30);
    EXPECT_EQ(pause->state, State::IN_PAUSEOFF);
    h.Up(0, kOnButton.x, kOnButton.y);
    h.Up(1, kOffButton.x, kOffButton.y);
    h.Step();

    h.Tap(kOffButton.x, kOffButton.y);
    h.Step(10);
    EXPECT_EQ(pause->state, State::IN_PAUSEOFF);
    EXPECT_TRUE(eng::AudioOut::history().empty());

    // With every finger lifted, a single press on the button pauses.
    h.Tap(kOnButton.x, kOnButton.y);
    EXPECT_EQ(pause->state, State::IN_PAUSEONINIT);
}

TEST_F(PauseTest, PausingStopsTheFuseAndResumingContinuesFromTheSameValue) {
    Start(true);
    auto* spark = eng::Find("Spark")->GetComponent<Spark>();
    auto* label = eng::Find("CountDown")->GetComponent<eng::TextLabel>();
    spark->ResetBombTime();
    h.StepSeconds(10);
    EXPECT_EQ(label->shownText(), "80.00");

    PressAndFadeIn();  // the fade-in itself is a second of game time
    Lift();
    ASSERT_EQ(pause->state, State::IN_PAUSE);
    const std::string pausedAt = label->shownText();
    const float left = spark->GetBombTime();
    EXPECT_NEAR(left, 80 - 1 - 2.0 / 60, 2.0 / 60);
    const float gameTime = eng::Time::time();

    h.StepSeconds(20);
    EXPECT_EQ(label->shownText(), pausedAt);
    EXPECT_FLOAT_EQ(spark->GetBombTime(), left);
    EXPECT_FLOAT_EQ(eng::Time::time(), gameTime);
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 0);

    h.Tap(kOnButton.x, kOnButton.y);
    h.StepSeconds(5);
    EXPECT_EQ(pause->state, State::IN_PAUSEOFF);
    // Counting resumes from where it stood: five seconds and the tap's second frame (the
    // frame of the press itself still ran at time scale 0).
    EXPECT_NEAR(spark->GetBombTime(), left - 5 - 1.0 / 60, 0.005);
}

}  // namespace
