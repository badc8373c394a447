/*
 * Drives four editing screens: the line-up editor (18), the player chooser (20), the player editor
 * (19) and coaching (24). Entering a screen or using a menu row writes a screen item; that write
 * runs the screen's handler, which changes the league or the state held here and writes the
 * resulting texts back into items. Handlers store into their own items through SetQuiet, because a
 * plain write would run them again. The chooser leaves the player's id and his team in two items,
 * from which the editor loads its form; saving gathers the items into an FeEditorForm and builds
 * the record from that.
 */
#include "frontend/fe_editors.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_league.h"
#include "frontend/fe_lines.h"
#include "frontend/fe_list_window.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// Players from this id on were made by the editor; ids below come with the league.
constexpr int kFirstCreatedId = 3650;
// The chooser's last row (and the editor's team) for the free agents.
constexpr int kFreeAgentTeam = kFeOwnJersey;

// Gives an empty string while no language table is loaded, so callers can format or show the
// result without a test.
const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }
std::string Number(int value) {
  char text[16];
  core::FormatString(text, "%d", value);
  return text;
}
league::League* Records() { return GetFeLeague().Records(); }
// True when at least one of the given flags is set; without a game set-up no mode is on.
bool InMode(std::uint16_t flags) { return core::g_GameSetup && (core::g_GameSetup->game_kind & flags); }
constexpr std::uint16_t kCompetitionModes = core::kGameKindHeadToHead | core::kGameKindPlayoffs | core::kGameKindTournament;
int AwayTeam() { return FeUserTeamOfSide(1); }

// A handler's own write of a row value (the choosers keep a front-end index there)
// runs no handler step.
bool g_quiet = false;
// The handlers test g_quiet before anything else and return, so the item takes the value without a
// reaction. A handler that wrote its own item with plain SetInt would enter itself again.
void SetQuiet(std::uint16_t item, std::uint32_t value) {
  g_quiet = true;
  SetInt(item, value);
  g_quiet = false;
}

// The team a screen starts at, and the value its team row shows: in a season the chosen
// team, in the series and tournaments the away team's place in the mode's list, else
// the away team's front-end index.
struct StartTeam {
  int team;
  std::uint32_t row;
};
// The row has two meanings: a place in the mode's list for a competition outside a season, a
// front-end index otherwise. Callers that need a place must convert the index with FeModePosition.
StartTeam FirstTeam() {
  const int team = AwayTeam();
  if (InMode(kCompetitionModes) && !InMode(core::kGameKindSeason)) {
    const int count = FeModeTeamCount(false);
    for (int p = 0; p < count; ++p)
      if (FeModeTeam(p) == team) return {team, static_cast<std::uint32_t>(p)};
    // An away team missing from the mode's list keeps its id, while the row falls back to the
    // first place.
    return {team, 0};
  }
  return {team, static_cast<std::uint32_t>(FeIndexOfTeam(team))};
}

// A team's two name items: the second line of its name upper-cased, then the first.
void ShowTeamName(int team, std::uint16_t upper_item, std::uint16_t lower_item) {
  const FeTeamName name = FeTeamNameParts(team, 0);
  SetText(upper_item, FeUpper(name.second).c_str());
  SetText(lower_item, name.first.c_str());
}

// ---------------------------------------------------------------------------------
// The line-up editor (18).

constexpr std::uint16_t kLineupSetup = 27200, kLineupCount = 27201, kLineupTeam = 27208, kLineupTeams = 27209;
constexpr std::uint16_t kLineupGroup = 27210, kLineupGroups = 27211, kLineupSlot = 27212, kLineupAssign = 27213;
constexpr std::uint16_t kLineupChosenName = 27214, kLineupGroupName = 27215, kLineupChosen = 27216,
                        kLineupShown = 27217;
constexpr std::uint16_t kTeamRow = 25101, kCellText = 25516, kUpperName = 25517, kLowerName = 25518;
constexpr std::uint16_t kConfirm = 25510, kSlotText = 25519;
// The groups' names (0-14).
constexpr std::uint32_t kGroupNameText = 101200;
constexpr std::uint32_t kInjuredText = 10329150;

// The league's counts are cut to this before the arrays are read, so a longer list loses its end
// instead of running past the arrays.
constexpr int kLineupCapacity = 64;
// The line-up screen's state between handler calls. A team of -1 means none is chosen yet, and
// BuildLineupLists then leaves both lists empty.
struct Lineup {
  int team = -1, group = 0;
  // Player ids. Only the first skater_count and goalie_count entries are current; those behind
  // them may be left from an earlier team.
  std::array<int, kLineupCapacity> skaters{}, goalies{};
  int skater_count = 0, goalie_count = 0;
  FeListWindow window{10};  // the available players' rows on screen
} g_lineup;

// When true, the editor offers just the groups 12-14 instead of 0-11, which changes the start
// group, the chooser's row count and how a group step is worked out.
bool LinesWithoutChanges() { return core::g_GameSetup && core::g_GameSetup->line_change == 0; }
// The group's first slot decides for the whole group, so a group must not mix goalie and skater
// slots.
bool GoalieGroup(int group) { return FeIsGoalieLineSlot(FeLineSlot(group, 0)); }

// The team's dressed skaters and goalies, the injured left out.
void BuildLineupLists() {
  // Cleared before the checks, so a missing league or team gives empty lists and not the last
  // team's players.
  g_lineup.skater_count = g_lineup.goalie_count = 0;
  league::League* l = Records();
  if (!l || g_lineup.team < 0) return;
  std::array<league::SkaterRecord*, kLineupCapacity> skaters{};
  std::array<league::GoalieRecord*, kLineupCapacity> goalies{};
  std::array<league::PlayerRef, kLineupCapacity> refs{};
  const int ns = std::min(l->ListLineupSkaters(skaters, g_lineup.team), kLineupCapacity);
  for (int i = 0; i < ns; ++i) refs[static_cast<std::size_t>(i)] = {skaters[static_cast<std::size_t>(i)], nullptr};
  // FeDropInjured returns how many entries remain, and just that many are read from the front of
  // refs. The ids must be copied out here, because the goalie pass below fills refs again.
  g_lineup.skater_count = FeDropInjured(std::span(refs).first(static_cast<std::size_t>(ns)));
  for (int i = 0; i < g_lineup.skater_count; ++i)
    g_lineup.skaters[static_cast<std::size_t>(i)] = refs[static_cast<std::size_t>(i)].PlayerId();
  const int ng = std::min(l->ListLineupGoalies(goalies, g_lineup.team), kLineupCapacity);
  for (int i = 0; i < ng; ++i) refs[static_cast<std::size_t>(i)] = {nullptr, goalies[static_cast<std::size_t>(i)]};
  g_lineup.goalie_count = FeDropInjured(std::span(refs).first(static_cast<std::size_t>(ng)));
  for (int i = 0; i < g_lineup.goalie_count; ++i)
    g_lineup.goalies[static_cast<std::size_t>(i)] = refs[static_cast<std::size_t>(i)].PlayerId();
}

// The available player at `row` of the group's kind; -1 past the list.
int AvailablePlayer(std::int32_t row) {
  const bool goalies = GoalieGroup(g_lineup.group);
  const int count = goalies ? g_lineup.goalie_count : g_lineup.skater_count;
  // A row of -1, as the list window gives for a screen row without a player, comes back as -1 too,
  // so callers can pass the window's answer straight in.
  if (row < 0 || row >= count) return -1;
  return (goalies ? g_lineup.goalies : g_lineup.skaters)[static_cast<std::size_t>(row)];
}

std::int32_t AvailableCount() {
  return GoalieGroup(g_lineup.group) ? g_lineup.goalie_count : g_lineup.skater_count;
}

// The player in the slot at `index` of the group: -1 outside the group, 0 for an empty slot.
int SlotPlayer(std::int32_t index) {
  const int slot = FeLineSlot(g_lineup.group, index);
  if (slot < 0) return -1;
  league::League* l = Records();
  // Without a league the slot reads as empty (0), not as outside the group (-1): its row then
  // shows as a blank.
  const league::LineSlot* held = l ? l->FindLineSlot(g_lineup.team, slot) : nullptr;
  return held ? held->Get(league::LineSlot::playerId) : 0;
}

std::string PlayerText(int player, int column) {
  std::string text;
  if (player > 0) FeCellText(kListPlayer, column, player, &text);
  return text;
}

