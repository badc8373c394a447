// Ranks, top lists, the season team list and the calendar of the schedule.
#include <algorithm>
#include <array>
#include <vector>

#include "core/sort.h"
#include "league/league.h"
#include "league/stat_fields.h"
#include "league/team_fields.h"

namespace league {
namespace {

// The comparison of a top list's heap sort: the core sort's compare takes no
// context, so the id and minimum games travel in these for the call.
thread_local int t_topId = 0;
// Holds the games minimum for the comparison only while a top list is being sorted; TopLines sets
// it just before the sort and puts it back to 0 after. Being thread_local, it keeps sorts on
// different threads from seeing each other's values.
thread_local int t_topMinGames = 0;

// The sort moves pointers, not lines, so each argument is the address of a pointer and has to be
// dereferenced twice.
int CompareSkaterPointers(const void* a, const void* b) {
  return CompareSkaterField(**static_cast<SkaterSeasonLine* const*>(a), **static_cast<SkaterSeasonLine* const*>(b),
                            t_topId, t_topMinGames);
}
int CompareGoaliePointers(const void* a, const void* b) {
  return CompareGoalieField(**static_cast<GoalieSeasonLine* const*>(a), **static_cast<GoalieSeasonLine* const*>(b),
                            t_topId, t_topMinGames);
}

// Sorts an array of pointers, so the table keeps its own order and out receives pointers to the
// table's lines. Returns how many were written: the smallest of n, the size of out and the number
// of lines.
template <class Line, class Table>
int TopLines(League& league, Table* table, std::span<Line*> out, int id, int n, core::CompareFn compare) {
  if (!table || n <= 0 || out.empty()) return 0;
  std::vector<Line*> lines;
  lines.reserve(static_cast<std::size_t>(table->GetCount()));
  for (Line& l : *table) lines.push_back(&l);
  // The minimum goes both to the league, where the rank methods read it, and to the thread
  // variable for the compare function. Both are cleared before the result of the sort is tested,
  // so a failed sort leaves no minimum behind.
  league.SetSortMinGames(league.MinimumGamesForRates());
  t_topId = id;
  t_topMinGames = league.GetSortMinGames();
  const bool sorted = core::HeapSort(lines.data(), lines.size(), sizeof(Line*), compare);
  league.SetSortMinGames(0);
  t_topMinGames = 0;
  // On failure out has not been touched.
  if (!sorted) return 0;
  std::size_t count = lines.size();
  if (static_cast<std::size_t>(n) < count) count = static_cast<std::size_t>(n);
  if (out.size() < count) count = out.size();
  for (std::size_t i = 0; i < count; ++i) out[i] = lines[lines.size() - 1 - i];
  return static_cast<int>(count);
}

// February has 29 days, so the table adds up to 366 and every season uses the same leap-year
// calendar.
constexpr std::array<int, 12> kMonthDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kSeasonStartDay = 275;  // October 1

// Compared in place of a record a team does not have. They live as long as the program, so
// references to them can be returned.
const TeamSpecialTeams kNoSpecialTeams{};
const TeamSeasonStats kNoSeason{};

}  // namespace

// One plus the number of other players who compare as greater. Equal players share a rank: two
// tied at the top are both 1 and the next is 3. A player without a line gets 1. The games minimum
// is whatever the league currently holds, so a caller wanting one has to set it first.
int League::SkaterRank(int player, int id) const {
  auto* lines = Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  const SkaterSeasonLine* own = lines ? lines->FindByPlayer(player) : nullptr;
  if (!own) return 1;
  int rank = 1;
  for (const SkaterSeasonLine& l : *lines)
    if (l.Get(SkaterSeasonLine::playerId) != player && CompareSkaterField(l, *own, id, GetSortMinGames()) == 1) ++rank;
  return rank;
}

int League::GoalieRank(int goalie, int id) const {
  auto* lines = Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines);
  const GoalieSeasonLine* own = lines ? lines->FindByGoalie(goalie) : nullptr;
  if (!own) return 1;
  int rank = 1;
  for (const GoalieSeasonLine& l : *lines)
    if (l.Get(GoalieSeasonLine::playerId) != goalie && CompareGoalieField(l, *own, id, GetSortMinGames()) == 1) ++rank;
  return rank;
}

