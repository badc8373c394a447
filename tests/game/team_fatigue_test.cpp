// Fatigue and line changes: skaters tiring and recovering, the unit averages, the
// freshest units and the proposals, the computer coach's line change with its events,
// and the server's line-change commands as a client takes them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/event_catalogue.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/player.h"
#include "game/team.h"
#include "support/team_match.h"

namespace {

using game::Player;
using game::Team;
using game::TeamRosterEntry;
using game::ToFixed;
using simtest::RosterRecordBuilder;

// The Fatigue and LineChange suites are both aliases of this class, so a change to the setup here
// reaches both of them.
class FatigueTest : public simtest::TeamMatch {
 protected:
  // Home's left wing of the first line (roster 1) has endurance 100; everyone else 60.
  void BuildWithEndurance() {
    // AddPlayer appends, so the new record is moved over index 1 and the spare tail is popped. The
    // roster keeps its length and everyone else keeps their index. This has to come before Build,
    // which makes the teams from the league's data.
    auto& players = fake.teams[7].players;
    fake.AddPlayer(7, RosterRecordBuilder().Position(1).Set(game::GamePlayerRecord::R9, 100), 701);
    players[1] = players.back();
    players.pop_back();
    Build(5);
    // The expected values below are written with t = 2, so the tick count is pinned here instead
    // of left to the setup.
    game::g_FrameTicks = 2;
    for (Team* t : game::g_Teams) {
      t->strategy_level = 1;  // what the coach wants at 0-0: no strategy change runs
      t->StartPeriod(false);
    }
    Flush();
  }
  // Deliver comes first so that events still waiting in the queue reach the recorder and are
  // dropped with the rest. With Clear alone they would turn up in the test's next Deliver and
  // spoil its counts.
  void Flush() {
    events->Deliver();
    events->Clear();
  }
  // Every on-ice skater's fatigue (slots 0..2 forwards, 3..4 defence).
  static void SetOnIce(Team& t, std::uint16_t forwards, std::uint16_t defence) {
    // Slot 5, the goalie, is left alone. The five skaters must already be on the ice, because each
    // slot is dereferenced without a check.
    for (int s = 0; s < 5; ++s) t.on_ice[s]->entry->fatigue = s < 3 ? forwards : defence;
  }
};

// --- Tiring and recovering ---------------------------------------------------

using Fatigue = FatigueTest;

TEST_F(Fatigue, SkatersTireOnTheIceAndRecoverOnTheBench) {
  BuildWithEndurance();
  Team& t = Home();
  Player* strong = t.on_ice[1];  // endurance 100
  Player* plain = t.on_ice[0];   // endurance 60
  ASSERT_EQ(strong->entry->record.Value(game::GamePlayerRecord::R9), 100);
  struct Case {
    const char* what;
    Player* p;
    bool bursting;
    std::int32_t after;  // from 1000, t = 2
  };
  // One call adds 80, takes off the endurance share times t, and adds 40 for a sprint. Endurance
  // 60 gives 1000 + 80 - 14 = 1066, or 1106 sprinting; endurance 100 gives 1056, or 1096
  // sprinting.
  const Case cases[] = {
      {"endurance 60", plain, false, 1000 + 80 - 7 * 2},
      {"endurance 60, sprinting", plain, true, 1000 + 80 - 7 * 2 + 40},
      {"endurance 100", strong, false, 1000 + 80 - 12 * 2},
      {"endurance 100, sprinting", strong, true, 1000 + 80 - 12 * 2 + 40},
  };
  gc().situation = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // AccumulateFatigue tires the whole line at once, so the skater under test has also been
    // changed by the other cases and must start from 1000 again.
    c.p->entry->fatigue = 1000;
    c.p->burst_frames = c.bursting ? 5 : 0;
    t.on_ice[5]->entry->fatigue = 1000;
    t.AccumulateFatigue();
    EXPECT_EQ(c.p->entry->fatigue, c.after);
    EXPECT_EQ(t.on_ice[5]->entry->fatigue, 1000) << "the goalie does not tire";
    c.p->burst_frames = 0;
  }
  const std::int32_t before = plain->speed_limit;
  // A step of 66 would take 8150 to 8216, past the ceiling of 8191, so this single call reaches
  // the clamp. The call also works out the speed limit again from the new fatigue.
  plain->entry->fatigue = 8150;
  t.AccumulateFatigue();
  EXPECT_EQ(plain->entry->fatigue, 8191) << "clamped";
  EXPECT_LT(plain->speed_limit, before) << "a tired skater is slower";
  t.AccumulateFatigue();
  EXPECT_EQ(plain->entry->fatigue, 8191) << "and stays there";
  gc().situation = 2;
  plain->entry->fatigue = 1000;
  t.AccumulateFatigue();
  EXPECT_EQ(plain->entry->fatigue, 1000) << "only during live play";

