/*
 * Drives two roster screens: trades between two teams (22), and releasing, signing and deleting
 * free agents (23). Screen items are both the state and the trigger: setting one calls TradeItem
 * or AgentItem, which updates lists, windows and picks and writes text back, while SetQuiet stores
 * a value without that reaction. An entry call drops the screen's ready flag, and setup must run
 * before another item is handled. The buttons go through Defer to functions that read the items
 * again, call the league, show any message and rebuild the lists. The picks and the current team
 * are shared by both screens.
 */
#include "frontend/fe_trades.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_list_window.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "league/league.h"
#include "league/record_table.h"
#include "league/rosters.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// Ids from 3650 up belong to created players. DeleteAgent compares against this: 3649 is refused
// without asking the league, 3650 goes on to DeletePlayer.
constexpr int kFirstCreatedId = 3650;
// Both screens write kTeamRow. The two confirm items must hold 1 before a trade pick is accepted.
constexpr std::uint16_t kTeamRow = 25101, kConfirmA = 25510, kConfirmB = 25511;

// The league's result codes 0-12: the message each raises and whether it names a team.
constexpr std::array<FeTradeResult, 13> kResults = {{
    {0, false},     // done
    {1004, false},  // refused
    {0, false},     // nothing to say
    {1006, true},    {1006, true},  // too few skaters
    {1009, true},    {1009, true},  // too many skaters
    {1005, true},    {1005, true},  // too few goalies
    {1008, true},    {1008, true},  // too many goalies
    {1007, true},    {1007, true},  // no room
}};

// The team the last message was about, kept here so that code outside can read it through
// FeCurrentTeam.
int g_current_team = 0;
bool g_quiet = false;
// Stores a value without the handlers acting on it: both return at once while g_quiet is set. It
// is for items that are also inputs, such as the lit row, where a plain SetInt would be taken as a
// click. The flag is cleared at the end rather than restored, so it does not nest.
void SetQuiet(std::uint16_t item, std::uint32_t value) {
  g_quiet = true;
  SetInt(item, value);
  g_quiet = false;
}

league::League* Records() { return GetFeLeague().Records(); }
// Without a game setup no mode matches, so ModeTeams then falls back to the clubs.
bool InMode(std::uint16_t flags) { return core::g_GameSetup && (core::g_GameSetup->game_kind & flags); }

// The teams the screens offer: the competition's, else the 28 clubs.
int ModeTeams() {
  return InMode(core::kGameKindHeadToHead | core::kGameKindSeason | core::kGameKindPlayoffs |
                core::kGameKindTournament)
             ? FeModeTeamCount(false)
             : kFeClubCount;
}

// A side's picks: at most three players with their kinds.
struct Picks {
  // Only the first `count` entries are valid. Ids are kept rather than list rows, so a pick still
  // names the same player after its list is rebuilt.
  std::array<league::TradePlayer, league::kMaxTradedPerKind> players{};
  int count = 0;
  bool Has(int id) const {
    for (int i = 0; i < count; ++i)
      if (players[static_cast<std::size_t>(i)].playerId == id) return true;
    return false;
  }
  // An empty reference, a full side and a player already picked are all dropped silently. The
  // reference is tested first because its id is read by the later tests.
  void Add(const league::PlayerRef& ref) {
    if (!ref || count >= league::kMaxTradedPerKind || Has(ref.PlayerId())) return;
    players[static_cast<std::size_t>(count++)] = {ref.PlayerId(), ref.IsGoalie()};
  }
};
std::array<Picks, 2> g_picks;  // side 0 team B (and the free agents' moves), side 1 team A

