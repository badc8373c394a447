/*
 * Describes the record types of the compiled screen format and checks single records against that
 * description. A constant table gives each known type its keyword, id count, layout and fields,
 * and a compile-time index finds the row by type number. CheckRecord looks up the row, tests the
 * fixed part, then follows the layout to prove that property list, table and texts end inside the
 * record. It leaves their positions in RecordParts, so code that builds objects can use them
 * without repeating the tests. Nothing here changes the record or keeps state between calls.
 */
#include "gui/screen_format.h"

#include <array>
#include <cstring>

#include "gui/screen_properties.h"

namespace gui {

namespace {

using K = FieldKind;
using L = RecordLayout;

// C++ has no arrays of length zero, so kNoFields is an empty span over this one dummy entry; loops
// over a schema's fields never see it.
constexpr RecordField kNone[] = {{"", 0, 0, K::kNumber}};
constexpr std::span<const RecordField> kNoFields(kNone, 0);

// A field is a name, a byte offset, a size in bytes and a kind. Offsets count from the start of
// the record, header included, which is why the first field sits at 4.
constexpr RecordField kWidgetField[] = {{"widget", 4, 2, K::kWidget}};
constexpr RecordField kTextVar[] = {{"widget", 4, 2, K::kWidget}, {"max", 6, 2, K::kNumber}};
constexpr RecordField kListIndex[] = {
    {"count", 4, 2, K::kNumber}, {"index", 6, 2, K::kNumber}, {"flags", 8, 2, K::kNumber}};
constexpr RecordField kButtonState[] = {
    {"source", 4, 1, K::kNumber}, {"button", 5, 1, K::kNumber}, {"flags", 6, 2, K::kNumber}};
constexpr RecordField kButtonStep[] = {{"source", 4, 1, K::kNumber},    {"button", 5, 1, K::kNumber},
                                       {"count", 6, 2, K::kNumber},     {"index", 8, 2, K::kNumber},
                                       {"delay", 10, 2, K::kNumber},    {"interval", 12, 2, K::kNumber},
                                       {"flags", 14, 2, K::kNumber}};
constexpr RecordField kVirtualButton[] = {{"source", 4, 1, K::kNumber}, {"button", 5, 1, K::kNumber}};
constexpr RecordField kLink[] = {{"parent", 4, 2, K::kObject}, {"child", 6, 2, K::kObject}};
// Byte 7 belongs to no field: the three single bytes end there and the 16-bit values start again
// at the even offset 8.
constexpr RecordField kButtonPair[] = {{"source", 4, 1, K::kNumber},   {"forward", 5, 1, K::kNumber},
                                       {"backward", 6, 1, K::kNumber}, {"count", 8, 2, K::kNumber},
                                       {"index", 10, 2, K::kNumber},   {"delay", 12, 2, K::kNumber},
                                       {"interval", 14, 2, K::kNumber}, {"flags", 16, 2, K::kNumber}};
constexpr RecordField kButton[] = {{"mask", 4, 2, K::kNumber},
                                   {"element", 6, 2, K::kObject},
                                   {"delay", 8, 2, K::kNumber},
                                   {"interval", 10, 2, K::kNumber}};
// Bytes 7 and 9 belong to no field. The last field therefore ends at 9, one below the fixed size
// of 10 in the schema row, and FieldsEnd asks for 9.
constexpr RecordField kGrid[] = {
    {"element", 4, 2, K::kObject}, {"rows", 6, 1, K::kNumber}, {"columns", 8, 1, K::kNumber}};
constexpr RecordField kDrag[] = {{"bounds", 4, 2, K::kObject}, {"dragged", 6, 2, K::kObject}};
// Only the default message is listed. The pair count at byte 4 is read by CheckRecord, and the
// pairs themselves start at 12.
constexpr RecordField kMessageMap[] = {{"default", 8, 4, K::kMessage}};
constexpr RecordField kTimer[] = {
    {"interval", 4, 2, K::kNumber}, {"message", 8, 4, K::kMessage}, {"repeat", 12, 2, K::kNumber}};
constexpr RecordField kSound[] = {{"event", 4, 4, K::kSound}, {"param", 8, 4, K::kNumber}};
constexpr RecordField kCode[] = {{"code", 4, 4, K::kNumber}, {"value", 8, 4, K::kNumber}};
constexpr RecordField kScrollWindow[] = {{"mode", 4, 1, K::kNumber},
                                         {"step", 5, 1, K::kNumber},
                                         {"total", 6, 2, K::kNumber},
                                         {"window", 8, 2, K::kNumber},
                                         {"row", 10, 2, K::kIntVariableObject},
                                         {"top", 12, 2, K::kIntVariableObject}};
// With from_widget nonzero, the first two bytes of the value are a widget id until the reader
// overwrites all four with that widget's current number.
constexpr RecordField kConstant[] = {{"value", 4, 4, K::kNumber}, {"from_widget", 8, 1, K::kNumber}};
constexpr RecordField kTooltip[] = {{"hot", 4, 2, K::kObject}, {"tip", 6, 2, K::kObject}};
constexpr RecordField kCursor[] = {{"picture", 4, 2, K::kObject}};
constexpr RecordField kTextEntry[] = {{"variable", 4, 2, K::kTextVariableObject}, {"max", 6, 2, K::kNumber}};
constexpr RecordField kKeyChar[] = {{"variable", 4, 2, K::kTextVariableObject}};
constexpr RecordField kScrollBar[] = {
    {"forward", 4, 2, K::kObject}, {"back", 6, 2, K::kObject},       {"thumb", 8, 2, K::kObject},
    {"track", 10, 2, K::kObject},  {"list", 12, 2, K::kObject},      {"count_node", 14, 2, K::kObject},
    {"count", 16, 2, K::kNumber},  {"page", 18, 2, K::kNumber},      {"vertical", 20, 1, K::kNumber},
    {"live", 21, 1, K::kNumber},   {"delay", 22, 2, K::kNumber},     {"interval", 24, 2, K::kNumber}};
constexpr RecordField kVersion[] = {{"version", 4, 2, K::kNumber}};
// The row count, row size and target count at bytes 8, 10 and 12 are not listed as fields;
// CheckRecord reads them, and FieldsEnd makes sure of them with its minimum of 14.
constexpr RecordField kTable[] = {{"property", 4, 2, K::kNumber}, {"mode", 6, 2, K::kNumber}};

// type, keyword, ids, inactive counts, layout, fixed size, fields, implied property, creates.
// Records 143 to 146 create the plain elements of element types 14, 12, 13 and 15:
// bare property holders that differ in nothing but that number, which their
// keywords carry.
constexpr RecordSchema kSchemas[] = {
    {kRecScreenData, "screendata", 0, false, L::kScreenData, 8, kNoFields, 0, false},
    {kRecFrame, "frame", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {kRecImage, "image", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {kRecImageList, "imagelist", 2, true, L::kImageTable, 6, kNoFields, 108, true},
    {kRecText, "text", 2, true, L::kTextBlock, 6, kNoFields, 106, true},
    {kRecTextField, "textfield", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {kRecTextFieldAlt, "textfield_alt", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {kRecTextList, "textlist", 2, true, L::kTextOffsets16, 6, kNoFields, 107, true},
    {kRecTextIdList, "textidlist", 2, true, L::kTextIds16, 6, kNoFields, 108, true},
    {kRecFont, "font", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {kRecIntVariable, "intvar", 1, true, L::kFields, 6, kWidgetField, 0, true},
    {kRecTextVariable, "textvar", 1, true, L::kFields, 8, kTextVar, 0, true},
    {12, "selector", 1, true, L::kFields, 4, kNoFields, 0, true},
    {13, "router", 1, true, L::kFields, 4, kNoFields, 0, true},
    {14, "routeindex", 1, true, L::kFields, 4, kNoFields, 0, true},
    {15, "increment", 1, true, L::kFields, 4, kNoFields, 0, true},
    {16, "decrement", 1, true, L::kFields, 4, kNoFields, 0, true},
    {kRecListIndex, "listindex", 1, true, L::kFields, 10, kListIndex, 0, true},
    {kRecButtonState, "buttonstate", 1, true, L::kFields, 8, kButtonState, 0, true},
    {kRecButtonStep, "buttonstep", 1, true, L::kFields, 16, kButtonStep, 0, true},
    {kRecVirtualButton, "virtualbutton", 1, true, L::kFields, 6, kVirtualButton, 0, true},
    {kRecPropertyTable, "table", 2, true, L::kPropertyRows, 14, kTable, 0, true},
    {kRecLink, "link", 1, false, L::kFields, 8, kLink, 0, false},
    {kRecButtonPair, "buttonpair", 1, true, L::kFields, 18, kButtonPair, 0, true},
    {kRecCurve, "curve", 1, false, L::kCurve, 8 + 2 * kCurveWords, kNoFields, 0, false},
    {25, "button", 1, true, L::kFields, 12, kButton, 0, true},
    {26, "grid", 1, true, L::kFields, 10, kGrid, 0, true},
    {27, "drag", 1, true, L::kFields, 8, kDrag, 0, true},
    {kRecBox, "box", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {29, "itemhit", 2, true, L::kItemList, 6, kNoFields, 0, true},
    {30, "messagemap", 2, true, L::kMessagePairs, 12, kMessageMap, 0, true},
    {31, "timer", 1, true, L::kFields, 14, kTimer, 0, true},
    {32, "sound", 1, true, L::kFields, 12, kSound, 0, true},
    {kRecCode, "code", 1, true, L::kFields, 12, kCode, 0, true},
    {34, "scrollwindow", 1, true, L::kFields, 14, kScrollWindow, 0, true},
    {kRecStringList, "stringlist", 2, true, L::kTextOffsets32, 6, kNoFields, 107, true},
    {kRecNodeList, "nodelist", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {kRecPointer, "pointer", 1, true, L::kProperties, 4, kNoFields, 0, true},
    {kRecTrigger, "trigger", 1, true, L::kFields, 6, kWidgetField, 0, true},
    {kRecConstant, "constant", 1, false, L::kFields, 10, kConstant, 0, true},
    {123, "tooltip", 1, true, L::kFields, 8, kTooltip, 0, true},
    {127, "cursor", 1, true, L::kFields, 6, kCursor, 0, true},
    {128, "textentry", 1, true, L::kFields, 8, kTextEntry, 0, true},
    {129, "keychar", 1, true, L::kFields, 6, kKeyChar, 0, true},
    {131, "scrollbar", 1, true, L::kFields, 26, kScrollBar, 0, true},
    {kRecVersion, "version", 1, false, L::kFields, 6, kVersion, 0, false},
    {kRecFrame2, "frame2", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {143, "plain14", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {144, "plain12", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {145, "plain13", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {146, "plain15", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {kRecRect, "rect", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {kRecSwatch, "swatch", 1, false, L::kProperties, 4, kNoFields, 0, true},
    {kRecStringIdList, "stringidlist", 2, true, L::kTextIds32, 6, kNoFields, 108, true},
};
// Stops the build when a row is added or lost without this number being changed too. The index
// below stores rows as signed bytes, so the table must not grow beyond 128 rows.
static_assert(std::size(kSchemas) == 54);

// Maps a type number to its row. Row 0 is a real row, so unused types need -1 as their mark. If
// two rows had the same type, the later one would win. A type above kHighestRecordType breaks the
// build, because the index is computed at compile time.
constexpr std::array<std::int8_t, kHighestRecordType + 1> BuildIndex() {
  std::array<std::int8_t, kHighestRecordType + 1> index{};
  for (auto& i : index) i = -1;
  for (std::size_t i = 0; i < std::size(kSchemas); ++i) index[kSchemas[i].type] = static_cast<std::int8_t>(i);
  return index;
}
constexpr auto kIndex = BuildIndex();

// The end of the last fixed field: what a record must hold to be read at all.
std::size_t FieldsEnd(const RecordSchema& schema) {
  // Layouts other than plain fields and plain properties have a 16-bit table offset or count at
  // byte 4, hence the minimum of 6. The special cases below cover further counts that are not
  // listed as fields, and the loop can only raise the result: a timer's last field at 12 with 2
  // bytes gives 14.
  std::size_t end = schema.layout == L::kFields || schema.layout == L::kProperties ? kRecordHeaderSize : 6;
  if (schema.layout == L::kPropertyRows) end = 14;
  if (schema.layout == L::kMessagePairs) end = 12;
  if (schema.layout == L::kCurve) end = kCurveDataOffset + 2 * kCurveWords;
  if (schema.layout == L::kScreenData) end = 8;
  for (const RecordField& f : schema.fields) end = std::max<std::size_t>(end, f.offset + f.size);
  return end;
}

// A NUL-terminated text at `at` inside the record.
bool TextInside(std::span<const std::uint8_t> record, std::uint64_t at) {
  // This test must come first: it keeps the subtraction below from wrapping and gives memchr at
  // least one byte. The position is 64 bits wide so that a sum with a large offset from the file
  // arrives here unwrapped.
  if (at >= record.size()) return false;
  return std::memchr(record.data() + at, 0, record.size() - at) != nullptr;
}

}  // namespace

// True for exactly the layouts whose props_begin and props_end CheckRecord fills in. The list
// starts at byte 4 for kProperties and at byte 6, behind the table offset, for the others.
bool HasProperties(RecordLayout layout) {
  switch (layout) {
    case L::kProperties:
    case L::kImageTable:
    case L::kTextBlock:
    case L::kTextOffsets16:
    case L::kTextIds16:
    case L::kTextOffsets32:
    case L::kTextIds32:
      return true;
    default:
      return false;
  }
}

const RecordSchema* FindRecordSchema(std::uint16_t type) {
  // The range test guards the array access, so it has to stay in front. The returned row is a
  // constant and remains valid for the whole run.
  if (type > kHighestRecordType || kIndex[type] < 0) return nullptr;
  return &kSchemas[kIndex[type]];
}

// Compares exactly, including case, and walks the rows in order; the keyword must not be null.
const RecordSchema* FindRecordSchema(const char* keyword) {
  for (const RecordSchema& s : kSchemas)
    if (std::strcmp(s.keyword, keyword) == 0) return &s;
  return nullptr;
}

std::span<const RecordSchema> RecordSchemas() { return kSchemas; }

// 0 is the answer for an unknown type and also for screen data, which takes no id of its own.
std::uint8_t RecordIds(std::uint16_t type) {
  const RecordSchema* schema = FindRecordSchema(type);
  return schema ? schema->ids : 0;
}

// Returns the position of the terminating zero word, not the byte after it. Sizes count 16-bit
// words: from 4, a property storing 2 words leads to 4 + 2 + 4 = 10. A value that runs past the
// record ends the loop and gives 0, which cannot be mistaken for a real end because callers start
// at 4 or 6.
std::size_t PropertyListEnd(std::span<const std::uint8_t> record, std::size_t begin) {
  std::size_t at = begin;
  while (at + 2 <= record.size()) {
    const std::uint16_t header = LoadU16(record, at);
    if (header == 0) return at;
    at += 2 + 2 * static_cast<std::size_t>(DescribeProperty(header & kPropIdMask).stored);
  }
  return 0;
}

// An empty string means the record fits. The parts are reset first and filled step by step, so
// after a problem they may be half set and must not be used.
std::string CheckRecord(std::span<const std::uint8_t> record, RecordParts* parts) {
  RecordParts local;
  RecordParts& p = parts ? *parts : local;
  p = RecordParts{};
  if (record.size() < kRecordHeaderSize) return "shorter than its header";
  const RecordSchema* schema = FindRecordSchema(LoadU16(record, 0) & kRecordTypeMask);
  // An unknown type passes with empty parts; callers have to look up the schema themselves to tell
  // it apart.
  if (!schema) return {};
  const std::uint64_t length = record.size();
  // Everything below reads the counts and offsets of the fixed part without further tests, relying
  // on this one.
  if (length < FieldsEnd(*schema))
    return "its fixed fields need " + std::to_string(FieldsEnd(*schema)) + " bytes, it has " +
           std::to_string(length);

  auto props_at = [&](std::size_t begin) -> std::string {
    const std::size_t end = PropertyListEnd(record, begin);
    if (end == 0) return "its property list does not end inside it";
    p.props_begin = begin;
    p.props_end = end;
    return {};
  };
  // The arguments are 64 bits wide so the product cannot wrap: 0x40000000 entries of 4 bytes would
  // come to 0 in 32 bits and pass. p.table keeps the start of the header, so users must add its
  // size to reach the first entry.
  auto table_at = [&](std::uint64_t offset, std::uint64_t header, std::uint64_t count,
                      std::uint64_t entry) -> std::string {
    if (offset + header + count * entry > length)
      return "its table of " + std::to_string(count) + " entries at byte " + std::to_string(offset) +
             " runs past its end";
    p.table = static_cast<std::size_t>(offset);
    p.count = static_cast<std::uint32_t>(count);
    return {};
  };

  switch (schema->layout) {
    case L::kFields:
      return {};
    case L::kProperties:
      return props_at(4);
    case L::kImageTable:
    case L::kTextBlock:
    case L::kTextOffsets16:
    case L::kTextIds16:
    case L::kTextOffsets32:
    case L::kTextIds32: {
      if (std::string e = props_at(6); !e.empty()) return e;
      const std::uint64_t o = LoadU16(record, 4);
      // An offset equal to the length is let through: an image table is then simply empty, while
      // the text and counted layouts fail their own tests below.
      if (o < 6 || o > length) return "its table offset " + std::to_string(o) + " lies outside it";
      switch (schema->layout) {
        case L::kImageTable:
          // Image tables store no count; it follows from the space left. A record of 30 bytes with
          // its table at 20 has 2 entries, and the odd 2 bytes are ignored.
          return table_at(o, 0, (length - o) / 4, 4);
        case L::kTextBlock:
          if (!TextInside(record, o)) return "its text at byte " + std::to_string(o) + " has no NUL inside it";
          p.table = static_cast<std::size_t>(o);
          return {};
        case L::kTextOffsets16:
        case L::kTextIds16:
        case L::kTextOffsets32:
        case L::kTextIds32: {
          // The header takes 4 bytes in both widths, although the narrow layouts read only the
          // first 2 as their count.
          if (o + 4 > length) return "its table header at byte " + std::to_string(o) + " runs past its end";
          const bool wide = schema->layout == L::kTextOffsets32 || schema->layout == L::kTextIds32;
          const std::uint64_t count = wide ? LoadU32(record, o) : LoadU16(record, o);
          if (std::string e = table_at(o, 4, count, 4); !e.empty()) return e;
          // Only offset tables lead to texts inside the record. The entries of the id layouts are
          // not positions, so there is nothing more to check for them.
          if (schema->layout == L::kTextOffsets16 || schema->layout == L::kTextOffsets32) {
            for (std::uint64_t i = 0; i < count; ++i) {
              // Offsets count from the first entry, the same origin AddTables passes on. With the
              // table at 30 and an entry of 12, the text is at 30 + 4 + 12 = 46. Reading the entry
              // is covered by table_at above.
              const std::uint64_t text = o + 4 + LoadU32(record, o + 4 + 4 * i);
              if (!TextInside(record, text))
                return "text " + std::to_string(i) + " at byte " + std::to_string(text) +
                       " does not end inside it";
            }
          }
          return {};
        }
        default:
          return {};
      }
    }
    case L::kPropertyRows: {
      const std::uint64_t rows = LoadU16(record, 8), size = LoadU16(record, 10), targets = LoadU16(record, 12);
      // The 16-bit targets follow directly after the rows. For 3 rows of 6 bytes and 2 targets,
      // the rows fill 14 to 31, the targets start at 32, and the record needs 36 bytes.
      if (14 + rows * size + 2 * targets > length)
        return std::to_string(rows) + " rows of " + std::to_string(size) + " bytes and " + std::to_string(targets) +
               " targets run past its end";
      p.table = 14;
      p.count = static_cast<std::uint32_t>(rows);
      p.targets = static_cast<std::size_t>(14 + rows * size);
      p.target_count = static_cast<std::uint16_t>(targets);
      return {};
    }
    case L::kCurve:
      // The length test at the top already includes the whole curve, so only the position is left
      // to record.
      p.table = kCurveDataOffset;
      p.count = kCurveWords;
      return {};
    case L::kItemList:
      // The items start right behind their count: 5 items need 6 + 5 * 2 = 16 bytes.
      return table_at(6, 0, LoadU16(record, 4), 2);
    case L::kMessagePairs:
      // The pairs start behind the default message at bytes 8 to 11, so 2 of them need 12 + 16 =
      // 28 bytes.
      return table_at(12, 0, LoadU16(record, 4), 8);
    case L::kScreenData: {
      // The first count, at byte 6, covers 4-byte entries that are only skipped; the values come
      // after a second count. With n = 3 that count is at 8 + 12 = 20 and the values start at 22,
      // so m = 2 needs 30 bytes. The position of the second count is tested before it is read.
      const std::uint64_t n = LoadU16(record, 6);
      const std::uint64_t m_at = 8 + 4 * n;
      if (m_at + 2 > length) return "its screen data is cut off before the value count";
      const std::uint64_t m = LoadU16(record, static_cast<std::size_t>(m_at));
      return table_at(m_at + 2, 0, m, 4);
    }
  }
  return {};
}

}  // namespace gui
