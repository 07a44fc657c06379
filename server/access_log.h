// Lines on standard error: one per request, and the server's own messages. Each line
// is one write(2), so lines from different threads never interleave.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphery::scores {

void log_line(std::string_view text) noexcept;

// client "METHOD path" status bytes microseconds. In client, method and path, quotes,
// backslashes, control characters and bytes beyond ASCII are written as \xHH. Bodies are
// never logged: they carry the signatures.
void log_access(std::string_view client, std::string_view method, std::string_view path, int status,
                std::size_t bytes, long long micros);

// The same line without the time stamp and line end.
std::string access_line(std::string_view client, std::string_view method, std::string_view path,
                        int status, std::size_t bytes, long long micros);

}  // namespace glyphery::scores
