#include "frontend/fe_items.h"

#include <array>

namespace frontend {

namespace {

enum class FeItemType { kInt, kText, kTextRef };
using enum FeItemType;

struct ItemSource {
  std::uint16_t id;
  FeItemType type;
  FeHandler handler;
};

constexpr ItemSource kItems[] = {
#define FE_ITEM(id, type, handler) {id, type, FeHandler::handler},
#include "frontend/fe_items.inc"
#undef FE_ITEM
};
constexpr std::size_t kItemCount = std::size(kItems);

constexpr const char* kHandlerNames[] = {
    "None",
#define FE_HANDLER(name) #name,
#include "frontend/fe_items.inc"
#undef FE_HANDLER
};

std::array<gui::ScreenVariable::Callback, static_cast<std::size_t>(FeHandler::Count)> g_handlers{};

gui::ScreenVariable g_rows[kItemCount];
bool g_built = false;

// Every row with a handler symbol calls here; the registered handler runs, or nothing.
void Dispatch(gui::ScreenVariableTable* table, gui::ScreenVariable* row, std::uint32_t value) {
  const std::ptrdiff_t index = row - g_rows;
  if (index < 0 || static_cast<std::size_t>(index) >= kItemCount) return;
  if (auto callback = g_handlers[static_cast<std::size_t>(kItems[index].handler)]) callback(table, row, value);
}

void Build() {
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const ItemSource& s = kItems[i];
    const gui::ScreenVariable::Callback cb = s.handler == FeHandler::None ? nullptr : Dispatch;
    switch (s.type) {
      case kInt:
        g_rows[i] = gui::ScreenVariable::Value(s.id, 0, cb);
        break;
      case kText:
        g_rows[i] = gui::ScreenVariable::OwnedText(s.id, cb);
        break;
      case kTextRef:
        g_rows[i] = gui::ScreenVariable::TextRef(s.id, nullptr, cb);
        break;
    }
  }
  g_built = true;
}

}  // namespace

std::span<gui::ScreenVariable> FeItemRows() {
  if (!g_built) Build();
  return {g_rows, kItemCount};
}

void RegisterFeHandler(FeHandler handler, gui::ScreenVariable::Callback callback) {
  if (handler == FeHandler::None || handler >= FeHandler::Count) return;
  g_handlers[static_cast<std::size_t>(handler)] = callback;
}

bool FeHandlerBound(FeHandler handler) {
  return handler < FeHandler::Count && g_handlers[static_cast<std::size_t>(handler)] != nullptr;
}

const char* FeHandlerName(FeHandler handler) {
  return handler < FeHandler::Count ? kHandlerNames[static_cast<std::size_t>(handler)] : "";
}

std::vector<std::string> UnboundFeHandlers() {
  std::vector<std::string> names;
  for (std::size_t h = 1; h < static_cast<std::size_t>(FeHandler::Count); ++h)
    if (!g_handlers[h]) names.emplace_back(kHandlerNames[h]);
  return names;
}

gui::ScreenVariable* FindFeItem(std::uint16_t id) {
  for (gui::ScreenVariable& row : FeItemRows())
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace frontend
