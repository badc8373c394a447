/*
 * Keeps byte spans and entry tables in the engine context, each under an object id and a screen.
 * Adding wraps the caller's memory in a small holder and finding returns that holder; the bytes
 * themselves are not copied. Both go through g_ScreenContext, so without a context adding gives
 * false and finding gives null. A text table is a data table with a text base, whose stored
 * offsets TextAt checks and resolves on each call.
 */
#include "gui/screen_data.h"

#include <cstring>
#include <new>

#include "gui/screen_engine.h"

namespace gui {

// The block keeps only the span, so the bytes must outlive it. No search for an equal key is made
// first.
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

bool AddTextTable(std::uint16_t id, std::uint16_t screen, std::uint8_t* entries, std::uint16_t count,
                  const std::uint8_t* text_base, const std::uint8_t* end) {
  if (!g_ScreenContext) return false;
  // The entry size is fixed at 4 because each entry is one u32 offset.
  auto* table = new (std::nothrow) ScreenDataTable(id, screen, entries, count, 4);
  if (!table) return false;
  table->SetTextBase(text_base, end);
  g_ScreenContext->data_tables.PushFront(table);
  return true;
}

const char* ScreenDataTable::TextAt(std::size_t i) const {
  const std::uint8_t* entry = Entry(i);
  if (!entry || !text_base_ || entry_size_ < 4) return nullptr;
  // Joining single bytes, low first, works at any alignment and on any host byte order.
  const std::uint64_t offset = static_cast<std::uint64_t>(entry[0]) | static_cast<std::uint64_t>(entry[1]) << 8 |
                               static_cast<std::uint64_t>(entry[2]) << 16 | static_cast<std::uint64_t>(entry[3]) << 24;
  const auto room = static_cast<std::uint64_t>(text_end_ - text_base_);
  // Compared before the pointer is formed. With 100 bytes of room, offset 100 gives null; offset
  // 99 passes only if that last byte is the NUL, as an empty text.
  if (offset >= room) return nullptr;
  const std::uint8_t* text = text_base_ + offset;
  if (!std::memchr(text, 0, static_cast<std::size_t>(room - offset))) return nullptr;
  return reinterpret_cast<const char*>(text);
}

const ScreenDataTable* FindDataTable(std::uint16_t id, std::uint16_t screen) {
  if (!g_ScreenContext) return nullptr;
  return static_cast<const ScreenDataTable*>(g_ScreenContext->data_tables.FindKeyed(id, screen));
}

}  // namespace gui
