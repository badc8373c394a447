/*
 * Drives the season calendar, a three-week grid for one team with simulate and play actions, and
 * the day schedules that list the games of a single day. State lies partly in numbered screen
 * items and partly in g_calendar and g_day. Handlers answer writes to the items and often write
 * further ones: a new team or month leads to a new week, the week refills the grid, and the grid
 * renews the chosen day's line. Simulating and playing wait for a yes to a deferred question. For
 * a day schedule, ListDay has to gather the games before EnterDaySchedule shows them.
 */
#include "frontend/fe_calendar.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_season.h"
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
using S = league::ScheduleRecord;

// The calendar's items.
constexpr std::uint16_t kDayCell = 28802, kTeamIndex = 28803, kSimulate = 28805, kMonth = 28806,
                        kFirstOpponent = 28807, kFirstSide = 28828, kFirstResult = 28849, kFirstDate = 28870,
                        kWeek = 28891, kCanPlay = 28892, kTeamName = 28894, kTeamNameCaps = 28895,
                        kTeamEcho = 28896, kPlay = 28897, kTeam = 28898, kUserTeam = 28899, kDone = 28901,
                        kFirstVersus = 28906, kFirstMark = 28965, kMonthName = 28986, kDayText = 28987;
constexpr std::uint16_t kAwayTeamItem = 25047, kHomeTeamItem = 25061, kBackLabel = 25004;
// With week 31 on top the first cell is day 7 * 31 - 5 = 212, the last of the season, so a later
// week would hold no season day at all.
constexpr int kCells = 21, kNoOpponent = 99, kLastWeek = 31;

// The day schedules' items.
constexpr std::uint16_t kDayRow = 28600, kDayDate = 28601, kAwayName = 28602, kHomeName = 28608,
                        kAwayIndex = 28614, kHomeIndex = 28620, kAwayScore = 28626, kHomeScore = 28632,
                        kFirstRowMark = 28640, kGameType = 25512, kShownRow = 25514, kRowCount = 25515,
                        kFirstState = 25516, kDateText = 25531;
// Two games share a row, so three rows show six games; paging counts rows, not games.
constexpr int kShownRows = 3, kShownGames = 6;

// Texts.
constexpr std::uint32_t kTextWon = 87, kTextLost = 76, kTextTied = 84, kTextOvertime = 5140, kTextFinal = 20134710,
                        kTextSeasonOver = 18394873, kTextAsk1 = 16802739, kTextAsk2 = 11356537, kTextYes = 16923955,
                        kTextNo = 18558323, kTextAt = 3504835, kTextVersus = 3503492;

// The season day, counted from 0 on October 1, on which each page from October (0) to April (6)
// begins. February has 29 days here (152 - 123), since 2000 was a leap year.
constexpr int kMonthFirstDay[7] = {0, 31, 61, 92, 123, 152, 183};
// April begins on day 183 and has 30 days, so season days run from 0 to 212.
constexpr int kSeasonDays = 213;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

// Null when there are no league records or no schedule among them, so callers test the result
// before walking it.
league::ScheduleTable* Schedule() {
  league::League* l = GetFeLeague().Records();
  return l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
}

std::string TeamText(int column, int team) {
  std::string text;
  FeCellText(kListTeam, column, team, &text);
  return text;
}

// Changes the letters a to z alone; the bytes of accented letters stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// "October 16, 1999" of a season day (the season runs from October 1999 to April 2000;
// the league keeps no year of its own).
std::string DateText(int day) {
  // Searches back from April for the last month that begins on or before the day. Day 100 is past
  // 92, which gives page 3, and 100 - 92 + 1 makes it January 9, 2000.
  const int page = [&] {
    for (int p = 6; p >= 0; --p)
      if (day >= kMonthFirstDay[p]) return p;
    return -1;
  }();
  const int n = FeSeasonDayOfMonth(day);
  // A day from 213 on still finds page 6, so it is the 0 from FeSeasonDayOfMonth that turns it
  // away. The empty text then clears the lines built from it.
  if (page < 0 || n == 0) return {};
  static constexpr int kMonths[7] = {10, 11, 12, 1, 2, 3, 4};
  char text[48];
  core::FormatString(text, "%s %d, %s", FeMonthName(kMonths[page]).c_str(), n, page >= 3 ? "2000" : "1999");
  return text;
}

