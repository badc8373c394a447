#pragma once
// The front end's item table source (data/frontend/fe_items.tsv): one item a line,
// tab-separated id, symbol, type, handler, action mark, group and comment; '#' starts a
// comment line. Read and checked here; feitems writes the C++ rows and the symbols.
#include <cstdint>
#include <string>
#include <vector>

namespace feitems {

enum class ItemType { kInt, kText, kTextRef };

struct ItemRow {
  std::uint16_t id = 0;
  std::string symbol;
  ItemType type = ItemType::kInt;
  std::string handler;  // empty: none
  bool action = false;
  std::string group, comment;
  int line = 0;
};

// The only ids a text held by pointer may have.
bool IsTextRefId(std::uint16_t id);

// Parses and checks the whole source; false with "file:line: reason" for the first
// fault: a line without its seven fields, an id outside 25000-31200 or given twice, a
// symbol or handler name that is no identifier, a symbol given twice, an unknown type, a
// textref outside its ids, an action mark other than "action" or "-".
bool ParseItemSource(const std::string& text, const std::string& file, std::vector<ItemRow>* rows, std::string* error);

// The handler names in order of first use.
std::vector<std::string> HandlerNames(const std::vector<ItemRow>& rows);
// The generated C++: FE_HANDLER(Name) lines, then FE_ITEM(id, type, Name or None) lines.
std::string WriteCpp(const std::vector<ItemRow>& rows);
// The symbol file scrc and screencheck read: NAME = id int|text [action].
std::string WriteSymbols(const std::vector<ItemRow>& rows);

}  // namespace feitems