// The team a screen starts at: in a season the chosen team, in the series and
// tournaments the away team (its row the mode position), else the away team, unless it
// is an all-star or national team, whose place the mode's team at `fallback` takes.
struct StartTeam {
  // `row` goes to kTeamRow and `position` to the screen's team chooser. In the series and
  // tournaments they are the same number; otherwise `row` is the team's list index and `position`
  // is derived from it.
  int team;
  std::uint32_t row, position;
};
// Takes the away team and looks for its place. In a competition outside a season it walks the
// mode's teams and, if the team is not among them, opens on the first one. Outside any
// competition, an id below 0 or from 30 up is replaced by the mode's team at `fallback`; in a
// season the team is kept whatever its id.
StartTeam FirstTeam(int fallback) {
  int team = FeUserTeamOfSide(1);
  const bool competition = InMode(core::kGameKindHeadToHead | core::kGameKindPlayoffs | core::kGameKindTournament);
  if (competition && !InMode(core::kGameKindSeason)) {
    const int count = FeModeTeamCount(false);
    for (int p = 0; p < count; ++p)
      if (FeModeTeam(p) == team) return {team, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(p)};
    return {FeModeTeam(0), 0, 0};
  }
  if (!InMode(core::kGameKindSeason) && (team < 0 || team >= 30)) team = FeModeTeam(fallback);
  const int index = FeIndexOfTeam(team);
  return {team, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(FeModePosition(index))};
}

// Shows code's message (after the team it concerns is noted); `team_for_code` gives
// that team.
void ShowResult(int code, int team) {
  // Codes without a message end here and leave the current team as it was. The team is stored
  // before the message is raised, so whatever reads FeCurrentTeam for the text finds the new one.
  const FeTradeResult result = FeTradeResultOf(code);
  if (result.message == 0) return;
  if (result.names_team) g_current_team = team;
  if (g_FrontEndMain) g_FrontEndMain->ShowMessage(result.message);
}

std::string Cell(int kind, int column, int row) {
  std::string text;
  FeRosterCellText(kind, column, row, &text);
  return text;
}

// A pick's cell: the player's column by his id, " " for an empty pick, "" past three.
std::string PickCell(int side, int column, std::int32_t index) {
  if (index < 0 || index >= league::kMaxTradedPerKind) return "";
  const Picks& picks = g_picks[static_cast<std::size_t>(side)];
  // The blank marks a slot that exists but is unfilled: with one pick, index 0 gives the player, 1
  // and 2 give " ", and 3 gives "".
  if (index >= picks.count) return " ";
  std::string text;
  FeCellText(kListPlayer, column, picks.players[static_cast<std::size_t>(index)].playerId, &text);
  return text.empty() ? " " : text;
}

// ---------------------------------------------------------------------------------
// Trades (22).

constexpr std::uint16_t kTradeSetup = 27600, kTradeTeamA = 27601, kTradeTeamB = 27602, kTradeGo = 27617;
constexpr std::uint16_t kTradeRowA = 27619, kTradeRowB = 27620, kTradeClear = 27623;
constexpr std::uint16_t kTradeCell = 25521, kTradeNameA = 25522, kTradeNameB = 25523;
// The counts have two uses: they bound the rows and, when set again, they make the columns ask for
// their cells. The shown items hold the lit row when written here and report a click when the
// screen sets them.
constexpr std::uint16_t kCountA = 25501, kCountB = 25505, kTradeShownA = 27621, kTradeShownB = 27622;
// Team A's players are the selection's line-up list of screen 6, team B's that of
// screen 5 (the roster lists stay the roster and free-agent screens').
constexpr int kListA = kFeListLineup6, kListB = kFeListLineup5;

int g_team_a = -1, g_team_b = -1;
// While this is false, the next item of any kind makes TradeItem run the setup first.
bool g_trades_ready = false;
// Each team's players on screen, nine at a time.
std::array<FeListWindow, 2> g_trade_windows{FeListWindow{9}, FeListWindow{9}};

// Keeps side a's window over its chosen row and lights the row; `refresh` (or a moved
// window) makes the side's columns ask their rows again.
void ShowTradeChosen(bool a, bool refresh, std::int32_t count) {
  // The windows are indexed the other way round from g_picks: 0 is team A here, but team A's picks
  // are side 1.
  FeListWindow& window = g_trade_windows[a ? 0 : 1];
  const std::int32_t row = GetInt(a ? kTradeRowA : kTradeRowB);
  // Follow must stay on the left of the test. With `refresh` first, a true value would skip the
  // call and the window would not be moved to the chosen row.
  if (window.Follow(row, count) || refresh) SetInt(a ? kCountA : kCountB, static_cast<std::uint32_t>(count));
  // Quiet, because the shown item's handler would treat this value as a click and choose a row
  // again.
  SetQuiet(a ? kTradeShownA : kTradeShownB, window.LitValue(row, count));
}

