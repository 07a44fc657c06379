// What the game sends to the audio device, caught by SDL's file-writing driver over
// scripted play at the volumes the options screen would have stored, and measured: the
// turn's effects against the music in the same stretches, the clicks against the other
// effects, how long the game's music runs before it repeats, the high-score screen's
// music and the pause's bed. The figures are printed as the tests run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRate = 44100;
constexpr std::size_t kFrame = kRate / 60;  // a fixed-step frame's samples
constexpr int kDefaultMusic = 50, kDefaultEffects = 30;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double Db(double amplitude) {
    return 20 * std::log10(std::max(amplitude, 1e-9));
}

double Energy(const std::vector<float>& s, std::size_t from, std::size_t n) {
    double e = 0;
    for (std::size_t i = from; i < std::min(s.size(), from + n); ++i)
        e += static_cast<double>(s[i]) * s[i];
    return e;
}

double RmsDb(const std::vector<float>& s, std::size_t from = 0, std::size_t n = SIZE_MAX) {
    n = std::min(n, s.size() - std::min(from, s.size()));
    return Db(std::sqrt(Energy(s, from, n) / static_cast<double>(std::max<std::size_t>(n, 1))));
}

double PeakDb(const std::vector<float>& s, std::size_t from = 0, std::size_t n = SIZE_MAX) {
    float peak = 0;
    for (std::size_t i = from; i < std::min(s.size(), from + std::min(n, s.size())); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return Db(peak);
}

struct Play {
    std::string clip;
    std::size_t at;  // sample of the recording
};

// One run of the game through SDL's disk driver. The driver waits for the game (the run
// goes as fast as the frames do), so the file holds every sample the game sent, from its
// first on; the game's log says where each sound started.
struct Recording {
    std::vector<float> samples;
    std::vector<Play> plays;

    std::vector<Play> Effects() const {
        std::vector<Play> out;
        for (const Play& p : plays)
            if (p.clip.find("music") == std::string::npos && p.clip != "pause-bed")
                out.push_back(p);
        return out;
    }
    std::size_t StartOf(const std::string& clip) const {
        for (const Play& p : plays)
            if (p.clip == clip) return p.at;
        ADD_FAILURE() << clip << " never played";
        return 0;
    }
};

// A folder of assets whose word list holds only CAT, ADVENTURE and ZZ: the game opens with
// ADVENTURE and deals CAT, so a script knows where a word can be made.
std::string CatAssets() {
    const fs::path dir = fs::path(GLYPHERY_SOUND_DIR) / "cat-assets";
    if (!fs::exists(dir / "dictionary.txt")) {
        fs::create_directories(dir);
        fs::copy_file(GLYPHERY_CAT_WORDS, dir / "dictionary.txt",
                      fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::create_directory_symlink(fs::path(GLYPHERY_ASSETS) / "fonts", dir / "fonts", ec);
    }
    return dir.string();
}

Recording Record(const std::string& name, int music, int effects, const std::string& args,
                 const std::string& env = "") {
    // A folder for each test's runs: the tests run side by side.
    const fs::path dir = fs::path(GLYPHERY_SOUND_DIR) /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json")
        << "{\"VolumeSet\":1,\"MUSVolume\":" << music << ",\"SFXVolume\":" << effects << "}";
    const fs::path raw = dir / "audio.raw", log = dir / "log.txt";
    const std::string cmd =
        "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 "
        "SDL_DISKAUDIOFILE=" +
        Quote(raw.string()) + " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + env + " " +
        Quote(GLYPHERY_EXE) + " --data-dir " + Quote((dir / "data").string()) + " " + args + " > " +
        Quote(log.string()) + " 2>&1";
    Recording r;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) r.samples.push_back(v);
    std::ifstream lines(log);
    const std::regex played(R"re(recorded sound "([^"]+)" from sample ([0-9]+))re");
    const std::regex begins(R"re(recorded sound begins at sample ([0-9]+))re");
    std::size_t firstHeard = SIZE_MAX;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, played))
            r.plays.push_back({m[1], static_cast<std::size_t>(std::stoull(m[2]))});
        else if (std::regex_search(line, m, begins))
            firstHeard = static_cast<std::size_t>(std::stoull(m[1]));
    }
    // SDL writes some silence of its own before the game's first sample (while the device
    // opens, the more the busier the machine): the file is cut to start where the game's
    // sound does, so its samples count as the log's do.
    const auto first =
        std::find_if(r.samples.begin(), r.samples.end(), [](float x) { return x != 0; });
    if (first != r.samples.end()) {
        const auto at = static_cast<std::size_t>(first - r.samples.begin());
        EXPECT_GE(at, firstHeard) << "the game's first sound is where the log says, or later";
        if (at >= firstHeard)
            r.samples.erase(r.samples.begin(),
                            r.samples.begin() + static_cast<std::ptrdiff_t>(at - firstHeard));
    }
    return r;
}