// ---- The calendar (32) ----

struct CalendarView {
  // While this is false, writes to the day, week, simulate and play items have no effect.
  bool active = false;
  int team = -1;
  bool user_team = false;
  // Set by a yes and cleared once the action has run; it tells the write to 28805 that asks from
  // the one that acts.
  bool confirmed = false;
  // Chooses what a yes means: play the chosen day's game, or simulate through that day.
  bool play_game = false;
};
CalendarView g_calendar;

// The day of a cell of the grid as it stands.
int CellDay(int cell) { return 7 * GetInt(kWeek) + cell - 5; }

// The team's game of a day (null without one).
const S* TeamGameOn(int team, int day) {
  league::ScheduleTable* schedule = Schedule();
  if (!schedule || team < 0 || day < 0) return nullptr;
  // The first match is returned, so this relies on a team having no more than one game a day.
  for (const S& r : *schedule)
    if (static_cast<int>(r.Get(S::day)) == day &&
        (static_cast<int>(r.Get(S::awayTeam)) == team || static_cast<int>(r.Get(S::homeTeam)) == team))
      return &r;
  return nullptr;
}

bool Open(const S& r) { return !r.Get(S::played) && !r.Get(S::notNeeded); }

// A played game's result for the team: its mark, then the larger score first.
std::string ResultText(const S& game, int team) {
  const int home = game.Get(S::homeGoals), away = game.Get(S::awayGoals);
  const bool at_home = static_cast<int>(game.Get(S::homeTeam)) == team;
  const int mine = at_home ? home : away, theirs = at_home ? away : home;
  const std::uint32_t mark = mine > theirs ? kTextWon : mine < theirs ? kTextLost : kTextTied;
  char text[32];
  // The mark alone tells who won: a home team that lost 2 to 5 gets the mark for a loss and "5 -
  // 2".
  core::FormatString(text, "%s %d - %d", Text(mark), std::max(home, away), std::min(home, away));
  return text;
}

// The chosen day's line under the grid: its date, then its game ("at Boston", "vs
// Boston", with the result once played).
void ShowChosenDay() {
  const std::int32_t cell = GetInt(kDayCell);
  // Cell 5 of week 0 is day 0, so the five cells before it have negative days. Those, like the -1
  // for a cell off the grid, give no date and no game, and the lines below come out empty.
  const int day = cell >= 0 && cell < kCells ? CellDay(cell) : -1;
  for (int k = 0; k < kCells; ++k)
    SetText(static_cast<std::uint16_t>(kFirstMark + k), k == cell && FeSeasonDayOfMonth(day) ? "______" : "");
  std::string date = DateText(day);
  // "October 1999" above the grid: the date without its day.
  std::string month;
  // Cuts at the first blank and the last comma: "October 16, 1999" gives "October" and "1999". An
  // empty date has neither, and the month stays empty too.
  if (const std::size_t blank = date.find(' '), comma = date.rfind(", "); blank != std::string::npos && comma != std::string::npos)
    month = date.substr(0, blank) + " " + date.substr(comma + 2);
  SetText(kMonthName, month.c_str());
  if (const S* game = TeamGameOn(g_calendar.team, day)) {
    const bool at_home = static_cast<int>(game->Get(S::homeTeam)) == g_calendar.team;
    const int opponent = at_home ? game->Get(S::awayTeam) : game->Get(S::homeTeam);
    date += "  -  ";
    date += Text(at_home ? kTextVersus : kTextAt);
    date += " " + FeTeamFullName(opponent);
    if (!Open(*game)) date += "  " + ResultText(*game, g_calendar.team);
  }
  SetText(kDayText, date.c_str());
}

// 28802: the chosen cell; the play row is open when its day holds an open game of the
// user's team shown.
void CalendarDay(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_calendar.active || value >= static_cast<std::uint32_t>(kCells)) return;
  // For any other team nothing is written, as CalendarTeam has already closed the play row.
  if (g_calendar.user_team) {
    const S* game = TeamGameOn(g_calendar.team, CellDay(static_cast<int>(value)));
    SetInt(kCanPlay, game && Open(*game) ? 1 : 0);
  }
  ShowChosenDay();
}

