/*
 * Tests the bonus arithmetic and the floating label that announces it. The first group calls Bonus
 * directly, without a scene. The second builds a scene holding one label and steps it frame by
 * frame, comparing position, colour and sound with values worked out from the frame number at 60
 * frames a second. Its timing rests on the label starting 68 units below the height where fading
 * begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "board/Bonus.h"
#include "board/BonusValue.h"
#include "glue/Format.h"
#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

using BT = Bonus::BonusType;

struct AddCase {
    BT type;
    int oldvalue;
    int extra;
    const char* label;
};

TEST(Bonus, AddBonusPaysMultiplesOrAFixedAmount) {
    // The extra leaves out the word's own value: X3 over 170 pays 170 * 2 = 340. Over 0 a multiple
    // pays nothing, while a fixed amount is still paid in full.
    const AddCase kCases[] = {
        {BT::X2, 170, 170, "MultiplierX2"},        {BT::X3, 170, 340, "MultiplierX3"},
        {BT::X4, 170, 510, "MultiplierX4"},        {BT::P1K, 170, 1000, "Multiplier1000"},
        {BT::P10K, 170, 10000, "Multiplier10000"}, {BT::X3, 0, 0, "MultiplierX3"},
        {BT::P1K, 0, 1000, "Multiplier1000"},
    };
    for (const AddCase& c : kCases) {
        SCOPED_TRACE(Format("{0} over {1}", c.type, c.oldvalue));
        Bonus square;
        square.BonusGiven = c.type;
        EXPECT_EQ(square.AddBonus(c.oldvalue), c.extra);
        EXPECT_EQ(square.GetHitResource(), c.label);
    }
}

TEST(Bonus, TableRowsAndNames) {
    ASSERT_EQ(Bonus::Bonuses.size(), 5u);
    // The kind serves as the index into the table, so the order of the rows has to match the order
    // of the enum.
    EXPECT_EQ(Bonus::Bonuses[static_cast<std::size_t>(BT::X4)].Value, 4);
    EXPECT_EQ(Bonus::Bonuses[static_cast<std::size_t>(BT::X4)].Adjust,
              Bonus::AjustType::MULTIPLYWORD);
    EXPECT_EQ(Bonus::Bonuses[static_cast<std::size_t>(BT::P10K)].Value, 10000);
    EXPECT_EQ(Bonus::Bonuses[static_cast<std::size_t>(BT::P10K)].Adjust, Bonus::AjustType::ADD);
    EXPECT_EQ(Format("{0} {1} {2}", BT::P10K, Bonus::AjustType::MULTIPLYWORD, BT::X2),
              "P10K MULTIPLYWORD X2");
}

TEST(Bonus, UnknownKindPaysNothing) {
    harness::Harness h;  // catches the log line
    Bonus square;
    // A value past the five table rows must be caught before it is used as an index.
    square.BonusGiven = static_cast<BT>(7);
    EXPECT_EQ(square.AddBonus(170), 0);
    EXPECT_EQ(square.GetHitResource(), "");
    EXPECT_TRUE(h.HasMessage("Bonus: unknown bonus kind 7"));
}

constexpr eng::Vec3 kStart{300, 700, -5};
constexpr eng::Color kTint{1, 0.8f, 0.2f, 1};

class BonusValueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Scenes::Register("BonusValueScene", [] {
            eng::GameObject* o = eng::CreateGameObject("Multiplier1000");
            o->transform().localPosition = kStart;
            o->AddComponent<eng::Sprite>()->color = kTint;
            o->AddComponent<eng::AudioSource>();
            auto* v = o->AddComponent<BonusValue>();
            auto clip = std::make_shared<eng::AudioClip>();
            clip->name = "BonusChime";
            v->SFX = clip;
            v->ValueSprite = o;
        });
        // Set before the scene starts, so the label already finds this volume when it plays its
        // sound.
        Gen::SFX_Volume = 0.7f;
        h.StartScene("BonusValueScene");
        obj = eng::Find("Multiplier1000");
        label = obj;
        sprite = obj->GetComponent<eng::Sprite>();
    }

    harness::Harness h;
    eng::GameObject* obj = nullptr;
    // This reference turns false once the object is destroyed. The raw pointers beside it do not,
    // so they must not be used after the label has removed itself.
    eng::Ref<eng::GameObject> label;
    eng::Sprite* sprite = nullptr;
};

TEST_F(BonusValueTest, PlaysItsSoundOnceAtTheEffectsVolume) {
    // Half a second of frames, enough to expose a sound that restarts on each update.
    h.Step(30);
    ASSERT_EQ(eng::AudioOut::history().size(), 1u);
    EXPECT_EQ(eng::AudioOut::history()[0].clip, "BonusChime");
    EXPECT_FLOAT_EQ(eng::AudioOut::history()[0].volume, 0.7f);
    EXPECT_EQ(obj->GetComponent<BonusValue>()->color, kTint);
}

TEST_F(BonusValueTest, RisesFiftyUnitsASecondSwayingTenEitherSide) {
    float minDx = 0, maxDx = 0;
    // Below the top of the reference space (768) the label keeps its full colour.
    for (int frame = 1; frame <= 80; ++frame) {
        h.Step();
        const float t = static_cast<float>(frame) / 60;
        const eng::Vec3 p = obj->transform().position();
        ASSERT_NEAR(p.y, kStart.y + 50 * t, 0.01f) << frame;
        ASSERT_NEAR(p.x, kStart.x + std::sin(10 * t) * 10, 0.01f) << frame;
        EXPECT_FLOAT_EQ(p.z, kStart.z);
        minDx = std::min(minDx, p.x - kStart.x);
        maxDx = std::max(maxDx, p.x - kStart.x);
        ASSERT_EQ(sprite->color, kTint) << frame;
    }
    EXPECT_GT(maxDx, 9.9f);
    EXPECT_LT(minDx, -9.9f);
}

TEST_F(BonusValueTest, StandsStillWhileTimeIsFrozen) {
    h.Step(10);
    const eng::Vec3 at = obj->transform().position();
    eng::Time::SetTimeScale(0);
    h.Step(120);
    EXPECT_EQ(obj->transform().position(), at);
}

TEST_F(BonusValueTest, FadesOverASecondAboveTheTopAndRemovesItself) {
    // 68 units to climb: above 768 from t = 1.36 s (frame 82).
    h.Step(81);
    // After 81 frames the label has climbed 67.5 of its 68 units, so this is the last frame in
    // full colour.
    EXPECT_LE(obj->transform().position().y, Gen::NVR);
    EXPECT_EQ(sprite->color, kTint);
    h.Step();
    EXPECT_GT(obj->transform().position().y, Gen::NVR);
    // The first frame above the top already takes off one sixtieth, and only from the alpha; the
    // red checked below stays as it was.
    EXPECT_NEAR(sprite->color.a, 1 - 1.0f / 60, 1e-4f);
    EXPECT_EQ(sprite->color.r, kTint.r);

    h.Step(30);
    ASSERT_TRUE(label);
    // 31 fading frames have passed by now: 1 - 31/60 is the same as 0.5 - 1/60.
    EXPECT_NEAR(sprite->color.a, 0.5f - 1.0f / 60, 1e-3f);

    // About 29 more frames are due; the 60 is only a limit in case the label never goes.
    const bool gone = h.StepUntil([&] { return !label; }, 60);
    EXPECT_TRUE(gone);
    // Sixty frames of fading in all, give or take a frame of float rounding.
    EXPECT_NEAR(h.engine().frameCount(), 82 + 59, 1);
}

}  // namespace
