#pragma once
// Builds a language file in memory and writes files into a test's folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/byte_io.h"

namespace gui_test {

// A language file: "XLAT", 4 unused bytes, the entry count, (id, offset) entries, texts.
inline std::vector<std::uint8_t> LanguageFile(const std::map<std::uint32_t, std::string>& texts) {
  core::ByteWriter out;
  out.Bytes("XLAT", 4);
  out.U32(0);
  out.U32(static_cast<std::uint32_t>(texts.size()));
  std::uint32_t offset = 12 + 8 * static_cast<std::uint32_t>(texts.size());
  for (const auto& [id, text] : texts) {
    out.U32(id);
    out.U32(offset);
    offset += static_cast<std::uint32_t>(text.size() + 1);
  }
  for (const auto& [id, text] : texts) out.Bytes(text.c_str(), text.size() + 1);
  return out.bytes();
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace gui_test
