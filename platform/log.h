#pragma once
// Thread-safe line logging: whole lines to stderr, optionally to a file, and to a
// capture sink that tests install to read what was logged.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes one line (a trailing newline is added when missing).
void Log(std::string_view line);
// printf-style convenience.
void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Also append every line to this file (empty path stops it). Returns false when it can't open.
bool SetLogFile(const std::string& path);
// Silences stderr output (the capture sink and the file still receive lines).
void SetLogQuiet(bool quiet);

using LogSink = std::function<void(std::string_view line)>;
// Installs a sink that receives every line; returns the previous one.
LogSink SetLogSink(LogSink sink);

// RAII capture for tests: collects every line logged while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string Text() const;
  int CountContaining(std::string_view needle) const;

 private:
  struct State;
  State* state_;
  LogSink previous_;
};

}  // namespace platform
