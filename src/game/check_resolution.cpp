// What a body check does once it lands: the momentum the two players share, the grade
// of the hit and its direction, whether the target stumbles, is knocked down or thrown
// into the air and hurt, whether a carrier loses the puck, the penalty or penalty shot
// it draws, whether a light checker falls himself, the contact event and how long the
// target stays down. The numbered steps below run in this order; each "stop" leaves
// what the earlier steps did.
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/play_helpers.h"
#include "game/sim_events.h"
#include "game/sim_random.h"

namespace game {

// Turns one landed body check into changes on the checker, the target and the puck, and into
// posted events. ResolveCheck drives it all: angles and speeds give the hit value H and the
// penalty value Q, and the helpers above it act on those two numbers. The working values live in
// the shared trace, which is wiped at the start and filled step by step, so a helper handed the
// trace relies on the earlier steps having run. Many random words are drawn inside conditions, so
// reordering tests changes how many are used.
CheckTrace g_CheckTrace;

namespace {

using play::Carries;

constexpr std::int32_t kRate = 666;  // 0.6 / 59, the player rate constant
constexpr std::int32_t kOne = 0x10000;
constexpr std::int32_t kHard = 0x38000;         // 3.5: a hard hit, a penalty value to call
constexpr std::int32_t kBase = 0xB333;          // 0.7 added to both values
constexpr std::int32_t kPuckLossHit = 0x24CCC;  // 2.3

// The target's reaction by reaction index k.
constexpr std::int16_t kReaction[8] = {
    AC_HIT_FROM_FRONT,  AC_HIT_FROM_FRONT_FLIP, AC_CHECKED_HIP_LEFT, AC_CHECKED_HIP_LEFT,
    AC_HIT_FROM_BEHIND, AC_TRIPPED_FROM_BEHIND, AC_HIT_FROM_RIGHT,   AC_HIT_FROM_RIGHT,
};

// The product is formed in 64 bits because two 16.16 values can overflow 32 before the shift. A
// negative product rounds down, not toward zero.
std::int32_t Mul16(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a * b) >> 16); }

// Adds a push to the impulse the player already has, as a vector sum, so several pushes in one
// check build up instead of replacing each other.
void Push(Player& p, std::int32_t heading, std::int32_t size) {
  RinkPolar sum;
  AddPolar(sum, p.impulse_heading, p.impulse_size, heading, size);
  p.impulse_heading = sum.heading;
  p.impulse_size = sum.length;
}

// A 16.16 formula's whole part, kept to 16 bits.
std::uint16_t Whole16(std::int64_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v >> 16)); }

std::int16_t Wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

const core::GameSetup* Options() { return core::g_GameSetup; }

// While the mark is 1, a check counts as worth a penalty whatever Q is; the roll in CallPenalty
// must still succeed.
bool PenaltyTestMark() { return g_GameController != nullptr && g_GameController->penalty_test_mark == 1; }

// The checker's penalty: the roll and the team's call; the zone mark on a call.
bool CallPenalty(Player& checker, const Player& target) {
  GameController* gc = g_GameController;
  if (gc == nullptr || checker.team == nullptr) return false;
  const std::int32_t to_puck = play::DistanceOf(checker, g_Puck);
  // The roll comes first, so the team is asked to assess a penalty only once it succeeds. A zero
  // from the team also means no call, and the roster entry then stays untouched.
  if (!gc->PenaltyRoll(checker.entry, checker.move_kind, Carries(target), to_puck)) return false;
  if (checker.team->AssessPenalty(checker.entry, checker.move_kind) == 0) return false;
  if (checker.entry != nullptr) {
    // The zone bit is cleared and then set again from the checker's present place, so a mark from
    // an earlier call cannot linger.
    const bool beyond = BeyondLine(checker.y, ToFixed(2800), play::EndOf(checker));
    checker.entry->state = static_cast<std::uint8_t>((checker.entry->state & ~TeamRosterEntry::kBeyondBlueLine) |
                                                     (beyond ? TeamRosterEntry::kBeyondBlueLine : 0));
  }
  return true;
}

// Q must be above 3.5, not equal to it. Step 14 makes the same tests inline, so a change here
// belongs there too.
bool PenaltyAllowed(const Player& checker, const Player& target, std::int32_t Q) {
  return (Q > kHard || PenaltyTestMark()) && checker.move_kind <= 6 && checker.side != target.side &&
         !checker.IsGoalie();
}

