#pragma once
// Small helpers shared by the league tests: a scratch folder and file access.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace league_test {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("glacier_league_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_ / "saves");
    std::filesystem::create_directories(path_ / "database");
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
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
