// sim-game: builds the league from a database folder as the game does at start-up and
// quick-simulates one exhibition between two clubs, then prints its box score from
// the game tables. Nothing is written: the manager is kept busy, so the database
// tables stay in memory and no save is touched.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "league/game_simulator.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/stats_recorder.h"
#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// One goal as it was handed to the recorder: the goal log keeps no assists.
struct GoalLine {
  // Side 0 is away and 1 is home, taken from the event's home flag for the scorer.
  int side = 0, period = 0, minute = 0, strength = 0;
  // An assist of 0 means none was credited, and PrintBoxScore skips zeros on that basis.
  int scorer = 0, assists[2] = {0, 0};
};

// Forwards every event to the recorder and keeps the goals.
struct Tap {
  // Borrowed from the database root, which must stay alive while events are delivered.
  StatsRecorder* recorder;
  std::vector<GoalLine> goals;
  // Static, so that it can be handed over as a plain function pointer; the Tap comes back through
  // the context argument and must be the one registered with it.
  static int Deliver(void* context, const EventView& event) {
    auto* tap = static_cast<Tap*>(context);
    if (event.type == core::kEvtGoal) {
      using E = core::GoalEvent;
      // A payload that gives no view adds no line to the list, but the event still goes on to the
      // recorder below.
      if (auto v = core::EventPayloadView<E>::From(event.payload, event.payloadSize)) {
        GoalLine g;
        g.side = v->Get(E::kScorerHomeFlag);
        g.period = v->Get(E::kPeriod);
        g.minute = v->Get(E::kMinute);
        g.strength = v->Get(E::kStrength);
        g.scorer = v->Get(E::kScorerId);
        // An assist id is copied only when its own credited flag is set; otherwise the slot keeps
        // its 0. The two flags are independent, so the second slot can be filled while the first
        // is empty.
        if (v->Get(E::kAssist1Credited)) g.assists[0] = v->Get(E::kAssist1Id);
        if (v->Get(E::kAssist2Credited)) g.assists[1] = v->Get(E::kAssist2Id);
        tap->goals.push_back(g);
      }
    }
    // Goals are forwarded as well, since the box score's totals come from the game tables and not
    // from this list. The recorder's result is passed back unchanged.
    return tap->recorder->OnGameEvent(event);
  }
};

// Looks the player up in the game's own skater table and joins the first initial to the last name.
// Without a record the id stands in, so id 812 prints as "#812"; with an empty first name only the
// last name is printed.
std::string SkaterName(League& l, int id) {
  auto* t = l.Get<GameSkaterTable>(slot::kGameSkaters);
  const GameSkater* s = t ? t->FindByPlayer(id) : nullptr;
  if (!s) return "#" + std::to_string(id);
  const std::string_view first = s->Text(GameSkater::firstName);
  return (first.empty() ? std::string() : std::string(first.substr(0, 1)) + ". ") +
         std::string(s->Text(GameSkater::lastName));
}

// Follows the same rules as SkaterName, but over the game's goalie table.
std::string GoalieName(League& l, int id) {
  auto* t = l.Get<GameGoalieTable>(slot::kGameGoalies);
  const GameGoalie* g = t ? t->FindByPlayer(id) : nullptr;
  if (!g) return "#" + std::to_string(id);
  const std::string_view first = g->Text(GameGoalie::firstName);
  return (first.empty() ? std::string() : std::string(first.substr(0, 1)) + ". ") +
         std::string(g->Text(GameGoalie::lastName));
}

// Periods count from 1, so 2 picks kNames[1], "2nd". Any number outside 1 to 3 gives "OT", which
// also keeps the index inside the array.
const char* PeriodName(int period) {
  static const char* const kNames[] = {"1st", "2nd", "3rd"};
  return period >= 1 && period <= 3 ? kNames[period - 1] : "OT";
}

