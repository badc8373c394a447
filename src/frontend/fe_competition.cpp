#include "frontend/fe_competition.h"

#include <algorithm>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// New competition (3): the competition, its games per team or series length, as chosen.
constexpr std::uint16_t kGamesItem = 25096, kSeriesItem = 25097, kModeItem = 29290, kModeText = 29291,
                        kLengthText = 29292;
// The team selection (4) of a head-to-head series: its length (3, 5 or 7) beside Continue.
constexpr std::uint16_t kTeamsSeriesItem = 25098, kTeamsSeriesText = 25089;
// The slot editor (49, 52): a row's text on request, a change count the list refreshes
// by, the title.
constexpr std::uint16_t kSlotCell = 29300, kSlotRefresh = 29302, kSlotTitle = 29303, kSlotSelect = 29304,
                        kSlotHeading = 29305, kSlotConfirmItem = 29704;
// The series screens (48, 53, 56): the teams, the round by its number of series and
// the position within it, the started and follow-up flags, the leader and the standing,
// the seven game rows, the round's title, the pending simulation and its text, the next
// game; and their actions (choose a series, play, simulate the users' next game,
// simulate on, abandon the series).
constexpr std::uint16_t kSeriesTeamA = 29200, kRoundSize = 29201, kChooseItem = 29202, kStartedItem = 29203,
                        kPlayItem = 29204, kSimGameItem = 29205, kFollowUpItem = 29206, kSimRoundItem = 29207,
                        kSeriesAbandonItem = 29208, kSeriesLeader = 29209, kSeriesStatus = 29210,
                        kSeriesGame = 29211, kSeriesRound = 29218, kHubTitle = 29219, kPositionItem = 29221,
                        kBusyItem = 29222, kBusyText = 29223, kSeriesTeamB = 29224, kSeriesNext = 29225;
constexpr std::uint16_t kListValue1 = 25500, kAliveItem = 25502, kNoSeriesItem = 25503;
constexpr std::uint16_t kBracketItem = 29400, kRowItem = 31160, kAbandonItem = 31004, kResultsRefresh = 30004;
constexpr std::uint32_t kTextAbandon1 = 8114817, kTextAbandon2 = 1375362, kTextYes = 16923955, kTextNo = 18558323;
constexpr std::uint32_t kTextLeave1 = 3812849, kTextLeave2 = 3812850, kTextSimulateQuestion = 18289845,
                        kTextSimulating = 17401959, kTextSimulatingToYours = 14326788;
constexpr std::uint32_t kTextSeriesLength = 6445570, kTextSeriesLeads = 17695074, kTextSeriesTied = 17009330,
                        kTextSeriesWon = 19437778, kTextGameWord = 18883461, kTextOvertimeMark = 5140;
// The rows of games 1 to 7 still to play: "Game g at <city>".
constexpr std::uint32_t kTextGameAt[7] = {6202594, 2841410, 20950226, 17589042, 14227858, 10866674, 7505490};
// The slot editor's refusals: an empty seed, no user team; their one button.
constexpr std::uint32_t kTextEmptySeed1 = 5541603, kTextEmptySeed2 = 2841284, kTextNoTeam1 = 16211892,
                        kTextNoTeam2 = 4103188, kTextOk = 5131;

constexpr std::uint32_t kTextModes = 104510, kTextGames = 104514, kTextBestOf = 104515, kTextLengthWithTeams = 104516,
                        kTextTeamsBestOf = 104517;
constexpr std::uint32_t kTextPlayoffSetup = 104520, kTextTournamentSetup = 104521, kTextFillRow = 104523,
                        kTextStartRow = 104524, kTextEmptySlot = 104525, kTextSlotLine = 104526,
                        kTextYours = 104527;
// The seed columns by name: a playoff's conferences, then a tournament's groups; the row
// that shows the other column names it between arrows.
constexpr std::uint32_t kTextColumnNames = 104529, kTextOtherColumn = 104533;
constexpr std::uint32_t kTextNextGame = 104547,
                        kTextChampions = 104548, kTextNoGameDue = 104549, kTextTeamsOut = 104550;
constexpr std::uint32_t kTextHubTitles = 104552;  // playoffs, tournament, head-to-head

constexpr int kSeasonGames[4] = {14, 26, 52, 82};
constexpr std::uint16_t kSeasonGameBits[4] = {core::kSeasonGames14, core::kSeasonGames26, core::kSeasonGames52,
                                              core::kSeasonGames82};
constexpr int kSeriesLengths[4] = {1, 3, 5, 7};
constexpr std::uint16_t kSeriesBits[4] = {core::kSeriesBestOf1, core::kSeriesBestOf3, core::kSeriesBestOf5,
                                          core::kSeriesBestOf7};
constexpr int kLastDay = 255;
constexpr int kFirstNational = 30, kNationalCount = 16;

