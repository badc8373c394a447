#pragma once
// The whole content of a file, or an empty text when it cannot be read.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace support {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace support
