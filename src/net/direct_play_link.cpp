/*
 * Runs a session as a small state machine in which mode_ decides what each call may do: Connect
 * makes the transport, then Host or Join takes the link further, and Kill or Vanish brings it back
 * to idle. Pump takes one transport event at a time and hands it to a handler, which updates the
 * peer table, the pending join result or the inbox. Receive empties that inbox, where game
 * messages and the link's own system messages wait in one queue. A host pumps only through
 * Receive, so it must keep calling it for joins and departures to be noticed.
 */
#include "net/direct_play_link.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "core/clock.h"
#include "platform/log.h"

namespace net {
namespace {

TransportFactory& DefaultFactory() {
  // Built on first use, so a link made during static initialization still finds a factory.
  static TransportFactory factory = [] { return platform::CreateEnetLink(); };
  return factory;
}

LinkOptions& DefaultOptions() {
  static LinkOptions options;
  return options;
}

// Pumps per Receive or Join call: enough for any frame, bounded against a flood.
constexpr int kPumpLimit = 4096;

std::string Text(const char* text, std::size_t max) {
  if (!text) return {};
  // Looks at no more than max characters, so a fixed-size field without a terminator is not read
  // past its end. Null gives an empty string.
  return std::string(text, strnlen(text, max));
}

}  // namespace

TransportFactory SetTransportFactory(TransportFactory factory) {
  TransportFactory previous = std::move(DefaultFactory());
  // The old factory was moved out just above, so a usable one must be put back at once; an empty
  // argument restores the ENet transport.
  DefaultFactory() = factory ? std::move(factory) : [] { return platform::CreateEnetLink(); };
  return previous;
}

LinkOptions SetDefaultLinkOptions(const LinkOptions& options) {
  LinkOptions previous = DefaultOptions();
  DefaultOptions() = options;
  return previous;
}

// The defaults are copied here, so changing them later does not affect a link that already exists.
DirectPlayLink::DirectPlayLink() : DirectPlayLink(DefaultFactory(), DefaultOptions()) {}

DirectPlayLink::DirectPlayLink(TransportFactory factory, const LinkOptions& options)
    : factory_(std::move(factory)), options_(options), finder_(options.application, options.version) {}

// Harmless after an earlier Kill, since the transport is gone by then and no goodbye is sent
// twice.
DirectPlayLink::~DirectPlayLink() { Kill(); }

std::int32_t DirectPlayLink::Init(const Guid* application_id) {
  if (application_id) options_.application = *application_id;
  // The finder takes its application id when constructed, so it is replaced, and with it a search
  // or offer under way. Call Init before hosting or searching. A null id keeps the present one.
  finder_ = SessionFinder(options_.application, options_.version);
  return kDpOk;
}

void DirectPlayLink::Kill() {
  if (transport_) {
    if (mode_ == Mode::kHosting) {
      for (const auto& [peer, state] : peers_) transport_->Disconnect(peer);
    } else if (server_peer_) {
      transport_->Disconnect(server_peer_);
    }
    // Reset destroys the transport, so the goodbyes queued above have to leave first.
    transport_->Flush();
  }
  Reset();
}

void DirectPlayLink::Vanish() {
  if (transport_) {
    if (mode_ == Mode::kHosting) {
      for (const auto& [peer, state] : peers_) transport_->Drop(peer);
    } else if (server_peer_) {
      transport_->Drop(server_peer_);
    }
  }
  Reset();
}

// Returns the link to idle so that Connect can start again. The options, the user words and the
// last refusal are kept, so refusal() still answers after a Kill.
void DirectPlayLink::Reset() {
  transport_.reset();
  finder_ = SessionFinder(options_.application, options_.version);
  mode_ = Mode::kIdle;
  players_.DeleteAll();
  // The record it pointed to was deleted with the list.
  local_player_ = nullptr;
  local_player_id_ = 0;
  is_host_ = 0;
  provider_ = 255;
  direct_.reset();
  peers_.clear();
  next_player_id_ = 2;
  server_peer_ = 0;
  join_result_.reset();
  refused_.clear();
  inbox_.clear();
  delivered_this_frame_ = 0;
}

// The address is resolved before anything is changed, so a bad one leaves the link as it was. An
// existing transport is kept, and a second call then only replaces the provider and the address.
std::int32_t DirectPlayLink::Connect(std::uint8_t provider, const char* address, const char* /*modem_name*/) {
  if (provider > 1) return kNetUnsupportedProvider;
  std::optional<platform::NetAddress> direct;
  if (address && address[0]) {
    std::size_t length = strnlen(address, 64);
    platform::NetAddress resolved;
    // The length is measured up to 64, so 64 means that the text is longer than the 63 characters
    // allowed.
    if (length > 63 || !platform::ResolveNetAddress(std::string_view(address, length), options_.finder_port,
                                                    &resolved)) {
      platform::LogF("Network: cannot use the address \"%s\"", Text(address, 63).c_str());
      return kDpErrGeneric;
    }
    direct = resolved;
  }
  if (!transport_) {
    transport_ = factory_ ? factory_() : nullptr;
    if (!transport_) return kDpErrGeneric;
    transport_->SetPeerTimeout(options_.peer_timeout_ms);
  }
  provider_ = provider;
  direct_ = direct;
  // Only an idle link moves on, so a repeated call does not disturb a session. A link that lost
  // its server stays in kLost until Kill or Vanish resets it.
  if (mode_ == Mode::kIdle) mode_ = Mode::kConnected;
  return kDpOk;
}

std::int32_t DirectPlayLink::Host(const char* session_name, const char* /*password*/, std::uint32_t max_players,
                                  std::uint32_t session_flags) {
  if (mode_ != Mode::kConnected || !transport_) return kDpErrNoConnection;
  // One connection more than the session holds, so a joiner of a full session is told
  // so rather than left to time out.
  std::size_t peer_limit = std::clamp<std::uint32_t>(max_players, 1, kMaxPeers) + 1;
  // A session for 4 listens for 5 connections; one for 50 is held to kMaxPeers and listens for 12.
  if (!transport_->Listen({options_.bind_host, options_.game_port}, peer_limit)) return kDpErrGeneric;
  if (!transport_->OpenDatagram({options_.bind_host, options_.finder_port})) return kDpErrGeneric;
  max_players_ = max_players;
  session_flags_ = session_flags;
  session_name_ = CleanName(Text(session_name, 256), SessionEntry::kMaxName);
  // Where to join: a machine that asks directly gives the searches' port after the address.
  platform::LogF("Network: hosting \"%s\": play on port %u, searches answered on port %u", session_name_.c_str(),
                 unsigned{transport_->ListenAddress().port}, unsigned{transport_->DatagramAddress().port});
  SessionOffer offer;
  offer.name = session_name_;
  // EnumSessions compares this number, so a session restarted on the same address and port is
  // listed as a new one.
  offer.instance = std::random_device{}();
  // Read back from the transport because the option may be 0, which asks for a free port.
  offer.game_port = transport_->ListenAddress().port;
  finder_.Offer(offer);
  // Must follow Offer: it writes into the offer that the finder holds and does nothing when there
  // is none.
  UpdateOffer();
  mode_ = Mode::kHosting;
  // Set before CreatePlayer, which makes no record while the local id is 0.
  local_player_id_ = kServerPlayerId;
  CreatePlayer("Server", "The Server", nullptr, 0, kPlayerFlagServer | kPlayerFlagLocal);
  is_host_ = 1;
  return kDpOk;
}

// The first call stores the names and opens the connection; later calls ignore their arguments and
// only drive the handshake. The outcome comes through join_result_, which the event handlers set
// and this method consumes.
std::int32_t DirectPlayLink::Join(const SessionEntry* session, const char* short_name, const char* long_name) {
  if (mode_ == Mode::kJoined) return kDpOk;
  if (mode_ == Mode::kConnected) {
    if (!session || !transport_) return kDpErrGeneric;
    join_short_name_ = CleanName(Text(short_name, 256), kShortNameField - 1);
    join_long_name_ = CleanName(Text(long_name, 256), kLongNameField - 1);
    join_result_.reset();
    refusal_.reset();
    // The word carries a marker in its high half and the version in its low half, which lets the
    // host turn away a stranger or a wrong version before any hello.
    server_peer_ = transport_->Connect({session->host, session->port}, MakeConnectWord(options_.version));
    if (!server_peer_) return kDpErrGeneric;
    join_started_ms_ = core::MsClock::Now();
    mode_ = Mode::kJoining;
    return kDpErrConnecting;
  }
  if (mode_ != Mode::kJoining) return kDpErrNoConnection;
  for (int i = 0; i < kPumpLimit && !join_result_ && Pump(); ++i) {
  }
  // Checked after pumping, so a welcome that has already arrived wins over the time-out.
  if (!join_result_ && core::MsClock::Now() - join_started_ms_ >= options_.join_timeout_ms) {
    join_result_ = kNetTimedOut;
  }
  if (!join_result_) return kDpErrConnecting;
  std::int32_t result = *join_result_;
  join_result_.reset();
  if (result != kDpOk) {
    // The peer is 0 when the server hung up first, as OnDisconnect clears it.
    if (server_peer_) transport_->Drop(server_peer_);
    server_peer_ = 0;
    // Messages that arrived ahead of the welcome belong to the failed join and must not reach the
    // next session.
    inbox_.clear();
    // Back to connected rather than idle, so the caller can try again without a new Connect.
    mode_ = Mode::kConnected;
    return result;
  }
  mode_ = Mode::kJoined;
  is_host_ = 0;
  // Needs both the joined mode and the id from the welcome, or the list would lack the local
  // player.
  RefreshPlayers();
  return kDpOk;
}

std::int32_t DirectPlayLink::EnumSessions(core::ListHeader* list, std::uint32_t flags) {
  if (flags & kEnumStop) {
    finder_.StopSearch();
    return kDpOk;
  }
  if (!transport_ || mode_ == Mode::kIdle) return kDpErrNoConnection;
  if (!finder_.searching()) {
    // A searching client takes any free port instead of the finder port. A socket that is already
    // open, such as a host's, is used as it is.
    if (transport_->DatagramAddress().port == 0 && !transport_->OpenDatagram({options_.bind_host, 0})) {
      return kDpErrGeneric;
    }
    finder_.Search(direct_, options_.finder_port);
    // Serviced at once, so the search need not wait for the next Tick.
    finder_.Service(*transport_, core::MsClock::Now());
  }
  if (!list) return kDpOk;
  for (const FoundSession& found : finder_.sessions()) {
    SessionEntry* entry = nullptr;
    for (core::ListLink* link = list->FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
      auto* known = static_cast<SessionEntry*>(static_cast<core::ListItem*>(link));
      // All three must match for an entry to be the same session. Entries are not removed when the
      // finder no longer reports them; last_seen_ms shows how old each one is.
      if (known->instance == found.instance && known->host == found.address.host &&
          known->port == found.address.port) {
        entry = known;
        break;
      }
    }
    if (!entry) {
      entry = new SessionEntry;
      list->AddTail(entry);
    }
    entry->name = found.name;
    entry->host = found.address.host;
    entry->port = found.address.port;
    entry->instance = found.instance;
    entry->user3 = found.user3;
    entry->user4 = found.user4;
    entry->max_players = found.max_players;
    entry->last_seen_ms = found.last_seen_ms;
  }
  return kDpOk;
}

std::int32_t DirectPlayLink::RefreshPlayers() {
  // Cleared before the records go, since it points to one of them. Pointers from FindPlayer or
  // CreatePlayer are dead after this call, and the list is emptied even when the call then fails.
  local_player_ = nullptr;
  players_.DeleteAll();
  if (mode_ == Mode::kHosting) {
    CreatePlayer("Server", "The Server", nullptr, 0, kPlayerFlagServer | kPlayerFlagLocal);
    // Joined clients, by the id and short name of their hello.
    for (const auto& [peer, state] : peers_) {
      // An id of 0 marks a peer that is still in the handshake and not yet a player.
      if (state.player_id == 0) continue;
      auto* record = new PlayerRecord;
      record->id = state.player_id;
      record->short_name = state.short_name;
      InsertSorted(players_, ComparePlayerId, record);
    }
    return kDpOk;
  }
  if (mode_ == Mode::kJoined) {
    // Built by hand because CreatePlayer would give the record this machine's id and make it the
    // local player.
    auto* server = new PlayerRecord;
    server->id = kServerPlayerId;
    server->short_name = "Server";
    server->long_name = "The Server";
    server->flags = kPlayerFlagServer;
    InsertSorted(players_, ComparePlayerId, server);
    CreatePlayer(join_short_name_.c_str(), join_long_name_.c_str(), nullptr, 0, kPlayerFlagLocal);
    return kDpOk;
  }
  return kDpErrNoConnection;
}

// Makes the record for this machine's own player: the id is the local one and local_player_ is
// moved to it. The list owns the record.
PlayerRecord* DirectPlayLink::CreatePlayer(const char* short_name, const char* long_name, const void* /*data*/,
                                           std::uint32_t /*data_size*/, std::uint32_t flags) {
  if (local_player_id_ == 0) return nullptr;
  auto* record = new PlayerRecord;
  record->id = local_player_id_;
  record->short_name = Text(short_name, kShortNameField - 1);
  record->long_name = Text(long_name, kLongNameField - 1);
  record->flags = flags;
  InsertSorted(players_, ComparePlayerId, record);
  local_player_ = record;
  return record;
}

PlayerRecord* DirectPlayLink::FindPlayer(std::uint32_t id) {
  for (core::ListLink* link = players_.FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
    auto* record = static_cast<PlayerRecord*>(static_cast<core::ListItem*>(link));
    if (record->id == id) return record;
  }
  return nullptr;
}

std::int32_t DirectPlayLink::Send(const PacketWriter& writer, std::uint32_t to, std::uint32_t flags) {
  if (writer.Overflowed()) {
    platform::Log("Network: a message that overflowed its buffer is not sent");
    return kNetTooLarge;
  }
  return Send(writer.base(), writer.length(), to, flags);
}

std::int32_t DirectPlayLink::Send(const void* data, std::uint32_t size, std::uint32_t to, std::uint32_t flags) {
  // Checked first, so an oversized message is reported as such even without a connection.
  if (size > PacketWriter::kCapacity) {
    platform::LogF("Network: a message of %u bytes is larger than %u and is not sent", size,
                   PacketWriter::kCapacity);
    return kNetTooLarge;
  }
  // An empty message is not sent; the receiving side discards those as well.
  if (!transport_ || size == 0) return kDpErrNoConnection;
  std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), size);
  bool reliable = (flags & kSendGuaranteed) != 0;
  if (mode_ == Mode::kHosting) {
    bool found = false;
    for (const auto& [peer, state] : peers_) {
      // Peers without an id are passed over even when sending to all, as their handshake is not
      // finished.
      if (state.player_id == 0 || (to != 0 && state.player_id != to)) continue;
      transport_->Send(peer, 0, bytes, reliable);
      found = true;
    }
    // Success means that the player was found, not that the transport took the message. Sending to
    // all succeeds with nobody there, while id 1 is invalid for a host, which has no peer of that
    // id.
    return (found || to == 0) ? kDpOk : kNetInvalidPlayer;
  }
  if (mode_ == Mode::kJoined) {
    // A client has a connection to the server only, so 0 and 1 both mean the server.
    if (to != 0 && to != kServerPlayerId) return kNetInvalidPlayer;
    return transport_->Send(server_peer_, 0, bytes, reliable) ? kDpOk : kDpErrNoConnection;
  }
  return kDpErrNoConnection;
}

