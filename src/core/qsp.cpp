/*
 * Loads binary scripts of decision trees and, on a call, picks options from one section and hands
 * their payloads to registered handlers. A script is checked in full when it is added, so the
 * later walk reads sizes and offsets without testing them again. A call walks the section's tree,
 * links the eligible options into a candidate list, then draws one winner per handler id. Use
 * counts are written into the loaded image and therefore carry over from call to call. Callbacks
 * must be set first, because memory, files, random numbers and messages all go through them.
 */
#include "core/qsp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

// One link of a call's candidate list. The nodes live in an array allocated with the script and
// are refilled by each call; option points into the script's image.
struct qSP_Candidate {
  const std::uint8_t* option;
  qSP_Candidate* next;
};

namespace {

// Option flag bits, read from byte 2 of an option. kLimited has an effect only together with
// kExtended, because the limit it compares with is in the extended header.
constexpr std::uint8_t kLimited = 0x01;
constexpr std::uint8_t kOnce = 0x02;
constexpr std::uint8_t kKeyed = 0x04;
constexpr std::uint8_t kExtended = 0x08;
constexpr std::size_t kFileHeaderSize = 12;
constexpr std::size_t kSectionHeaderSize = 8;
constexpr std::size_t kNodeHeaderSize = 4;
constexpr std::size_t kDecisionSize = 8;
// The fixed front of a payload: a data word at offset 0, the handler id at byte 6 and a nonzero
// byte 7 when text follows at offset 8.
constexpr std::size_t kPayloadMinimum = 8;
constexpr int kPairsPerBlock = 4;
// Options one call may collect; far beyond any real script, it bounds the
// candidate array of files that share nodes between many branches.
constexpr std::size_t kMaxCandidates = 1 << 20;

struct HandlerPair {
  int id = 0;
  qSP_HandlerFn function;
};
// The first block is embedded in Library, so the first four handlers need no allocation.
struct HandlerBlock {
  HandlerBlock* next = nullptr;
  HandlerPair pairs[kPairsPerBlock];
};

// The single state shared by all functions here. The fields from script down to count have meaning
// only while in_call is set.
struct Library {
  qSP_Callbacks host;
  qSP_Script* scripts = nullptr;
  int last_handle = 0;
  HandlerBlock first_block;  // further blocks come from MemAlloc
  int handler_count = 0;
  // Guards against re-entry: while it is set, a callback cannot start another call, change the
  // handler table or delete a script, all of which would disturb the lists being walked.
  bool in_call = false;
  // The call in progress.
  qSP_Script* script = nullptr;
  std::int32_t section_id = 0;
  std::int32_t data = 0;
  qSP_Candidate* head = nullptr;
  qSP_Candidate* tail = nullptr;
  std::size_t count = 0;
};

Library& Lib() {
  static Library library;
  return library;
}

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...) {
  Library& lib = Lib();
  // Without a Print callback messages are dropped, so failures then show only in return values.
  if (!lib.host.Print) return;
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut at 511 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  lib.host.Print(text);
}

// Both readers assemble little-endian values byte by byte, so p needs no alignment and the host's
// byte order does not matter. Bytes 34 12 (hex) give 0x1234.
std::uint16_t Read16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
// Rounds up to a multiple of four: 4 stays 4, 5 becomes 8.
std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// Bytes in front of an option's payload: the header its flags call for and the
// two index lists of an extended option.
std::size_t OptionHeaderSize(const std::uint8_t* option) {
  const std::uint8_t flags = option[2];
  // Example: extended and keyed, with one required and three excluded indexes, gives 4 + 4 + 4 +
  // Pad4(2) + Pad4(6) = 24 bytes.
  std::size_t size = 4;
  if (flags & kExtended) size += 4;
  if (flags & kKeyed) size += 4;
  if (flags & kExtended) size += Pad4(2 * std::size_t(option[6])) + Pad4(2 * std::size_t(option[7]));
  return size;
}

