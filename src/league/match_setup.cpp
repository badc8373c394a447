// The match cycle: the game tables filled for a match, the database tables freed for
// a played match and read again afterwards, and the match merged into the season.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "league/game_setup_tables.h"
#include "league/league_manager.h"
#include "league/season_tables.h"
#include "league/standings.h"

namespace league {

namespace {

// FillHeader stores minutes / 5 - 1, so these four values are the ones that give the codes 0 to 3.
bool ValidPeriodMinutes(int m) { return m == 5 || m == 10 || m == 15 || m == 20; }

// Dereferences without a test, so the slot must already hold a table; the set-up methods make sure
// of that with HasSlots before they call anything that uses this.
template <class T>
T& Table(League& l, int n) {
  return *l.Get<T>(n);
}

// Replaces slot n by a table of the given capacity holding the same records.
void Refit(League& l, int n, int capacity) {
  // The new table is built and filled while the old one is still in its slot, because the old one
  // is the source of the copy. Pointers to the old table or its records are invalid afterwards.
  RecordTable* old = l.Slot(n);
  if (!old) return;
  std::unique_ptr<RecordTable> t = NewTableForId(old->GetTableId());
  // The capacity is never allowed below the record count, so a request that is too small cannot
  // cut records off: asking for 10 with 14 records held gives 14.
  t->Create(std::max(capacity, old->GetCount()));
  if (old->GetCount() > 0)
    std::memcpy(t->GetRecords(), old->GetRecords(),
                static_cast<std::size_t>(old->GetCount()) * static_cast<std::size_t>(old->GetRecordSize()));
  // The copy fills only the record bytes; the new table would still report itself empty without
  // this.
  t->SetCount(old->GetCount());
  l.DestroySlot(n);
  l.SetSlot(n, std::move(t));
}

// Appends every record of slot `from` to slot `to` while there is room.
void AppendAll(League& l, int to, int from) {
  // Copies raw bytes by the source's record size, so both slots must hold the same kind of record.
  // A missing table on either side makes this a no-op, and a full target ends the copy with the
  // remaining records left out.
  RecordTable* a = l.Slot(to);
  const RecordTable* b = l.Slot(from);
  if (!a || !b) return;
  for (int i = 0; i < b->GetCount(); ++i) {
    std::uint8_t* r = a->AppendBytes();
    if (!r) return;
    std::memcpy(r, b->GetRecordBytes(i), static_cast<std::size_t>(b->GetRecordSize()));
  }
}

bool HasSlots(const League& l, std::initializer_list<int> slots) {
  for (int n : slots)
    if (!l.Slot(n)) return false;
  return true;
}

// Returns a copy of the header's 32 team ids, or all zeros when there is no season header.
std::array<std::int32_t, 32> HeaderTeams(const League& l) {
  std::array<std::int32_t, 32> ids{};
  if (const SeasonHeader* h = l.GetSeasonHeader())
    for (int i = 0; i < 32; ++i) ids[static_cast<std::size_t>(i)] = h->TeamAt(i);
  return ids;
}

// Tables that must exist before a set-up starts. They are filled in place by FillGameTables and
// FillHeader, which do not create them.
constexpr std::initializer_list<int> kGameSlots = {slot::kGameSkaters,      slot::kGameGoalies,     slot::kGameTeams,
                                                   slot::kSkaterGameLines,  slot::kGoalieGameLines, slot::kTeamGameStats,
                                                   slot::kUserGameLines,    slot::kGameHeader,      slot::kGoalLog,
                                                   slot::kGameInjuries,     slot::kGameSkaterHistory,
                                                   slot::kGameGoalieHistory, slot::kGameTeamHistory, slot::kGameLocation,
                                                   slot::kGameHeadToHead,   slot::kGameRivalry};
// The master tables read from the database. Both set-ups need all of them, and a match set up
// while not busy then frees or shrinks them, so the reload methods have to bring back every slot
// named here.
constexpr std::initializer_list<int> kDatabaseSlots = {
    slot::kSkaters,   slot::kGoalies,       slot::kTeams,         slot::kCoaches,   slot::kSkaterHistory,
    slot::kGoalieHistory, slot::kTeamHistory, slot::kSkaterRosterSlots, slot::kGoalieRosterSlots,
    slot::kSkaterLineSlots, slot::kGoalieLineSlots, slot::kLocations, slot::kLeagues, slot::kConferences,
    slot::kDivisions, slot::kHeadToHead,    slot::kRivalries};

}  // namespace

// Copies what the match needs of the two teams out of the master tables. The line and roster slots
// come from the season slots in both kinds of match, so an exhibition has to create and fill those
// first. It must run before the masters are freed.
void LeagueManager::FillGameTables(int t1, int t2, bool exhibition) {
  League& l = league_;
  BuildGameSkaters(Table<SkaterTable>(l, slot::kSkaters), Table<GameSkaterTable>(l, slot::kGameSkaters),
                   Table<LineSlotTable>(l, slot::kSeasonSkaterLineSlots),
                   Table<RosterSlotTable>(l, slot::kSeasonSkaterRosterSlots), t1, t2);
  BuildGameGoalies(Table<GoalieTable>(l, slot::kGoalies), Table<GameGoalieTable>(l, slot::kGameGoalies),
                   Table<LineSlotTable>(l, slot::kSeasonGoalieLineSlots),
                   Table<RosterSlotTable>(l, slot::kSeasonGoalieRosterSlots), t1, t2);
  BuildGameTeams(Table<TeamTable>(l, slot::kTeams), Table<GameTeamTable>(l, slot::kGameTeams), t1, t2);
  // The game lines and, further down, the career ranks take the game skaters and goalies as input,
  // so those tables have to be built first.
  InitSkaterGameLines(Table<SkaterGameLineTable>(l, slot::kSkaterGameLines), Table<GameSkaterTable>(l, slot::kGameSkaters));
  InitGoalieGameLines(Table<GoalieGameLineTable>(l, slot::kGoalieGameLines), Table<GameGoalieTable>(l, slot::kGameGoalies));
  InitTeamGameStats(Table<TeamGameStatsTable>(l, slot::kTeamGameStats), t1, t2);
  // A season game set up while busy needs only the tables above; an exhibition goes on to fill the
  // rest even when busy.
  if (!exhibition && busy) return;
  ClearUserGameLines(Table<UserGameLineTable>(l, slot::kUserGameLines));
  BuildSkaterCareerRanks(Table<SkaterHistoryTable>(l, slot::kSkaterHistory),
                         Table<GameSkaterHistoryTable>(l, slot::kGameSkaterHistory),
                         Table<GameSkaterTable>(l, slot::kGameSkaters));
  BuildGoalieCareerRanks(Table<GoalieHistoryTable>(l, slot::kGoalieHistory),
                         Table<GameGoalieHistoryTable>(l, slot::kGameGoalieHistory),
                         Table<GameGoalieTable>(l, slot::kGameGoalies));
  CopyTeamHistoryLines(Table<TeamHistoryTable>(l, slot::kTeamHistory), Table<TeamHistoryTable>(l, slot::kGameTeamHistory),
                       t1, t2);
  // Only t2, the home team, is passed, as the match is played at its location.
  CopyGameLocation(Table<TeamTable>(l, slot::kTeams), Table<LocationTable>(l, slot::kLocations),
                   Table<LocationTable>(l, slot::kGameLocation), t2);
  CopyHeadToHead(Table<HeadToHeadTable>(l, slot::kHeadToHead), Table<HeadToHeadTable>(l, slot::kGameHeadToHead), t1, t2);
  CopyRivalry(Table<RivalryTable>(l, slot::kRivalries), Table<RivalryTable>(l, slot::kGameRivalry), t1, t2);
  // The created players (and a team's duplicates) outlive the freed masters here.
  CopyCreatedSkaters(Table<SkaterTable>(l, slot::kSkaters),
                     *static_cast<SkaterTable*>(l.CreateSlot(slot::kCreatedSkaters, SkaterRecord::kTableId,
                                                             capacity::kCreatedSkaters + capacity::kSameTeamDuplicateSkaters)));
  // Both created-player tables have room for the same-team duplicates on top of the created
  // players, since a team playing itself adds those to the masters.
  CopyCreatedGoalies(Table<GoalieTable>(l, slot::kGoalies),
                     *static_cast<GoalieTable*>(l.CreateSlot(slot::kCreatedGoalies, GoalieRecord::kTableId,
                                                             capacity::kCreatedGoalies + capacity::kSameTeamDuplicateGoalies)));
}

// Fills record 0 of the game header. Both set-ups call it after FillGameTables and after changing
// the mode, because the goalie and featured player lookups depend on the game tables and on the
// mode.
void LeagueManager::FillHeader(int t1, int t2, int periodMinutes, bool lineChanges, bool exhibition) {
  GameHeader& h = *league_.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  // The home side is known in the match by this id, which is used for everything looked up per
  // side; only the league lookup goes back to t2.
  const int second = SecondTeamId(t1, t2);
  // Clearing first means that each field skipped by the early returns below reads as 0 rather than
  // keeping the last match's value.
  std::memset(h.bytes, 0, sizeof h.bytes);
  h.Set(GameHeader::awayTeam, t1);
  h.Set(GameHeader::homeTeam, second);
  const GameGoalie* away = league_.GetLineGoalie(t1, lineChanges);
  const GameGoalie* home = league_.GetLineGoalie(second, lineChanges);
  // A side with no line goalie gets id 0, and the same holds for the featured players and leagues
  // below.
  h.Set(GameHeader::awayGoalie, away ? away->Get(GameGoalie::playerId) : 0);
  h.Set(GameHeader::homeGoalie, home ? home->Get(GameGoalie::playerId) : 0);
  // Maps 5, 10, 15 and 20 minutes to 0, 1, 2 and 3; this relies on the length having passed
  // ValidPeriodMinutes.
  h.Set(GameHeader::periodLengthCode, periodMinutes / 5 - 1);
  h.Set(GameHeader::matchKind, exhibition ? 1 : 0);
  h.Set(GameHeader::period, 1);
  // A busy season game ends here, with featured players, leagues, series codes and earlier
  // meetings left at 0. It also draws nothing from seeds_ for the featured players.
  if (!exhibition && busy) return;
  const GameStar awayStar = league_.PickMarkedPlayer(t1, false, lineChanges, *seeds_);
  const GameStar homeStar = league_.PickMarkedPlayer(second, false, lineChanges, *seeds_);
  h.Set(GameHeader::awayFeatured, awayStar.skater ? awayStar.skater->Get(GameSkater::playerId) : 0);
  h.Set(GameHeader::homeFeatured, homeStar.skater ? homeStar.skater->Get(GameSkater::playerId) : 0);
  // Structure lookups use the team's own id.
  const LeagueDef* awayLeague = league_.GetTeamLeague(t1);
  const LeagueDef* homeLeague = league_.GetTeamLeague(t2);
  h.Set(GameHeader::awayLeague, awayLeague ? awayLeague->Get(LeagueDef::id) : 0);
  h.Set(GameHeader::homeLeague, homeLeague ? homeLeague->Get(LeagueDef::id) : 0);
  h.Set(GameHeader::awaySeries, league_.PlayoffClinchCode(t1));
  h.Set(GameHeader::homeSeries, league_.PlayoffClinchCode(second));
  // Earlier meetings are counted from the season's schedule, so an exhibition leaves them at 0.
  if (exhibition) return;
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  int winsA = 0, winsB = 0, ties = 0;
  if (schedule) schedule->CountMeetings(t1, second, winsA, winsB, ties);
  // Only the low four bits of each count are kept, so 15 is the largest value that survives and 16
  // would be stored as 0.
  h.Set(GameHeader::awayWins, winsA & 15);
  h.Set(GameHeader::homeWins, winsB & 15);
  h.Set(GameHeader::ties, ties & 15);
}

// Sets up a match straight from the loaded database. Every check comes before the first change, so
// a refusal leaves the tables and the mode as they were. On success the mode is kExhibitionSetUp,
// and ReloadAfterExhibition and FinishExhibition lead back.
bool LeagueManager::SetupExhibitionGame(int t1, int t2, int m, bool f) {
  League& l = league_;
  if (l.mode != LeagueMode::kDatabaseLoaded || !ValidPeriodMinutes(m) || !HasSlots(l, kGameSlots) ||
      !HasSlots(l, kDatabaseSlots))
    return false;
  auto& teams = Table<TeamTable>(l, slot::kTeams);
  if (!teams.FindByTeam(t1) || !teams.FindByTeam(t2)) return false;
  // 1. The two teams' slots and coaches.
  auto make = [&l](int n, int id, int cap) -> RecordTable& { return *l.CreateSlot(n, id, cap); };
  // The season slots are created here with room for just these two teams, which lets
  // FillGameTables read the same slots as it does for a season game. FinishExhibition destroys
  // them when not busy.
  CopyTeamRosterSlots(Table<RosterSlotTable>(l, slot::kSkaterRosterSlots),
                      static_cast<RosterSlotTable&>(make(slot::kSeasonSkaterRosterSlots, RosterSlot::kTableId,
                                                         capacity::kExhibitionSkaterRosterSlots)),
                      t1, t2);
  CopyTeamRosterSlots(Table<RosterSlotTable>(l, slot::kGoalieRosterSlots),
                      static_cast<RosterSlotTable&>(make(slot::kSeasonGoalieRosterSlots, RosterSlot::kTableId,
                                                         capacity::kExhibitionGoalieRosterSlots)),
                      t1, t2);
  CopyTeamLineSlots(Table<LineSlotTable>(l, slot::kSkaterLineSlots),
                    static_cast<LineSlotTable&>(make(slot::kSeasonSkaterLineSlots, LineSlot::kTableId,
                                                     capacity::kExhibitionSkaterLineSlots)),
                    t1, t2);
  CopyTeamLineSlots(Table<LineSlotTable>(l, slot::kGoalieLineSlots),
                    static_cast<LineSlotTable&>(make(slot::kSeasonGoalieLineSlots, LineSlot::kTableId,
                                                     capacity::kExhibitionGoalieLineSlots)),
                    t1, t2);
  CopyTeamCoaches(Table<CoachTable>(l, slot::kCoaches),
                  static_cast<CoachTable&>(make(slot::kSeasonCoaches, CoachRecord::kTableId, capacity::kExhibitionCoaches)),
                  t1, t2);
  // 2-3. The game tables and the created players.
  FillGameTables(t1, t2, true);
  // 4-5. The header in the match mode, so the match's own copies answer.
  l.mode = LeagueMode::kExhibitionSetUp;
  // Has to come before the tables are freed below, as it still looks up each team's league.
  FillHeader(t1, t2, m, f, true);
  // Only the counts are reset; the tables stay in their slots for the new match to fill.
  l.Slot(slot::kGoalLog)->SetCount(0);
  l.Slot(slot::kGameInjuries)->SetCount(0);
  // 6. A played match frees the database; the edited slots and coaches stay, shrunk.
  if (!busy) {
    // From here on the match lives on its own copies. Nothing may be freed before FillGameTables
    // and FillHeader are done with it.
    for (int n : {slot::kRivalries, slot::kHeadToHead, slot::kDivisions, slot::kConferences, slot::kLeagues,
                  slot::kLocations})
      l.DestroySlot(n);
    // Refitting to the table's own count drops the spare capacity and keeps each record.
    // ReloadAfterExhibition grows these tables again instead of reading them from file.
    for (int n : {slot::kSkaterRosterSlots, slot::kGoalieRosterSlots, slot::kSkaterLineSlots, slot::kGoalieLineSlots})
      Refit(l, n, l.Slot(n)->GetCount());
    for (int n : {slot::kTeamHistory, slot::kGoalieHistory, slot::kSkaterHistory}) l.DestroySlot(n);
    Refit(l, slot::kCoaches, l.Slot(slot::kCoaches)->GetCount());
    // The created players in these tables were already copied to their own slots by
    // FillGameTables, so they can be appended again after the reload.
    for (int n : {slot::kTeams, slot::kGoalies, slot::kSkaters}) l.DestroySlot(n);
    db_.CloseIfOpen();
  }
  return true;
}

// Sets up a match of the running season. Unlike an exhibition it needs the season slots and the
// schedule to exist already and creates none of them; as there, all checks come before the first
// change.
bool LeagueManager::SetupSeasonGame(int t1, int t2, int m, bool f) {
  League& l = league_;
  if (l.mode != LeagueMode::kSeason || !ValidPeriodMinutes(m) || !HasSlots(l, kGameSlots) ||
      !HasSlots(l, kDatabaseSlots) ||
      !HasSlots(l, {slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots, slot::kSeasonSkaterRosterSlots,
                    slot::kSeasonGoalieRosterSlots, slot::kSchedule}))
    return false;
  auto& teams = Table<TeamTable>(l, slot::kTeams);
  if (!teams.FindByTeam(t1) || !teams.FindByTeam(t2)) return false;
  FillGameTables(t1, t2, false);
  // The mode changes between the two fills: the game tables are built in season mode, the header
  // in match mode.
  l.mode = LeagueMode::kSeasonMatchSetUp;
  FillHeader(t1, t2, m, f, false);
  SeasonHeader* season = l.GetSeasonHeader();
  auto& schedule = Table<ScheduleTable>(l, slot::kSchedule);
  const int g = season ? season->Get(SeasonHeader::gameType) : 0;
  // The match's place in the schedule is noted in the season header as an index, not a pointer.
  // Game types 1 and 2 search with the flag set, others without it. With no unplayed meeting or no
  // header, currentGame keeps its value.
  if (ScheduleRecord* r = schedule.FindUnplayedGame(t1, t2, g == 1 || g == 2); r && season)
    season->Set(SeasonHeader::currentGame, schedule.IndexOf(r));
  l.Slot(slot::kGoalLog)->SetCount(0);
  l.Slot(slot::kGameInjuries)->SetCount(0);
  if (!busy) {
    // More goes than after an exhibition: the database's roster slots, line slots and coaches are
    // freed outright, because the season keeps its own copies in the kSeason slots.
    for (int n : {slot::kRivalries, slot::kHeadToHead, slot::kDivisions, slot::kConferences, slot::kLeagues,
                  slot::kLocations, slot::kGoalieRosterSlots, slot::kSkaterRosterSlots, slot::kGoalieLineSlots,
                  slot::kSkaterLineSlots, slot::kTeamHistory, slot::kGoalieHistory, slot::kSkaterHistory,
                  slot::kCoaches, slot::kTeams, slot::kGoalies, slot::kSkaters})
      l.DestroySlot(n);
    db_.CloseIfOpen();
  }
  return true;
}

// Undoes the freeing done by SetupExhibitionGame and moves on to kAfterExhibition.
bool LeagueManager::ReloadAfterExhibition() {
  League& l = league_;
  // The mode test also stops a second call from reading the files and appending the created
  // players twice.
  if (l.mode != LeagueMode::kExhibitionSetUp) return false;
  // A busy set-up freed nothing, so only the mode has to change.
  if (!busy) {
    ReadDatabaseFile(slot::kSkaters);
    // The file read refills the table first and the created players go behind its records; the
    // other order would put them into a table about to be replaced.
    AppendAll(l, slot::kSkaters, slot::kCreatedSkaters);
    ReadDatabaseFile(slot::kGoalies);
    AppendAll(l, slot::kGoalies, slot::kCreatedGoalies);
    ReadDatabaseFile(slot::kTeams);
    // The coaches, roster slots and line slots stayed loaded through the match, edits included.
    // They are only grown back to full capacity, since reading them from file would lose those
    // edits.
    Refit(l, slot::kCoaches, capacity::kCoaches);
    for (int n : {slot::kSkaterHistory, slot::kGoalieHistory, slot::kTeamHistory}) ReadDatabaseFile(n);
    Refit(l, slot::kSkaterRosterSlots, capacity::kSkaterRosterSlots);
    Refit(l, slot::kGoalieRosterSlots, capacity::kGoalieRosterSlots);
    Refit(l, slot::kSkaterLineSlots, capacity::kSkaterLineSlots);
    Refit(l, slot::kGoalieLineSlots, capacity::kGoalieLineSlots);
    for (int n : {slot::kLocations, slot::kLeagues, slot::kConferences, slot::kDivisions, slot::kHeadToHead,
                  slot::kRivalries})
      ReadDatabaseFile(n);
    // These copies have been appended to the masters by now and are no longer needed.
    l.DestroySlot(slot::kCreatedGoalies);
    l.DestroySlot(slot::kCreatedSkaters);
  }
  l.mode = LeagueMode::kAfterExhibition;
  return true;
}

// Undoes the freeing done by SetupSeasonGame. The files hold the whole database, so after each
// read the players and teams are fitted to the season again. It leaves the mode at
// kAfterSeasonMatch, which also makes a second call return false.
bool LeagueManager::ReloadAfterSeasonGame() {
  League& l = league_;
  if (l.mode != LeagueMode::kSeasonMatchSetUp) return false;
  if (!busy) {
    const SeasonHeader* h = l.GetSeasonHeader();
    // Without a season header the game type falls back to 4, together with the all-zero team list.
    const int g = h ? h->Get(SeasonHeader::gameType) : 4;
    const std::array<std::int32_t, 32> ids = HeaderTeams(l);
    ReadDatabaseFile(slot::kSkaters);
    AppendAll(l, slot::kSkaters, slot::kCreatedSkaters);
    // Runs after the append so that created players go through the same pruning against the
    // season's roster slots as those from the file.
    PruneSkatersForSeason(Table<SkaterTable>(l, slot::kSkaters), Table<RosterSlotTable>(l, slot::kSeasonSkaterRosterSlots),
                          g, ids);
    ReadDatabaseFile(slot::kGoalies);
    AppendAll(l, slot::kGoalies, slot::kCreatedGoalies);
    PruneGoaliesForSeason(Table<GoalieTable>(l, slot::kGoalies), Table<RosterSlotTable>(l, slot::kSeasonGoalieRosterSlots),
                          g, ids);
    ReadDatabaseFile(slot::kTeams);
    DisableOtherTeams(Table<TeamTable>(l, slot::kTeams), g, ids);
    // A team playing itself keeps its second identity across the reload.
    RestoreSameTeam(l);
    // The coaches and the four slot tables are created at full capacity, not read: the season
    // works from its own copies.
    l.CreateSlot(slot::kCoaches, CoachRecord::kTableId, capacity::kCoaches);
    for (int n : {slot::kSkaterHistory, slot::kGoalieHistory, slot::kTeamHistory}) ReadDatabaseFile(n);
    l.CreateSlot(slot::kSkaterRosterSlots, RosterSlot::kTableId, capacity::kSkaterRosterSlots);
    l.CreateSlot(slot::kGoalieRosterSlots, RosterSlot::kTableId, capacity::kGoalieRosterSlots);
    l.CreateSlot(slot::kSkaterLineSlots, LineSlot::kTableId, capacity::kSkaterLineSlots);
    l.CreateSlot(slot::kGoalieLineSlots, LineSlot::kTableId, capacity::kGoalieLineSlots);
    for (int n : {slot::kLocations, slot::kLeagues, slot::kConferences, slot::kDivisions, slot::kHeadToHead,
                  slot::kRivalries})
      ReadDatabaseFile(n);
    l.DestroySlot(slot::kCreatedGoalies);
    l.DestroySlot(slot::kCreatedSkaters);
  }
  l.mode = LeagueMode::kAfterSeasonMatch;
  return true;
}

// Ends an exhibition from either mode. Coming straight from kExhibitionSetUp it does not reload
// anything, so the dispatch table has to choose the reloading operation when the database was
// freed.
bool LeagueManager::FinishExhibition() {
  League& l = league_;
  if (l.mode != LeagueMode::kAfterExhibition && l.mode != LeagueMode::kExhibitionSetUp) return false;
  // Drops the two-team copies made by SetupExhibitionGame; when busy they stay in their slots.
  if (!busy)
    for (int n : {slot::kSeasonCoaches, slot::kSeasonGoalieLineSlots, slot::kSeasonSkaterLineSlots,
                  slot::kSeasonGoalieRosterSlots, slot::kSeasonSkaterRosterSlots})
      l.DestroySlot(n);
  l.mode = LeagueMode::kDatabaseLoaded;
  return true;
}

// Merges the played match into the season. The reload comes first because it restores the masters,
// and its mode test means that one set-up can be merged only once: a second call finds
// kAfterSeasonMatch and returns false.
bool LeagueManager::AccumulateSeasonGame(const core::GameSetup& setup) {
  if (!ReloadAfterSeasonGame()) return false;
  AccumulateSkaterLines();
  AccumulateGoalieLines();
  AccumulateTeamSpecialTeams();
  UpdateSeasonInjuries();
  RecordScheduleResult();
  // A busy game adds to the lines, team records, injuries and schedule, but leaves user statistics
  // and standings alone.
  if (busy) return true;
  AccumulateUserStats(setup);
  auto* standings = league_.Get<TeamSeasonStatsTable>(slot::kStandings);
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  auto* headers = league_.Get<SeasonHeaderTable>(slot::kSeasonHeader);
  // The standings are built after RecordScheduleResult, so that the schedule they are computed
  // from includes this match. If one of the three tables is missing they are left as they are and
  // the call still succeeds.
  if (standings && schedule && headers) BuildStandings(league_, *standings, *schedule, *headers);
  return true;
}

}  // namespace league
