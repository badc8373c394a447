#pragma once
// The league's log: one line per event that a caller cannot see in a return value
// (a team with more dressed players than a match holds, a skipped record). The lines
// go to standard error unless a sink is installed; tests install one to read them.
#include <functional>
#include <string>
#include <string_view>

namespace league {

using LogSink = std::function<void(std::string_view line)>;
// Installs a sink (null restores standard error); returns the one it replaces.
LogSink SetLogSink(LogSink sink);
void LogLine(std::string_view line);

}  // namespace league
