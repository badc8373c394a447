#include "frontend/fe_menus.h"

#include <cstdint>
#include <iterator>

#include "frontend/fe_after_match.h"
#include "frontend/fe_items.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_credits.h"
#include "frontend/fe_network.h"
#include "frontend/fe_editors.h"
#include "frontend/fe_trades.h"
#include "frontend/fe_options.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_season_screens.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_sides.h"
#include "frontend/fe_rankings.h"
#include "frontend/fe_stats.h"
#include "frontend/fe_users.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kRowItem = 31160;
constexpr std::uint16_t kRandomHomeItem = 25045, kRandomAwayItem = 25046;
constexpr std::uint16_t kAwayTeamItem = 25047, kHomeTeamItem = 25061, kSideItem = 25014, kUsedItem = 25023;
constexpr std::uint16_t kHomeJerseyItem = 30702, kAwayJerseyItem = 30703;
constexpr std::uint16_t kHomeJerseySets = 30704, kAwayJerseySets = 30705, kReloadRostersItem = 25008;
// The jerseys' rows after the two jerseys: the rules, then Play.
constexpr std::int32_t kJerseysRulesRow = 2, kJerseysPlayRow = 3;
constexpr std::uint16_t kRosterTeamItem = 27020, kRosterTeamsItem = 27019, kRosterCountItem = 27023;
constexpr std::int32_t kSlotRows = 6;
// The sides' row after Continue: the initials of the slot whose row was chosen last.
constexpr std::int32_t kSidesInitialsRow = kSlotRows + 1;
constexpr std::uint16_t kInitialsSlotItem = 26107, kRosterOpenItem = 25009;
std::int32_t g_last_slot_row = 0;
constexpr std::uint16_t kSaveGoItem = 26406, kSaveDeleteItem = 26407, kLoadGoItem = 26503, kLoadDeleteItem = 26504;

void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

// A choice of `count` values stepped by delta, wrapping.
void StepWrapped(std::uint16_t item, std::int32_t count, std::int32_t delta) {
  if (count <= 0) return;
  const std::int32_t value = GetInt(item);
  const std::int32_t from = value >= 0 && value < count ? value : 0;
  SetInt(item, static_cast<std::uint32_t>((from + delta + count) % count));
}

// A side's team stepped on the team selection, wrapping: the club the other side holds
// is stepped over, so the two sides are never one club.
void StepTeam(std::int32_t row, std::int32_t delta) {
  const std::uint16_t item = row == 0 ? kAwayTeamItem : kHomeTeamItem;
  const std::int32_t other = GetInt(row == 0 ? kHomeTeamItem : kAwayTeamItem);
  const std::int32_t value = GetInt(item);
  std::int32_t next = ((value >= 0 && value < kFeTeamCount ? value : 0) + delta + kFeTeamCount) % kFeTeamCount;
  if (next == other) next = (next + delta + kFeTeamCount) % kFeTeamCount;
  SetInt(item, static_cast<std::uint32_t>(next));
}

// The item of a row that holds a stepped choice on a screen, or 0.
std::uint16_t ChoiceItem(std::int32_t screen, std::int32_t row) {
  switch (screen) {
    case 67:
      return row == 0 ? kAwayJerseyItem : row == 1 ? kHomeJerseyItem : 0;
    case kRosterScreen:
      return kRosterTeamItem;
    default:
      return 0;
  }
}

// How many values a row's choice steps through: the teams, or a team's jerseys (two to
// four, as its card says).
std::int32_t ChoiceCount(std::int32_t screen, std::int32_t row) {
  if (screen == kRosterScreen) return GetInt(kRosterTeamsItem);
  if (screen == 67) {
    const std::int32_t sets = GetInt(row == 0 ? kAwayJerseySets : kHomeJerseySets);
    return sets >= 2 && sets <= 4 ? sets : 2;
  }
  return kFeTeamCount;
}

// Enter on a controller slot's row (sides, quick match): no side, home, away, and round
// again. A row without a controller has no side.
void CycleSlotSide(std::int32_t row) {
  if (row < 0 || row >= kSlotRows || !GetInt(static_cast<std::uint16_t>(kUsedItem + row))) return;
  static constexpr std::uint32_t kNext[3] = {1, 2, 0};
  const std::int32_t value = GetInt(static_cast<std::uint16_t>(kSideItem + row));
  SetInt(static_cast<std::uint16_t>(kSideItem + row), kNext[value >= 0 && value <= 2 ? value : 1]);
}

