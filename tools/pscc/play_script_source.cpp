// The play-script assembler and disassembler. Both read the instruction set from the
// game's opcode and sub-command tables, and the disassembler decodes through the
// game's bounded decoder.
#include "pscc/play_script_source.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "textsrc/text_source.h"

namespace pscc {

namespace {

using game::PlayScriptInstruction;
using game::PlayScriptLayout;
using game::PlayScriptOperand;

// Entry names of the table opcodes, in table order.
const std::vector<std::string_view>& EntryNames(std::uint8_t opcode) {
  // The position in each list is the entry's index in the emitted table, so the assembler and the
  // disassembler agree on it. A list has to hold at least as many names as the opcode's
  // table_size, because InstructionText indexes it up to that count. Reordering a list changes the
  // bytes that existing sources build.
  static const std::vector<std::string_view> possession = {"opp", "loose",    "mate",  "carrier",
                                                           "s50", "scarrier", "smate", "opp53"};
  static const std::vector<std::string_view> manpower = {"short", "even", "power"};
  static const std::vector<std::string_view> count = {"four", "five", "other"};
  static const std::vector<std::string_view> role = {"defence", "wing", "centre", "goalie"};
  static const std::vector<std::string_view> none;
  switch (opcode) {
    case game::kOpByPossession:
      return possession;
    case game::kOpByManpower:
      return manpower;
    case game::kOpByCount:
      return count;
    case game::kOpByRole:
      return role;
    default:
      return none;
  }
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

std::string Label(std::uint32_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "L%04X", offset);
  return text;
}

bool IsLabelName(std::string_view name) {
  // The cast to unsigned char matters because the character tests are undefined for negative
  // values. A name cannot start with a digit, which keeps labels apart from numeric offsets such
  // as 0x0040.
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_' || name[0] == '.')) {
    return false;
  }
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

// ---------------------------------------------------------------------------
// The assembler.

class Assembler {
 public:
  Assembler(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

  // Works in one pass over the lines, followed by patching. Lines append bytes to out_, and
  // references to labels are recorded with the place they were written, because a label may be
  // defined further down. After the last line, open blocks are reported and the recorded places
  // are filled in. Faults are collected instead of stopping the run, so an image comes back even
  // when errors were added. out_ is moved away at the end, which makes an assembler good for one
  // run.
  std::vector<std::uint8_t> Run(std::string_view text) {
    const std::vector<std::string_view> lines = textsrc::SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      line_ = static_cast<int>(i + 1);
      Line(lines[i]);
    }
    for (const Block& block : blocks_) {
      Error(block.line, std::string(block.table ? "table" : "if") + " block without end");
    }
    if (out_.size() > 0x10000) Error(line_, "the image passes 65536 bytes, beyond the reach of 16-bit targets");
    for (const Fixup& fix : fixups_) {
      const auto label = labels_.find(fix.label);
      if (label == labels_.end()) {
        Error(fix.line, "undefined label '" + fix.label + "'");
        continue;
      }
      // Targets are stored low byte first: a label at 0x1234 turns the two placeholder bytes into
      // 34 12.
      out_[fix.at] = static_cast<std::uint8_t>(label->second);
      out_[fix.at + 1] = static_cast<std::uint8_t>(label->second >> 8);
    }
    // Skips to a label are kept apart from the fixups above because they hold a distance in one
    // byte, not a two-byte offset, and SetSkip has to check its range.
    for (const Fixup& fix : late_skips_) {
      const auto label = labels_.find(fix.label);
      if (label == labels_.end()) {
        Error(fix.line, "undefined label '" + fix.label + "'");
        continue;
      }
      SetSkip(fix.at, label->second, fix.line);
    }
    return std::move(out_);
  }

 private:
  // A target as written: a label, or a number.
  struct Target {
    // An empty label means that offset holds the target; otherwise offset is 0 and serves as the
    // placeholder until Run patches it.
    std::string label;
    std::uint16_t offset = 0;
  };
  struct Block {
    bool table = false;
    int line = 0;
    std::size_t skip_at = 0;  // if block: the skip byte
    std::uint8_t opcode = 0;  // table block
    std::vector<std::optional<Target>> entries;
    std::optional<Target> fallback;  // default
    std::optional<Target> other;     // by_role: the jump after the table
  };
  struct Fixup {
    std::size_t at;
    std::string label;
    int line;
  };

