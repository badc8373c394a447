// Goal credit and the reactions to a goal: the goal event's 41 words (scorer,
// assists, the others on the ice, time, strength, flags), the gathering of the
// scorers, the team scored on (penalties, goalie change, turning away) and the
// winners' gathering at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::Team;
using game::ToFixed;
using simtest::ScriptedRandom;
using W = core::GoalEvent;

class GoalCredit : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_shot_speed_ = game::g_LastShotSpeed;
    saved_one_timer_ = game::g_LastShotOneTimer;
    game::g_LastShotSpeed = 0;
    game::g_LastShotOneTimer = 0;
    saved_pulled_[0] = setup->home_goalie_pulled;
    saved_pulled_[1] = setup->away_goalie_pulled;
  }
  void TearDown() override {
    game::g_LastShotSpeed = saved_shot_speed_;
    game::g_LastShotOneTimer = saved_one_timer_;
    setup->home_goalie_pulled = saved_pulled_[0];
    setup->away_goalie_pulled = saved_pulled_[1];
    SkaterScenario::TearDown();
  }
  Team& Home() { return *game::g_Teams[0]; }
  Team& Away() { return *game::g_Teams[1]; }

  // A side's five skaters in slots 0-4 (by line position) and, when asked, its goalie.
  std::vector<Player*> Line(int side, bool goalie) {
    std::vector<Player*> line;
    const std::int32_t sign = side == 0 ? 1 : -1;
    for (int slot = 0; slot < 5; ++slot) line.push_back(Skater(side, slot, 600 * slot - 1200, sign * 2000));
    if (goalie) line.push_back(Skater(side, 5, 0, -sign * 8200));
    return line;
  }
  // A dressed player of the side who is on the bench.
  game::TeamRosterEntry* BenchEntry(int side, int skip = 0) {
    Team& t = *game::g_Teams[side];
    for (int n = 0; n < t.roster_count; ++n) {
      game::TeamRosterEntry* e = t.roster[n];
      if (e != nullptr && !e->IsGoalie() && e->state == game::TeamRosterEntry::kOnBench && skip-- == 0) return e;
    }
    ADD_FAILURE() << "no bench player";
    return nullptr;
  }
  static std::uint32_t Id(const Player* p) { return static_cast<std::uint32_t>(p->PlayerId() & 0xFFF); }
  static std::uint32_t Id(const game::TeamRosterEntry* e) { return static_cast<std::uint32_t>(e->PlayerId() & 0xFFF); }

  // The scoring side's credit, delivered: the goal event.
  const simtest::RecordedEvent& Credit(int side) {
    events->Clear();
    game::g_Teams[side]->CreditGoal();
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtGoal);
    EXPECT_NE(e, nullptr);
    static const simtest::RecordedEvent kNone{};
    return e != nullptr ? *e : kNone;
  }
  static std::uint32_t Word(const simtest::RecordedEvent& e, int w) {
    return static_cast<std::size_t>(w) < e.payload.size() ? e.payload[static_cast<std::size_t>(w)] : 0xDEADu;
  }

 private:
  std::int32_t saved_shot_speed_ = 0;
  std::uint8_t saved_one_timer_ = 0;
  std::uint8_t saved_pulled_[2] = {};
};

