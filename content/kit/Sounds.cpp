#include "content/kit/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "content/kit/Kept.h"

namespace content {
namespace {

constexpr float kTau = 6.2831853f;

// Mastering targets at full volume (the player's volume settings scale from there): the
// music loops sit at an even -18 dBFS RMS, every effect peaks at -3 dBFS, which leaves
// the mixer's limiter little to do when an effect lands on a loud moment of the music.
constexpr float kMusicRms = 0.12589f;    // -18 dBFS
constexpr float kEffectPeak = 0.70795f;  // -3 dBFS

bool IsMusic(std::string_view name) {
    return name == "music" || name == "game-music";
}

struct Tone {
    float startHz;
    float endHz;
    float seconds;
    float gain;
    float noise;  // 0: pure tone, 1: all noise
};

// A tone gliding from startHz to endHz with a fast attack and an exponential decay.
void AddTone(std::vector<float>& out, std::size_t offset, const Tone& t) {
    const auto n = static_cast<std::size_t>(t.seconds * eng::AudioClip::kSampleRate);
    if (out.size() < offset + n) out.resize(offset + n, 0.0f);
    float phase = 0;
    std::uint32_t seed = 0x9e3779b9u;
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const float hz = t.startHz + (t.endHz - t.startHz) * u;
        phase += kTau * hz / eng::AudioClip::kSampleRate;
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        const float attack = std::min(1.0f, static_cast<float>(i) / 200.0f);
        const float env = attack * std::exp(-4.0f * u);
        const float s = (1 - t.noise) * std::sin(phase) + t.noise * white;
        out[offset + i] += t.gain * env * s;
    }
}

// A soft pad note: a sine with a little of its octave, swelling in and out over its
// length, added round the end of a loop when it runs past it.
void AddPad(std::vector<float>& loop, std::size_t offset, float seconds, float hz) {
    const auto n = static_cast<std::size_t>(seconds * eng::AudioClip::kSampleRate);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        phase += kTau * hz / eng::AudioClip::kSampleRate;
        if (phase > kTau) phase -= kTau;
        const float env = std::sin(u * kTau / 2);
        loop[(offset + i) % loop.size()] +=
            0.25f * env * env * (std::sin(phase) + 0.2f * std::sin(2 * phase));
    }
}

