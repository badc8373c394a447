// Verification of a play-script image: every path from offset 0 is walked through the
// decoder, each operand checked, and (strictly) every cycle found and the longest run
// measured.
#include <algorithm>
#include <cstdio>

#include "game/play_script.h"

namespace game {

namespace {

// The most successors one instruction has: a table of 24 and the next instruction.
constexpr int kMaxSuccessors = 25;

// A set of distinct offsets in the order they were added. Add drops a repeat, so a table that
// names one target 24 times takes one slot and the walk sees that target once. Add has no bounds
// check: it relies on table_size never exceeding 24, which with the next instruction fills the
// array exactly.
struct Successors {
  std::uint32_t offsets[kMaxSuccessors];
  int count = 0;
  void Add(std::uint32_t offset) {
    for (int i = 0; i < count; ++i) {
      if (offsets[i] == offset) return;
    }
    offsets[count++] = offset;
  }
};

// Clears out first, so a caller can reuse one object. Offsets are not checked against the image
// size here; Walk does that before it follows them.
void SuccessorsOf(std::span<const std::uint8_t> image, const PlayScriptInstruction& in, Successors& out) {
  out.count = 0;
  switch (in.info->layout) {
    case PlayScriptLayout::kTarget:
      out.Add(in.target);
      break;
    case PlayScriptLayout::kCondition:
      // A test that did not decode to a known sub has no skip target, so such a condition leads
      // only to the next instruction, if it falls through.
      if (in.sub != nullptr) out.Add(in.SkipTarget());
      break;
    case PlayScriptLayout::kTable:
      for (int k = 0; k < in.info->table_size; ++k) out.Add(PlayScriptTableEntry(image, in, k));
      break;
    default:
      break;
  }
  if (in.info->falls_through) out.Add(in.Next());
}

// Pads to four digits but does not cut: 0x10000, the offset just past a full 65536-byte image,
// prints with five.
std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// Good for one Run, since Finish moves the result out. reached_ carries state between the two
// passes: Walk leaves 1 at each instruction start it reached, and Measure then turns those marks
// into its own.
class Verifier {
 public:
  Verifier(std::span<const std::uint8_t> image, PlayScriptVerifyLevel level) : image_(image), level_(level) {}

  PlayScriptVerifyResult Run() {
    if (image_.empty()) {
      Problem(0, "the image is empty");
      return Finish();
    }
    if (image_.size() > 0x10000) {
      Problem(0, "the image is larger than 65536 bytes, beyond the reach of 16-bit targets");
      return Finish();
    }
    Walk();
    // Measure must not run after a problem. It ignores the decoder's result and indexes by
    // successor offset without a range check, which holds only because Walk has decoded each
    // reached instruction and found its successors inside the image.
    if (level_ == PlayScriptVerifyLevel::kStrict && result_.problems.empty()) Measure();
    return Finish();
  }

 private:
  void Problem(std::uint32_t offset, std::string message) { result_.problems.push_back({offset, std::move(message)}); }

  PlayScriptVerifyResult Finish() {
    // Walk takes offsets from a stack, so problems arrive out of order. The stable sort keeps
    // several problems of one instruction in the order they were found.
    std::stable_sort(result_.problems.begin(), result_.problems.end(),
                     [](const PlayScriptProblem& a, const PlayScriptProblem& b) { return a.offset < b.offset; });
    return std::move(result_);
  }

  bool CheckRole(const PlayScriptInstruction& in, int role) {
    if (role < kPlayScriptRoles) return true;
    Problem(in.offset, "role " + std::to_string(role) + " is above 11");
    return false;
  }
  bool CheckZone(const PlayScriptInstruction& in, int zone) {
    if (zone < kPlayScriptZones) return true;
    Problem(in.offset, "zone " + std::to_string(zone) + " is above 23");
    return false;
  }
  bool CheckCode(const PlayScriptInstruction& in, int code) {
    if (code < kPlayScriptBehaviours) return true;
    Problem(in.offset, "behaviour code " + std::to_string(code) + " is above 14");
    return false;
  }

