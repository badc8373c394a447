/*
 * Builds the nine rows over the table's own storage and gives each the same callback, which logs
 * the write and then runs the test's hook.
 */
#include "support/test_variables.h"

namespace gui_test {

using gui::ScreenVariable;

// The cast is unchecked, so this callback may only be used on rows of a TestVariableTable.
void RecordCall(gui::ScreenVariableTable* table, ScreenVariable* row, std::uint32_t value) {
  auto* t = static_cast<TestVariableTable*>(table);
  t->calls.push_back({row->id, value});
  if (t->on_write) t->on_write(*row);
}

// Only the address of `duplicate` is taken, as that member is not yet initialised here. Row 8
// repeats the id of row 0 with separate storage.
VariableStorage& TestVariableTable::Build(VariableStorage& s, std::uint8_t* duplicate) {
  s.rows[0] = ScreenVariable::U8(kU8, &s.u8, RecordCall);
  s.rows[1] = ScreenVariable::U16(kU16, &s.u16, RecordCall);
  s.rows[2] = ScreenVariable::U32(kU32, &s.u32, RecordCall);
  s.rows[3] = ScreenVariable::S8(kS8, &s.s8, RecordCall);
  s.rows[4] = ScreenVariable::OwnedText(kOwnedText, RecordCall);
  s.rows[5] = ScreenVariable::TextRef(kTextRef, "referenced", RecordCall);
  s.rows[6] = ScreenVariable::Value(kValue, 7, RecordCall);
  s.rows[7] = ScreenVariable::OfType(kUnknownType, 9, RecordCall);
  s.rows[8] = ScreenVariable::U8(kU8, duplicate, RecordCall);
  return s;
}

// The rows are built before the table base indexes them: the storage base comes first.
TestVariableTable::TestVariableTable()
    : VariableStorage(), gui::ScreenVariableTable(Build(*this, &duplicate).rows, 9) {}

}  // namespace gui_test
