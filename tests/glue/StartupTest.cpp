// The start-up object and the shared per-frame service, run through the real start-up
// scene on the headless backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glue/First.h"
#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

// At 60 frames a second, creation + 0.5 s is reached by frame 30 and passed by frame 31.
constexpr int kStartFrame = 31;

// What one initialisation logs on the 1024 x 768 screen when VolumeSet is not 1: both volumes are
// first set to their defaults, then read back.
const std::vector<std::string> kDefaultInit = {
    "GUI Matrix set 1 1",
    "Set MUS Vol 0.5",
    "Set SFX Vol 0.3",
    "Gen Read Vol M=0.5 S=0.3",
};

// The first service frame initialises twice with the start message between the runs, so four init
// lines give 4 + 1 + 4 = 9.
std::vector<std::string> FirstServiceLines(const std::vector<std::string>& init) {
    std::vector<std::string> lines = init;
    lines.push_back("Control.Start Called");
    lines.insert(lines.end(), init.begin(), init.end());
    return lines;
}

// A destroyed object may still be in the engine's list, so it has to be skipped or a refused
// duplicate would be counted.
int LiveObjectsNamed(harness::Harness& h, const std::string& name) {
    int n = 0;
    for (const auto& o : h.engine().objects())
        if (!o->destroyed() && o->name == name) ++n;
    return n;
}

class StartUp : public ::testing::Test {
  protected:
    // Stops on the very first service frame, when the start scene is still the active one; tests
    // that need the menu take one more step.
    void StartAndServe() {
        h.Start();
        h.Step(kStartFrame);
    }
    harness::Harness h;
};

// The wait ends only when the time is past creation + 0.5 s, not when it equals it. The steps add
// up to 4 + 25 + 1 = 30 frames, which lands exactly on the limit, and a comparison that let
// equality through would fail here.
TEST_F(StartUp, NothingHappensUntilHalfASecondHasPassed) {
    h.Start();
    ASSERT_NE(First::instance, nullptr);
    EXPECT_FALSE(First::instance->done);
    EXPECT_EQ(First::instance->nexttimel, 0.5f);
    EXPECT_EQ(h.backend().targetFrameRate(), 60);

    h.Step(4);
    h.Down(0, 10, 20);  // the pointer state is not read yet either
    h.Step(25);
    EXPECT_TRUE(h.out().empty());
    // Zero is the value from before initialisation, so this shows that the screen size has not
    // been taken yet.
    EXPECT_EQ(Gen::Screen_XS, 0);
    EXPECT_EQ(Gen::down, 0);
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{0, 0}));
    EXPECT_FALSE(Gen::presseddown[0]);
    EXPECT_EQ(Gen::Pulse.x, 0);

    h.Step();  // frame 30: exactly creation + 0.5 s, which is not yet past it
    EXPECT_EQ(eng::Time::time(), 0.5f);
    EXPECT_TRUE(h.out().empty());
    EXPECT_FALSE(First::instance->done);
    EXPECT_EQ(eng::Scenes::activeName(), "StartScene");
}

// out() holds the raw lines with prefix and number, messages() the same texts without them. Nine
// lines carry the numbers 0 to 8, and the two resolution calls match the two initialisations.
TEST_F(StartUp, FirstServiceFrameInitialisesTwiceAndLogsInOrder) {
    StartAndServe();
    EXPECT_TRUE(First::instance->done);
    EXPECT_EQ(h.messages(), FirstServiceLines(kDefaultInit));
    ASSERT_EQ(h.out().size(), 9u);
    EXPECT_EQ(h.out()[0], "KPLX 0 GUI Matrix set 1 1");
    EXPECT_EQ(h.out()[4], "KPLX 4 Control.Start Called");
    EXPECT_EQ(h.out()[8], "KPLX 8 Gen Read Vol M=0.5 S=0.3");
    EXPECT_EQ(h.backend().setResolutionCalls(), 2);
    EXPECT_EQ(Gen::Screen_XS, 1024);
    EXPECT_EQ(Gen::Screen_YS, 768);

    h.Step(60);  // serving: nothing more to say while nothing changes
    EXPECT_EQ(h.out().size(), 9u);
}

