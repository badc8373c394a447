// The team's per-frame share: the puck chaser, the requests its players' actions
// raise, the move and board passes, the team clocks, the chain of touches, and lining
// up for faceoffs and penalty shots.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/net_outline.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::Team;
using game::ToFixed;
using simtest::ScriptedRandom;

// Shared fixture for the tests here. Each begins with the clock running and behaviour 0 in use,
// and the tests call single team steps directly, so a failure points at one step and not at a
// whole simulated frame.
class TeamThink : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    ClockRunning(true);
    UseBehaviour(0);
  }
  Team& Home() { return *game::g_Teams[0]; }
  Team& Away() { return *game::g_Teams[1]; }
  // Both teams' start and team think (no actions run).
  void ThinkOnly() {
    // Both teams go through StartThink before either goes through TeamThink, so neither team
    // thinks while the other is still unprepared. A single loop doing both calls per team would
    // lose that order.
    Refresh();
    for (Team* t : game::g_Teams) t->StartThink();
    for (Team* t : game::g_Teams) t->TeamThink();
  }
};

// With the puck at the origin, each skater's x is also his distance from it. A man already chasing
// keeps the job against a slightly nearer team mate: at 800 against 1400 the gap of 600 leaves it
// with him, while at 800 against 1600 the gap of 800 hands it over. The 600 and 1000 row shows the
// exception: the gap is only 400, but a nearer man within 700 of the puck takes over anyway.
TEST_F(TeamThink, TheChaserOfALoosePuck) {
  struct Row {
    const char* what;
    // Distances from the puck in whole units. The first skater stands on the +x side and the
    // second on the -x side, so the two never overlap.
    std::int32_t d1, d2;
    bool second_chasing;
    std::uint32_t first_request;
    int chaser;  // 0 none, 1 the nearer, 2 the other
  };
  const Row rows[] = {
      {"600 and 650", 600, 650, false, 1, 1},
      {"800 and 1400, the second chasing: 600 apart", 800, 1400, true, 1, 2},
      {"800 and 1600, the second chasing: 800 apart", 800, 1600, true, 1, 1},
      {"600 and 1000, the second chasing, the nearer within 700", 600, 1000, true, 1, 1},
      {"both beyond reach", 5000, 6000, false, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    ClockRunning(true);
    PlacePuck(0, 0, 0, 0, 0);
    Player* a = Skater(0, 1, r.d1, 0);
    Player* b = Skater(0, 2, -r.d2, 0);
    a->requests = r.first_request;
    b->requests = 1;
    // State 3 is the chasing state. Setting it beforehand makes this skater the chaser in office
    // when the team thinks.
    b->chase_state = r.second_chasing ? 3 : 0;
    ThinkOnly();
    EXPECT_EQ(a->chase_state == 3, r.chaser == 1);
    // Choosing the nearer man does not take the earlier chaser off the puck in the same think, so
    // a second skater who was chasing still shows 3 even when he was not the one chosen.
    EXPECT_EQ(b->chase_state == 3, r.chaser == 2 || r.second_chasing);
    Player* chaser = r.chaser == 1 ? a : r.chaser == 2 ? b : nullptr;
    // The state alone cannot tell a chosen chaser from one who was merely left chasing, so the
    // timer set on the chosen man is checked as well. It is the telling check when the second
    // skater keeps the job.
    if (chaser != nullptr) {
      EXPECT_EQ(chaser->timer0, 1228);
    }
  }
}

// Tests both sides of the limit: at exactly 150 ticks of possession nobody is sent, at 151 the
// nearer man goes. The other skater, 3000 away, stays out of the chase in both rounds.
TEST_F(TeamThink, AnOpponentsPuckIsChasedOnlyAfter150Ticks) {
  for (const std::uint32_t ticks : {150u, 151u}) {
    SCOPED_TRACE(ticks);
    Rebuild();
    ClockRunning(true);
    Player* carrier = Skater(1, 0, 0, 0);
    Take(carrier);
    puck().possession_ticks = ticks;
    Player* a = Skater(0, 1, 1000, 0);
    Player* b = Skater(0, 2, -3000, 0);
    // Giving the carrier the puck may already have raised events, so the record is emptied here to
    // let the count below cover the think alone.
    events->Clear();
    ThinkOnly();
    events->Deliver();
    const bool chased = ticks > 150;
    EXPECT_EQ(a->chase_state == 3, chased);
    EXPECT_NE(b->chase_state, 3);
    EXPECT_EQ(events->Count(core::kEvtChaserSent), chased ? 1 : 0);
    if (chased) {
      // Bit 0 names side 1, which has the puck, although the chaser himself belongs to side 0. A
      // listener must not read it as the chaser's team.
      EXPECT_EQ(events->Last(core::kEvtChaserSent)->flags & 1, 1) << "the holding side";
    }
  }
}

// All three start out chasing, at distances 500, 600 and 2000. The farthest one loses the chase
// and returns to ordinary skating towards his second target.
TEST_F(TeamThink, AThirdChaserIsCalledOff) {
  PlacePuck(0, 0, 0, 0, 0);
  Player* near = Skater(0, 1, 500, 0);
  Player* second = Skater(0, 2, -600, 0);
  Player* third = Skater(0, 3, 0, 2000);
  for (Player* p : {near, second, third}) {
    p->requests = 1;
    p->chase_state = 3;
  }
  // Values unlike his own position, so the target checks below can pass only if the second target
  // was really copied into the current one.
  third->second_target_x = ToFixed(-2000);
  third->second_target_y = ToFixed(-3000);
  ThinkOnly();
  EXPECT_EQ(near->chase_state, 3);
  EXPECT_EQ(third->chase_state, 0);
  EXPECT_EQ(third->target_x, ToFixed(-2000));
  EXPECT_EQ(third->target_y, ToFixed(-3000));
  EXPECT_TRUE(third->action == &Player::UpdateSkating);
}

TEST_F(TeamThink, RequestsFromTheActions) {
  // 20 at the end of a period: off for good; in play: the next one comes on.
  for (const bool period_end : {true, false}) {
    SCOPED_TRACE(period_end ? "period end" : "live");
    Rebuild();
    gc().situation = period_end ? game::kSituationPeriodEnd : game::kSituationLivePlay;
    // At his door: in play he steps off; at the period end he climbs over the boards.
    Player* p = Skater(0, 1, -4750, -1240);
    // The roster entry is fetched now because the slot is emptied or refilled by the call below,
    // while the bench state to be checked lives in the entry.
    game::TeamRosterEntry* entry = p->entry;
    if (period_end) {
      p->SetAnimState(game::AC_CLIMB_OFF_ICE, 0, 1, 1.0f);
      // Marks the climbing clip as already played out, so that the single call to ThinkRequests is
      // enough for the action to ask for the player's removal.
      p->anim_controller->last_result = game::kAnimStepEnded;
      p->action = &Player::ClimbOffAction;
    } else {
      p->action = &Player::GoToBenchAction;
    }
    Home().ThinkRequests();
    if (period_end) {
      EXPECT_EQ(Home().on_ice[1], nullptr);
      EXPECT_EQ(entry->state & game::TeamRosterEntry::kOnBench, game::TeamRosterEntry::kOnBench);
    } else {
      // The slot must hold someone again straight after the call, and the newcomer takes the
      // position that belongs to the slot, not one of his own.
      ASSERT_NE(Home().on_ice[1], nullptr);
      EXPECT_EQ(Home().on_ice[1]->position, game::kLeftWing);
    }
  }
  // 21 from the box: off without a major pending, replaced with one; the box count
  // leaves out the penalised still on the ice.
  for (const int majors : {0, 1}) {
    SCOPED_TRACE(majors);
    Rebuild();
    Player* p = Skater(0, 2, 4700, -400);  // at his box
    Player* other = Skater(0, 3, 500, 0);
    // Both men carry a minor but only the first is at his box. The team count says two are being
    // served, and taking away the one still skating leaves the 1 expected below.
    p->entry->state |= game::TeamRosterEntry::kMinor;
    other->entry->state |= game::TeamRosterEntry::kMinor;
    p->action = &Player::GoToFaceoffAction;  // a penalised player asks for the box
    Home().penalties.pendingMajors = majors;
    Home().penalties.servingMinors = 2;
    Home().ThinkRequests();
    // The comparison covers both rounds: with no major pending the slot must be empty, and with
    // one pending it must be filled.
    EXPECT_EQ(Home().on_ice[2] == nullptr, majors == 0);
    EXPECT_EQ(game::g_PenaltyBoxCount[0], 1) << "two served, one still on the ice";
    // These counts were written by hand to suit this case, so they are put back to zero before the
    // next round or test.
    Home().penalties.pendingMajors = 0;
    Home().penalties.servingMinors = 0;
  }
}

TEST_F(TeamThink, BoardPassAndEndOfFrame) {
  // Both skaters stand at 5200, one beyond each side board, and differ only in the warm-up
  // request. That request exempts the first from the push back, but his contact count is still
  // cleared; it starts at 2 so that the zero means something.
  Player* warming = Skater(0, 1, 5200, 0);
  Player* skating = Skater(0, 2, -5200, 0);
  warming->requests = game::kRequestWarmUp;
  warming->contact_count = 2;
  Refresh();
  gc().CheckBoardsAll();
  EXPECT_EQ(warming->x, ToFixed(5200)) << "not pushed back";
  EXPECT_EQ(warming->contact_count, 0);
  EXPECT_GT(skating->x, ToFixed(-5200)) << "pushed back in";

  // A skater in a net is put out before the frame's position becomes the previous one.
  Player* in_net = Skater(0, 3, 0, 0);
  // The step runs from 150 before the net line to 1080 beyond it. He is put back 4 before the
  // line, on the side he came from, and the previous position takes the corrected value. Were the
  // copy made first, the next frame would start from a place inside the net.
  in_net->prev_y = ToFixed(game::kNetLineY - 150);
  in_net->y = ToFixed(game::kNetLineY + 1080);
  Home().EndFrame();
  EXPECT_EQ(in_net->y, ToFixed(game::kNetLineY - 4));
  EXPECT_EQ(in_net->prev_y, in_net->y);
}

// ---------------------------------------------------------------------------

class TeamClocksTouches : public TeamThink {};

TEST_F(TeamClocksTouches, ZonePressureAndPossessionClocks) {
  Team& home = Home();  // attacks +y
  home.StartClocks();
  PlacePuck(0, 0, 0, 0, 0);
  const std::int32_t zone = home.zone_clock->GetValue();
  home.UpdateClocks();
  EXPECT_EQ(home.zone_clock->GetValue(), zone) << "the puck in the neutral zone";
  EXPECT_EQ(home.pressure_clock->GetValue(), ToFixed(20));
  EXPECT_EQ(home.pressure_clock->GetState(), game::GameClock::kStopped);
  // The update with the puck in the neutral zone reset the pressure clock to its full 20 seconds
  // and left it stopped, so the clocks have to be started again before the countdown can be
  // measured.
  home.StartClocks();
  PlacePuck(0, 3000, 0, 0, 0);
  events->Clear();
  int frames = 0;
  // The limit of 1000 frames only keeps the test from hanging if the clock never expires. The
  // expected count is far below it.
  while (home.pressure_clock->GetState() != game::GameClock::kExpired && frames < 1000) {
    home.UpdateClocks();
    ++frames;
  }
  // Further updates after expiry show that the event is raised once, not on each frame spent at
  // zero, and that the zone clock goes on counting. Its total is therefore 301 + 20 = 321 frames.
  for (int more = 0; more < 20; ++more) home.UpdateClocks();
  events->Deliver();
  // Twenty seconds in fixed point is 20 * 65536 = 1310720. Divided by 4368 that is just over 300,
  // so one more frame is needed to reach zero.
  EXPECT_EQ(frames, 301) << "20 s of game time at 4368 a frame, rounded up";
  EXPECT_EQ(home.zone_clock->GetValue(), zone + 321 * 2 * 2184);
  EXPECT_EQ(events->Count(core::kEvtZonePressure), 1);
  EXPECT_EQ(events->Last(core::kEvtZonePressure)->flags & 1, 0);

  // The possession clock runs only while the team holds the puck; the opponent's
  // possession stops the zone clock.
  const std::int32_t held = home.possession_clock->GetValue();
  home.UpdateClocks();
  EXPECT_EQ(home.possession_clock->GetValue(), held);
  Take(Skater(0, 1, 0, 3000));
  home.UpdateClocks();
  EXPECT_EQ(home.possession_clock->GetValue(), held + 2 * 2184);
  // The new carrier stands at the same spot as the last one, so only the change of possession, not
  // the puck's place, can account for the zone clock standing still.
  Take(Skater(1, 1, 0, 3000));
  const std::int32_t zone_now = home.zone_clock->GetValue();
  home.UpdateClocks();
  EXPECT_EQ(home.zone_clock->GetValue(), zone_now);

  home.StopClocks();
  for (game::GameClock* c : {home.zone_clock.get(), home.pressure_clock.get(), home.possession_clock.get()})
    EXPECT_NE(c->GetState(), game::GameClock::kRunning);
}

// A touch moves the earlier ones down a place, and 255 marks an empty place. A player is not kept
// twice: after a, b, a the third place would repeat the latest toucher and stays empty. When c
// then touches, the chain reads c, a, b.
TEST_F(TeamClocksTouches, TheChainOfTouches) {
  Team& home = Home();
  Player* a = Skater(0, 1, 0, 0);
  Player* b = Skater(0, 2, 500, 0);
  Player* c = Skater(0, 3, 900, 0);
  Player* rival = Skater(1, 1, 0, 900);
  // The chain grows only while the team has the puck, so possession is set up before any touch is
  // noted.
  Take(a);
  home.NoteTouch(a);
  home.NoteTouch(b);
  home.NoteTouch(a);
  EXPECT_EQ(home.last_touch, a->roster_index);
  EXPECT_EQ(home.prev_touch, b->roster_index);
  EXPECT_EQ(home.third_touch, 255);
  home.NoteTouch(c);
  EXPECT_EQ(home.third_touch, b->roster_index);
  EXPECT_EQ(home.touch_timer, 12288);

  // The window runs out: the third touch goes and the window restarts, then the second.
  game::g_FrameTicks = 2;
  int frames = 0;
  while (home.third_touch != 255) {
    home.AgeTouches();
    ++frames;
  }
  EXPECT_EQ(frames, 7) << "12288 / 1960 rounded up";
  EXPECT_EQ(home.touch_timer, 12288);
  EXPECT_EQ(home.prev_touch, a->roster_index);
  // The second expiry has nothing further to drop, so the timer rests at zero. The last touch does
  // not age away and still names c.
  for (int i = 0; i < 7; ++i) home.AgeTouches();
  EXPECT_EQ(home.prev_touch, 255);
  EXPECT_EQ(home.touch_timer, 0);
  EXPECT_EQ(home.last_touch, c->roster_index);

  // Without possession a touch starts the chain again; the opponent's is broken.
  home.NoteTouch(a);
  home.NoteTouch(b);
  // Filler values that only need to differ from 255, so that the clearing of the opponent's chain
  // can be seen.
  Away().prev_touch = 3;
  Away().third_touch = 4;
  puck().SetCarrier(nullptr, nullptr);
  home.NoteTouch(a);
  EXPECT_EQ(home.last_touch, a->roster_index);
  EXPECT_EQ(home.prev_touch, 255);
  EXPECT_EQ(Away().prev_touch, 255);
  EXPECT_EQ(Away().third_touch, 255);
  // A null player is accepted and leaves the last touch empty.
  home.NoteTouch(nullptr);
  EXPECT_EQ(home.last_touch, 255);
  (void)rival;
}

// ---------------------------------------------------------------------------

class TeamFaceoff : public TeamThink {
 protected:
  // A full line: centre, wings, defence and goalie.
  void FullLine(int side) {
    for (int slot = 0; slot < 6; ++slot) Skater(side, slot, 300 * slot, 0);
  }
};

// The spot and kind say where the draw is, and the end flag says which goal the team defends: 0
// for the one at negative y, 1 for the one at positive y. At centre ice the other end flips both
// signs, so the left defence goes from (-1200, -2000) to (1200, 2000).
TEST_F(TeamFaceoff, LineUpTargets) {
  struct Row {
    const char* what;
    std::uint32_t end_flag;
    // Kind 0 is centre ice, 1 a dot in the team's own zone and 2 a dot in the attacking zone. It
    // is relative to the team: the dots at y 6900 are kind 2 with end flag 0 and kind 1 with end
    // flag 1.
    std::int32_t x, y, kind;
    std::int32_t role;
    std::int32_t tx, ty;  // whole units
  };
  // Going from one dot to the other in the same zone mirrors x and swaps left with right: the
  // right defence stands at -300, -1400 from the right dot and the left defence at +300, -1400
  // from the left. Between the two ends the own-zone offsets are not a plain change of sign, so do
  // not work out a row from its opposite.
  const Row rows[] = {
      {"centre ice: the centre", 0, 0, 0, 0, 0, 0, -400},
      {"centre ice: left wing", 0, 0, 0, 0, 1, -1800, -400},
      {"centre ice: left defence", 0, 0, 0, 0, 3, -1200, -2000},
      {"centre ice, the other end: left defence", 1, 0, 0, 0, 3, 1200, 2000},
      {"centre ice: goalie", 0, 0, 0, 0, 5, 0, -8200},
      {"own right dot: left defence", 0, 2200, -6900, 1, 3, 2200 - 2700, -6900 - 500},
      {"own right dot: right defence", 0, 2200, -6900, 1, 4, 2200 - 300, -6900 - 1400},
      {"own left dot: wings swap", 0, -2200, -6900, 1, 1, -2200 - 1800, -6900 - 300},
      {"own left dot: defence swap", 0, -2200, -6900, 1, 3, -2200 + 300, -6900 - 1400},
      {"own left dot: goalie", 0, -2200, -6900, 1, 5, -2200 / 16, -8200},
      {"far dot, attacking zone: right defence", 0, 2200, 6900, 2, 4, 2200 + 1500, 6900 - 2000},
      {"other end, its right dot (x < 0): left defence", 1, -2200, 6900, 1, 3, -2200 + 1600, 6900 + 2000},
      {"other end, its left dot (x > 0): left wing", 1, 2200, -6900, 2, 1, 2200 + 1800, -6900 + 300},
      {"other end, its left dot (x > 0): centre", 1, 2200, -6900, 2, 0, 2200, -6900 + 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    gc().situation = game::kSituationFaceoffPreparation;
    FullLine(0);
    Home().end_flag = r.end_flag;
    Home().LineUpForFaceoff(ToFixed(r.x), ToFixed(r.y), r.kind);
    const Player* p = Home().PlayerAtPosition(r.role);
    ASSERT_NE(p, nullptr);
    if (r.role == 5) {
      // The goalie shades a sixteenth of the way towards the spot. The division is done in fixed
      // point to keep the fraction: -2200 / 16 is -137.5, which the whole-unit column cuts to
      // -137, so that column is not used for him.
      EXPECT_EQ(p->target_x, ToFixed(r.x) / 16);
      EXPECT_EQ(p->target_y, ToFixed(r.ty));
    } else {
      EXPECT_EQ(p->target_x, ToFixed(r.tx));
      EXPECT_EQ(p->target_y, ToFixed(r.ty));
    }
    EXPECT_EQ(p->faceoff_role, r.role == 0 ? 1 : 2);
    EXPECT_EQ(p->chase_state, 6);
    EXPECT_NE(p->requests & game::kRequestGoToFaceoff, 0u);
  }
  // After a goal the players are placed, not sent.
  Rebuild();
  FullLine(0);
  for (Player* p : Home().on_ice) p->requests = 1;
  // Same call and same players as in the table; only the situation differs, and it alone decides
  // whether they are sent to their places.
  gc().situation = game::kSituationGoal;
  Home().LineUpForFaceoff(0, 0, 0);
  for (const Player* p : Home().on_ice) EXPECT_EQ(p->requests & game::kRequestGoToFaceoff, 0u);
}

// Kind 5 means side 0 shoots and kind 6 the other side. The shooter gets role 1 and starts 1200
// from centre on his own half, while the rest wait along the side at x -4500.
TEST_F(TeamFaceoff, PenaltyShotLineUp) {
  FullLine(0);
  Home().shooter_slot = 2;
  Home().LineUpForFaceoff(0, 0, 5);  // side 0 shoots
  const Team& t = Home();
  EXPECT_EQ(t.on_ice[2]->faceoff_role, 1);
  EXPECT_EQ(t.on_ice[2]->target_y, ToFixed(-1200));
  EXPECT_EQ(t.on_ice[5]->target_y, ToFixed(-8200));
  EXPECT_EQ(t.on_ice[3]->target_x, ToFixed(-4500));
  // The waiting men are spaced by slot. Slot 3 is 1200 along from the start of the row and slot 2,
  // checked below, is 800, which fits 400 a slot, added towards +y at both ends.
  EXPECT_EQ(t.on_ice[3]->target_y, ToFixed(-1200 + 1200));
  EXPECT_EQ(t.on_ice[0]->faceoff_role, 2);
  Home().end_flag = 1;
  // The shooter slot still holds 2 from before, yet slot 2 now waits with the others. The slot
  // counts only when the kind names this team as the shooting side.
  Home().LineUpForFaceoff(0, 0, 6);  // the other side shoots: nobody is the shooter
  EXPECT_EQ(t.on_ice[2]->faceoff_role, 2);
  EXPECT_EQ(t.on_ice[2]->target_y, ToFixed(1200 + 800));
}

// Without a human's choice, bit 0 of one random word picks the receiver: 0x10 gives the left
// defence and 0x11 the right. The away row has the other end flag and still gets left for a clear
// bit, so this pick does not turn with the end as the buttons do.
TEST_F(TeamFaceoff, WinningTheDrawPassesBackToADefenceman) {
  struct Row {
    const char* what;
    int side;
    std::uint32_t end_flag;
    std::uint32_t word;  // the random draw
    bool left_defence_missing;
    std::int32_t receiver_position;
  };
  const Row rows[] = {
      {"home, bit 0 clear", 0, 0, 0x10, false, game::kLeftDefence},
      {"home, bit 0 set", 0, 0, 0x11, false, game::kRightDefence},
      {"away, bit 0 clear", 1, 1, 0x10, false, game::kLeftDefence},
      {"nobody at left defence: the last occupied slot", 0, 0, 0x10, true, game::kGoaliePosition},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    FullLine(0);
    FullLine(1);
    // Three different numbers, so that period, minute and second cannot be exchanged in the event
    // without a check failing.
    game::g_PeriodNumber = 2;
    game::g_ClockMinutes = 12;
    game::g_ClockSeconds = 34;
    Team& winner = *game::g_Teams[r.side];
    winner.end_flag = r.end_flag;
    if (r.left_defence_missing) winner.RemoveFromIce(3);
    for (Team* t : game::g_Teams) t->ResetForFaceoff();
    // The event carries the ids of both centres in home and away order whoever wins, so both are
    // kept and not just the winner.
    Player* centres[2] = {Home().on_ice[0], Away().on_ice[0]};
    for (Player* c : centres) c->faceoff_role = 1;
    Player* taker = centres[r.side];
    // A lockout left running would keep the taker off the puck. It starts above zero here so that
    // the check at the end proves the win clears it.
    taker->puck_lockout_timer = 500;
    PlacePuck(0, 0, 0, 0, 0);
    ScriptedRandom random{r.word};
    events->Clear();
    winner.WinFaceoff(taker);
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtFaceoff);
    ASSERT_NE(e, nullptr);
    using W = core::FaceoffEvent;
    EXPECT_EQ(e->flags & 1, r.side);
    EXPECT_EQ(e->slots & 0xFF, taker->roster_index);
    EXPECT_EQ(e->payload[W::kHomeCentreId], static_cast<std::uint32_t>(centres[0]->entry->PlayerId()));
    EXPECT_EQ(e->payload[W::kAwayCentreId], static_cast<std::uint32_t>(centres[1]->entry->PlayerId()));
    EXPECT_EQ(e->payload[W::kHomeWon], r.side == 0 ? 1u : 0u);
    EXPECT_EQ(e->payload[W::kPeriod], 2u);
    EXPECT_EQ(e->payload[W::kMinute], 12u);
    EXPECT_EQ(e->payload[W::kSecond], 34u);
    const Player* receiver = winner.PlayerAtPosition(r.receiver_position);
    ASSERT_NE(receiver, nullptr);
    // After the win the puck is a pass on its way: it has a target, but neither team possesses it
    // until somebody takes it.
    EXPECT_EQ(puck().pass_target, receiver);
    EXPECT_EQ(puck().speed, 0x54CCCC);
    EXPECT_EQ(puck().pass_countdown, 4096);
    EXPECT_EQ(puck().possessing_team, nullptr);
    EXPECT_EQ(receiver->action_word, 32767);
    EXPECT_EQ(taker->puck_lockout_timer, 0);
  }
}

// Button 2 means left defence and 3 right defence with end flag 0, and the other way round with
// end flag 1.
TEST_F(TeamFaceoff, ButtonsChooseTheDefenceman) {
  struct Row {
    std::uint32_t end_flag;
    std::uint32_t button;
    std::int32_t position;
  };
  const Row rows[] = {
      {0, 2, game::kLeftDefence}, {0, 3, game::kRightDefence}, {1, 3, game::kLeftDefence}, {1, 2, game::kRightDefence}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "end " << r.end_flag << " button " << r.button);
    Rebuild();
    FullLine(0);
    AttachHuman(0, 1, 0);
    Home().end_flag = r.end_flag;
    Player* taker = Home().on_ice[0];
    taker->faceoff_role = 1;
    Home().BindController(0, Home().controllers[0]);
    // Clears anything held over from the previous row, leaving the pressed button as the only
    // input.
    input::GetController(0)->ClearState();
    Press(input::GetController(0), r.button);
    // An empty script together with the zero draw count shows that a button replaces the random
    // choice altogether, so a human's pick does not shift the random sequence.
    ScriptedRandom random{};  // no draw
    Home().WinFaceoff(taker);
    EXPECT_EQ(puck().pass_target, Home().PlayerAtPosition(r.position));
    EXPECT_EQ(random.draws(), 0);
  }
}

