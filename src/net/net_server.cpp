/*
 * Runs the hosting side of a network match: it opens the session, binds local and joining players
 * to remote controllers, and sends the match to the peers. Host comes first; from then on Tick
 * drains the received messages, handles them by type, and only then moves the loading wait forward
 * or sends a frame. Peers are known by their join and by the remotes they own, and requests that
 * act on a player or the match are checked against these. The state letter 'K', set when the
 * loading wait ends, opens the match-only paths.
 */
#include "net/net_server.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "input/controller_manager.h"
#include "net/net_client.h"
#include "net/net_game.h"
#include "platform/log.h"

namespace net {
namespace {

constexpr std::uint32_t kPlayerKind = 1;

}  // namespace

std::unique_ptr<NetRole> MakeNetRole(core::NetRole role) {
  switch (role) {
    case core::NetRole::kServer:
      return std::make_unique<NetServer>();
    case core::NetRole::kClient:
      return std::make_unique<NetClient>();
    default:
      return nullptr;
  }
}

// leave_out is a slot index, not a remote number; a negative one counts every slot. Slots without
// a side add to neither count.
SideCounts CountSides(const core::GameSetup& setup, int leave_out) {
  SideCounts counts;
  for (int i = 0; i < static_cast<int>(setup.controller_slots.size()); ++i) {
    if (i == leave_out) continue;
    const std::uint8_t side = setup.controller_slots[i].team_side;
    if (side == core::kSideAway) ++counts.away;
    if (side == core::kSideHome) ++counts.home;
  }
  return counts;
}

std::uint8_t TeamSideOfCode(std::uint8_t code) {
  switch (code) {
    case 0:
      return core::kSideAway;
    case 2:
      return core::kSideHome;
    default:
      return core::kSideNone;
  }
}

void CopyControllerName(const char* text, char (&out)[4]) {
  std::string clean = CleanName(std::string_view(text, strnlen(text, kNameSize)), kNameSize);
  std::memset(out, 0, sizeof out);
  std::memcpy(out, clean.data(), clean.size());
}

namespace {

// A name another bound remote already carries gets a last character no one has, so
// that every player of the session can be told apart (both machines' first keyboard
// players are called alike). A short name grows by one character instead.
void MakeNameUnique(input::ControllerManager& manager, input::RemoteController& named) {
  const auto taken = [&](const char* name) {
    for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
      const input::RemoteController* other = manager.Remote(i);
      if (other && other != &named && other->IsBound() && std::strncmp(other->name, name, 3) == 0) return true;
    }
    return false;
  };
  if (!taken(named.name)) return;
  char name[4] = {};
  std::memcpy(name, named.name, 3);
  const std::size_t length = std::strlen(name);
  // A name shorter than three characters is extended and a full one loses its third: "KB" becomes
  // "KB1" and "ABC" becomes "AB1". If every mark were taken, the last one tried would stay.
  const std::size_t at = length < 3 ? length : 2;
  for (char mark : std::string_view("123456789ABCDEFGHJKLMNPQRSTUVWXYZ")) {
    name[at] = mark;
    if (!taken(name)) break;
  }
  std::memcpy(named.name, name, sizeof name);
}

}  // namespace

NetServer::NetServer() = default;

NetServer::~NetServer() { Disconnect(); }

void NetServer::Disconnect() { link_->Kill(); }

