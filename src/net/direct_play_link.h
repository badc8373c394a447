#pragma once
// DirectPlayLink: the network roles' session link. It hosts or joins a session of this
// application over a platform::NetLink (ENet in the game), keeps the list of the
// session's players, and sends and receives the game's messages. Game messages travel
// unframed on channel 0, guaranteed ones reliable and plain ones unreliable, so a plain
// message never overtakes an earlier guaranteed one; the transport numbers, acknowledges
// and resends. Channel 1 carries the join handshake (link_wire.h).
//
// Players: the server's player is id 1; the server gives each joining client the next
// id (2, 3, ...), never reused within a session. A client knows only itself and the
// server. Player ids come only from the server's own table: the sender of a message is
// the peer it arrived on. Joins, departures and time-outs reach the roles as system
// messages "from id 0" (link_wire.h).
//
// Polled on the game thread: Tick once per frame (it resets the frame's receive budget,
// services the session finder and drives a pending join), then Receive until it
// reports no messages.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lists.h"
#include "net/link_wire.h"
#include "net/net_lists.h"
#include "net/packet_writer.h"
#include "net/session_finder.h"
#include "platform/net_link.h"

namespace net {

// Result codes: the two the roles test, and failures of our own (all negative).
inline constexpr std::int32_t kDpOk = 0;
inline constexpr std::int32_t kDpErrConnecting = static_cast<std::int32_t>(0x8877015Eu);
inline constexpr std::int32_t kDpErrNoConnection = static_cast<std::int32_t>(0x887700AAu);
inline constexpr std::int32_t kDpErrGeneric = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kNetNoMessages = -2;
inline constexpr std::int32_t kNetInvalidPlayer = -3;
inline constexpr std::int32_t kNetUnsupportedProvider = -4;
inline constexpr std::int32_t kNetRefused = -5;
inline constexpr std::int32_t kNetTimedOut = -6;
inline constexpr std::int32_t kNetTooLarge = -7;

// Send flag: guaranteed delivery.
inline constexpr std::uint32_t kSendGuaranteed = 1;
// Enumeration flags.
inline constexpr std::uint32_t kEnumStart = 0x01;  // with 0x80 and 0x10: 0x91, 0x81
inline constexpr std::uint32_t kEnumStop = 0x20;
// Session flag: client-server.
inline constexpr std::uint32_t kSessionClientServer = 0x1000;

inline constexpr std::uint32_t kServerPlayerId = 1;
inline constexpr std::uint32_t kMaxPeers = 11;
inline constexpr std::uint32_t kMessagesPerFrame = 256;
// A refused peer has this many ticks to take in its refusal before it is dropped.
inline constexpr std::uint32_t kRefusalTicks = 600;

struct LinkOptions {
  std::uint32_t bind_host = platform::kAnyHost;  // tests: 127.0.0.1
  std::uint16_t game_port = kDefaultGamePort;    // tests: 0, a free one
  std::uint16_t finder_port = kDefaultFinderPort;
  Guid application = kApplicationGuid;  // set by Init
  std::uint16_t version = kProtocolVersion;
  std::uint32_t peer_timeout_ms = 10000;
  std::uint32_t hello_timeout_ms = 2000;
  std::uint32_t join_timeout_ms = 5000;
};

using TransportFactory = std::function<std::unique_ptr<platform::NetLink>()>;
// The transport and options every link made without its own use (the game: ENet and
// the defaults above). Each returns the previous one; tests restore it.
TransportFactory SetTransportFactory(TransportFactory factory);
LinkOptions SetDefaultLinkOptions(const LinkOptions& options);

class DirectPlayLink {
 public:
  DirectPlayLink();
  DirectPlayLink(TransportFactory factory, const LinkOptions& options);
  ~DirectPlayLink();
  DirectPlayLink(const DirectPlayLink&) = delete;
  DirectPlayLink& operator=(const DirectPlayLink&) = delete;