TEST_F(TeamFaceoff, StoppagePredicatesAndSetters) {
  FullLine(0);
  Team& t = Home();
  for (Player* p : t.on_ice) p->requests = game::kRequestFaceoffDraw;
  EXPECT_TRUE(t.AllStopped());
  t.on_ice[5]->requests = game::kRequestGoalieReaction | 1;
  EXPECT_TRUE(t.AllStopped()) << "the goalie playing an icing";
  // The same bit that is allowed in the goalie's requests makes the team count as not stopped when
  // a skater has it.
  t.on_ice[1]->requests |= 1;
  EXPECT_FALSE(t.AllStopped());
  // Being in place is a looser condition than being stopped: bit 1 does not break it, but a
  // request to leave the ice does.
  EXPECT_TRUE(t.AllInPlace());
  t.on_ice[2]->requests |= game::kRequestLeaveIce;
  EXPECT_FALSE(t.AllInPlace());

  t.MarkAllWaiting();
  // Equality, not a bit test: the earlier requests are replaced and not added to.
  for (const Player* p : t.on_ice) EXPECT_EQ(p->requests, game::kRequestLeaveIce);

  t.on_ice[0]->faceoff_role = 1;
  EXPECT_EQ(t.FaceoffTaker(), t.on_ice[0]);
  // For both spots the taker carries the puck and the other skaters wait; only the goalie's
  // request depends on the spot.
  for (const auto& [spot, goalie_request] : {std::pair{5, 0x100000u}, std::pair{6, 1u}}) {
    gc().faceoff_spot = spot;
    t.SetStoppageFlags();
    EXPECT_EQ(t.on_ice[0]->requests, game::kRequestCarryUpIce);
    EXPECT_EQ(t.on_ice[1]->requests, game::kRequestFaceoffDraw);
    EXPECT_EQ(t.on_ice[5]->requests, goalie_request) << spot;
  }

  // The fight request keeps just the low byte of what was there, so 0x1234 becomes 0x34 plus the
  // fight bit. A player already fighting is passed over, and his higher bits survive.
  t.on_ice[1]->requests = 0x1234 | game::kRequestFight;
  t.on_ice[2]->requests = 0x1234;
  t.StopSkatersForFight();
  EXPECT_EQ(t.on_ice[1]->requests, 0x1234u | game::kRequestFight) << "already fighting";
  EXPECT_EQ(t.on_ice[2]->requests, 0x34u | game::kRequestFight);
  EXPECT_EQ(t.on_ice[2]->fight_phase, 42);
  EXPECT_EQ(t.on_ice[5]->fight_phase, 0) << "not the goalie";

  t.on_ice[5]->requests = 0;
  t.GoalieCommandForIcing();
  EXPECT_EQ(t.on_ice[5]->move_kind, 29);
  EXPECT_NE(t.on_ice[5]->requests & game::kRequestGoalieReaction, 0u);

  t.ResetForFaceoff();
  // Emptied by hand so that the check below shows SetSkaterMove filling it in.
  t.on_ice[1]->default_action = nullptr;
  t.SetSkaterMove();
  EXPECT_TRUE(t.on_ice[1]->default_action == &Player::SkaterMove);
  EXPECT_FALSE(t.on_ice[5]->default_action == &Player::SkaterMove);

  t.PrepareSkateOut();
  EXPECT_NE(t.on_ice[3]->requests & game::kRequestWarmUp, 0u);
  EXPECT_EQ(t.on_ice[5]->target_y, ToFixed(-8200));
  EXPECT_NE(t.on_ice[5]->requests & game::kRequestGoToFaceoff, 0u);

  // Entry delays: in slot order at the game's start, a random spell otherwise, and
  // only for a newcomer: one still waiting keeps his wait, one whose climb has started
  // is not held at the clip's first frame again.
  for (Player* p : t.on_ice) {
    p->requests = game::kRequestClimbOn;
    p->start_flag = 0;
  }
  gc().situation = game::kSituationSkateOut;
  t.SetEntryDelays();
  // At the skate-out the wait is the slot number times 2048, so slot 3 waits 6144 and slot 0 does
  // not wait at all.
  EXPECT_EQ(t.on_ice[3]->puck_lockout_timer, 3 * 2048);
  gc().situation = game::kSituationLivePlay;
  t.on_ice[0]->start_flag = 1;          // climbing: his wait ran out
  t.on_ice[5]->puck_lockout_timer = 0;  // a newcomer
  // One word is enough because only slot 5 counts as a newcomer: slot 0 has started climbing and
  // the others still have time to wait. The expected 5 * 1024 fits the remainder of 13 divided by
  // 8.
  ScriptedRandom random{13};
  t.SetEntryDelays();
  EXPECT_EQ(t.on_ice[0]->puck_lockout_timer, 0);
  EXPECT_EQ(t.on_ice[3]->puck_lockout_timer, 3 * 2048);
  EXPECT_EQ(t.on_ice[5]->puck_lockout_timer, 5 * 1024);
}

}  // namespace
