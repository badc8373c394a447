// Fights: two opposing skaters drop their gloves after a light hit. The start test,
// the skate to the fight spot, the gloves, the rounds of grabs, jabs, uppercuts and
// ducks, the fall, the referee's break-up and the end of the fight with its majors;
// the others skate clear of the spot and wait. A person fights with his controller's
// buttons, the computer by chance; the clips chain from one move to the next through
// the fight's animation handler.
#include <array>
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/penalty_queue.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/referee.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"

namespace game {

namespace {

// Every fight clock advances by one frame of play in timer units.
constexpr std::int32_t kClockStep = 68;
constexpr std::int32_t kTimeOut = 81920;
constexpr std::int32_t kLongFight = 40960;
constexpr std::int32_t kIdleLimit = 12288;
constexpr std::int32_t kWrestleLimit = 8192;
constexpr std::int32_t kHurt = 65;
constexpr std::int32_t kBadlyHurt = 25;
constexpr std::uint32_t kIdlePosted = 0x10;
constexpr std::uint32_t kWrestlePosted = 0x20;
// How a fight ended (event 60's team field).
constexpr std::uint16_t kKnockedDownLate = 1;
constexpr std::uint16_t kKnockedDownEarly = 2;
constexpr std::uint16_t kTimedOut = 3;
// Event 126's team field: the fight squares off, the loser is up.
constexpr std::uint16_t kCameraFightStarts = 4;
constexpr std::uint16_t kCameraLoserUp = 5;
constexpr std::uint32_t kCameraMode = 2;
// The spot the fighters skate to lies 450 off the fight centre; they stand 280 off
// it (230 while they wrestle two-handed), the referee 900.
constexpr std::int32_t kApproachOffset = 450;
constexpr std::int32_t kRefereeDistance = 900;
// A person's fight buttons, read without the button map.
constexpr std::uint32_t kButtonDown = 1;
constexpr std::uint32_t kButtonJab = 7;
constexpr std::uint32_t kButtonUppercut = 8;
constexpr std::uint32_t kButtonGrab = 9;

bool In(const Player* p, int code) { return p != nullptr && p->current_action == code; }

bool InWindow(const Player* p) {
  return p != nullptr && p->anim_controller != nullptr && p->anim_controller->InEventWindow();
}

bool Jabbing(const Player* p) { return In(p, AC_FIGHT_RABBIT_PUNCH_SHORT) || In(p, AC_FIGHT_RABBIT_PUNCH_LONG); }

bool OneHandWrestle(const Player* p) {
  return In(p, AC_FIGHT_WRESTLE_ONE_HAND) || In(p, AC_FIGHT_TAKE_WRESTLE_ONE_HAND);
}

bool TwoHandWrestle(const Player* p) {
  return In(p, AC_FIGHT_WRESTLE_TWO_HAND) || In(p, AC_FIGHT_TAKE_WRESTLE_TWO_HAND);
}

// A duck in its event window takes the fighter under a jab.
bool DuckingInWindow(const Player* p) { return (In(p, AC_FIGHT_DUCKA) || In(p, AC_FIGHT_DUCKB)) && InWindow(p); }

std::uint32_t Word() { return static_cast<std::uint32_t>(RandomNext()); }

// A fight event: its type (and team) alone; the record's flags and player bytes are
// cleared of what an earlier event left there.
GameEvent* Post(std::int32_t type, std::uint16_t team = 0) {
  GameEvent* e = PostGameEvent(type, team, nullptr, 0);
  e->flags = 0;
  for (std::uint8_t& b : e->slots) b = 0;
  return e;
}

void Begin(Player& p, int code) { p.SetAnimState(code, 0, 1, 1.0f); }

GameController::FightRecord* RecordOf(const Player& p) {
  GameController* gc = g_GameController;
  if (gc == nullptr || p.fight_spot < 0 || p.fight_spot >= GameController::kFightRecords) return nullptr;
  return &gc->fights[p.fight_spot];
}

std::uint8_t RosterByte(const Player* p) { return p != nullptr ? p->roster_index : 255; }

void PostCameraRequest(std::uint16_t team) {
  GameEvent* e = Post(core::kEvtCameraRequest, team);
  if (e == nullptr) return;
  e->param5 = g_GameController != nullptr ? g_GameController->fight_camera_hash : 0;
  e->param6 = kCameraMode;
}

// The fighter falls: he lost, and after his fall he gets up and moves off.
void Fall(Player& p) {
  p.fight_phase = 40;
  Begin(p, AC_FIGHT_FALL_AND_GET_UP);
  p.default_action = &Player::AfterFightMove;
}

// A fighter's stance: facing across the spot (up the rink for side 0), eased an
// eighth of the way a frame onto his point beside it.
void HoldStance(Player& p, const GameController::FightRecord& spot) {
  const bool close = p.fight_phase == 38 && TwoHandWrestle(&p);
  std::int32_t f = p.side == 0 ? 256 : 768;
  std::int32_t offset = 280;
  if (close) {
    f = p.side == 0 ? 211 : 723;
    offset = 230;
  }
  RinkVector v;
  PolarToVector(v, f, ToFixed(offset));
  p.target_x = spot.centre_x - v.x;
  p.target_y = spot.centre_y - v.y;
  p.speed = p.base_speed = 0;
  p.facing = p.target_facing = static_cast<std::uint16_t>(f);
  const std::int32_t dx = p.target_x - p.x, dy = p.target_y - p.y;
  if (Abs(dx) > ToFixed(10) || Abs(dy) > ToFixed(10)) p.SetPosition(p.x + (dx >> 3), p.y + (dy >> 3), p.z);
}

// The referee comes to the fight: 900 from the spot on a heading inside the quarter
// that looks from the spot towards the rink centre, facing the spot, and skates to it
// once the fighters wrestle.
void BringReferee(const GameController::FightRecord& spot) {
  GameController& gc = *g_GameController;
  const std::int32_t base = spot.centre_x <= 0 ? 0 : 512;
  const bool plus_y = spot.centre_y <= 0;
  const std::int32_t r = RandomRemainder(128);
  const std::int32_t towards_y = (base == 0) == plus_y ? r : -r;
  const std::int32_t h = MaskHeading(base + towards_y);
  RinkVector v;
  PolarToVector(v, h, ToFixed(kRefereeDistance));
  if (gc.referee == nullptr) gc.referee = new Referee(spot.centre_x, spot.centre_y);
  Referee& ref = *gc.referee;
  ref.SetPosition(spot.centre_x + v.x, spot.centre_y + v.y, 0);
  ref.StorePrevious();
  ref.speed = ref.base_speed = 0;
  ref.SetHeading(h + 512);
  ref.target_x = ref.second_target_x = spot.centre_x;
  ref.target_y = ref.second_target_y = spot.centre_y;
  ref.state = Referee::kWaiting;
  if (g_PeriodClock != nullptr) ref.created_at = g_PeriodClock->GetValue();
  ref.SetAnimState(AC_STAND_REF, 0, 1, 1.0f);
}

void Approach(Player& p, Player& opp, const GameController::FightRecord& spot) {
  GameController& gc = *g_GameController;
  p.inactive = 1;
  p.default_action = &Player::SkaterMove;
  Begin(p, AC_SKATE_1HAND_SLOW);
  p.target_x = spot.centre_x;
  p.target_y = spot.centre_y + ToFixed(p.side == 1 ? kApproachOffset : -kApproachOffset);
  p.SteerToTarget();
  p.facing = p.target_facing = play::HeadingOf(p, opp);
  if (Abs(p.x - p.target_x) >= ToFixed(5) || Abs(p.y - p.target_y) >= ToFixed(5)) return;
  p.speed = p.base_speed = 0;
  Begin(p, AC_STAND_READY);
  if (p.side == 0) {
    if (GameEvent* e = Post(core::kEvtFightersMeet)) {
      e->slots[0] = p.roster_index;
      e->slots[1] = opp.roster_index;
    }
  }
  if (p.anim_controller != nullptr) p.anim_controller->mirror = 0;
  p.fight_phase = 37;
  Begin(p, AC_FIGHT_STAND);
  p.timer0 = 10240;
  g_FightGoing = 0;
  gc.fight_event_flags = 0;
  if (p.side == 0) {
    if (GameEvent* e = Post(core::kEvtFightSquareOff)) {
      e->slots[0] = RosterByte(spot.home);
      e->slots[1] = RosterByte(spot.away);
    }
    PostCameraRequest(kCameraFightStarts);
  }
}

void Gloves(Player& p, Player& opp, const GameController::FightRecord& spot) {
  if (p.gloves_off == 0 && (p.fight_strength >= opp.fight_strength || opp.gloves_off != 0) &&
      !In(&opp, AC_FIGHT_TAUNT)) {
    Begin(p, AC_FIGHT_TAUNT);
    Post(core::kEvtFightTaunt);
    p.gloves_off = 1;
  }
  if (p.gloves_off != 0 && opp.gloves_off != 0 && !In(&p, AC_FIGHT_TAUNT) && !In(&opp, AC_FIGHT_TAUNT)) {
    Begin(p, AC_FIGHT_THROW);
  }
  if (!In(&p, AC_FIGHT_THROW) || !InWindow(&p)) return;
  p.fight_phase = 38;
  if (p.side == 0) {
    Presentation().RequestFightCamera(p.roster_index, opp.roster_index);
    BringReferee(spot);
  }
}

// The side-0 fighter keeps the fight's clocks; true when time ran out and the fight
// is over.
bool AdvanceClocks(Player& p, Player& opp) {
  GameController& gc = *g_GameController;
  gc.fight_clock += kClockStep;
  if (gc.fight_clock >= kTimeOut) {
    // The weaker falls; on equal strength side 0's fighter.
    Player& loser = p.fight_strength <= opp.fight_strength ? p : opp;
    Player& winner = &loser == &p ? opp : p;
    Fall(loser);
    winner.fight_phase = 41;
    Begin(winner, AC_STAND_READY);
    Post(core::kEvtFightDecided, kTimedOut);
    return true;
  }
  gc.fight_idle_clock += kClockStep;
  if (gc.fight_idle_clock >= kIdleLimit && (gc.fight_event_flags & kIdlePosted) == 0) {
    gc.fight_event_flags |= kIdlePosted;
    Post(core::kEvtFightIdle);
  }
  if (TwoHandWrestle(&p)) {
    gc.fight_wrestle_clock += kClockStep;
    if (gc.fight_wrestle_clock >= kWrestleLimit && (gc.fight_event_flags & kWrestlePosted) == 0) {
      gc.fight_event_flags |= kWrestlePosted;
      Post(core::kEvtFightLongWrestle);
    }
  }
  return false;
}

// A jab thrown: the long one after two landed short ones.
void ThrowJab(Player& p, bool person) {
  GameController& gc = *g_GameController;
  if (person && p.jab_count >= 2) {
    Begin(p, AC_FIGHT_RABBIT_PUNCH_LONG);
    p.jab_count = 0;
  } else {
    Begin(p, AC_FIGHT_RABBIT_PUNCH_SHORT);
  }
  gc.fight_idle_clock = 0;
  GameEvent* e = Post(core::kEvtFightJab);
  SetEventSide(e, p.side);
}

void ThrowUppercut(Player& p) {
  Begin(p, AC_FIGHT_UPPER_CUT);
  g_GameController->fight_idle_clock = 0;
  Post(core::kEvtFightUppercut);
}

void Duck(Player& p) {
  Begin(p, AC_FIGHT_DUCKA);
  Post(core::kEvtFightDuck);
}

// A person fights with his controller's buttons: down held ducks, grab takes him in
// with both hands, jab and uppercut throw.
void PersonFights(Player& p) {
  const input::Controller* device = p.controller != nullptr ? p.controller->device : nullptr;
  const bool down = input::ButtonHeld(kButtonDown, device, 0) != 0;
  if (OneHandWrestle(&p)) {
    if (input::ButtonPressed(kButtonGrab, device, 0) != 0) {
      Begin(p, AC_FIGHT_GRAB_TWO_HAND);
      g_GameController->fight_wrestle_clock = 0;
      Post(core::kEvtFightTwoHandGrab);
    } else if (down) {
      Duck(p);
    } else if (input::ButtonPressed(kButtonJab, device, 0) != 0) {
      ThrowJab(p, true);
    } else if (input::ButtonPressed(kButtonUppercut, device, 0) != 0) {
      ThrowUppercut(p);
    }
  } else if (TwoHandWrestle(&p)) {
    if (RandomRemainder(15) == 0 && input::ButtonPressed(kButtonJab, device, 0) != 0) {
      Begin(p, AC_FIGHT_RABBIT_PUNCH_SHORT);
      g_GameController->fight_idle_clock = 0;
    }
  } else if (In(&p, AC_FIGHT_DUCKA) && !down) {
    Begin(p, AC_FIGHT_DUCKB);
  }
}

// The computer fights by chance: ducks a jab now and then, punishes a duck with an
// uppercut, jabs, and comes up from a duck.
void ComputerFights(Player& p, Player& opp) {
  if (OneHandWrestle(&p)) {
    if (Jabbing(&opp) && RandomRemainder(8) == 0) {
      Duck(p);
    } else if (In(&opp, AC_FIGHT_DUCKA) && RandomRemainder(20) == 0) {
      ThrowUppercut(p);
    } else if (RandomRemainder(8) == 0) {
      ThrowJab(p, false);
    }
  } else if (TwoHandWrestle(&p)) {
    if (RandomRemainder(15) == 0 && RandomRemainder(8) == 0) {
      Begin(p, AC_FIGHT_RABBIT_PUNCH_SHORT);
      g_GameController->fight_idle_clock = 0;
    }
  } else if (In(&p, AC_FIGHT_DUCKA) && !Jabbing(&opp)) {
    if (RandomRemainder(20) == 0 || In(&opp, AC_FIGHT_DUCKA)) Begin(p, AC_FIGHT_DUCKB);
  }
}

// One frame of the rounds for a fighter.
void Round(Player& p, Player& opp) {
  GameController& gc = *g_GameController;
  // 1.
  if (p.side == 0 && AdvanceClocks(p, opp)) return;
  // 2.
  if (In(&p, AC_FIGHT_DUKES_UP) && In(&opp, AC_FIGHT_GRAB_ONE_HAND)) Begin(p, AC_FIGHT_GRAB_ONE_HAND);
  // 3. The opponent is down: this fighter won.
  if (In(&opp, AC_FIGHT_FALL_AND_GET_UP)) {
    p.fight_phase = 39;
    return;
  }
  // 4.
  if (p.fight_strength <= 0) {
    Fall(p);
    Post(core::kEvtFightDecided, gc.fight_clock >= kLongFight ? kKnockedDownLate : kKnockedDownEarly);
    return;
  }
  // 5.
  const std::uint32_t hurt_bit = p.side == 0 ? 1u : 2u;
  if (p.fight_strength <= kHurt && (gc.fight_event_flags & hurt_bit) == 0) {
    gc.fight_event_flags |= hurt_bit;
    Post(core::kEvtFighterHurt);
  }
  const std::uint32_t badly_bit = hurt_bit << 2;
  if (p.fight_strength <= kBadlyHurt && (gc.fight_event_flags & badly_bit) == 0) {
    gc.fight_event_flags |= badly_bit;
    Post(core::kEvtFighterBadlyHurt);
  }
  // 6. A short jab landing counts on every frame of its window.
  if (In(&p, AC_FIGHT_RABBIT_PUNCH_SHORT) && InWindow(&p) && !DuckingInWindow(&opp)) {
    p.timer0 = 1024;
    ++p.jab_count;
  }
  // 7. Blows received.
  if (Jabbing(&opp) && InWindow(&opp) && !DuckingInWindow(&p)) {
    Begin(p, AC_FIGHT_TAKE_RABBIT_PUNCH);
    p.fight_strength -= 7;
    Post(core::kEvtFightJabLands);
    return;
  }
  if (In(&opp, AC_FIGHT_UPPER_CUT) && InWindow(&opp) && In(&p, AC_FIGHT_DUCKA)) {
    Begin(p, AC_FIGHT_TAKE_UPPER_CUT);
    p.fight_strength -= 10;
    Post(core::kEvtFightUppercutLands);
    return;
  }
  if (In(&opp, AC_FIGHT_GRAB_TWO_HAND) && !In(&p, AC_FIGHT_GRAB_TWO_HAND) && !TwoHandWrestle(&p)) {
    Begin(p, AC_FIGHT_GRAB_TWO_HAND);
    Post(core::kEvtFightTwoHandGrab);
    return;
  }
  // 8, 9.
  if (p.IsHumanControlled())
    PersonFights(p);
  else
    ComputerFights(p, opp);
}

// The winner stands, then now and then celebrates.
void Winner(Player& p, const Player& opp) {
  if (!In(&p, AC_FIGHT_STAND)) return;
  if (In(&opp, AC_STAND_READY)) Begin(p, AC_STAND_READY);
  if (RandomRemainder(30) != 0) return;
  // A negative remainder picks no celebration.
  struct Celebration {
    int code;
    std::int32_t event;
  };
  static constexpr std::array<Celebration, 4> kCelebrations{{
      {AC_FIGHT_CELEBRATION_BELT, core::kEvtFightCelebrateBelt},
      {AC_FIGHT_CELEBRATION_FLEX, core::kEvtFightCelebrateFlex},
      {AC_FIGHT_CELEBRATION_PUNCH, core::kEvtFightCelebratePunch},
      {AC_FIGHT_CELEBRATION_PUMP, core::kEvtFightCelebratePump},
  }};
  const std::int32_t pick = RandomRemainder(4);
  if (pick < 0) return;
  const Celebration& c = kCelebrations[static_cast<std::size_t>(pick)];
  Begin(p, c.code);
  Post(c.event);
}

// The others: skate clear of the spot (42), glide to a stop facing it (43), wait (44),
// then stand about (45).
void Bystander(Player& p, const GameController::FightRecord& spot) {
  switch (p.fight_phase) {
    case 42: {
      // A point chosen once: 2500 to 3200 from the spot, on the line out through him.
      if (p.work5 == 0) {
        RinkPolar from_spot;
        PolarFromTo(from_spot, spot.centre_x, spot.centre_y, p.x, p.y);
        RinkVector v;
        // 2500 to 3200: the word taken as unsigned.
        PolarToVector(v, from_spot.heading, ToFixed(2500 + static_cast<std::int32_t>(Word() % 701)));
        std::int32_t tx = spot.centre_x + v.x, ty = spot.centre_y + v.y;
        ClampToRink(tx, ty);
        p.target_x = tx;
        p.target_y = ty;
        p.work5 = 1;
      }
      p.default_action = &Player::SkaterMove;
      p.SteerToTarget();
      if (p.base_speed > p.speed_limit / 2) p.base_speed = p.speed_limit / 2;
      if (Abs(p.x - p.target_x) < ToFixed(300) && Abs(p.y - p.target_y) < ToFixed(300)) p.fight_phase = 43;
      break;
    }
    case 43: {
      Begin(p, AC_SKATE_1HAND_SLOW);
      p.base_speed = 0;
      p.speed -= p.speed >> 3;
      RinkPolar to_spot;
      PolarFromTo(to_spot, p.x, p.y, spot.centre_x, spot.centre_y);
      p.target_facing = static_cast<std::uint16_t>(MaskHeading(to_spot.heading));
      if (p.speed < ToFixed(1)) {
        p.fight_phase = 44;
        p.timer0 = 2048;
      }
      break;
    }
    case 44:
      if (p.timer0 <= 0) {
        Begin(p, AC_STAND_READY);
        p.fight_phase = 45;
      }
      break;
    case 45:
      if (p.timer0 <= 0) {
        const std::uint32_t w = Word();
        p.SetAnimState((w & 1) != 0 ? AC_FACEOFF_FIDGIT : AC_STAND_READY, 1, 1, 1.0f);
        p.timer0 = static_cast<std::int16_t>((w & 7) * 1433);
      }
      break;
    default:
      break;
  }
}

// What follows the end of a fight clip: rows in order, the first whose ending state,
// partner state and phase match (kAny matches every value) gives the next state, set
// in step with the partner's clip when synchronised. States without a row stay.
constexpr int kAny = -1;
struct ChainRow {
  std::int16_t ending;
  std::int16_t partner;
  std::int16_t phase;
  std::int16_t next;
  bool synchronised;
};

constexpr ChainRow kFightChain[] = {
    {AC_FIGHT_TAUNT, kAny, kAny, AC_FIGHT_STAND, false},
    {AC_FIGHT_CELEBRATION_BELT, kAny, kAny, AC_FIGHT_STAND, false},
    {AC_FIGHT_CELEBRATION_FLEX, kAny, kAny, AC_FIGHT_STAND, false},
    {AC_FIGHT_CELEBRATION_PUNCH, kAny, kAny, AC_FIGHT_STAND, false},
    {AC_FIGHT_CELEBRATION_PUMP, kAny, kAny, AC_FIGHT_STAND, false},
    {AC_FIGHT_THROW, AC_FIGHT_DUKES_UP, kAny, AC_FIGHT_GRAB_ONE_HAND, false},
    {AC_FIGHT_THROW, kAny, kAny, AC_FIGHT_DUKES_UP, false},
    // A punch thrown by the winner ends standing.
    {AC_FIGHT_RABBIT_PUNCH_LONG, kAny, 39, AC_FIGHT_STAND, false},
    {AC_FIGHT_RABBIT_PUNCH_SHORT, kAny, 39, AC_FIGHT_STAND, false},
    {AC_FIGHT_UPPER_CUT, kAny, 39, AC_FIGHT_STAND, false},
// Punches, grabs, blows taken and a duck end in the one-hand wrestle, in step
// with a partner already wrestling.
#define GLACIER_BACK_TO_WRESTLE(code)                                                  \
  {code, AC_FIGHT_WRESTLE_ONE_HAND, kAny, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, true},       \
      {code, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, kAny, AC_FIGHT_WRESTLE_ONE_HAND, true}, { \
    code, kAny, kAny, AC_FIGHT_WRESTLE_ONE_HAND, false                                 \
  }
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_RABBIT_PUNCH_LONG),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_RABBIT_PUNCH_SHORT),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_UPPER_CUT),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_GRAB_ONE_HAND),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_TAKE_RABBIT_PUNCH),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_TAKE_UPPER_CUT),
    GLACIER_BACK_TO_WRESTLE(AC_FIGHT_DUCKB),
