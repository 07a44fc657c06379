#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/time.h"

namespace eng {
namespace {

struct Mixer {
    std::vector<AudioOut::Voice> voices;
    std::vector<AudioOut::PlayRecord> history;
    std::uint64_t nextId = 1;
    std::vector<float> music;  // the music's share of a mix, before it is ducked
    float effectLevel = 0;     // the effects' peak, falling back slowly
    float duck = 1;            // the music's gain under the effects
};

Mixer& M() {
    static Mixer mixer;
    return mixer;
}

// Up to the knee (-1 dBFS) a sample passes untouched; above it, a loud sum of voices
// bends smoothly towards full scale instead of being cut flat, which would crackle.
float Limit(float x) {
    constexpr float kKnee = 0.891f;
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    // The curve leaves the knee with slope 1, so there is no kink. An input of 1.0 gives 0.891 +
    // 0.109 * tanh(1), about 0.974.
    const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    return std::copysign(std::min(bent, 1.0f), x);
}

std::uint64_t StartVoice(AudioSource& source, AudioClipRef clip, float volume, bool loop) {
    Mixer& m = M();
    m.history.push_back({clip->name, volume, Time::frameCount()});
    AudioOut::Voice v;
    v.id = m.nextId++;
    v.clip = std::move(clip);
    v.source = Ref<AudioSource>(&source);
    v.volume = volume;
    v.loop = loop;
    v.ignoreMasterVolume = source.ignoreMasterVolume;
    m.voices.push_back(std::move(v));
    return m.voices.back().id;
}

}  // namespace

void AudioSource::Play() {
    // Without this the old voice would play on with no id left to stop it. A source with no clip
    // just falls silent.
    Stop();
    if (clip) voice_ = StartVoice(*this, clip, volume, loop);
}

void AudioSource::Stop() {
    if (voice_ == 0) return;
    std::erase_if(M().voices, [this](const AudioOut::Voice& v) { return v.id == voice_; });
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    if (voice_ == 0) return false;
    // The id may outlive its voice, which Advance removes on its own; ids are not reused, so a
    // stale one matches nothing.
    return std::any_of(M().voices.begin(), M().voices.end(),
                       [this](const AudioOut::Voice& v) { return v.id == voice_; });
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (voice_ == 0) return;
    for (AudioOut::Voice& voice : M().voices)
        if (voice.id == voice_) voice.volume = v;
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
    if (oneShot) StartVoice(*this, std::move(oneShot), volume * volumeScale, false);
}

std::vector<AudioOut::Voice>& AudioOut::voices() {
    return M().voices;
}
const std::vector<AudioOut::PlayRecord>& AudioOut::history() {
    return M().history;
}
void AudioOut::ClearHistory() {
    Mixer& m = M();
    m.history.clear();
    m.voices.clear();
    m.effectLevel = 0;
    m.duck = 1;
}

void AudioClip::SetSamples(std::span<const float> wave) {
    samples.resize(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(wave[i], -1.0f, 1.0f) * kFullScale));
}

namespace {

// Adds what a voice sounds over the next n samples into out at gain.
void AddVoice(const AudioOut::Voice& v, float* out, std::size_t n, float gain) {
    if (v.clip->stream) {
        v.clip->stream->AddTo(out, n, v.position, gain);
        return;
    }
    const std::vector<std::int16_t>& s = v.clip->samples;
    const std::size_t len = s.size();
    if (len == 0) return;
    const float step = gain / AudioClip::kFullScale;
    std::size_t pos = v.position;
    if (v.loop) pos %= len;
    for (std::size_t i = 0; i < n; ++i) {
        if (pos >= len) {
            if (!v.loop) break;
            pos = 0;
        }
        out[i] += static_cast<float>(s[pos++]) * step;
    }
}

}  // namespace

void AudioOut::Mix(float* out, std::size_t n) {
    Mixer& m = M();
    std::fill(out, out + n, 0.0f);
    m.music.assign(n, 0.0f);
    const float master = masterVolume();
    for (const Voice& v : m.voices) {
        if (!v.clip || !v.source) continue;
        const float gain = v.volume * (v.ignoreMasterVolume ? 1 : master);
        if (gain == 0) continue;
        AddVoice(v, v.clip->music ? m.music.data() : out, n, gain);
    }
    // The effects' level follows their peaks at once and falls back over 80 ms; the duck
    // follows it down in 5 ms and lets go over 250 ms, so a run of ticks holds it down
    // and the music never pumps between them.
    constexpr float kRate = AudioClip::kSampleRate;
    static const float kLevelFall = std::exp(-1 / (0.08f * kRate));
    static const float kDown = 1 - std::exp(-1 / (0.005f * kRate));
    static const float kUp = 1 - std::exp(-1 / (0.25f * kRate));
    static const float kDucked = std::pow(10.0f, -kDuckDb / 20);
    for (std::size_t i = 0; i < n; ++i) {
        m.effectLevel = std::max(std::abs(out[i]), m.effectLevel * kLevelFall);
        const float target = m.effectLevel > kDuckThreshold ? kDucked : 1.0f;
        m.duck += (target - m.duck) * (target < m.duck ? kDown : kUp);
        out[i] = Limit(out[i] + m.music[i] * m.duck);
    }
}

void AudioOut::Advance(std::size_t samples) {
    auto& voices = M().voices;
    for (auto& v : voices) {
        if (!v.clip) continue;
        if (v.clip->stream) {
            v.position += samples;
            continue;
        }
        if (v.clip->samples.empty()) continue;
        v.position += samples;
        if (v.loop) v.position %= v.clip->samples.size();
    }
    std::erase_if(voices, [](const Voice& v) {
        return !v.source || !v.clip ||
               (!v.clip->stream && !v.loop && v.position >= v.clip->samples.size());
    });
}

}  // namespace eng