// A carrier hit hard enough loses the puck to the ice along his own course.
void MaybeLosePuck(Player& checker, Player& target, const CheckTrace& tr, std::int16_t lockout_checker,
                   std::int16_t lockout_target) {
  // With K set, the 2.3 threshold does not apply and even a weak hit can free the puck.
  if (!Carries(target) || (tr.H < kPuckLossHit && tr.K == 0)) return;
  // Both flags describe the target before this hit: callers run this ahead of KnockDown, which
  // masks the requests, and ahead of the steps that restart the hit timer.
  const bool hit_recently = target.recent_hit_timer != 0;
  const bool winding = (target.requests & kRequestShotWindup) != 0;
  bool lose = false;
  if (tr.K != 0) {
    // The floor of 1 keeps the divisor of the roll from being zero or negative. A control of 30 or
    // less loses the puck every time, since the remainder then stays below 30.
    const std::int32_t control = target.puck_control > 0 ? target.puck_control : 1;
    lose = RandomRemainder(control) < 30 || hit_recently || winding;
  } else {
    // Without K, only a target still marked by an earlier hit can lose the puck; from behind
    // (index 4) he must also be winding up or lose a coin toss.
    lose = hit_recently && (tr.index != 4 || winding || (RandomNext() & 1) != 0);
  }
  if (!lose) return;
  Puck& puck = *g_Puck;
  puck.SetCarrier(nullptr, nullptr);
  puck.SetHeading(target.heading);
  puck.speed = puck.base_speed = target.speed;
  checker.puck_lockout_timer = lockout_checker;
  target.puck_lockout_timer = lockout_target;
}

// The two skaters of the checker's side nearest each end, more than 600 apart in y.
bool DefenceSpread(const Player& checker) {
  if (g_ObjectRegistry == nullptr || checker.team == nullptr) return false;
  const auto end = static_cast<std::int32_t>(checker.team->end_flag);
  const Actor* first = g_ObjectRegistry->NextTeamSkater(1, end, checker.side);
  const Actor* second = g_ObjectRegistry->NextTeamSkater(0, end, checker.side);
  if (first == nullptr || second == nullptr) return false;
  // If both searches return the same skater the difference is 0, so a lone defender does not count
  // as spread.
  return Abs(first->y - second->y) > ToFixed(600);
}

// The carrier must be within 1800 of the middle and between the 4000 and 8000 lines toward the end
// given by his own team's flag. The registry search comes last, after the cheaper tests.
bool PenaltyShotDue(const Player& checker, const Player& target, std::int32_t Q) {
  const Puck* puck = g_Puck;
  const Team* own = checker.team;
  const Team* their = target.team;
  if (Q <= 0 || !Carries(target) || target.side == checker.side || target.slot == kGoalieSlot || puck == nullptr ||
      puck->blue_line_code != 1 || own == nullptr || their == nullptr)
    return false;
  const auto end = static_cast<std::int16_t>(their->end_flag != 0 ? 1 : 0);
  if (Abs(target.x) >= ToFixed(1800)) return false;
  if (!BeyondLine(target.y, ToFixed(4000), end) || BeyondLine(target.y, ToFixed(8000), end)) return false;
  if (own->PlayerAtPosition(5) == nullptr) return false;
  if (Options() == nullptr || Options()->penalty_shots == 0) return false;
  return DefenceSpread(checker);
}