// The grid of the week shown and the two after it.
void RefreshGrid() {
  if (!g_calendar.active) return;
  const bool month_shown = GetInt(kMonth) >= 0;
  // Cells without a game or outside the season are written as well, so nothing of the week or team
  // shown before is left in them.
  for (int k = 0; k < kCells; ++k) {
    const int day = CellDay(k);
    const int n = FeSeasonDayOfMonth(day);
    const auto at = static_cast<std::uint16_t>(k);
    char text[16] = "";
    if (n) core::FormatString(text, "%d", n);
    SetText(static_cast<std::uint16_t>(kFirstDate + at), text);
    const S* game = month_shown && n ? TeamGameOn(g_calendar.team, day) : nullptr;
    const bool at_home = game && static_cast<int>(game->Get(S::homeTeam)) == g_calendar.team;
    const int opponent = game ? (at_home ? game->Get(S::awayTeam) : game->Get(S::homeTeam)) : -1;
    SetInt(static_cast<std::uint16_t>(kFirstOpponent + at),
           static_cast<std::uint32_t>(game ? FeIndexOfTeam(opponent) : kNoOpponent));
    // 1 is a home game, 2 an away game and 0 no game.
    SetInt(static_cast<std::uint16_t>(kFirstSide + at), game ? (at_home ? 1 : 2) : 0);
    SetText(static_cast<std::uint16_t>(kFirstResult + at), game && !Open(*game) ? ResultText(*game, g_calendar.team).c_str() : "");
    std::string versus;
    if (game) versus = (at_home ? "" : "@ ") + TeamText(223, opponent);
    SetText(static_cast<std::uint16_t>(kFirstVersus + at), versus.c_str());
  }
  // The value stays the same; the write is for the handler of 28802. The same cell may now stand
  // for another day or team, so the play row and the day's line must be worked out again.
  SetInt(kDayCell, static_cast<std::uint32_t>(GetInt(kDayCell)));
}

void CalendarWeek(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { RefreshGrid(); }

// 28806: a month page puts the grid on the month's first week.
void CalendarMonth(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  // The value is unsigned, so a negative page fails this test too and the table below is read only
  // at 0 to 6.
  if (value > 6) return;
  // The 5 is the offset of October 1 in the first week. November begins on day 31: (31 + 5) / 7 =
  // 5, and week 5 starts with day 30, so the month's first day is in its second cell.
  SetInt(kWeek, static_cast<std::uint32_t>((kMonthFirstDay[value] + 5) / 7));
}

// 28898: the team shown, by chooser position.
void CalendarTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(kFeTeamCount)) return;
  g_calendar.team = FeTeamAt(static_cast<int>(value));
  g_calendar.user_team = FeIsUserTeam(g_calendar.team);
  SetInt(kUserTeam, g_calendar.user_team ? 1 : 0);
  if (!g_calendar.user_team) SetInt(kCanPlay, 0);
  SetInt(kTeamEcho, value);
  SetInt(kTeamIndex, value);
  // Team 0's texts are the other way round.
  const std::string nickname = TeamText(226, g_calendar.team), city = TeamText(222, g_calendar.team);
  SetText(kTeamName, value == 0 ? city.c_str() : nickname.c_str());
  SetText(kTeamNameCaps, Upper(value == 0 ? nickname : city).c_str());
  // Comes last, because the grid refresh it brings reads the team and the user flag set above.
  SetInt(kWeek, static_cast<std::uint32_t>(GetInt(kWeek)));
}