const char* Text(std::uint32_t id) { return id && gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

std::uint16_t Flags() { return core::g_GameSetup ? core::g_GameSetup->game_kind : 0; }

void SetFlags(std::uint16_t flags) {
  if (core::g_GameSetup) core::g_GameSetup->game_kind = flags;
}

std::string TeamName(int team, int column) {
  std::string name;
  if (team >= 0) FeCellText(kListTeam, column, team, &name);
  return name;
}

// ---- The slots -------------------------------------------------------------------

struct Slot {
  int team = -1;
  bool user = false;
};
std::array<Slot, kFeSlotColumns * kFeSlotRows> g_slots;
bool g_tournament_slots = false;

Slot* At(int column, int row) {
  if (column < 0 || column >= kFeSlotColumns || row < 0 || row >= kFeSlotRows) return nullptr;
  return &g_slots[static_cast<std::size_t>(column * kFeSlotRows + row)];
}

// The teams a slot may hold, in the choosers' order.
int Candidates(std::array<int, kFeTeamCount>& out) {
  int n = 0;
  const int first = g_tournament_slots ? kFirstNational : 0;
  const int count = g_tournament_slots ? kNationalCount : kFeClubCount;
  for (int i = 0; i < count; ++i)
    if (const int team = FeTeamAt(first + i); team >= 0) out[static_cast<std::size_t>(n++)] = team;
  return n;
}

bool Held(int team, const Slot* except) {
  for (const Slot& s : g_slots)
    if (&s != except && s.team == team) return true;
  return false;
}

// The list asks its rows again (which puts its selection on the first row), then selects
// the row it had.
void RefreshSlots() {
  const std::int32_t row = GetInt(kRowItem);
  SetInt(kSlotRefresh, static_cast<std::uint32_t>(GetInt(kSlotRefresh) + 1));
  SetInt(kSlotSelect, static_cast<std::uint32_t>(row >= 0 ? row : 0));
}

// ---- The bracket ------------------------------------------------------------------

league::League* Records() { return GetFeLeague().Records(); }

int BracketOf(std::array<league::SeriesEntry, league::kMaxSeries>& series) {
  const league::League* l = Records();
  return l ? l->BuildPlayoffSeries(series) : 0;
}

int LeagueSeriesLength() {
  const league::League* l = Records();
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  return header ? header->Get(league::SeasonHeader::seriesLength) : 0;
}

// The round in progress: its first and last series (a head-to-head series is one).
bool RoundOf(int built, int* first, int* last) {
  switch (built) {
    case 1: *first = 0, *last = 0; return true;
    case 8: *first = 0, *last = 7; return true;
    case 12: *first = 8, *last = 11; return true;
    case 14: *first = 12, *last = 13; return true;
    case 15: *first = 14, *last = 14; return true;
    default: return false;
  }
}

bool RoundDecided() {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  int first = 0, last = 0;
  // A bracket of no known round (none, or a save's broken schedule) is never decided.
  if (!RoundOf(BracketOf(bracket), &first, &last)) return false;
  for (int s = first; s <= last; ++s)
    if (FeSeriesState(s).state != 2) return false;
  return true;
}

int g_hub_series = 0;

// The first open game of the schedule (of a user team when `user`): its record.
const league::ScheduleRecord* FirstOpenGame(bool user) {
  league::League* l = Records();
  auto* schedule = l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  if (!schedule || !header) return nullptr;
  using S = league::ScheduleRecord;
  const S* best = nullptr;
  for (const S& game : *schedule) {
    if (game.Get(S::played) || game.Get(S::notNeeded)) continue;
    if (user && !header->IsUserTeam(game.Get(S::awayTeam)) && !header->IsUserTeam(game.Get(S::homeTeam))) continue;
    if (!best || game.Get(S::day) < best->Get(S::day)) best = &game;
  }
  return best;
}

// ---- The hub's texts ----------------------------------------------------------------

// The round of a series by its number of series (8, 4, 2, 1) and the series' position
// within it.
void PublishRoundOf(int series) {
  int size = 8, position = series;
  if (series >= 14) size = 1, position = 0;
  else if (series >= 12) size = 2, position = series - 12;
  else if (series >= 8) size = 4, position = series - 8;
  if (FeCompetitionKind(Flags()) == 3) size = 1, position = 0;
  SetInt(kRoundSize, static_cast<std::uint32_t>(size));
  SetInt(kPositionItem, static_cast<std::uint32_t>(std::max(position, 0)));
}

// The next game of a user team, the champions, or why there is none.
std::string NextLine(int kind, const FeSeries& s, const FeSeriesStatus& state) {
  char line[96] = "";
  if (FeSeasonOver() || (kind == 3 && state.state == 2)) {
    const std::string winner = TeamName(kind == 3 ? (s.wins_a > s.wins_b ? s.team_a : s.team_b) : -1, 222);
    std::string champion = winner;
    if (kind != 3) {
      const FeSeries final_series = FeSeriesTeams(14);
      champion = TeamName(final_series.wins_a > final_series.wins_b ? final_series.team_a : final_series.team_b, 222);
    }
    core::FormatString(line, core::RuntimeFormat{Text(kTextChampions)}, champion.c_str());
  } else if (const league::ScheduleRecord* game = FirstOpenGame(true)) {
    using S = league::ScheduleRecord;
    core::FormatString(line, core::RuntimeFormat{Text(kTextNextGame)}, TeamName(game->Get(S::awayTeam), 222).c_str(),
                       TeamName(game->Get(S::homeTeam), 222).c_str());
  } else {
    core::FormatString(line, "%s", Text(kind != 3 && FeUserTeamsAlive() == 0 ? kTextTeamsOut : kTextNoGameDue));
  }
  return line;
}

void PublishNextLine(int kind, const FeSeries& s, const FeSeriesStatus& state) {
  SetText(kSeriesNext, NextLine(kind, s, state).c_str());
}

// Shows series `series` on a series screen: its teams and round, who leads, each game
// played and where each game still to play is played; the team choosers get the teams of
// its next game (the winner first once decided).
void ShowSeries(int series) {
  const int kind = FeCompetitionKind(Flags());
  SetText(kHubTitle, kind >= 1 && kind <= 3 ? Text(kTextHubTitles + static_cast<std::uint32_t>(kind - 1)) : "");
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  const int built = BracketOf(bracket);
  const FeSeries s = FeSeriesTeams(series);
  const int length = LeagueSeriesLength();
  const bool valid = series >= 0 && series < built && s.team_a >= 0 && s.team_b >= 0;
  SetInt(kNoSeriesItem, valid ? 0 : 1);
  if (valid && series != 14 && kind != 3) {
    SetInt(kAliveItem, static_cast<std::uint32_t>(FeUserTeamsAlive()));
    SetInt(kFollowUpItem, 1);
  } else {
    SetInt(kFollowUpItem, 0);
  }
  PublishRoundOf(series);
  const FeSeriesStatus state = FeSeriesStateOf(length, s.wins_a, s.wins_b);
  SetInt(kStartedItem, valid && s.wins_a + s.wins_b > 0 ? 1 : 0);
  SetText(kSeriesLeader, "");
  SetText(kSeriesStatus, "");
  for (int g = 0; g < 7; ++g) SetText(static_cast<std::uint16_t>(kSeriesGame + g), "");
  // The round's title: a head-to-head series says its length once it has begun (before,
  // its standing line says it).
  char line[96] = "";
  if (kind == 3 && state.state != 0)
    core::FormatString(line, core::RuntimeFormat{Text(kTextBestOf)}, length);
  else if (kind == 3)
    line[0] = '\0';
  else
    core::FormatString(line, "%s", Text(FeRoundTitleText(series, Flags())));
  SetText(kSeriesRound, line);
  const std::string a = TeamName(s.team_a, 222), b = TeamName(s.team_b, 222);
  SetText(kSeriesTeamA, a.c_str());
  SetText(kSeriesTeamB, b.c_str());
  PublishNextLine(kind, s, state);
  if (kind == 3) SetInt(kResultsRefresh, static_cast<std::uint32_t>(GetInt(kResultsRefresh) + 1));
  if (!valid) return;

  // The choosers: 25061 the first team given, 25047 the second.
  auto choosers = [](int first, int second) {
    SetInt(25061, static_cast<std::uint32_t>(FeIndexOfTeam(first)));
    SetInt(25047, static_cast<std::uint32_t>(FeIndexOfTeam(second)));
  };
  if (state.state == 2) {
    const bool a_won = s.wins_a >= s.wins_b;
    choosers(a_won ? s.team_a : s.team_b, a_won ? s.team_b : s.team_a);
    SetText(kSeriesLeader, (a_won ? a : b).c_str());
    core::FormatString(line, core::RuntimeFormat{Text(kTextSeriesWon)}, length, std::max(s.wins_a, s.wins_b),
                       std::min(s.wins_a, s.wins_b));
    SetText(kSeriesStatus, line);
  } else if (state.state == 0) {
    choosers(s.team_a, s.team_b);
    core::FormatString(line, core::RuntimeFormat{Text(kTextSeriesLength)}, length);
    SetText(kSeriesLeader, line);
  } else {
    if (state.next_game)
      choosers(s.team_a, s.team_b);
    else
      choosers(s.team_b, s.team_a);
    if (s.wins_a != s.wins_b) {
      SetText(kSeriesLeader, (s.wins_a > s.wins_b ? a : b).c_str());
      core::FormatString(line, core::RuntimeFormat{Text(kTextSeriesLeads)}, length, std::max(s.wins_a, s.wins_b),
                         std::min(s.wins_a, s.wins_b));
    } else {
      core::FormatString(line, core::RuntimeFormat{Text(kTextSeriesTied)}, length, s.wins_a, s.wins_b);
    }
    SetText(kSeriesStatus, line);
  }
  for (int g = 0; g < 7; ++g)
    SetText(static_cast<std::uint16_t>(kSeriesGame + g), FeSeriesGameLine(series, g).c_str());
}

void PublishHub() { ShowSeries(FeHubSeries()); }

// ---- New competition ----------------------------------------------------------------

// The choice of a length item, 0-3 (best of 5, or 52 games, when out of range).
int Choice(std::uint16_t item) {
  const std::int32_t v = GetInt(item);
  return v >= 0 && v <= 3 ? v : 2;
}

// A head-to-head series' length is chosen with its teams (screen 4), not here.
void PublishNewCompetition() {
  const std::int32_t mode = std::clamp<std::int32_t>(GetInt(kModeItem), 0, 3);
  SetText(kModeText, Text(kTextModes + static_cast<std::uint32_t>(mode)));
  char line[64];
  if (mode == 0)
    core::FormatString(line, core::RuntimeFormat{Text(kTextGames)}, kSeasonGames[Choice(kGamesItem)]);
  else if (mode == 3)
    core::FormatString(line, "%s", Text(kTextLengthWithTeams));
  else
    core::FormatString(line, core::RuntimeFormat{Text(kTextBestOf)}, kSeriesLengths[Choice(kSeriesItem)]);
  SetText(kLengthText, line);
}

void StepNewCompetition(std::int32_t row, std::int32_t delta) {
  const std::int32_t mode = std::clamp<std::int32_t>(GetInt(kModeItem), 0, 3);
  if (row == 0) SetInt(kModeItem, static_cast<std::uint32_t>((mode + delta + 4) % 4));
  if (row == 1 && mode != 3) {
    const std::uint16_t item = mode == 0 ? kGamesItem : kSeriesItem;
    SetInt(item, static_cast<std::uint32_t>((Choice(item) + delta + 4) % 4));
  }
  PublishNewCompetition();
}

// ---- The team selection of a head-to-head series ---------------------------------------

bool HeadToHeadTeams() { return FeCompetitionKind(Flags()) == 3; }

// 25098 holds 3, 5 or 7 (the screen starts it at 3); any other value plays as best of 7.
std::int32_t TeamsSeriesLength() {
  const std::int32_t v = GetInt(kTeamsSeriesItem);
  return v == 3 || v == 5 ? v : 7;
}

void PublishTeamsSeries() {
  char line[64] = "";
  if (HeadToHeadTeams()) core::FormatString(line, core::RuntimeFormat{Text(kTextTeamsBestOf)}, TeamsSeriesLength());
  SetText(kTeamsSeriesText, line);
}

void StepTeamsSeries(std::int32_t delta) {
  if (!HeadToHeadTeams()) return;
  const std::int32_t at = (TeamsSeriesLength() - 3) / 2;
  SetInt(kTeamsSeriesItem, static_cast<std::uint32_t>(3 + 2 * ((at + delta + 3) % 3)));
  PublishTeamsSeries();
}

// 25090: a click on the length steps it on.
void TeamsSeriesStep(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0) StepTeamsSeries(1);
}

