/*
 * Sends log messages and plain output lines either to a replaceable sink or, while none is set, to
 * stderr and stdout. Each stream has its own static sink slot, so redirecting one leaves the other
 * alone.
 */
#include "platform/log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace eng {
namespace {

LogConsole::Sink& ConsoleSink() {
    static LogConsole::Sink sink;
    return sink;
}

StdOut::Sink& OutSink() {
    static StdOut::Sink sink;
    return sink;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void LogConsole::Write(LogLevel level, std::string_view message) {
    // An installed sink replaces the stderr output, and it gets the level and the bare message
    // without prefix or tag.
    if (const auto& sink = ConsoleSink()) {
        sink(level, message);
        return;
    }
    // The view need not end in a zero byte, so its length goes in as the precision.
    std::fprintf(stderr, "glyphery: %s%.*s\n", LevelTag(level), static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
}

void LogConsole::SetSink(Sink sink) {
    ConsoleSink() = std::move(sink);
}

void StdOut::WriteLine(std::string_view line) {
    if (const auto& sink = OutSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void StdOut::SetSink(Sink sink) {
    OutSink() = std::move(sink);
}

}  // namespace eng