TEST_F(GoalCredit, EvenStrengthGoalNamesScorerAssistsAndBothLines) {
  const std::vector<Player*> home = Line(0, true);
  const std::vector<Player*> away = Line(1, true);
  Home().last_touch = home[0]->roster_index;
  Home().prev_touch = home[1]->roster_index;
  Home().third_touch = home[2]->roster_index;
  game::g_LastShotSpeed = 88;
  puck().shot_origin_y = ToFixed(2900);  // inside the attacking zone
  ScriptedRandom words;
  for (int i = 0; i < 16; ++i) words.Push(0);
  const simtest::RecordedEvent& e = Credit(0);
  EXPECT_EQ(Home().goals, 1);
  EXPECT_EQ(e.flags & 1, 0) << "side 0 scored";
  EXPECT_EQ(e.team, 0) << "no flags at even strength with a goalie in net";
  EXPECT_EQ(e.value, 88);
  EXPECT_EQ(e.slots & 0xFFFFFF, home[0]->roster_index | home[1]->roster_index << 8 | home[2]->roster_index << 16);
  EXPECT_EQ(e.param3, home[5]->roster_index | away[5]->roster_index << 8);
  const std::uint32_t expected[41] = {
      0, 1, 0, 0, 0, 0, 0, 0, 88, 1,                                         // flags .. home flag
      Id(home[0]), 0, 0,                                                     // scorer
      Id(home[1]), 0, 0, 1, Id(home[2]), 0, 0, 1,                            // assists
      Id(home[3]), 0, Id(home[4]), 0, Id(home[5]), 0, 1,                     // the others
      Id(away[0]), 0, Id(away[1]), 0, Id(away[2]), 0, Id(away[3]), 0, Id(away[4]), 0,  // defenders
      Id(away[5]), 0, 1};
  ASSERT_EQ(e.payload.size(), 41u);
  for (int w = 0; w < 41; ++w) EXPECT_EQ(e.payload[static_cast<std::size_t>(w)], expected[w]) << "word " << w;
}

TEST_F(GoalCredit, WithoutAssistsTheAssistPlacesHoldTeamMates) {
  const std::vector<Player*> home = Line(0, true);
  Line(1, true);
  Home().last_touch = home[2]->roster_index;
  ScriptedRandom words;
  for (int i = 0; i < 16; ++i) words.Push(0);
  const simtest::RecordedEvent& e = Credit(0);
  EXPECT_EQ(Word(e, W::kScorerId), Id(home[2]));
  EXPECT_EQ(Word(e, W::kAssist1Id), Id(home[0]));
  EXPECT_EQ(Word(e, W::kAssist1Credited), 0u);
  EXPECT_EQ(Word(e, W::kAssist2Id), Id(home[1]));
  EXPECT_EQ(Word(e, W::kAssist2Credited), 0u);
  EXPECT_EQ(Word(e, W::kFourthId), Id(home[3]));
  EXPECT_EQ(Word(e, W::kFifthId), Id(home[4]));
  EXPECT_EQ(Word(e, W::kSixthId), Id(home[5]));
}

// A chain reset by the other side leaves lastTouch 255: nobody is read from the
// roster, the scorer words stay 0 and nobody skates off as the scorer.
TEST_F(GoalCredit, AnOwnGoalWithNoScorerReadsNoRosterEntry) {
  const std::vector<Player*> away = Line(1, true);
  Line(0, true);
  Away().last_touch = Away().prev_touch = Away().third_touch = 255;
  // Gathering (no scorer): y 7100 + 3, negated for end 1; x -(2000 + 100 * 2), turned
  // on an odd frame; then one timer word for each skater.
  gc().frame_counter = 1;
  ScriptedRandom words{3, 2, 0, 1, 2, 3, 0};
  const simtest::RecordedEvent& e = Credit(1);
  EXPECT_EQ(e.flags & 1, 1);
  EXPECT_EQ(Word(e, W::kScorerHomeFlag), 0u);
  EXPECT_EQ(Word(e, W::kScorerId), 0u);
  EXPECT_EQ(Word(e, W::kScorerIsGoalie), 0u);
  EXPECT_EQ(Word(e, W::kAssist1Credited), 0u);
  EXPECT_EQ(Word(e, W::kAssist1Id), Id(away[0]));
  EXPECT_EQ(e.slots & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Away().celebrate_y, ToFixed(-7103));
  EXPECT_EQ(Away().celebrate_x, ToFixed(2200));
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(away[static_cast<std::size_t>(slot)]->move_kind, 12) << slot;
    EXPECT_EQ(away[static_cast<std::size_t>(slot)]->timer0, 1024 + (slot & 3)) << slot;
  }
  EXPECT_EQ(words.left(), 0u);
}

