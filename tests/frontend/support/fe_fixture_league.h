#pragma once
// A small league for the front end's statistics and lists, built in code: four clubs in
// two conferences of one division each (teams 0 and 1, then 2 and 3), each with eight
// skaters and two goalies; the match just played, team 1 away at team 0, with its team
// statistics filled in by hand; and every club's season record. FixtureLeague is the
// front end's league over it; installing it puts the previous one back when it goes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "league/record_table.h"
#include "league/synthetic_league.h"

namespace frontend_test {

class FixtureLeague : public frontend::FeLeague {
 public:
  static constexpr int kHome = 0, kAway = 1;

  FixtureLeague() : synthetic_({league_test::LeagueShape{2, 1, 2}}) {
    league::League& l = synthetic_.league();
    synthetic_.AddRosters(league_test::RosterShape{8, 2, 0});
    synthetic_.AddSeasonLines();
    MatchTables(l);
    SeasonRecords();
    previous_ = frontend::SetFeLeague(this);
  }
  ~FixtureLeague() override { frontend::SetFeLeague(previous_); }
  FixtureLeague(const FixtureLeague&) = delete;
  FixtureLeague& operator=(const FixtureLeague&) = delete;

  league_test::SyntheticLeague& synthetic() { return synthetic_; }
  league::TeamGameStats& MatchStats(int side) {
    return *synthetic_.league().Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats)->GetRecord(side);
  }
  league::TeamSeasonStats& SeasonStats(int team) {
    return *synthetic_.league().Get<league::TeamSeasonStatsTable>(league::slot::kStandings)->FindByTeam(team);
  }

  // FeLeague.
  std::string TeamPlaceName(int team) override { return Text(team, league::TeamRecord::cityName); }
  std::string TeamNickname(int team) override { return Text(team, league::TeamRecord::nickname); }
  frontend::FeTeamCard TeamCard(int team) override {
    frontend::FeTeamCard card;
    auto* teams = synthetic_.league().Get<league::TeamTable>(league::slot::kTeams);
    if (!teams || !teams->FindByTeam(team)) return card;
    card.present = true;
    card.id = team;
    card.place = TeamPlaceName(team);
    card.nickname = TeamNickname(team);
    card.abbreviation = Text(team, league::TeamRecord::abbreviation);
    return card;
  }
  int MatchGoals(int side) override {
    return side == 0 || side == 1 ? MatchStats(side).Get(league::TeamGameStats::goals) : -1;
  }
  int MatchPeriods() override { return 3; }
  frontend::FeStar MatchStar(int) override { return {}; }
  void FinishAfterGame() override { ++after_game_steps; }
  bool RandomRivalry(int*, int*) override { return false; }
  void ShowSimulationProgress(bool) override {}
  league::League* Records() override { return &synthetic_.league(); }
  // The competitions' control, recorded: each call's arguments; a start answers
  // `start_status`, a simulation `simulated_games`; the draw is the first sixteen clubs
  // in the choosers' order, or the national teams (none while `can_draw` is false).
  int StartCompetition(int game_type, int length, std::span<const std::int32_t, 33> list) override {
    starts.push_back({game_type, length, std::vector<std::int32_t>(list.begin(), list.end())});
    return start_status;
  }
  void EndCompetition() override { ++competition_ends; }
  int SimulateCompetition(int last_day) override {
    simulations.push_back(last_day);
    return simulated_games;
  }
  bool PickSeeds(bool clubs, std::span<std::int32_t, 32> out) override {
    if (!can_draw) return false;
    for (int i = 0; i < 32; ++i) out[static_cast<std::size_t>(i)] = frontend::FeTeamAt((clubs ? 0 : 30) + i % 16);
    return true;
  }
  int NextRound() override { return ++next_rounds; }
  int StartPlayoffs(int length) override {
    playoff_starts.push_back(length);
    return start_status;
  }

  int after_game_steps = 0;
  struct Start {
    int game_type, length;
    std::vector<std::int32_t> list;
  };
  std::vector<Start> starts;
  int start_status = 1, competition_ends = 0, simulated_games = 0, next_rounds = 0;
  bool can_draw = true;
  std::vector<int> simulations;  // each simulation's last day
  std::vector<int> playoff_starts;  // each playoff start's series length

 private:
  std::string Text(int team, league::TeamRecord::Field field) {
    auto* teams = synthetic_.league().Get<league::TeamTable>(league::slot::kTeams);
    const league::TeamRecord* record = teams ? teams->FindByTeam(team) : nullptr;
    return record ? std::string(record->Text(field)) : std::string();
  }

