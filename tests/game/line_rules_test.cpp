// The infraction rules of live play: the puck's zones and blue-line events, offside
// (at once and delayed), icing, the two-line pass, goals, the goalie's hold, delayed
// penalties, the penalty roll, and short scripted plays through "RulePass".
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/team_roster.h"
#include "support/puck_scenario.h"

namespace {

using game::ToFixed;
using simtest::PuckScenario;
using simtest::ScriptedRandom;

// Checks the rule methods of the game controller by placing the puck and skaters at exact spots,
// running the rules, and reading back the zone, the situation, the pending-call bits and the
// events. The rules compare a new position with the zone kept from the run before, so a crossing
// takes two steps: one run on the near side, then one on the far side. Situation 1 is live play
// here, and a call replaces it with a value of its own until the test sets it back or rebuilds.
// Events are counted after Deliver. The scenario tests at the end schedule actions on frames
// instead and let whole frames run, so the faceoff spot chosen at the whistle can be checked too.
class LineRules : public PuckScenario {
 protected:
  void SetUp() override {
    PuckScenario::SetUp();
    setup->offsides = 1;
    setup->icing = 1;
    setup->two_line_pass = 1;
    game::g_FrameTicks = 2;
  }
  // The free puck at rest at (x, y), then the zone rules.
  void ZoneRulesAt(std::int32_t x, std::int32_t y) {
    PuckTo(x, y);
    // One run makes one step from the stored zone. Tests of a line crossing therefore call this
    // helper twice, and the first call only sets the starting zone.
    gc().PuckZoneRules();
  }
  // A carried puck at the carrier's place.
  void CarryTo(game::Player* p, std::int32_t x, std::int32_t y) {
    // Skater and puck move together because most callers run the rules straight afterwards, with
    // no frame in between that could bring the puck along.
    p->SetPosition(ToFixed(x), ToFixed(y), 0);
    puck().SetPosition(ToFixed(x), ToFixed(y), 0);
  }
  // A player of the side gives up the puck at (x, y): the last touch.
  void LastTouch(game::Player* p, std::int32_t x, std::int32_t y) {
    Take(p);
    CarryTo(p, x, y);
    // The stored zone is forced to a fixed start and worked out again while the player still
    // carries the puck, so it fits his position when the release below makes this the last touch.
    gc().puck_zone = 0;
    gc().PuckZoneRules();
    puck().SetCarrier(nullptr, nullptr);
  }
};

// An offender's roster entry over a game record: discipline D1 in word 1 bits 0-6,
// flagB in word 16 bit 29 of a skater.
struct Offender {
  Offender(std::uint32_t discipline, bool flag_b) {
    // Each pair is a word index and its value; the words not listed stay zero. The mask keeps the
    // discipline inside its 7 bits, so a larger number cannot spill into the rest of word 1.
    const std::uint32_t words[3][2] = {{1, discipline & 0x7F}, {2, 1}, {16, flag_b ? 1u << 29 : 0u}};
    for (const auto& [word, value] : words) {
      // Writes each word low byte first, whatever the byte order of the host. For example flagB in
      // word 16 is 0x20000000, so bytes 64 to 66 are 0 and byte 67 is 0x20.
      for (int i = 0; i < 4; ++i) bytes[4 * word + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Has to come after the loop, because the record is built from the filled bytes.
    entry = std::make_unique<game::TeamRosterEntry>(0, nullptr, game::GamePlayerRecord(bytes.data()));
  }
  // Declared before the entry, so it is zeroed before the constructor's body writes to it and is
  // destroyed after the entry built over it.
  std::array<std::uint8_t, game::GamePlayerRecord::kSize> bytes{};
  std::unique_ptr<game::TeamRosterEntry> entry;
};

// The empty classes share one set-up and only give each rule its own suite name, so a single rule
// can be picked with a test filter.
class PuckZone : public LineRules {};
class Offside : public LineRules {};
class Icing : public LineRules {};
class TwoLinePass : public LineRules {};
class GoalRule : public LineRules {};
class PenaltyRoll : public LineRules {};
class RulesScenario : public LineRules {};

// Zones run from 0 behind the -y goal line to 5 behind the +y one, and the same y can give two
// answers. Going up, zone 4 starts at 2944; coming back, it lasts until 2800, so 2850 is 3 on the
// way up and 4 on the way down. The centre line has a gap too: 79 stays 2 when coming from 2, and
// 80 turns it to 3. The goal lines have none: 8600 is 4 and 8601 is 5.
TEST_F(PuckZone, HysteresisThroughTheGaps) {
  struct Step {
    std::int32_t y;
    std::uint8_t zone;
  };
  // Up from centre through every gap to behind the +y goal line, then back down.
  const Step steps[] = {
      {100, 3},   {2800, 3},  {2850, 3},  {2943, 3},  {2944, 4},  {2850, 4},  {2801, 4},  {2800, 3},
      {79, 3},    {-79, 3},   {-80, 2},   {79, 2},    {80, 3},    {8600, 4},  {8601, 5},  {8600, 4},
      {-2800, 2}, {-2900, 2}, {-2944, 1}, {-2801, 1}, {-8600, 1}, {-8601, 0}, {-8600, 1}, {-2800, 2},
  };
  gc().situation = 16;  // zones only: no line events
  std::uint8_t before = gc().puck_zone;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    ZoneRulesAt(0, s.y);
    EXPECT_EQ(gc().puck_zone, s.zone);
    // The previous zone follows each run, not only each change: at the second 4 in a row it must
    // already be 4 and no longer 3.
    EXPECT_EQ(gc().previous_puck_zone, before);
    before = gc().puck_zone;
  }
  // A raw unit decides at each boundary.
  PuckTo(0, 2000);
  gc().PuckZoneRules();
  // Positions have 16 fraction bits, so this is the largest value below 2944.0. It must still
  // count as zone 3, which a comparison in rounded whole units could miss.
  puck().y = ToFixed(2944) - 1;
  gc().PuckZoneRules();
  EXPECT_EQ(gc().puck_zone, 3);
  puck().y = ToFixed(8600) + 1;
  gc().PuckZoneRules();
  EXPECT_EQ(gc().puck_zone, 5);
}

TEST_F(PuckZone, BlueLineEventsByEnd) {
  struct Row {
    std::uint32_t side0_end;
    std::int32_t from_y, to_y;
    std::uint16_t team;
  };
  // 1 + the side defending the end entered; 0 leaving an end zone.
  const Row rows[] = {{0, 2000, 3000, 2},   {1, 2000, 3000, 1}, {0, -2000, -3000, 1},
                      {1, -2000, -3000, 2}, {0, 3000, 2000, 0}, {1, -3000, -2000, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.from_y * 10 + static_cast<int>(r.side0_end));
    Rebuild();
    setup->offsides = 0;
    // The argument is side 0's end flag. With 0, side 0 defends -y and attacks +y, so going from
    // 2000 to 3000 enters side 1's end and the event's team is 1 + 1 = 2. With 1 the ends are
    // swapped and the same crossing gives 1 + 0 = 1.
    UseRules(r.side0_end);
    ZoneRulesAt(0, r.from_y);
    // Reaching the starting spot may itself cross a blue line, as with a start at 3000, so those
    // events are dropped before the crossing under test.
    events->Clear();
    ZoneRulesAt(0, r.to_y);
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtBlueLineCrossed), 1);
    EXPECT_EQ(events->Last(core::kEvtBlueLineCrossed)->team, r.team);
    EXPECT_EQ(events->Count(core::kEvtPuckAction), 0);  // the puck is free
  }
  // Carried over: event 30, 100 only for a carrier heading exactly 0 (+y line).
  for (std::uint16_t heading : {0, 256}) {
    Rebuild();
    setup->offsides = 0;
    UseRules(0);
    game::Player* p = Skater(1, 1, 0, 2000);
    Take(p);
    CarryTo(p, 0, 2000);
    gc().PuckZoneRules();
    events->Clear();
    p->heading = heading;
    CarryTo(p, 0, 3000);
    gc().PuckZoneRules();
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtPuckAction), 1);
    EXPECT_EQ(events->Last(core::kEvtPuckAction)->value, heading == 0 ? 100 : 0);
    EXPECT_EQ(events->Last(core::kEvtPuckAction)->flags & 1, 1);
  }
}