  // Remembers the application id. kDpOk.
  std::int32_t Init(const Guid* application_id);
  // Leaves the session: a server says goodbye to every peer, a client to the server,
  // and both flush so the other side learns at once. Deletes every player record.
  void Kill();
  // Leaves the session without a goodbye, as a machine that crashed or lost its
  // network: the other side learns of it only by its time-out. Deletes every record.
  void Vanish();
  // provider: 0 IPX and 1 TCP/IP both use the LAN transport; 2 modem and 3 serial
  // are not supported. No or an empty address searches the LAN by broadcast; else a
  // numeric "a.b.c.d[:port]" or a host name (at most 63 characters) whose finder is
  // asked directly.
  std::int32_t Connect(std::uint8_t provider, const char* address, const char* modem_name);
  std::int32_t Host(const char* session_name, const char* password, std::uint32_t max_players,
                    std::uint32_t session_flags);
  // Never blocks: each call drives the handshake and answers kDpErrConnecting until
  // the welcome (kDpOk), a refusal (kNetRefused) or the join time-out (kNetTimedOut).
  std::int32_t Join(const SessionEntry* session, const char* short_name, const char* long_name);
  // kEnumStart (0x91, 0x81) starts the finder, kEnumStop (0x20) stops it; each call
  // appends the sessions found so far that the list does not hold yet and refreshes
  // those it does.
  std::int32_t EnumSessions(core::ListHeader* list, std::uint32_t flags);
  std::int32_t RefreshPlayers();
  PlayerRecord* CreatePlayer(const char* short_name, const char* long_name, const void* data,
                             std::uint32_t data_size, std::uint32_t flags);
  PlayerRecord* FindPlayer(std::uint32_t id);
  // to: a player id, or 0 for every other player. A message larger than the packet
  // buffer is refused (kNetTooLarge), with one log line.
  std::int32_t Send(const void* data, std::uint32_t size, std::uint32_t to, std::uint32_t flags);
  // The writer's message; refused when the writer overflowed.
  std::int32_t Send(const PacketWriter& writer, std::uint32_t to, std::uint32_t flags);
  // The next message into buffer (*size: its capacity in, the message's size out).
  // from 0 is a system message. kNetNoMessages when there is none, or when this
  // frame's budget of kMessagesPerFrame is spent.
  std::int32_t Receive(void* buffer, std::uint32_t* size, std::uint32_t* from, std::uint32_t* to,
                       std::uint32_t flags);
  // Puts what was sent this frame on the wire now rather than at the next Tick.
  void Flush();
  void Tick();
  // Keeps the player list in step with a system message (3 created, 5 destroyed).
  void HandleSystemMessage(const void* message, std::uint32_t size);

  // The session's user words 3 and 4 (the server's bound remote count and capacity),
  // carried in the finder's replies.
  std::uint32_t UserWord(int index) const;
  void SetUserWords(std::uint32_t word3, std::uint32_t word4);

  // Why the server refused this machine's last join (none when it was not refused, or
  // the refusal never arrived).
  std::optional<RefusalReason> refusal() const { return refusal_; }
  // Refused peers still taking in their refusal (hosting).
  std::size_t refused_pending() const { return refused_.size(); }

  PlayerRecord* local_player() const { return local_player_; }
  std::uint32_t local_player_id() const { return local_player_id_; }
  std::uint32_t is_host() const { return is_host_; }
  core::ListHeader& players() { return players_; }
  const LinkOptions& options() const { return options_; }
  // The address clients join (hosting) and where the finder answers.
  platform::NetAddress GameAddress() const;
  platform::NetAddress FinderAddress() const;
  platform::NetLink* transport() { return transport_.get(); }

 private:
  enum class Mode { kIdle, kConnected, kHosting, kJoining, kJoined, kLost };
  struct Peer {
    std::uint32_t player_id = 0;  // 0 until the hello
    std::uint64_t connected_ms = 0;
    std::string short_name;
    platform::NetAddress address;  // named in the log lines about the peer
  };
  struct Inbound {
    std::uint32_t from = 0;
    std::vector<std::uint8_t> bytes;
  };

  bool Pump();
  void OnConnect(const platform::NetEvent& event);
  void OnDisconnect(const platform::NetEvent& event);
  void OnControl(const platform::NetEvent& event);
  void OnGameMessage(platform::NetEvent& event);
  void Refuse(platform::PeerId peer, RefusalReason reason);
  void DropPeer(platform::PeerId peer, const char* why);
  std::string PeerAddress(platform::PeerId peer) const;
  void PostSystem(std::uint32_t type, std::uint32_t player_id, std::uint32_t flags, const std::string& name);
  void UpdateOffer();
  void Reset();
  bool LogAllowed();

  TransportFactory factory_;
  LinkOptions options_;
  std::unique_ptr<platform::NetLink> transport_;
  SessionFinder finder_;
  Mode mode_ = Mode::kIdle;
  core::ListHeader players_;
  PlayerRecord* local_player_ = nullptr;
  std::uint32_t local_player_id_ = 0;
  std::uint32_t is_host_ = 0;
  std::uint8_t provider_ = 255;
  std::optional<platform::NetAddress> direct_;

  // Hosting.
  std::map<platform::PeerId, Peer> peers_;
  std::uint32_t next_player_id_ = 2;
  std::uint32_t max_players_ = 0;
  std::uint32_t session_flags_ = 0;
  std::string session_name_;
  std::uint32_t user_words_[5] = {};
  // Refused peers and the ticks they have left before they are dropped.
  std::map<platform::PeerId, std::uint32_t> refused_;

  // Joining.
  platform::PeerId server_peer_ = 0;
  std::uint64_t join_started_ms_ = 0;
  std::string join_short_name_;
  std::string join_long_name_;
  std::optional<std::int32_t> join_result_;
  std::optional<RefusalReason> refusal_;

  std::deque<Inbound> inbox_;
  std::uint32_t delivered_this_frame_ = 0;
  platform::NetEvent event_;
  // The log limit: lines logged in the second that began at log_window_ms_.
  std::uint64_t log_window_ms_ = 0;
  std::uint32_t log_lines_in_window_ = 0;
};

}  // namespace net
