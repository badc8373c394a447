/*
 * Turns director script text into a byte image, turns an image back into text, lists camera modes
 * the camera database lacks, and steps one sequence while printing what it posts. Assembling takes
 * two steps: statements emit bytes with zero placeholders, then recorded fixups are patched once
 * labels and sequence starts are known. Disassembling also takes two: one pass finds instruction
 * boundaries and targets, the next prints labels and statements in the syntax the assembler reads.
 * Both directions share the opcode tables and the event and mode names, so a change to one form
 * usually needs its counterpart. Tracing drives a sequence player frame by frame against a host
 * with fixed answers.
 */
#include "dirasm/director_source.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "core/event_record.h"
#include "core/evt_man.h"
#include "present/camera_database.h"
#include "present/camera_modes.h"
#include "present/camera_requests.h"
#include "present/director_code.h"
#include "present/director_player.h"

namespace dirasm {

namespace {

using present::Instruction;

// The header is a 16-bit offset of the index table, which is 2, followed by one 16-bit start
// offset for each sequence; code begins right after it.
constexpr std::size_t kCodeStart = 2 + 2 * present::kSequenceCount;

// A source line that has at least one token. Statement reads tokens[0] without a check, so Run
// drops blank and comment-only lines before storing them.
struct Line {
  int number;
  std::vector<std::string> tokens;
};

// Splits a line into tokens at blanks and commas; quoted strings stay whole (with their
// quotes); '#' starts a comment.
std::vector<std::string> Tokenize(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : text) {
    if (quoted) {
      // Inside quotes, blanks, commas and '#' are ordinary characters. A quote left open runs to
      // the end of the line, and Value then does not take the token as a name.
      cur += c;
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      cur += c;
    } else if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Base 0 lets strtol read 0x as hexadecimal and a leading 0 as octal, so "0x10" gives 16 and "010"
// gives 8. Trailing characters make it fail, and *value is then left alone.
bool ParseNumber(const std::string& s, long* value) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (end == s.c_str() || *end != '\0') return false;
  *value = v;
  return true;
}

// Opcodes whose first operand is an event number. The assembler accepts an event name there and
// the disassembler prints one, so both must consult the same list.
bool IsEventOperand(std::uint8_t op) {
  switch (op) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
    case 12:
    case 25:
    case 26:
    case 31:
    case 32:
    case 35:
      return true;
    default:
      return false;
  }
}

// An alternative of a choice must be an event opcode, so that its skip byte is taken.
bool IsChoiceOpcode(std::uint8_t op) {
  const present::OpcodeInfo& info = present::Opcode(op);
  // 7, 16, 18 and 21 take an address as first operand, 8 is the condition with its own skip byte,
  // and 6 is the return that Run emits for an omitted sequence.
  return info.mnemonic != nullptr && !info.stops && op != 6 && op != 7 && op != 8 && op != 16 && op != 18 && op != 21 &&
         op != present::kOpRandom && op != present::kOpChoose;
}

// Good for one Run only: lines_, labels_, fixups_ and blocks_ are not cleared at the start, so
// Assemble makes a new object for each text.
class Assembler {
 public:
  Assembler(const std::string& path, std::vector<std::uint8_t>* out) : path_(path), out_(*out) {}

