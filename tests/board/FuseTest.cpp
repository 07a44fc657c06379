#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/Spark.h"
#include "board/SparkPath.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/lines.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

// An L-shaped path whose segments differ in length (100, 200, 300, 100, 200 = 900), so
// "halfway along the length" is not halfway through the markers: 450 units in lies
// 150 units into the third segment, at (350, 300, 0).
const std::vector<eng::Vec3> kMarkers = {
    {100, 100, 0}, {200, 100, 0}, {200, 300, 0}, {500, 300, 0}, {500, 400, 0}, {700, 400, 0},
};
constexpr eng::Vec3 kHalfway{350, 300, 0};

// markers may be at most 6, the size of kMarkers, because BuildFuseScene indexes that list without
// a check.
struct FuseScene {
    bool withPath = true;
    int markers = 6;
};

void BuildFuseScene(const FuseScene& cfg) {
    eng::GameObject* cam = eng::CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<eng::Camera>();
    cam->transform().localPosition = {512, 0, -100};

    for (int i = 0; i < cfg.markers; ++i) {
        eng::GameObject* m = eng::CreateGameObject("Path0" + std::to_string(i));
        m->transform().localPosition = kMarkers[static_cast<std::size_t>(i)];
    }
    if (cfg.withPath) eng::CreateGameObject("SparkPath")->AddComponent<SparkPath>();

    eng::GameObject* ok = eng::CreateGameObject("ButtonOK");
    eng::GameObject* sparkObj = eng::CreateGameObject("Spark", &ok->transform());
    auto* spark = sparkObj->AddComponent<Spark>();
    eng::GameObject* labelObj = eng::CreateGameObject("CountDown", &ok->transform());
    spark->CountDownText = labelObj->AddComponent<eng::TextLabel>();
    spark->CountDownText->color = {1, 1, 1, 1};
    sparkObj->AddComponent<eng::AudioSource>();
    for (auto [clip, name] :
         {std::pair{&spark->TickSound, "tick"}, std::pair{&spark->BurnOutSound, "fuseout"}}) {
        auto c = std::make_shared<eng::AudioClip>();
        c->name = name;
        c->samples.assign(100, 1000);
        *clip = std::move(c);
    }
}

int Played(std::string_view clip) {
    int n = 0;
    for (const auto& r : eng::AudioOut::history()) n += r.clip == clip ? 1 : 0;
    return n;
}

class FuseTest : public ::testing::Test {
  protected:
    void Start(FuseScene cfg = {}) {
        eng::Scenes::Register("FuseTestScene", [cfg] { BuildFuseScene(cfg); });
        h.StartScene("FuseTestScene");
        h.Step();  // first frames: the path is built, the fuse waits for its first reset
        // Plain pointers into the current scene, found by name; they can only be set once the
        // scene has been built.
        spark = eng::Find("Spark")->GetComponent<Spark>();
        label = eng::Find("CountDown")->GetComponent<eng::TextLabel>();
    }
    std::string Shown() const { return label->shownText(); }
    eng::Vec3 SparkAt() const { return spark->transform().position(); }

    harness::Harness h;
    Spark* spark = nullptr;
    eng::TextLabel* label = nullptr;
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tol = 0.05f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Until the first reset the label stays empty and the spark stays at the start of the path,
// however much time passes.
TEST_F(FuseTest, StoppedAtSceneStartUntilReset) {
    Start();
    EXPECT_FALSE(spark->running);
    EXPECT_FLOAT_EQ(spark->BombTime, 90);
    EXPECT_EQ(Shown(), "");
    h.StepSeconds(2);
    EXPECT_EQ(Shown(), "");
    EXPECT_FLOAT_EQ(spark->dist, 0);
}

// The line only supplies the geometry the spark follows, so it has points and a width but isn't
// drawn and has no texture.
TEST_F(FuseTest, PathIsAnUndrawnLineUnderTheMainCamera) {
    Start();
    eng::Line* line = SparkPath::line.get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->gameObject().name, "Spline");
    EXPECT_EQ(line->points, kMarkers);
    EXPECT_FLOAT_EQ(line->width, 1);
    EXPECT_EQ(line->type, eng::LineType::Continuous);
    EXPECT_FALSE(line->drawn());
    EXPECT_TRUE(line->material == nullptr || line->material->mainTexture == nullptr);
    ASSERT_NE(line->transform().parent(), nullptr);
    EXPECT_EQ(&line->transform().parent()->gameObject(), eng::Find("Main Camera"));
}

