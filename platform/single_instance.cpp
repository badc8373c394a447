/*
 * Uses a file lock to decide which process is the holder and a UNIX socket to reach it. Acquire
 * takes the lock first and only then replaces the socket file; a process told kAlreadyRunning can
 * call SendByte, and the holder picks the byte up by calling PollRaise regularly. The lock and the
 * socket last until the destructor.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// False when the path and its terminating zero don't fit sun_path, rather than cutting the path
// short.
bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string SingleInstance::DefaultDirectory(std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path or one that is no directory is passed over for the /tmp fallback.
  if (runtime && runtime[0] == '/') {
    struct stat st;
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  }
  const uid_t uid = getuid();
  const std::string dir = "/tmp/glacier-" + std::to_string(uid);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = ErrnoText(("cannot create " + dir).c_str());
    return {};
  }
  // Another user may have made the directory first: use it only when it is ours and private.
  struct stat st;
  // lstat doesn't follow a symbolic link, so a link under this name is refused even if it leads to
  // a directory of this user.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
    if (error) *error = dir + " is not a directory of this user";
    return {};
  }
  // Mode 0755 leaves 0055 under the mask and is tightened to 0700; 0700 leaves 0 and needs no
  // change.
  if ((st.st_mode & 0077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    if (error) *error = ErrnoText(("cannot make " + dir + " private").c_str());
    return {};
  }
  return dir;
}

SingleInstance::SingleInstance(std::string directory)
    : directory_(std::move(directory)),
      lock_path_(directory_ + "/glacier.lock"),
      socket_path_(directory_ + "/glacier.sock") {}

SingleInstance::~SingleInstance() {
  // The socket file goes while the lock is still held; after the release, it could already be the
  // next holder's.
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
}

SingleInstance::Result SingleInstance::Acquire(std::string* error) {
  lock_fd_ = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    if (error) *error = ErrnoText(("cannot open " + lock_path_).c_str());
    return Result::kError;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    // Read errno before close, which may overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    if (!busy && error) *error = ErrnoText("cannot lock");
    close(lock_fd_);
    lock_fd_ = -1;
    return busy ? Result::kAlreadyRunning : Result::kError;
  }
  // We hold the lock, so any socket file left here belongs to a game that is gone.
  unlink(socket_path_.c_str());
  sockaddr_un address;
  if (!FillAddress(socket_path_, &address)) {
    if (error) *error = "socket path too long: " + socket_path_;
    return Result::kError;
  }
  // Non-blocking, so that accept4 in PollRaise returns at once when nobody is waiting.
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // The mode is set before listen, because nobody can connect until then.
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(socket_path_.c_str(), 0600) != 0 || listen(listen_fd_, 4) != 0) {
    if (error) *error = ErrnoText(("cannot listen on " + socket_path_).c_str());
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
    return Result::kError;
  }
  return Result::kHolder;
}

bool SingleInstance::PollRaise() {
  if (listen_fd_ < 0) return false;
  const int peer = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return false;
  // The sender writes its byte right after connecting; wait for it only briefly.
  pollfd wait{peer, POLLIN, 0};
  char byte = 0;
  // Waits at most 50 ms. A peer that closes without writing makes read return 0, which counts as
  // no raise.
  const bool got = poll(&wait, 1, 50) == 1 && read(peer, &byte, 1) == 1;
  close(peer);
  return got && byte == kRaiseByte;
}

bool SingleInstance::SendByte(char byte) {
  sockaddr_un address;
  if (!FillAddress(socket_path_, &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // MSG_NOSIGNAL turns a holder that has gone away into a failed send instead of a SIGPIPE. True
    // means the byte was queued, not that it was read.
    sent = send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
  }
  close(fd);
  return sent;
}

}  // namespace platform