// 28893: the selected team, on the month of its first open game (April when none is
// left), that game's week first and its day chosen.
void CalendarOpen(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  g_calendar = CalendarView{};
  // Has to precede the writes below, whose handlers would otherwise do nothing.
  g_calendar.active = true;
  int team = FeSelectedTeam();
  // Without a selected team the first user team is taken, and without one of those the first
  // chooser position.
  if (team < 0) team = FeFirstUserTeam();
  if (team < 0) team = FeTeamAt(0);
  const int index = FeIndexOfTeam(team);
  SetInt(kTeamIndex, static_cast<std::uint32_t>(index));
  SetInt(kCanPlay, 0);
  SetInt(kDone, 1);
  SetInt(kDayCell, 5);
  // g_calendar.team is still -1 here; the handler of 28898 fills it in.
  SetInt(kTeam, static_cast<std::uint32_t>(index));
  FeGameRef game;
  if (FeNextOpenGame(team, &game) && game.day >= 0 && game.day < kSeasonDays) {
    int page = 0;
    while (page < 6 && game.day >= kMonthFirstDay[page + 1]) ++page;
    // The month goes first: its handler moves the week to the month's start, and the next write
    // replaces that with the game's own week. A game on day 40 gives page 1, week 45 / 7 = 6 and
    // cell 45 - 42 = 3.
    SetInt(kMonth, static_cast<std::uint32_t>(page));
    SetInt(kWeek, static_cast<std::uint32_t>((game.day + 5) / 7));
    SetInt(kDayCell, static_cast<std::uint32_t>(game.day + 5 - 7 * GetInt(kWeek)));
  } else {
    SetInt(kMonth, 6);
  }
}

void Ask() {
  if (!g_FrontEndMain ||
      g_FrontEndMain->MessageBox(Text(kTextAsk1), Text(kTextAsk2), Text(kTextYes), Text(kTextNo), 0, 2) != kAnswerYes)
    return;
  // Must be set before the write to 28805 below, which would otherwise ask the question again.
  g_calendar.confirmed = true;
  SetInt(kDone, 0);
  // The action runs on the next write, once the question is gone.
  SetInt(kSimulate, 1);
}

void AskToPlay() {
  // Set before asking, because a yes leads on to CarryOut, which reads it.
  g_calendar.play_game = true;
  Ask();
  // After any other answer the flag is dropped, or a later simulate would play a game instead.
  if (!g_calendar.confirmed) g_calendar.play_game = false;
}

// The confirmed action on the chosen day: simulate every open game up to it, or up to
// the day before and then play the team's game of the day.
void CarryOut() {
  SetInt(kCanPlay, 0);
  const std::int32_t cell = GetInt(kDayCell);
  if (cell < 0 || cell >= kCells) return;
  const int day = CellDay(cell);
  GetFeLeague().ShowSimulationProgress(true);
  if (!g_calendar.play_game) {
    FeSimulateToDay(day);
  } else if (day > 0) {
    // Stopping a day short leaves the chosen game open to be played. On day 0 there is nothing
    // before it to simulate.
    FeSimulateToDay(day - 1);
  }
  GetFeLeague().ShowSimulationProgress(false);
  if (g_calendar.play_game) {
    // Looked up only after the simulation, since that may have changed the schedule; if the game
    // is no longer open, the calendar stays on screen.
    const S* game = TeamGameOn(g_calendar.team, day);
    if (game && Open(*game)) {
      SetInt(kAwayTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game->Get(S::awayTeam))));
      SetInt(kHomeTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(game->Get(S::homeTeam))));
      GoTo(7);
    }
  } else {
    // Writing the week back refills the grid with the new results.
    SetInt(kWeek, static_cast<std::uint32_t>(GetInt(kWeek)));
    if (FeSeasonOver()) SetText(kBackLabel, Text(kTextSeasonOver));
  }
}

// 28805: the first write asks (at the next tick, outside the input); the write after a
// yes carries the action out.
void CalendarSimulate(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (!g_calendar.active) return;
  if (!g_calendar.confirmed) {
    if (g_FrontEndMain) g_FrontEndMain->Defer(Ask);
    return;
  }
  CarryOut();
  SetInt(kDone, 1);
  // Both flags are cleared after CarryOut has used them, so the next write to 28805 asks anew.
  g_calendar.confirmed = false;
  g_calendar.play_game = false;
}

// 28897: play the chosen day's game (only when the day holds an open game of the user's
// team shown), asked first.
void CalendarPlay(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  // The test of confirmed keeps a second question from being queued while an agreed action is
  // still to finish.
  if (!g_calendar.active || g_calendar.confirmed || GetInt(kCanPlay) != 1) return;
  if (g_FrontEndMain) g_FrontEndMain->Defer(AskToPlay);
}

