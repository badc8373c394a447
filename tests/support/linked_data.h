#pragma once
// A copy of a data folder made of links, with one entry left out: every folder on the way
// to the missing entry is made, and every other entry in it is linked to the original.
// `to` must not exist yet.
#include <filesystem>

namespace support {

inline void LinkDataWithout(std::filesystem::path from, std::filesystem::path to,
                            const std::filesystem::path& missing) {
  namespace fs = std::filesystem;
  for (const fs::path& part : missing) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from))
      if (e.path().filename() != part) fs::create_symlink(e.path(), to / e.path().filename());
    from /= part;
    to /= part;
  }
}

}  // namespace support
