// Line-up positions and on-ice slots: which roster entry plays in each of the six
// slots, the players made and thrown away as they come on and go off, substitutes,
// the extra attacker, unit changes and the goalie's slot.
#include <algorithm>
#include <initializer_list>
#include <span>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/team.h"

namespace game {

namespace {

// Upper bound on slot visits in SortSlotsByPosition, counted across all its passes together, so
// the sort ends even if swaps keep undoing one another.
constexpr int kSortVisits = 25;

// Substitute lists: map places tried in order for a line position (0-9).
struct PlaceList {
  // Only the first count entries of places mean anything. The rest are zero, which is itself a map
  // place, so a reader must stop at count.
  std::uint8_t count;
  // These are indices into the lineup map, not roster indices: the map has to be read to get the
  // roster entry.
  std::uint8_t places[7];
};
// Line changes off.
constexpr PlaceList kSubstitutesOff[10] = {
    {7, {24, 25, 26, 36, 37, 27, 30}},  // 0
    {7, {25, 24, 26, 36, 37, 28, 31}},  // 1
    {7, {26, 24, 25, 36, 37, 29, 32}},  // 2
    {7, {36, 37, 25, 24, 26, 38, 40}},  // 3
    {7, {37, 36, 26, 24, 25, 39, 41}},  // 4
    {2, {42, 43}},                      // 5
    {3, {27, 30, 33}},                  // 6
    {7, {25, 24, 26, 36, 37, 28, 31}},  // 7 as 1
    {7, {26, 24, 25, 36, 37, 29, 32}},  // 8 as 2
    {7, {24, 25, 26, 36, 37, 27, 30}},  // 9 as 0
};
// Line changes on, even strength (unit kind 4 and above).
constexpr PlaceList kSubstitutesEven[10] = {
    {4, {24, 27, 30, 33}}, {4, {25, 28, 31, 34}}, {4, {26, 29, 32, 35}}, {3, {36, 38, 40}},     {3, {37, 39, 41}},
    {2, {42, 43}},         {4, {24, 27, 30, 33}}, {4, {24, 27, 30, 33}}, {4, {26, 29, 32, 35}}, {4, {24, 27, 30, 33}},
};
// Line changes on, short-handed (unit kind 2-3).
constexpr PlaceList kSubstitutesShort[10] = {
    {4, {24, 27, 30, 33}}, {4, {25, 28, 31, 34}}, {4, {26, 29, 32, 35}}, {3, {9, 14, 40}},     {3, {10, 15, 41}},
    {2, {42, 43}},         {4, {24, 27, 30, 33}}, {4, {7, 12, 31, 34}},  {4, {8, 13, 32, 35}}, {4, {8, 7, 13, 12}},
};
// Line changes on, power play (unit kind 0-1).
constexpr PlaceList kSubstitutesPower[10] = {
    {4, {6, 11, 30, 33}}, {4, {7, 12, 31, 34}},  {4, {8, 13, 32, 35}}, {3, {9, 14, 40}},     {3, {10, 15, 41}},
    {2, {42, 43}},        {4, {24, 27, 30, 33}}, {4, {7, 12, 31, 34}}, {4, {8, 13, 32, 35}}, {4, {8, 7, 13, 12}},
};

// Slots filled at a period start, by the number of minors served.
constexpr std::int32_t kFillEven[] = {1, 2, 0, 3, 4, 5};
constexpr std::int32_t kFillOneShort[] = {2, 0, 3, 4, 5};
constexpr std::int32_t kFillTwoShort[] = {0, 3, 4, 5};

// The slots a team fills at its strength, in the period-start order: a forward slot
// stays empty for each minor served, two at most; more than three served fill none.
std::span<const std::int32_t> StrengthSlots(std::int32_t served) {
  // One served gives slots 2, 0, 3, 4, 5; two or three give 0, 3, 4, 5; four give an empty span,
  // over which callers' loops do nothing. The spans view constant arrays, so they stay valid after
  // the return.
  if (served == 0) return kFillEven;
  if (served == 1) return kFillOneShort;
  if (served <= 3) return kFillTwoShort;
  return {};
}

// An empty slot counts as penalised, so callers can treat "nobody there" and "serving or about to
// serve a minor" alike.
bool Penalised(const Player* p) { return p == nullptr || (p->entry->state & TeamRosterEntry::kMinor) != 0; }

}  // namespace

// Turns a slot into the position its man plays at the present strength. Slots 3 and up keep their
// own number, except the goalie's slot with the goalie pulled; forward slots depend on the minors
// counted below.
std::int32_t Team::PositionForSlot(std::int32_t slot) const {
  if (slot < 0 || slot >= kOnIceSlots) return 0;
  if (slot >= 3) return slot == kGoalieSlot && GoaliePulled() ? kExtraAttacker : slot;
  // Pending minors count only while play is stopped. With one served and one pending, n is 1 in
  // live play and 2 at the stoppage, when every forward slot becomes the lone forward.
  std::int32_t n = penalties.servingMinors + (LivePlay() ? 0 : penalties.pendingMinors);
  n = std::min(n, 2);
  // The extra attacker makes up for one missing skater: with one minor and the goalie pulled, n
  // falls to 0 and the forwards keep their normal positions.
  if (n > 0 && GoaliePulled()) --n;
  if (n <= 0) return slot;
  if (n == 2) return kLoneForward;
  if (slot == 1) return kShortForward1;
  if (slot == 2) return kShortForward2;
  // Slot 0 takes whichever of the two short-handed positions slot 1 leaves open. At a stoppage a
  // man in slot 1 with a minor is as good as gone, so he does not hold his position.
  const Player* second = on_ice[1];
  if (LivePlay()) return second != nullptr ? kShortForward2 : kShortForward1;
  return second != nullptr && (second->entry->state & TeamRosterEntry::kMinor) == 0 ? kShortForward2 : kShortForward1;
}

// Finds the roster index the coach's map gives for a position under the current unit_kind and unit
// numbers. Those must be set before the call, since the same position reads different map places
// for each kind. The result may be kEmptyPlace when no extra attacker qualifies.
std::int32_t Team::LineupPlayer(std::int32_t position) {
  const std::int32_t fl = std::min<std::int32_t>(forward_line, 3);
  const std::int32_t dp = std::min<std::int32_t>(defence_pair, 2);
  const std::int32_t ku = std::min<std::int32_t>(kill_unit, 1);
  const std::int32_t pp = std::min<std::int32_t>(power_play_unit, 1);
  const auto map = [this](std::int32_t place) -> std::int32_t { return lineup[static_cast<std::size_t>(place)]; };
  if (position < 0 || position > kLoneForward) return 0;
  if (!LineChangesOn() && position >= kShortForward1) {
    if (position == kLoneForward) return map(24);
    const std::int32_t r = map(position == kShortForward1 ? 25 : 26);
    const TeamRosterEntry* e = r < roster_count ? RosterEntry(r) : nullptr;
    // A man already playing in slots 3 to 5 cannot fill a forward position as well, so the man of
    // place 24 is named instead.
    if (e != nullptr && (e->state & TeamRosterEntry::kOnIce) != 0 && e->slot > 2 && e->slot < kOnIceSlots)
      return map(24);
    return r;
  }
  const bool even = unit_kind >= 4;
  const bool short_handed = unit_kind == 2 || unit_kind == 3;
  switch (position) {
    case kCentre:
    case kLeftWing:
    case kRightWing:
      return unit_kind >= 2 ? map(24 + 3 * fl + position) : map(6 + 5 * pp + position);
    case kLeftDefence:
    case kRightDefence:
      if (even) return map(36 + 2 * dp + position - 3);
      // Each penalty-kill unit has four places, two forwards and then two defenders: unit 1 with
      // position 4 gives 18 + 4 + 1 = 23.
      if (short_handed) return map(18 + 4 * ku + position - 3);
      return map(6 + 5 * pp + position);
    case kGoaliePosition:
      return map(42);
    case kExtraAttacker:
      return PickExtraAttacker();
    case kShortForward1:
    case kShortForward2:
      if (even) return map(24 + 3 * fl + 2 * (position - 7));
      if (short_handed) return map(16 + 4 * ku + position - 7);
      return map(6 + 5 * pp + position - 6);
    default:  // the lone forward
      return manpower >= 0 ? map(24 + 3 * fl) : map(16 + 4 * ku);
  }
}

// Looks for a benched man in the table for the current unit kind, then through the whole roster.
// The final 0 is also a valid roster index, so a caller cannot take it as a sign of failure.
std::int32_t Team::FindSubstitute(std::int32_t position) const {
  if (position >= 0 && position <= kLoneForward) {
    const PlaceList* table = kSubstitutesOff;
    if (LineChangesOn())
      table = unit_kind >= 4 ? kSubstitutesEven : unit_kind >= 2 ? kSubstitutesShort : kSubstitutesPower;
    const PlaceList& list = table[position];
    for (int i = 0; i < list.count; ++i) {
      const std::int32_t index = lineup[list.places[i]];
      const TeamRosterEntry* e = index < roster_count ? RosterEntry(index) : nullptr;
      // The state must equal kOnBench exactly: a man on the bench who also carries a minor, major
      // or injury flag is passed over.
      if (e != nullptr && e->state == TeamRosterEntry::kOnBench) return index;
    }
  }
  const bool goalie = position == kGoaliePosition;
  // When the listed places give nobody, the first benched man in roster order will do, as long as
  // a goalie replaces a goalie and a skater a skater.
  for (std::int32_t n = 0; n < roster_count; ++n) {
    const TeamRosterEntry* e = roster[n];
    if (e != nullptr && e->state == TeamRosterEntry::kOnBench && e->IsGoalie() == goalie) return n;
  }
  return 0;
}

bool Team::IsOutsideCurrentUnits(std::int32_t roster_index) const {
  const auto in_places = [this, roster_index](std::int32_t first, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (lineup[static_cast<std::size_t>(first + i)] == roster_index) return true;
    }
    return false;
  };
  if (unit_kind >= 2) {
    return !in_places(24 + 3 * std::min<std::int32_t>(forward_line, 3), 3) &&
           !in_places(36 + 2 * std::min<std::int32_t>(defence_pair, 2), 2);
  }
  return !in_places(6 + 5 * std::min<std::int32_t>(power_play_unit, 1), 5);
}

