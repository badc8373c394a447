#pragma once
// The league: its mode byte and the 48 table slots through which every part of the
// program reaches league data, by slot number.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "league/record_table.h"
#include "league/rosters.h"

namespace league {

enum class LeagueMode : std::uint8_t {
  kEmpty = 0,
  kDatabaseLoaded = 1,
  kSeason = 2,
  kExhibitionSetUp = 3,
  kSeasonMatchSetUp = 4,
  kAfterExhibition = 5,
  kAfterSeasonMatch = 6,
};

// Slot numbers (1-based) and the fixed capacities of the slots.
namespace slot {
inline constexpr int kSkaterSeasonLines = 1;
inline constexpr int kSkaters = 2;
inline constexpr int kCreatedSkaters = 3;
inline constexpr int kGameSkaters = 4;
inline constexpr int kGameSkaterHistory = 5;
inline constexpr int kGoalieSeasonLines = 6;
inline constexpr int kGoalies = 7;
inline constexpr int kCreatedGoalies = 8;
inline constexpr int kGameGoalies = 9;
inline constexpr int kGameGoalieHistory = 10;
inline constexpr int kSpecialTeams = 11;
inline constexpr int kStandings = 12;
inline constexpr int kTeams = 13;
inline constexpr int kGameTeams = 14;
inline constexpr int kTeamHistory = 15;
inline constexpr int kGameTeamHistory = 16;
inline constexpr int kCoaches = 17;
inline constexpr int kSeasonCoaches = 18;
inline constexpr int kSeasonInjuries = 19;
inline constexpr int kSkaterLineSlots = 20;
inline constexpr int kSeasonSkaterLineSlots = 21;
inline constexpr int kGoalieLineSlots = 22;
inline constexpr int kSeasonGoalieLineSlots = 23;
inline constexpr int kSkaterRosterSlots = 24;
inline constexpr int kSeasonSkaterRosterSlots = 25;
inline constexpr int kGoalieRosterSlots = 26;
inline constexpr int kSeasonGoalieRosterSlots = 27;
inline constexpr int kSchedule = 28;
inline constexpr int kLocations = 29;
inline constexpr int kGameLocation = 30;
inline constexpr int kSeasonHeader = 31;
inline constexpr int kLeagues = 32;
inline constexpr int kConferences = 33;
inline constexpr int kDivisions = 34;
inline constexpr int kUserProfiles = 35;
inline constexpr int kSkaterHistory = 36;
inline constexpr int kGoalieHistory = 37;
inline constexpr int kHeadToHead = 38;
inline constexpr int kGameHeadToHead = 39;
inline constexpr int kRivalries = 40;
inline constexpr int kGameRivalry = 41;
inline constexpr int kGameHeader = 42;
inline constexpr int kGoalLog = 43;
inline constexpr int kGameInjuries = 44;
inline constexpr int kSkaterGameLines = 45;
inline constexpr int kGoalieGameLines = 46;
inline constexpr int kTeamGameStats = 47;
inline constexpr int kUserGameLines = 48;
inline constexpr int kCount = 48;
}  // namespace slot

namespace capacity {
inline constexpr int kSeasonExtraSkaters = 150;  // slot 1: season skaters + this
inline constexpr int kSkaters = 1850;
inline constexpr int kCreatedSkaters = 150;
// Room beside the created players for the duplicates of a team playing itself, which
// are carried the same way (slots 3 and 8, season saves).
inline constexpr int kSameTeamDuplicateSkaters = 100;
inline constexpr int kSameTeamDuplicateGoalies = 50;
inline constexpr int kGameSkaters = 54;
inline constexpr int kSeasonExtraGoalies = 50;  // slot 6: season goalies + this
inline constexpr int kGoalies = 350;
inline constexpr int kCreatedGoalies = 50;
inline constexpr int kGameGoalies = 6;
inline constexpr int kTeams = 46;
// The team table in memory has room for one more: the second identity (team 60) of a
// team playing itself, when every team of the database is listed.
inline constexpr int kTeamsInMemory = kTeams + 1;
inline constexpr int kGameTeams = 2;
inline constexpr int kTeamHistory = 27;
inline constexpr int kGameTeamHistory = 2;
inline constexpr int kCoaches = 46;
inline constexpr int kExhibitionCoaches = 2;
inline constexpr int kSeasonInjuries = 30;
inline constexpr int kSkaterLineSlots = 4000;
inline constexpr int kSeasonSkaterLineSlots = 2500;
inline constexpr int kExhibitionSkaterLineSlots = 200;
inline constexpr int kGoalieLineSlots = 500;
inline constexpr int kSeasonGoalieLineSlots = 300;
inline constexpr int kExhibitionGoalieLineSlots = 50;
inline constexpr int kSkaterRosterSlots = 2700;
inline constexpr int kSeasonSkaterRosterSlots = 2000;
inline constexpr int kExhibitionSkaterRosterSlots = 300;
inline constexpr int kGoalieRosterSlots = 400;
inline constexpr int kSeasonGoalieRosterSlots = 300;
inline constexpr int kExhibitionGoalieRosterSlots = 50;
inline constexpr int kLocations = 28;
inline constexpr int kGameLocation = 1;
inline constexpr int kSeasonHeader = 1;
inline constexpr int kLeagues = 4;
inline constexpr int kConferences = 6;
inline constexpr int kDivisions = 10;
inline constexpr int kUserProfiles = 32;
inline constexpr int kSkaterHistory = 1500;
inline constexpr int kGoalieHistory = 250;
inline constexpr int kHeadToHead = 379;
inline constexpr int kGameHeadToHead = 1;
inline constexpr int kRivalries = 28;
inline constexpr int kGameRivalry = 1;
inline constexpr int kGameHeader = 1;
inline constexpr int kGoalLog = 200;
inline constexpr int kGameInjuries = 20;
inline constexpr int kSkaterGameLines = 54;
inline constexpr int kGoalieGameLines = 6;
inline constexpr int kTeamGameStats = 2;
inline constexpr int kUserGameLines = 12;
}  // namespace capacity

// One database file: its name under "database\", the slot it fills, the table id
// and the slot's capacity. Listed in the order the league reads them.
struct DatabaseFile {
  const char* name;
  int slot;
  int tableId;
  int capacity;
};
inline constexpr std::array<DatabaseFile, 17> kDatabaseFiles = {{
    {"skaters.dat", slot::kSkaters, 1, capacity::kSkaters},
    {"goalies.dat", slot::kGoalies, 5, capacity::kGoalies},
    {"teams.dat", slot::kTeams, 10, capacity::kTeams},
    {"coach.dat", slot::kCoaches, 13, capacity::kCoaches},
    {"shls.dat", slot::kSkaterHistory, 40, capacity::kSkaterHistory},
    {"ghls.dat", slot::kGoalieHistory, 41, capacity::kGoalieHistory},
    {"tls.dat", slot::kTeamHistory, 12, capacity::kTeamHistory},
    {"rs.dat", slot::kSkaterRosterSlots, 20, capacity::kSkaterRosterSlots},
    {"rg.dat", slot::kGoalieRosterSlots, 20, capacity::kGoalieRosterSlots},
    {"ls.dat", slot::kSkaterLineSlots, 19, capacity::kSkaterLineSlots},
    {"lg.dat", slot::kGoalieLineSlots, 19, capacity::kGoalieLineSlots},
    {"location.dat", slot::kLocations, 22, capacity::kLocations},
    {"league.dat", slot::kLeagues, 24, capacity::kLeagues},
    {"conf.dat", slot::kConferences, 25, capacity::kConferences},
    {"div.dat", slot::kDivisions, 26, capacity::kDivisions},
    {"hth.dat", slot::kHeadToHead, 42, capacity::kHeadToHead},
    {"riv.dat", slot::kRivalries, 43, capacity::kRivalries},
}};

// One series of a playoff, tournament or head-to-head schedule, as the bracket screens
// and the schedule generator read it: word 0 round, 1 day parity of its first game,
// 2-5 team A (the first game's away team), its wins, conference and overall seed, 6-9
// the same for team B, 10 the user's due series, 11 + 3k to 13 + 3k game k (k < 7):
// team A's goals, team B's goals, the overtime bit.
using SeriesEntry = std::array<std::int32_t, 32>;
inline constexpr int kMaxSeries = 15;

// "sched.dat": the default 82-game season. The season start reads it, so it is not
// one of the files every league load reads.
inline constexpr DatabaseFile kScheduleFile = {"sched.dat", slot::kSchedule, 21, 1148};

// A player of the match: his game roster entry, a skater's or a goalie's; neither when
// there is none.
struct GameStar {
  GameSkater* skater = nullptr;
  GameGoalie* goalie = nullptr;
  explicit operator bool() const { return skater || goalie; }
};

class League {
 public:
  League() = default;
  ~League() { FreeTables(); }
  League(const League&) = delete;
  League& operator=(const League&) = delete;