  // Order matters here: statements first, then starts for omitted sequences, then fixups, since a
  // fixup may name a label or sequence that comes later in the text. On failure the caller's image
  // keeps whatever was built so far.
  bool Run(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    for (int n = 1; std::getline(in, raw); ++n) {
      std::vector<std::string> t = Tokenize(raw);
      if (!t.empty()) lines_.push_back({n, std::move(t)});
    }
    // Reserves the header as zeros so that the first emitted byte already has its final offset.
    // Setting byte 0 to 2 completes the 16-bit table offset, as byte 1 stays 0.
    out_.assign(kCodeStart, 0);
    out_[0] = 2;
    starts_.fill(-1);
    // The loop counter is a member because Fail takes the line number for its message from it, and
    // Address and the blocks record it.
    for (line_ = 0; line_ < lines_.size(); ++line_)
      if (!Statement(lines_[line_])) return Fail(error);
    // Names the line that opened the innermost block, as the end of the text would tell the user
    // little.
    if (!blocks_.empty()) {
      line_ = blocks_.back().line;
      return Fail(error, "a block is not closed");
    }
    for (std::size_t id = 0; id < present::kSequenceCount; ++id) {
      // This runs before the fixups, so a jump to a sequence the source leaves out still resolves,
      // to a lone return.
      if (starts_[id] < 0) {
        starts_[id] = static_cast<long>(out_.size());
        out_.push_back(6);  // an omitted sequence returns at once
      }
      Put16(2 + 2 * id, static_cast<std::uint32_t>(starts_[id]));
    }
    for (const Fixup& f : fixups_) {
      line_ = f.line;
      long target = 0;
      if (!Resolve(f.label, &target)) return Fail(error, "no label or sequence named " + f.label);
      if (f.relative) {
        // A skip byte counts from its own position: at offset 100 with target 112 it holds 12. It
        // cannot point backwards or further than 255 bytes.
        const long k = target - static_cast<long>(f.at);
        if (k < 0 || k > 255) return Fail(error, "the block is too long for its skip byte");
        out_[f.at] = static_cast<std::uint8_t>(k);
      } else {
        Put16(f.at, static_cast<std::uint32_t>(target));
      }
    }
    // Put16 keeps only the low 16 bits of an offset, so an image that has outgrown them must be
    // refused before it is handed on as good.
    if (out_.size() > present::kMaxImageSize) {
      line_ = lines_.empty() ? 0 : lines_.size() - 1;
      return Fail(error, "the image is larger than 64 KiB");
    }
    return true;
  }

 private:
  // A placeholder to patch after the last statement: one byte if relative, otherwise two. `line`
  // is an index into lines_, not a source line number.
  struct Fixup {
    std::size_t at;
    std::string label;
    bool relative;
    std::size_t line;
  };
  // An open block on the blocks_ stack. `alternative` is the next address slot of `table` to fill;
  // `ends` collects the places that can be patched only when the block closes.
  struct Block {
    char kind = 'i';  // 'i' if, 'r' random, 'c' choose
    std::size_t line = 0;
    std::size_t k_at = 0;            // if: its skip byte
    std::vector<std::size_t> table;  // random/choose: the address slots
    std::vector<std::size_t> ends;   // random: jumps to the end; choose: skip bytes
    std::size_t alternative = 0;
  };