// Tries the first man of each forward line, then the second man of each, then roster entries 0 to
// 19. Men of the current units are left out, since they are on the ice or due there. The first
// group may be more tired than the others: fatigue below 2731 against 2341.
std::int32_t Team::PickExtraAttacker() const {
  const auto qualifies = [this](std::int32_t index, std::uint16_t fatigue_below) {
    const TeamRosterEntry* e = index < roster_count ? RosterEntry(index) : nullptr;
    return e != nullptr && e->state == TeamRosterEntry::kOnBench && IsOutsideCurrentUnits(index) &&
           e->fatigue < fatigue_below;
  };
  for (std::int32_t place : {24, 27, 30, 33}) {
    if (qualifies(lineup[static_cast<std::size_t>(place)], 2731)) return lineup[static_cast<std::size_t>(place)];
  }
  for (std::int32_t place : {25, 28, 31, 34}) {
    if (qualifies(lineup[static_cast<std::size_t>(place)], 2341)) return lineup[static_cast<std::size_t>(place)];
  }
  for (std::int32_t n = 0; n < 20; ++n) {
    if (qualifies(n, 2341)) return n;
  }
  return kEmptyPlace;
}

// Makes a Player for a benched roster entry. The slot must already be empty and the entry's state
// exactly kOnBench; otherwise nothing changes and the result is null. The new object belongs to
// on_ice[slot] until RemoveFromIce deletes it.
Player* Team::PutOnIce(std::int32_t slot, std::int32_t roster_index, bool from_box) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] != nullptr) return nullptr;
  if (roster_index < 0 || roster_index >= roster_count) return nullptr;
  TeamRosterEntry* entry = roster[roster_index];
  if (entry == nullptr || entry->state != TeamRosterEntry::kOnBench) return nullptr;
  entry->state = TeamRosterEntry::kOnIce;
  auto* player = new Player(entry, side, this, slot, PositionForSlot(slot), from_box);
  // A player who found no place is undone completely: the entry goes back to the bench with slot
  // 255, and neither on_ice nor on_ice_count has been touched yet.
  if (!player->IsPlaced()) {
    delete player;
    entry->slot = 255;
    entry->state = TeamRosterEntry::kOnBench;
    return nullptr;
  }
  on_ice[slot] = player;
  ++on_ice_count;
  return player;
}