// The subtraction cannot wrap: the load check accepts an option only if its size covers the header
// and at least eight payload bytes.
std::span<const std::uint8_t> Payload(const std::uint8_t* option) {
  const std::size_t header = OptionHeaderSize(option);
  return {option + header, Read16(option) - header};
}

// Options vary in length, so reaching one means stepping over those before it. The index must be
// below the node's option count.
const std::uint8_t* OptionAt(const std::uint8_t* node, int index) {
  const std::uint8_t* option = node + kNodeHeaderSize;
  for (int i = 0; i < index; ++i) option += Read16(option);
  return option;
}

// ---------------------------------------------------------------------------
// Load-time check of a whole script: every record lies inside its section, no
// two records overlap, and the walk of any call stays inside the image. It also measures how many
// candidates one call of a section can collect at most.
class ScriptCheck {
 public:
  ScriptCheck(const std::uint8_t* image, std::size_t size) : image_(image), size_(size) {}

  bool Run(std::int32_t section_count) {
    std::size_t offset = kFileHeaderSize;
    for (section_ = 0; section_ < section_count; ++section_) {
      if (offset + kSectionHeaderSize > size_) return Fail(offset);
      const std::uint32_t section_size = Read32(image_ + offset);
      // Comparing with the bytes left, instead of adding the size to the offset, avoids overflow.
      // The minimum size also guarantees that the loop moves forward.
      if (section_size < kSectionHeaderSize || section_size > size_ - offset) return Fail(offset);
      start_ = offset;
      end_ = offset + section_size;
      cursor_ = offset + kSectionHeaderSize;
      // Counted afresh per section because a call walks one section; the largest count then sizes
      // the candidate array.
      collectable_ = 0;
      // A section too short for a node header is accepted as empty, and qSP_call applies the same
      // test before walking.
      if (section_size >= kSectionHeaderSize + kNodeHeaderSize &&
          !Node(offset + kSectionHeaderSize, 0)) {
        return false;
      }
      if (collectable_ > max_collectable_) max_collectable_ = collectable_;
      offset = end_;
    }
    return true;
  }

  // The loop index is a member so that it still names the offending section after Run has stopped
  // early.
  int failed_section() const { return section_; }
  std::size_t failed_offset() const { return failed_offset_; }
  std::size_t max_collectable() const { return max_collectable_; }

 private:
  bool Fail(std::size_t offset) {
    failed_offset_ = offset;
    return false;
  }
  bool Inside(std::size_t offset, std::size_t length) const {
    // The offset is tested against end_ first, so that end_ - offset cannot wrap.
    return offset >= start_ && offset <= end_ && length <= end_ - offset;
  }

  // Records must follow one another in walk order (node header, options,
  // decision records, then each decision's yes and no subtrees), each starting
  // at or after the end of every record checked before it. No two records then
  // overlap, so the use counts a call writes into the image can never change a
  // size, a count or an offset that was checked here.
  bool Node(std::size_t node, int depth) {
    // The root has depth 0. A start before cursor_ would lie in a record already checked, so two
    // branches cannot lead to the same node.
    if (depth > qSP_kMaxDepth || node < cursor_) return Fail(node);
    if (!Inside(node, kNodeHeaderSize)) return Fail(node);
    const int option_count = image_[node];
    const int decision_count = image_[node + 1];
    std::size_t option = node + kNodeHeaderSize;
    for (int i = 0; i < option_count; ++i) {
      std::size_t option_size = 0;
      if (!Option(option, option_count, &option_size)) return false;
      option += option_size;
    }
    cursor_ = option;
    // Adds the options of both branches of every decision, although a call follows just one of
    // them. The sum is thus an upper bound on what a call can collect.
    collectable_ += std::size_t(option_count);
    if (collectable_ > kMaxCandidates) return Fail(node);
    if (decision_count == 0) return true;
    // The offset counts from the node's start. A gap between the last option and the first
    // decision record is allowed, an overlap is not.
    const std::size_t first_record = node + Read16(image_ + node + 2);
    if (first_record < cursor_) return Fail(first_record);
    std::size_t record = first_record;
    // All records of the node are checked before any subtree, since the subtrees must lie behind
    // the last record and cursor_ has to be there first.
    for (int i = 0; i < decision_count; ++i) {
      if (!Inside(record, kDecisionSize)) return Fail(record);
      const std::uint16_t record_size = Read16(image_ + record);
      if (record_size < kDecisionSize || !Inside(record, record_size)) return Fail(record);
      record += record_size;
    }
    cursor_ = record;
    record = first_record;
    for (int i = 0; i < decision_count; ++i) {
      // Bytes 4 and 6 of a decision record hold the yes and no offsets, counted from the record
      // itself; 0 means that the branch has no subtree.
      for (std::size_t branch : {std::size_t(4), std::size_t(6)}) {
        const std::uint16_t child = Read16(image_ + record + branch);
        if (child != 0 && !Node(record + child, depth + 1)) return false;
      }
      record += Read16(image_ + record);
    }
    return true;
  }

