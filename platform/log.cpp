/*
 * Sends each log line to up to three receivers (stderr, a file and a sink) held in one shared
 * state. One mutex covers both the settings and the writing, so lines from several threads do not
 * mix. LogF formats and passes on to Log, and LogCapture works by swapping in its own sink and
 * putting the old one back.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  LogSink sink;
};

LogState& Global() {
  static LogState state;
  return state;
}

}  // namespace

void Log(std::string_view line) {
  std::string text(line);
  if (text.empty() || text.back() != '\n') text.push_back('\n');
  LogState& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.quiet) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  if (s.file) {
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fflush(s.file);
  }
  // The sink gets the line without its newline. It runs with the mutex held, so it must not call
  // back into this log, which would lock the same mutex twice.
  if (s.sink) s.sink(std::string_view(text.data(), text.size() - 1));
}

void LogF(const char* format, ...) {
  // A line nobody receives is not formatted: loaders refusing damaged input log a line per
  // refusal, and tests and fuzz runs read such input by the thousand with the log quiet.
  {
    // The lock ends with this block because Log takes it again and the mutex is not recursive.
    LogState& s = Global();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.quiet && !s.file && !s.sink) return;
  }
  // Longer messages are cut to 2047 characters.
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Log(buffer);
}

bool SetLogFile(const std::string& path) {
  LogState& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The old file is closed first, so a failed open leaves file logging off.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void SetLogQuiet(bool quiet) {
  LogState& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.quiet = quiet;
}

LogSink SetLogSink(LogSink sink) {
  LogState& s = Global();
  std::lock_guard<std::mutex> lock(s.mutex);
  LogSink previous = std::move(s.sink);
  s.sink = std::move(sink);
  return previous;
}

struct LogCapture::State {
  std::mutex mutex;
  std::string text;
};

LogCapture::LogCapture() : state_(new State) {
  State* st = state_;
  previous_ = SetLogSink([st](std::string_view line) {
    std::lock_guard<std::mutex> lock(st->mutex);
    st->text.append(line);
    st->text.push_back('\n');
  });
}

LogCapture::~LogCapture() {
  // Waits for the log mutex, so no line is still inside the sink when the state it points to is
  // deleted. Nested captures must end in reverse order for the right sink to return.
  SetLogSink(std::move(previous_));
  delete state_;
}

std::string LogCapture::Text() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->text;
}

// Counts occurrences that do not overlap, not lines: a line holding the needle twice adds two.
int LogCapture::CountContaining(std::string_view needle) const {
  std::string text = Text();
  int count = 0;
  for (std::size_t pos = text.find(needle); pos != std::string::npos;
       pos = text.find(needle, pos + needle.size()))
    ++count;
  return count;
}

}  // namespace platform
