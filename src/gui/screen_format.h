#pragma once
// The compiled screen file (".bin", format version 6): one schema of its record types,
// shared by the engine's reader, the screen compiler, the dumper, the checker and the
// fuzz target, and the bounded walk over a file image that all of them use.
//
// File: u16 N (object ids used + 1), u16 flags (bit 15: the image was read before),
// then records back to back. Record: u16 type (bit 15: the object starts inactive),
// u16 length (header included), payload. Each record type uses 0, 1 or 2 object ids;
// ids are the running index of the file. Every offset below counts from the record's
// start. Nothing here trusts the file: the walk stops at the image's end and on a length
// that cannot frame a record, and CheckRecord says why a payload cannot be used.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace gui {

inline constexpr std::uint16_t kScreenFormatVersion = 6;
inline constexpr std::size_t kScreenFileHeaderSize = 4;
inline constexpr std::size_t kRecordHeaderSize = 4;
inline constexpr std::uint16_t kRecordTypeMask = 0x7FFF;
inline constexpr std::uint16_t kRecordInactiveBit = 0x8000;
inline constexpr std::uint16_t kFileReadBit = 0x8000;  // flags: the image was read before
inline constexpr std::uint16_t kHighestRecordType = 182;
inline constexpr std::size_t kCurveWords = 127;
inline constexpr std::size_t kCurveDataOffset = 8;

// Record types the engine and the tools name (the keyword in the table below says
// the same).
inline constexpr std::uint16_t kRecScreenData = 0;
inline constexpr std::uint16_t kRecFrame = 1;
inline constexpr std::uint16_t kRecImage = 2;
inline constexpr std::uint16_t kRecImageList = 3;
inline constexpr std::uint16_t kRecText = 4;
inline constexpr std::uint16_t kRecTextField = 5;
inline constexpr std::uint16_t kRecTextFieldAlt = 6;  // read exactly as a text field
inline constexpr std::uint16_t kRecTextList = 7;
inline constexpr std::uint16_t kRecTextIdList = 8;
inline constexpr std::uint16_t kRecFont = 9;
inline constexpr std::uint16_t kRecIntVariable = 10;
inline constexpr std::uint16_t kRecTextVariable = 11;
inline constexpr std::uint16_t kRecListIndex = 17;
inline constexpr std::uint16_t kRecButtonState = 18;
inline constexpr std::uint16_t kRecButtonStep = 19;
inline constexpr std::uint16_t kRecVirtualButton = 20;
inline constexpr std::uint16_t kRecPropertyTable = 21;
inline constexpr std::uint16_t kRecLink = 22;
inline constexpr std::uint16_t kRecButtonPair = 23;
inline constexpr std::uint16_t kRecCurve = 24;
inline constexpr std::uint16_t kRecButton = 25;
inline constexpr std::uint16_t kRecGrid = 26;
inline constexpr std::uint16_t kRecDrag = 27;
inline constexpr std::uint16_t kRecBox = 28;
inline constexpr std::uint16_t kRecItemHit = 29;
inline constexpr std::uint16_t kRecMessageMap = 30;
inline constexpr std::uint16_t kRecTimer = 31;
inline constexpr std::uint16_t kRecCode = 33;
inline constexpr std::uint16_t kRecStringList = 35;
inline constexpr std::uint16_t kRecNodeList = 36;
inline constexpr std::uint16_t kRecPointer = 37;
inline constexpr std::uint16_t kRecTrigger = 38;
inline constexpr std::uint16_t kRecConstant = 120;
inline constexpr std::uint16_t kRecScrollBar = 131;
inline constexpr std::uint16_t kRecVersion = 137;
inline constexpr std::uint16_t kRecFrame2 = 142;
inline constexpr std::uint16_t kRecRect = 171;
inline constexpr std::uint16_t kRecSwatch = 173;
inline constexpr std::uint16_t kRecStringIdList = 182;

// What a fixed payload field holds; the compiler and the dumper name values by it.
enum class FieldKind : std::uint8_t {
  kNumber,              // a plain number
  kObject,              // an object id of the same file (65535: none)
  kTextVariableObject,  // the object id of a text variable node of the same file
  kIntVariableObject,   // the object id of an integer variable node of the same file
  kWidget,              // a widget id of the owner's variable table (65535: unbound)
  kMessage,             // a screen message
  kSound,               // a sound event number
  kTextId,              // a text id of the language tables
};

struct RecordField {
  const char* name;
  std::uint8_t offset;
  std::uint8_t size;  // 1, 2 or 4 bytes
  FieldKind kind;
};

// The shape of a record's payload beyond its fixed fields.
enum class RecordLayout : std::uint8_t {
  kFields,         // fixed fields only (nodes, links, the version)
  kProperties,     // a property list at 4 (elements, frames, the font)
  kImageTable,     // 3: u16 O at 4, props at 6, u32 image ids from O to the end
  kTextBlock,      // 4: u16 O at 4, props at 6, a NUL-terminated text at O
  kTextOffsets16,  // 7: u16 O, props at 6; at O u16 count, u16 0, count u32 offsets from O + 4
  kTextIds16,      // 8: u16 O, props at 6; at O u16 count, u16 0, count u32 text ids
  kPropertyRows,   // 21: property, mode, R, S, T, R rows of S bytes, T target ids
  kCurve,          // 24: two unused words, 127 curve words at 8
  kItemList,       // 29: u16 count at 4, count u16 element ids from 6
  kMessagePairs,   // 30: u16 N, u16 0, u32 default, N pairs of u32 from 12
  kTextOffsets32,  // 35: u16 O, props at 6; at O u32 count, count u32 offsets from O + 4
  kTextIds32,      // 182: u16 O, props at 6; at O u32 count, count u32 text ids
  kScreenData,     // 0: u16, u16 n, 2n u16, u16 m, m u32
};