// The turn played at the default volumes three times: as the player hears it, with the
// music alone, and with the effects alone. The effects' share of what the player hears is
// the effects alone; the rest of it is the music as it was ducked under them.
struct Turns {
    Recording mix, music, effects;
};

const Turns& TurnRecordings() {
    static const Turns turns = [] {
        const std::string args = "--seed 1 --start-scene GameScene --frames 1900 --touches " +
                                 Quote(GLYPHERY_TURNS_TOUCHES);
        const std::string env = "GLYPHERY_ASSET_DIR=" + Quote(CatAssets());
        Turns t{Record("turns-mix", kDefaultMusic, kDefaultEffects, args, env),
                Record("turns-music", kDefaultMusic, 0, args, env),
                Record("turns-effects", 0, kDefaultEffects, args, env)};
        // The three files start together (Record cuts SDL's own silence off) but each
        // runs on after the last frame for as long as its process takes to close, which
        // on a busy machine is many of the driver's buffers: only the part all three hold
        // is compared.
        const std::size_t n =
            std::min({t.mix.samples.size(), t.music.samples.size(), t.effects.samples.size()});
        for (Recording* r : {&t.mix, &t.music, &t.effects}) r->samples.resize(n);
        return t;
    }();
    return turns;
}

constexpr std::size_t kBlock = kRate / 100;  // 10 ms

// Effects sound in a 10 ms block where they reach -40 dBFS RMS there: below that (a
// chime's last ring) they are hardly heard over the music at all.
constexpr double kSoundingDb = -40;