  // The bench: roster 4 (endurance 60) and the endurance-100 wing, sent off.
  TeamRosterEntry* rested = strong->entry;
  // The roster entry was fetched first because the slot is empty after this call. Recovery works
  // on roster entries, not on the players on the ice.
  t.RemoveFromIce(1);
  TeamRosterEntry* bench = t.roster[4];
  ASSERT_EQ(bench->state, TeamRosterEntry::kOnBench);
  struct Rest {
    TeamRosterEntry* e;
    std::uint16_t from, to;
  };
  plain->entry->fatigue = 1000;
  t.roster[18]->fatigue = 1000;  // the goalie on the ice
  t.roster[19]->fatigue = 1000;  // the backup goalie on the bench
  // Rest takes off 40 plus the endurance share times t: 1000 becomes 954 for endurance 60 and 948
  // for endurance 100. The pair 161 and 160 marks the edge: 161 loses the usual 46 and ends at
  // 115, while 160 drops straight to 0 instead of 114. Starting from 3 shows that the unsigned
  // value does not wrap.
  for (const Rest& r : {Rest{bench, 1000, 1000 - 40 - 3 * 2}, Rest{rested, 1000, 1000 - 40 - 6 * 2},
                        Rest{bench, 161, 161 - 40 - 6}, Rest{bench, 160, 0}, Rest{rested, 3, 0}}) {
    r.e->fatigue = r.from;
    t.RecoverFatigue();
    EXPECT_EQ(r.e->fatigue, r.to) << "from " << r.from;
  }
  EXPECT_EQ(plain->entry->fatigue, 1000) << "on the ice: no rest";
  EXPECT_EQ(t.roster[19]->fatigue, 1000) << "goalies keep theirs";
}

// The rule pass runs the three fatigue steps in its four-frame job slots, so each
// applies its rate once in 32 frames (run every eighth frame, lines tired four times
// as fast and forced a stoppage to change about every half minute of play).
TEST_F(Fatigue, TheRulePassRunsEachStepOnceInThirtyTwoFramesWithLineChangesOn) {
  BuildWithEndurance();
  gc().phase = game::GameController::kPlaying;
  // Option 0 is run on the same match after option 1. Both entries go back to 1000 first, and with
  // line changes off neither tiring nor resting may move them.
  for (std::uint8_t option : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "line_change " << int{option});
    setup->line_change = option;
    gc().situation = 1;
    TeamRosterEntry* skating = Away().on_ice[0]->entry;
    TeamRosterEntry* resting = Away().roster[4];
    skating->fatigue = 1000;
    resting->fatigue = 1000;
    // Any 32 frames in a row pass each job slot the same number of times, so the starting value of
    // the counter does not matter. The test advances the counter itself before each pass, since
    // the jobs are picked by it.
    for (int frame = 0; frame < 32; ++frame) {
      ++gc().frame_counter;
      gc().RulePass();
    }
    // One application gives 1066 and 954. Four applications in the same span would give 1264 and
    // 816, so a wrong interval shows up clearly.
    EXPECT_EQ(skating->fatigue, option != 0 ? 1000 + (80 - 14) : 1000);
    EXPECT_EQ(resting->fatigue, option != 0 ? 1000 - (40 + 6) : 1000);
  }
}

