// Human control of a team: the controller records a team holds, the skater each one
// steers, switching to the skater nearest the puck (then the next nearest on quick
// repeated presses), and handing a person over to the puck carrier, the pass
// receiver or the goalie.
#include <cstdint>

#include "core/fixed_math.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/team.h"
#include "input/controller.h"
#include "platform/log.h"

namespace game {

namespace {

// Lies above the on-ice slots, so callers test a result with "slot < kOnIceSlots"; it also fits
// the single byte of menu_slot.
constexpr std::int32_t kNoChoice = 255;
// A choice within half a second of match-clock time of the last one cycles on.
constexpr std::int64_t kRecentChoice = 0x8000;

// Settings slots count from 1 and the array from 0. A slot out of range or a missing setup gives
// style 1, which SetLayoutOption turns into the full layout.
std::uint32_t ControlStyleOf(std::uint32_t settings_slot) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr || settings_slot < 1 || settings_slot > core::kControllerSlotCount) return 1;
  return setup->controller_slots[settings_slot - 1].control_style;
}

// Whether the side may not steer its goalie (the computer keeps him).
bool ComputerGoalie(std::uint8_t side) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr) return true;
  return (side == 0 ? setup->home_goalie : setup->away_goalie) != 0;
}

std::int32_t MatchClockNow() { return g_MatchClock != nullptr ? g_MatchClock->GetValue() : 0; }

// A player a person may be given: free (or already this record's) and neither leaving
// the ice nor knocked down.
bool Choosable(const Player* p, const TeamController* record) {
  if (p == nullptr || (p->controller != nullptr && p->controller != record)) return false;
  return (p->requests & (kRequestLeaveIce | kRequestKnockedDown)) == 0;
}

// Clears both ends of the link. The player's end goes only if it still names this record, so a
// player already handed to another record keeps his new one. The record must not be null.
void Unbind(TeamController* record) {
  if (record->player != nullptr && record->player->controller == record) record->player->SetController(nullptr);
  record->player = nullptr;
}

}  // namespace

// The button count picks the start layout: 9 buttons give 8, 6 give 4, and a missing device counts
// as 0 and gives 2. AttachController then calls SetLayoutOption, so there the settings decide in
// the end.
TeamController::TeamController(std::int32_t device_number) : device(input::GetController(device_number)) {
  const std::uint32_t buttons = device != nullptr ? device->button_count : 0;
  if (buttons >= 8) {
    button_layout = 8;
  } else if (buttons >= 4) {
    button_layout = 4;
    assist_b = assist_c = 1;
  } else {
    button_layout = 2;
    assist_a = assist_b = assist_c = 1;
  }
}

void TeamController::SetLayoutOption(std::uint32_t option) {
  layout_option = option;
  if (option == 0)
    UseSimpleLayout();
  else
    UseFullLayout();
}

void TeamController::UseSimpleLayout() {
  button_layout = 2;
  assist_a = assist_b = assist_c = 1;
}

void TeamController::UseFullLayout() {
  button_layout = 8;
  assist_a = assist_b = assist_c = 0;
}

// A known settings slot gets its device and layout renewed; a new one gets a record, a place in
// the list and, if possible, a player. False means nothing was attached.
bool Team::AttachController(std::uint32_t controller, std::uint32_t settings_slot, std::uint8_t tag) {
  if (settings_slot < 1 || settings_slot > core::kControllerSlotCount || controller > 0x7FFFFFFFu ||
      input::GetController(static_cast<std::int32_t>(controller)) == nullptr) {
    platform::LogF("Team %d: controller %u for settings slot %u refused", side, controller, settings_slot);
    return false;
  }
  for (std::int32_t i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    if (c->settings_slot != settings_slot) continue;
    c->device = input::GetController(static_cast<std::int32_t>(controller));
    c->SetLayoutOption(ControlStyleOf(settings_slot));
    return true;
  }
  // Checked after the search, so a full team can still renew the device of a slot it already
  // knows.
  if (controller_count >= kTeamControllers) {
    if (!controllers_full_logged) {
      platform::LogF("Team %d: already %d controllers; settings slot %u is not attached", side, kTeamControllers,
                     settings_slot);
      controllers_full_logged = true;
    }
    return false;
  }
  auto* c = new TeamController(static_cast<std::int32_t>(controller));
  c->list_index = static_cast<std::uint8_t>(controller_count);
  c->settings_slot = settings_slot;
  c->tag = tag;
  c->SetLayoutOption(ControlStyleOf(settings_slot));
  controllers[controller_count++] = c;
  // The choice can fail, for instance when no player is free. The record then has no player but is
  // active, which is what BindFreeController looks for later.
  const std::int32_t slot = ChoosePlayerForController(c);
  if (slot < kOnIceSlots) BindController(slot, c);
  c->active = 1;
  return true;
}