std::vector<float> Make(std::string_view name) {
    std::vector<float> s;
    auto at = [](float seconds) {
        return static_cast<std::size_t>(seconds * eng::AudioClip::kSampleRate);
    };
    if (name == "click")
        AddTone(s, 0, {1200, 900, 0.05f, 0.5f, 0.1f});
    else if (name == "pickup")
        AddTone(s, 0, {500, 900, 0.09f, 0.45f, 0});
    else if (name == "putdown")
        AddTone(s, 0, {700, 380, 0.1f, 0.45f, 0.05f});
    else if (name == "shuffle")
        AddTone(s, 0, {1500, 1500, 0.03f, 0.25f, 0.3f});
    else if (name == "locked")
        AddTone(s, 0, {150, 120, 0.18f, 0.4f, 0.2f});
    else if (name == "win1") {
        AddTone(s, 0, {523, 523, 0.25f, 0.35f, 0});
        AddTone(s, at(0.08f), {659, 659, 0.3f, 0.35f, 0});
    } else if (name == "win2") {
        AddTone(s, 0, {587, 587, 0.25f, 0.35f, 0});
        AddTone(s, at(0.08f), {784, 784, 0.3f, 0.35f, 0});
    } else if (name == "win3") {
        AddTone(s, 0, {659, 659, 0.25f, 0.35f, 0});
        AddTone(s, at(0.08f), {880, 880, 0.3f, 0.35f, 0});
    } else if (name == "lose")
        AddTone(s, 0, {400, 160, 0.35f, 0.45f, 0.05f});
    else if (name == "bang")
        AddTone(s, 0, {90, 40, 0.9f, 0.8f, 0.85f});
    else if (name == "scoreon")
        AddTone(s, 0, {300, 1200, 0.25f, 0.35f, 0});
    else if (name == "txfer")
        AddTone(s, 0, {1800, 1800, 0.02f, 0.2f, 0});
    else if (name == "scoredone") {
        AddTone(s, 0, {784, 784, 0.2f, 0.35f, 0});
        AddTone(s, at(0.1f), {1047, 1047, 0.35f, 0.35f, 0});
    } else if (name == "wobble") {
        // A springy double boing that draws the eye to the banner and the tiles.
        AddTone(s, 0, {520, 880, 0.14f, 0.3f, 0});
        AddTone(s, at(0.13f), {700, 1040, 0.18f, 0.25f, 0});
    } else if (name == "tick")
        AddTone(s, 0, {2100, 1700, 0.04f, 0.4f, 0.25f});
    else if (name == "fuseout")
        // The fuse's last hiss, rising, just before the bang.
        AddTone(s, 0, {500, 2600, 0.3f, 0.45f, 0.65f});
    else if (name == "pause")
        AddTone(s, 0, {880, 440, 0.15f, 0.35f, 0});
    else if (name == "music") {
        // A calm four-chord arpeggio, eight seconds, made to loop.
        static constexpr float kChords[4][3] = {{261.6f, 329.6f, 392.0f},
                                                {220.0f, 261.6f, 329.6f},
                                                {174.6f, 220.0f, 261.6f},
                                                {196.0f, 246.9f, 293.7f}};
        for (int bar = 0; bar < 4; ++bar)
            for (int step = 0; step < 8; ++step) {
                const float t = static_cast<float>(bar) * 2.0f + static_cast<float>(step) * 0.25f;
                const float hz = kChords[bar][step % 3] * (step >= 6 ? 2.0f : 1.0f);
                AddTone(s, at(t), {hz, hz, 0.5f, 0.12f, 0});
            }
        s.resize(at(8.0f), 0.0f);
    } else if (name == "game-music") {
        // The game's own loop, calmer than the menu's: slow pads under a sparse bell,
        // sixteen seconds, each pad's tail wrapping round into the start.
        static constexpr float kPads[4][3] = {{130.8f, 196.0f, 329.6f},
                                              {110.0f, 164.8f, 261.6f},
                                              {87.3f, 130.8f, 220.0f},
                                              {98.0f, 146.8f, 246.9f}};
        static constexpr float kBells[8] = {659.3f, 523.3f, 587.3f, 440.0f,
                                            523.3f, 392.0f, 493.9f, 392.0f};
        s.assign(at(16.0f), 0.0f);
        for (int bar = 0; bar < 4; ++bar) {
            for (const float hz : kPads[bar])
                AddPad(s, at(4.0f * static_cast<float>(bar)), 5.0f, hz);
            for (int k = 0; k < 2; ++k) {
                const float t =
                    4.0f * static_cast<float>(bar) + 2.0f * static_cast<float>(k) + 0.5f;
                const float hz = kBells[bar * 2 + k];
                AddTone(s, at(t), {hz, hz, 1.5f, 0.35f, 0});
            }
        }
    } else {
        s.assign(at(0.01f), 0.0f);
    }
    return s;
}

void Master(std::string_view name, std::vector<float>& s) {
    float peak = 0;
    double energy = 0;
    for (const float v : s) {
        peak = std::max(peak, std::abs(v));
        energy += static_cast<double>(v) * v;
    }
    if (peak <= 0) return;
    const float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(s.size())));
    const float gain = IsMusic(name) ? kMusicRms / rms : kEffectPeak / peak;
    for (float& v : s) v *= gain;
}

std::map<std::string, eng::AudioClipRef, std::less<>>& Clips() {
    static std::map<std::string, eng::AudioClipRef, std::less<>> clips;
    return clips;
}

}  // namespace

std::size_t SoundBytes() {
    std::size_t bytes = 0;
    for (const auto& [name, clip] : Clips())
        bytes += clip->samples.capacity() * sizeof(std::int16_t);
    return bytes;
}

eng::AudioClipRef Sound(std::string_view name) {
    auto& cache = Clips();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = std::string(name);
    if (auto kept = kit::Kept("snd", name);
        kept && !kept->empty() && kept->size() % sizeof(std::int16_t) == 0) {
        clip->samples.resize(kept->size() / sizeof(std::int16_t));
        std::memcpy(clip->samples.data(), kept->data(), kept->size());
    } else {
        std::vector<float> wave = Make(name);
        Master(name, wave);
        clip->SetSamples(wave);
        kit::Keep("snd", name,
                  {reinterpret_cast<const std::uint8_t*>(clip->samples.data()),
                   clip->samples.size() * sizeof(std::int16_t)});
    }
    return cache.emplace(std::string(name), std::move(clip)).first->second;
}

}  // namespace content
