/*
 * Carries a season from the grid of marked teams through its start, its playoffs and its end, and
 * finds the next user team or open game. FeDivisionGrid is filled from the league's tables, marked
 * by Toggle and flattened by SeasonList into the list FeStartSeason hands to the league. The start
 * functions ask the league first and only then change the set-up's game kind and the selected
 * team, so a refusal leaves both as they were. The schedule queries read the league's records
 * afresh on each call.
 */
#include "frontend/fe_season.h"

#include "core/game_setup.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "league/league.h"
#include "league/record_table.h"
#include "platform/log.h"

namespace frontend {

namespace {

FeDivisionGrid g_grid;
int g_selected_team = -1;

league::League* Records() { return GetFeLeague().Records(); }

// A game still to be played (in a playoff or tournament also one still needed).
bool IsOpen(const league::ScheduleRecord& r) {
  return !r.Get(league::ScheduleRecord::played) && !r.Get(league::ScheduleRecord::notNeeded);
}

league::ScheduleTable* Schedule() {
  league::League* l = Records();
  return l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
}

}  // namespace

void FeDivisionGrid::Fill(const league::League* l) {
  *this = FeDivisionGrid{};
  auto* divisions = l ? l->Get<league::DivisionTable>(league::slot::kDivisions) : nullptr;
  auto* teams = l ? l->Get<league::TeamTable>(league::slot::kTeams) : nullptr;
  if (!divisions || !teams) return;
  const league::SeasonHeader* header = l->GetSeasonHeader();
  int division = 0;
  bool over_logged = false;
  for (const league::DivisionDef& d : *divisions) {
    const int id = d.Get(league::DivisionDef::id);
    const league::ConferenceDef* conference = l->GetDivisionConference(id);
    // Only a division whose conference has parent 0 takes a column; `division` counts the columns
    // taken and can differ from the table position.
    if (!conference || conference->Get(league::ConferenceDef::parentId) != 0) continue;
    if (division == kFeDivisions) {
      platform::LogF("Front end: league 0 has more than %d divisions; division %d is left out of the season",
                     kFeDivisions, id);
      continue;
    }
    ids_[static_cast<std::size_t>(division)] = id;
    int found = 0;
    for (const league::TeamRecord& t : *teams) {
      if (t.Get(league::TeamRecord::divisionId) != id) continue;
      ++found;
      // `n` refers to the stored count, so the `n++` below picks the slot and records it at once.
      // `found` counts on past five for the log.
      int& n = counts_[static_cast<std::size_t>(division)];
      if (n == kFeDivisionEntries) continue;
      FeDivisionEntry& e = entries_[static_cast<std::size_t>(division)][static_cast<std::size_t>(n++)];
      e.team = t.Get(league::TeamRecord::teamId);
      e.user = header && header->IsUserTeam(e.team);
    }
    if (found > kFeDivisionEntries && !over_logged) {
      over_logged = true;
      platform::LogF("Front end: division %d has %d teams; the season set-up shows its first %d", id, found,
                     kFeDivisionEntries);
    }
    ++division;
  }
}

int FeDivisionGrid::Count(int division) const {
  return division >= 0 && division < kFeDivisions ? counts_[static_cast<std::size_t>(division)] : 0;
}

const FeDivisionEntry* FeDivisionGrid::Entry(int division, int entry) const {
  if (entry < 0 || entry >= Count(division)) return nullptr;
  return &entries_[static_cast<std::size_t>(division)][static_cast<std::size_t>(entry)];
}

bool FeDivisionGrid::Toggle(int division, int entry) {
  if (entry < 0 || entry >= Count(division)) return false;
  FeDivisionEntry& e = entries_[static_cast<std::size_t>(division)][static_cast<std::size_t>(entry)];
  e.user = !e.user;
  return true;
}

bool FeDivisionGrid::AnyMarked() const {
  for (int d = 0; d < kFeDivisions; ++d)
    for (int i = 0; i < Count(d); ++i)
      if (Entry(d, i)->user) return true;
  return false;
}

int FeDivisionGrid::SeasonList(std::span<std::int32_t, 33> out) const {
  // Six divisions of five make at most 30 entries, so words 30 and 31 stay 63 and the mask fits
  // its 32 bits. With five teams in division 0, entry 2 of division 1 gets n = 7 and, if marked,
  // bit 0x80.
  for (std::int32_t& v : out) v = 63;
  std::uint32_t mask = 0;
  int n = 0;
  for (int d = 0; d < kFeDivisions; ++d)
    for (int i = 0; i < Count(d) && n < 32; ++i, ++n) {
      const FeDivisionEntry& e = *Entry(d, i);
      out[static_cast<std::size_t>(n)] = e.team;
      if (e.user) mask |= 1u << n;
    }
  out[32] = static_cast<std::int32_t>(mask);
  return n;
}

int FeDivisionGrid::DivisionId(int division) const {
  return division >= 0 && division < kFeDivisions ? ids_[static_cast<std::size_t>(division)] : -1;
}

FeDivisionGrid& GetFeDivisionGrid() { return g_grid; }

int FeSeasonLengthIndex() {
  const std::uint16_t kind = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  // The lowest set bit wins: 0x04 gives 2, thus 52 games. Without a set-up or a season bit the
  // answer is 0, the 14 games.
  for (int i = 0; i < 4; ++i)
    if (kind & (1u << i)) return i;
  return 0;
}

std::uint16_t FeSeasonGameKind(int length_index) {
  const int i = length_index >= 0 && length_index < 4 ? length_index : 0;
  return static_cast<std::uint16_t>(core::kGameKindSeason | (1u << i));
}

bool FeStartSeason() {
  if (!g_grid.AnyMarked()) return false;
  std::array<std::int32_t, 33> list{};
  g_grid.SeasonList(list);
  // The index is read before the league is asked; game_kind is rewritten after a yes, which drops
  // any other bits it held.
  const int index = FeSeasonLengthIndex();
  const int status = GetFeLeague().StartCompetition(0, kFeSeasonLengths[index], list);
  if (status != league::kDbOk) {
    platform::LogF("Front end: the league did not start the season (%d)", status);
    return false;
  }
  if (core::g_GameSetup) core::g_GameSetup->game_kind = FeSeasonGameKind(index);
  g_selected_team = -1;
  return true;
}

bool FeStartPlayoffs(int length) {
  // Halving an allowed length gives its shift: 1, 3, 5, 7 become 0, 1, 2, 3, so best of 5 is
  // kSeriesBestOf1 << 2. An even length would land on another length's bit, hence the test.
  if (length != 1 && length != 3 && length != 5 && length != 7) return false;
  const int status = GetFeLeague().StartPlayoffs(length);
  if (status != league::kDbOk) {
    platform::LogF("Front end: the league did not start the playoffs (%d)", status);
    return false;
  }
  // Best of 1, 3, 5, 7: the series bits 0x10 to 0x80.
  if (core::g_GameSetup)
    core::g_GameSetup->game_kind = static_cast<std::uint16_t>(core::kGameKindPlayoffs | (core::kSeriesBestOf1 << (length / 2)));
  g_selected_team = -1;
  return true;
}

void FeEndLeague() {
  GetFeLeague().EndCompetition();
  g_selected_team = -1;
  if (core::g_GameSetup) core::g_GameSetup->game_kind = core::kGameKindExhibition;
}

int FeSelectedTeam() { return g_selected_team; }
void FeSetSelectedTeam(int team) { g_selected_team = team; }

int FeFirstUserTeam() {
  for (int p = 0; p < kFeClubCount; ++p)
    if (FeIsUserTeam(FeTeamAt(p))) return FeTeamAt(p);
  return -1;
}

int FeNextUserTeam(int team) {
  const int from = FeIndexOfTeam(team);
  // A team that is none of the clubs starts from the last one, so the search begins at position 0.
  // The final step returns to the start, so a lone user team is its own successor.
  const int start = from < kFeClubCount ? from : kFeClubCount - 1;
  for (int k = 1; k <= kFeClubCount; ++k) {
    const int team_at = FeTeamAt((start + k) % kFeClubCount);
    if (FeIsUserTeam(team_at)) return team_at;
  }
  return -1;
}

int FeUserTeamCount() {
  int n = 0;
  for (int p = 0; p < kFeClubCount; ++p) n += FeIsUserTeam(FeTeamAt(p)) ? 1 : 0;
  return n;
}

int FeUsersNextGameDay() {
  league::ScheduleTable* schedule = Schedule();
  if (!schedule) return -1;
  int day = -1;
  for (const league::ScheduleRecord& r : *schedule) {
    if (!IsOpen(r)) continue;
    if (!FeIsUserTeam(r.Get(league::ScheduleRecord::awayTeam)) && !FeIsUserTeam(r.Get(league::ScheduleRecord::homeTeam)))
      continue;
    const int d = r.Get(league::ScheduleRecord::day);
    // The whole table is searched for the smallest day, so the order of the records does not
    // matter here.
    if (day < 0 || d < day) day = d;
  }
  return day;
}

bool FeNextOpenGame(int team, FeGameRef* game) {
  league::ScheduleTable* schedule = Schedule();
  if (!schedule || team < 0) return false;
  // The first open record in table order is taken without comparing days; a null `game` just asks
  // whether there is one.
  for (const league::ScheduleRecord& r : *schedule) {
    const int away = r.Get(league::ScheduleRecord::awayTeam), home = r.Get(league::ScheduleRecord::homeTeam);
    if (!IsOpen(r) || (away != team && home != team)) continue;
    if (game) *game = {static_cast<int>(r.Get(league::ScheduleRecord::day)), away, home};
    return true;
  }
  return false;
}

int FeSimulateToDay(int day) { return GetFeLeague().SimulateCompetition(day); }

}  // namespace frontend
