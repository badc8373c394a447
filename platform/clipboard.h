#pragma once
// The desktop clipboard's text for the developer console's paste. Window thread only.
#include <string>
#include <string_view>

namespace platform {

class Clipboard {
 public:
  // The clipboard's text as Windows-1252 bytes; characters Windows-1252 has no code for
  // are dropped. Empty when the clipboard holds no text or cannot be read.
  static std::string GetText();
};

// UTF-8 to Windows-1252, dropping what has no code there and every malformed sequence.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace platform