  void Error(int line, const std::string& message) {
    errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
  }
  void Error(const std::string& message) { Error(line_, message); }

  void Emit(std::uint8_t b) { out_.push_back(b); }
  void EmitTarget(const Target& t) {
    // The place is noted before the two bytes go out, so it is the index of the low byte.
    if (!t.label.empty()) fixups_.push_back({out_.size(), t.label, line_});
    Emit(static_cast<std::uint8_t>(t.offset));
    Emit(static_cast<std::uint8_t>(t.offset >> 8));
  }

  bool ParseTarget(std::string_view token, Target& out) {
    std::uint64_t v = 0;
    if (textsrc::ParseNumber(token, 0xFFFF, &v)) {
      out = {std::string(), static_cast<std::uint16_t>(v)};
      return true;
    }
    if (IsLabelName(token)) {
      out = {std::string(token), 0};
      return true;
    }
    Error("bad target '" + std::string(token) + "'");
    return false;
  }

  // A name from the lookup or a number; values above `max` are out of range.
  bool ParseNamed(std::string_view token, int (*find)(std::string_view), std::uint64_t max, const char* what,
                  int& out) {
    const int named = find(token);
    if (named >= 0) {
      out = named;
      return true;
    }
    std::uint64_t v = 0;
    if (!textsrc::ParseNumber(token, 255, &v)) {
      Error(std::string("unknown ") + what + " '" + std::string(token) + "'");
      return false;
    }
    // The number is read against the full byte range first, so that zone 24 is reported as out of
    // range (0 to 23) and not as an unknown name.
    if (v > max) {
      Error(std::string(what) + " " + std::to_string(v) + " is out of range (0 to " + std::to_string(max) + ")");
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  // The bounds 14, 23 and 11 here and below are the highest codes that may be written as numbers.
  // They all lie under 0x80, which leaves the top bit free for the end mark of lists. They have to
  // agree with the counts that Writable compares with, or the disassembler would print text that
  // is refused here.
  bool Code(std::string_view t, int& out) {
    return ParseNamed(t, game::FindPlayScriptBehaviour, 14, "behaviour code", out);
  }
  bool Zone(std::string_view t, int& out) { return ParseNamed(t, game::FindPlayScriptZone, 23, "zone", out); }
  bool Role(std::string_view t, int& out) { return ParseNamed(t, game::FindPlayScriptRole, 11, "role", out); }
  bool Byte(std::string_view t, int& out) {
    std::uint64_t v = 0;
    if (!textsrc::ParseNumber(t, 255, &v)) {
      Error("bad byte value '" + std::string(t) + "'");
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  bool Count(const std::vector<std::string_view>& args, std::size_t low, std::size_t high) {
    if (args.size() >= low && args.size() <= high) return true;
    Error("wrong number of operands");
    return false;
  }

  void Line(std::string_view line) {
    const auto hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = textsrc::Trim(line);
    // Labels: "name:" before an instruction, or alone.
    while (!line.empty()) {
      // The scan stops at the first space or colon, and a label counts only when the colon comes
      // first. In queue_weighted 3:10 the space ends the scan, so the colon in the operand is left
      // alone.
      std::size_t end = 0;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != ':') ++end;
      if (end == line.size() || line[end] != ':') break;
      const std::string name(line.substr(0, end));
      if (!IsLabelName(name)) {
        Error("bad label '" + name + "'");
      } else if (!blocks_.empty() && blocks_.back().table) {
        Error("a label inside a table block");
      } else if (labels_.count(name) != 0) {
        Error("duplicate label '" + name + "' (first on line " + std::to_string(label_lines_[name]) + ")");
      } else {
        // A label takes the current output size, which is the offset of the next byte emitted.
        // Nothing is emitted while a table is open, which is why a label inside one is refused.
        labels_[name] = static_cast<std::uint32_t>(out_.size());
        label_lines_[name] = line_;
      }
      line = textsrc::Trim(line.substr(end + 1));
    }
    if (line.empty()) return;
    std::vector<std::string_view> words = textsrc::SplitList(line);
    const std::string_view op = words.front();
    std::vector<std::string_view> args(words.begin() + 1, words.end());
    if (!blocks_.empty() && blocks_.back().table) {
      TableLine(op, args);
      return;
    }
    Instruction(op, args);
  }

  void TableLine(std::string_view key, const std::vector<std::string_view>& args) {
    Block& block = blocks_.back();
    if (key == "end") {
      if (!args.empty()) Error("end takes no operands");
      CloseTable();
      return;
    }
    Target target;
    if (args.size() != 1) {
      Error("a table entry is a name and a target");
      return;
    }
    if (!ParseTarget(args[0], target)) return;
    if (key == "default") {
      block.fallback = target;
      return;
    }
    if (block.opcode == game::kOpByRole && key == "other") {
      block.other = target;
      return;
    }
    if (block.opcode == game::kOpByZone) {
      // A key is one zone or an inclusive range, split at the dots: 3..5 gives entries 3, 4 and 5
      // the same target, while 4 alone sets both first and last to 4.
      const auto dots = key.find("..");
      int first = 0, last = 0;
      if (dots == std::string_view::npos) {
        if (!Zone(key, first)) return;
        last = first;
      } else if (!Zone(key.substr(0, dots), first) || !Zone(key.substr(dots + 2), last)) {
        return;
      }
      if (last < first) {
        Error("zone range runs backwards");
        return;
      }
      for (int z = first; z <= last; ++z) SetEntry(block, z, target);
      return;
    }
    const auto& names = EntryNames(block.opcode);
    const auto at = std::find(names.begin(), names.end(), key);
    if (at == names.end()) {
      Error("unknown entry '" + std::string(key) + "'");
      return;
    }
    SetEntry(block, static_cast<int>(at - names.begin()), target);
  }

  void SetEntry(Block& block, int k, const Target& target) {
    // Overlapping zone ranges end up here too: after 0..5, a line for 5..8 reports entry 5 and
    // still sets 6 to 8.
    if (block.entries[k].has_value()) {
      Error("entry " + std::to_string(k) + " given twice");
      return;
    }
    block.entries[k] = target;
  }

  void CloseTable() {
    Block block = std::move(blocks_.back());
    blocks_.pop_back();
    // The opcode is written at the end line and not at the opening one, because entries and the
    // default may come in any order and the bytes need them all. Targets then go out in index
    // order.
    Emit(block.opcode);
    for (std::size_t k = 0; k < block.entries.size(); ++k) {
      if (block.entries[k].has_value()) {
        EmitTarget(*block.entries[k]);
      } else if (block.fallback.has_value()) {
        EmitTarget(*block.fallback);
      } else {
        Error(block.line, "table entry " + std::to_string(k) + " has no target and there is no default");
        // The two zero bytes keep the table at its full length, so the offsets of later code, and
        // the range checks on them, are not shifted by the error.
        EmitTarget(Target{});
      }
    }
    // The other target becomes an ordinary jump right behind the table. Disassemble folds such a
    // pair back into one block when nothing else refers to the jump.
    if (block.other.has_value()) {
      Emit(game::kOpJump);
      EmitTarget(*block.other);
    }
  }

  void Instruction(std::string_view op, const std::vector<std::string_view>& args) {
    if (op == "end") {
      if (!args.empty()) Error("end takes no operands");
      if (blocks_.empty()) {
        Error("end without if");
        return;
      }
      const Block block = blocks_.back();
      blocks_.pop_back();
      // The distance counts from the skip byte itself. With the skip byte at offset 10 and four
      // bytes of body, out_ holds 15 bytes and the skip is 5; an empty block gives 1.
      const std::size_t skip = out_.size() - block.skip_at;
      if (skip > 255) {
        Error(block.line, "if block is " + std::to_string(skip) + " bytes long; a skip reaches 255 at most");
        return;
      }
      out_[block.skip_at] = static_cast<std::uint8_t>(skip);
      return;
    }
    if (op == "byte") {
      if (!Count(args, 1, 4096)) return;
      for (std::string_view a : args) {
        int v = 0;
        if (Byte(a, v)) Emit(static_cast<std::uint8_t>(v));
      }
      return;
    }
    if (op == "if") {
      If(args);
      return;
    }
    int opcode = -1;
    for (int i = 0; i < 32; ++i) {
      const char* name = game::PlayScriptOpcode(static_cast<std::uint8_t>(i)).mnemonic;
      if (name != nullptr && op == name) opcode = i;
    }
    if (opcode < 0) {
      Error("unknown mnemonic '" + std::string(op) + "'");
      return;
    }
    const game::PlayScriptOpcodeInfo& info = game::PlayScriptOpcode(static_cast<std::uint8_t>(opcode));
    const auto code = static_cast<std::uint8_t>(opcode);
    switch (info.layout) {
      case PlayScriptLayout::kNone:
        if (Count(args, 0, 0)) Emit(code);
        break;
      case PlayScriptLayout::kTarget: {
        // Here and in the operand cases below, parsing comes before the opcode is emitted, so a
        // bad operand leaves no half-written instruction in out_.
        Target t;
        if (!Count(args, 1, 1) || !ParseTarget(args[0], t)) return;
        Emit(code);
        EmitTarget(t);
        break;
      }
      case PlayScriptLayout::kByte: {
        int v = 0;
        if (!Count(args, 1, 1) || !Byte(args[0], v)) return;
        Emit(code);
        Emit(static_cast<std::uint8_t>(v));
        break;
      }
      case PlayScriptLayout::kSignedPair: {
        std::int64_t a = 0, b = 0;
        if (!Count(args, 2, 2)) return;
        if (!textsrc::ParseSigned(args[0], -128, 127, &a) || !textsrc::ParseSigned(args[1], -128, 127, &b)) {
          Error("home takes two values from -128 to 127");
          return;
        }
        Emit(code);
        // Negative values are stored in two's complement: -3 becomes 0xFD.
        Emit(static_cast<std::uint8_t>(a));
        Emit(static_cast<std::uint8_t>(b));
        break;
      }
      case PlayScriptLayout::kCodeList:
      case PlayScriptLayout::kZoneList: {
        if (!Count(args, 1, 0x10000)) return;
        std::vector<std::uint8_t> items;
        for (std::string_view a : args) {
          int v = 0;
          if (!(info.layout == PlayScriptLayout::kCodeList ? Code(a, v) : Zone(a, v))) return;
          items.push_back(static_cast<std::uint8_t>(v));
        }
        // The top bit marks the last item, and no count is stored: codes 2 and 5 go out as 02 85.
        // Count has ensured at least one item, so back() exists.
        items.back() |= 0x80;
        Emit(code);
        for (std::uint8_t b : items) Emit(b);
        break;
      }
      case PlayScriptLayout::kWeightedList: {
        if (!Count(args, 1, 0x10000)) return;
        std::vector<std::uint8_t> items;
        for (std::string_view a : args) {
          const auto colon = a.find(':');
          int c = 0, w = 0;
          if (colon == std::string_view::npos) {
            Error("queue_weighted takes code:weight items");
            return;
          }
          if (!Code(a.substr(0, colon), c) || !Byte(a.substr(colon + 1), w)) return;
          items.push_back(static_cast<std::uint8_t>(c));
          items.push_back(static_cast<std::uint8_t>(w));
        }
        // The mark goes on the last code and not on the last byte, since a weight may use all
        // eight bits. For 3:10, 4:20 the list is 3, 10, 4, 20, and index 4 - 2 holds the code 4,
        // which becomes 0x84.
        items[items.size() - 2] |= 0x80;
        Emit(code);
        for (std::uint8_t b : items) Emit(b);
        break;
      }
      case PlayScriptLayout::kPassRoles: {
        int first = 0, second = 0;
        if (!Count(args, 1, 2) || !Role(args[0], first)) return;
        if (args.size() == 2 && !Role(args[1], second)) return;
        Emit(code);
        if (args.size() == 1) {
          // A lone role carries the top bit to say that no second byte follows: role 2 goes out as
          // 82, while roles 2 and 5 go out as 02 05.
          Emit(static_cast<std::uint8_t>(first | 0x80));
        } else {
          Emit(static_cast<std::uint8_t>(first));
          Emit(static_cast<std::uint8_t>(second));
        }
        break;
      }
      case PlayScriptLayout::kTable: {
        if (!Count(args, 0, 0)) return;
        Block block;
        block.table = true;
        block.line = line_;
        block.opcode = code;
        block.entries.resize(info.table_size);
        blocks_.push_back(std::move(block));
        break;
      }
      case PlayScriptLayout::kCondition:
        break;
    }
  }

  // if TEST [operand]           ... end
  // if TEST [operand] else TARGET
  void If(const std::vector<std::string_view>& args) {
    if (args.empty()) {
      Error("if needs a test");
      return;
    }
    const game::PlayScriptSubCommandInfo* sub = nullptr;
    for (const game::PlayScriptSubCommandInfo& info : game::PlayScriptSubCommands()) {
      if (args[0] == info.mnemonic) sub = &info;
    }
    if (sub == nullptr) {
      Error("unknown test '" + std::string(args[0]) + "'");
      return;
    }
    std::size_t next = 1;
    // -1 stands for no operand and decides below whether an operand byte is written; a parsed
    // operand is 0 or more.
    int operand = -1;
    if (sub->operand != PlayScriptOperand::kNone) {
      if (args.size() < 2) {
        Error(std::string("test ") + sub->mnemonic + " needs an operand");
        return;
      }
      const std::string_view a = args[1];
      bool ok = false;
      switch (sub->operand) {
        case PlayScriptOperand::kZone:
          ok = Zone(a, operand);
          break;
        case PlayScriptOperand::kRole:
          ok = Role(a, operand);
          break;
        default: {
          // The role lookup comes first because it fails without a message, whereas Byte reports
          // an error when the token is no number.
          const int role = game::FindPlayScriptRole(a);
          if (role >= 0) {
            operand = role;
            ok = true;
          } else {
            ok = Byte(a, operand);
          }
          break;
        }
      }
      if (!ok) return;
      next = 2;
    }
    const bool raw = args.size() == next + 2 && args[next] == "else";
    if (!raw && args.size() != next) {
      Error("unexpected operands after the test");
      return;
    }
    Emit(game::kOpIf);
    Emit(sub->sub);
    if (operand >= 0) Emit(static_cast<std::uint8_t>(operand));
    if (raw) {
      Target t;
      if (!ParseTarget(args[next + 1], t)) return;
      const std::size_t skip_at = out_.size();
      Emit(0);
      // A numeric target is checked and stored at once. A label may lie further down, so its skip
      // waits until Run has read the last line.
      if (t.label.empty()) {
        SetSkip(skip_at, t.offset, line_);
      } else {
        late_skips_.push_back({skip_at, t.label, line_});
      }
      return;
    }
    Block block;
    block.line = line_;
    block.skip_at = out_.size();
    Emit(0);
    blocks_.push_back(std::move(block));
  }

  void SetSkip(std::size_t skip_at, std::uint32_t target, int line) {
    // The first test also guards the subtraction, which is unsigned and would wrap for a target
    // before the skip byte. With the skip byte at 0x20, targets from 0x20 to 0x11F are accepted.
    if (target < skip_at || target - skip_at > 255) {
      Error(line, "skip target " + Hex(target) + " is not 0 to 255 bytes after the skip byte");
      return;
    }
    out_[skip_at] = static_cast<std::uint8_t>(target - skip_at);
  }

 private:
  const std::string& file_;
  std::vector<std::string>& errors_;
  int line_ = 0;
  // Its size is the offset of the next byte, which labels, fixups and skips rely on. Bytes are
  // appended or overwritten in place, never inserted.
  std::vector<std::uint8_t> out_;
  std::map<std::string, std::uint32_t> labels_;
  std::map<std::string, int> label_lines_;
  std::vector<Fixup> fixups_;
  std::vector<Fixup> late_skips_;
  // Used as a stack: the last element is the innermost open block, the one that the next end
  // closes.
  std::vector<Block> blocks_;
};

// ---------------------------------------------------------------------------
// Formatting instructions.

using TargetName = std::string (*)(std::uint32_t offset, const void* context);

std::string HexTarget(std::uint32_t offset, const void*) { return Hex(offset); }

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string ZoneText(int zone) {
  const char* name = game::PlayScriptZoneName(zone);
  return name != nullptr ? name : std::to_string(zone);
}

std::string RoleText(int role) {
  const char* name = game::PlayScriptRoleName(role);
  return name != nullptr ? name : std::to_string(role);
}

std::string CodeText(int code) {
  const char* name = game::PlayScriptBehaviourName(code);
  return name != nullptr ? name : std::to_string(code);
}

std::string RawBytes(std::span<const std::uint8_t> image, std::uint32_t from, std::uint32_t length) {
  std::vector<std::string> parts;
  for (std::uint32_t i = 0; i < length; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", image[from + i]);
    parts.push_back(text);
  }
  return "byte " + Join(parts, ", ");
}

// Whether the assembler writes this instruction back byte for byte from its text.
bool Writable(std::span<const std::uint8_t> image, const PlayScriptInstruction& in) {
  if (in.info->mnemonic == nullptr) return false;
  const auto byte = [&](std::uint32_t i) { return image[in.operands + i]; };
  switch (in.info->layout) {
    case PlayScriptLayout::kCodeList:
      for (std::uint32_t i = 0; i < in.items; ++i) {
        // The top bit is the end mark, so it is masked off before the comparison: 0x85 is tested
        // as code 5. A code beyond the count has no text that the assembler would accept.
        if ((byte(i) & 0x7F) >= game::kPlayScriptBehaviours) return false;
      }
      return true;
    case PlayScriptLayout::kZoneList:
      for (std::uint32_t i = 0; i < in.items; ++i) {
        if ((byte(i) & 0x7F) >= game::kPlayScriptZones) return false;
      }
      return true;
    case PlayScriptLayout::kWeightedList:
      for (std::uint32_t i = 0; i < in.items; ++i) {
        if ((byte(2 * i) & 0x7F) >= game::kPlayScriptBehaviours) return false;
      }
      return true;
    case PlayScriptLayout::kPassRoles:
      if ((byte(0) & 0x7F) >= game::kPlayScriptRoles) return false;
      // The second role is compared unmasked. A set top bit there has no place in the text and
      // would be lost when the text is assembled again.
      return in.items == 1 || byte(1) < game::kPlayScriptRoles;
    case PlayScriptLayout::kCondition:
      if (in.sub == nullptr) return false;
      if (in.sub->operand == PlayScriptOperand::kZone) return in.operand < game::kPlayScriptZones;
      if (in.sub->operand == PlayScriptOperand::kRole) return in.operand < game::kPlayScriptRoles;
      return true;
    default:
      return true;
  }
}

// The test of a conditional: mnemonic and operand.
std::string TestText(const PlayScriptInstruction& in) {
  std::string text = in.sub->mnemonic;
  switch (in.sub->operand) {
    case PlayScriptOperand::kZone:
      text += " " + ZoneText(in.operand);
      break;
    case PlayScriptOperand::kRole:
      text += " " + RoleText(in.operand);
      break;
    case PlayScriptOperand::kValue:
      text += " " + std::to_string(in.operand);
      break;
    default:
      break;
  }
  return text;
}

// The instruction's text; tables span several lines (indented entries and end).
std::string InstructionText(std::span<const std::uint8_t> image, const PlayScriptInstruction& in, TargetName name,
                            const void* context, const std::string& indent, bool one_line) {
  // What the text form cannot reproduce becomes a byte line, so the code below may rely on a
  // mnemonic and on codes within their ranges.
  if (!Writable(image, in)) return RawBytes(image, in.offset, in.length);
  const auto byte = [&](std::uint32_t i) { return image[in.operands + i]; };
  std::string text = in.info->mnemonic;
  switch (in.info->layout) {
    case PlayScriptLayout::kNone:
      break;
    case PlayScriptLayout::kTarget:
      text += " " + name(in.target, context);
      break;
    case PlayScriptLayout::kByte:
      text += " " + std::to_string(in.operand);
      break;
    case PlayScriptLayout::kSignedPair:
      text += " " + std::to_string(in.a) + ", " + std::to_string(in.b);
      break;
    case PlayScriptLayout::kCodeList:
    case PlayScriptLayout::kZoneList: {
      std::vector<std::string> parts;
      for (std::uint32_t i = 0; i < in.items; ++i) {
        const int v = byte(i) & 0x7F;
        parts.push_back(in.info->layout == PlayScriptLayout::kCodeList ? CodeText(v) : ZoneText(v));
      }
      text += " " + Join(parts, ", ");
      break;
    }
    case PlayScriptLayout::kWeightedList: {
      std::vector<std::string> parts;
      for (std::uint32_t i = 0; i < in.items; ++i) {
        parts.push_back(CodeText(byte(2 * i) & 0x7F) + ":" + std::to_string(byte(2 * i + 1)));
      }
      text += " " + Join(parts, ", ");
      break;
    }
    case PlayScriptLayout::kPassRoles:
      text += " " + RoleText(byte(0) & 0x7F);
      if (in.items == 2) text += ", " + RoleText(byte(1));
      break;
    case PlayScriptLayout::kCondition:
      text += " " + TestText(in) + " else " + name(in.SkipTarget(), context);
      break;
    case PlayScriptLayout::kTable: {
      std::vector<std::string> entries;
      if (in.opcode == game::kOpByZone) {
        // Neighbouring zones with the same target are joined into a range. If zones 0 to 2 share a
        // target and zone 3 differs, the run from 0 to 2 is written when z reaches 3, and first
        // moves to 3. The loop goes one past the last zone to write the final run, and the test of
        // z against kPlayScriptZones keeps that step from reading beyond the table.
        int first = 0;
        for (int z = 1; z <= game::kPlayScriptZones; ++z) {
          const std::uint16_t t = game::PlayScriptTableEntry(image, in, first);
          if (z < game::kPlayScriptZones && game::PlayScriptTableEntry(image, in, z) == t) continue;
          const std::string range = z - 1 == first ? ZoneText(first) : ZoneText(first) + ".." + ZoneText(z - 1);
          entries.push_back(range + " " + name(t, context));
          first = z;
        }
      } else {
        const auto& names = EntryNames(in.opcode);
        for (int k = 0; k < in.info->table_size; ++k) {
          entries.push_back(std::string(names[k]) + " " + name(game::PlayScriptTableEntry(image, in, k), context));
        }
      }
      // The one-line form has no end and puts the entries behind the mnemonic, which the assembler
      // does not read back; it suits listings only.
      if (one_line) return text + " " + Join(entries, " ");
      // Entries stand two spaces deeper than the instruction. The text closes with the indent and
      // end, without a line break, and Disassemble counts on this when it inserts an other entry.
      for (const std::string& e : entries) text += "\n" + indent + "  " + e;
      text += "\n" + indent + "end";
      break;
    }
  }
  return text;
}

// ---------------------------------------------------------------------------
// The disassembler.

struct Piece {
  std::uint32_t offset;
  std::uint32_t length;
  bool decoded;
  PlayScriptInstruction in;
};

struct Labels {
  std::set<std::uint32_t> boundaries;
  // Offsets that written instructions refer to. Those that are not boundaries get no label line
  // and appear as numbers.
  std::set<std::uint32_t> used;
};

std::string LabelOrNumber(std::uint32_t offset, const void* context) {
  const auto* labels = static_cast<const Labels*>(context);
  // A target inside a piece, or at the very end of the image, has no line that could carry its
  // label, so it is written as a number.
  return labels->boundaries.count(offset) != 0 ? Label(offset) : Hex(offset);
}

}  // namespace

std::vector<std::uint8_t> Assemble(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
  Assembler assembler(file, errors);
  std::vector<std::uint8_t> out = assembler.Run(text);
  // Run reports open blocks, undefined labels and label skips after the last line, so messages
  // arrive out of order. The sort reads the line number just behind the file name and its colon,
  // and atoi stops at the next colon. Being stable, it keeps the messages of one line in sequence.
  // Messages already in the list are sorted too and must start with the same file name.
  std::stable_sort(errors.begin(), errors.end(), [&file](const std::string& a, const std::string& b) {
    const auto line = [&file](const std::string& e) { return std::atoi(e.c_str() + file.size() + 1); };
    return line(a) < line(b);
  });
  return out;
}

std::string FormatInstruction(std::span<const std::uint8_t> image, const PlayScriptInstruction& in) {
  return InstructionText(image, in, HexTarget, nullptr, "", true);
}

std::string Disassemble(std::span<const std::uint8_t> image) {
  // Sweep the image from the start; what does not decode is written as bytes.
  std::vector<Piece> pieces;
  Labels labels;
  for (std::uint32_t at = 0; at < image.size();) {
    Piece piece{at, 0, false, {}};
    if (game::DecodePlayScript(image, at, piece.in) == game::PlayScriptDecode::kOk) {
      piece.decoded = true;
      piece.length = piece.in.length;
    } else {
      // At most eight bytes are set aside as raw data before decoding is tried again, and fewer
      // near the end, so a piece does not run past the image.
      piece.length = static_cast<std::uint32_t>(std::min<std::size_t>(8, image.size() - at));
    }
    labels.boundaries.insert(at);
    pieces.push_back(piece);
    at += piece.length;
  }
  // By-role tables followed by a jump nobody else enters read as one block with its
  // "other" entry.
  std::vector<bool> folded(pieces.size(), false);
  // Targets that start a piece get labels.
  for (const Piece& p : pieces) {
    if (!p.decoded || !Writable(image, p.in)) continue;
    const PlayScriptInstruction& in = p.in;
    switch (in.info->layout) {
      case PlayScriptLayout::kTarget:
        labels.used.insert(in.target);
        break;
      case PlayScriptLayout::kTable:
        for (int k = 0; k < in.info->table_size; ++k) labels.used.insert(game::PlayScriptTableEntry(image, in, k));
        break;
      default:
        break;
    }
  }
  // Conditionals: a block when the skip ends on a piece boundary (or the end) inside
  // every enclosing block; otherwise the raw form with a target.
  std::vector<bool> block(pieces.size(), false);
  {
    // Holds the ends of the enclosing blocks, innermost last; an end at or before the current
    // piece counts as closed.
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      while (!open.empty() && open.back() <= p.offset) open.pop_back();
      if (!p.decoded || p.in.info->layout != PlayScriptLayout::kCondition || !Writable(image, p.in)) continue;
      const std::uint32_t end = p.in.SkipTarget();
      const bool on_boundary = end == image.size() || (end < image.size() && labels.boundaries.count(end) != 0);
      // Blocks have to nest: inside a block that ends at 40, a skip to 44 fails the last test, so
      // it takes the else form and its target gets a label. An end equal to Next() passes and
      // gives an empty block.
      if (end >= p.in.Next() && on_boundary && (open.empty() || end <= open.back())) {
        block[i] = true;
        open.push_back(end);
      } else {
        labels.used.insert(end);
      }
    }
  }
  std::set<std::uint32_t> block_ends;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (block[i]) block_ends.insert(pieces[i].in.SkipTarget());
  }
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const Piece& q = pieces[i + 1];
    // Folding removes the jump's own line, so nothing may need that line. A label for its offset
    // could not stand inside the table, and a block that ends there needs its end between the
    // table and the jump. This has to run after the loops above, which fill used and block_ends.
    if (p.decoded && p.in.opcode == game::kOpByRole && Writable(image, p.in) && q.decoded &&
        q.in.opcode == game::kOpJump && labels.used.count(q.offset) == 0 && block_ends.count(q.offset) == 0) {
      folded[i + 1] = true;
    }
  }