#undef GLACIER_BACK_TO_WRESTLE
    {AC_FIGHT_WRESTLE_ONE_HAND, kAny, kAny, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, false},
    {AC_FIGHT_TAKE_WRESTLE_ONE_HAND, kAny, kAny, AC_FIGHT_WRESTLE_ONE_HAND, false},
    {AC_FIGHT_GRAB_TWO_HAND, AC_FIGHT_WRESTLE_TWO_HAND, kAny, AC_FIGHT_TAKE_WRESTLE_TWO_HAND, true},
    {AC_FIGHT_GRAB_TWO_HAND, kAny, kAny, AC_FIGHT_WRESTLE_TWO_HAND, false},
    {AC_FIGHT_FALL_AND_GET_UP, kAny, kAny, AC_STAND_READY, false},
};

}  // namespace

void Player::AddTemper(std::int32_t amount) {
  if (skater_record == nullptr || entry == nullptr) return;
  std::int32_t wear = entry->fight_wear;
  wear += (static_cast<std::int32_t>(entry->record.Raw(GamePlayerRecord::D4)) * amount) >> 5;
  if (g_Teams[0] != nullptr && g_Teams[1] != nullptr && Abs(std::int32_t{g_Teams[0]->goals} - g_Teams[1]->goals) > 4) {
    wear += amount / 2;
  }
  if (wear > 127) wear = 127;
  if (wear < 0) wear = 0;
  entry->fight_wear = static_cast<std::uint16_t>(wear);
}

