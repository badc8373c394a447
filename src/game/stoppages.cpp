// Stoppages as far as they stand on their own: the faceoff spot a stoppage chooses,
// the draw that resumes play, the stop at an injured player, the puck leaving the
// rink, and the controller's side of fights.
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

std::int16_t g_SkipGuard = 0;
std::int16_t g_FaceoffCountdown = 0;
std::int16_t g_TakeCountdown = 0;
std::int32_t g_ActionRange = 0;

namespace {

constexpr std::uint16_t kLivePlay = 1;
constexpr std::uint16_t kInjuryStop = 8;
constexpr std::uint16_t kOutOfPlay = 512;
constexpr std::uint16_t kFight = 2048;
constexpr std::uint16_t kFaceoffPreparation = 2;
constexpr std::uint16_t kFaceoffHeld = 4096;
constexpr std::int32_t kDotX = ToFixed(2400);
constexpr std::int32_t kFightPenalty = 10;

std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

// The taker of a team: its faceoff taker, else the player of its lowest occupied slot.
Player* TakerOf(const Team* team) {
  if (team == nullptr) return nullptr;
  if (Player* p = team->FaceoffTaker()) return p;
  for (Player* p : team->on_ice) {
    if (p != nullptr) return p;
  }
  return nullptr;
}

}  // namespace

void GameController::NeutralSpotOnPuckSide(std::int32_t px, std::int32_t py) {
  faceoff_x = px >= 0 ? kDotX : -kDotX;
  faceoff_y = py >= 0 ? ToFixed(2300) : -ToFixed(2300);
  faceoff_spot = py >= 0 ? 3 : 4;
}

void GameController::ZoneSpotOppositeSide(std::int32_t px, std::int32_t py) {
  faceoff_x = px >= 0 ? kDotX : -kDotX;
  faceoff_y = py >= 0 ? -ToFixed(3300) : ToFixed(3300);
  faceoff_spot = py >= 0 ? 4 : 3;
}

void GameController::ChooseStoppageSpot(std::int32_t py) {
  // 1. A penalty shot is taken from centre ice against a goalie in his net.
  if (penalty_shot_side != 255) {
    faceoff_x = 0;
    faceoff_y = 0;
    const int shooter = penalty_shot_side != 0 ? 1 : 0;
    Team* shooting = g_Teams[shooter];
    Team* defending = g_Teams[1 - shooter];
    faceoff_spot = shooter == 0 ? 5 : 6;
    shooting->shooter_slot = penalty_shot_slot;
    stoppage_end_flag = static_cast<std::uint8_t>(shooting->end_flag);
    defending->goalie_state = 0;
    defending->RecallGoalie();
    return;
  }
  // 2. A dot by where the puck was and which team the stoppage concerns.
  const std::int32_t whole_y = ToWholeUnits(py);
  const std::uint8_t end = stoppage_end_flag;
  std::int32_t dot_y;
  if (whole_y > 2800) {
    if (end == 0) {
      dot_y = 2200;
      faceoff_spot = 3;
    } else {
      dot_y = whole_y > 5700 ? 6000 : 3400;
      faceoff_spot = whole_y > 5700 ? 2 : 3;
    }
  } else if (whole_y < -2800) {
    if (end == 1) {
      dot_y = -2200;
      faceoff_spot = 4;
    } else {
      dot_y = whole_y < -5700 ? -6000 : -3400;
      faceoff_spot = whole_y < -5700 ? 1 : 4;
    }
  } else {
    dot_y = whole_y > 0 ? 2200 : -2200;
    faceoff_spot = whole_y > 0 ? 3 : 4;
  }
  faceoff_y = ToFixed(dot_y);
  faceoff_x = g_Puck != nullptr && g_Puck->x > 0 ? kDotX : -kDotX;
  for (Team* team : g_Teams) {
    if (team != nullptr && team->delayed_pull != 0) {
      team->goalie_state = 0;
      team->RecallGoalie();
    }
  }
}