namespace {

// Nobody keeps a reference to a player who leaves the ice: no fight opponent, check
// target or push-out opponent, no fight record.
void ForgetPlayer(const Player& gone) {
  for (Team* t : g_Teams) {
    if (t == nullptr) continue;
    for (Player* q : t->on_ice) {
      if (q == nullptr) continue;
      if (q->fight_opponent == &gone) q->fight_opponent = nullptr;
      if (q->check_target == &gone) q->check_target = nullptr;
      if (q->push_out_player == &gone) q->push_out_player = nullptr;
    }
  }
  if (g_GameController != nullptr) {
    for (GameController::FightRecord& f : g_GameController->fights) {
      if (f.home == &gone) f.home = nullptr;
      if (f.away == &gone) f.away = nullptr;
    }
  }
}

}  // namespace

// Destroys the Player in a slot. The puck, the controllers and the other players must let go of
// him before the delete, and the shift event is posted while he still exists. The result is 1 even
// for an empty or invalid slot.
std::int32_t Team::RemoveFromIce(std::int32_t slot) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr) return 1;
  Player* p = on_ice[slot];
  if (g_Puck != nullptr) {
    if (g_Puck->carrier == p) g_Puck->SetCarrier(nullptr, nullptr);
    if (g_Puck->pass_target == p) g_Puck->SetPassTarget(nullptr);
  }
  for (TeamController* c : controllers) {
    if (c != nullptr && c->player == p) c->player = nullptr;
  }
  ForgetPlayer(*p);
  TeamRosterEntry* entry = p->entry;
  // Only the on-ice bit is cleared. Callers who want the man available again set kOnBench
  // beforehand, as ReplaceOnIce and ClearIce do; without it he could not be picked later.
  entry->state = static_cast<std::uint8_t>(entry->state & ~TeamRosterEntry::kOnIce);
  p->AccumulateIceTime();
  using S = core::ShiftChangeEvent;
  GameEvent* e = PostGameEvent(core::kEvtShiftChange, 0, p, 0);
  SetEventSide(e, side);
  SetPayloadWord(*e, S::kPlayerId, static_cast<std::uint32_t>(entry->PlayerId()));
  SetPayloadWord(*e, S::kIsGoalie, entry->IsGoalie() ? 1 : 0);
  SetPayloadWord(*e, S::kKind, 2);
  SetPayloadWord(*e, S::kSecondsOnIce, entry->ice_time);
  entry->slot = 255;
  delete p;
  on_ice[slot] = nullptr;
  --on_ice_count;
  return 1;
}

