#pragma once
// EvtMan: the publish/subscribe bus of game events. An event is allocated,
// filled and posted; it waits in a queue ordered by its priority byte. Once per
// frame "EvtMan Process" hands every queued event to every listener whose mask
// shares a bit with the event's, and "EvtMan Flush" gives the events back.
// Everything is preallocated: 20 events, 20 queue nodes and a 2048-byte payload
// arena; when one runs out the bus delivers and flushes at once, then goes on.
//
// While a delivery runs, an allocation or post that would force a delivery
// does not (it would empty the queue under the running walk): the new event is
// dropped with one log line, and AllocEvent hands out a spare record that Post
// ignores. Listeners may subscribe and unsubscribe during delivery; a removed
// listener is deleted when the walk ends.
#include <cstddef>
#include <cstdint>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "core/lists.h"

namespace core {

class Task;

// The fields an event carries from its flags byte on (wire bytes 20 to 67): what listeners
// read, and all a kept copy (GameEventRecord) holds once the frame's flush has taken the
// event and its payload back.
struct GameEventFields {
  std::uint8_t flags = 0;
  std::uint16_t team = 0;
  std::uint8_t slots[4] = {};
  std::uint32_t param1 = 0;
  std::uint16_t param2 = 0;
  std::uint16_t param3 = 0;
  std::uint16_t param4 = 0;
  std::int32_t game_time = 0;
  std::int32_t position[3] = {};
  std::uint16_t value = 0;
  std::uint32_t param5 = 0;
  std::uint32_t param6 = 0;

  std::uint32_t slots_word() const {
    return slots[0] | (slots[1] << 8) | (slots[2] << 16) | (static_cast<std::uint32_t>(slots[3]) << 24);
  }
};

class GameEvent : public PriorityItem, public GameEventFields {
 public:
  GameEvent() = default;
  // Same priority, type and listener mask.
  bool Equals(const GameEvent& other) const {
    return priority == other.priority && type == other.type && listener_mask == other.listener_mask;
  }
  bool IsLessOrEqual(const GameEvent& other) const { return priority < other.priority || Equals(other); }
  bool IsGreaterOrEqual(const GameEvent& other) const { return priority > other.priority || Equals(other); }
  using PriorityItem::IsGreaterOrEqual;
  using PriorityItem::IsLessOrEqual;
  // Clears type, priority, mask and payload; every other field keeps its value.
  void Reset() {
    type = 0;
    priority = 0;
    listener_mask = 0;
    payload = nullptr;
  }

  void* payload = nullptr;
  std::uint32_t type = 0;
  std::uint32_t listener_mask = 0;
};

// A listener returns a value nothing reads. context may be null.
using EventCallback = int (*)(void* context, GameEvent* event);

class EventListener : public PriorityItem {
 public:
  EventListener(EventCallback cb, void* ctx, std::uint8_t prio, std::uint32_t m)
      : PriorityItem(prio), callback(cb), context(ctx), mask(m) {}
  EventCallback callback;
  void* context;
  std::uint32_t mask;
  EventListener* next_removed = nullptr;  // removed during a delivery, deleted at its end
};

// A fixed stack of pointers.
template <typename T, std::uint16_t N>
class PointerStack {
 public:
  bool Push(T* p) {
    if (count_ >= N) return false;
    items_[count_++] = p;
    return true;
  }
  T* Pop() { return count_ ? items_[--count_] : nullptr; }
  std::uint16_t count() const { return count_; }
  static constexpr std::uint16_t capacity() { return N; }

 private:
  T* items_[N] = {};
  std::uint16_t count_ = 0;
};

class EvtMan {
 public:
  static constexpr int kEvents = 20;
  static constexpr std::size_t kArenaSize = 2048;

  // Builds the pools and the type table and creates the tasks "EvtMan Process"
  // (Update, 0x3FB, -50) and "EvtMan Flush" (Update, 0x3FB, -90) when the
  // scheduler is up.
  EvtMan();
  virtual ~EvtMan();
  EvtMan(const EvtMan&) = delete;
  EvtMan& operator=(const EvtMan&) = delete;

  // Never null. A type above 220 is logged and gets a spare record Post ignores.
  GameEvent* NewEvent(std::uint32_t type);
  GameEvent* AllocEvent(std::uint32_t type, std::uint32_t mask, std::uint8_t priority);
  bool PayloadFits(std::uint32_t type) const;
  void AttachPayload(GameEvent* event);
  // A type above 220 is logged and the event is left unchanged.
  void SetEventType(GameEvent* event, std::uint32_t type);
  void Post(GameEvent* event);
  static void Process(void* bus, std::uint32_t argument = 0, std::uint32_t frame = 0);
  static void Flush(void* bus, std::uint32_t argument = 0, std::uint32_t frame = 0);
  void Subscribe(EventCallback callback, void* context, std::uint8_t priority, std::uint32_t mask);
  void SubscribeNoContext(EventCallback callback, std::uint8_t priority, std::uint32_t mask) {
    Subscribe(callback, nullptr, priority, mask);
  }
  void Unsubscribe(EventCallback callback);

  int queued() const;
  int free_events() const { return free_events_.count(); }
  std::size_t payload_used() const { return static_cast<std::size_t>(cursor_ - arena_); }
  bool delivering() const { return delivering_; }
  const GameEvent* spare() const { return &spare_; }

 private:
  void Deliver();
  void FlushQueue();
  bool IsSpare(const GameEvent* e) const { return e == &spare_; }

  alignas(8) unsigned char arena_[kArenaSize] = {};
  unsigned char* cursor_ = arena_;
  PointerStack<GameEvent, kEvents> free_events_;
  PointerStack<QueueNode, kEvents> free_nodes_;
  ItemList queue_;
  ItemList listeners_;
  const EventTypeMaskTable* types_;
  Task* process_task_ = nullptr;
  Task* flush_task_ = nullptr;
  GameEvent spare_;
  bool delivering_ = false;
  EventListener* removed_ = nullptr;
  GameEvent* unposted_ = nullptr;  // allocated, not yet posted (debug check)
};

extern EvtMan* g_EvtMan;

// The 68-byte wire record of an event (network message 32): little-endian
// fields at their fixed offsets; the words that held pointers are zero.
inline constexpr std::size_t kGameEventWireSize = 68;
void WriteGameEvent(ByteWriter& out, const GameEvent& event);
// Rebuilds a received event with bus.AllocEvent (so its payload area comes
// from its type). Null for a short record or a type above 220.
GameEvent* ReadGameEvent(ByteReader& in, EvtMan& bus);

}  // namespace core
