/*
 * Asks uname for the kernel release and copies it out.
 */
#include "platform/os_info.h"

#include <sys/utsname.h>

namespace platform {

std::string KernelRelease() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return name.release;
}

}  // namespace platform