// Both assists have gone to the bench: five skaters and the goalie remain on the ice.
// The goalie keeps words 25-27; the skaters fill 21-24 and the rest are left out,
// never running into the conceding team's words.
TEST_F(GoalCredit, AssistsOnTheBenchLeaveTheGoalieHisPlace) {
  const std::vector<Player*> home = Line(0, true);
  const std::vector<Player*> away = Line(1, true);
  game::TeamRosterEntry* first = BenchEntry(0, 0);
  game::TeamRosterEntry* second = BenchEntry(0, 1);
  Home().last_touch = home[0]->roster_index;
  Home().prev_touch = first->roster_index;
  Home().third_touch = second->roster_index;
  ScriptedRandom words;
  for (int i = 0; i < 16; ++i) words.Push(0);
  const simtest::RecordedEvent& e = Credit(0);
  EXPECT_EQ(Word(e, W::kAssist1Id), Id(first));
  EXPECT_EQ(Word(e, W::kAssist1Credited), 1u);
  EXPECT_EQ(Word(e, W::kAssist2Id), Id(second));
  EXPECT_EQ(Word(e, W::kAssist2Credited), 1u);
  EXPECT_EQ(Word(e, W::kFourthId), Id(home[1]));
  EXPECT_EQ(Word(e, W::kFifthId), Id(home[2]));
  EXPECT_EQ(Word(e, W::kSixthId), Id(home[5]));
  EXPECT_EQ(Word(e, W::kSixthIsGoalie), 1u);
  EXPECT_EQ(Word(e, W::kDefenderFirstId), Id(away[0]));
  EXPECT_EQ(Word(e, W::kDefendingSixthId), Id(away[5]));
}