// Continue: the flags of the competition chosen, then its set-up.
void ContinueNewCompetition() {
  const std::int32_t mode = std::clamp<std::int32_t>(GetInt(kModeItem), 0, 3);
  switch (mode) {
    case 0:
      SetFlags(core::kGameKindSeason | kSeasonGameBits[Choice(kGamesItem)]);
      GoTo(kSeasonSetupScreen);
      break;
    case 1:
    case 2:
      SetFlags((mode == 1 ? core::kGameKindPlayoffs : core::kGameKindTournament) | kSeriesBits[Choice(kSeriesItem)]);
      GoTo(mode == 1 ? kPlayoffSetupScreen : kTournamentSetupScreen);
      break;
    default:
      // The length comes with the teams; leaving them for the hub starts the series.
      SetFlags(core::kGameKindHeadToHead);
      GoTo(4);
      break;
  }
}

// ---- The seed columns --------------------------------------------------------------

// The set-up shows one column (a conference or a group) at a time: its eight seeds in
// the first round's pairings (1 v 8, 3 v 6, 4 v 5, 2 v 7: position p shows seed
// kDisplayOrder[p] - 1), then a row that shows the other column, the fill row and the
// start row.
constexpr int kDisplayOrder[kFeSlotRows] = {1, 8, 3, 6, 4, 5, 2, 7};
constexpr std::int32_t kSlotCount = kFeSlotColumns * kFeSlotRows, kColumnRow = kFeSlotRows,
                       kFillRow = kFeSlotRows + 1, kStartRow = kFeSlotRows + 2;
