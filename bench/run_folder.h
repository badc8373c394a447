#pragma once
// A folder of this run's own under the system's temporary folder, removed with
// the object: two benchmark runs at once never write into each other's files.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace bench {

class RunFolder {
 public:
  explicit RunFolder(const std::string& stem) {
    std::random_device random;
    std::error_code ec;
    // create_directory is false for a name that exists: another run's, so try another.
    do {
      path_ = std::filesystem::temp_directory_path() / (stem + "." + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_, ec) && !ec);
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
