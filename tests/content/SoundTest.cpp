// The generated sounds come mastered: at full volume every effect peaks at -3 dBFS and
// both music loops sit at -18 dBFS RMS, loop without a click at the seam, and stay clear
// of full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/kit/Sounds.h"

namespace {

double Db(double amplitude) {
    return 20 * std::log10(amplitude);
}

// The clip's samples as -1..1.
std::vector<float> Wave(const eng::AudioClipRef& clip) {
    std::vector<float> s(clip->samples.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = clip->at(i);
    return s;
}

double Peak(const std::vector<float>& s) {
    float peak = 0;
    for (const float v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

double Rms(const std::vector<float>& s) {
    double energy = 0;
    for (const float v : s) energy += static_cast<double>(v) * v;
    return std::sqrt(energy / static_cast<double>(s.size()));
}

TEST(Sounds, EveryEffectPeaksAtMinusThreeDbfs) {
    for (const char* name :
         {"click", "pickup", "putdown", "shuffle", "locked", "win1", "win2", "win3", "lose", "bang",
          "scoreon", "txfer", "scoredone", "pause", "wobble"}) {
        const auto clip = content::Sound(name);
        ASSERT_FALSE(clip->samples.empty()) << name;
        EXPECT_NEAR(Db(Peak(Wave(clip))), -3.0, 0.05) << name;
    }
}

TEST(Sounds, BothMusicLoopsSitAtMinusEighteenDbfsRmsAndLoopSmoothly) {
    for (const char* name : {"music", "game-music"}) {
        const std::vector<float> s = Wave(content::Sound(name));
        ASSERT_GT(s.size(), 44100u * 4) << name;
        EXPECT_NEAR(Db(Rms(s)), -18.0, 0.05) << name;
        EXPECT_LT(Db(Peak(s)), -3.0) << name << ": the loop leaves the effects their headroom";
        // Across the seam the wave moves no more than it does anywhere else.
        float largestStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << name;
    }
    EXPECT_NE(content::Sound("music"), content::Sound("game-music"));
}

TEST(Sounds, AnUnknownNameIsAShortSilence) {
    const std::vector<float> s = Wave(content::Sound("no-such-sound"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(Peak(s), 0.0);
}

}  // namespace
