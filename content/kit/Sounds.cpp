#include "content/kit/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "content/kit/Kept.h"
#include "content/kit/Music.h"

namespace content {
namespace {

constexpr float kTau = 6.2831853f;

// Mastering targets at full volume (the player's volume settings scale from there): every
// effect is as loud as the next over its loudest 50 ms (about what the ear sums a short
// sound over), -9 dBFS RMS, so a short click is heard as well as a long chime; none
// peaks above -1 dBFS, where the mixer's limiter begins.
constexpr float kEffectRms = 0.35481f;   // -9 dBFS
constexpr float kEffectPeak = 0.89125f;  // -1 dBFS
constexpr std::size_t kLoudnessWindow = eng::AudioClip::kSampleRate / 20;

struct Tone {
    float startHz;
    float endHz;
    float seconds;
    float gain;
    float noise;      // 0: pure tone, 1: all noise
    float decay = 4;  // how far it falls over its length, as e to the minus that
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
        const float env = attack * std::exp(-t.decay * u);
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
        AddTone(s, 0, {1200, 900, 0.09f, 0.5f, 0.1f});
    else if (name == "pickup")
        AddTone(s, 0, {500, 900, 0.09f, 0.45f, 0});
    else if (name == "putdown")
        AddTone(s, 0, {700, 380, 0.1f, 0.45f, 0.05f});
    else if (name == "shuffle")
        AddTone(s, 0, {1500, 1500, 0.045f, 0.25f, 0.3f, 1.5f});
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
        AddTone(s, 0, {1800, 1800, 0.045f, 0.2f, 0, 1.5f});
    else if (name == "scoredone") {
        AddTone(s, 0, {784, 784, 0.2f, 0.35f, 0});
        AddTone(s, at(0.1f), {1047, 1047, 0.35f, 0.35f, 0});
    } else if (name == "wobble") {
        // A springy double boing that draws the eye to the banner and the tiles.
        AddTone(s, 0, {520, 880, 0.14f, 0.3f, 0});
        AddTone(s, at(0.13f), {700, 1040, 0.18f, 0.25f, 0});
    } else if (name == "tick")
        AddTone(s, 0, {2100, 1700, 0.05f, 0.4f, 0.25f, 1.5f});
    else if (name == "fuseout")
        // The fuse's last hiss, rising, just before the bang.
        AddTone(s, 0, {500, 2600, 0.3f, 0.45f, 0.65f});
    else if (name == "pause")
        AddTone(s, 0, {880, 440, 0.15f, 0.35f, 0});
    else {
        s.assign(at(0.01f), 0.0f);
    }
    return s;
}

std::map<std::string, eng::AudioClipRef, std::less<>>& Clips() {
    static std::map<std::string, eng::AudioClipRef, std::less<>> clips;
    return clips;
}

}  // namespace

void MasterEffect(std::vector<float>& s) {
    float peak = 0;
    for (const float v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return;
    // The loudest 50 ms: a sliding sum of squares (a clip shorter than that counts whole,
    // with the silence after it).
    double window = 0, loudest = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        window += static_cast<double>(s[i]) * s[i];
        if (i >= kLoudnessWindow)
            window -= static_cast<double>(s[i - kLoudnessWindow]) * s[i - kLoudnessWindow];
        loudest = std::max(loudest, window);
    }
    const auto rms = static_cast<float>(std::sqrt(loudest / static_cast<double>(kLoudnessWindow)));
    const float gain = std::min(kEffectRms / rms, kEffectPeak / peak);
    for (float& v : s) v *= gain;
}

std::size_t SoundBytes() {
    std::size_t bytes = 0;
    for (const auto& [name, clip] : Clips()) {
        bytes += clip->samples.capacity() * sizeof(std::int16_t);
        if (clip->stream) bytes += clip->stream->HeldBytes();
    }
    return bytes;
}

eng::AudioClipRef Sound(std::string_view name) {
    auto& cache = Clips();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = std::string(name);
    if (auto stream = MusicStream(name)) {
        clip->stream = std::move(stream);
        clip->music = true;
    } else if (auto kept = kit::Kept("snd", name);
               kept && !kept->empty() && kept->size() % sizeof(std::int16_t) == 0) {
        clip->samples.resize(kept->size() / sizeof(std::int16_t));
        std::memcpy(clip->samples.data(), kept->data(), kept->size());
    } else {
        std::vector<float> wave = Make(name);
        MasterEffect(wave);
        clip->SetSamples(wave);
        kit::Keep("snd", name,
                  {reinterpret_cast<const std::uint8_t*>(clip->samples.data()),
                   clip->samples.size() * sizeof(std::int16_t)});
    }
    return cache.emplace(std::string(name), std::move(clip)).first->second;
}

}  // namespace content
