// Building the league, starting, loading and ending a competition.
#include "league/league_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/sort.h"
#include "league/league_database.h"
#include "league/league_log.h"
#include "league/saves.h"
#include "league/schedule.h"
#include "league/season_tables.h"
#include "league/standings.h"

namespace league {

namespace {

// Fills the header's team entries while no competition is set up.
constexpr std::uint8_t kNoTeam = 255;

// Also false when the team table is absent, so a league without teams accepts no team list.
bool TeamExists(const League& l, int team) {
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  return teams && teams->FindByTeam(team);
}

// The header of the plain database: game type 4, no teams.
void ResetHeader(SeasonHeader& h, bool keepMask) {
  // Read before the wipe below, which would clear it along with the rest of the header.
  const std::int32_t mask = h.Get(SeasonHeader::userTeamMask);
  std::memset(h.bytes, 0, sizeof h.bytes);
  h.Set(SeasonHeader::gameType, 4);
  // After the wipe an entry would read as team id 0, so each of the 32 is overwritten with 255.
  for (int i = 0; i < 32; ++i) h.SetTeamAt(i, kNoTeam);
  if (keepMask) h.Set(SeasonHeader::userTeamMask, mask);
}

// sched.dat as the default season needs it: every record of a listed team, sorted by
// day, each team 82 times.
bool IsDefaultSchedule(const ScheduleTable& s, std::span<const std::int32_t> teams) {
  // A file that was missing or cut short leaves fewer records than the capacity and fails here,
  // before any record is looked at.
  if (s.GetCount() != kScheduleFile.capacity) return false;
  std::map<int, int> games;
  // Starting at -1 lets a first record of day 0 pass. Records may share a day; only a step
  // backwards fails.
  int day = -1;
  for (const ScheduleRecord& r : s) {
    if (r.Get(ScheduleRecord::day) < day) return false;
    day = r.Get(ScheduleRecord::day);
    for (auto f : {ScheduleRecord::awayTeam, ScheduleRecord::homeTeam}) {
      if (std::find(teams.begin(), teams.end(), r.Get(f)) == teams.end()) return false;
      ++games[r.Get(f)];
    }
  }
  // A listed team that never occurs gets a count of 0 from the map and fails too, so the list and
  // the schedule must name the same teams.
  for (std::int32_t t : teams)
    if (games[t] != 82) return false;
  return true;
}

}  // namespace

int CheckSeasonHeader(const League& league, int gameType, int seriesLength, std::span<const std::int32_t, 32> teams,
                      bool loaded) {
  if (gameType < 0 || gameType > 3) return kDbBadArguments;
  // A season of 82 passes; 81 is odd and 102 too long. For the other game types 7 passes and 2 or
  // 9 does not.
  if (gameType == 0 ? (seriesLength % 2 != 0 || seriesLength < 2 || seriesLength > 100)
                    : (seriesLength != 1 && seriesLength != 3 && seriesLength != 5 && seriesLength != 7))
    return kDbBadArguments;
  const int n = core::TeamCountForGameType(gameType);
  // In game types 1 and 2 entries 16 to 31 are checked whatever the team count is; elsewhere
  // entries from n up are ignored and may hold anything, such as 255.
  auto used = [&](int i) { return i < n || ((gameType == 1 || gameType == 2) && i >= 16); };
  for (int i = 0; i < 32; ++i) {
    if (!used(i)) continue;
    const int team = teams[static_cast<std::size_t>(i)];
    // Id 60 stands for the second side when a team plays itself. Only a loaded header may hold it
    // already; a new competition gets it later, from SplitSameTeam.
    if (loaded && gameType == 3 && i == 1 && team == 60) continue;
    if (!TeamExists(league, team)) return kDbBadArguments;
  }
  return kDbOk;
}

// The root must already hold its league and file layer, since both pointers are dereferenced here.
// The manager keeps references and owns none of these objects, so the root has to outlive it.
LeagueManager::LeagueManager(LeagueDatabase& root)
    : simulator(root.GetSimulator()),
      root_(root),
      paths_(root.paths()),
      seeds_(&root.seeds()),
      league_(*root.GetLeague()),
      db_(*root.GetDbFile()) {}

// Reloads one database table from its file, creating the table first if its slot is empty. The
// slot n must be one listed in kDatabaseFiles, whose entry supplies the table id, capacity and
// file name. Returns the status of the open if that fails, otherwise that of the close.
int LeagueManager::ReadDatabaseFile(int n) {
  const DatabaseFile* f = nullptr;
  for (const DatabaseFile& d : kDatabaseFiles)
    if (d.slot == n) f = &d;
  RecordTable* t = league_.Slot(n);
  // The team table is made larger than its file's capacity, because a team playing itself needs a
  // further record in memory.
  if (!t) t = league_.CreateSlot(n, f->tableId, n == slot::kTeams ? capacity::kTeamsInMemory : f->capacity);
  // Emptied before the open, so a file that cannot be opened leaves an empty table and not the
  // previous records.
  t->SetCount(0);
  int status = db_.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f->name);
  if (status != kDbOk) return status;
  // The two player history files go through readers of their own; the other files are read record
  // by record into the generic table.
  if (n == slot::kSkaterHistory)
    db_.ReadHistoryLines(*league_.Get<SkaterHistoryTable>(n));
  else if (n == slot::kGoalieHistory)
    db_.ReadGoalieHistoryLines(*league_.Get<GoalieHistoryTable>(n));
  else
    db_.ReadTable(*t);
  status = db_.CloseDbFile();
  // The ranking works on the whole table, so it waits until all lines are read.
  if (n == slot::kTeamHistory) RankTeamHistoryLines(*league_.Get<TeamHistoryTable>(n));
  return status;
}

