/*
 * Keeps the marker on disk, so it outlives a process that dies between Set and Clear. WasLeftSet
 * must be asked before this run's own Set, which overwrites what the last run left.
 */
#include "app/safe_dat.h"

#include <filesystem>

#include "app/settings.h"
#include "platform/log.h"
#include "platform/small_file.h"

namespace app {

std::string SafeDatGuard::DefaultPath() {
  const std::string& settings = g_SettingsFile.path();
  // An empty path makes Write report a failure and WasLeftSet answer false.
  if (settings.empty()) return {};
  return (std::filesystem::path(settings).parent_path() / kFileName).string();
}

void SafeDatGuard::Write(char byte) {
  std::string error = "no settings folder";
  const std::string file = path();
  if (!file.empty() && platform::WriteSmallFile(file, std::string_view(&byte, 1), &error)) return;
  if (!failure_logged_) platform::Log("Cannot write the display-start guard " + file + ": " + error);
  failure_logged_ = true;
}

void SafeDatGuard::Set() {
  Write('\x01');
  set_ = true;
}

void SafeDatGuard::Clear() {
  Write('\x00');
  set_ = false;
}

bool SafeDatGuard::WasLeftSet() const {
  std::string content;
  const std::string file = path();
  if (file.empty() || !platform::ReadSmallFile(file, kReadLimit, &content)) return false;
  // The first character that is not white space decides: a newline followed by byte 1 gives true,
  // while a cleared file's byte 0 is not skipped and gives false.
  for (char c : content) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
    return c == '\x01';
  }
  return false;
}

}  // namespace app
