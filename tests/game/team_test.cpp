// The team: construction from the match league (roster, line-up map, coach rows,
// injuries, clocks), the line-up positions, substitutes and the extra attacker, and
// the on-ice slots as players come on, go off and change places.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "support/fake_league.h"
#include "support/match_fixture.h"

namespace {

using game::Player;
using game::Team;
using game::TeamRosterEntry;
using game::ToFixed;
using simtest::FakeLeague;
using simtest::RosterRecordBuilder;

// A match built from a fake league: the home team (7, ids 700..719) and the away
// team (5, ids 500..519) dressed the standard way.
class TeamTest : public simtest::MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    league.home_id = 7;
    league.away_id = 5;
    league.teams[7].name = "Home Club";
    league.teams[5].name = "Away Club";
    league.AddStandardTeam(7, 700);
    league.AddStandardTeam(5, 500);
    previous_ = game::SetMatchLeague(&league);
    setup->line_change = 1;
  }
  void TearDown() override {
    MatchFixture::TearDown();
    game::SetMatchLeague(previous_);
  }
  Team& Home() { return *game::g_Teams[0]; }
  Team& Away() { return *game::g_Teams[1]; }
  game::Puck& puck() { return *game::g_Puck; }

  FakeLeague league;

 private:
  game::MatchLeague* previous_ = nullptr;
};

constexpr std::array<std::uint8_t, 45> kStandardMap = {0,  1,  2,  12, 13, 18,                  // the one-line unit
                                                       0,  1,  2,  12, 13, 3,  4,  5,  14, 15,  // power-play units
                                                       6,  7,  14, 15, 9,  10, 16, 17,          // penalty-kill units
                                                       0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  // forward lines
                                                       12, 13, 14, 15, 16, 17,                          // defence pairs
                                                       18, 19, 255};  // goalies; no third

// ---------------------------------------------------------------------------

using TeamBuild = TeamTest;

TEST_F(TeamBuild, RostersMapsAndHeaderSides) {
  Build();
  EXPECT_EQ(Home().team_id, 7) << "side 0 takes the home team (GameHeader word 1)";
  EXPECT_EQ(Away().team_id, 5);
  EXPECT_EQ(Home().name, "Home Club");
  EXPECT_EQ(Home().roster_count, 20);
  EXPECT_EQ(Home().roster[3]->PlayerId(), 703);
  EXPECT_EQ(Away().roster[19]->PlayerId(), 519);
  EXPECT_TRUE(Away().roster[19]->IsGoalie());
  EXPECT_EQ(Home().lineup, kStandardMap);
  EXPECT_EQ(Away().lineup, kStandardMap);
  EXPECT_EQ(Home().unit_kind, 4);
  EXPECT_EQ(Home().chosen_pair, 99);
  EXPECT_EQ(Home().faceoff_user, 65535);
}

TEST_F(TeamBuild, SingleLineUpWhenLineChangesAreOff) {
  // The one-line unit names other players than forward line 1 and pair 1.
  auto& slots = league.teams[7].line_slots;
  slots[2] = 703;
  slots[1] = 704;
  slots[3] = 705;
  slots[4] = 714;
  slots[5] = 715;
  slots[6] = 719;
  for (int line_change : {1, 0, 2}) {
    SCOPED_TRACE(line_change);
    setup->line_change = static_cast<std::uint8_t>(line_change);
    Build();
    const auto& map = Home().lineup;
    if (line_change == 0) {
      // Forward line 1 is the one-line unit and the starting goalie is line slot 6's.
      EXPECT_EQ((std::array<int, 6>{map[24], map[25], map[26], map[36], map[37], map[42]}),
                (std::array<int, 6>{3, 4, 5, 14, 15, 19}));
      EXPECT_EQ((std::array<int, 6>{map[0], map[1], map[2], map[3], map[4], map[5]}),
                (std::array<int, 6>{0, 1, 2, 12, 13, 18}));
    } else {
      EXPECT_EQ(map[42], 18) << "line slot 43";
      EXPECT_EQ(map[24], 0);
      EXPECT_EQ(map[0], 3);
    }
    Destroy();
  }
}