int g_slot_column = 0;

int SeedAt(std::uint32_t position) {
  return position < static_cast<std::uint32_t>(kFeSlotRows) ? kDisplayOrder[position] - 1 : -1;
}

const char* ColumnName(int column) {
  return Text(kTextColumnNames + static_cast<std::uint32_t>((g_tournament_slots ? 2 : 0) + (column == 1 ? 1 : 0)));
}

// 29301: the text of set-up row n: a seed of the column shown with its team (and the
// user's mark), the other column's row, the fill and start rows; "" past them, which
// ends the list.
void SlotCell(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const auto row = static_cast<std::int32_t>(value);
  if (row == kFillRow || row == kStartRow) {
    SetText(kSlotCell, Text(row == kFillRow ? kTextFillRow : kTextStartRow));
    return;
  }
  char line[96];
  if (row == kColumnRow) {
    core::FormatString(line, core::RuntimeFormat{Text(kTextOtherColumn)}, ColumnName(1 - g_slot_column));
    SetText(kSlotCell, line);
    return;
  }
  const int seed = SeedAt(value);
  if (seed < 0) {
    SetText(kSlotCell, "");
    return;
  }
  const int team = FeSlot(g_slot_column, seed);
  const std::string name = team >= 0 ? TeamName(team, 222) : Text(kTextEmptySlot);
  core::FormatString(line, core::RuntimeFormat{Text(kTextSlotLine)}, seed + 1, name.c_str(),
                     FeSlotIsUser(g_slot_column, seed) ? Text(kTextYours) : "");
  SetText(kSlotCell, line);
}

void StartFromSlots() {
  const std::uint16_t flags = Flags();
  if (FeStartSlots(g_tournament_slots, FeCompetitionLength(flags)) != league::kDbOk) {
    if (g_FrontEndMain) g_FrontEndMain->ShowMessage(1025);
    return;
  }
  g_hub_series = -1;
  GoTo(FeCompetitionHub(flags));
}

// ---- The seed columns by position (29700-29704) ----------------------------------------

// The set-up list shows the column chosen under its name, and any change.
void ShowSlotColumn() {
  SetText(kSlotHeading, ColumnName(g_slot_column));
  RefreshSlots();
}

// The chosen column's eight positions: 25516 + p the team's city, 25508 + p its index
// (a tournament's national index, 16 empty; a club's front-end index, 30 empty), 25500 +
// p 1 when it is not a user team. The list shows the change too.
void PublishSlotColumn() {
  for (int p = 0; p < kFeSlotRows; ++p) {
    const int team = FeSlot(g_slot_column, SeedAt(static_cast<std::uint32_t>(p)));
    const std::string city = TeamName(team, 222);
    SetText(static_cast<std::uint16_t>(25516 + p), city.c_str());
    int index = g_tournament_slots ? 16 : 30;
    if (team >= 0) index = FeIndexOfTeam(team) - (g_tournament_slots ? kFirstNational : 0);
    SetInt(static_cast<std::uint16_t>(25508 + p), static_cast<std::uint32_t>(index));
    SetInt(static_cast<std::uint16_t>(25500 + p), FeSlotIsUser(g_slot_column, SeedAt(static_cast<std::uint32_t>(p))) ? 0 : 1);
  }
  ShowSlotColumn();
}

void SlotColumn(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  g_slot_column = value == 1 ? 1 : 0;
  PublishSlotColumn();
}
void SlotToggle(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeToggleSlotUser(g_slot_column, SeedAt(value));
  PublishSlotColumn();
}
void SlotNextTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeCycleSlotTeam(g_slot_column, SeedAt(value), 1);
  PublishSlotColumn();
}
void SlotPrevTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeCycleSlotTeam(g_slot_column, SeedAt(value), -1);
  PublishSlotColumn();
}