// Local players are bound before the session opens, so they are already in the counts published at
// the end. A refused protocol, a failed connection and a failed session all come back as
// kDpErrNoConnection.
std::int32_t NetServer::Host(std::uint8_t protocol, std::string_view session_name) {
  NetContext& ctx = context();
  link_->Init(&kApplicationGuid);
  if (protocol > 1 || link_->Connect(protocol, nullptr, nullptr) != kDpOk) return kDpErrNoConnection;
  input::ControllerManager* manager = ctx.Controllers();
  if (manager) {
    for (std::uint32_t i = 0; i < NetContext::kLocalSlots; ++i) {
      if (ctx.IntVariable(NetContext::kLocalSlotEnabled + i) == 0) continue;
      const std::int32_t device = ctx.IntVariable(NetContext::kLocalSlotDevice + i);
      // A slot naming no controller of this machine is left out.
      input::Controller* controller = device >= 0 && device <= kLastDevice ? manager->Get(device) : nullptr;
      if (!controller) {
        platform::LogF("Network: local player %u names no controller (%d); left out", i + 1, device);
        continue;
      }
      const std::uint32_t number = manager->AllocRemote(kServerPlayerId, static_cast<std::uint32_t>(device), 1);
      input::RemoteController* remote = RemoteOf(manager, number);
      if (!remote) continue;  // no remote free: the player is not bound
      const std::string name = ctx.TextVariable(NetContext::kLocalSlotName + i);
      char short_name[4] = {};
      CopyControllerName(name.c_str(), short_name);
      std::memcpy(remote->name, short_name, sizeof short_name);
      std::memcpy(controller->name, short_name, sizeof short_name);
    }
  }
  const std::string name(session_name);
  // Limits the option to the ten remote numbers there are: 14 becomes 10 and -1 becomes 0. The
  // same value bounds the session and, once that is open, the manager.
  const std::int32_t capacity = std::clamp(ctx.StartupOption(core::kOptRemotePlayers), 0, 10);
  if (link_->Host(name.c_str(), nullptr, static_cast<std::uint32_t>(capacity), kSessionFlags) != kDpOk) {
    return kDpErrNoConnection;
  }
  if (manager) manager->SetRemoteCapacity(static_cast<std::uint32_t>(capacity));
  // Has to follow SetRemoteCapacity, because the words carry the capacity just set.
  UpdateUserWords();
  return kDpOk;
}

// The words are a snapshot of the bound count and the capacity, so code that changes either has to
// call this again.
void NetServer::UpdateUserWords() {
  input::ControllerManager* manager = context().Controllers();
  if (!manager) return;
  link_->SetUserWords(manager->bound_remote_count(), manager->remote_capacity());
}

void NetServer::PostEvent(std::uint32_t type, std::uint16_t team) {
  NetPostedEvent event;
  event.type = type;
  event.team = team;
  context().PostEvent(event);
}

// Messages are handled before the ready check, so a ready received in this tick already counts. A
// lost connection ends the tick early; other receive errors do not.
void NetServer::Tick() {
  NetContext& ctx = context();
  link_->Tick();
  if (ProcessMessages() == kDpErrNoConnection) return;
  input::ControllerManager* manager = ctx.Controllers();
  // counters[0] counts the ticks of the current wait. Bound local remotes are checked like those
  // of peers; without a manager or a bound remote, all_ready stays true and the wait ends at once.
  if (ctx.CurrentMode() == kLoadingMode) {
    ++counters[0];
    bool all_ready = true;
    for (std::uint32_t n = kFirstRemote; manager && n <= kLastRemote; ++n) {
      const input::RemoteController* remote = RemoteOf(manager, n);
      if (remote->IsBound() && (remote->binding_flags & kReadyBit) == 0) {
        all_ready = false;
        break;
      }
    }
    // The tick limit keeps a silent peer from holding up the match for good. The counter and the
    // ready bits are cleared so that the next loading starts a new wait.
    if (all_ready || counters[0] > kReadyWaitTicks) {
      counters[0] = 0;
      for (std::uint32_t n = kFirstRemote; manager && n <= kLastRemote; ++n) {
        input::RemoteController* remote = RemoteOf(manager, n);
        if (remote->IsBound()) remote->binding_flags &= ~kReadyBit;
      }
      state_letter = 'K';
      PostEvent(core::kEvtLocalMatchStarts);
    } else if (counters[0] > kStartResendTicks) {
      StartGame();
    }
  }
  if (state_letter == 'K' && ctx.CurrentMode() == kLiveMode) SendFrame();
  // The frame and the answers leave in the tick they were made, not a tick later.
  link_->Flush();
}

