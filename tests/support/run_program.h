#pragma once
// Runs a command line through the shell, for tests of the command-line programs.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace support {

// Returns the program's exit status (-1 when it could not be run or did not exit) and its
// stdout and stderr together in out.
inline int RunProgram(const std::string& command, std::string* out) {
  out->clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) *out += buffer;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace support
