#pragma once
// What the operating system says about itself.
#include <string>

namespace platform {

// The kernel release ("6.1.0-18-amd64"), empty when it cannot be read.
std::string KernelRelease();

}  // namespace platform