// Bit 5 means the team scored on had nobody in goal, whatever the scorers did with
// their own goalie; the sixth place holds a sixth skater or nothing.
TEST_F(GoalCredit, EmptyNetFlagFollowsTheConcedingGoalieOnly) {
  struct Row {
    const char* what;
    bool scorer_goalie, conceding_goalie, conceding_sixth;
  };
  const Row rows[] = {
      {"both goalies pulled, a sixth skater", false, false, true},
      {"both goalies pulled, five skaters", false, false, false},
      {"scorers pulled theirs only", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    const std::vector<Player*> home = Line(0, r.scorer_goalie);
    const std::vector<Player*> away = Line(1, r.conceding_goalie);
    Player* sixth = r.conceding_sixth ? Away().PutOnIce(5, BenchEntry(1)->roster_index) : nullptr;
    if (sixth != nullptr) sixth->position = game::kExtraAttacker;
    Home().last_touch = home[0]->roster_index;
    ScriptedRandom words;
    for (int i = 0; i < 16; ++i) words.Push(0);
    const simtest::RecordedEvent& e = Credit(0);
    const std::uint32_t empty = r.conceding_goalie ? 0 : 32;
    EXPECT_EQ(e.team & 32, empty);
    EXPECT_EQ(Word(e, W::kFlags) & 32, empty);
    EXPECT_EQ(e.param3 >> 8, r.conceding_goalie ? away[5]->roster_index : 255);
    EXPECT_EQ(e.param3 & 0xFF, 255);
    EXPECT_EQ(Word(e, W::kDefendingSixthId), sixth != nullptr ? Id(sixth) : r.conceding_goalie ? Id(away[5]) : 0u);
    EXPECT_EQ(Word(e, W::kDefendingSixthIsGoalie), r.conceding_goalie ? 1u : 0u);
  }
}

TEST_F(GoalCredit, TimeWordsCountThePeriodElapsed) {
  struct Row {
    std::int32_t left;  // whole seconds on the period clock
    std::uint32_t minute, second;
  };
  const Row rows[] = {{1170, 0, 30}, {1200, 0, 0}, {61, 18, 59}, {60, 19, 0}, {0, 20, 0}};
  Line(0, true);
  Line(1, true);
  for (const Row& r : rows) {
    game::g_PeriodClock->Set(ToFixed(r.left), 0, game::kGameTimeRate);
    ScriptedRandom words;
    for (int i = 0; i < 16; ++i) words.Push(0);
    const simtest::RecordedEvent& e = Credit(0);
    EXPECT_EQ(Word(e, W::kMinute), r.minute) << r.left;
    EXPECT_EQ(Word(e, W::kSecond), r.second) << r.left;
  }
}

// The flags of the situation: strength by minors served, a penalty shot (which takes
// none of the strength or puck bits), the puck's own shot bits less the ones that
// would read as a breakaway, a one-timer or an empty net, the faceoff and rebound
// counters, possession and the beaten goalie, the scorer's breakaway carry.
TEST_F(GoalCredit, FlagsOfTheSituation) {
  struct Row {
    const char* what;
    int home_minors, away_minors, spot;
    std::int32_t puck_flags;
    std::int16_t faceoff, rebound;
    int last_carrier_side;
    bool beaten, one_timer, breakaway;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {"even", 0, 0, 0, 0, 0, 0, 0, false, false, false, 0},
      {"short-handed", 1, 0, 0, 0, 0, 0, 0, false, false, false, 1},
      {"power play", 0, 2, 0, 0, 0, 0, 0, false, false, false, 2},
      {"penalty shot", 1, 0, 5, 0x80, 0, 0, 0, false, false, false, 16},
      {"puck bits", 0, 0, 0, 0x80 | 0x20 | 0x8 | 0x4, 0, 0, 0, false, false, false, 0x80},
      {"after the faceoff, on a rebound", 0, 0, 0, 0, 5, 7, 0, false, false, false, 64 | 256},
      {"their puck", 0, 0, 0, 0, 0, 0, 1, true, false, false, 0x1000},
      {"goalie beaten", 0, 0, 0, 0, 0, 0, 0, true, false, false, 0x2000},
      {"one-timer", 0, 0, 0, 0, 0, 0, 0, false, true, false, 8},
      {"breakaway carry", 0, 0, 0, 0, 0, 0, 0, false, false, true, 4},
  };
  const std::int16_t saved_faceoff = game::g_FaceoffCountdown, saved_rebound = game::g_ReboundTimer;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    const std::vector<Player*> home = Line(0, true);
    const std::vector<Player*> away = Line(1, true);
    Home().last_touch = home[0]->roster_index;
    Home().penalties.servingMinors = r.home_minors;
    Away().penalties.servingMinors = r.away_minors;
    gc().faceoff_spot = static_cast<std::uint16_t>(r.spot);
    puck().shot_flags = r.puck_flags;
    puck().last_carrier_side = r.last_carrier_side;
    game::g_FaceoffCountdown = r.faceoff;
    game::g_ReboundTimer = r.rebound;
    away[5]->beaten_mark = r.beaten ? 1 : 0;
    game::g_LastShotOneTimer = r.one_timer ? 1 : 0;
    home[0]->scripted_code = r.breakaway ? 49 : 0;
    ScriptedRandom words;
    for (int i = 0; i < 16; ++i) words.Push(0);
    const simtest::RecordedEvent& e = Credit(0);
    EXPECT_EQ(e.team, r.flags);
    EXPECT_EQ(Word(e, W::kFlags), r.flags);
    // The beaten mark is spent only when it gave the flag.
    EXPECT_EQ(away[5]->beaten_mark, r.beaten && r.last_carrier_side == 1 ? 1 : 0);
    Home().penalties.servingMinors = Away().penalties.servingMinors = 0;
  }
  game::g_FaceoffCountdown = saved_faceoff;
  game::g_ReboundTimer = saved_rebound;
}

