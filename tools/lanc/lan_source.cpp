/*
 * Converts between the text form of a language source and its binary table, passing through a
 * vector of LanEntry in both directions. Parsing turns UTF-8 lines into Windows-1252 entries,
 * which the table writer lays out in the same order; the table reader and the source formatter go
 * the opposite way. The functions share no state, and those that can fail return false and put a
 * message in *error. On failure the output may hold the entries or lines finished before the bad
 * one, so callers must go by the return value.
 */
#include "lanc/lan_source.h"

#include <cctype>
#include <set>

#include "core/byte_io.h"
#include "core/language_tables.h"
#include "textsrc/text_source.h"

namespace lanc {

bool ParseLanSource(std::string_view source, std::string_view file_name, bool allow_duplicates,
                    std::vector<LanEntry>* entries, std::string* error) {
  entries->clear();
  std::set<std::uint32_t> seen;
  const std::vector<std::string_view> lines = textsrc::SplitLines(source);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line_number = static_cast<int>(n + 1);
    // Returns false so that each check can report and leave in one statement.
    auto fail = [&](const std::string& message) {
      *error = std::string(file_name) + ":" + std::to_string(line_number) + ": " + message;
      return false;
    };
    const std::string_view line = textsrc::Trim(lines[n]);
    if (line.empty() || line.front() == '#') continue;

    // Only the first '=' splits the line, so "5 = a=b" gives id 5 the text "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected '<id> = <text>'");
    std::string_view id_text = textsrc::Trim(line.substr(0, equals));
    // An optional symbol after the id names the text for the screens.
    std::string symbol;
    // For "7 TITLE = Hi" this leaves "7" in id_text and "TITLE" in symbol; a second word fails the
    // check below because a blank is not a word character.
    if (const std::size_t blank = id_text.find_first_of(" \t"); blank != std::string_view::npos) {
      symbol = std::string(textsrc::Trim(id_text.substr(blank)));
      id_text = id_text.substr(0, blank);
      bool word = !symbol.empty() && (std::isalpha(static_cast<unsigned char>(symbol[0])) || symbol[0] == '_');
      for (char c : symbol) word = word && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
      if (!word) return fail("bad symbol '" + symbol + "' after the id");
    }
    std::uint64_t id = 0;
    // The limit is the largest 32-bit value, matching the narrowing cast into entry.id below.
    if (!textsrc::ParseNumber(id_text, 0xFFFFFFFFu, &id)) {
      return fail("bad string id '" + std::string(id_text) + "'");
    }
    const std::string_view rest = textsrc::Trim(line.substr(equals + 1));
    std::string utf8;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t pos = 0;
      std::string message;
      if (!textsrc::ParseQuoted(rest, &pos, &utf8, &message)) return fail(message);
      const std::string_view tail = textsrc::Trim(rest.substr(pos));
      // A '#' starts a comment only here; in an unquoted text it stays part of the text.
      if (!tail.empty() && tail.front() != '#') return fail("text after the closing quote");
    } else {
      utf8 = std::string(rest);
    }
    LanEntry entry;
    entry.id = static_cast<std::uint32_t>(id);
    entry.line = line_number;
    entry.symbol = std::move(symbol);
    std::string message;
    if (!textsrc::Utf8ToCp1252(utf8, &entry.text, &message)) return fail(message);
    if (textsrc::HasControlBytes(entry.text)) return fail("control character in text");
    // The insert must come first in the condition so that ids are recorded even when duplicates
    // are allowed. The linear search runs only to find the earlier line for the message.
    if (!seen.insert(entry.id).second && !allow_duplicates) {
      for (const LanEntry& earlier : *entries) {
        if (earlier.id == entry.id) {
          return fail("duplicate id " + std::to_string(entry.id) + " (first on line " +
                      std::to_string(earlier.line) + ")");
        }
      }
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

std::string WriteSymbols(const std::vector<LanEntry>& entries) {
  std::string out = "# Text ids named in the language source, written by lanc --symbols.\n";
  for (const LanEntry& e : entries)
    if (!e.symbol.empty()) out += e.symbol + " = " + std::to_string(e.id) + " text\n";
  return out;
}

std::vector<std::uint32_t> MissingIds(const std::vector<LanEntry>& entries,
                                      const std::vector<std::uint32_t>& required) {
  std::set<std::uint32_t> present;
  for (const LanEntry& e : entries) present.insert(e.id);
  std::vector<std::uint32_t> missing;
  // Walking `required` keeps its order in the result, and an id repeated there is reported each
  // time.
  for (std::uint32_t id : required) {
    if (!present.count(id)) missing.push_back(id);
  }
  return missing;
}

std::vector<std::uint8_t> WriteLanTable(const std::vector<LanEntry>& entries) {
  core::ByteWriter w;
  w.Bytes("XLAT", 4);
  w.U32(0);
  w.I32(static_cast<std::int32_t>(entries.size()));
  // Offsets count from the start of the table: 12 header bytes, then 8 per entry. With texts "Hi"
  // and "Bye" the first offset is 12 + 16 = 28 and the second 28 + 3 = 31, the extra byte being
  // the NUL.
  std::uint32_t offset = 12 + 8 * static_cast<std::uint32_t>(entries.size());
  for (const LanEntry& e : entries) {
    w.U32(e.id);
    w.U32(offset);
    offset += static_cast<std::uint32_t>(e.text.size() + 1);
  }
  for (const LanEntry& e : entries) w.CString(e.text);
  return w.Take();
}

bool ReadLanTable(const std::vector<std::uint8_t>& bytes, std::vector<LanEntry>* entries,
                  std::string* error) {
  entries->clear();
  // Must precede the loop, which uses the count and offsets without checks of its own.
  if (!core::LanguageTables::Validate(bytes.data(), bytes.size(), error)) return false;
  core::ByteReader reader(bytes.data(), bytes.size());
  reader.Seek(8);
  const std::int32_t count = reader.I32();
  for (std::int32_t i = 0; i < count; ++i) {
    LanEntry entry;
    entry.id = reader.U32();
    const std::uint32_t offset = reader.U32();
    // A second reader fetches the text so that the first keeps its place in the entry list.
    core::ByteReader text(bytes.data(), bytes.size());
    text.Seek(offset);
    entry.text = text.CString();
    entries->push_back(std::move(entry));
  }
  return true;
}

bool FormatLanSource(const std::vector<LanEntry>& entries, std::string* source, std::string* error) {
  source->clear();
  for (const LanEntry& e : entries) {
    std::string utf8;
    // Both tests look at the stored bytes, so an entry built by hand or read from a table is held
    // to the same control character rule as a parsed one.
    if (!textsrc::Cp1252ToUtf8(e.text, &utf8) || textsrc::HasControlBytes(e.text)) {
      *error = "text of id " + std::to_string(e.id) + " holds bytes a source cannot express";
      return false;
    }
    *source += std::to_string(e.id) + " = " + textsrc::Quote(utf8) + "\n";
  }
  return true;
}

}  // namespace lanc
