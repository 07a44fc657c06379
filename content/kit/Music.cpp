#include "content/kit/Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace content {
namespace {

constexpr double kRate = eng::AudioClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

enum class Instrument : std::uint8_t { Pad, Bass, Keys, Bell, Kick, Hat };

struct Note {
    std::uint32_t start;   // sample of the song it begins on
    std::uint32_t length;  // samples it sounds for, its ring included
    float hz;
    float gain;
    float phase;  // where its wave starts: no two notes ring in step by chance
    Instrument instrument;
};

// The music's own dice: a song comes out the same on every machine and every start, and
// draws nothing from the game's random source.
struct Dice {
    std::uint64_t state;
    std::uint32_t Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    float Unit() { return static_cast<float>(Next() & 0xffffffu) / 16777216.0f; }
    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& from) {
        return from[static_cast<std::size_t>(Below(static_cast<int>(N)))];
    }
};

// An exponential fall, stepped a sample at a time from sample k0 of a note on.
struct Fall {
    double v, f;
    Fall(double seconds, std::uint64_t k0)
        : v(std::exp(-static_cast<double>(k0) / (seconds * kRate))),
          f(std::exp(-1 / (seconds * kRate))) {}
    double Next() {
        const double r = v;
        v *= f;
        return r;
    }
};

// White noise for the hats, a pure function of the sample so any span renders alike.
float Noise(std::uint64_t k) {
    auto x = static_cast<std::uint32_t>(k * 0x9e3779b97f4a7c15ULL >> 32);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

// Adds the part of note that falls in out (out[0] being sample `from` of the song).
void Render(const Note& note, float* out, std::size_t n, std::uint64_t from, float gain) {
    const std::uint64_t end = std::uint64_t{note.start} + note.length;
    if (note.start >= from + n || end <= from) return;
    const std::size_t i0 = note.start > from ? static_cast<std::size_t>(note.start - from) : 0;
    const std::size_t i1 = static_cast<std::size_t>(std::min<std::uint64_t>(n, end - from));
    const std::uint64_t k0 = from + i0 - note.start;
    const double w = kTau * note.hz / kRate;
    const double p0 = note.phase;
    const double g = static_cast<double>(gain) * note.gain;
    const double lengthS = static_cast<double>(note.length) / kRate;
    // Every note fades out over its last 40 ms, so none ends on a click.
    auto tail = [&](double t) { return std::min(1.0, (lengthS - t) / 0.04); };
    switch (note.instrument) {
        case Instrument::Pad:
            for (std::size_t i = i0; i < i1; ++i) {
                const double k = static_cast<double>(k0 + (i - i0));
                const double t = k / kRate;
                const double a = std::min(1.0, t / 0.7);
                const double r = std::min(1.0, (lengthS - t) / 0.9);
                const double env = a * a * (3 - 2 * a) * r;
                const double s = std::sin(w * k + p0) + 0.35 * std::sin(w * 1.004 * k + p0 + 1.0) +
                                 0.15 * std::sin(2 * (w * k + p0));
                out[i] += static_cast<float>(g * env * s);
            }
            break;
        case Instrument::Bass: {
            Fall body(0.8, k0), bright(0.12, k0);
            for (std::size_t i = i0; i < i1; ++i) {
                const double k = static_cast<double>(k0 + (i - i0));
                const double t = k / kRate;
                const double env = std::min(1.0, t / 0.006) * body.Next() * tail(t);
                const double s =
                    std::sin(w * k + p0) + 0.3 * bright.Next() * std::sin(2 * (w * k + p0));
                out[i] += static_cast<float>(g * env * s);
            }
            break;
        }
        case Instrument::Keys: {
            // An electric piano: a sine bent by its own octave, the bend dying away fast.
            Fall body(0.5, k0), bend(0.2, k0);
            for (std::size_t i = i0; i < i1; ++i) {
                const double k = static_cast<double>(k0 + (i - i0));
                const double t = k / kRate;
                const double env = std::min(1.0, t / 0.003) * body.Next() * tail(t);
                const double s = std::sin(w * k + p0 + 1.1 * bend.Next() * std::sin(w * k + p0));
                out[i] += static_cast<float>(g * env * s);
            }
            break;
        }
        case Instrument::Bell: {
            // Vibes: a third harmonic in the bend, so it rings in tune.
            Fall body(0.9, k0), bend(0.5, k0);
            for (std::size_t i = i0; i < i1; ++i) {
                const double k = static_cast<double>(k0 + (i - i0));
                const double t = k / kRate;
                const double trem = 1 + 0.12 * std::sin(kTau * 5.5 * t);
                const double env = std::min(1.0, t / 0.004) * body.Next() * tail(t) * trem;
                const double s =
                    std::sin(w * k + p0 + 0.7 * bend.Next() * std::sin(3 * (w * k + p0)));
                out[i] += static_cast<float>(g * env * s);
            }
            break;
        }
        case Instrument::Kick: {
            Fall body(0.14, k0);
            for (std::size_t i = i0; i < i1; ++i) {
                const double t = static_cast<double>(k0 + (i - i0)) / kRate;
                const double phase = kTau * (48 * t + 100 * 0.03 * (1 - std::exp(-t / 0.03)));
                const double env = std::min(1.0, t / 0.002) * body.Next() * tail(t);
                out[i] += static_cast<float>(g * env * std::sin(phase));
            }
            break;
        }
        case Instrument::Hat: {
            Fall body(0.03, k0);
            for (std::size_t i = i0; i < i1; ++i) {
                const std::uint64_t k = k0 + (i - i0);
                const double t = static_cast<double>(k) / kRate;
                // The difference of two noises: the hiss without its low end.
                const double s = Noise(note.start + k + 1) - Noise(note.start + k);
                out[i] += static_cast<float>(g * 0.5 * s * body.Next() * tail(t));
            }
            break;
        }
    }
}

// Leaves the music as it is up to -7 dBFS and bends what lies above smoothly under -3.
float Soften(float x) {
    constexpr float kKnee = 0.447f, kCeiling = 0.708f;
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    return std::copysign(kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee)),
                         x);
}

