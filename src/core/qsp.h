#pragma once
// qSP: the decision-script processor. A script file holds numbered sections;
// each section is a tree of nodes whose options are collected while the host
// answers the yes/no decisions on the way down. Calling a section groups the
// collected options by handler id, picks one option per group by weighted
// chance and hands its payload to the handler functions registered for the id.
//
// The library allocates and reads files only through the host callbacks given
// to qSP_setup. A script is checked whole when it is loaded, so a call walks it
// without further checks and allocates nothing.
//
// Script file (little-endian; offsets inside a record are from that record):
//   header   "QSP\0", version 0x00019000, i32 section count
//   section  u32 size of the whole section, u32 section id, root node
//   node     u8 option count, u8 decision count, u16 offset to the first
//            decision record, then the options one after another
//   decision u16 record size, u16 decision id, u16 yes offset, u16 no offset
//            (offsets from the record to the child node, 0 = none)
//   option   u16 record size, u8 flags (1 limited, 2 once, 4 keyed,
//            8 extended), u8 use count; extended: u8 weight, u8 maximum uses,
//            u8 requires count R, u8 excludes count X; keyed: u32 key;
//            extended: R then X u16 option indices, each list padded to 4 bytes;
//            then the payload
//   payload  u32 value, 2 bytes for the handler, u8 handler id, u8 text flag,
//            then a NUL-terminated text (flag set) or a u32 data word, then
//            bytes of the handler's own
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// Host services. Empty callables count as not given.
struct qSP_Callbacks {
  std::function<void*(std::size_t bytes)> MemAlloc;
  std::function<void(void* block)> MemFree;
  // Size of the file in bytes; 0 or less when it cannot be read.
  std::function<std::int64_t(const char* name)> FileSize;
  // Loads the whole file into destination; 0 on failure, including a file that
  // has grown past capacity since FileSize.
  std::function<int(const char* name, void* destination, std::size_t capacity)> FileLoadAt;
  // Receives finished text.
  std::function<void(const char* text)> Print;
  std::function<int(int handler_id)> Random;
};

// Answers a decision: non-zero for yes.
using qSP_DecisionFn = std::function<int(int script, std::int32_t section, int decision, std::int32_t data)>;
// Receives the payload of a chosen option; non-zero when the option was used.
using qSP_HandlerFn = std::function<int(int script, std::span<const std::uint8_t> payload)>;

inline constexpr std::uint32_t qSP_kVersion = 0x00019000;
// Nesting of decisions a script may have; deeper scripts are refused at load.
inline constexpr int qSP_kMaxDepth = 128;
inline constexpr int qSP_kMaxNameLength = 128;

struct qSP_Candidate;

// A loaded script: the file image (use counts change in it) and its handle.
struct qSP_Script {
  qSP_Script* next;
  int handle;
  qSP_DecisionFn decision;
  qSP_Candidate* candidates;  // one per option a call can collect
  std::size_t candidate_capacity;
  std::uint8_t* image;
  std::size_t size;
};

void qSP_setup(const qSP_Callbacks& callbacks);
// Returns the new script's handle, or 0 on failure.
int qSP_addscript(const char* file_name, qSP_DecisionFn decision);
void qSP_delscript(int handle);
// A callable adds (id, function) after every other pair; an empty one removes
// every pair with the id.
void qSP_sethandler(int handler_id, qSP_HandlerFn function);
void qSP_call(int handle, std::int32_t section_id, std::int32_t data);
const qSP_Script* qSP_findscript(int handle);
// Hands every option of every section of a loaded script to `visit`, along both
// branches of every decision (what any call could collect), with its section's id and
// payload. False for a bad handle or during a call.
bool qSP_eachoption(int handle, const std::function<void(std::int32_t section_id, std::span<const std::uint8_t> payload)>& visit);
// Unloads every script, gives back the handler blocks and forgets the host.
void qSP_shutdown();
