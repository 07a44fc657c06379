// The recording reader on any bytes at all: it must refuse or read, never crash, read
// out of bounds, leak or take memory beyond its limits. libFuzzer's entry point; the
// corpus driver beside it runs the same on the stored corpus and its mutations.
//
// Half the inputs are taken as files as they come; the other half as the inflated
// frames, wrapped in a valid header and compressed, so that mutations reach the frame
// decoder instead of stopping at the stream's checksum.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/compress.h"
#include "platform/recording.h"

namespace {

void Read(std::span<const std::uint8_t> file) {
    eng::RecordingLimits limits;
    limits.maxInflatedBytes = 1 << 20;
    limits.maxFrames = 100000;
    eng::RecordingReader reader;
    if (!reader.Open(file, limits)) return;
    eng::RecordedFrame frame;
    while (reader.Next(frame)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        Read(rest);
        return 0;
    }
    std::vector<std::uint8_t> file = {'G', 'L', 'Y', 'R', eng::RecordingHeader::kFormatVersion,
                                      0,   1,   0};
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(rest.size() >> (8 * i)));
    const std::vector<std::uint8_t> packed = eng::Compress::Deflate(rest);
    file.insert(file.end(), packed.begin(), packed.end());
    Read(file);
    return 0;
}