TEST_F(TeamBuild, StrategyRowsInjuriesAndClocks) {
  // Row word: bits 0-1 = 2, 2 = 1, 3 = 0, 4-5 = 3, 6-7 = 1, 8-9 = 2, 10-11 = 3, and
  // stray high bits that the decode masks off.
  league.teams[7].coach_rows = {0xFFFFF000u | 2u | (1u << 2) | (3u << 4) | (1u << 6) | (2u << 8) | (3u << 10), 0,
                                0xFFFu};
  league.injured = {704, 519};
  Build();
  const auto& r = Home().strategy_rows;
  EXPECT_EQ((std::array<int, 7>{r[0].values[0], r[0].values[1], r[0].values[2], r[0].values[3], r[0].values[4],
                                r[0].values[5], r[0].values[6]}),
            (std::array<int, 7>{2, 1, 0, 3, 1, 2, 3}));
  EXPECT_EQ(r[1].values[0], 0);
  EXPECT_EQ(r[2].values[6], 3);
  EXPECT_NE(Home().roster[4]->state & TeamRosterEntry::kInjured, 0);
  EXPECT_NE(Away().roster[19]->state & TeamRosterEntry::kInjured, 0);
  EXPECT_EQ(Home().roster[5]->state & TeamRosterEntry::kInjured, 0);
  // Healed before the next refresh.
  league.injured.clear();
  Home().RefreshInjuries();
  EXPECT_EQ(Home().roster[4]->state & TeamRosterEntry::kInjured, 0);
  // The clocks: zone and possession count up from 0, pressure down from 32400 s.
  EXPECT_EQ(Home().GetClockAValue(), 0);
  EXPECT_EQ(Home().zone_clock->GetRate(), 2184);
  EXPECT_EQ(Home().possession_clock->GetRate(), 2184);
  EXPECT_EQ(Home().pressure_clock->GetValue(), ToFixed(32400));
  EXPECT_EQ(Home().pressure_clock->GetRate(), game::kGameTimeRate);
}

TEST_F(TeamBuild, OverfullRosterMissingCoachAndGameTeam) {
  for (int i = 20; i < 32; ++i) league.AddPlayer(7, RosterRecordBuilder{}.Position(1), 700 + i);
  league.teams[7].has_coach = false;
  league.teams[7].has_game_team = false;
  league.teams[7].line_slots[44] = 799;  // names nobody dressed
  Build();
  EXPECT_EQ(Home().roster_count, 30);
  EXPECT_EQ(Home().roster[29]->PlayerId(), 729);
  EXPECT_EQ(Home().name, "");
  EXPECT_EQ(Home().strategy_rows[0].values[0], 0);
  EXPECT_EQ(Home().lineup[43], 255);
  for (std::uint8_t place : Home().lineup) EXPECT_TRUE(place == 255 || place < Home().roster_count);
  // A team with nobody dressed still builds and plays with empty slots.
  Destroy();
  league.teams[5].players.clear();
  Build();
  EXPECT_EQ(Away().roster_count, 0);
  Away().StartPeriod(false);
  EXPECT_EQ(Away().on_ice_count, 0);
}

// ---------------------------------------------------------------------------

using TeamLineup = TeamTest;