// Empties one slot and fills another, which may be the same one. If the newcomer is refused, the
// first slot stays empty, so a second call with another man only has to add him.
Player* Team::ReplaceOnIce(std::int32_t slot_to_empty, std::int32_t slot_to_fill, std::int32_t roster_index) {
  if (slot_to_empty >= 0 && slot_to_empty < kOnIceSlots) {
    if (Player* p = on_ice[slot_to_empty]) {
      // A man with a major does not get the bench flag, which keeps him out of every later search.
      // One with a minor gets it beside his minor flag, so exact comparisons with kOnBench still
      // reject him.
      if ((p->entry->state & TeamRosterEntry::kMajor) == 0) p->entry->state |= TeamRosterEntry::kOnBench;
      RemoveFromIce(slot_to_empty);
    }
  }
  return PutOnIce(slot_to_fill, roster_index, false);
}

// Replaces the man in slot s, or fills it if empty, and hands the newcomer his predecessor's task.
// s is the slot emptied and t the slot filled; they differ only when a pulled goalie leaves while
// another slot is free.
std::int32_t Team::FillOnIceSlot(std::int32_t s) {
  if (s < 0 || s >= kOnIceSlots) return 1;
  Player* old = on_ice[s];
  std::int32_t t = s;
  std::int32_t position = 0;
  std::int32_t faceoff_role = 0, move_kind = 0;
  bool moving = false;
  std::uint32_t old_requests = 0;
  std::int32_t point_x = 0, point_y = 0;
  if (old == nullptr) {
    position = PositionForSlot(s);
  } else {
    if (old->controller != nullptr) {
      old->controller->player = nullptr;
      old->controller = nullptr;
    }
    position = old->position;
    if (s == kGoalieSlot) {
      // With all six on the ice the extra attacker takes over the goalie's own slot. With fewer he
      // goes to the first empty one: with slot 1 empty after one minor, t is 1 and the pulled
      // goalie cancels the minor, so he plays position 1.
      if (GoaliePulled()) {
        old->move_kind = 0;
        if (on_ice_count == kOnIceSlots) {
          position = kExtraAttacker;
        } else {
          t = -1;
          for (std::int32_t k = 0; k < kOnIceSlots && t < 0; ++k) {
            if (on_ice[k] == nullptr) t = k;
          }
          position = PositionForSlot(t);
        }
      } else {
        // A skater is giving the slot back to a goalie, so the goalie change is announced with the
        // roster index from place 42 in the low byte of param3.
        if (old->position != kGoalieRole) {
          GameEvent* e = PostGameEvent(core::kEvtGoalieChange, 0, nullptr, 0);
          SetEventSide(e, side);
          e->param3 = static_cast<std::uint16_t>((e->param3 & 0xFF00) | lineup[42]);
          e->param5 = 4;
        }
        position = kGoaliePosition;
      }
    }
    // Everything the newcomer inherits is copied now, because ReplaceOnIce deletes the old player.
    faceoff_role = old->faceoff_role;
    move_kind = old->move_kind;
    moving = (old->requests & kRequestGoToFaceoff) != 0;
    old_requests = old->requests;
    point_x = moving ? old->target_x : old->second_target_x;
    point_y = moving ? old->target_y : old->second_target_y;
  }
  const bool had_old = old != nullptr;
  Player* added = ReplaceOnIce(s, t, LineupPlayer(position));
  // The second try runs after the old man has left, so if he carries no other flag he is on the
  // bench and may be chosen himself. If this fails too, the slot stays empty.
  if (added == nullptr) added = ReplaceOnIce(s, t, FindSubstitute(position));
  if (added == nullptr) return 1;
  if (t == s && had_old) {
    added->target_x = added->second_target_x = point_x;
    added->target_y = added->second_target_y = point_y;
    added->move_kind = move_kind;
    added->faceoff_role = faceoff_role;
    if (moving) added->requests |= kRequestGoToFaceoff;
    // One changed on his way to the faceoff left for the bench door: the newcomer
    // takes the faceoff place of his position instead.
    if ((old_requests & kRequestLeaveIce) != 0) ReturnToFaceoffPlace(*added);
    // Goalie and extra attacker do not inherit the old faceoff target at a stoppage: the goalie
    // goes to his own end, the extra attacker 2200 behind the man in slot 0.
    if (moving && !LivePlay() && g_GameController != nullptr) {
      if (added->position == kGoaliePosition) {
        added->target_x = g_GameController->faceoff_x / 16;
        added->target_y = ToFixed(end_flag == 0 ? -8200 : 8200);
      } else if (added->position == kExtraAttacker && on_ice[0] != nullptr) {
        added->target_x = on_ice[0]->target_x;
        added->target_y = on_ice[0]->target_y + ToFixed(end_flag == 0 ? -2200 : 2200);
      }
    }
  }
  // The newcomer went to another slot than the goalie's, so positions set for the old strength no
  // longer fit; they are dealt out again, and a held faceoff is lined up anew.
  if (t != s && g_GameController != nullptr) {
    if (g_GameController->IsSituation(kSituationLivePlay)) AssignPositionsForStrength(penalties.servingMinors);
    if ((g_GameController->situation & kSituationFaceoffHeld) != 0) {
      LineUpForFaceoff(g_GameController->faceoff_x, g_GameController->faceoff_y, g_GameController->faceoff_spot);
      if (added->controller != nullptr) {
        added->controller->player = nullptr;
        added->controller = nullptr;
      }
    }
  }
  if (added->entry->preferred_controller < 0) BindFreeController(*added);
  return 1;
}

