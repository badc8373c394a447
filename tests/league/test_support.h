#pragma once
// Small helpers shared by the league tests: a scratch folder and file access.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/game_setup.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "support/scratch_dir.h"

namespace league_test {

// The running test's own scratch folder with the "saves" and "database" folders the
// league expects.
class ScratchDir {
 public:
  ScratchDir() {
    std::filesystem::create_directories(dir_.path() / "saves");
    std::filesystem::create_directories(dir_.path() / "database");
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string str() const { return dir_.str(); }

 private:
  support::ScratchDir dir_;
};

// A database root over the paths with its objects made, as the program makes it at
// start-up (no bus, no clocks): the league empty (mode 0) until the test builds it.
struct TestRoot {
  explicit TestRoot(const league::PathResolver& paths, league::SeedSource& seeds = league::PerfCounterSeed())
      : root(paths, nullptr, seeds) {
    root.Create(setup, nullptr);
  }
  league::LeagueManager& manager() { return *root.GetManager(); }
  core::GameSetup setup;
  league::LeagueDatabase root;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Complements every byte of a record line, as the files store them.
inline std::string Complemented(std::string line) {
  for (char& c : line) c = static_cast<char>(~static_cast<unsigned char>(c));
  return line;
}

}  // namespace league_test
