#pragma once
// The director's sequence players: one running sequence each, with a five-deep call
// stack, and the timed player that also keeps a queue of sequences to run at given
// seconds of the period. Players read a verified image by offsets; every read is bounded,
// so a damaged image ends in the error state rather than outside the buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/event_record.h"
#include "core/evt_man.h"
#include "present/director_code.h"

namespace present {

// What the players need of the director that owns them.
class DirectorHost {
 public:
  virtual ~DirectorHost() = default;
  virtual core::EvtMan* Bus() = 0;
  // The event record being presented; opcodes 23 and 24 change it.
  virtual core::GameEventRecord& CurrentEvent() = 0;
  virtual std::uint8_t ResolveSubject(std::uint32_t code) = 0;
  // Spare byte 1-3 (255: no player); story player A, partner A, player B, partner B (0-3).
  virtual std::uint8_t SpareByte(std::uint32_t v) = 0;
  virtual std::uint8_t StoryPlayer(int which) = 0;
  virtual void ClearSeen(int bit) = 0;
  // Conditions 19, 22, 27, 33 and 34 read the match; 14, 15 and 20 the players answer.
  virtual bool MatchCondition(std::uint8_t q, std::uint8_t operand) = 0;
  virtual bool IsNetClient() = 0;
  virtual bool IsNetServer() = 0;
  // Hands an event to the network layer (command 32) before it is posted.
  virtual void SendToPeers(const core::GameEvent& event) = 0;
  virtual std::uint32_t RandomRange(std::uint32_t n) = 0;
  // The one-shot skip flag all players share.
  virtual std::uint8_t& SkipFlag() = 0;
  // Called once the first time a player runs into its step bound or a full queue.
  virtual void LogOnce(const char* what) = 0;
  // Told of every event a player posts, just before it is posted (traces).
  virtual void OnPosted(const core::GameEvent&) {}
  // Told where a player's cursor lands when it starts a sequence, jumps, calls or takes a
  // due timed entry (a sequence's first opcode names the sequence that runs).
  virtual void OnEntered(std::size_t) {}
};

enum PlayerState : std::uint32_t {
  kPlayerIdle = 1,
  kPlayerStartPending = 4,
  kPlayerRunning = 8,
  kPlayerWaitEvent = 32,
  kPlayerWaitTime = 64,
  kPlayerWaitNext = 128,
  kPlayerError = 4096,
};

inline constexpr int kMaxStepOpcodes = 1024;
inline constexpr std::uint8_t kDirectorPriority = 255;

class SequencePlayer {
 public:
  explicit SequencePlayer(DirectorHost* host) : host_(host) {}
  virtual ~SequencePlayer() = default;

  void SetImage(std::span<const std::uint8_t> image, std::size_t index_offset);
  // Reads and executes opcodes until one stops (at most kMaxStepOpcodes).
  void Step();
  // Unless idle: the cursor goes to the sequence's first opcode, then Step. A sequence
  // outside the verified index leaves the player idle.
  void Start();
  // Gives the player a sequence to start (state 4, depth 0).
  void Give(std::uint16_t sequence);
  void Stop();  // state 1, depth 0

  std::size_t cursor = 0;
  std::uint16_t sequence = kNoSequence;
  std::int32_t counter = 0;
  std::uint16_t depth = 0;
  std::size_t stack[kCallDepth] = {};
  std::uint32_t state = kPlayerIdle;
  std::uint32_t awaited = 0;

 protected:
  // Runs the opcode whose operands start at the cursor; true to stop.
  virtual bool Execute(std::uint8_t op);
  bool Read(int bytes, std::uint32_t* value);
  bool Fail();  // state 4096; stop
  void PostCopy(std::uint8_t type, std::uint16_t parameter, bool subject, std::uint8_t s);

  DirectorHost* host_;
  std::span<const std::uint8_t> image_;
  std::size_t index_offset_ = 0;
};

struct TimedEntry {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::size_t start = 0;
};

class TimedSequencePlayer : public SequencePlayer {
 public:
  static constexpr std::uint16_t kQueueSize = 25;
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  using SequencePlayer::SequencePlayer;

  // Appends an entry; a full queue drops the new one (logged once).
  void Schedule(std::size_t start, std::uint16_t first, std::uint16_t last);
  bool HasQueued() const { return head != kEmpty; }
  // Takes entries whose window opened; the first still open becomes the cursor.
  bool TakeDue(std::int32_t now);
  void ClearQueue() { head = tail = kEmpty; }
  int QueuedCount() const;

  TimedEntry queue[kQueueSize];
  std::uint16_t head = kEmpty;
  std::uint16_t tail = kEmpty;

 protected:
  bool Execute(std::uint8_t op) override;
};

// Whole seconds elapsed in the period with a tenth added: (period length + 6552 - game
// time) >> 16 on 16.16 values.
std::int32_t PeriodSecondsOf(std::int32_t period_length, std::int32_t game_time);

}  // namespace present
