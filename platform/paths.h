#pragma once
// Directories the program works from: the one it was started in, recorded before it opens
// any file, and the one its executable lives in (the run image: oddi/, data/).
#include <string>

namespace platform {

// Records the directory the program was started in.
void RecordStartupDirectories();
// The directory the program was started in ("" before RecordStartupDirectories).
const std::string& StartupDirectory();
// Directory of the running executable (from /proc/self/exe), without a trailing '/';
// "." when the link cannot be read.
std::string ExecutableDirectory();

}  // namespace platform
