// The play-script instruction set, its decoder and the machine that runs it.
#include "game/play_script.h"

#include <cstdlib>

#include "core/byte_io.h"
#include "platform/log.h"

namespace game {

namespace {

constexpr PlayScriptOpcodeInfo kSpareEnd{nullptr, PlayScriptLayout::kNone, 0, false, true};
constexpr PlayScriptOpcodeInfo kUnknown{nullptr, PlayScriptLayout::kNone, 0, false, false};

// Opcodes 0 to 31. The spare end codes stop a run as opcode 0 does.
constexpr PlayScriptOpcodeInfo kOpcodes[32] = {
    {"stop", PlayScriptLayout::kNone, 0, false, true},                   // 0
    {"jump", PlayScriptLayout::kTarget, 0, false, true},                 // 1
    {"pick", PlayScriptLayout::kNone, 0, false, true},                   // 2
    {"if", PlayScriptLayout::kCondition, 0, true, true},                 // 3
    {"queue", PlayScriptLayout::kCodeList, 0, true, true},               // 4
    kSpareEnd,                                                           // 5
    kSpareEnd,                                                           // 6
    {"zones", PlayScriptLayout::kZoneList, 0, true, true},               // 7
    kSpareEnd,                                                           // 8
    kSpareEnd,                                                           // 9
    kSpareEnd,                                                           // 10
    {"by_possession", PlayScriptLayout::kTable, 8, false, true},         // 11
    {"by_manpower", PlayScriptLayout::kTable, 3, false, true},           // 12
    {"by_count", PlayScriptLayout::kTable, 3, false, true},              // 13
    {"by_role", PlayScriptLayout::kTable, 4, true, true},                // 14
    {"by_zone", PlayScriptLayout::kTable, 24, false, true},              // 15
    kSpareEnd,                                                           // 16
    {"home", PlayScriptLayout::kSignedPair, 0, true, true},              // 17
    {"wait_home", PlayScriptLayout::kNone, 0, true, true},               // 18
    {"go_home", PlayScriptLayout::kNone, 0, false, true},                // 19
    {"nop", PlayScriptLayout::kByte, 0, true, true},                     // 20
    {"queue_weighted", PlayScriptLayout::kWeightedList, 0, true, true},  // 21
    {"pass_to", PlayScriptLayout::kPassRoles, 0, true, true},            // 22
    kSpareEnd,                                                           // 23
    kSpareEnd,                                                           // 24
    kSpareEnd,                                                           // 25
    kSpareEnd,                                                           // 26
    kSpareEnd,                                                           // 27
    kSpareEnd,                                                           // 28
    kSpareEnd,                                                           // 29
    kSpareEnd,                                                           // 30
    {"go_home_cover", PlayScriptLayout::kNone, 0, false, true},          // 31
};

constexpr PlayScriptSubCommandInfo kSubCommands[] = {
    {5, "zone", PlayScriptOperand::kZone},
    {6, "role", PlayScriptOperand::kRole},
    {9, "not_zone", PlayScriptOperand::kZone},
    {10, "carrier", PlayScriptOperand::kValue},
    {16, "scoring_above", PlayScriptOperand::kValue},
    {23, "puck_x_beyond", PlayScriptOperand::kNone},
    {24, "strategy0", PlayScriptOperand::kValue},
    {25, "strategy1", PlayScriptOperand::kValue},
    {26, "strategy3", PlayScriptOperand::kValue},
    {27, "strategy4", PlayScriptOperand::kValue},
    {28, "strategy5", PlayScriptOperand::kValue},
    {29, "strategy6", PlayScriptOperand::kValue},
    {30, "puck_y_beyond", PlayScriptOperand::kNone},
    {32, "manpower", PlayScriptOperand::kValue},
    {33, "mate_away", PlayScriptOperand::kRole},
    {34, "pressure_behind", PlayScriptOperand::kNone},
    {35, "strategy2", PlayScriptOperand::kValue},
};

constexpr const char* kBehaviourNames[kPlayScriptBehaviours] = {
    "skate", "shoot", "attack_pass", "pursue",     "windup", "forward_pass", "hold",         "defend",
    "none8", "none9", "dump_in",     "quick_shot", "cover",  "none13",       "scripted_pass"};
constexpr const char* kRoleNames[10] = {"C", "LW", "RW", "LD", "RD", "G", "X", "F1", "F2", "LONE"};
constexpr const char* kZoneNames[kPlayScriptZones] = {
    "own_end_l",     "own_end_m",     "own_end_r",     "own_low_l",     "own_low_m",     "own_low_r",
    "own_high_l",    "own_high_m",    "own_high_r",    "own_neutral_l", "own_neutral_m", "own_neutral_r",
    "att_neutral_l", "att_neutral_m", "att_neutral_r", "att_high_l",    "att_high_m",    "att_high_r",
    "att_low_l",     "att_low_m",     "att_low_r",     "att_end_l",     "att_end_m",     "att_end_r"};

template <std::size_t N>
int FindName(const char* const (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  return -1;
}

constexpr std::int8_t kZoneMirror[kPlayScriptZones] = {2,  1,  0,  5,  4,  3,  8,  7,  6,  11, 10, 9,
                                                       14, 13, 12, 17, 16, 15, 20, 19, 18, 23, 22, 21};
constexpr std::int8_t kRoleMirror[kPlayScriptRoles] = {0, 2, 1, 4, 3, 5, 6, 8, 7, 9, 10, 11};

// The hysteresis of the puck-beyond-centre tests: 200 units.
constexpr std::int32_t kHysteresis = ToFixed(200);
constexpr std::int32_t kNearHome = ToFixed(300);
// Timer 0 values the machine sets (frames of play: 68 a frame).
constexpr std::int16_t kGoHomeTimer = 8192;
constexpr std::int16_t kSkateTimer = 1228;
constexpr std::int16_t kPursueTimer = 1433;
constexpr std::int16_t kDefendTimer = 2048;

// The strategy parameter each strategy sub-command compares.
int StrategyIndex(std::uint8_t sub) {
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

}  // namespace

const PlayScriptOpcodeInfo& PlayScriptOpcode(std::uint8_t opcode) { return opcode < 32 ? kOpcodes[opcode] : kUnknown; }

const PlayScriptSubCommandInfo* FindPlayScriptSubCommand(std::uint8_t sub) {
  for (const PlayScriptSubCommandInfo& info : kSubCommands) {
    if (info.sub == sub) return &info;
  }
  return nullptr;
}

std::span<const PlayScriptSubCommandInfo> PlayScriptSubCommands() { return kSubCommands; }

const char* PlayScriptBehaviourName(int code) {
  return code >= 0 && code < kPlayScriptBehaviours ? kBehaviourNames[code] : nullptr;
}

const char* PlayScriptRoleName(int role) { return role >= 0 && role < 10 ? kRoleNames[role] : nullptr; }
const char* PlayScriptZoneName(int zone) { return zone >= 0 && zone < kPlayScriptZones ? kZoneNames[zone] : nullptr; }
int FindPlayScriptBehaviour(std::string_view name) { return FindName(kBehaviourNames, name); }
int FindPlayScriptRole(std::string_view name) { return FindName(kRoleNames, name); }
int FindPlayScriptZone(std::string_view name) { return FindName(kZoneNames, name); }

bool PlayScriptMirrorsLeftRight(int role) { return role == 1 || role == 3 || role == 7; }
int MirrorZoneLeftRight(int zone) { return zone >= 0 && zone < kPlayScriptZones ? kZoneMirror[zone] : -1; }
int MirrorZoneEndToEnd(int zone) { return zone >= 0 && zone < kPlayScriptZones ? kPlayScriptZones - 1 - zone : -1; }
int MirrorRoleLeftRight(int role) { return role >= 0 && role < kPlayScriptRoles ? kRoleMirror[role] : -1; }

PlayScriptDecode DecodePlayScript(std::span<const std::uint8_t> image, std::uint32_t offset,
                                  PlayScriptInstruction& out) {
  if (offset >= image.size()) return PlayScriptDecode::kOutside;
  core::ByteReader r(image);
  r.Seek(offset);
  out = PlayScriptInstruction{};
  out.offset = offset;
  out.opcode = r.U8();
  out.info = &PlayScriptOpcode(out.opcode);
  out.operands = offset + 1;
  switch (out.info->layout) {
    case PlayScriptLayout::kNone:
      break;
    case PlayScriptLayout::kTarget:
      out.target = r.U16();
      break;
    case PlayScriptLayout::kByte:
      out.operand = r.U8();
      break;
    case PlayScriptLayout::kSignedPair:
      out.a = r.I8();
      out.b = r.I8();
      break;
    case PlayScriptLayout::kTable:
      if (!r.Skip(2u * out.info->table_size)) return PlayScriptDecode::kTruncated;
      break;
    case PlayScriptLayout::kCondition:
      out.sub_code = r.U8();
      out.sub = FindPlayScriptSubCommand(out.sub_code);
      if (out.sub != nullptr) {
        if (out.sub->operand != PlayScriptOperand::kNone) out.operand = r.U8();
        out.skip_offset = static_cast<std::uint32_t>(r.offset());
        out.skip = r.U8();
      }
      break;
    case PlayScriptLayout::kCodeList:
    case PlayScriptLayout::kZoneList:
    case PlayScriptLayout::kWeightedList: {
      const bool pairs = out.info->layout == PlayScriptLayout::kWeightedList;
      for (;;) {
        if (r.remaining() == 0) return PlayScriptDecode::kUnterminated;
        const std::uint8_t item = r.U8();
        if (pairs) r.U8();
        ++out.items;
        if ((item & 0x80) != 0) break;
      }
      break;
    }
    case PlayScriptLayout::kPassRoles: {
      const std::uint8_t first = r.U8();
      out.items = 1;
      if (r.ok() && (first & 0x80) == 0) {
        r.U8();
        out.items = 2;
      }
      break;
    }
  }
  if (!r.ok()) return PlayScriptDecode::kTruncated;
  out.length = static_cast<std::uint32_t>(r.offset()) - offset;
  return PlayScriptDecode::kOk;
}

std::uint16_t PlayScriptTableEntry(std::span<const std::uint8_t> image, const PlayScriptInstruction& in, int k) {
  if (in.info == nullptr || in.info->layout != PlayScriptLayout::kTable || k < 0 || k >= in.info->table_size) {
    return 0;
  }
  core::ByteReader r(image);
  r.Seek(in.operands + 2u * static_cast<std::uint32_t>(k));
  return r.U16();
}

int PlayScriptQueue::Codes(std::uint8_t* out) const {
  int n = 0;
  for (std::uint8_t at = head; at < kPlayScriptBehaviours && n < kPlayScriptBehaviours; at = entries[at].next) {
    out[n++] = at;
  }
  return n;
}

// ---------------------------------------------------------------------------
// The machine.

PlayScriptMachine::PlayScriptMachine(std::span<const std::uint8_t> image) : image_(image) {}

int PlayScriptMachine::SetPlayer(Player* player) {
  match_.player = player;
  context_ = &match_;
  return 1;
}

int PlayScriptMachine::SetTeam(Team* team) {
  match_.team = team;
  context_ = &match_;
  return 1;
}

int PlayScriptMachine::SetArgument(GameController* controller) {
  match_.controller = controller;
  context_ = &match_;
  return 1;
}

int PlayScriptMachine::PlayerZone(int zone) const {
  if (zone < 0 || zone >= kPlayScriptZones) return -1;
  if (PlayScriptMirrorsLeftRight(context_->Role())) zone = MirrorZoneLeftRight(zone);
  if (context_->EndFlag() != 0) zone = MirrorZoneEndToEnd(zone);
  return zone;
}

bool PlayScriptMachine::WithinOf(RinkVector point) const {
  const RinkVector at = context_->Position();
  return std::llabs(static_cast<std::int64_t>(point.x) - at.x) < kNearHome &&
         std::llabs(static_cast<std::int64_t>(point.y) - at.y) < kNearHome;
}

void PlayScriptMachine::ClearActionQueue() {
  PlayScriptQueue& queue = context_->Queue();
  for (PlayScriptAction& entry : queue.entries) entry = PlayScriptAction{};
  queue.head = PlayScriptAction::kNoNext;
}

void PlayScriptMachine::QueueAction(int code, std::uint8_t base_weight) {
  if (code < 0 || code >= kPlayScriptBehaviours) return;
  PlayScriptQueue& queue = context_->Queue();
  const auto c = static_cast<std::uint8_t>(code);
  // Take the entry out of the list first: linking it again as it stands would close a
  // loop through the pool.
  std::uint8_t* link = &queue.head;
  for (int guard = 0; guard < kPlayScriptBehaviours && *link < kPlayScriptBehaviours; ++guard) {
    if (*link == c) {
      *link = queue.entries[c].next;
      break;
    }
    link = &queue.entries[*link].next;
  }
  PlayScriptAction& entry = queue.entries[c];
  entry.code = c;
  entry.weight = 0;
  entry.base_weight = base_weight;
  entry.next = queue.head < kPlayScriptBehaviours ? queue.head : PlayScriptAction::kNoNext;
  queue.head = c;
  if (code == kBehaviourForwardPass) {
    PlayScriptPassTarget target = context_->PassTarget();
    target.mode = 0;
    context_->SetPassTarget(target);
  }
}

void PlayScriptMachine::PushArgument(int zone) {
  if (zone < 0 || zone >= kPlayScriptZones) return;
  if (argument_count_ == 0) context_->SetSecondTarget(context_->ZoneCentre(zone));
  if (argument_count_ < 3) {
    arguments_[argument_count_++] = static_cast<std::uint8_t>(zone);
  } else {
    arguments_[2] = static_cast<std::uint8_t>(zone);
  }
}

std::uint8_t PlayScriptMachine::WeighAction(PlayScriptAction& entry) {
  PlayScriptContext& c = *context_;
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
      w = c.CarrierIsGoalie() ? 4 : byte((w + c.Roughness() / 4 + c.PuckControl() / 4) * 2);
      break;
    case kBehaviourWindup:
    case kBehaviourDumpIn:
      if (c.ScoringValue() > 70) w = byte(w + 25);
      if (c.Fatigue() > 4095) w = byte(w + 40);
      if (std::llabs(static_cast<std::int64_t>(c.Position().y)) > ToFixed(3600)) w = static_cast<std::uint8_t>(w / 8);
      break;
    case kBehaviourDefend:
      w = byte(static_cast<std::int64_t>(w) - c.Roughness() - 96);
      break;
    case kBehaviourQuickShot:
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

int PlayScriptMachine::PickAction(std::uint16_t at) {
  PlayScriptContext& c = *context_;
  std::uint8_t result;
  if (c.Timer0() != 0) {
    result = c.Behaviour();
  } else {
    PlayScriptQueue& queue = c.Queue();
    std::uint8_t codes[kPlayScriptBehaviours];
    const int count = queue.Codes(codes);
    if (count == 0) {
      result_ = kBehaviourHold;
      return 0;
    }
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += WeighAction(queue.entries[codes[i]]);
    result = codes[0];
    if (count > 1 && sum > 0) {
      // The remainder of the unsigned word: a signed one would be negative half the
      // time and always take the newest entry.
      std::int64_t r = static_cast<std::int64_t>(c.RandomWord() % static_cast<std::uint64_t>(sum));
      result = codes[count - 1];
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
      if (c.Timer0() == 0) {
        c.SetTarget(c.SecondTarget());
        c.SetTimer0(kSkateTimer);
      }
      StoreResume(at);
      if (WithinOf(c.Target())) result = kBehaviourHold;
      break;
    case kBehaviourPursue:
      if (c.Timer0() == 0) c.SetTimer0(kPursueTimer);
      StoreResume(at);
      break;
    case kBehaviourForwardPass:
      if (c.PassTarget().mode > 0) result = kBehaviourScriptedPass;
      break;
    case kBehaviourHold:
    case kBehaviourCover:
      StoreResume(at);
      break;
    case kBehaviourDefend:
      if (c.Timer0() == 0) c.SetTimer0(kDefendTimer);
      StoreResume(at);
      break;
    default:
      break;
  }
  result_ = result;
  return 1;
}

bool PlayScriptMachine::BeyondCentre(bool along_y) {
  PlayScriptContext& c = *context_;
  const int zone = c.PuckZone();
  if (zone < 0 || zone >= kPlayScriptZones) return false;
  const RinkVector centre = c.ZoneCentre(zone);
  const RinkVector puck = c.PuckPosition();
  std::int32_t& hysteresis = along_y ? hysteresis_y_ : hysteresis_x_;
  const std::int64_t value = along_y ? puck.y : puck.x;
  const std::int64_t line = static_cast<std::int64_t>(along_y ? centre.y : centre.x) - hysteresis;
  const bool beyond = value > line;
  hysteresis = beyond ? kHysteresis : -kHysteresis;
  return beyond == (c.EndFlag() == 0);
}

bool PlayScriptMachine::TestHolds(const PlayScriptInstruction& in) {
  PlayScriptContext& c = *context_;
  const int v = in.operand;
  switch (in.sub_code) {
    case 5:
    case 9: {
      if (v >= kPlayScriptZones) return false;
      const int zone = c.EndFlag() != 0 ? MirrorZoneEndToEnd(v) : v;
      return (c.PuckZone() == zone) == (in.sub_code == 5);
    }
    case 6:
      return v < kPlayScriptRoles && c.Role() == v;
    case 10: {
      const int role = c.CarrierRole();
      if (role < 0) return false;
      if (v == 10) return role == 3 || role == 4;
      if (v == 9) return role < 3 || (role >= 7 && role <= 9);
      return role == v;
    }
    case 16:
      return v < c.ScoringValue();
    case 23:
      return BeyondCentre(false);
    case 30:
      return BeyondCentre(true);
    case 32:
      return c.AbsoluteManpower() == v;
    case 33: {
      if (v >= kPlayScriptRoles) return false;
      return c.MateBusyOrAway(PlayScriptMirrorsLeftRight(c.Role()) ? MirrorRoleLeftRight(v) : v);
    }
    case 34:
      return c.OpponentsBehindOutweigh();
    default: {
      const int n = StrategyIndex(in.sub_code);
      return n >= 0 && c.StrategyParam(n) == v;
    }
  }
}

bool PlayScriptMachine::BudgetSpent(std::uint32_t pc) {
  if (steps_ < kPlayScriptStepBudget) return false;
  budget_exhausted_ = true;
  if (!budget_logged_) {
    platform::LogF("Play scripts: a run passed %d opcodes and was stopped at offset %u", kPlayScriptStepBudget, pc);
    budget_logged_ = true;
  }
  return true;
}

void PlayScriptMachine::QueueActions(const PlayScriptInstruction& in) {
  ClearActionQueue();
  const bool weighted = in.opcode == kOpQueueWeighted;
  for (std::uint32_t i = 0; i < in.items; ++i) {
    if (weighted) {
      QueueAction(image_[in.operands + 2 * i] & 0x7F, image_[in.operands + 2 * i + 1]);
    } else {
      QueueAction(image_[in.operands + i] & 0x7F, kPlayScriptDefaultWeight);
    }
  }
}

std::uint32_t PlayScriptMachine::TableBranch(const PlayScriptInstruction& in) {
  PlayScriptContext& c = *context_;
  int entry = -1;
  switch (in.opcode) {
    case kOpByPossession: {
      const int scripted = c.ScriptedCode();
      switch (c.Possession()) {
        case PlayScriptPossession::kNobody:
          entry = kEntryLoose;
          break;
        case PlayScriptPossession::kOpponents:
          entry = scripted == 53 ? kEntryOpponents53 : kEntryOpponents;
          break;
        default:
          if (scripted < 0) {
            entry = c.PlayerCarriesPuck() ? kEntryCarrier : kEntryMate;
          } else if (scripted == 50) {
            entry = kEntryScripted50;
          } else {
            entry = c.PlayerCarriesPuck() ? kEntryScriptedCarrier : kEntryScriptedMate;
          }
          break;
      }
      break;
    }
    case kOpByManpower: {
      // Opcode 12 compares the running team with its opponent, whichever side each is.
      const int difference = c.Manpower() + (c.GoaliePulled(true) ? 1 : 0) - (c.GoaliePulled(false) ? 1 : 0);
      entry = difference < 0 ? 0 : (difference == 0 ? 1 : 2);
      break;
    }
    case kOpByCount: {
      const int count = c.OnIceCount();
      entry = count == 4 ? 0 : (count == 5 ? 1 : 2);
      break;
    }
    case kOpByRole:
      // A short-handed team's roles 8 and 9 go with their twins: 8 with 7 (wings), the
      // lone forward 9 with the centre. Another role goes on past the table.
      switch (c.Role()) {
        case 3:
        case 4:
          entry = 0;
          break;
        case 1:
        case 2:
        case 7:
        case 8:
          entry = 1;
          break;
        case 0:
        case 9:
          entry = 2;
          break;
        case 5:
        case 6:
          entry = 3;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return entry < 0 ? in.Next() : PlayScriptTableEntry(image_, in, entry);
}

bool PlayScriptMachine::ZoneBranch(const PlayScriptInstruction& in, std::uint32_t& pc) {
  PlayScriptContext& c = *context_;
  const int zone = PlayerZone(c.PuckZone());
  if (zone < 0) return false;
  // Back in the sequence it left, the player resumes where he was.
  const std::uint16_t target = PlayScriptTableEntry(image_, in, zone);
  if (c.SequenceStart() == target && c.ResumePoint() != 0) {
    pc = c.ResumePoint();
  } else {
    c.SetSequenceStart(target);
    c.SetTimer0(0);
    pc = target;
  }
  return true;
}

void PlayScriptMachine::SetHome(const PlayScriptInstruction& in) {
  PlayScriptContext& c = *context_;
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

void PlayScriptMachine::GoHome(const PlayScriptInstruction& in, std::uint16_t at) {
  PlayScriptContext& c = *context_;
  if (c.Timer0() == 0) {
    c.SetTarget(c.SecondTarget());
    c.SetTimer0(kGoHomeTimer);
    result_ = kBehaviourSkate;
  } else if (WithinOf(c.Target())) {
    result_ = in.opcode == kOpGoHome ? kBehaviourHold : kBehaviourCover;
  } else {
    PickAction(at);
  }
  StoreResume(at);
}

void PlayScriptMachine::ChoosePassTarget(const PlayScriptInstruction& in) {
  PlayScriptContext& c = *context_;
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
  if (in.items == 1 && role == 11) role = c.RoleOfFlaggedPlayer();
  if (in.items == 1 && role == kNoFlaggedRole) target.mode = 0;
  target.first = static_cast<std::uint8_t>(role);
  target.second = static_cast<std::uint8_t>(second);
  c.SetPassTarget(target);
}

const PlayScriptInstruction* PlayScriptMachine::Decoded(std::uint32_t pc) {
  DecodedEntry& entry = decoded_[pc & kDecodedMask];
  if (entry.offset == pc && pc < image_.size()) return &entry.in;
  if (DecodePlayScript(image_, pc, entry.in) != PlayScriptDecode::kOk) {
    entry.offset = DecodedEntry::kEmpty;
    return nullptr;
  }
  entry.offset = pc;
  return &entry.in;
}

int PlayScriptMachine::Run() {
  steps_ = 0;
  budget_exhausted_ = false;
  argument_count_ = 0;
  if (context_ == nullptr) return 0;
  PlayScriptContext& c = *context_;
  result_ = c.Behaviour();
  std::uint32_t pc = 0;
  for (;;) {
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
        c.SetResumePoint(0);
        return PickAction(at);
      case kOpIf:
        pc = in.sub == nullptr || TestHolds(in) ? in.Next() : in.SkipTarget();
        break;
      case kOpQueue:
      case kOpQueueWeighted:
        QueueActions(in);
        pc = in.Next();
        break;
      case kOpZones:
        for (std::uint32_t i = 0; i < in.items; ++i) PushArgument(PlayerZone(image_[in.operands + i] & 0x7F));
        pc = in.Next();
        break;
      case kOpByPossession:
      case kOpByManpower:
      case kOpByCount:
      case kOpByRole:
        pc = TableBranch(in);
        break;
      case kOpByZone:
        if (!ZoneBranch(in, pc)) return 0;
        break;
      case kOpHome:
        SetHome(in);
        pc = in.Next();
        break;
      case kOpWaitHome:
        if (!WithinOf(c.SecondTarget())) {
          StoreResume(at);
          if (c.Timer0() == 0) c.SetTarget(c.SecondTarget());
          result_ = kBehaviourSkate;
          return 1;
        }
        pc = in.Next();
        break;
      case kOpGoHome:
      case kOpGoHomeCover:
        GoHome(in, at);
        return 1;
      case kOpNop:
        pc = in.Next();
        break;
      case kOpPassTo:
        ChoosePassTarget(in);
        pc = in.Next();
        break;
      default:
        // Opcode 0, the spare end codes and every byte above 31.
        return 0;
    }
  }
}

}  // namespace game