TEST_F(TeamLineup, PositionForSlotByPenaltiesPullAndPlay) {
  struct Row {
    int served, pending;
    bool pulled, live;
    std::array<int, 6> positions;
  };
  const Row rows[] = {
      {0, 0, false, true, {0, 1, 2, 3, 4, 5}},  {0, 0, true, true, {0, 1, 2, 3, 4, 6}},
      {1, 0, false, true, {8, 7, 8, 3, 4, 5}},  // slot 1 occupied: slot 0 gets 8
      {1, 0, true, true, {0, 1, 2, 3, 4, 6}},   // pulled goalie: even strength
      {0, 1, false, true, {0, 1, 2, 3, 4, 5}},  // pending counts only outside play
      {0, 1, false, false, {8, 7, 8, 3, 4, 5}}, {2, 0, false, true, {9, 9, 9, 3, 4, 5}},
      {3, 1, false, false, {9, 9, 9, 3, 4, 5}}, {2, 0, true, true, {8, 7, 8, 3, 4, 6}},
  };
  Build();
  Team& t = Home();
  t.StartPeriod(false);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.served) + std::to_string(r.pending) + std::to_string(r.pulled) +
                 std::to_string(r.live));
    t.penalties.servingMinors = r.served;
    t.penalties.pendingMinors = r.pending;
    setup->home_goalie_pulled = r.pulled ? 3 : 0;
    match->situation = r.live ? 1 : 2;
    std::array<int, 6> got{};
    for (int s = 0; s < 6; ++s) got[static_cast<std::size_t>(s)] = t.PositionForSlot(s);
    EXPECT_EQ(got, r.positions);
  }
  // One minor outside play: slot 0 gets 7 when slot 1's player is penalised.
  t.penalties.servingMinors = 1;
  match->situation = 2;
  setup->home_goalie_pulled = 0;
  t.on_ice[1]->entry->state |= TeamRosterEntry::kMinor;
  EXPECT_EQ(t.PositionForSlot(0), 7);
  t.on_ice[1]->entry->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kMinor);
  t.penalties.servingMinors = 0;
}

TEST_F(TeamLineup, LineupPlayerByPositionAndUnitKind) {
  struct Row {
    int position, unit_kind, manpower;
    int expected;
  };
  // Forward line 2 (index 1), pair 3 (2), kill unit 2 (1), power-play unit 2 (1).
  const Row rows[] = {
      {0, 4, 0, 3},  {2, 4, 0, 5},  {0, 2, 0, 3},  {1, 0, 0, 4},  {3, 4, 0, 16}, {4, 4, 0, 17}, {3, 2, 0, 16},
      {4, 3, 0, 17}, {3, 0, 0, 14}, {4, 1, 0, 15}, {5, 4, 0, 18}, {5, 0, 0, 18}, {7, 4, 0, 3},  {8, 4, 0, 5},
      {7, 2, 0, 9},  {8, 2, 0, 10}, {7, 0, 0, 4},  {8, 1, 0, 5},  {9, 4, 0, 3},  {9, 2, -1, 9}, {10, 4, 0, 0},
  };
  Build();
  Team& t = Home();
  t.forward_line = 1;
  t.defence_pair = 2;
  t.kill_unit = 1;
  t.power_play_unit = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.position) + " kind " + std::to_string(r.unit_kind));
    t.unit_kind = static_cast<std::uint8_t>(r.unit_kind);
    t.manpower = r.manpower;
    EXPECT_EQ(t.LineupPlayer(r.position), r.expected);
  }
  // Line changes off: 7 and 8 are map places 25 and 26, unless that player is on the
  // ice in a slot above 2, and 9 is place 24.
  setup->line_change = 0;
  t.unit_kind = 4;
  EXPECT_EQ(t.LineupPlayer(7), 1);
  EXPECT_EQ(t.LineupPlayer(9), 0);
  ASSERT_NE(t.PutOnIce(3, 2), nullptr);
  EXPECT_EQ(t.LineupPlayer(8), 0);
}