TEST_F(Fatigue, UnitAveragesOverTheMapCountEmptyPlacesAsZero) {
  Build(5);
  Team& t = Home();
  // Fatigue of ten times the roster index makes every average traceable to the places in the
  // line-up map.
  for (int n = 0; n < t.roster_count; ++n) t.roster[n]->fatigue = static_cast<std::uint16_t>(10 * n);
  t.ComputeUnitFatigue();
  // Unit 0 holds roster 0, 1, 2, 12 and 13, so (0 + 10 + 20 + 120 + 130) / 5 = 56. Unit 2 holds 6,
  // 7, 14 and 15, so 420 / 4 = 105. The divisor is the size of the unit: five, four, three or two.
  const std::uint16_t full[game::kUnitCount] = {56, 82, 105, 130, 10, 40, 70, 100, 125, 145, 165};
  for (int u = 0; u < game::kUnitCount; ++u) EXPECT_EQ(t.unit_fatigue[u], full[u]) << "unit " << u;
  // The divisor stays at the full unit size when a place is empty, so unit 0 falls from 56 to 30
  // and the third pair from 165 to 80. An incomplete unit therefore looks fresher than it is.
  t.lineup[10] = game::kEmptyPlace;  // power-play unit 1 misses a defenceman
  t.lineup[41] = game::kEmptyPlace;  // so does the third pair
  t.ComputeUnitFatigue();
  EXPECT_EQ(t.unit_fatigue[0], (0 + 10 + 20 + 120) / 5);
  EXPECT_EQ(t.unit_fatigue[10], 160 / 2);
}

TEST_F(Fatigue, TheFresherAndFreshestUnits) {
  Build(5);
  Team& t = Home();
  game::g_LineFatigueLimit = 2730;  // a quarter is 682
  struct Case {
    const char* what;
    std::array<std::uint16_t, 4> f;
    bool late;
    std::int32_t line;
  };
  const Case lines[] = {
      {"line 1 under a quarter goes on at once", {600, 100, 100, 100}, false, 4},
      {"line 2 fresher and under a quarter", {1000, 600, 100, 100}, false, 5},
      {"line 4 fresher than the best of 1 and 2", {1000, 900, 950, 800}, false, 7},
      {"line 2 stays the best", {1000, 900, 950, 950}, false, 5},
      {"line 3 fresher than line 1", {1000, 1100, 950, 990}, false, 6},
      {"line 4 fresher than line 3", {1000, 1100, 950, 900}, false, 7},
      {"late: line 2 when line 1 is more tired", {1000, 900, 0, 0}, true, 5},
      {"late: line 1 otherwise", {900, 900, 0, 0}, true, 4},
  };
  for (const Case& c : lines) {
    SCOPED_TRACE(c.what);
    // The clock holds the seconds left. 90 still counts as normal play and 89 as late, so the two
    // values sit on either side of the limit.
    game::g_PeriodClock->Set(ToFixed(c.late ? 89 : 90), 0, game::kGameTimeRate);
    for (int i = 0; i < 4; ++i) t.unit_fatigue[4 + i] = c.f[static_cast<std::size_t>(i)];
    EXPECT_EQ(t.FreshestForwardLine(), c.line);
  }
  struct Pair {
    std::array<std::uint16_t, 3> d;
    bool late;
    std::int32_t pair;
  };
  // Ties go the other way from the forward lines: with all three pairs at 500 the third pair, unit
  // 10, is taken. Late in the period it is left out even at 0, and the fresher of the first two
  // plays.
  const Pair pairs[] = {{{500, 400, 600}, false, 9},  {{500, 400, 300}, false, 10}, {{400, 500, 600}, false, 8},
                        {{400, 500, 300}, false, 10}, {{500, 500, 500}, false, 10}, {{500, 400, 0}, true, 9},
                        {{400, 500, 0}, true, 8}};
  for (const Pair& c : pairs) {
    SCOPED_TRACE(testing::Message() << c.d[0] << " " << c.d[1] << " " << c.d[2] << (c.late ? " late" : ""));
    game::g_PeriodClock->Set(ToFixed(c.late ? 30 : 300), 0, game::kGameTimeRate);
    for (int i = 0; i < 3; ++i) t.unit_fatigue[8 + i] = c.d[static_cast<std::size_t>(i)];
    EXPECT_EQ(t.FreshestDefencePair(), c.pair);
  }
  // On equal fatigue the second unit is chosen, here and for the penalty kill below. The first
  // must be strictly fresher to be picked.
  const std::pair<std::array<std::uint16_t, 2>, std::int32_t> power[] = {{{500, 500}, 1}, {{400, 500}, 0}};
  for (const auto& [p, unit] : power) {
    t.unit_fatigue[0] = p[0], t.unit_fatigue[1] = p[1];
    EXPECT_EQ(t.FresherPowerPlayUnit(), unit);
  }
  const std::pair<std::array<std::uint16_t, 2>, std::int32_t> kill[] = {{{400, 500}, 2}, {{500, 500}, 3}};
  for (const auto& [k, unit] : kill) {
    t.unit_fatigue[2] = k[0], t.unit_fatigue[3] = k[1];
    EXPECT_EQ(t.FresherKillUnit(), unit);
  }
}