// The team must be stored first, since BuildLineupLists reads it from g_lineup.
void LineupTeam(int team) {
  g_lineup.team = team;
  ShowTeamName(team, kUpperName, kLowerName);
  BuildLineupLists();
}

// Brings the screen to its first state: the start team, the first group allowed, slot 0 and player
// 0. The row values are written quietly, so LineupItem's common end runs once for the whole set-up
// rather than for each of them.
void LineupSetup() {
  SetInt(kLineupTeams, static_cast<std::uint32_t>(FeModeTeamCount(false)));
  const StartTeam start = FirstTeam();
  SetQuiet(kTeamRow, start.row);
  // The team chooser counts places in the mode's list. In the competition modes the start row is
  // taken as it is; otherwise it is a front-end index and is first turned into a place.
  SetQuiet(kLineupTeam, InMode(kCompetitionModes) ? start.row : static_cast<std::uint32_t>(FeModePosition(start.row)));
  SetInt(kLineupGroups, LinesWithoutChanges() ? 3 : 12);
  LineupTeam(start.team);
  const int group = LinesWithoutChanges() ? 12 : 0;
  g_lineup.group = group;
  SetQuiet(kLineupGroup, static_cast<std::uint32_t>(group));
  SetQuiet(kLineupSlot, 0);
  SetQuiet(kLineupChosen, 0);
  g_lineup.window.top = 0;
}

// Handles two sorts of writes. Requests for a cell (27202-27207) put their answer into the shared
// kCellText and return at once; changes of team, group, slot, player or assignment leave the
// switch and reach the common refresh at the end. A refused change returns early and refreshes
// nothing.
void LineupItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item) return;
  const auto v = static_cast<std::int32_t>(value);
  switch (item->id) {
    case kLineupSetup:
      LineupSetup();
      break;
    // The value is a place in the mode's list, while kTeamRow wants the front-end index, hence the
    // conversion after the team is taken.
    case kLineupTeam: {
      const int team = FeModeTeam(v);
      if (team < 0) return;
      LineupTeam(team);
      SetQuiet(kTeamRow, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
      break;
    }
    case kLineupGroup: {
      // Without line changes the chooser's three rows are the groups 12-14.
      const int group = LinesWithoutChanges() && v >= 0 && v < 3 ? v + 12 : v;
      // The rows 0-2 have become 12-14 by now, so without line changes a value of 3-11 is refused.
      if (group < 0 || group >= kFeLineGroupCount || (LinesWithoutChanges() && group < 12)) return;
      g_lineup.group = group;
      // Choosing row 1 without line changes gives group 13, and the item then holds 13 rather than
      // 1. A later step must therefore start from g_lineup.group and not from the item's value as
      // a chooser row.
      if (group != v) SetQuiet(kLineupGroup, static_cast<std::uint32_t>(group));
      break;
    }
    case 27205:
      SetText(kCellText, FeLineSlotLabel(g_lineup.group, v).c_str());
      return;
    case 27206:
    case 27207: {
      const int player = SlotPlayer(v);
      // An index past the group's slots gives an empty text, which ends the list; an empty slot
      // inside the group gets a blank further down.
      if (player < 0) {
        SetText(kCellText, "");
        return;
      }
      std::string text;
      league::League* l = Records();
      if (item->id == 27206)
        text = PlayerText(player, 181);
      else
        text = player > 0 && l && l->IsPlayerInjured(player) ? Text(kInjuredText) : PlayerText(player, 195);
      // An empty slot shows as a blank, so the group's later slots still show.
      SetText(kCellText, text.empty() ? " " : text.c_str());
      return;
    }
    case 27202:
    case 27203:
    case 27204: {
      // Indexed by the distance from 27202, so 27203 shows column 181. The order has to follow the
      // item ids.
      static constexpr int kColumns[3] = {184, 181, 195};
      // The value is a row on the screen; the window turns it into a row of the whole list before
      // the player is looked up.
      const int player = AvailablePlayer(g_lineup.window.RowAt(v, AvailableCount()));
      const std::string text = player < 0 ? std::string() : PlayerText(player, kColumns[item->id - 27202]);
      SetText(kCellText, player >= 0 && text.empty() ? " " : text.c_str());
      return;
    }
    // The value here is a row of the whole list, unlike kLineupShown below, whose value is
    // relative to the window.
    case kLineupChosen:
      SetText(kLineupChosenName, PlayerText(AvailablePlayer(v), 181).c_str());
      break;
    case kLineupShown: {
      // A click on a screen row (or a step past the window's end) chooses its player.
      const std::int32_t row = g_lineup.window.Chosen(v, AvailableCount());
      // With no row to choose, the chosen player stays, and the common end writes his lit row back
      // over the value just received.
      if (row >= 0) {
        SetQuiet(kLineupChosen, static_cast<std::uint32_t>(row));
        SetText(kLineupChosenName, PlayerText(AvailablePlayer(row), 181).c_str());
      }
      break;
    }
    case kLineupAssign: {
      const int slot = FeLineSlot(g_lineup.group, GetInt(kLineupSlot));
      const int player = AvailablePlayer(GetInt(kLineupChosen));
      league::League* l = Records();
      // Writing kLineupAssign is not enough: kConfirm must hold 1, the slot must lie in the group
      // and the player must be listed, otherwise the line-up stays as it is.
      if (slot < 0 || player < 0 || GetInt(kConfirm) != 1 || !l) return;
      // The slot's previous holder moves to the new player's old slot.
      l->SetLineSlot(g_lineup.team, slot, player);
      break;
    }
    default:
      break;
  }
  // After every step: how many players the group's kind offers, and the group's name.
  // (A new count makes the lists ask their rows again, through this handler, over the
  // window that shows the chosen player; the chosen row is lit.)
  const std::int32_t count = AvailableCount(), chosen = GetInt(kLineupChosen);
  // The window has to follow the chosen player before the next two writes, because both the rows
  // asked for by the new count and the lit row are worked out from its top.
  g_lineup.window.Follow(chosen, count);
  SetInt(kLineupCount, static_cast<std::uint32_t>(count));
  SetQuiet(kLineupShown, g_lineup.window.LitValue(chosen, count));
  SetText(kLineupGroupName, Text(kGroupNameText + static_cast<std::uint32_t>(g_lineup.group)));
  const std::int32_t index = GetInt(kLineupSlot);
  const std::string label = FeLineSlotLabel(g_lineup.group, index);
  // A slot index outside the group gives -1; raising it to 0 makes PlayerText return an empty
  // name, the same as for an empty slot.
  const std::string name = PlayerText(std::max(SlotPlayer(index), 0), 181);
  char text[64];
  core::FormatString(text, "%s  %s", label.c_str(), name.c_str());
  SetText(kSlotText, label.empty() ? "" : text);
}

// ---------------------------------------------------------------------------------
// The player chooser (20).

constexpr std::uint16_t kChooserStart = 27400, kChooserTeam = 27401, kChooserTeams = 27402;
// kChooserPlayer holds a row of the list, kChooserPlayerId the id of the player in that row. The
// editor reads the id and kChooserTeamId, so those two must be right before it opens.
constexpr std::uint16_t kChooserName1 = 27403, kChooserName2 = 27404, kChooserIndex = 27405, kChooserCell = 27406;
constexpr std::uint16_t kChooserPlayer = 27411, kChooserPlayerId = 27412, kChooserTeamId = 27413,
                        kChooserCount = 27414, kChooserShown = 27415;
constexpr std::uint32_t kFreeAgentsText = 101220;
// Goes into kChooserIndex for the free agents, in place of a team's front-end index.
constexpr std::uint32_t kFreeAgentIndex = 46;

// Set on entering and cleared on leaving the two screens. Their handlers ignore writes while the
// flag is off, so it must be set before the first item is written.
bool g_in_chooser = false, g_in_editor = false;
// Which of the selection's lists the columns read; ChooserTeam sets it together with building that
// list.
int g_chooser_kind = kFeListRoster;
FeListWindow g_chooser_window{12};