std::int32_t Player::TryStartFight(Player& other) {
  GameController* gc = g_GameController;
  if (gc == nullptr || team == nullptr || other.team == nullptr || entry == nullptr || other.entry == nullptr) return 0;
  // 1. No minor pending, fighting allowed, play live.
  if (team->penalties.pendingMinors != 0 || other.team->penalties.pendingMinors != 0) return 0;
  if (gc->fights_allowed == 0 || !gc->IsSituation(kSituationLivePlay)) return 0;
  // 2. Two skaters of opposing teams on the ice, neither busy with a draw or more.
  if (entry->state != TeamRosterEntry::kOnIce || other.entry->state != TeamRosterEntry::kOnIce) return 0;
  if (team == other.team) return 0;
  if (requests >= kRequestFaceoffDraw || other.requests >= kRequestFaceoffDraw) return 0;
  if (IsGoalie() || other.IsGoalie()) return 0;
  // 3. Each is willing, by his fighting rating.
  for (const Player* p : {static_cast<const Player*>(this), static_cast<const Player*>(&other)}) {
    const auto rating = static_cast<std::uint32_t>(p->entry->record.Raw(GamePlayerRecord::D4));
    if ((Word() & 31) >= rating * 10 / 7) return 0;
  }
  // 4. Their tempers run high enough.
  const auto wear = static_cast<std::uint16_t>(entry->fight_wear + other.entry->fight_wear);
  if (wear <= static_cast<std::uint16_t>(Word() & 127)) return 0;
  // 5. Away from the ends and the boards.
  if (Abs(y) >= ToFixed(7000) || Abs(x) >= ToFixed(4000)) return 0;
  // 6. Both can take a major.
  if (gc->AssessFightPenalties(this, &other) != 1) return 0;
  OpenFight(other);
  return 1;
}

