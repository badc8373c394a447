/*
 * Expands one include file into widget rows and handler names, and hands both to an ItemTable
 * whose building, registering and lookup the functions below pass on.
 */
#include "frontend/pause/pause_items.h"

#include "frontend/item_table.h"

namespace frontend {

namespace {

using enum ItemType;

constexpr ItemSource<PauseHandler> kItems[] = {
#define PAUSE_ITEM(id, type, handler) {id, type, PauseHandler::handler},
#include "frontend/pause_items.inc"
#undef PAUSE_ITEM
};
static_assert(std::size(kItems) == 206, "the pause menu has 206 widgets");

// The names follow the enum PauseHandler: None first, then the same include in the same order, so
// a handler's value is its index here.
constexpr const char* kHandlerNames[] = {
    "None",
#define PAUSE_HANDLER(name) #name,
#include "frontend/pause_items.inc"
#undef PAUSE_HANDLER
};

using Table = ItemTable<PauseHandler, std::size(kItems), kItems, kHandlerNames>;

}  // namespace

// Built afresh for every menu: values start at 0 and texts without a buffer.
std::span<gui::ScreenVariable> PauseItemRows() { return Table::Build(); }

void RegisterPauseHandler(PauseHandler handler, gui::ScreenVariable::Callback callback) {
  Table::Register(handler, callback);
}
bool PauseHandlerBound(PauseHandler handler) { return Table::Bound(handler); }
const char* PauseHandlerName(PauseHandler handler) { return Table::Name(handler); }

}  // namespace frontend
