#pragma once
// Per-screen data that records attach to elements: blocks (a span of the file image, such
// as a transition curve or a text) and data tables (counted entries of a fixed size),
// both kept in the engine context by (object id, screen) and removed with their screen.
// Also the base of the resource registry's objects (the font).
#include <cstddef>
#include <cstdint>
#include <span>

#include "gui/screen_list.h"
#include "gui/screen_properties.h"

namespace gui {

class ScreenBlock : public ScreenKeyedItem {
 public:
  ScreenBlock(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> bytes)
      : ScreenKeyedItem(id, screen), bytes_(bytes) {}
  std::span<std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<std::uint8_t> bytes_;
};

class ScreenDataTable : public ScreenKeyedItem {
 public:
  ScreenDataTable(std::uint16_t id, std::uint16_t screen, std::uint8_t* entries, std::uint16_t count,
                  std::uint16_t entry_size)
      : ScreenKeyedItem(id, screen), entries_(entries), count_(count), entry_size_(entry_size) {}

  std::uint8_t* Entry(std::size_t i) const {
    return i < count_ ? entries_ + i * static_cast<std::size_t>(entry_size_) : nullptr;
  }
  std::uint16_t Count() const { return count_; }
  std::uint16_t EntrySize() const { return entry_size_; }

  // Tables of texts (records 7 and 35) hold u32 offsets from a base inside their record;
  // they stay offsets in the image and are resolved here. The text must end (NUL) before
  // the record's end; otherwise, or for a table without a base, null.
  void SetTextBase(const std::uint8_t* base, const std::uint8_t* end) {
    text_base_ = base;
    text_end_ = end;
  }
  const char* TextAt(std::size_t i) const;

 private:
  std::uint8_t* entries_;
  std::uint16_t count_;
  std::uint16_t entry_size_;
  const std::uint8_t* text_base_ = nullptr;
  const std::uint8_t* text_end_ = nullptr;
};

// Base of the objects of the resource registry; its properties live in the file image.
class ScreenResource : public ScreenKeyedItem {
 public:
  ScreenResource(std::uint16_t id, std::uint16_t screen, PropertyList properties)
      : ScreenKeyedItem(id, screen), properties_(properties) {}
  virtual std::uint16_t TypeId() const = 0;
  const PropertyList& properties() const { return properties_; }

 private:
  PropertyList properties_;
};

// The context's blocks and data tables. Adding fails quietly (false) without a context
// or memory.
bool AddBlock(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> bytes);
const ScreenBlock* FindBlock(std::uint16_t id, std::uint16_t screen);
bool AddDataTable(std::uint16_t id, std::uint16_t screen, std::uint8_t* entries, std::uint16_t count,
                  std::uint16_t entry_size);
// A table whose u32 entries are text offsets from text_base, texts ending before end.
bool AddTextTable(std::uint16_t id, std::uint16_t screen, std::uint8_t* entries, std::uint16_t count,
                  const std::uint8_t* text_base, const std::uint8_t* end);
const ScreenDataTable* FindDataTable(std::uint16_t id, std::uint16_t screen);

}  // namespace gui