  LeagueMode mode = LeagueMode::kEmpty;

  // The table in slot n (1 to 48), or null when absent or n is out of range.
  RecordTable* Slot(int n) const { return n >= 1 && n <= slot::kCount ? slots_[n - 1].get() : nullptr; }
  // The table in slot n as its class; null when absent or of another class.
  template <class T>
  T* Get(int n) const {
    return dynamic_cast<T*>(Slot(n));
  }
  // Puts a table into slot n, destroying the one it held.
  void SetSlot(int n, std::unique_ptr<RecordTable> table);
  // Creates a table of the given id with n records in slot n (replacing any).
  RecordTable* CreateSlot(int n, int tableId, int capacity);
  // Destroys the table of slot n; the slot is empty afterwards.
  void DestroySlot(int n);
  // Called with (true, n) by CreateSlot and (false, n) by DestroySlot, so tests can
  // follow the order in which the league builds and tears down its tables.
  using SlotHook = void (*)(void* context, bool created, int n);
  void SetSlotHook(SlotHook hook, void* context) {
    slotHook_ = hook;
    slotHookContext_ = context;
  }
  // Destroys and deletes every table, slot 1 to 48 in ascending order.
  void FreeTables();

  // Structure: the record along the team -> division -> conference -> league tree, or
  // null when an id has no record.
  DivisionDef* GetTeamDivision(int team) const;
  ConferenceDef* GetDivisionConference(int division) const;
  ConferenceDef* GetTeamConference(int team) const;
  LeagueDef* GetConferenceLeague(int conference) const;
  LeagueDef* GetTeamLeague(int team) const;
  // The teams of every division of the conference, division by division in table
  // order; writes at most out.size() and returns the full count.
  int ListConferenceTeams(std::span<TeamRecord*> out, int conference) const;

