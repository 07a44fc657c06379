#include "content/Sounds.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace content {
namespace {

constexpr float kTau = 6.2831853f;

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
    } else if (name == "pause")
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
    } else {
        s.assign(at(0.01f), 0.0f);
    }
    return s;
}

}  // namespace

eng::AudioClipRef Sound(std::string_view name) {
    static std::map<std::string, eng::AudioClipRef, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = std::string(name);
    clip->samples = Make(name);
    return cache.emplace(std::string(name), std::move(clip)).first->second;
}

}  // namespace content
