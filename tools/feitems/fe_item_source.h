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

// The two owners' tables: the front end's items (25000-31200) and the pause menu's
// widgets (0-3, 3001-7004, 20001-20032; no textref rows).
enum class ItemTable { kFrontEnd, kPause };

// Whether an id belongs to the table's ranges, and the ranges as the errors name them.
bool IdInTable(ItemTable table, unsigned id);
const char* TableRanges(ItemTable table);

// Parses and checks the whole source; false with "file:line: reason" for the first
// fault: a line without its seven fields, an id outside the table's ranges or given twice, a
// symbol or handler name that is no identifier, a symbol given twice, an unknown type, a
// textref outside its ids, an action mark other than "action" or "-".
bool ParseItemSource(const std::string& text, const std::string& file, std::vector<ItemRow>* rows, std::string* error,
                     ItemTable table = ItemTable::kFrontEnd);

// The handler names in order of first use.
std::vector<std::string> HandlerNames(const std::vector<ItemRow>& rows);
// The generated C++: FE_HANDLER(Name) lines, then FE_ITEM(id, type, Name or None) lines
// (PAUSE_HANDLER and PAUSE_ITEM for the pause table).
std::string WriteCpp(const std::vector<ItemRow>& rows, ItemTable table = ItemTable::kFrontEnd);
// The symbol file scrc and screencheck read: NAME = id int|text [action].
std::string WriteSymbols(const std::vector<ItemRow>& rows, ItemTable table = ItemTable::kFrontEnd);

}  // namespace feitems