// The chosen row (and his id), kept in the window, which the columns show lit.
void ChooserChoose(std::int32_t row) {
  // A row outside the list, the -1 of the window and any row of an empty list change nothing, so
  // kChooserPlayerId then still holds the player chosen before.
  const std::int32_t count = GetInt(kChooserCount);
  if (row < 0 || row >= count) return;
  SetQuiet(kChooserPlayer, static_cast<std::uint32_t>(row));
  // Called without a text to fill, the column's number is what counts: that of column 178 is taken
  // as the player's id.
  SetInt(kChooserPlayerId, static_cast<std::uint32_t>(FeRosterCellText(g_chooser_kind, 178, row, nullptr)));
  // A moved window makes the columns ask their rows again.
  if (g_chooser_window.Follow(row, count)) SetInt(kChooserCount, static_cast<std::uint32_t>(count));
  // Worked out after the window has moved, since the lit value depends on where the window starts.
  SetQuiet(kChooserShown, g_chooser_window.LitValue(row, count));
}

// Shows the team at a place of the mode's list. The row just past the last team stands for the
// free agents: with 30 teams, rows 0-29 are teams and row 30 the free agents.
void ChooserTeam(std::int32_t row) {
  FeSelection* selection = GetFeSelection();
  const int teams = FeModeTeamCount(false);
  if (!selection || row < 0 || row > teams) return;
  if (row == teams) {
    g_chooser_kind = kFeListFreeAgents;
    selection->BuildRosterList(-1, kFeListFreeAgents, 0);
    SetQuiet(kChooserIndex, kFreeAgentIndex);
    SetText(kChooserName2, "");
    SetText(kChooserName1, Text(kFreeAgentsText));
    SetInt(kChooserTeamId, static_cast<std::uint32_t>(kFreeAgentTeam));
  } else {
    const int team = FeModeTeam(row);
    if (team < 0) return;
    g_chooser_kind = kFeListRoster;
    selection->BuildRosterList(team, kFeListRoster, 0);
    SetQuiet(kChooserIndex, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
    const FeTeamName name = FeTeamNameParts(team, 0);
    SetText(kChooserName2, name.first.c_str());
    SetText(kChooserName1, name.second.c_str());
    SetInt(kChooserTeamId, static_cast<std::uint32_t>(team));
  }
  // A new team starts at its first player.
  g_chooser_window.top = 0;
  // The window and the chosen row go back to the start before the count is written, because that
  // write makes the columns ask for their rows. ChooserChoose comes last, as it checks its row
  // against the new count.
  SetQuiet(kChooserPlayer, 0);
  SetInt(kChooserCount, static_cast<std::uint32_t>(selection->ListCount(g_chooser_kind)));
  ChooserChoose(0);
}

void ChooserItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item || !g_in_chooser) return;
  const auto v = static_cast<std::int32_t>(value);
  switch (item->id) {
    case kChooserTeam:
      ChooserTeam(v);
      return;
    case 27407:
    case 27408:
    case 27409:
    case 27410: {
      // Screen row v of the window.
      const std::int32_t row = g_chooser_window.RowAt(v, GetInt(kChooserCount));
      const bool listed = row >= 0;
      static constexpr int kColumns[4] = {181, 182, 184, 195};
      std::string text;
      const int number = listed ? FeRosterCellText(g_chooser_kind, kColumns[item->id - 27407], row, &text) : 0;
      // A jersey number of 100 stands for 00, which is a different number from 0.
      if (item->id == 27408 && number == 100) text = "00";
      SetText(kChooserCell, listed && text.empty() ? " " : text.c_str());
      return;
    }
    case kChooserPlayer:
      ChooserChoose(v);
      return;
    case kChooserShown: {
      // A row under the pointer, or Up and Down one row past either end of the window.
      const std::int32_t row = g_chooser_window.Chosen(v, GetInt(kChooserCount));
      // When the value leads to no row, the light returns to the player still chosen.
      if (row >= 0)
        ChooserChoose(row);
      else
        SetQuiet(kChooserShown, g_chooser_window.LitValue(GetInt(kChooserPlayer), GetInt(kChooserCount)));
      return;
    }
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------
// The player editor (19).

constexpr std::uint16_t kEditorMode = 27300, kEditorSetup = 27301, kEditorGo = 27302;
constexpr std::uint16_t kFirstName = 27305, kLastName = 27306, kCardText = 27307, kCardNote = 27308;
constexpr std::uint16_t kDayStep = 27309, kDayText = 27310, kMonthStep = 27311, kMonthText = 27312,
                        kYearStep = 27313, kYearText = 27314;
constexpr std::uint16_t kValue221 = 27331, kPosition = 27333, kNumber = 27335, kShoots = 27337, kHeight = 27339,
                        kWeight = 27341, kStyle = 27343;
// This order is shared by form.skater, the field tables in EditorSetup and FeBuildSkater, the
// rating labels and the weights in FeOverallRating. Moving an entry here alone would store a
// rating in another rating's field.
constexpr std::uint16_t kSkaterItems[8] = {27315, 27319, 27321, 27323, 27325, 27327, 27329, 27317};
// The order of form.goalie, of the goalie labels and of the field tables in EditorSetup and
// FeBuildGoalie; they must change together.
constexpr std::uint16_t kGoalieItems[5] = {27345, 27347, 27349, 27351, 27353};
constexpr std::uint16_t kKindRow = 25501, kGoalieRow = 25502, kChanged = 25503;
// The position item runs from 0 to 5, with 0-4 for skaters. The record stores it one higher, so a
// goalie is 6 there.
constexpr int kGoaliePositionItem = 5;
// Texts: the shooting sides, the four values of 27343, the weight unit.
constexpr std::uint32_t kShootsText = 101230, kStyleText = 101232, kPoundsText = 100977;
constexpr std::uint32_t kPositionNames[6] = {11363218, 4083063, 17817639, 6514645, 10085589, 4902277};

// The form's limits: a rating's 6 bits (40 to 103), the record's height (5'0" to 6'11")
// and weight (150 to 355 pounds), 27343's four values, a number 0-100 ("00").
constexpr int kMaxForm = 63, kMaxHeight = 23, kMaxWeight = 41, kMaxValue221 = 127, kMaxNumber = 100;

// The date has no items for its values, just step items that carry a direction and items for the
// shown texts. The form therefore takes day, month and year from here.
FeBirthDate g_date;
std::uint32_t g_caret_ticks = 0;
// The number the player had when he was loaded or last saved. StoreNumber compares with it, so his
// own number does not count as taken.
int g_loaded_number = 0;

// Dividing by four is enough, because the editor keeps years within 1950-1999 and no century year
// lies in that range.
bool IsLeapYear(int year) { return year % 4 == 0; }
bool ThirtyDayMonth(int month) { return month == 4 || month == 6 || month == 9 || month == 11; }

int Clamped(std::uint16_t item, int high) { return std::clamp(GetInt(item), 0, high); }

// Collects the whole form at one moment. Numbers are forced into their ranges here, so the record
// builders get usable values whatever the items hold.
FeEditorForm FormOfItems() {
  FeEditorForm form;
  form.first_name = GetText(kFirstName);
  form.last_name = GetText(kLastName);
  form.card_text = GetText(kCardText);
  form.card_note = GetText(kCardNote);
  form.day = g_date.day;
  form.month = g_date.month;
  form.year = g_date.year;
  form.position = Clamped(kPosition, 5);
  form.number = Clamped(kNumber, kMaxNumber);
  form.shoots = GetInt(kShoots) != 0 ? 1 : 0;
  form.height = Clamped(kHeight, kMaxHeight);
  form.weight = Clamped(kWeight, kMaxWeight);
  form.style = Clamped(kStyle, 3);
  form.value221 = Clamped(kValue221, kMaxValue221);
  for (int i = 0; i < 8; ++i) form.skater[i] = Clamped(kSkaterItems[i], kMaxForm);
  for (int i = 0; i < 5; ++i) form.goalie[i] = Clamped(kGoalieItems[i], kMaxForm);
  return form;
}

// The form's eight rating rows as the screen shows them: a skater's eight ratings, or a
// goalie's five and three empty rows.
constexpr std::uint16_t kRatingLabelItem = 27367, kRatingValueItem = 27375;
constexpr std::uint32_t kSkaterRatingNames = 100961, kGoalieRatingNames = 100971;
void ShowRatingRows() {
  // Rows follow the position item: row i uses the label 27367 + i and the value 27375 + i. A
  // slider holds the rating less 40, so a stored 30 is shown as 70 and the highest, 63, as 103.
  const bool goalie = GetInt(kPosition) == kGoaliePositionItem;
  for (int i = 0; i < 8; ++i) {
    const auto label = static_cast<std::uint16_t>(kRatingLabelItem + i), shown = static_cast<std::uint16_t>(kRatingValueItem + i);
    if (goalie && i >= 5) {
      SetText(label, "");
      SetText(shown, "");
      continue;
    }
    const std::uint16_t item = goalie ? kGoalieItems[i] : kSkaterItems[i];
    SetText(label, Text((goalie ? kGoalieRatingNames : kSkaterRatingNames) + static_cast<std::uint32_t>(i)));
    SetText(shown, Number(std::clamp(GetInt(item), 0, kMaxForm) + 40).c_str());
  }
}

// 27331's value beside its row: a skater's (0-127); a goalie has none.
void ShowValue() {
  // Taken as unsigned, so a negative value also lies above the limit and shows nothing.
  const std::uint32_t value = GetInt(kValue221);
  const bool shown = GetInt(kPosition) != kGoaliePositionItem && value <= static_cast<std::uint32_t>(kMaxValue221);
  SetText(27332, shown ? Number(static_cast<int>(value)).c_str() : "");
}

void ShowDate() {
  SetText(kDayText, Number(g_date.day).c_str());
  SetText(kMonthText, FeMonthName(g_date.month).c_str());
  SetText(kYearText, Number(g_date.year).c_str());
}

// The form's values of a new player (the kind rows are left to the caller).
void ResetForm() {
  // The items are written with plain SetInt and SetText, not quietly, so that EditorItem brings
  // the shown texts of the numbers up to date as well.
  for (std::uint16_t item : {kFirstName, kLastName, kCardText, kCardNote}) SetText(item, "");
  g_date = FeBirthDate{};
  ShowDate();
  const FeEditorForm defaults;
  SetInt(kPosition, static_cast<std::uint32_t>(defaults.position));
  SetInt(kNumber, static_cast<std::uint32_t>(defaults.number));
  SetInt(kShoots, static_cast<std::uint32_t>(defaults.shoots));
  SetInt(kHeight, static_cast<std::uint32_t>(defaults.height));
  SetInt(kWeight, static_cast<std::uint32_t>(defaults.weight));
  SetInt(kStyle, static_cast<std::uint32_t>(defaults.style));
  // A slider at 30 is a rating of 70.
  for (std::uint16_t item : kSkaterItems) SetInt(item, 30);
  for (std::uint16_t item : kGoalieItems) SetInt(item, 30);
  SetInt(kValue221, 0);
}

// 27343: the record keeps the value in another order than the form shows it.
constexpr int kStyleOfField[4] = {0, 3, 1, 2}, kFieldOfStyle[4] = {0, 2, 3, 1};

// Loads what skater and goalie records have in common; R supplies the field names. The conversions
// must stay the reverse of those in BuildCommon, or a player would change by being loaded and
// saved.
template <class R>
void LoadCommon(const R& r, int id, int team) {
  SetText(kFirstName, std::string(r.Text(R::firstName)).c_str());
  SetText(kLastName, std::string(r.Text(R::lastName)).c_str());
  SetText(kCardText, std::string(r.Text(R::cardText)).c_str());
  SetText(kCardNote, std::string(r.Text(R::cardNote)).c_str());
  g_date.day = std::clamp(r.Get(R::birthDay), 1, 31);
  g_date.month = std::clamp(r.Get(R::birthMonth), 1, 12);
  // Brings the year into the range FeStepBirthYear wraps through, on which the leap-year test also
  // relies.
  g_date.year = std::clamp(r.Get(R::birthYear), 1950, 1999);
  ShowDate();
  g_loaded_number = FeJerseyNumber(id, team);
  SetInt(kNumber, static_cast<std::uint32_t>(std::clamp(g_loaded_number, 0, kMaxNumber)));
  SetInt(kShoots, static_cast<std::uint32_t>(r.Get(R::handedness)));
  // Inches above five feet: 6'2" is 6 * 12 + 2 - 60 = 14.
  const int height = r.Get(R::heightFeet) * 12 + r.Get(R::heightInches) - 60;
  SetInt(kHeight, static_cast<std::uint32_t>(std::clamp(height, 0, kMaxHeight)));
  // Steps of five pounds above 150. 200 pounds gives 10; 203 also gives 10, and saving a created
  // player would then store 200.
  SetInt(kWeight, static_cast<std::uint32_t>(std::clamp((r.Get(R::weight) - 150) / 5, 0, kMaxWeight)));
  // The mask keeps the table index within 0-3. A field value of 1 shows as 3, and kFieldOfStyle
  // turns 3 back into 1 on saving.
  SetInt(kStyle, static_cast<std::uint32_t>(kStyleOfField[r.Get(R::value45) & 3]));
}

// Fills the form according to the mode: 0 empties it for a new player, any other value loads the
// chooser's player. The goalie table is searched before the skater table, the same order
// SaveOrCreate uses. A player found in neither leaves the form and the mode as they were.
void EditorSetup() {
  if (GetInt(kEditorMode) == 0) {
    SetInt(kKindRow, 6);
    SetInt(kGoalieRow, 0);
    ResetForm();
    return;
  }
  league::League* l = Records();
  if (!l) return;
  const int id = GetInt(kChooserPlayerId), team = GetInt(kChooserTeamId);
  auto* goalies = l->Get<league::GoalieTable>(league::slot::kGoalies);
  auto* skaters = l->Get<league::SkaterTable>(league::slot::kSkaters);
  if (league::GoalieRecord* g = goalies ? goalies->FindByGoalie(id) : nullptr) {
    using G = league::GoalieRecord;
    SetInt(kKindRow, 6);
    SetInt(kGoalieRow, 1);
    static constexpr G::Field kFields[5] = {G::G2, G::G4, G::G5, G::G6, G::G3};
    for (int i = 0; i < 5; ++i) SetInt(kGoalieItems[i], static_cast<std::uint32_t>(g->Get(kFields[i]) - 40));
    SetInt(kPosition, kGoaliePositionItem);
    LoadCommon(*g, id, team);
  } else if (league::SkaterRecord* s = skaters ? skaters->FindByPlayer(id) : nullptr) {
    using S = league::SkaterRecord;
    SetInt(kKindRow, 5);
    SetInt(kGoalieRow, 0);
    static constexpr S::Field kFields[8] = {S::R2, S::R5, S::R6, S::R8, S::R7, S::R4, S::R9, S::R10};
    for (int i = 0; i < 8; ++i) SetInt(kSkaterItems[i], static_cast<std::uint32_t>(s->Get(kFields[i]) - 40));
    SetInt(kValue221, static_cast<std::uint32_t>(s->Get(S::D4)));
    // Record positions start at 1, so a skater's 1-5 become the items 0-4.
    SetInt(kPosition, static_cast<std::uint32_t>(std::clamp(s->Get(S::position) - 1, 0, 4)));
    LoadCommon(*s, id, team);
  } else {
    return;
  }
  // The chooser opens the editor with mode 1, and the id settles it here: 3649 becomes 2, a league
  // player, and 3650 stays 1, a created one. Mode 2 locks position, style, value and ratings in
  // EditorRowStep.
  SetQuiet(kEditorMode, id < kFirstCreatedId ? 2 : 1);
}

// A text field's display (27357 ...): the text, with a blinking caret while it is edited.
void CaretDisplay(std::uint16_t item, std::uint32_t value) {
  static constexpr std::uint16_t kFields[4] = {kFirstName, kLastName, kCardText, kCardNote};
  // The fields' items lie three apart, each request between its edit flag and its display. 27359
  // gives field 1, the last name, with the flag in 27358 and the display in 27360.
  const int which = (item - 27356) / 3;
  const auto display = static_cast<std::uint16_t>(item + 1), edit = static_cast<std::uint16_t>(item - 1);
  // Only row 0 has a text; any other row answers empty.
  if (value != 0) {
    SetText(display, "");
    return;
  }
  // Counts requests, not time: the underscore shows on every second one, and the four fields share
  // the counter.
  ++g_caret_ticks;
  std::string text = GetText(kFields[which]);
  if (g_caret_ticks % 2 == 0 && GetInt(edit) != 0) text += "_";
  SetText(display, text.c_str());
}

void SaveOrCreate();

void EditorItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item || !g_in_editor) return;
  const std::uint16_t id = item->id;
  const auto v = static_cast<std::int32_t>(value);
  switch (id) {
    case kEditorSetup:
      EditorSetup();
      return;
    case kEditorGo:
      // SaveOrCreate waits for the answers to message boxes, so it is put off instead of running
      // inside this write. The editor may have been left by the time it runs, which is why it
      // tests g_in_editor itself.
      if (g_FrontEndMain) g_FrontEndMain->Defer(SaveOrCreate);
      return;
    case 27303:
    case 27304: {
      // 27303 takes a row in modes 0 and 1, 27304 in mode 2; the other one is set to kNoValue. A
      // row of 0 becomes 2 for a goalie: in mode 2 with a goalie, writing 0 to 27304 leaves 2. The
      // quiet write keeps the correction from coming back here.
      std::uint32_t row = value;
      if (value == 0) row = GetInt(kPosition) == kGoaliePositionItem ? 2 : 0;
      const int mode = GetInt(kEditorMode);
      if ((id == 27303 && mode == 2) || (id == 27304 && (mode == 0 || mode == 1))) row = kNoValue;
      if (row != value) SetQuiet(id, row);
      return;
    }
    case kDayStep:
    case kMonthStep:
    case kYearStep:
      // 1 steps forward and 0 back; other values are ignored.
      if (value == 0 || value == 1) {
        const int delta = value == 1 ? 1 : -1;
        if (id == kDayStep) FeStepBirthDay(g_date, delta);
        if (id == kMonthStep) FeStepBirthMonth(g_date, delta);
        if (id == kYearStep) FeStepBirthYear(g_date, delta);
        ShowDate();
      }
      return;
    case kValue221:
      ShowValue();
      return;
    case kPosition:
      // The position decides which ratings are listed and whether 27331's value shows at all, so
      // both are drawn again after the name.
      SetText(27334, value < 6 ? Text(kPositionNames[value]) : "");
      ShowRatingRows();
      ShowValue();
      return;
    case kNumber:
      SetText(27336, value == 100 ? "00" : value < 100 ? Number(v).c_str() : "");
      return;
    case kShoots:
      SetText(27338, Text(kShootsText + (value != 0 ? 1 : 0)));
      return;
    case kStyle:
      SetText(27344, value < 4 ? Text(kStyleText + value) : "");
      return;
    case kHeight: {
      if (value > static_cast<std::uint32_t>(kMaxHeight)) {
        SetText(27340, "");
        return;
      }
      // The item counts inches above five feet: 14 gives 74 and reads 6'2", while 12 gives 72 and
      // reads just 6', without inches.
      const int h = v + 60;
      char text[16];
      if (h % 12 == 0)
        core::FormatString(text, "%d'", h / 12);
      else
        core::FormatString(text, "%d'%d\"", h / 12, h % 12);
      SetText(27340, text);
      return;
    }
    case kWeight: {
      if (value > static_cast<std::uint32_t>(kMaxWeight)) {
        SetText(27342, "");
        return;
      }
      char text[32];
      // The reverse of the step in LoadCommon: 10 gives (10 + 30) * 5 = 200.
      core::FormatString(text, "%d %s", (v + 30) * 5, Text(kPoundsText));
      SetText(27342, text);
      return;
    }
    case 27356:
    case 27359:
    case 27362:
    case 27365:
      CaretDisplay(id, value);
      return;
    default:
      break;
  }
  // The rating sliders show their rating in the item above them.
  const bool skater_slider = std::find(std::begin(kSkaterItems), std::end(kSkaterItems), id) != std::end(kSkaterItems);
  const bool goalie_slider = std::find(std::begin(kGoalieItems), std::end(kGoalieItems), id) != std::end(kGoalieItems);
  if (skater_slider || goalie_slider) {
    // The text item is the slider's id plus one, so 27315 at 30 puts 70 into 27316. The list of
    // rating rows shows the same ratings and has to follow.
    SetText(static_cast<std::uint16_t>(id + 1), value <= static_cast<std::uint32_t>(kMaxForm) ? Number(v + 40).c_str() : "");
    ShowRatingRows();
  }
}