  // Operands and strict-only refusals of one decoded instruction.
  void CheckOperands(const PlayScriptInstruction& in) {
    const bool strict = level_ == PlayScriptVerifyLevel::kStrict;
    // Below strict an unknown opcode is accepted with its operands unchecked, and the walk still
    // goes on to its successors.
    if (!in.info->known) {
      if (strict) Problem(in.offset, "unknown opcode " + std::to_string(in.opcode));
      return;
    }
    switch (in.info->layout) {
      case PlayScriptLayout::kCodeList:
        for (std::uint32_t i = 0; i < in.items; ++i) {
          // Bit 7 marks the closing byte of a list, so it is masked off before the range check.
          // The break leaves the loop at the first bad item: one problem for each list.
          if (!CheckCode(in, image_[in.operands + i] & 0x7F)) break;
        }
        break;
      case PlayScriptLayout::kWeightedList:
        for (std::uint32_t i = 0; i < in.items; ++i) {
          // Items are byte pairs with the code first, so item 3 is read at operands + 6. The
          // second byte is not checked.
          if (!CheckCode(in, image_[in.operands + 2 * i] & 0x7F)) break;
        }
        break;
      case PlayScriptLayout::kZoneList:
        for (std::uint32_t i = 0; i < in.items; ++i) {
          if (!CheckZone(in, image_[in.operands + i] & 0x7F)) break;
        }
        break;
      case PlayScriptLayout::kPassRoles:
        if (CheckRole(in, image_[in.operands] & 0x7F) && in.items == 2) CheckRole(in, image_[in.operands + 1] & 0x7F);
        break;
      case PlayScriptLayout::kCondition:
        if (in.sub == nullptr) {
          if (strict) Problem(in.offset, "unknown test " + std::to_string(in.sub_code));
        } else if (in.sub->operand == PlayScriptOperand::kZone) {
          CheckZone(in, in.operand);
        } else if (in.sub->operand == PlayScriptOperand::kRole) {
          CheckRole(in, in.operand);
        }
        break;
      default:
        break;
    }
  }

  void Walk() {
    reached_.assign(image_.size(), 0);
    std::vector<std::uint32_t> pending{0};
    // Marked when pushed, not when popped, so an offset enters pending at most once and a looping
    // script still ends the walk.
    reached_[0] = 1;
    PlayScriptInstruction in;
    Successors next;
    while (!pending.empty()) {
      const std::uint32_t at = pending.back();
      pending.pop_back();
      switch (DecodePlayScript(image_, at, in)) {
        case PlayScriptDecode::kOk:
          break;
        case PlayScriptDecode::kUnterminated:
          Problem(at, "list of opcode " + std::to_string(image_[at]) + " has no closing byte (bit 7) before the end");
          continue;
        default:
          Problem(at, "opcode " + std::to_string(image_[at]) + " reads past the end of the image");
          continue;
      }
      CheckOperands(in);
      SuccessorsOf(image_, in, next);
      for (int i = 0; i < next.count; ++i) {
        const std::uint32_t to = next.offsets[i];
        if (to >= image_.size()) {
          // Since Successors merges repeats, a target equal to the next offset is reported as
          // running past the end.
          if (in.info->falls_through && to == in.Next()) {
            Problem(at, "execution runs past the end of the image at " + Hex(to));
          } else {
            Problem(at, "target " + Hex(to) + " is outside the image");
          }
          continue;
        }
        if (reached_[to] == 0) {
          reached_[to] = 1;
          pending.push_back(to);
        }
      }
    }
  }

  // Depth-first over the reached instructions: a path back into the path is a cycle;
  // without one, the longest path in opcodes.
  void Measure() {
    // kNew has to equal the 1 that Walk stores in reached_.
    enum : std::uint8_t { kNew = 1, kOnPath = 2, kDone = 3 };
    std::vector<int> longest(image_.size(), 0);
    struct Frame {
      std::uint32_t at;
      Successors next;
      int i;
    };
    std::vector<Frame> stack;
    PlayScriptInstruction in;
    const auto push = [&](std::uint32_t at) {
      DecodePlayScript(image_, at, in);
      Frame frame{at, {}, 0};
      SuccessorsOf(image_, in, frame.next);
      reached_[at] = kOnPath;
      stack.push_back(frame);
    };
    bool cycle = false;
    push(0);
    while (!stack.empty()) {
      // The reference dies when push grows the vector, so nothing may use top after push(to); the
      // continue fetches it again.
      Frame& top = stack.back();
      if (top.i < top.next.count) {
        const std::uint32_t to = top.next.offsets[top.i++];
        if (reached_[to] == kOnPath) {
          if (!cycle) Problem(top.at, "a path loops back to " + Hex(to));
          cycle = true;
        } else if (reached_[to] == kNew) {
          push(to);
        }
        continue;
      }
      int best = 0;
      // Successors are finished by now, except on a cycle, where the total is discarded. An
      // instruction without successors counts 1; one leading to runs of 2 and 5 counts 6.
      for (int i = 0; i < top.next.count; ++i) best = std::max(best, longest[top.next.offsets[i]]);
      longest[top.at] = best + 1;
      reached_[top.at] = kDone;
      stack.pop_back();
    }
    if (!cycle) result_.longest_path = longest[0];
  }

  std::span<const std::uint8_t> image_;
  PlayScriptVerifyLevel level_;
  std::vector<std::uint8_t> reached_;
  PlayScriptVerifyResult result_;
};

}  // namespace

PlayScriptVerifyResult VerifyPlayScript(std::span<const std::uint8_t> image, PlayScriptVerifyLevel level) {
  return Verifier(image, level).Run();
}

}  // namespace game
