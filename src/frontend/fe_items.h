#pragma once
// The front end's item table: one row per item of data/frontend/fe_items.tsv, in static
// storage so values outlive the manager (a front end entered again after a match finds
// what it left). Handler modules register their handlers at start; a handler symbol
// without one runs the no-operation handler.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/screen_variables.h"

namespace frontend {

enum class FeHandler : std::uint16_t {
  None,
#define FE_HANDLER(name) name,
#include "frontend/fe_items.inc"
#undef FE_HANDLER
  Count
};

// The items this code names; the table source has every one.
enum FeItem : std::uint16_t {
  kItemCommonArt = 25002,
  kItemBackLabel = 25004,
  kItemBackLabel2 = 25005,
  kItemBackLabel3 = 25006,
  kItemKey = 25013,
  kItemNextScreen = 25084,
  kItemForward = 25085,
  kItemBack = 25086,
  kItemBack2 = 25087,
  kItemBackScreen = 25088,
  kItemLoaded = 25094,
  kItemBoxAbort = 26900,
  kItemBoxClosed = 26901,
  kItemBoxLine1 = 26903,
  kItemBoxLine2 = 26904,
  kItemBoxButton1 = 26905,
  kItemBoxButton2 = 26906,
  kItemBoxResult = 26907,
  kItemBoxTwoButtons = 26908,
  kItemBoxFlag = 26909,
  kItemOpeningMovie = 27721,
  kItemProgressTeamA = 28902,
  kItemProgressTeamB = 28903,
  kItemProgressNumberA = 28904,
  kItemProgressNumberB = 28905,
  kItemProgressLabel = 28927,
  kItemMakerMovie = 27722,
  kItemScreen = 30707,
  kItemLanguage = 31200,
};

// The stored value a handler writes to cancel a write's effect on the screen.
inline constexpr std::uint32_t kNoValue = 0x80000006;

// The rows (static storage; the first call builds them).
std::span<gui::ScreenVariable> FeItemRows();
// The handler of a symbol; null clears it (the no-operation handler runs).
void RegisterFeHandler(FeHandler handler, gui::ScreenVariable::Callback callback);
bool FeHandlerBound(FeHandler handler);
// The symbol of a handler, as the table source names it.
const char* FeHandlerName(FeHandler handler);
// Every handler symbol the table names that has no registered handler.
std::vector<std::string> UnboundFeHandlers();
// The row of an item, or null.
gui::ScreenVariable* FindFeItem(std::uint16_t id);

}  // namespace frontend