std::int32_t DirectPlayLink::Receive(void* buffer, std::uint32_t* size, std::uint32_t* from, std::uint32_t* to,
                                     std::uint32_t /*flags*/) {
  for (;;) {
    // The budget counts messages handed out, system messages included; those dropped for their
    // size do not use it up.
    if (delivered_this_frame_ >= kMessagesPerFrame) return kNetNoMessages;
    // The transport is asked only once the inbox is empty, so what is already queued is delivered
    // first.
    for (int i = 0; i < kPumpLimit && inbox_.empty() && Pump(); ++i) {
    }
    if (inbox_.empty()) return kNetNoMessages;
    Inbound message = std::move(inbox_.front());
    inbox_.pop_front();
    // The message has left the inbox by now, so one that is too large is lost and the next is
    // tried. The capacity in *size is still intact, since it is overwritten only on delivery.
    if (message.bytes.size() > *size) {
      if (LogAllowed()) {
        platform::LogF("Network: a message of %zu bytes from player %u does not fit %u bytes and is dropped",
                       message.bytes.size(), message.from, *size);
      }
      continue;
    }
    std::memcpy(buffer, message.bytes.data(), message.bytes.size());
    *size = static_cast<std::uint32_t>(message.bytes.size());
    *from = message.from;
    *to = local_player_id_;
    ++delivered_this_frame_;
    return kDpOk;
  }
}

