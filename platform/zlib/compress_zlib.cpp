// Compression through zlib; nothing here implements a compressor of its own.
#include <zlib.h>

#include <climits>

#include "platform/compress.h"

namespace eng::Compress {
namespace {

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool Inflate(std::span<const std::uint8_t> data, std::size_t expectedSize,
             std::vector<std::uint8_t>& out, std::string* error) {
    if (data.size() > UINT_MAX || expectedSize > UINT_MAX) return Fail(error, "too large");
    out.assign(expectedSize, 0);
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return Fail(error, "cannot start inflating");
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&s, Z_FINISH);
    // A stream that fills the buffer and still has more to give is longer than it says.
    if (rc == Z_BUF_ERROR && s.avail_out == 0) {
        std::uint8_t probe = 0;
        s.next_out = &probe;
        s.avail_out = 1;
        rc = inflate(&s, Z_FINISH);
        if (rc == Z_OK || rc == Z_BUF_ERROR || (rc == Z_STREAM_END && s.avail_out == 0)) {
            inflateEnd(&s);
            return Fail(error, "inflates to more than its stated size");
        }
    }
    const bool ended = rc == Z_STREAM_END;
    const std::size_t produced = expectedSize - s.avail_out;
    const std::size_t unread = s.avail_in;
    inflateEnd(&s);
    if (!ended) return Fail(error, rc == Z_DATA_ERROR ? "damaged data" : "truncated data");
    if (produced != expectedSize) return Fail(error, "inflates to less than its stated size");
    if (unread != 0) return Fail(error, "bytes after the compressed data");
    return true;
}

}  // namespace eng::Compress
