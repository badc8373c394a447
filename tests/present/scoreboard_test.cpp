// The arena scoreboard's data over a league built in code (club 7 the header's word 0,
// team A; club 5 word 1, team B) and two teams whose penalties run: the clock digits and
// their change words, the callbacks per event, the penalty lines, a manual replay's
// moment, the names, and the snapshot read from a second thread.
#include "present/scoreboard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/league.h"
#include "league/record_table.h"
#include "present/overlay_text_subjects.h"
#include "support/league/synthetic_league.h"
#include "support/roster_record_builder.h"

namespace {

using present::Scoreboard;
constexpr std::int32_t kSecond = 65536;
constexpr std::int32_t B = Scoreboard::kBlank;

bool g_manual = false;
std::int32_t g_replay_clock = 0;
bool ManualReplay() { return g_manual; }
std::int32_t ReplayClock() { return g_replay_clock; }

class ScoreboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace league;
    league_.AddRosters();
    League& l = league_.league();
    auto* headers = static_cast<GameHeaderTable*>(l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1));
    GameHeader* h = headers->AppendZeroed();
    h->Set(GameHeader::homeTeam, 5);
    h->Set(GameHeader::awayTeam, 7);
    auto* teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
    auto* stats = static_cast<TeamGameStatsTable*>(l.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, 2));
    for (int club : {5, 7}) {
      GameTeam* t = teams->AppendZeroed();
      t->Set(GameTeam::teamId, club);
      t->SetText(GameTeam::shortText, club == 7 ? "Glaciers" : "Northshore");
      stats_[club == 7 ? 0 : 1] = stats->AppendZeroed();
      stats_[club == 7 ? 0 : 1]->Set(TeamGameStats::teamId, club);
    }
    present::SetOverlayLeague(&l);
    for (int side = 0; side < 2; ++side) {
      saved_teams_[side] = game::g_Teams[side];
      teams_[side] = std::make_unique<game::Team>(static_cast<std::uint8_t>(side));
      game::Team& team = *teams_[side];
      team.penalties.Init();
      for (auto*& entry : team.roster) {
        delete entry;
        entry = nullptr;
      }
      team.roster_count = 0;
      // Side 1 is club 7, side 0 club 5; skater k of a club wears k + 2.
      const int club = side == 1 ? 7 : 5;
      for (int k = 0; k < 5; ++k) {
        simtest::RosterRecordBuilder record;
        record.PlayerId(league_test::SyntheticLeague::SkaterId(club, k));
        records_.push_back(std::make_unique<std::array<std::uint8_t, 68>>(record.bytes()));
        const int n = team.roster_count++;
        team.roster[n] = new game::TeamRosterEntry(n, &team, game::GamePlayerRecord(records_.back()->data()));
      }
      game::g_Teams[side] = &team;
    }
    saved_bus_ = core::g_EvtMan;
    core::g_EvtMan = &bus_;
    saved_period_ = game::g_PeriodNumber;
    saved_minutes_ = game::g_ClockMinutes;
    saved_seconds_ = game::g_ClockSeconds;
    saved_tenths_ = game::g_ClockTenths;
    SetClock(10, 0, 0);
    game::g_PeriodNumber = 2;
    g_manual = false;
    scoreboard_ = std::make_unique<Scoreboard>(snapshot_, Scoreboard::Hooks{&ManualReplay, &ReplayClock});
  }
  void TearDown() override {
    scoreboard_.reset();
    core::g_EvtMan = saved_bus_;
    game::g_PeriodNumber = saved_period_;
    game::g_ClockMinutes = saved_minutes_;
    game::g_ClockSeconds = saved_seconds_;
    game::g_ClockTenths = saved_tenths_;
    for (int side = 0; side < 2; ++side) game::g_Teams[side] = saved_teams_[side];
    present::SetOverlayLeague(nullptr);
  }
  static void SetClock(int m, int s, int t) {
    game::g_ClockMinutes = m;
    game::g_ClockSeconds = s;
    game::g_ClockTenths = t;
  }
  void Send(std::uint32_t type) {
    core::GameEvent e;
    e.type = type;
    scoreboard_->OnGameEvent(e);
  }
  // A penalty of the side's roster entry, served at once (code 10 and up a major).
  void Serve(int side, int entry, std::uint16_t code) {
    game::PenaltyQueue& q = game::g_Teams[side]->penalties;
    ASSERT_TRUE(q.Add(game::g_Teams[side]->roster[entry], code));
    ASSERT_TRUE(q.StartNext());
  }
  std::vector<std::pair<int, int>> Lines() const {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < 6; ++i) out.emplace_back(scoreboard_->line(i).number, scoreboard_->line(i).time / kSecond);
    return out;
  }

  league_test::SyntheticLeague league_;
  league::TeamGameStats* stats_[2] = {};  // team A's, team B's
  render::ScoreboardSnapshot snapshot_;
  core::EvtMan bus_;
  std::unique_ptr<Scoreboard> scoreboard_;

 private:
  std::vector<std::unique_ptr<std::array<std::uint8_t, 68>>> records_;
  std::unique_ptr<game::Team> teams_[2];
  game::Team* saved_teams_[2] = {};
  core::EvtMan* saved_bus_ = nullptr;
  std::int16_t saved_period_ = 0;
  std::int32_t saved_minutes_ = 0, saved_seconds_ = 0, saved_tenths_ = 0;
};