// The label after a run of fuse time, with the readings the countdown must show.
struct LabelCase {
    double seconds;
    const char* shown;
};

TEST_F(FuseTest, LabelShowsTwoIntegerDigitsAndTwoDecimals) {
    // The label shows 90 minus the elapsed seconds: 90 - 84.5 = 5.5 is padded to "05.50".
    const LabelCase kCases[] = {{45, "45.00"}, {84.5, "05.50"}, {90, "00.00"}};
    for (const LabelCase& c : kCases) {
        SCOPED_TRACE(c.shown);
        // A harness of its own for each case, so that every run starts from a full fuse.
        harness::Harness run;
        eng::Scenes::Register("FuseLabelScene", [] { BuildFuseScene({}); });
        run.StartScene("FuseLabelScene");
        run.Step();
        auto* s = eng::Find("Spark")->GetComponent<Spark>();
        auto* l = eng::Find("CountDown")->GetComponent<eng::TextLabel>();
        s->ResetBombTime();
        run.StepSeconds(c.seconds);
        EXPECT_EQ(l->shownText(), c.shown);
    }
}

TEST_F(FuseTest, FullFuseReadsNinetyWhileTimeStandsStill) {
    Start();
    // With time standing still, the step carries out the reset but burns nothing. A normal frame
    // would already read 89.98.
    eng::Time::SetTimeScale(0);
    spark->ResetBombTime();
    h.Step();
    EXPECT_EQ(Shown(), "90.00");
    EXPECT_FLOAT_EQ(spark->GetBombTime(), 90);
    ExpectNear(SparkAt(), kMarkers.front());
}

// 45 of 90 seconds is half of 900 units, so 450 along the path. The spark covers 10 units a
// second, so the tolerance of 0.5 allows about three frames.
TEST_F(FuseTest, HalfwayInTimeIsHalfwayAlongThePath) {
    Start();
    spark->ResetBombTime();
    h.StepSeconds(45);
    EXPECT_EQ(Shown(), "45.00");
    EXPECT_NEAR(spark->GetBombTime(), 45, 0.01);
    ExpectNear(SparkAt(), kHalfway, 0.5f);
}

TEST_F(FuseTest, SparkIsRaisedByTheCameraHeight) {
    Start();
    // Changed after the scene has started, so the height must be read while the fuse runs: 300 +
    // 640 = 940.
    eng::Find("Main Camera")->transform().localPosition.y = 640;
    spark->ResetBombTime();
    h.StepSeconds(45);
    ExpectNear(SparkAt(), {kHalfway.x, kHalfway.y + 640, kHalfway.z}, 0.5f);
}

TEST_F(FuseTest, BurnsOutAtZeroWithoutEverShowingANegativeValue) {
    Start();
    spark->ResetBombTime();
    h.Step();  // count follows the reset on the spark's next step
    std::string previous;
    int frames = 1;
    // The limit only ends the loop if the fuse never burns out; the expected count is 90 * 60 =
    // 5400 frames, including the one stepped before the loop.
    while (spark->GetBombTime() > 0 && frames < 6000) {
        previous = Shown();
        h.Step();
        ++frames;
        ASSERT_EQ(Shown().find('-'), std::string::npos) << Shown();
    }
    EXPECT_NEAR(frames, 90 * 60, 1);
    EXPECT_EQ(Shown(), "00.00");  // the very frame it burns out
    // One frame (1/60 s) earlier; float steps put it just either side of 0.015.
    EXPECT_TRUE(previous == "00.02" || previous == "00.01") << previous;
    // dist is the burnt share of the path, from 0 at the first marker to 1 at the last.
    EXPECT_FLOAT_EQ(spark->dist, 1);
    ExpectNear(SparkAt(), kMarkers.back());

    // Burnt out, it keeps running at zero until the next reset.
    h.StepSeconds(3);
    EXPECT_TRUE(spark->running);
    EXPECT_EQ(Shown(), "00.00");
    EXPECT_FLOAT_EQ(spark->GetBombTime(), 0);
}

