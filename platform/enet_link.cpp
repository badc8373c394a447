// NetLink on ENet 1.3, with a plain non-blocking UDP socket for the finder's datagrams.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/log.h"
#include "platform/net_link.h"

namespace platform {
namespace {

constexpr std::size_t kChannels = 2;
constexpr std::uint32_t kDefaultPeerTimeoutMs = 10000;

// The once_flag makes all links share one enet_initialize; a failure is remembered in ok and not
// retried, and enet_deinitialize is registered only after success.
bool InitialiseEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = enet_initialize() == 0;
    if (ok) {
      std::atexit(enet_deinitialize);
    } else {
      Log("Network: ENet could not be initialised");
    }
  });
  return ok;
}

// ENet wants the host in network byte order but the port in host order, so only the host is
// swapped here; ToSockaddr swaps both.
ENetAddress ToEnet(NetAddress address) {
  ENetAddress out{};
  out.host = htonl(address.host);
  out.port = address.port;
  return out;
}

sockaddr_in ToSockaddr(NetAddress address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address.host);
  out.sin_port = htons(address.port);
  return out;
}

// One ENet host and one optional UDP socket, each opened on demand and closed by the destructor.
// peers_ maps ids to ENet peers while a peer's data field holds its id, so the two must change
// together; methods given an id that is not in peers_ do nothing or return false.
class EnetLink final : public NetLink {
 public:
  EnetLink() { ok_ = InitialiseEnet(); }
  ~EnetLink() override {
    // Destroying the host resets its peers without telling the other side; a caller that wants a
    // goodbye sent has to disconnect first.
    if (host_) enet_host_destroy(host_);
    if (udp_ >= 0) close(udp_);
  }

  bool Listen(NetAddress address, std::size_t peer_limit) override {
    if (!ok_ || host_ || peer_limit == 0) return false;
    ENetAddress bind = ToEnet(address);
    host_ = enet_host_create(&bind, peer_limit, kChannels, 0, 0);
    if (!host_) {
      LogF("Network: cannot listen on %s", FormatNetAddress(address).c_str());
      return false;
    }
    Limit();
    return true;
  }

  PeerId Connect(NetAddress address, std::uint32_t connect_word) override {
    if (!ok_) return 0;
    if (!host_) {
      // With no address ENet binds no fixed port, and the single slot allows one outgoing peer at
      // a time; after Listen, Connect uses the listening host instead.
      host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
      if (!host_) return 0;
      Limit();
    }
    ENetAddress to = ToEnet(address);
    ENetPeer* peer = enet_host_connect(host_, &to, kChannels, connect_word);
    if (!peer) return 0;
    return Adopt(peer);
  }