// Fills the message for a code from the current match state and sends it to all peers. Codes
// without a case go out with default fields; without a bound remote nothing is sent.
std::int32_t NetServer::SendMessage(std::int32_t code) {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  if (!manager || manager->bound_remote_count() == 0 || code < 0 || code > kNetMessageTypeMax) return 0;
  NetMessage m;
  m.type = static_cast<NetMessageType>(code);
  core::GameSetup* setup = ctx.Setup();
  const std::uint8_t exit_state = setup ? setup->fe_entry_state : 3;
  switch (m.type) {
    case NetMessageType::kStateLetter:
      m.letter = state_letter;
      break;
    case NetMessageType::kPause: {
      const std::uint8_t pauser = ctx.PauseController();
      if (pauser != kRemotePause) pause_owner_ = 0;  // this machine's own pause
      // A pauser outside the remote range is replaced by the first bound local remote, and 255
      // stays when there is none.
      m.controller = 255;
      if (pauser >= kFirstRemote && pauser <= kLastRemote) {
        m.controller = pauser;
      } else {
        for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
          const input::RemoteController* remote = RemoteOf(manager, n);
          if (remote->IsBound() && remote->local) {
            m.controller = static_cast<std::uint8_t>(n);
            break;
          }
        }
      }
      m.phase = ctx.Phase();
      m.exit_state = exit_state;
      break;
    }
    case NetMessageType::kPhase:
      m.phase = ctx.Phase();
      // When period 1 has just ended the clients get 2; the clamp keeps the value from passing
      // kLastPeriod.
      if (m.phase == kPhaseBetweenPeriods) {
        // Sent as the match leaves the ended period, before it counts the next one: the
        // clients go straight to the period about to start.
        m.next_period = static_cast<std::uint16_t>(std::clamp<int>(ctx.PeriodNumber() + 1, 1, kLastPeriod));
      } else {
        m.exit_state = exit_state;
      }
      break;
    case NetMessageType::kTables: {
      // m.tables only refers to these bytes, so they have to outlive the case block until Transmit
      // encodes them; a plain local array would be gone by then.
      static thread_local std::uint8_t tables[kTablesMax];
      const std::size_t size = ctx.PackGameTables(tables);
      if (size == 0 || size > kTablesMax) return 0;
      m.tables = {tables, size};
      break;
    }
    case NetMessageType::kResume:
      m.phase = ctx.Phase();
      m.exit_state = exit_state;
      pause_owner_ = 0;
      break;
    case NetMessageType::kCommentary:
      if (game_) std::memcpy(m.commentary, game_->commentary, kCommentarySize);
      break;
    default:
      break;
  }
  const std::int32_t result = Transmit(m, 0, 0);
  // A message too large to encode counts as not sent; errors from the link pass through to the
  // caller.
  return result == kNetTooLarge ? 0 : result;
}

// The value 0x000B0002 means remote 11 and code 2, so slot index 2 goes to the home side. A full
// side leaves the slot without a side and sends nothing, while OnChooseSide keeps the old side and
// answers the peer.
std::int32_t NetServer::ChooseSide(std::uint32_t value) {
  NetContext& ctx = context();
  const auto remote = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  const auto code = static_cast<std::uint8_t>(value & 0xFF);
  core::ControllerSlot* slot = SlotOf(ctx.Setup(), remote);
  if (!slot || code > 2) return 0;
  // The asking slot is not counted: it may already carry the side it asks for.
  const SideCounts counts = CountSides(*ctx.Setup(), remote - kFirstRemote);
  if ((code == 0 && counts.away >= kMaxPerSide) || (code == 2 && counts.home >= kMaxPerSide)) {
    slot->team_side = core::kSideNone;
    return 0;
  }
  slot->team_side = TeamSideOfCode(code);
  NetMessage m;
  m.type = NetMessageType::kChooseSide;
  m.remote = remote;
  m.side_code = code;
  Transmit(m, 0, kSendGuaranteed);
  return 0;
}

