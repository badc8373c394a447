#pragma once
// The compiled screen file reader: one per loaded screen. It keeps its own copy of the
// file image (property lists, tables, texts and curves are used in place, and the engine
// writes into them), walks the records once and creates the screen's objects through
// the record constructors registered in the engine context. Its destructor removes
// every object of its screen from the context, then frees the image.
//
// The walk is bounded by the image: it stops at the image's end, on a record length
// below 4 and on one that runs past the end, with one warning. A record whose payload
// does not fit (see CheckRecord) creates nothing, with one warning; its ids still
// advance so the objects after it keep their ids. A record whose class is not built
// creates nothing either (one log line per type and screen).
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/screen_format.h"
#include "gui/screen_list.h"

namespace gui {

class ScreenNode;
struct ScreenEngineContext;

// What a record constructor gets: the record inside the reader's image (header
// included), the id of its first object and where its parts lie.
struct ScreenRecord {
  std::uint16_t type;
  std::uint16_t id;
  std::uint16_t screen;
  std::span<std::uint8_t> bytes;
  const RecordParts& parts;
  // The property list of an element record, to the end of the record.
  std::span<std::uint8_t> Properties() const { return bytes.subspan(parts.props_begin); }
};

struct ScreenRecordResult {
  ScreenNode* object = nullptr;  // the node or element that may get the inactive message
  bool created = false;          // something was made (a font is not a node)
  bool class_missing = false;    // the record's class is not built: nothing was made
};

// Registers the constructors of the record classes built so far.
void RegisterRecordTypes(ScreenEngineContext& context);

// The screen data of record 0 (the data-block holder): the u32 values copied out of the
// file, kept under object id 0 of the screen in the context's data-block list.
class ScreenDataBlock : public ScreenKeyedItem {
 public:
  ScreenDataBlock(std::uint16_t screen, std::vector<std::uint32_t> values)
      : ScreenKeyedItem(0, screen), values_(std::move(values)) {}
  const std::vector<std::uint32_t>& values() const { return values_; }

 private:
  std::vector<std::uint32_t> values_;
};
const ScreenDataBlock* FindDataBlock(std::uint16_t screen);

class ScreenFileReader {
 public:
  // Copies the image and reads it into the current engine context as the screen.
  ScreenFileReader(const std::uint8_t* image, std::size_t size, std::uint16_t screen);
  // Removes every object of the screen (timers, frames, nodes, elements, resources,
  // blocks, tables, the data block), then frees the image.
  ~ScreenFileReader();
  ScreenFileReader(const ScreenFileReader&) = delete;
  ScreenFileReader& operator=(const ScreenFileReader&) = delete;

  // Loads the file whole (core::LoadWholeFile) and reads it; null when it cannot be
  // read. The port through which the screen app will load its screens.
  static std::unique_ptr<ScreenFileReader> Load(const char* path, std::uint16_t screen);

  std::uint16_t screen() const { return screen_; }
  std::uint16_t count_plus_one() const { return count_plus_one_; }
  // Bit 15 of the flags as found: the image had been read before.
  bool converted() const { return converted_; }
  std::uint16_t version() const { return version_; }
  // Records framed, objects made, records refused for their payload.
  int records() const { return records_; }
  int created() const { return created_; }
  int refused() const { return refused_; }
  std::span<std::uint8_t> image() { return {image_.get(), size_}; }

 private:
  void Read();
  void ReadRecord(const WalkedRecord& walked);
  void AddTables(const ScreenRecord& record);

  std::unique_ptr<std::uint8_t[]> image_;
  std::size_t size_ = 0;
  ScreenEngineContext* context_ = nullptr;
  std::uint16_t screen_;
  std::uint16_t count_plus_one_ = 0;
  std::uint16_t flag_bits_ = 0;
  bool converted_ = false;
  bool unused_flag14_ = false;  // bit 14 of the flags, kept as read: the engine gives it no meaning
  std::uint16_t version_ = 0;
  int records_ = 0;
  int created_ = 0;
  int refused_ = 0;
  std::bitset<kHighestRecordType + 1> missing_logged_;
};

}  // namespace gui
