// What the session link costs: a server sends a frame-sized plain message (325 bytes,
// as message 15) to three clients on 127.0.0.1 and each answers with a button-sized one
// (52 bytes, as message 16), frame after frame. Reported per client: messages per
// second and the round trip at p50 and p99, over ENet and over MemoryNet (their ratio
// is the cost of the real transport). A match needs 30 frames a second.
// BM_RolesThreeClients runs the same over the network game's two roles themselves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/snapshot_table.h"
#include "net/direct_play_link.h"
#include "net/roles_machines.h"
#include "platform/net_link.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// The mean frame of the last BM_LinkEnet run in this process, in microseconds (0: none).
double g_link_enet_frame_us = 0;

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
  const auto start = Clock::now();
  RunFrames(state, [] { return platform::CreateEnetLink(); });
  if (state.iterations() > 0) {
    g_link_enet_frame_us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / double(state.iterations());
  }
}
BENCHMARK(BM_LinkEnet)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_LinkMemory(benchmark::State& state) {
  platform::MemoryNet net;
  RunFrames(state, [&net] { return net.CreateLink(); });
}
BENCHMARK(BM_LinkMemory)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A link that counts the bytes it sends and receives, around a real one.
class CountingLink final : public platform::NetLink {
 public:
  explicit CountingLink(std::unique_ptr<platform::NetLink> inner) : inner_(std::move(inner)) {}
  bool Listen(platform::NetAddress address, std::size_t peer_limit) override {
    return inner_->Listen(address, peer_limit);
  }
  platform::PeerId Connect(platform::NetAddress address, std::uint32_t word) override {
    return inner_->Connect(address, word);
  }
  bool Service(platform::NetEvent* event) override {
    const bool got = inner_->Service(event);
    if (got && event->kind == platform::NetEventKind::kReceive) received += event->bytes.size();
    return got;
  }
  bool Send(platform::PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> bytes, bool reliable) override {
    sent += bytes.size();
    return inner_->Send(peer, channel, bytes, reliable);
  }
  void Disconnect(platform::PeerId peer) override { inner_->Disconnect(peer); }
  void Drop(platform::PeerId peer) override { inner_->Drop(peer); }
  void Flush() override { inner_->Flush(); }
  void SetPeerTimeout(std::uint32_t ms) override { inner_->SetPeerTimeout(ms); }
  platform::NetAddress ListenAddress() const override { return inner_->ListenAddress(); }
  bool OpenDatagram(platform::NetAddress bind) override { return inner_->OpenDatagram(bind); }
  platform::NetAddress DatagramAddress() const override { return inner_->DatagramAddress(); }
  bool SendDatagram(platform::NetAddress to, std::span<const std::uint8_t> bytes) override {
    return inner_->SendDatagram(to, bytes);
  }
  bool ReceiveDatagram(platform::NetAddress* from, std::uint8_t* buffer, std::size_t capacity, std::size_t* size,
                       bool* truncated) override {
    return inner_->ReceiveDatagram(from, buffer, capacity, size, truncated);
  }
  std::vector<platform::NetAddress> BroadcastAddresses() override { return inner_->BroadcastAddresses(); }

  std::uint64_t sent = 0;
  std::uint64_t received = 0;

 private:
  std::unique_ptr<platform::NetLink> inner_;
};

// The ENet links of the run, each counting its bytes.
struct CountedLinks {
  TransportFactory Factory() {
    return [this]() -> std::unique_ptr<platform::NetLink> {
      auto link = std::make_unique<CountingLink>(platform::CreateEnetLink());
      links.push_back(link.get());
      return link;
    };
  }
  CountingLink* LinkOf(const platform::NetLink* transport) const {
    for (CountingLink* link : links) {
      if (link == transport) return link;
    }
    return nullptr;
  }
  std::vector<CountingLink*> links;
};

constexpr std::uint32_t kUpBit = 1u << input::kButtonUp;
constexpr std::uint32_t kKeypadUp = 104;  // KP1's up

