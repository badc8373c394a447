#pragma once
// The broadcast director's byte-code: the sequence names, the one opcode table every
// reader shares (players, verifier, assembler, disassembler), the decoder, the loaded
// image and its verifier.
//
// An image is little-endian: a u16 at offset 0 gives the offset of the index table,
// which holds one u16 per sequence id (109 of them): the offset of the sequence's first
// opcode. Jump, call and start targets are offsets from the start of the image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace present {

inline constexpr std::size_t kSequenceCount = 109;
inline constexpr std::size_t kMaxImageSize = 0xFFFF;  // u16 offsets
inline constexpr int kCallDepth = 5;
inline constexpr std::uint16_t kNoSequence = 0xFFFF;

// The sequence names by id.
extern const std::array<const char*, kSequenceCount> kSequenceNames;
// The id of a sequence name, or -1.
int SequenceId(std::string_view name);
// The story set-up sequences: they and what they reach run on the timed player, which
// alone may schedule timed entries.
bool IsStorySetup(int sequence);

// How an opcode's operands are laid out: one letter per operand, b u8, w u16, d u32,
// s i16. Opcodes 8, 28 and 29 have their own layouts (a condition; address tables).
struct OpcodeInfo {
  const char* mnemonic;  // null: an opcode without meaning (the player errs)
  const char* operands;
  bool stops;       // Step stops after it
  bool timed_only;  // only the timed player knows it
};
const OpcodeInfo& Opcode(std::uint8_t op);
// The opcode of a mnemonic, or -1.
int OpcodeOf(std::string_view mnemonic);

inline constexpr std::uint8_t kOpCondition = 8;
inline constexpr std::uint8_t kOpRandom = 28;
inline constexpr std::uint8_t kOpChoose = 29;

// The conditions of opcode 8: name and whether two unread bytes follow the operand.
struct ConditionInfo {
  const char* name;  // null: unknown
  bool padded;
};
const ConditionInfo& Condition(std::uint8_t q);
int ConditionOf(std::string_view name);

// One decoded instruction. Operands are in table order; for opcode 8 operand 0 is Q and
// operand 1 Q's own operand (when Q is known); address tables go to `targets`.
struct Instruction {
  std::uint8_t op = 0;
  std::size_t offset = 0;
  std::size_t length = 0;  // bytes from the opcode through the last operand
  std::uint32_t operands[6] = {};
  int operand_count = 0;
  bool condition_known = false;
  std::size_t skip_target = 0;  // opcode 8: where a false condition goes
  std::vector<std::size_t> targets;
};

// Decodes the instruction at offset; false when it runs past the image or its opcode has
// no operands to read (an error opcode decodes with length 1).
bool DecodeInstruction(std::span<const std::uint8_t> image, std::size_t offset, Instruction* out);

// The automatic replay's events, which the director posts and waits for; they join the
// core catalogue with the replay manager that answers them.
enum DirectorEvent : std::uint32_t {
  kEvtReplayPlay = 123,  // play the held automatic-replay clip
  kEvtReplayDone = 124,  // the automatic replay has been shown
};

// The events the scripts name, by the catalogue's names without their prefix.
int EventNumberOf(std::string_view name);
const char* EventName(std::uint32_t type);  // null when unnamed
// The event waits that ever end, and each one's bit in the seen-events word (-1 for any
// other event).
bool IsWaitableEvent(std::uint32_t type);
int WaitableEventBit(std::uint32_t type);

// The data word of a decision-script option the director or the story lines are handed
// (payload offset 8: the shot or story number); none when the payload is too short.
std::optional<std::uint32_t> OptionDataWord(std::span<const std::uint8_t> payload);

enum class VerifyLevel { kLoad, kStrict };

// Problems of an image, one line each; empty when the image may run. kLoad checks what
// running needs (index, every reachable instruction whole, targets inside, known
// conditions, choice alternatives, call depth); kStrict adds error opcodes, cycles without
// a stopping opcode, never-ending waits and timed entries outside the story set-ups.
std::vector<std::string> VerifyDirectorScript(std::span<const std::uint8_t> image, VerifyLevel level);

// A verified image (or none: then no sequence runs).
class DirectorScript {
 public:
  // Verifies at load level; on failure keeps no image and logs once, naming `name`.
  bool Load(std::vector<std::uint8_t> bytes, const std::string& name);
  // Reads the file through the data-file locator ("scripts/dirscrpt.bin").
  bool LoadFile(const char* relative_path);
  bool loaded() const { return !image_.empty(); }
  std::span<const std::uint8_t> image() const { return image_; }
  // The offset of a sequence's first opcode; 0 when the id lies outside the index.
  std::size_t SequenceOffset(std::uint32_t id) const;

 private:
  std::vector<std::uint8_t> image_;
};

}  // namespace present