TEST_F(PuckZone, OnsideRangeByZoneAndEnd) {
  struct Row {
    std::uint32_t end;
    std::uint8_t zone;
    std::int32_t low, high;
  };
  // The rows for end flag 1 mirror those for 0: zone z becomes 5 - z, and the limits change sign
  // and places. So end 0 with zone 3 gives -10000 to 2800, and end 1 with zone 2 gives -2800 to
  // 10000.
  const Row rows[] = {
      {0, 5, 2900, 10000},  {0, 4, 2900, 10000},  {0, 3, -10000, 2800},  {0, 2, -10000, 2800},
      {0, 1, -10000, 0},    {0, 0, -10000, 0},    {1, 0, -10000, -2900}, {1, 1, -10000, -2900},
      {1, 2, -2800, 10000}, {1, 3, -2800, 10000}, {1, 4, 0, 10000},      {1, 5, 0, 10000},
  };
  for (const Row& r : rows) {
    game::g_Teams[0]->end_flag = r.end;
    gc().puck_zone = r.zone;
    // No row expects 1 as a limit, so an output left unwritten makes the checks fail.
    std::int32_t low = 1, high = 1;
    gc().OnsideRange(low, high, *game::g_Teams[0]);
    EXPECT_EQ(low, ToFixed(r.low)) << r.end << " zone " << int{r.zone};
    EXPECT_EQ(high, ToFixed(r.high)) << r.end << " zone " << int{r.zone};
  }
}