int LeagueManager::NewLeague() {
  if (league_.mode != LeagueMode::kEmpty) return kDbWrongMode;
  league_.CreateSlot(slot::kUserProfiles, UserProfile::kTableId, capacity::kUserProfiles);
  auto* header = league_.CreateSlot(slot::kSeasonHeader, SeasonHeader::kTableId, capacity::kSeasonHeader);
  // The season header table holds exactly one record from here on; later code fetches that record
  // and resets or fills it in place.
  ResetHeader(*static_cast<SeasonHeaderTable*>(header)->AppendZeroed(), false);
  // Each row is a slot, its table id and its capacity. These tables belong to a match and start
  // empty, apart from the two whose counts are set below.
  const std::array<std::array<int, 3>, 16> game = {{
      {slot::kGameSkaters, GameSkater::kTableId, capacity::kGameSkaters},
      {slot::kGameGoalies, GameGoalie::kTableId, capacity::kGameGoalies},
      {slot::kGameTeams, GameTeam::kTableId, capacity::kGameTeams},
      {slot::kGameSkaterHistory, GameSkaterHistory::kTableId, capacity::kGameSkaters},
      {slot::kGameGoalieHistory, GameGoalieHistory::kTableId, capacity::kGameGoalies},
      {slot::kGameTeamHistory, TeamHistoryLine::kTableId, capacity::kGameTeamHistory},
      {slot::kGameHeader, GameHeader::kTableId, capacity::kGameHeader},
      {slot::kSkaterGameLines, SkaterGameLine::kTableId, capacity::kSkaterGameLines},
      {slot::kGoalieGameLines, GoalieGameLine::kTableId, capacity::kGoalieGameLines},
      {slot::kTeamGameStats, TeamGameStats::kTableId, capacity::kTeamGameStats},
      {slot::kUserGameLines, UserGameLine::kTableId, capacity::kUserGameLines},
      {slot::kGoalLog, GoalLogEntry::kTableId, capacity::kGoalLog},
      {slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries},
      {slot::kGameLocation, LocationRecord::kTableId, capacity::kGameLocation},
      {slot::kGameHeadToHead, HeadToHeadRecord::kTableId, capacity::kGameHeadToHead},
      {slot::kGameRivalry, RivalryRecord::kTableId, capacity::kGameRivalry},
  }};
  for (const auto& [n, id, cap] : game) league_.CreateSlot(n, id, cap);
  // The match header is a single record and the user lines are addressed by position, so these
  // records must exist before a match fills them.
  league_.Slot(slot::kGameHeader)->SetCount(1);
  league_.Slot(slot::kUserGameLines)->SetCount(capacity::kUserGameLines);
  int status = kDbOk;
  // Each pass overwrites status, so a failure on an earlier file does not show in the result; that
  // file's table is simply empty.
  for (const DatabaseFile& f : kDatabaseFiles) {
    league_.CreateSlot(f.slot, f.tableId, f.slot == slot::kTeams ? capacity::kTeamsInMemory : f.capacity);
    status = ReadDatabaseFile(f.slot);
  }
  league_.mode = LeagueMode::kDatabaseLoaded;
  return status;
}