// Sends everyone to the bench, even men with a major, unlike ReplaceOnIce. Other flags stay on the
// entry. All unit numbers return to the first unit.
void Team::ClearIce() {
  for (std::int32_t slot = 0; slot < kOnIceSlots; ++slot) {
    if (Player* p = on_ice[slot]) {
      p->entry->state |= TeamRosterEntry::kOnBench;
      RemoveFromIce(slot);
    }
  }
  forward_line = defence_pair = power_play_unit = kill_unit = 0;
}

void Team::SetLinesForStrength() {
  // A team's own served minor outweighs the opponent's: with one each, unit_kind is 2. It has to
  // be settled before the slots are filled, because LineupPlayer reads it.
  const std::int32_t served = penalties.servingMinors;
  if (!LineChangesOn())
    unit_kind = 4;
  else if (served > 0)
    unit_kind = 2;
  else if (opponent != nullptr && opponent->penalties.servingMinors > 0)
    unit_kind = 0;
  else
    unit_kind = 4;
  for (std::int32_t s : StrengthSlots(served)) FillOnIceSlot(s);
}

// Unlike SetLinesForStrength, this leaves occupied slots alone and fills only the gaps.
void Team::LineUpStep() {
  for (std::int32_t s : StrengthSlots(penalties.servingMinors)) {
    if (on_ice[s] == nullptr) FillOnIceSlot(s);
  }
  SetEntryDelays();
}

bool Team::IceShortOfStrength() const {
  const auto slots = StrengthSlots(penalties.servingMinors);
  return std::any_of(slots.begin(), slots.end(), [this](std::int32_t s) { return on_ice[s] == nullptr; });
}

// Adds at most one man per call, lowest slot number first rather than in period-start order. A
// slot that could not be filled also ends the call.
void Team::PutNextOnIce() {
  const auto slots = StrengthSlots(penalties.servingMinors);
  for (std::int32_t s = 0; s < kOnIceSlots; ++s) {
    if (on_ice[s] == nullptr && std::find(slots.begin(), slots.end(), s) != slots.end()) {
      FillOnIceSlot(s);
      SetEntryDelays();
      return;
    }
  }
}