TEST_F(Offside, CarriedEntryWithATeamMateAhead) {
  struct Row {
    std::int32_t mate_y;  // raw
    bool offside;
  };
  // The limit for the team-mate is 3088.0, deeper than the 2944 at which the puck's own zone
  // changes. At exactly 3088.0 he is onside, and one raw unit further makes it offside.
  const Row rows[] = {{ToFixed(3100), true}, {ToFixed(3000), false}, {ToFixed(3088) + 1, true}, {ToFixed(3088), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mate_y);
    Rebuild();
    UseRules(0);
    game::Player* carrier = Skater(0, 0, 0, 2000);
    game::Player* mate = Skater(0, 1, 500, 0);
    // Skater places in whole units, so the raw y of the row is set separately to reach the
    // one-unit boundary cases.
    mate->SetPosition(mate->x, r.mate_y, 0);
    Take(carrier);
    CarryTo(carrier, 0, 2000);
    gc().PuckZoneRules();
    CarryTo(carrier, 0, 3000);
    gc().PuckZoneRules();
    events->Deliver();
    EXPECT_EQ(gc().situation, r.offside ? 32 : 1);
    ASSERT_EQ(events->Count(core::kEvtOffside), r.offside ? 1 : 0);
    if (r.offside) {
      EXPECT_EQ(events->Last(core::kEvtOffside)->team, 0);
    }
  }
  // While a penalty is pending the call is made without its event.
  Rebuild();
  UseRules(1);  // side 1 attacks +y now
  game::Player* carrier = Skater(1, 0, 0, 2000);
  Skater(1, 1, 500, 3500);
  gc().penalty_pending = 1;
  Take(carrier);
  CarryTo(carrier, 0, 2000);
  gc().PuckZoneRules();
  CarryTo(carrier, 0, 3000);
  gc().PuckZoneRules();
  events->Deliver();
  EXPECT_EQ(gc().situation, 32);
  EXPECT_EQ(events->Count(core::kEvtOffside), 0);
}

TEST_F(Offside, DelayedOffsidePendsAndEnds) {
  struct Row {
    const char* name;
    std::uint32_t side0_end;
    std::int32_t into_y;
    std::uint16_t bits;
  };
  // Both values share 0x200; 0x100 goes with the +y zone and 0x80 with the -y zone.
  const Row rows[] = {{"+y zone", 0, 3000, 0x300}, {"-y zone", 1, -3000, 0x280}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::int32_t sign = r.into_y > 0 ? 1 : -1;
    // Dumped in with an attacker deep: pending.
    Rebuild();
    UseRules(r.side0_end);
    game::Player* deep = Skater(0, 1, 0, sign * 3500);
    game::Player* defender = Skater(1, 3, 0, sign * 6000);
    ZoneRulesAt(0, sign * 2000);
    ZoneRulesAt(0, r.into_y);
    EXPECT_EQ(gc().pending_calls, r.bits);
    EXPECT_EQ(gc().situation, 1);
    EXPECT_NE(deep->requests & 16, 0u);
    // The attacker tags up: the delay ends.
    deep->SetPosition(0, sign * ToFixed(3000), 0);
    // Coming back from 3500 to 3000 is enough to tag up, although 3000 is still beyond the 2944
    // where the puck enters the zone.
    gc().PendingCallsMonitor();
    EXPECT_EQ(gc().pending_calls, 0);

    // The defenders carry it out: the delay ends.
    gc().pending_calls = r.bits;
    // The attacker is put deep again, so that only the carry out to 2700 can be what ends the
    // delay.
    deep->SetPosition(0, sign * ToFixed(3500), 0);
    Take(defender);
    CarryTo(defender, 0, sign * 2700);
    gc().PendingCallsMonitor();
    EXPECT_EQ(gc().pending_calls, 0);
    puck().SetCarrier(nullptr, nullptr);

    // An attacker touches it: offside.
    gc().pending_calls = r.bits;
    events->Clear();
    // Taking the puck is what makes this call; the monitor is not run here.
    Take(deep);
    events->Deliver();
    EXPECT_EQ(gc().situation, 32);
    EXPECT_EQ(events->Count(core::kEvtOffside), 1);

    // A goalie touches the loose puck: the one defending that zone is offside, the
    // other one's touch is in the other end and waves the offside off.
    puck().SetCarrier(nullptr, nullptr);
    game::Player* in_zone = Skater(1, 5, 0, sign * 8000);
    game::Player* other_end = Skater(0, 5, 0, -sign * 8000);
    for (game::Player* goalie : {in_zone, other_end}) {
      gc().situation = 1;
      // The icing bits are set along with the offside ones, so the check for 0 below shows that
      // one goalie touch settles both kinds of pending call.
      gc().pending_calls = r.bits | 0x42;
      PuckTo(0, goalie->y >> 16);
      // The contact is entered by hand in place of a collision, and the count has to agree with
      // the list for ProcessContacts to see it.
      goalie->contacts[0] = &puck();
      goalie->contact_count = 1;
      goalie->ProcessContacts();
      EXPECT_EQ(gc().situation, goalie == in_zone ? 32 : 1) << "goalie of side " << int{goalie->side};
      EXPECT_EQ(gc().pending_calls, 0);
    }
    events->Deliver();

    // A free puck in front of that goal: within 1000.0 across, 7600.0 to 8600.0 deep.
    const struct {
      std::int32_t x, depth;
      bool called;
    } spots[] = {{999, 7600, true}, {1000, 8000, false}, {0, 7599, false}, {-500, 8600, true}};
    // The limit across is exclusive: 999 is called and 1000 is not. In depth both ends count: 7600
    // and 8600 are called, 7599 is not.
    for (const auto& spot : spots) {
      gc().situation = 1;
      gc().pending_calls = r.bits;
      PuckTo(spot.x, sign * spot.depth);
      gc().PendingCallsMonitor();
      EXPECT_EQ(gc().situation, spot.called ? 32 : 1) << spot.x << " " << spot.depth;
    }
  }
}