// Call this only after a successful SimulateGame: the header record and both sides' statistics are
// dereferenced directly, and only the team table has a fallback.
void PrintBoxScore(League& l, const Tap& tap, int minutes, const SimGameOptions& o) {
  auto* teams = l.Get<GameTeamTable>(slot::kGameTeams);
  auto* stats = l.Get<TeamGameStatsTable>(slot::kTeamGameStats);
  const GameHeader& header = *l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  std::string abbr[2], name[2];
  for (int side = 0; side < 2; ++side) {
    const GameTeam* t = teams ? teams->GetRecord(side) : nullptr;
    // Index 0 is the away side and 1 the home side here and in every table below.
    abbr[side] = t ? std::string(t->Text(GameTeam::abbreviation)) : (side ? "HOME" : "AWAY");
    name[side] =
        t ? std::string(t->Text(GameTeam::cityName)) + " " + std::string(t->Text(GameTeam::nickname)) : abbr[side];
  }
  const TeamGameStats& a = *stats->GetSide(0);
  const TeamGameStats& h = *stats->GetSide(1);
  // A last period of 4 or more means overtime, which switches on the extra column in both period
  // tables.
  const int periods = header.Get(GameHeader::period);
  const bool overtime = periods > 3;
  std::printf("Exhibition, %d-minute periods, difficulty %d, seed %u\n", minutes, o.difficulty, o.seed);
  std::printf("%s %d, %s %d%s\n\n", name[0].c_str(), a.Get(TeamGameStats::goals), name[1].c_str(),
              h.Get(TeamGameStats::goals), overtime ? " (overtime)" : "");

  // Goals and shots by period; the overtime column only when there was one.
  int goals[2][4] = {};
  // The masks keep the indices inside goals[2][4]. The period bits count from 0, so side 1 with
  // bits 2 adds to goals[1][2], the home side's third period, and bits 3 go to overtime.
  for (const GoalLogEntry& e : *l.Get<GoalLogTable>(slot::kGoalLog))
    ++goals[e.Get(GoalLogEntry::side) & 1][e.Get(GoalLogEntry::periodBits) & 3];
  std::printf("%-8s %4s %4s %4s%s %5s\n", "Goals", "1", "2", "3", overtime ? "   OT" : "", "T");
  for (int side = 0; side < 2; ++side) {
    const TeamGameStats& s = *stats->GetSide(side);
    std::printf("%-8s %4d %4d %4d", abbr[side].c_str(), goals[side][0], goals[side][1], goals[side][2]);
    if (overtime) std::printf(" %4d", goals[side][3]);
    // The total is the recorded team figure, not the sum of the columns before it.
    std::printf(" %5d\n", s.Get(TeamGameStats::goals));
  }
  std::printf("%-8s %4s %4s %4s%s %5s\n", "Shots", "1", "2", "3", overtime ? "   OT" : "", "T");
  for (int side = 0; side < 2; ++side) {
    const TeamGameStats& s = *stats->GetSide(side);
    std::printf("%-8s %4d %4d %4d", abbr[side].c_str(), s.Get(TeamGameStats::period1Shots),
                s.Get(TeamGameStats::period2Shots), s.Get(TeamGameStats::period3Shots));
    if (overtime) std::printf(" %4d", s.Get(TeamGameStats::overtimeShots));
    std::printf(" %5d\n", s.Shots());
  }
  std::printf("\nPower plays\n");
  for (int side = 0; side < 2; ++side) {
    const TeamGameStats& s = *stats->GetSide(side);
    std::printf("%-8s %d of %d\n", abbr[side].c_str(), s.Get(TeamGameStats::powerPlayGoals),
                s.Get(TeamGameStats::powerPlayOpportunities));
  }
  std::printf("\nPenalties\n");
  for (int side = 0; side < 2; ++side) {
    const TeamGameStats& s = *stats->GetSide(side);
    std::printf("%-8s %d minor, %d major, %d minutes\n", abbr[side].c_str(), s.Get(TeamGameStats::minorPenalties),
                s.Get(TeamGameStats::majorPenalties), s.PenaltyMinutes());
  }
  std::printf("\nScoring\n");
  if (tap.goals.empty()) std::printf("  none\n");
  // Goals are listed in the order in which the simulator delivered them.
  for (const GoalLine& g : tap.goals) {
    const int side = g.side & 1;
    // Strength > 0: the away side has more players in the box.
    const bool powerPlay = (g.strength > 0 && side == 1) || (g.strength < 0 && side == 0);
    // The mirror of the power play: strength 1 with a goal by side 0 prints SH, the same strength
    // with side 1 prints PP, and strength 0 prints neither.
    const bool shortHanded = (g.strength > 0 && side == 0) || (g.strength < 0 && side == 1);
    std::printf("  %-3s %2d:00  %-5s %s", PeriodName(g.period), g.minute, abbr[side].c_str(),
                SkaterName(l, g.scorer).c_str());
    if (g.assists[0] || g.assists[1]) {
      std::printf(" (");
      bool firstAssist = true;
      for (int assist : g.assists) {
        // The separator depends on firstAssist and not on the index, so a goal with only the
        // second assist filled prints one name without a leading comma.
        if (!assist) continue;
        std::printf("%s%s", firstAssist ? "" : ", ", SkaterName(l, assist).c_str());
        firstAssist = false;
      }
      std::printf(")");
    }
    std::printf("%s\n", powerPlay ? "  PP" : shortHanded ? "  SH" : "");
  }
  std::printf("\nGoalies            Min  Shots  Saves  GA\n");
  // The goalie lines are walked once per side, so that the away goalies are printed before the
  // home ones whatever their order in the table.
  for (int side = 0; side < 2; ++side)
    for (const GoalieGameLine& g : *l.Get<GoalieGameLineTable>(slot::kGoalieGameLines)) {
      // The side is taken from the goalie's roster record in the game tables, found by player id.
      const GameGoalie* roster =
          l.Get<GameGoalieTable>(slot::kGameGoalies)->FindByPlayer(g.Get(GoalieGameLine::playerId));
      // Goalies who never entered the game have 0 seconds and are left out, as is a line whose
      // goalie has no roster record.
      if (!roster || roster->Get(GameGoalie::home) != side || g.Get(GoalieGameLine::secondsPlayed) == 0) continue;
      std::printf("%-5s %-12s %4d %6d %6d %3d\n", abbr[side].c_str(),
                  GoalieName(l, g.Get(GoalieGameLine::playerId)).c_str(), g.MinutesPlayed(),
                  g.Get(GoalieGameLine::shotsFaced), g.Saves(), g.Get(GoalieGameLine::goalsAgainst));
    }
}

}  // namespace

