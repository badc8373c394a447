#pragma once
// A table of screen variables generated from an item source by feitems: one row per item,
// in static storage, and one handler symbol per row. Handler modules register a callback
// per symbol; a row whose symbol has none runs nothing. The front end's items and the
// pause menu's widgets are two such tables, each over its own handler enumeration.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/screen_variables.h"

namespace frontend {

enum class ItemType { kInt, kText, kTextRef };

template <typename Handler>
struct ItemSource {
  std::uint16_t id;
  ItemType type;
  Handler handler;
};

// Items: the generated rows; Names: "None" then each handler's name, in enumeration order.
template <typename Handler, std::size_t N, const ItemSource<Handler> (&Items)[N],
          const char* const (&Names)[static_cast<std::size_t>(Handler::Count)]>
class ItemTable {
 public:
  static constexpr std::size_t kHandlers = static_cast<std::size_t>(Handler::Count);

  // Every row afresh: values 0, texts without a buffer, text references to nothing.
  static std::span<gui::ScreenVariable> Build() {
    for (std::size_t i = 0; i < N; ++i) {
      const ItemSource<Handler>& s = Items[i];
      const gui::ScreenVariable::Callback cb = s.handler == Handler::None ? nullptr : Dispatch;
      switch (s.type) {
        case ItemType::kInt:
          rows_[i] = gui::ScreenVariable::Value(s.id, 0, cb);
          break;
        case ItemType::kText:
          rows_[i] = gui::ScreenVariable::OwnedText(s.id, cb);
          break;
        case ItemType::kTextRef:
          rows_[i] = gui::ScreenVariable::TextRef(s.id, nullptr, cb);
          break;
      }
    }
    return Rows();
  }
  static std::span<gui::ScreenVariable> Rows() { return {rows_, N}; }

  static void Register(Handler handler, gui::ScreenVariable::Callback callback) {
    if (handler == Handler::None || handler >= Handler::Count) return;
    handlers_[static_cast<std::size_t>(handler)] = callback;
  }
  static bool Bound(Handler handler) {
    return handler < Handler::Count && handlers_[static_cast<std::size_t>(handler)] != nullptr;
  }
  static const char* Name(Handler handler) {
    return handler < Handler::Count ? Names[static_cast<std::size_t>(handler)] : "";
  }
  static std::vector<std::string> Unbound() {
    std::vector<std::string> names;
    for (std::size_t h = 1; h < kHandlers; ++h)
      if (!handlers_[h]) names.emplace_back(Names[h]);
    return names;
  }
  static gui::ScreenVariable* Find(std::uint16_t id) {
    for (gui::ScreenVariable& row : Rows())
      if (row.id == id) return &row;
    return nullptr;
  }

 private:
  // Every row with a handler symbol calls here; the registered callback runs, or nothing.
  static void Dispatch(gui::ScreenVariableTable* table, gui::ScreenVariable* row, std::uint32_t value) {
    const std::ptrdiff_t index = row - rows_;
    if (index < 0 || static_cast<std::size_t>(index) >= N) return;
    if (auto callback = handlers_[static_cast<std::size_t>(Items[index].handler)]) callback(table, row, value);
  }

  static inline std::array<gui::ScreenVariable::Callback, kHandlers> handlers_{};
  static inline gui::ScreenVariable rows_[N];
};

}  // namespace frontend