// Turns the loaded database into a competition: copies the listed teams' slots, cuts the player
// and team tables down to them, fills the header, then builds lines, standings and schedule from
// the result. The mode changes last. The order matters, because later steps read the tables and
// header entries that earlier ones leave behind.
int LeagueManager::StartSeason(int g, int n, std::span<const std::int32_t, 33> list, SeedSource& seeds) {
  if (league_.mode != LeagueMode::kDatabaseLoaded) return kDbWrongMode;
  const std::span<const std::int32_t, 32> teamIds = list.first<32>();
  // Checked before the first table is created, so a refusal leaves the league as it was; the null
  // test below is placed early for the same reason.
  if (CheckSeasonHeader(league_, g, n, teamIds, false) != kDbOk) return kDbBadArguments;
  SeasonHeader* h = league_.GetSeasonHeader();
  auto* skaters = league_.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league_.Get<GoalieTable>(slot::kGoalies);
  if (!h || !skaters || !goalies) return kDbAbsent;
  const int teamCount = core::TeamCountForGameType(g);
  const std::span<const std::int32_t> teams = CompetitionTeams(g, teamIds);
  // 1. The season copies of the listed teams' slots.
  const int copies[4][4] = {
      {slot::kSeasonSkaterRosterSlots, slot::kSkaterRosterSlots, RosterSlot::kTableId, capacity::kSeasonSkaterRosterSlots},
      {slot::kSeasonGoalieRosterSlots, slot::kGoalieRosterSlots, RosterSlot::kTableId, capacity::kSeasonGoalieRosterSlots},
      {slot::kSeasonSkaterLineSlots, slot::kSkaterLineSlots, LineSlot::kTableId, capacity::kSeasonSkaterLineSlots},
      {slot::kSeasonGoalieLineSlots, slot::kGoalieLineSlots, LineSlot::kTableId, capacity::kSeasonGoalieLineSlots}};
  for (const auto& c : copies) {
    // Created even when the database table is absent, because the pruning below dereferences the
    // season roster copies.
    RecordTable* to = league_.CreateSlot(c[0], c[2], c[3]);
    RecordTable* from = league_.Slot(c[1]);
    if (!from) continue;
    // The table id in the third column tells which record type both tables hold, and so which cast
    // is valid.
    if (c[2] == LineSlot::kTableId)
      CopyCompetitionSlots(*static_cast<LineSlotTable*>(from), *static_cast<LineSlotTable*>(to), g, teamIds);
    else
      CopyCompetitionSlots(*static_cast<RosterSlotTable*>(from), *static_cast<RosterSlotTable*>(to), g, teamIds);
  }
  // 2. The players and teams of the competition.
  PruneSkatersForSeason(*skaters, *league_.Get<RosterSlotTable>(slot::kSeasonSkaterRosterSlots), g, teamIds);
  // Pruning goes by the season roster copies, so step 1 must be complete before it.
  PruneGoaliesForSeason(*goalies, *league_.Get<RosterSlotTable>(slot::kSeasonGoalieRosterSlots), g, teamIds);
  DisableOtherTeams(*league_.Get<TeamTable>(slot::kTeams), g, teamIds);
  // 3. The coaches.
  auto* coaches = static_cast<CoachTable*>(league_.CreateSlot(slot::kSeasonCoaches, CoachRecord::kTableId, teamCount));
  if (auto* all = league_.Get<CoachTable>(slot::kCoaches)) CopyCompetitionCoaches(*all, *coaches, g, teamIds);
  // 8 (first, so 4 can read it). The header.
  const std::int32_t mask = list[32];
  const std::int32_t oldMask = h->Get(SeasonHeader::userTeamMask);
  h->Set(SeasonHeader::number1, 0);
  h->Set(SeasonHeader::number2, 0);
  h->Set(SeasonHeader::number6, 0);
  h->Set(SeasonHeader::gameType, g);
  h->Set(SeasonHeader::seriesLength, n);
  h->Set(SeasonHeader::currentGame, 0);
  h->SetText(SeasonHeader::saveName, "");
  // Playoffs and tournaments store all 32 entries; the other game types store only as many as they
  // have teams, and the remaining header entries stay untouched.
  const int listed = g == 1 || g == 2 ? 32 : teamCount;
  // Only the bits of listed entries come from the new mask; higher bits keep their old value. With
  // two listed, an old mask of binary 0101 and a new one of 0010, bit 0 is cleared and bit 1 set,
  // giving 0110.
  std::uint32_t newMask = static_cast<std::uint32_t>(oldMask);
  for (int i = 0; i < listed; ++i) {
    h->SetTeamAt(i, teamIds[static_cast<std::size_t>(i)]);
    // Unsigned, so that the shift for entry 31 is well defined.
    const std::uint32_t bit = 1u << i;
    newMask = (newMask & ~bit) | (static_cast<std::uint32_t>(mask) & bit);
  }
  h->Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(newMask));
  // 4. A team against itself: the second entry becomes 60.
  if (g == 3 && teamIds[0] == teamIds[1]) SplitSameTeam(league_);
  std::array<std::int32_t, 32> ids{};
  // Listed entries are read back from the header because step 4 may have changed the second one to
  // 60; the tables built below must use that id, not the caller's.
  for (int i = 0; i < 32; ++i) ids[static_cast<std::size_t>(i)] = i < listed ? h->TeamAt(i) : teamIds[static_cast<std::size_t>(i)];
  // 5. The season lines.
  const auto countDatabase = [](const auto& table, auto created) {
    // Counts the records not marked as created. The fixed extra added to this count leaves room
    // for created players: of three records with one created, k is 2.
    int k = 0;
    for (const auto& r : table) k += r.Get(created) ? 0 : 1;
    return k;
  };
  auto* lines1 = static_cast<SkaterSeasonLineTable*>(
      league_.CreateSlot(slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId,
                         countDatabase(*skaters, SkaterRecord::created) + capacity::kSeasonExtraSkaters));
  // Built from the pruned table, so a player dropped in step 2 gets no season line.
  InitSkaterSeasonLines(*lines1, *skaters);
  auto* lines6 = static_cast<GoalieSeasonLineTable*>(
      league_.CreateSlot(slot::kGoalieSeasonLines, GoalieSeasonLine::kTableId,
                         countDatabase(*goalies, GoalieRecord::created) + capacity::kSeasonExtraGoalies));
  InitGoalieSeasonLines(*lines6, *goalies);
  // 6. Special teams, standings, injuries.
  InitTeamSpecialTeams(
      *static_cast<TeamSpecialTeamsTable*>(league_.CreateSlot(slot::kSpecialTeams, TeamSpecialTeams::kTableId, teamCount)),
      g, ids);
  auto* standings =
      static_cast<TeamSeasonStatsTable*>(league_.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, teamCount));
  InitTeamSeasonStats(*standings, g, ids);
  league_.CreateSlot(slot::kSeasonInjuries, SeasonInjury::kTableId, capacity::kSeasonInjuries);
  // 7. The schedule: the default season from sched.dat, checked; any other generated.
  auto* schedule =
      static_cast<ScheduleTable*>(league_.CreateSlot(slot::kSchedule, ScheduleRecord::kTableId, ScheduleLength(g, n)));
  // Stays 0 when sched.dat supplies the schedule; otherwise it takes the generator's result.
  // Either way it ends up in the header.
  std::uint32_t value = 0;
  bool generate = true;
  // The file is tried only for a regular season of 82 games. If it cannot be opened, the new table
  // is still empty, the check below fails on its count and a schedule is generated.
  if (g == 0 && n == 82) {
    if (db_.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + kScheduleFile.name) == kDbOk) {
      db_.ReadTable(*schedule);
      db_.CloseDbFile();
    }
    generate = !IsDefaultSchedule(*schedule, teams);
    if (generate) LogLine("sched.dat is missing or does not fit the listed teams; an 82-game season is generated");
  }
  if (generate) {
    // Drops whatever a rejected sched.dat left in the table, so that generated games do not follow
    // its records.
    schedule->SetCount(0);
    value = GenerateSchedule(league_, *schedule, g, n, ids, seeds);
  }
  h->Set(SeasonHeader::scheduleValue, static_cast<std::int32_t>(value));
  league_.mode = LeagueMode::kSeason;
  return kDbOk;
}

