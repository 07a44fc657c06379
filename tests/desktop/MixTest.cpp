// The engine's sound mix, which the desktop backend sends to the audio device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// The audio output is reached through static functions and so is shared by the tests of this
// process. Clearing it before and after each one keeps voices from leaking into the next.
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
        // The buffer starts at 9, a value no test expects, so a sample that the mix leaves
        // unwritten shows up even where silence is due.
        std::vector<float> out(n, 9.0f);
        // Mixing reads the voices where they stand and advancing then moves them on by the same
        // count, so successive calls hear consecutive stretches of sound.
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

// A stream that plays its position, so a test can see which samples it was asked for.
class Ramp final : public eng::AudioStream {
  public:
    void AddTo(float* out, std::size_t n, std::uint64_t position, float gain) const override {
        for (std::size_t i = 0; i < n; ++i)
            out[i] += gain * static_cast<float>(position + i) / 1000.0f;
    }
    std::size_t HeldBytes() const override { return 0; }
};

eng::AudioClipRef Streamed(bool music) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "stream";
    c->stream = std::make_shared<Ramp>();
    c->music = music;
    return c;
}

TEST_F(Mix, AStreamPlaysOnFromWhereItWasAndNeverEnds) {
    auto* s = Source(0.5f, false);
    s->clip = Streamed(false);
    s->Play();
    ExpectWave(Next(3), {0, 0.0005f, 0.001f});
    ExpectWave(Next(2), {0.0015f, 0.002f});
    eng::AudioOut::Advance(std::size_t{44100} * 600);  // ten minutes
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Mix, MusicDucksUnderTheEffectsAndComesBackAfter) {
    constexpr std::size_t kRate = eng::AudioClip::kSampleRate;
    auto* music = Source(1, true);
    music->clip = [] {
        auto c = std::make_shared<eng::AudioClip>(*Clip(std::vector<float>(kRate, 0.25f)));
        c->music = true;
        return c;
    }();
    music->Play();
    EXPECT_NEAR(Next(100).back(), 0.25f, 1e-4) << "music alone is never ducked";

    // 50 ms of an effect at -20 dBFS: within 25 ms the music is down by kDuckDb, and it
    // stays down while the effect sounds.
    auto* effect = Source(1, false);
    effect->PlayOneShot(Clip(std::vector<float>(kRate / 20, 0.1f)));
    const std::vector<float> during = Next(kRate / 20);
    const float ducked = 0.25f * std::pow(10.0f, -eng::AudioOut::kDuckDb / 20);
    EXPECT_NEAR(during[kRate / 40] - 0.1f, ducked, 0.005f);
    EXPECT_NEAR(during.back() - 0.1f, ducked, 0.001f);
    // Within two seconds of it the music is back.
    const std::vector<float> after = Next(2 * kRate);
    EXPECT_LT(after[kRate / 20], 0.2f) << "it comes back gently";
    EXPECT_NEAR(after.back(), 0.25f, 0.002f);

    // An effect too quiet to hear (below the threshold) ducks nothing; one at volume 0 neither.
    effect->PlayOneShot(Clip(std::vector<float>(kRate / 20, eng::AudioOut::kDuckThreshold / 2)));
    EXPECT_NEAR(Next(kRate / 20).back(), 0.25f, 0.001f);
    effect->volume = 0;
    effect->PlayOneShot(Clip(std::vector<float>(kRate / 20, 0.5f)));
    EXPECT_NEAR(Next(kRate / 20).back(), 0.25f, 0.001f);
}

TEST_F(Mix, ASourceThatIgnoresTheMasterVolumeIsHeardWhenTheRestIsHushed) {
    engine.SetMasterVolume(0);
    auto* hushed = Source(1, false);
    hushed->clip = Clip({0.2f, 0.2f});
    hushed->Play();
    auto* bed = Source(0.5f, false);
    bed->ignoreMasterVolume = true;
    bed->clip = Clip({0.2f, 0.2f});
    bed->Play();
    ExpectWave(Next(2), {0.1f, 0.1f});
}

TEST_F(Mix, NoVoicesIsSilence) {
    EXPECT_EQ(Next(3), (std::vector<float>{0, 0, 0}));
}

}  // namespace