void AwardPenaltyShot(Player& checker, Player& target) {
  // Flipping the low bit gives the target's side, as sides are 0 and 1 and PenaltyShotDue has
  // already refused a teammate.
  const std::int32_t carrier_side = checker.side ^ 1;
  if (g_Puck != nullptr) g_Puck->controlling_team = nullptr;
  if (g_GameController != nullptr) g_GameController->AwardPenaltyShot(carrier_side, target.slot);
  using W = core::PenaltyShotAwardedEvent;
  GameEvent* e = PostGameEvent(core::kEvtPenaltyShotAwarded, 0, &checker, 0);
  const std::uint32_t home = core::HomeFlag(static_cast<std::uint32_t>(carrier_side));
  const std::uint16_t id = target.PlayerId();
  e->slots[0] = target.roster_index;
  // The id is split low byte first: 0x1234 is stored as 0x34, then 0x12.
  e->slots[1] = static_cast<std::uint8_t>(id & 0xFF);
  e->slots[2] = static_cast<std::uint8_t>(id >> 8);
  e->flags = static_cast<std::uint8_t>(carrier_side == 1 ? 1 : 0);
  e->param3 = static_cast<std::uint16_t>((e->param3 & 0xFF00u) | home);
  SetPayloadWord(*e, W::kHomeFlag, home);
  SetPayloadWord(*e, W::kPlayerId, id);
  SetPayloadWord(*e, W::kController, target.controller != nullptr ? target.controller->settings_slot : 0);
  SetPayloadWord(*e, W::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
  SetPayloadWord(*e, W::kClockMinutes, static_cast<std::uint32_t>(g_ClockMinutes));
  SetPayloadWord(*e, W::kClockSeconds, static_cast<std::uint32_t>(g_ClockSeconds));
}

// Knocked down: the moves he was making end and the reaction plays.
void KnockDown(Player& p, std::int32_t reaction) {
  // Old requests are masked off before the knocked-down bit goes on. That bit makes a later check
  // on him stop at step 7.
  p.requests &= kHitRequestMask;
  p.ai_behaviour = 0;
  p.timer0 = 0;
  p.SetAnimState(reaction, 0, 1, 1.0f);
  p.requests |= kRequestKnockedDown;
}

std::int32_t Record(const Player& p, const GamePlayerRecord::Field& f) {
  return p.entry != nullptr ? static_cast<std::int32_t>(p.entry->record.Raw(f)) : 0;
}

}  // namespace