// Trades two slots, either of which may be empty. Two men exchange positions as well; a single man
// takes the position of his new slot, which is the extra attacker's in the goalie's slot.
void Team::SwapSlots(std::int32_t a, std::int32_t b) {
  if (a < 0 || a >= kOnIceSlots || b < 0 || b >= kOnIceSlots || a == b) return;
  Player* pa = on_ice[a];
  Player* pb = on_ice[b];
  on_ice[a] = pb;
  on_ice[b] = pa;
  if (pa != nullptr && pb != nullptr) {
    std::swap(pa->position, pb->position);
  } else if (pa != nullptr) {
    pa->position = b == kGoalieSlot ? kExtraAttacker : b;
  } else if (pb != nullptr) {
    pb->position = a == kGoalieSlot ? kExtraAttacker : a;
  }
  // Figure code and speed limits are renewed only after slot and position have changed, since the
  // code is built from both.
  for (Player* p : {pa, pb}) {
    if (p == nullptr) continue;
    p->SetLineSlot(p == pa ? b : a);
    p->figure_code = PlayerFigureCode(side, p->roster_index, p->slot, p->position, p->entry->handedness);
    p->UpdateSpeedLimits();
  }
  if (shooter_slot == a)
    shooter_slot = static_cast<std::uint8_t>(b);
  else if (pa != nullptr && pb != nullptr && shooter_slot == b)
    shooter_slot = static_cast<std::uint8_t>(a);
}

// Moves men already on the ice into the slots the map wants for them, so that only real
// substitutions are left. The partner of a swap may lie outside the given range. If slots 0-2 want
// A, B, C and hold C, A, B, the swaps give A, C, B and then A, B, C; a second pass finds nothing,
// for 6 visits in all.
std::int32_t Team::SortSlotsByPosition(std::int32_t count, std::int32_t first) {
  bool settled[kOnIceSlots] = {};
  std::int32_t visits = 0;
  bool swapped = true;
  while (swapped && visits < kSortVisits) {
    swapped = false;
    for (std::int32_t s = first; s < first + count && s < kOnIceSlots && visits < kSortVisits; ++s) {
      if (s < 0) continue;
      ++visits;
      Player* p = on_ice[s];
      if (settled[s] || p == nullptr || p->entry->state != TeamRosterEntry::kOnIce) continue;
      const std::int32_t wanted = LineupPlayer(PositionForSlot(s));
      if (p->roster_index != wanted) {
        for (std::int32_t o = 0; o < kOnIceSlots; ++o) {
          const Player* q = on_ice[o];
          // Settled slots are never robbed, so a man once in his right place stays there for the
          // rest of the sort.
          if (o == s || settled[o] || q == nullptr) continue;
          if (q->roster_index == wanted && q->entry->state == TeamRosterEntry::kOnIce) {
            SwapSlots(s, o);
            swapped = true;
            break;
          }
        }
      }
      if (on_ice[s] != nullptr && on_ice[s]->roster_index == wanted) settled[s] = true;
    }
  }
  return visits;
}

// Compares a man with the one the map wants and only raises or withdraws his request to leave; no
// replacement is made here.
void Team::MarkPlayerForChange(std::int32_t slot) {
  if (slot < 0 || slot >= kOnIceSlots || on_ice[slot] == nullptr) return;
  Player* p = on_ice[slot];
  std::int32_t wanted = LineupPlayer(p->position);
  const TeamRosterEntry* w = wanted < roster_count ? RosterEntry(wanted) : nullptr;
  constexpr std::uint8_t kUnavailable = TeamRosterEntry::kInjured | TeamRosterEntry::kMinor | TeamRosterEntry::kMajor;
  if (w != nullptr && (w->state & kUnavailable) != 0) {
    TeamRosterEntry* own = p->entry;
    own->state = static_cast<std::uint8_t>((own->state & ~TeamRosterEntry::kOnIce) | TeamRosterEntry::kOnBench);
    wanted = FindSubstitute(p->position);
    own->state = static_cast<std::uint8_t>((own->state & ~TeamRosterEntry::kOnBench) | TeamRosterEntry::kOnIce);
  }
  if (p->roster_index != wanted) {
    // A skater standing clear of a fight stops waiting for it when he is changed: the
    // fight's request would otherwise keep him from the bench, and the faceoff would
    // wait for him for good.
    if ((p->requests & kRequestFight) != 0 && p->fight_phase >= 42) p->requests &= ~kRequestFight;
    p->requests |= kRequestLeaveIce;
  } else if ((p->requests & kRequestLeaveIce) != 0) {
    // His change is called off: on his way to the bench door he goes back to his
    // faceoff place, or the held faceoff would wait for him at the door for good.
    p->requests &= ~kRequestLeaveIce;
    ReturnToFaceoffPlace(*p);
  }
}

