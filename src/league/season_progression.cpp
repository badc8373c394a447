// Season progression: the days of a competition played out by the quick simulator,
// up to a user team's next game or up to a chosen day, and the next playoff round.
#include <algorithm>
#include <vector>

#include "league/game_setup_tables.h"
#include "league/game_simulator.h"
#include "league/league_database.h"
#include "league/league_log.h"
#include "league/league_manager.h"
#include "league/schedule.h"
#include "league/standings.h"

namespace league {

namespace {

constexpr int kLastDay = 255;  // days are 8-bit

bool IsSeries(const League& l) {
  const SeasonHeader* h = l.GetSeasonHeader();
  const int g = h ? h->Get(SeasonHeader::gameType) : 4;
  return g == 1 || g == 2;
}

bool IsOpen(const ScheduleRecord& r, bool series) {
  return !r.Get(ScheduleRecord::played) && !(series && r.Get(ScheduleRecord::notNeeded));
}

// The records of one day, in table order.
std::vector<ScheduleRecord*> Day(ScheduleTable& schedule, int day) {
  std::vector<ScheduleRecord*> records(static_cast<std::size_t>(schedule.ListDay({}, day)));
  schedule.ListDay(records, day);
  return records;
}

}  // namespace

void LeagueManager::RebuildStandings() {
  auto* standings = league_.Get<TeamSeasonStatsTable>(slot::kStandings);
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  auto* headers = league_.Get<SeasonHeaderTable>(slot::kSeasonHeader);
  if (standings && schedule && headers) BuildStandings(league_, *standings, *schedule, *headers);
}

int LeagueManager::SimulateGame(int firstTeam, int secondTeam, int stepsPerPeriod, bool changeLines) {
  // busy keeps the database tables in memory across the set-up and the merge; no way
  // out of here leaves it set.
  struct BusyScope {
    bool& busy;
    explicit BusyScope(bool& b) : busy(b) { busy = true; }
    ~BusyScope() { busy = false; }
  } scope{busy};
  core::GameSetup* setup = root_.setup();
  if (!simulator || !setup) return 0;
  if (!SetupGame(firstTeam, secondTeam, stepsPerPeriod, changeLines)) return 0;
  const int second = SecondTeamId(firstTeam, secondTeam);
  if (simulator->RunSimulation(*setup, firstTeam, second, stepsPerPeriod, changeLines) == 0) {
    // Nothing was played: the game stays open and the league goes back as it was.
    LogLine("the game of teams " + std::to_string(firstTeam) + " and " + std::to_string(secondTeam) +
            " could not be simulated");
    AfterGame(1);
    return 0;
  }
  AfterGame(0);
  FinishAfterGame();
  return 1;
}

int LeagueManager::SimulateGame(const ScheduleRecord& game, int stepsPerPeriod, bool changeLines) {
  return SimulateGame(game.Get(ScheduleRecord::awayTeam), game.Get(ScheduleRecord::homeTeam), stepsPerPeriod,
                      changeLines);
}

int LeagueManager::AdvanceToNextUserGame(std::span<ScheduleRecord*> userGames, int stepsPerPeriod, bool changeLines) {
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  const SeasonHeader* header = league_.GetSeasonHeader();
  if (league_.mode != LeagueMode::kSeason || !schedule || !header) return 0;
  const bool series = IsSeries(league_);
  int count = 0;
  for (int d = 0; d < kLastDay && count == 0; ++d)
    for (ScheduleRecord* r : Day(*schedule, d)) {
      if (!IsOpen(*r, series)) continue;
      if (!header->IsUserTeam(r->Get(ScheduleRecord::awayTeam)) &&
          !header->IsUserTeam(r->Get(ScheduleRecord::homeTeam))) {
        SimulateGame(*r, stepsPerPeriod, changeLines);
        continue;
      }
      if (static_cast<std::size_t>(count) < userGames.size()) userGames[static_cast<std::size_t>(count)] = r;
      ++count;
    }
  RebuildStandings();
  return count;
}

int LeagueManager::SimulateToDay(int lastDay, int stepsPerPeriod, bool changeLines) {
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  if (league_.mode != LeagueMode::kSeason || !schedule) return 0;
  lastDay = std::clamp(lastDay, 0, kLastDay);
  const bool series = IsSeries(league_);
  int count = 0;
  for (int d = 0; d <= lastDay; ++d)
    for (ScheduleRecord* r : Day(*schedule, d))
      if (IsOpen(*r, series)) count += SimulateGame(*r, stepsPerPeriod, changeLines);
  // With no user game left the rest of the schedule is played out at once.
  if (!league_.UserHasOpenGame() && lastDay != kLastDay)
    return count + SimulateToDay(kLastDay, stepsPerPeriod, changeLines);
  RebuildStandings();
  return count;
}

int LeagueManager::RegenerateSchedule() {
  // Only a playoff or tournament grows its schedule; a season or a head-to-head series
  // would be written over with every result in it.
  auto* schedule = league_.Get<ScheduleTable>(slot::kSchedule);
  const SeasonHeader* header = league_.GetSeasonHeader();
  if (league_.mode != LeagueMode::kSeason || !schedule || !header || !IsSeries(league_)) return 0;
  std::array<std::int32_t, 33> list{};
  league_.GetUserTeams(list);
  return GeneratePlayoffRound(league_, *schedule, header->Get(SeasonHeader::seriesLength),
                              std::span<const std::int32_t, 32>(list.data(), 32));
}

}  // namespace league