  // The match: record 0 the away team's statistics, record 1 the home team's.
  void MatchTables(league::League& l) {
    using league::TeamGameStats;
    auto* header = l.CreateSlot(league::slot::kGameHeader, league::GameHeader::kTableId, 1);
    header->AppendZeroed();
    auto* game = static_cast<league::GameHeaderTable*>(header)->GetRecord(0);
    game->Set(league::GameHeader::awayTeam, kAway);
    game->Set(league::GameHeader::homeTeam, kHome);
    game->Set(league::GameHeader::period, 3);
    auto* stats = static_cast<league::TeamGameStatsTable*>(
        l.CreateSlot(league::slot::kTeamGameStats, TeamGameStats::kTableId, 2));
    for (int side = 0; side < 2; ++side) stats->AppendZeroed()->Set(TeamGameStats::teamId, side == 0 ? kAway : kHome);
    // The home team: 4 goals on 20 shots, 2 of 3 face-offs, 3 hits ...
    TeamGameStats& home = *stats->GetRecord(1);
    const std::pair<TeamGameStats::Field, int> home_values[] = {
        {TeamGameStats::goals, 4},
        {TeamGameStats::period1Shots, 8},
        {TeamGameStats::period2Shots, 7},
        {TeamGameStats::period3Shots, 5},
        {TeamGameStats::faceoffsWon, 2},
        {TeamGameStats::faceoffsLost, 1},
        {TeamGameStats::hits, 3},
        {TeamGameStats::shotsOffFrame, 6},
        {TeamGameStats::majorPenalties, 1},
        {TeamGameStats::minorPenalties, 2},
        {TeamGameStats::powerPlayGoals, 1},
        {TeamGameStats::powerPlayOpportunities, 4},
        {TeamGameStats::shortHandedGoals, 2},
        {TeamGameStats::breakawayGoals, 1},
        {TeamGameStats::breakawaysMissed, 2},
        {TeamGameStats::penaltyShotGoals, 1},
        {TeamGameStats::penaltyShotsMissed, 1},
        {TeamGameStats::oneTimerGoals, 2},
        {TeamGameStats::oneTimersMissed, 5},
        {TeamGameStats::passesCompleted, 30},
        {TeamGameStats::passesNotCompleted, 8},
        {TeamGameStats::passesIntercepted, 2},
        {TeamGameStats::attackZoneMinutes, 7},
        {TeamGameStats::attackZoneSeconds, 30},
        {TeamGameStats::possessionMinutes, 11},
        {TeamGameStats::possessionSeconds, 5},
        {TeamGameStats::shotsBlocked, 9},
    };
    for (const auto& [field, value] : home_values) home.Set(field, value);
    // The away team: 1 goal on 12 shots, the other face-off.
    TeamGameStats& away = *stats->GetRecord(0);
    away.Set(TeamGameStats::goals, 1);
    away.Set(TeamGameStats::period1Shots, 12);
    away.Set(TeamGameStats::faceoffsWon, 1);
    away.Set(TeamGameStats::faceoffsLost, 2);
  }

  // Seasons: team 0 3-1-0 (goals 12 for, 7 against), team 1 1-3-0, team 2 2-1-1, team 3
  // 0-2-2; home and away split down the middle.
  void SeasonRecords() {
    using league::TeamSeasonStats;
    struct Season {
      int team, home_wins, away_wins, home_losses, away_losses, home_ties, away_ties, goals_for, goals_against;
    };
    for (const Season& s : {Season{0, 2, 1, 1, 0, 0, 0, 12, 7}, Season{1, 1, 0, 1, 2, 0, 0, 6, 11},
                            Season{2, 1, 1, 0, 1, 1, 0, 9, 8}, Season{3, 0, 0, 1, 1, 1, 1, 5, 9}}) {
      TeamSeasonStats* r = synthetic_.Standings().AppendZeroed();
      r->Set(TeamSeasonStats::teamId, s.team);
      r->Set(TeamSeasonStats::homeWins, s.home_wins);
      r->Set(TeamSeasonStats::awayWins, s.away_wins);
      r->Set(TeamSeasonStats::homeLosses, s.home_losses);
      r->Set(TeamSeasonStats::awayLosses, s.away_losses);
      r->Set(TeamSeasonStats::homeTies, s.home_ties);
      r->Set(TeamSeasonStats::awayTies, s.away_ties);
      r->Set(TeamSeasonStats::goalsFor, s.goals_for);
      r->Set(TeamSeasonStats::goalsAgainst, s.goals_against);
    }
  }

  league_test::SyntheticLeague synthetic_;
  frontend::FeLeague* previous_ = nullptr;
};

}  // namespace frontend_test
