#include "frontend/pause/pause_items.h"

#include <array>

namespace frontend {

namespace {

enum class PauseItemType { kInt, kText, kTextRef };
using enum PauseItemType;

struct ItemSource {
  std::uint16_t id;
  PauseItemType type;
  PauseHandler handler;
};

constexpr ItemSource kItems[] = {
#define PAUSE_ITEM(id, type, handler) {id, type, PauseHandler::handler},
#include "frontend/pause_items.inc"
#undef PAUSE_ITEM
};
constexpr std::size_t kItemCount = std::size(kItems);
static_assert(kItemCount == 204, "the pause menu has 204 widgets");

constexpr const char* kHandlerNames[] = {
    "None",
#define PAUSE_HANDLER(name) #name,
#include "frontend/pause_items.inc"
#undef PAUSE_HANDLER
};

std::array<gui::ScreenVariable::Callback, static_cast<std::size_t>(PauseHandler::Count)> g_handlers{};
gui::ScreenVariable g_rows[kItemCount];

void Dispatch(gui::ScreenVariableTable* table, gui::ScreenVariable* row, std::uint32_t value) {
  const std::ptrdiff_t index = row - g_rows;
  if (index < 0 || static_cast<std::size_t>(index) >= kItemCount) return;
  if (auto callback = g_handlers[static_cast<std::size_t>(kItems[index].handler)]) callback(table, row, value);
}

}  // namespace

std::span<gui::ScreenVariable> PauseItemRows() {
  // Built afresh for every menu: values start at 0 and texts without a buffer.
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const ItemSource& s = kItems[i];
    const gui::ScreenVariable::Callback cb = s.handler == PauseHandler::None ? nullptr : Dispatch;
    g_rows[i] = s.type == kText ? gui::ScreenVariable::OwnedText(s.id, cb) : gui::ScreenVariable::Value(s.id, 0, cb);
  }
  return {g_rows, kItemCount};
}

void RegisterPauseHandler(PauseHandler handler, gui::ScreenVariable::Callback callback) {
  if (handler == PauseHandler::None || handler >= PauseHandler::Count) return;
  g_handlers[static_cast<std::size_t>(handler)] = callback;
}

bool PauseHandlerBound(PauseHandler handler) {
  return handler < PauseHandler::Count && g_handlers[static_cast<std::size_t>(handler)] != nullptr;
}

const char* PauseHandlerName(PauseHandler handler) {
  return handler < PauseHandler::Count ? kHandlerNames[static_cast<std::size_t>(handler)] : "";
}

}  // namespace frontend