  bool Option(std::size_t option, int option_count, std::size_t* option_size) {
    if (!Inside(option, 4)) return Fail(option);
    const std::uint8_t* p = image_ + option;
    const std::size_t size = Read16(p);
    const std::uint8_t flags = p[2];
    std::size_t fixed = 4 + ((flags & kExtended) ? 4 : 0) + ((flags & kKeyed) ? 4 : 0);
    // This must come before the list counts are read: it proves that bytes 6 and 7 of an extended
    // option are inside the section.
    if (size < fixed + kPayloadMinimum || !Inside(option, size)) return Fail(option);
    std::size_t header = fixed;
    if (flags & kExtended) {
      const std::size_t requires_count = p[6];
      const std::size_t excludes_count = p[7];
      header += Pad4(2 * requires_count) + Pad4(2 * excludes_count);
      if (size < header + kPayloadMinimum) return Fail(option);
      const std::uint8_t* list = p + fixed;
      for (std::size_t i = 0; i < requires_count; ++i) {
        // List entries are option positions within the same node. Keeping them below option_count
        // lets OptionAt follow them later without a bound test.
        if (Read16(list + 2 * i) >= option_count) return Fail(option);
      }
      list += Pad4(2 * requires_count);
      for (std::size_t i = 0; i < excludes_count; ++i) {
        if (Read16(list + 2 * i) >= option_count) return Fail(option);
      }
    }
    const std::uint8_t* payload = p + header;
    if (payload[7] != 0) {
      const std::uint8_t* text = payload + 8;
      // The terminator must lie within this option, because DefaultHandler prints the text with
      // %s. A text flag with no bytes after the fixed payload fails here too.
      if (!std::memchr(text, 0, std::size_t(p + size - text))) return Fail(option);
    }
    *option_size = size;
    return true;
  }

  const std::uint8_t* image_;
  std::size_t size_;
  int section_ = 0;
  std::size_t start_ = 0, end_ = 0;
  std::size_t cursor_ = 0;  // end of the records checked so far
  std::size_t collectable_ = 0, max_collectable_ = 0;
  std::size_t failed_offset_ = 0;
};

// ---------------------------------------------------------------------------
// Handler table: pairs in registration order, four to a block.

HandlerPair& PairAt(int index) {
  // The index must belong to an existing block. Index 5 is pair 1 of the second block.
  HandlerBlock* block = &Lib().first_block;
  for (int i = index / kPairsPerBlock; i > 0; --i) block = block->next;
  return block->pairs[index % kPairsPerBlock];
}

// The result is at least 1, as the embedded block counts too.
int BlockCount() {
  int count = 0;
  for (HandlerBlock* b = &Lib().first_block; b; b = b->next) ++count;
  return count;
}

// Gives back every block behind the first `keep` blocks.
void FreeBlocksAfter(int keep) {
  Library& lib = Lib();
  HandlerBlock* last = &lib.first_block;
  // The embedded block stays even for keep below 1, as it did not come from MemAlloc.
  for (int i = 1; i < keep && last->next; ++i) last = last->next;
  HandlerBlock* block = last->next;
  last->next = nullptr;
  while (block) {
    HandlerBlock* next = block->next;
    // The block was built with placement new, so its destructor is run by hand to release what the
    // stored functions hold.
    block->~HandlerBlock();
    lib.host.MemFree(block);
    block = next;
  }
}