// 28900: back, or on to the team card once the season is over.
void CalendarLeave(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 0) return;
  // Cleared before leaving, so writes still to come no longer refresh the grid.
  g_calendar.active = false;
  if (core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindSeason) && FeSeasonOver()) {
    GoTo(kTeamCardScreen);
    return;
  }
  SetInt(kItemBack, 1);
}

// ---- The day schedules (39, 40) ----

struct DayScheduleView {
  // The first row shown, not a count of screenfuls: it moves by single rows.
  std::uint32_t page = 0;
  bool picked_day = false;
  int day = 0;
  // Pointers to schedule records, not copies; ListDay fills them again on each entry and stops at
  // 64.
  std::array<const S*, 64> games{};
  int count = 0;
};
DayScheduleView g_day;
// Kept outside g_day, which ListDay resets before it reads the picked day.
int g_picked_day = 0;

void ListDay(bool picked) {
  g_day = DayScheduleView{};
  g_day.picked_day = picked;
  league::ScheduleTable* schedule = Schedule();
  if (picked) {
    g_day.day = g_picked_day;
  } else if (schedule && schedule->GetCount() > 0) {
    // The league's current day: that of the game the season header marks as next.
    league::League* l = GetFeLeague().Records();
    const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
    const int current = header ? static_cast<int>(header->Get(league::SeasonHeader::currentGame)) : 0;
    // Keeps the index inside the schedule if the header's number lies beyond the last game. The
    // count was tested above, so the upper bound is at least 0.
    const int at = std::clamp(current, 0, schedule->GetCount() - 1);
    g_day.day = static_cast<int>(schedule->GetRecord(at)->Get(S::day));
  }
  if (schedule)
    for (const S& r : *schedule)
      if (static_cast<int>(r.Get(S::day)) == g_day.day && g_day.count < static_cast<int>(g_day.games.size()))
        g_day.games[static_cast<std::size_t>(g_day.count++)] = &r;
  // Rounded up, so an odd last game gets its own row: 7 games make 4 rows.
  SetInt(kRowCount, static_cast<std::uint32_t>((g_day.count + 1) / 2));
  SetInt(kGameType, static_cast<std::uint32_t>(FeGameType()));
}

void RefreshDay() {
  for (int i = 0; i < kShownGames; ++i) {
    const auto at = static_cast<std::uint16_t>(i);
    // With page 1 the six places show games 2 to 7; places past the last game are blanked below.
    const int g = i + 2 * static_cast<int>(g_day.page);
    const S* game = g < g_day.count ? g_day.games[static_cast<std::size_t>(g)] : nullptr;
    if (!game) {
      // One past the last chooser position, so it names no team.
      SetInt(static_cast<std::uint16_t>(kAwayIndex + at), static_cast<std::uint32_t>(kFeTeamCount));
      SetInt(static_cast<std::uint16_t>(kHomeIndex + at), static_cast<std::uint32_t>(kFeTeamCount));
      for (const std::uint16_t item : {kAwayName, kHomeName, kFirstState, kAwayScore, kHomeScore})
        SetText(static_cast<std::uint16_t>(item + at), " ");
      continue;
    }
    const int away = game->Get(S::awayTeam), home = game->Get(S::homeTeam);
    SetInt(static_cast<std::uint16_t>(kAwayIndex + at), static_cast<std::uint32_t>(FeIndexOfTeam(away)));
    SetInt(static_cast<std::uint16_t>(kHomeIndex + at), static_cast<std::uint32_t>(FeIndexOfTeam(home)));
    SetText(static_cast<std::uint16_t>(kAwayName + at), TeamText(224, away).c_str());
    SetText(static_cast<std::uint16_t>(kHomeName + at), TeamText(224, home).c_str());
    if (!Open(*game)) {
      char goals[8];
      core::FormatString(goals, "%d", static_cast<int>(game->Get(S::awayGoals)));
      SetText(static_cast<std::uint16_t>(kAwayScore + at), goals);
      core::FormatString(goals, "%d", static_cast<int>(game->Get(S::homeGoals)));
      SetText(static_cast<std::uint16_t>(kHomeScore + at), goals);
      SetText(static_cast<std::uint16_t>(kFirstState + at), Text(game->Get(S::overtime) ? kTextOvertime : kTextFinal));
    } else {
      SetText(static_cast<std::uint16_t>(kAwayScore + at), " ");
      SetText(static_cast<std::uint16_t>(kHomeScore + at), " ");
      // A game still to come shows its start time (the home team's arena's).
      const std::string time = TeamText(231, home);
      SetText(static_cast<std::uint16_t>(kFirstState + at), time.empty() ? " " : time.c_str());
    }
  }
  // The marker's row is relative to the page, and a day without games gets no marker.
  const std::int32_t shown = GetInt(kShownRow);
  for (int r = 0; r < kShownRows; ++r)
    SetText(static_cast<std::uint16_t>(kFirstRowMark + r), r == shown && g_day.count > 0 ? ">" : "");
}

