#pragma once
// Directories the program records before it opens any file.
#include <string>

namespace platform {

// Records the current directory and the directory of the running executable.
void RecordStartupDirectories();
// The directory the program was started in ("" before RecordStartupDirectories).
const std::string& StartupDirectory();
// The directory holding the executable ("" before RecordStartupDirectories).
const std::string& ExecutableDirectory();

}  // namespace platform