TEST_F(ScoreboardTest, ClockDigitsAndTheirChangeWords) {
  scoreboard_->Init(&bus_);
  EXPECT_EQ(scoreboard_->digits(), (std::array<std::int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(scoreboard_->change_words(), (std::array<std::uint32_t, 5>{1, 1, 1, 1, 1}));  // all drawn once
  struct Row {
    int m, s, t;
    std::array<std::int32_t, 4> digits;
    std::array<std::uint32_t, 5> changes;
  };
  const Row rows[] = {
      {9, 59, 9, {B, 9, 5, 9}, {0, B + 2, 11, 7, 11}},
      {9, 59, 4, {B, 9, 5, 9}, {0, 0, 0, 0, 0}},   // the tenths do not show above a minute
      {1, 0, 0, {B, 1, 0, 0}, {0, 0, 3, 2, 2}},
      {0, 59, 9, {5, 9, 9, B}, {3, 7, 11, 11, B + 2}},  // under a minute: the word is 3 once
      {0, 45, 3, {4, 5, 3, B}, {0, 6, 7, 5, 0}},
      {0, 7, 9, {B, 7, 9, B}, {0, B + 2, 9, 11, 0}},
      {1, 0, 0, {B, 1, 0, 0}, {2, 0, 3, 2, 2}},  // back above a minute (overtime's reset)
  };
  for (const Row& r : rows) {
    SetClock(r.m, r.s, r.t);
    scoreboard_->Update();
    EXPECT_EQ(scoreboard_->digits(), r.digits) << r.m << ":" << r.s << "." << r.t;
    EXPECT_EQ(scoreboard_->change_words(), r.changes) << r.m << ":" << r.s << "." << r.t;
  }
  // The clock board's five values, and the snapshot's clock for the board's texts.
  SetClock(0, 45, 3);
  scoreboard_->Update();
  EXPECT_EQ(scoreboard_->ClockBoardValues(), (std::array<std::int32_t, 5>{4, 5, 1, 3, B}));
  EXPECT_EQ(snapshot_.Read().clock, (std::array<std::int32_t, 5>{4, 5, 3, B, 1}));
}

TEST_F(ScoreboardTest, EventsRefreshTheirValuesAndCallBack) {
  std::vector<std::string> calls;
  scoreboard_->Init(&bus_);
  Scoreboard::Callbacks cb;
  cb.context = &calls;
  cb.shots = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("shots"); };
  cb.goals = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("goals"); };
  cb.period = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("period"); };
  cb.penalties = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("penalties"); };
  cb.penalty_event = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("penalty event"); };
  cb.goal_event = [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("goal event"); };
  scoreboard_->SetCallbacks(cb);
  stats_[0]->Set(league::TeamGameStats::goals, 2);
  stats_[0]->Set(league::TeamGameStats::period1Shots, 9);
  stats_[1]->Set(league::TeamGameStats::period2Shots, 4);
  struct Row {
    std::uint32_t type;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {core::kEvtSlapShot, {"shots"}},       {core::kEvtWristShot, {"shots"}},
      {core::kEvtShotAttempt, {"shots"}},    {core::kEvtBackhandShot, {"shots"}},
      {core::kEvtOneTimerShot, {"shots"}},   {core::kEvtSave, {"shots"}},
      {core::kEvtPenalties, {"penalty event"}}, {core::kEvtGoal, {"goals", "goal event", "shots"}},
      {core::kEvtPeriodStart, {"period"}},   {core::kEvtPeriodEnd, {"period"}},
      {189, {}},                             {core::kEvtFaceoffSet, {}},
  };
  for (const Row& r : rows) {
    calls.clear();
    Send(r.type);
    EXPECT_EQ(calls, r.calls) << "event " << r.type;
  }
  EXPECT_EQ(scoreboard_->goals(0), 2);
  EXPECT_EQ(scoreboard_->shots(0), 9);
  EXPECT_EQ(scoreboard_->shots(1), 4);
  EXPECT_EQ(scoreboard_->period(), 2);
  // Event 49 marks the penalties: the next update refreshes them and calls back.
  calls.clear();
  scoreboard_->Update();
  EXPECT_EQ(calls, std::vector<std::string>{"penalties"});
  calls.clear();
  scoreboard_->Update();  // no penalty runs: the lines rest
  EXPECT_TRUE(calls.empty());
  // The snapshot's first club is side 0 (team B).
  const render::ScoreboardValues v = snapshot_.Read();
  EXPECT_EQ(v.second_goals, 2);
  EXPECT_EQ(v.first_shots, 4);
  EXPECT_EQ(v.period, 2);
  // Game end: the callbacks are gone with the listener.
  scoreboard_->Shutdown();
  EXPECT_EQ(scoreboard_->change_words(), (std::array<std::uint32_t, 5>{}));
}

