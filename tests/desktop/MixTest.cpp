// The engine's sound mix, which the desktop backend sends to the audio device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

eng::AudioClipRef Clip(std::vector<float> samples) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "test";
    c->SetSamples(samples);
    return c;
}

// Clips hold 16-bit samples: what comes out is what went in to within one step.
void ExpectWave(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1 / eng::AudioClip::kFullScale) << "sample " << i;
}

class Mix : public ::testing::Test {
  protected:
    void SetUp() override { eng::AudioOut::ClearHistory(); }
    void TearDown() override { eng::AudioOut::ClearHistory(); }

    eng::AudioSource* Source(float volume, bool loop) {
        eng::GameObject* o = engine.Create("Speaker", nullptr);
        auto* s = o->AddComponent<eng::AudioSource>();
        s->volume = volume;
        s->loop = loop;
        return s;
    }
    std::vector<float> Next(std::size_t n) {
        std::vector<float> out(n, 9.0f);
        eng::AudioOut::Mix(out.data(), n);
        eng::AudioOut::Advance(n);
        return out;
    }

    eng::headless::HeadlessBackend backend;
    eng::Engine engine{backend};
};

TEST_F(Mix, VoicesAddUpAtTheirVolumesTimesTheMasterVolume) {
    struct Case {
        float master, a, b, expected;
    };
    for (const Case c :
         {Case{1, 1, 1, 0.3f}, Case{1, 0.5f, 1, 0.2f}, Case{0.5f, 1, 1, 0.15f}, Case{0, 1, 1, 0}}) {
        eng::AudioOut::ClearHistory();
        engine.SetMasterVolume(c.master);
        auto* a = Source(c.a, false);
        a->clip = Clip({0.2f, 0.2f});
        a->Play();
        auto* b = Source(c.b, false);
        b->PlayOneShot(Clip({0.1f, 0.1f}));
        const std::vector<float> out = Next(2);
        EXPECT_NEAR(out[0], c.expected, 2 / eng::AudioClip::kFullScale)
            << "master " << c.master << " a " << c.a;
        EXPECT_NEAR(out[1], c.expected, 2 / eng::AudioClip::kFullScale)
            << "master " << c.master << " a " << c.a;
    }
}

TEST_F(Mix, OneShotFallsSilentAtItsEndAndIsGoneAfterAdvance) {
    auto* s = Source(1, false);
    s->clip = Clip({0.5f, 0.5f, 0.5f});
    s->Play();
    ExpectWave(Next(5), {0.5f, 0.5f, 0.5f, 0, 0});
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Next(2), (std::vector<float>{0, 0}));
}

TEST_F(Mix, LoopWrapsRoundAcrossCalls) {
    auto* s = Source(1, true);
    s->clip = Clip({0.1f, 0.2f, 0.3f});
    s->Play();
    ExpectWave(Next(4), {0.1f, 0.2f, 0.3f, 0.1f});
    ExpectWave(Next(4), {0.2f, 0.3f, 0.1f, 0.2f});
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Mix, LoudSumIsBentBelowFullScaleAndADestroyedSourceFallsSilent) {
    auto* a = Source(1, true);
    a->clip = Clip({0.8f, -0.8f, 0.5f, 0.45f, 0.4f});
    a->Play();
    const eng::AudioClipRef shot = Clip({0.8f, -0.8f, 0.4f, 0.45f, 0.5f});
    a->PlayOneShot(shot);
    const std::vector<float> out = Next(5);
    // Sums of 1.6, -1.6 and 0.9: above the knee, held inside full scale, the louder bent
    // further; 0.9 and 0.9 are just over it.
    EXPECT_GT(out[0], 0.99f);
    EXPECT_LT(out[0], 1.0f);
    EXPECT_EQ(out[1], -out[0]);
    EXPECT_GT(out[2], 0.891f);
    // What the two 16-bit clips hold there sums to 0.9 to within a step or two.
    EXPECT_LT(out[2], a->clip->at(2) + shot->at(2));
    EXPECT_LT(out[3], a->clip->at(3) + shot->at(3));
    EXPECT_NEAR(out[3], out[2], 2 / eng::AudioClip::kFullScale);
    engine.Destroy(&a->gameObject(), 0);
    engine.Iterate(1.0 / 60);
    EXPECT_EQ(Next(2), (std::vector<float>{0, 0}));
}

TEST_F(Mix, NoVoicesIsSilence) {
    EXPECT_EQ(Next(3), (std::vector<float>{0, 0, 0}));
}

}  // namespace