TEST_F(TeamLineup, SubstitutesSkipUnavailableEntries) {
  Build();
  Team& t = Home();
  t.unit_kind = 4;
  // Position 0, even strength: places 24, 27, 30, 33 = roster 0, 3, 6, 9.
  t.roster[0]->state = TeamRosterEntry::kOnBench | TeamRosterEntry::kInjured;
  t.roster[3]->state = TeamRosterEntry::kOnIce;
  EXPECT_EQ(t.FindSubstitute(0), 6);
  // Short-handed, position 9: places 8, 7, 13, 12 = 2, 1, 5, 4.
  t.unit_kind = 2;
  t.roster[2]->state = TeamRosterEntry::kOnBench | TeamRosterEntry::kMinor;
  EXPECT_EQ(t.FindSubstitute(9), 1);
  // Goalies: places 42, 43; then the whole roster's goalies.
  t.roster[18]->state = 0;
  EXPECT_EQ(t.FindSubstitute(5), 19);
  t.roster[19]->state = 0;
  EXPECT_EQ(t.FindSubstitute(5), 0) << "no goalie left: 0";
  // Every listed place unavailable: the first skater on the bench in roster order.
  t.unit_kind = 4;
  for (int n : {1, 4, 7, 10, 6}) t.roster[n]->state = 0;
  EXPECT_EQ(t.FindSubstitute(1), 2 + 3) << "roster 0 injured, 1 gone, 2 penalised, 3 on the ice, 4 gone";
}

TEST_F(TeamLineup, ExtraAttackerByFatigueOutsideTheUnits) {
  Build();
  Team& t = Home();
  t.unit_kind = 4;
  t.forward_line = 0;
  t.defence_pair = 0;
  // The current line (0, 1, 2) and pair (12, 13) never go; centre 3 is next.
  EXPECT_EQ(t.PickExtraAttacker(), 3);
  t.roster[3]->fatigue = 2731;
  t.roster[6]->fatigue = 2731;
  t.roster[9]->fatigue = 2731;
  EXPECT_EQ(t.PickExtraAttacker(), 4) << "centres at 2731 refused; the wings follow";
  t.roster[4]->fatigue = 2341;
  t.roster[7]->fatigue = 2340;
  EXPECT_EQ(t.PickExtraAttacker(), 7);
  for (int n = 0; n < 20; ++n) t.roster[n]->fatigue = 4000;
  EXPECT_EQ(t.PickExtraAttacker(), 255);
  // Power play: the unit's five places are excluded instead.
  for (int n = 0; n < 20; ++n) t.roster[n]->fatigue = 0;
  t.unit_kind = 0;
  EXPECT_EQ(t.PickExtraAttacker(), 3) << "centre 0 plays on power-play unit 1";
}

// ---------------------------------------------------------------------------

using TeamSlots = TeamTest;