// Shows a catalogue message (OK or yes/no) and gives its answer; without a front end
// nothing is confirmed.
std::int32_t Ask(std::uint32_t code) { return g_FrontEndMain ? g_FrontEndMain->ShowMessage(code) : kAnswerNo; }

// The edited player's number: a free agent keeps it in his record, a team's player in
// his roster slot. False (and message 1013) when another player of the team wears it;
// `kept` when it did not change.
bool StoreNumber(league::League& l, int id, bool goalie, int team, int number) {
  // A free agent has no team mates to clash with, so his number goes into the record without a
  // test.
  if (team == kFreeAgentTeam) {
    auto* skaters = l.Get<league::SkaterTable>(league::slot::kSkaters);
    auto* goalies = l.Get<league::GoalieTable>(league::slot::kGoalies);
    if (goalie) {
      if (league::GoalieRecord* g = goalies ? goalies->FindByGoalie(id) : nullptr)
        g->Set(league::GoalieRecord::jerseyNumber, number);
    } else if (league::SkaterRecord* s = skaters ? skaters->FindByPlayer(id) : nullptr) {
      s->Set(league::SkaterRecord::jerseyNumber, number);
    }
    return true;
  }
  league::RosterSlot* slot = goalie ? l.FindGoalieRosterSlot(team, id) : l.FindSkaterRosterSlot(team, id);
  // Without a roster slot there is nowhere to keep a team number; the save still goes on.
  if (!slot) return true;
  // This must come before the test for a taken number: the player himself wears the loaded one, so
  // it would be reported as taken.
  if (number == g_loaded_number) return true;
  if (l.JerseyNumberState(team, number) != 0) {
    Ask(1013);
    return false;
  }
  slot->Set(league::RosterSlot::jerseyNumber, number);
  return true;
}