// Cleans up after a departed player and ignores other system messages. The order matters: the
// names are read while the remotes are still bound, since Owns fails afterwards, and the counts
// and the roster go out once the remotes are freed.
std::int32_t NetServer::OnSystemMessage(const void* message, std::uint32_t size) {
  auto parsed = ReadSystemMessage({static_cast<const std::uint8_t*>(message), size});
  if (!parsed || parsed->type != kSystemPlayerDestroyed || parsed->kind != kPlayerKind) return 0;
  NetContext& ctx = context();
  const std::uint32_t peer = parsed->player_id;
  // erase tells whether the peer had completed a join. Only then is the notice shown at the end,
  // so a peer whose join was refused leaves without one.
  const bool had_joined = joined_.erase(peer) != 0;
  std::string names;
  if (input::ControllerManager* manager = ctx.Controllers()) {
    for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
      if (!Owns(peer, n)) continue;
      if (!names.empty()) names += ' ';
      names += std::string(RemoteOf(manager, n)->name, strnlen(RemoteOf(manager, n)->name, 3));
    }
    manager->FreeRemotesOfOwner(peer);
    UpdateUserWords();
    // Everyone left learns at once that the departed players are gone.
    if (manager->bound_remote_count() > 0) SendRoster();
  }
  // A pause held by the machine that left ends: nobody else could end it.
  if (pause_owner_ == peer) {
    pause_owner_ = 0;
    if (ctx.CurrentMode() != kLiveMode) {
      platform::LogF("Network: player %u left while its pause held the match: the match goes on", peer);
      EndPause();
    }
  }
  if (had_joined) ctx.ShowNotice(NetNotice::kPeerLeft, names);
  return 0;
}

// The peers are told first, then this machine's pause menu is closed; the resume event follows
// only when ClosePauseMenuNow returns true.
void NetServer::EndPause() {
  NetContext& ctx = context();
  SendMessage(29);
  // SendMessage returns early when no remote is bound, so the owner is cleared here in any case.
  pause_owner_ = 0;
  if (ctx.ClosePauseMenuNow()) PostEvent(core::kEvtResume);
}

// Sends the packed rules to all peers. Tick repeats it during loading, and OnChooseSide calls it
// in a running match once all players of the choosing peer have a side.
std::int32_t NetServer::StartGame() {
  core::GameSetup* setup = context().Setup();
  if (!setup) return 0;
  NetMessage m;
  m.type = NetMessageType::kStartMatch;
  core::PackRulesBlock(*setup, m.rules);
  return Transmit(m, 0, 0);
}

std::int32_t NetServer::Forward(std::int32_t code, const NetCommandArg& argument) {
  NetMessage m;
  switch (code) {
    case 19:
    case 20: {
      if (!argument.event) return 0;
      const core::GameEvent& e = *argument.event;
      m.type = code == 19 ? NetMessageType::kLineProposal : NetMessageType::kLineChange;
      m.side = e.team;
      // param6 packs three bytes: 0x00030102 gives 2 here, then chosen unit 1 and chosen pair 3.
      m.unit_or_column = static_cast<std::uint8_t>(e.param6 & 0xFF);
      m.chosen_unit = static_cast<std::uint8_t>((e.param6 >> 8) & 0xFF);
      m.chosen_pair = static_cast<std::uint8_t>((e.param6 >> 16) & 0xFF);
      // Only a proposal fills in fatigue; a team other than 0 or 1 leaves the twelve values at
      // zero.
      if (code == 19) {
        std::array<std::uint16_t, 12> fatigue{};
        if (e.team < 2) context().LineChangeFatigueBlock(e.team, fatigue);
        std::copy(fatigue.begin(), fatigue.end(), m.fatigue);
      }
      break;
    }
    case 21:
      m.type = NetMessageType::kLineEnd;
      m.side = argument.side;
      break;
    case 32: {
      if (!argument.event) return 0;
      static thread_local std::uint8_t record[kEventRecordSize];
      core::ByteWriter out{std::span<std::uint8_t>(record)};
      core::WriteGameEvent(out, *argument.event);
      const std::uint32_t payload_size = core::EventPayloadSize(argument.event->type);
      // The size follows from the event type. An event whose type needs a payload but which brings
      // none is dropped, since the span below would point at null.
      if (payload_size > 0 && !argument.event->payload) return 0;
      m.type = NetMessageType::kGameEvent;
      m.event_type = argument.event->type;
      m.event_record = {record, kEventRecordSize};
      m.event_payload = {static_cast<const std::uint8_t*>(argument.event->payload), payload_size};
      break;
    }
    default:
      return 0;
  }
  const std::int32_t result = Transmit(m, 0, 0);
  return result == kNetTooLarge ? 0 : result;
}