// Makes a menu choice the current unit. An unknown choice changes nothing. The third forward line
// sets forward_line to 2, and slots 0 to 2 are then checked against places 30-32.
void Team::ApplyUnitChoice(std::int32_t choice) {
  std::int32_t sort_count = 0, sort_first = 0, mark_first = 0, mark_count = 0;
  if (choice >= kForwardLine1 && choice <= kForwardLine4) {
    forward_line = static_cast<std::uint8_t>(choice - kForwardLine1);
    sort_count = 3, sort_first = 0, mark_first = 0, mark_count = 3;
  } else if (choice >= kDefencePair1 && choice <= kDefencePair3) {
    defence_pair = static_cast<std::uint8_t>(choice - kDefencePair1);
    sort_count = 2, sort_first = 3, mark_first = 3, mark_count = 2;
  } else if (choice == kPenaltyKill1 || choice == kPenaltyKill2) {
    kill_unit = static_cast<std::uint8_t>(choice - kPenaltyKill1);
    sort_count = 5, sort_first = 0, mark_first = 0, mark_count = 5;
  } else if (choice == kPowerPlay1 || choice == kPowerPlay2) {
    power_play_unit = static_cast<std::uint8_t>(choice);
    sort_count = 5, sort_first = 0, mark_first = 0, mark_count = 5;
  } else {
    return;
  }
  // The choice number itself becomes the unit kind, so the menu numbering must agree with the
  // ranges LineupPlayer tests: 0-1 power play, 2-3 short-handed, 4 and above even strength.
  unit_kind = static_cast<std::uint8_t>(choice);
  // Sorting comes before marking: a man who merely stands in the wrong slot of the new unit would
  // otherwise be sent off.
  SortSlotsByPosition(sort_count, sort_first);
  for (std::int32_t s = mark_first; s < mark_first + mark_count; ++s) MarkPlayerForChange(s);
}

// Fills a defence slot that is empty or held by a penalised man with a forward. The last partner
// is taken without a test. Slot 4 is handled after slot 3 and sees the result of its swap.
void Team::FixDefenceSlots() {
  struct Defence {
    std::int32_t slot;
    std::int32_t partners[3];
  };
  for (const Defence& d : {Defence{3, {1, 0, 2}}, Defence{4, {2, 0, 1}}}) {
    if (!Penalised(on_ice[d.slot])) continue;
    for (int i = 0; i < 3; ++i) {
      const std::int32_t partner = d.partners[i];
      if (i == 2 || !Penalised(on_ice[partner])) {
        SwapSlots(partner, d.slot);
        break;
      }
    }
  }
}

// Gives the forwards positions for n minors without moving them, apart from an extra attacker, who
// leaves the goalie's slot for the first of slots 0-4 without an active man.
void Team::AssignPositionsForStrength(std::int32_t n) {
  n = std::min(n, 2);
  if (n > 0 && GoaliePulled()) {
    --n;
    Player* extra = on_ice[kGoalieSlot];
    if (extra != nullptr && extra->position == kExtraAttacker && (extra->entry->state & TeamRosterEntry::kOnIce) != 0) {
      for (std::int32_t s = 0; s < 5; ++s) {
        const Player* q = on_ice[s];
        if (q == nullptr || (q->entry->state & TeamRosterEntry::kOnIce) == 0) {
          SwapSlots(kGoalieSlot, s);
          break;
        }
      }
    }
  }
  const auto set = [this](std::int32_t slot, std::int32_t position) {
    if (on_ice[slot] != nullptr) on_ice[slot]->position = position;
  };
  if (n <= 0) {
    for (std::int32_t s = 0; s < 3; ++s) set(s, s);
  } else if (n == 1) {
    // The two forwards without a minor share the two short-handed positions. With slots 0 and 1
    // free of penalties, slot 1 takes the first and slot 0 the second, matching what
    // PositionForSlot answers.
    if (!Penalised(on_ice[0])) {
      if (!Penalised(on_ice[1])) {
        set(0, kShortForward2);
        set(1, kShortForward1);
      } else if (!Penalised(on_ice[2])) {
        set(0, kShortForward1);
        set(2, kShortForward2);
      } else {
        set(0, kLoneForward);
      }
    } else {
      set(1, kShortForward1);
      set(2, kShortForward2);
    }
  } else {
    for (std::int32_t s = 0; s < 3; ++s) set(s, kLoneForward);
  }
}