void Player::OpenFight(Player& other) {
  StartFight(other, 0);
  other.StartFight(*this, 0);
  if (g_GameController != nullptr) g_GameController->StartFight(this, &other);
  // The fight's length is read off the match clock when its penalties are called.
  if (g_MatchClock != nullptr) g_FightTimeStamp = g_MatchClock->GetValue();
}

void Player::StartFight(Player& opponent, std::int32_t spot) {
  fight_opponent = &opponent;
  fight_spot = spot;
  requests = (requests & 0xFF) | kRequestFight;
  fight_phase = 36;
  fight_strength = entry != nullptr ? static_cast<std::int32_t>(entry->record.Raw(GamePlayerRecord::D5)) : 0;
  jab_count = 0;
  speed = base_speed = 0;
  gloves_off = 0;
  if (g_GameController != nullptr) g_GameController->fight_clock = 0;
}

std::int32_t Player::FightThink() {
  const GameController::FightRecord* spot = RecordOf(*this);
  if (g_GameController == nullptr || spot == nullptr) {
    requests &= ~kRequestFight;
    return 1;
  }
  if (fight_phase >= 42) {
    Bystander(*this, *spot);
    return 1;
  }
  Player* opp = fight_opponent;
  if (opp == nullptr && fight_phase != 40) {
    // The opponent left the ice: nobody is left to fight.
    requests &= ~kRequestFight;
    action = nullptr;
    return 1;
  }
  switch (fight_phase) {
    case 36:
      Approach(*this, *opp, *spot);
      break;
    case 37:
      HoldStance(*this, *spot);
      Gloves(*this, *opp, *spot);
      break;
    case 38:
      HoldStance(*this, *spot);
      if (team != nullptr) team->GiveControllerToSlot(slot);
      Round(*this, *opp);
      break;
    case 39:
      Winner(*this, *opp);
      break;
    case 40:
      if (g_FightGoing != 0) EndFight();
      break;
    default:
      break;
  }
  return 1;
}

