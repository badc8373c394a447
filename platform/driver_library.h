#pragma once
// Loading render drivers. A driver is named by base name only and always comes
// from the oddi/ folder beside the executable: accepted names are "oddi\x",
// "oddi/x" and "x", each with an optional ".dll" or ".so", where x is "oddi"
// followed by lower-case letters or digits, 16 characters at most. "oddisftd" is
// another name of "oddisftr". Anything else is refused before any file is opened,
// so a setting can never make the game run code from elsewhere.
#include <string>
#include <string_view>

namespace platform {

class DriverLibrary {
 public:
  DriverLibrary() = default;
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  // The driver's base name ("oddisftr"), or empty when the name is refused.
  static std::string ResolveName(std::string_view name);
  // <exe dir>/oddi/<base>.so for an accepted name, else empty.
  static std::string PathFor(std::string_view name);

  // Resolves and opens (RTLD_NOW | RTLD_LOCAL); false when refused or not loadable.
  bool Open(std::string_view name);
  void* Symbol(const char* name) const;
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& LastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
