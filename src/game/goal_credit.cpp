// A goal and what follows it: the scoring team's credit (the goal event 52 with
// its 41 payload words: who scored and assisted, when, in what situation and who was
// on the ice), the gathering of the scorers, the other team's reaction (penalties,
// a goalie change, turning away), and the winners' gathering at the end of a game.
#include <array>
#include <utility>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

using W = core::GoalEvent;

// Where each skater stands around the gathering point, in whole units; the k-th skater
// takes entry (rotation + k) mod 6.
struct Offset {
  std::int32_t x, y;
};
constexpr std::array<Offset, 6> kCelebrationOffsets = {
    {{0, 600}, {600, 300}, {600, -300}, {0, -600}, {-600, -300}, {-600, 300}}};

// Goal-flag bits the credit itself adds.
constexpr std::uint32_t kFlagShortHanded = 1;
constexpr std::uint32_t kFlagPowerPlay = 2;
constexpr std::uint32_t kFlagBreakaway = 4;
constexpr std::uint32_t kFlagOneTimer = 8;
constexpr std::uint32_t kFlagPenaltyShot = 16;
constexpr std::uint32_t kFlagEmptyNet = 32;
constexpr std::uint32_t kFlagAfterFaceoff = 64;
constexpr std::uint32_t kFlagRebound = 256;
constexpr std::uint32_t kFlagOpponentPuck = 0x1000;
constexpr std::uint32_t kFlagGoalieBeaten = 0x2000;
// The puck's own shot flags that would read as a breakaway (its after-the-blue-line
// mark), a one-timer (a shot taken) or an empty net: those bits are the credit's own.
constexpr std::uint32_t kPuckFlagsLeftOut = 0x4 | 0x8 | 0x20;
constexpr std::int32_t kScriptedBreakaway = 49;

bool PenaltyShotFaceoff() {
  return g_GameController != nullptr && (g_GameController->faceoff_spot == 5 || g_GameController->faceoff_spot == 6);
}

std::int32_t Rotation() { return g_GameController != nullptr ? g_GameController->job_counter : 0; }
bool OddFrame() { return g_GameController != nullptr && (g_GameController->frame_counter & 1) != 0; }

// The roster entry a touch index names: below the roster count and a real entry.
TeamRosterEntry* TouchEntry(const Team& team, std::uint8_t index) {
  if (index >= team.roster_count || index >= kRosterSize) return nullptr;
  return team.roster[index];
}

// The settings slot (1-10) of the person steering the player, 0 for the computer.
std::int32_t UserOf(const Player* p) {
  return p != nullptr && p->controller != nullptr ? static_cast<std::int32_t>(p->controller->settings_slot) : 0;
}

std::int32_t IdOf(const TeamRosterEntry& entry) { return entry.PlayerId() & 0xFFF; }

Player* GoalieOnIce(const Team& team) { return team.PlayerAtPosition(kGoaliePosition); }

// The period's elapsed time as the goal log shows it: whole minutes, then seconds.
void ElapsedTime(std::int32_t& minute, std::int32_t& second) {
  const std::int32_t length = g_GameController != nullptr ? (g_GameController->period_length >> 16) / 60 : 0;
  const std::int32_t left = g_PeriodClock != nullptr ? g_PeriodClock->GetValue() >> 16 : 0;
  const std::int32_t left_minutes = left / 60, left_seconds = left % 60;
  minute = length - left_minutes - (left_seconds > 0 ? 1 : 0);
  if (minute < 0) minute = 0;
  second = left_seconds > 0 ? 60 - left_seconds : 0;
}

void SendToGatheringPoint(Player& p, std::int32_t gx, std::int32_t gy, std::int32_t scale) {
  const Offset& o = kCelebrationOffsets[static_cast<std::size_t>((Rotation() + p.slot) % 6)];
  p.target_x = p.second_target_x = gx + ToFixed(o.x * scale);
  p.target_y = p.second_target_y = gy + ToFixed(o.y * scale);
}