  std::string text;
  std::vector<std::uint32_t> open;
  const auto indent = [&open] { return std::string(2 * open.size(), ' '); };
  const auto close_until = [&](std::uint32_t offset) {
    // Nested blocks may share one end, so the loop closes them all, innermost first. The pop comes
    // before indent(), which puts end at the same depth as its if.
    while (!open.empty() && open.back() <= offset) {
      open.pop_back();
      text += indent() + "end\n";
    }
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    close_until(p.offset);
    if (labels.used.count(p.offset) != 0) text += Label(p.offset) + ":\n";
    if (folded[i]) continue;
    if (!p.decoded) {
      text += indent() + RawBytes(image, p.offset, p.length) + "\n";
      continue;
    }
    // The skip is not printed in this form; the assembler works it out again from the position of
    // the end line.
    if (block[i]) {
      text += indent() + "if " + TestText(p.in) + "\n";
      open.push_back(p.in.SkipTarget());
      continue;
    }
    const Labels* context = &labels;
    std::string line = InstructionText(image, p.in, LabelOrNumber, context, indent(), false);
    if (i + 1 < pieces.size() && folded[i + 1]) {
      // The jump after a by-role table is its "other" entry, written before the end.
      const std::string other = indent() + "  other " + LabelOrNumber(pieces[i + 1].in.target, context) + "\n";
      // The table text finishes with a line break, the indent and end. Stepping back by the indent
      // plus 3 lands just behind that line break, so other becomes the last entry line; with an
      // indent of 2 that is five characters from the end.
      line.insert(line.size() - (indent().size() + 3), other);
    }
    text += indent() + line + "\n";
  }
  // Blocks whose skip reaches the end of the image have no later piece to close them.
  close_until(static_cast<std::uint32_t>(image.size()));
  return text;
}

}  // namespace pscc