// 28600: the chosen row; the three rows shown follow it.
void DayRow(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::uint32_t rows = static_cast<std::uint32_t>((g_day.count + 1) / 2);
  if (rows == 0 || value >= rows) return;
  if (value < g_day.page) g_day.page = value;
  // Scrolls just far enough to make the row the last one shown: from page 0, row 3 gives page 3 -
  // 2 = 1 and the marker on shown row 2.
  if (value >= g_day.page + kShownRows) g_day.page = value - (kShownRows - 1);
  SetInt(kShownRow, value - g_day.page);
  RefreshDay();
}

// 28601: the date of the day's games; a day without games shows its own date.
void DayDate(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  int day = g_day.day;
  if (g_day.count > 0) day = g_day.games[0]->Get(S::day);
  SetText(kDateText, DateText(day).c_str());
  RefreshDay();
}

// 28638: 1 the row above, 2 the row below.
void DayMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::int32_t row = GetInt(kDayRow);
  if (value == 1 && row > 0) SetInt(kDayRow, static_cast<std::uint32_t>(row - 1));
  if (value == 2) SetInt(kDayRow, static_cast<std::uint32_t>(row + 1));
}

// 28639: a shown row chosen by the pointer.
void DayPick(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  // The pointer gives a place on screen, so the page is added: place 2 on page 1 is row 3.
  if (value < static_cast<std::uint32_t>(kShownRows)) SetInt(kDayRow, g_day.page + value);
}

}  // namespace

// Counts from 1 and gives 0 for a day outside the season, which callers use as their test for an
// empty cell. Day 40 is 40 - 31 + 1 = 10, November 10.
int FeSeasonDayOfMonth(int day) {
  if (day < 0) return 0;
  for (int p = 6; p >= 0; --p)
    if (day >= kMonthFirstDay[p]) return day < kSeasonDays ? day - kMonthFirstDay[p] + 1 : 0;
  return 0;
}

int FeMonthPage(int month) {
  switch (month) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 11: return 1;
    case 12: return 2;
    // October and the months outside the season share the first page.
    default: return 0;
  }
}

int FeMonthPageFirstDay(int page) { return page >= 0 && page <= 6 ? kMonthFirstDay[page] : -1; }

// The handler of 28893, CalendarOpen, does the actual set-up.
void EnterCalendar(FrontEndManager&) { SetInt(28893, 1); }

void LeaveCalendar(FrontEndManager&) { g_calendar.active = false; }

void CalendarRowGo(std::int32_t row) {
  // Enter on the day, week, month and club rows works as one step forward.
  if (row >= 0 && row < 4) CalendarRowStep(row, 1);
  if (row == 4) SetInt(kSimulate, 1);
  if (row == 5) SetInt(kPlay, 1);
  if (row == 6) {
    const std::int32_t cell = GetInt(kDayCell);
    const int day = CellDay(cell);
    // The grid can show cells before October 1 or after April 30; these cannot be opened as a day.
    if (cell < 0 || cell >= kCells || !FeSeasonDayOfMonth(day)) return;
    // Stored before the change of screen, since PreparePickedDay reads it.
    g_picked_day = day;
    GoTo(kPickedDayScreen);
  }
}