void RowGo(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const std::int32_t screen = GetInt(kItemScreen);
  const std::int32_t row = GetInt(kRowItem);
  if (CompetitionRowGo(screen, row)) return;
  switch (screen) {
    case 1:
      // The quick match: the six slots, then start the game now, or the main menu.
      if (row == kSlotRows || row == kSlotRows + 1) GoTo(row == kSlotRows ? FrontEndManager::kMatch : 2);
      CycleSlotSide(row);
      return;
    case 4:
      if (row == 2) {
        // Random teams: a home team other than the away team, then an away team other
        // than that.
        SetInt(kRandomHomeItem, 1);
        SetInt(kRandomAwayItem, 1);
      }
      if (row == 3) GoTo(7);
      if (row == 0 || row == 1) StepTeam(row, 1);
      return;
    case 7:
      if (row == kSlotRows) GoTo(67);
      if (row == kSidesInitialsRow) {
        SetInt(kInitialsSlotItem, static_cast<std::uint32_t>(g_last_slot_row + 1));
        GoTo(kInitialsScreen);
      }
      CycleSlotSide(row);
      return;
    case kInitialsScreen:
      InitialsRowGo(row);
      return;
    case 67:
      if (row == kJerseysRulesRow) GoTo(kRulesScreen);
      if (row == kJerseysPlayRow) GoTo(FrontEndManager::kMatch);
      break;
    case kOptionsScreen:
      if (row == kOptionsRulesRow) GoTo(kRulesScreen);
      if (row == kOptionsSoundRow) GoTo(kSoundScreen);
      if (row == kOptionsReloadRow) SetInt(kReloadRostersItem, 1);
      if (row == kOptionsDisplayRow) GoTo(kDisplayScreen);
      if (row == kOptionsControlsRow) GoTo(kControlsScreen);
      if (row == kOptionsInitialsRow) {
        SetInt(kInitialsSlotItem, 1);
        GoTo(kInitialsScreen);
      }
      if (row == kOptionsSaveRow) GoTo(kSaveScreen);
      return;
    case kControlsScreen:
      ControlsRowGo(row);
      return;
    case kDisplayScreen:
      DisplayRowGo(row);
      return;
    case kRulesScreen:
      RulesRowGo(row);
      return;
    case kRosterScreen:
      // Enter on a player: his card.
      if (GetInt(kRosterCountItem) > 0) GoTo(kCardScreen);
      return;
    case kTeamMenuScreen: {
      // Rosters, Save, Team statistics, Team ranking, User records, Line-ups, Edit players,
      // Create player, Coaching, Trades, Free agents.
      static constexpr std::uint16_t kTeamMenuRows[] = {
          kRosterScreen, kSaveScreen,    kTeamStatsScreen, kRankingScreen,  kUserRecordsScreen, kLineupScreen,
          kChooserScreen, kEditorScreen, kCoachingScreen,  kTradeScreen,    kFreeAgentScreen};
      if (row < 0 || row >= static_cast<std::int32_t>(std::size(kTeamMenuRows))) return;
      if (kTeamMenuRows[row] == kEditorScreen) StartNewPlayer();
      GoTo(kTeamMenuRows[row]);
      if (kTeamMenuRows[row] == kRosterScreen) SetInt(kRosterOpenItem, 1);
      return;
    }
    case kLineupScreen:
      LineupRowGo(row);
      return;
    case kChooserScreen:
      ChooserRowGo(row);
      return;
    case kEditorScreen:
      EditorRowGo(row);
      return;
    case kCoachingScreen:
      CoachingRowGo(row);
      return;
    case kTradeScreen:
      TradeRowGo(row);
      return;
    case kFreeAgentScreen:
      FreeAgentRowGo(row);
      return;
    case kSaveScreen:
      // Kind, Name, Save, Delete: Enter on the kind steps it, on the name opens the
      // on-screen keyboard over it (the keys type the name at any time), on Save saves.
      if (row == 0) StepSaveKind(1);
      if (row == 1) OpenSaveNameKeyboard();
      if (row == 2) SetInt(kSaveGoItem, 1);
      if (row == 3) SetInt(kSaveDeleteItem, 1);
      return;
    case kLoadScreen:
      // Kind, the chosen save, Load, Delete.
      if (row == 0) StepLoadKind(1);
      if (row == 1 || row == 2) SetInt(kLoadGoItem, 1);
      if (row == 3) SetInt(kLoadDeleteItem, 1);
      return;
    case kSoundScreen:
      SoundRowGo(row);
      return;
    case kNetConnectScreen:
    case kNetJoinScreen:
    case kNetHostScreen:
    case kNetLobbyScreen:
    case kNetSidesScreen:
      NetRowGo(screen, row);
      return;
    case kSeasonSetupScreen:
      SeasonSetupRowGo(row);
      return;
    case kSeasonHubScreen:
      SeasonHubRowGo(row);
      return;
    case kCalendarScreen:
      CalendarRowGo(row);
      return;
    case kTeamCardScreen:
      TeamCardRowGo(row);
      return;
    case 58:
      AfterMatchRowGo(row);
      return;
    default:
      return;
  }
  if (const std::uint16_t item = ChoiceItem(screen, row)) StepWrapped(item, ChoiceCount(screen, row), 1);
}