// Records whose settings slot no longer names this side go; the rest keep their order.
// Players keep pointing at their records (the records themselves do not move).
void Team::PruneControllers() {
  // Compacts the list in place; kept never passes i, so no unread entry is overwritten. With three
  // records and the second one gone, the third moves to index 1 and index 2 becomes null.
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    const bool still_ours = core::g_GameSetup != nullptr && c->settings_slot >= 1 &&
                            c->settings_slot <= core::kControllerSlotCount &&
                            core::g_GameSetup->controller_slots[c->settings_slot - 1].team_side == side;
    if (still_ours) {
      c->list_index = static_cast<std::uint8_t>(kept);
      controllers[kept++] = c;
      continue;
    }
    // The player and both menu owners must drop the record before the delete, or they would point
    // at freed memory.
    Unbind(c);
    if (line_menu_owner == c) line_menu_owner = nullptr;
    if (strategy_menu_owner == c) strategy_menu_owner = nullptr;
    delete c;
  }
  for (std::int32_t i = kept; i < kTeamControllers; ++i) controllers[i] = nullptr;
  controller_count = static_cast<std::int16_t>(kept);
}

void Team::BindController(std::int32_t slot, TeamController* record) {
  if (record == nullptr || slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr) return;
  Player* p = on_ice[slot];
  // Both old links are cut before the new one is made: the player's former person loses him, and
  // the record lets go of its former player.
  if (p->controller != nullptr && p->controller != record) Unbind(p->controller);
  Unbind(record);
  record->player = p;
  p->SetController(record);
}

// The person steering the lowest on-ice slot lets go of him for the slot's player.
void Team::TakeControllerForSlot(std::int32_t slot) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr || on_ice[slot]->controller != nullptr) return;
  TeamController* lowest = nullptr;
  for (std::int32_t i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    if (c->player != nullptr && (lowest == nullptr || c->player->slot < lowest->player->slot)) lowest = c;
  }
  if (lowest != nullptr) BindController(slot, lowest);
}

// Takes the first active record in list order that has no player. Menu owners are passed over;
// ReturnController is what gives the line menu's owner a player again.
bool Team::BindFreeController(Player& p) {
  for (std::int32_t i = 0; i < controller_count; ++i) {
    TeamController* c = controllers[i];
    if (c == line_menu_owner || c == strategy_menu_owner || c->player != nullptr || c->active != 1) continue;
    BindController(p.slot, c);
    return true;
  }
  return false;
}

void Team::GiveControllerToSlot(std::int32_t slot) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr || on_ice[slot]->controller != nullptr) return;
  if (!BindFreeController(*on_ice[slot])) TakeControllerForSlot(slot);
}

void Team::ReturnController(TeamController* record) {
  if (record == nullptr || record->active == 0) return;
  // menu_slot holds the slot to go back to. It is reused only while its player is still there and
  // unsteered.
  const Player* left = menu_slot < kOnIceSlots ? on_ice[menu_slot] : nullptr;
  if (left == nullptr || left->controller != nullptr) {
    std::int32_t slot = ChoosePlayerForController(record);
    // The choice also fails when the record already chose at this clock time, so the first
    // unsteered player in slot order is taken instead, without the Choosable test.
    if (slot >= kOnIceSlots) {
      for (slot = 0; slot < kOnIceSlots; ++slot) {
        if (on_ice[slot] != nullptr && on_ice[slot]->controller == nullptr) break;
      }
    }
    menu_slot = static_cast<std::uint8_t>(slot < kOnIceSlots ? slot : kNoChoice);
  }
  if (menu_slot < kOnIceSlots) BindController(menu_slot, record);
}