TEST_F(Fatigue, ProposalsForEachStrength) {
  Build(5);
  Team& t = Home();
  t.StartPeriod(false);
  game::g_LineFatigueLimit = 2730;
  game::g_PeriodClock->Set(ToFixed(300), 0, game::kGameTimeRate);
  // The table fixes what each strength should propose: power-play unit 1 (100 against 900), kill
  // unit 2 (100 against 900), line unit 5 (100, under a quarter of the limit, so lines at 0 are
  // not reached) and pair unit 9 (100 is the lowest of the pairs).
  const std::uint16_t table[game::kUnitCount] = {900, 100, 100, 900, 3000, 100, 0, 0, 3000, 100, 900};
  std::copy(std::begin(table), std::end(table), std::begin(t.unit_fatigue));
  struct Case {
    const char* what;
    std::int32_t manpower;
    bool goalie_pulled;
    std::uint16_t forwards, defence;  // on-ice fatigue
    std::uint8_t first, last, chosen_unit, chosen_pair, menu_unit, menu_pair;
  };
  // The chosen fields name the units now playing and the menu fields the proposal. At even
  // strength the two differ only for the part whose on-ice average is above 2730. Special units
  // bring their own defence, so their chosen pair is 99.
  const Case cases[] = {
      {"power play", 1, false, 0, 0, 0, 1, 0, 99, 1, 0},
      {"penalty kill", -1, false, 0, 0, 2, 3, 2, 99, 2, 0},
      {"even, fresh", 0, false, 2730, 2730, 4, 7, 4, 8, 4, 8},
      {"even, tired forwards", 0, false, 2731, 0, 4, 7, 4, 8, 5, 8},
      {"even, tired defence", 0, false, 0, 2731, 4, 7, 4, 8, 4, 9},
      {"a man short with the goalie pulled plays even", -1, true, 2731, 2731, 4, 7, 4, 8, 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.manpower = c.manpower;
    setup->home_goalie_pulled = c.goalie_pulled ? 3 : 0;
    SetOnIce(t, c.forwards, c.defence);
    // Without this reset a pair proposed by an earlier case could be mistaken for this case's
    // result.
    t.menu_pair = 0;
    t.ProposeUnits();
    EXPECT_EQ(t.menu_first, c.first);
    EXPECT_EQ(t.menu_last, c.last);
    EXPECT_EQ(t.chosen_unit, c.chosen_unit);
    EXPECT_EQ(t.chosen_pair, c.chosen_pair);
    EXPECT_EQ(t.menu_unit, c.menu_unit);
    EXPECT_EQ(t.menu_pair, c.menu_pair);
    EXPECT_EQ(t.menu_column, 0);
  }
}

TEST_F(Fatigue, AChangeIsWantedOnlyAboveTheLimit) {
  Build(5);
  Team& t = Home();
  t.StartPeriod(false);
  gc().situation = 2;
  game::g_LineFatigueLimit = 2730;
  struct Case {
    const char* what;
    std::int32_t pending_minors;
    std::uint16_t forwards, defence;
    bool wanted;
  };
  // With two minors pending, forwards at 3000 and a defence at 0 average 3 x 3000 / 5 = 1800,
  // which is under the limit. Judged alone, the same forwards would have called for a change.
  const Case cases[] = {
      {"exactly at the limit", 0, 2730, 2730, false},
      {"one point over", 0, 2731, 0, true},
      {"the defence over", 0, 0, 2731, true},
      // Two minors pending: all five skaters are judged together.
      {"tired forwards, fresh defence, two minors pending", 2, 3000, 0, false},
      {"all five over, two minors pending", 2, 2731, 2731, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ConsiderLineChange carries on with a change that is already pending, so each case must start
    // with none pending and the window open.
    t.change_pending = 0;
    t.change_window = 1;
    t.penalties.pendingMinors = c.pending_minors;
    SetOnIce(t, c.forwards, c.defence);
    // Only the units now playing are tired in the table. A fresher replacement is always at hand,
    // and the on-ice averages alone decide the result.
    for (int u = 0; u < game::kUnitCount; ++u) t.unit_fatigue[u] = u == 4 || u == 8 ? 3000 : 0;
    t.ConsiderLineChange();
    EXPECT_EQ(t.change_pending, c.wanted ? 1 : 0);
  }
  t.penalties.pendingMinors = 0;
}

// --- Line changes --------------------------------------------------------------

using LineChange = FatigueTest;

TEST_F(LineChange, TheComputerCoachChangesTiredLinesAtAStoppage) {
  BuildWithEndurance();
  gc().situation = 1;
  // Live play: the first units tire past the limit.
  int steps = 0;
  // Home's left wing gains 56 a call and the other two forwards 66, so the line averages about
  // 62.7 a call and passes 2730 after some 44 calls. The away line gains 66 throughout and is over
  // the limit by then. The cap of 200 ends the loop if tiring ever stops working.
  while (Home().AverageSlotFatigue(0, 3) <= game::g_LineFatigueLimit && steps < 200) {
    for (Team* t : game::g_Teams) t->AccumulateFatigue();
    ++steps;
  }
  ASSERT_EQ(game::g_LineFatigueLimit, 2730);
  ASSERT_LT(steps, 200);
  for (Team* t : game::g_Teams) {
    t->ComputeUnitFatigue();
    t->ConsiderLineChange();
    EXPECT_EQ(t->change_pending, 0) << "no change during live play";
  }
  // The whistle: the window is open.
  gc().situation = 2;
  // The events are read by index below, so nothing older may be left in the recorder.
  Flush();
  for (Team* t : game::g_Teams) t->ConsiderLineChange();
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtLineChangeProposed), 2);
  for (int side = 0; side < 2; ++side) {
    const simtest::RecordedEvent& e = events->events()[static_cast<std::size_t>(side)];
    EXPECT_EQ(e.type, core::kEvtLineChangeProposed);
    EXPECT_EQ(e.team, side);
    EXPECT_EQ(e.param5, 0u) << "no address";
    // The bytes run from the lowest up: first menu unit, chosen unit, chosen pair. The mask leaves
    // the top byte out of the comparison.
    EXPECT_EQ(e.param6 & 0xFFFFFF, 4u | (4u << 8) | (8u << 16)) << "menu from line 1; line 1 and pair 1 chosen";
    Team& t = *game::g_Teams[side];
    EXPECT_EQ(t.change_pending, 1);
    EXPECT_EQ(t.change_timer, 6144);
    EXPECT_EQ(t.menu_unit, 5);
    EXPECT_EQ(t.menu_pair, 10);
  }
  events->Clear();

  std::vector<Player*> old_line(Home().on_ice, Home().on_ice + 5);
  // The first call only proposed the change. This second one, with the change pending, carries it
  // out: the units are switched and the old five are marked with request bit 0x80, but they are
  // still in their slots.
  for (Team* t : game::g_Teams) t->ConsiderLineChange();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtLineChangeMade), 2);
  const simtest::RecordedEvent* made = events->Last(core::kEvtLineChangeMade);
  EXPECT_EQ(made->param6 & 0xFFFFFF, 0u | (5u << 8) | (10u << 16));
  EXPECT_EQ(Home().forward_line, 1);
  EXPECT_EQ(Home().defence_pair, 2);
  EXPECT_EQ(Home().unit_kind, 5);
  for (Player* p : old_line) EXPECT_EQ(p->requests & 0x80u, 0x80u) << "slot " << int{p->slot} << " goes off";
  events->Clear();

  // The timer runs out: 202, the change is over and the window stays open.
  int calls = 0;
  while (Home().change_pending != 0 && calls < 10) {
    for (Team* t : game::g_Teams) t->ConsiderLineChange();
    ++calls;
  }
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtLineChangeFinished), 2);
  for (Team* t : game::g_Teams) {
    EXPECT_EQ(t->change_pending, 0);
    EXPECT_EQ(t->change_timer, 0);
    EXPECT_EQ(t->change_window, 1);
  }
}