// Page Down and Page Up (FE_ROW_STEP 3 and 4) in a screen's long list; on the screens
// with two lists, in the list of the menu's row.
void ListPage(std::int32_t screen, std::int32_t row, std::int32_t direction) {
  if (screen == kRosterScreen) RosterPage(direction);
  if (screen == kLineupScreen) LineupPage(direction);
  if (screen == kChooserScreen) ChooserPage(direction);
  if (screen == kTradeScreen) TradePage(row, direction);
  if (screen == kFreeAgentScreen) FreeAgentPage(row, direction);
  if (screen == kSaveScreen || screen == kLoadScreen) PageChosenSave(direction);
}

void RowStep(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::int32_t screen = GetInt(kItemScreen);
  const std::int32_t row = GetInt(kRowItem);
  if (value == 3 || value == 4) {
    ListPage(screen, row, value == 3 ? 1 : -1);
    return;
  }
  if (value != 1 && value != 2) return;
  const std::int32_t delta = value == 1 ? 1 : -1;
  if (CompetitionRowStep(screen, row, delta)) return;
  if (screen == 7 || screen == 1) {
    StepSlotSide(row, delta);
    return;
  }
  if (screen == kSoundScreen) {
    SoundRowStep(row, delta);
    return;
  }
  if (screen == kRulesScreen) {
    RulesRowStep(row, delta);
    return;
  }
  if (screen == kDisplayScreen) {
    DisplayRowStep(row, delta);
    return;
  }
  if (screen == kCreditsScreen) {
    StepCreditsSection(delta);
    return;
  }
  if (screen == kSaveScreen || screen == kLoadScreen) {
    if (row == 0) (screen == kSaveScreen ? StepSaveKind : StepLoadKind)(delta);
    if ((screen == kSaveScreen && row == 3) || (screen == kLoadScreen && row == 1)) StepChosenSave(delta);
    return;
  }
  if (screen == kControlsScreen) {
    ControlsRowStep(row, delta);
    return;
  }
  if (screen >= kNetConnectScreen && screen <= kNetSidesScreen) {
    NetRowStep(screen, row, delta);
    return;
  }
  if (screen == kSeasonSetupScreen) {
    SeasonSetupRowStep(row, delta);
    return;
  }
  if (screen == kCalendarScreen) {
    CalendarRowStep(row, delta);
    return;
  }
  if (screen == kTeamCardScreen) {
    TeamCardRowStep(row, delta);
    return;
  }
  if (screen == kInitialsScreen) {
    InitialsRowStep(row, delta);
    return;
  }
  if (screen == kLineupScreen) LineupRowStep(row, delta);
  if (screen == kChooserScreen) ChooserRowStep(row, delta);
  if (screen == kEditorScreen) EditorRowStep(row, delta);
  if (screen == kCoachingScreen) CoachingRowStep(row, delta);
  if (screen == kTradeScreen) TradeRowStep(row, delta);
  if (screen == kFreeAgentScreen) FreeAgentRowStep(row, delta);
  if (screen == 4 && (row == 0 || row == 1)) {
    StepTeam(row, delta);
    return;
  }
  if (const std::uint16_t item = ChoiceItem(screen, row)) StepWrapped(item, ChoiceCount(screen, row), delta);
}

// 31160: a menu's row chosen; on the sides a slot's row is remembered, whose initials
// the Initials row then opens.
void RowChosen(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (GetInt(kItemScreen) == 7 && value < static_cast<std::uint32_t>(kSlotRows))
    g_last_slot_row = static_cast<std::int32_t>(value);
}

// 31188: the quick match's wait is over; its game starts.
void QuickMatchStart(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0 && GetInt(kItemScreen) == 1) GoTo(FrontEndManager::kMatch);
}

}  // namespace

void RegisterMenuHandlers() {
  RegisterFeHandler(FeHandler::RowGo, RowGo);
  RegisterFeHandler(FeHandler::QuickMatchStart, QuickMatchStart);
  RegisterFeHandler(FeHandler::RowStep, RowStep);
  g_last_slot_row = 0;
  RegisterFeHandler(FeHandler::RowChosen, RowChosen);
}

}  // namespace frontend