// ---------------------------------------------------------------------------
// A call: walk, collect, choose.

bool Collectable(const std::uint8_t* node, const std::uint8_t* option) {
  // An option must pass every test that its flags call for. The use count in byte 3 is the one
  // Choose raises after a handler accepts the option.
  const Library& lib = Lib();
  const std::uint8_t flags = option[2];
  const std::uint8_t uses = option[3];
  const bool extended = flags & kExtended;
  // With a limit of 3 the option is eligible at counts 0 to 2. A limit of 0 shuts it out from the
  // start.
  if (extended && (flags & kLimited) && uses >= option[5]) return false;
  if (flags & kKeyed) {
    // The key follows the extended header when there is one. It is compared as raw bits, so a
    // negative data value matches its two's complement pattern.
    const std::uint32_t key = Read32(option + (extended ? 8 : 4));
    if (key != std::uint32_t(lib.data)) return false;
  }
  if ((flags & kOnce) && uses != 0) return false;
  if (extended) {
    const std::size_t fixed = (flags & kKeyed) ? 12 : 8;
    const std::uint8_t* requires_list = option + fixed;
    for (int i = 0; i < option[6]; ++i) {
      // Every required option of this node must have been used before; below, a single used option
      // from the excluded list is enough to refuse.
      if (OptionAt(node, Read16(requires_list + 2 * i))[3] == 0) return false;
    }
    const std::uint8_t* excludes_list = requires_list + Pad4(2 * std::size_t(option[6]));
    for (int i = 0; i < option[7]; ++i) {
      if (OptionAt(node, Read16(excludes_list + 2 * i))[3] != 0) return false;
    }
  }
  return true;
}

void Collect(const std::uint8_t* node) {
  Library& lib = Lib();
  const std::uint8_t* option = node + kNodeHeaderSize;
  for (int i = 0; i < node[0]; ++i, option += Read16(option)) {
    if (!Collectable(node, option)) continue;
    if (lib.count >= lib.script->candidate_capacity) return;  // cannot happen after the load check
    qSP_Candidate* candidate = &lib.script->candidates[lib.count++];
    candidate->option = option;
    candidate->next = nullptr;
    // Appending at the tail keeps walk order, which decides the order of the groups and of the
    // candidates within a group.
    if (lib.tail) {
      lib.tail->next = candidate;
    } else {
      lib.head = candidate;
    }
    lib.tail = candidate;
  }
}

// Depth is bounded by the load check.
void WalkNodes(const std::uint8_t* node) {
  Library& lib = Lib();
  if (node[0] != 0) Collect(node);
  // Without a decision callback no branch is taken, so just the options of the section's root node
  // are collected.
  if (!lib.script->decision) return;
  const std::uint8_t* record = node + Read16(node + 2);
  for (int i = 0; i < node[1]; ++i, record += Read16(record)) {
    // Each decision of a node is asked in turn, whatever the earlier answers were, so several
    // subtrees can contribute to one call. A nonzero answer takes the yes branch.
    const int yes = lib.script->decision(lib.script->handle, lib.section_id, Read16(record + 2), lib.data);
    const std::uint16_t child = Read16(record + (yes ? 4 : 6));
    if (child != 0) WalkNodes(record + child);
  }
}

// A plain option has no weight byte and counts as 1.
int Weight(const qSP_Candidate* c) { return (c->option[2] & kExtended) ? c->option[4] : 1; }
// The id is a single byte, so a handler registered under a number outside 0 to 255 matches no
// option.
int HandlerId(const qSP_Candidate* c) { return Payload(c->option)[6]; }

void DefaultHandler(int script, std::span<const std::uint8_t> payload) {
  if (!Lib().host.Print) return;
  // The data word sits at offset 8; a short payload reads as zeros past its end.
  std::uint8_t word[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 4 && 8 + i < payload.size(); ++i) word[i] = payload[8 + i];
  Report("QSP Default Handler - script=%d nodedata=%d data=%d\n", script,
         static_cast<int>(Read32(word)), static_cast<int>(Read32(payload.data())));
  if (payload[7] != 0) {
    Report(" [%s]\n", reinterpret_cast<const char*>(payload.data() + 8));
  }
}

