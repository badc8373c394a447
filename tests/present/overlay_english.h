#pragma once
// The English overlay texts of the data build (langh/RudivozE.lan) registered in a language
// table set of their own for a test's life, and the set destroyed afterwards. A test that
// adds tables of its own removes them before this goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/language_tables.h"

namespace present_test {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScopedOverlayEnglish {
 public:
  ScopedOverlayEnglish() = default;
  ScopedOverlayEnglish(const ScopedOverlayEnglish&) = delete;
  ScopedOverlayEnglish& operator=(const ScopedOverlayEnglish&) = delete;
  ~ScopedOverlayEnglish() {
    if (core::LanguageTables* t = core::LanguageTables::Get()) {
      t->RemoveTable(bytes_.data());
      core::LanguageTables::Destroy();
    }
  }
  const std::uint8_t* data() const { return bytes_.data(); }
  // Reads and registers the table; a test asserts it (ASSERT_TRUE(english_.Load())).
  ::testing::AssertionResult Load() {
    bytes_ = ReadBytes(std::string(GLACIER_DATA_DIR) + "/langh/RudivozE.lan");
    if (bytes_.empty()) return ::testing::AssertionFailure() << "no langh/RudivozE.lan in the data build";
    core::LanguageTables::Create(1);
    if (!core::LanguageTables::Get()->AddTable(bytes_.data(), bytes_.size()))
      return ::testing::AssertionFailure() << "the English overlay table does not register";
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace present_test