  // The season header (slot 31, record 0), or null.
  SeasonHeader* GetSeasonHeader() const;
  // The 32 team-list entries widened, then the user-team mask as word 32.
  void GetUserTeams(std::span<std::int32_t, 33> out) const;
  // A game neither played nor (in a playoff or tournament) not needed has a user
  // team on either side.
  bool UserHasOpenGame() const;

  // Two teams paired by a rivalry of slot 40; with -1 for either id, whether the
  // match's rivalry slot 41 holds exactly one record.
  bool IsRivalry(int a, int b) const;
  // A rivalry of two league-0 teams: the records are tried once in an order shuffled
  // from the seed source; null when none qualifies or the table is empty.
  RivalryRecord* PickRandomRivalry(SeedSource& seeds) const;

  // Played games of the team against teams of its own conference; returns every
  // played game of the team. Null outputs are skipped.
  int ConferenceRecord(int team, int* wins, int* losses, int* ties) const;
  // Whichever of two teams ranks higher in the standings (a when level on every rule).
  int BetterInStandings(int a, int b) const;
  // Puts the team ids into standings order.
  void SortByStandings(std::span<std::int32_t> teamIds) const;

  // Team lists in standings order: each writes at most out.size() ids and returns
  // the full count.
  int ListDivisionTeamIds(std::span<std::int32_t> out, int division) const;
  // The division leaders in standings order, then every other team of the conference.
  int ConferenceSeedOrder(std::span<std::int32_t> out, int conference) const;
  int ListLeagueTeamIds(std::span<std::int32_t> out, int leagueId) const;
  // Draws a playoff or tournament field from conferences 0 and 1 (first pair) or 2
  // and 3: 0 done; -1 when a conference has fewer than 8 teams or more than 3
  // divisions, out untouched.
  int PickRandomTeams(bool firstPair, std::span<std::int32_t, 32> out, SeedSource& seeds) const;
  // The series table of the schedule (slot 28): marks the games of decided series
  // not needed and returns the number of entries built (at most out.size()).
  int BuildPlayoffSeries(std::span<SeriesEntry> out) const;
  // The round code when the team can take its series with its next win: 1-4 in a
  // playoff, 5-8 in a tournament, 9 in a head-to-head series; else 0.
  int PlayoffClinchCode(int team) const;

  // Ranks: 1 + the records of other players or teams that compare greater with id; 1
  // for an empty table.
  int SkaterRank(int player, int id) const;
  int GoalieRank(int goalie, int id) const;
  int TeamRank(int team, int id) const;
  // The best min(n, lines, out.size()) season lines, best first (a heap sort: level
  // lines come in no set order). Returns how many were written.
  int TopSkaters(std::span<SkaterSeasonLine*> out, int id, int n);
  int TopGoalies(std::span<GoalieSeasonLine*> out, int id, int n);
  // 35 % of the teams' average games played, rounded down; 0 without teams.
  int MinimumGamesForRates() const;
  // Every special-teams record (slot 11, table order) with its team's standings
  // record, ordered by the team field id; writes at most the shorter span and returns
  // the number of special-teams records.
  int SortSeasonTeams(std::span<TeamSpecialTeams*> special, std::span<TeamSeasonStats*> season, int id) const;