TEST_F(TeamSlots, PutOnIceRefusesWhatIsNotOnTheBench) {
  Build();
  Team& t = Home();
  t.roster[4]->state = TeamRosterEntry::kOnBench | TeamRosterEntry::kMinor;
  struct Row {
    int slot, index;
  };
  for (const Row& r : {Row{0, 20}, Row{0, 255}, Row{0, -1}, Row{6, 1}, Row{0, 4}}) {
    SCOPED_TRACE(std::to_string(r.slot) + ":" + std::to_string(r.index));
    EXPECT_EQ(t.PutOnIce(r.slot, r.index), nullptr);
    EXPECT_EQ(t.on_ice_count, 0);
  }
  Player* p = t.PutOnIce(0, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(t.roster[1]->state, TeamRosterEntry::kOnIce);
  EXPECT_EQ(t.roster[1]->slot, 0);
  EXPECT_EQ(t.PutOnIce(1, 1), nullptr) << "already on the ice";
  EXPECT_EQ(t.PutOnIce(0, 2), nullptr) << "the slot is taken";
  EXPECT_EQ(t.on_ice_count, 1);
}

TEST_F(TeamSlots, FailedCreationIsNotCountedAsOnIce) {
  Build();
  // Nets and puck take three registry slots; twelve players fill it.
  for (int s = 0; s < 6; ++s) {
    ASSERT_NE(Home().PutOnIce(s, s + (s == 5 ? 13 : 0)), nullptr);
    ASSERT_NE(Away().PutOnIce(s, s + (s == 5 ? 13 : 0)), nullptr);
  }
  Home().RemoveFromIce(2);
  Home().roster[2]->state = TeamRosterEntry::kOnBench;
  game::Actor blocker(game::kKindReferee);  // takes the freed registry slot
  ASSERT_NE(game::g_ObjectRegistry->Add(&blocker), game::kNoRegistrySlot);
  EXPECT_EQ(Home().PutOnIce(2, 2), nullptr);
  EXPECT_EQ(Home().on_ice_count, 5);
  EXPECT_EQ(Home().roster[2]->state, TeamRosterEntry::kOnBench);
  EXPECT_EQ(Home().FillOnIceSlot(2), 1);
  EXPECT_EQ(Home().on_ice[2], nullptr) << "left empty; the next fill tries again";
  game::g_ObjectRegistry->Remove(blocker.registry_slot);
  Home().FillOnIceSlot(2);
  EXPECT_NE(Home().on_ice[2], nullptr);
  EXPECT_EQ(Home().on_ice_count, 6);
}

TEST_F(TeamSlots, RemoveFromIcePostsTheShiftAndLetsGoOfThePuck) {
  Build();
  Team& t = Home();
  Player* p = t.PutOnIce(1, 1);
  Player* q = t.PutOnIce(2, 2);
  ASSERT_NE(p, nullptr);
  puck().SetCarrier(p, &t);
  puck().SetPassTarget(q);
  t.roster[1]->ice_time = 40;
  p->ice_time_stamp = game::GetGameTime() + ToFixed(5);
  events->Clear();
  EXPECT_EQ(t.RemoveFromIce(1), 1);
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(t.on_ice[1], nullptr);
  EXPECT_EQ(t.on_ice_count, 1);
  EXPECT_EQ(t.roster[1]->state & TeamRosterEntry::kOnIce, 0);
  EXPECT_EQ(t.roster[1]->slot, 255);
  t.RemoveFromIce(2);
  EXPECT_EQ(puck().pass_target, nullptr);
  events->Deliver();
  const simtest::RecordedEvent* e = events->Last(core::kEvtShiftChange);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(events->Count(core::kEvtShiftChange), 2);
  using S = core::ShiftChangeEvent;
  EXPECT_EQ(e->payload[S::kPlayerId], 702u);
  EXPECT_EQ(e->payload[S::kIsGoalie], 0u);
  EXPECT_EQ(e->payload[S::kKind], 2u);
  EXPECT_EQ(events->events().front().payload[S::kSecondsOnIce], 45u) << "40 before, 5 this shift";
  EXPECT_EQ(t.RemoveFromIce(1), 1) << "an empty slot";
}

TEST_F(TeamSlots, StartPeriodPutsSixAtTheBenchDoors) {
  Build();
  for (bool switch_ends : {false, true}) {
    SCOPED_TRACE(switch_ends);
    Team& t = Home();
    const std::uint32_t before = t.end_flag;
    t.roster[0]->fatigue = 5000;
    t.roster[0]->fight_wear = 9;
    EXPECT_EQ(t.StartPeriod(switch_ends), 1);
    EXPECT_EQ(t.end_flag, switch_ends ? before ^ 1 : before);
    EXPECT_EQ(t.roster[0]->fatigue, 0);
    EXPECT_EQ(t.roster[0]->fight_wear, 4);
    EXPECT_EQ(t.change_window, 1);
    EXPECT_EQ(t.on_ice_count, 6);
    const int expected[6] = {0, 1, 2, 12, 13, 18};
    for (int s = 0; s < 6; ++s) {
      ASSERT_NE(t.on_ice[s], nullptr);
      EXPECT_EQ(t.on_ice[s]->roster_index, expected[s]);
      EXPECT_EQ(t.on_ice[s]->position, s);
      EXPECT_EQ(t.on_ice[s]->x, ToFixed(-4900)) << "at the bench door";
      EXPECT_EQ(t.on_ice[s]->entry->state, TeamRosterEntry::kOnIce);
    }
    EXPECT_EQ(t.PlayerAtPosition(4), t.on_ice[4]);
    EXPECT_EQ(t.PlayerAtPosition(7), nullptr);
  }
}

TEST_F(TeamSlots, GoalieSlotReturnsAndSkaterMarks) {
  Build();
  Team& t = Home();
  t.StartPeriod(false);
  // A skater in the goalie's slot: the goalie comes back (event 92, reason 4).
  t.RemoveFromIce(5);
  t.roster[18]->state = TeamRosterEntry::kOnBench;
  t.SwapSlots(2, 5);
  ASSERT_NE(t.on_ice[5], nullptr);
  EXPECT_EQ(t.on_ice[5]->position, 6);
  events->Clear();
  t.FillOnIceSlot(5);
  events->Deliver();
  const simtest::RecordedEvent* e = events->Last(core::kEvtGoalieChange);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(t.on_ice[5]->roster_index, 18);
  EXPECT_EQ(e->flags & 1, 0);
  EXPECT_EQ(e->param5, 4u) << "the goalie comes back";
  EXPECT_EQ(e->param3 & 0xFF, 18u);
  // The goalie sent off: reasons 2 (a change), 0 (pulled), 1 (delayed penalty).
  struct Row {
    int pulled, opponent_pending;
    std::uint32_t reason;
  };
  for (const Row& r : {Row{0, 0, 2}, Row{3, 0, 0}, Row{0, 1, 1}}) {
    SCOPED_TRACE(r.reason);
    t.on_ice[5]->requests &= ~0x80u;
    setup->home_goalie_pulled = static_cast<std::uint8_t>(r.pulled);
    Away().penalties.pendingMinors = r.opponent_pending;
    events->Clear();
    t.SendGoalieOff();
    events->Deliver();
    ASSERT_NE(events->Last(core::kEvtGoalieChange), nullptr);
    EXPECT_EQ(events->Last(core::kEvtGoalieChange)->param5, r.reason);
    EXPECT_EQ(events->Last(core::kEvtGoalieChange)->param3 & 0xFF, 18u);
    EXPECT_NE(t.on_ice[5]->requests & 0x80u, 0u);
  }
  Away().penalties.pendingMinors = 0;
  setup->home_goalie_pulled = 0;
  // Recalled: the starting goalie loses the mark and the delayed pull ends.
  t.delayed_pull = 1;
  t.RecallGoalie();
  EXPECT_EQ(t.on_ice[5]->requests & 0x80u, 0u);
  EXPECT_EQ(t.delayed_pull, 0);
  // With the slot empty a skater moves into it and is marked.
  t.RemoveFromIce(5);
  t.RecallGoalie();
  ASSERT_NE(t.on_ice[5], nullptr);
  EXPECT_EQ(t.on_ice[2], nullptr);
  EXPECT_NE(t.on_ice[5]->requests & 0x80u, 0u);
}

TEST_F(TeamSlots, SwapSortAndUnitChanges) {
  Build();
  Team& t = Home();
  t.StartPeriod(false);
  // Swap with the shooter slot following the moved player.
  t.shooter_slot = 1;
  Player* a = t.on_ice[1];
  Player* b = t.on_ice[2];
  t.SwapSlots(1, 2);
  EXPECT_EQ(t.on_ice[2], a);
  EXPECT_EQ(a->slot, 2);
  EXPECT_EQ(a->position, 2);
  EXPECT_EQ(b->position, 1);
  EXPECT_EQ(t.shooter_slot, 2);
  // Sorting puts them back, within its visit cap.
  EXPECT_LE(t.SortSlotsByPosition(6, 0), 25);
  EXPECT_EQ(t.on_ice[1], a);
  EXPECT_EQ(t.on_ice[2], b);
  // Forward line 2 chosen: the three forwards on the ice are marked for the bench.
  t.ApplyUnitChoice(game::kForwardLine1 + 1);
  EXPECT_EQ(t.forward_line, 1);
  EXPECT_EQ(t.unit_kind, 5);
  for (int s = 0; s < 3; ++s) EXPECT_NE(t.on_ice[s]->requests & 0x80u, 0u) << s;
  EXPECT_EQ(t.on_ice[3]->requests & 0x80u, 0u);
  // The wanted centre injured: his substitute is wanted instead; a player who is the
  // substitute keeps no mark.
  t.roster[3]->state |= TeamRosterEntry::kInjured;
  t.MarkPlayerForChange(0);
  EXPECT_EQ(t.on_ice[0]->requests & 0x80u, 0u) << "line 2's centre is hurt: roster 0 is his substitute";
  // A defence pair choice marks the two defencemen only.
  t.ApplyUnitChoice(game::kDefencePair1 + 2);
  EXPECT_NE(t.on_ice[3]->requests & 0x80u, 0u);
  EXPECT_NE(t.on_ice[4]->requests & 0x80u, 0u);
}

TEST_F(TeamSlots, StrengthAssignmentsAndDefenceFix) {
  Build();
  Team& t = Home();
  t.StartPeriod(false);
  t.AssignPositionsForStrength(1);
  EXPECT_EQ(t.on_ice[0]->position, 8);
  EXPECT_EQ(t.on_ice[1]->position, 7);
  t.AssignPositionsForStrength(2);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(t.on_ice[s]->position, 9);
  t.AssignPositionsForStrength(0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(t.on_ice[s]->position, s);
  // A penalised defenceman trades places with the first clean forward partner.
  Player* d = t.on_ice[3];
  Player* lw = t.on_ice[1];
  d->entry->state |= TeamRosterEntry::kMinor;
  t.FixDefenceSlots();
  EXPECT_EQ(t.on_ice[3], lw);
  EXPECT_EQ(t.on_ice[1], d);
  EXPECT_EQ(t.SkaterStrength(), 5);
  t.penalties.servingMinors = 2;
  EXPECT_EQ(t.SkaterStrength(), 3);
  t.penalties.servingMinors = 4;
  EXPECT_EQ(t.SkaterStrength(), 3);
  t.penalties.servingMinors = 0;
}

TEST_F(TeamSlots, KeepOneForwardInAFaceoffAndAPenaltyShot) {
  Build();
  Team& t = Home();
  t.StartPeriod(false);
  for (int s = 0; s < 3; ++s) t.RemoveFromIce(s);
  t.penalties.servingMinors = 2;
  t.penalties.pendingMinors = 1;
  match->faceoff_x = ToFixed(100);
  match->faceoff_y = ToFixed(2000);
  match->faceoff_spot = 1;
  t.KeepOneForward();
  ASSERT_NE(t.on_ice[0], nullptr);
  EXPECT_EQ(t.on_ice[0]->faceoff_role, 1);
  EXPECT_EQ(t.on_ice[0]->target_x, ToFixed(100));
  EXPECT_EQ(t.on_ice[0]->target_y, ToFixed(1600));
  EXPECT_NE(t.on_ice[0]->requests & 0x1000000u, 0u);
  t.KeepOneForward();
  EXPECT_EQ(t.on_ice[1], nullptr) << "one forward is enough";
  t.RemoveFromIce(0);
  match->faceoff_spot = 5;
  t.KeepOneForward();
  ASSERT_NE(t.on_ice[0], nullptr);
  EXPECT_EQ(t.on_ice[0]->faceoff_role, 2);
  EXPECT_EQ(t.on_ice[0]->target_x, ToFixed(-4500));
  EXPECT_EQ(t.on_ice[0]->target_y, ToFixed(-100));
  t.penalties.Init();
}

}  // namespace