// A server (its player on KP3) and three clients (each its player on KP1) over ENet,
// joined, seated and started as the lobby does; then each iteration is one live frame:
// the server captures a record of the largest size and runs its network task, then
// every client runs its own. A client whose last button change has reached the server
// flips its up key on a new frame shown; the round trip is the server's ticks from the
// frame the client had shown to the tick in which the server's remote holds the change.
void BM_RolesThreeClients(benchmark::State& state) {
  using testing::Machine;
  CountedLinks counted;
  testing::ScopedRoles installed(counted.Factory());
  testing::MachineTable table;
  Machine& server = table.Server(4);
  server.Local(0, 2, "SRV");
  if (server.game->Start() != 0) {
    state.SkipWithError("the server could not host");
    return;
  }
  std::vector<Machine*> clients;
  for (int i = 0; i < 3; ++i) {
    Machine& client = table.Client();
    client.Local(0, 0, "");
    if (!table.Join(server, client) || client.match.IntVariable(NetContext::kJoinAccepted) != 1) {
      state.SkipWithError("a client could not join");
      return;
    }
    clients.push_back(&client);
  }
  // Sides: the server's player and the second client home, the others away.
  server.game->Command(3, NetCommandArg::Value((9u << 16) | 2));
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t remote = 10 + i;
    clients[i]->game->Command(3, NetCommandArg::Value((remote << 16) | (i == 1 ? 2u : 0u)));
  }
  const bool seated = table.RunUntil([&] {
    for (std::uint32_t n = 10; n <= 12; ++n) {
      if (server.side_of(n) == core::kSideNone) return false;
    }
    return true;
  });
  server.game->Command(8, NetCommandArg::None());
  const bool loading = seated && table.RunUntil([&] {
    for (Machine* c : clients) {
      if (c->client()->state_letter != 'J') return false;
    }
    return true;
  });
  for (Machine* m : {&server, clients[0], clients[1], clients[2]}) {
    m->match.SetMode(0x100);
    m->game->Command(9, NetCommandArg::None());
  }
  if (!loading || !table.RunUntil([&] { return server.match.mode == 0x01; })) {
    state.SkipWithError("the match did not start");
    return;
  }
  CountingLink* link = counted.LinkOf(server.server()->link().transport());
  const std::uint64_t sent_before = link ? link->sent : 0;
  const std::uint64_t received_before = link ? link->received : 0;
  std::uint32_t received_before_clients[3];
  for (int i = 0; i < 3; ++i) received_before_clients[i] = clients[i]->client()->frames_received();

  struct Change {
    bool waiting = false;
    bool up = false;
    std::uint32_t shown_frame = 0;
  };
  Change changes[3];
  // The server's frames carry every player, the official and the puck: records of the
  // size a full match sends.
  game::SnapshotTable full_table(false);
  for (int i = 0; i < 12; ++i) full_table.ClaimPlayerSlot(static_cast<std::uint32_t>(i & 1));
  full_table.ClaimOfficialSlot(2);
  full_table.ClaimPuckSlot(3);
  std::uint32_t shown_before[3] = {};
  std::vector<double> round_trips;
  double task_us = 0;
  std::uint32_t frame = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    ++frame;
    server.match.clock -= 4096;
    if (server.match.clock <= 0) server.match.clock = testing::FakeMatch::kPeriodTime;
    server.match.replay.CaptureFrame(&full_table, frame, server.match.clock);
    const auto task_start = Clock::now();
    server.Tick();
    task_us += std::chrono::duration<double, std::micro>(Clock::now() - task_start).count();
    for (int i = 0; i < 3; ++i) {
      Change& change = changes[i];
      const bool up = (server.remote(10 + i).button_word & kUpBit) != 0;
      if (change.waiting && up == change.up) {
        round_trips.push_back(double(frame - change.shown_frame));
        change.waiting = false;
      }
    }
    for (int i = 0; i < 3; ++i) {
      Machine& client = *clients[i];
      client.Tick();
      const std::uint32_t shown = client.client()->frames_shown();
      if (changes[i].waiting || shown == shown_before[i]) continue;
      shown_before[i] = shown;
      Change& change = changes[i];
      change.up = !change.up;
      if (change.up) {
        client.manager.Keyboard().OnKeyDown(kKeypadUp, 0);
      } else {
        client.manager.Keyboard().OnKeyUp(kKeypadUp, 0);
      }
      input::ControllerManager::PollTask(&client.manager);
      change.waiting = true;
      change.shown_frame = client.match.replay.GetStamp().frame;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double least_received = 1.0;
  for (int i = 0; i < 3; ++i) {
    const double got = double(clients[i]->client()->frames_received() - received_before_clients[i]);
    least_received = std::min(least_received, frame > 0 ? got / double(frame) : 0.0);
  }
  std::sort(round_trips.begin(), round_trips.end());
  if (!round_trips.empty()) {
    state.counters["round_trip_p50_ticks"] = round_trips[round_trips.size() / 2];
    state.counters["round_trip_p99_ticks"] = round_trips[round_trips.size() * 99 / 100];
  }
  state.counters["frames_received_per_client"] = least_received;
  if (link && seconds > 0) {
    state.counters["down_bytes_per_s"] = double(link->sent - sent_before) / seconds;
    state.counters["up_bytes_per_s"] = double(link->received - received_before) / seconds;
  }
  if (frame > 0) {
    state.counters["server_task_us_per_frame"] = task_us / frame;
    if (g_link_enet_frame_us > 0) state.counters["server_task_per_link_frame"] = task_us / frame / g_link_enet_frame_us;
  }
  table.ClearMachines();
}
BENCHMARK(BM_RolesThreeClients)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace net
