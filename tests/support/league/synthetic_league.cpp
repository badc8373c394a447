/*
 * Builds a league in memory, table by table, for tests to run league code on. The constructor lays
 * out leagues, conferences, divisions and teams with running ids and remembers each child's parent
 * in plain vectors, which the TeamsOf lookups read. Players come on top in a fixed order:
 * AddRosters creates the player, line and roster tables, and AddSeasonLines and AddGameRosters
 * then read them. The header, schedule and rivalries can be set independently of the players.
 */
#include "league/synthetic_league.h"

#include <algorithm>
#include <string>

namespace league_test {

using namespace league;

// Ids run on across the shapes instead of restarting per league: after a first league of 2
// conferences with 3 divisions each and 5 teams per division, the second begins with conference 2,
// division 6 and team 30. Because ids start at 0 without gaps, a division or conference id is also
// its index in the parent vectors.
SyntheticLeague::SyntheticLeague(std::initializer_list<LeagueShape> shapes) {
  int nConferences = 0, nDivisions = 0, nTeams = 0;
  for (const LeagueShape& s : shapes) {
    nConferences += s.conferences;
    nDivisions += s.conferences * s.divisionsPerConference;
    nTeams += s.conferences * s.divisionsPerConference * s.teamsPerDivision;
  }
  // These four tables get their named capacity or the shapes' total, whichever is larger, so a
  // test may ask for more teams than the constant allows.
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
  // The record has to exist before GetRecord(0) can reach it. SetHeader appends none of its own
  // and relies on this one.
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

// Teams come out in ascending id order, and an id that is not in the league gives an empty list.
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

// Climbs from each team through its division and conference, since the vectors hold only the
// direct parent.
std::vector<int> SyntheticLeague::TeamsOfLeague(int leagueId) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < teams_.size(); ++i) {
    const int conference = divisionConference_[static_cast<std::size_t>(teamDivision_[i])];
    if (conferenceLeague_[static_cast<std::size_t>(conference)] == leagueId) out.push_back(teams_[i]);
  }
  return out;
}

// The id must be one the constructor gave out, as the lookup's result is dereferenced straight
// away.
TeamRecord& SyntheticLeague::Team(int id) {
  return *league_.Get<TeamTable>(slot::kTeams)->FindByTeam(id);
}

SeasonHeader& SyntheticLeague::SetHeader(int gameType, int seriesLength, std::span<const int> teams,
                                         std::uint32_t userMask) {
  SeasonHeader& h = *league_.GetSeasonHeader();
  h.Set(SeasonHeader::gameType, gameType);
  h.Set(SeasonHeader::seriesLength, seriesLength);
  h.Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(userMask));
  // All 32 places are written on each call, so a shorter list leaves no teams from an earlier call
  // behind. The filler 0 is also the id of the first team.
  for (int i = 0; i < 32; ++i)
    h.SetTeamAt(i, static_cast<std::size_t>(i) < teams.size() ? teams[static_cast<std::size_t>(i)] : 0);
  return h;
}

ScheduleTable& SyntheticLeague::SetSchedule(std::span<const ScriptedGame> games, int capacity) {
  // The constructor's schedule has capacity 0, so the slot is created again here. A capacity below
  // the number of games is raised to fit them.
  auto* table = static_cast<ScheduleTable*>(league_.CreateSlot(
      slot::kSchedule, ScheduleRecord::kTableId, std::max(capacity, static_cast<int>(games.size()))));
  for (const ScriptedGame& g : games) {
    ScheduleRecord* r = table->AppendZeroed();
    r->Fill(g.day, g.away, g.home, g.awayGoals, g.homeGoals, g.leadAfter1, g.leadAfter2, g.homeScoredFirst ? 1 : 0,
            g.overtime ? 1 : 0, g.played ? 1 : 0, 1);
  }
  return *table;
}

// Stores the pair once, in the order given; no mirrored record is added.
void SyntheticLeague::AddRivalry(int a, int b) {
  RivalryRecord* r = league_.Get<RivalryTable>(slot::kRivalries)->AppendZeroed();
  r->Set(RivalryRecord::teamA, a);
  r->Set(RivalryRecord::teamB, b);
}