TEST_F(ScoreboardTest, PenaltyLinesWalkBothListsOfBothTeamsAndCloseUp) {
  Serve(1, 0, 3);   // team A: a minor of skater 0 (number 2)
  Serve(1, 1, 10);  // a major of skater 1 (number 3)
  Serve(1, 2, 4);   // another minor: the minors come first
  Serve(1, 3, 5);   // a fourth has no line
  Serve(0, 4, 2);   // team B: skater 4 (number 6)
  scoreboard_->Init(&bus_);
  EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{2, 120}, {4, 120}, {5, 120}, {6, 120}, {-1, 0}, {-1, 0}}));
  EXPECT_TRUE(scoreboard_->penalties_changed());  // refreshed every frame while penalties run
  // A power-play goal ends team A's first minor: the lines close up.
  ASSERT_NE(game::g_Teams[1]->penalties.EndFirstMinor(), nullptr);
  scoreboard_->Update();
  EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{4, 120}, {5, 120}, {3, 300}, {6, 120}, {-1, 0}, {-1, 0}}));
  // The snapshot's home entries are side 0's.
  const render::ScoreboardValues v = snapshot_.Read();
  EXPECT_EQ(v.home_penalties[0].number, 6);
  EXPECT_EQ(v.away_penalties[2].number, 3);
}

TEST_F(ScoreboardTest, AManualReplayShowsTheReplayedMoment) {
  Serve(0, 0, 3);
  scoreboard_->Init(&bus_);
  g_manual = true;
  g_replay_clock = 83 * kSecond;  // 1:23 of the period clock
  scoreboard_->Update();
  EXPECT_EQ(scoreboard_->digits(), (std::array<std::int32_t, 4>{B, 1, 2, 3}));
  // The penalty shows the time it had then: the replay's clock less the live clock's.
  const std::int32_t live = game::g_PeriodClock ? game::g_PeriodClock->GetValue() : 0;
  EXPECT_EQ(scoreboard_->line(3).time, 120 * kSecond + 83 * kSecond - live);
  g_manual = false;
}

TEST_F(ScoreboardTest, NamesAreCutAtTenCharacters) {
  scoreboard_->Init(&bus_);
  EXPECT_STREQ(scoreboard_->name(0), "Glaciers");
  EXPECT_STREQ(scoreboard_->name(1), "Northshore");
  league::GameTeam* t = league_.league().Get<league::GameTeamTable>(league::slot::kGameTeams)->FindByTeam(7);
  t->SetText(league::GameTeam::shortText, "Riverbanks!");  // fills all eleven bytes
  scoreboard_->Init(&bus_);
  EXPECT_STREQ(scoreboard_->name(0), "Riverbanks");
  EXPECT_EQ(std::string(snapshot_.Read().second_name.data()), "Riverbanks");
}

// The render side reads whole sets while the game thread publishes: a reader never sees
// the clock of one update beside the goals of another.
TEST_F(ScoreboardTest, TheSnapshotIsReadWholeFromAnotherThread) {
  scoreboard_->Init(&bus_);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const render::ScoreboardValues v = snapshot_.Read();
      // Each publication below keeps goals equal to the seconds shown.
      if (v.clock[4] == 0 && v.second_goals != v.clock[2] * 10 + v.clock[3]) torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    const int s = i % 60;
    SetClock(5, s, 0);
    stats_[0]->Set(league::TeamGameStats::goals, s);
    scoreboard_->RefreshGoals();
    scoreboard_->Update();
  }
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
