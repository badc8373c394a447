// The statistics recorder, fed with event scripts built through the catalogue.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/evt_man.h"
#include "core/play_state.h"
#include "league/evt_man_source.h"
#include "recorder_fixture.h"

namespace league {
namespace {

using namespace league_test;

// Feeds a StatsRecorder with scripted events and reads the results back from the game tables of a
// League. The tables have to exist before the first event is played. Events normally go straight
// to the recorder through Play; one test sends the same script through two buses as well and
// expects identical tables. The network role is asked for through a process-wide source, which the
// constructor replaces with one that reads role_ and the destructor puts back.
class stats_recorder : public ::testing::Test {
 public:
  // role_ is this machine's network role while the test runs.
  stats_recorder() : recorder_(nullptr), saved_role_source_(core::SetNetRoleSource([this] { return role_; })) {
    CreateGameTables(league_);
    // The recorder starts with no league and gets it here, once the tables are there to write to.
    recorder_.SetLeague(&league_);
  }
  // The installed source holds a pointer to this fixture, so leaving it in place would let later
  // code read role_ from a destroyed object.
  ~stats_recorder() override { core::SetNetRoleSource(std::move(saved_role_source_)); }
  void Play(const Event& e) { recorder_.OnGameEvent(e.View()); }
  // Tables are indexed by league side, away 0 and home 1. Events use the match side, where home is
  // 0, so the same number means opposite teams in the two places.
  TeamGameStats& Away() { return *league_.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(0); }
  TeamGameStats& Home() { return *league_.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(1); }
  // The lookup is used without a null check, so the id has to be one of the players that
  // CreateGameTables put in.
  SkaterGameLine& Skater(int id) { return *league_.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(id); }
  GoalieGameLine& GoalieLine(int id) { return *league_.Get<GoalieGameLineTable>(slot::kGoalieGameLines)->FindByGoalie(id); }
  GoalLogTable& Log() { return *league_.Get<GoalLogTable>(slot::kGoalLog); }