void Choose() {
  Library& lib = Lib();
  while (lib.head) {
    // The first candidate's handler id defines the group; later candidates with
    // the same id move into it in their order.
    qSP_Candidate* group = lib.head;
    const int handler_id = HandlerId(group);
    lib.head = group->next;
    group->next = nullptr;
    qSP_Candidate* group_tail = group;
    // link addresses the pointer that leads to the current candidate, so taking one out needs no
    // special case for the list head. It advances only past candidates that stay.
    qSP_Candidate** link = &lib.head;
    while (qSP_Candidate* c = *link) {
      if (HandlerId(c) == handler_id) {
        *link = c->next;
        c->next = nullptr;
        group_tail->next = c;
        group_tail = c;
      } else {
        link = &c->next;
      }
    }
    std::uint64_t total = 0;
    for (const qSP_Candidate* c = group; c; c = c->next) total += std::uint64_t(Weight(c));

    // With no Random callback, or a total of zero, p stays 0 and the first candidate of the group
    // is taken.
    std::uint64_t p = 0;
    if (lib.host.Random && total != 0) {
      const int r = lib.host.Random(handler_id);
      // Negating in unsigned arithmetic also covers the lowest int, whose signed negation would
      // overflow.
      const std::uint32_t magnitude = r < 0 ? 0u - std::uint32_t(r) : std::uint32_t(r);
      p = magnitude % total;
    }
    const qSP_Candidate* chosen = group;
    std::int64_t remaining = std::int64_t(p);
    // Walks the weights until p is used up. With weights 3, 2 and 1, p 0 to 2 gives the first
    // candidate, 3 and 4 the second, and 5 the third; for p = 4 the remainder goes 4, 1, -1 and
    // the walk stops on the second.
    while (chosen->next && remaining > 0) {
      remaining -= Weight(chosen);
      if (remaining >= 0) chosen = chosen->next;
    }

    const std::span<const std::uint8_t> payload = Payload(chosen->option);
    int calls = 0;
    int used = 0;
    for (int i = 0; i < lib.handler_count; ++i) {
      const HandlerPair& pair = PairAt(i);
      if (pair.id != handler_id || !pair.function) continue;
      ++calls;
      // All handlers of the id run in registration order and see the same payload; the results are
      // combined, so one nonzero answer marks the option as used.
      used |= pair.function(lib.script->handle, payload);
    }
    if (calls > 0 && used != 0) {
      // The image is in writable memory from MemAlloc; const merely keeps the other code from
      // changing it.
      auto* option = const_cast<std::uint8_t*>(chosen->option);
      if (option[2] & kExtended) {
        // The count stops at byte 5 even without kLimited, so it cannot wrap from 255 to 0 and
        // make a used option look unused.
        if (option[3] < option[5]) ++option[3];
      } else {
        option[3] = 1;
      }
    }
    // A payload shown by the default handler does not count as a use.
    if (calls == 0) DefaultHandler(lib.script->handle, payload);
  }
  // The loop has emptied head, but tail still points at a candidate of this call.
  lib.tail = nullptr;
}

qSP_Script* Find(int handle) {
  if (handle < 1) return nullptr;
  for (qSP_Script* s = Lib().scripts; s; s = s->next) {
    if (s->handle == handle) return s;
  }
  return nullptr;
}

// The caller must have unlinked the script first. The candidates pointer is copied out before the
// destructor ends the record that holds it; freeing the record also frees the image behind it.
void FreeScript(qSP_Script* script) {
  Library& lib = Lib();
  qSP_Candidate* candidates = script->candidates;
  script->~qSP_Script();
  if (candidates) lib.host.MemFree(candidates);
  lib.host.MemFree(script);
}