// The skater nearest the puck (where the carrier or the loose puck will be), the next
// nearest when the record chose within the last half second, the third after that.
std::int32_t Team::ChoosePlayerForController(TeamController* record) {
  if (record == nullptr) return kNoChoice;
  std::int32_t n = 0;
  // Sets how many slots are looked at. Under a computer goalie the sixth counts only while the
  // goalie is pulled; otherwise layout 8 leaves it out and the smaller layouts include it.
  if (ComputerGoalie(side))
    n = GoaliePulled() ? 6 : 5;
  else
    n = record->button_layout == 8 ? 5 : 6;
  const Puck* puck = g_Puck;
  RinkVector point;
  if (puck != nullptr && puck->carrier != nullptr) {
    puck->carrier->PredictPosition(point, 12);
  } else if (puck != nullptr) {
    puck->PredictPosition(point, 15);
    if (g_GameController != nullptr && g_GameController->IsSituation(kSituationFaceoffPreparation))
      return NextPlayerForController(record, n);
  }
  ClampToRink(point.x, point.y);
  std::int32_t nearest[3] = {kNoChoice, kNoChoice, kNoChoice};
  std::int32_t distance[3] = {0, 0, 0};
  for (std::int32_t slot = 0; slot < n; ++slot) {
    const Player* p = on_ice[slot];
    if (!Choosable(p, record)) continue;
    std::int32_t px = p->x, py = p->y;
    ClampToRink(px, py);
    const std::int32_t d = core::ApproxDistance2D(px - point.x, py - point.y);
    // Inserts the slot into a sorted list of three. Distances 50, 20 and 30 for slots 0, 1 and 2
    // give first 0, then 1 0, then 1 2 0. The ">=" keeps the lower slot ahead on a tie.
    for (std::int32_t k = 0; k < 3; ++k) {
      if (nearest[k] != kNoChoice && d >= distance[k]) continue;
      for (std::int32_t m = 2; m > k; --m) {
        nearest[m] = nearest[m - 1];
        distance[m] = distance[m - 1];
      }
      nearest[k] = slot;
      distance[k] = d;
      break;
    }
  }
  const std::int32_t t = MatchClockNow();
  // One choice per record and clock value, so repeated calls at the same time do not cycle on.
  if (t == record->last_choice_time) return kNoChoice;
  // The clock runs down, so an earlier choice has the larger value. From 0x20000 to 0x1C000 is
  // 0x4000 and cycles on; 0x9000 or a negative difference starts at the nearest again. The 64-bit
  // type keeps the subtraction from overflowing.
  const std::int64_t since = std::int64_t{record->last_choice_time} - t;
  std::int32_t k = since >= 0 && since < kRecentChoice ? (record->cycle_index + 1) % 3 : 0;
  record->last_choice_time = t;
  record->cycle_index = static_cast<std::uint8_t>(k);
  const std::int32_t choice = nearest[k] != kNoChoice ? nearest[k] : nearest[0];
  // The nearest may be the player the person already has, as Choosable accepts him. The choice
  // then moves one rank on, which yields kNoChoice if he was the only candidate at rank 0.
  if (choice == kNoChoice || record->player == nullptr || on_ice[choice] != record->player) return choice;
  k = (k + 1) % 3;
  record->cycle_index = static_cast<std::uint8_t>(k);
  return nearest[k];
}

// The next free skater in slot order after the last one chosen (the faceoff line-up).
std::int32_t Team::NextPlayerForController(TeamController* record, std::int32_t count) {
  if (record == nullptr || count <= 0) return kNoChoice;
  const std::int32_t t = MatchClockNow();
  if (t == record->last_choice_time) return kNoChoice;
  record->last_choice_time = t;
  // The index advances before the test, so the last one chosen is tried last: with count 5 and
  // index 3 the order is 4, 0, 1, 2, 3.
  for (std::int32_t i = 0; i < count; ++i) {
    record->cycle_index = static_cast<std::uint8_t>((record->cycle_index + 1) % count);
    const Player* p = on_ice[record->cycle_index];
    if (p != nullptr && p->controller == nullptr && Choosable(p, record)) return record->cycle_index;
  }
  return kNoChoice;
}

void Team::MoveControllerOnRequest(Player& p, std::int32_t code) {
  TeamController* record = p.controller;
  if (record == nullptr) return;
  Player* to = nullptr;
  switch (code) {
    case kRequestReachedBox:
    case kRequestSwitchPlayer: {
      const std::int32_t slot = ChoosePlayerForController(record);
      if (slot < kOnIceSlots) to = on_ice[slot];
      break;
    }
    case kRequestControlToReceiver:
      if (g_Puck != nullptr && g_Puck->IsFree() && g_Puck->pass_target != nullptr) {
        to = on_ice[g_Puck->pass_target->slot % kOnIceSlots];
      }
      break;
    case kRequestControlToGoalie:
      if (!ComputerGoalie(side)) to = on_ice[kGoalieSlot];
      break;
    default:
      break;
  }
  // A target steered by another person is left to him; BindController would take him away.
  if (to == nullptr || to == &p || to->controller != nullptr) return;
  BindController(to->slot, record);
}

}  // namespace game
