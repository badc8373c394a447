#pragma once
// The readable animation table and its art file. A source line holds one record:
//   ACTION CLIP first last divisor event end blend cycle_start cycle_end wraps
// (blank or comma separated; '#' starts a comment). The art file is a root chunk
// holding one table chunk of 98-byte records, framed by the art writer and read
// back through the game's own table reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/anim_library.h"

namespace animtab {

struct TableEntry {
  game::AnimRecordFields fields;
  std::string where;  // "file:line" for a source, "file: record n" for an art file
};

// Parses a source. Problems of form (a missing or extra column, a value that is not
// an i16, a name too long for its field) go to errors as "file:line: message".
std::vector<TableEntry> ParseTable(std::string_view text, const std::string& file,
                                   std::vector<std::string>& errors);

// Unknown action or clip names and values outside their ranges, one message per
// problem, prefixed with the entry's place.
void CheckEntries(const std::vector<TableEntry>& entries, std::vector<std::string>& errors);

// Action codes 1-160 that have no record.
std::vector<int> MissingCodes(const std::vector<TableEntry>& entries);

// The art file holding the records.
std::vector<std::uint8_t> BuildTableFile(const std::vector<TableEntry>& entries);

// Reads the records of every table chunk of an art file; false with a message for
// a broken container.
bool ReadTableFile(const std::vector<std::uint8_t>& image, const std::string& file,
                   std::vector<TableEntry>& entries, std::string& error);

// The canonical source of the records: a heading comment, then one aligned line
// per record.
std::string FormatTable(const std::vector<TableEntry>& entries);

}  // namespace animtab
