#pragma once
// A small variable table for the screen engine tests: one row of each type, with a
// callback that records every call, and storage of its own so tests never share state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/screen_variables.h"

namespace gui_test {

struct VariableStorage {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::int8_t s8 = 0;
  gui::ScreenVariable rows[9];
};

class TestVariableTable : private VariableStorage, public gui::ScreenVariableTable {
 public:
  // Widget ids of the rows, one per type; kDuplicate is a second row with kU8's id.
  static constexpr std::uint16_t kU8 = 100, kU16 = 101, kU32 = 102, kS8 = 103, kOwnedText = 104, kTextRef = 105,
                                 kValue = 106, kUnknownType = 107, kAbsent = 999;

  struct Call {
    std::uint16_t id;
    std::uint32_t value;
    bool operator==(const Call&) const = default;
  };

  TestVariableTable();

  void OnScreenLoaded(std::uint16_t screen) override { loaded.push_back(screen); }
  void OnScreenUnloaded(std::uint16_t screen) override { unloaded.push_back(screen); }

  using VariableStorage::s8;
  using VariableStorage::u16;
  using VariableStorage::u32;
  using VariableStorage::u8;
  std::uint8_t duplicate = 0;  // the storage of the second row with kU8's id
  std::vector<Call> calls;
  // Called after each write is recorded, with the row as written.
  std::function<void(const gui::ScreenVariable& row)> on_write;
  std::vector<std::uint16_t> loaded, unloaded;

 private:
  static VariableStorage& Build(VariableStorage& storage, std::uint8_t* duplicate);
};

// Records every callback into the table's calls.
void RecordCall(gui::ScreenVariableTable* table, gui::ScreenVariable* row, std::uint32_t value);

}  // namespace gui_test
