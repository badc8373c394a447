// Coaching strategy: the three levels a team plays at, chosen from the score by the
// computer coach or by a human through the strategy menu, the events the coaching
// panels show, and the leading skaters the current row sends ahead.
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "input/controller.h"

namespace game {

namespace {

constexpr std::uint8_t kStrategyChange = 2;
constexpr std::int16_t kStrategyTimer = 4096;
constexpr std::uint32_t kLeadRequest = 0x4;
constexpr std::int16_t kLeadTimer = 10240;
constexpr std::int32_t kStrategyMenuFirst = 11;

}  // namespace

std::uint8_t Team::CoachingMode() const {
  const core::GameSetup* setup = core::g_GameSetup;
  if (setup == nullptr) return 1;
  return side == 0 ? setup->home_coaching : setup->away_coaching;
}

void Team::ChooseStrategyByScore() {
  // 1. A human team keeps its own choice unless the computer coaches it.
  if (HasHumanController() && CoachingMode() != 1) return;
  // 2.
  const std::int32_t d = std::int32_t{goals} - (opponent != nullptr ? std::int32_t{opponent->goals} : 0);
  std::uint8_t proposed = 0;
  if (d >= 3)
    proposed = 2;
  else if (d >= -1 || (d == -2 && g_PeriodNumber <= 2))
    proposed = 1;
  strategy_choice = proposed;
  // 3.
  if (proposed == strategy_level || change_pending != 0 || change_window == 0) return;
  // 4. The computer's choice takes effect at once; the pending change only runs out.
  change_pending = kStrategyChange;
  strategy_level = proposed;
  change_timer = kStrategyTimer;
  PostStrategyProposed(false);
}

void Team::PostStrategyProposed(bool manual) {
  GameEvent* event = PostGameEvent(core::kEvtStrategyProposed, side, nullptr, 0);
  if (event == nullptr) return;
  event->param6 = (event->param6 & ~0xFFu) | strategy_choice;
  event->flags = static_cast<std::uint8_t>((event->flags & ~1u) | (manual ? 1u : 0u));
}

void Team::PostStrategySelection() {
  GameEvent* event = PostGameEvent(core::kEvtStrategySelection, side, nullptr, 0);
  if (event != nullptr) event->param6 = (event->param6 & ~0xFFu) | strategy_choice;
}

void Team::EndStrategyChange() {
  if (strategy_menu_owner != nullptr || change_pending == kStrategyChange) {
    if (strategy_menu_owner != nullptr && LivePlay()) ReturnController(strategy_menu_owner);
    PostGameEvent(core::kEvtStrategyFinished, side, nullptr, 0);
    strategy_menu_owner = nullptr;
  }
  if (strategy_menu_state == 1 || strategy_menu_state == 2) {
    PostGameEvent(core::kEvtStrategyFinished, side, nullptr, 0);
    strategy_menu_state = 3;
  }
}

void Team::PollStrategyMenuOpen() {
  if (CoachingMode() != 0 || change_window == 0) return;
  // 1. The side's third function key.
  if (HasHumanController() && PollFunctionKeys() == 2) {
    if (penalties.pendingMinors != 0) return;
    strategy_menu_state = 1;
    menu_slot = 255;
    strategy_choice = strategy_level;
    PostStrategyProposed(true);
    change_timer = kStrategyTimer;
    return;
  }
  // 2. Button 13 of a full-layout controller: its record owns the menu.
  for (TeamController* record : controllers) {
    if (record == nullptr || record->button_layout != 8) continue;
    if (input::ButtonPressed(input::kButtonCoach, record->device, 1) == 0) continue;
    strategy_menu_owner = record;
    if (record->player != nullptr) {
      menu_slot = record->player->slot;
      record->player->SetController(nullptr);
      record->player = nullptr;
    } else {
      menu_slot = 255;
    }
    strategy_choice = strategy_level;
    PostStrategyProposed(true);
    return;
  }
}

void Team::StrategyMenuInput() {
  TeamController* owner = strategy_menu_owner;
  if (owner == nullptr) {
    StrategyMenuKeys();
    return;
  }
  if (input::ButtonPressed(input::kButtonCoach, owner->device, 1) != 0) {
    if (LivePlay()) ReturnController(owner);
    strategy_level = strategy_choice;
    strategy_menu_owner = nullptr;
    PostGameEvent(core::kEvtStrategyFinished, side, nullptr, 0);
  } else if (input::ButtonPressed(input::kButtonUp, owner->device, 1) != 0) {
    if (strategy_choice > 0) {
      --strategy_choice;
      PostStrategySelection();
    }
  } else if (input::ButtonPressed(input::kButtonDown, owner->device, 1) != 0) {
    if (strategy_choice < 2) {
      ++strategy_choice;
      PostStrategySelection();
    }
  }
}

void Team::StrategyMenuKeys() {
  if (strategy_menu_state >= 3) {
    // Closed: wait until the keys are let go.
    if (PollFunctionKeys() == 0) strategy_menu_state = 0;
    return;
  }
  menu_column = 0;
  StepMenuByKey(2, kStrategyMenuFirst, strategy_choice);
  if (CoachingMode() != 0) {
    change_timer = static_cast<std::int16_t>(change_timer - 35 * g_FrameTicks);
  } else if (FunctionKeyHeld(3)) {
    change_timer = -1;
  }
  if (change_timer < 0) {
    ResetStrategyChange(true);
    strategy_level = strategy_choice;
    change_timer = 0;
    key_latch = 0;
    strategy_menu_state = 3;
  }
}

void Team::FlagLeadingSkaters() {
  if (g_ObjectRegistry == nullptr) return;
  // The registry keeps the skaters sorted by y, highest first: a team attacking +y
  // finds its leaders from the head, the other from the tail.
  const auto own_kind = side == 1 ? ObjectRegistry::kNodeAwaySkater : ObjectRegistry::kNodeHomeSkater;
  const bool from_head = end_flag == 0;
  Player* leaders[2] = {nullptr, nullptr};
  int found = 0;
  for (const ObjectRegistry::Node* n = from_head ? g_ObjectRegistry->head() : g_ObjectRegistry->tail();
       n != nullptr && found < 2; n = from_head ? n->next : n->prev) {
    if (n->kind != own_kind || n->actor == nullptr) continue;
    auto* p = static_cast<Player*>(n->actor);
    if (p->team != this) continue;
    leaders[found++] = p;
  }
  const auto send_ahead = [](Player* p) {
    if (p == nullptr || p->IsHumanControlled()) return;
    p->requests |= kLeadRequest;
    p->timer0 = kLeadTimer;
  };
  send_ahead(leaders[0]);
  if (StrategyParam3() == 2) send_ahead(leaders[1]);
}

}  // namespace game