TEST_F(StartUp, TheWaitsSecondFrameMakesTheMenusArtReadyOnceAndNothingElse) {
    h.Start();
    ASSERT_TRUE(First::whileWaiting) << "the start-up scene makes the menu ready in the wait";
    const std::function<void()> prepare = First::whileWaiting;
    std::vector<std::int64_t> ranAt;
    First::whileWaiting = [&] {
        ranAt.push_back(h.engine().frameCount());
        prepare();
    };
    h.Step();  // the first frame shows the start-up scene
    EXPECT_TRUE(ranAt.empty());
    h.Step();
    EXPECT_EQ(ranAt, (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(h.out().empty());
    EXPECT_EQ(eng::Scenes::activeName(), "StartScene");
    h.Step(kStartFrame);
    EXPECT_EQ(ranAt.size(), 1u);
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
    First::whileWaiting = nullptr;
}

// The load asked for in the first service frame takes effect in the next step. The same First must
// live on through the change of scene, since the service that moves the pulse and reads the
// pointers depends on it.
TEST_F(StartUp, MenuLoadsAFrameLaterAndTheStartUpObjectSurvivesIt) {
    StartAndServe();
    First* first = First::instance;
    EXPECT_EQ(eng::Scenes::activeName(), "StartScene");
    h.Step();
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
    EXPECT_NE(eng::Find("MenuRoot"), nullptr);
    EXPECT_EQ(First::instance, first);
    EXPECT_EQ(eng::Find("First"), &first->gameObject());

    const float pulse = Gen::Pulse.x;
    h.Step(3);  // the service goes on in the menu
    EXPECT_GT(Gen::Pulse.x, pulse);
}

// The count goes up at the start itself, before the half-second wait, and neither the service nor
// the loading of the menu adds to it.
TEST_F(StartUp, EachProcessStartAddsOneToRunCount) {
    h.Start();
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 1);
    h.Step(kStartFrame + 1);
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 1);

    h.Restart();  // saves, as a process end does, and reads the file again
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 1);
    h.Start();
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 2);
    h.Restart();
    const auto text = eng::Files::ReadText(h.dataDir() + "/prefs.json", nullptr);
    ASSERT_TRUE(text);
    // Searches the raw text, so it also depends on how the file is laid out: one space after the
    // colon.
    EXPECT_NE(text->find("\"RunCount\": 2"), std::string::npos) << *text;
}

// A tall screen gets the tall reference space at one scale: nothing is stretched.
TEST(StartUpScreen, TallScreenGetsOneScaleAndAUniformGuiMatrix) {
    harness::Harness tall(768, 1024);
    tall.Start();
    tall.Step(kStartFrame);
    EXPECT_EQ(Gen::RatioX, 0.75f);
    EXPECT_EQ(Gen::RatioY, 0.75f);
    EXPECT_EQ(tall.messages()[0], "GUI Matrix set 0.75 0.75");
    EXPECT_EQ(Gen::device, devicetype::IPAD);
    EXPECT_EQ(Gen::shape, ScreenShape::TALL);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const float expected = row != col ? 0.0f : row < 2 ? 0.75f : 1.0f;
            EXPECT_EQ(Gen::GUI_Matrix.at(row, col), expected) << row << "," << col;
        }
    // The reference space's far corner lands on the screen's.
    const eng::Vec3 corner = Gen::GUI_Matrix.MultiplyPoint({Gen::RefW, Gen::RefH, 0});
    EXPECT_FLOAT_EQ(corner.x, 768);
    EXPECT_FLOAT_EQ(corner.y, 1024);
}

TEST_F(StartUp, RotationReRunsInitAtTheNextServiceOnly) {
    StartAndServe();
    h.Step(5);
    h.ClearLogs();
    h.Rotate();
    h.Step();
    // The menu has a layout for the upright screen: one scale both ways.
    EXPECT_EQ(h.messages(),
              (std::vector<std::string>{"GUI Matrix set 0.75 0.75", "Set MUS Vol 0.5",
                                        "Set SFX Vol 0.3", "Gen Read Vol M=0.5 S=0.3"}));
    EXPECT_EQ(Gen::Screen_XS, 768);
    EXPECT_EQ(Gen::Screen_YS, 1024);
    EXPECT_EQ(Gen::RatioX, 0.75f);
    EXPECT_EQ(Gen::device, devicetype::IPAD);
    EXPECT_EQ(Gen::GUI_Matrix.at(1, 1), Gen::RatioY);
    EXPECT_EQ(Gen::last, eng::ScreenOrientation::Portrait);
    EXPECT_EQ(h.out().front().rfind("KPLX 9 ", 0), 0u);  // the count ran on

    h.Step(10);
    EXPECT_EQ(h.messages().size(), 4u);
    h.Rotate();
    h.Step();
    EXPECT_EQ(h.messages()[4], "GUI Matrix set 1 1");
    EXPECT_EQ(Gen::Screen_XS, 1024);
}

