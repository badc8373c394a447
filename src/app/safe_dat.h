#pragma once
// SafeDatGuard: the one-byte file safe.dat that brackets every display start. It holds
// 1 while a start is under way and 0 otherwise; a 1 found at the next program start
// means the previous start never finished (a driver took the process down), and the
// program then starts the plain software driver at 640 x 480.
//
// The file lives beside the settings file. A file that cannot be written costs one
// log line and never stops a start.
#include <string>

namespace app {

class SafeDatGuard {
 public:
  static constexpr const char* kFileName = "safe.dat";
  // Longest start of the file WasLeftSet reads.
  static constexpr std::size_t kReadLimit = 4096;

  // The file beside the settings file (g_SettingsFile).
  static std::string DefaultPath();
  // An empty path follows the settings file (DefaultPath at each use).
  explicit SafeDatGuard(std::string path = {}) : path_(std::move(path)) {}
  void SetPath(std::string path) { path_ = std::move(path); }

  void Set();
  void Clear();
  // True when the file's first character after any white space is the byte 1.
  bool WasLeftSet() const;
  std::string path() const { return path_.empty() ? DefaultPath() : path_; }
  // Whether this guard wrote 1 and has not cleared it since.
  bool is_set() const { return set_; }

 private:
  void Write(char byte);

  std::string path_;
  bool set_ = false;
  bool failure_logged_ = false;
};

}  // namespace app
