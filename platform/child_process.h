#pragma once
// ChildProcess: starts a program with extra environment variables in a given directory,
// its standard output and error going to a file. Tests use it to run the game itself.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::vector<std::pair<std::string, std::string>>& environment,
             const std::string& directory, const std::string& output_file);
  // Asks the child to end (SIGTERM).
  void Terminate();
  // The exit status once the child has ended within the time-out; a child ended by a
  // signal gives 128 + the signal number.
  std::optional<int> WaitExit(int timeout_ms);

 private:
  int pid_ = -1;
};

// Makes a fresh private directory under the system's temporary directory.
std::string MakeTemporaryDirectory(const std::string& prefix);
// Removes a directory tree (best effort).
void RemoveDirectoryTree(const std::string& path);

}  // namespace platform
