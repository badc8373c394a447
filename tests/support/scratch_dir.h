#pragma once
// A scratch folder of the running test's own: <scratch root>/<Suite>.<Case>, made empty
// when the test starts and removed when it ends. Two tests never share one, whether ctest
// runs them in parallel processes or one executable runs them in shuffled order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace support {

// The running test's folder name under the scratch root ("/" of parameterised names
// becomes "_").
inline std::filesystem::path TestScratchPath() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no_test";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::filesystem::path(GLACIER_SCRATCH_DIR) / name;
}

class ScratchDir {
 public:
  ScratchDir() : path_(TestScratchPath()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace support