// Mode 0 adds a new player to the league; the other modes change the chooser's player in place.
// Every refusal happens before the record is touched, so a declined question or a taken number
// leaves the player as he was.
void SaveOrCreate() {
  league::League* l = Records();
  if (!l || !g_in_editor) return;
  // Taken before any message box, so what is checked is also what is stored.
  const FeEditorForm form = FormOfItems();
  const bool goalie = form.position == kGoaliePositionItem;
  const int mode = GetInt(kEditorMode);
  const bool named = form.first_name[0] != '\0' && form.last_name[0] != '\0';
  if (mode == 0) {
    if (!named) {
      Ask(1012);
      return;
    }
    // Only a yes goes on: a box closed any other way (the program stopping) creates
    // nothing.
    if (Ask(1001) != kAnswerYes) return;
    bool added = false;
    if (goalie) {
      league::GoalieRecord record{};
      FeBuildGoalie(form, &record, true);
      added = l->AddGoalie(record) != nullptr;
    } else {
      league::SkaterRecord record{};
      FeBuildSkater(form, &record, true);
      added = l->AddSkater(record) != nullptr;
    }
    // After a success the form is emptied for the next player. When the league returned no record,
    // the form stays, so the entries are not lost.
    if (added) {
      Ask(1003);
      ResetForm();
    } else {
      Ask(1002);
    }
    return;
  }

  const int id = GetInt(kChooserPlayerId), team = GetInt(kChooserTeamId);
  auto* skaters = l->Get<league::SkaterTable>(league::slot::kSkaters);
  auto* goalies = l->Get<league::GoalieTable>(league::slot::kGoalies);
  league::GoalieRecord* g = goalies ? goalies->FindByGoalie(id) : nullptr;
  league::SkaterRecord* s = g ? nullptr : skaters ? skaters->FindByPlayer(id) : nullptr;
  // A player stays a goalie or a skater: his record lives in his own kind's table.
  if ((goalie && !g) || (!goalie && !s)) {
    // Reached when the position was moved between goalie and skater since loading, or when the id
    // is in neither table.
    Ask(1002);
    return;
  }
  // A league player's names are not written back, so only a created player needs both.
  if (id >= kFirstCreatedId && !named) {
    Ask(1012);
    return;
  }
  if (Ask(1000) != kAnswerYes) return;
  // The number goes first because it can still be refused; the rest of the record is written after
  // that.
  if (!StoreNumber(*l, id, goalie, team, form.number)) return;
  // A created player gets the whole form, a league player nothing beyond the number stored above.
  if (id >= kFirstCreatedId) {
    if (g) FeBuildGoalie(form, g, false);
    if (s) FeBuildSkater(form, s, false);
  } else if (form.number == g_loaded_number && team != kFreeAgentTeam) {
    // Nothing changed.
    return;
  }
  // The stored number becomes the one to compare with, so saving again does not find the player
  // clashing with himself.
  g_loaded_number = form.number;
  SetInt(kChanged, 4);
}