// Stopping freezes the time, label and position at 80 seconds. The reset doesn't resume from there
// but starts from 90, so after one frame 90 - 1/60 reads "89.98" and the spark is about 0.17 units
// from the first marker.
TEST_F(FuseTest, StoppedFuseKeepsItsLabelAndPlaceAndResetStartsAFullOne) {
    Start();
    spark->ResetBombTime();
    h.StepSeconds(10);
    spark->StopBombTime();
    const std::string stoppedAt = Shown();
    const eng::Vec3 where = SparkAt();
    const float left = spark->GetBombTime();
    EXPECT_EQ(stoppedAt, "80.00");

    h.StepSeconds(5);
    EXPECT_EQ(Shown(), stoppedAt);
    EXPECT_EQ(SparkAt(), where);
    EXPECT_FLOAT_EQ(spark->GetBombTime(), left);

    spark->ResetBombTime();
    h.Step();
    EXPECT_EQ(Shown(), "89.98");
    EXPECT_GT(spark->GetBombTime(), 89.9f);
    ExpectNear(SparkAt(), kMarkers.front(), 0.2f);
}

// With no line to follow, the time and the label must still advance: 90 - 30 = 60.
TEST_F(FuseTest, WithoutAPathTheCountdownStillRuns) {
    Start({.withPath = false});
    EXPECT_EQ(SparkPath::line.get(), nullptr);
    spark->ResetBombTime();
    h.StepSeconds(30);
    EXPECT_EQ(Shown(), "60.00");
}

// The path simply ends at the last marker found. The burn time stays at 90 seconds, so the spark
// covers the shorter path in the same time and ends on the fourth marker.
TEST_F(FuseTest, MissingMarkerIsLoggedAndThePathUsesTheRest) {
    Start({.markers = 4});
    ASSERT_NE(SparkPath::line.get(), nullptr);
    EXPECT_EQ(SparkPath::line->points.size(), 4u);
    EXPECT_TRUE(h.HasMessage("SparkPath: no marker Path04"));
    EXPECT_TRUE(h.HasMessage("SparkPath: no marker Path05"));
    spark->ResetBombTime();
    h.StepSeconds(90);
    ExpectNear(SparkAt(), kMarkers[3]);
}

// The last ten seconds: red, pulsing at each whole second, a tick as each goes; the
// fuse burning out has its own sound, once. A stop during the warning (OK pressed) and
// the next turn's reset put the countdown back as it was.
TEST_F(FuseTest, TheLastTenSecondsWarnAndTheBurnOutSounds) {
    Start();
    spark->ResetBombTime();
    h.StepSeconds(79.9);
    EXPECT_FALSE(spark->warning());
    EXPECT_EQ(Played("tick"), 0);
    const eng::Color white{1, 1, 1, 1};
    EXPECT_EQ(label->color, white);

    h.StepSeconds(0.2);  // 10 s left went by
    EXPECT_TRUE(spark->warning());
    EXPECT_EQ(Played("tick"), 1);
    EXPECT_EQ(label->color, spark->WarnColour);
    const float atTick = label->gameObject().transform().localScale.x;
    EXPECT_GT(atTick, 1.1f) << "pulses at the second";
    h.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(label->gameObject().transform().localScale.x, 1) << "and settles";

    h.StepSeconds(9.2);  // just before the end: one tick a second, 10 down to 1
    EXPECT_EQ(Played("tick"), 10);
    EXPECT_EQ(Played("fuseout"), 0);
    h.StepSeconds(0.2);
    EXPECT_EQ(Shown(), "00.00");
    EXPECT_EQ(Played("fuseout"), 1);
    h.StepSeconds(1);
    EXPECT_EQ(Played("fuseout"), 1) << "once";
    EXPECT_EQ(Played("tick"), 10);

    spark->ResetBombTime();
    EXPECT_FALSE(spark->warning());
    EXPECT_EQ(label->color, white);
    EXPECT_FLOAT_EQ(label->gameObject().transform().localScale.x, 1);
    h.StepSeconds(84.5);  // 5.5 s left: ticks at 10 to 6
    ASSERT_TRUE(spark->warning());
    spark->StopBombTime();
    EXPECT_EQ(label->color, white);
    h.StepSeconds(2);
    EXPECT_EQ(Played("tick"), 15) << "none once stopped";
}

}  // namespace
