// The play-script machine's view of a running match: the running player, his team,
// the puck and the game controller.
#include <cstdlib>

#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/play_script.h"
#include "game/play_script_run.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

// Requests that keep a team-mate busy: leaving the ice, knocked down, falling injured,
// climbing on or off.
constexpr std::uint32_t kBusyRequests =
    kRequestLeaveIce | kRequestKnockedDown | kRequestInjured | kRequestClimbOn | kRequestClimbOff;
// Compared along y only, in MateBusyOrAway; the distance across the rink does not count.
constexpr std::int32_t kFarFromPuck = ToFixed(8000);
// Opponents at this distance or further are left out, and nearer ones weigh this range less their
// distance.
constexpr std::int32_t kPressureRange = ToFixed(3000);

}  // namespace

// Without a puck or a rink the answer is 10, a valid zone, so zone tests and zone branches still
// find an entry.
int MatchPlayScriptContext::PuckZone() const {
  if (g_Puck == nullptr || g_RinkGeometry == nullptr) return 10;
  return g_RinkGeometry->Classify(g_Puck->x, g_Puck->y);
}

RinkVector MatchPlayScriptContext::PuckPosition() const {
  return g_Puck != nullptr ? RinkVector{g_Puck->x, g_Puck->y} : RinkVector{};
}

// Goes by possessing_team alone; the carrier is not looked at, and a puck without a team counts as
// nobody's.
PlayScriptPossession MatchPlayScriptContext::Possession() const {
  if (g_Puck == nullptr || g_Puck->possessing_team == nullptr) return PlayScriptPossession::kNobody;
  return g_Puck->possessing_team == team ? PlayScriptPossession::kOwnTeam : PlayScriptPossession::kOpponents;
}

bool MatchPlayScriptContext::PlayerCarriesPuck() const { return g_Puck != nullptr && g_Puck->carrier == player; }

// -1 stands for no carrier; the machine's carrier-role test fails on it.
int MatchPlayScriptContext::CarrierRole() const {
  return g_Puck != nullptr && g_Puck->carrier != nullptr ? g_Puck->carrier->GetRole() : -1;
}

bool MatchPlayScriptContext::CarrierIsGoalie() const {
  return g_Puck != nullptr && g_Puck->carrier != nullptr && g_Puck->carrier->IsGoalie();
}

bool MatchPlayScriptContext::PuckIsFree() const { return g_Puck != nullptr && g_Puck->IsFree(); }

// player and team are used without a check from here on, so both have to be set before a run. Only
// controller may be null.
int MatchPlayScriptContext::Role() const { return player->GetRole(); }
RinkVector MatchPlayScriptContext::Position() const { return {player->x, player->y}; }
RinkVector MatchPlayScriptContext::Target() const { return {player->target_x, player->target_y}; }

void MatchPlayScriptContext::SetTarget(RinkVector point) {
  player->target_x = point.x;
  player->target_y = point.y;
}

// Holds the point a script has prepared, from its home instruction or its first zone argument. The
// machine copies it to the target when the player sets out.
RinkVector MatchPlayScriptContext::SecondTarget() const { return {player->second_target_x, player->second_target_y}; }

void MatchPlayScriptContext::SetSecondTarget(RinkVector point) {
  player->second_target_x = point.x;
  player->second_target_y = point.y;
}

std::int16_t MatchPlayScriptContext::Timer0() const { return player->timer0; }
void MatchPlayScriptContext::SetTimer0(std::int16_t value) { player->timer0 = value; }
// The resume point lives in script_target. The zone branch reads 0 as no resume point.
std::uint16_t MatchPlayScriptContext::ResumePoint() const { return player->script_target; }
void MatchPlayScriptContext::SetResumePoint(std::uint16_t offset) { player->script_target = offset; }
std::uint16_t MatchPlayScriptContext::SequenceStart() const { return player->sequence_start; }
void MatchPlayScriptContext::SetSequenceStart(std::uint16_t offset) { player->sequence_start = offset; }
// Hands out the player's own queue, which the machine edits in place, so actions queued in one run
// are still there when a later run resumes past the queue instruction.
PlayScriptQueue& MatchPlayScriptContext::Queue() { return player->script_queue; }
std::uint8_t MatchPlayScriptContext::Behaviour() const { return player->ai_behaviour; }

// The request bit decides: without it scripted_code is ignored and -1 says that no scripted
// command applies.
int MatchPlayScriptContext::ScriptedCode() const {
  return (player->requests & kRequestScripted) != 0 ? player->scripted_code : -1;
}

int MatchPlayScriptContext::Roughness() const { return player->roughness; }
int MatchPlayScriptContext::ShotAccuracy() const { return player->shot_accuracy; }
int MatchPlayScriptContext::PuckControl() const { return player->puck_control; }
int MatchPlayScriptContext::Fatigue() const { return player->entry != nullptr ? player->entry->fatigue : 0; }
int MatchPlayScriptContext::ScoringValue() const { return player->PressureValue(); }