// The gathering point of the scoring team (16.16): by the scorer when he is in his
// own half, else in the far corner area on a side chosen by the frame's parity.
void ChooseGatheringPoint(Team& team, const Player* scorer) {
  const bool end1 = team.end_flag != 0;
  const bool own_half = scorer != nullptr && (end1 ? scorer->y >= 0 : scorer->y <= 0);
  std::int32_t gx = 0, gy = 0;
  if (own_half) {
    gy = scorer->y;
    if (Abs(scorer->y) > ToFixed(6000)) {
      const std::int32_t deep = 7100 + (RandomNext() & 7);
      gy = ToFixed(end1 ? deep : -deep);
    }
    const std::int32_t wide = 2000 + 100 * (RandomNext() & 7);
    gx = ToFixed(scorer->x <= 0 ? -wide : wide);
  } else {
    const std::int32_t far = 7100 + (RandomNext() & 7);
    gy = ToFixed(end1 ? -far : far);
    const std::int32_t wide = 2000 + 100 * (RandomNext() & 7);
    gx = ToFixed(OddFrame() ? wide : -wide);
  }
  team.celebrate_x = gx;
  team.celebrate_y = gy;
}

// The payload places of the scoring team's other players (13-27).
struct Place {
  W::Word id, user, goalie;  // goalie is -1 for the pairs without a goalie word
};
constexpr std::array<Place, 5> kScoringPlaces = {{
    {W::kAssist1Id, W::kAssist1Controller, W::kAssist1IsGoalie},
    {W::kAssist2Id, W::kAssist2Controller, W::kAssist2IsGoalie},
    {W::kFourthId, W::kFourthController, static_cast<W::Word>(-1)},
    {W::kFifthId, W::kFifthController, static_cast<W::Word>(-1)},
    {W::kSixthId, W::kSixthController, W::kSixthIsGoalie},
}};

}  // namespace

std::uint32_t Team::GoalFlags() const {
  std::uint32_t flags = 0;
  if (PenaltyShotFaceoff()) {
    flags |= kFlagPenaltyShot;
  } else {
    const std::int32_t theirs = opponent != nullptr ? opponent->penalties.servingMinors : 0;
    if (penalties.servingMinors > theirs) flags |= kFlagShortHanded;
    if (penalties.servingMinors < theirs) flags |= kFlagPowerPlay;
    if (g_Puck != nullptr) flags |= static_cast<std::uint32_t>(g_Puck->shot_flags) & ~kPuckFlagsLeftOut;
  }
  if (g_FaceoffCountdown > 0) flags |= kFlagAfterFaceoff;
  if (g_ReboundTimer > 0) flags |= kFlagRebound;
  return flags & 0xFFFF;
}