TEST_F(Offside, NoLastTouchYetGivesTeamZero) {
  // A deflected free puck crosses the lines before anyone has released it.
  UseRules(1);
  ASSERT_EQ(gc().last_touch_team, -1);
  Skater(1, 1, 0, 3500);
  ZoneRulesAt(0, 2000);
  ZoneRulesAt(0, 3000);
  ASSERT_EQ(gc().pending_calls, 0x300);
  // At x 0 and 8000 deep the puck lies in the area before the goal, so the monitor calls the
  // offside without any touch.
  PuckTo(0, 8000);
  gc().PendingCallsMonitor();
  events->Deliver();
  EXPECT_EQ(gc().situation, 32);
  ASSERT_EQ(events->Count(core::kEvtOffside), 1);
  // The attacker who caused the delay belongs to side 1, but the team comes from the last touch,
  // and with none recorded the event carries 0.
  EXPECT_EQ(events->Last(core::kEvtOffside)->team, 0);
  // Nor is icing called with nobody's touch.
  gc().situation = 1;
  gc().pending_calls = 0;
  ZoneRulesAt(2000, -2000);
  ZoneRulesAt(2000, -9000);
  // The mask covers the icing bits: 0x40 is set for either end, with 0x02 for zone 5 or 0x01 for
  // zone 0.
  EXPECT_EQ(gc().pending_calls & 0x43, 0);
}