TEST_F(GoalCredit, GoalsStopAt127AndTheCloseGameMark) {
  Line(0, true);
  Line(1, true);
  struct Row {
    std::uint16_t home_before, away;
    std::int16_t period;
    std::uint8_t close;
  };
  const Row rows[] = {
      {0, 0, 1, 1},      // 1-0: a one-goal lead
      {1, 0, 1, 0},      // 2-0
      {0, 1, 2, 0},      // 1-1 in the second
      {0, 1, 3, 1},      // 1-1 in the third
      {1, 3, 4, 0},      // 2-3 in overtime: behind
      {126, 126, 1, 1},  // 127-126
      {127, 127, 3, 1},  // stays 127: level in the third
  };
  const std::int16_t saved_period = game::g_PeriodNumber;
  for (const Row& r : rows) {
    Home().goals = r.home_before;
    Away().goals = r.away;
    game::g_PeriodNumber = r.period;
    gc().close_game = 7;
    ScriptedRandom words;
    for (int i = 0; i < 16; ++i) words.Push(0);
    Credit(0);
    EXPECT_EQ(Home().goals, r.home_before == 127 ? 127 : r.home_before + 1);
    EXPECT_EQ(gc().close_game, r.close) << r.home_before << "-" << r.away << " period " << r.period;
  }
  game::g_PeriodNumber = saved_period;
}

// The scorers gather by the scorer in his own half (deep in his end: by the boards
// behind the net), else in the far corner on a side chosen by the frame.
TEST_F(GoalCredit, GatheringPointAndTheSkatersSentThere) {
  struct Row {
    const char* what;
    std::uint32_t end;
    std::int32_t scorer_x, scorer_y;
    std::uint16_t frame;
    std::int32_t gx, gy;
  };
  // Words: y (when drawn) 5, then x 3, then the skaters' timers.
  const Row rows[] = {
      {"own half, end 0", 0, 300, -2000, 0, 2300, -2000},
      {"own half at x 0, end 0", 0, 0, -2000, 0, -2300, -2000},
      {"deep, end 0", 0, -300, -6500, 0, -2300, -7105},
      {"deep, end 1", 1, 300, 6500, 1, 2300, 7105},
      {"6000 deep is not deeper than 6000", 0, -300, -6000, 0, -2300, -6000},
      {"6001 deep is", 0, -300, -6001, 0, -2300, -7105},
      {"6000 deep, end 1", 1, 300, 6000, 0, 2300, 6000},
      {"far half, end 0, even frame", 0, 300, 2000, 0, -2300, 7105},
      {"far half, end 1, odd frame", 1, 300, -2000, 1, 2300, -7105},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    UseRules(r.end);
    const std::vector<Player*> home = Line(0, true);
    Line(1, true);
    home[1]->SetPosition(ToFixed(r.scorer_x), ToFixed(r.scorer_y), 0);
    Home().last_touch = home[1]->roster_index;
    home[3]->requests = game::kRequestInjured;
    home[0]->requests = game::kRequestFaceoffDraw | game::kRequestGoToFaceoff | game::kRequestLeaveIce;
    gc().frame_counter = r.frame;
    gc().job_counter = 4;
    const bool deep_or_far = r.gy != r.scorer_y;
    ScriptedRandom words;
    if (deep_or_far) words.Push(5);
    words.Push(3);
    for (int i = 0; i < 4; ++i) words.Push(static_cast<std::uint32_t>(i + 4));
    Credit(0);
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(Home().celebrating, 1);
    EXPECT_EQ(Home().celebrate_x, ToFixed(r.gx));
    EXPECT_EQ(Home().celebrate_y, ToFixed(r.gy));
    // Slot k takes offset (4 + k) mod 6; the injured skater and the goalie stay out.
    const std::int32_t offsets[6][2] = {{0, 600}, {600, 300}, {600, -300}, {0, -600}, {-600, -300}, {-600, 300}};
    std::uint32_t word = 4;
    for (int slot : {0, 1, 2, 4}) {
      const Player* p = home[static_cast<std::size_t>(slot)];
      const auto& o = offsets[(4 + slot) % 6];
      EXPECT_EQ(p->target_x, ToFixed(r.gx + o[0])) << slot;
      EXPECT_EQ(p->second_target_y, ToFixed(r.gy + o[1])) << slot;
      EXPECT_NE(p->requests & game::kRequestCelebrate, 0u);
      EXPECT_EQ(p->requests & (game::kRequestFaceoffDraw | game::kRequestGoToFaceoff), 0u);
      EXPECT_EQ(p->move_kind, slot == 1 ? 14 : 12) << slot;
      EXPECT_EQ(p->timer0, slot == 1 ? 0 : static_cast<std::int16_t>(1024 + (word & 3))) << slot;
      ++word;
    }
    EXPECT_NE(home[0]->requests & game::kRequestLeaveIce, 0u) << "a goal keeps a change";
    EXPECT_EQ(home[3]->move_kind, 0);
    EXPECT_EQ(home[5]->move_kind, game::kGoalieStartMove);
  }
}

