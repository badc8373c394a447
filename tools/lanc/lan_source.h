#pragma once
// The language source format and its compilation into ".lan" tables.
//
// Source: UTF-8 lines "<id> [SYMBOL] = <text>". The id is decimal or 0x hexadecimal;
// a symbol after it names the text for the screens (lanc --symbols writes them).
// The text runs to the end of the line and is trimmed, or is a quoted text with
// \n \t \" \\ escapes (needed for leading or trailing blanks); a comment may
// follow a quoted text. A line whose first non-blank character is '#' is a
// comment. Texts are stored in Windows-1252.
//
// Table: "XLAT", four zero bytes, the entry count, the (id, offset) entries in
// source order, then the NUL-terminated texts in source order, unpadded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lanc {

struct LanEntry {
  std::uint32_t id = 0;
  std::string text;  // Windows-1252
  int line = 0;      // source line, 0 when read from a table
  std::string symbol;  // empty when the source names none
};

// Parses a source; errors read "<file>:<line>: <message>".
bool ParseLanSource(std::string_view source, std::string_view file_name, bool allow_duplicates,
                    std::vector<LanEntry>* entries, std::string* error);
// Ids of `required` that no entry holds.
std::vector<std::uint32_t> MissingIds(const std::vector<LanEntry>& entries,
                                      const std::vector<std::uint32_t>& required);
// The symbol file of the named texts: "SYMBOL = id text" lines.
std::string WriteSymbols(const std::vector<LanEntry>& entries);
std::vector<std::uint8_t> WriteLanTable(const std::vector<LanEntry>& entries);
// Reads a table back (entries in table order); checks it as the game does.
bool ReadLanTable(const std::vector<std::uint8_t>& bytes, std::vector<LanEntry>* entries,
                  std::string* error);
// The canonical source: one `<decimal id> = "<text>"` line per entry.
bool FormatLanSource(const std::vector<LanEntry>& entries, std::string* source, std::string* error);

}  // namespace lanc
