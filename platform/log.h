// The engine's log console and the process's standard output.
//
// Game diagnostics (D.logx) go to standard output; the engine's own messages (the
// preference stores, backend warnings) go to the log console, which is standard error.
// Both can be redirected to a sink, which the tests and the harness use to read them.
#pragma once

#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

namespace LogConsole {
using Sink = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view message);
inline void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
inline void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
inline void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

// Replaces the destination; an empty sink restores standard error.
void SetSink(Sink sink);
}  // namespace LogConsole

namespace StdOut {
using Sink = std::function<void(std::string_view line)>;

// Writes one line (a line break is added) and flushes it.
void WriteLine(std::string_view line);

// Replaces the destination; an empty sink restores the process's standard output.
void SetSink(Sink sink);
}  // namespace StdOut

}  // namespace eng
