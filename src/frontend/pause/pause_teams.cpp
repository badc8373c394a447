// The pause menu's team pages: the club choice before the line and strategy pages, the
// goalies (who is in net, or an empty net), the coaching strategy of a club's three sets
// and the line page (a group's slots and the dressed players to put in them). Changes go
// into the league's line slots and coach records and into the match's teams at once.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_league.h"
#include "frontend/fe_lines.h"
#include "frontend/fe_selection.h"
#include "frontend/pause/pause_cells.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/team.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using gui::ScreenVariable;
using gui::ScreenVariableTable;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// The widget a page's enter is filling: its value is shown, not applied. Only that
// widget's own callback stands aside; the rows its nodes then ask are answered.
constexpr std::uint32_t kNotFilling = 0xFFFFFFFFu;
// Holds the id of the widget being filled, or kNotFilling, which lies outside the 16-bit range of
// widget ids and so can match none of them.
std::uint32_t g_filling = kNotFilling;

// Setting a widget can run its callback, which may fill another widget in turn. Saving and
// restoring the outer id keeps the outer widget marked after an inner Fill ends.
void Fill(std::uint16_t widget, std::uint32_t value) {
  const std::uint32_t outer = g_filling;
  g_filling = widget;
  PauseMenu::SetInt(widget, value);
  g_filling = outer;
}

// The row is read without a check, so the page handlers that call this first need a widget that is
// not null.
bool Filling(const ScreenVariable* row) { return row->id == g_filling; }

