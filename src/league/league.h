#pragma once
// The league: its mode byte and the 48 table slots through which every part of the
// program reaches league data, by slot number.
#include <array>
#include <cstdint>
#include <memory>

#include "league/record_table.h"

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
inline constexpr int kGameSkaters = 54;
inline constexpr int kSeasonExtraGoalies = 50;  // slot 6: season goalies + this
inline constexpr int kGoalies = 350;
inline constexpr int kCreatedGoalies = 50;
inline constexpr int kGameGoalies = 6;
inline constexpr int kTeams = 46;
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
  // Destroys and deletes every table, slot 1 to 48 in ascending order.
  void FreeTables();

  // The minimum games a record needs to qualify for rate statistics in a top list.
  void SetSortMinGames(int n) { sortMinGames_ = n; }
  int GetSortMinGames() const { return sortMinGames_; }

 private:
  std::array<std::unique_ptr<RecordTable>, slot::kCount> slots_;
  int sortMinGames_ = 0;
};

}  // namespace league