// Works in two phases. The first reads the sections into tables owned by local pointers and checks
// them against the league; the second prunes the league's own tables and moves the new ones in.
// Anything that can refuse the save therefore belongs in the first phase, before the league is
// touched.
int LeagueManager::LoadSeason(std::string_view fileName) {
  if (league_.mode != LeagueMode::kDatabaseLoaded)
    return RefuseLoad(fileName, kDbWrongMode, "a season loads only between competitions");
  auto* skaters = league_.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league_.Get<GoalieTable>(slot::kGoalies);
  auto* teams = league_.Get<TeamTable>(slot::kTeams);
  if (!skaters || !goalies || !teams) return RefuseLoad(fileName, kDbAbsent, "the league has no players loaded");
  // Stays empty when the name fits none of the four suffixes, which the test after the loop turns
  // into a refusal.
  std::string_view suffix;
  for (std::string_view s : {kSeasonSuffix, kPlayoffSuffix, kTournamentSuffix, kHead2HeadSuffix})
    if (SaveName::ForLoad(fileName, s)) suffix = s;
  const std::optional<SaveName> file = SaveName::ForLoad(fileName, suffix);
  if (suffix.empty() || !file) return RefuseLoad(fileName, kDbBadArguments, "not a season save name");
  int status = db_.OpenDbFile(0, 0, DbFileKind::kSeasonSave, file->DbName());
  if (status != kDbOk) return status;  // the file layer logged why
  // Phase 1: every section into a table of its own, each sized only after the header
  // passed its check.
  struct Closer {
    // Closes the file on each early return below. The explicit close at the end of phase 1 comes
    // first on success, leaving nothing for the destructor to close.
    DbFile& db;
    ~Closer() { db.CloseIfOpen(); }
  } closer{db_};
  std::string why;
  // Capacity 2 leaves room for a surplus header, which the count test below then refuses.
  std::unique_ptr<RecordTable> header[1] = {NewTableForId(SeasonHeader::kTableId, 2)};
  // The number passed is that of the first section in the group: the header is 1, the four slot
  // copies 2 to 5, the two player tables 6 and 7, and the remaining six 8 to 13. The calls must
  // follow this order.
  status = ReadSaveSections(db_, header, 1, &why);
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  if (header[0]->GetCount() != 1)
    return RefuseLoad(fileName, kDbTableFull, "the season header section does not hold exactly one header");
  const SeasonHeader& h = *static_cast<SeasonHeaderTable*>(header[0].get())->GetRecord(0);
  // Later table sizes depend on these values, so they are used only once CheckSeasonHeader has
  // accepted them.
  const int g = h.Get(SeasonHeader::gameType), n = h.Get(SeasonHeader::seriesLength);
  std::array<std::int32_t, 32> ids{};
  for (int i = 0; i < 32; ++i) ids[static_cast<std::size_t>(i)] = h.TeamAt(i);
  if (CheckSeasonHeader(league_, g, n, ids, true) != kDbOk)
    return RefuseLoad(fileName, kDbTableFull, "the season header's game type, length or teams do not fit this league");
  const int teamCount = core::TeamCountForGameType(g);
  // Entry 60 in second place is the mark of a team playing itself, as left in the header when the
  // competition was started.
  const bool sameTeam = g == 3 && ids[1] == 60;
  std::unique_ptr<RecordTable> copies[4] = {NewTableForId(RosterSlot::kTableId, capacity::kSeasonSkaterRosterSlots),
                                            NewTableForId(RosterSlot::kTableId, capacity::kSeasonGoalieRosterSlots),
                                            NewTableForId(LineSlot::kTableId, capacity::kSeasonSkaterLineSlots),
                                            NewTableForId(LineSlot::kTableId, capacity::kSeasonGoalieLineSlots)};
  // The save carries only created players and the duplicates of a team playing itself; database
  // players are already in the league, hence these small capacities.
  std::unique_ptr<RecordTable> players[2] = {
      NewTableForId(SkaterRecord::kTableId, capacity::kCreatedSkaters + capacity::kSameTeamDuplicateSkaters),
      NewTableForId(GoalieRecord::kTableId, capacity::kCreatedGoalies + capacity::kSameTeamDuplicateGoalies)};
  status = ReadSaveSections(db_, copies, 2, &why);
  if (status == kDbOk) status = ReadSaveSections(db_, players, 6, &why);
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  RecordTable& fileSkaters = *players[0];
  RecordTable& fileGoalies = *players[1];
  auto* roster25 = static_cast<RosterSlotTable*>(copies[0].get());
  auto* roster27 = static_cast<RosterSlotTable*>(copies[1].get());
  // The masters after the prune, counted without pruning.
  const int keptSkaters = CountSkatersKeptOnLoad(*skaters, *roster25, g, ids);
  // The season line tables below are sized from these counts. Pruning now would give the same
  // numbers but would alter the league before the save is accepted.
  const int keptGoalies = CountGoaliesKeptOnLoad(*goalies, *roster27, g, ids);
  std::unique_ptr<RecordTable> rest[6] = {
      NewTableForId(CoachRecord::kTableId, teamCount),
      NewTableForId(SkaterSeasonLine::kTableId, keptSkaters + capacity::kSeasonExtraSkaters),
      NewTableForId(GoalieSeasonLine::kTableId, keptGoalies + capacity::kSeasonExtraGoalies),
      NewTableForId(TeamSpecialTeams::kTableId, teamCount),
      NewTableForId(SeasonInjury::kTableId, capacity::kSeasonInjuries),
      NewTableForId(ScheduleRecord::kTableId, ScheduleLength(g, n)),
  };
  status = ReadSaveSections(db_, rest, 8, &why);
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  // Leftover bytes mean the file does not have the expected layout, even though each section could
  // be read.
  if (!db_.AtEndOfData()) return RefuseLoad(fileName, kDbTableFull, "bytes follow the last section");
  // Borrowed pointers for the check; the arrays above still own the tables.
  SavedTables saved;
  saved.skaterRoster = roster25;
  saved.goalieRoster = roster27;
  saved.skaterLines = static_cast<LineSlotTable*>(copies[2].get());
  saved.goalieLines = static_cast<LineSlotTable*>(copies[3].get());
  saved.skaters = static_cast<SkaterTable*>(&fileSkaters);
  saved.goalies = static_cast<GoalieTable*>(&fileGoalies);
  // Repeated players and team id 60 are legitimate only when a team plays itself; in any other
  // save they count as errors.
  saved.duplicatesAllowed = sameTeam;
  saved.team60Allowed = sameTeam;
  status = CheckSavedTables(league_, saved, &why);
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  // The sum uses the counts after pruning: 10 kept and 3 from the file do not fit a capacity of
  // 12. A team playing itself also needs one free team record, so a full team table refuses the
  // save.
  if (keptSkaters + fileSkaters.GetCount() > skaters->GetCapacity() ||
      keptGoalies + fileGoalies.GetCount() > goalies->GetCapacity() ||
      (sameTeam && teams->GetCount() >= teams->GetCapacity()))
    return RefuseLoad(fileName, kDbTableFull, "its players do not fit beside the database's");
  // All data is in memory by now, so the result of the close no longer matters.
  db_.CloseDbFile();

  // Phase 2: nothing below can fail.
  PruneSkatersOnLoad(*skaters, *roster25, g, ids);
  // Must keep the same players that CountGoaliesKeptOnLoad counted, since the capacity test above
  // relied on that number.
  PruneGoaliesOnLoad(*goalies, *roster27, g, ids);
  DisableOtherTeams(*teams, g, ids);
  // Appended after the prune, which frees the places the capacity test counted on.
  for (const SkaterRecord& r : *saved.skaters) *skaters->Append() = r;
  for (const GoalieRecord& r : *saved.goalies) *goalies->Append() = r;
  // Ownership passes to the league and the local pointer becomes null; g, n and ids were copied
  // out earlier and stay usable.
  league_.SetSlot(slot::kSeasonHeader, std::move(header[0]));
  const int copySlots[4] = {slot::kSeasonSkaterRosterSlots, slot::kSeasonGoalieRosterSlots,
                            slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots};
  for (int i = 0; i < 4; ++i) league_.SetSlot(copySlots[i], std::move(copies[i]));
  // Must list the slots in the same order as the tables in rest, because the two are paired by
  // index.
  const int restSlots[6] = {slot::kSeasonCoaches, slot::kSkaterSeasonLines, slot::kGoalieSeasonLines,
                            slot::kSpecialTeams,  slot::kSeasonInjuries,    slot::kSchedule};
  for (int i = 0; i < 6; ++i) league_.SetSlot(restSlots[i], std::move(rest[i]));
  // Takes only the league, so the header, rosters and players have to be in place before it. It is
  // called for each loaded save, whatever its game type.
  RestoreSameTeam(league_);
  auto* standings =
      static_cast<TeamSeasonStatsTable*>(league_.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, teamCount));
  // Standings are not among the saved sections. They are worked out again from the schedule and
  // header, which must therefore be in their slots already.
  BuildStandings(league_, *standings, *league_.Get<ScheduleTable>(slot::kSchedule),
                 *league_.Get<SeasonHeaderTable>(slot::kSeasonHeader));
  league_.mode = LeagueMode::kSeason;
  return kDbOk;
}