// Brought down to 0 or 1, whatever non-zero value the team holds.
int MatchPlayScriptContext::EndFlag() const { return team->end_flag != 0 ? 1 : 0; }
int MatchPlayScriptContext::Manpower() const { return team->manpower; }
int MatchPlayScriptContext::OnIceCount() const { return team->on_ice_count; }

int MatchPlayScriptContext::StrategyParam(int n) const {
  switch (n) {
    case 0:
      return team->StrategyParam0();
    case 1:
      return team->StrategyParam1();
    case 2:
      return team->StrategyParam2();
    case 3:
      return team->StrategyParam3();
    case 4:
      return team->StrategyParam4();
    case 5:
      return team->StrategyParam5();
    case 6:
      return team->StrategyParam6();
    default:
      return 0;
  }
}

int MatchPlayScriptContext::RoleOfFlaggedPlayer() const { return team->RoleOfFlaggedPlayer(); }

// A role that nobody fills is neither busy nor away.
bool MatchPlayScriptContext::MateBusyOrAway(int role) const {
  const Player* mate = team->PlayerAtPosition(role);
  if (mate == nullptr) return false;
  if ((mate->requests & kBusyRequests) != 0) return true;
  const RinkVector puck = PuckPosition();
  // The subtraction is done in 64 bits so that it cannot overflow. A mate at y -2001 with the puck
  // at 6000 is 8001 units off and counts as away; at exactly 8000 he does not.
  return std::llabs(static_cast<std::int64_t>(mate->y) - puck.y) > kFarFromPuck;
}

// Weighs the nearby opponents by closeness and compares those behind the player with those ahead.
// One behind at 1000 units weighs 2000; two ahead at 2500 weigh 500 each, so the answer is true. A
// tie is false, and so is nobody in range.
bool MatchPlayScriptContext::OpponentsBehindOutweigh() const {
  const Team* opponents = team->opponent;
  if (opponents == nullptr) return false;
  // Up ice for the team: +y (heading 256) with end flag 0, -y (768) with end flag 1.
  const std::int32_t up_ice = team->end_flag != 0 ? 768 : 256;
  std::int64_t behind = 0, ahead = 0;
  for (const Player* other : opponents->on_ice) {
    // The distance first: only an opponent within range needs his heading worked out.
    if (other == nullptr || other->IsGoalie() || DistanceBetween(*player, *other) >= kPressureRange) continue;
    const RinkPolar polar = PolarBetween(*player, *other);
    const std::int64_t weight = kPressureRange - polar.length;
    // The two up-ice headings are 512 apart, half a turn, so 256 is a quarter turn. An opponent
    // exactly level with the player counts as ahead.
    if (std::abs(AngleDelta(up_ice, polar.heading)) > 256) {
      behind += weight;
    } else {
      ahead += weight;
    }
  }
  return behind > ahead;
}

// Sides are numbered 0 and 1, so 1 - side is the other team.
bool MatchPlayScriptContext::GoaliePulled(bool own_team) const {
  const std::int32_t side = own_team ? team->side : 1 - team->side;
  return GoalieState(side) == kGoaliePulled;
}

// The sign is dropped, so a script can test the size of the difference but not whom it favours.
// Without a controller the sides count as even.
int MatchPlayScriptContext::AbsoluteManpower() const {
  return controller != nullptr ? std::abs(controller->manpower) : 0;
}

// The selection belongs to the controller and not to the player, so it outlasts the run that made
// it. Without a controller this gives the default selection, and SetPassTarget does nothing.
PlayScriptPassTarget MatchPlayScriptContext::PassTarget() const {
  if (controller == nullptr) return {};
  return {controller->pass_first_role, controller->pass_second_role, controller->pass_mode};
}

void MatchPlayScriptContext::SetPassTarget(PlayScriptPassTarget target) {
  if (controller == nullptr) return;
  controller->pass_first_role = target.first;
  controller->pass_second_role = target.second;
  controller->pass_mode = target.mode;
}

// The cast matters to PickAction, which takes a remainder of the word and needs it unsigned. It
// draws one word for a pick among two or more actions with some weight, and none otherwise.
std::uint32_t MatchPlayScriptContext::RandomWord() { return static_cast<std::uint32_t>(RandomNext()); }

// The geometry is checked before the zone is looked up. With no geometry, or a zone it does not
// find, the standard rink's centre is used. The stored centres are whole units, hence ToFixed.
RinkVector MatchPlayScriptContext::ZoneCentre(int zone) const {
  const RinkZone* z = g_RinkGeometry != nullptr ? FindRinkZone(zone) : nullptr;
  return z != nullptr ? RinkVector{ToFixed(z->centre_x), ToFixed(z->centre_y)} : StandardZoneCentre(zone);
}

// The match's run: its steps call the context's answers above directly (the class is
// final).
int PlayScriptMachine::RunInMatch() { return RunIn(match_); }

}  // namespace game