// What a song is made of. Levels of 0 leave a part out.
struct Style {
    std::uint64_t seed;
    double bpm;
    int tonic;      // the key's tonic (a major key), as a MIDI note
    int bars;       // before the song repeats
    int chordBars;  // bars each chord lasts
    float swing;    // how late the off-beat eighths come, as a share of an eighth
    float pad, bass, keys, bell, drums;
    float gain;      // to the mastered level
    bool modulates;  // sections may move to the key a fourth up or a tone down
};

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};

// Four chords a phrase, as degrees of the key (0 = I).
constexpr std::array<std::array<int, 4>, 10> kProgressions = {{{0, 4, 5, 3},
                                                               {5, 3, 0, 4},
                                                               {0, 5, 3, 4},
                                                               {3, 0, 4, 5},
                                                               {5, 1, 4, 0},
                                                               {0, 3, 5, 4},
                                                               {1, 4, 0, 5},
                                                               {3, 4, 2, 5},
                                                               {0, 2, 3, 4},
                                                               {5, 4, 3, 4}}};

// Eighths of a bar, each a chord tone (0..3, 3 the root an octave up) or a rest (-1).
constexpr std::array<std::array<int, 8>, 5> kArpeggios = {{{0, 1, 2, 3, 2, 1, 0, 1},
                                                           {0, 2, 1, 2, 3, 2, 1, 2},
                                                           {0, 1, 2, 1, 3, 1, 2, 1},
                                                           {0, -1, 2, -1, 1, -1, 3, -1},
                                                           {3, 2, 1, 0, 1, 2, -1, 2}}};

// A bass bar: (eighth it starts on, 0 root / 1 fifth / 2 octave, eighths it lasts).
struct BassHit {
    int at, tone, eighths;
};
constexpr std::array<std::array<BassHit, 4>, 4> kBassLines = {{
    {{{0, 0, 3}, {3, 0, 1}, {4, 1, 2}, {6, 0, 2}}},
    {{{0, 0, 4}, {4, 0, 2}, {6, 1, 2}, {8, 0, 0}}},
    {{{0, 0, 2}, {2, 2, 1}, {4, 1, 2}, {7, 0, 1}}},
    {{{0, 0, 6}, {6, 1, 1}, {7, 2, 1}, {8, 0, 0}}},
}};