  League league_;
  StatsRecorder recorder_;
  core::NetRole role_ = core::NetRole::kNone;
  // Declared last so that role_ already has its value when the initialiser of this member installs
  // the source that reads it.
  core::NetRoleSource saved_role_source_;
};

// Home is match side 0: home skaters 201-220, away skaters 101-120.
TEST_F(stats_recorder, GoalCases) {
  // The script plays the events and the check reads the tables, each case on tables of its own.
  struct Case {
    const char* name;
    std::function<void(stats_recorder&)> script;
    std::function<void(stats_recorder&)> check;
  };
  const Case cases[] = {
      {"a home goal on a 5-on-3 is one power-play goal and one opportunity, nobody's plus/minus moves",
       [](stats_recorder& r) {
         r.Play(Goal({.matchSide = 0, .scorer = 201, .assist1 = 202, .strength = 2, .defendingGoalie = 2001,
                      .onIce = {203, 204}, .defenders = {101, 102, 103}}));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Home().Get(TeamGameStats::powerPlayGoals), 1);
         EXPECT_EQ(r.Home().Get(TeamGameStats::powerPlayOpportunities), 1);
         EXPECT_EQ(r.Skater(201).Get(SkaterGameLine::powerPlayGoals), 1);
         EXPECT_EQ(r.Skater(202).Get(SkaterGameLine::powerPlayAssists), 1);
         // One id for each part in the goal: the scorer, a teammate on the ice and a defender.
         for (int id : {201, 203, 101}) EXPECT_EQ(r.Skater(id).Get(SkaterGameLine::plusMinus), 0) << id;
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::goalsAgainst), 1);
         // No save was played, so this shot comes from the goal itself.
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::shotsFaced), 1);
         EXPECT_EQ(r.Home().Get(TeamGameStats::powerPlayShots), 1);
       }},
      {"an away short-handed goal at strength +1 gives plus/minus to both teams",
       [](stats_recorder& r) {
         // A positive strength means that the home side has the advantage, and the away side
         // scores, so the goal is short-handed. Unlike a power-play goal, it moves plus/minus.
         r.Play(Goal({.matchSide = 1, .scorer = 101, .strength = 1, .defendingGoalie = 2101, .onIce = {102},
                      .defenders = {201, 202}}));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Away().Get(TeamGameStats::shortHandedGoals), 1);
         EXPECT_EQ(r.Skater(101).Get(SkaterGameLine::shortHandedGoals), 1);
         EXPECT_EQ(r.Skater(101).Get(SkaterGameLine::plusMinus), 1);
         EXPECT_EQ(r.Skater(102).Get(SkaterGameLine::plusMinus), 1);
         EXPECT_EQ(r.Skater(201).Get(SkaterGameLine::plusMinus), -1);
       }},
      {"an empty-net goal leaves the defending goalie lines alone; the sixth skater gets -1",
       [](stats_recorder& r) {
         // No defending goalie is given, which the log entry is expected to show as id 0.
         r.Play(Goal({.matchSide = 0, .scorer = 205, .defenders = {101, 102, 103, 104, 105, 106}}));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::goalsAgainst), 0);
         EXPECT_EQ(r.GoalieLine(2002).Get(GoalieGameLine::goalsAgainst), 0);
         EXPECT_EQ(r.Skater(106).Get(SkaterGameLine::plusMinus), -1);
         EXPECT_EQ(r.Log().GetRecord(0)->Get(GoalLogEntry::defendingGoalieId), 0);
       }},
      {"a scored one-timer moves the attempt to the scored counter",
       [](stats_recorder& r) {
         // The attempt has to come first. It is counted as missed, and the goal then takes it out
         // of the missed counter and adds it to the scored one, so the miss ends at 0.
         r.Play(ShotAttempt(45, 0, 207, true));
         r.Play(Goal({.matchSide = 0, .scorer = 207, .flags = 8}));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Home().Get(TeamGameStats::oneTimerGoals), 1);
         EXPECT_EQ(r.Home().Get(TeamGameStats::oneTimersMissed), 0);
         EXPECT_EQ(r.Skater(207).Get(SkaterGameLine::oneTimerGoals), 1);
         EXPECT_EQ(r.Skater(207).Get(SkaterGameLine::oneTimersMissed), 0);
       }},
      {"a penalty-shot goal with the breakaway flag is only a penalty-shot goal",
       [](stats_recorder& r) { r.Play(Goal({.matchSide = 1, .scorer = 110, .flags = 16 | 4})); },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Away().Get(TeamGameStats::penaltyShotGoals), 1);
         EXPECT_EQ(r.Away().Get(TeamGameStats::breakawayGoals), 0);
         EXPECT_EQ(r.Skater(110).Get(SkaterGameLine::breakawayGoals), 0);
       }},
      {"a network client counts a power-play goal as an even goal and nothing else",
       [](stats_recorder& r) {
         // The role is read again for each event, so it can change in the middle of a script.
         r.role_ = core::NetRole::kClient;
         r.Play(Goal({.matchSide = 0, .scorer = 201, .assist1 = 202, .strength = 1, .defendingGoalie = 2001}));
         r.Play(Faceoff(101, 201, true));
         r.role_ = core::NetRole::kStopping;  // left over from a stopped network game: records in full
         r.Play(Faceoff(101, 201, true));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Home().Get(TeamGameStats::goals), 1);
         EXPECT_EQ(r.Home().Get(TeamGameStats::powerPlayGoals), 0);
         EXPECT_EQ(r.Skater(201).Get(SkaterGameLine::evenGoals), 1);
         EXPECT_EQ(r.Skater(201).Get(SkaterGameLine::shots), 0);
         EXPECT_EQ(r.Skater(202).Get(SkaterGameLine::powerPlayAssists), 0);
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::goalsAgainst), 0);
         EXPECT_EQ(r.Log().GetCount(), 0);
         // Two identical faceoffs were played. The one as a client is ignored and the one after
         // the change of role counts, which gives 1.
         EXPECT_EQ(r.Home().Get(TeamGameStats::faceoffsWon), 1);
       }},
      {"a save stores the clock as shown, a goal the elapsed time",
       [](stats_recorder& r) {
         r.Play(Save(1, 2001, 205, 0, 2, 14, 30));
       },
       [](stats_recorder& r) {
         EXPECT_EQ(r.Home().Get(TeamGameStats::period2Shots), 1);
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotPeriod), 2);
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotMinute), 14);
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotSecond), 30);
         EXPECT_EQ(r.Skater(205).Get(SkaterGameLine::shots), 1);
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::shotsFaced), 1);
         // Played from the check and not the script, because the goal overwrites the last-shot
         // fields that were just compared with the save's 14:30.
         r.Play(Goal({.matchSide = 0, .scorer = 205, .period = 3, .minute = 5, .second = 29}));
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotPeriod), 3);
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotMinute), 5);
         EXPECT_EQ(r.Home().Get(TeamGameStats::lastShotSecond), 29);
       }},
      {"the 201st goal is counted everywhere but not logged",
       [](stats_recorder& r) {
         // Even numbers are home goals, so 0 to 200 gives 101 for home and 100 for away.
         for (int i = 0; i < 201; ++i) r.Play(Goal({.matchSide = i % 2, .scorer = i % 2 ? 103 : 203}));
       },
       [](stats_recorder& r) {
         // The log is full at 200 entries and leaves out the last goal, while the team total still
         // reaches 101.
         EXPECT_EQ(r.Log().GetCount(), 200);
         EXPECT_EQ(r.Home().Get(TeamGameStats::goals), 101 % 128);
         EXPECT_EQ(r.Skater(203).Get(SkaterGameLine::evenGoals), 31) << "a full counter stays full";
       }},
      {"a fifth-period goal is logged with period bits 3, the goalie who scores as his own goalie",
       [](stats_recorder& r) {
         r.Play(Goal({.matchSide = 1, .scorer = 2001, .scorerIsGoalie = true, .period = 5, .minute = 1, .second = 2}));
       },
       [](stats_recorder& r) {
         const GoalLogEntry& e = *r.Log().GetRecord(0);
         EXPECT_EQ(e.Get(GoalLogEntry::periodBits), 3);
         // The event names match side 1, the away team, and the log stores it as league side 0.
         EXPECT_EQ(e.Get(GoalLogEntry::side), 0);
         EXPECT_EQ(e.Get(GoalLogEntry::scorerIsGoalie), 1);
         EXPECT_EQ(e.Get(GoalLogEntry::scoringGoalieId), 2001);
         EXPECT_EQ(e.Get(GoalLogEntry::controller), 31);
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::goals), 1);
         // He is also the goalie in his team's net, so his own goal counts once as scored and once
         // as a goal for his team while he played.
         EXPECT_EQ(r.GoalieLine(2001).Get(GoalieGameLine::goalsForInNet), 1);
         EXPECT_EQ(r.Away().Get(TeamGameStats::overtimeShots), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder stays attached while the tables are freed and made anew in the same league.
    // This works only as long as it finds them through the league for each event and keeps no
    // pointers to the old ones.
    league_.FreeTables();
    CreateGameTables(league_);
    // The network case leaves another role behind, which would otherwise carry over into the cases
    // after it.
    role_ = core::NetRole::kNone;
    c.script(*this);
    c.check(*this);
  }
}

TEST_F(stats_recorder, ShiftKindsForSkatersAndGoalies) {
  Play(Shift(204, false, 0, 0, 1, 3, 50));
  Play(Shift(204, false, 1, 0, 1, 5, 10));  // 1:20 on the ice, borrowing a minute
  EXPECT_EQ(Skater(204).Get(SkaterGameLine::iceSeconds), 80);
  // The third kind of shift event carries a total, which replaces what was counted: 600 and not 80
  // + 600.
  Play(Shift(204, false, 2, 600, 2, 0, 0));
  EXPECT_EQ(Skater(204).Get(SkaterGameLine::iceSeconds), 600);
  Play(Shift(2101, true, 0, 0, 1, 0, 0));
  EXPECT_EQ(GoalieLine(2101).Get(GoalieGameLine::regulationUnits), 12);  // 20-minute periods
  // From 0:00 to 20:00 is 1200 seconds, added when the goalie comes off.
  Play(Shift(2101, true, 1, 0, 1, 20, 0));
  EXPECT_EQ(GoalieLine(2101).Get(GoalieGameLine::secondsPlayed), 1200);
  Play(Shift(2101, true, 2, 3000, 3, 0, 0));
  // As with skaters, the total replaces the 1200 seconds counted before and is not added to them.
  EXPECT_EQ(GoalieLine(2101).Get(GoalieGameLine::secondsPlayed), 3000);
}

TEST_F(stats_recorder, PenaltiesFightsInjuriesAndPeriods) {
  // The first list is the away team's, the second the home team's, as pairs of player and penalty.
  // Each side ends with one minor and one major, and skater 102's penalty of 12 must not count as
  // a minor.
  Play(Penalties({{101, 2}, {102, 12}}, {{201, 4}, {202, 10}}));
  EXPECT_EQ(Away().Get(TeamGameStats::minorPenalties), 1);
  EXPECT_EQ(Away().Get(TeamGameStats::majorPenalties), 1);
  EXPECT_EQ(Home().Get(TeamGameStats::minorPenalties), 1);
  EXPECT_EQ(Home().Get(TeamGameStats::majorPenalties), 1);
  EXPECT_EQ(Skater(101).Get(SkaterGameLine::minorPenalties), 1);
  EXPECT_EQ(Skater(102).Get(SkaterGameLine::minorPenalties), 0);

  Play(Penalties({{103, 1}, {104, 1}, {105, 1}}, {{203, 1}, {204, 1}, {205, 1}}, 7, 7));
  // Three penalties a side were listed, so 1 grows to 4, whatever the two 7s passed at the end of
  // the call.
  EXPECT_EQ(Away().Get(TeamGameStats::minorPenalties), 1 + 3);
  EXPECT_EQ(Home().Get(TeamGameStats::minorPenalties), 1 + 3);

  // With neither man marked as the winner, the fight counts as drawn for both. In the next one the
  // first is the winner, so the second gets the loss.
  Play(Fight(106, 206, false, false));
  EXPECT_EQ(Skater(106).Get(SkaterGameLine::fightsDrawn), 1);
  EXPECT_EQ(Skater(206).Get(SkaterGameLine::fightsDrawn), 1);
  Play(Fight(106, 206, true, false));
  EXPECT_EQ(Skater(106).Get(SkaterGameLine::fightsWon), 1);
  EXPECT_EQ(Skater(206).Get(SkaterGameLine::fightsLost), 1);

  using E = core::InjuryEvent;
  // Even numbers are away injuries and odd ones home, 11 for each side.
  for (int i = 0; i < 22; ++i) {
    core::EventPayload<E> p;
    p.Set(E::kHomeFlag, i % 2);
    p.Set(E::kPlayerId, 101 + i % 20);
    p.Set(E::kLengthDays, 9);
    p.Set(E::kKind, 2);
    p.Set(E::kInjuryCode, 33);
    Play(MakeEvent(E::kType, p));
  }
  auto* injuries = league_.Get<GameInjuryTable>(slot::kGameInjuries);
  EXPECT_EQ(injuries->GetCount(), 20);
  // The table stops at 20, but the team count goes on: number 20 is an away injury that found no
  // room in the table, and it still makes the count 11 and not 10.
  EXPECT_EQ(Away().Get(TeamGameStats::injuries), 11 % 16);
  const GameInjury& first = *injuries->GetRecord(0);
  EXPECT_EQ(first.Get(GameInjury::playerId), 101);
  EXPECT_EQ(first.Get(GameInjury::length), 9);
  EXPECT_EQ(first.Get(GameInjury::kind), 2);
  EXPECT_EQ(first.Get(GameInjury::injuryCode), 33);

  // This event has no payload, and its arrival alone moves the game header on to period 2.
  Play(Event{111, {}});
  EXPECT_EQ(league_.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Get(GameHeader::period), 2);
}

// The attack-zone and possession times follow the team clocks by league side (away
// first) at every pass's end and again at every period's end, so a team that keeps
// the puck after the match's last pass is credited with that time too.
TEST_F(stats_recorder, PossessionTimesFollowTheClocksToThePeriodsEnd) {
  // Clocks set by hand, indexed by league side, so the test decides what the recorder reads at
  // each event.
  struct Clocks : TeamClockSource {
    std::int32_t zone[2] = {}, possession[2] = {};
    bool HasTeams() const override { return true; }
    std::int32_t AttackZoneClock(int side) const override { return zone[side]; }
    std::int32_t PossessionClock(int side) const override { return possession[side]; }
  } clocks;
  recorder_.SetClocks(&clocks);
  // Clock values carry 16 fraction bits, so one second is 65536 and 108 seconds are 108 << 16.
  const auto seconds = [](int s) { return s << 16; };
  clocks.possession[0] = seconds(108);  // away: 1:48
  clocks.possession[1] = seconds(30);
  clocks.zone[1] = seconds(61);
  using E = core::PassEndedEvent;
  core::EventPayload<E> pass;
  pass.Set(E::kPasserHomeFlag, 1);
  pass.Set(E::kReached, 1);
  // Setting the clocks changes no table by itself; this event makes the recorder copy them.
  Play(MakeEvent(E::kType, pass));
  EXPECT_EQ(Away().TimeB(), 108);
  EXPECT_EQ(Home().TimeB(), 30);
  EXPECT_EQ(Home().TimeA(), 61);
  EXPECT_EQ(Home().Get(TeamGameStats::possessionMinutes), 0);
  // The home side then keeps the puck to the final whistle without another pass.
  clocks.possession[1] = seconds(586);
  Play(Event{core::kEvtPeriodEnd, {}});
  // The clock is a running total, so its 586 seconds replace the 30 stored earlier and are not
  // added to them.
  EXPECT_EQ(Home().TimeB(), 586);
  EXPECT_EQ(Home().Get(TeamGameStats::possessionMinutes), 9);
  // 586 seconds are 9 minutes, or 540 seconds, and 46 more.
  EXPECT_EQ(Home().Get(TeamGameStats::possessionSeconds), 46);
  // The away clock did not move between the two events. Copying it a second time must leave 108
  // and not double it.
  EXPECT_EQ(Away().TimeB(), 108);
  // The recorder is a fixture member and outlives the local clocks, so its pointer to them has to
  // be cleared before this function ends.
  recorder_.SetClocks(nullptr);
}

// A counter stops at the most its field holds: the 5-bit count of breakaways of a
// long match stays at 31 rather than wrapping round to a small number, and a goal
// still moves one from missed to scored.
TEST_F(stats_recorder, CountersStopAtTheirFieldsMostInsteadOfWrapping) {
  using E = core::BreakawayEvent;
  for (int i = 0; i < 40; ++i) {
    core::EventPayload<E> p;
    p.Set(E::kHomeFlag, 0);
    p.Set(E::kPlayerId, 101);
    Play(MakeEvent(E::kType, p));
  }
  EXPECT_EQ(Away().Get(TeamGameStats::breakawaysMissed), 31);
  EXPECT_EQ(Skater(101).Get(SkaterGameLine::breakawaysMissed), 15);  // a 4-bit field
  GoalSpec goal;
  // Match side 1 is the away team, the same one that home flag 0 named in the breakaways above.
  goal.matchSide = 1;
  goal.scorer = 101;
  goal.flags = core::GoalEvent::kFlagBreakaway;
  Play(Goal(goal));
  EXPECT_EQ(Away().Get(TeamGameStats::breakawayGoals), 1);
  // The goal takes its one from the full counter, 31 - 1 = 30, and not from the 40 breakaways that
  // were played.
  EXPECT_EQ(Away().Get(TeamGameStats::breakawaysMissed), 30);
  // Moving one between the pair leaves its total at 30 + 1 = 31.
  EXPECT_EQ(Away().PairTotalB(), 31);
}

// Shots on goal with the man advantage: which side has it follows the goalie's side and the
// strength's sign; the shots-in-this-power-play counter starts again after the power play ends.
TEST_F(stats_recorder, PowerPlayShotsFollowTheAdvantageAndRestartAfterItEnds) {
  auto powerPlayEnded = [](bool awayHad) {
    core::EventPayload<core::PowerPlayEndedEvent> p;
    p.Set(core::PowerPlayEndedEvent::kAwayHadAdvantage, awayHad ? 1 : 0);
    return MakeEvent(core::PowerPlayEndedEvent::kType, p);
  };
  // Home goalie (match side 0): the away team shoots with the advantage only below 0.
  Play(Save(0, 2001, 105, -1));
  Play(Save(0, 2001, 105, -1));
  Play(Save(0, 2001, 105, +1));
  // Three shots were played. The one at +1 came while the home team had the advantage, so two
  // remain.
  EXPECT_EQ(Away().Get(TeamGameStats::powerPlayShots), 2);
  EXPECT_EQ(Away().Get(TeamGameStats::currentPowerPlayShots), 2);
  // Away goalie (match side 1): the home team shoots with the advantage only above 0.
  Play(Save(1, 2101, 205, +1));
  Play(Save(1, 2101, 205, -1));
  EXPECT_EQ(Home().Get(TeamGameStats::powerPlayShots), 1);
  EXPECT_EQ(Home().Get(TeamGameStats::currentPowerPlayShots), 1);
  // The away power play ends; its next one counts from the start, the total goes on.
  Play(powerPlayEnded(true));
  // The end of the power play does not clear the counter at once. The old value stays readable
  // until the next shot with the advantage, which starts again at 1.
  EXPECT_EQ(Away().Get(TeamGameStats::currentPowerPlayShots), 2);
  Play(Save(0, 2001, 105, -2));
  EXPECT_EQ(Away().Get(TeamGameStats::currentPowerPlayShots), 1);
  // The total is not touched by the restart: 2 shots from the first power play and 1 from the
  // second.
  EXPECT_EQ(Away().Get(TeamGameStats::powerPlayShots), 3);
  Play(Save(0, 2001, 105, -2));
  EXPECT_EQ(Away().Get(TeamGameStats::currentPowerPlayShots), 2);
  EXPECT_EQ(Home().Get(TeamGameStats::currentPowerPlayShots), 1);  // the home counter untouched
}

TEST_F(stats_recorder, ShortOrMissingPayloadsChangeNothing) {
  // A copy of all the game tables' bytes, so a change to any counter shows up, not just to the
  // ones a goal would touch.
  const std::vector<std::uint8_t> before = GameTableBytes(league_);
  Event missing{52, {}};
  // The 100 bytes are all 1 and not 0, so a recorder that read as far as the payload goes would
  // change some counter and be caught.
  Event shortGoal{52, std::vector<std::uint8_t>(100, 1)};
  Play(missing);
  Play(shortGoal);
  Play(Event{49, std::vector<std::uint8_t>(87, 3)});
  EXPECT_EQ(GameTableBytes(league_), before);
}

TEST_F(stats_recorder, BusAndDirectDeliveryWriteTheSameTables) {
  const std::vector<Event> script = {Faceoff(101, 201, false), Pass(0, false, true), Pass(1, true, false, 1, 3, 4),
                                     Check(0, 203, 104, 2),    Save(0, 2101, 105, -1, 1, 7, 8),
                                     Goal({.matchSide = 1, .scorer = 106, .assist1 = 107, .defendingGoalie = 2101,
                                           .defenders = {201, 202}}),
                                     Penalties({{101, 2}}, {}), Event{111, {}}};
  for (const Event& e : script) Play(e);
  const std::vector<std::uint8_t> direct = GameTableBytes(league_);

  // A league with fresh tables of its own, so the bytes can match only if this path records the
  // same as the direct one.
  League viaBus;
  CreateGameTables(viaBus);
  FakeBus bus;
  StatsRecorder listener(nullptr);
  listener.Attach(viaBus, bus);
  EXPECT_EQ(bus.FirstPriority(), StatsRecorder::kListenerPriority);
  for (const Event& e : script) bus.Deliver(e);
  EXPECT_EQ(GameTableBytes(viaBus), direct);

  // After Detach the whole script is delivered once more. A recorder still listening would count
  // everything twice and the tables would differ.
  listener.Detach();
  EXPECT_EQ(bus.ListenerCount(), 0u);
  for (const Event& e : script) bus.Deliver(e);
  EXPECT_EQ(GameTableBytes(viaBus), direct);

  // The same stream through the core's event bus.
  League viaEvtMan;
  CreateGameTables(viaEvtMan);
  core::EvtMan evtMan;
  EvtManEventSource port(evtMan);
  StatsRecorder busListener(nullptr);
  busListener.Attach(viaEvtMan, port);
  for (const Event& e : script) {
    // The bus creates the event together with its payload buffer, so the scripted bytes are copied
    // into that buffer. The buffer must hold at least as many bytes as the script supplies; the
    // size test below compares the two size tables.
    core::GameEvent* event = evtMan.NewEvent(static_cast<std::uint32_t>(e.type));
    // An event without a scripted payload may have a null buffer. For any other, the assert stops
    // the test before the copy would write through a null pointer.
    ASSERT_TRUE(e.payload.empty() || event->payload != nullptr) << e.type;
    if (!e.payload.empty()) std::memcpy(event->payload, e.payload.data(), e.payload.size());
    evtMan.Post(event);
    // Each event is taken through the bus before the next one is posted, which keeps the script's
    // order.
    core::EvtMan::Process(&evtMan);
    core::EvtMan::Flush(&evtMan);
  }
  EXPECT_EQ(GameTableBytes(viaEvtMan), direct);
  busListener.Detach();
}

// The recorder ignores payloads that are too short. If it expected more bytes for a type than the
// bus supplies, it would drop real events without any error, so the sizes on both sides have to be
// changed together.
TEST_F(stats_recorder, CatalogueSizesMatchTheBus) {
  for (int type : {6, 7, 8, 9, 11, 12, 13, 41, 45, 48, 49, 52, 54, 90, 93, 102, 111, 120, 121, 215, 216})
    EXPECT_EQ(core::RecorderEventPayloadSize(type), core::EventPayloadSize(static_cast<std::uint32_t>(type))) << type;
}

}  // namespace
}  // namespace league