namespace {

// Place k of the line-up template: the slots dressed skater k holds.
std::vector<int> TemplateSlots(int k) {
  // Slots 6, 43 and 44 are absent because AddRosters gives them to the goalies. Skater 4, for
  // example, gets forward slot 8 and power-play slot 31, and skater 13 gets defence slot 5 plus 29
  // and 38. Skater 8 is in no special unit and holds slot 10 alone.
  static const int kForwards[12] = {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  static const int kDefence[6] = {4, 5, 19, 20, 21, 22};
  std::vector<int> slots;
  if (k < 12) {
    slots.push_back(kForwards[k]);
    if (k < 3) slots.push_back(25 + k);         // first power play
    if (k >= 3 && k < 6) slots.push_back(27 + k);  // second power play (30-32)
    if (k == 6 || k == 7) slots.push_back(29 + k);   // first penalty kill (35-36)
    if (k == 9 || k == 10) slots.push_back(30 + k);  // second penalty kill (39-40)
  } else if (k < 18) {
    const int d = k - 12;
    slots.push_back(kDefence[d]);
    if (d < 2) slots.push_back(28 + d);          // 28-29
    if (d == 2 || d == 3) slots.push_back(31 + d);  // 33-34
    if (d < 2) slots.push_back(37 + d);          // 37-38
    if (d == 2 || d == 3) slots.push_back(39 + d);  // 41-42
  } else {
    // Dressed skaters after the first 18 get one slot each from 70 up. AddGameRosters takes slots
    // from 100 up as not dressed, so this numbering works up to k = 47.
    slots.push_back(70 + (k - 18));
  }
  return slots;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Gives each team the common shape unless special names it, and writes the same line-up and
// rosters into both the plain and the season tables.
void SyntheticLeague::AddRosters(RosterShape shape, std::initializer_list<std::pair<int, RosterShape>> special) {
  auto* skaters = static_cast<SkaterTable*>(league_.CreateSlot(slot::kSkaters, SkaterRecord::kTableId, capacity::kSkaters));
  auto* goalies = static_cast<GoalieTable*>(league_.CreateSlot(slot::kGoalies, GoalieRecord::kTableId, capacity::kGoalies));
  struct Tables {
    int lines, goalieLines, roster, goalieRoster;
    int capLines, capGoalieLines, capRoster, capGoalieRoster;
  };
  const Tables sets[2] = {
      {slot::kSkaterLineSlots, slot::kGoalieLineSlots, slot::kSkaterRosterSlots, slot::kGoalieRosterSlots,
       capacity::kSkaterLineSlots, capacity::kGoalieLineSlots, capacity::kSkaterRosterSlots,
       capacity::kGoalieRosterSlots},
      {slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots, slot::kSeasonSkaterRosterSlots,
       slot::kSeasonGoalieRosterSlots, capacity::kSeasonSkaterLineSlots, capacity::kSeasonGoalieLineSlots,
       capacity::kSeasonSkaterRosterSlots, capacity::kSeasonGoalieRosterSlots},
  };
  for (const Tables& t : sets) {
    league_.CreateSlot(t.lines, LineSlot::kTableId, t.capLines);
    league_.CreateSlot(t.goalieLines, LineSlot::kTableId, t.capGoalieLines);
    league_.CreateSlot(t.roster, RosterSlot::kTableId, t.capRoster);
    league_.CreateSlot(t.goalieRoster, RosterSlot::kTableId, t.capGoalieRoster);
  }
  for (int team : teams_) {
    RosterShape s = shape;
    // If special names a team twice, the later entry wins.
    for (const auto& [id, own] : special)
      if (id == team) s = own;
    // Dressed skaters come first and the listed ones follow on, so one k stands for the same
    // player in the record, line and roster tables.
    for (int k = 0; k < s.skaters + s.listed; ++k) {
      SkaterRecord* r = skaters->AppendZeroed();
      r->Set(SkaterRecord::playerId, SkaterId(team, k));
      r->SetText(SkaterRecord::firstName, "Skater");
      r->SetText(SkaterRecord::lastName, "P" + TwoDigits(k));
      r->Set(SkaterRecord::jerseyNumber, k + 2);
      r->Set(SkaterRecord::heightFeet, 6);
      r->Set(SkaterRecord::weight, 180);
    }
    for (int g = 0; g < s.goalies; ++g) {
      GoalieRecord* r = goalies->AppendZeroed();
      r->Set(GoalieRecord::playerId, GoalieId(team, g));
      r->SetText(GoalieRecord::firstName, "Goalie");
      r->SetText(GoalieRecord::lastName, "G" + TwoDigits(g));
      // Skater jerseys are k + 2, so they reach the goalies' numbers from k = 28 on.
      r->Set(GoalieRecord::jerseyNumber, 30 + g);
      r->Set(GoalieRecord::heightFeet, 6);
      r->Set(GoalieRecord::weight, 180);
    }
    for (const Tables& t : sets) {
      auto line = [&](int n, int lineSlot, int player) {
        LineSlot* l = league_.Get<LineSlotTable>(n)->AppendZeroed();
        l->Set(LineSlot::teamId, team);
        l->Set(LineSlot::lineSlot, lineSlot);
        l->Set(LineSlot::playerId, player);
      };
      auto roster = [&](int n, int player, int jersey) {
        RosterSlot* r = league_.Get<RosterSlotTable>(n)->AppendZeroed();
        r->Set(RosterSlot::teamId, team);
        r->Set(RosterSlot::playerId, player);
        r->Set(RosterSlot::jerseyNumber, jersey);
      };
      // Line slots in ascending order.
      std::vector<std::pair<int, int>> lines;  // (slot, skater k)
      for (int k = 0; k < s.skaters; ++k)
        for (int n : TemplateSlots(k)) lines.emplace_back(n, k);
      // Skaters who are listed but not dressed get one slot each from 100 up, the mark by which
      // AddGameRosters leaves them out.
      for (int k = 0; k < s.listed; ++k) lines.emplace_back(100 + k, s.skaters + k);
      // TemplateSlots yields slots skater by skater, 1 and 25 for skater 0, then 2 and 26 for
      // skater 1, so they need sorting before they are appended.
      std::sort(lines.begin(), lines.end());
      for (const auto& [n, k] : lines) line(t.lines, n, SkaterId(team, k));
      static const int kGoalieSlots[3] = {6, 43, 44};
      // A fourth goalie gets no line slot, only a roster entry, and so does not reach the game
      // tables.
      for (int g = 0; g < s.goalies && g < 3; ++g) line(t.goalieLines, kGoalieSlots[g], GoalieId(team, g));
      for (int k = 0; k < s.skaters + s.listed; ++k) roster(t.roster, SkaterId(team, k), k + 2);
      for (int g = 0; g < s.goalies; ++g) roster(t.goalieRoster, GoalieId(team, g), 30 + g);
    }
  }
}

// Needs AddRosters first, as it walks the player tables. Each player gets one line, in record
// order, with only the id filled in.
void SyntheticLeague::AddSeasonLines() {
  auto* skaters = league_.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league_.Get<GoalieTable>(slot::kGoalies);
  auto* lines1 = static_cast<SkaterSeasonLineTable*>(league_.CreateSlot(
      slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId, skaters->GetCount() + capacity::kSeasonExtraSkaters));
  auto* lines6 = static_cast<GoalieSeasonLineTable*>(league_.CreateSlot(
      slot::kGoalieSeasonLines, GoalieSeasonLine::kTableId, goalies->GetCount() + capacity::kSeasonExtraGoalies));
  for (const SkaterRecord& s : *skaters)
    lines1->AppendZeroed()->Set(SkaterSeasonLine::playerId, s.Get(SkaterRecord::playerId));
  for (const GoalieRecord& g : *goalies)
    lines6->AppendZeroed()->Set(GoalieSeasonLine::playerId, g.Get(GoalieRecord::playerId));
}

// Takes the dressed players from the season line slots, so a change to the plain ones has no
// effect here. The away team's entries go in first.
void SyntheticLeague::AddGameRosters(int away, int home) {
  auto* gameSkaters = static_cast<GameSkaterTable*>(
      league_.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, capacity::kGameSkaters));
  auto* gameGoalies = static_cast<GameGoalieTable*>(
      league_.CreateSlot(slot::kGameGoalies, GameGoalie::kTableId, capacity::kGameGoalies));
  auto* skaters = league_.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league_.Get<GoalieTable>(slot::kGoalies);
  for (int team : {away, home}) {
    auto add = [&](bool goalie) {
      std::vector<int> seen;
      for (const LineSlot& l : *league_.Get<LineSlotTable>(goalie ? slot::kSeasonGoalieLineSlots
                                                                  : slot::kSeasonSkaterLineSlots)) {
        const int p = l.Get(LineSlot::playerId);
        // A skater with special-unit duty holds several slots but must be entered once: skater 13,
        // in slots 5, 29 and 38, is placed by slot 5. With AddRosters' order the entries begin
        // with skaters 0, 1, 2, 12, 13, 3.
        if (l.Get(LineSlot::teamId) != team || l.Get(LineSlot::lineSlot) >= 100 ||
            std::find(seen.begin(), seen.end(), p) != seen.end())
          continue;
        seen.push_back(p);
        if (goalie) {
          GameGoalie* e = gameGoalies->AppendZeroed();
          e->Set(GameGoalie::playerId, p);
          e->Set(GameGoalie::home, team == home ? 1 : 0);
          // A player without a master record keeps the zero from AppendZeroed.
          if (const GoalieRecord* m = goalies->FindByGoalie(p)) e->Set(GameGoalie::F3, m->Get(GoalieRecord::F3));
        } else {
          GameSkater* e = gameSkaters->AppendZeroed();
          e->Set(GameSkater::playerId, p);
          e->Set(GameSkater::home, team == home ? 1 : 0);
          if (const SkaterRecord* m = skaters->FindByPlayer(p)) e->Set(GameSkater::F3, m->Get(SkaterRecord::F3));
        }
      }
    };
    add(false);
    add(true);
  }
}

}  // namespace league_test