// Unlike the player ranks, a team missing from the table is still ranked, with an empty record;
// only a missing special-teams table gives 1 outright.
int League::TeamRank(int team, int id) const {
  auto* special = Get<TeamSpecialTeamsTable>(slot::kSpecialTeams);
  auto* season = Get<TeamSeasonStatsTable>(slot::kStandings);
  if (!special) return 1;
  auto seasonOf = [season](int t) -> const TeamSeasonStats& {
    const TeamSeasonStats* s = season ? season->FindByTeam(t) : nullptr;
    return s ? *s : kNoSeason;
  };
  const TeamSpecialTeams* ownSpecial = special->FindByTeam(team);
  const TeamSpecialTeams& a = ownSpecial ? *ownSpecial : kNoSpecialTeams;
  const TeamSeasonStats& aSeason = seasonOf(team);
  int rank = 1;
  for (const TeamSpecialTeams& t : *special) {
    const int other = t.Get(TeamSpecialTeams::teamId);
    if (other != team && CompareTeamField(t, seasonOf(other), a, aSeason, id) == 1) ++rank;
  }
  return rank;
}

int League::TopSkaters(std::span<SkaterSeasonLine*> out, int id, int n) {
  return TopLines<SkaterSeasonLine>(*this, Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines), out, id, n,
                                    CompareSkaterPointers);
}

int League::TopGoalies(std::span<GoalieSeasonLine*> out, int id, int n) {
  return TopLines<GoalieSeasonLine>(*this, Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines), out, id, n,
                                    CompareGoaliePointers);
}

int League::MinimumGamesForRates() const {
  auto* season = Get<TeamSeasonStatsTable>(slot::kStandings);
  if (!season || season->GetCount() == 0) return 0;
  int games = 0;
  for (const TeamSeasonStats& s : *season) games += s.GamesPlayed();
  // This is 7/20 of the average games played per team. Multiplying first leaves a single rounding
  // down: 30 teams with 41 games each give 1230 * 7 / 600 = 14.
  return games * 7 / (season->GetCount() * 20);
}

int League::SortSeasonTeams(std::span<TeamSpecialTeams*> special, std::span<TeamSeasonStats*> season, int id) const {
  auto* specials = Get<TeamSpecialTeamsTable>(slot::kSpecialTeams);
  auto* seasons = Get<TeamSeasonStatsTable>(slot::kStandings);
  if (!specials) return 0;
  const int total = specials->GetCount();
  const std::size_t room = special.size() < season.size() ? special.size() : season.size();
  // With no room in either span the call only reports the number of teams.
  if (room == 0) return total;
  // Insert each team before the first placed team it compares greater than; the two
  // spans move together. A team without a standings record compares as zeros.
  auto seasonOf = [seasons](const TeamSpecialTeams& t) -> TeamSeasonStats* {
    return seasons ? seasons->FindByTeam(t.Get(TeamSpecialTeams::teamId)) : nullptr;
  };
  std::size_t count = 0;
  for (TeamSpecialTeams& t : *specials) {
    if (count == room) break;
    TeamSeasonStats* s = seasonOf(t);
    const TeamSeasonStats& sv = s ? *s : kNoSeason;
    // A team that beats nobody already placed is appended. Since only a result of 1 moves it
    // forward, equal teams keep their table order.
    std::size_t at = count;
    for (std::size_t i = 0; i < count; ++i) {
      const TeamSeasonStats& placed = season[i] ? *season[i] : kNoSeason;
      if (CompareTeamField(t, sv, *special[i], placed, id) == 1) {
        at = i;
        break;
      }
    }
    // Shifts from the back so that no entry is overwritten before it has been copied.
    for (std::size_t i = count; i > at; --i) {
      special[i] = special[i - 1];
      season[i] = season[i - 1];
    }
    special[at] = &t;
    // May be null for a team without a standings record; callers must check before using it.
    season[at] = s;
    ++count;
  }
  return total;
}

// Season day 0 is October 1 (275), day 91 is December 31 (366), and day 92 gives 367, which wraps
// to 1, January 1.
int League::SeasonDayToDayOfYear(const ScheduleRecord& r) {
  const int day = r.Get(ScheduleRecord::day) + kSeasonStartDay;
  return day >= 367 ? day - 366 : day;
}

// Walks the months until the day falls inside one: 275 is past the 274 days up to September, so it
// becomes month 10, day 1. Above 366 the outputs are left unchanged, so callers initialise them.
void DayOfYearToDate(int dayOfYear, int& month, int& day) {
  if (dayOfYear > 366) return;
  int before = 0;
  for (int m = 0; m < 12; ++m) {
    if (dayOfYear <= before + kMonthDays[static_cast<std::size_t>(m)]) {
      month = m + 1;
      day = dayOfYear - before;
      return;
    }
    before += kMonthDays[static_cast<std::size_t>(m)];
  }
}