// ---------------------------------------------------------------------------------
// Coaching (24).

constexpr std::uint16_t kCoachSetup = 27500, kCoachTeam = 27501, kCoachName = 27502, kCoachLine = 27503;
// Settings and texts are found by adding the setting's index: the settings take 27504-27510 and
// their texts 27513-27519. Both runs must stay unbroken.
constexpr std::uint16_t kCoachFirstSetting = 27504, kCoachRepublish = 27511, kCoachRestore = 27512;
constexpr std::uint16_t kCoachFirstValue = 27513, kCoachTeams = 25500;
constexpr int kCoachSettings = 7, kCoachLines = 3;

int g_coach_team = -1;
// One team's settings by line, as they were at the last set-up. A team of -1 marks an entry
// CoachRestore skips.
struct CoachCopy {
  int team = -1;
  std::array<std::array<int, kCoachSettings>, kCoachLines> lines{};
};
std::array<CoachCopy, kFeTeamCount> g_coach_copy{};

// The index just past the seven settings is a selector: it holds the line that reads and writes of
// settings 0-6 work on. Code that goes through the lines has to move it and put it back.
int CoachLine() { return FeCoachSetting(kCoachSettings, 0); }

// The line's settings into their items (without writing them back) and their texts.
void ShowCoaching() {
  // Lines count from 0 inside and from 1 on the screen; an unavailable line shows as 1.
  SetText(kCellText, Number(std::max(CoachLine(), 0) + 1).c_str());
  for (int s = 0; s < kCoachSettings; ++s) {
    const int value = FeCoachSetting(s, g_coach_team);
    // Written quietly, because a plain write would reach CoachItem, store the setting again and
    // call this function once more. A negative setting puts 0 into the item and leaves its text
    // empty.
    SetQuiet(static_cast<std::uint16_t>(kCoachFirstSetting + s), static_cast<std::uint32_t>(std::max(value, 0)));
    SetText(static_cast<std::uint16_t>(kCoachFirstValue + s),
            value < 0 ? "" : Number(value).c_str());
  }
}

void CoachTeam(int team) {
  g_coach_team = team;
  const FeTeamName name = FeTeamNameParts(team, 0);
  char text[80];
  core::FormatString(text, "%s %s", name.second.c_str(), name.first.c_str());
  SetText(kCoachName, text);
  ShowCoaching();
}

// Takes the copy for Restore each time it runs, so Restore goes back to the state at the last
// set-up, not to the league's defaults.
void CoachSetup() {
  SetInt(kCoachTeams, static_cast<std::uint32_t>(FeModeTeamCount(false)));
  const StartTeam start = FirstTeam();
  SetQuiet(kCoachTeam, InMode(kCompetitionModes) ? start.row : static_cast<std::uint32_t>(FeModePosition(start.row)));
  SetQuiet(kTeamRow, start.row);
  // A copy of every team's three lines, for Restore.
  const int line = CoachLine();
  const int teams = FeModeTeamCount(false);
  for (int p = 0; p < kFeTeamCount; ++p) {
    CoachCopy& copy = g_coach_copy[static_cast<std::size_t>(p)];
    // Entries past the mode's teams are set to -1, so a copy taken in a mode with more teams
    // cannot be restored by mistake.
    copy.team = p < teams ? FeModeTeam(p) : -1;
    for (int n = 0; n < kCoachLines && copy.team >= 0; ++n) {
      // Selects line n, because the reads below return the settings of the selected line.
      FeSetCoachSetting(kCoachSettings, n, 0);
      for (int s = 0; s < kCoachSettings; ++s)
        copy.lines[static_cast<std::size_t>(n)][static_cast<std::size_t>(s)] = FeCoachSetting(s, copy.team);
    }
  }
  // The copying left the last line selected; this puts the user's line back before CoachTeam shows
  // it.
  FeSetCoachSetting(kCoachSettings, std::max(line, 0), 0);
  SetQuiet(kCoachLine, static_cast<std::uint32_t>(std::max(line, 0)));
  CoachTeam(start.team);
}

// Restores every copied team, not just the one on screen, using the line selector in the same way
// as the copying.
void CoachRestore() {
  const int line = CoachLine();
  for (const CoachCopy& copy : g_coach_copy) {
    if (copy.team < 0) continue;
    for (int n = 0; n < kCoachLines; ++n) {
      FeSetCoachSetting(kCoachSettings, n, 0);
      for (int s = 0; s < kCoachSettings; ++s)
        FeSetCoachSetting(s, copy.lines[static_cast<std::size_t>(n)][static_cast<std::size_t>(s)], copy.team);
    }
  }
  FeSetCoachSetting(kCoachSettings, std::max(line, 0), 0);
  ShowCoaching();
}

void CoachItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item) return;
  const auto v = static_cast<std::int32_t>(value);
  switch (item->id) {
    case kCoachSetup:
      CoachSetup();
      return;
    case kCoachTeam:
      if (const int team = FeModeTeam(v); team >= 0) {
        CoachTeam(team);
        SetQuiet(kTeamRow, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
      }
      return;
    case kCoachLine:
      // The screen is refreshed only when the line was accepted.
      if (FeSetCoachSetting(kCoachSettings, v, 0)) ShowCoaching();
      return;
    case kCoachRepublish:
      ShowCoaching();
      return;
    case kCoachRestore:
      CoachRestore();
      return;
    default:
      break;
  }
  if (item->id >= kCoachFirstSetting && item->id < kCoachFirstSetting + kCoachSettings) {
    // ShowCoaching then reads the settings back, so the item shows what is stored and not merely
    // what was written.
    FeSetCoachSetting(item->id - kCoachFirstSetting, v, g_coach_team);
    ShowCoaching();
  }
}

// A wrapped step of a chooser item through `count` values.
void StepItem(std::uint16_t item, std::int32_t count, std::int32_t delta) {
  // Wraps at both ends: with four values, 3 stepped by 1 gives 0, and 0 stepped by -1 gives 3.
  // Adding count keeps the sum from going negative for a step of -1. A value outside the range
  // counts as 0, and an empty range is left alone.
  if (count <= 0) return;
  const std::int32_t value = GetInt(item);
  const std::int32_t from = value >= 0 && value < count ? value : 0;
  SetInt(item, static_cast<std::uint32_t>((from + delta + count) % count));
}

void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

}  // namespace

// ---------------------------------------------------------------------------------

int FeOverallRating(const FeEditorForm& form) {
  // Weights in hundredths, so the sum is exact before it is cut to a whole rating.
  int sum = 0;
  // Five equal weights of 20 make 100, so this is the average, cut down: five sliders at 30 give 5
  // * 20 * 70 / 100 = 70.
  if (form.position == kGoaliePositionItem) {
    for (int r : form.goalie) sum += 20 * (r + 40);
    return sum / 100;
  }
  // The ratings of 27315, 27319, 27321, 27323, 27325, 27327, 27317 (27329's does not count).
  static constexpr int kForward[8] = {29, 16, 16, 15, 15, 8, 0, 1};
  // Each of the two weight rows adds up to 100, so equal ratings come out unchanged. A forward
  // with 70 throughout and 71 in the first gives 7029 / 100, cut to 70.
  static constexpr int kDefence[8] = {29, 14, 12, 14, 11, 10, 0, 10};
  // Positions 0-2 take the forward weights, 3 and 4 the defence weights.
  const int* weights = form.position <= 2 ? kForward : kDefence;
  for (int i = 0; i < 8; ++i) sum += weights[i] * (form.skater[i] + 40);
  return sum / 100;
}