void Player::ResolveCheck() {
  CheckTrace& tr = g_CheckTrace;
  // Steps that are skipped leave zeros behind, and later ones count on it: a light hit never sets
  // k, so the lift test reads 0.
  tr = CheckTrace{};
  // 1.
  tr.step = 1;
  // K is 1 only for a team without controllers at difficulty 2. It lifts the puck-loss threshold
  // and the early stop for hits from behind.
  tr.K = team != nullptr && team->controller_count == 0 && SimDifficulty() == 2 ? 1 : 0;
  if (check_target == nullptr || check_target->kind != kKindPlayer || !HasCheckTarget()) return;
  Player& target = *static_cast<Player*>(check_target);
  // 2.
  tr.step = 2;
  const RegistryPair* pair = play::PairOf(*this, &target);
  if (pair == nullptr) return;
  tr.a = pair->heading;
  tr.dist = pair->distance;
  // Stays 0 unless a skater checks a goalie, so the crease test in step 8 cannot stop a goalie's
  // own check.
  const std::int32_t yT = !IsGoalie() && target.IsGoalie() ? Abs(target.y) : 0;
  // 3.
  tr.step = 3;
  tr.d = AngleDelta(heading, tr.a);
  const std::int32_t ad = Abs(tr.d);
  // Headings run 1024 to a turn, so 256 is a quarter: a target square to the side or behind is not
  // touched at all.
  if (ad >= 256) return;
  // 4. Momentum.
  tr.step = 4;
  // The sine a quarter turn on is the cosine, so s is half the checker's speed toward the target.
  // Speed 40 straight on gives about 20; with equal masses t is then about 10, and the target is
  // pushed by an eighth of that.
  tr.s = SinTimes(static_cast<std::int16_t>(ad + 256), static_cast<std::int16_t>(speed >> 17));
  std::int32_t divisor = (target.mass + mass) >> 16;
  if (divisor == 0) divisor = 1;  // weightless records
  tr.t = static_cast<std::int32_t>((static_cast<std::int64_t>(tr.s >> 8) * (mass >> 8)) / divisor);
  tr.u = tr.t - tr.s;
  // The cap is 176/256 of the speed limit, about 69%. It comes after s is taken, so the hit is
  // still graded on the uncapped speed.
  const std::int32_t cap = 176 * (speed_limit >> 8);
  if (speed > cap) speed = cap;
  Push(*this, tr.a + 512, IsGoalie() ? tr.u >> 2 : tr.u >> 1);
  Push(target, tr.a, tr.t >> 3);
  // 5.
  tr.step = 5;
  const std::uint32_t checking = IsGoalie() ? (kRequestCheck | kRequestShotWindup) : kRequestCheck;
  // Contact within a quarter turn has already shared momentum; only an asked-for check within an
  // eighth of a turn goes on to be graded.
  if (ad >= 128 || (requests & checking) == 0) return;
  // 6.
  tr.step = 6;
  burst_speed = 0;
  if (speed > speed_limit / 2) speed = speed_limit / 2;
  // 7.
  tr.step = 7;
  if (target.requests >= kRequestKnockedDown) return;
  // 8. A goalie in his crease is not checked from in front of it.
  tr.step = 8;
  if (target.IsGoalie() && yT >= ToFixed(7600) && yT <= ToFixed(8800) && Abs(x) <= ToFixed(1400)) return;
  // 9. Direction.
  tr.step = 9;
  // Near 0 the blow travels the way the target faces, so it comes from behind; past 384 it comes
  // from the front. Indexes are even to leave room for the harder variant at index + 1.
  tr.e = AngleDelta(target.facing, tr.a);
  if (play::Handedness(target) != 0) tr.e = -tr.e;
  const std::int32_t ae = Abs(tr.e);
  if (ae > 384) {
    tr.index = 0;
    tr.F = 2 * kOne;
    tr.P = -2 * kOne;
  } else if (ae > 128) {
    tr.index = tr.e < 0 ? 2 : 6;
    tr.F = kOne;
    tr.P = -kOne;
  } else {
    tr.index = 4;
    tr.flags |= 4;
    tr.F = -0x28000;
    if (move_kind == 3) {
      // The changed move kind also reaches the later penalty roll, along with the milder F of -1.5
      // in place of -2.5.
      move_kind = 2;
      tr.F = -0x18000;
    }
    const std::int32_t penalties = Options() != nullptr ? Options()->penalties : 0;
    tr.P = penalties > 1 ? penalties * kOne : 0;
  }
  // 10.
  tr.step = 10;
  // The check is used up here. Stops before this step leave the target set, while later code works
  // through the reference taken in step 1.
  check_target = nullptr;
  check_target_slot = 0;
  // 11. Closing speed of both.
  tr.step = 11;
  // Adds half the target's speed toward the checker to the checker's full speed toward him, as s
  // is already halved. A checker at 20 meeting a target at 10 gives 25, which passes 18 but not
  // 28; a target skating away lowers the sum.
  const std::int32_t v = SinTimes(static_cast<std::int16_t>(AngleDelta(target.heading, (tr.a - 512) & 1023) + 256),
                                  static_cast<std::int16_t>(target.speed >> 17)) +
                         2 * tr.s;
  if (v > ToFixed(18)) {
    tr.F += 2 * kOne;
    tr.P += kOne;
  }
  if (v > ToFixed(28)) tr.F += 2 * kOne;
  // 12.
  tr.step = 12;
  if (target.recent_hit_timer != 0) {
    tr.F += kOne;
    tr.P += kOne;
  }
  if (ad < 50) {
    tr.F += kOne;
    tr.P += kOne;
    if (ad < 16 || (RandomNext() & 31) < 11) tr.F += kOne;
  }
  if (target.requests > 255) tr.F += kOne;
  if (Carries(target))
    tr.P -= kOne;
  else
    tr.P += 2 * kOne;
  if (mass - target.mass > ToFixed(20)) tr.F += kOne;
  // 13. The hit value and the penalty value.
  tr.step = 13;
  const std::int32_t N = team != nullptr && team->controller_count == 0 ? kOne : 0;
  // With a strength of 80.0, F = 5 gives 0.81 * 5 + 0.7, about 4.8 and hard; F = 3 gives about 3.1
  // and light. A negative F from behind can bring H below zero.
  tr.H = Mul16(Mul16(checking_strength, kRate), tr.F) + kBase;
  tr.Q = Mul16(Mul16(static_cast<std::int64_t>(roughness) << 16, kRate), tr.P - N) + kBase;
  // 14. From behind: nobody goes down but for one word in 48; a penalty may follow.
  tr.step = 14;
  // The roll stands first, so each check that gets this far uses one random word, whatever its
  // direction.
  if (RandomRemainder(24) != 1 && tr.index == 4 && tr.K == 0) {
    if (!(tr.Q > kHard || PenaltyTestMark())) return;
    if (move_kind > 6 || side == target.side || IsGoalie()) return;
    CallPenalty(*this, target);
    return;
  }
  // 15.
  tr.step = 15;
  // Decides whether step 27 posts the contact event. It stays set even if a penalty shot later
  // lowers H to 3.5.
  if (tr.H > kHard) tr.flags |= 0x20;
  tr.type = core::kEvtCheck3;
  tr.value = 100;
  bool hip_reaction = false;
  if (target.IsGoalie()) {
    // 16.
    tr.step = 16;
    GoalieKnockDown(tr.H, tr.index, target, tr.a);
    tr.flags |= 0x80;
    tr.T = 0;
  } else {
    if (tr.H < kHard) {
      // 17. A light hit: a stumble.
      tr.step = 17;
      tr.reaction = AC_STUMBLE;
      if (tr.H == 0) {
        Push(target, tr.a, tr.t >> 3);
        tr.T = 614;
      } else {
        Push(target, tr.a, tr.t >> 2);
        tr.T = 1228;
        TryStartFight(target);
      }
      MaybeLosePuck(*this, target, tr, Wrap16(tr.T), Wrap16(tr.T >> 1));
    } else {
      // 18. A hard hit: the reaction by direction.
      tr.step = 18;
      // Only a hit above 3.5 takes the odd variant; exactly 3.5 keeps the even one.
      tr.k = tr.H > kHard ? tr.index + 1 : tr.index;
      if (current_action == AC_CHECK_HIP_LEFT || current_action == AC_CHECK_HIP_RIGHT) {
        const bool odd = (tr.k & 1) != 0;
        if (tr.e < 0)
          tr.reaction = odd ? AC_CHECKED_HIP_TO_BACK : AC_CHECKED_HIP_LEFT;
        else
          tr.reaction = odd ? AC_CHECKED_HIP_TO_STOMACH : AC_CHECKED_HIP_RIGHT;
        tr.type = core::kEvtCheck1;
        // The random number is drawn even when k is even and the product is 0.
        tr.value = 150 + (tr.k & 1) * static_cast<std::int32_t>(SimCoreRandomRange(100));
        hip_reaction = true;
      } else {
        if (tr.k == 1 && (RandomNext() & 1) != 0) tr.k = 0;
        tr.reaction = kReaction[tr.k & 7];
      }
      // H >> 18 is a quarter of the whole hit value: 3.5 gives 409, 4.8 gives 1023 and 8.2 gives
      // 1637.
      tr.T = 614 * (tr.H >> 18) + 409;
      MaybeLosePuck(*this, target, tr, Wrap16(tr.T), Wrap16(tr.T));
    }
    // 19. A penalty shot for a carrier stopped on a clear run at the net.
    tr.step = 19;
    if (PenaltyShotDue(*this, target, tr.Q)) {
      AwardPenaltyShot(*this, target);
      // H at exactly 3.5 rules out an injury below, and Q at 0 keeps a second punishment off the
      // same hit unless the test mark is set.
      tr.H = kHard;
      tr.Q = 0;
    }
    // 20. The penalty call, the temper, the contact event's grade.
    tr.step = 20;
    if (tr.H > 0) {
      if (PenaltyAllowed(*this, target, tr.Q) && CallPenalty(*this, target)) tr.flags |= 8;
      AddTemper(tr.H > kHard || PenaltyTestMark() ? 80 : 70);
      if (!hip_reaction) {
        if (move_kind == 1) {
          tr.type = core::kEvtCheck2;
          // An H of 4.75 is worth 218 here and 224 by the next formula; a light hit of 2 is worth
          // 210 by the last.
          tr.value = Whole16(8 * static_cast<std::int64_t>(tr.H) + ToFixed(180));
        } else if (tr.H >= kHard) {
          tr.value = Whole16(16 * static_cast<std::int64_t>(tr.H) + ToFixed(148));
        } else {
          tr.value = Whole16(30 * (static_cast<std::int64_t>(tr.H) + ToFixed(5)));
        }
      }
    }
    // 21. The target goes down.
    tr.step = 21;
    const std::int32_t w = RandomNext();
    // Unless the draw spares it, a reaction other than a stumble or a hit from behind becomes the
    // plain frontal fall, and the trace keeps the replacement.
    if (!(w % 4 == 1 || tr.reaction == AC_STUMBLE || tr.reaction == AC_HIT_FROM_BEHIND))
      tr.reaction = AC_HIT_FROM_FRONT;
    KnockDown(target, tr.reaction);
    // 22.
    if (tr.H <= 1) {
      // A hit worth nothing ends here with the timers of step 28 but no lift, spin, rebound or
      // event. The step is set to 28 so the trace reads as a full run.
      tr.step = 22;
      target.spin_rate = 0;
      target.knock_down_timer = Wrap16(tr.T);
      target.recent_hit_timer = Wrap16(tr.T + 3072);
      tr.step = 28;
      return;
    }
    // 23. The lift test; no lifts once the match has had an injury.
    tr.step = 23;
    target.spin_angle = static_cast<std::int32_t>(target.facing) << 16;
    bool l1 = tr.k == 1 && (RandomNext() & 31) == 1;
    bool l2 = (tr.k & 1) != 0 || move_kind < 4;
    if (LeagueInjuries(0) + LeagueInjuries(1) >= 1) l1 = l2 = false;
    // 24.
    if (l1 || (l2 && target.speed > ToFixed(21))) {
      tr.step = 24;
      if (tr.index != 0) {
        // Whole-number division gives a lift of 5 to 13 here and 10 to 18 for a hit from the
        // front.
        target.vertical_speed = ToFixed(53 * ((RandomNext() & 15) + 10) / 100);
      } else {
        target.vertical_speed = ToFixed(53 * ((RandomNext() & 15) + 20) / 100);
        const std::int32_t injuries = Options() != nullptr ? Options()->injuries : 0;
        const std::int32_t c = LeagueInjuries(core::LeagueSide(target.side));
        if (injuries != 0 && g_GameController != nullptr && g_GameController->IsSituation(kSituationLivePlay) &&
            target.entry != nullptr && target.entry->state == TeamRosterEntry::kOnIce && c < 2) {
          const std::int32_t R = RandomRemainder(300);
          const bool no_minors = team != nullptr && team->penalties.pendingMinors == 0 && target.team != nullptr &&
                                 target.team->penalties.pendingMinors == 0;
          // With injuries at 1, no earlier ones and a resistance of 50 the limit is 22; the rare
          // l1 lift raises it to 54.
          const std::int32_t limit =
              2 * (16 * (l1 ? 1 : 0) + injuries) + 70 - 8 * c - Record(target, GamePlayerRecord::injuryResistance);
          if (tr.H > kHard && no_minors && R < limit) {
            target.entry->state |= TeamRosterEntry::kInjured;
            target.requests |= kRequestInjured | kRequestLeaveIce;
            target.action_word = Whole16(ToFixed(RandomNext() & 31) + 8 * static_cast<std::int64_t>(tr.H));
            AddTemper(100);
            tr.flags |= 0x10;
          }
        }
      }
      tr.T = 3399;
    }
    // 25.
    tr.step = 25;
    // A dead-centre hit has d = 0 and gives no spin; the sign of d sets the direction. The speed
    // used is the one already cut in step 6.
    target.spin_rate =
        SinTimes(static_cast<std::int16_t>(tr.d), static_cast<std::int16_t>((tr.dist >> 16) * (speed >> 16))) >> 8;
  }
  // 26. A light checker bounces off a heavier player.
  tr.step = 26;
  if (tr.index != 4) {
    const std::int32_t r = RandomNext() & 15;
    // Weights of 180 against 200 compare 90 with 100 - r, so the checker is light enough only when
    // r is below 10; even then a coin toss can spare him.
    const auto wc = static_cast<std::uint16_t>((contact::RecordWeight(*this) - 100) / 2 + 50);
    const auto wt = static_cast<std::uint16_t>((contact::RecordWeight(target) - 100) / 2 - r + 50);
    if (wc < wt && (RandomNext() & 1) == 0 && requests < kRequestKnockedDown && !IsGoalie() &&
        current_action != AC_CHECK_CROSS && current_action != AC_CHECK_SLASH) {
      const std::int32_t fall = current_action == AC_CHECK_HIP_LEFT    ? AC_CHECKED_HIP_LEFT
                                : current_action == AC_CHECK_HIP_RIGHT ? AC_HIT_FROM_RIGHT
                                                                       : AC_HIT_FROM_FRONT;
      KnockDown(*this, fall);
      tr.flags |= 0x40;
    }
  }
  // 27.
  tr.step = 27;
  if ((tr.flags & 0x20) != 0) PostContactEvent(tr.type, &target, static_cast<std::uint16_t>(tr.value), tr.flags);
  // 28.
  tr.step = 28;
  target.knock_down_timer = Wrap16(tr.T);
  // The recent-hit mark outlasts the time down by 3072, so a second hit soon after he is up still
  // counts as a repeat.
  target.recent_hit_timer = Wrap16(tr.T + 3072);
}

}  // namespace game