  bool Service(NetEvent* event) override {
    if (!host_) return false;
    ENetEvent raw;
    while (enet_host_service(host_, &raw, 0) > 0) {
      switch (raw.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          // A peer made by Connect already carries its id; an incoming one has null data and gets
          // its id here.
          PeerId id = raw.peer->data ? IdOf(raw.peer) : Adopt(raw.peer);
          event->kind = NetEventKind::kConnect;
          event->peer = id;
          event->data = raw.data;
          event->address = NetAddress{ntohl(raw.peer->address.host), raw.peer->address.port};
          event->bytes.clear();
          return true;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          if (!raw.peer->data) continue;  // a peer we dropped ourselves
          PeerId id = IdOf(raw.peer);
          peers_.erase(id);
          // ENet reuses peer slots without clearing data, so a stale id left here would make the
          // slot's next connection look already adopted.
          raw.peer->data = nullptr;
          event->kind = NetEventKind::kDisconnect;
          event->peer = id;
          event->data = raw.data;
          event->bytes.clear();
          return true;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          event->kind = NetEventKind::kReceive;
          event->peer = raw.peer->data ? IdOf(raw.peer) : 0;
          event->channel = raw.channelID;
          event->bytes.assign(raw.packet->data, raw.packet->data + raw.packet->dataLength);
          // The bytes were copied out above, so the packet can go now, even when the peer has no
          // id and the loop moves on to the next event.
          enet_packet_destroy(raw.packet);
          if (event->peer == 0) continue;
          return true;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    return false;
  }

  bool Send(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> bytes, bool reliable) override {
    auto found = peers_.find(peer);
    if (found == peers_.end() || channel >= kChannels || bytes.size() > kNetMaxPacket) return false;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    // On success ENet owns the packet and frees it when done; on failure it still belongs to this
    // method.
    if (enet_peer_send(found->second, channel, packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    return true;
  }

  void Disconnect(PeerId peer) override {
    auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    // Whatever was queued for the peer goes out first: disconnecting drops the queues.
    enet_host_flush(host_);
    // The id stays in peers_ until Service receives the disconnect event, so Service has to keep
    // running after this call.
    enet_peer_disconnect(found->second, 0);
  }

  void DisconnectAfterQueued(PeerId peer) override {
    auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    // ENet's goodbye throws away what the peer has not yet taken in: this one is sent
    // only once everything queued for the peer has been acknowledged.
    enet_peer_disconnect_later(found->second, 0);
    enet_host_flush(host_);
  }

  // Forgets the peer at once: enet_peer_reset sends nothing and raises no event, so the id is
  // erased here and the remote side notices only by its own time-out.
  void Drop(PeerId peer) override {
    auto found = peers_.find(peer);
    if (found == peers_.end()) return;
    ENetPeer* raw = found->second;
    peers_.erase(found);
    raw->data = nullptr;
    enet_peer_reset(raw);
  }

  void Flush() override {
    if (host_) enet_host_flush(host_);
  }

  void SetPeerTimeout(std::uint32_t ms) override {
    timeout_ms_ = ms ? ms : kDefaultPeerTimeoutMs;
    for (auto& [id, peer] : peers_) ApplyTimeout(peer);
  }

  NetAddress ListenAddress() const override {
    if (!host_) return {};
    return NetAddress{ntohl(host_->address.host), host_->address.port};
  }

  bool OpenDatagram(NetAddress bind_to) override {
    if (udp_ >= 0) return false;
    // Non-blocking, so ReceiveDatagram can be polled: an empty queue returns false at once, just
    // as an error does.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int on = 1;
    // Without SO_BROADCAST the system refuses sends to the addresses that BroadcastAddresses
    // returns.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address = ToSockaddr(bind_to);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      LogF("Network: cannot open the session finder on %s: %s", FormatNetAddress(bind_to).c_str(),
           std::strerror(errno));
      close(fd);
      return false;
    }
    udp_ = fd;
    return true;
  }

  NetAddress DatagramAddress() const override {
    if (udp_ < 0) return {};
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(udp_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return NetAddress{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
  }

  bool SendDatagram(NetAddress to, std::span<const std::uint8_t> bytes) override {
    if (udp_ < 0) return false;
    sockaddr_in address = ToSockaddr(to);
    return sendto(udp_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(bytes.size());
  }

  bool ReceiveDatagram(NetAddress* from, std::uint8_t* buffer, std::size_t capacity, std::size_t* size,
                       bool* truncated) override {
    if (udp_ < 0) return false;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // MSG_TRUNC makes the result the datagram's full length even when it does not fit: 1500 bytes
    // into a capacity of 512 give *size 1500 and *truncated true with only 512 bytes in buffer, so
    // callers must check *truncated before reading *size bytes.
    ssize_t got = recvfrom(udp_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length);
    if (got < 0) return false;
    *from = NetAddress{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    *size = static_cast<std::size_t>(got);
    *truncated = static_cast<std::size_t>(got) > capacity;
    return true;
  }

  std::vector<NetAddress> BroadcastAddresses() override {
    std::vector<NetAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
      if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_BROADCAST) || !entry->ifa_broadaddr) continue;
      sockaddr_in broadcast;
      std::memcpy(&broadcast, entry->ifa_broadaddr, sizeof broadcast);
      // The port is 0 for the caller to fill in. Interfaces on the same subnet share a broadcast
      // address, which is listed once.
      NetAddress address{ntohl(broadcast.sin_addr.s_addr), 0};
      bool seen = false;
      for (const NetAddress& known : out) seen = seen || known == address;
      if (!seen) out.push_back(address);
    }
    freeifaddrs(list);
    return out;
  }

 private:
  // Has to follow the creation of a host, since ENet enforces these limits on incoming data while
  // Send checks only outgoing packets.
  void Limit() {
    host_->maximumPacketSize = kNetMaxPacket;
    host_->maximumWaitingData = kNetMaxWaitingData;
  }
  PeerId Adopt(ENetPeer* peer) {
    PeerId id = next_id_++;
    // 0 stands for no peer, so the counter skips it when it wraps.
    if (next_id_ == 0) next_id_ = 1;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers_[id] = peer;
    ApplyTimeout(peer);
    return id;
  }
  static PeerId IdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }
  // With minimum and maximum equal, the limit of 32 cannot end a connection before timeout_ms_ has
  // passed. The ping is a quarter of that, kept between 1 and 500: 10000 gives 2500 and so 500,
  // 1000 gives 250, and 3 gives 0 and so 1, because ENet reads 0 as its own default.
  void ApplyTimeout(ENetPeer* peer) const {
    enet_peer_timeout(peer, 32, timeout_ms_, timeout_ms_);
    std::uint32_t ping = timeout_ms_ / 4;
    enet_peer_ping_interval(peer, ping < 500 ? (ping ? ping : 1) : 500);
  }

  bool ok_ = false;
  ENetHost* host_ = nullptr;
  int udp_ = -1;
  std::unordered_map<PeerId, ENetPeer*> peers_;
  PeerId next_id_ = 1;
  std::uint32_t timeout_ms_ = kDefaultPeerTimeoutMs;
};

}  // namespace

std::unique_ptr<NetLink> CreateEnetLink() { return std::make_unique<EnetLink>(); }

}  // namespace platform
