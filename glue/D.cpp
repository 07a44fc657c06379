/*
 * Assembles each numbered line in one buffer, then sends it to the editor console or to standard
 * output.
 */
#include "glue/D.h"

#include <string>

#include "platform/log.h"
#include "platform/time.h"

int D::cnt = 0;

void D::logxList(std::string_view format, std::span<const FormatArg> paramList) {
    static std::string line;  // reused, so logging allocates only when a line grows
    line.assign("KPLX ");
    line += std::to_string(cnt);
    line += ' ';
    FormatTo(line, format, paramList);
    if (eng::Application::isEditor())
        eng::LogConsole::Info(line);
    else
        eng::StdOut::WriteLine(line);
    // Counts up after the write, so cnt holds the next line's number.
    ++cnt;
}