  // The match lines of the team's dressed players ordered by the field id (130-165,
  // 168-177) or by name or position (128, 129; goalies 166, 167); at most out.size()
  // written, the full count returned.
  int SortGameSkaterLines(std::span<SkaterGameLine*> out, int team, int id) const;
  int SortGameGoalieLines(std::span<GoalieGameLine*> out, int team, int id) const;

  // Dates: a schedule day counts from October 1 (day 275 of a leap-year calendar).
  static int SeasonDayToDayOfYear(const ScheduleRecord& r);
  static int CurrentMonth(const ScheduleRecord& r);
  static int CurrentDayOfMonth(const ScheduleRecord& r);

  // User lists: slot 48's lines or slot 35's profiles in stable order of the field id;
  // write at most out.size() and return the full count. DeleteUserProfile removes
  // the first profile of that name and returns 1, or 0 when none has it.
  int SortUserGameLines(std::span<UserGameLine*> out, int id) const;
  int SortUserProfiles(std::span<UserProfile*> out, int id) const;
  int DeleteUserProfile(std::string_view name) const;

  // The match being set up, played or just finished.
  // No season statistics to show: game type 4, or a match team without season games
  // (or without a standings record).
  bool NoSeasonStatsForGame() const;
  // In a match (modes 3-6) the match's location, whatever the team; else the team's.
  LocationRecord* GetTeamLocation(int team) const;
  // The game roster entries of the team's dressed players (line slots below 100),
  // each once, in line-slot order; 0 outside a match.
  int ListGameLineupSkaters(std::span<GameSkater*> out, int team) const;
  int ListGameLineupGoalies(std::span<GameGoalie*> out, int team) const;
  // A team's slots, from the tables the mode picks (TeamSlotTables).
  LineSlot* FindLineSlot(int team, int lineSlot) const;
  RosterSlot* FindSkaterRosterSlot(int team, int player) const;
  RosterSlot* FindGoalieRosterSlot(int team, int goalie) const;
  int ListSkaterRosterSlots(std::span<RosterSlot*> out, int player) const;
  int ListGoalieRosterSlots(std::span<RosterSlot*> out, int goalie) const;
  SeasonInjury* FindSeasonInjury(int player) const;
  GameInjury* FindGameInjury(int player) const;
  // Mode 2 a season injury; 3 and 5 a match injury; 4 and 6 either; else false.
  bool IsPlayerInjured(int player) const;

  // The player of the game with its hat-trick, game-winner and shutout flags (any
  // may be null); none with every flag clear when the match has no skater lines.
  GameStar ChooseGameStar(bool* hatTrick, bool* gameWinner, bool* shutout, bool skatersOnly) const;
  // Per side: the starting goalie when he allowed no goal and played more than half
  // of regulation time, else the side's marked skater.
  void FeaturedPlayers(GameStar& away, GameStar& home) const;
  // The after-match player of each side: the player of the game under his own side, the
  // featured player under the other.
  void SideStars(GameStar& away, GameStar& home) const;
  // The steps of the star choice.
  // The scorer of the game-winning goal: kind 1 in overtime only, kind 0 in period 3.
  GameStar GameWinningScorer(int kind) const;
  GameStar FindSkaterWithGoals(int goals) const;
  GameStar TopGoalScorerWithPoints(int points) const;
  GameStar BestSkater() const;
  GameStar BestShutoutGoalie() const;
  GameStar WinningGoalieStar() const;

  // The dressed players of the match: skaters then goalies (ListGameLineupSkaters,
  // ListGameLineupGoalies); at most out.size() written, the full count returned.
  int ListGameLineupPlayers(std::span<GameStar> out, int team) const;