struct RecordSchema {
  std::uint16_t type;
  const char* keyword;  // the compiler's statement
  std::uint8_t ids;     // object ids the record uses
  bool inactive_counts;  // whether the start-inactive bit is looked at
  RecordLayout layout;
  std::uint16_t fixed_size;  // what the compiler writes before any list or table
  std::span<const RecordField> fields;
  std::uint16_t implied_property;  // 106, 107 or 108 naming id + 1, else 0
  bool creates_object;             // false for the link, the version and the curve block
};

// Whether a field holds an object id of the same file.
inline bool IsObjectField(FieldKind kind) {
  return kind == FieldKind::kObject || kind == FieldKind::kTextVariableObject || kind == FieldKind::kIntVariableObject;
}

// Whether a record of the layout carries an element property list.
bool HasProperties(RecordLayout layout);

// The schema of a listed type (0 to 182), or null for a type the reader skips.
const RecordSchema* FindRecordSchema(std::uint16_t type);
const RecordSchema* FindRecordSchema(const char* keyword);
// Every listed type in ascending order.
std::span<const RecordSchema> RecordSchemas();
// The object ids a record of the type uses (0 for unlisted types).
std::uint8_t RecordIds(std::uint16_t type);

// Where the parts of a record lie, once CheckRecord has accepted it.
struct RecordParts {
  std::size_t props_begin = 0, props_end = 0;  // the property list, its 0 word excluded
  std::size_t table = 0;                       // O, or the start of the rows / pairs / ids
  std::uint32_t count = 0;                     // table entries (R for record 21)
  std::size_t targets = 0;                     // record 21: offset of the target ids
  std::uint16_t target_count = 0;
};

// Checks that everything the payload names lies inside the record: the fixed fields,
// the property list and its 0 word, O and the table behind it, every text offset and
// its NUL, rows, targets and pairs. Returns an empty text when the record is usable,
// else what is wrong. The record's bytes are header + payload, length as framed.
std::string CheckRecord(std::span<const std::uint8_t> record, RecordParts* parts = nullptr);

// Where the property list of a 0-terminated list starting at begin ends (the offset of
// its 0 word), or 0 when it does not end inside the bytes.
std::size_t PropertyListEnd(std::span<const std::uint8_t> record, std::size_t begin);

// One framed record of the walk.
struct WalkedRecord {
  std::size_t offset;  // from the start of the image
  std::uint16_t type;  // bits 0 to 14
  bool inactive;
  std::uint16_t length;
  std::uint16_t first_id;  // the running index when the record was reached
  std::uint8_t ids;        // ids it uses (0 for skipped types)
};

// The reader's loop over an image: N, then records until the running index reaches
// N - 1, bounded by the image. on_record gets each framed record (a record whose length
// is below 4 or runs past the end stops the walk with a warning); on_warning gets each
// problem of the framing as one line. Returns the version read (0 when none).
struct WalkResult {
  std::uint16_t count_plus_one = 0;
  std::uint16_t flags = 0;
  bool version_seen = false;
  std::uint16_t version = 0;
  std::size_t end = 0;  // offset where the walk stopped
};
template <typename OnRecord, typename OnWarning>
WalkResult WalkScreenFile(std::span<const std::uint8_t> image, OnRecord&& on_record, OnWarning&& on_warning);

// Little-endian loads from a byte span at an offset already checked.
inline std::uint16_t LoadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline std::uint32_t LoadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The reader's two warnings, word for word (printf forms).
inline constexpr const char* kVersionMismatchWarning = "Warning: version mismatch.  Lib - %d.  TXC2BIN - %d.\n";
inline constexpr const char* kNoVersionWarning = "Warning: .BIN file contains no version number\n";

template <typename OnRecord, typename OnWarning>
WalkResult WalkScreenFile(std::span<const std::uint8_t> image, OnRecord&& on_record, OnWarning&& on_warning) {
  WalkResult result;
  if (image.size() < kScreenFileHeaderSize) {
    on_warning(std::string("file of ") + std::to_string(image.size()) + " bytes has no header");
    return result;
  }
  result.count_plus_one = LoadU16(image, 0);
  result.flags = LoadU16(image, 2);
  std::size_t at = kScreenFileHeaderSize;
  std::uint32_t index = 0;
  const std::uint32_t last = result.count_plus_one;  // the loop runs while index < N - 1
  if (last >= 2) {
    while (true) {
      if (image.size() - at < kRecordHeaderSize) {
        on_warning("object index " + std::to_string(index) + " of " + std::to_string(last - 1) +
                   ": the records end at byte " + std::to_string(at));
        break;
      }
      const std::uint16_t word = LoadU16(image, at);
      const std::uint16_t length = LoadU16(image, at + 2);
      if (length < kRecordHeaderSize || length > image.size() - at) {
        on_warning("record at byte " + std::to_string(at) + " has length " + std::to_string(length) +
                   (length < kRecordHeaderSize ? ", below its header" : ", past the end of the file"));
        break;
      }
      WalkedRecord record{at,
                          static_cast<std::uint16_t>(word & kRecordTypeMask),
                          (word & kRecordInactiveBit) != 0,
                          length,
                          static_cast<std::uint16_t>(index),
                          RecordIds(word & kRecordTypeMask)};
      if (record.type == kRecVersion && length >= 6) {
        result.version_seen = true;
        result.version = LoadU16(image, at + 4);
      }
      on_record(record);
      index = (index + record.ids) % 65536;
      at += length;
      if (index >= last - 1) break;
    }
  }
  result.end = at;
  return result;
}

}  // namespace gui