void CalendarRowStep(std::int32_t row, std::int32_t delta) {
  if (!g_calendar.active || (delta != 1 && delta != -1)) return;
  const std::int32_t week = GetInt(kWeek);
  switch (row) {
    case 0: {  // a day; past the grid's edge the grid moves a week
      std::int32_t cell = GetInt(kDayCell) + delta;
      // Moving the grid a week shifts the cell by 7 the other way, so the step is still one day:
      // from cell 0 of week 3, cell -1 becomes cell 6 of week 2.
      if (cell < 0 && week > 0) {
        cell += 7;
        SetInt(kWeek, static_cast<std::uint32_t>(week - 1));
      } else if (cell >= kCells && week < kLastWeek) {
        cell -= 7;
        SetInt(kWeek, static_cast<std::uint32_t>(week + 1));
      }
      // The clamp matters at the first and last week, where the grid cannot move and the choice
      // stops at the edge.
      SetInt(kDayCell, static_cast<std::uint32_t>(std::clamp(cell, 0, kCells - 1)));
      return;
    }
    case 1:  // a week
      // The chosen cell is kept, so the chosen day moves by seven along with the grid.
      SetInt(kWeek, static_cast<std::uint32_t>(std::clamp(week + delta, 0, kLastWeek)));
      return;
    case 2: {  // a month: the page of the chosen day's month, stepped
      int page = 0;
      // The cells before October 1 have negative days and count as October.
      const int day = std::max(0, CellDay(GetInt(kDayCell)));
      while (page < 6 && day >= kMonthFirstDay[page + 1]) ++page;
      SetInt(kMonth, static_cast<std::uint32_t>(std::clamp(page + delta, 0, 6)));
      // The month's first day chosen.
      SetInt(kDayCell, static_cast<std::uint32_t>(kMonthFirstDay[GetInt(kMonth)] + 5 - 7 * GetInt(kWeek)));
      return;
    }
    case 3: {  // the next or previous club
      // A team beyond the clubs counts as the last club, so stepping leads back among the clubs.
      const int at = std::min(FeIndexOfTeam(g_calendar.team), kFeClubCount - 1);
      // Adding the club count keeps the sum from going negative: a step back from club 0 wraps to
      // the last one.
      SetInt(kTeam, static_cast<std::uint32_t>((at + delta + kFeClubCount) % kFeClubCount));
      return;
    }
    default:
      return;
  }
}

void PreparePickedDay(FrontEndManager&) { ListDay(true); }
void PrepareToday(FrontEndManager&) { ListDay(false); }

// Needs g_day filled by PreparePickedDay or PrepareToday, as the handlers of these items read it.
void EnterDaySchedule(FrontEndManager&) {
  SetInt(kShownRow, 0);
  SetInt(kDayRow, 0);
  // Needed for an empty day too: DayRow returns early without rows, so it is DayDate that blanks
  // the places and shows the date.
  SetInt(kDayDate, 1);
}

void RegisterCalendarHandlers() {
  RegisterFeHandler(FeHandler::CalendarDay, CalendarDay);
  RegisterFeHandler(FeHandler::CalendarSimulate, CalendarSimulate);
  RegisterFeHandler(FeHandler::CalendarMonth, CalendarMonth);
  RegisterFeHandler(FeHandler::CalendarWeek, CalendarWeek);
  RegisterFeHandler(FeHandler::CalendarOpen, CalendarOpen);
  RegisterFeHandler(FeHandler::CalendarPlay, CalendarPlay);
  RegisterFeHandler(FeHandler::CalendarTeam, CalendarTeam);
  RegisterFeHandler(FeHandler::CalendarLeave, CalendarLeave);
  RegisterFeHandler(FeHandler::DayScheduleRow, DayRow);
  RegisterFeHandler(FeHandler::DayScheduleDate, DayDate);
  RegisterFeHandler(FeHandler::DayScheduleMove, DayMove);
  RegisterFeHandler(FeHandler::DaySchedulePick, DayPick);
  // Registering also puts the file's state back to its start, with no calendar open and no games
  // listed.
  g_calendar = CalendarView{};
  g_day = DayScheduleView{};
  g_picked_day = 0;
}

}  // namespace frontend