// The layers are set before the command, so the load finds the new page number in place.
void LoadPage(std::uint32_t page) {
  PauseMenu::SetInt(kPauseLayer0, 1);
  PauseMenu::SetInt(kPauseLayer1, page);
  PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

void BackToMain() {
  // The strategy and line choices set this flag to 0 before loading their pages, so the way back
  // must set it to 1 again.
  PauseMenu::SetInt(kHeaderFlag, 1);
  LoadPage(2);
}

league::League* Records() { return GetFeLeague().Records(); }

// Team A (side 0) and team B (side 1) of the match.
int ClubOfSide(int side) {
  // Any side other than 0 reads as team B, so callers pass 0 or 1.
  const PauseMatchState s = ReadPauseMatchState();
  return side == 0 ? s.team_a : s.team_b;
}
int SideOfClub(int team) {
  const PauseMatchState s = ReadPauseMatchState();
  // A club outside the match gives -1, which TeamOfSide turns into a null team. Edits to such a
  // club therefore stay in the league records.
  return team == s.team_a ? 0 : team == s.team_b ? 1 : -1;
}

const league::GameTeam* GameTeamOf(int team) {
  league::League* l = Records();
  auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
  // Null when there is no league, no table or no such team. ClubText turns that into an empty
  // string.
  return teams ? teams->FindByTeam(team) : nullptr;
}

std::string ClubText(int team, league::GameTeam::Field field) {
  const league::GameTeam* t = GameTeamOf(team);
  return t ? std::string(t->Text(field)) : std::string();
}

// "%s %s" of a record's first and last names (the 68-byte dressed-player layout).
std::string FullName(const std::uint8_t* bytes) {
  if (!bytes) return {};
  using S = league::GameSkater;
  char text[64];
  // The string temporaries live until the end of the whole call, so their c_str() pointers stay
  // valid while the text is formatted.
  core::FormatString(text, "%s %s", std::string(league::GetText(bytes, S::Describe(S::firstName))).c_str(),
                     std::string(league::GetText(bytes, S::Describe(S::lastName))).c_str());
  return text;
}

// --- Club choice ----------------------------------------------------------------------

// Row 0 team A, row 1 team B, each with its mark; "" past them.
std::string ClubChoiceRow(std::uint32_t row) {
  // Page rows are asked for by number until an empty text comes back, so rows past the second must
  // give "".
  if (row > 1) return {};
  const int team = ClubOfSide(static_cast<int>(row));
  char text[64];
  core::FormatString(text, "%s  %s", ClubText(team, league::GameTeam::cityName).c_str(),
                     Text(row == 0 ? 5565075 : 12383667));
  return text;
}

// --- Goalies --------------------------------------------------------------------------

constexpr std::uint16_t kGoalieEnter = 5301, kGoalieLogo = 5302, kGoalieLabel = 5304, kGoalieHumans = 5306;
constexpr std::uint16_t kGoalieText = 5308, kGoalieRow = 5310, kGoalieRows = 5312, kGoalieDone = 5314;
constexpr std::uint16_t kHomeGoalie = 5315, kAwayGoalie = 5316;
constexpr std::size_t kGoalieOrder = 42;  // line-up places 42-44: the goalie order

// The row chosen for each side. GoalieEnter resets it, the row widgets change it, and nothing
// reaches the match until GoalieDone.
std::array<std::uint32_t, 2> g_goalie_row{};

game::Team* TeamOfSide(int side) { return side == 0 || side == 1 ? game::g_Teams[side] : nullptr; }

// Rows: the goalies of the order, then the empty net.
std::uint32_t GoalieRows(int side) {
  const game::Team* team = TeamOfSide(side);
  // The count starts at 1 for the empty net, so it is never 0, even without a team. Two goalies
  // give 3 rows: 0 and 1 are the goalies and 2 is the empty net.
  std::uint32_t rows = 1;
  for (std::size_t i = 0; team && i < 3; ++i)
    if (team->lineup[kGoalieOrder + i] != game::kEmptyPlace) ++rows;
  return rows;
}

const std::uint8_t* RosterBytes(const game::Team* team, std::uint8_t roster_index) {
  // Guards both the range and an unfilled roster place. The null result becomes an empty name in
  // FullName.
  if (!team || roster_index >= game::kRosterSize || !team->roster[roster_index]) return nullptr;
  return team->roster[roster_index]->record.bytes();
}

std::string GoalieRowText(int side, std::uint32_t row) {
  const std::uint32_t rows = GoalieRows(side);
  // A row maps straight to place 42 + row, which relies on the filled places of the order coming
  // first. Writing row + 1 < rows avoids an unsigned subtraction.
  if (row + 1 < rows) {
    const game::Team* team = TeamOfSide(side);
    return FullName(RosterBytes(team, team->lineup[kGoalieOrder + row]));
  }
  return row + 1 == rows ? Text(5991651) : "";
}

void GoalieEnter() {
  for (int side = 0; side < 2; ++side) {
    const int team = ClubOfSide(side);
    const auto n = static_cast<std::uint16_t>(side);
    // Each pair of widgets has consecutive ids, so adding the side to team A's id gives team B's.
    Fill(kGoalieLogo + n, PauseLogoNumber(team));
    char label[64];
    core::FormatString(label, "%s  %s",
                       ClubText(team, side == 0 ? league::GameTeam::cityName : league::GameTeam::nickname).c_str(),
                       Text(side == 0 ? 5565075 : 12383667));
    PauseMenu::SetText(kGoalieLabel + n, label);
    Fill(kGoalieHumans + n, static_cast<std::uint32_t>(PauseHumanControllers(side)));
    const std::uint32_t rows = GoalieRows(side);
    Fill(kGoalieRows + n, rows);
    // A pulled goalie starts the page on the last row, the empty net. Otherwise it starts on row
    // 0, the head of the order, so leaving without a change keeps the present goalie.
    g_goalie_row[static_cast<std::size_t>(side)] = game::GoalieState(side) == game::kGoaliePulled ? rows - 1 : 0;
    Fill(kGoalieRow + n, g_goalie_row[static_cast<std::size_t>(side)]);
    PauseMenu::SetText(kGoalieText + n, GoalieRowText(side, g_goalie_row[static_cast<std::size_t>(side)]).c_str());
  }
  if (const core::GameSetup* setup = core::g_GameSetup) {
    // These go through Fill so that showing the stored choice does not run the handler's code for
    // changing it.
    Fill(kHomeGoalie, setup->home_goalie);
    Fill(kAwayGoalie, setup->away_goalie);
  }
}

// A team with a human controller takes its chosen row: a goalie goes in net (to the
// head of the order), the last row pulls the goalie.
void GoalieDone() {
  for (int side = 0; side < 2; ++side) {
    game::Team* team = TeamOfSide(side);
    // A side with no human controller keeps its goalie and its order, whatever row its widget
    // shows.
    if (!team || PauseHumanControllers(side) == 0) continue;
    const std::uint32_t row = g_goalie_row[static_cast<std::size_t>(side)];
    if (row + 1 < GoalieRows(side)) {
      game::SetGoalieState(side, game::kGoalieInNet);
      // The swap keeps every goalie in the order. Row 1 exchanges places 42 and 43, and row 0
      // swaps place 42 with itself, which leaves the order alone.
      std::swap(team->lineup[kGoalieOrder], team->lineup[kGoalieOrder + row]);
    } else {
      game::SetGoalieState(side, game::kGoaliePulled);
    }
  }
  BackToMain();
}

void GoaliePage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  // Without this test, the values GoalieEnter shows would come back here as if the player had
  // chosen them.
  if (Filling(row)) return;
  switch (row->id) {
    case kGoalieEnter:
      GoalieEnter();
      return;
    case kGoalieRow:
    case kGoalieRow + 1: {
      // Id 5310 gives side 0 and 5311 gives side 1.
      const int side = row->id - kGoalieRow;
      // Rows past the empty net name nothing: the row chosen stays.
      if (value >= GoalieRows(side)) {
        // Writing the old row back into the widget keeps what it shows in step with g_goalie_row.
        row->value = g_goalie_row[static_cast<std::size_t>(side)];
        return;
      }
      g_goalie_row[static_cast<std::size_t>(side)] = value;
      PauseMenu::SetText(static_cast<std::uint16_t>(kGoalieText + side), GoalieRowText(side, value).c_str());
      return;
    }
    case kGoalieDone:
      GoalieDone();
      return;
    case kHomeGoalie:
    case kAwayGoalie: {
      core::GameSetup* setup = core::g_GameSetup;
      if (!setup) return;
      std::uint8_t& field = row->id == kHomeGoalie ? setup->home_goalie : setup->away_goalie;
      // 0 the player steers his goalie, 1 the computer does.
      if (value <= 1) field = static_cast<std::uint8_t>(value);
      // The stored value goes back to the widget either way, so a refused number is replaced by
      // the setting in force.
      row->value = field;
      return;
    }
    default:
      return;
  }
}