// Two bars of melody rhythm in eighths; a negative length is a rest.
constexpr std::array<std::array<int, 8>, 6> kRhythms = {{{2, 2, 4, 2, 2, 4, 0, 0},
                                                         {3, 1, 2, 2, 4, 4, 0, 0},
                                                         {4, 2, 2, 8, 0, 0, 0, 0},
                                                         {2, 1, 1, 2, 2, 4, -4, 0},
                                                         {1, 1, 2, 4, 1, 1, 2, 4},
                                                         {-2, 2, 2, 2, 4, 4, 0, 0}}};

// Which parts play in a section of eight bars.
enum class Section { Intro, Groove, Melody, Full, Break };

class Song final : public eng::AudioStream {
  public:
    explicit Song(const Style& style) { Compose(style); }

    void AddTo(float* out, std::size_t n, std::uint64_t position, float gain) const override {
        // Made at its mastered level first, where the rare moment every part peaks together
        // is bent under -3 dBFS, then added at the player's volume.
        thread_local std::vector<float> made;
        made.assign(n, 0.0f);
        std::size_t done = 0;
        while (done < n) {
            const std::uint64_t at = position + done;
            const std::uint64_t p = at % length_;
            const auto m = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, length_ - p));
            AddSpan(made.data() + done, m, p, gain_);
            // The last notes of a round ring on into the start of the next.
            if (at >= length_ && p < tail_) AddSpan(made.data() + done, m, p + length_, gain_);
            done += m;
        }
        for (std::size_t i = 0; i < n; ++i) out[i] += gain * Soften(made[i]);
    }
    std::size_t HeldBytes() const override { return notes_.capacity() * sizeof(Note); }
    std::uint64_t length() const { return length_; }

  private:
    void AddSpan(float* out, std::size_t n, std::uint64_t from, float gain) const {
        const std::uint64_t earliest = from > longest_ ? from - longest_ : 0;
        auto it = std::lower_bound(notes_.begin(), notes_.end(), earliest,
                                   [](const Note& a, std::uint64_t s) { return a.start < s; });
        for (; it != notes_.end() && it->start < from + n; ++it) Render(*it, out, n, from, gain);
    }

    void Add(std::uint64_t start, double seconds, int midi, float gain, Instrument instrument) {
        if (gain <= 0) return;
        const float phase = static_cast<float>(kTau) * phases_.Unit();
        const auto length = static_cast<std::uint32_t>(seconds * kRate);
        const auto hz = static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
        notes_.push_back({static_cast<std::uint32_t>(start), length, hz, gain, phase, instrument});
    }

    void Compose(const Style& s) {
        Dice dice{s.seed};
        const double beat = 60.0 / s.bpm;
        const auto eighth = static_cast<std::uint64_t>(beat / 2 * kRate);
        const std::uint64_t bar = eighth * 8;
        length_ = bar * static_cast<std::uint64_t>(s.bars);
        gain_ = s.gain;
        const auto swung = [&](int e) {
            const std::uint64_t at = eighth * static_cast<std::uint64_t>(e);
            return e % 2 ? at + static_cast<std::uint64_t>(s.swing * static_cast<float>(eighth))
                         : at;
        };
        const double eighthS = static_cast<double>(eighth) / kRate;

        Section last = Section::Break;
        const int sections = (s.bars + 7) / 8;
        for (int sec = 0; sec < sections; ++sec) {
            // The form: an intro, then sections that never play the same parts twice running.
            Section kind = Section::Intro;
            if (sec > 0) {
                constexpr std::array<Section, 6> kKinds = {Section::Groove, Section::Melody,
                                                           Section::Full,   Section::Full,
                                                           Section::Melody, Section::Break};
                do kind = dice.Pick(kKinds);
                while (kind == last);
            }
            last = kind;
            const int key = s.tonic + (s.modulates && sec > 0 && sec + 1 < sections
                                           ? std::array<int, 5>{0, 0, 0, 5, -2}[dice.Below(5)]
                                           : 0);
            const auto& progression = dice.Pick(kProgressions);
            // The second half of a section answers the first with a figure of its own.
            const std::array<std::array<int, 8>, 2> arpeggios = {dice.Pick(kArpeggios),
                                                                 dice.Pick(kArpeggios)};
            const std::array<std::array<BassHit, 4>, 2> bassLines = {dice.Pick(kBassLines),
                                                                     dice.Pick(kBassLines)};
            const auto& rhythm = dice.Pick(kRhythms);
            const int kickPattern = dice.Below(3);
            const bool drums = kind != Section::Intro && kind != Section::Break;
            // A song without a melody keeps its arpeggio where the melody would be.
            const bool keys = kind != Section::Melody || s.bell <= 0;
            const bool melody = kind == Section::Melody || kind == Section::Full ||
                                (kind == Section::Break && s.bell > 0);

            // The chord of bar b of the section, as the degree of its root.
            auto chordOf = [&](int b) {
                int degree = progression[static_cast<std::size_t>((b / s.chordBars) % 4)];
                // Each phrase's last bar turns towards the next: home at the song's end.
                if (b == 7 && s.chordBars == 1) degree = sec + 1 == sections ? 4 : progression[3];
                return degree;
            };
            auto noteOf = [&](int degree) {  // a degree of the key, 0 = the tonic's octave
                const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);  // rounded down
                return key + 12 * octave + kMajor[static_cast<std::size_t>(degree - 7 * octave)];
            };
            auto chordTones = [&](int degree) {
                return std::array<int, 4>{degree, degree + 2, degree + 4, degree + 7};
            };

            // The melody's motif: degrees walked in small steps, landing on chord tones
            // on the beats; its second and last two bars answer the first.
            const int motifStart = 4 + 2 * dice.Below(3);
            int d = motifStart;
            const int barsHere = std::min(8, s.bars - sec * 8);
            for (int b = 0; b < barsHere; ++b) {
                const std::uint64_t at = bar * static_cast<std::uint64_t>(sec * 8 + b);
                const int degree = chordOf(b);
                const auto tones = chordTones(degree);
                if (b % s.chordBars == 0) {
                    // Pads: the chord close round middle C, its seventh in for colour.
                    const double seconds =
                        static_cast<double>(bar * static_cast<std::uint64_t>(s.chordBars)) / kRate +
                        0.6;
                    // The second half voices it higher, with the ninth for the seventh.
                    const bool answer = b >= 4;
                    const int colour = answer ? degree + 8 : degree + 6;
                    const int low = answer ? 55 : 52;
                    for (const int d : {degree, degree + 2, degree + 4, colour})
                        Add(at, seconds, low + ((noteOf(d) - low) % 12 + 12) % 12,
                            s.pad * (d == colour ? 0.6f : 1.0f), Instrument::Pad);
                }
                const auto& arpeggio = arpeggios[static_cast<std::size_t>(b / 4)];
                if (s.bass > 0 && kind != Section::Intro) {
                    for (const BassHit& hit : bassLines[static_cast<std::size_t>(b / 4)]) {
                        if (hit.eighths == 0) continue;
                        const int root = noteOf(degree) % 12 + 36;
                        const int midi = root + (hit.tone == 1 ? 7 : hit.tone == 2 ? 12 : 0);
                        const float accent = hit.at == 0 ? 1.0f : 0.8f;
                        Add(at + swung(hit.at), eighthS * hit.eighths + 0.1, midi,
                            s.bass * accent * (kind == Section::Break ? 0.7f : 1.0f),
                            Instrument::Bass);
                    }
                }
                if (keys && s.keys > 0) {
                    for (int e = 0; e < 8; ++e) {
                        const int tone = arpeggio[static_cast<std::size_t>(e)];
                        if (tone < 0) continue;
                        // The intro and breaks thin the arpeggio to its beats.
                        if ((kind == Section::Intro || kind == Section::Break) && e % 2) continue;
                        const float velocity =
                            (e % 2 ? 0.75f : 0.95f) * (0.9f + 0.15f * dice.Unit());
                        Add(at + swung(e), 0.9, noteOf(tones[static_cast<std::size_t>(tone)] + 7),
                            s.keys * velocity, Instrument::Keys);
                    }
                }
                if (drums && s.drums > 0) {
                    constexpr std::array<std::array<int, 3>, 3> kKicks = {
                        {{0, 4, -1}, {0, 3, 4}, {0, 4, 6}}};
                    for (const int e : kKicks[static_cast<std::size_t>(kickPattern)])
                        if (e >= 0)
                            Add(at + swung(e), 0.5, 36, s.drums * (e == 0 ? 0.6f : 0.45f),
                                Instrument::Kick);
                    for (int e = 0; e < 8; ++e) {
                        const float velocity = (e % 2 ? 1.0f : 0.55f) * (0.8f + 0.4f * dice.Unit());
                        Add(at + swung(e), 0.12, 0, s.drums * 0.35f * velocity, Instrument::Hat);
                    }
                }
                if (melody && s.bell > 0 && b % 2 == 0) {
                    // Bars 0-1 state the motif, 2-3 vary it, 4-5 state it again over new
                    // chords, 6-7 end it on a long chord tone.
                    const bool vary = b == 2 || b == 6;
                    if (!vary) d = motifStart;
                    Dice motif{s.seed * 31 + static_cast<std::uint64_t>(sec) * 977 +
                               (vary ? static_cast<std::uint64_t>(b) : 0)};
                    int e = 0;
                    for (std::size_t r = 0; r < rhythm.size() && rhythm[r] != 0; ++r) {
                        const int len = rhythm[r];
                        if (len < 0) {
                            e -= len;
                            continue;
                        }
                        constexpr std::array<int, 7> kSteps = {-2, -1, -1, 0, 1, 1, 2};
                        d = std::clamp(d + motif.Pick(kSteps), 3, 12);
                        const int chordHere = chordOf(b + e / 8);
                        const bool final = b == 6 && (r + 1 == rhythm.size() || rhythm[r + 1] == 0);
                        if (e % 2 == 0 || final) {
                            // On the beat, the nearest tone of the chord; at the end, its root.
                            int best = -100;
                            for (int c = chordHere; c <= chordHere + 14; ++c) {
                                const int t = (c - chordHere) % 7;
                                const bool tone = final ? t == 0 : t == 0 || t == 2 || t == 4;
                                if (tone && std::abs(c - d) < std::abs(best - d)) best = c;
                            }
                            d = best;
                        }
                        const int held = final ? len + 4 : len;
                        Add(at + swung(e), eighthS * held + 0.8, noteOf(d),
                            s.bell * (e % 4 == 0 ? 1.0f : 0.8f), Instrument::Bell);
                        e += len;
                    }
                }
            }
        }
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const Note& a, const Note& b) { return a.start < b.start; });
        for (const Note& n : notes_) {
            longest_ = std::max<std::uint64_t>(longest_, n.length);
            const std::uint64_t end = std::uint64_t{n.start} + n.length;
            if (end > length_) tail_ = std::max(tail_, end - length_);
        }
        notes_.shrink_to_fit();
    }

    std::vector<Note> notes_;
    Dice phases_{0x70686173};
    std::uint64_t length_ = 1;
    std::uint64_t longest_ = 0;
    std::uint64_t tail_ = 0;
    float gain_ = 1;
};

