// The team's side of penalties: assessing an infraction, listing the called penalties
// in the referee's call (event 49), starting them, releasing players whose time is up,
// and the match-wide table of penalised players and the per-side box counts.
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

// Each used entry is a roster index, plus 128 for side 1, so 133 is player 5 of side 1; -1 is a
// free place.
std::int32_t g_PenalisedPlayerTable[kPenalisedTableSize] = {-1, -1, -1, -1, -1, -1};
std::int32_t g_PenaltyBoxCount[2] = {};

namespace {

constexpr std::uint8_t kSideMark = 128;

// Infraction number to penalty code; -1 marks the two that a random bit decides.
std::uint16_t PenaltyCodeFor(std::int32_t infraction) {
  // Only cases 4 and 6 draw a random number, so the infraction also decides how far the random
  // sequence moves. Infraction 5 and unknown numbers end in code 9.
  switch (infraction) {
    case 0:
      return 4;
    case 1:
      return 3;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return (RandomNext() & 1) != 0 ? 6 : 5;
    case 6:
      return (RandomNext() & 1) != 0 ? 1 : 9;
    case 7:
      return 0;
    case 8:
      return 5;
    default:
      return 9;
  }
}

}  // namespace

bool Team::CanTakePenalty() const {
  // One major and one minor being served make 2, which leaves room under the limit of 3 but not
  // under 2. A minor still pending refuses a further penalty whatever the sum.
  const std::int32_t most = LineChangesOn() ? 3 : 2;
  const PenaltyQueue& q = penalties;
  return q.pendingMinors == 0 && q.pendingMinors + q.servingMajors + q.servingMinors < most;
}

// Returns 1 only when the penalty was queued. The limit is tested before the code is chosen, so a
// refusal there uses up no random number.
std::int32_t Team::AssessPenalty(TeamRosterEntry* entry, std::int32_t infraction) {
  if (!CanTakePenalty()) return 0;
  const std::uint16_t code = PenaltyCodeFor(infraction);
  // A player who already has a penalty takes no second one, and nothing is called.
  if (!penalties.Add(entry, code)) return 0;
  if (g_GameController != nullptr) g_GameController->penalty_pending = 1;
  GameEvent* event = PostGameEvent(core::kEvtPenaltyAssessed, 0, nullptr, 0);
  SetEventSide(event, side);
  return 1;
}

void Team::StartPendingPenalties() {
  while (penalties.StartNext()) {
  }
}

// Returns how many records were written. The table is shared by both teams and everything after
// this team's last entry is reset to -1, so the team starting at 0 must be written first and the
// other from the count it returned.
std::int32_t Team::WritePenaltyRecords(GameEvent* event, std::int32_t first) {
  using E = core::PenaltiesEvent;
  if (event == nullptr || first < 0) return 0;
  // Side 1 lists first in the payload, side 0 after it.
  const std::size_t list = side == 1 ? 0 : 1;
  const std::uint8_t mark = side == 1 ? kSideMark : 0;
  std::int32_t k = first;
  std::int32_t j = 0;
  for (const PenaltyNode* n = penalties.pending(); n != nullptr && k < kPenalisedTableSize && j < E::kMaxEntries;
       n = n->next, ++k, ++j) {
    TeamRosterEntry* e = n->entry;
    // 1. The payload record.
    const std::size_t at = E::kListBytes[list] + static_cast<std::size_t>(j) * E::kEntryBytes;
    // Off the ice the slot is 255, so it must be tested before it indexes on_ice; such a player is
    // reported with controller 0.
    const Player* steered = e->slot < kOnIceSlots ? on_ice[e->slot] : nullptr;
    const std::uint32_t user =
        steered != nullptr && steered->controller != nullptr ? steered->controller->settings_slot : 0;
    SetPayloadU16(*event, at + E::kPlayerId, static_cast<std::uint16_t>(e->PlayerId() & 0xFFF));
    SetPayloadU16(*event, at + E::kController, static_cast<std::uint16_t>(user));
    SetPayloadU16(*event, at + E::kIsGoalie, e->IsGoalie() ? 1 : 0);
    SetPayloadU16(*event, at + E::kCode, n->code);
    SetPayloadU16(*event, at + E::kStatus, static_cast<std::uint16_t>(e->state & TeamRosterEntry::kBeyondBlueLine));
    // The bit is cleared once reported, so a later call doesn't carry it again unless it has been
    // set anew.
    e->state &= static_cast<std::uint8_t>(~TeamRosterEntry::kBeyondBlueLine);
    SetPayloadU32(*event, E::kCountBytes[list], PayloadU32(*event, E::kCountBytes[list]) + 1);
    // 2. The event's own bytes and the match's table.
    const auto v = static_cast<std::uint8_t>(e->roster_index + mark);
    const auto code = static_cast<std::uint8_t>(n->code);
    SetEventRecordByte(*event, static_cast<std::size_t>(24 + k), v);
    // 255 closes the list after the newest entry; the next pass overwrites it with its own player.
    SetEventRecordByte(*event, static_cast<std::size_t>(25 + k), 255);
    g_PenalisedPlayerTable[k] = v;
    SetEventRecordByte(*event, static_cast<std::size_t>(60 + k), code);
    SetEventRecordByte(*event, static_cast<std::size_t>(34 + j % 2), code);
  }
  // 3.
  for (std::int32_t rest = k; rest < kPenalisedTableSize; ++rest) g_PenalisedPlayerTable[rest] = -1;
  return j;
}

