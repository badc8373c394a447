#include "gui/screen_data.h"

#include <new>

#include "gui/screen_engine.h"

namespace gui {

bool AddBlock(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> bytes) {
  if (!g_ScreenContext) return false;
  auto* block = new (std::nothrow) ScreenBlock(id, screen, bytes);
  if (!block) return false;
  g_ScreenContext->blocks.PushFront(block);
  return true;
}

const ScreenBlock* FindBlock(std::uint16_t id, std::uint16_t screen) {
  if (!g_ScreenContext) return nullptr;
  return static_cast<const ScreenBlock*>(g_ScreenContext->blocks.FindKeyed(id, screen));
}

bool AddDataTable(std::uint16_t id, std::uint16_t screen, std::uint8_t* entries, std::uint16_t count,
                  std::uint16_t entry_size) {
  if (!g_ScreenContext) return false;
  auto* table = new (std::nothrow) ScreenDataTable(id, screen, entries, count, entry_size);
  if (!table) return false;
  g_ScreenContext->data_tables.PushFront(table);
  return true;
}

const ScreenDataTable* FindDataTable(std::uint16_t id, std::uint16_t screen) {
  if (!g_ScreenContext) return nullptr;
  return static_cast<const ScreenDataTable*>(g_ScreenContext->data_tables.FindKeyed(id, screen));
}

}  // namespace gui