TEST(DesktopSound, TheTurnsEffectsStandSixDbAboveTheMusicWhereTheyPlay) {
    const Turns& t = TurnRecordings();
    ASSERT_GT(t.mix.samples.size(), 1800 * kFrame);
    // The same run three times: until the first effect the mix is the music alone.
    const std::vector<Play> plays = t.effects.Effects();
    ASSERT_FALSE(plays.empty());
    for (std::size_t i = 0; i < plays.front().at; ++i)
        ASSERT_EQ(t.mix.samples[i], t.music.samples[i]) << "sample " << i;

    // Each 10 ms block belongs to the effect that started last at or before it.
    struct Sum {
        int blocks = 0;
        double effects = 0, ducked = 0, alone = 0;
    };
    std::map<std::string, Sum> byClip;
    Sum all;
    std::size_t next = 0;
    std::string current;
    for (std::size_t b = 0; b + kBlock <= t.mix.samples.size(); b += kBlock) {
        while (next < plays.size() && plays[next].at < b + kBlock) current = plays[next++].clip;
        const double e = Energy(t.effects.samples, b, kBlock);
        if (current.empty() || Db(std::sqrt(e / kBlock)) < kSoundingDb) continue;
        double ducked = 0;
        for (std::size_t i = b; i < b + kBlock; ++i) {
            const double m = static_cast<double>(t.mix.samples[i]) - t.effects.samples[i];
            ducked += m * m;
        }
        for (Sum* s : {&byClip[current], &all}) {
            s->blocks += 1;
            s->effects += e;
            s->ducked += ducked;
            s->alone += Energy(t.music.samples, b, kBlock);
        }
    }
    auto db = [](const Sum& s, double Sum::*part) {
        return Db(std::sqrt(s.*part / (s.blocks * static_cast<double>(kBlock))));
    };
    std::printf("At the default volumes (music %d, effects %d), where each effect sounds:\n",
                kDefaultMusic, kDefaultEffects);
    std::printf("  %-10s %6s %9s %9s %9s %8s\n", "effect", "blocks", "effects", "music", "undocked",
                "margin");
    for (const auto& [clip, s] : byClip)
        std::printf("  %-10s %6d %9.1f %9.1f %9.1f %8.1f\n", clip.c_str(), s.blocks,
                    db(s, &Sum::effects), db(s, &Sum::ducked), db(s, &Sum::alone),
                    db(s, &Sum::effects) - db(s, &Sum::ducked));
    std::printf("  %-10s %6d %9.1f %9.1f %9.1f %8.1f   (dBFS RMS; margin in dB)\n", "all",
                all.blocks, db(all, &Sum::effects), db(all, &Sum::ducked), db(all, &Sum::alone),
                db(all, &Sum::effects) - db(all, &Sum::ducked));

    // The turn's own: the score coming on, a word locking, the count, an orphan.
    for (const char* clip : {"scoreon", "win1", "txfer", "scoredone", "lose"}) {
        ASSERT_TRUE(byClip.count(clip)) << clip << " never sounded";
        const Sum& s = byClip[clip];
        EXPECT_GE(db(s, &Sum::effects) - db(s, &Sum::ducked), 6.0) << clip;
    }
    EXPECT_GE(db(all, &Sum::effects) - db(all, &Sum::ducked), 6.0);
    // The music is back at its level once the effects are over.
    const std::size_t quiet = plays.front().at - kRate / 2;
    EXPECT_NEAR(RmsDb(t.mix.samples, quiet, kRate / 4), RmsDb(t.music.samples, quiet, kRate / 4),
                0.01);
}

// RMS over the loudest 50 ms from `from` on, within `span` samples.
double LoudestDb(const std::vector<float>& s, std::size_t from, std::size_t span) {
    const std::size_t w = kRate / 20;
    double best = 0;
    for (std::size_t i = from; i + w <= std::min(s.size(), from + span); i += kRate / 1000)
        best = std::max(best, Energy(s, i, w));
    return Db(std::sqrt(best / w));
}

TEST(DesktopSound, TheKeyboardsAndTheMenusClicksAreAsLoudAsTheOtherEffects) {
    // Effects alone at their default volume: the name typed on the high-score keyboard,
    // then Menu pressed; Play pressed on the menu; the turn's effects.
    const fs::path typing = fs::path(GLYPHERY_SOUND_DIR) / "type-name.touches";
    fs::create_directories(typing.parent_path());
    // A key at a time, so each click is heard alone.
    std::ofstream(typing) << "90 0 began 672 240\n92 0 ended 672 240\n200 type G\n"
                             "220 type L\n240 type Y\n260 type P\n280 type H\n";
    const Recording keys = Record(
        "clicks-keyboard", 0, kDefaultEffects,
        "--seed 3 --start-scene ScoreTestScene --frames 300 --touches " + Quote(typing.string()));
    const Recording menu =
        Record("clicks-menu", 0, kDefaultEffects,
               "--seed 3 --frames 200 --touches " + Quote(GLYPHERY_PLAY_TOUCHES));
    const Recording& turns = TurnRecordings().effects;

    struct Level {
        int count = 0;
        double loudest = -200, peak = -200, sumLoudest = 0;
    };
    std::map<std::string, Level> levels;
    auto measure = [&](const Recording& r, const std::string& label,
                       const std::set<std::string>& clips) {
        const std::vector<Play> plays = r.Effects();
        for (std::size_t i = 0; i < plays.size(); ++i) {
            if (!clips.count(plays[i].clip)) continue;
            // Up to the next sound, or a tenth of a second.
            std::size_t span = kRate / 10;
            if (i + 1 < plays.size()) span = std::min(span, plays[i + 1].at - plays[i].at);
            if (span < kRate / 20) continue;  // run into the next: not the click alone
            Level& l = levels[label];
            const double loud = LoudestDb(r.samples, plays[i].at, span);
            l.count += 1;
            l.sumLoudest += loud;
            l.loudest = std::max(l.loudest, loud);
            l.peak = std::max(l.peak, PeakDb(r.samples, plays[i].at, span));
        }
    };
    measure(keys, "key click", {"keyclick"});
    measure(keys, "menu click (high scores)", {"pressedmenu"});
    measure(menu, "menu click", {"click"});
    measure(turns, "the turn's effects", {"scoreon", "win1", "win2", "win3", "lose", "scoredone"});
    std::printf("At the default effects volume (%d), each sound's loudest 50 ms:\n",
                kDefaultEffects);
    for (const auto& [label, l] : levels)
        std::printf("  %-26s %2d played, RMS %6.1f dBFS on average, peak %6.1f dBFS\n",
                    label.c_str(), l.count, l.sumLoudest / l.count, l.peak);
    ASSERT_TRUE(levels.count("key click"));
    ASSERT_TRUE(levels.count("menu click"));
    ASSERT_TRUE(levels.count("the turn's effects"));
    const Level& effects = levels["the turn's effects"];
    const double effectsAverage = effects.sumLoudest / effects.count;
    for (const char* click : {"key click", "menu click", "menu click (high scores)"}) {
        if (!levels.count(click)) continue;
        const Level& l = levels[click];
        EXPECT_NEAR(l.sumLoudest / l.count, effectsAverage, 3.0) << click;
    }
}

