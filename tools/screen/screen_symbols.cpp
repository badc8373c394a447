/*
 * Reads symbol files line by line into a map ordered by name and answers lookups by name and by
 * value. Load fetches the text and hands it to Parse, which records a message for a bad line and
 * carries on, so one pass reports the faults of the whole file and the good lines are still kept.
 */
#include <cctype>

#include "screen/screen_source.h"
#include "textsrc/text_source.h"

namespace screen {

bool SymbolTable::Load(const std::string& path, std::vector<std::string>* errors) {
  std::string text, error;
  if (!textsrc::ReadFile(path, &text, &error)) {
    errors->push_back(error);
    return false;
  }
  return Parse(text, path, errors);
}

bool SymbolTable::Parse(const std::string& text, const std::string& path, std::vector<std::string>* errors) {
  bool ok = true;
  int line_number = 0;
  for (std::string_view line : textsrc::SplitLines(text)) {
    ++line_number;
    const std::string where = path + ":" + std::to_string(line_number);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = textsrc::Trim(line);
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    // Without a '=' the name comes out empty, which the test below reports together with badly
    // formed names.
    const std::string name(textsrc::Trim(line.substr(0, eq == std::string_view::npos ? 0 : eq)));
    bool good_name = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name) good_name = good_name && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (eq == std::string_view::npos || !good_name) {
      errors->push_back(where + ": expected NAME = value");
      ok = false;
      continue;
    }
    const std::vector<std::string_view> words = textsrc::SplitList(line.substr(eq + 1));
    Symbol symbol;
    symbol.where = where;
    // The bounds admit signed and unsigned 32-bit values alike, from -2147483648 to 4294967295.
    if (words.empty() || !textsrc::ParseSigned(words[0], -(std::int64_t{1} << 31), 0xFFFFFFFFll, &symbol.value)) {
      errors->push_back(where + ": " + name + " needs a number");
      ok = false;
      continue;
    }
    for (std::size_t i = 1; i < words.size(); ++i) symbol.attributes.emplace(words[i]);
    // emplace leaves an existing entry alone, so the first definition keeps its value, attributes
    // and place. A repeat with the same value passes silently; a different value is an error.
    auto [it, added] = symbols_.emplace(name, symbol);
    if (!added && it->second.value != symbol.value) {
      errors->push_back(where + ": " + name + " was " + std::to_string(it->second.value) + " at " + it->second.where);
      ok = false;
    }
  }
  return ok;
}

const Symbol* SymbolTable::Find(const std::string& name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

std::string SymbolTable::NameOf(std::int64_t value, const char* attribute) const {
  // The map is sorted, so when several names share the value the alphabetically first is returned.
  for (const auto& [name, symbol] : symbols_)
    if (symbol.value == value && (!attribute || symbol.attributes.count(attribute))) return name;
  return {};
}

}  // namespace screen