void Player::EndFight() {
  GameController& gc = *g_GameController;
  const GameController::FightRecord* record = RecordOf(*this);
  Player* home = record != nullptr ? record->home : nullptr;
  Player* away = record != nullptr ? record->away : nullptr;
  for (Player* p : {static_cast<Player*>(this), fight_opponent}) {
    if (p == nullptr) continue;
    p->SyncHandedness();
    p->requests &= ~kRequestFight;
    p->action = nullptr;
  }
  using F = core::FightEndEvent;
  GameEvent* e = PostGameEvent(core::kEvtFightEnd, static_cast<std::uint16_t>(side ^ 1), nullptr, 0);
  if (e != nullptr) {
    e->game_time = GetGameTime();
    e->slots[0] = RosterByte(home);
    e->slots[1] = RosterByte(away);
    SetEventSide(e, side);
    const auto id = [](const Player* p) { return p != nullptr ? static_cast<std::uint32_t>(p->PlayerId()) : 0u; };
    const auto number = [](const Player* p) {
      return p != nullptr && p->controller != nullptr ? p->controller->settings_slot : 0u;
    };
    SetPayloadWord(*e, F::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
    SetPayloadWord(*e, F::kMinute, static_cast<std::uint32_t>(g_ClockMinutes));
    SetPayloadWord(*e, F::kSecond, static_cast<std::uint32_t>(g_ClockSeconds));
    SetPayloadWord(*e, F::kFirstId, id(away));
    SetPayloadWord(*e, F::kFirstController, number(away));
    SetPayloadWord(*e, F::kSecondId, id(home));
    SetPayloadWord(*e, F::kSecondController, number(home));
    SetPayloadWord(*e, F::kDecided, 1);
    SetPayloadWord(*e, F::kSecondWon, side == 1 ? 1 : 0);
    SetPayloadWord(*e, 9, 1);
    SetPayloadWord(*e, 10, 1);
  }
  gc.CallPenaltiesAfterFight();
}

std::int32_t Player::AfterFightMove() {
  if (fight_phase == 40 && fight_opponent != nullptr) facing = fight_opponent->facing;
  speed = speed_limit / 3;
  if (!InWindow(this)) {
    Move(g_FrameTicks);
    return 1;
  }
  default_action = &Player::SkaterMove;
  speed = base_speed = 0;
  PostCameraRequest(kCameraLoserUp);
  GameEvent* e = Post(core::kEvtFightLoserUp);
  SetEventSide(e, side != 0 ? 1 : 0);
  return 1;
}

void Player::OnFightAnim(int result) {
  if (result != kAnimStepEnded) return;
  const Player* partner = fight_opponent;
  const int partner_state = partner != nullptr ? partner->current_action : kAny;
  for (const ChainRow& row : kFightChain) {
    if (row.ending != current_action) continue;
    if (row.partner != kAny && row.partner != partner_state) continue;
    if (row.phase != kAny && row.phase != fight_phase) continue;
    Begin(*this, row.next);
    if (row.synchronised && partner != nullptr && partner->anim_controller != nullptr && anim_controller != nullptr) {
      // In step: as far into this clip as the partner is into his.
      const AnimChannel& theirs = partner->anim_controller->channel0;
      const float into = theirs.record != nullptr ? theirs.time - theirs.record->first : theirs.time;
      anim_controller->ActiveChannel().SetTime(into, true);
    }
    return;
  }
}

}  // namespace game