  // Without a message it reports the one Error stored earlier. The line number comes from line_,
  // so callers outside the statement loop set line_ first; with no line to name it prints 0.
  bool Fail(std::string* error, const std::string& message = "") {
    if (!message.empty()) message_ = message;
    const int n = line_ < lines_.size() ? lines_[line_].number : 0;
    *error = path_ + ":" + std::to_string(n) + ": " + message_;
    return false;
  }
  bool Error(const std::string& message) {
    message_ = message;
    return false;
  }
  // Overwrites two bytes that must already exist, low byte first: 0x1234 is stored as 34 12.
  void Put16(std::size_t at, std::uint32_t v) {
    out_[at] = static_cast<std::uint8_t>(v);
    out_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  // Appends the low `bytes` bytes of v in the same low-first order and drops the higher ones, so
  // range checks belong before this call.
  void Emit(std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::string Label(const std::string& name) const { return name; }
  bool Resolve(const std::string& name, long* out) const {
    // Labels come first, so a label hides a sequence of the same name. A plain number comes last
    // and counts as an absolute image offset, which is how the disassembler writes targets that
    // have no label.
    if (auto it = labels_.find(name); it != labels_.end()) return *out = static_cast<long>(it->second), true;
    const int id = present::SequenceId(name);
    if (id >= 0 && starts_[id] >= 0) return *out = starts_[id], true;
    return ParseNumber(name, out);
  }
  void Address(const std::string& token, bool relative) {
    // The fixup must be recorded before Emit, while out_.size() is still the offset of the
    // placeholder.
    fixups_.push_back({out_.size(), token, relative, line_});
    Emit(0, relative ? 1 : 2);
  }

  // The width letter sets the range: 'b' is 0 to 255, 's' is -32768 to 32767, 'd' is a 32-bit
  // value, and other letters mean 0 to 65535.
  bool Value(const std::string& token, char width, bool event, std::uint32_t* out) {
    long v = 0;
    if (event) {
      // An event name is tried first; a token that is no name falls through and may still be a
      // plain number.
      const int n = present::EventNumberOf(token);
      if (n >= 0) return *out = static_cast<std::uint32_t>(n), true;
    }
    // A quoted token stands for the hash of the text between the quotes, and only in a 'd'
    // operand; elsewhere it ends as "not a number".
    if (width == 'd' && token.size() >= 2 && token.front() == '"' && token.back() == '"') {
      *out = present::CameraNameHash(token.substr(1, token.size() - 2).c_str());
      return true;
    }
    if (!ParseNumber(token, &v)) return Error(event ? "unknown event " + token : "not a number: " + token);
    const long lo = width == 's' ? -32768 : 0;
    const long hi = width == 'b' ? 255 : width == 'd' ? 0xFFFFFFFFL : width == 's' ? 32767 : 65535;
    // A negative 's' value passes as its two's complement: -5 becomes 0xFFFFFFFB, of which Emit
    // then writes the two bytes FB FF.
    if (width != 'd' && (v < lo || v > hi)) return Error("value out of range: " + token);
    *out = static_cast<std::uint32_t>(v);
    return true;
  }

  // One opcode with its operands; the choice check happens in the caller.
  bool Instruction(const std::vector<std::string>& t, std::uint8_t* op_out) {
    const int op = present::OpcodeOf(t[0]);
    // Opcode 8, random and choose have their own statement forms with skip bytes or tables, so
    // their bare mnemonics are not accepted here.
    if (op < 0 || op == 8 || op == present::kOpRandom || op == present::kOpChoose)
      return Error("unknown mnemonic " + t[0]);
    const present::OpcodeInfo& info = present::Opcode(static_cast<std::uint8_t>(op));
    const std::string layout = info.operands;
    // The layout string has one letter for each operand, so its length is the operand count.
    if (t.size() - 1 != layout.size()) return Error(t[0] + " takes " + std::to_string(layout.size()) + " operands");
    *op_out = static_cast<std::uint8_t>(op);
    out_.push_back(static_cast<std::uint8_t>(op));
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const std::string& tok = t[i + 1];
      // These opcodes begin with a 16-bit absolute address, while 21 begins with a one-byte skip
      // distance. Disassemble tests for the same four numbers.
      if (i == 0 && (op == 7 || op == 16 || op == 18)) {
        Address(tok, false);
        continue;
      }
      if (i == 0 && op == 21) {
        Address(tok, true);
        continue;
      }
      std::uint32_t v = 0;
      if (!Value(tok, layout[i], i == 0 && IsEventOperand(static_cast<std::uint8_t>(op)), &v)) return false;
      Emit(v, layout[i] == 'b' ? 1 : layout[i] == 'd' ? 4 : 2);
    }
    return true;
  }

  // Writes opcode 8, the condition number, its operand and, for padded conditions, two zero bytes.
  // The skip byte must come next, so the caller has to emit it straight after this returns.
  bool Condition(const std::vector<std::string>& t, std::size_t first) {
    if (t.size() < first + 2) return Error("a condition needs a name and an operand");
    const int q = present::ConditionOf(t[first]);
    if (q < 0) return Error("unknown condition " + t[first]);
    std::uint32_t v = 0;
    // Condition 20 takes an event as its operand; Disassemble makes the same exception when it
    // prints.
    if (!Value(t[first + 1], 'b', q == 20, &v)) return false;
    Emit(8, 1);
    Emit(static_cast<std::uint32_t>(q), 1);
    Emit(v, 1);
    if (present::Condition(static_cast<std::uint8_t>(q)).padded) Emit(0, 2);
    return true;
  }

  // The number of alternatives of the block opened on this line.
  int CountAlternatives(char kind) const {
    // The address table stands before the alternatives, so their number must be known before any
    // is assembled; hence this look ahead. For random, n starts at 1 and each "|" adds one, so two
    // bars give 3. For choose each line adds one, so three lines make n 4 and the result 3.
    int depth = 0, n = 1;
    for (std::size_t i = line_ + 1; i < lines_.size(); ++i) {
      const auto& t = lines_[i].tokens;
      // Lines of a nested block belong to the outer alternative; depth keeps its bars and its
      // closing brace from being counted here.
      if (t.back() == "{") ++depth;
      if (t[0] == "}") {
        if (depth == 0) return kind == 'c' ? n - 1 : n;
        --depth;
      } else if (depth == 0 && kind == 'r' && t[0] == "|") {
        ++n;
      } else if (depth == 0 && kind == 'c') {
        ++n;
      }
    }
    // The text ended before the matching brace.
    return -1;
  }

  // The order of the tests matters: labels first, then the body of an open choose, then the
  // keywords, and whatever remains is tried as an opcode mnemonic.
  bool Statement(const Line& line) {
    const auto& t = line.tokens;
    const std::string& w = t[0];
    if (w.back() == ':' && t.size() == 1) {
      const std::string name = w.substr(0, w.size() - 1);
      // A label names the offset of the next byte to be emitted. emplace refuses a second
      // definition instead of moving the first.
      if (!labels_.emplace(name, out_.size()).second) return Error("label " + name + " defined twice");
      return true;
    }
    // Inside a choose each line is one alternative of exactly one instruction, so keywords such as
    // "if" are not recognised there.
    if (!blocks_.empty() && blocks_.back().kind == 'c' && w != "}") {
      Block& b = blocks_.back();
      // The slot must be filled before the instruction is emitted, while out_.size() is still its
      // start.
      Put16(b.table[b.alternative++], static_cast<std::uint32_t>(out_.size()));
      std::uint8_t op = 0;
      if (!Instruction(t, &op)) return false;
      if (!IsChoiceOpcode(op)) return Error("a choice alternative must start with an event opcode, not " + w);
      // One skip byte follows each alternative; its distance to the end of the block is known only
      // at the closing brace.
      b.ends.push_back(out_.size());
      Emit(0, 1);
      return true;
    }
    if (w == "sequence") {
      if (t.size() != 2) return Error("sequence takes a name");
      if (!blocks_.empty()) return Error("a sequence starts inside a block");
      const int id = present::SequenceId(t[1]);
      if (id < 0) return Error("unknown sequence " + t[1]);
      if (starts_[id] >= 0) return Error("sequence " + t[1] + " defined twice");
      // Only the start is recorded. Nothing marks the end of a sequence, so code without a return
      // or jump runs on into what follows.
      starts_[id] = static_cast<long>(out_.size());
      return true;
    }
    if (w == "if") {
      // Block form "if COND X" ... "end", or "if COND X else LABEL".
      if (!Condition(t, 1)) return false;
      // The label form needs no block: the skip byte becomes a relative fixup, and no "end"
      // follows.
      if (t.size() == 5 && t[3] == "else") {
        Address(t[4], true);
        return true;
      }
      if (t.size() != 3) return Error("if takes a condition and one operand");
      Block b;
      b.kind = 'i';
      b.line = line_;
      b.k_at = out_.size();
      Emit(0, 1);
      blocks_.push_back(b);
      return true;
    }
    if (w == "end") {
      if (blocks_.empty() || blocks_.back().kind != 'i') return Error("end without if");
      const Block b = blocks_.back();
      blocks_.pop_back();
      // Counted from the skip byte itself: with the byte at 100 and a body in 101 to 106, the size
      // is 107 and k is 7. An empty body gives 1.
      const std::size_t k = out_.size() - b.k_at;
      if (k > 255) return Error("the if block is too long for its skip byte");
      out_[b.k_at] = static_cast<std::uint8_t>(k);
      return true;
    }
    if ((w == "random" || w == "choose") && t.size() == 2 && t[1] == "{") {
      const char kind = w == "random" ? 'r' : 'c';
      const int n = CountAlternatives(kind);
      if (n < 0) return Error("the block is not closed");
      if (n < 1 || n > 255) return Error("a " + w + " block needs 1 to 255 alternatives");
      Block b;
      b.kind = kind;
      b.line = line_;
      Emit(kind == 'r' ? present::kOpRandom : present::kOpChoose, 1);
      Emit(static_cast<std::uint32_t>(n), 1);
      // Choose has one more byte between the count and the table. It is written as 1 here, and
      // Disassemble prints a choose with any other value as raw bytes.
      if (kind == 'c') Emit(1, 1);
      for (int i = 0; i < n; ++i) {
        b.table.push_back(out_.size());
        Emit(0, 2);
      }
      // The first alternative of a random block starts right after the table. A choose fills its
      // slots line by line instead.
      if (kind == 'r') Put16(b.table[b.alternative++], static_cast<std::uint32_t>(out_.size()));
      blocks_.push_back(b);
      return true;
    }
    if (w == "|") {
      if (blocks_.empty() || blocks_.back().kind != 'r') return Error("| outside a random block");
      Block& b = blocks_.back();
      // Opcode 7 is a jump; it carries the finished alternative past the ones after it. Its
      // address waits in `ends` for the closing brace.
      Emit(7, 1);
      b.ends.push_back(out_.size());
      Emit(0, 2);
      Put16(b.table[b.alternative++], static_cast<std::uint32_t>(out_.size()));
      return true;
    }
    if (w == "}") {
      if (blocks_.empty() || blocks_.back().kind == 'i') return Error("} without random or choose");
      const Block b = blocks_.back();
      blocks_.pop_back();
      // Random stored 16-bit jump addresses here and choose stored one-byte distances. The last
      // alternative of a random block has no jump, as it already runs into the code behind the
      // block.
      for (std::size_t at : b.ends) {
        if (b.kind == 'r') {
          Put16(at, static_cast<std::uint32_t>(out_.size()));
        } else {
          const std::size_t k = out_.size() - at;
          // The first alternative lies furthest from the end, so it is the one that reaches the
          // 255 limit first.
          if (k > 255) return Error("the choose block is too long for its skip bytes");
          out_[at] = static_cast<std::uint8_t>(k);
        }
      }
      return true;
    }
    if (w == "random" || w == "choose") {
      // Low-level form: the address table by labels (choose: its alternatives carry their
      // own skip bytes).
      if (t.size() < 2 || t.size() > 256) return Error(w + " takes 1 to 255 labels");
      Emit(w == "random" ? present::kOpRandom : present::kOpChoose, 1);
      Emit(static_cast<std::uint32_t>(t.size() - 1), 1);
      if (w == "choose") Emit(1, 1);
      for (std::size_t i = 1; i < t.size(); ++i) Address(t[i], false);
      return true;
    }
    // Writes just a skip byte. Disassemble uses it for the byte after a choose alternative,
    // because it prints a choose in the label form.
    if (w == "skipbyte") {
      if (t.size() != 2) return Error("skipbyte takes a label");
      Address(t[1], true);
      return true;
    }
    // Raw bytes, the way to write anything the other statements cannot express exactly.
    if (w == "byte") {
      for (std::size_t i = 1; i < t.size(); ++i) {
        std::uint32_t v = 0;
        if (!Value(t[i], 'b', false, &v)) return false;
        Emit(v, 1);
      }
      return true;
    }
    std::uint8_t op = 0;
    return Instruction(t, &op);
  }

  std::string path_;
  // The caller's vector, filled in place; it must outlive the assembler.
  std::vector<std::uint8_t>& out_;
  std::vector<Line> lines_;
  std::size_t line_ = 0;
  std::string message_;
  // Start offset of each sequence by id, -1 while undefined. Run sets it to -1 before the first
  // statement, since 0 would count as defined.
  std::array<long, present::kSequenceCount> starts_{};
  std::map<std::string, std::size_t> labels_;
  std::vector<Fixup> fixups_;
  std::vector<Block> blocks_;
};

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// A hash cannot be turned back, so the known names are hashed and compared. The quoted result
// hashes to the same number when assembled, and an unknown hash stays as hex, which ParseNumber
// reads.
std::string ModeName(std::uint32_t hash) {
  if (hash == present::CameraNameHash(present::kGamePlayMode)) return "\"GAME_PLAY\"";
  for (const char* m : present::kNamedModes)
    if (present::CameraNameHash(m) == hash) return std::string("\"") + m + "\"";
  // The modes only the director's shots ask for.
  for (const char* m : {"GOAL", "PERIOD_SUMMARY"})
    if (present::CameraNameHash(m) == hash) return std::string("\"") + m + "\"";
  return Hex(hash);
}

// Falls back to the decimal number, which Value also accepts for an event operand.
std::string EventText(std::uint32_t type) {
  const char* name = present::EventName(type);
  return name != nullptr ? name : std::to_string(type);
}

}  // namespace

bool Assemble(const std::string& text, const std::string& path, std::vector<std::uint8_t>* image, std::string* error) {
  return Assembler(path, image).Run(text, error);
}

bool Disassemble(const std::vector<std::uint8_t>& image, std::string* source, std::string* error) {
  if (image.size() < kCodeStart || image[0] != 2 || image[1] != 0) {
    *error = "the image does not start with its index table at offset 2";
    return false;
  }
  // A multimap, as several sequences may share one start offset; each then gets its own "sequence"
  // line.
  std::multimap<std::size_t, int> starts;
  for (std::size_t id = 0; id < present::kSequenceCount; ++id) {
    const std::size_t at = image[2 + 2 * id] | (image[3 + 2 * id] << 8);
    if (at < kCodeStart || at >= image.size()) {
      *error = std::string("sequence ") + present::kSequenceNames[id] + " starts outside the code";
      return false;
    }
    starts.emplace(at, static_cast<int>(id));
  }
  // First pass: instruction boundaries, targets and the choice skip bytes.
  std::vector<Instruction> code;
  // `boundaries` holds offsets that begin a printed line, `targets` those something points to, and
  // `skip_bytes` the bytes that follow choose alternatives.
  std::set<std::size_t> boundaries, targets, skip_bytes;
  for (std::size_t at = kCodeStart; at < image.size();) {
    Instruction ins;
    // A choice skip byte is data. Decoding it as an opcode would put later instructions out of
    // step, so it is taken as a single byte, as is anything that does not decode.
    const bool whole = !skip_bytes.count(at) && present::DecodeInstruction(image, at, &ins);
    if (!whole) {
      ins = Instruction{};
      ins.op = image[at];
      ins.offset = at;
      ins.length = 1;
      ins.operand_count = -1;  // a raw byte
    }
    boundaries.insert(at);
    for (std::size_t t : ins.targets) targets.insert(t);
    if (whole && ins.op == present::kOpCondition && ins.condition_known) targets.insert(ins.skip_target);
    if (whole && ins.op == present::kOpChoose) {
      // The alternatives are decoded ahead of the scan just for their lengths: the byte after an
      // alternative at 200 of length 3 is the skip byte at 203.
      for (std::size_t t : ins.targets) {
        Instruction alt;
        if (present::DecodeInstruction(image, t, &alt)) skip_bytes.insert(t + alt.length);
      }
    }
    code.push_back(ins);
    at += ins.length;
  }
  for (std::size_t k : skip_bytes)
    if (k < image.size()) targets.insert(k + image[k]);
  // A label line can be printed only where a line of output begins. A target in the middle of an
  // instruction is written as a number, which Resolve takes as the same offset.
  auto label = [&](std::size_t t) { return boundaries.count(t) ? "L" + std::to_string(t) : std::to_string(t); };
  std::ostringstream s;
  s << "# director script, disassembled\n";
  for (const Instruction& ins : code) {
    const std::size_t at = ins.offset;
    for (auto [it, end] = starts.equal_range(at); it != end; ++it)
      s << "\nsequence " << present::kSequenceNames[it->second] << "\n";
    if (targets.count(at)) s << "L" << at << ":\n";
    const present::OpcodeInfo& info = present::Opcode(ins.op);
    if (skip_bytes.count(at)) {
      s << "    skipbyte " << label(at + image[at]) << "\n";
      continue;
    }
    // Raw bytes for whatever the block and operand forms cannot say exactly.
    bool raw = ins.operand_count < 0 || info.mnemonic == nullptr;
    if (ins.op == present::kOpCondition) {
      // Condition writes zeros as padding, so a condition with other padding bytes would not come
      // back the same and has to be printed raw.
      raw = raw || !ins.condition_known ||
            (present::Condition(static_cast<std::uint8_t>(ins.operands[0])).padded &&
             (image[at + 3] != 0 || image[at + 4] != 0));
    }
    if (ins.op == present::kOpChoose) raw = raw || ins.operands[1] != 1;
    // The label form needs at least one label, so an empty table cannot be written with it.
    if ((ins.op == present::kOpRandom || ins.op == present::kOpChoose) && ins.targets.empty()) raw = true;
    if (raw) {
      s << "    byte";
      // Converted to int because a stream would print a uint8_t as a character.
      for (std::size_t i = 0; i < ins.length; ++i) s << (i ? ", " : " ") << int{image[at + i]};
      s << "\n";
      continue;
    }
    s << "    ";
    switch (ins.op) {
      case present::kOpCondition: {
        const auto q = static_cast<std::uint8_t>(ins.operands[0]);
        s << "if " << present::Condition(q).name << " "
          << (q == 20 ? EventText(ins.operands[1]) : std::to_string(ins.operands[1])) << " else "
          << label(ins.skip_target);
        break;
      }
      case present::kOpRandom:
      case present::kOpChoose:
        s << info.mnemonic;
        for (std::size_t i = 0; i < ins.targets.size(); ++i) s << (i ? ", " : " ") << label(ins.targets[i]);
        break;
      default: {
        s << info.mnemonic;
        const std::string layout = info.operands;
        for (int i = 0; i < ins.operand_count; ++i) {
          s << (i ? ", " : " ");
          if (i == 0 && (ins.op == 7 || ins.op == 16 || ins.op == 18 || ins.op == 21))
            s << label(ins.targets[0]);
          else if (i == 0 && IsEventOperand(ins.op))
            s << EventText(ins.operands[0]);
          else if (ins.op == 1 && i == 1)
            s << ModeName(ins.operands[1]);
          else if (layout[i] == 's')
            s << static_cast<std::int32_t>(ins.operands[i]);
          else
            s << ins.operands[i];
        }
        break;
      }
    }
    s << "\n";
  }
  *source = s.str();
  return true;
}

std::vector<std::string> MissingCameraModes(const std::vector<std::uint8_t>& image, const std::string& camera_dir) {
  std::vector<std::string> problems;
  present::CameraDatabase db;
  std::vector<std::uint8_t> files[3];
  const char* names[3] = {"database.two", "database.lus", "database.mad"};
  for (int i = 0; i < 3; ++i) {
    std::FILE* f = std::fopen((camera_dir + "/" + names[i]).c_str(), "rb");
    if (f == nullptr) return {"cannot read " + camera_dir + "/" + names[i]};
    std::uint8_t block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
      files[i].insert(files[i].end(), block, block + n);
    std::fclose(f);
  }
  const std::span<const std::uint8_t> spans[3] = {files[0], files[1], files[2]};
  db.LoadImages(&spans[0], &spans[1], &spans[2]);
  if (!db.index_read()) return {"the camera database in " + camera_dir + " does not load"};
  // A mode counts as present when the database collects at least one record for its hash.
  auto has_mode = [&](std::uint32_t hash) {
    present::CameraRecordList eyes;
    return db.CollectRecords(hash, 0, eyes) > 0;
  };
  const std::uint32_t game_play = present::CameraNameHash(present::kGamePlayMode);
  std::set<std::uint32_t> reported;
  for (std::size_t at = kCodeStart; at < image.size();) {
    Instruction ins;
    if (!present::DecodeInstruction(image, at, &ins)) break;
    // Only opcode 1 with first operand 126 asks for a mode by hash, and the game play mode is
    // exempt. The insert stands last so that it runs for missing modes alone and lets each be
    // reported once.
    if (ins.op == 1 && ins.operands[0] == 126 && ins.operands[1] != game_play && !has_mode(ins.operands[1]) &&
        reported.insert(ins.operands[1]).second)
      problems.push_back("offset " + std::to_string(at) + ": camera mode " + ModeName(ins.operands[1]) +
                         " is not in the camera database");
    at += ins.length;
  }
  return problems;
}

namespace {

// The tracer's director: a bus it prints from, fixed answers, a fixed random sequence.
class TraceHost : public present::DirectorHost {
 public:
  // Subscribes to the whole range of event types. The bus keeps `this` as context, so the host
  // must stay at one address while in use.
  explicit TraceHost(std::ostream& out) : out_(out) { bus_.Subscribe(&TraceHost::OnEvent, this, 0, 0xFFFFFFFFu); }
  core::EvtMan* Bus() override { return &bus_; }
  core::GameEventRecord& CurrentEvent() override { return current; }
  std::uint8_t ResolveSubject(std::uint32_t) override { return 255; }
  std::uint8_t SpareByte(std::uint32_t) override { return 255; }
  std::uint8_t StoryPlayer(int) override { return 255; }
  // Clears one bit and keeps the others: bit 2 of binary 0111 leaves 0011.
  void ClearSeen(int bit) override { seen &= static_cast<std::uint8_t>(~(1u << bit)); }
  bool MatchCondition(std::uint8_t, std::uint8_t) override { return false; }
  bool IsNetClient() override { return false; }
  bool IsNetServer() override { return false; }
  void SendToPeers(const core::GameEvent&) override {}
  std::uint32_t RandomRange(std::uint32_t n) override {
    // A fixed start value makes every trace draw the same numbers. The first state is 1103527590,
    // whose upper half is 16838, so n = 3 gives 2. The low bits of such a generator repeat
    // quickly, hence the shift; n must not be 0.
    random_ = random_ * 1103515245u + 12345u;
    return (random_ >> 16) % n;
  }
  std::uint8_t& SkipFlag() override { return skip_; }
  void LogOnce(const char* what) override { out_ << "log " << what << "\n"; }

