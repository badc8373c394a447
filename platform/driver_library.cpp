/*
 * Reduces a driver name to a checked base name, builds its path beside the executable and loads
 * it. Open closes the current library first, so a refused or failed load leaves none open;
 * pointers from Symbol must not be used after Close.
 */
#include "platform/driver_library.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace platform {

DriverLibrary::~DriverLibrary() { Close(); }

std::string DriverLibrary::ResolveName(std::string_view name) {
  if (name.starts_with("oddi\\") || name.starts_with("oddi/")) name.remove_prefix(5);
  if (name.ends_with(".dll")) name.remove_suffix(4);
  else if (name.ends_with(".so")) name.remove_suffix(3);
  if (name.size() < 5 || name.size() > 16 || !name.starts_with("oddi")) return {};
  // No slash or dot gets through, so PathFor stays inside oddi/: "oddi/oddisftd.dll" loses prefix
  // and suffix and becomes "oddisftr", while "oddi/oddi/x" keeps a slash and is refused.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
  if (name == "oddisftd") return "oddisftr";
  return std::string(name);
}

std::string DriverLibrary::PathFor(std::string_view name) {
  std::string base = ResolveName(name);
  if (base.empty()) return {};
  return ExecutableDirectory() + "/oddi/" + base + ".so";
}

bool DriverLibrary::Open(std::string_view name) {
  Close();
  std::string path = PathFor(name);
  if (path.empty()) {
    error_ = "refused driver name";
    return false;
  }
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "cannot load";
    return false;
  }
  error_.clear();
  return true;
}

void* DriverLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DriverLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform
