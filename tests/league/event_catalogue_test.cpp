// The settled meanings of the recorder's event words, each payload built the way its
// poster builds it, and where the recorder puts the result.
#include <gtest/gtest.h>

#include "recorder_fixture.h"

namespace league {
namespace {

using namespace league_test;

// Fixed clock readings in 16.16 fixed point, where 65536 stands for one second. Known values let
// the tests check how the recorder turns them into minutes and seconds.
class Clocks : public TeamClockSource {
 public:
  bool HasTeams() const override { return true; }
  // League side 0 (away) is 125.5 s in the attacking zone; side 1 is 61 s.
  std::int32_t AttackZoneClock(int side) const override { return side == 0 ? 125 * 65536 + 32768 : 61 * 65536; }
  // Side 1 comes to exactly 36 s, as 3600 / 100 is 36. The product 3600 * 65536 is taken first and
  // still fits in 32 bits.
  std::int32_t PossessionClock(int side) const override { return side == 0 ? 30 * 65536 : 3600 * 65536 / 100; }
};

class event_catalogue : public ::testing::Test {
 public:
  event_catalogue() : recorder_(&clocks_) {
    CreateGameTables(league_);
    recorder_.SetLeague(&league_);
  }
  void Play(const Event& e) { recorder_.OnGameEvent(e.View()); }
  // The index is the league side: 0 is the away team and 1 the home team, the reverse of the match
  // side given to the event builders.
  TeamGameStats& Record(int i) { return *league_.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetRecord(i); }
  // The result is dereferenced unchecked, so the id must already have a line in the table.
  SkaterGameLine& Skater(int id) { return *league_.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(id); }
  UserGameLine& User(int index) { return *league_.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(index); }

  // The recorder holds pointers to the league and the clocks. Declared last, it is destroyed
  // first, while both still exist.
  League league_;
  Clocks clocks_;
  StatsRecorder recorder_;
};

TEST_F(event_catalogue, SideFunctions) {
  EXPECT_EQ(core::HomeFlag(0), 1u);
  EXPECT_EQ(core::HomeFlag(1), 0u);
  // Match side 0 is the home team, which has home flag 1 and league side 1. The tests below rely
  // on this swap whenever they pick a record.
  EXPECT_EQ(core::LeagueSide(0), 1);
  EXPECT_EQ(core::LeagueSide(1), 0);
}

TEST_F(event_catalogue, HomeGoalGoesToRecordOneAndAwayGoalToRecordZero) {
  Play(Goal({.matchSide = 0, .scorer = 201}));
  EXPECT_EQ(Record(1).Get(TeamGameStats::goals), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::goals), 0);
  EXPECT_EQ(league_.Get<GoalLogTable>(slot::kGoalLog)->GetRecord(0)->Get(GoalLogEntry::side), 1);
  Play(Goal({.matchSide = 1, .scorer = 101}));
  EXPECT_EQ(Record(0).Get(TeamGameStats::goals), 1);
  EXPECT_EQ(league_.Get<GoalLogTable>(slot::kGoalLog)->GetRecord(1)->Get(GoalLogEntry::side), 0);
}

TEST_F(event_catalogue, FaceoffWonByTheAwayCentre) {
  Play(Faceoff(101, 201, false));
  EXPECT_EQ(Skater(101).Get(SkaterGameLine::faceoffsWon), 1);
  EXPECT_EQ(Skater(201).Get(SkaterGameLine::faceoffsLost), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::faceoffsWon), 1);
  EXPECT_EQ(Record(1).Get(TeamGameStats::faceoffsLost), 1);
}

TEST_F(event_catalogue, FightWonByTheSecondFighter) {
  Play(Fight(103, 203, true, true));
  EXPECT_EQ(Skater(203).Get(SkaterGameLine::fightsWon), 1);
  EXPECT_EQ(Skater(103).Get(SkaterGameLine::fightsLost), 1);
  EXPECT_EQ(Skater(103).Get(SkaterGameLine::fightsWon), 0);
}