TEST_F(Icing, CalledAndWavedOff) {
  struct Row {
    const char* name;
    std::uint32_t side0_end;
    int shooter_side;
    std::int8_t manpower;
    std::int32_t from_y, far_y, x;
    std::uint16_t bits;
  };
  const Row rows[] = {
      {"end flag 0 ices into zone 5", 0, 0, 0, -1000, 9000, 2000, 0x42},
      {"end flag 1 ices into zone 0", 0, 1, 0, 1000, -9000, -2000, 0x41},
      {"within 600.0 of centre it is waved off", 0, 0, 0, -1000, 9000, 600, 0},
      {"a short-handed team cannot ice", 0, 0, -1, -1000, 9000, 2000, 0},
      {"the other side short-handed: still icing", 0, 0, 1, -1000, 9000, 2000, 0x42},
      {"from beyond centre it is no icing", 0, 0, 0, 1000, 9000, 2000, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    UseRules(r.side0_end);
    // Side 0 shoots in the rows where this is not zero: -1 means his own side is short-handed,
    // which rules icing out, and 1 means the other side is, which does not.
    gc().manpower = r.manpower;
    game::Player* shooter = Skater(r.shooter_side, 3, 0, r.from_y);
    LastTouch(shooter, 0, r.from_y);
    ZoneRulesAt(r.x, r.from_y > 0 ? 2000 : -2000);
    ZoneRulesAt(r.x, r.far_y > 0 ? 8000 : -8000);
    // Rows one and three differ only in x: 2000 leaves the icing pending, while 600 waves it off,
    // so the limit itself still counts as near the centre.
    ZoneRulesAt(r.x, r.far_y);
    EXPECT_EQ(gc().pending_calls, r.bits);
  }
}

TEST_F(Icing, TouchesDecideIt) {
  struct Row {
    const char* name;
    int toucher_side;
    std::uint8_t toucher_position;
    std::uint16_t situation;
    int event;
  };
  const Row rows[] = {
      {"the other team's skater: icing", 1, 3, 256, 1},
      {"the icing team: waved off", 0, 1, 1, 0},
      {"a goalie: waved off", 1, 5, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    UseRules(0);
    game::Player* shooter = Skater(0, 3, 0, -1000);
    LastTouch(shooter, 0, -1000);
    ZoneRulesAt(2000, -2000);
    ZoneRulesAt(2000, 8000);
    ZoneRulesAt(2000, 9000);
    ASSERT_EQ(gc().pending_calls, 0x42);
    events->Clear();
    // Position 5 is the goalie. The first and third rows both use side 1, so the position alone
    // turns an icing into a wave-off.
    game::Player* toucher = Skater(r.toucher_side, r.toucher_position, 2000, 9000);
    Take(toucher);
    events->Deliver();
    EXPECT_EQ(gc().situation, r.situation);
    EXPECT_EQ(events->Count(core::kEvtIcing), r.event);
    EXPECT_EQ(gc().pending_calls & 0x43, 0);
  }
  // Back in the neutral zone the icing is waved off.
  Rebuild();
  UseRules(0);
  gc().pending_calls = 0x42;
  // At 500 the puck is in zone 3; the bits set by hand are cleared once the monitor runs.
  ZoneRulesAt(0, 500);
  gc().PendingCallsMonitor();
  EXPECT_EQ(gc().pending_calls, 0);
}

// The pass has to start in the passer's own end zone, as -4000 does for end 0, and be received
// more than 240.0 beyond centre on the far side. Exactly 240.0 is still allowed.
TEST_F(TwoLinePass, FromTheOwnEndBeyondTheFarSideOfCentre) {
  struct Row {
    const char* name;
    std::uint32_t side0_end;
    std::int32_t pass_y, receive_y;  // raw y of the receiver
    bool countdown;
    std::uint8_t option;
    bool called;
  };
  const Row rows[] = {
      {"end 0, one raw unit past 240.0", 0, -4000, ToFixed(240) + 1, true, 1, true},
      {"end 0, at 240.0", 0, -4000, ToFixed(240), true, 1, false},
      {"end 0, without a pass running", 0, -4000, ToFixed(1000), false, 1, false},
      {"end 0, option off", 0, -4000, ToFixed(1000), true, 0, false},
      {"end 0, option not exactly 1", 0, -4000, ToFixed(1000), true, 2, false},
      {"end 1, one raw unit past -240.0", 1, 4000, -ToFixed(240) - 1, true, 1, true},
      {"end 1, at -240.0", 1, 4000, -ToFixed(240), true, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rebuild();
    UseRules(r.side0_end);
    setup->two_line_pass = r.option;
    const std::int32_t sign = r.receive_y > 0 ? 1 : -1;
    game::Player* passer = Skater(0, 3, 0, r.pass_y);
    game::Player* receiver = Skater(0, 1, 0, 0);
    ZoneRulesAt(0, r.pass_y);
    LastTouch(passer, 0, r.pass_y);
    ZoneRulesAt(0, sign * 1000);
    ASSERT_EQ(gc().puck_zone, sign > 0 ? 3 : 2);
    // A countdown above zero marks a pass still running. Without one, even a reception at 1000.0
    // is not called.
    puck().pass_countdown = r.countdown ? 1000 : 0;
    // The receiver's own y is what the rows vary. The puck was last placed 1000.0 beyond centre,
    // so its zone is the same on both sides of the 240.0 limit.
    receiver->SetPosition(0, r.receive_y, 0);
    events->Clear();
    Take(receiver);
    events->Deliver();
    EXPECT_EQ(gc().situation, r.called ? 64 : 1);
    EXPECT_EQ(events->Count(core::kEvtTwoLinePass), r.called ? 1 : 0);
  }
}

TEST_F(GoalRule, GoalFlagByNetAndEnd) {
  struct Row {
    std::uint32_t side0_end;
    std::int32_t y;
    std::uint8_t scored;
  };
  // The sign of y picks the net, and 0 counts as the -y side. With end flag 0, side 0 shoots at
  // +y, so a raw y of 1 gives flag 1 (side 0 scored) and 0 gives flag 2 (side 1 scored).
  const Row rows[] = {{0, ToFixed(8700), 1},  {0, 1, 1}, {0, 0, 2}, {0, -ToFixed(8700), 2},
                      {1, -ToFixed(8700), 1}, {1, 0, 1}, {1, 1, 2}, {1, ToFixed(8700), 2}};
  for (const Row& r : rows) {
    gc().goal_scored = 0;
    game::g_Teams[0]->end_flag = r.side0_end;
    gc().SetGoalFlag(r.y);
    EXPECT_EQ(gc().goal_scored, r.scored) << r.side0_end << " " << r.y;
  }
  gc().goal_scored = 0;
  // Outside live play the flag is not set, so a puck in the net after an offside call is no goal.
  gc().situation = 32;
  gc().SetGoalFlag(ToFixed(8700));
  EXPECT_EQ(gc().goal_scored, 0);
}

TEST_F(GoalRule, TheGoalIsCreditedAndPlayStops) {
  UseRules(0);
  gc().manpower = -1;
  game::Player* p = Skater(1, 1, 0, -8000);
  Take(p);
  gc().SetGoalFlag(-ToFixed(8700));
  // SetGoalFlag only marks the goal. This run credits it to the team, keeps the manpower of that
  // moment, changes the situation and frees the puck.
  gc().PuckZoneRules();
  events->Deliver();
  EXPECT_EQ(gc().situation, 4);
  EXPECT_EQ(gc().manpower_at_goal, -1);
  EXPECT_EQ(game::g_Teams[1]->goals, 1);
  ASSERT_EQ(events->Count(core::kEvtGoal), 1);
  EXPECT_EQ(events->Last(core::kEvtGoal)->flags & 1, 1);
  EXPECT_EQ(events->Last(core::kEvtGoal)->payload[core::GoalEvent::kScorerHomeFlag], 0u);
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().state & game::Puck::kStateMask, game::Puck::kDead);
  // A goal during a penalty shot waits for the shot's end: nothing moves.
  Rebuild();
  UseRules(0);
  gc().penalty_shot_side = 0;
  gc().goal_scored = 1;
  ZoneRulesAt(0, 9000);
  // A puck at 9000 would normally be in zone 5; the zone left at 0 shows that the rules stop
  // before working it out.
  EXPECT_EQ(gc().puck_zone, 0);
  EXPECT_EQ(game::g_Teams[0]->goals, 0);
}

TEST_F(GoalRule, GoalieHoldThreshold) {
  // 34 * 2 a call: 90 calls make 6120, the 91st 6188 > 6144.
  game::Player* goalie = Skater(1, 5, 0, 8200);
  Take(goalie);
  CarryTo(goalie, 0, 8200);
  gc().goalie_hold = 0;
  for (int call = 1; call <= 90; ++call) gc().GoalieHoldsPuck();
  EXPECT_EQ(gc().situation, 1);
  gc().GoalieHoldsPuck();
  events->Deliver();
  EXPECT_EQ(gc().situation, 128);
  ASSERT_EQ(events->Count(core::kEvtGoalieHold), 1);
  EXPECT_EQ(events->Last(core::kEvtGoalieHold)->flags & 1, 1);
  // Beyond the goal line while he moves: the count stands still.
  gc().situation = 1;
  gc().goalie_hold = 0;
  CarryTo(goalie, 0, 8650);
  // Beyond the 8600 goal line a speed of 1.0 counts as moving. One raw unit less does not, and the
  // next call then adds 34 * 2 = 68.
  goalie->speed = ToFixed(1);
  gc().GoalieHoldsPuck();
  EXPECT_EQ(gc().goalie_hold, 0);
  goalie->speed = ToFixed(1) - 1;
  gc().GoalieHoldsPuck();
  EXPECT_EQ(gc().goalie_hold, 68);
}

TEST_F(GoalRule, DelayedPenaltyWhistleAndGoaliePull) {
  // Side 0 has a delayed penalty: the whistle when side 0 controls the puck.
  UseRules(0);
  gc().penalty_pending = 1;
  // The entry in side 0's penalty list makes side 0 the offender, so its touch brings the whistle
  // and side 1's does not.
  game::g_Teams[0]->penalties.Add(game::g_Teams[0]->roster[7], 0);
  game::Player* offender = Skater(0, 1, 0, 0);
  game::Player* other = Skater(1, 1, 0, 0);
  setup->away_goalie = 1;
  Take(other);
  CarryTo(other, 0, 0);
  gc().PuckZoneRules();
  EXPECT_EQ(gc().situation, 1);
  EXPECT_EQ(setup->away_goalie_pulled, 3);  // side 1's goalie leaves for an extra attacker
  EXPECT_EQ(game::g_Teams[1]->delayed_pull, 1);
  Take(offender);
  gc().PuckZoneRules();
  EXPECT_EQ(gc().situation, 16);
  // The end flag kept is that of the penalised side, which is 0 for side 0 under UseRules(0).
  EXPECT_EQ(gc().stoppage_end_flag, 0);
  // Without the goalie option nobody is pulled.
  Rebuild();
  UseRules(1);
  gc().penalty_pending = 1;
  game::g_Teams[1]->penalties.Add(game::g_Teams[1]->roster[7], 0);
  setup->home_goalie = 0;
  game::Player* home = Skater(0, 1, 0, 0);
  Take(home);
  gc().PuckZoneRules();
  EXPECT_EQ(setup->home_goalie_pulled, 0);
  EXPECT_EQ(gc().situation, 1);
  // An awarded penalty shot whistles at once, for the shooting side's end.
  gc().AwardPenaltyShot(1, 2);
  gc().PuckZoneRules();
  EXPECT_EQ(gc().situation, 16);
  // Side 1 shoots, and under UseRules(1) its end flag is 0.
  EXPECT_EQ(gc().stoppage_end_flag, 0);
  gc().AwardPenaltyShot(2, 9);  // out of range: ignored
  EXPECT_EQ(gc().penalty_shot_side, 1);
}

TEST_F(PenaltyRoll, GatesAndCap) {
  const Offender offender(60, false);
  const game::TeamRosterEntry& entry = *offender.entry;
  setup->penalties = 1;
  setup->period_length = 5;
  // The gates, each without a draw.
  {
    // No words are scripted and the draws are counted at the end, so every gate has to decide
    // before a random number is taken. The test mark forces a call in the same way, without a
    // draw.
    ScriptedRandom words;
    gc().penalty_shot_side = 0;
    EXPECT_FALSE(gc().PenaltyRoll(&entry, 0, false, 0));
    gc().penalty_shot_side = 255;
    gc().situation = 16;
    EXPECT_FALSE(gc().PenaltyRoll(&entry, 0, false, 0));
    gc().situation = 1;
    gc().penalty_test_mark = 1;
    EXPECT_TRUE(gc().PenaltyRoll(&entry, 0, false, 0));
    gc().penalty_test_mark = 0;
    setup->penalties = 0;
    EXPECT_FALSE(gc().PenaltyRoll(&entry, 0, false, 0));
    EXPECT_EQ(words.draws(), 0);
  }
  // The cap: option 1 allows 2, times 1, 1.5 or 3 by the period length.
  struct Row {
    std::uint8_t option;
    std::uint8_t minutes;
    std::int32_t cap;
  };
  // The last row gives option 5 a base of 13, since 39 / 3 = 13. Options 6 and 200 both give 16,
  // so a larger option does not raise the allowance without end.
  const Row rows[] = {{1, 5, 2}, {1, 9, 2}, {1, 10, 3}, {1, 19, 3}, {1, 20, 6}, {6, 5, 16}, {200, 5, 16}, {5, 20, 39}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int{r.option} * 100 + r.minutes);
    setup->penalties = r.option;
    setup->period_length = r.minutes;
    league.penalties_called = r.cap - 1;
    {
      // A word of 0 is the lowest roll and is called at one below the cap. With the same word at
      // the cap, only the cap can be the reason for the refusal, and no draw is made.
      ScriptedRandom words{0};
      EXPECT_TRUE(gc().PenaltyRoll(&entry, 0, false, 0));
      EXPECT_EQ(words.draws(), 1);
    }
    league.penalties_called = r.cap;
    {
      ScriptedRandom words{0};
      EXPECT_FALSE(gc().PenaltyRoll(&entry, 0, false, 0));
      EXPECT_EQ(words.draws(), 0);
    }
  }
}

// The roll r is the word's low 5 bits, then adjusted: 0xFFFFFFE3 gives 3, which is called. A hard
// hit turns 7 into 3. In period 4, 2 becomes 4 and is not called, while 1 becomes 3 and is. A
// carrier turns 0 into 4. A rating of 49 turns 3 into 4, 75 turns 4 into 3, 86 turns 5 into 3, and
// 85 turns 5 into 4, which just misses.
TEST_F(PenaltyRoll, RollTable) {
  struct Row {
    const char* name;
    std::uint32_t word;
    std::int32_t force;
    int period;
    bool carries;
    std::uint8_t rating;
    bool called;
    bool flag_b = false;
  };
  // Option 2: called when r < 4; only the low 5 bits of the word count.
  const Row rows[] = {
      {"plain 3", 3, 0, 1, false, 60, true},
      {"plain 4", 4, 0, 1, false, 60, false},
      {"high bits ignored", 0xFFFFFFE3u, 0, 1, false, 60, true},
      {"hard hit halves 7", 7, ToFixed(5000) + 1, 1, false, 60, true},
      {"5000.0 is not hard", 7, ToFixed(5000), 1, false, 60, false},
      {"overtime adds 2", 2, 0, 4, false, 60, false},
      {"overtime 1", 1, 0, 4, false, 60, true},
      {"puck carrier adds 4", 0, 0, 1, true, 60, false},
      {"rating below 50 adds 1", 3, 0, 1, false, 49, false},
      {"rating 75 takes 1", 4, 0, 1, false, 75, true},
      {"rating 86 takes 2", 5, 0, 1, false, 86, true},
      {"rating 85 takes 1", 5, 0, 1, false, 85, false},
      {"flagB takes 1", 4, 0, 1, false, 60, true, true},
  };
  setup->penalties = 2;
  setup->period_length = 20;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    game::g_PeriodNumber = static_cast<std::int16_t>(r.period);
    const Offender offender(r.rating, r.flag_b);
    // Makes sure the hand-packed bit is read back as intended before the roll's result is judged
    // by it.
    ASSERT_EQ(game::RosterFlagB(*offender.entry), r.flag_b ? 1 : 0);
    ScriptedRandom words{r.word};
    EXPECT_EQ(gc().PenaltyRoll(offender.entry.get(), 7, r.carries, r.force), r.called);
  }
}