// --- Strategy -------------------------------------------------------------------------

constexpr std::uint16_t kStrategyCell = 5401, kStrategyCellText = 5402, kStrategyChoice = 5403;
constexpr std::uint16_t kStrategyBack = 5404, kStrategyEnter = 5405, kStrategyLogo = 5406;
constexpr std::uint16_t kStrategyName = 5408, kStrategySet = 5409, kStrategyFirst = 5410;
constexpr std::uint16_t kStrategyCoaching = 5417, kStrategySide = 5418;
// The settings take ids 5410 to 5416, just below kStrategyCoaching at 5417. Another setting would
// run into that id.
constexpr int kStrategySettings = 7;
// Settings 1 and 2 are one bit wide, the others two.
constexpr std::array<std::uint32_t, kStrategySettings> kSettingMask = {3, 1, 1, 3, 3, 3, 3};

// The club is kept in a widget, not in a variable here. The choice page sets it before page 13 is
// loaded, and the later callbacks read it back.
int StrategyClub() { return PauseMenu::GetInt(kStrategyTeam); }

// Shows the stored state again after the page is entered or the set changes. It reads
// kStrategySide and strategy_set, so both must be up to date before the call.
void StrategyRefresh() {
  const PauseTeamData* data = PauseMenu::TeamData();
  const core::GameSetup* setup = core::g_GameSetup;
  const std::int32_t side = PauseMenu::GetInt(kStrategySide);
  if (setup) Fill(kStrategyCoaching, side == 0 ? setup->home_coaching : setup->away_coaching);
  // Without team data the page falls back to set 0. A negative setting, below, is shown as 0.
  const int set = data ? data->strategy_set : 0;
  Fill(kStrategySet, static_cast<std::uint32_t>(set));
  for (int s = 0; s < kStrategySettings; ++s)
    Fill(static_cast<std::uint16_t>(kStrategyFirst + s),
         static_cast<std::uint32_t>(std::max(FeCoachLineSetting(set, s, StrategyClub()), 0)));
}

