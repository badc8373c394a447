#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace platform {

bool RaiseCurrentThreadToTimeCritical() {
  static std::atomic<bool> refusal_logged{false};
  // The highest niceness wins over the normal threads without a real-time policy,
  // which could starve the desktop if a tick ever spun.
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -20) == 0) return true;
  const int error = errno;
  if (!refusal_logged.exchange(true))
    LogF("Thread priority: raising to time-critical refused (%s); running at normal priority", std::strerror(error));
  return false;
}

bool GetCurrentThreadPriority(int* priority) {
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  // -1 is also a valid niceness: only errno tells a failure.
  errno = 0;
  const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (value == -1 && errno != 0) return false;
  *priority = value;
  return true;
}

void RestoreCurrentThreadPriority(int priority) {
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  // Lowering a priority is always allowed; a refusal leaves the thread where it is.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), priority);
}

}  // namespace platform