void Team::CreditGoal() {
  // 1.
  if (goals < 127) ++goals;
  // 2. Whose puck it was, or whether the goalie was beaten.
  std::uint32_t flags = GoalFlags();
  if (g_Puck != nullptr && opponent != nullptr && g_Puck->last_carrier_side == opponent->side) {
    flags |= kFlagOpponentPuck;
  } else if (Player* their_goalie = opponent != nullptr ? GoalieOnIce(*opponent) : nullptr) {
    if (their_goalie->beaten_mark != 0) {
      flags |= kFlagGoalieBeaten;
      their_goalie->beaten_mark = 0;
    }
  }
  // 3. Scorer and assists: touch-chain entries that name a roster entry.
  TeamRosterEntry* scorer_entry = TouchEntry(*this, last_touch);
  Player* scorer = scorer_entry != nullptr ? OnIcePlayer(scorer_entry->roster_index) : nullptr;
  if (scorer != nullptr && scorer->scripted_code == kScriptedBreakaway) flags |= kFlagBreakaway;
  if (g_LastShotOneTimer != 0) flags |= kFlagOneTimer;
  if (opponent == nullptr || GoalieOnIce(*opponent) == nullptr) flags |= kFlagEmptyNet;
  flags &= 0xFFFF;

  core::EventPayload<W> payload;
  payload.Set(W::kFlags, static_cast<std::int32_t>(flags));
  payload.Set(W::kPeriod, g_PeriodNumber);
  std::int32_t minute = 0, second = 0;
  ElapsedTime(minute, second);
  payload.Set(W::kMinute, minute);
  payload.Set(W::kSecond, second);
  const Team* home = side == 0 ? this : opponent;
  const Team* away = side == 0 ? opponent : this;
  payload.Set(W::kAwayBox, away != nullptr ? away->penalties.pendingMinors : 0);
  payload.Set(W::kHomeBox, home != nullptr ? home->penalties.pendingMinors : 0);
  const std::int32_t manpower = g_GameController != nullptr ? g_GameController->manpower : 0;
  payload.Set(W::kStrength, manpower);
  if (g_Puck != nullptr) {
    const bool outside = end_flag == 0 ? g_Puck->shot_origin_y < ToFixed(2800) : g_Puck->shot_origin_y > -ToFixed(2800);
    payload.Set(W::kOutsideZone, outside ? 1 : 0);
  }
  payload.Set(W::kShotSpeed, g_LastShotSpeed);
  payload.Set(W::kScorerHomeFlag, static_cast<std::int32_t>(core::HomeFlag(side)));
  if (scorer_entry != nullptr) {
    payload.Set(W::kScorerId, IdOf(*scorer_entry));
    payload.Set(W::kScorerController, UserOf(scorer));
    payload.Set(W::kScorerIsGoalie, scorer_entry->IsGoalie() ? 1 : 0);
  }
  TeamRosterEntry* assists[2] = {};
  int assist_count = 0;
  for (std::uint8_t touch : {prev_touch, third_touch}) {
    TeamRosterEntry* a = TouchEntry(*this, touch);
    if (a == nullptr || a == scorer_entry || (assist_count == 1 && a == assists[0])) continue;
    assists[assist_count++] = a;
  }
  for (int i = 0; i < assist_count; ++i) {
    const Place& place = kScoringPlaces[static_cast<std::size_t>(i)];
    payload.Set(place.id, IdOf(*assists[i]));
    payload.Set(place.user, UserOf(OnIcePlayer(assists[i]->roster_index)));
    payload.Set(place.goalie, assists[i]->IsGoalie() ? 1 : 0);
    payload.Set(i == 0 ? W::kAssist1Credited : W::kAssist2Credited, 1);
  }
  // 4. The scoring team's other players: the goalie in the sixth place, skaters in
  // the free places in slot order; the sixth place only when no goalie takes it.
  bool goalie_placed = false;
  for (const Player* p : on_ice) {
    if (p != nullptr && p->IsGoalie() && p->entry != scorer_entry && p->entry != assists[0] && p->entry != assists[1])
      goalie_placed = true;
  }
  std::size_t next_place = static_cast<std::size_t>(assist_count);
  for (const Player* p : on_ice) {
    if (p == nullptr || p->entry == nullptr) continue;
    if (p->entry == scorer_entry || p->entry == assists[0] || p->entry == assists[1]) continue;
    if (p->IsGoalie()) {
      payload.Set(W::kSixthId, IdOf(*p->entry));
      payload.Set(W::kSixthController, UserOf(p));
      payload.Set(W::kSixthIsGoalie, 1);
      continue;
    }
    const std::size_t last_place = goalie_placed ? 3 : 4;
    if (next_place > last_place) continue;
    const Place& place = kScoringPlaces[next_place++];
    payload.Set(place.id, IdOf(*p->entry));
    payload.Set(place.user, UserOf(p));
  }
  // 5. The conceding team's players: five skater pairs, then the sixth place.
  if (opponent != nullptr) {
    int pair = 0;
    for (const Player* p : opponent->on_ice) {
      if (p == nullptr || p->entry == nullptr) continue;
      if (p->IsGoalie()) {
        payload.Set(W::kDefendingSixthId, IdOf(*p->entry));
        payload.Set(W::kDefendingSixthController, UserOf(p));
        payload.Set(W::kDefendingSixthIsGoalie, 1);
        continue;
      }
      if (pair > 5) continue;
      const auto id_word = static_cast<W::Word>(pair < 5 ? W::kDefenderFirstId + 2 * pair : W::kDefendingSixthId);
      payload.Set(id_word, IdOf(*p->entry));
      payload.Set(static_cast<W::Word>(id_word + 1), UserOf(p));
      ++pair;
    }
  }
  // 6. The event's own fields.
  GameEvent* event = PostGameEvent(core::kEvtGoal, static_cast<std::uint16_t>(flags), g_Puck,
                                   static_cast<std::uint16_t>(g_LastShotSpeed));
  if (event != nullptr) {
    SetEventPayload(*event, payload.data(), payload.size());
    SetEventSide(event, side);
    event->slots[0] = last_touch;
    event->slots[1] = prev_touch;
    event->slots[2] = third_touch;
    const Team* teams[2] = {home, away};
    std::uint16_t goalie_bytes = 0;
    std::uint32_t minors = 0;
    for (int s = 0; s < 2; ++s) {
      const Player* g = teams[s] != nullptr ? GoalieOnIce(*teams[s]) : nullptr;
      goalie_bytes |= static_cast<std::uint16_t>((g != nullptr ? g->roster_index : 255) << (8 * s));
      minors |= static_cast<std::uint32_t>(teams[s] != nullptr ? teams[s]->penalties.pendingMinors & 0xFFFF : 0)
                << (16 * s);
    }
    event->param3 = goalie_bytes;
    event->param5 = minors;
  }
  // 7. A close game: a one-goal lead, or level from the third period on.
  if (g_GameController != nullptr && opponent != nullptr) {
    const std::int32_t lead = std::int32_t{goals} - std::int32_t{opponent->goals};
    g_GameController->close_game = (lead == 1 || (lead == 0 && g_PeriodNumber >= 3)) ? 1 : 0;
  }
  // 8.-10. The scorers gather.
  celebrating = 1;
  ChooseGatheringPoint(*this, scorer);
  for (Player* p : on_ice) {
    if (p == nullptr || p->IsGoalie() || (p->requests & kRequestInjured) != 0) continue;
    p->move_kind = 12;
    p->requests = (p->requests & ~(kRequestFaceoffDraw | kRequestGoToFaceoff)) | kRequestCelebrate;
    SendToGatheringPoint(*p, celebrate_x, celebrate_y, 1);
    p->timer0 = static_cast<std::int16_t>(1024 + (RandomNext() & 3));
  }
  if (scorer != nullptr) {
    scorer->move_kind = 14;
    scorer->timer0 = 0;
  }
  // 11.
  ChooseStrategyByScore();
}