TEST_F(RulesScenario, IcingFromTheOwnHalfFacesOffAtTheFarDot) {
  UseRules(0);
  game::Player* shooter = Skater(0, 3, 1500, -3000);
  game::Player* defender = Skater(1, 3, 1500, 8800);
  PuckTo(1500, -3000);
  At(1, [&] { Take(shooter); });
  At(2, [&] { ShootAndRelease(shooter, 1500, 9500, 0, ToFixed(120), 0); });
  // The limit of 200 frames ends the loop if the icing never comes, and the check after it then
  // fails instead of the test hanging.
  int frames = 0;
  while (gc().pending_calls == 0 && frames++ < 200) Frame();
  ASSERT_EQ(gc().pending_calls, 0x42);
  puck().SetPosition(puck().x, ToFixed(8900), 0);
  Take(defender);
  EXPECT_EQ(gc().situation, 256);
  Frame();  // the whistle
  // The draw goes back to the end of the side that iced: side 0 defends -y, hence -6000.0. The x
  // is on the +x side, where the whole play ran.
  EXPECT_EQ(gc().faceoff_y, -ToFixed(6000));
  EXPECT_EQ(gc().faceoff_spot, 1);
  EXPECT_EQ(gc().faceoff_x, ToFixed(2400));
  EXPECT_EQ(events->Count(core::kEvtIcing), 1);
}

