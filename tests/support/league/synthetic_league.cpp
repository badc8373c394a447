#include "league/synthetic_league.h"

#include <algorithm>
#include <string>

namespace league_test {

using namespace league;

SyntheticLeague::SyntheticLeague(std::initializer_list<LeagueShape> shapes) {
  int nConferences = 0, nDivisions = 0, nTeams = 0;
  for (const LeagueShape& s : shapes) {
    nConferences += s.conferences;
    nDivisions += s.conferences * s.divisionsPerConference;
    nTeams += s.conferences * s.divisionsPerConference * s.teamsPerDivision;
  }
  auto* leagues = static_cast<LeagueDefTable*>(
      league_.CreateSlot(slot::kLeagues, LeagueDef::kTableId, std::max<int>(capacity::kLeagues, static_cast<int>(shapes.size()))));
  auto* conferences = static_cast<ConferenceTable*>(
      league_.CreateSlot(slot::kConferences, ConferenceDef::kTableId, std::max(capacity::kConferences, nConferences)));
  auto* divisions = static_cast<DivisionTable*>(
      league_.CreateSlot(slot::kDivisions, DivisionDef::kTableId, std::max(capacity::kDivisions, nDivisions)));
  auto* teams = static_cast<TeamTable*>(
      league_.CreateSlot(slot::kTeams, TeamRecord::kTableId, std::max(capacity::kTeams, nTeams)));
  league_.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, 32);
  league_.CreateSlot(slot::kRivalries, RivalryRecord::kTableId, capacity::kRivalries);
  league_.CreateSlot(slot::kGameRivalry, RivalryRecord::kTableId, capacity::kGameRivalry);
  league_.CreateSlot(slot::kSchedule, ScheduleRecord::kTableId, 0);
  auto* header = league_.CreateSlot(slot::kSeasonHeader, SeasonHeader::kTableId, 1);
  header->AppendZeroed();
  static_cast<SeasonHeaderTable*>(header)->GetRecord(0)->Set(SeasonHeader::gameType, 4);

  int leagueId = 0, conferenceId = 0, divisionId = 0, teamId = 0;
  for (const LeagueShape& s : shapes) {
    LeagueDef* l = leagues->AppendZeroed();
    l->Set(LeagueDef::id, leagueId);
    l->SetText(LeagueDef::name, "League " + std::to_string(leagueId));
    for (int c = 0; c < s.conferences; ++c, ++conferenceId) {
      ConferenceDef* cd = conferences->AppendZeroed();
      cd->Set(ConferenceDef::id, conferenceId);
      cd->Set(ConferenceDef::parentId, leagueId);
      conferenceLeague_.push_back(leagueId);
      for (int d = 0; d < s.divisionsPerConference; ++d, ++divisionId) {
        DivisionDef* dd = divisions->AppendZeroed();
        dd->Set(DivisionDef::id, divisionId);
        dd->Set(DivisionDef::parentId, conferenceId);
        divisionConference_.push_back(conferenceId);
        for (int t = 0; t < s.teamsPerDivision; ++t, ++teamId) {
          TeamRecord* tr = teams->AppendZeroed();
          tr->Set(TeamRecord::teamId, teamId);
          tr->Set(TeamRecord::divisionId, divisionId);
          tr->SetText(TeamRecord::cityName, "Team " + std::to_string(teamId));
          teams_.push_back(teamId);
          teamDivision_.push_back(divisionId);
        }
      }
    }
    ++leagueId;
  }
}

std::vector<int> SyntheticLeague::TeamsOfDivision(int division) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < teams_.size(); ++i)
    if (teamDivision_[i] == division) out.push_back(teams_[i]);
  return out;
}

std::vector<int> SyntheticLeague::TeamsOfConference(int conference) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < teams_.size(); ++i)
    if (divisionConference_[static_cast<std::size_t>(teamDivision_[i])] == conference) out.push_back(teams_[i]);
  return out;
}

std::vector<int> SyntheticLeague::TeamsOfLeague(int leagueId) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < teams_.size(); ++i) {
    const int conference = divisionConference_[static_cast<std::size_t>(teamDivision_[i])];
    if (conferenceLeague_[static_cast<std::size_t>(conference)] == leagueId) out.push_back(teams_[i]);
  }
  return out;
}

TeamRecord& SyntheticLeague::Team(int id) {
  return *league_.Get<TeamTable>(slot::kTeams)->FindByTeam(id);
}

SeasonHeader& SyntheticLeague::SetHeader(int gameType, int seriesLength, std::span<const int> teams,
                                         std::uint32_t userMask) {
  SeasonHeader& h = *league_.GetSeasonHeader();
  h.Set(SeasonHeader::gameType, gameType);
  h.Set(SeasonHeader::seriesLength, seriesLength);
  h.Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(userMask));
  for (int i = 0; i < 32; ++i)
    h.SetTeamAt(i, static_cast<std::size_t>(i) < teams.size() ? teams[static_cast<std::size_t>(i)] : 0);
  return h;
}

ScheduleTable& SyntheticLeague::SetSchedule(std::span<const ScriptedGame> games, int capacity) {
  auto* table = static_cast<ScheduleTable*>(league_.CreateSlot(
      slot::kSchedule, ScheduleRecord::kTableId, std::max(capacity, static_cast<int>(games.size()))));
  for (const ScriptedGame& g : games) {
    ScheduleRecord* r = table->AppendZeroed();
    r->Fill(g.day, g.away, g.home, g.awayGoals, g.homeGoals, g.leadAfter1, g.leadAfter2, g.homeScoredFirst ? 1 : 0,
            g.overtime ? 1 : 0, g.played ? 1 : 0, 1);
  }
  return *table;
}

void SyntheticLeague::AddRivalry(int a, int b) {
  RivalryRecord* r = league_.Get<RivalryTable>(slot::kRivalries)->AppendZeroed();
  r->Set(RivalryRecord::teamA, a);
  r->Set(RivalryRecord::teamB, b);
}

}  // namespace league_test
