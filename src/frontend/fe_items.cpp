/*
 * Expands one include file into the item rows and handler names of a static table, then forwards
 * row lookups and handler registration to it, building the rows on first use.
 */
#include "frontend/fe_items.h"

#include "frontend/item_table.h"

namespace frontend {

namespace {

using enum ItemType;

constexpr ItemSource<FeHandler> kItems[] = {
#define FE_ITEM(id, type, handler) {id, type, FeHandler::handler},
#include "frontend/fe_items.inc"
#undef FE_ITEM
};

// "None" comes first and the rest follow the include that fills FeHandler, so a name's index
// equals its enum value.
constexpr const char* kHandlerNames[] = {
    "None",
#define FE_HANDLER(name) #name,
#include "frontend/fe_items.inc"
#undef FE_HANDLER
};

using Table = ItemTable<FeHandler, std::size(kItems), kItems, kHandlerNames>;
bool g_built = false;

}  // namespace

std::span<gui::ScreenVariable> FeItemRows() {
  // Built once: values outlive the manager.
  if (!g_built) {
    Table::Build();
    g_built = true;
  }
  return Table::Rows();
}

void RegisterFeHandler(FeHandler handler, gui::ScreenVariable::Callback callback) { Table::Register(handler, callback); }
bool FeHandlerBound(FeHandler handler) { return Table::Bound(handler); }
const char* FeHandlerName(FeHandler handler) { return Table::Name(handler); }
std::vector<std::string> UnboundFeHandlers() { return Table::Unbound(); }

gui::ScreenVariable* FindFeItem(std::uint16_t id) {
  // Called for its side effect: a lookup may come before anything has built the rows.
  FeItemRows();
  return Table::Find(id);
}

}  // namespace frontend
