#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string& StartupDir() {
  static std::string dir;
  return dir;
}

}  // namespace

void RecordStartupDirectories() {
  std::error_code ec;
  StartupDir() = std::filesystem::current_path(ec).string();
}

const std::string& StartupDirectory() { return StartupDir(); }

}  // namespace platform
