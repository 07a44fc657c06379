// Audio: clips, per-object sources and the master volume.
//
// Sources start voices in the engine's mixer; the desktop backend mixes them, the
// headless backend lets them run silent. Every play is also recorded, so tests can read
// which clips played.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/object.h"

namespace eng {

// A sound made as it plays instead of held as samples: minutes of music cost only the
// notes they are made of. It never ends; what repeats, and when, is its own.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    // Adds n samples, from position on (counted from the stream's start), times gain into
    // out (mono, -1..1). The same position always gives the same sound.
    virtual void AddTo(float* out, std::size_t n, std::uint64_t position, float gain) const = 0;
    // What the stream holds to make its sound.
    virtual std::size_t HeldBytes() const = 0;
};

struct AudioClip {
    static constexpr int kSampleRate = 44100;
    // Full scale of a sample: 16 bits hold the game's sounds with nothing to hear lost, in
    // half the room of floats.
    static constexpr float kFullScale = 32767;
    std::string name;
    std::vector<std::int16_t> samples;  // mono, -kFullScale..kFullScale
    // Made as it plays instead (samples stay empty); such a clip never ends.
    std::shared_ptr<const AudioStream> stream;
    // Music steps back under the effects while they sound, so they stand out of it.
    bool music = false;
    // Seconds; a stream has no end, and gives 0.
    float length() const { return static_cast<float>(samples.size()) / kSampleRate; }
    // The sample at i as -1..1.
    float at(std::size_t i) const { return static_cast<float>(samples[i]) / kFullScale; }
    // Takes samples in -1..1, rounded to the nearest step; what lies outside is clipped.
    void SetSamples(std::span<const float> wave);
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource final : public Component {
  public:
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnCreate = false;
    // Heard whatever the master volume: what plays while the rest is hushed (a pause's
    // music).
    bool ignoreMasterVolume = false;

    // Plays clip from the start, replacing what this source played with Play.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Sets volume, also for what this source is playing with Play.
    void SetVolume(float v);
    // Plays a clip once over whatever else plays, at volume × volumeScale.
    void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);

    std::uint64_t voiceId() const { return voice_; }

  private:
    std::uint64_t voice_ = 0;
};

namespace AudioOut {
float masterVolume();
void SetMasterVolume(float volume);

struct Voice {
    std::uint64_t id = 0;
    AudioClipRef clip;
    Ref<AudioSource> source;
    float volume = 1;
    bool loop = false;
    bool ignoreMasterVolume = false;
    std::size_t position = 0;  // next sample
};
// The voices now playing. A voice ends with its clip (unless it loops) and with its source.
std::vector<Voice>& voices();
// Moves every voice on by that many samples and ends those that are over; a backend
// without sound output calls it so voices end on time.
void Advance(std::size_t samples);
// Writes the next n samples of every voice together into out (mono, -1..1): each voice
// at its volume times the master volume, looping voices wrapping round, others falling
// silent at their end; a sum above -1 dBFS is bent softly below full scale rather than
// clipped. While effects sound above kDuckThreshold, music is ducked by kDuckDb, going
// down within a few milliseconds and back up over a quarter of a second; that envelope
// is the mix's own and moves on with every call. Does not move the voices on;
// Advance(n) does that after.
void Mix(float* out, std::size_t n);
constexpr float kDuckDb = 10;
constexpr float kDuckThreshold = 0.002f;  // -54 dBFS

struct PlayRecord {
    std::string clip;
    float volume;
    std::int64_t frame;
};
const std::vector<PlayRecord>& history();
void ClearHistory();
}  // namespace AudioOut

}  // namespace eng
