// MemoryNet: NetLinks joined inside one process. Each link is an endpoint of the hub
// with an inbox of events in send order, so reliable and plain packets keep their order
// unless the hub's scripting drops plain ones. A peer whose endpoint has not been
// serviced for longer than the time-out is reported disconnected, as ENet would.
#include <chrono>
#include <deque>
#include <map>

#include "platform/net_link.h"

namespace platform {

namespace {

// A steady clock, so changes to the system's time of day cannot trigger time-outs.
std::uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr std::uint32_t kBroadcastHost = 0x7FFFFFFFu;  // 127.255.255.255

}  // namespace

struct MemoryEndpoint;


// One side's record of a connection. A null `other` marks an attempt nobody answered; other_id is
// the key of this same connection in the other endpoint's map.
struct MemoryPeer {
  std::shared_ptr<MemoryEndpoint> other;
  PeerId other_id = 0;
};

struct MemoryDatagram {
  NetAddress from;
  std::vector<std::uint8_t> bytes;
};

struct MemoryEndpoint {
  std::uint16_t game_port = 0;
  bool listening = false;
  std::size_t peer_limit = 0;
  std::uint16_t datagram_port = 0;
  // While held, Service delivers no events but the inbox keeps filling, and peers do not time this
  // endpoint out.
  bool held = false;
  // A cut endpoint neither sends nor receives, and nothing clears the flag again.
  bool cut = false;
  bool closed = false;
  // Set by this endpoint's own Service calls and read by its peers to judge whether it is still
  // there.
  std::uint64_t last_serviced = 0;
  std::uint32_t timeout_ms = 10000;
  // Starts at 1, leaving 0 for the other_id of an unanswered attempt.
  PeerId next_id = 1;
  std::map<PeerId, MemoryPeer> peers;
  std::deque<NetEvent> inbox;
  std::deque<MemoryDatagram> datagrams;

  bool Alive() const { return !cut && !closed; }
  PeerId AddPeer(std::shared_ptr<MemoryEndpoint> other, PeerId other_id) {
    PeerId id = next_id++;
    peers[id] = MemoryPeer{std::move(other), other_id};
    return id;
  }
  void Post(NetEventKind kind, PeerId peer, std::uint32_t data = 0, NetAddress address = {}) {
    NetEvent event;
    event.kind = kind;
    event.peer = peer;
    event.data = data;
    event.address = address;
    inbox.push_back(std::move(event));
  }
  // Removes our side of a connection and tells the other side, if it still has it.
  void Hangup(PeerId id, bool tell_self) {
    auto found = peers.find(id);
    if (found == peers.end()) return;
    // A copy, because the erase below destroys the entry and its reference to the other endpoint.
    MemoryPeer peer = found->second;
    peers.erase(found);
    // The erase count is 0 when the other side has already let go, so it gets no second disconnect
    // event.
    if (peer.other && peer.other->peers.erase(peer.other_id)) {
      peer.other->Post(NetEventKind::kDisconnect, peer.other_id);
    }
    if (tell_self) Post(NetEventKind::kDisconnect, id);
  }
};

// Shared by the MemoryNet and its links, so a link can outlive the MemoryNet that made it.
struct MemoryNet::Hub {
  MemoryNet::Clock clock = SteadyMs;
  std::uint16_t next_port = 41000;
  std::uint32_t drop_every = 0;
  std::uint64_t plain_count = 0;
  std::vector<std::shared_ptr<MemoryEndpoint>> endpoints;

  ~Hub() {
    // Connections point both ways; break the rings so every endpoint is freed.
    for (auto& endpoint : endpoints) endpoint->peers.clear();
  }
  std::uint64_t Now() const { return clock(); }
  std::uint16_t NewPort() { return next_port++; }
};

namespace {

class MemoryLink final : public NetLink {
 public:
  MemoryLink(std::shared_ptr<MemoryNet::Hub> hub, std::shared_ptr<MemoryEndpoint> self)
      : hub_(std::move(hub)), self_(std::move(self)) {
    // Counts creation as a service; otherwise a peer could time out a link that has not run yet.
    self_->last_serviced = hub_->Now();
  }
  // The endpoint itself stays in the hub and in its peers' maps. Its last_serviced no longer
  // moves, which is what the peers' time-out needs.
  ~MemoryLink() override {
    // Like a process that ends without a goodbye: the peers time it out.
    self_->closed = true;
    self_->inbox.clear();
    self_->datagrams.clear();
  }