const Style* StyleOf(std::string_view name) {
    // Gains measured so each song's RMS over a whole round is -18 dBFS (the bed -30).
    static const Style kMenu{0x6d656e75, 104,   60, 16,    1,     0.12f, 0.06f,
                             0.16f,      0.20f, 0,  0.35f, 1.02f, false};
    static const Style kGame{0x67616d65, 92,    57,    96,   1,    0.1f, 0.06f,
                             0.15f,      0.15f, 0.17f, 0.3f, 1.0f, true};
    static const Style kHigh{0x68696768, 80,    53,    16,    1,     0.08f, 0.07f,
                             0.15f,      0.12f, 0.18f, 0.25f, 1.08f, false};
    static const Style kBed{0x70617573, 60, 57, 16, 2, 0, 0.06f, 0, 0, 0.08f, 0, 0.376f, false};
    if (name == "music") return &kMenu;
    if (name == "game-music") return &kGame;
    if (name == "highscore-music") return &kHigh;
    if (name == "pause-bed") return &kBed;
    return nullptr;
}

std::map<std::string, std::shared_ptr<const Song>, std::less<>>& Songs() {
    static std::map<std::string, std::shared_ptr<const Song>, std::less<>> songs;
    return songs;
}

std::shared_ptr<const Song> SongOf(std::string_view name) {
    auto& songs = Songs();
    if (auto it = songs.find(name); it != songs.end()) return it->second;
    const Style* style = StyleOf(name);
    if (!style) return nullptr;
    auto song = std::make_shared<const Song>(*style);
    songs.emplace(std::string(name), song);
    return song;
}

}  // namespace

std::shared_ptr<const eng::AudioStream> MusicStream(std::string_view name) {
    return SongOf(name);
}

std::uint64_t MusicRepeatSamples(std::string_view name) {
    const auto song = SongOf(name);
    return song ? song->length() : 0;
}

}  // namespace content
