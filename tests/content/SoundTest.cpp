// The generated sounds come mastered: at full volume every effect is as loud as the next
// over its loudest 50 ms without a peak above -1 dBFS, and the music, made as it plays,
// sits at -18 dBFS RMS (the pause's bed 12 dB under it), stays clear of full scale, and
// only the game's own repeats after more than three minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "content/highscores/HighScoresArt.h"
#include "content/kit/Music.h"
#include "content/kit/Sounds.h"

namespace {

constexpr std::size_t kRate = eng::AudioClip::kSampleRate;

double Db(double amplitude) {
    return 20 * std::log10(std::max(amplitude, 1e-9));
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

// RMS over the loudest 50 ms.
double Loudness(const std::vector<float>& s) {
    const std::size_t w = kRate / 20;
    double window = 0, loudest = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        window += static_cast<double>(s[i]) * s[i];
        if (i >= w) window -= static_cast<double>(s[i - w]) * s[i - w];
        loudest = std::max(loudest, window);
    }
    return std::sqrt(loudest / static_cast<double>(w));
}

// What a stream plays from `from` on, made a frame (735 samples) at a time as the game
// makes it.
std::vector<float> Stream(const eng::AudioStream& stream, std::uint64_t from, std::size_t n) {
    std::vector<float> out(n, 0.0f);
    for (std::size_t i = 0; i < n; i += 735)
        stream.AddTo(out.data() + i, std::min<std::size_t>(735, n - i), from + i, 1.0f);
    return out;
}

TEST(Sounds, EveryEffectIsAsLoudAsTheNextAndNonePeaksAboveMinusOneDbfs) {
    std::vector<std::pair<std::string, eng::AudioClipRef>> effects;
    for (const char* name :
         {"click", "pickup", "putdown", "shuffle", "locked", "win1", "win2", "win3", "lose", "bang",
          "scoreon", "txfer", "scoredone", "pause", "wobble", "tick", "fuseout"})
        effects.emplace_back(name, content::Sound(name));
    for (const char* name : {"keyclick", "keyboardon", "keyboardoff", "pressedmenu"})
        effects.emplace_back(std::string("high scores ") + name, content::HighScoresSound(name));
    for (const auto& [name, clip] : effects) {
        const std::vector<float> s = Wave(clip);
        ASSERT_FALSE(s.empty()) << name;
        const double peak = Db(Peak(s)), loud = Db(Loudness(s));
        std::printf("%-26s loudest 50 ms %6.1f dBFS RMS, peak %5.1f dBFS\n", name.c_str(), loud,
                    peak);
        EXPECT_LE(peak, -0.95) << name;
        // Held to -9 dBFS unless its peak reached -1 first; no effect more than 3 dB under.
        EXPECT_LE(loud, -8.95) << name;
        EXPECT_GE(loud, -12.0) << name;
        EXPECT_TRUE(loud > -9.05 || peak > -1.05) << name << ": neither target reached";
    }
}

TEST(Sounds, MusicIsMadeAsItPlaysAtItsLevelAndWithoutAClickWhereItComesRound) {
    struct Case {
        const char* name;
        double rmsDb;
        double minimumRoundSeconds;
    };
    for (const Case& c : {Case{"music", -18, 20}, Case{"game-music", -18, 180},
                          Case{"highscore-music", -18, 20}, Case{"pause-bed", -30, 20}}) {
        const eng::AudioClipRef clip = content::Sound(c.name);
        ASSERT_TRUE(clip->stream) << c.name;
        EXPECT_TRUE(clip->music) << c.name;
        EXPECT_TRUE(clip->samples.empty()) << c.name << ": no samples held";
        EXPECT_LT(clip->stream->HeldBytes(), 64u * 1024) << c.name;
        const std::uint64_t round = content::MusicRepeatSamples(c.name);
        EXPECT_GE(static_cast<double>(round) / kRate, c.minimumRoundSeconds) << c.name;

        const std::vector<float> s = Stream(*clip->stream, 0, static_cast<std::size_t>(round));
        const double rms = Db(Rms(s)), peak = Db(Peak(s));
        std::printf("%-16s round %6.1f s, RMS %6.1f dBFS, peak %5.1f dBFS\n", c.name,
                    static_cast<double>(round) / kRate, rms, peak);
        EXPECT_NEAR(rms, c.rmsDb, 1.0) << c.name;
        EXPECT_LT(peak, -2.0) << c.name << ": the music stays clear of the limiter";

        // Where a round ends and the next begins (its last notes still ringing into it) the
        // wave steps no further than anywhere in the round, and the second round is the
        // first again.
        const std::vector<float> seam = Stream(*clip->stream, round - kRate, 2 * kRate);
        float largestStep = 0, seamStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        for (std::size_t i = 1; i < seam.size(); ++i)
            seamStep = std::max(seamStep, std::abs(seam[i] - seam[i - 1]));
        EXPECT_LE(seamStep, largestStep) << c.name;
        const std::vector<float> again = Stream(*clip->stream, round + 3 * kRate, kRate);
        const std::vector<float> first(s.begin() + 3 * kRate, s.begin() + 4 * kRate);
        for (std::size_t i = 0; i < again.size(); i += 97)
            ASSERT_NEAR(again[i], first[i], 1e-6) << c.name << " sample " << i;
    }
    EXPECT_NE(content::Sound("music"), content::Sound("game-music"));
}

TEST(Sounds, AStreamGivesTheSameSoundHoweverItIsCutIntoSpans) {
    const auto stream = content::MusicStream("game-music");
    ASSERT_TRUE(stream);
    const std::uint64_t from = 37 * kRate + 11;
    std::vector<float> whole(9000, 0.0f), pieces(9000, 0.0f);
    stream->AddTo(whole.data(), whole.size(), from, 0.5f);
    for (std::size_t i = 0, step = 1; i < pieces.size(); i += step, step = step * 3 % 1031 + 1)
        stream->AddTo(pieces.data() + i, std::min(step, pieces.size() - i), from + i, 0.5f);
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(whole[i], pieces[i], 1e-5) << i;
    EXPECT_FALSE(content::MusicStream("click"));
    EXPECT_EQ(content::MusicRepeatSamples("click"), 0u);
}

TEST(Sounds, AnUnknownNameIsAShortSilence) {
    const std::vector<float> s = Wave(content::Sound("no-such-sound"));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(Peak(s), 0.0);
}

}  // namespace