// The initialisation after a turn sets the master volume to 1 whatever it was, so code that mutes
// through it cannot count on the silence lasting through a rotation.
TEST_F(StartUp, OrientationChangeWhilePausedTurnsTheMasterVolumeBackUp) {
    StartAndServe();
    eng::AudioOut::SetMasterVolume(0);  // as the pause does
    h.Step(3);
    EXPECT_EQ(eng::AudioOut::masterVolume(), 0);
    h.Rotate();
    h.Step();
    EXPECT_EQ(eng::AudioOut::masterVolume(), 1);
    EXPECT_EQ(h.backend().masterVolume(), 1);
}

// One row: the three stored settings before the start, then the volumes, stored values and log
// lines expected after it. Stored volumes are whole hundredths, so 37 stands for 0.37.
struct StoredVolumes {
    int volumeSet, mus, sfx;
    float musVolume, sfxVolume;
    int storedMus, storedSfx;
    std::vector<std::string> init;
};

class Volumes : public ::testing::TestWithParam<StoredVolumes> {};

// Only a VolumeSet of 1 keeps the stored volumes; with 0 or 2 the stored 80 and 10 are overwritten
// by 50 and 30. The settings must be in place before the start, because the first service frame
// already reads them.
TEST_P(Volumes, InitReadsOrRewritesTheStoredVolumes) {
    const StoredVolumes& c = GetParam();
    harness::Harness h;
    eng::Prefs::SetInt("VolumeSet", c.volumeSet);
    eng::Prefs::SetInt("MUSVolume", c.mus);
    eng::Prefs::SetInt("SFXVolume", c.sfx);
    h.Start();
    h.Step(kStartFrame);
    EXPECT_EQ(Gen::MUS_Volume, c.musVolume);
    EXPECT_EQ(Gen::SFX_Volume, c.sfxVolume);
    EXPECT_EQ(eng::Prefs::GetInt("MUSVolume"), c.storedMus);
    EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), c.storedSfx);
    EXPECT_EQ(eng::Prefs::GetInt("VolumeSet"), c.volumeSet);  // never written here
    EXPECT_EQ(h.messages(), FirstServiceLines(c.init));
}

// The rows with VolumeSet 1 have no "Set" lines, since nothing is rewritten there. They cover both
// ends of the range, 0 and 100, and values that need a division, such as 5 to 0.05.
INSTANTIATE_TEST_SUITE_P(
    StartUp, Volumes,
    ::testing::Values(
        StoredVolumes{
            1, 0, 100, 0.0f, 1.0f, 0, 100, {"GUI Matrix set 1 1", "Gen Read Vol M=0 S=1"}},
        StoredVolumes{
            1, 37, 5, 0.37f, 0.05f, 37, 5, {"GUI Matrix set 1 1", "Gen Read Vol M=0.37 S=0.05"}},
        StoredVolumes{0, 80, 10, 0.5f, 0.3f, 50, 30, kDefaultInit},
        StoredVolumes{2, 80, 10, 0.5f, 0.3f, 50, 30, kDefaultInit}));

// A missing key acts like any value other than 1, and storing the defaults does not create it, so
// they are written again at the next start too.
TEST(StartUpVolumes, WithoutVolumeSetTheDefaultsAreStored) {
    harness::Harness h;
    h.Start();
    h.Step(kStartFrame);
    EXPECT_FALSE(eng::Prefs::HasKey("VolumeSet"));
    EXPECT_EQ(eng::Prefs::GetInt("MUSVolume"), 50);
    EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), 30);
}