// The start: refused while a seed is empty (the set-up's Fill row fills them) or while no
// seed is a user's team, each with its one-button box; otherwise the competition starts
// and its hub shows.
void ConfirmSlots() {
  if (FeSlotHasEmpty(0) || FeSlotHasEmpty(1)) {
    if (g_FrontEndMain)
      g_FrontEndMain->MessageBox(Text(kTextEmptySeed1), Text(kTextEmptySeed2), Text(kTextOk), "", 0, 1);
    return;
  }
  bool any_user = false;
  for (int c = 0; c < kFeSlotColumns; ++c)
    for (int r = 0; r < kFeSlotRows; ++r) any_user = any_user || FeSlotIsUser(c, r);
  if (!any_user) {
    if (g_FrontEndMain) g_FrontEndMain->MessageBox(Text(kTextNoTeam1), Text(kTextNoTeam2), Text(kTextOk), "", 0, 1);
    return;
  }
  StartFromSlots();
}

// 29704: the box runs at the next tick, outside the input.
void SlotConfirm(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndMain) g_FrontEndMain->Defer(ConfirmSlots);
}

// ---- Hub rows -----------------------------------------------------------------------

// The main menu from a hub: the competition is abandoned after a yes.
void AskToAbandon() {
  if (!g_FrontEndMain ||
      g_FrontEndMain->MessageBox(Text(kTextAbandon1), Text(kTextAbandon2), Text(kTextYes), Text(kTextNo), 0, 2) !=
          kAnswerYes)
    return;
  GetFeLeague().EndCompetition();
  SetFlags(core::kGameKindExhibition);
  GoTo(FrontEndManager::kMainMenu);
}

// 31004: asked at the next tick, outside the input.
void Abandon(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0 && g_FrontEndMain) g_FrontEndMain->Defer(AskToAbandon);
}

// 29208: the series shown is abandoned after a yes: it is forgotten, the league's phase
// ends, and the main menu shows.
void AskToAbandonSeries() {
  if (!g_FrontEndMain ||
      g_FrontEndMain->MessageBox(Text(kTextLeave1), Text(kTextLeave2), Text(kTextYes), Text(kTextNo), 0, 2) !=
          kAnswerYes)
    return;
  g_hub_series = -1;
  GetFeLeague().EndCompetition();
  SetFlags(core::kGameKindExhibition);
  SetInt(kListValue1, 2);
  GoTo(FrontEndManager::kMainMenu);
}
void SeriesAbandon(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value != 0 && g_FrontEndMain) g_FrontEndMain->Defer(AskToAbandonSeries);
}

// 29202: the series at position `value` of the round shown (29201 the round by its number
// of series) becomes the one shown.
void SeriesChoose(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::int32_t size = GetInt(kRoundSize);
  int series = size == 1 ? 14 : size == 2 ? 12 : size == 4 ? 8 : size == 8 ? 0 : static_cast<int>(value);
  for (std::uint32_t k = 0; k < value && k < 16; ++k) series = FeNextSeries(series);
  g_hub_series = series;
  ShowSeries(series);
}

// With no game of a user team left to play, Play says why in a one-button box: the
// champions are known, the users' teams are out, or none of their games is due.
void TellNoGameToPlay() {
  if (!g_FrontEndMain) return;
  const int series = FeHubSeries();
  const FeSeries s = FeSeriesTeams(series);
  const std::string why = NextLine(FeCompetitionKind(Flags()), s,
                                   FeSeriesStateOf(LeagueSeriesLength(), s.wins_a, s.wins_b));
  g_FrontEndMain->MessageBox(why.c_str(), "", Text(kTextOk), "", 0, 1);
}

// 29204: the sides of the users' next game.
void SeriesPlay(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (FeSetUpNextUserGame())
    GoTo(7);
  else if (g_FrontEndMain)
    g_FrontEndMain->Defer(TellNoGameToPlay);
}

// 29205: 1 asks first (a yes marks the work pending with its text, then plays it); 2,
// while pending, plays the days up to the users' next game and that game.
void AskToSimulateGame() {
  if (!g_FrontEndMain ||
      g_FrontEndMain->MessageBox(Text(kTextSimulateQuestion), "", Text(kTextYes), Text(kTextNo), 0, 2) != kAnswerYes)
    return;
  SetText(kBusyText, Text(kTextSimulating));
  SetInt(kBusyItem, 1);
  SetInt(kSimGameItem, 2);
}
void SeriesSimulateGame(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 1) {
    if (g_FrontEndMain) g_FrontEndMain->Defer(AskToSimulateGame);
  } else if (value == 2 && GetInt(kBusyItem) == 1) {
    FeSimulateNextGame();
    ShowSeries(FeHubSeries());
    SetInt(kBusyItem, 0);
    SetText(kBusyText, "");
  }
}

// 29207: 1 marks the simulation pending (to the users' next game while a user team plays
// on); 2 simulates the round and shows the users' series of the round that follows.
void SeriesAdvance(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 1) {
    SetText(kBusyText, Text(GetInt(kAliveItem) != 0 ? kTextSimulatingToYours : kTextSimulating));
    SetInt(kBusyItem, 1);
  } else if (value == 2) {
    FeSimulateRound();
    g_hub_series = -1;
    SetInt(kBusyItem, 0);
    SetText(kBusyText, "");
    ShowSeries(FeHubSeries());
  }
}

// 29220: with no series to show, the list value says so.
void SeriesNoSeries(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (GetInt(kNoSeriesItem) == 1) SetInt(kListValue1, 39);
}

// The rows of a playoff's or tournament's hub: Play next game, Simulate next game,
// Simulate the round, Bracket, Team menu, Save, Main menu (which asks to abandon the
// competition). A head-to-head series is one series: Play next game, Simulate next game,
// Simulate the series, Team menu, Save, Abandon the series. With the champion known the
// last row leaves for the main menu without a question.
void HubRow(std::int32_t row) {
  const bool single = FeCompetitionKind(Flags()) == 3;
  if (single && row >= 3) ++row;
  switch (row) {
    case 0:
      SetInt(kPlayItem, 1);
      break;
    case 1:
      SetInt(kSimGameItem, 1);
      break;
    case 2:
      SetInt(kSimRoundItem, 1);
      SetInt(kSimRoundItem, 2);
      break;
    case 3:
      GoTo(kBracketScreen);
      break;
    case 4:
      GoTo(kTeamMenuScreen);
      break;
    case 5:
      GoTo(kSaveScreen);
      break;
    case 6:
      // Once the champion is known there is nothing left to lose: no question.
      if (single ? FeSeriesState(FeHubSeries()).state == 2 : FeSeasonOver()) {
        g_hub_series = -1;
        GetFeLeague().EndCompetition();
        SetFlags(core::kGameKindExhibition);
        GoTo(FrontEndManager::kMainMenu);
      } else {
        SetInt(single ? kSeriesAbandonItem : kAbandonItem, 1);
      }
      break;
    default:
      break;
  }
}

}  // namespace