void DirectPlayLink::Flush() {
  if (transport_) transport_->Flush();
}

void DirectPlayLink::Tick() {
  // Comes before the transport check so that the budget is renewed in any state.
  delivered_this_frame_ = 0;
  if (!transport_) return;
  std::uint64_t now = core::MsClock::Now();
  if (finder_.searching() || finder_.offering()) finder_.Service(*transport_, now);
  if (mode_ == Mode::kHosting) {
    // Collected first, because DropPeer erases from peers_ and would break the loop over it.
    std::vector<platform::PeerId> silent;
    for (const auto& [peer, state] : peers_) {
      if (state.player_id == 0 && now - state.connected_ms >= options_.hello_timeout_ms) silent.push_back(peer);
    }
    for (platform::PeerId peer : silent) DropPeer(peer, "sent no hello");
    // A refused peer that has not taken in its refusal and said goodbye in time is cut off.
    for (auto it = refused_.begin(); it != refused_.end();) {
      // Counts ticks, not milliseconds: starting at 600, the peer is dropped on the 600th Tick.
      // One that hangs up sooner is taken out by OnDisconnect.
      if (--it->second == 0) {
        transport_->Drop(it->first);
        it = refused_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The result stays in join_result_ for the next Join call, which is the one that changes the
  // mode.
  if (mode_ == Mode::kJoining) {
    for (int i = 0; i < kPumpLimit && !join_result_ && Pump(); ++i) {
    }
  }
}

void DirectPlayLink::HandleSystemMessage(const void* message, std::uint32_t size) {
  auto parsed = ReadSystemMessage({static_cast<const std::uint8_t*>(message), size});
  if (!parsed) return;
  if (parsed->type == kSystemPlayerCreated) {
    // RefreshPlayers may have listed the player already from the peer table; without this check it
    // would appear twice.
    if (FindPlayer(parsed->player_id)) return;
    auto* record = new PlayerRecord;
    record->id = parsed->player_id;
    record->short_name = parsed->short_name;
    record->kind = parsed->kind;
    record->flags = parsed->flags;
    InsertSorted(players_, ComparePlayerId, record);
  } else if (parsed->type == kSystemPlayerDestroyed) {
    PlayerRecord* record = FindPlayer(parsed->player_id);
    if (!record) return;
    // The local pointer is cleared before the record is deleted, so local_player() cannot return a
    // dead one.
    if (record == local_player_) local_player_ = nullptr;
    record->Unlink();
    delete record;
  }
}

std::uint32_t DirectPlayLink::UserWord(int index) const {
  return index >= 0 && index < 5 ? user_words_[index] : 0;
}

void DirectPlayLink::SetUserWords(std::uint32_t word3, std::uint32_t word4) {
  user_words_[3] = word3;
  user_words_[4] = word4;
  // The words are kept in the link too, so values set before Host go into the offer once there is
  // one.
  UpdateOffer();
}

void DirectPlayLink::UpdateOffer() {
  if (SessionOffer* offer = finder_.offer()) {
    offer->user3 = user_words_[3];
    offer->user4 = user_words_[4];
    offer->max_players = max_players_;
  }
}

platform::NetAddress DirectPlayLink::GameAddress() const {
  return transport_ ? transport_->ListenAddress() : platform::NetAddress{};
}

platform::NetAddress DirectPlayLink::FinderAddress() const {
  return transport_ ? transport_->DatagramAddress() : platform::NetAddress{};
}

// Handles a single event and tells whether there was one; false ends the callers' loops. The event
// is a member reused by each call, so a handler must copy or move out what it wants to keep.
bool DirectPlayLink::Pump() {
  if (!transport_ || !transport_->Service(&event_)) return false;
  switch (event_.kind) {
    case platform::NetEventKind::kConnect:
      OnConnect(event_);
      break;
    case platform::NetEventKind::kDisconnect:
      OnDisconnect(event_);
      break;
    case platform::NetEventKind::kReceive:
      if (event_.channel == 1) {
        OnControl(event_);
      } else {
        OnGameMessage(event_);
      }
      break;
    case platform::NetEventKind::kNone:
      break;
  }
  return true;
}

void DirectPlayLink::OnConnect(const platform::NetEvent& event) {
  if (mode_ == Mode::kHosting) {
    if ((event.data >> 16) != kConnectMagic) {
      if (LogAllowed())
        platform::LogF("Network: the peer at %s is dropped: not this game's connection",
                       platform::FormatNetAddress(event.address).c_str());
      transport_->Drop(event.peer);
      return;
    }
    // Entered before the version check, because Refuse looks up the address for its log line here.
    // The id stays 0 until the hello, and the time starts the hello time-out.
    peers_[event.peer] = Peer{0, core::MsClock::Now(), {}, event.address};
    if ((event.data & 0xFFFF) != options_.version) Refuse(event.peer, RefusalReason::kWrongVersion);
    return;
  }
  if (mode_ == Mode::kJoining && event.peer == server_peer_) {
    std::uint8_t hello[kHelloSize];
    std::size_t size =
        WriteHello(hello, options_.application, options_.version, join_short_name_, join_long_name_);
    // Sent reliably on the control channel; the host gives out no player id until it has read
    // this.
    transport_->Send(server_peer_, 1, {hello, size}, true);
    return;
  }
  transport_->Drop(event.peer);
}

void DirectPlayLink::OnDisconnect(const platform::NetEvent& event) {
  if (mode_ == Mode::kHosting) {
    // A refused peer has already left peers_, so its goodbye only ends the countdown and posts no
    // departure.
    refused_.erase(event.peer);
    auto found = peers_.find(event.peer);
    if (found == peers_.end()) return;
    // Copied out because the entry is erased before the message is posted. A peer that left during
    // the handshake has id 0 and goes unannounced.
    std::uint32_t id = found->second.player_id;
    if (id && LogAllowed())
      platform::LogF("Network: player %u at %s left the session", id,
                     platform::FormatNetAddress(found->second.address).c_str());
    peers_.erase(found);
    if (id) PostSystem(kSystemPlayerDestroyed, id, 0, {});
    return;
  }
  if (event.peer != server_peer_) return;
  server_peer_ = 0;
  if (mode_ == Mode::kJoining) {
    // A result already set is kept, so the goodbye that follows a welcome or a refusal does not
    // replace it.
    if (!join_result_) join_result_ = kNetRefused;
  } else if (mode_ == Mode::kJoined) {
    // Ends sending, but leaves the inbox alone: messages that came before the loss can still be
    // received, followed by the server's departure.
    mode_ = Mode::kLost;
    PostSystem(kSystemPlayerDestroyed, kServerPlayerId, kPlayerFlagServer, "Server");
  }
}

void DirectPlayLink::OnControl(const platform::NetEvent& event) {
  auto packet = ReadControl(event.bytes);
  if (mode_ == Mode::kHosting) {
    auto found = peers_.find(event.peer);
    if (found == peers_.end()) return;
    // A second hello from a player who has joined counts as a broken handshake too.
    if (!packet || packet->kind != ControlKind::kHello || found->second.player_id != 0) {
      DropPeer(event.peer, "broke the join handshake");
      return;
    }
    if (packet->application != options_.application) return Refuse(event.peer, RefusalReason::kWrongApplication);
    if (packet->version != options_.version) return Refuse(event.peer, RefusalReason::kWrongVersion);
    std::uint32_t joined = 0;
    // Counts only peers with an id, so the one asking and others in the handshake take no place.
    // With room for 4, the hello is accepted at 3 joined and refused at 4.
    for (const auto& [peer, state] : peers_) joined += state.player_id != 0;
    if (joined >= max_players_) return Refuse(event.peer, RefusalReason::kSessionFull);
    std::uint32_t id = next_player_id_++;
    found->second.player_id = id;
    found->second.short_name = packet->short_name;
    std::uint8_t welcome[kWelcomeSize];
    std::size_t size = WriteWelcome(welcome, options_.version, id, max_players_);
    // The client learns its id from this message, while the system message below tells the roles
    // on this machine.
    transport_->Send(event.peer, 1, {welcome, size}, true);
    PostSystem(kSystemPlayerCreated, id, 0, packet->short_name);
    return;
  }
  // The first answer stands; later control messages are ignored once there is a result.
  if (mode_ == Mode::kJoining && event.peer == server_peer_ && packet && !join_result_) {
    // Id 1 is the server's and 0 means none, so a usable id starts at 2. A welcome that fails
    // these tests is ignored and the join runs on to its time-out.
    if (packet->kind == ControlKind::kWelcome && packet->version == options_.version && packet->player_id > 1) {
      local_player_id_ = packet->player_id;
      join_result_ = kDpOk;
    } else if (packet->kind == ControlKind::kRefusal) {
      platform::LogF("Network: the server refused the join (reason %u)", static_cast<unsigned>(packet->reason));
      refusal_ = packet->reason;
      join_result_ = kNetRefused;
    }
  }
}

void DirectPlayLink::OnGameMessage(platform::NetEvent& event) {
  if (mode_ == Mode::kHosting) {
    auto found = peers_.find(event.peer);
    if (found == peers_.end()) return;
    if (found->second.player_id == 0) {
      DropPeer(event.peer, "sent a message before its hello");
      return;
    }
    // Skipped, so an empty message neither reaches the roles nor uses the frame's budget.
    if (event.bytes.empty()) return;
    inbox_.push_back(Inbound{found->second.player_id, std::move(event.bytes)});
    return;
  }
  // Channels are ordered each on its own, so a message may overtake the welcome.
  if ((mode_ == Mode::kJoined || mode_ == Mode::kJoining) && event.peer == server_peer_ && !event.bytes.empty()) {
    inbox_.push_back(Inbound{kServerPlayerId, std::move(event.bytes)});
  }
}

void DirectPlayLink::Refuse(platform::PeerId peer, RefusalReason reason) {
  if (LogAllowed()) {
    const char* why = reason == RefusalReason::kWrongApplication ? "another application"
                      : reason == RefusalReason::kWrongVersion   ? "another version of the game"
                                                                 : "the session is full";
    platform::LogF("Network: a join from %s is refused: %s", PeerAddress(peer).c_str(), why);
  }
  std::uint8_t refusal[kRefusalSize];
  std::size_t size = WriteRefusal(refusal, options_.version, reason);
  transport_->Send(peer, 1, {refusal, size}, true);
  // The refusal must reach the peer before the goodbye does, or it learns nothing of why.
  transport_->DisconnectAfterQueued(peer);
  // Erased only after the log line, which needs the address. From here on the peer's messages find
  // no entry and are ignored, while refused_ limits how long it may linger.
  peers_.erase(peer);
  refused_[peer] = kRefusalTicks;
}

void DirectPlayLink::DropPeer(platform::PeerId peer, const char* why) {
  if (LogAllowed()) platform::LogF("Network: the peer at %s %s and is dropped", PeerAddress(peer).c_str(), why);
  // The id is read before the entry goes, as it decides whether the roles must hear of a
  // departure.
  auto found = peers_.find(peer);
  std::uint32_t id = found != peers_.end() ? found->second.player_id : 0;
  transport_->Disconnect(peer);
  peers_.erase(peer);
  if (id) PostSystem(kSystemPlayerDestroyed, id, 0, {});
}

// Puts the link's own news into the same queue as the game messages, so a player's arrival is
// received before that player's first message.
void DirectPlayLink::PostSystem(std::uint32_t type, std::uint32_t player_id, std::uint32_t flags,
                                const std::string& name) {
  Inbound message;
  message.from = 0;
  // Made as large as a system message can be, then cut to the length actually written.
  message.bytes.resize(kSystemMessageMax);
  std::size_t size = WriteSystemMessage(message.bytes, SystemMessage{type, player_id, 1, flags, name});
  message.bytes.resize(size);
  inbox_.push_back(std::move(message));
}

std::string DirectPlayLink::PeerAddress(platform::PeerId peer) const {
  auto found = peers_.find(peer);
  return found != peers_.end() ? platform::FormatNetAddress(found->second.address) : std::string("an unknown address");
}

// A peer that misbehaves in a loop must not flood the log: at most a few lines a second.
bool DirectPlayLink::LogAllowed() {
  constexpr std::uint32_t kLinesPerSecond = 8;
  const std::uint64_t now = core::MsClock::Now();
  // A window opens with its first line, not on the clock's seconds. After eight lines from time 0,
  // one at 900 ms is held back and one at 1000 ms opens a new window.
  if (log_lines_in_window_ == 0 || now - log_window_ms_ >= 1000) {
    log_window_ms_ = now;
    log_lines_in_window_ = 0;
  }
  if (log_lines_in_window_ >= kLinesPerSecond) return false;
  ++log_lines_in_window_;
  return true;
}

}  // namespace net