void Team::ReleaseExpiredPenalties() {
  while (TeamRosterEntry* entry = penalties.PopExpired()) {
    // This must run before the state changes: a player in state kMajor fails the kOnBench test
    // there, so he goes to the bench and not straight onto the ice.
    ReturnFromBox(entry);
    if (entry->state == TeamRosterEntry::kMajor) entry->state = TeamRosterEntry::kOnBench;
  }
}

void Team::ReturnFromBox(TeamRosterEntry* entry) {
  if (entry == nullptr) return;
  const std::int32_t m = penalties.servingMinors;
  // 1. Straight back on the ice unless two minors are still served.
  if (m < 2 && entry->state == TeamRosterEntry::kOnBench) {
    std::int32_t slot = -1;
    for (std::int32_t s = 0; s < kOnIceSlots && slot < 0; ++s) {
      if (on_ice[s] == nullptr) slot = s;
    }
    // With no empty slot he stays on the bench, but the manpower and box count below are still
    // brought up to date.
    if (slot >= 0) {
      if (PutOnIce(slot, entry->roster_index, true) != nullptr) {
        GameEvent* event = PostGameEvent(core::kEvtBackFromBox, 0, nullptr, 0);
        if (event != nullptr) event->slots[0] = entry->roster_index;
        SetEventSide(event, side);
      }
      Player* p = on_ice[slot];
      if (p != nullptr && p->controller == nullptr) {
        for (TeamController* c : controllers) {
          // A free controller is an active one that steers nobody and isn't holding a coaching
          // menu.
          if (c == nullptr || c == line_menu_owner || c == strategy_menu_owner || c->player != nullptr ||
              c->active == 0)
            continue;
          c->player = p;
          p->SetController(c);
          break;
        }
      }
      AssignPositionsForStrength(m);
    }
  }
  // 2.
  g_PenaltyCallEvent = nullptr;
  if (g_GameController != nullptr && g_Teams[0] != nullptr && g_Teams[1] != nullptr) g_GameController->UpdateManpower();
  // ThinkRequests writes the same count, less the penalised players still on the ice.
  if (side <= 1) g_PenaltyBoxCount[side] = penalties.servingMajors + penalties.servingMinors;
}

// Finds the n-th entry of one side, counting from 0: in {133, 130, 4, -1, -1, -1}, mark 128 and n
// 1 give 130, roster index 2. Nothing happens if he is off the ice.
void Team::MarkPenalizedPlayer(std::int32_t side_mark, std::int32_t n) {
  if (n < 0 || n >= kPenalisedTableSize) return;
  std::int32_t seen = 0;
  for (const std::int32_t entry : g_PenalisedPlayerTable) {
    // The -1 test is needed because -1 has bit 128 set and would pass for side 1.
    if (entry == -1 || (entry & kSideMark) != side_mark) continue;
    if (seen++ != n) continue;
    const std::int32_t r = entry & 127;
    for (Player* p : on_ice) {
      if (p != nullptr && p->roster_index == r) p->requests |= kRequestGoToFaceoff;
    }
    return;
  }
}

}  // namespace game