// The record sits in front of the image in one block; the image starts aligned.
constexpr std::size_t kRecordSize = (sizeof(qSP_Script) + 15) & ~std::size_t(15);

}  // namespace

void qSP_setup(const qSP_Callbacks& callbacks) {
  // Set before reporting, so that the message already goes through the new Print. Memory taken
  // through earlier callbacks will be freed by the new MemFree, so the two must fit together.
  Lib().host = callbacks;
  // A version word of 0x00010200 would show as 1.02; the lowest byte is not shown.
  Report("\nqSP, Version %d.%02x set up.\n", int(qSP_kVersion >> 16), int((qSP_kVersion >> 8) & 0xFF));
}

int qSP_addscript(const char* file_name, qSP_DecisionFn decision) {
  Library& lib = Lib();
  std::size_t name_length = 0;
  // The scan ends one character past the longest allowed name, so an unterminated name is not read
  // further than that.
  while (file_name && name_length <= std::size_t(qSP_kMaxNameLength) && file_name[name_length] != 0) {
    ++name_length;
  }
  if (!file_name || name_length > std::size_t(qSP_kMaxNameLength)) {
    Report("\n** qSP_addscript FAILED: Bad Pointer passed for file name\n");
    return 0;
  }
  if (!lib.host.FileSize) {
    Report("\n** qSP_addscript FAILED: FileSize Callback is null.\n");
    return 0;
  }
  if (!lib.host.FileLoadAt) {
    Report("\n** qSP_addscript FAILED: FileLoadAt Callback is null.\n");
    return 0;
  }
  if (!lib.host.MemAlloc) {
    Report("\n** qSP_addscript FAILED: MemAlloc Callback is null.\n");
    return 0;
  }
  if (!lib.host.MemFree) {
    Report("\n** qSP_addscript FAILED: MemFree Callback is null.\n");
    return 0;
  }
  const std::int64_t file_size = lib.host.FileSize(file_name);
  // 24 bytes are the file, section and node headers (12 + 8 + 4) with nothing in them. The upper
  // bound keeps offsets within an int for the failure message.
  if (file_size <= 24 || file_size > 0x7FFFFFFF) {
    Report("\n** qSP_addscript FAILED: File Size invalid or too small to be a script.\n");
    return 0;
  }
  const std::size_t size = std::size_t(file_size);
  // From here on, each failure path has to give the block back before it returns 0.
  void* block = lib.host.MemAlloc(kRecordSize + size);
  if (!block) {
    Report("\n** qSP_addscript FAILED: MemAlloc callback failed (returned NULL).\n");
    return 0;
  }
  std::uint8_t* image = static_cast<std::uint8_t*>(block) + kRecordSize;
  if (lib.host.FileLoadAt(file_name, image, size) == 0) {
    lib.host.MemFree(block);
    Report("\n** qSP_addscript FAILED: FileLoadAt Callback Failed (returned 0).\n");
    return 0;
  }
  const std::uint32_t version = Read32(image + 4);
  const std::int32_t section_count = std::int32_t(Read32(image + 8));
  if (std::memcmp(image, "QSP\0", 4) != 0) {
    lib.host.MemFree(block);
    Report("\n** qSP_addscript FAILED: File loaded is not an QSP file.\n");
    return 0;
  }
  // The whole word must match, including the low byte that the message leaves out.
  if (version != qSP_kVersion) {
    lib.host.MemFree(block);
    Report("\n** qSP_addscript FAILED: File loaded is not the correct version (was %x.%02x, should be %x.%02x)\n",
           version >> 16, (version >> 8) & 0xFF, qSP_kVersion >> 16, (qSP_kVersion >> 8) & 0xFF);
    return 0;
  }
  if (section_count == 0) {
    lib.host.MemFree(block);
    Report("\n** qSP_addscript FAILED: No Sections in file.\n");
    return 0;
  }
  ScriptCheck check(image, size);
  // A negative count is refused without running the check, so the message then reports section 0
  // and offset 8, where the count is stored.
  if (section_count < 0 || !check.Run(section_count)) {
    lib.host.MemFree(block);
    Report("\n** qSP_addscript FAILED: Script structure invalid (section %d, offset %d).\n",
           section_count < 0 ? 0 : check.failed_section(),
           section_count < 0 ? 8 : static_cast<int>(check.failed_offset()));
    return 0;
  }
  qSP_Candidate* candidates = nullptr;
  // A script without any options keeps a null array and a capacity of 0.
  if (check.max_collectable() > 0) {
    candidates = static_cast<qSP_Candidate*>(
        lib.host.MemAlloc(check.max_collectable() * sizeof(qSP_Candidate)));
    if (!candidates) {
      lib.host.MemFree(block);
      Report("\n** qSP_addscript FAILED: MemAlloc callback failed (returned NULL).\n");
      return 0;
    }
  }
  // last_handle only grows, and qSP_shutdown leaves it alone, so the handle of a removed script is
  // not given out again and Find answers null for it.
  auto* script = new (block) qSP_Script{nullptr, ++lib.last_handle, std::move(decision), candidates,
                                        check.max_collectable(), image, size};
  qSP_Script** link = &lib.scripts;
  while (*link) link = &(*link)->next;
  *link = script;
  return script->handle;
}

