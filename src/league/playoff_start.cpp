// A finished regular season turned into its playoff.
#include <algorithm>
#include <array>
#include <string>

#include "league/league_log.h"
#include "league/league_manager.h"
#include "league/schedule.h"
#include "league/season_tables.h"

namespace league {

// Turns the loaded season into a playoff in place, with series of n games. Every check, including
// those on conferences and seeds, comes before the first change, so false leaves the season as it
// was. Game type 0 is required and 1 is set at the end, so a second call is refused.
bool LeagueManager::StartPlayoffs(int n) {
  League& l = league_;
  SeasonHeader* h = l.GetSeasonHeader();
  auto* conferences = l.Get<ConferenceTable>(slot::kConferences);
  if (l.mode != LeagueMode::kSeason || !h || h->Get(SeasonHeader::gameType) != 0 || !conferences ||
      (n != 1 && n != 3 && n != 5 && n != 7))
    return false;
  for (int s : {slot::kSkaters, slot::kGoalies, slot::kTeams, slot::kSeasonCoaches, slot::kSeasonSkaterRosterSlots,
                slot::kSeasonGoalieRosterSlots, slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots,
                slot::kSkaterSeasonLines, slot::kGoalieSeasonLines, slot::kSpecialTeams, slot::kStandings,
                slot::kSeasonInjuries, slot::kSchedule})
    if (!l.Slot(s)) return false;
  // 1. The playoff list: eight seeds of each conference of league 0, then league 0 in
  // standings order.
  std::array<ConferenceDef*, 8> confs{};
  // Up to eight conferences are listed, but only the first two supply seeds.
  if (conferences->ListChildren(confs, 0) < 2) {
    LogLine("league 0 has fewer than two conferences; no playoff");
    return false;
  }
  // Entries 0-7 are the first conference's seeds, 8-15 the second's and 16-31 league 0 in order. A
  // playoff team can therefore appear twice, once as a seed and once in the league part.
  std::array<std::int32_t, 32> list{};
  for (int c = 0; c < 2; ++c) {
    std::array<std::int32_t, capacity::kTeams> seeds{};
    if (l.ConferenceSeedOrder(seeds, confs[static_cast<std::size_t>(c)]->Get(ConferenceDef::id)) < 8) {
      LogLine("a conference of league 0 has fewer than eight teams; no playoff");
      return false;
    }
    std::copy_n(seeds.begin(), 8, list.begin() + 8 * c);
  }
  std::array<std::int32_t, capacity::kTeams> all{};
  // Clipped to the 16 entries left in the list; with fewer teams the tail stays 0.
  const int leagueTeams = std::min<int>(l.ListLeagueTeamIds(all, 0), 16);
  std::copy_n(all.begin(), leagueTeams, list.begin() + 16);
  // Only the first 16 entries decide who stays; the later calls get all 32.
  const std::span<const std::int32_t> playoff(list.data(), 16);
  auto inPlayoff = [&](int team) { return std::find(playoff.begin(), playoff.end(), team) != playoff.end(); };
  // 2. The season copies keep the playoff teams' slots.
  for (int s : {slot::kSeasonSkaterRosterSlots, slot::kSeasonGoalieRosterSlots, slot::kSeasonSkaterLineSlots,
                slot::kSeasonGoalieLineSlots}) {
    RecordTable* t = l.Slot(s);
    // Walks backwards, as the other removal loops here do, so that a removal does not shift
    // records still to be visited. The team id is in the low six bits of the record's first byte:
    // 0xC5 means team 5.
    for (int i = t->GetCount() - 1; i >= 0; --i)
      if (!inPlayoff(t->GetRecordBytes(i)[0] & 0x3F)) t->RemoveBytes(t->GetRecordBytes(i));
  }
  // 3. Players named by no remaining roster slot, teams and coaches out of it, go.
  auto* skaterRoster = l.Get<RosterSlotTable>(slot::kSeasonSkaterRosterSlots);
  auto* goalieRoster = l.Get<RosterSlotTable>(slot::kSeasonGoalieRosterSlots);
  auto* skaters = l.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = l.Get<GoalieTable>(slot::kGoalies);
  // An empty output span makes ListPlayer serve as a count of the slots naming the player. This
  // depends on the roster slots having been cut down in step 2.
  for (int i = skaters->GetCount() - 1; i >= 0; --i)
    if (skaterRoster->ListPlayer({}, skaters->GetRecord(i)->Get(SkaterRecord::playerId)) == 0)
      skaters->Remove(skaters->GetRecord(i));
  for (int i = goalies->GetCount() - 1; i >= 0; --i)
    if (goalieRoster->ListPlayer({}, goalies->GetRecord(i)->Get(GoalieRecord::playerId)) == 0)
      goalies->Remove(goalies->GetRecord(i));
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  for (int i = teams->GetCount() - 1; i >= 0; --i)
    if (!inPlayoff(teams->GetRecord(i)->Get(TeamRecord::teamId))) teams->Remove(teams->GetRecord(i));
  auto* coaches = l.Get<CoachTable>(slot::kSeasonCoaches);
  for (int i = coaches->GetCount() - 1; i >= 0; --i)
    if (!inPlayoff(coaches->GetRecord(i)->Get(CoachRecord::teamId))) coaches->Remove(coaches->GetRecord(i));
  // 4. Fresh season lines and team records for the playoff.
  InitSkaterSeasonLines(*l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines), *skaters);
  // The new lines are made from the pruned tables, so only players still in the playoff get one.
  InitGoalieSeasonLines(*l.Get<GoalieSeasonLineTable>(slot::kGoalieSeasonLines), *goalies);
  InitTeamSpecialTeams(*l.Get<TeamSpecialTeamsTable>(slot::kSpecialTeams), 1, list);
  InitTeamSeasonStats(*l.Get<TeamSeasonStatsTable>(slot::kStandings), 1, list);
  // 5. Injuries: those reaching past day 255 carry over into the playoff's days.
  auto* injuries = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  for (int i = injuries->GetCount() - 1; i >= 0; --i) {
    SeasonInjury* x = injuries->GetRecord(i);
    const int player = x->Get(SeasonInjury::playerId);
    // Day 250 with length 20 ends at 270, so it becomes day 0 with length 271 % 256 = 15. Day 200
    // with length 30 ends at 230 and is removed, as is the injury of a player pruned above.
    const int end = x->Get(SeasonInjury::day) + x->Get(SeasonInjury::length);
    if ((skaters->FindByPlayer(player) || goalies->FindByGoalie(player)) && end > 255) {
      x->Set(SeasonInjury::day, 0);
      x->Set(SeasonInjury::length, (end + 1) % 256);
    } else {
      injuries->Remove(x);
    }
  }
  // 7 (before 6, which reads it). The header.
  std::uint32_t mask = 0;
  // Bit i stands for list entry i, so the user's teams get new bits in the new order. A user team
  // at entries 3 and 18 gives 0x40008. The old header must be asked before its teams and mask are
  // overwritten below.
  for (int i = 0; i < 32; ++i)
    if (h->IsUserTeam(list[static_cast<std::size_t>(i)])) mask |= 1u << i;
  for (int i = 0; i < 32; ++i) h->SetTeamAt(i, list[static_cast<std::size_t>(i)]);
  h->Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(mask));
  h->Set(SeasonHeader::number1, 0);
  h->Set(SeasonHeader::number2, 0);
  h->Set(SeasonHeader::number6, 0);
  h->Set(SeasonHeader::gameType, 1);
  h->Set(SeasonHeader::seriesLength, n);
  h->Set(SeasonHeader::currentGame, 0);
  h->SetText(SeasonHeader::saveName, "");
  // 6. The first round.
  auto* schedule =
      static_cast<ScheduleTable*>(l.CreateSlot(slot::kSchedule, ScheduleRecord::kTableId, ScheduleLength(1, n)));
  // The schedule was created anew with the length for this series, and is filled only now because
  // the generator reads the header set above. The value it returns is kept in the header.
  const std::uint32_t value = GenerateSchedule(l, *schedule, 1, n, list, *seeds_);
  h->Set(SeasonHeader::scheduleValue, static_cast<std::int32_t>(value));
  return true;
}

}  // namespace league