// Brings wanted defenders back from other slots first, then applies the unit that suits the
// manpower, which sorts the slots and marks those to be changed.
void Team::PrepareUnitsForFaceoff() {
  for (std::int32_t position : {3, 4}) {
    const std::int32_t want = LineupPlayer(position);
    for (std::int32_t o = 0; o < kOnIceSlots; ++o) {
      const Player* q = on_ice[o];
      if (o == position || q == nullptr || q->GetRole() == kGoalieRole) continue;
      if (q->roster_index == want && (q->entry->state & TeamRosterEntry::kOnIce) != 0) {
        SwapSlots(o, position);
        break;
      }
    }
  }
  if (LineChangesOn()) {
    if (manpower >= 1) {
      ApplyUnitChoice(power_play_unit);
    } else if (manpower + (GoaliePulled() ? 1 : 0) < 0) {
      ApplyUnitChoice(kill_unit + kPenaltyKill1);
    } else {
      ApplyUnitChoice(forward_line + kForwardLine1);
      ApplyUnitChoice(defence_pair + kDefencePair1);
    }
  } else {
    ApplyUnitChoice(kForwardLine1);
    ApplyUnitChoice(kDefencePair1);
  }
  const Player* g = on_ice[kGoalieSlot];
  if (!GoaliePulled() && g != nullptr && g->roster_index != lineup[42]) SendGoalieOff();
}

// Asks the goalie to leave but does not remove him. A goalie already asked is skipped, so the
// event is posted once for each request.
void Team::SendGoalieOff() {
  Player* g = on_ice[kGoalieSlot];
  if (g == nullptr || g->GetRole() != kGoalieRole || (g->requests & kRequestLeaveIce) != 0) return;
  g->requests |= kRequestLeaveIce;
  std::uint32_t reason = 0;
  if (opponent != nullptr && opponent->penalties.pendingMinors > 0)
    reason = 1;
  else if (!GoaliePulled())
    reason = 2;
  GameEvent* e = PostGameEvent(core::kEvtGoalieChange, 0, g, 0);
  SetEventSide(e, side);
  e->param3 = static_cast<std::uint16_t>((e->param3 & 0xFF00) | g->roster_index);
  e->param5 = reason;
}

// Has any skater in the goalie's slot leave, or cancels the departure of the goalie from place 42.
// With the slot empty, a forward is moved in and told to leave at once, so that his change brings
// the goalie back.
void Team::RecallGoalie() {
  if (Player* p = on_ice[kGoalieSlot]) {
    if (p->GetRole() != kGoalieRole)
      p->requests |= kRequestLeaveIce;
    else if (p->roster_index == lineup[42]) {
      // Recalled on his way off: he takes part in play again.
      p->requests &= ~kRequestLeaveIce;
      p->inactive = 0;
      ReturnToFaceoffPlace(*p);
    }
  } else {
    PutSkaterInGoalieSlot();
    if (Player* q = on_ice[kGoalieSlot]) q->requests |= kRequestLeaveIce;
  }
  delayed_pull = 0;
}

void Team::PutSkaterInGoalieSlot() {
  for (std::int32_t s : {2, 1, 0}) {
    if (on_ice[s] != nullptr) {
      SwapSlots(s, kGoalieSlot);
      return;
    }
  }
}

// With more than two minors in all, makes sure one forward is active. It acts only if no forward
// is free of other flags and a forward slot is empty, then sends the new man to the faceoff.
void Team::KeepOneForward() {
  if (penalties.pendingMinors + penalties.servingMinors <= 2) return;
  std::int32_t k = -1;
  for (std::int32_t s = 0; s < 3; ++s) {
    const Player* p = on_ice[s];
    if (p != nullptr && p->entry->state == TeamRosterEntry::kOnIce) return;
    if (p == nullptr && k < 0) k = s;
  }
  if (k < 0) return;
  FillOnIceSlot(k);
  Player* p = on_ice[k];
  if (p == nullptr || g_GameController == nullptr) return;
  const GameController& gc = *g_GameController;
  const bool penalty_shot = gc.faceoff_spot == 5 || gc.faceoff_spot == 6;
  if (!penalty_shot) {
    p->faceoff_role = 1;
    p->target_x = gc.faceoff_x;
    p->target_y = gc.faceoff_y + ToFixed(end_flag == 0 ? -400 : 400);
  } else {
    p->faceoff_role = 2;
    p->target_x = ToFixed(-4500);
    // The slot number spaces the men 400 apart: slot 1 gives 3100 at end 1 and 300 otherwise.
    p->target_y = ToFixed(end_flag == 1 ? k * 400 + 2700 : k * 400 - 100);
  }
  p->requests |= kRequestGoToFaceoff;
}

}  // namespace game
