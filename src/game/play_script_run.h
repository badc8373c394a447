/*
 * Interprets a play script's byte-code for one player. RunIn starts at offset 0 and follows the
 * instructions until one settles a behaviour in result_ and returns 1, or the run ends with 0. The
 * context supplies what is read from the game and takes what is written back. Branches pick the
 * sequence, queue and zone instructions prepare actions and the second target, and PickAction or
 * GoHome decides. Timer 0, the resume point, the sequence start, the queue and the pass selection
 * carry over between runs through the context, while the hysteresis offsets stay in the machine.
 */
#pragma once
// The play-script machine's run, written once for any context and included only by the
// machine's own files: play_script.cpp runs it against the abstract context (tests, the
// fuzz target, pscc run), play_script_match.cpp against the match's. The match's context
// is final, so a match run calls its answers directly instead of through a virtual call
// each.
#include <cstdint>
#include <cstdlib>

#include "game/play_script.h"

namespace game {

namespace play_script_run {

// The hysteresis of the puck-beyond-centre tests: 200 units.
constexpr std::int32_t kHysteresis = ToFixed(200);
// Applied to each axis by itself in WithinOf, so the area is a square around the point.
constexpr std::int32_t kNearHome = ToFixed(300);
// Timer 0 values the machine sets (frames of play: 68 a frame).
constexpr std::int16_t kGoHomeTimer = 8192;
// At 68 a frame this lasts about 18 frames, the next two about 21 and 30.
constexpr std::int16_t kSkateTimer = 1228;
constexpr std::int16_t kPursueTimer = 1433;
constexpr std::int16_t kDefendTimer = 2048;

// The strategy parameter each strategy sub-command compares.
inline int StrategyIndex(std::uint8_t sub) {
  // The sub-codes do not follow the parameter order (35 belongs to parameter 2), so the index
  // cannot be worked out by subtraction. Any other code gives -1, which makes the test false.
  switch (sub) {
    case 24:
      return 0;
    case 25:
      return 1;
    case 35:
      return 2;
    case 26:
      return 3;
    case 27:
      return 4;
    case 28:
      return 5;
    case 29:
      return 6;
    default:
      return -1;
  }
}

}  // namespace play_script_run

// Table entries are 16-bit offsets, low byte first: entry 3 is read from operand bytes 6 and 7.
// Nothing is checked here, so k has to lie inside the instruction's table.
inline std::uint16_t PlayScriptMachine::TableTarget(const PlayScriptInstruction& in, int k) const {
  const std::uint32_t at = in.operands + 2u * static_cast<std::uint32_t>(k);
  return static_cast<std::uint16_t>(image_[at] | (image_[at + 1] << 8));
}

// Translates between a zone on the rink and the zone as the script numbers it for this player,
// mirrored by his role and by his team's end. An invalid zone gives -1, which PushArgument skips
// and ZoneBranch takes as the end of the run.
template <class Context>
int PlayScriptMachine::PlayerZone(Context& c, int zone) const {
  if (zone < 0 || zone >= kPlayScriptZones) return -1;
  if (PlayScriptMirrorsLeftRight(c.Role())) zone = MirrorZoneLeftRight(zone);
  if (c.EndFlag() != 0) zone = MirrorZoneEndToEnd(zone);
  return zone;
}

// Both axes have to be strictly under 300 units. A point 299 off on each counts as reached
// although it is some 423 units away; one 300 off on a single axis does not.
template <class Context>
bool PlayScriptMachine::WithinOf(Context& c, RinkVector point) const {
  const RinkVector at = c.Position();
  return std::llabs(static_cast<std::int64_t>(point.x) - at.x) < play_script_run::kNearHome &&
         std::llabs(static_cast<std::int64_t>(point.y) - at.y) < play_script_run::kNearHome;
}

template <class Context>
void PlayScriptMachine::ClearActionQueue(Context& c) {
  // Every entry back to its empty value and no head, in one copy of the empty queue.
  c.Queue() = PlayScriptQueue{};
}

// Puts an action at the head of the queue. The code is also its index in the entry pool, so an
// action is queued at most once, and queuing it again moves it to the front with the new base
// weight. Codes out of range are ignored.
template <class Context>
void PlayScriptMachine::QueueAction(Context& c, int code, std::uint8_t base_weight) {
  if (code < 0 || code >= kPlayScriptBehaviours) return;
  PlayScriptQueue& queue = c.Queue();
  const auto code_byte = static_cast<std::uint8_t>(code);
  // Take the entry out of the list first: linking it again as it stands would close a
  // loop through the pool.
  std::uint8_t* link = &queue.head;
  // A link outside the pool marks the end of the list. The guard limits the walk to the pool's
  // size, so even a damaged list that loops cannot hang it.
  for (int guard = 0; guard < kPlayScriptBehaviours && *link < kPlayScriptBehaviours; ++guard) {
    if (*link == code_byte) {
      *link = queue.entries[code_byte].next;
      break;
    }
    link = &queue.entries[*link].next;
  }
  PlayScriptAction& entry = queue.entries[code_byte];
  entry.code = code_byte;
  // Only the base weight is known here; PickAction has WeighAction fill this in when it chooses.
  entry.weight = 0;
  entry.base_weight = base_weight;
  entry.next = queue.head < kPlayScriptBehaviours ? queue.head : PlayScriptAction::kNoNext;
  queue.head = code_byte;
  // Queuing a forward pass drops any earlier pass selection. An instruction that names the
  // receivers therefore has to come after the queue instruction, or PickAction finds mode 0 and
  // leaves the pass unscripted.
  if (code == kBehaviourForwardPass) {
    PlayScriptPassTarget target = c.PassTarget();
    target.mode = 0;
    c.SetPassTarget(target);
  }
}

// The first valid zone also becomes the second target, where a skate will go. Three zones are kept
// and later ones overwrite the third: 1, 2, 3, 4 leaves 1, 2, 4. An invalid zone takes no place.
template <class Context>
void PlayScriptMachine::PushArgument(Context& c, int zone) {
  if (zone < 0 || zone >= kPlayScriptZones) return;
  if (argument_count_ == 0) c.SetSecondTarget(c.ZoneCentre(zone));
  if (argument_count_ < 3) {
    arguments_[argument_count_++] = static_cast<std::uint8_t>(zone);
  } else {
    arguments_[2] = static_cast<std::uint8_t>(zone);
  }
}

// Adjusts the base weight to the player and the moment and stores the result in the entry, where
// PickAction reads it again. Weights are bytes and wrap instead of stopping at 255: 230 + 50 gives
// 24.
template <class Context>
std::uint8_t PlayScriptMachine::WeighAction(Context& c, PlayScriptAction& entry) {
  const auto byte = [](std::int64_t v) { return static_cast<std::uint8_t>(v); };
  std::uint8_t w = entry.base_weight;
  switch (entry.code) {
    case kBehaviourSkate:
      if (c.Behaviour() == kBehaviourSkate) w = byte(w + 50);
      break;
    case kBehaviourShoot:
      w = byte(w + c.Roughness() / 4 + c.ShotAccuracy() / 2);
      break;
    case kBehaviourAttackPass:
      if (c.PuckIsFree()) {
        w = 2;
      } else if (c.ScoringValue() > 35) {
        w = byte(w + 50);
      }
      break;
    case kBehaviourPursue:
      // Base 20 with roughness 40 and puck control 40 gives (20 + 10 + 10) * 2 = 80. Against a
      // goalie the weight is 4, whatever the base.
      w = c.CarrierIsGoalie() ? 4 : byte((w + c.Roughness() / 4 + c.PuckControl() / 4) * 2);
      break;
    case kBehaviourWindup:
    case kBehaviourDumpIn:
      if (c.ScoringValue() > 70) w = byte(w + 25);
      if (c.Fatigue() > 4095) w = byte(w + 40);
      // The division comes last, so it cuts the bonuses as well: 100 + 25 + 40 = 165 becomes 20.
      if (std::llabs(static_cast<std::int64_t>(c.Position().y)) > ToFixed(3600)) w = static_cast<std::uint8_t>(w / 8);
      break;
    case kBehaviourDefend:
      // Base 200 with roughness 50 gives 54. A base below roughness + 96 wraps round to a high
      // weight: 100 gives 210.
      w = byte(static_cast<std::int64_t>(w) - c.Roughness() - 96);
      break;
    case kBehaviourQuickShot:
      // The two bonuses are independent and can add up to 80.
      if (BeyondLine(c.Position().y, ToFixed(8600), static_cast<std::int16_t>(c.EndFlag()))) w = byte(w + 30);
      if (c.StrategyParam(4) == 0) w = byte(w + 50);
      break;
    default:
      // Forward pass: the rating it would add is never written, so it adds nothing.
      break;
  }
  entry.weight = w;
  return w;
}

// Chooses the behaviour. While timer 0 runs the current one is kept; once it is 0 the queue is
// weighed and one action drawn. The switch below then sets the timer and stores at as the resume
// point for the behaviours that last, so the next run can come back to this instruction.
template <class Context>
int PlayScriptMachine::PickAction(Context& c, std::uint16_t at) {
  using namespace play_script_run;
  std::uint8_t result;
  if (c.Timer0() != 0) {
    result = c.Behaviour();
  } else {
    PlayScriptQueue& queue = c.Queue();
    std::uint8_t codes[kPlayScriptBehaviours];
    const int count = queue.Codes(codes);
    // With nothing queued the player holds, and the 0 tells the caller that nothing was picked.
    if (count == 0) {
      result_ = kBehaviourHold;
      return 0;
    }
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += WeighAction(c, queue.entries[codes[i]]);
    // Stands when there is just one action or when all weights are 0; no random word is drawn
    // then.
    result = codes[0];
    if (count > 1 && sum > 0) {
      // The remainder of the unsigned word: a signed one would be negative half the
      // time and always take the newest entry.
      std::int64_t r = static_cast<std::int64_t>(c.RandomWord() % static_cast<std::uint64_t>(sum));
      result = codes[count - 1];
      // Each weight is taken off r until it reaches 0 or less. With weights 30 and 70, r runs from
      // 0 to 99: 0 to 30 takes the first action, 31 to 99 the second.
      for (int i = 0; i < count; ++i) {
        r -= queue.entries[codes[i]].weight;
        if (r <= 0) {
          result = codes[i];
          break;
        }
      }
    }
  }
  switch (result) {
    case kBehaviourSkate:
      // The target is copied only on a fresh pick, so a second target changed while the timer runs
      // does not turn the player round.
      if (c.Timer0() == 0) {
        c.SetTarget(c.SecondTarget());
        c.SetTimer0(kSkateTimer);
      }
      c.SetResumePoint(at);
      if (WithinOf(c, c.Target())) result = kBehaviourHold;
      break;
    case kBehaviourPursue:
      if (c.Timer0() == 0) c.SetTimer0(kPursueTimer);
      c.SetResumePoint(at);
      break;
    case kBehaviourForwardPass:
      // A selection made since the pass was queued turns it into the scripted pass.
      if (c.PassTarget().mode > 0) result = kBehaviourScriptedPass;
      break;
    case kBehaviourHold:
    case kBehaviourCover:
      c.SetResumePoint(at);
      break;
    case kBehaviourDefend:
      if (c.Timer0() == 0) c.SetTimer0(kDefendTimer);
      c.SetResumePoint(at);
      break;
    default:
      break;
  }
  result_ = result;
  return 1;
}

// Tells whether the puck is past the centre of its own zone, seen in the team's direction. The
// line shifts 200 units against the last answer so that a puck near it does not flicker. With the
// centre at 0 and the last answer beyond, the line is at -200 and a puck at -150 is still beyond.
// At -250 it is not, and the line moves to 200.
template <class Context>
bool PlayScriptMachine::BeyondCentre(Context& c, bool along_y) {
  const int zone = c.PuckZone();
  if (zone < 0 || zone >= kPlayScriptZones) return false;
  const RinkVector centre = c.ZoneCentre(zone);
  const RinkVector puck = c.PuckPosition();
  std::int32_t& hysteresis = along_y ? hysteresis_y_ : hysteresis_x_;
  const std::int64_t value = along_y ? puck.y : puck.x;
  const std::int64_t line = static_cast<std::int64_t>(along_y ? centre.y : centre.x) - hysteresis;
  const bool beyond = value > line;
  hysteresis = beyond ? play_script_run::kHysteresis : -play_script_run::kHysteresis;
  // The offset follows the rink's own axis; only the answer is turned round for end flag 1.
  return beyond == (c.EndFlag() == 0);
}

// Evaluates the condition of an if instruction. Operands out of range make the zone and role tests
// false, including sub-code 9, which otherwise asks for the puck to be elsewhere.
template <class Context>
bool PlayScriptMachine::TestHolds(Context& c, const PlayScriptInstruction& in) {
  const int v = in.operand;
  switch (in.sub_code) {
    case 5:
    case 9: {
      if (v >= kPlayScriptZones) return false;
      // Mirrored end to end only, not left to right by role as PlayerZone does.
      const int zone = c.EndFlag() != 0 ? MirrorZoneEndToEnd(v) : v;
      return (c.PuckZone() == zone) == (in.sub_code == 5);
    }
    case 6:
      return v < kPlayScriptRoles && c.Role() == v;
    case 10: {
      const int role = c.CarrierRole();
      if (role < 0) return false;
      // Operands 10 and 9 name groups here: 10 means roles 3 and 4, and 9 means roles 0 to 2 and 7
      // to 9. Other values are compared with the role itself.
      if (v == 10) return role == 3 || role == 4;
      if (v == 9) return role < 3 || (role >= 7 && role <= 9);
      return role == v;
    }
    case 16:
      return v < c.ScoringValue();
    case 23:
      return BeyondCentre(c, false);
    case 30:
      return BeyondCentre(c, true);
    case 32:
      return c.AbsoluteManpower() == v;
    case 33: {
      if (v >= kPlayScriptRoles) return false;
      return c.MateBusyOrAway(PlayScriptMirrorsLeftRight(c.Role()) ? MirrorRoleLeftRight(v) : v);
    }
    case 34:
      return c.OpponentsBehindOutweigh();
    default: {
      const int n = play_script_run::StrategyIndex(in.sub_code);
      return n >= 0 && c.StrategyParam(n) == v;
    }
  }
}

// Replaces the whole queue. Each action goes in at the head, so the last one in the instruction
// ends up first. Weighted items take two bytes, code then weight; plain ones take one and get the
// default weight. The top bit of a code byte is masked off.
template <class Context>
void PlayScriptMachine::QueueActions(Context& c, const PlayScriptInstruction& in) {
  ClearActionQueue(c);
  const bool weighted = in.opcode == kOpQueueWeighted;
  for (std::uint32_t i = 0; i < in.items; ++i) {
    if (weighted) {
      QueueAction(c, image_[in.operands + 2 * i] & 0x7F, image_[in.operands + 2 * i + 1]);
    } else {
      QueueAction(c, image_[in.operands + i] & 0x7F, kPlayScriptDefaultWeight);
    }
  }
}

// The table branches' entries: each opcode dispatched once, in the run's switch.
template <class Context>
int PlayScriptMachine::PossessionEntry(Context& c) {
  // Negative when no scripted command applies. Code 53 matters only while the opponents have the
  // puck, and code 50 only while the player's own team has it.
  const int scripted = c.ScriptedCode();
  switch (c.Possession()) {
    case PlayScriptPossession::kNobody:
      return kEntryLoose;
    case PlayScriptPossession::kOpponents:
      return scripted == 53 ? kEntryOpponents53 : kEntryOpponents;
    default:
      if (scripted < 0) return c.PlayerCarriesPuck() ? kEntryCarrier : kEntryMate;
      if (scripted == 50) return kEntryScripted50;
      return c.PlayerCarriesPuck() ? kEntryScriptedCarrier : kEntryScriptedMate;
  }
}

template <class Context>
int PlayScriptMachine::ManpowerEntry(Context& c) {
  // Opcode 12 compares the running team with its opponent, whichever side each is.
  const int difference = c.Manpower() + (c.GoaliePulled(true) ? 1 : 0) - (c.GoaliePulled(false) ? 1 : 0);
  // A team one man down that has pulled its goalie comes to -1 + 1 = 0 and takes the middle entry.
  return difference < 0 ? 0 : (difference == 0 ? 1 : 2);
}

// Four and five men have their own entries; every other count shares the last one.
template <class Context>
int PlayScriptMachine::CountEntry(Context& c) {
  const int count = c.OnIceCount();
  return count == 4 ? 0 : (count == 5 ? 1 : 2);
}

// A short-handed team's roles 8 and 9 go with their twins: 8 with 7 (wings), the lone
// forward 9 with the centre. Another role has no entry (-1): the run goes on past the
// table.
template <class Context>
int PlayScriptMachine::RoleEntry(Context& c) {
  switch (c.Role()) {
    case 3:
    case 4:
      return 0;
    case 1:
    case 2:
    case 7:
    case 8:
      return 1;
    case 0:
    case 9:
      return 2;
    case 5:
    case 6:
      return 3;
    default:
      return -1;
  }
}

// Picks the sequence for the puck's zone as the player sees it. A false return ends the run, since
// an invalid zone has no table entry.
template <class Context>
bool PlayScriptMachine::ZoneBranch(Context& c, const PlayScriptInstruction& in, std::uint32_t& pc) {
  const int zone = PlayerZone(c, c.PuckZone());
  if (zone < 0) return false;
  // Back in the sequence it left, the player resumes where he was.
  const std::uint16_t target = TableTarget(in, zone);
  // The comparison is by target, so two zones whose entries point to the same sequence count as
  // one, and the puck moving between them does not restart it.
  if (c.SequenceStart() == target && c.ResumePoint() != 0) {
    pc = c.ResumePoint();
  } else {
    // A new sequence starts with timer 0 cleared; otherwise PickAction would hold on to the
    // behaviour of the old one.
    c.SetSequenceStart(target);
    c.SetTimer0(0);
    pc = target;
  }
  return true;
}

// Sets home in steps of 40 units across and 79 along. a = 10 and b = 20 give (400, 1580), or
// (-400, -1580) with end flag 1. A mirrored role at that end has x turned twice and gets 400
// again. Clearing timer 0 makes a following go-home instruction set out afresh.
template <class Context>
void PlayScriptMachine::SetHome(Context& c, const PlayScriptInstruction& in) {
  std::int32_t x = ToFixed(40 * in.a);
  std::int32_t y = ToFixed(79 * in.b);
  if (PlayScriptMirrorsLeftRight(c.Role())) x = -x;
  if (c.EndFlag() != 0) {
    x = -x;
    y = -y;
  }
  c.SetSecondTarget({x, y});
  c.SetTimer0(0);
}

// Takes three stages over successive runs: with timer 0 at 0 it sets the target and skates; on
// arrival it holds or covers, depending on the opcode; in between PickAction keeps the current
// behaviour, because the timer is running.
template <class Context>
void PlayScriptMachine::GoHome(Context& c, const PlayScriptInstruction& in, std::uint16_t at) {
  if (c.Timer0() == 0) {
    c.SetTarget(c.SecondTarget());
    c.SetTimer0(play_script_run::kGoHomeTimer);
    result_ = kBehaviourSkate;
  } else if (WithinOf(c, c.Target())) {
    result_ = in.opcode == kOpGoHome ? kBehaviourHold : kBehaviourCover;
  } else {
    PickAction(c, at);
  }
  // Stored after PickAction and on every path, so whichever stage applied, this instruction can be
  // resumed.
  c.SetResumePoint(at);
}

// Selects one or two receivers and stores their number as the mode, which PickAction reads to tell
// a scripted pass from a plain one. Roles are mirrored for a player on the mirrored side.
template <class Context>
void PlayScriptMachine::ChoosePassTarget(Context& c, const PlayScriptInstruction& in) {
  const std::uint8_t first = image_[in.operands];
  int role = first & 0x7F;
  int second = in.items == 2 ? (image_[in.operands + 1] & 0x7F) : 255;
  // A role out of range names nobody: the selection is left as it stands.
  if (role >= kPlayScriptRoles || (in.items == 2 && second >= kPlayScriptRoles)) return;
  if (PlayScriptMirrorsLeftRight(c.Role())) {
    role = MirrorRoleLeftRight(role);
    if (in.items == 2) second = MirrorRoleLeftRight(second);
  }
  PlayScriptPassTarget target;
  target.mode = static_cast<std::uint8_t>(in.items);
  // A single role 11 means whichever player the team has flagged. If there is none, the next line
  // sets mode 0 and a forward pass stays a plain one.
  if (in.items == 1 && role == 11) role = c.RoleOfFlaggedPlayer();
  if (in.items == 1 && role == kNoFlaggedRole) target.mode = 0;
  target.first = static_cast<std::uint8_t>(role);
  target.second = static_cast<std::uint8_t>(second);
  c.SetPassTarget(target);
}

template <class Context>
int PlayScriptMachine::RunIn(Context& c) {
  result_ = c.Behaviour();
  std::uint32_t pc = 0;
  for (;;) {
    // Scripts can branch back to earlier offsets, so the budget is checked before each instruction
    // to end one that loops.
    if (BudgetSpent(pc)) return 0;
    // A read past the image ends the run as opcode 0 does.
    const PlayScriptInstruction* decoded = Decoded(pc);
    if (decoded == nullptr) return 0;
    const PlayScriptInstruction& in = *decoded;
    ++steps_;
    if (tracer_ != nullptr) tracer_->OnInstruction(in);
    // Resume points are 16-bit offsets; an instruction beyond them cannot be one.
    const std::uint16_t at = in.offset <= 0xFFFF ? static_cast<std::uint16_t>(in.offset) : 0;
    switch (in.opcode) {
      case kOpJump:
        pc = in.target;
        break;
      case kOpPick:
        // Cleared first because PickAction sets it again only for behaviours that last. After a
        // shot or a pass it stays 0, and the next zone branch starts the sequence from its
        // beginning.
        c.SetResumePoint(0);
        return PickAction(c, at);
      case kOpIf:
        // An if without a decoded sub-command counts as true and falls through.
        pc = in.sub == nullptr || TestHolds(c, in) ? in.Next() : in.SkipTarget();
        break;
      case kOpQueue:
      case kOpQueueWeighted:
        QueueActions(c, in);
        pc = in.Next();
        break;
      case kOpZones:
        for (std::uint32_t i = 0; i < in.items; ++i) PushArgument(c, PlayerZone(c, image_[in.operands + i] & 0x7F));
        pc = in.Next();
        break;
      // Each entry chosen lies inside its opcode's table.
      case kOpByPossession:
        pc = TableTarget(in, PossessionEntry(c));
        break;
      case kOpByManpower:
        pc = TableTarget(in, ManpowerEntry(c));
        break;
      case kOpByCount:
        pc = TableTarget(in, CountEntry(c));
        break;
      case kOpByRole: {
        const int entry = RoleEntry(c);
        pc = entry < 0 ? in.Next() : TableTarget(in, entry);
        break;
      }
      case kOpByZone:
        if (!ZoneBranch(c, in, pc)) return 0;
        break;
      case kOpHome:
        SetHome(c, in);
        pc = in.Next();
        break;
      case kOpWaitHome:
        // Until the player is near the second target, each run that gets here ends skating and
        // leaves this instruction as the resume point. The target is renewed only while timer 0 is
        // 0; once he is there, the run goes on.
        if (!WithinOf(c, c.SecondTarget())) {
          c.SetResumePoint(at);
          if (c.Timer0() == 0) c.SetTarget(c.SecondTarget());
          result_ = kBehaviourSkate;
          return 1;
        }
        pc = in.Next();
        break;
      case kOpGoHome:
      case kOpGoHomeCover:
        GoHome(c, in, at);
        return 1;
      case kOpNop:
        pc = in.Next();
        break;
      case kOpPassTo:
        ChoosePassTarget(c, in);
        pc = in.Next();
        break;
      default:
        // Opcode 0, the spare end codes and every byte above 31.
        return 0;
    }
  }
}

}  // namespace game