void ClearPicks(int side) {
  g_picks[static_cast<std::size_t>(side)] = Picks{};
  // The pick columns ask again.
  SetInt(25507, static_cast<std::uint32_t>(g_picks[0].count + g_picks[1].count));
}

void ShowTradeTeam(bool a) {
  const FeTeamName name = FeTeamNameParts(a ? g_team_a : g_team_b, 0);
  SetText(a ? 25517 : 25519, FeUpper(name.second).c_str());
  SetText(a ? 25518 : 25520, name.first.c_str());
}

void BuildTradeList(bool a) {
  FeSelection* selection = GetFeSelection();
  if (!selection) return;
  // Each team has its own list kind, so rebuilding one side leaves the other side's rows intact.
  selection->BuildScreenLineup(a ? g_team_a : g_team_b, a ? kListA : kListB);
  ShowTradeChosen(a, true, selection->ScreenLineupCount(a ? kListA : kListB));
}

void TradeSetup() {
  // Set before anything else: the plain SetInt calls below can re-enter TradeItem, which would
  // start the setup again if the flag were still false.
  g_trades_ready = true;
  const int n = ModeTeams();
  SetInt(25503, 0);
  SetInt(25504, static_cast<std::uint32_t>(n));
  SetInt(25508, static_cast<std::uint32_t>(n));
  // Team B opens on the mode's team 0, so team A's fallback is 1, which keeps the two apart when
  // the away team can't be used.
  const StartTeam start = FirstTeam(1);
  g_team_a = start.team;
  SetQuiet(kTeamRow, start.row);
  SetQuiet(kTradeTeamA, start.position);
  ShowTradeTeam(true);
  BuildTradeList(true);
  g_team_b = FeModeTeam(0);
  ShowTradeTeam(false);
  SetQuiet(kTradeTeamB, 0);
  SetInt(25507, 0);
  BuildTradeList(false);
  ClearPicks(0);
  ClearPicks(1);
  g_trade_windows = {FeListWindow{9}, FeListWindow{9}};
  // Not quiet, unlike the team items above: the row's handler is what writes the chosen player's
  // name and lights his row. It needs the counts, so the lists are built first.
  SetInt(kTradeRowA, 0);
  SetInt(kTradeRowB, 0);
}

void Trade() {
  league::League* l = Records();
  if (!l) return;
  // A team can't trade with itself. The picks are dropped as well, so they have to be made again
  // after another team is chosen.
  if (g_team_a == g_team_b) {
    ClearPicks(0);
    ClearPicks(1);
    if (g_FrontEndMain) g_FrontEndMain->ShowMessage(1010);
    return;
  }
  // The trade lists are built from a pointer and a count into these copies, so both must stay
  // alive until TradePlayers returns. Only two empty sides are refused here; a trade with picks on
  // one side goes to the league.
  const Picks side0 = g_picks[0], side1 = g_picks[1];
  if (side0.count == 0 && side1.count == 0) {
    if (g_FrontEndMain) g_FrontEndMain->ShowMessage(1027);
    return;
  }
  const league::TradeList b{g_team_b, {side0.players.data(), static_cast<std::size_t>(side0.count)}};
  const league::TradeList a{g_team_a, {side1.players.data(), static_cast<std::size_t>(side1.count)}};
  // Team B is passed first, and the result codes depend on that order. Code 7, for example, is odd
  // and reports too few goalies for team B; code 8 reports the same for team A.
  const int code = static_cast<int>(l->TradePlayers(b, a));
  ClearPicks(0);
  ClearPicks(1);
  BuildTradeList(true);
  BuildTradeList(false);
  // Odd codes concern the first list passed (team B's), even ones team A's.
  ShowResult(code, code % 2 == 1 ? g_team_b : g_team_a);
}