  void Deliver(int frame) {
    // The frame must be stored before Process, because OnEvent prints it with each event.
    frame_ = frame;
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }

  core::GameEventRecord current;
  // One bit for each waitable event that has arrived and not yet been used up. Trace sets bits
  // here, and the player can clear them through ClearSeen.
  std::uint8_t seen = 0;

 private:
  static int OnEvent(void* context, core::GameEvent* e) {
    // The bus calls a plain function, so the host comes back through the context pointer.
    auto* self = static_cast<TraceHost*>(context);
    char line[256];
    std::snprintf(line, sizeof line,
                  "frame %d post %u %s priority %u flags %u param %u players %u %u %u pairs %u %u param4 %u time %d "
                  "value %u data %s extra %u\n",
                  self->frame_, e->type, EventText(e->type).c_str(), e->priority, e->flags, e->team, e->slots[0],
                  e->slots[1], e->slots[2], e->param3 & 0xFF, e->param3 >> 8, e->param4, e->game_time, e->value,
                  Hex(e->param5).c_str(), e->param6 & 0xFF);
    self->out_ << line;
    return 0;
  }

  std::ostream& out_;
  core::EvtMan bus_;
  std::uint32_t random_ = 1;
  std::uint8_t skip_ = 0;
  int frame_ = 0;
};

}  // namespace

bool Trace(const std::vector<std::uint8_t>& image, const std::string& sequence, const std::vector<TracedEvent>& events,
           std::ostream& out, std::string* error) {
  const int id = present::SequenceId(sequence);
  if (id < 0) {
    *error = "unknown sequence " + sequence;
    return false;
  }
  present::DirectorScript script;
  if (!script.Load(image, "the image")) {
    *error = "the image does not verify";
    return false;
  }
  TraceHost host(out);
  auto player = std::make_unique<present::TimedSequencePlayer>(&host);
  // Story set-ups run on the timed player; for other ids it is dropped and `base` owns a plain
  // one. Either way p points at the player in use, and the host, declared earlier, outlives both.
  if (!present::IsStorySetup(id)) player.reset();
  std::unique_ptr<present::SequencePlayer> base;
  present::SequencePlayer* p = player ? static_cast<present::SequencePlayer*>(player.get())
                                      : (base = std::make_unique<present::SequencePlayer>(&host)).get();
  // The first two bytes of the image, low byte first, give the offset of its index table.
  p->SetImage(script.image(), script.image()[0] | (script.image()[1] << 8));
  p->Give(static_cast<std::uint16_t>(id));
  std::uint32_t last_state = 0;
  // 3600 frames at most, so a script that loops for good still ends the trace.
  constexpr int kFrames = 30 * 120;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Events go in before the player moves, so one that arrives on this frame can end a wait on
    // this same frame.
    for (const TracedEvent& e : events) {
      if (e.frame != frame) continue;
      out << "frame " << frame << " event " << e.type << " " << EventText(e.type) << "\n";
      const int bit = present::WaitableEventBit(e.type);
      // The bit stays set until used, so an event that came before the script began to wait for it
      // can still satisfy the wait.
      if (bit >= 0) host.seen |= static_cast<std::uint8_t>(1u << bit);
      host.current.type = e.type;
      if (p->state == present::kPlayerWaitNext) p->state = present::kPlayerRunning;
    }
    if (p->state == present::kPlayerWaitTime) {
      // The counter drops before the test: a wait of 3 goes 2, 1, 0 and steps on the third frame.
      if (--p->counter < 1) {
        p->state = present::kPlayerRunning;
        p->Step();
      }
    } else if (p->state == present::kPlayerWaitEvent) {
      const int bit = present::WaitableEventBit(p->awaited);
      bool done = false;
      if (bit >= 0 && (host.seen & (1u << bit)) != 0) {
        // The wait uses the event up, so a later wait for the same one needs a new arrival.
        host.seen &= static_cast<std::uint8_t>(~(1u << bit));
        done = true;
      } else if (bit >= 0) {
        // Without the event the counter runs down and serves as a time limit; at 0 the script goes
        // on as if it had come.
        --p->counter;
      }
      if (done || p->counter <= 0) {
        p->state = present::kPlayerRunning;
        p->Step();
      }
    } else if (p->state == present::kPlayerRunning) {
      p->Step();
    } else if (p->state == present::kPlayerStartPending) {
      p->Start();
    }
    if (p->state != last_state) {
      out << "frame " << frame << " state " << p->state << "\n";
      last_state = p->state;
    }
    // Delivered after the step, so posts show the frame that made them, and before the exit test,
    // so those of the last step are still printed.
    host.Deliver(frame);
    if (p->state == present::kPlayerIdle || p->state == present::kPlayerError) break;
  }
  if (player) {
    for (int i = 0, n = player->QueuedCount(); i < n; ++i) {
      // The queue is a ring, so entry i counts from head and wraps at kQueueSize.
      const present::TimedEntry& e = player->queue[(player->head + i) % present::TimedSequencePlayer::kQueueSize];
      out << "timed " << e.first << "-" << e.last << " at " << e.start << "\n";
    }
  }
  return true;
}

}  // namespace dirasm
