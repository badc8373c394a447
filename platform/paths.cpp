/*
 * Wraps std::filesystem calls with error codes, so a path that cannot be read or entered gives a
 * fallback value instead of an exception.
 */
#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ExecutableDirectory() {
  std::error_code ec;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || path.empty()) return ".";
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For an executable directly in the root the slash is at 0, and substr would return an empty
  // string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ChangeDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::current_path(path, ec);
  return !ec;
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::string path = std::filesystem::current_path(ec).string();
  return ec ? std::string() : path;
}

}  // namespace platform