  const MemoryEndpoint* endpoint() const { return self_.get(); }

  bool Listen(NetAddress address, std::size_t peer_limit) override {
    // A link listens once at most, and a limit of 0 is refused.
    if (self_->listening || peer_limit == 0) return false;
    if (address.port) {
      for (const auto& other : hub_->endpoints) {
        if (other->game_port == address.port) return false;
      }
    }
    self_->game_port = address.port ? address.port : hub_->NewPort();
    self_->listening = true;
    self_->peer_limit = peer_limit;
    return true;
  }

  PeerId Connect(NetAddress address, std::uint32_t connect_word) override {
    // Gives the caller a port as well, so that the listener's connect event can carry a return
    // address.
    if (!self_->game_port) self_->game_port = hub_->NewPort();
    std::shared_ptr<MemoryEndpoint> listener;
    if (address.host == kLoopbackHost) {
      for (const auto& other : hub_->endpoints) {
        if (other != self_ && other->listening && other->game_port == address.port && other->Alive()) {
          listener = other;
        }
      }
    }
    if (!listener || listener->peers.size() >= listener->peer_limit) {
      // Nobody answers: the attempt stays pending and never completes.
      return self_->AddPeer(nullptr, 0);
    }
    // Each side numbers the connection itself and must store the other's number. If mine is 1 and
    // the listener hands out 3, our entry 1 holds 3 and the listener's entry 3 holds 1.
    PeerId mine = self_->next_id++;
    PeerId theirs = listener->AddPeer(self_, mine);
    self_->peers[mine] = MemoryPeer{listener, theirs};
    // Only the listener receives the connect word; the caller's own event carries 0.
    listener->Post(NetEventKind::kConnect, theirs, connect_word, NetAddress{kLoopbackHost, self_->game_port});
    self_->Post(NetEventKind::kConnect, mine, 0, NetAddress{kLoopbackHost, listener->game_port});
    return mine;
  }

  bool Service(NetEvent* event) override {
    if (!self_->Alive()) return false;
    std::uint64_t now = hub_->Now();
    self_->last_serviced = now;
    // Peers whose side stopped servicing are gone.
    for (auto it = self_->peers.begin(); it != self_->peers.end();) {
      const MemoryPeer& peer = it->second;
      // With a time-out of 10000, a peer silent for exactly 10000 ms stays and one silent for
      // 10001 is dropped.
      if (peer.other && now - peer.other->last_serviced > self_->timeout_ms && !peer.other->held) {
        PeerId id = it->first;
        // Step on before Hangup erases this entry; the other iterators of a std::map stay valid.
        ++it;
        self_->Hangup(id, true);
      } else {
        ++it;
      }
    }
    // Tested after the time-out pass, so a held link still notices lost peers and reads the events
    // about them once released.
    if (self_->held || self_->inbox.empty()) return false;
    *event = std::move(self_->inbox.front());
    self_->inbox.pop_front();
    return true;
  }

  bool Send(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> bytes, bool reliable) override {
    auto found = self_->peers.find(peer);
    if (found == self_->peers.end() || channel > 1 || bytes.size() > kNetMaxPacket) return false;
    const MemoryPeer& to = found->second;
    if (!to.other) return false;  // still connecting
    // The count covers plain packets from all links of the hub. With drop_every 3, the 3rd, 6th
    // and 9th vanish, and the sender still gets true, as on a network that loses a packet.
    if (!reliable && hub_->drop_every && ++hub_->plain_count % hub_->drop_every == 0) return true;
    // Across a cut or closed end, reliable packets vanish too, without an error.
    if (!self_->Alive() || !to.other->Alive()) return true;
    NetEvent event;
    event.kind = NetEventKind::kReceive;
    // The receiver knows this connection by its own id, not by the sender's.
    event.peer = to.other_id;
    event.channel = channel;
    event.bytes.assign(bytes.begin(), bytes.end());
    to.other->inbox.push_back(std::move(event));
    return true;
  }

  void Disconnect(PeerId peer) override {
    // Both sides get a disconnect event, whereas Drop tells only the other side.
    if (self_->Alive()) self_->Hangup(peer, true);
  }

  void Drop(PeerId peer) override { self_->Hangup(peer, false); }

