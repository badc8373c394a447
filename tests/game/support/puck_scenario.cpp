/*
 * Steps a live match by hand, one Frame at a time, with the puck as its subject. Rebuild gives a
 * fresh match in open play, the placing helpers put skaters and puck on the ice, and actions
 * queued with At run as their frame begins. Frame then moves, rules, thinks and delivers events in
 * a fixed order, with the full rule pass and clocks only after UseRules.
 */
#include "support/puck_scenario.h"

#include "game/game_controller.h"
#include "game/object_registry.h"

namespace simtest {

using game::ToFixed;

void PuckScenario::SetUp() {
  MatchFixture::SetUp();
  Rebuild();
}

void PuckScenario::Rebuild() {
  // Queued actions may hold player pointers from the old match, so they are dropped before it is
  // destroyed.
  script_.clear();
  frame = 0;
  rules = false;
  Destroy();
  events->Deliver();  // the old match's events go with it
  // Clearing before the delivery would leave the old match's last events in the new record.
  events->Clear();
  Build(20);
  match->phase = game::GameController::kPlaying;
  match->situation = 1;
  game::g_Teams[0]->end_flag = 0;
  game::g_Teams[1]->end_flag = 1;
  game::g_PeriodNumber = 1;
  puck().state = game::Puck::kFree;
}

void PuckScenario::TearDown() {
  script_.clear();
  game::g_TimerStep = 0;
  MatchFixture::TearDown();
}

game::Player* PuckScenario::Skater(int side, int slot, std::int32_t x, std::int32_t y, std::int32_t facing) {
  game::Team& team = *game::g_Teams[side];
  for (int n = 0; n < game::kRosterSize; ++n) {
    const game::TeamRosterEntry* entry = team.roster[n];
    if (entry == nullptr || entry->slot != 255 || entry->state != game::TeamRosterEntry::kOnBench) continue;
    const auto code = static_cast<int>(entry->record.Raw(game::GamePlayerRecord::position));
    // A goalie is matched by kGoalieRole, whatever position code his record holds.
    if ((entry->IsGoalie() ? game::kGoalieRole : code) != slot) continue;
    game::Player* p = team.PutOnIce(slot, n);
    if (p == nullptr) break;
    p->SetPosition(ToFixed(x), ToFixed(y), 0);
    // Makes the previous position equal the new one, so the placement does not look like a move
    // across the ice.
    p->StorePrevious();
    p->speed = 0;
    p->SetHeading(facing);
    return p;
  }
  ADD_FAILURE() << "no free roster player of position " << slot;
  return nullptr;
}

void PuckScenario::PlacePuck(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t speed,
                             std::int32_t heading) {
  game::Puck& p = puck();
  p.SetPosition(ToFixed(x), ToFixed(y), ToFixed(z));
  p.speed = speed;
  p.base_speed = speed;
  // Headings wrap at 1024: -256 becomes 768 and 1100 becomes 76.
  p.heading = static_cast<std::uint16_t>(heading & 1023);
  p.state = game::Puck::kFree;
  p.motion = &game::Puck::FreeMotion;
}

void PuckScenario::ShootAndRelease(game::Player* p, std::int32_t tx, std::int32_t ty, std::int32_t lift,
                                   std::int32_t speed, std::int32_t accuracy) {
  puck().Shoot(ToFixed(tx), ToFixed(ty), lift, speed, accuracy, p->facing, 0);
  // Bit 0x200 is up only while the carrier is cleared, so the release sees it and later frames do
  // not.
  p->requests |= 0x200;
  puck().SetCarrier(nullptr, nullptr);
  p->requests &= ~0x200u;
  p->puck_lockout_timer = 675;
}

// Heading, facing and speed held as the skater's wishes too, so his move routine keeps
// him on that course.
void PuckScenario::Skate(game::Player* p, std::int32_t heading, std::int32_t speed) {
  p->SetHeading(heading);
  p->speed = p->base_speed = speed;
}

void PuckScenario::UseRules(std::uint32_t side0_end) {
  rules = true;
  game::g_Teams[0]->end_flag = side0_end;
  // The flip gives the other end only for 0 or 1.
  game::g_Teams[1]->end_flag = side0_end ^ 1u;
}

void PuckScenario::PuckTo(std::int32_t x, std::int32_t y) {
  game::Puck& p = puck();
  p.SetPosition(ToFixed(x), ToFixed(y), 0);
  p.StorePrevious();
  p.speed = 0;
  p.base_speed = 0;
}

void PuckScenario::Frame() {
  // Counting comes first, so the first Frame after a rebuild runs the actions set for 1, and those
  // set for 0 never run. Actions sharing a frame run in the order they were added. An action must
  // not call Rebuild, which would clear the script during this loop.
  ++frame;
  const auto range = script_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) it->second();
  game::Puck& p = puck();
  game::g_FrameTicks = 2;
  game::g_TimerStep = -68;
  ++match->frame_counter;
  // "MovePass"
  game::g_Teams[0]->MovePlayers();
  game::g_Teams[1]->MovePlayers();
  // A free puck moves before the rules and a carried one after the thinking. The carrier is read
  // again there, so a puck picked up in between runs both blocks and one released in between runs
  // neither.
  if (p.carrier == nullptr) {
    p.RunMotion();
    p.UpdateEffects();
    p.CheckBoards(80);
    p.CheckNet();
  }
  // "RulePass": the real one in the rules fixture, else only the puck's rule step.
  if (rules) {
    match->RulePass();
  } else {
    p.RuleStep();
  }
  // "ThinkPass"
  game::g_ObjectRegistry->Update();
  p.Think();
  // "DrawPass"
  if (p.carrier != nullptr) {
    p.RunMotion();
    p.UpdateEffects();
    p.CheckBoards(80);
    p.CheckNet();
  }
  p.SyncRenderNode();
  // "UpdateClocks" (the rules fixture's stoppage and penalty-shot clocks)
  if (rules) match->UpdateClocks();
  // "AIEndFrame"
  p.StorePrevious();
  game::g_Teams[1]->EndFrame();
  game::g_Teams[0]->EndFrame();
  events->Deliver();
}

}  // namespace simtest
