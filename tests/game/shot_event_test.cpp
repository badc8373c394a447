// The shot event (121): its payload for every kind of shooter, and the rule that an
// opposing skater taking a shot in flight ends it once.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "support/puck_scenario.h"

namespace {

using game::Puck;
using game::ToFixed;
using Shot = core::ShotEndedEvent;
using simtest::PuckScenario;
using simtest::RecordedEvent;

// Both tests put a shot in flight through ShootWith and then look at the recorded events. The
// first posts the event directly, while the second lets a change of carrier post it.
class ShotEvent : public PuckScenario {
 protected:
  void TearDown() override {
    // The payload test writes these clock globals, so they are zeroed here to keep its 7:30 from
    // reaching the next test.
    game::g_ClockMinutes = game::g_ClockSeconds = 0;
    PuckScenario::TearDown();
  }
  // The shooter takes the puck and lets it go with a shot in flight.
  void ShootWith(game::Player* shooter, std::uint32_t requests = 0x200, std::int32_t move_param = 0) {
    Take(shooter);
    puck().shot_countdown = 3072;
    puck().shot_reported = false;
    // The requests and move_param must be in place before the puck is released, because requests
    // is cleared straight afterwards. The release is therefore the only step that can tell a shot
    // (0x200) from a pass (0x200000).
    shooter->requests = requests;
    shooter->move_param = move_param;
    puck().SetCarrier(nullptr, nullptr);
    shooter->requests = 0;
  }
  // Payload words are stored unsigned. The cast brings back negative values such as the -1 that
  // stands for no shooter's id or for the manpower.
  static std::int32_t W(const RecordedEvent& e, Shot::Word w) {
    return static_cast<std::int32_t>(e.payload.at(static_cast<std::size_t>(w)));
  }
};

TEST_F(ShotEvent, PayloadNamesTheShooterAndTheShot) {
  game::g_PeriodNumber = 2;
  game::g_ClockMinutes = 7;
  game::g_ClockSeconds = 30;
  gc().manpower = -1;
  AttachHuman(0, 3, 0);                                // before anyone is on the ice: the record steers nobody yet
  game::Player* skater = Skater(0, 3, 0, 2000);        // roster 12, id 112
  game::Player* away_goalie = Skater(1, 5, 0, 8200);   // roster 18, id 218
  game::Player* home_goalie = Skater(0, 5, 0, -8200);  // id 118
  game::Player* human = Skater(0, 1, 500, 1000);  // roster 1, id 101
  game::g_Teams[0]->BindController(human->slot, game::g_Teams[0]->controllers[0]);

  struct Row {
    const char* what;
    game::Player* shooter;
    std::int32_t kind;
    // For a real shooter flags_bit is his side and home_flag is its opposite. With no shooter both
    // are 0, so only the id of -1 tells that row from a side-0 one.
    std::int32_t flags_bit, home_flag, id, goalie, controller, opposing_goalie, iron;
  };
  const Row rows[] = {
      {"no shooter", nullptr, 1, 0, 0, -1, 0, 0, 0, 0},
      {"side-0 skater off the outside", skater, 1, 0, 1, 112, 0, 0, 218, 0},
      {"side-0 skater off the crossbar", skater, 2, 0, 1, 112, 0, 0, 218, 1},
      {"side-1 goalie off a post", away_goalie, 3, 1, 0, 218, 1, 0, 118, 1},
      {"human controller", human, 0, 0, 1, 101, 0, 3, 218, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    events->Clear();
    // Forgetting the last carrier is what leaves the first row without a shooter. In the other
    // rows ShootWith sets a new one.
    puck().last_carrier_side = -1;
    puck().last_carrier_slot = -1;
    if (r.shooter != nullptr) ShootWith(r.shooter);
    puck().shot_flags = Puck::kShotAfterBlueLine | Puck::kShotTaken | Puck::kShotNone;
    puck().speed = ToFixed(140);
    puck().PostShotEvent(r.kind);
    events->Deliver();
    const RecordedEvent* e = events->Last(Shot::kType);
    ASSERT_NE(e, nullptr);
    // The kind fills the low three bits and the three shot flags add 56. Kind 3 gives 59, and the
    // payload's flags word adds 0x200 to make 571.
    const std::int32_t f = r.kind + 8 + 16 + 32;
    EXPECT_EQ(e->team, f);
    EXPECT_EQ(e->value, 0);
    EXPECT_EQ(e->flags & 1, r.flags_bit);
    EXPECT_EQ(e->slots & 0xFF, r.shooter != nullptr ? r.shooter->roster_index : 255u);
    ASSERT_EQ(e->payload.size(), 16u);
    EXPECT_EQ(W(*e, Shot::kFlags), f | 0x200);
    EXPECT_EQ(W(*e, Shot::kShooterHomeFlag), r.home_flag);
    EXPECT_EQ(W(*e, Shot::kShooterId), r.id);
    EXPECT_EQ(W(*e, Shot::kShooterIsGoalie), r.goalie);
    EXPECT_EQ(W(*e, Shot::kController), r.controller);
    EXPECT_EQ(W(*e, Shot::kOpposingGoalieId), r.opposing_goalie);
    // The manpower stays -1 for the side-1 goalie too, so it is not turned round to the shooter's
    // side. Without a shooter it is 0, as are the speed and shot flags, although the puck still
    // has them set.
    EXPECT_EQ(W(*e, Shot::kManpower), r.shooter != nullptr ? -1 : 0);
    EXPECT_EQ(W(*e, Shot::kSpeed), r.shooter != nullptr ? ToFixed(140) : 0);
    EXPECT_EQ(W(*e, Shot::kShotFlag), r.shooter != nullptr ? 1 : 0);
    EXPECT_EQ(W(*e, Shot::kCounted), r.shooter != nullptr ? 1 : 0);
    EXPECT_EQ(W(*e, Shot::kHitFrame), r.iron);
    EXPECT_EQ(W(*e, Shot::kOtherSideGained), 0);
    EXPECT_EQ(W(*e, Shot::kPeriod), 2);
    EXPECT_EQ(W(*e, Shot::kClockMinutes), 7);
    EXPECT_EQ(W(*e, Shot::kClockSeconds), 30);
    // The shooter's side is announced as well.
    EXPECT_EQ(events->Count(core::kEvtPuckAction), r.shooter != nullptr ? 1 : 0);
    // Without a shooter no such event exists, so there would be nothing to dereference.
    if (r.shooter != nullptr) {
      EXPECT_EQ(events->Last(core::kEvtPuckAction)->flags & 1, r.flags_bit);
    }
  }
  (void)home_goalie;
}

TEST_F(ShotEvent, OpposingSkaterTakingTheShotEndsItOnce) {
  game::Player* shooter = Skater(0, 0, 0, 2000);
  game::Player* mate = Skater(0, 1, -500, 2500);
  game::Player* opponent = Skater(1, 3, 0, 6000);
  game::Player* opponent2 = Skater(1, 4, 500, 6000);
  game::Player* goalie = Skater(1, 5, 0, 8200);
  struct Row {
    const char* what;
    std::uint32_t requests;
    std::int32_t move_param;
    game::Player* taker;
    bool crossbar_first, countdown_over;
    int gained_events;
  };
  const Row rows[] = {
      {"opposing skater", 0x200, 0, opponent, false, false, 1},
      {"slap shot", 0x200, 21, opponent, false, false, 1},
      {"team-mate", 0x200, 0, mate, false, false, 0},
      {"goalie's catch is a save", 0x200, 0, goalie, false, false, 0},
      {"a pass", 0x200000, 0, opponent, false, false, 0},
      {"after the shot", 0x200, 0, opponent, false, true, 0},
      {"already reported at the crossbar", 0x200, 0, opponent, true, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    events->Clear();
    ShootWith(shooter, r.requests, r.move_param);
    // The crossbar report uses up the shot's single event, so the opponent's later take must add
    // none and the total stays at 1.
    if (r.crossbar_first) puck().PostShotEvent(2);
    if (r.countdown_over) puck().shot_countdown = 0;
    Take(r.taker);
    // Passing it on to a team-mate posts nothing more.
    puck().SetCarrier(nullptr, nullptr);
    // After the team-mate's take this second taker is an opponent, so that row also checks that
    // the shot ended with the first take. In the other rows he is on the first taker's side.
    Take(r.taker == opponent ? opponent2 : opponent);
    events->Deliver();
    int gained = 0;
    for (const RecordedEvent& e : events->events()) {
      // The type is tested first because other events need not have a payload this long.
      if (e.type == Shot::kType && e.payload.at(Shot::kOtherSideGained) == 1) {
        ++gained;
        EXPECT_EQ(e.team & 7, 0);
        // The event must still name the shooter, although opponents have carried the puck since.
        EXPECT_EQ(e.slots & 0xFF, shooter->roster_index);
        EXPECT_EQ(static_cast<std::int32_t>(e.payload.at(Shot::kShooterId)), shooter->PlayerId());
      }
    }
    EXPECT_EQ(gained, r.gained_events);
    EXPECT_EQ(events->Count(Shot::kType), r.gained_events + (r.crossbar_first ? 1 : 0));
    puck().SetCarrier(nullptr, nullptr);
  }
}

}  // namespace