// Undoes a competition by reading the database again, so changes made to those tables during the
// season are lost unless saved before.
int LeagueManager::EndSeason() {
  if (league_.mode != LeagueMode::kSeason) return kDbWrongMode;
  // The user team mask survives, so the choice of user teams carries over to the next competition.
  if (SeasonHeader* h = league_.GetSeasonHeader()) ResetHeader(*h, true);
  int status = kDbOk;
  // These are read afresh because a competition prunes players and disables teams in the database
  // tables themselves. As in NewLeague, only the last file's status is returned.
  for (int n : {slot::kSkaters, slot::kGoalies, slot::kTeams, slot::kCoaches, slot::kTeamHistory,
                slot::kSkaterRosterSlots, slot::kGoalieRosterSlots, slot::kSkaterLineSlots, slot::kGoalieLineSlots})
    status = ReadDatabaseFile(n);
  // The season header is not in this list: it was reset above and must stay, since StartSeason
  // refuses to run without it.
  for (int n : {slot::kSchedule, slot::kSeasonInjuries, slot::kStandings, slot::kSpecialTeams,
                slot::kGoalieSeasonLines, slot::kSkaterSeasonLines, slot::kSeasonCoaches,
                slot::kSeasonGoalieLineSlots, slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieRosterSlots,
                slot::kSeasonSkaterRosterSlots})
    league_.DestroySlot(n);
  // Set even if a file failed to load, so the league does not stay in season mode without its
  // season tables.
  league_.mode = LeagueMode::kDatabaseLoaded;
  return status;
}

}  // namespace league
