// Fatigue and line changes: skaters tire on the ice and recover on the bench, every
// unit of the line-up keeps an average fatigue, and a team whose skaters are too
// tired proposes the freshest units at the next stoppage (a computer coach sends
// them on by itself). The events 200-202 announce each change; a network client
// takes the server's copy through ApplyLineMessage.
#include <algorithm>
#include <set>
#include <utility>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "platform/log.h"

namespace game {

namespace {

constexpr std::int32_t kMaxFatigue = 8191;
constexpr std::uint8_t kLineChange = 1;
// Lies outside the unit numbers 0 to 10; it marks a power-play or penalty-kill choice, which has
// no separate defence pair.
constexpr std::uint8_t kNoPair = 99;
constexpr std::int16_t kLineChangeTimer = 6144;
// Taken off the timer per frame tick. At one tick a call the timer goes 6144, 4184, 2224, 264,
// -1696, so four calls run the change and the fifth ends it.
constexpr std::int32_t kChangeRunRate = 1960;

std::int32_t Endurance(const TeamRosterEntry& entry) { return entry.record.Value(GamePlayerRecord::R9); }

// The last 90 seconds of a period.
bool LateInPeriod() { return g_PeriodClock != nullptr && g_PeriodClock->GetValue() < ToFixed(90); }

std::uint8_t LineChangeOption() { return core::g_GameSetup != nullptr ? core::g_GameSetup->line_change : 0; }

void SetLowBytes(GameEvent& event, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  event.param6 = (event.param6 & 0xFF000000u) | b0 | (static_cast<std::uint32_t>(b1) << 8) |
                 (static_cast<std::uint32_t>(b2) << 16);
}

}  // namespace

void Team::AccumulateFatigue() {
  if (!LivePlay()) return;
  const std::int32_t t = g_FrameTicks;
  for (std::int32_t s = kOnIceSlots - 1; s >= 0; --s) {
    Player* p = on_ice[s];
    if (p == nullptr || p->entry == nullptr || p->position == kGoaliePosition) continue;
    std::int32_t f = p->entry->fatigue;
    if (f < kMaxFatigue) {
      // A tick adds 40 less an eighth of endurance: at endurance 80 that is 30, or 50 in a sprint.
      // The clamp below catches an overshoot or a negative result.
      f += 40 * t - (Endurance(*p->entry) >> 3) * t;
      // A sprinting skater tires faster.
      if (p->burst_frames > 0) f += 20 * t;
    }
    p->entry->fatigue = static_cast<std::uint16_t>(std::clamp(f, 0, kMaxFatigue));
    p->UpdateSpeedLimits();
  }
}

void Team::RecoverFatigue() {
  const std::int32_t t = g_FrameTicks;
  for (std::int32_t n = roster_count - 1; n >= 0; --n) {
    TeamRosterEntry* entry = RosterEntry(n);
    if (entry == nullptr || (entry->state & TeamRosterEntry::kOnIce) != 0 || entry->IsGoalie()) continue;
    const std::int32_t f = entry->fatigue;
    // A tick takes off 20 plus a sixteenth of endurance: at endurance 80, 1000 becomes 975. A
    // value of at most 80 times the ticks drops straight to 0.
    const std::int32_t rested = f > 80 * t ? f - 20 * t - (Endurance(*entry) >> 4) * t : 0;
    entry->fatigue = static_cast<std::uint16_t>(std::clamp(rested, 0, kMaxFatigue));
  }
}

void Team::ComputeUnitFatigue() {
  // Each unit's map places: the first place and the count.
  static constexpr std::pair<std::uint8_t, std::uint8_t> kUnitPlaces[kUnitCount] = {
      {6, 5}, {11, 5}, {16, 4}, {20, 4}, {24, 3}, {27, 3}, {30, 3}, {33, 3}, {36, 2}, {38, 2}, {40, 2}};
  // The unit number fixes its kind throughout: 0-1 power play, 2-3 penalty kill, 4-7 forward
  // lines, 8-10 defence pairs.
  for (std::int32_t u = 0; u < kUnitCount; ++u) {
    const auto [first, count] = kUnitPlaces[u];
    std::int32_t sum = 0;
    for (std::int32_t place = first; place < first + count; ++place) {
      const TeamRosterEntry* entry = lineup[place] < roster_count ? RosterEntry(lineup[place]) : nullptr;
      if (entry != nullptr) sum += entry->fatigue;
    }
    // Divides by the unit's full size, so an empty place counts as fully rested: four players at
    // 1000 in a five-man unit give 800.
    unit_fatigue[u] = static_cast<std::uint16_t>(sum / count);
  }
}

bool Team::CanChangeLines() const { return change_window != 0 && !LivePlay(); }

std::int32_t Team::AverageSlotFatigue(std::int32_t first, std::int32_t count) const {
  if (count <= 0) return 0;
  std::int32_t sum = 0;
  for (std::int32_t s = std::max(first, 0); s < first + count && s < kOnIceSlots; ++s) {
    const Player* p = on_ice[s];
    if (p != nullptr && p->entry != nullptr) sum += p->entry->fatigue;
  }
  return sum / count;
}

std::int32_t Team::FresherPowerPlayUnit() const { return unit_fatigue[0] >= unit_fatigue[1] ? 1 : 0; }

std::int32_t Team::FresherKillUnit() const { return unit_fatigue[2] < unit_fatigue[3] ? 2 : 3; }

std::int32_t Team::FreshestForwardLine() const {
  const std::int32_t f1 = unit_fatigue[4], f2 = unit_fatigue[5], f3 = unit_fatigue[6], f4 = unit_fatigue[7];
  if (LateInPeriod()) return f1 > f2 ? 5 : 4;
  // A line below a quarter of the limit goes on at once, in order 1, 2.
  const std::int32_t q = g_LineFatigueLimit / 4;
  if (f1 < q) return 4;
  std::int32_t best = 4, best_value = f1;
  if (f2 < f1) {
    best = 5, best_value = f2;
    if (f2 < q) return 5;
  }
  if (f3 >= best_value) return f4 < best_value ? 7 : best;
  return f4 < f3 ? 7 : 6;
}

std::int32_t Team::FreshestDefencePair() const {
  const std::int32_t d1 = unit_fatigue[8], d2 = unit_fatigue[9], d3 = unit_fatigue[10];
  if (LateInPeriod()) return d1 > d2 ? 9 : 8;
  // The fresher of the first two pairs meets the third, and a tie there goes to the third: 1200,
  // 1000, 1000 gives 10.
  if (d1 >= d2) return d2 < d3 ? 9 : 10;
  return d1 < d3 ? 8 : 10;
}

// The chosen fields start as what plays now and the menu fields hold what is proposed; equal
// values mean no change. ApplyProposedUnits later copies the second into the first.
void Team::ProposeUnits() {
  const std::int32_t limit = g_LineFatigueLimit;
  if (manpower > 0) {
    menu_first = 0, menu_last = 1;
    chosen_unit = static_cast<std::uint8_t>(kPowerPlay1 + power_play_unit);
    // menu_pair keeps its old value in this branch and the next; kNoPair stops ApplyProposedUnits
    // from using it.
    chosen_pair = kNoPair;
    menu_unit = static_cast<std::uint8_t>(FresherPowerPlayUnit());
  } else if (manpower + (GoaliePulled() ? 1 : 0) < 0) {
    // A pulled goalie's extra skater is added in first, so one man short with the goalie pulled
    // counts as even strength: -1 + 1 = 0.
    menu_first = 2, menu_last = 3;
    chosen_unit = static_cast<std::uint8_t>(kPenaltyKill1 + kill_unit);
    chosen_pair = kNoPair;
    menu_unit = static_cast<std::uint8_t>(FresherKillUnit());
  } else {
    chosen_unit = static_cast<std::uint8_t>(kForwardLine1 + forward_line);
    chosen_pair = static_cast<std::uint8_t>(kDefencePair1 + defence_pair);
    menu_first = 4, menu_last = 7;
    // Forwards and defence are judged apart, so only a tired group gets a new unit and the other
    // keeps its own.
    menu_unit = AverageSlotFatigue(0, 3) > limit ? static_cast<std::uint8_t>(FreshestForwardLine()) : chosen_unit;
    menu_pair = AverageSlotFatigue(3, 2) > limit ? static_cast<std::uint8_t>(FreshestDefencePair()) : chosen_pair;
  }
  menu_column = 0;
}

void Team::ConsiderLineChange() {
  // 1.
  if (change_pending != 0) {
    RunPendingChange();
    return;
  }
  // 2. A human coach changes lines through the menu, unless changes are automatic.
  if (HasHumanController() && LineChangeOption() != 2) return;
  // 3.
  if (!CanChangeLines()) return;
  // 4.
  const std::int32_t limit = g_LineFatigueLimit;
  const bool even = penalties.pendingMinors == 0 && penalties.servingMinors == 0 && g_GameController != nullptr &&
                    g_GameController->manpower == 0;
  // At even strength one tired group is enough; otherwise the five skaters are averaged as a
  // single group.
  const bool wanted =
      even ? AverageSlotFatigue(3, 2) > limit || AverageSlotFatigue(0, 3) > limit : AverageSlotFatigue(0, 5) > limit;
  if (!wanted) return;
  // 5.
  ProposeUnits();
  if (menu_unit == unit_kind && (chosen_pair == kNoPair || chosen_pair == menu_pair)) return;
  change_pending = kLineChange;
  PostLineChangeProposed();
  // Nothing changes on the ice yet: the next call finds the pending change and applies it in
  // RunPendingChange.
  change_timer = kLineChangeTimer;
}

void Team::RunPendingChange() {
  if (change_timer > 0) {
    // Computed wide and held at the lowest 16-bit value, so a long frame cannot wrap the timer
    // back to positive.
    change_timer = static_cast<std::int16_t>(std::max(change_timer - kChangeRunRate * g_FrameTicks, -32768));
    if (change_pending == kLineChange) ApplyProposedUnits();
    return;
  }
  // The reset must come before change_pending is cleared: it reads that field to decide whether to
  // post the finished event.
  ResetStrategyChange(true);
  change_pending = 0;
  change_timer = 0;
}

void Team::ApplyProposedUnits() {
  // On later runs of the same change the chosen and menu values are equal, so no unit is applied
  // twice.
  if (chosen_pair != kNoPair && chosen_pair != menu_pair) {
    chosen_pair = menu_pair;
    ApplyUnitChoice(menu_pair);
  }
  if (chosen_unit != menu_unit) {
    chosen_unit = menu_unit;
    ApplyUnitChoice(menu_unit);
  }
  PostLineChangeMade();
}

void Team::PostLineChangeProposed() {
  // The unit values travel with the server's forwarded command, never as an address.
  GameEvent* event = PostGameEvent(core::kEvtLineChangeProposed, side, nullptr, 0);
  if (event == nullptr) return;
  event->param5 = 0;
  SetLowBytes(*event, menu_first, chosen_unit, chosen_pair);
  // Only the server's network forwards it, with this team's fatigue values.
  NetSendEvent(19, *event);
}

void Team::PostLineChangeMade() {
  GameEvent* event = PostGameEvent(core::kEvtLineChangeMade, side, nullptr, 0);
  if (event == nullptr) return;
  SetLowBytes(*event, menu_column, chosen_unit, chosen_pair);
  NetSendEvent(20, *event);
}

void Team::ResetStrategyChange(bool keep_window) {
  // Read first so that step 4 can put back the value held on entry, whatever step 1 does to it.
  const std::uint16_t window = change_window;
  // 1.
  EndStrategyChange();
  // 2.
  if (line_menu_owner != nullptr || change_pending == kLineChange) {
    if (line_menu_owner != nullptr) ReturnController(line_menu_owner);
    PostGameEvent(core::kEvtLineChangeFinished, side, nullptr, 0);
    line_menu_owner = nullptr;
  }
  // 3.
  if (line_menu_state == 1 || line_menu_state == 2) {
    PostGameEvent(core::kEvtLineChangeFinished, side, nullptr, 0);
    line_menu_state = 3;
  }
  // 4.
  change_window = keep_window ? window : 0;
}

bool Team::ApplyLineMessage(const LineChangeMessage& m) {
  // Everything is checked before the first write, so a refused message leaves the team unchanged.
  // Units above 7 are defence pairs and belong in chosen_pair.
  const bool valid =
      m.side == side && m.chosen_unit <= 7 &&
      (m.chosen_pair == 8 || m.chosen_pair == 9 || m.chosen_pair == 10 || m.chosen_pair == kNoPair) &&
      (m.has_fatigue ? (m.menu_first == 0 || m.menu_first == 2 || m.menu_first == 4) : m.menu_column <= 1);
  if (!valid) return false;
  if (m.has_fatigue) {
    // The block starts at menu_first, as LineChangeFatigueBlock writes it: with menu_first 4,
    // entry 0 is unit 4 and entry 6 is unit 10.
    for (std::int32_t u = m.menu_first; u < kUnitCount; ++u) {
      unit_fatigue[u] = static_cast<std::uint16_t>(
          std::min<std::int32_t>(m.fatigue[static_cast<std::size_t>(u - m.menu_first)], kMaxFatigue));
    }
    menu_first = m.menu_first;
  } else {
    menu_column = m.menu_column;
  }
  chosen_unit = m.chosen_unit;
  chosen_pair = m.chosen_pair;
  return true;
}

void Team::LineChangeFatigueBlock(std::array<std::uint16_t, 12>& out) const {
  out.fill(0);
  for (std::int32_t u = menu_first; u < kUnitCount; ++u)
    out[static_cast<std::size_t>(u - menu_first)] = unit_fatigue[u];
}

bool ApplyLineCommand(std::int32_t peer, const LineChangeMessage& message) {
  Team* team = message.side <= 1 ? g_Teams[message.side] : nullptr;
  if (team == nullptr || !team->ApplyLineMessage(message)) {
    // One line per peer and kind: a peer sending nonsense does not flood the log.
    static std::set<std::pair<std::int32_t, bool>> logged;
    if (logged.insert({peer, message.has_fatigue}).second) {
      platform::LogF("Line-change command %d from peer %d has a field out of range; dropped",
                     message.has_fatigue ? 19 : 20, peer);
    }
    return false;
  }
  // The events are filled from the team's fields, so the message has to be applied before this
  // point.
  if (message.has_fatigue)
    team->PostLineChangeProposed();
  else
    team->PostLineChangeMade();
  return true;
}

}  // namespace game