  // Line-ups and rosters, from the tables the mode picks. Every list writes at most
  // out.size() entries and returns the full count; a short span keeps the first ones
  // of the full order.
  // The team's dressed skaters (goalies), each once, by last name.
  int ListLineupSkaters(std::span<SkaterRecord*> out, int team) const;
  int ListLineupGoalies(std::span<GoalieRecord*> out, int team) const;
  // Skaters then goalies, each group by last name; or in line-slot table order; or the
  // table order re-sorted by a player key.
  int ListLineupPlayers(std::span<PlayerRef> out, int team) const;
  int ListLineupPlayersUnsorted(std::span<PlayerRef> out, int team) const;
  int ListLineupPlayersSortedBy(std::span<PlayerRef> out, int team, int key) const;
  // Distinct players of the team with a skater (goalie) line slot below 100.
  int CountDressedSkaters(int team) const;
  int CountDressedGoalies(int team) const;
  // A player with the season-eligible or created flag (or, in a season, any player
  // when waive is set) who is dressed for no team (in a season) or no league-0 team.
  bool IsFreeAgent(int player, bool isGoalie, bool waive) const;
  int ListFreeAgents(std::span<PlayerRef> out, bool waive) const;
  int ListCreatedPlayers(std::span<PlayerRef> out) const;
  int ListCreatedLineupPlayers(std::span<PlayerRef> out, int team) const;
  int ListAvailableCreatedPlayers(std::span<PlayerRef> out) const;
  // Orders the records by the key (0-34) with the stable insertion of the lists.
  void SortPlayerRecords(std::span<PlayerRef> records, int team, int key) const;
  // Drop the injured players (and empty entries), keeping order; the freed tail is
  // zero-filled. Returns the new count.
  int DropInjuredPlayers(std::span<PlayerRef> records) const;
  int DropInjuredEntries(std::span<GameStar> entries) const;
  // A marked dressed player of the match's roster, drawn at random (skaters: only
  // holders of slots 1-5 unless other); without one, the holder of slot 2 or 6 (8 or
  // 43 with other). None when that slot is empty too.
  GameStar PickMarkedPlayer(int team, bool goalie, bool other, SeedSource& seeds) const;
  // The match roster entry of the goalie in slot 6 (43 with backup); null when none.
  GameGoalie* GetLineGoalie(int team, bool backup) const;
  // 0 the number is free on the team, 1 worn by a player listed but not dressed, 2
  // worn by a dressed player (or a player without line slots).
  int JerseyNumberState(int team, int number) const;
  // Gives the player's roster slot on the team a number, the wanted one when free or
  // worn by a player who is not dressed (who is renumbered); returns it (255: none).
  int AssignJerseyNumber(int team, int player, bool isGoalie, int wanted);

  // Roster changes. Each is whole or absent: a refused change leaves every slot
  // table as it was.
  RosterStatus SetLineSlot(int team, int lineSlot, int player);
  RosterStatus AddPlayerToTeam(int team, int player, bool isGoalie, int* number);
  RosterStatus RemovePlayerFromTeam(int team, int player, bool isGoalie);
  RosterStatus TradePlayers(const TradeList& a, const TradeList& b);
  RosterStatus DeletePlayer(int player, bool isGoalie);
  // A created player from the editor's template, with a zeroed season line in a
  // season; null with nothing changed when a table is full or no id is free.
  SkaterRecord* AddSkater(const SkaterRecord& source);
  GoalieRecord* AddGoalie(const GoalieRecord& source);

  // The season lines of the team's dressed skaters (goalies) ordered by the field id;
  // at most out.size() written, the full count returned.
  int SortTeamSkaterLines(std::span<SkaterSeasonLine*> out, int team, int id) const;
  int SortTeamGoalieLines(std::span<GoalieSeasonLine*> out, int team, int id) const;

  // Goalie decisions of the finished match: 1 when the goalie gets the win, the loss
  // or the tie, else 0.
  int GoalieWinCredit(int goalie) const;
  int GoalieLossCredit(int goalie) const;
  int GoalieTieCredit(int goalie) const;
  // Titles, only in modes 2, 4 and 6.
  bool WonPlayoffs(int team) const;
  bool WonTournament(int team) const;
  bool WonDivision(int team) const;
  bool WonConference(int team) const;
  bool WonHeadToHead(int team) const;
  bool LostHeadToHead(int team) const;

  // The minimum games a record needs to qualify for rate statistics in a top list.
  void SetSortMinGames(int n) { sortMinGames_ = n; }
  int GetSortMinGames() const { return sortMinGames_; }

 private:
  std::array<std::unique_ptr<RecordTable>, slot::kCount> slots_;
  int sortMinGames_ = 0;
  SlotHook slotHook_ = nullptr;
  void* slotHookContext_ = nullptr;
};

// Month (1-12) and day of month of a day of the year (1-366, leap-year calendar); a
// day above 366 leaves both unchanged.
void DayOfYearToDate(int dayOfYear, int& month, int& day);

}  // namespace league