namespace {

// The bits a created player's record carries that the form does not show, as named
// values of the fields that hold them.
struct CreatedBits {
  // 50 is binary 110010, so bits 1, 4 and 5 are set; in a field that starts at bit 7 these are the
  // word's bits 8, 11 and 12. The fields below follow in the same way.
  int d1 = 50;       // word 2 bits 8, 11 and 12 of bits 7-13
  int value25 = 20;  // word 2 bits 16 and 18 of bits 14-20
  int d3 = 50;       // a skater's word 35 bits 8, 11 and 12 of bits 7-13
  int d5 = 75;       // a skater's word 35 bits 21, 22, 24 and 27 of bits 21-27
  int f1 = 1;        // a skater's word 35 bit 28
  int created = 1, flag23 = 1;  // word 3 bits 26 and 27
};
constexpr CreatedBits kCreatedBits{};

// Writes what both kinds of record share. With fresh set, it also clears the long card text and
// the draft kind, which a later save of the same player keeps.
template <class R>
void BuildCommon(const FeEditorForm& form, R* r, bool fresh) {
  if (fresh) {
    r->SetText(R::cardLongText, "");
    r->Set(R::draftKind, 0);
  }
  r->Set(R::D1, kCreatedBits.d1);
  r->Set(R::value25, kCreatedBits.value25);
  r->Set(R::created, kCreatedBits.created);
  r->Set(R::flag23, kCreatedBits.flag23);
  r->SetText(R::firstName, form.first_name);
  r->SetText(R::lastName, form.last_name);
  r->SetText(R::cardText, form.card_text);
  r->SetText(R::cardNote, form.card_note);
  r->SetText(R::cardCode, "");
  // A first name starting with W gives "W."; an empty name leaves the short name empty.
  char initial[4] = {};
  if (form.first_name[0] != '\0') core::FormatString(initial, "%c.", form.first_name[0]);
  r->SetText(R::shortFirstName, initial);
  r->Set(R::birthYear, form.year);
  r->Set(R::birthMonth, form.month);
  r->Set(R::birthDay, form.day);
  r->Set(R::weight, (std::clamp(form.weight, 0, kMaxWeight) + 30) * 5);
  // The reverse of the table used on loading: a form style of 3 is stored as 1.
  r->Set(R::value45, kFieldOfStyle[std::clamp(form.style, 0, 3)]);
  r->Set(R::handedness, form.shoots != 0 ? 1 : 0);
  r->Set(R::jerseyNumber, std::clamp(form.number, 0, kMaxNumber));
  // The reverse of the loading step: 14 gives 74 inches, stored as 6 feet and 2 inches.
  const int h = std::clamp(form.height, 0, kMaxHeight) + 60;
  r->Set(R::heightFeet, h / 12);
  r->Set(R::heightInches, h % 12);
  r->Set(R::position, form.position + 1);
}

}  // namespace

// A fresh record is wiped first; otherwise fields not set here or in BuildCommon keep their
// values, so an existing player can be changed in place.
void FeBuildSkater(const FeEditorForm& form, league::SkaterRecord* r, bool fresh) {
  using S = league::SkaterRecord;
  if (fresh) *r = S{};
  auto rating = [](int v) { return std::clamp(v, 0, kMaxForm) + 40; };
  static constexpr S::Field kFields[8] = {S::R2, S::R5, S::R6, S::R8, S::R7, S::R4, S::R9, S::R10};
  for (int i = 0; i < 8; ++i) r->Set(kFields[i], rating(form.skater[i]));
  // R3 has no slider of its own and takes the first one's rating, the same as R2.
  r->Set(S::R3, rating(form.skater[0]));
  r->Set(S::R1, FeOverallRating(form));
  r->Set(S::D4, std::clamp(form.value221, 0, kMaxValue221));
  // The flag starts above 85: a value of 85 gives 0 and 86 gives 1.
  r->Set(S::F2, form.value221 > 85 ? 1 : 0);
  r->Set(S::D3, kCreatedBits.d3);
  r->Set(S::D5, kCreatedBits.d5);
  r->Set(S::F1, kCreatedBits.f1);
  r->Set(S::C1, 0);
  BuildCommon(form, r, fresh);
}

void FeBuildGoalie(const FeEditorForm& form, league::GoalieRecord* r, bool fresh) {
  using G = league::GoalieRecord;
  if (fresh) *r = G{};
  auto rating = [](int v) { return std::clamp(v, 0, kMaxForm) + 40; };
  static constexpr G::Field kFields[5] = {G::G2, G::G4, G::G5, G::G6, G::G3};
  for (int i = 0; i < 5; ++i) r->Set(kFields[i], rating(form.goalie[i]));
  // The copy forces the goalie position, so the overall rating uses the goalie weights and the
  // record gets position 6 whatever the form says.
  FeEditorForm as_goalie = form;
  as_goalie.position = kGoaliePositionItem;
  r->Set(G::G1, FeOverallRating(as_goalie));
  r->Set(G::goalieStyle, 0);
  BuildCommon(as_goalie, r, fresh);
}

// Steps within the month without changing it: the day first wraps as if every month had 31 days,
// then is corrected for the month. It expects steps of 1 or -1 from a valid day.
void FeStepBirthDay(FeBirthDate& d, int delta) {
  d.day = d.day + delta > 31 ? 1 : d.day + delta < 1 ? 31 : d.day + delta;
  if (delta > 0) {
    // Forward, a day the month lacks becomes the 1st: 30 April goes to 31 and then to 1, and 28
    // February goes to 29 in a leap year and to 1 otherwise.
    if (ThirtyDayMonth(d.month) && d.day == 31) d.day = 1;
    if (d.month == 2 && (d.day == 30 || (d.day == 29 && !IsLeapYear(d.year)))) d.day = 1;
  } else {
    // Backward, a 31 in a short month can only come from wrapping below the 1st, so it becomes the
    // month's last day: 1 April goes to 30 April.
    if (ThirtyDayMonth(d.month) && d.day == 31) d.day = 30;
    if (d.month == 2 && d.day == 31) d.day = IsLeapYear(d.year) ? 29 : 28;
  }
}

// A day the new month lacks is cut to its last one: 31 January steps to 28 or 29 February. The old
// day is not remembered, so going on to March keeps the cut day.
void FeStepBirthMonth(FeBirthDate& d, int delta) {
  d.month = d.month + delta > 12 ? 1 : d.month + delta < 1 ? 12 : d.month + delta;
  if (ThirtyDayMonth(d.month) && d.day == 31) d.day = 30;
  if (d.month == 2 && d.day >= 29) d.day = IsLeapYear(d.year) ? 29 : 28;
}

void FeStepBirthYear(FeBirthDate& d, int delta) {
  // Wraps within 1950-1999. 29 February 1996 stepped forward becomes 28 February 1997, so the date
  // stays a real one.
  d.year = d.year + delta > 1999 ? 1950 : d.year + delta < 1950 ? 1999 : d.year + delta;
  if (d.month == 2 && d.day == 29 && !IsLeapYear(d.year)) d.day = 28;
}

void RegisterEditorHandlers() {
  RegisterFeHandler(FeHandler::LineupItem, LineupItem);
  RegisterFeHandler(FeHandler::ChooserItem, ChooserItem);
  RegisterFeHandler(FeHandler::EditorItem, EditorItem);
  RegisterFeHandler(FeHandler::CoachItem, CoachItem);
}

void EnterLineup(FrontEndManager&) { SetInt(kLineupSetup, 1); }

void EnterChooser(FrontEndManager& manager) {
  // Must come before the writes below, which ChooserItem would otherwise ignore.
  g_in_chooser = true;
  const int teams = FeModeTeamCount(false);
  // One more than the teams, for the free agents' row at the end.
  SetInt(kChooserTeams, static_cast<std::uint32_t>(teams + 1));
  // On return from the editor the start row is kept; LeaveChooser saved the team shown there, so
  // the chooser opens on it again.
  if (manager.last_unloaded_screen != kEditorScreen) {
    const int away = AwayTeam();
    std::uint32_t row = 0;
    // In these modes the away team is searched for in the mode's list; when it is not there, the
    // chooser keeps its last start row.
    if (InMode(core::kGameKindPlayoffs | core::kGameKindTournament) && !InMode(core::kGameKindSeason)) {
      row = static_cast<std::uint32_t>(GetInt(kChooserStart));
      for (int p = 0; p < teams; ++p)
        if (FeModeTeam(p) == away) row = static_cast<std::uint32_t>(p);
    } else {
      const int index = FeIndexOfTeam(away);
      // An index beyond the count of FeModeTeamCount(true) has no row to start at, so the first
      // team is taken.
      row = static_cast<std::uint32_t>(index < FeModeTeamCount(true) ? index : 0);
    }
    SetInt(kChooserStart, row);
  }
  // This write runs ChooserTeam, which builds the list and chooses its first player.
  SetInt(kChooserTeam, static_cast<std::uint32_t>(GetInt(kChooserStart)));
}

void LeaveChooser(FrontEndManager&) {
  g_in_chooser = false;
  SetInt(kChooserStart, static_cast<std::uint32_t>(GetInt(kChooserTeam)));
}