std::string ClubFullName(int team) {
  const std::string place = ClubText(team, league::GameTeam::cityName);
  const std::string nick = ClubText(team, league::GameTeam::nickname);
  char text[64];
  // Team 0 puts its nickname before the place, and teams from 32 up show the nickname alone.
  if (team == 0)
    core::FormatString(text, "%s %s", nick.c_str(), place.c_str());
  else if (team < 32)
    core::FormatString(text, "%s %s", place.c_str(), nick.c_str());
  else
    core::FormatString(text, "%s", nick.c_str());
  return text;
}

void StrategyPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (Filling(row)) return;
  const std::uint16_t id = row->id;
  switch (id) {
    case kStrategyCell:
      PauseMenu::SetText(kStrategyCellText, ClubChoiceRow(value).c_str());
      return;
    case kStrategyChoice:
      if (value > 1) return;
      // The widget is given an unsigned number, so a negative team is raised to 0 before the cast.
      PauseMenu::SetInt(kStrategyTeam, static_cast<std::uint32_t>(std::max(ClubOfSide(static_cast<int>(value)), 0)));
      PauseMenu::SetInt(kHeaderFlag, 0);
      LoadPage(13);
      return;
    case kStrategyBack:
      BackToMain();
      return;
    case kStrategyEnter: {
      const int team = StrategyClub();
      PauseMenu::SetText(kStrategyName, ClubFullName(team).c_str());
      Fill(kStrategyLogo, PauseLogoNumber(team));
      const int side = SideOfClub(team);
      // The side must be stored before StrategyRefresh, which uses it to pick between home and
      // away coaching. A club outside the match leaves the side as it was.
      if (side >= 0) Fill(kStrategySide, static_cast<std::uint32_t>(side));
      StrategyRefresh();
      return;
    }
    case kStrategySet: {
      PauseTeamData* data = PauseMenu::TeamData();
      // Three sets: any other number would edit past the coach record.
      if (!data || value > 2) {
        row->value = data ? data->strategy_set : 0;
        return;
      }
      // Stored first, because StrategyRefresh reads the set number from the team data to show that
      // set's seven settings.
      data->strategy_set = static_cast<std::uint16_t>(value);
      StrategyRefresh();
      return;
    }
    case kStrategyCoaching: {
      core::GameSetup* setup = core::g_GameSetup;
      const std::int32_t side = PauseMenu::GetInt(kStrategySide);
      // The side comes from a widget, so it is checked before it selects a field of the setup.
      if (!setup || (side != 0 && side != 1)) return;
      std::uint8_t& field = side == 0 ? setup->home_coaching : setup->away_coaching;
      // 0 the coach's keys are the player's, 1 the computer coaches.
      if (value <= 1) field = static_cast<std::uint8_t>(value);
      row->value = field;
      return;
    }
    default:
      break;
  }
  if (id >= kStrategyFirst && id < kStrategyFirst + kStrategySettings) {
    const int setting = id - kStrategyFirst;
    const PauseTeamData* data = PauseMenu::TeamData();
    const int set = data ? data->strategy_set : 0;
    const int club = StrategyClub();
    // The mask wraps the number into the setting's width: 5 becomes 1 in a two-bit setting, and 2
    // becomes 0 in a one-bit one.
    const auto masked = static_cast<int>(value & kSettingMask[static_cast<std::size_t>(setting)]);
    std::uint32_t word = 0;
    // The league's coach record is changed first. The match's team is updated from the resulting
    // word only if that succeeds, so the two do not part after a refused change.
    if (FeSetCoachLineSetting(set, setting, masked, club, &word)) {
      // The match's club plays the new set at once.
      const int side = SideOfClub(club);
      // A club that is not playing gives a null team, and the change then stays in the coach
      // record alone.
      if (game::Team* team = TeamOfSide(side)) team->strategy_rows[set] = game::StrategyRow::Decode(word);
    }
    // The setting is read back instead of echoing the input, so the widget shows the stored value
    // even when the change was refused.
    row->value = static_cast<std::uint32_t>(std::max(FeCoachLineSetting(set, setting, club), 0));
  }
}

// --- Lines ----------------------------------------------------------------------------

