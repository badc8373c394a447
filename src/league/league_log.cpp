/*
 * Keeps one process-wide sink behind a mutex and passes each line to it, or to standard error when
 * none is installed.
 */
#include "league/league_log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace league {
namespace {

std::mutex& SinkLock() {
  static std::mutex m;
  return m;
}
LogSink& Sink() {
  static LogSink sink;
  return sink;
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(SinkLock());
  return std::exchange(Sink(), std::move(sink));
}

void LogLine(std::string_view line) {
  LogSink sink;
  {
    // Copied under the lock but called outside it, so a sink may itself log or install another.
    std::lock_guard<std::mutex> lock(SinkLock());
    sink = Sink();
  }
  if (sink) {
    sink(line);
    return;
  }
  std::fprintf(stderr, "league: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace league