void GameController::ResolveFaceoff() {
  // 1.
  if (g_Puck != nullptr) g_Puck->tumble_mode = Puck::kTumbleFlat;
  // 2. A side with nobody on the ice has no taker.
  Player* takers[2] = {TakerOf(g_Teams[0]), TakerOf(g_Teams[1])};
  // 3.
  for (int side = 0; side < 2; ++side) {
    g_Teams[side]->NoteTouch(nullptr);
    if (takers[side] != nullptr) g_Teams[side]->NoteTouch(takers[side]);
  }
  // 4. Equal strengths are decided by one random bit.
  std::int32_t a = takers[0] != nullptr ? static_cast<std::int16_t>(takers[0]->FaceoffStrength()) : 0;
  std::int32_t b = takers[1] != nullptr ? static_cast<std::int16_t>(takers[1]->FaceoffStrength()) : 0;
  if (takers[0] == nullptr && takers[1] != nullptr) {
    a = b - 1;
  } else if (takers[1] == nullptr && takers[0] != nullptr) {
    b = a - 1;
  } else if (a == b) {
    if ((RandomNext() & 1) != 0) ++b;
    else ++a;
  }
  const int winner = a > b ? 0 : 1;
  if (takers[winner] != nullptr) g_Teams[winner]->WinFaceoff(takers[winner]);
  // 5.
  for (Player* p : takers) {
    if (p != nullptr) p->StartPuckLockout();
  }
  // 6.
  if (g_PeriodClock != nullptr) {
    g_PeriodClock->Start();
    clock_at_faceoff = g_PeriodClock->GetValue();
  }
  // 7.
  for (Team* team : g_Teams) {
    team->StartClocks();
    team->ResetForFaceoff();
  }
  ApplyGoalieStates();
  // 8.
  penalty_shot_side = 255;
  penalty_shot_slot = 255;
  situation = kLivePlay;
  PostGameEvent(core::kEvtFaceoffResolved, 0, nullptr, 0);
}

void GameController::FreezePuckAt(const Actor& actor) {
  situation = kInjuryStop;
  stoppage_x = actor.x;
  stoppage_y = actor.y;
}

void GameController::PuckOutOfPlay() {
  if ((situation & (kFaceoffHeld | kFaceoffPreparation)) != 0 || g_Puck == nullptr) return;
  g_Puck->speed = 0;
  g_Puck->base_speed = 0;
  if (situation == kLivePlay) {
    situation = kOutOfPlay;
    if (penalty_pending == 0) PostGameEvent(core::kEvtPuckOutOfPlay, 0, g_Puck, 0);
  }
}

void GameController::ResetFights() {
  fights_allowed = core::g_GameSetup != nullptr && core::g_GameSetup->fighting != 0 ? 1 : 0;
  fight_counter = 0;
  for (FightRecord& f : fights) {
    f.centre_x = 0;
    f.centre_y = 0;
  }
}

void GameController::StartFight(Player* a, Player* b) {
  if (a == nullptr || b == nullptr) return;
  fight_started = 1;
  if ((RandomNext() & 3) != 0) fights_allowed = 0;
  Player* home = a->side == 0 ? a : b;
  Player* away = home == a ? b : a;
  // Only five fights are kept between faceoffs; a later one is counted, not recorded.
  if (fight_count < kFightRecords) {
    fights[fight_count].home = home;
    fights[fight_count].away = away;
  }
  if (fight_count == 0) {
    FightCentre(0);
    home->team->GiveControllerToSlot(home->slot);
    away->team->GiveControllerToSlot(away->slot);
    situation = kFight;
    g_SkipGuard = 32767;
    if (g_Puck != nullptr) {
      Puck& puck = *g_Puck;
      puck.SetCarrier(nullptr, nullptr);
      puck.state = static_cast<std::uint16_t>((puck.state & ~Puck::kStateMask) | Puck::kDead | Puck::kHidden);
      puck.SetPosition(fights[0].centre_x, fights[0].centre_y, puck.z);
      puck.speed = 0;
      puck.base_speed = 0;
    }
    g_Teams[0]->StopSkatersForFight();
    g_Teams[1]->StopSkatersForFight();
  }
  ++fight_count;
}

void GameController::FightCentre(std::int32_t n) {
  if (n < 0 || n >= kFightRecords) return;
  FightRecord& f = fights[n];
  if (f.home == nullptr || f.away == nullptr) return;
  const std::int64_t sum_x = std::int64_t{f.home->x} + f.away->x;
  const std::int64_t sum_y = std::int64_t{f.home->y} + f.away->y;
  f.centre_x = static_cast<std::int32_t>(sum_x / 2);
  f.centre_y = static_cast<std::int32_t>(sum_y / 2);
  // Away from the boards: inward by an eighth.
  if (Abs(f.centre_x) > ToFixed(3600)) f.centre_x -= static_cast<std::int32_t>(sum_x / 8);
  if (Abs(f.centre_y) > ToFixed(7600)) f.centre_y -= f.centre_y / 8;
  if (n == 0) {
    f.facing = f.home->x <= f.centre_x ? 576 : 64;
  } else {
    HeadingTo(f.facing, f.centre_x, f.centre_y, f.home->x, f.home->y);
  }
  f.state = 0;
}

std::int32_t GameController::AssessFightPenalties(Player* a, Player* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (penalty_pending != 0 || !a->team->CanTakePenalty(a) || !b->team->CanTakePenalty(b)) return 0;
  a->team->AssessPenalty(a, kFightPenalty);
  b->team->AssessPenalty(b, kFightPenalty);
  a->team->ResetStrategyChange();
  b->team->ResetStrategyChange();
  return 1;
}

}  // namespace game
