// What the session link costs: a server sends a frame-sized plain message (325 bytes,
// as message 15) to three clients on 127.0.0.1 and each answers with a button-sized one
// (52 bytes, as message 16), frame after frame. Reported per client: messages per
// second and the round trip at p50 and p99, over ENet and over MemoryNet (their ratio
// is the cost of the real transport). A match needs 30 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/direct_play_link.h"
#include "platform/net_link.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

struct Session {
  explicit Session(TransportFactory factory) {
    LinkOptions options;
    options.bind_host = platform::kLoopbackHost;
    options.game_port = 0;
    options.finder_port = 0;
    host = std::make_unique<DirectPlayLink>(factory, options);
    host->Init(&kApplicationGuid);
    host->Connect(1, nullptr, nullptr);
    host->Host("Bench", nullptr, 4, kSessionClientServer);
    for (int i = 0; i < 3; ++i) {
      clients.push_back(std::make_unique<DirectPlayLink>(factory, options));
      DirectPlayLink& client = *clients.back();
      client.Init(&kApplicationGuid);
      client.Connect(1, nullptr, nullptr);
      SessionEntry entry;
      entry.host = platform::kLoopbackHost;
      entry.port = host->GameAddress().port;
      std::int32_t result = kDpErrConnecting;
      for (int step = 0; step < 200000 && result == kDpErrConnecting; ++step) {
        Drain(*host);
        result = client.Join(&entry, "Bench", "");
      }
      ok = ok && result == kDpOk;
    }
  }
  static int Drain(DirectPlayLink& link) {
    link.Tick();
    std::uint8_t buffer[PacketWriter::kCapacity];
    int count = 0;
    for (;;) {
      std::uint32_t size = sizeof buffer, from = 0, to = 0;
      if (link.Receive(buffer, &size, &from, &to, 0) != kDpOk) break;
      count += from != 0;
    }
    return count;
  }
  std::unique_ptr<DirectPlayLink> host;
  std::vector<std::unique_ptr<DirectPlayLink>> clients;
  bool ok = true;
};

void RunFrames(benchmark::State& state, TransportFactory factory) {
  Session session(factory);
  if (!session.ok) {
    state.SkipWithError("the clients could not join");
    return;
  }
  std::vector<std::uint8_t> frame(325, 15), answer(52, 16);
  std::vector<double> round_trips;
  std::int64_t answered = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    session.host->Send(frame.data(), frame.size(), 0, 0);
    session.host->transport()->Flush();
    int got = 0;
    for (int step = 0; step < 100000 && got < 3; ++step) {
      for (auto& client : session.clients) {
        if (Session::Drain(*client) > 0) {
          client->Send(answer.data(), answer.size(), 1, 0);
          client->transport()->Flush();
        }
      }
      got += Session::Drain(*session.host);
    }
    answered += got;
    round_trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(round_trips.begin(), round_trips.end());
  if (!round_trips.empty()) {
    state.counters["p50_us"] = round_trips[round_trips.size() / 2];
    state.counters["p99_us"] = round_trips[round_trips.size() * 99 / 100];
  }
  state.counters["frames_per_s_per_client"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["answered"] = double(answered);
}

void BM_LinkEnet(benchmark::State& state) {
  RunFrames(state, [] { return platform::CreateEnetLink(); });
}
BENCHMARK(BM_LinkEnet)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_LinkMemory(benchmark::State& state) {
  platform::MemoryNet net;
  RunFrames(state, [&net] { return net.CreateLink(); });
}
BENCHMARK(BM_LinkMemory)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace net