int FeCompetitionKind(std::uint16_t flags) {
  if (flags & core::kGameKindSeason) return 0;
  if (flags & core::kGameKindPlayoffs) return 1;
  if (flags & core::kGameKindTournament) return 2;
  if (flags & core::kGameKindHeadToHead) return 3;
  return -1;
}

int FeCompetitionLength(std::uint16_t flags) {
  const int kind = FeCompetitionKind(flags);
  if (kind == 1 || kind == 2)
    for (int i = 3; i >= 0; --i)
      if (flags & kSeriesBits[i]) return kSeriesLengths[i];
  if (kind == 3) return (flags & 0x08) ? 7 : (flags & 0x04) ? 5 : (flags & 0x02) ? 3 : 0;
  return 0;
}

std::uint16_t FeCompetitionHub(std::uint16_t flags) {
  switch (FeCompetitionKind(flags)) {
    case 0: return 42;
    case 1: return kPlayoffHubScreen;
    case 2: return kTournamentHubScreen;
    case 3: return kHeadToHeadHubScreen;
    default: return 0;
  }
}

int FeSlot(int column, int row) {
  const Slot* s = At(column, row);
  return s ? s->team : -1;
}

bool FeSlotIsUser(int column, int row) {
  const Slot* s = At(column, row);
  return s && s->user;
}

bool FeSetSlot(int column, int row, int team, bool user) {
  Slot* s = At(column, row);
  if (!s) return false;
  s->team = team;
  s->user = team >= 0 && user;
  return true;
}

void FeCycleSlotTeam(int column, int row, int delta) {
  Slot* s = At(column, row);
  if (!s || (delta != 1 && delta != -1)) return;
  std::array<int, kFeTeamCount> teams{};
  const int n = Candidates(teams);
  // Positions 0 to n-1 the teams, n the empty slot; from the slot's own, one way round
  // to the first free.
  int at = n;
  for (int i = 0; i < n; ++i)
    if (teams[static_cast<std::size_t>(i)] == s->team) at = i;
  for (int k = 0; k <= n; ++k) {
    at = (at + delta + n + 1) % (n + 1);
    if (at == n) {
      s->team = -1;
      s->user = false;
      return;
    }
    if (!Held(teams[static_cast<std::size_t>(at)], s)) {
      s->team = teams[static_cast<std::size_t>(at)];
      return;
    }
  }
}

void FeToggleSlotUser(int column, int row) {
  if (Slot* s = At(column, row); s && s->team >= 0) s->user = !s->user;
}

int FeFillEmptySlots() {
  std::array<int, kFeTeamCount> teams{};
  const int n = Candidates(teams);
  int filled = 0;
  for (Slot& s : g_slots) {
    if (s.team >= 0) continue;
    for (int i = 0; i < n; ++i)
      if (!Held(teams[static_cast<std::size_t>(i)], nullptr)) {
        s.team = teams[static_cast<std::size_t>(i)];
        s.user = false;
        ++filled;
        break;
      }
  }
  return filled;
}

void FeSeedSlots(bool tournament) {
  g_tournament_slots = tournament;
  std::array<std::int32_t, 32> list{};
  const bool drawn = GetFeLeague().PickSeeds(!tournament, list);
  for (int i = 0; i < kSlotCount; ++i)
    g_slots[static_cast<std::size_t>(i)] = Slot{drawn ? static_cast<int>(list[static_cast<std::size_t>(i)]) : -1, false};
}

std::array<std::int32_t, 33> FeSlotTeamList() {
  std::array<std::int32_t, 33> list{};
  std::uint32_t mask = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const Slot& s = g_slots[static_cast<std::size_t>(i)];
    list[static_cast<std::size_t>(i)] = s.team;
    if (s.user) mask |= 1u << i;
  }
  // The overall order: the first seeds of both columns, then the second seeds ...
  for (int seed = 0; seed < kFeSlotRows; ++seed)
    for (int column = 0; column < kFeSlotColumns; ++column) {
      const auto at = static_cast<std::size_t>(16 + 2 * seed + column);
      list[at] = g_slots[static_cast<std::size_t>(column * kFeSlotRows + seed)].team;
      if (g_slots[static_cast<std::size_t>(column * kFeSlotRows + seed)].user) mask |= 1u << at;
    }
  list[32] = static_cast<std::int32_t>(mask);
  return list;
}

bool FeSlotHasEmpty(int column) {
  for (int r = 0; r < kFeSlotRows; ++r)
    if (const Slot* s = At(column, r); s && s->team < 0) return true;
  return false;
}

int FeStartSlots(bool tournament, int length) {
  g_tournament_slots = tournament;
  // A seed without a team is the player's to fill: nothing starts with one.
  if (FeSlotHasEmpty(0) || FeSlotHasEmpty(1)) return league::kDbBadArguments;
  const std::array<std::int32_t, 33> list = FeSlotTeamList();
  return GetFeLeague().StartCompetition(tournament ? 2 : 1, length, list);
}

int FeHubSeries() {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  int first = 0, last = 0;
  if (!RoundOf(BracketOf(bracket), &first, &last)) return 0;
  if (g_hub_series >= first && g_hub_series <= last) return g_hub_series;
  g_hub_series = first;
  for (int s = first; s <= last; ++s) {
    const FeSeries series = FeSeriesTeams(s);
    if (series.user_a || series.user_b) {
      g_hub_series = s;
      break;
    }
  }
  return g_hub_series;
}

