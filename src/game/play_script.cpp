// The play-script instruction set, its decoder and the machine that runs it.
#include "game/play_script.h"

#include <cstdlib>

#include "core/byte_io.h"
#include "game/play_script_run.h"
#include "platform/log.h"

namespace game {

namespace {

// Turns the bytes of a play-script image into instructions and starts runs over them. Static
// tables say which operands follow an opcode or sub-command, and the decoder reads by them with
// bounds checks. The machine holds the image and a context: a run resets its counters, then goes
// to steps templated on the context type, while decoded instructions are kept in a small cache by
// offset. Setting the player, team or controller selects the match context and replaces one set
// before. The queue methods need a context first; a run without one returns 0.
constexpr PlayScriptOpcodeInfo kSpareEnd{nullptr, PlayScriptLayout::kNone, 0, false, true};
// Has the layout of a spare end code, so a byte of 32 or more still decodes successfully with
// length 1. Callers must look at `known` to tell the two apart.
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

// The numbers have gaps, so an entry's place is not its number and lookup is a search. `operand`
// also fixes the instruction's length: "zone" takes 4 bytes, "puck_x_beyond" 3, because kNone
// leaves out the operand byte.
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

// Indexed by behaviour code, so the order must follow PlayScriptBehaviour. Every slot needs a
// string, since FindName compares entries without a null check.
constexpr const char* kBehaviourNames[kPlayScriptBehaviours] = {
    "skate", "shoot", "attack_pass", "pursue",     "windup", "forward_pass", "hold",         "defend",
    "none8", "none9", "dump_in",     "quick_shot", "cover",  "none13",       "scripted_pass"};
// Shorter than kPlayScriptRoles: roles 10 and 11 can be mirrored but have no name, and a name
// search cannot return them.
constexpr const char* kRoleNames[10] = {"C", "LW", "RW", "LD", "RD", "G", "X", "F1", "F2", "LONE"};
constexpr const char* kZoneNames[kPlayScriptZones] = {
    "own_end_l",     "own_end_m",     "own_end_r",     "own_low_l",     "own_low_m",     "own_low_r",
    "own_high_l",    "own_high_m",    "own_high_r",    "own_neutral_l", "own_neutral_m", "own_neutral_r",
    "att_neutral_l", "att_neutral_m", "att_neutral_r", "att_high_l",    "att_high_m",    "att_high_r",
    "att_low_l",     "att_low_m",     "att_low_r",     "att_end_l",     "att_end_m",     "att_end_r"};

// N comes from the array itself, so the search covers exactly its entries. The match is exact,
// including case, and the index found is the code.
template <std::size_t N>
int FindName(const char* const (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  return -1;
}

// Swaps the outer lanes within each band of three and keeps the middle: 9 becomes 11, 10 stays 10.
// Applying it twice gives the zone back.
constexpr std::int8_t kZoneMirror[kPlayScriptZones] = {2,  1,  0,  5,  4,  3,  8,  7,  6,  11, 10, 9,
                                                       14, 13, 12, 17, 16, 15, 20, 19, 18, 23, 22, 21};
// Exchanges 1 with 2, 3 with 4 and 7 with 8; the other roles map to themselves.
constexpr std::int8_t kRoleMirror[kPlayScriptRoles] = {0, 2, 1, 4, 3, 5, 6, 8, 7, 9, 10, 11};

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

int MirrorZoneLeftRight(int zone) { return zone >= 0 && zone < kPlayScriptZones ? kZoneMirror[zone] : -1; }
int MirrorRoleLeftRight(int role) { return role >= 0 && role < kPlayScriptRoles ? kRoleMirror[role] : -1; }

// On kOutside `out` is left untouched; on the other failures it is partly filled and its length is
// still 0, so use it only after kOk.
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
      // The entries are skipped, not stored; PlayScriptTableEntry reads them later from
      // `operands`. A by_zone table skips 48 bytes, giving a length of 49.
      if (!r.Skip(2u * out.info->table_size)) return PlayScriptDecode::kTruncated;
      break;
    case PlayScriptLayout::kCondition:
      out.sub_code = r.U8();
      out.sub = FindPlayScriptSubCommand(out.sub_code);
      // With an unknown sub-command it is not known whether an operand follows, so decoding stops
      // after two bytes.
      if (out.sub != nullptr) {
        if (out.sub->operand != PlayScriptOperand::kNone) out.operand = r.U8();
        // The skip counts from its own byte. For a "zone" test at offset 100 the skip byte is at
        // 103, so a skip of 6 continues at 109, and a skip of 1 equals falling through to 104.
        out.skip_offset = static_cast<std::uint32_t>(r.offset());
        out.skip = r.U8();
      }
      break;
    case PlayScriptLayout::kCodeList:
    case PlayScriptLayout::kZoneList:
    case PlayScriptLayout::kWeightedList: {
      const bool pairs = out.info->layout == PlayScriptLayout::kWeightedList;
      for (;;) {
        // Tested before each item so that a list without its closing bit ends at the image's end
        // instead of looping.
        if (r.remaining() == 0) return PlayScriptDecode::kUnterminated;
        const std::uint8_t item = r.U8();
        // The weight is read before the closing bit is tested, because the last pair carries one
        // too.
        if (pairs) r.U8();
        ++out.items;
        if ((item & 0x80) != 0) break;
      }
      break;
    }
    case PlayScriptLayout::kPassRoles: {
      const std::uint8_t first = r.U8();
      out.items = 1;
      // Bit 7 on the first role means that no second byte belongs to this instruction; reading one
      // would swallow the next opcode.
      if (r.ok() && (first & 0x80) == 0) {
        r.U8();
        out.items = 2;
      }
      break;
    }
  }
  // One check covers the operand reads above, which do not test their results one by one.
  if (!r.ok()) return PlayScriptDecode::kTruncated;
  out.length = static_cast<std::uint32_t>(r.offset()) - offset;
  return PlayScriptDecode::kOk;
}

// `image` must be the one `in` was decoded from. A result of 0 is ambiguous, as offset 0 is also a
// possible target.
std::uint16_t PlayScriptTableEntry(std::span<const std::uint8_t> image, const PlayScriptInstruction& in, int k) {
  if (in.info == nullptr || in.info->layout != PlayScriptLayout::kTable || k < 0 || k >= in.info->table_size) {
    return 0;
  }
  core::ByteReader r(image);
  // Entries are two bytes wide: for a table opcode at offset 40, operands is 41 and entry 3 starts
  // at 47.
  r.Seek(in.operands + 2u * static_cast<std::uint32_t>(k));
  return r.U16();
}

// `out` needs room for kPlayScriptBehaviours bytes.
int PlayScriptQueue::Codes(std::uint8_t* out) const {
  int n = 0;
  // kNoNext (255) ends the walk by failing the same range test that stops a bad index; the limit
  // on n stops links that form a circle.
  for (std::uint8_t at = head; at < kPlayScriptBehaviours && n < kPlayScriptBehaviours; at = entries[at].next) {
    out[n++] = at;
  }
  return n;
}

// ---------------------------------------------------------------------------
// The machine (its run's steps are in play_script_run.h).

PlayScriptMachine::PlayScriptMachine(std::span<const std::uint8_t> image) : image_(image) {}

// The context then points into this object, which is one reason a machine must not be copied: the
// copy would still use the first machine's match.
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

// These forwarders pass the abstract context, so they use virtual calls even when the match is the
// context.
void PlayScriptMachine::ClearActionQueue() { ClearActionQueue(*context_); }
void PlayScriptMachine::QueueAction(int code, std::uint8_t base_weight) { QueueAction(*context_, code, base_weight); }
void PlayScriptMachine::PushArgument(int zone) { PushArgument(*context_, zone); }
std::uint8_t PlayScriptMachine::WeighAction(PlayScriptAction& entry) { return WeighAction(*context_, entry); }
int PlayScriptMachine::PickAction(std::uint16_t at) { return PickAction(*context_, at); }

// Returns true so that BudgetSpent can use it as the last term of its condition. Run clears
// budget_exhausted_ but not budget_logged_, so a script that overruns on every run does not flood
// the log.
bool PlayScriptMachine::StopAtBudget(std::uint32_t pc) {
  budget_exhausted_ = true;
  if (!budget_logged_) {
    platform::LogF("Play scripts: a run passed %d opcodes and was stopped at offset %u", kPlayScriptStepBudget, pc);
    budget_logged_ = true;
  }
  return true;
}

// Offsets 64 apart share a slot, such as 5 and 69, so a returned pointer holds only until the
// other one is decoded or the image is set. Bytes changed in place need a new SetImage, or the
// kept instruction goes on being used.
const PlayScriptInstruction* PlayScriptMachine::Decode(DecodedEntry& entry, std::uint32_t pc) {
  if (DecodePlayScript(image_, pc, entry.in) != PlayScriptDecode::kOk) {
    // The failed decode may have overwritten the instruction kept here, so its old offset must not
    // match again.
    entry.offset = DecodedEntry::kEmpty;
    return nullptr;
  }
  entry.offset = pc;
  return &entry.in;
}

int PlayScriptMachine::Run() {
  // Reset before the context test, so steps() reads 0 even when nothing can run. The hysteresis
  // values are not reset here.
  steps_ = 0;
  budget_exhausted_ = false;
  argument_count_ = 0;
  if (context_ == nullptr) return 0;
  // The match goes to the copy with direct calls; any other context takes the one with virtual
  // calls.
  return context_ == &match_ ? RunInMatch() : RunIn(*context_);
}

}  // namespace game