// The first service frame adds 1/60 and 59 more bring the sum to 1. Sixty float additions gather a
// rounding error, hence the tolerance there. At time scale zero the frames go on but the pulse
// keeps its exact value.
TEST_F(StartUp, PulseFollowsFrameTimeAndStopsAtTimeScaleZero) {
    StartAndServe();
    EXPECT_FLOAT_EQ(Gen::Pulse.x, 1.0f / 60);
    h.Step(59);
    EXPECT_NEAR(Gen::Pulse.x, 1.0f, 1e-5f);
    EXPECT_EQ(Gen::Pulse.y, 0);
    eng::Time::SetTimeScale(0);
    const float held = Gen::Pulse.x;
    h.Step(30);
    EXPECT_EQ(Gen::Pulse.x, held);
    eng::Time::SetTimeScale(1);
    h.Step();
    EXPECT_GT(Gen::Pulse.x, held);
}

// The shared material is the very object held by First, not a copy, so whatever draws with it sees
// the new offset in each frame.
TEST_F(StartUp, HighlightMaterialGetsTheTextureAndThePulseOffset) {
    StartAndServe();
    ASSERT_NE(Gen::HighlightFrameMat, nullptr);
    EXPECT_EQ(Gen::HighlightFrameMat, First::instance->HighlightMaterial);
    EXPECT_EQ(Gen::HighlightFrameMat->mainTexture, First::instance->HighlightTexture);
    h.Step(10);
    EXPECT_EQ(Gen::HighlightFrameMat->mainTextureOffset, Gen::Pulse);
    EXPECT_GT(Gen::Pulse.x, 0);

    // The texture is put on again every frame.
    auto other = std::make_shared<eng::Texture>();
    First::instance->HighlightTexture = other;
    h.Step();
    EXPECT_EQ(Gen::HighlightFrameMat->mainTexture, other);
}

// The second object gives up before it counts a run or initialises, so RunCount stays 1 and a
// single message appears. The surviving First has finished its start-up and does not load the menu
// again, so the start scene stays active.
TEST_F(StartUp, SecondStartUpObjectRefusesAndDestroysItself) {
    StartAndServe();
    h.Step();  // in the menu
    First* first = First::instance;
    h.ClearLogs();
    eng::Scenes::Load("StartScene");  // the start-up scene again, with its own First
    h.Step();
    EXPECT_EQ(h.messages(),
              (std::vector<std::string>{
                  "Cannot have two instances of singleton. Self destruction in 3..."}));
    EXPECT_EQ(First::instance, first);
    // The refused object needs this further step before only one live "First" is sure to be left.
    h.Step();
    EXPECT_EQ(LiveObjectsNamed(h, "First"), 1);
    EXPECT_EQ(eng::Find("First"), &first->gameObject());
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), 1);
    h.Step(60);
    EXPECT_EQ(h.messages().size(), 1u);  // nothing initialised again
    EXPECT_EQ(eng::Scenes::activeName(), "StartScene");
}

// ---- device classes ------------------------------------------------------------------------

struct ScreenCase {
    int width, height;
    devicetype device;
};

class DeviceClass : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DeviceClass, FromTheScreenSize) {
    const ScreenCase& c = GetParam();
    harness::Harness h(c.width, c.height);
    h.Start();
    h.Step(kStartFrame);
    EXPECT_EQ(Gen::device, c.device)
        << c.width << "x" << c.height << " gave " << EnumName(Gen::device);
    // One scale both ways: the reference space grows along the screen's longer side.
    const float w = static_cast<float>(c.width), hgt = static_cast<float>(c.height);
    const float scale = w * 3 >= hgt * 4 ? hgt / 768 : w / 1024;
    EXPECT_EQ(Gen::RatioX, scale);
    EXPECT_EQ(Gen::RatioY, scale);
}

// Turning the screen does not change the class: 1536 x 2048 and 2048 x 1536 are both IPAD3. One
// side alone does not settle it either, as 640 x 1136 gives IPHONENEW5 but 960 x 1136 IPHONENEW.
INSTANTIATE_TEST_SUITE_P(StartUp, DeviceClass,
                         ::testing::Values(ScreenCase{1536, 2048, devicetype::IPAD3},
                                           ScreenCase{768, 1024, devicetype::IPAD},
                                           ScreenCase{1024, 768, devicetype::IPAD},
                                           ScreenCase{640, 960, devicetype::IPHONENEW},
                                           ScreenCase{640, 1136, devicetype::IPHONENEW5},
                                           ScreenCase{1080, 1920, devicetype::IPHONEOLD},
                                           ScreenCase{1024, 2048, devicetype::IPAD3},
                                           ScreenCase{2048, 1536, devicetype::IPAD3},
                                           ScreenCase{960, 1136, devicetype::IPHONENEW}));

}  // namespace
