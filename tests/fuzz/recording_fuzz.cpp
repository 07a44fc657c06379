// The recording reader on any bytes at all: it must refuse or read, never crash, read
// out of bounds, leak or take memory beyond its limits. libFuzzer's entry point; the
// corpus driver beside it runs the same on the stored corpus and its mutations.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::RecordingLimits limits;
    limits.maxInflatedBytes = 1 << 20;
    limits.maxFrames = 100000;
    eng::RecordingReader reader;
    if (!reader.Open(std::span<const std::uint8_t>(data, size), limits)) return 0;
    eng::RecordedFrame frame;
    while (reader.Next(frame)) {
    }
    return 0;
}