void FeHubStepSeries(int delta) {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  int first = 0, last = 0;
  if (!RoundOf(BracketOf(bracket), &first, &last) || (delta != 1 && delta != -1)) return;
  const int count = last - first + 1;
  g_hub_series = first + (FeHubSeries() - first + delta + count) % count;
}

int FeNextUserGameDay() {
  const league::ScheduleRecord* game = FirstOpenGame(true);
  return game ? game->Get(league::ScheduleRecord::day) : -1;
}

bool FeSetUpNextUserGame() {
  const league::ScheduleRecord* game = FirstOpenGame(true);
  core::GameSetup* setup = core::g_GameSetup;
  if (!game || !setup) return false;
  setup->away_team = static_cast<std::uint8_t>(game->Get(league::ScheduleRecord::awayTeam));
  setup->home_team = static_cast<std::uint8_t>(game->Get(league::ScheduleRecord::homeTeam));
  SetInt(25047, static_cast<std::uint32_t>(FeIndexOfTeam(setup->away_team)));
  SetInt(25061, static_cast<std::uint32_t>(FeIndexOfTeam(setup->home_team)));
  return true;
}

int FeAdvanceRound() {
  const int kind = FeCompetitionKind(Flags());
  if (kind != 1 && kind != 2) return 0;
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  const int built = BracketOf(bracket);
  if (built == 0 || built >= kFeSeriesCount || !RoundDecided()) return 0;
  return GetFeLeague().NextRound();
}

int FeSimulateNextGame() {
  const int user_day = FeNextUserGameDay();
  const int played = GetFeLeague().SimulateCompetition(user_day >= 0 ? user_day : kLastDay);
  FeAdvanceRound();
  return played;
}

int FeSimulateRound() {
  int played = 0;
  // A round of seven-game series takes at most 14 days; each pass plays at least one
  // game or stops.
  for (int pass = 0; pass < 64 && !RoundDecided(); ++pass) {
    const league::ScheduleRecord* game = FirstOpenGame(false);
    if (!game) break;
    const int n = GetFeLeague().SimulateCompetition(game->Get(league::ScheduleRecord::day));
    if (n <= 0) break;
    played += n;
  }
  FeAdvanceRound();
  return played;
}

std::string FeSeriesGameLine(int series, int game) {
  std::array<league::SeriesEntry, league::kMaxSeries> bracket{};
  const int built = BracketOf(bracket);
  if (series < 0 || series >= built || game < 0 || game >= 7) return "";
  const league::SeriesEntry& e = bracket[static_cast<std::size_t>(series)];
  if (e[2] < 0 || e[6] < 0) return "";
  const int length = LeagueSeriesLength();
  // Only the games the series can have (a save may hold more wins than its length).
  const int played = std::min({e[3] + e[7], length, 7});
  char line[96] = "";
  if (game < played) {
    // "Game g WIN 3 - 2 " with the overtime mark; the second team wins on equal goals.
    const auto k = static_cast<std::size_t>(game);
    const int goals_a = e[11 + 3 * k], goals_b = e[12 + 3 * k];
    const bool a_won = goals_a > goals_b;
    const std::string winner = TeamName(a_won ? e[2] : e[6], 223);
    core::FormatString(line, "%s %d %s %d - %d ", Text(kTextGameWord), game + 1, winner.c_str(),
                       a_won ? goals_a : goals_b, a_won ? goals_b : goals_a);
    std::string out = line;
    if (e[13 + 3 * k]) out += Text(kTextOvertimeMark);
    return out;
  }
  // A game still to play, while the series is undecided: where it is played. Game 1 at
  // the second team's; the rest by the length's pattern (only series of 3, 5 and 7).
  if (FeSeriesStateOf(length, e[3], e[7]).state == 2) return "";
  int host = -1;
  if (game == 0) {
    host = e[6];
  } else {
    static constexpr char kHosts3[] = "AB", kHosts5[] = "BAAB", kHosts7[] = "BAABAB";
    const char* hosts = length == 3 ? kHosts3 : length == 5 ? kHosts5 : length == 7 ? kHosts7 : nullptr;
    if (!hosts || game >= length) return "";
    host = hosts[game - 1] == 'A' ? e[2] : e[6];
  }
  const std::string city = TeamName(host, 222);
  core::FormatString(line, core::RuntimeFormat{Text(kTextGameAt[game])}, city.c_str());
  return line;
}

void FeForgetHubSeries() { g_hub_series = -1; }

std::uint32_t FeRoundTitleText(int series, std::uint16_t flags) {
  // Each round's title for each half of the bracket: a tournament's (flag 0x800 clear),
  // then a playoff's.
  struct Titles {
    int last_series;
    std::uint32_t tournament, playoffs;
  };
  static constexpr Titles kTitles[] = {{3, 7620396, 9497708},     {7, 16581420, 14935372}, {9, 1661932, 8489580},
                                       {11, 2222828, 11525036},  {12, 10346732, 11139580}, {13, 10888028, 19779436},
                                       {14, 4263916, 11319116}};
  if (series < 0) return 0;
  for (const Titles& t : kTitles)
    if (series <= t.last_series) return (flags & core::kGameKindPlayoffs) ? t.playoffs : t.tournament;
  return 0;
}

void ContinueCompetition() {
  GetFeLeague().FinishAfterGame();
  if (core::g_GameSetup) core::g_GameSetup->fe_entry_state = 3;
  FeAdvanceRound();
  const std::uint16_t flags = Flags();
  std::uint16_t hub = FeCompetitionHub(flags);
  if (FeCompetitionKind(flags) == 0 && FeSeasonOver()) hub = 46;
  g_hub_series = -1;
  if (hub) GoTo(hub);
}