void EnterEditor(FrontEndManager& manager) {
  // Needed before any item is written, as EditorItem ignores writes while the editor is closed.
  g_in_editor = true;
  // Back from the on-screen keyboard the form stays as it was, with the typed text.
  if (!ReturningFromKeyboard(manager)) SetInt(kEditorSetup, 1);
  // The displays of every field.
  for (std::uint16_t item : {kPosition, kNumber, kShoots, kHeight, kWeight, kStyle, kValue221})
    SetInt(item, static_cast<std::uint32_t>(GetInt(item)));
  // The values stay the same; the point of these writes is that EditorItem runs and builds the
  // shown text of each item.
  for (std::uint16_t item : kSkaterItems) SetInt(item, static_cast<std::uint32_t>(GetInt(item)));
  for (std::uint16_t item : kGoalieItems) SetInt(item, static_cast<std::uint32_t>(GetInt(item)));
  ShowDate();
}

void LeaveEditor(FrontEndManager&) { g_in_editor = false; }

// Must run before the editor is entered, because the set-up reads the mode to choose between an
// empty form and the chooser's player.
void StartNewPlayer() { SetInt(kEditorMode, 0); }

void EnterCoaching(FrontEndManager&) { SetInt(kCoachSetup, 1); }

// Menu rows. The line-up editor: Team, Line, Slot, Player, Put in.
void LineupRowGo(std::int32_t row) {
  if (row == 4) {
    // The confirmation has to be there first: the write to kLineupAssign acts at once and checks
    // it.
    SetInt(kConfirm, 1);
    SetInt(kLineupAssign, 1);
    return;
  }
  LineupRowStep(row, 1);
}

void LineupRowStep(std::int32_t row, std::int32_t delta) {
  switch (row) {
    case 0:
      StepItem(kLineupTeam, GetInt(kLineupTeams), delta);
      return;
    case 1:
      // Without line changes the row holds the group (12-14), the chooser its place.
      if (LinesWithoutChanges())
        SetInt(kLineupGroup, static_cast<std::uint32_t>((std::clamp(g_lineup.group - 12, 0, 2) + delta + 3) % 3));
      else
        StepItem(kLineupGroup, GetInt(kLineupGroups), delta);
      // Groups differ in their number of slots, so the slot goes back to the first, which a
      // shorter group has too.
      SetInt(kLineupSlot, 0);
      return;
    case 2:
      StepItem(kLineupSlot, kFeLineGroups[static_cast<std::size_t>(g_lineup.group)].count, delta);
      return;
    case 3:
      StepItem(kLineupChosen, GetInt(kLineupCount), delta);
      return;
    default:
      return;
  }
}

// Written through the handler and not quietly, so the window, the lit row and the player's name
// follow the new row.
void LineupPage(std::int32_t direction) {
  const std::int32_t row = g_lineup.window.Paged(GetInt(kLineupChosen), AvailableCount(), direction);
  if (row >= 0) SetInt(kLineupChosen, static_cast<std::uint32_t>(row));
}

void ChooserPage(std::int32_t direction) {
  if (!g_in_chooser) return;
  // When there is no page to go to, a row of -1 is turned away by ChooserChoose.
  ChooserChoose(g_chooser_window.Paged(GetInt(kChooserPlayer), GetInt(kChooserCount), direction));
}

// The chooser: Enter opens the chosen player; Left and Right step the team.
void ChooserRowGo(std::int32_t) {
  // On an empty list kChooserPlayerId may still hold a player of the list before, so the editor is
  // not opened.
  if (GetInt(kChooserCount) <= 0) return;
  // Writing the row again makes ChooserItem set kChooserPlayerId anew, just before the editor
  // relies on it.
  SetInt(kChooserPlayer, static_cast<std::uint32_t>(GetInt(kChooserPlayer)));
  SetInt(kEditorMode, 1);
  GoTo(kEditorScreen);
}

void ChooserRowStep(std::int32_t, std::int32_t delta) { StepItem(kChooserTeam, GetInt(kChooserTeams), delta); }

// The editor's rows: first and last name, where he was born and his junior team (typed),
// position, number, shoots, height, weight, day, month, year, style, value, then the
// ratings, then Save.
namespace {
// Rows 0-13 are the fixed ones, 14-21 the ratings, and 22 is Save. Adding a row moves all that
// follow.
constexpr int kEditorFixedRows = 14, kEditorRatingRows = 8;
std::uint16_t EditorRatingItem(std::int32_t index) {
  // A goalie has five ratings, so the last three rating rows give 0, which EditorRowStep takes as
  // no item: row 19 is index 5 and does nothing.
  if (GetInt(kPosition) == kGoaliePositionItem) return index < 5 ? kGoalieItems[index] : 0;
  return kSkaterItems[index];
}
}  // namespace

// The four typed rows: their items, their longest texts (the record's fields) and their
// captions.
struct TypedRow {
  std::uint16_t item;
  std::size_t length;
  std::uint32_t caption;
};
constexpr TypedRow kTypedRows[4] = {
    {kFirstName, 19, 101261}, {kLastName, 19, 101262}, {kCardText, 19, 101273}, {kCardNote, 14, 101274}};

void EditorRowGo(std::int32_t row) {
  // Row 22, the one after the ratings. Enter on any other row works as a step to the right.
  if (row == kEditorFixedRows + kEditorRatingRows) {
    SetInt(kEditorGo, 1);
    return;
  }
  EditorRowStep(row, 1);
}

void EditorRowStep(std::int32_t row, std::int32_t delta) {
  const std::uint32_t step = delta > 0 ? 1 : 0;
  // Stops at both ends, where StepItem wraps round: a height of 23 stays at 23.
  auto bounded = [delta](std::uint16_t item, int high) {
    SetInt(item, static_cast<std::uint32_t>(std::clamp(GetInt(item) + delta, 0, high)));
  };
  // A typed row (Enter, a click, the pad's first button, Left or Right): the on-screen
  // keyboard on its text.
  if (row >= 0 && row < 4) {
    const TypedRow& typed = kTypedRows[row];
    OpenKeyboard(typed.item, typed.length, Text(typed.caption));
    return;
  }
  // A league player keeps his position, style, value and ratings.
  const bool league_player = GetInt(kEditorMode) == 2;
  switch (row) {
    case 4:
      if (!league_player) StepItem(kPosition, 6, delta);
      return;
    case 5:
      bounded(kNumber, kMaxNumber);
      return;
    case 6:
      SetInt(kShoots, GetInt(kShoots) ? 0 : 1);
      return;
    case 7:
      bounded(kHeight, kMaxHeight);
      return;
    case 8:
      bounded(kWeight, kMaxWeight);
      return;
    case 9:
      SetInt(kDayStep, step);
      return;
    case 10:
      SetInt(kMonthStep, step);
      return;
    case 11:
      SetInt(kYearStep, step);
      return;
    case 12:
      if (!league_player) StepItem(kStyle, 4, delta);
      return;
    case 13:
      // A skater's alone; a goalie has none.
      if (!league_player && GetInt(kPosition) != kGoaliePositionItem) bounded(kValue221, kMaxValue221);
      return;
    default:
      break;
  }
  if (row >= kEditorFixedRows && row < kEditorFixedRows + kEditorRatingRows && !league_player)
    if (const std::uint16_t item = EditorRatingItem(row - kEditorFixedRows)) bounded(item, kMaxForm);
}

// Coaching: Team, Line, the seven settings, Restore.
void CoachingRowGo(std::int32_t row) {
  // Row 9 comes after Team, Line and the seven settings.
  if (row == 9) {
    SetInt(kCoachRestore, 1);
    return;
  }
  CoachingRowStep(row, 1);
}

void CoachingRowStep(std::int32_t row, std::int32_t delta) {
  // The number of values of each setting, so a limit of 4 steps through 0-3. Row 3 is setting 1:
  // item 27505 with the two values 0 and 1.
  static constexpr int kLimits[kCoachSettings] = {4, 2, 2, 4, 4, 4, 4};
  if (row == 0) StepItem(kCoachTeam, GetInt(kCoachTeams), delta);
  if (row == 1) StepItem(kCoachLine, kCoachLines, delta);
  if (row >= 2 && row < 2 + kCoachSettings) {
    const auto item = static_cast<std::uint16_t>(kCoachFirstSetting + row - 2);
    StepItem(item, kLimits[row - 2], delta);
  }
}

}  // namespace frontend