class GoalReaction : public GoalCredit {};

// A computer coach 3-5 goals behind early in the game may change his goalie: the
// chance rises with the deficit ((random & 31) + 2 < 7 (deficit - 2)).
TEST_F(GoalReaction, GoalieSwapRoll) {
  struct Row {
    const char* what;
    int deficit;
    std::int16_t period;
    std::int32_t left;
    bool person, pulled;
    std::uint32_t word;  // the roll, when drawn
    bool swapped;
  };
  const Row rows[] = {
      {"2 behind: never", 2, 1, 600, false, false, 0, false},
      {"3 behind, roll 4", 3, 1, 600, false, false, 4, true},
      {"3 behind, roll 5", 3, 1, 600, false, false, 5, false},
      {"4 behind, roll 11", 4, 2, 600, false, false, 11, true},
      {"4 behind, roll 12", 4, 2, 600, false, false, 12, false},
      {"5 behind, roll 18", 5, 1, 101, false, false, 18, true},
      {"5 behind, roll 19 (51 masked)", 5, 1, 101, false, false, 51, false},
      {"6 behind: never", 6, 1, 600, false, false, 0, false},
      {"third period", 4, 3, 600, false, false, 0, false},
      {"100 s left", 4, 1, 100, false, false, 0, false},
      {"a person's team", 4, 1, 600, true, false, 0, false},
      {"goalie pulled", 4, 1, 600, false, true, 0, false},
  };
  const std::int16_t saved_period = game::g_PeriodNumber;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Line(0, true);
    Line(1, true);
    Away().goals = static_cast<std::uint16_t>(r.deficit);
    game::g_PeriodNumber = r.period;
    game::g_PeriodClock->Set(ToFixed(r.left), 0, game::kGameTimeRate);
    if (r.person) AttachHuman(0, 6, 1);
    setup->home_goalie_pulled = r.pulled ? 3 : 0;
    const std::uint8_t starter = Home().lineup[42], backup = Home().lineup[43];
    const bool drawn = r.deficit >= 3 && r.deficit <= 5 && r.period <= 2 && r.left > 100 && !r.person && !r.pulled;
    ScriptedRandom words;
    if (drawn) words.Push(r.word);
    for (int i = 0; i < 2; ++i) words.Push(0);
    Home().ConcedeGoal();
    EXPECT_EQ(Home().goalie_swapped, r.swapped ? 1 : 0);
    EXPECT_EQ(Home().lineup[42], r.swapped ? backup : starter);
    EXPECT_EQ(Home().lineup[43], r.swapped ? starter : backup);
    EXPECT_EQ(words.left(), 0u);
  }
  setup->home_goalie_pulled = 0;
  game::g_PeriodNumber = saved_period;
}

