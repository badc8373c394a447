/*
 * Runs other programs through posix_spawn in two ways. ChildProcess starts one and returns at
 * once, and the caller then polls it with WaitExit; pid_ is positive only between a successful
 * Start and the moment the child is reaped, and the other methods test it before signalling or
 * waiting. RunCommand keeps no state and does the whole cycle in one call: spawn, read the output
 * through a pipe, kill on time-out, reap. Two helpers make and remove temporary directories.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace platform {

// SIGKILL cannot be caught, so the blocking wait that follows ends; that wait also reaps the
// child, which would otherwise stay a zombie.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const Environment& environment, const std::string& directory, const std::string& output_file) {
  // The child's environment: ours, with the given variables replaced or added.
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // The "=" makes the whole name match: HOME drops "HOME=/a" but keeps "HOMEPAGE=b".
    for (const auto& [name, value] : environment) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  // Points into the strings of entries, so it is filled only once entries has stopped growing.
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open: standard error then shares its file offset, so the two streams do not
  // overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Comes after the open, so a relative output_file is resolved against the caller's directory,
  // not the child's.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  pid_ = pid;
  return true;
}

void ChildProcess::Terminate() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

std::optional<int> ChildProcess::WaitExit(int timeout_ms) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // The system may reuse a reaped id; clearing it keeps Terminate and the destructor from
      // signalling a stranger.
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    // Tested after waitpid, so even a time-out of 0 checks the child once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

CommandOutput RunCommand(const std::vector<std::string>& command, int timeout_ms, std::size_t max_bytes) {
  CommandOutput out;
  if (command.empty() || command[0].empty()) return out;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must go, or read would never report the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return out;
  }
  out.started = true;

  // Read until the child closes its end (it and anything it started have ended or closed
  // their output) or the time runs out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out.timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline check above ends the wait
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // With max_bytes 10 and 8 bytes held, a read of 5 keeps 2 and sets cut. Reading goes on after
    // that so the child does not block on a full pipe.
    const std::size_t room = max_bytes - std::min(max_bytes, out.text.size());
    const std::size_t keep = std::min(room, static_cast<std::size_t>(n));
    out.text.append(buffer, keep);
    if (keep < static_cast<std::size_t>(n)) out.cut = true;
  }
  close(fds[0]);
  if (out.timed_out) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return out;
}

std::string MakeTemporaryDirectory(const std::string& prefix) {
  // mkdtemp overwrites the six X characters in place, so pattern ends up holding the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveDirectoryTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace platform