TEST_F(RulesScenario, CarriedOffsideEntryFacesOffAtTheNeutralDot) {
  UseRules(1);  // side 1 attacks +y
  game::Player* carrier = Skater(1, 0, -800, 2000);
  Skater(1, 1, -1500, 3600);
  Take(carrier);
  // The carrier advances 200 a frame until a call is made. The step to 3000 is the first beyond
  // 2944, and his team-mate at 3600 is already past the 3088 limit.
  for (std::int32_t y = 2000; y <= 3200 && gc().situation == 1; y += 200) {
    At(frame + 1, [this, carrier, y] { CarryTo(carrier, -800, y); });
    Frame();
  }
  EXPECT_EQ(gc().situation, 32);
  Frame();  // the whistle
  // The dot lies on the carrier's -x side, and 2300 is back in the neutral zone, short of the blue
  // line he crossed.
  EXPECT_EQ(gc().faceoff_x, -ToFixed(2400));
  EXPECT_EQ(gc().faceoff_y, ToFixed(2300));
  EXPECT_EQ(gc().faceoff_spot, 3);
  EXPECT_EQ(events->Count(core::kEvtOffside), 1);
}

TEST_F(RulesScenario, DelayedPenaltyWhistledWhenTheOffendersTouch) {
  UseRules(0);
  // The goalie option is off for side 1, so the delayed penalty causes no goalie change for that
  // side.
  setup->away_goalie = 0;
  game::Player* offender = Skater(1, 3, 1000, 5000);
  game::Player* attacker = Skater(0, 0, 0, 4000);
  gc().penalty_pending = 1;
  game::g_Teams[1]->penalties.Add(game::g_Teams[1]->roster[7], 0);
  Take(attacker);
  Frames(10);
  EXPECT_EQ(gc().situation, 1);  // the other side plays on
  puck().SetCarrier(nullptr, nullptr);
  At(frame + 1, [&] {
    Take(offender);
    CarryTo(offender, 1000, 5000);
  });
  Frame();
  EXPECT_EQ(gc().situation, 16);
  // The offender is on side 1, whose end flag is 1 under UseRules(0).
  EXPECT_EQ(gc().stoppage_end_flag, 1);
  Frame();  // the whistle: the call, then the dot of ChooseStoppageSpot
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtPenalties), 1);
  EXPECT_EQ(gc().faceoff_y, ToFixed(3400));  // end flag 1, y 5000
  EXPECT_EQ(gc().faceoff_spot, 3);
  EXPECT_EQ(gc().penalty_pending, 0);
}

