#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string& StartupDir() {
  static std::string dir;
  return dir;
}
std::string& ExeDir() {
  static std::string dir;
  return dir;
}

}  // namespace

void RecordStartupDirectories() {
  std::error_code ec;
  StartupDir() = std::filesystem::current_path(ec).string();
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  ExeDir() = ec ? StartupDir() : exe.parent_path().string();
}

const std::string& StartupDirectory() { return StartupDir(); }
const std::string& ExecutableDirectory() { return ExeDir(); }

}  // namespace platform