// The team scored on turns to its own net; its goalie reacts (slams his stick in a
// close game) unless he is skating or about to leave, then he heads for the faceoff.
TEST_F(GoalReaction, PlayersTurnAwayAndTheGoalieReacts) {
  struct Row {
    const char* what;
    std::int16_t goalie_state;
    std::uint32_t goalie_requests;
    std::int32_t goalie_move;
    std::uint8_t close;
    std::int32_t move_kind;
    std::uint32_t request;
  };
  const Row rows[] = {
      {"crouched, close game", game::AC_CROUCH_GOALIE, 0, 0, 1, 30, game::kRequestGoalieReaction},
      {"crouched", game::AC_CROUCH_GOALIE, 0, 0, 0, 32, game::kRequestGoalieReaction},
      {"skating", game::AC_SKATE_CASUAL_GOALIE, 0, 3, 1, 0, game::kRequestGoToFaceoff},
      {"waiting out an icing", game::AC_CROUCH_GOALIE, game::kRequestGoalieReaction, 29, 0, 0,
       game::kRequestGoToFaceoff},
      {"leaving", game::AC_CROUCH_GOALIE, game::kRequestLeaveIce, 3, 1, 0, game::kRequestGoToFaceoff},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    UseRules(0);
    const std::vector<Player*> home = Line(0, true);
    Line(1, true);
    Player* goalie = home[5];
    goalie->SetAnimState(r.goalie_state, 0, 1, 1.0f);
    goalie->requests = r.goalie_requests;
    goalie->move_kind = r.goalie_move;
    home[2]->requests = game::kRequestInjured;
    home[2]->check_counter = 4;
    gc().close_game = r.close;
    gc().job_counter = 1;
    // Gathering: x 100 (15 + 2), y 7100 + 1, negated for end 0; an even frame.
    ScriptedRandom words{2, 1};
    Home().ConcedeGoal();
    EXPECT_EQ(Home().celebrate_x, ToFixed(1700));
    EXPECT_EQ(Home().celebrate_y, ToFixed(-7101));
    EXPECT_EQ(goalie->move_kind, r.move_kind);
    EXPECT_NE(goalie->requests & r.request, 0u);
    EXPECT_EQ(goalie->puck_lockout_timer, r.move_kind != 0 ? 6144 : 0);
    // Skaters: move kind 5, the stoppage request, twice the offset (1 + k) mod 6.
    const Player* lw = home[1];
    EXPECT_EQ(lw->move_kind, 5);
    EXPECT_NE(lw->requests & game::kRequestStoppage, 0u);
    EXPECT_EQ(lw->target_x, ToFixed(1700 + 2 * 600));
    EXPECT_EQ(lw->target_y, ToFixed(-7101 - 2 * 300));
    // The injured skater is treated like the goalie.
    EXPECT_EQ(home[2]->check_counter, 0);
    EXPECT_EQ(home[2]->move_kind, r.close ? 30 : 32);
  }
}

// At the end the winners gather by the puck's half (y negated with the puck below 0),
// the first skater gets a person, the puck is hidden; changes and faceoff requests go.
TEST_F(GoalReaction, WinnersCelebrateAndALevelGameGoesToSideOne) {
  for (const std::int32_t puck_y : {2000, -2000}) {
    SCOPED_TRACE(puck_y);
    Rebuild();
    const std::vector<Player*> away = Line(1, true);
    Line(0, true);
    AttachHuman(1, 6, 1);
    PuckTo(0, puck_y);
    puck().state = game::Puck::kFree;
    away[0]->requests = game::kRequestLeaveIce | game::kRequestFaceoffDraw;
    gc().job_counter = 0;
    ScriptedRandom words{1, 2};
    // 0-0: side 1 celebrates.
    gc().EndGame();
    EXPECT_EQ(Away().celebrating, 1);
    EXPECT_EQ(Home().celebrating, 0);
    const std::int32_t gy = puck_y < 0 ? -2200 : 2200;
    EXPECT_EQ(Away().celebrate_x, ToFixed(1100));
    EXPECT_EQ(Away().celebrate_y, ToFixed(gy));
    for (int slot = 0; slot < 5; ++slot) {
      const Player* p = away[static_cast<std::size_t>(slot)];
      EXPECT_EQ(p->move_kind, 12);
      EXPECT_EQ(p->requests & (game::kRequestLeaveIce | game::kRequestFaceoffDraw), 0u);
      EXPECT_NE(p->requests & game::kRequestCelebrate, 0u);
    }
    EXPECT_EQ(away[1]->target_x, ToFixed(1100 + 600));
    EXPECT_EQ(away[1]->target_y, ToFixed(gy + 300));
    EXPECT_TRUE(puck().IsHidden());
    EXPECT_NE(away[0]->controller, nullptr);
  }
}

}  // namespace
