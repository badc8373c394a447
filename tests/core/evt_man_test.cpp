/*
 * Drives the event bus through allocation, posting, delivery and release, and checks the wire form
 * of an event. Events come from a pool of 20 and their payloads from a 2048-byte arena; when
 * either runs out, allocation itself delivers and flushes what is queued. Process calls the
 * listeners in priority order and Flush gives the events back. Listeners write what they hear into
 * a log, which the tests compare with the expected order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "platform/log.h"

namespace {

// Passed to a listener as its context pointer, so it must outlive any delivery on the bus it is
// subscribed to. Log entries read id:type/param1, for example 3:195/4.
struct Heard {
  std::vector<std::string> log;
  core::EvtMan* bus = nullptr;
  std::function<void(core::GameEvent*)> action;
};

// Each Id instantiates a separate function, which matters because Unsubscribe finds a listener by
// function address. The log entry is written before the action runs, so an event whose action
// unsubscribes or posts more is still recorded.
template <int Id>
int Listener(void* context, core::GameEvent* e) {
  auto* h = static_cast<Heard*>(context);
  h->log.push_back(std::to_string(Id) + ":" + std::to_string(e->type) + "/" + std::to_string(e->param1));
  if (h->action) h->action(e);
  return 0;
}

// NewEvent may deliver and flush older events before it returns, so a single call here can already
// fill a listener's log.
void PostTyped(core::EvtMan& bus, std::uint32_t type, std::uint32_t tag) {
  core::GameEvent* e = bus.NewEvent(type);
  e->param1 = tag;
  bus.Post(e);
}

TEST(EvtMan, DeliveryOrderAndListenerPriorities) {
  core::EvtMan bus;
  Heard h;
  // 0xFFDFF is all twenty mask bits except 0x200, so this listener and the next never hear type
  // 195.
  bus.Subscribe(&Listener<1>, &h, 60, 0xFFDFF);
  bus.Subscribe(&Listener<2>, &h, 60, 0xFFDFF);  // same priority, later: hears after
  bus.Subscribe(&Listener<3>, &h, 110, 0x200);   // statistics only
  PostTyped(bus, 52, 1);
  PostTyped(bus, 122, 2);
  PostTyped(bus, 52, 3);
  PostTyped(bus, 195, 4);  // mask 0x200: only the statistics listener
  core::EvtMan::Process(&bus);
  // Highest priority first, posting order among equals; 195 reaches only the statistics bit.
  EXPECT_EQ(h.log, (std::vector<std::string>{"3:195/4", "3:122/2", "1:122/2", "2:122/2", "3:52/1", "1:52/1",
                                             "2:52/1", "3:52/3", "1:52/3", "2:52/3"}));
  core::EvtMan::Flush(&bus);
  EXPECT_EQ(bus.queued(), 0);
  EXPECT_EQ(bus.free_events(), 20);
}

TEST(EvtMan, ExhaustionDeliversAndFlushesFirst) {
  core::EvtMan bus;
  Heard h;
  bus.Subscribe(&Listener<1>, &h, 1, 0xFFFFF);
  for (std::uint32_t i = 0; i < 20; ++i) PostTyped(bus, 100, i);
  EXPECT_TRUE(h.log.empty());
  // Still held by the caller while the twenty older events are delivered and flushed, so it is not
  // counted as queued until it is posted.
  core::GameEvent* e21 = bus.NewEvent(100);  // the 21st allocation
  EXPECT_EQ(h.log.size(), 20u);
  EXPECT_EQ(bus.queued(), 0);
  bus.Post(e21);
  core::EvtMan::Flush(&bus);

  // Twelve 164-byte payloads fit; the thirteenth forces a delivery first.
  h.log.clear();
  for (std::uint32_t i = 0; i < 12; ++i) PostTyped(bus, 52, i);
  // Twelve payloads take 1968 bytes; a thirteenth would end at 2132, past 2048. After the forced
  // flush the arena starts again, leaving just the new event's 164 bytes.
  EXPECT_EQ(bus.payload_used(), 12u * 164u);
  EXPECT_TRUE(h.log.empty());
  PostTyped(bus, 52, 12);
  EXPECT_EQ(h.log.size(), 12u);
  EXPECT_EQ(bus.payload_used(), 164u);
  EXPECT_EQ(bus.queued(), 1);
  core::EvtMan::Process(&bus);
  core::EvtMan::Flush(&bus);

  // A payload fits only when it ends strictly before the arena's end: one that would end
  // exactly at byte 2048 forces a delivery as well.
  auto type_of_size = [](std::uint32_t size) {
    for (std::uint32_t t = 0; t <= core::kEventTypeMax; ++t)
      if (core::EventPayloadSize(t) == size) return t;
    return 0u;
  };
  const std::uint32_t t56 = type_of_size(56), t24 = type_of_size(24);
  ASSERT_NE(t56, 0u);
  ASSERT_NE(t24, 0u);
  h.log.clear();
  for (std::uint32_t i = 0; i < 12; ++i) PostTyped(bus, 52, i);
  PostTyped(bus, t56, 12);
  // 1968 + 56 is 2024, leaving exactly 24 bytes free. The next 24-byte payload would end at 2048,
  // so it goes into an emptied arena as the only queued event.
  EXPECT_EQ(bus.payload_used(), 2048u - 24u);
  EXPECT_EQ(bus.queued(), 13);
  PostTyped(bus, t24, 13);
  EXPECT_EQ(bus.queued(), 1);
  EXPECT_EQ(bus.payload_used(), 24u);
}

TEST(EvtMan, UnsubscribeRemovesTheFirstOfTwo) {
  core::EvtMan bus;
  Heard a, b;
  bus.Subscribe(&Listener<1>, &a, 5, 1);
  bus.Subscribe(&Listener<1>, &b, 5, 1);
  // Both subscriptions share one function and differ only in context. Since the context is not
  // part of the call, the earlier subscription goes and b keeps listening.
  bus.Unsubscribe(&Listener<1>);
  PostTyped(bus, 42, 0);
  core::EvtMan::Process(&bus);
  EXPECT_TRUE(a.log.empty());
  EXPECT_EQ(b.log.size(), 1u);
}

TEST(EvtMan, NestedExhaustionDropsInsteadOfFlushingUnderTheWalk) {
  core::EvtMan bus;
  platform::LogCapture capture;
  Heard h;
  h.bus = &bus;
  int nested = 0;
  h.action = [&](core::GameEvent* e) {
    // The counter limits the burst to one delivery; the nested events carry tags from 100 up, so
    // they cannot start another.
    if (e->param1 == 0 && nested++ == 0) {
      // Five events already hold slots, so 15 of the 25 find room and the rest are dropped.
      // NewEvent must still return something writable for those, because PostTyped sets param1
      // without a check.
      for (std::uint32_t i = 0; i < 25; ++i) PostTyped(bus, 42, 100 + i);  // pools run out mid-delivery
    }
  };
  bus.Subscribe(&Listener<1>, &h, 1, 0xFFFFF);
  for (std::uint32_t i = 0; i < 5; ++i) PostTyped(bus, 42, i);
  core::EvtMan::Process(&bus);
  // The five queued events and the fifteen that found room are delivered in one pass.
  EXPECT_EQ(h.log.size(), 20u);
  EXPECT_GE(capture.CountContaining("dropped"), 1);
  core::EvtMan::Flush(&bus);
  EXPECT_EQ(bus.free_events(), 20);
}

TEST(EvtMan, ListenersMaySubscribeAndUnsubscribeDuringDelivery) {
  core::EvtMan bus;
  Heard h;
  h.action = [&](core::GameEvent* e) {
    if (e->param1 == 1) bus.Unsubscribe(&Listener<1>);  // removes itself mid-walk
  };
  Heard late;
  bus.Subscribe(&Listener<1>, &h, 9, 1);
  bus.Subscribe(&Listener<2>, &h, 5, 1);
  PostTyped(bus, 42, 1);
  PostTyped(bus, 42, 2);
  core::EvtMan::Process(&bus);
  // Listener 1 hears the first event and removes itself; listener 2 must still get that same
  // event, so the removal may not upset the walk in progress.
  EXPECT_EQ(h.log, (std::vector<std::string>{"1:42/1", "2:42/1", "2:42/2"}));
  core::EvtMan::Flush(&bus);
}

TEST(EvtMan, TypesAboveTheTableAreRefused) {
  core::EvtMan bus;
  platform::LogCapture capture;
  EXPECT_EQ(core::EventMasks().MaskOf(195), 0x200u);
  EXPECT_EQ(core::EventMasks().MaskOf(220), 0x4u);
  EXPECT_EQ(core::EventMasks().MaskOf(52), 0x03B94u);
  EXPECT_EQ(core::EventMasks().MaskOf(221), 0u);
  // 220 is the last valid type. An event is returned even for 221, but posting it leaves the queue
  // empty.
  core::GameEvent* spare = bus.NewEvent(221);
  bus.Post(spare);  // ignored
  EXPECT_EQ(bus.queued(), 0);
  core::GameEvent* e = bus.NewEvent(52);
  bus.SetEventType(e, 500);
  EXPECT_EQ(e->type, 52u);
  // A valid change replaces priority and listener mask along with the type, whereas the refused
  // 500 above left the type at 52.
  bus.SetEventType(e, 122);
  EXPECT_EQ(e->priority, 122);
  EXPECT_EQ(e->listener_mask, 0xFFFFFu);
  bus.Post(e);
  EXPECT_EQ(capture.CountContaining("out of range"), 2);
}

TEST(EvtMan, WireRecordRoundTrip) {
  core::EvtMan sender, receiver;
  core::GameEvent* e = sender.NewEvent(52);
  // Differs from the priority that type 52 brings, so finding 255 at the receiver proves it
  // travelled on the wire.
  e->priority = 255;
  e->flags = 1;
  e->team = 0x1234;
  e->slots[0] = 7;
  e->slots[3] = 9;
  e->param1 = 0xA1A2A3A4;
  e->param2 = 0xB1B2;
  e->param3 = 0xC1C2;
  e->param4 = 0xD1D2;
  e->game_time = -5;
  e->position[0] = 1;
  e->position[1] = -2;
  e->position[2] = 3;
  e->value = 0xE1E2;
  e->param5 = 5;
  e->param6 = 6;
  core::ByteWriter w;
  core::WriteGameEvent(w, *e);
  sender.Post(e);
  const std::vector<std::uint8_t>& b = w.bytes();
  ASSERT_EQ(b.size(), core::kGameEventWireSize);
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[4], 255);
  EXPECT_EQ(b[12], 52);
  // Multi-byte fields go low byte first: 0x1234 puts 0x34 at offset 22, and 0xE1E2 puts 0xE2 at
  // offset 56.
  EXPECT_EQ(b[22], 0x34);
  EXPECT_EQ(b[56], 0xE2);
  EXPECT_EQ(b[64], 6);

  core::ByteReader r(b.data(), b.size());
  core::GameEvent* got = core::ReadGameEvent(r, receiver);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(got->priority, 255);
  EXPECT_EQ(got->type, 52u);
  EXPECT_EQ(got->listener_mask, 0x03B94u);
  EXPECT_EQ(got->team, 0x1234);
  // Slot 0 is the lowest byte of the word and slot 3 the highest, so 7 and 9 give 0x09000007.
  EXPECT_EQ(got->slots_word(), 0x09000007u);
  EXPECT_EQ(got->param1, 0xA1A2A3A4u);
  EXPECT_EQ(got->param4, 0xD1D2);
  EXPECT_EQ(got->position[1], -2);
  EXPECT_EQ(got->value, 0xE1E2);
  EXPECT_EQ(got->param6, 6u);
  EXPECT_NE(got->payload, nullptr);  // from the receiver's arena, sized by the type
  EXPECT_EQ(receiver.payload_used(), 164u);
  receiver.Post(got);

  std::vector<std::uint8_t> bad = b;
  // Byte 12 is the low byte of the type, and 221 is the first value above the table.
  bad[12] = 221;
  core::ByteReader rb(bad.data(), bad.size());
  EXPECT_EQ(core::ReadGameEvent(rb, receiver), nullptr);
  core::ByteReader shortr(b.data(), b.size() - 1);
  EXPECT_EQ(core::ReadGameEvent(shortr, receiver), nullptr);
  EXPECT_FALSE(shortr.ok());
}

}  // namespace