void Team::ConcedeGoal() {
  const bool penalty_shot = PenaltyShotFaceoff();
  // 1. A goal ends the delayed penalty, else the first minor of a short-handed team.
  if (!penalty_shot) {
    if (penalties.pending() != nullptr) {
      penalties.DropFirstPending();
    } else if (manpower < 0) {
      ReturnFromBox(penalties.EndFirstMinor());
    }
  }
  // 2. A computer coach well behind early in the game may change his goalie.
  const std::int32_t deficit = opponent != nullptr ? std::int32_t{opponent->goals} - std::int32_t{goals} : 0;
  if (goalie_swapped == 0 && controller_count == 0 && !GoaliePulled() && (g_PeriodNumber == 1 || g_PeriodNumber == 2) &&
      g_PeriodClock != nullptr && g_PeriodClock->GetValue() > ToFixed(100) && deficit >= 3 && deficit <= 5 &&
      (RandomNext() & 31) + 2 < (deficit - 2) * 7) {
    std::swap(lineup[42], lineup[43]);
    goalie_swapped = 1;
  }
  // 3. The gathering point of the team scored on: by its own net.
  std::int32_t gx = ToFixed(100 * (15 + (RandomNext() & 7)));
  std::int32_t gy = ToFixed(7100 + (RandomNext() & 3));
  if (end_flag == 0) gy = -gy;
  if (OddFrame()) gx = -gx;
  celebrate_x = gx;
  celebrate_y = gy;
  // 4.
  const bool close = g_GameController != nullptr && g_GameController->close_game != 0;
  for (Player* p : on_ice) {
    if (p == nullptr) continue;
    p->check_counter = 0;
    if (!p->IsGoalie() && (p->requests & kRequestInjured) == 0) {
      p->move_kind = 5;
      p->requests |= kRequestStoppage;
      SendToGatheringPoint(*p, gx, gy, 2);
      continue;
    }
    const bool skating = p->current_action == AC_SKATE_CASUAL_GOALIE;
    const bool icing_wait = (p->requests & kRequestGoalieReaction) != 0 && p->move_kind == 29;
    if (skating || icing_wait || (p->requests & kRequestLeaveIce) != 0) {
      p->move_kind = 0;
      p->requests |= kRequestGoToFaceoff;
    } else {
      p->puck_lockout_timer = 6144;
      p->requests |= kRequestGoalieReaction;
      p->move_kind = close ? 30 : 32;
    }
  }
  // 5.
  ChooseStrategyByScore();
}

void Team::CelebrateWin() {
  const std::int32_t gx = ToFixed(100 * (10 + (RandomNext() & 7)));
  std::int32_t gy = ToFixed(100 * (20 + (RandomNext() & 7)));
  if (g_Puck != nullptr && g_Puck->y < 0) gy = -gy;
  celebrate_x = gx;
  celebrate_y = gy;
  celebrating = 1;
  bool first = true;
  for (Player* p : on_ice) {
    if (p == nullptr || p->IsGoalie()) continue;
    p->move_kind = 12;
    p->requests = (p->requests & ~(kRequestLeaveIce | kRequestFaceoffDraw | kRequestGoToFaceoff)) | kRequestCelebrate;
    SendToGatheringPoint(*p, gx, gy, 1);
    if (first) {
      first = false;
      // The puck is out of the picture while the winners celebrate.
      if (g_Puck != nullptr) g_Puck->state |= Puck::kHidden;
      GiveControllerToSlot(p->slot);
    }
  }
}

}  // namespace game
