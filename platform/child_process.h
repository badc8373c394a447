#pragma once
// ChildProcess: starts a program with its arguments and extra environment variables in a
// given directory, its standard output and error going to a file. No shell is involved: each
// argument reaches the program exactly as given. Tests use it to run the game itself.
#include <cstddef>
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

  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts `program` (a path, not looked up on PATH) with argv[0] the program and then
  // `arguments` in order. False when the program could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments, const Environment& environment,
             const std::string& directory, const std::string& output_file);
  // The same, with no arguments.
  bool Start(const std::string& program, const Environment& environment, const std::string& directory,
             const std::string& output_file) {
    return Start(program, {}, environment, directory, output_file);
  }
  // Asks the child to end (SIGTERM).
  void Terminate();
  // The exit status once the child has ended within the time-out; a child ended by a
  // signal gives 128 + the signal number.
  std::optional<int> WaitExit(int timeout_ms);
  // The child's process id while it runs (-1 before a start).
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

// What RunCommand saw of a program.
struct CommandOutput {
  bool started = false;    // false: not found on PATH or could not be started
  bool timed_out = false;  // still running at the time-out, so killed
  std::string text;        // standard output and error as they came, at most max_bytes
  bool cut = false;        // output past max_bytes was read and dropped
};

// Runs command[0] (looked up on PATH) with the rest as its arguments, no shell involved,
// standard input empty and standard output and error read back through a pipe. A child
// still running after timeout_ms is killed; the call returns once it has ended.
CommandOutput RunCommand(const std::vector<std::string>& command, int timeout_ms, std::size_t max_bytes);

// Makes a fresh private directory under the system's temporary directory.
std::string MakeTemporaryDirectory(const std::string& prefix);
// Removes a directory tree (best effort).
void RemoveDirectoryTree(const std::string& path);

}  // namespace platform