void qSP_delscript(int handle) {
  Library& lib = Lib();
  if (!lib.scripts) {
    Report("\n** qSP_delscript FAILED: No Scripts loaded.\n");
    return;
  }
  if (handle < 1) {
    Report("\n** qSP_delscript FAILED: Script handle invalid.\n");
    return;
  }
  if (!lib.host.MemFree) {
    Report("\n** qSP_delscript FAILED: MemFree callback is NULL.\n");
    return;
  }
  if (lib.in_call) {
    Report("\n** qSP_delscript FAILED: Called during qSP_call.\n");
    return;
  }
  for (qSP_Script** link = &lib.scripts; *link; link = &(*link)->next) {
    if ((*link)->handle == handle) {
      qSP_Script* script = *link;
      *link = script->next;
      FreeScript(script);
      return;
    }
  }
  Report("\n** qSP_delscript FAILED: Script handle not found.\n");
}

void qSP_sethandler(int handler_id, qSP_HandlerFn function) {
  Library& lib = Lib();
  if (!lib.host.MemAlloc) {
    Report("\n** qSP_sethandler FAILED: MemAlloc callback is NULL.\n");
    return;
  }
  if (!lib.host.MemFree) {
    Report("\n** qSP_sethandler FAILED: MemFree callback is NULL.\n");
    return;
  }
  if (lib.in_call) {
    Report("\n** qSP_sethandler FAILED: Called during qSP_call.\n");
    return;
  }
  if (function) {
    // The table is full when the count reaches four times the number of blocks; the fifth handler
    // therefore brings the first allocation.
    if (lib.handler_count == BlockCount() * kPairsPerBlock) {
      void* memory = lib.host.MemAlloc(sizeof(HandlerBlock));
      if (!memory) {
        Report("\n** qSP_sethandler FAILED: MemAlloc failed (returned NULL).\n");
        return;
      }
      HandlerBlock* last = &lib.first_block;
      while (last->next) last = last->next;
      last->next = new (memory) HandlerBlock();
    }
    // An id may be registered several times. Each registration is a pair of its own, and Choose
    // calls them all.
    HandlerPair& pair = PairAt(lib.handler_count++);
    pair.id = handler_id;
    pair.function = std::move(function);
    return;
  }
  // Remove every pair of the id, closing the gaps in order.
  int kept = 0;
  for (int i = 0; i < lib.handler_count; ++i) {
    HandlerPair& pair = PairAt(i);
    if (pair.id == handler_id) continue;
    // kept never exceeds i, so a move cannot overwrite a pair that is still to be examined.
    // Removing id 7 from 7, 3, 7, 5 leaves 3, 5.
    if (kept != i) PairAt(kept) = std::move(pair);
    ++kept;
  }
  // Clears the vacated pairs so that their functions, and whatever those captured, are released
  // now.
  for (int i = kept; i < lib.handler_count; ++i) PairAt(i) = HandlerPair();
  lib.handler_count = kept;
  // Five remaining pairs need (5 + 3) / 4 = 2 blocks; with none left, the embedded block still
  // counts as one.
  FreeBlocksAfter(kept == 0 ? 1 : (kept + kPairsPerBlock - 1) / kPairsPerBlock);
}

