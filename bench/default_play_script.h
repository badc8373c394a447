#pragma once
// The built default play script as the match's script for a benchmark's lifetime; the
// script before it is put back at the end. For benchmarks built with GLACIER_DATA_DIR.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/play_script_file.h"

namespace bench {

class DefaultPlayScript {
 public:
  DefaultPlayScript() : saved_(game::PlayScriptFile::BuiltInImage()) {
    std::ifstream in(std::string(GLACIER_DATA_DIR) + "/scripts/SCRIPTS.bin", std::ios::binary);
    game::PlayScriptFile::SetBuiltInImage({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
  ~DefaultPlayScript() { game::PlayScriptFile::SetBuiltInImage(saved_); }
  DefaultPlayScript(const DefaultPlayScript&) = delete;
  DefaultPlayScript& operator=(const DefaultPlayScript&) = delete;

 private:
  std::vector<std::uint8_t> saved_;
};

}  // namespace bench