// Handles every item of the trade screen. A clear is done before the setup check, and an item that
// finds the screen not ready runs the setup and is then still handled itself, except for the setup
// item.
void TradeItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item) return;
  const std::uint16_t id = item->id;
  if (id == kTradeClear) {
    ClearPicks(0);
    ClearPicks(1);
  }
  if (id == kTradeSetup || !g_trades_ready) {
    TradeSetup();
    if (id == kTradeSetup) return;
  }
  // Read as signed so that a value of 0xFFFFFFFF becomes -1 and is caught by the tests for
  // negative rows.
  const auto v = static_cast<std::int32_t>(value);
  // Takes a list row, not a screen row. A row outside the list gives empty text, while a listed
  // player with nothing in that column gives a blank.
  auto list_cell = [](bool a, int column, std::int32_t row) {
    const int count = GetInt(a ? kCountA : kCountB);
    if (row < 0 || row >= count) return std::string();
    const std::string text = Cell(a ? kListA : kListB, column, row);
    return text.empty() ? std::string(" ") : text;
  };
  // Screen row n of a side's window.
  auto window_cell = [&list_cell](bool a, int column, std::int32_t n) {
    return list_cell(a, column, g_trade_windows[a ? 0 : 1].RowAt(n, GetInt(a ? kCountA : kCountB)));
  };
  switch (id) {
    case kTradeTeamA:
    case kTradeTeamB: {
      const bool a = id == kTradeTeamA;
      const int team = FeModeTeam(v);
      // No such team in this mode: the team, its list and its picks stay as they are.
      if (team < 0) return;
      (a ? g_team_a : g_team_b) = team;
      SetQuiet(kTeamRow, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
      ShowTradeTeam(a);
      // A new team starts at its first player.
      SetQuiet(a ? kTradeRowA : kTradeRowB, 0);
      // Built after the row is back at 0, so the window follows the first player and not the old
      // team's row.
      BuildTradeList(a);
      // The row was set quietly, so its handler did not run and the name has to be written here.
      SetText(a ? kTradeNameA : kTradeNameB, list_cell(a, 181, 0).c_str());
      // The side's picks belong to the team just replaced and can't be offered by the new one.
      ClearPicks(a ? 1 : 0);
      return;
    }
    case 27603:
    case 27605:
    case 27604:
      SetText(kTradeCell, window_cell(true, id == 27603 ? 184 : id == 27605 ? 181 : 195, v).c_str());
      return;
    case 27609:
    case 27611:
    case 27610:
      SetText(kTradeCell, window_cell(false, id == 27609 ? 184 : id == 27611 ? 181 : 195, v).c_str());
      return;
    case 27608:
    case 27607:
    case 27606:
      SetText(kTradeCell, PickCell(1, id == 27608 ? 184 : id == 27607 ? 181 : 195, v).c_str());
      return;
    case 27614:
    case 27613:
    case 27612:
      SetText(kTradeCell, PickCell(0, id == 27614 ? 184 : id == 27613 ? 181 : 195, v).c_str());
      return;
    case kTradeRowA:
    case kTradeRowB: {
      const bool a = id == kTradeRowA;
      SetText(a ? kTradeNameA : kTradeNameB, list_cell(a, 181, v).c_str());
      ShowTradeChosen(a, false, GetInt(a ? kCountA : kCountB));
      return;
    }
    case kTradeShownA:
    case kTradeShownB: {
      // A click on a screen row chooses the player shown there.
      const bool a = id == kTradeShownA;
      const std::int32_t row = g_trade_windows[a ? 0 : 1].Chosen(v, GetInt(a ? kCountA : kCountB));
      // The row is set with a plain SetInt so that its handler writes the name and lights it. A
      // click that hits no player goes to the other branch, which lights the old choice again.
      if (row >= 0)
        SetInt(a ? kTradeRowA : kTradeRowB, static_cast<std::uint32_t>(row));
      else
        ShowTradeChosen(a, false, GetInt(a ? kCountA : kCountB));
      return;
    }
    case 27615:
    case 27616: {
      const bool a = id == 27615;
      FeSelection* selection = GetFeSelection();
      // The pick counts only while the side's confirm item holds 1; TradeRowGo sets it just before
      // the pick item.
      if (!selection || GetInt(a ? kConfirmA : kConfirmB) != 1) return;
      const std::int32_t row = GetInt(a ? kTradeRowA : kTradeRowB);
      if (row < 0 || row >= GetInt(a ? kCountA : kCountB)) return;
      // The kind of list and the side number must match: team A's list feeds side 1, which Trade
      // passes with g_team_a.
      g_picks[a ? 1 : 0].Add(selection->ListEntry(a ? kListA : kListB, row));
      // The pick columns ask again.
      SetInt(25507, static_cast<std::uint32_t>(g_picks[0].count + g_picks[1].count));
      return;
    }
    case kTradeGo:
      // Trade reads the teams and picks when it runs, not when the button is pressed.
      if (g_FrontEndMain) g_FrontEndMain->Defer(Trade);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------
// Free agents (23).

constexpr std::uint16_t kAgentSetup = 27700, kAgentDelete = 27701, kAgentRow = 27708, kAgentRelease = 27709,
                        kReleaseConfirm = 27710, kSignConfirm = 27711, kAgentSign = 27713, kAgentTeam = 27714;
constexpr std::uint16_t kAgentCount = 27707, kTeamCount = 27718, kTeamListRow = 27719, kTeamShown = 27720,
                        kAgentShown = 27723;
// Item 25517 is shared between the screens: here it receives list cells, on the trade screen it
// heads team A.
constexpr std::uint16_t kAgentCell = 25517, kPlace = 25516, kTeamName = 27702, kAgentName = 27703;

int g_agent_team = -1;
bool g_agents_ready = false;
// The team's players and the free agents on screen, eleven at a time.
FeListWindow g_team_window{11}, g_agent_window{11};

// Keeps a list's window over its chosen row and lights the row; `refresh` (or a moved
// window) makes its columns ask their rows again.
void ShowAgentChosen(bool agents, bool refresh, std::int32_t count) {
  FeListWindow& window = agents ? g_agent_window : g_team_window;
  const std::int32_t row = GetInt(agents ? kAgentRow : kTeamListRow);
  // As on the trade screen, Follow comes first so that a forced refresh can't skip it.
  if (window.Follow(row, count) || refresh) SetInt(agents ? kAgentCount : kTeamCount, static_cast<std::uint32_t>(count));
  SetQuiet(agents ? kAgentShown : kTeamShown, window.LitValue(row, count));
}

void ShowAgentTeam() {
  std::string place;
  FeCellText(kListTeam, 222, g_agent_team, &place);
  SetText(kPlace, FeUpper(place).c_str());
}

void BuildTeamList() {
  FeSelection* selection = GetFeSelection();
  if (!selection) return;
  selection->BuildRosterList(g_agent_team, kFeListRoster, 0);
  ShowAgentChosen(false, true, selection->ListCount(kFeListRoster));
}

void BuildAgentList() {
  FeSelection* selection = GetFeSelection();
  if (!selection) return;
  // The free agents' list is asked for with -1 in place of a team.
  selection->BuildRosterList(-1, kFeListFreeAgents, 0);
  ShowAgentChosen(true, true, selection->ListCount(kFeListFreeAgents));
}

void AgentSetup() {
  g_agents_ready = true;
  SetInt(25500, static_cast<std::uint32_t>(ModeTeams()));
  const StartTeam start = FirstTeam(0);
  g_agent_team = start.team;
  SetQuiet(kTeamRow, start.row);
  SetQuiet(kAgentTeam, start.position);
  ShowAgentTeam();
  ClearPicks(0);
  // The windows and rows go back to the top before the lists are built, so the columns ask for the
  // first rows straight away.
  g_team_window.top = g_agent_window.top = 0;
  SetQuiet(kTeamListRow, 0);
  SetQuiet(kAgentRow, 0);
  BuildTeamList();
  BuildAgentList();
  // Set a second time, now with the handler running: the counts exist by this point, so the names
  // of the first players can be written.
  SetInt(kTeamListRow, 0);
  SetInt(kAgentRow, 0);
}

// Looks the player up in the goalies' table. Without that table he counts as a skater.
bool IsGoalie(league::League& l, int id) {
  auto* goalies = l.Get<league::GoalieTable>(league::slot::kGoalies);
  return goalies && goalies->FindByGoalie(id);
}

void DeleteAgent() {
  league::League* l = Records();
  FeSelection* selection = GetFeSelection();
  if (!l || !selection || GetInt(kAgentCount) <= 0) return;
  const league::PlayerRef ref = selection->ListEntry(kFeListFreeAgents, GetInt(kAgentRow));
  if (ref) {
    const int id = ref.PlayerId();
    // Only a created player can go; the league's own players stay.
    const int code = id < kFirstCreatedId ? 13 : static_cast<int>(l->DeletePlayer(id, IsGoalie(*l, id)));
    if (code != 0) {
      g_current_team = 0;
      // Quiet, because the item's handler ignores the value: a plain SetInt would queue
      // DeleteAgent again.
      SetQuiet(kAgentDelete, kNoValue);
      if (g_FrontEndMain) g_FrontEndMain->ShowMessage(1014);
    } else {
      BuildAgentList();
    }
  }
  ClearPicks(0);
}

// Moves side 0's picks one by one (signing them to the team or releasing them from it)
// until one is refused.
void MovePicks(bool sign) {
  league::League* l = Records();
  if (!l) return;
  const Picks picks = g_picks[0];
  int code = 0;
  // The first non-zero code ends the loop, and moves made before it stand.
  for (int i = 0; i < picks.count && code == 0; ++i) {
    const league::TradePlayer& p = picks.players[static_cast<std::size_t>(i)];
    int number = 0;
    code = static_cast<int>(sign ? l->AddPlayerToTeam(g_agent_team, p.playerId, p.isGoalie, &number)
                                 : l->RemovePlayerFromTeam(g_agent_team, p.playerId, p.isGoalie));
  }
  if (code == 0) {
    BuildTeamList();
    BuildAgentList();
  } else {
    // Puts the pressed button's item back without its handler running, which would queue the same
    // move again.
    SetQuiet(sign ? kAgentSign : kAgentRelease, kNoValue);
    // Only one team takes part, so it is named for odd and even codes alike.
    ShowResult(code, g_agent_team);
  }
  ClearPicks(0);
}

// Turns the chosen roster row into a single pick and releases it. The confirm item and the row are
// checked when the deferred call runs, so a list that has shrunk by then can't be read past its
// end.
void Release() {
  FeSelection* selection = GetFeSelection();
  if (!selection || GetInt(kReleaseConfirm) != 1) return;
  const std::int32_t row = GetInt(kTeamListRow);
  if (row < 0 || row >= GetInt(kTeamCount)) return;
  g_picks[0].Add(selection->ListEntry(kFeListRoster, row));
  MovePicks(false);
}

// The counterpart of Release, taking the player from the free agents' list and adding him to
// g_agent_team.
void Sign() {
  FeSelection* selection = GetFeSelection();
  if (!selection || GetInt(kAgentCount) <= 0 || GetInt(kSignConfirm) != 1) return;
  const std::int32_t row = GetInt(kAgentRow);
  if (row < 0 || row >= GetInt(kAgentCount)) return;
  g_picks[0].Add(selection->ListEntry(kFeListFreeAgents, row));
  MovePicks(true);
}

// Works as TradeItem does, with the team's roster and the free agents in place of two teams.
// Changing the team rebuilds only the roster; the free agents keep their row and window.
void AgentItem(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (g_quiet || !item) return;
  const std::uint16_t id = item->id;
  if (id == kAgentSetup || !g_agents_ready) {
    AgentSetup();
    if (id == kAgentSetup) return;
  }
  const auto v = static_cast<std::int32_t>(value);
  auto cell = [](bool agents, int column, std::int32_t row) {
    if (row < 0 || row >= GetInt(agents ? kAgentCount : kTeamCount)) return std::string();
    const std::string text = Cell(agents ? kFeListFreeAgents : kFeListRoster, column, row);
    return text.empty() ? std::string(" ") : text;
  };
  // Screen row n of a list's window.
  auto window_cell = [&cell](bool agents, int column, std::int32_t n) {
    const FeListWindow& window = agents ? g_agent_window : g_team_window;
    return cell(agents, column, window.RowAt(n, GetInt(agents ? kAgentCount : kTeamCount)));
  };
  switch (id) {
    case kAgentTeam: {
      const int team = FeModeTeam(v);
      if (team < 0) return;
      g_agent_team = team;
      SetQuiet(kTeamRow, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
      ShowAgentTeam();
      // A new team starts at its first player.
      SetQuiet(kTeamListRow, 0);
      BuildTeamList();
      // Written here because the quiet row change above did not call the row's handler.
      SetText(kTeamName, cell(false, 181, 0).c_str());
      ClearPicks(0);
      return;
    }
    case 27716:
    case 27715:
    case 27717:
      SetText(kAgentCell, window_cell(false, id == 27716 ? 184 : id == 27715 ? 181 : 195, v).c_str());
      return;
    case 27705:
    case 27704:
    case 27706:
      SetText(kAgentCell, window_cell(true, id == 27705 ? 184 : id == 27704 ? 181 : 195, v).c_str());
      return;
    case kTeamListRow:
    case kAgentRow: {
      const bool agents = id == kAgentRow;
      SetText(agents ? kAgentName : kTeamName, cell(agents, 181, v).c_str());
      ShowAgentChosen(agents, false, GetInt(agents ? kAgentCount : kTeamCount));
      return;
    }
    case kTeamShown:
    case kAgentShown: {
      // A click on a screen row chooses the player shown there.
      const bool agents = id == kAgentShown;
      const FeListWindow& window = agents ? g_agent_window : g_team_window;
      const std::int32_t row = window.Chosen(v, GetInt(agents ? kAgentCount : kTeamCount));
      if (row >= 0)
        SetInt(agents ? kAgentRow : kTeamListRow, static_cast<std::uint32_t>(row));
      else
        ShowAgentChosen(agents, false, GetInt(agents ? kAgentCount : kTeamCount));
      return;
    }
    case kAgentDelete:
      if (g_FrontEndMain) g_FrontEndMain->Defer(DeleteAgent);
      return;
    case kAgentRelease:
      if (g_FrontEndMain) g_FrontEndMain->Defer(Release);
      return;
    case kAgentSign:
      if (g_FrontEndMain) g_FrontEndMain->Defer(Sign);
      return;
    default:
      return;
  }
}

// Moves an item's value by `delta` and wraps at both ends. With 28 teams, 27 and +1 gives 56 % 28
// = 0, and 0 and -1 gives 27 % 28 = 27. Adding `count` keeps the sum from going negative, provided
// `delta` is not below -count. A value out of range counts as 0, and an empty list is left alone.
void StepItem(std::uint16_t item, std::int32_t count, std::int32_t delta) {
  if (count <= 0) return;
  const std::int32_t value = GetInt(item);
  const std::int32_t from = value >= 0 && value < count ? value : 0;
  SetInt(item, static_cast<std::uint32_t>((from + delta + count) % count));
}

}  // namespace

// A code outside the table is treated like code 2, so it raises no message.
FeTradeResult FeTradeResultOf(int code) {
  return code >= 0 && code < static_cast<int>(kResults.size()) ? kResults[static_cast<std::size_t>(code)]
                                                                : kResults[2];
}

int FeCurrentTeam() { return g_current_team; }

void RegisterTradeHandlers() {
  RegisterFeHandler(FeHandler::TradeItem, TradeItem);
  RegisterFeHandler(FeHandler::FreeAgentItem, AgentItem);
}

void EnterTrades(FrontEndManager&) {
  // Cleared first, so the clear item below already finds the screen not ready and sets it up.
  g_trades_ready = false;
  SetInt(kTradeClear, 1);
  SetInt(kTradeSetup, 1);
}

void EnterFreeAgents(FrontEndManager&) {
  g_agents_ready = false;
  SetInt(kAgentSetup, 1);
}

// Trades: Team A, Player A, Pick, Team B, Player B, Pick, Trade, Clear.
void TradeRowGo(std::int32_t row) {
  switch (row) {
    case 2:
      // The order matters: the pick's handler reads the confirm item, so it must hold 1 by then.
      SetInt(kConfirmA, 1);
      SetInt(27615, 1);
      return;
    case 5:
      SetInt(kConfirmB, 1);
      SetInt(27616, 1);
      return;
    case 6:
      SetInt(kTradeGo, 1);
      return;
    case 7:
      SetInt(kTradeClear, 1);
      SetInt(25507, 0);
      return;
    default:
      // The team and player rows have no action of their own, so choosing one steps it forward by
      // one.
      TradeRowStep(row, 1);
  }
}

// Only rows 0, 1, 3 and 4 hold a value to step. StepItem uses a plain SetInt, so the handler
// rebuilds the list for a team or shows the new player.
void TradeRowStep(std::int32_t row, std::int32_t delta) {
  if (row == 0) StepItem(kTradeTeamA, ModeTeams(), delta);
  if (row == 1) StepItem(kTradeRowA, GetInt(kCountA), delta);
  if (row == 3) StepItem(kTradeTeamB, ModeTeams(), delta);
  if (row == 4) StepItem(kTradeRowB, GetInt(kCountB), delta);
}

// Free agents: Team, Player, Release, Free agent, Sign, Delete.
void FreeAgentRowGo(std::int32_t row) {
  switch (row) {
    case 2:
      // The confirm item goes first here too, since Release and Sign do nothing unless it holds 1.
      SetInt(kReleaseConfirm, 1);
      SetInt(kAgentRelease, 1);
      return;
    case 4:
      SetInt(kSignConfirm, 1);
      SetInt(kAgentSign, 1);
      return;
    case 5:
      SetInt(kAgentDelete, 1);
      return;
    default:
      FreeAgentRowStep(row, 1);
  }
}

// The button rows 2, 4 and 5 ignore a step.
void FreeAgentRowStep(std::int32_t row, std::int32_t delta) {
  if (row == 0) StepItem(kAgentTeam, ModeTeams(), delta);
  if (row == 1) StepItem(kTeamListRow, GetInt(kTeamCount), delta);
  if (row == 3) StepItem(kAgentRow, GetInt(kAgentCount), delta);
}

void TradePage(std::int32_t row, std::int32_t direction) {
  // Rows 0-2 page team A's list and 3-5 team B's, so paging also works from a team or pick row.
  // The trade and clear rows belong to neither side.
  if (row < 0 || row > 5) return;
  const bool a = row < 3;
  const std::uint16_t chosen = a ? kTradeRowA : kTradeRowB;
  const std::int32_t paged = g_trade_windows[a ? 0 : 1].Paged(GetInt(chosen), GetInt(a ? kCountA : kCountB), direction);
  if (paged >= 0) SetInt(chosen, static_cast<std::uint32_t>(paged));
}

void FreeAgentPage(std::int32_t row, std::int32_t direction) {
  if (row < 0 || row > 5) return;
  // Release pages the roster with the rows above it; Sign and Delete page the free agents.
  const bool agents = row >= 3;
  const std::uint16_t chosen = agents ? kAgentRow : kTeamListRow;
  const FeListWindow& window = agents ? g_agent_window : g_team_window;
  const std::int32_t paged = window.Paged(GetInt(chosen), GetInt(agents ? kAgentCount : kTeamCount), direction);
  // A negative result leaves the choice alone. Otherwise the row's handler moves the window and
  // writes the name.
  if (paged >= 0) SetInt(chosen, static_cast<std::uint32_t>(paged));
}

}  // namespace frontend