constexpr std::uint16_t kLineCell = 4801, kLineCellText = 4802, kLineChoice = 4803, kLineEnter = 4804;
constexpr std::uint16_t kLineCandidates = 4805, kCandidatePosition = 4806, kCandidateName = 4807;
constexpr std::uint16_t kCandidateValue = 4808, kSlotLabel = 4809, kSlotName = 4810, kSlotValue = 4811;
constexpr std::uint16_t kLineLogo = 4812, kLineGroup = 4815, kLineGroups = 4816, kLineApply = 4818;
constexpr std::uint16_t kCandidateText = 4819, kLineCandidate = 4821, kLineBack = 4823;
constexpr std::uint16_t kLineText = 3010, kLineName1 = 3011, kLineName2 = 3012, kLineConfirm = 3013;
constexpr int kSingleLineGroup = 12;  // groups 12-14 are the lines without line changes

// State of the open line page, shared by its callbacks. LineEnter sets all three fields, and
// offered is the number of groups that can be chosen.
struct LinePage {
  int team = -1;
  int group = 0;
  int offered = 0;
};
LinePage g_line;

// Without a game setup, line changes count as off, which leaves the short list of groups.
bool LineChangesOn() { return core::g_GameSetup && core::g_GameSetup->line_change != 0; }

bool IsGoalieGroup(int group) {
  // The group's first slot decides for the whole group. The range test comes first because the
  // group is used as an index.
  return group >= 0 && group < kFeLineGroupCount &&
         FeIsGoalieLineSlot(kFeLineGroups[static_cast<std::size_t>(group)].slots[0]);
}
int SlotCount(int group) {
  // A group out of range has no slots, so every row test against this count fails for it.
  return group >= 0 && group < kFeLineGroupCount ? kFeLineGroups[static_cast<std::size_t>(group)].count : 0;
}
std::uint32_t CandidateCount() {
  const PauseTeamData* data = PauseMenu::TeamData();
  if (!data) return 0;
  // A candidate number means a place in one of two lists. The same number can name a different
  // player once the group changes between skaters and goalies.
  return IsGoalieGroup(g_line.group) ? data->goalie_count : data->skater_count;
}

// The club's dressed skaters (the injured left out) and goalies for this game.
void RebuildLineLists() {
  PauseTeamData* data = PauseMenu::TeamData();
  league::League* l = Records();
  if (!data) return;
  // The counts are reset before the league is tested, so without a league the lists are empty and
  // do not hold an earlier club's players.
  data->skater_count = data->goalie_count = 0;
  data->team_id = g_line.team;
  if (!l) return;
  std::array<league::GameSkater*, 40> skaters{};
  // The reported count is capped at the array's size, so the loop below cannot read past it.
  const int skater_count = std::min(l->ListGameLineupSkaters(skaters, g_line.team), static_cast<int>(skaters.size()));
  std::array<league::GameStar, 40> entries{};
  for (int i = 0; i < skater_count; ++i)
    entries[static_cast<std::size_t>(i)].skater = skaters[static_cast<std::size_t>(i)];
  // The result is the number of entries left, and these are read from the front of the array. Only
  // skaters pass through this step; injured goalies stay in their list.
  const int kept =
      l->DropInjuredEntries(std::span<league::GameStar>(entries.data(), static_cast<std::size_t>(skater_count)));
  for (int i = 0; i < kept; ++i)
    data->skaters[data->skater_count++] =
        static_cast<std::uint16_t>(entries[static_cast<std::size_t>(i)].skater->Get(league::GameSkater::playerId));
  std::array<league::GameGoalie*, 8> goalies{};
  const int goalie_count = std::min(l->ListGameLineupGoalies(goalies, g_line.team), static_cast<int>(goalies.size()));
  for (int i = 0; i < goalie_count; ++i)
    data->goalies[data->goalie_count++] =
        static_cast<std::uint16_t>(goalies[static_cast<std::size_t>(i)]->Get(league::GameGoalie::playerId));
}

std::string CandidateText(std::uint16_t widget, std::uint32_t c);