  // Send puts packets straight into the receiver's inbox, so nothing waits to be flushed.
  void Flush() override {}

  void SetPeerTimeout(std::uint32_t ms) override { self_->timeout_ms = ms ? ms : 10000; }

  NetAddress ListenAddress() const override { return NetAddress{kLoopbackHost, self_->game_port}; }

  bool OpenDatagram(NetAddress bind) override {
    if (self_->datagram_port) return false;
    if (bind.port) {
      for (const auto& other : hub_->endpoints) {
        // A closed link's datagram port may be taken again; a cut link keeps its port.
        if (other->datagram_port == bind.port && !other->closed) return false;
      }
    }
    self_->datagram_port = bind.port ? bind.port : hub_->NewPort();
    return true;
  }

  NetAddress DatagramAddress() const override { return NetAddress{kLoopbackHost, self_->datagram_port}; }

  bool SendDatagram(NetAddress to, std::span<const std::uint8_t> bytes) override {
    // False means no open datagram port or too many bytes. Datagrams that reach nobody still
    // return true.
    if (!self_->datagram_port || bytes.size() > 65507) return false;
    if (!self_->Alive()) return true;
    if (to.host != kLoopbackHost && to.host != kBroadcastHost) return true;
    for (const auto& other : hub_->endpoints) {
      // The sender is not skipped, so a datagram sent to its own port comes back to it.
      if (other->datagram_port == to.port && other->Alive()) {
        other->datagrams.push_back(MemoryDatagram{DatagramAddress(), {bytes.begin(), bytes.end()}});
      }
    }
    return true;
  }

  bool ReceiveDatagram(NetAddress* from, std::uint8_t* buffer, std::size_t capacity, std::size_t* size,
                       bool* truncated) override {
    if (!self_->Alive() || self_->datagrams.empty()) return false;
    MemoryDatagram datagram = std::move(self_->datagrams.front());
    self_->datagrams.pop_front();
    *from = datagram.from;
    *size = datagram.bytes.size();
    *truncated = datagram.bytes.size() > capacity;
    // A datagram too large for the buffer is consumed without copying: 100 bytes into a capacity
    // of 64 reports size 100 and truncated, and leaves the buffer untouched.
    if (!*truncated && !datagram.bytes.empty()) std::copy(datagram.bytes.begin(), datagram.bytes.end(), buffer);
    return true;
  }

  // The port is 0, so the caller has to fill in the one it wants to reach.
  std::vector<NetAddress> BroadcastAddresses() override { return {NetAddress{kBroadcastHost, 0}}; }

 private:
  std::shared_ptr<MemoryNet::Hub> hub_;
  std::shared_ptr<MemoryEndpoint> self_;
};

// Null for a NetLink of another kind, which makes Hold and Cut do nothing for it.
const MemoryEndpoint* EndpointOf(const NetLink& link) {
  const auto* memory = dynamic_cast<const MemoryLink*>(&link);
  return memory ? memory->endpoint() : nullptr;
}

}  // namespace

MemoryNet::MemoryNet() : hub_(std::make_shared<Hub>()) {}
MemoryNet::~MemoryNet() = default;

std::unique_ptr<NetLink> MemoryNet::CreateLink() {
  auto endpoint = std::make_shared<MemoryEndpoint>();
  hub_->endpoints.push_back(endpoint);
  return std::make_unique<MemoryLink>(hub_, endpoint);
}

void MemoryNet::DropPlainEvery(std::uint32_t n) {
  hub_->drop_every = n;
  // Restarts the count, so the first loss is the nth plain packet after this call.
  hub_->plain_count = 0;
}

void MemoryNet::Hold(const NetLink& link, bool held) {
  if (const MemoryEndpoint* endpoint = EndpointOf(link)) const_cast<MemoryEndpoint*>(endpoint)->held = held;
}

void MemoryNet::Cut(const NetLink& link) {
  // Service on a cut link returns before it updates last_serviced, so peers come to time it out
  // unless it is also held.
  if (const MemoryEndpoint* endpoint = EndpointOf(link)) const_cast<MemoryEndpoint*>(endpoint)->cut = true;
}

// Null restores the steady clock. Set the clock before creating links, since time stamps already
// taken are compared with the new clock's values.
void MemoryNet::SetClock(Clock clock) { hub_->clock = clock ? clock : SteadyMs; }

}  // namespace platform