// Returns 0 after printing the box score and 1 after a message on stderr.
int SimGame(const SimGameOptions& o, const std::string& databaseDir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(databaseDir, ec)) {
    std::fprintf(stderr, "%s: not a folder\n", databaseDir.c_str());
    return 1;
  }
  // Saves resolve into the database folder too; a quick-simulated game writes none.
  FolderResolver paths(databaseDir);
  SeedSequence seeds(o.seed);
  core::GameSetup setup;
  // These settings are narrowed to 8 bits, so the caller must keep them within 0 to 255; 256 would
  // arrive as 0.
  setup.period_length = static_cast<std::uint8_t>(o.periodMinutes);
  setup.difficulty = static_cast<std::uint8_t>(o.difficulty);
  setup.penalties = static_cast<std::uint8_t>(o.penalties);
  setup.fighting = static_cast<std::uint8_t>(o.fighting);
  setup.injuries = static_cast<std::uint8_t>(o.injuries);
  setup.line_change = static_cast<std::uint8_t>(o.lineChange);
  LeagueDatabase root(paths, nullptr, seeds);
  root.Create(setup, nullptr);
  LeagueManager& manager = *root.GetManager();
  // The team table is read only after this step.
  manager.Step(0);
  League& league = manager.league();
  auto* teams = league.Get<TeamTable>(slot::kTeams);
  if (!teams || teams->GetCount() == 0) {
    std::fprintf(stderr, "%s: no teams could be read\n", databaseDir.c_str());
    return 1;
  }
  // Both ids are checked before the simulation, so that the message can name the one that is
  // missing.
  for (int id : {o.away, o.home})
    if (!teams->FindByTeam(id)) {
      std::fprintf(stderr, "%s: no team %d\n", databaseDir.c_str(), id);
      return 1;
    }
  // The goals are tapped on their way to the root's recorder: the goal log keeps no
  // assists.
  Tap tap{root.GetRecorder(), {}};
  // The simulator holds the address of the local tap, so tap must outlive the simulation, and the
  // sink must be set before SimulateGame or the scoring list would miss goals.
  root.GetSimulator()->SetEventSink(&Tap::Deliver, &tap);
  // Set-up, simulation and merge in the manager, busy throughout, so the database and
  // the game tables stay in memory for the box score.
  if (!manager.SimulateGame(o.away, o.home, o.periodMinutes, o.lineChange != 0)) {
    std::fprintf(stderr, "the game of teams %d and %d was not simulated\n", o.away, o.home);
    return 1;
  }
  // The tables belong to root, so the box score has to be printed before root goes out of scope.
  PrintBoxScore(league, tap, o.periodMinutes, o);
  return 0;
}

}  // namespace leaguedb
