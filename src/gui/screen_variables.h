#pragma once
// The variable table: the only channel between the program and its screens. The owner
// (front end, pause menu) declares a static array of rows, each naming one value by a
// 16-bit widget id, and derives a table class from ScreenVariableTable. Every write of a
// row runs the row's callback, whoever wrote it.
//
// Rows keep typed storage: integer rows (types 0 to 3) the address of their integer,
// owned-text rows (4) a buffer from g_CoreHeap and its capacity, text-reference rows (5)
// a text pointer, value rows (6) the value and a text pointer beside it. Integer rows
// never take a text: a text write stores nothing there (the callback still runs), and
// their text read is "". Every text read of a row without text gives "", never null.
#include <cstdint>
#include <span>
#include <vector>

#include "gui/screen_node.h"

namespace gui {

class ScreenVariableTable;

enum ScreenVariableType : std::uint16_t {
  VarU8 = 0,
  VarU16 = 1,
  VarU32 = 2,
  VarS8 = 3,
  VarOwnedText = 4,
  VarTextRef = 5,
  VarValue = 6,
};

struct ScreenVariable {
  using Callback = void (*)(ScreenVariableTable* table, ScreenVariable* row, std::uint32_t value);

  std::uint16_t id = 0;
  std::uint16_t type = 0;
  void* address = nullptr;     // types 0 to 3
  char* buffer = nullptr;      // type 4, null until allocated
  std::uint16_t capacity = 0;  // type 4: characters the buffer holds before its zero
  const char* text = nullptr;  // types 5 and 6
  std::uint32_t value = 0;     // type 6
  Callback callback = nullptr;

  static constexpr ScreenVariable U8(std::uint16_t id, std::uint8_t* field, Callback cb = nullptr) {
    return Integer(id, VarU8, field, cb);
  }
  static constexpr ScreenVariable U16(std::uint16_t id, std::uint16_t* field, Callback cb = nullptr) {
    return Integer(id, VarU16, field, cb);
  }
  static constexpr ScreenVariable U32(std::uint16_t id, std::uint32_t* field, Callback cb = nullptr) {
    return Integer(id, VarU32, field, cb);
  }
  static constexpr ScreenVariable S8(std::uint16_t id, std::int8_t* field, Callback cb = nullptr) {
    return Integer(id, VarS8, field, cb);
  }
  static constexpr ScreenVariable OwnedText(std::uint16_t id, Callback cb = nullptr) {
    ScreenVariable row;
    row.id = id;
    row.type = VarOwnedText;
    row.callback = cb;
    return row;
  }
  static constexpr ScreenVariable TextRef(std::uint16_t id, const char* text, Callback cb = nullptr) {
    ScreenVariable row;
    row.id = id;
    row.type = VarTextRef;
    row.text = text;
    row.callback = cb;
    return row;
  }
  static constexpr ScreenVariable Value(std::uint16_t id, std::uint32_t value, Callback cb = nullptr) {
    ScreenVariable row;
    row.id = id;
    row.type = VarValue;
    row.value = value;
    row.callback = cb;
    return row;
  }
  // A row of a type code the engine does not know: reads 0, stores nothing.
  static constexpr ScreenVariable OfType(std::uint16_t id, std::uint16_t type, Callback cb = nullptr) {
    ScreenVariable row;
    row.id = id;
    row.type = type;
    row.callback = cb;
    return row;
  }

 private:
  static constexpr ScreenVariable Integer(std::uint16_t id, std::uint16_t type, void* field, Callback cb) {
    ScreenVariable row;
    row.id = id;
    row.type = type;
    row.address = field;
    row.callback = cb;
    return row;
  }
};

class ScreenVariableTable {
 public:
  // Builds the id -> first-row index, so "first row wins" costs no walk per access.
  ScreenVariableTable(ScreenVariable* rows, int count);
  ScreenVariableTable(const ScreenVariableTable&) = delete;
  ScreenVariableTable& operator=(const ScreenVariableTable&) = delete;
  // Gives back any owned text buffer still allocated.
  virtual ~ScreenVariableTable();

  // The owner fills a screen's rows after loading it, and reacts after unloading it.
  virtual void OnScreenLoaded(std::uint16_t screen) = 0;
  virtual void OnScreenUnloaded(std::uint16_t screen) = 0;

  ScreenVariable* Find(std::uint16_t id) const;
  int FindIndex(std::uint16_t id) const;

  std::int32_t GetInt(std::uint16_t id) const { return GetInt(Find(id)); }
  const char* GetText(std::uint16_t id) const { return GetText(Find(id)); }
  void SetInt(std::uint16_t id, std::uint32_t value) { SetInt(Find(id), value); }
  void SetText(std::uint16_t id, const char* text) { SetText(Find(id), text); }

  // The same on a row already found (null: reads give 0 or "", writes do nothing).
  static std::int32_t GetInt(const ScreenVariable* row);
  static const char* GetText(const ScreenVariable* row);
  void SetInt(ScreenVariable* row, std::uint32_t value);
  void SetText(ScreenVariable* row, const char* text);

  // Gives an owned-text row without a buffer one of capacity + 1 bytes holding "". A
  // capacity outside 0 to 32767 allocates nothing. Returns whether the row has a buffer.
  bool AllocText(std::uint16_t id, std::int32_t capacity);
  void FreeText(ScreenVariable* row);

  std::span<ScreenVariable> rows() const { return {rows_, static_cast<std::size_t>(count_)}; }
  std::int16_t count() const { return count_; }

 private:
  ScreenVariable* rows_;
  std::int16_t count_;
  std::uint16_t lowest_id_ = 0;
  std::vector<std::int16_t> first_row_;  // by id - lowest_id_; -1: no row
};

// Record 10: binds an integer widget id inside a screen (kind 2).
class IntVariableNode : public ScreenBoundNode {
 public:
  // Looks the widget up in the context's variable table; 65535 or an absent id: no row.
  IntVariableNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget);
  // From record 10's payload (the u16 widget id); null when the payload is too short.
  static IntVariableNode* FromRecord(std::uint16_t id, std::uint16_t screen, std::span<const std::uint8_t> payload);

  void Message(std::uint32_t m) override;
  std::uint16_t Kind() const override { return kKindIntVariable; }
  bool OfferInt(std::uint16_t widget, std::uint32_t value, bool written) override;

  std::int32_t value() const { return value_; }
  ScreenVariable* row() const { return row_; }

 private:
  ScreenVariableTable* table_ = nullptr;
  std::int32_t value_ = -1;
  ScreenVariable* row_ = nullptr;
};

}  // namespace gui
