/*
 * Moves game events from a fixed pool through a queue to the listeners and back. AllocEvent takes
 * an event and its payload area, the caller fills it, Post queues it, Deliver offers it to the
 * listeners, and FlushQueue returns it and rewinds the arena. Process has to run before Flush, or
 * queued events go back undelivered. While delivering_ is set, neither of them does anything. The
 * last two functions convert an event to its wire record and back.
 */
#include "core/evt_man.h"

#include <cassert>
#include <cstring>

#include "core/task_man.h"
#include "platform/log.h"

namespace core {

EvtMan* g_EvtMan = nullptr;

EvtMan::EvtMan() : types_(&EventMasks()) {
  for (int i = 0; i < kEvents; ++i) free_events_.Push(new GameEvent());
  for (int i = 0; i < kEvents; ++i) free_nodes_.Push(new QueueNode());
  if (TaskMan::initialised()) {
    process_task_ = TaskMan::CreateTask("EvtMan Process", kTaskUpdate, 0x3FB, -50, true,
                                        [](void* bus, std::uint32_t a, std::uint32_t f) { Process(bus, a, f); }, this, 0);
    flush_task_ = TaskMan::CreateTask("EvtMan Flush", kTaskUpdate, 0x3FB, -90, true,
                                      [](void* bus, std::uint32_t a, std::uint32_t f) { Flush(bus, a, f); }, this, 0);
  }
}

EvtMan::~EvtMan() {
  if (TaskMan::initialised()) {
    TaskMan::DestroyTask(process_task_);
    TaskMan::DestroyTask(flush_task_);
  }
  // The listener list deletes its listeners with itself; drop any deferred ones first.
  while (removed_) {
    EventListener* next = removed_->next_removed;
    delete removed_;
    removed_ = next;
  }
  // Queued events must be back in the pool before the loops below, which delete only what the
  // pools hold.
  FlushQueue();
  while (GameEvent* e = free_events_.Pop()) delete e;
  while (QueueNode* n = free_nodes_.Pop()) delete n;
}

int EvtMan::queued() const {
  int n = 0;
  for (QueueNode* q = queue_.nodes().head(); q; q = q->GetNext()) ++n;
  return n;
}

GameEvent* EvtMan::NewEvent(std::uint32_t type) {
  if (type > kEventTypeMax) {
    platform::LogF("EvtMan: event type %u is out of range", type);
    spare_.Reset();
    return &spare_;
  }
  return AllocEvent(type, types_->MaskOf(type), static_cast<std::uint8_t>(type & 0xFF));
}

// A payload ending exactly at byte 2048 does not fit. As the cursor stays on a multiple of 4, its
// rounded-up advance cannot leave the arena.
bool EvtMan::PayloadFits(std::uint32_t type) const {
  return cursor_ + EventPayloadSize(type) < arena_ + kArenaSize;
}

// Zeroed because the arena is reused after each flush. The cursor keeps to multiples of 4: a size
// of 10 moves it by 12.
void EvtMan::AttachPayload(GameEvent* event) {
  const std::uint32_t size = EventPayloadSize(event->type);
  event->payload = cursor_;
  if (size) std::memset(cursor_, 0, size);
  cursor_ += (size + 3u) & ~3u;
}

GameEvent* EvtMan::AllocEvent(std::uint32_t type, std::uint32_t mask, std::uint8_t priority) {
  // An early flush rewinds the arena, so the payload of an event still being filled could be
  // handed out again.
  assert(!unposted_ && "an event must be posted before the next one is allocated");
  if (type > kEventTypeMax) {
    platform::LogF("EvtMan: event type %u is out of range", type);
    spare_.Reset();
    return &spare_;
  }
  if (free_events_.count() == 0 || !PayloadFits(type)) {
    if (delivering_) {
      platform::LogF("EvtMan: pools exhausted during delivery; event %u dropped", type);
      spare_.Reset();
      return &spare_;
    }
    Process(this);
    Flush(this);
  }
  GameEvent* e = free_events_.Pop();
  e->Reset();
  e->listener_mask = mask;
  e->type = type;
  e->priority = priority;
  AttachPayload(e);
#ifndef NDEBUG
  unposted_ = e;
#endif
  return e;
}

void EvtMan::SetEventType(GameEvent* event, std::uint32_t type) {
  if (!event) return;
  if (type > kEventTypeMax) {
    platform::LogF("EvtMan: event type %u is out of range; event left unchanged", type);
    return;
  }
  event->type = type;
  // Replaces any priority set earlier; the payload remains the area allocated for the former type.
  event->priority = static_cast<std::uint8_t>(type & 0xFF);
  event->listener_mask = types_->MaskOf(type);
}

void EvtMan::Post(GameEvent* event) {
  if (!event) return;
  if (unposted_ == event) unposted_ = nullptr;
  if (IsSpare(event)) return;
  if (free_nodes_.count() == 0) {
    if (delivering_) {
      platform::LogF("EvtMan: queue full during delivery; event %u dropped", event->type);
      // No node will carry this event to FlushQueue, so it returns to the pool here; its payload
      // bytes stay taken until the flush.
      free_events_.Push(event);
      return;
    }
    Process(this);
    Flush(this);
  }
  QueueNode* node = free_nodes_.Pop();
  node->SetItem(event);
  node->SetNext(nullptr);
  queue_.InsertByPriority(node);
}

// Each list keeps its own walk position, which a second delivery started from a callback would
// move; Process therefore refuses one.
void EvtMan::Deliver() {
  delivering_ = true;
  for (PriorityItem* item = queue_.First(); item; item = queue_.Next()) {
    auto* event = static_cast<GameEvent*>(item);
    for (PriorityItem* l = listeners_.First(); l; l = listeners_.Next()) {
      auto* listener = static_cast<EventListener*>(l);
      // One common bit is enough: 0x6 and 0xC share 0x4, while a zero mask matches nothing.
      if (listener->mask & event->listener_mask) listener->callback(listener->context, event);
    }
  }
  delivering_ = false;
  while (removed_) {
    EventListener* next = removed_->next_removed;
    delete removed_;
    removed_ = next;
  }
}

void EvtMan::Process(void* bus, std::uint32_t, std::uint32_t) {
  auto* self = static_cast<EvtMan*>(bus);
  if (self->delivering_) return;  // no delivery inside a delivery
  self->Deliver();
}

void EvtMan::FlushQueue() {
  while (QueueNode* node = queue_.nodes().PopFront()) {
    free_events_.Push(static_cast<GameEvent*>(node->GetItem()));
    node->SetItem(nullptr);
    node->SetNext(nullptr);
    free_nodes_.Push(node);
  }
  queue_.set_cursor(nullptr);
  cursor_ = arena_;
}

void EvtMan::Flush(void* bus, std::uint32_t, std::uint32_t) {
  auto* self = static_cast<EvtMan*>(bus);
  if (self->delivering_) return;  // the running walk still needs the queue
  self->FlushQueue();
}

void EvtMan::Subscribe(EventCallback callback, void* context, std::uint8_t priority, std::uint32_t mask) {
  listeners_.AddByPriority(new EventListener(callback, context, priority, mask));
}

// Compares the callback alone and removes the first match, so a callback subscribed with two
// contexts needs two calls.
void EvtMan::Unsubscribe(EventCallback callback) {
  for (QueueNode* n = listeners_.nodes().head(); n; n = n->GetNext()) {
    auto* listener = static_cast<EventListener*>(n->GetItem());
    if (listener->callback != callback) continue;
    listeners_.RemoveItem(listener);
    // The running walk may still be using this listener, even inside its own callback, so Deliver
    // deletes it afterwards.
    if (delivering_) {
      listener->next_removed = removed_;
      removed_ = listener;
    } else {
      delete listener;
    }
    return;
  }
}

void WriteGameEvent(ByteWriter& out, const GameEvent& e) {
  out.U32(0);  // the record's table word: no meaning outside the process
  out.U8(e.priority);
  out.Zeros(3);
  out.U32(0);  // the payload address: never sent
  out.U32(e.type);
  out.U32(e.listener_mask);
  out.U8(e.flags);
  // Padding holds the offsets: this byte puts team at 22, and the later zeros put game_time at 40
  // and param5 at 60.
  out.U8(0);
  out.U16(e.team);
  out.Bytes(e.slots, 4);
  out.U32(e.param1);
  out.U16(e.param2);
  out.U16(e.param3);
  out.U16(e.param4);
  out.U16(0);
  out.I32(e.game_time);
  for (std::int32_t p : e.position) out.I32(p);
  out.U16(e.value);
  out.U16(0);
  out.U32(e.param5);
  out.U32(e.param6);
}

GameEvent* ReadGameEvent(ByteReader& in, EvtMan& bus) {
  if (in.remaining() < kGameEventWireSize || !in.ok()) {
    in.Fail();
    return nullptr;
  }
  in.Skip(4);
  const std::uint8_t priority = in.U8();
  in.Skip(3 + 4);
  const std::uint32_t type = in.U32();
  const std::uint32_t mask = in.U32();
  if (type > kEventTypeMax) {
    // 20 bytes are consumed by now; skipping the other 48 leaves the reader at the next record.
    in.Skip(kGameEventWireSize - 20);
    return nullptr;
  }
  // Mask and priority come from the record, not the type table. During a delivery this may be the
  // spare; filling it still advances the reader by the full 68 bytes.
  GameEvent* e = bus.AllocEvent(type, mask, priority);
  e->flags = in.U8();
  in.Skip(1);
  e->team = in.U16();
  in.Bytes(e->slots, 4);
  e->param1 = in.U32();
  e->param2 = in.U16();
  e->param3 = in.U16();
  e->param4 = in.U16();
  in.Skip(2);
  e->game_time = in.I32();
  for (std::int32_t& p : e->position) p = in.I32();
  e->value = in.U16();
  in.Skip(2);
  e->param5 = in.U32();
  e->param6 = in.U32();
  return e;
}

}  // namespace core