void qSP_call(int handle, std::int32_t section_id, std::int32_t data) {
  Library& lib = Lib();
  if (lib.in_call) {
    Report("\n** qSP_call FAILED: Called during qSP_call.\n");
    return;
  }
  qSP_Script* script = Find(handle);
  if (!script) {
    Report("\n** qSP_call FAILED: Bad Script handle.\n");
    return;
  }
  // Sections were checked at load: their sizes chain inside the image.
  const std::int32_t section_count = std::int32_t(Read32(script->image + 8));
  const std::uint8_t* section = script->image + kFileHeaderSize;
  int index = 0;
  for (; index < section_count; ++index, section += Read32(section)) {
    // If two sections carry the same id, the first one in the file is used.
    if (Read32(section + 4) == std::uint32_t(section_id)) break;
  }
  if (index == section_count) {
    Report("\n** qSP_call FAILED: Script not found.\n");
    return;
  }
  lib.in_call = true;
  lib.script = script;
  lib.section_id = section_id;
  lib.data = data;
  lib.head = lib.tail = nullptr;
  lib.count = 0;
  if (Read32(section) >= kSectionHeaderSize + kNodeHeaderSize) WalkNodes(section + kSectionHeaderSize);
  // Runs even when nothing was collected; the list is then empty and no handler is called.
  Choose();
  lib.script = nullptr;
  lib.in_call = false;
}

// The pointer is valid until the script is deleted or the library is shut down.
const qSP_Script* qSP_findscript(int handle) { return Find(handle); }

namespace {

// Depth is bounded by the load check.
void VisitNode(const std::uint8_t* node, std::int32_t section_id,
               const std::function<void(std::int32_t, std::span<const std::uint8_t>)>& visit) {
  // Visits options without looking at flags or use counts, so used-up ones are included.
  for (int i = 0; i < node[0]; ++i) visit(section_id, Payload(OptionAt(node, i)));
  const std::uint8_t* record = node + Read16(node + 2);
  for (int i = 0; i < node[1]; ++i, record += Read16(record))
    for (const std::size_t branch : {4, 6})
      if (const std::uint16_t child = Read16(record + branch); child != 0) VisitNode(record + child, section_id, visit);
}

}  // namespace

// Shows every option of every section and follows both branches of each decision without asking
// the decision callback. The spans point into the script's image and must not outlive it.
bool qSP_eachoption(int handle, const std::function<void(std::int32_t, std::span<const std::uint8_t>)>& visit) {
  const qSP_Script* script = Find(handle);
  if (!script || Lib().in_call || !visit) return false;
  const std::int32_t section_count = std::int32_t(Read32(script->image + 8));
  const std::uint8_t* section = script->image + kFileHeaderSize;
  for (int index = 0; index < section_count; ++index, section += Read32(section))
    if (Read32(section) >= kSectionHeaderSize + kNodeHeaderSize)
      VisitNode(section + kSectionHeaderSize, std::int32_t(Read32(section + 4)), visit);
  return true;
}

void qSP_shutdown() {
  Library& lib = Lib();
  if (lib.host.MemFree) {
    while (qSP_Script* script = lib.scripts) {
      // Moves the list on before freeing, because next is stored in the record being freed.
      lib.scripts = script->next;
      FreeScript(script);
    }
    FreeBlocksAfter(1);
  }
  lib.scripts = nullptr;
  // The embedded block is not freed, so its pairs are reset by hand to release their functions.
  for (HandlerPair& pair : lib.first_block.pairs) pair = HandlerPair();
  lib.first_block.next = nullptr;
  lib.handler_count = 0;
  // Comes last, since the steps above still need MemFree. After this, qSP_setup has to run again
  // before scripts or handlers can be added.
  lib.host = qSP_Callbacks();
}
