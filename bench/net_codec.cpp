// What the message codec costs: encode plus decode of every message type, with the
// buttons message (16, ten entries) and the frame (15, a 316-byte replay record)
// singled out. Reports messages per second and allocations per message (the goal is
// none: the decoder writes into the caller's record and keeps views).
#include <benchmark/benchmark.h>

#include <vector>

#include "heap_count.h"
#include "net/net_protocol.h"

namespace net {
namespace {

std::vector<std::uint8_t> Encoded(const NetMessage& m, NetDirection direction) {
  PacketWriter writer;
  EncodeNetMessage(m, direction, writer);
  return {writer.base(), writer.base() + writer.length()};
}

NetMessage Buttons() {
  NetMessage m;
  m.type = NetMessageType::kButtons;
  m.count = 10;
  for (int i = 0; i < 10; ++i) m.entries[i] = NetEntry{static_cast<std::uint8_t>(9 + i), 0, 0, {}, 0x1234u * i};
  return m;
}

void BM_DecodeButtons(benchmark::State& state) {
  std::vector<std::uint8_t> bytes = Encoded(Buttons(), NetDirection::kUp);
  NetMessage out;
  std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeNetMessage(bytes, NetDirection::kUp, out));
  }
  state.counters["messages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_msg"] = double(bench::HeapAllocations() - before) / double(state.iterations());
}
BENCHMARK(BM_DecodeButtons);

void BM_EncodeDecodeFrame(benchmark::State& state) {
  std::vector<std::uint8_t> record(kReplayRecordMax, 7);
  record[0] = kReplayRecordMax & 0xFF;
  record[1] = kReplayRecordMax >> 8;
  record[2] = record[3] = 0;
  NetMessage m;
  m.type = NetMessageType::kFrame;
  m.record = record;
  PacketWriter writer;
  NetMessage out;
  std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    EncodeNetMessage(m, NetDirection::kDown, writer);
    benchmark::DoNotOptimize(DecodeNetMessage({writer.base(), writer.length()}, NetDirection::kDown, out));
  }
  state.counters["messages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_msg"] = double(bench::HeapAllocations() - before) / double(state.iterations());
}
BENCHMARK(BM_EncodeDecodeFrame);

// Every type of both directions, encoded from a zeroed record (valid fields) and decoded.
void BM_EncodeDecodeEveryType(benchmark::State& state) {
  std::vector<std::pair<NetMessage, NetDirection>> messages;
  std::vector<std::uint8_t> record(8, 0);
  record[0] = 8;
  std::uint8_t event[kEventRecordSize] = {};
  for (std::uint8_t type = 0; type <= kNetMessageTypeMax; ++type) {
    for (NetDirection direction : {NetDirection::kUp, NetDirection::kDown}) {
      if (!IsNetMessage(type, direction)) continue;
      NetMessage m;
      m.type = static_cast<NetMessageType>(type);
      m.record = record;
      m.event_record = event;
      m.exit_state = 3;
      m.text = "chat";
      messages.push_back({m, direction});
    }
  }
  PacketWriter writer;
  NetMessage out;
  std::uint64_t before = bench::HeapAllocations();
  std::int64_t count = 0;
  for (auto _ : state) {
    for (const auto& [m, direction] : messages) {
      EncodeNetMessage(m, direction, writer);
      benchmark::DoNotOptimize(DecodeNetMessage({writer.base(), writer.length()}, direction, out));
      ++count;
    }
  }
  state.counters["messages_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
  state.counters["allocs_per_msg"] = double(bench::HeapAllocations() - before) / double(count);
}
BENCHMARK(BM_EncodeDecodeEveryType);

}  // namespace
}  // namespace net