void LineEnter() {
  // Cleared at once, or LinePageHandler would run this setup again on each later callback and
  // throw away the chosen group.
  if (PauseMenuVariables* v = PauseMenu::Variables()) v->first_entry = 0;
  g_line.team = PauseMenu::GetInt(kLineTeam);
  // g_line.team must be set before this point, since the logo, the names and RebuildLineLists all
  // depend on it.
  Fill(kLineLogo, PauseLogoNumber(g_line.team));
  std::string first = ClubText(g_line.team, league::GameTeam::cityName);
  std::transform(first.begin(), first.end(), first.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string second = g_line.team >= 32 ? std::string() : ClubText(g_line.team, league::GameTeam::nickname);
  // Team 0 swaps its two lines, so its nickname comes first. Only the place name was put in
  // capitals, before the swap.
  if (g_line.team == 0) std::swap(first, second);
  PauseMenu::SetText(kLineName1, first.c_str());
  PauseMenu::SetText(kLineName2, second.c_str());
  // Before the first face-off the goalie group is not offered (the last of the groups).
  const bool started = !ReadPauseMatchState().before_faceoff;
  // Gives 12 or 11 groups with line changes and 3 or 2 without, the lower number before the first
  // face-off. Without line changes, 2 leaves groups 12 and 13.
  g_line.offered = (LineChangesOn() ? 12 : 3) - (started ? 0 : 1);
  Fill(kLineGroups, static_cast<std::uint32_t>(g_line.offered));
  g_line.group = LineChangesOn() ? 0 : kSingleLineGroup;
  Fill(kLineGroup, static_cast<std::uint32_t>(g_line.group));
  // The group and the lists must be ready before the candidate text below is built, because
  // CandidateText uses the group to pick the list.
  RebuildLineLists();
  const std::int32_t chosen = PauseMenu::GetInt(kLineCandidate);
  PauseMenu::SetText(kCandidateText,
                     chosen >= 0 ? CandidateText(kCandidateName, static_cast<std::uint32_t>(chosen)).c_str() : "");
}

// The group a 4815 value names: the offered groups by number; without line changes the
// page's row 0-2 (or the group number written back, 12-14). -1 for any other.
int GroupOf(std::uint32_t value) {
  // The comparison is unsigned, so a negative number stored in the widget arrives as a huge value
  // and is refused.
  if (LineChangesOn()) return value < static_cast<std::uint32_t>(g_line.offered) ? static_cast<int>(value) : -1;
  // With 2 groups offered, value 1 gives group 13. LinePageHandler writes 13 back to the widget,
  // and the next test accepts 13 as itself, while 14 gives -1.
  if (value < static_cast<std::uint32_t>(g_line.offered)) return kSingleLineGroup + static_cast<int>(value);
  if (value >= kSingleLineGroup && value < static_cast<std::uint32_t>(kSingleLineGroup + g_line.offered))
    return static_cast<int>(value);
  return -1;
}

// The player id in line slot `row` of the group; -1 past the group or when empty.
int SlotPlayer(std::uint32_t row) {
  league::League* l = Records();
  // The row is checked against the group before FeLineSlot is asked for its slot number.
  if (!l || row >= static_cast<std::uint32_t>(SlotCount(g_line.group))) return -1;
  const league::LineSlot* slot = l->FindLineSlot(g_line.team, FeLineSlot(g_line.group, static_cast<int>(row)));
  return slot ? slot->Get(league::LineSlot::playerId) : -1;
}

// Null when the club is not in the match. The goalie rows are then blank, and ApplyCandidate stops
// after the league change.
game::Team* LineTeam() { return TeamOfSide(SideOfClub(g_line.team)); }

std::string SlotText(std::uint16_t widget, std::uint32_t row) {
  if (row >= static_cast<std::uint32_t>(SlotCount(g_line.group))) return {};
  const PauseTeamData* data = PauseMenu::TeamData();
  const bool goalies = IsGoalieGroup(g_line.group);
  if (widget == kSlotLabel) {
    // Goalie slots show G; defence pairs LD and RD; the short-handed units C, LW, LD,
    // RD; every other C, LW, RW, LD, RD.
    const int slot = FeLineSlot(g_line.group, static_cast<int>(row));
    static constexpr std::uint32_t kFive[] = {67, 4951, 5335, 4932, 5316};
    static constexpr std::uint32_t kShort[] = {67, 4951, 4932, 5316};
    if (goalies) return Text(71);
    // These slots come in pairs, so row 0 takes the first label and the other row the second.
    if (slot == 4 || slot == 5 || (slot >= 19 && slot <= 24)) return Text(row == 0 ? 4932 : 5316);
    // Units in this range have four players and no second wing, so they need their own label
    // order. A fifth row gives "".
    if (slot >= 35 && slot <= 42) return row < 4 ? Text(kShort[row]) : "";
    return row < 5 ? Text(kFive[row]) : "";
  }
  if (goalies) {
    // The goalie at that place of the club's goalie order.
    const game::Team* team = LineTeam();
    // Goalie names come from the match's own order, not from the league's line slots, so a change
    // of order on the goalie page shows here too.
    const std::uint8_t index = team && row < 3 ? team->lineup[kGoalieOrder + row] : game::kEmptyPlace;
    const std::uint8_t* bytes = RosterBytes(team, index);
    if (!bytes) return {};
    const int id = game::GamePlayerRecord(bytes).PlayerId();
    league::League* l = Records();
    // An injured player's value gives way to a fixed text, while his name still shows. Skaters
    // below are treated the same way.
    if (widget == kSlotValue && l && l->IsPlayerInjured(id)) return Text(304074);
    if (widget == kSlotName) return FullName(bytes);
    return std::to_string(game::GamePlayerRecord(bytes).Value(game::GamePlayerRecord::R1));
  }
  const int player = SlotPlayer(row);
  // An empty slot gives an empty text, and so does missing team data.
  if (player < 0 || !data) return {};
  league::League* l = Records();
  if (widget == kSlotValue && l && l->IsPlayerInjured(player)) return Text(304074);
  std::string text;
  data->CellText(3, widget == kSlotName ? 181 : 195, static_cast<std::uint32_t>(player), &text);
  return text;
}

std::string CandidateText(std::uint16_t widget, std::uint32_t c) {
  const PauseTeamData* data = PauseMenu::TeamData();
  // Checked against the list of the present group, so a number left over from a longer list gives
  // an empty text.
  if (!data || c >= CandidateCount()) return {};
  const bool goalies = IsGoalieGroup(g_line.group);
  const std::uint32_t list = goalies ? kPauseGoalieList : kPauseSkaterList;
  std::string text;
  if (widget == kCandidatePosition) {
    data->ListCellText(list, 184, c, &text);
  } else if (widget == kCandidateName) {
    data->ListCellText(list, 179, c, &text);
    std::string last;
    data->ListCellText(list, 180, c, &last);
    // Goalies are shown as columns 179 and 180 joined by a space, while skaters take column 181,
    // the same one SlotText uses for their names.
    if (!goalies)
      data->ListCellText(list, 181, c, &text);
    else
      text += " " + last;
  } else {
    data->ListCellText(list, 195, c, &text);
  }
  return text;
}

// Puts candidate c into slot row s of the group: the league's line slot and the match
// club's line-up (a goalie moves to that place of the goalie order and the one there
// takes his old place; a pulled goalie goes back in net).
void ApplyCandidate(std::uint32_t s) {
  PauseTeamData* data = PauseMenu::TeamData();
  league::League* l = Records();
  const std::int32_t c = PauseMenu::GetInt(kLineCandidate);
  // Everything is checked before anything changes: the row must be in the group, the confirm
  // widget must hold 1, and the chosen candidate must still be in the current list.
  if (!data || !l || s >= static_cast<std::uint32_t>(SlotCount(g_line.group)) || PauseMenu::GetInt(kLineConfirm) != 1 ||
      c < 0 || static_cast<std::uint32_t>(c) >= CandidateCount())
    return;
  const bool goalies = IsGoalieGroup(g_line.group);
  const int player = goalies ? data->goalies[static_cast<std::size_t>(c)] : data->skaters[static_cast<std::size_t>(c)];
  const int slot = FeLineSlot(g_line.group, static_cast<int>(s));
  // The league decides first. If it refuses the player for this slot, the match's line-up is left
  // alone too.
  if (l->SetLineSlot(g_line.team, slot, player) != league::RosterStatus::kDone) return;
  game::Team* team = LineTeam();
  if (!team) return;
  const std::int32_t index = team->FindRosterIndex(player, goalies);
  // A player missing from the match's roster ends the change here, with the league's slot already
  // set.
  if (index < 0) return;
  if (goalies) {
    const std::size_t target = kGoalieOrder + s;
    // With the order 5, 9, 12, putting 9 first moves 5 to place 43 and 9 to place 42, giving 9, 5,
    // 12. The old place must be refilled before the target is overwritten, or the goalie there
    // would be lost.
    for (std::size_t p = kGoalieOrder; p < kGoalieOrder + 3; ++p)
      if (team->lineup[p] == index && p != target) team->lineup[p] = team->lineup[target];
    team->lineup[target] = static_cast<std::uint8_t>(index);
    const int side = SideOfClub(g_line.team);
    if (game::GoalieState(side) == game::kGoaliePulled) game::SetGoalieState(side, game::kGoalieInNet);
    return;
  }
  // The loop does not stop at the first match, because a line slot may be tied to more than one
  // place of the line-up.
  for (const game::PlaceSlot& ps : game::kLineupSlots)
    if (ps.line_slot == slot) team->lineup[ps.place] = static_cast<std::uint8_t>(index);
}

void LinePageHandler(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (Filling(row)) return;
  const std::uint16_t id = row->id;
  // The club choice and the way back are handled first and return, so they do not set up the line
  // page or touch its lists.
  switch (id) {
    case kLineCell:
      PauseMenu::SetText(kLineCellText, ClubChoiceRow(value).c_str());
      return;
    case kLineChoice:
      if (value > 1) return;
      PauseMenu::SetInt(kLineTeam, static_cast<std::uint32_t>(std::max(ClubOfSide(static_cast<int>(value)), 0)));
      PauseMenu::SetInt(kHeaderFlag, 0);
      LoadPage(10);
      return;
    case kLineBack:
      BackToMain();
      return;
    default:
      break;
  }
  const PauseMenuVariables* variables = PauseMenu::Variables();
  // A row can ask for its text before the page's enter callback has come. While first_entry is
  // set, whichever callback comes first does the setup, so the rows below find a club and its
  // lists.
  if (id == kLineEnter || (variables && variables->first_entry)) LineEnter();
  switch (id) {
    case kLineGroup: {
      const int group = GroupOf(value);
      // A group past those offered is not one of the club's lines: the group shown stays.
      if (group >= 0) g_line.group = group;
      // The real group number goes back to the widget, which is why GroupOf must also accept 12 to
      // 14 without line changes.
      row->value = static_cast<std::uint32_t>(g_line.group);
      break;
    }
    case kSlotLabel:
    case kSlotName:
    case kSlotValue:
      // Slot and candidate cells share one text widget, so each answer replaces the one before it.
      PauseMenu::SetText(kLineText, SlotText(id, value).c_str());
      break;
    case kCandidatePosition:
    case kCandidateName:
    case kCandidateValue:
      PauseMenu::SetText(kLineText, CandidateText(id, value).c_str());
      break;
    case kLineCandidate:
      // A number past the list leaves the earlier name showing. ApplyCandidate makes its own range
      // check, so such a number cannot be applied.
      if (value < CandidateCount()) PauseMenu::SetText(kCandidateText, CandidateText(kCandidateName, value).c_str());
      break;
    case kLineApply:
      ApplyCandidate(value);
      break;
    default:
      break;
  }
  // Sent after every callback that gets this far, because a change of group can switch from the
  // skater list to the goalie list and so change the count.
  Fill(kLineCandidates, CandidateCount());
}

}  // namespace

// Each handler serves a whole page and sorts its callbacks by widget id, so a new widget on one of
// these pages needs a case there and not another registration.
void RegisterPauseTeamHandlers() {
  RegisterPauseHandler(PauseHandler::GoaliePage, GoaliePage);
  RegisterPauseHandler(PauseHandler::StrategyPage, StrategyPage);
  RegisterPauseHandler(PauseHandler::LinePage, LinePageHandler);
}

// Gives the group last chosen on the line page. It is 0 until the page is first entered and keeps
// its value after the page is left.
int PauseLineGroup() { return g_line.group; }

}  // namespace frontend