TEST_F(LineChange, AHumanCoachChangesByHandUnlessChangesAreAutomatic) {
  BuildWithEndurance();
  AttachHuman(0, 1, 0);
  Team& t = Home();
  gc().situation = 2;
  SetOnIce(t, 3000, 3000);
  t.ComputeUnitFatigue();
  t.change_window = 1;
  // This call must leave everything as it was, because the next one runs on the same state and
  // only line_change differs.
  t.ConsiderLineChange();
  EXPECT_EQ(t.change_pending, 0) << "line_change 1: the human's menu";
  setup->line_change = 2;
  t.ConsiderLineChange();
  EXPECT_EQ(t.change_pending, 1) << "line_change 2: automatic";
}

TEST_F(LineChange, ServerCommandsAreCheckedBeforeAnythingChanges) {
  Build(5);
  Team& t = Away();
  for (int u = 0; u < game::kUnitCount; ++u) t.unit_fatigue[u] = static_cast<std::uint16_t>(u + 1);
  t.menu_first = 4, t.menu_column = 0, t.chosen_unit = 4, t.chosen_pair = 8;
  game::LineChangeMessage proposal;
  proposal.side = 1;
  proposal.has_fatigue = true;
  proposal.menu_first = 2;
  // Value i belongs to unit menu_first + i. With a first unit of 2, value 0 goes to unit 2 and
  // value 8 to unit 10; values 9 to 11 have no unit.
  for (std::size_t i = 0; i < 12; ++i) proposal.fatigue[i] = static_cast<std::uint16_t>(100 + i);
  proposal.fatigue[0] = 9000;
  proposal.chosen_unit = 3;
  proposal.chosen_pair = 99;
  game::LineChangeMessage step;
  step.side = 1;
  step.menu_column = 1;
  step.chosen_unit = 5;
  step.chosen_pair = 9;

  struct Bad {
    const char* what;
    game::LineChangeMessage m;
  };
  std::vector<Bad> bad;
  // The message is taken by value, so each case is a good message with a single field spoiled, and
  // a refusal can only come from that field.
  const auto with = [&bad](const char* what, game::LineChangeMessage m, auto change) {
    change(m);
    bad.push_back({what, m});
  };
  with("side 2", proposal, [](auto& m) { m.side = 2; });
  with("side 255", step, [](auto& m) { m.side = 255; });
  with("first unit 1", proposal, [](auto& m) { m.menu_first = 1; });
  with("first unit 6", proposal, [](auto& m) { m.menu_first = 6; });
  with("first unit 200", proposal, [](auto& m) { m.menu_first = 200; });
  with("chosen unit 8", step, [](auto& m) { m.chosen_unit = 8; });
  with("chosen pair 7", step, [](auto& m) { m.chosen_pair = 7; });
  with("chosen pair 11", proposal, [](auto& m) { m.chosen_pair = 11; });
  with("menu column 2", step, [](auto& m) { m.menu_column = 2; });
  const auto snapshot = [&t] {
    std::vector<int> s(t.unit_fatigue, t.unit_fatigue + game::kUnitCount);
    for (int v : {t.menu_first, t.menu_column, t.chosen_unit, t.chosen_pair, t.side}) s.push_back(v);
    return s;
  };
  // One snapshot serves all cases, so a refused command that changed even one of these fields
  // would fail its own case and those after it.
  const std::vector<int> before = snapshot();
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_FALSE(game::ApplyLineCommand(3, b.m));
    EXPECT_EQ(snapshot(), before);
  }
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtLineChangeProposed) + events->Count(core::kEvtLineChangeMade), 0);

  ASSERT_TRUE(game::ApplyLineCommand(3, proposal));
  EXPECT_EQ(t.menu_first, 2);
  EXPECT_EQ(t.unit_fatigue[0], 1) << "units before the first are kept";
  EXPECT_EQ(t.unit_fatigue[2], 8191) << "clamped";
  EXPECT_EQ(t.unit_fatigue[10], 108) << "only 11 - 2 values are kept";
  EXPECT_EQ(t.chosen_unit, 3);
  EXPECT_EQ(t.chosen_pair, 99);
  // A message without the fatigue table is a menu step: it posts the change as made and leaves
  // menu_first at 2 from the proposal before it.
  ASSERT_TRUE(game::ApplyLineCommand(3, step));
  EXPECT_EQ(t.menu_column, 1);
  EXPECT_EQ(t.menu_first, 2);
  EXPECT_EQ(t.chosen_unit, 5);
  EXPECT_EQ(t.chosen_pair, 9);
  events->Deliver();
  const simtest::RecordedEvent* proposed = events->Last(core::kEvtLineChangeProposed);
  ASSERT_NE(proposed, nullptr);
  EXPECT_EQ(proposed->team, 1);
  EXPECT_EQ(proposed->param5, 0u);
  EXPECT_EQ(events->Last(core::kEvtLineChangeMade)->param6 & 0xFFFFFF, 1u | (5u << 8) | (9u << 16));
}

TEST_F(LineChange, TheForwardedBlockIsTheTableFromTheFirstUnit) {
  Build(5);
  Team& t = Home();
  for (int u = 0; u < game::kUnitCount; ++u) t.unit_fatigue[u] = static_cast<std::uint16_t>(u + 1);
  struct Case {
    std::uint8_t first;
    std::array<std::uint16_t, 12> block;
  };
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
      {2, {3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0}},
      {4, {5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    t.menu_first = c.first;
    std::array<std::uint16_t, 12> block;
    // Filling with 0xFFFF first proves that the zeros after the last unit are written by the call
    // and were not there already.
    block.fill(0xFFFF);
    t.LineChangeFatigueBlock(block);
    EXPECT_EQ(block, c.block) << "first " << int{c.first};
  }
}

}  // namespace