int League::CurrentMonth(const ScheduleRecord& r) {
  // These zeros are what is returned when the day lies outside the calendar.
  int month = 0, day = 0;
  DayOfYearToDate(SeasonDayToDayOfYear(r), month, day);
  return month;
}

int League::CurrentDayOfMonth(const ScheduleRecord& r) {
  int month = 0, day = 0;
  DayOfYearToDate(SeasonDayToDayOfYear(r), month, day);
  return day;
}

}  // namespace league

namespace league {
namespace {

// The match lines of a team's dressed players in stable order of the field id; the
// name and position orders compare the players' roster entries.
template <class Line, class Entry, class LineTable, class CompareLines, class CompareEntries>
int SortGameLines(std::span<Entry* const> dressed, LineTable* lines, std::span<Line*> out, int id, bool byEntry,
                  CompareLines compareLines, CompareEntries compareEntries) {
  if (!lines) return 0;
  // Runs parallel to out, so out must not be longer than this array; the callers trim it.
  std::array<Entry*, capacity::kGameSkaters> entryOf{};
  std::size_t count = 0;
  int total = 0;
  for (Entry* entry : dressed) {
    Line* line = nullptr;
    for (Line& l : *lines)
      if (l.Get(Line::playerId) == entry->Get(Entry::playerId)) {
        line = &l;
        break;
      }
    // A dressed player without a match line is neither listed nor counted.
    if (!line) continue;
    // Counts every line found, even those that do not fit, so the return value can exceed the
    // number of entries written.
    ++total;
    // Insert by the rule every list follows, carrying the entry alongside the line.
    std::size_t at = count;
    for (std::size_t i = 0; i < count; ++i) {
      const int c = byEntry ? compareEntries(*entry, *entryOf[i], id) : compareLines(*line, *out[i], id);
      if (c == 1) {
        at = i;
        break;
      }
    }
    // The list is full and this line beats none of those kept, so it is dropped.
    if (at >= out.size()) continue;
    // When out is full the shift starts at its last slot and pushes the lowest entry off: with 3
    // slots and at = 1, slot 1 moves to 2 and the old slot 2 is lost.
    const std::size_t last = count < out.size() ? count : out.size() - 1;
    for (std::size_t i = last; i > at; --i) {
      out[i] = out[i - 1];
      entryOf[i] = entryOf[i - 1];
    }
    out[at] = line;
    entryOf[at] = entry;
    if (count < out.size()) ++count;
  }
  return total;
}

}  // namespace

int League::SortGameSkaterLines(std::span<SkaterGameLine*> out, int team, int id) const {
  std::array<GameSkater*, capacity::kGameSkaters> dressed{};
  // The listed count is capped at the array size, so the span built from it stays inside dressed.
  const int n = std::min<int>(ListGameLineupSkaters(dressed, team), capacity::kGameSkaters);
  const bool byEntry = id == kSkatersByName || id == kSkatersByPosition;
  return SortGameLines<SkaterGameLine, GameSkater>(
      std::span<GameSkater* const>(dressed.data(), static_cast<std::size_t>(n)),
      Get<SkaterGameLineTable>(slot::kSkaterGameLines), out.subspan(0, std::min(out.size(), dressed.size())), id,
      byEntry, CompareSkaterGameField, CompareGameSkaterOrder);
}

int League::SortGameGoalieLines(std::span<GoalieGameLine*> out, int team, int id) const {
  std::array<GameGoalie*, capacity::kGameGoalies> dressed{};
  const int n = std::min<int>(ListGameLineupGoalies(dressed, team), capacity::kGameGoalies);
  // These two orders compare the line-up entries; any other id compares the match lines.
  const bool byEntry = id == kGoaliesByName || id == kGoaliesByName2;
  return SortGameLines<GoalieGameLine, GameGoalie>(
      std::span<GameGoalie* const>(dressed.data(), static_cast<std::size_t>(n)),
      Get<GoalieGameLineTable>(slot::kGoalieGameLines), out.subspan(0, std::min(out.size(), dressed.size())), id,
      byEntry, CompareGoalieGameField, CompareGameGoalieOrder);
}

}  // namespace league
