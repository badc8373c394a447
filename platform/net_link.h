#pragma once
// NetLink: the transport under the game's session link. Peers connect with a 32-bit
// connect word and exchange whole packets, reliable or not, on channel 0 or 1; the
// link is serviced without blocking on the game thread. Beside the peers it carries
// plain datagrams for the LAN session finder. Two implementations: ENet on UDP
// (CreateEnetLink) and an in-process hub for tests (MemoryNet).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An IPv4 address in host order (127.0.0.1 is 0x7F000001) and a port.
struct NetAddress {
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

inline constexpr std::uint32_t kLoopbackHost = 0x7F000001u;
inline constexpr std::uint32_t kAnyHost = 0;

// "a.b.c.d:port".
std::string FormatNetAddress(NetAddress address);
// A numeric "a.b.c.d[:port]" or a host name (resolved to its first IPv4 address),
// with default_port when the text has none. False on anything else.
bool ResolveNetAddress(std::string_view text, std::uint16_t default_port, NetAddress* out);

// The name of this machine; empty when none can be read.
std::string HostName();

using PeerId = std::uint32_t;  // 0 is no peer

enum class NetEventKind { kNone, kConnect, kDisconnect, kReceive };

struct NetEvent {
  NetEventKind kind = NetEventKind::kNone;
  PeerId peer = 0;
  std::uint8_t channel = 0;
  std::uint32_t data = 0;          // the connect word of a peer that connected
  NetAddress address;              // where a peer that connected is (connect events)
  std::vector<std::uint8_t> bytes;  // a received packet
};

// The largest packet either side accepts, and the data a peer may have waiting.
inline constexpr std::size_t kNetMaxPacket = 4096;
inline constexpr std::size_t kNetMaxWaitingData = 256 * 1024;

class NetLink {
 public:
  virtual ~NetLink() = default;

  // Accepts peers on address (port 0 picks a free one); at most peer_limit at once.
  virtual bool Listen(NetAddress address, std::size_t peer_limit) = 0;
  // Starts connecting to a listener; the kConnect event tells when it is done.
  // Returns the peer, or 0 when no attempt could be made.
  virtual PeerId Connect(NetAddress address, std::uint32_t connect_word) = 0;
  // The next event, without waiting; false when there is none.
  virtual bool Service(NetEvent* event) = 0;
  virtual bool Send(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> bytes, bool reliable) = 0;
  // A graceful goodbye: the peer learns of it, and a kDisconnect event follows here.
  virtual void Disconnect(PeerId peer) = 0;
  // A goodbye that first lets what is queued for the peer arrive (a refusal, say); the
  // caller bounds the wait and drops the peer if it never ends.
  virtual void DisconnectAfterQueued(PeerId peer) { Disconnect(peer); }
  // Drops the peer at once, without an event here.
  virtual void Drop(PeerId peer) = 0;
  // Sends whatever is queued.
  virtual void Flush() = 0;
  // A peer that answers nothing for this long is reported disconnected.
  virtual void SetPeerTimeout(std::uint32_t ms) = 0;
  // The address peers connect to (the real port after Listen on port 0).
  virtual NetAddress ListenAddress() const = 0;

  // Datagrams for the session finder: one socket per link.
  virtual bool OpenDatagram(NetAddress bind) = 0;
  virtual NetAddress DatagramAddress() const = 0;
  virtual bool SendDatagram(NetAddress to, std::span<const std::uint8_t> bytes) = 0;
  // The next datagram into buffer; false when there is none. A datagram larger than
  // the buffer is discarded whole (size then says how large it was, and the call is
  // true with *truncated set).
  virtual bool ReceiveDatagram(NetAddress* from, std::uint8_t* buffer, std::size_t capacity, std::size_t* size,
                               bool* truncated) = 0;
  // Broadcast addresses of the up IPv4 interfaces (the port left 0).
  virtual std::vector<NetAddress> BroadcastAddresses() = 0;
};

// ENet peers plus a UDP socket for datagrams. ENet is initialised once per process.
std::unique_ptr<NetLink> CreateEnetLink();

// MemoryNet: links inside one process, for tests. Every link gets 127.0.0.1 and a
// port of its own. The hub can drop plain packets, hold back everything sent to a
// link, or cut a link so that its peers hear nothing more and time it out.
class MemoryNet {
 public:
  MemoryNet();
  ~MemoryNet();
  MemoryNet(const MemoryNet&) = delete;
  MemoryNet& operator=(const MemoryNet&) = delete;

  std::unique_ptr<NetLink> CreateLink();

  // Drops every n-th plain (unreliable) packet, counted over the hub; 0 drops none.
  void DropPlainEvery(std::uint32_t n);
  // While held, nothing sent to the link is delivered; released, it all arrives.
  void Hold(const NetLink& link, bool held);
  // The link vanishes without a goodbye: its peers time it out, and it hears nothing.
  void Cut(const NetLink& link);
  // Milliseconds used for time-outs (default: a steady clock).
  using Clock = std::uint64_t (*)();
  void SetClock(Clock clock);

  struct Hub;

 private:
  std::shared_ptr<Hub> hub_;
};

}  // namespace platform