// One index serves both the manager's remotes and the set-up's slots: index 2 is remote 11 in
// each. The full list of bound remotes is sent, local ones included, up to kMaxListEntries.
std::int32_t NetServer::SendRoster() {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  core::GameSetup* setup = ctx.Setup();
  if (!manager || !setup) return 0;
  NetMessage m;
  m.type = NetMessageType::kRoster;
  for (std::uint32_t i = 0; i < manager->remote_capacity() && m.count < kMaxListEntries; ++i) {
    const input::RemoteController* remote = manager->Remote(i);
    if (!remote->IsBound()) continue;
    NetEntry& entry = m.entries[m.count++];
    entry.remote = static_cast<std::uint8_t>(remote->remote_number);
    entry.team_side = setup->controller_slots[i].team_side;
    CopyControllerName(remote->name, entry.name);
  }
  return Transmit(m, 0, kSendGuaranteed);
}

// Returns -1 when the replay has no frame to give and 0 when no remote is bound; Tick ignores
// both.
std::int32_t NetServer::SendFrame() {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  if (!manager || manager->bound_remote_count() == 0) return 0;
  ReplayPort* replay = ctx.Replay();
  std::span<const std::uint8_t> record = replay ? replay->TakeNewestFrame() : std::span<const std::uint8_t>();
  if (record.empty()) return -1;
  NetMessage m;
  m.type = NetMessageType::kFrame;
  // Keeps seven bits so that the top bit stays clear: 5 stays 5 and 130 becomes 2.
  m.goals[0] = static_cast<std::uint8_t>(ctx.Goals(0) & 0x7F);
  m.goals[1] = static_cast<std::uint8_t>(ctx.Goals(1) & 0x7F);
  m.manpower = ctx.Manpower();
  m.frame_pad = 0;
  m.power_play_left = static_cast<std::uint32_t>(ctx.PowerPlayTimeLeft());
  m.record = record;
  ++frames_sent_;
  return Transmit(m, 0, 0);
}

// Tests a remote number claimed by a peer. Numbers out of range, unbound remotes and this
// machine's own players all fail, so handlers can use RemoteOf's result without a null check after
// a true answer.
bool NetServer::Owns(std::uint32_t peer, std::uint32_t remote_number) {
  const input::RemoteController* remote = RemoteOf(context().Controllers(), remote_number);
  return remote && remote->IsBound() && !remote->local && remote->owner_id == peer;
}

bool NetServer::IsPlayingPeer(std::uint32_t peer) {
  if (!HasJoined(peer)) return false;
  for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
    if (Owns(peer, n)) return true;
  }
  return false;
}