TEST_F(RulesScenario, GoalWaitsTenSecondsForACentreFaceoff) {
  UseRules(0);
  PuckTo(0, 8000);
  At(1, [&] { gc().SetGoalFlag(ToFixed(8700)); });
  Frame();
  EXPECT_EQ(gc().situation, 4);
  EXPECT_EQ(events->Count(core::kEvtGoal), 1);
  Frame();  // the whistle: 10 s
  ASSERT_NE(gc().stoppage_clock, nullptr);
  int frames = 0;
  while (gc().situation == 4 && frames++ < 1000) Frame();
  EXPECT_GE(frames, 280);
  // If the loop ran out instead, the counter would stand at 1001 and fail here, so the upper limit
  // also catches a stoppage that never ends.
  EXPECT_LE(frames, 300);
  Frame();  // the faceoff preparation's first frame
  // Situation values are single bits that can be joined, so this expects both 2 and 4096 to be set
  // and the goal's 4 to be gone.
  EXPECT_EQ(gc().situation, 2 | 4096);
  EXPECT_EQ(gc().faceoff_spot, 0);
  // Joined with OR, the two coordinates give 0 only when both are 0, the centre spot.
  EXPECT_EQ(gc().faceoff_x | gc().faceoff_y, 0);
  EXPECT_NE(gc().referee, nullptr);
}

}  // namespace
