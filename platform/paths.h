#pragma once
// Directories the program records before it opens any file.
#include <string>

namespace platform {

// Records the directory the program was started in (the executable's own directory is
// ExecutableDirectory in driver_library.h).
void RecordStartupDirectories();
// The directory the program was started in ("" before RecordStartupDirectories).
const std::string& StartupDirectory();

}  // namespace platform