// Drains the link until a receive fails. The normal end, kNetNoMessages, becomes kDpOk; other
// results go back to Tick, which stops on kDpErrNoConnection.
std::int32_t NetServer::ProcessMessages() {
  std::int32_t result = kDpOk;
  for (;;) {
    std::uint32_t from = 0, to = 0;
    result = ReceiveNext(&from, &to);
    if (result != kDpOk) break;
    if (from == 0) {
      // The player record still exists while the role hears of its end.
      OnSystemMessage(writer_->base(), received_size());
      link_->HandleSystemMessage(writer_->base(), received_size());
      continue;
    }
    const DecodeResult decoded = DecodeReceived(from, NetDirection::kUp);
    // DecodeReceived has already counted and logged a malformed message, so only the wrong
    // direction is rejected here; both are then skipped.
    if (decoded.status == DecodeStatus::kNotThisDirection) Reject(from, "not a message a client sends");
    if (decoded.status != DecodeStatus::kAccepted) continue;
    const NetMessage& m = received();
    NetContext& ctx = context();
    switch (m.type) {
      case NetMessageType::kJoinRequest:
        OnJoin(from);
        break;
      case NetMessageType::kChooseSide:
        OnChooseSide(from);
        break;
      case NetMessageType::kReady:
        OnReady(from);
        break;
      case NetMessageType::kButtons:
        OnButtons(from);
        break;
      case NetMessageType::kPause:
        if (!IsPlayingPeer(from)) {
          Reject(from, "a pause from a peer without a player");
        } else if (ctx.CurrentMode() == kLiveMode) {
          // kRemotePause marks the pause as a peer's, so a pause message built later by
          // SendMessage does not clear pause_owner_.
          ctx.SetPauseController(kRemotePause);
          pause_owner_ = from;
          platform::LogF("Network: player %u paused the match", from);
          PostEvent(core::kEvtPause);
        }
        break;
      case NetMessageType::kStartPressed:
        if (!IsPlayingPeer(from)) {
          Reject(from, "a start from a peer without a player");
        } else {
          PostEvent(ctx.GameEndsAtPeriodEnd() ? core::kEvtSkipGameEnd : core::kEvtEndScript);
        }
        break;
      // A peer with a player may end a pause that another one started.
      case NetMessageType::kResume:
        if (!IsPlayingPeer(from)) {
          Reject(from, "a resume from a peer without a player");
        } else if (ctx.CurrentMode() != kLiveMode) {
          EndPause();
        }
        break;
      case NetMessageType::kChat: {
        // The sender is the peer the line came from, whatever the message says.
        const std::string text(m.text);
        if (game_) game_->Command(30, NetCommandArg::Chat(ChatRecord{static_cast<std::int32_t>(from), text}));
        break;
      }
      case NetMessageType::kLeave:
        if (!IsPlayingPeer(from)) Reject(from, "a leave from a peer without a player");
        break;  // the departure itself arrives as a system message
      default:
        Reject(from, "not a message the server takes");
        break;
    }
  }
  return result == kNetNoMessages ? kDpOk : result;
}

void NetServer::OnJoin(std::uint32_t from) {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  core::GameSetup* setup = ctx.Setup();
  if (!manager || !setup) return;
  if (HasJoined(from)) {
    Reject(from, "a second join");
    return;
  }
  const NetMessage request = received();
  NetMessage reply;
  reply.type = NetMessageType::kJoinRefuse;
  // With capacity 4, three remotes bound and two asked for, 5 exceeds 4 and the join is refused
  // before anything is allocated.
  if (manager->bound_remote_count() + request.count > manager->remote_capacity()) {
    Transmit(reply, from, kSendGuaranteed);
    return;
  }
  NetMessage accept;
  accept.type = NetMessageType::kJoinAccept;
  accept.capacity = static_cast<std::uint8_t>(manager->remote_capacity());
  accept.period_length = setup->period_length;
  accept.home_team = setup->home_team;
  accept.away_team = setup->away_team;
  for (std::uint8_t i = 0; i < request.count; ++i) {
    const NetEntry& entry = request.entries[i];
    const std::uint32_t number = manager->AllocRemote(from, entry.device, 0);
    input::RemoteController* remote = RemoteOf(manager, number);
    if (!remote) {
      // No remote is free for this entry: the whole join is refused, nothing stays bound.
      manager->FreeRemotesOfOwner(from);
      Transmit(reply, from, kSendGuaranteed);
      return;
    }
    CopyControllerName(entry.name, remote->name);
    // Runs once the remote is bound and named, so two players of the same request are told apart
    // as well.
    MakeNameUnique(*manager, *remote);
    NetEntry& pair = accept.entries[accept.count++];
    pair.remote = static_cast<std::uint8_t>(number);
    pair.device = entry.device;
  }
  // Recorded only after every entry is bound, so a refused peer may ask again. The acceptance is
  // sent before the roster that lists its new remotes.
  joined_.insert(from);
  Transmit(accept, from, kSendGuaranteed);
  SendRoster();
  UpdateUserWords();
}