TEST_F(event_catalogue, PassesGoToThePassersTeamAndClocksAreCopied) {
  // An interception is counted for the team that lost the puck: the home passer's record 1 gets
  // it, along with the time of the pass.
  Play(Pass(0, true, false, 2, 11, 12));  // home passer, picked off
  Play(Pass(0, false, true));               // home, reached
  Play(Pass(1, false, false));              // away, lost
  EXPECT_EQ(Record(1).Get(TeamGameStats::passesIntercepted), 1);
  EXPECT_EQ(Record(1).Get(TeamGameStats::lastInterceptionPeriod), 2);
  EXPECT_EQ(Record(1).Get(TeamGameStats::lastInterceptionMinute), 11);
  EXPECT_EQ(Record(1).Get(TeamGameStats::lastInterceptionSecond), 12);
  EXPECT_EQ(Record(1).Get(TeamGameStats::passesCompleted), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::passesNotCompleted), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::passesIntercepted), 0);
  // 125.5 s becomes 2 minutes and 5 seconds; the half second is dropped. The 61 s of the other
  // side become 1 minute and 1 second.
  EXPECT_EQ(Record(0).Get(TeamGameStats::attackZoneMinutes), 2);
  EXPECT_EQ(Record(0).Get(TeamGameStats::attackZoneSeconds), 5);
  EXPECT_EQ(Record(1).Get(TeamGameStats::attackZoneMinutes), 1);
  EXPECT_EQ(Record(1).Get(TeamGameStats::attackZoneSeconds), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::possessionSeconds), 30);
  EXPECT_EQ(Record(1).Get(TeamGameStats::possessionSeconds), 36);
}

TEST_F(event_catalogue, BlockedShotsAndChecks) {
  using E = core::ShotEndedEvent;
  core::EventPayload<E> p;
  p.Set(E::kShooterHomeFlag, core::HomeFlag(1));  // an away shot
  p.Set(E::kShooterId, 104);
  p.Set(E::kOtherSideGained, 1);
  Play(MakeEvent(E::kType, p));
  // The shooter is away, but the block belongs to the team that stopped the shot, so the count
  // goes to home record 1.
  EXPECT_EQ(Record(1).Get(TeamGameStats::shotsBlocked), 1);
  EXPECT_EQ(Record(0).Get(TeamGameStats::shotsBlocked), 0);

  Play(Check(0, 205, 105));
  EXPECT_EQ(Record(1).Get(TeamGameStats::hits), 1);
  EXPECT_EQ(Skater(205).Get(SkaterGameLine::hitsGiven), 1);
  EXPECT_EQ(Skater(105).Get(SkaterGameLine::hitsTaken), 1);
  EXPECT_EQ(Skater(205).Get(SkaterGameLine::hitsTaken), 0);
}

TEST_F(event_catalogue, ControllerSlotThreeIsUserLineTwo) {
  Play(Goal({.matchSide = 0, .scorer = 201, .scorerController = 3}));
  EXPECT_EQ(User(2).Get(UserGameLine::evenGoals), 1);
  EXPECT_EQ(User(2).Get(UserGameLine::shots), 1);
  EXPECT_EQ(league_.Get<GoalLogTable>(slot::kGoalLog)->GetRecord(0)->Get(GoalLogEntry::controller), 2);
  Play(Check(1, 101, 201, 13));  // slot 13 names no user line
  // Slot 0 would give index -1. Like slot 13 it must leave all twelve user lines alone.
  Play(Check(1, 101, 201, 0));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(User(i).Get(UserGameLine::hitsGiven), 0) << i;
}

TEST_F(event_catalogue, BreakawayGoalWithoutAnEarlierAttemptLeavesNotScoredAtZero) {
  Play(Goal({.matchSide = 1, .scorer = 108, .flags = core::GoalEvent::kFlagBreakaway}));
  EXPECT_EQ(Record(0).Get(TeamGameStats::breakawayGoals), 1);
  // The goal may not push the missed count below zero when no attempt was counted before it.
  EXPECT_EQ(Record(0).Get(TeamGameStats::breakawaysMissed), 0);
  EXPECT_EQ(Skater(108).Get(SkaterGameLine::breakawaysMissed), 0);
}

}  // namespace
}  // namespace league