bool CompetitionRowGo(std::int32_t screen, std::int32_t row) {
  switch (screen) {
    case kNewCompetitionScreen:
      if (row == 2) ContinueNewCompetition();
      else StepNewCompetition(row, 1);
      return true;
    case kPlayoffSetupScreen:
    case kTournamentSetupScreen:
      // A seed's mark, the other column, the empty seeds filled, or the start.
      if (row >= 0 && row < kFeSlotRows) FeToggleSlotUser(g_slot_column, SeedAt(static_cast<std::uint32_t>(row)));
      if (row == kColumnRow) g_slot_column = 1 - g_slot_column;
      if (row == kFillRow) FeFillEmptySlots();
      ShowSlotColumn();
      if (row == kStartRow) SetInt(kSlotConfirmItem, 1);
      return true;
    case kPlayoffHubScreen:
    case kTournamentHubScreen:
    case kHeadToHeadHubScreen:
      HubRow(row);
      return true;
    case 4:
      // Continue from the team selection of a head-to-head series goes to its hub;
      // leaving for it starts the series (FeLeaveTeamsForSeries).
      if (row != 3 || !HeadToHeadTeams()) return false;
      GoTo(kHeadToHeadHubScreen);
      return true;
    default:
      return false;
  }
}

bool CompetitionRowStep(std::int32_t screen, std::int32_t row, std::int32_t delta) {
  switch (screen) {
    case kNewCompetitionScreen:
      StepNewCompetition(row, delta);
      return true;
    case kPlayoffSetupScreen:
    case kTournamentSetupScreen:
      if (row >= 0 && row < kFeSlotRows) FeCycleSlotTeam(g_slot_column, SeedAt(static_cast<std::uint32_t>(row)), delta);
      if (row == kColumnRow) g_slot_column = 1 - g_slot_column;
      ShowSlotColumn();
      return true;
    case kPlayoffHubScreen:
    case kTournamentHubScreen:
    case kHeadToHeadHubScreen:
      FeHubStepSeries(delta);
      PublishHub();
      return true;
    case 4:
      // Left and Right on Continue choose a head-to-head series' length.
      if (row != 3 || !HeadToHeadTeams()) return false;
      StepTeamsSeries(delta);
      return true;
    case kBracketScreen: {
      // The three views round: the first half, the final, the second half.
      const std::int32_t view = GetInt(25500);
      SetInt(kBracketItem, static_cast<std::uint32_t>(((view >= 0 && view <= 2 ? view : 2) + delta + 3) % 3));
      return true;
    }
    default:
      return false;
  }
}

void EnterNewCompetition() {
  if (GetInt(kModeItem) < 0 || GetInt(kModeItem) > 3) SetInt(kModeItem, 1);
  PublishNewCompetition();
}

void EnterSlotEditor(bool tournament) {
  // Each set-up starts from a new draw.
  FeSeedSlots(tournament);
  SetText(kSlotTitle, Text(tournament ? kTextTournamentSetup : kTextPlayoffSetup));
  g_slot_column = 0;
  ShowSlotColumn();
}

void EnterCompetitionHub() {
  FeAdvanceRound();
  PublishHub();
}

void EnterBracket() { SetInt(kBracketItem, 2); }

std::uint16_t FeHeadToHeadFlags(std::int32_t best_of) {
  return core::kGameKindHeadToHead | (best_of == 3 ? 0x202 : best_of == 5 ? 0x204 : 0x208);
}

void FeEnterTeamsSeries() {
  const std::int32_t v = GetInt(kTeamsSeriesItem);
  if (HeadToHeadTeams() && v != 3 && v != 5 && v != 7) SetInt(kTeamsSeriesItem, 3);
  PublishTeamsSeries();
}

int StartHeadToHeadSeries() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return league::kDbNotOpen;
  std::array<std::int32_t, 33> list{};
  list[0] = setup->away_team;
  list[1] = setup->home_team;
  list[32] = 3;
  g_hub_series = -1;
  return GetFeLeague().StartCompetition(3, FeCompetitionLength(Flags()), list);
}

void FeLeaveTeamsForSeries() {
  if (GetInt(kItemNextScreen) != kHeadToHeadHubScreen || !HeadToHeadTeams()) return;
  SetFlags(FeHeadToHeadFlags(GetInt(kTeamsSeriesItem)));
  StartHeadToHeadSeries();
}

void RegisterCompetitionHandlers() {
  RegisterFeHandler(FeHandler::SlotCell, SlotCell);
  RegisterFeHandler(FeHandler::CompetitionAbandon, Abandon);
  RegisterFeHandler(FeHandler::TeamsSeriesStep, TeamsSeriesStep);
  RegisterFeHandler(FeHandler::SlotColumn, SlotColumn);
  RegisterFeHandler(FeHandler::SlotToggle, SlotToggle);
  RegisterFeHandler(FeHandler::SlotNextTeam, SlotNextTeam);
  RegisterFeHandler(FeHandler::SlotPrevTeam, SlotPrevTeam);
  RegisterFeHandler(FeHandler::SlotConfirm, SlotConfirm);
  RegisterFeHandler(FeHandler::SeriesChoose, SeriesChoose);
  RegisterFeHandler(FeHandler::SeriesPlay, SeriesPlay);
  RegisterFeHandler(FeHandler::SeriesSimulateGame, SeriesSimulateGame);
  RegisterFeHandler(FeHandler::SeriesAdvance, SeriesAdvance);
  RegisterFeHandler(FeHandler::SeriesAbandon, SeriesAbandon);
  RegisterFeHandler(FeHandler::SeriesNoSeries, SeriesNoSeries);
  // A new front end starts without seeds or a series shown.
  g_slots.fill(Slot{});
  g_tournament_slots = false;
  g_hub_series = -1;
  g_slot_column = 0;
}

}  // namespace frontend