// Music in the recording from where it started, with the stretches of the mix the music
// was not alone in left out: the tests that use it record the music alone.
std::vector<float> From(const Recording& r, const std::string& clip) {
    const std::size_t at = r.StartOf(clip);
    return {r.samples.begin() + static_cast<std::ptrdiff_t>(std::min(at, r.samples.size())),
            r.samples.end()};
}

void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The wave's correlation with itself moved on by each lag (normalised over the stretch
// both share: 1 where it repeats exactly), from minLag to maxLag samples; the wave is
// averaged down by `down` first.
std::vector<double> Autocorrelation(const std::vector<float>& wave, std::size_t down,
                                    std::size_t minLag, std::size_t maxLag) {
    std::vector<double> x(wave.size() / down);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t k = 0; k < down; ++k) x[i] += wave[i * down + k];
    std::size_t n = 1;
    while (n < 2 * x.size()) n <<= 1;
    std::vector<std::complex<double>> f(n);
    for (std::size_t i = 0; i < x.size(); ++i) f[i] = x[i];
    Fft(f, false);
    for (auto& v : f) v = std::norm(v);
    Fft(f, true);
    std::vector<double> squares(x.size() + 1);  // running sums of x squared
    for (std::size_t i = 0; i < x.size(); ++i) squares[i + 1] = squares[i] + x[i] * x[i];
    std::vector<double> r;
    for (std::size_t lag = minLag / down; lag <= maxLag / down && lag < x.size(); ++lag) {
        const double head = squares[x.size() - lag], tail = squares[x.size()] - squares[lag];
        r.push_back(f[lag].real() / static_cast<double>(n) / std::sqrt(head * tail));
    }
    return r;
}

TEST(DesktopSound, TheGamesMusicPlaysOverThreeMinutesBeforeItRepeats) {
    // Music alone at full volume through a whole game and its end (the game-over screen
    // waits with its music on): 220 s.
    const Recording r = Record(
        "game-music", 100, 0,
        "--seed 3 --start-scene GameScene --frames 13200 --touches " + Quote(GLYPHERY_OK_TOUCHES));
    const std::vector<float> music = From(r, "game-music");
    ASSERT_GT(music.size(), kRate * 215);
    // Lags from a second (a beat or a bar later the music is alike, never the same) to
    // three minutes; at three minutes the two stretches still share 35 s.
    constexpr std::size_t kDown = 8;
    const std::vector<double> r8 = Autocorrelation(music, kDown, kRate, kRate * 180);
    const auto best = std::max_element(r8.begin(), r8.end());
    const double bestLag = static_cast<double>(kRate + (best - r8.begin()) * kDown) / kRate;
    const double at16 = r8[(kRate * 16 - kRate) / kDown];
    std::printf("game music at full volume: RMS %.1f dBFS, peak %.1f dBFS over %.0f s\n",
                RmsDb(music), PeakDb(music), static_cast<double>(music.size()) / kRate);
    std::printf(
        "its autocorrelation from 1 s to 180 s: at most %.3f (at a lag of %.2f s); "
        "%.3f at 16 s\n",
        *best, bestLag, at16);
    EXPECT_NEAR(RmsDb(music), -18.0, 1.5);
    EXPECT_LT(PeakDb(music), -2.0);
    // An exact repeat gives 1; music that only comes back to its key and groove stays
    // far from it.
    EXPECT_LT(*best, 0.5);
}

