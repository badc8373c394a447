#pragma once
// The directory the executable lives in (the run image: oddi/, data/). Where data files
// are looked for is recorded by core::DataFileLocator.
#include <string>

namespace platform {

// Directory of the running executable (from /proc/self/exe), without a trailing '/';
// "." when the link cannot be read.
std::string ExecutableDirectory();

// The process's working directory ("cd" and "cwd" of the console). ChangeDirectory is
// false when the directory cannot be entered; CurrentDirectory is empty when it cannot
// be read.
bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();

}  // namespace platform
