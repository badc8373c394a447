#pragma once
// SingleInstance: one running game per user. The holder keeps an flock on "glacier.lock"
// and listens on the UNIX socket "glacier.sock" beside it. A later start that cannot take
// the lock sends one raise byte to the holder and exits. The directory is
// $XDG_RUNTIME_DIR, else /tmp/glacier-<uid>/ (created 0700, refused when not ours).
#include <string>

namespace platform {

class SingleInstance {
 public:
  enum class Result { kHolder, kAlreadyRunning, kError };
  static constexpr char kRaiseByte = 'R';

  // The per-user directory (created when it is the /tmp fallback); empty on failure.
  static std::string DefaultDirectory(std::string* error);

  explicit SingleInstance(std::string directory);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and opens the socket (a stale socket file is removed first).
  Result Acquire(std::string* error);
  // Holder: without blocking, takes at most one pending connection, reads one byte and
  // closes it. True when the byte asked for a raise; anything else is ignored.
  bool PollRaise();
  // A start that found the game running: sends the raise byte. False when nobody answered.
  bool SendRaise() { return SendByte(kRaiseByte); }
  // Sends one byte to the holder (anything but the raise byte is ignored there).
  bool SendByte(char byte);

  const std::string& lock_path() const { return lock_path_; }
  const std::string& socket_path() const { return socket_path_; }

 private:
  std::string directory_;
  std::string lock_path_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

}  // namespace platform