TEST(DesktopSound, TheMenusMusicAtFullVolumeSitsNearMinusEighteenDbfsRms) {
    const Recording r = Record("menu-music", 100, 0, "--seed 3 --frames 600");
    const std::vector<float> music = From(r, "music");
    ASSERT_GT(music.size(), kRate * 8);
    std::printf("menu music at full volume: RMS %.1f dBFS, peak %.1f dBFS over %.0f s\n",
                RmsDb(music), PeakDb(music), static_cast<double>(music.size()) / kRate);
    EXPECT_NEAR(RmsDb(music), -18.0, 2.0);
    EXPECT_LT(PeakDb(music), -2.0);
}

TEST(DesktopSound, EffectsAtFullVolumeStayUnderFullScale) {
    // Every turn's letters left over: the lose sounds, the hearts, at last the bang.
    const Recording r = Record(
        "full-effects", 0, 100,
        "--seed 3 --start-scene GameScene --frames 1500 --touches " + Quote(GLYPHERY_OK_TOUCHES));
    ASSERT_GT(r.samples.size(), kRate * 24);
    const bool fullScale = std::any_of(r.samples.begin(), r.samples.end(),
                                       [](float v) { return std::abs(v) >= 1.0f; });
    std::printf("effects at full volume: peak %.2f dBFS\n", PeakDb(r.samples));
    EXPECT_FALSE(fullScale);
    EXPECT_GT(PeakDb(r.samples), -3.0);
}

TEST(DesktopSound, TheHighScoreScreenHasMusicOfItsOwnAndThePauseAQuietBed) {
    const Recording scores =
        Record("highscore-music", 100, 0, "--seed 3 --start-scene HighScoresScene --frames 600");
    const std::vector<float> tune = From(scores, "highscore-music");
    ASSERT_GT(tune.size(), kRate * 8);
    const double tuneDb = RmsDb(tune);
    std::printf("high-score music at full volume: RMS %.1f dBFS\n", tuneDb);
    EXPECT_NEAR(tuneDb, -18.0, 3.0);

    // Escape at frame 80 pauses (the fade takes a second), at 800 resumes.
    const fs::path touches = fs::path(GLYPHERY_SOUND_DIR) / "pause.touches";
    fs::create_directories(touches.parent_path());
    std::ofstream(touches) << "80 key escape\n800 key escape\n";
    const Recording game = Record(
        "pause-bed", kDefaultMusic, 0,
        "--seed 3 --start-scene GameScene --frames 1100 --touches " + Quote(touches.string()));
    const std::size_t bed = game.StartOf("pause-bed"), music = game.StartOf("game-music");
    ASSERT_GT(bed, music + kRate);
    const double before = RmsDb(game.samples, music, bed - music - kRate / 2);
    const double paused = RmsDb(game.samples, bed + kRate / 2, kRate * 9);
    std::printf(
        "at the default music volume: the game's music %.1f dBFS RMS, the pause's bed "
        "%.1f dBFS RMS\n",
        before, paused);
    EXPECT_LT(paused, before - 8) << "quiet";
    EXPECT_GT(paused, before - 20) << "but there";
    // The bed goes with the pause, and the game's music is heard again.
    const std::size_t resumed = bed + kRate * 12;
    EXPECT_NEAR(RmsDb(game.samples, resumed + kRate / 2, kRate * 2), before, 6.0);
}

}  // namespace