void NetServer::OnChooseSide(std::uint32_t from) {
  NetContext& ctx = context();
  const NetMessage& m = received();
  core::GameSetup* setup = ctx.Setup();
  const std::uint8_t remote = m.remote;
  const std::uint8_t code = m.side_code;
  if (!setup || !Owns(from, remote)) {
    Reject(from, "a side choice for a player the sender does not own");
    return;
  }
  core::ControllerSlot& slot = *SlotOf(setup, remote);
  const SideCounts counts = CountSides(*setup, remote - kFirstRemote);
  const bool match = state_letter == 'K';
  bool refused = false;
  int chosen = -1;
  if (code == 0) {
    refused = counts.away >= kMaxPerSide;
    if (!refused) chosen = core::kSideAway;
  } else if (code == 2) {
    refused = counts.home >= kMaxPerSide;
    if (!refused) chosen = core::kSideHome;
  } else {
    const std::uint8_t before = slot.team_side;
    slot.team_side = core::kSideNone;
    // A previous value of 0 or 1 means the player was on a team; a slot that had no side is not
    // pruned.
    if (match && before <= 1) ctx.PruneControllers(before);
  }
  if (chosen >= 0) {
    slot.team_side = static_cast<std::uint8_t>(chosen);
    if (match) ctx.AttachController(chosen, remote, remote - 8u, 128);
  }
  // The slot keeps the side it had, and only the asking peer is told.
  if (refused) {
    NetMessage answer;
    answer.type = NetMessageType::kSideRefused;
    answer.remote = remote;
    Transmit(answer, from, kSendGuaranteed);
    return;
  }
  SendRoster();
  if (!match) return;
  // The start waits while one of the peer's players lacks a side: with remotes 11 and 12, choosing
  // for 11 alone returns here, and choosing for 12 then starts.
  for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
    if (Owns(from, n) && SlotOf(setup, n)->team_side == core::kSideNone) return;
  }
  StartGame();
}

// Sets the bits Tick waits for. Entries the sender does not own are skipped, and the message is
// refused only when none is left.
void NetServer::OnReady(std::uint32_t from) {
  const NetMessage m = received();
  input::ControllerManager* manager = context().Controllers();
  bool any = false;
  for (std::uint8_t i = 0; i < m.count; ++i) {
    if (!Owns(from, m.entries[i].remote)) continue;
    RemoteOf(manager, m.entries[i].remote)->binding_flags |= kReadyBit;
    any = true;
  }
  if (!any) {
    Reject(from, "a ready for players the sender does not own");
    return;
  }
  // A peer that reports ready while the match already has players on the ice gets its own start
  // message; the others are not sent one.
  if (state_letter == 'K' && context().OnIceCount(0) > 0) {
    NetMessage start;
    start.type = NetMessageType::kStartPressed;
    Transmit(start, from, 0);
  }
}

// The join and the state are checked for the whole message, ownership for each entry, so owned
// entries take effect even beside foreign ones. Foreign entries cause one refusal per message,
// however many there are.
void NetServer::OnButtons(std::uint32_t from) {
  if (!HasJoined(from) || state_letter != 'K') {
    Reject(from, "buttons outside the match");
    return;
  }
  ++counters[1];
  const NetMessage& m = received();
  input::ControllerManager* manager = context().Controllers();
  bool foreign = false;
  for (std::uint8_t i = 0; i < m.count; ++i) {
    if (Owns(from, m.entries[i].remote)) {
      RemoteOf(manager, m.entries[i].remote)->button_word = m.entries[i].buttons;
    } else {
      foreign = true;
    }
  }
  if (foreign) Reject(from, "buttons for players the sender does not own");
}

}  // namespace net
