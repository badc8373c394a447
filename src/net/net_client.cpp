/*
 * Runs the joining machine's side of a session: it searches for sessions, joins one, sends its
 * players' buttons and applies what the server sends. ConnectProvider fills the session list and
 * Join starts the handshake, which Tick finishes through DriveJoin if the link needs more time.
 * Tick also drains received messages into OnServerMessage and answers frames with
 * SendControllerState. joining_ and joined_ tell how far the join is; state_letter becomes 'J'
 * when the match is announced and 'K' once this machine reports ready, and much of the match
 * traffic is ignored before 'K'.
 */
#include "net/net_client.h"

#include <cstring>
#include <string>

#include "core/event_catalogue.h"
#include "input/controller_manager.h"
#include "net/net_game.h"
#include "net/net_server.h"
#include "platform/log.h"

namespace net {
namespace {

constexpr std::uint32_t kCommentaryEvent = 180;
constexpr std::uint32_t kDirectorEvent = 187;

// The local controller a device number names (0-8), or null.
input::Controller* DeviceController(input::ControllerManager* manager, std::uint32_t device) {
  if (!manager || device > kLastDevice) return nullptr;
  return manager->Get(static_cast<std::int32_t>(device));
}

}  // namespace

NetClient::NetClient() = default;

// The search is stopped first, while the link is still there, because Disconnect kills it.
NetClient::~NetClient() {
  link_->EnumSessions(nullptr, kEnumStop);
  Disconnect();
}

// Sends a leave only if a join request went out, and does so before Kill takes the link down.
// Clearing both flags means that a second call sends no second leave and Tick drives no abandoned
// join.
void NetClient::Disconnect() {
  if (joined_) {
    NetMessage m;
    m.type = NetMessageType::kLeave;
    if (input::ControllerManager* manager = context().Controllers()) {
      for (std::uint32_t n = kFirstRemote; n <= kLastRemote && m.count < kMaxListEntries; ++n) {
        const input::RemoteController* remote = RemoteOf(manager, n);
        if (remote->IsBound() && remote->local)
          m.entries[m.count++].remote = static_cast<std::uint8_t>(n - kFirstRemote);
      }
    }
    Transmit(m, kServerPlayerId, kSendGuaranteed);
    joined_ = false;
  }
  joining_ = false;
  link_->Kill();
  if (ReplayPort* replay = context().Replay()) replay->EndLiveFrames();
}

// Searches for sessions through provider 0 or 1. If game_ exists and the provider is the same as
// last time, the link is kept and only the search is repeated. Without game_ the link is rebuilt
// but nothing is enumerated, as there is no list to fill.
std::int32_t NetClient::ConnectProvider(std::uint8_t provider) {
  if (provider > 1) return kNetUnsupportedProvider;
  NetContext& ctx = context();
  if (game_) game_->sessions().DeleteAll();
  const std::string address = ctx.TextVariable(NetFrontEnd::kAddress);
  std::int32_t result = kDpOk;
  if (!game_ || game_->last_provider != provider) {
    if (game_) game_->last_provider = provider;
    link_->Kill();
    link_->Init(&kApplicationGuid);
    // The address as typed, so a player (or a session driven by keys) can see a slip.
    if (!address.empty()) platform::LogF("Network: looking for sessions at \"%s\"", address.c_str());
    result = link_->Connect(provider, address.c_str(), nullptr);
  }
  if (result == kDpOk && game_) result = link_->EnumSessions(&game_->sessions(), 0x91);
  // kDpErrConnecting is left out because it means still under way, not failed. Provider 0 gets no
  // second attempt; its error goes straight to the caller.
  if (result != kDpOk && result != kDpErrConnecting && provider == 1) {
    // The address did not serve: search the local network instead.
    link_->Kill();
    link_->Init(&kApplicationGuid);
    result = link_->Connect(provider, "", nullptr);
    if (result == kDpOk && game_) result = link_->EnumSessions(&game_->sessions(), 0x91);
  }
  return result;
}

// The entry's fields are copied because DriveJoin needs them on later ticks and the session list
// is emptied once the join settles. A null session, or a join already under way or done, changes
// nothing. On kDpErrConnecting joining_ stays set and Tick carries on; any other result is settled
// here.
std::int32_t NetClient::Join(SessionEntry* session, std::int32_t /*local_players*/) {
  if (!session || joined_ || joining_) return kNetInvalidPlayer;
  join_session_.name = session->name;
  join_session_.host = session->host;
  join_session_.port = session->port;
  join_session_.instance = session->instance;
  joining_ = true;
  const std::int32_t result = link_->Join(&join_session_, player_name().c_str(), "QZ_LongJoiner");
  if (result != kDpErrConnecting) {
    joining_ = false;
    if (game_) game_->sessions().DeleteAll();
    if (result != kDpOk) {
      JoinFailed(result);
      return result;
    }
    return SendJoinRequest();
  }
  return kDpErrConnecting;
}

// Repeats the link's Join with the saved session, once per tick, until the result is no longer
// kDpErrConnecting, then settles it as Join does.
void NetClient::DriveJoin() {
  const std::int32_t result = link_->Join(&join_session_, player_name().c_str(), "QZ_LongJoiner");
  if (result == kDpErrConnecting) return;
  joining_ = false;
  if (game_) game_->sessions().DeleteAll();
  if (result != kDpOk) {
    platform::LogF("Network: the join failed (%d)", result);
    JoinFailed(result);
    return;
  }
  SendJoinRequest();
}

// The player is told why, and this machine goes back to the join screen.
void NetClient::JoinFailed(std::int32_t result) {
  NetNotice notice = NetNotice::kJoinFailed;
  // The link's reason counts only after a refusal; any other error, or a refusal without a reason,
  // keeps the general notice.
  if (result == kNetRefused && link_->refusal()) {
    switch (*link_->refusal()) {
      case RefusalReason::kWrongVersion:
        notice = NetNotice::kJoinWrongVersion;
        break;
      case RefusalReason::kWrongApplication:
        notice = NetNotice::kJoinWrongApplication;
        break;
      case RefusalReason::kSessionFull:
        notice = NetNotice::kJoinFull;
        break;
    }
  }
  context().ShowNotice(notice, {});
  if (game_) game_->LeaveTo(kJoinScreen);
}

// Asks the server for places for the enabled local slots that have a controller; the request goes
// out even if none has. joined_ is set as the request leaves, not when it is accepted, so
// Disconnect sends a leave even before the server has answered. kJoinRefuse clears it again.
std::int32_t NetClient::SendJoinRequest() {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  NetMessage m;
  m.type = NetMessageType::kJoinRequest;
  for (std::uint32_t i = 0; i < NetContext::kLocalSlots && m.count < kMaxJoinEntries; ++i) {
    if (ctx.IntVariable(NetContext::kLocalSlotEnabled + i) == 0) continue;
    const std::int32_t device = ctx.IntVariable(NetContext::kLocalSlotDevice + i);
    input::Controller* controller =
        device >= 0 ? DeviceController(manager, static_cast<std::uint32_t>(device)) : nullptr;
    if (!controller) {
      platform::LogF("Network: local player %u names no controller (%d); left out", i + 1, device);
      continue;
    }
    NetEntry& entry = m.entries[m.count++];
    entry.device = static_cast<std::uint8_t>(device);
    CopyControllerName(controller->name, entry.name);
  }
  joined_ = true;
  return Transmit(m, kServerPlayerId, kSendGuaranteed);
}

// The order matters: a pending join is driven after the link has moved, and the messages are read
// before the buttons are sent, because a frame among them sets frame_arrived_. When the server is
// gone the rest of the tick is skipped.
void NetClient::Tick() {
  NetContext& ctx = context();
  link_->Tick();
  if (joining_) DriveJoin();
  if (ProcessMessages() == kDpErrNoConnection) return;
  if (ctx.CurrentMode() == kLoadingMode) {
    // Ready is repeated while loading lasts, which the first frame ends. The count must exceed the
    // limit: a limit of 30 would mean every 31st tick.
    if (++counters[0] > kReadyResendTicks) {
      SendMessage(9);
      counters[0] = 0;
    }
  }
  // Several frames in one tick get one answer; a tick without a frame sends no buttons.
  if (ctx.CurrentMode() == kClientGameMode && frame_arrived_) {
    frame_arrived_ = false;
    SendControllerState();
  }
  // The buttons leave in the tick of the frame they answer, not a tick later.
  link_->Flush();
}

// Sends the message for a code to the server. The first group of codes, and any code IsNetMessage
// does not allow upward, return 0 with nothing sent. Codes 9 and 17 add remotes; the rest carry
// only their type.
std::int32_t NetClient::SendMessage(std::int32_t code) {
  input::ControllerManager* manager = context().Controllers();
  NetMessage m;
  switch (code) {
    case 6:
    case 7:
    case 25:
    case 27:
    case 28:
      return 0;
    case 9:
      m.type = NetMessageType::kReady;
      for (std::uint32_t n = kFirstRemote; manager && n <= kLastRemote; ++n) {
        const input::RemoteController* remote = RemoteOf(manager, n);
        if (remote->IsBound() && remote->local) m.entries[m.count++].remote = static_cast<std::uint8_t>(n);
      }
      // From here on OnServerMessage and OnFrame accept match traffic. The letter changes whatever
      // the result of the send.
      state_letter = 'K';
      return Transmit(m, kServerPlayerId, kSendGuaranteed);
    case 17:
      m.type = NetMessageType::kPause;
      for (std::uint32_t n = kFirstRemote; manager && n <= kLastRemote; ++n) {
        const input::RemoteController* remote = RemoteOf(manager, n);
        if (remote->IsBound() && remote->local) {
          m.remote = static_cast<std::uint8_t>(n);
          m.has_remote = true;
          break;
        }
      }
      return Transmit(m, kServerPlayerId, 0);
    default: {
      if (code < 0 || code > kNetMessageTypeMax || !IsNetMessage(static_cast<std::uint8_t>(code), NetDirection::kUp))
        return 0;
      m.type = static_cast<NetMessageType>(code);
      const std::int32_t result = Transmit(m, kServerPlayerId, kSendGuaranteed);
      return result == kNetTooLarge ? 0 : result;
    }
  }
}

// value packs the remote number in bits 16 to 23 and the side code in bits 0 to 7: 0x00120003 asks
// for side code 3 for remote 18. The other bits are ignored.
std::int32_t NetClient::ChooseSide(std::uint32_t value) {
  NetMessage m;
  m.type = NetMessageType::kChooseSide;
  m.remote = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  m.side_code = static_cast<std::uint8_t>(value & 0xFF);
  const std::int32_t result = Transmit(m, kServerPlayerId, kSendGuaranteed);
  return result == kNetTooLarge ? 0 : result;
}

// Reports a lost connection only when the server's own player is destroyed; the departure of
// another player, or a message that does not parse, returns 0.
std::int32_t NetClient::OnSystemMessage(const void* message, std::uint32_t size) {
  auto parsed = ReadSystemMessage({static_cast<const std::uint8_t*>(message), size});
  if (parsed && parsed->type == kSystemPlayerDestroyed && parsed->kind == 1 && parsed->player_id == kServerPlayerId) {
    return kDpErrNoConnection;
  }
  return 0;
}

// Sends the buttons of the remotes played on this machine. A remote without a device keeps its
// entry, with 0 for its buttons. The send is not guaranteed, as the next frame brings a fresh set.
std::int32_t NetClient::SendControllerState() {
  input::ControllerManager* manager = context().Controllers();
  ++counters[2];
  NetMessage m;
  m.type = NetMessageType::kButtons;
  for (std::uint32_t n = kFirstRemote; manager && n <= kLastRemote; ++n) {
    const input::RemoteController* remote = RemoteOf(manager, n);
    if (!remote->IsBound() || !remote->local) continue;
    const input::Controller* device = DeviceController(manager, remote->device);
    NetEntry& entry = m.entries[m.count++];
    entry.remote = static_cast<std::uint8_t>(n);
    entry.buttons = device ? device->PackButtons() : 0;
  }
  return Transmit(m, kServerPlayerId, 0);
}

// Handles messages until ReceiveNext returns something other than kDpOk; running out of messages
// is the normal end and becomes kDpOk. A wrong sender or a failed decode drops that one message
// and the loop goes on.
std::int32_t NetClient::ProcessMessages() {
  frame_arrived_ = false;
  std::int32_t result = kDpOk;
  for (;;) {
    std::uint32_t from = 0, to = 0;
    result = ReceiveNext(&from, &to);
    if (result != kDpOk) break;
    if (from == 0) {
      link_->HandleSystemMessage(writer_->base(), received_size());
      // Losing the server ends the loop at once, with later messages left unread. joined_ is
      // cleared so that a following Disconnect sends no leave to a server that is gone.
      if (OnSystemMessage(writer_->base(), received_size()) == kDpErrNoConnection) {
        NetContext& ctx = context();
        ctx.SetPhase(5);
        if (core::GameSetup* setup = ctx.Setup()) setup->fe_entry_state = 8;
        joined_ = false;
        if (ReplayPort* replay = ctx.Replay()) replay->EndLiveFrames();
        return kDpErrNoConnection;
      }
      continue;
    }
    if (from != kServerPlayerId) {
      Reject(from, "a message not from the server");
      continue;
    }
    if (DecodeReceived(from, NetDirection::kDown).status != DecodeStatus::kAccepted) continue;
    OnServerMessage(to);
  }
  return result == kNetNoMessages ? kDpOk : result;
}

void NetClient::Post(std::uint32_t type, std::uint16_t team) {
  NetPostedEvent event;
  event.type = type;
  event.team = team;
  context().PostEvent(event);
}

// Applies one decoded message; own_id is the id it was addressed to. match is taken once at the
// top, and the cases that need a running match drop their message without it. Joining, sides,
// roster and chat do not depend on it.
void NetClient::OnServerMessage(std::uint32_t own_id) {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  core::GameSetup* setup = ctx.Setup();
  const NetMessage& m = received();
  const bool match = state_letter == 'K';
  switch (m.type) {
    case NetMessageType::kJoinAccept:
      if (manager) manager->SetRemoteCapacity(m.capacity);
      if (setup) {
        setup->period_length = m.period_length;
        setup->home_team = m.home_team;
        setup->away_team = m.away_team;
      }
      for (std::uint8_t i = 0; manager && i < m.count; ++i) {
        const NetEntry& pair = m.entries[i];
        input::Controller* device = DeviceController(manager, pair.device);
        // A pair is skipped unless both its device and its remote exist here. Own players are
        // bound with a real device and 1; other machines' players get kNoController and 0, in
        // kChooseSide and ApplyRoster.
        if (!device || !RemoteOf(manager, pair.remote)) continue;
        manager->AssignRemote(own_id, pair.remote, pair.device, 1);
        std::memcpy(RemoteOf(manager, pair.remote)->name, device->name, 3);
        RemoteOf(manager, pair.remote)->name[3] = 0;
      }
      ctx.SetVariable(NetContext::kJoinAccepted, 1);
      ctx.SetVariable(NetFrontEnd::kScreenRequestFlag, 1);
      break;
    // joined_ was set when the request went out; left set, it would make the next Join return
    // kNetInvalidPlayer.
    case NetMessageType::kJoinRefuse:
      // The session has no room for this machine's players.
      joined_ = false;
      context().ShowNotice(NetNotice::kJoinFull, {});
      if (game_) game_->LeaveTo(kJoinScreen);
      break;
    case NetMessageType::kEndMatch:
    case NetMessageType::kLeave:
      if (game_) game_->SetRole(4);
      break;
    case NetMessageType::kChooseSide: {
      core::ControllerSlot* slot = SlotOf(setup, m.remote);
      input::RemoteController* remote = RemoteOf(manager, m.remote);
      if (!slot || !remote) break;
      slot->team_side = TeamSideOfCode(m.side_code);
      if (!(remote->IsBound() && remote->local)) manager->AssignRemote(own_id, m.remote, core::kNoController, 0);
      break;
    }
    case NetMessageType::kSideRefused:
      if (core::ControllerSlot* slot = SlotOf(setup, m.remote)) slot->team_side = core::kSideNone;
      break;
    case NetMessageType::kStartMatch:
      // A repeated start is ignored, so 'K' cannot fall back to 'J', which would shut out the
      // frames.
      if (state_letter == 'J' || state_letter == 'K') break;
      if (setup) core::UnpackRulesBlock(m.rules, *setup);
      ctx.SetVariable(NetFrontEnd::kScreenRequest, 74);
      ctx.SetVariable(NetFrontEnd::kScreenRequestFlag, 1);
      state_letter = 'J';
      break;
    case NetMessageType::kStateLetter:
      if (m.letter == 64) {
        ctx.SetVariable(NetFrontEnd::kScreenRequest, 64);
        ctx.SetVariable(NetFrontEnd::kScreenRequestFlag, 1);
      }
      break;
    case NetMessageType::kFrame:
      OnFrame();
      break;
    case NetMessageType::kPause:
      if (!match || ctx.CurrentMode() == 0x08 || ctx.RequestedMode() == 0x08) break;
      Post(core::kEvtPause);
      // A pause by one of this machine's own players leaves the pause controller alone; one by an
      // unknown remote counts as coming from elsewhere.
      if (input::RemoteController* pauser = RemoteOf(manager, m.controller);
          !(pauser && pauser->IsBound() && pauser->local)) {
        ctx.SetPauseController(kRemotePause);
      }
      break;
    case NetMessageType::kRoster:
      ApplyRoster(own_id);
      break;
    case NetMessageType::kLineProposal:
    case NetMessageType::kLineChange: {
      if (!match) break;
      NetLineCommand command;
      command.side = static_cast<std::uint8_t>(m.side);
      // Both messages share one layout: unit_or_column fills menu_first for a proposal and
      // menu_column for a change. The fatigue values are copied either way, and has_fatigue tells
      // the two apart.
      command.has_fatigue = m.type == NetMessageType::kLineProposal;
      std::copy(m.fatigue, m.fatigue + 12, command.fatigue.begin());
      (command.has_fatigue ? command.menu_first : command.menu_column) = m.unit_or_column;
      command.chosen_unit = m.chosen_unit;
      command.chosen_pair = m.chosen_pair;
      ctx.ApplyLineCommand(kServerPlayerId, command);
      break;
    }
    case NetMessageType::kLineEnd:
      if (match) Post(core::kEvtLineChangeFinished, m.side);
      break;
    case NetMessageType::kPhase:
      if (!match) break;
      // Between periods only the number of the next period is taken; the phase and the entry state
      // stay as they are.
      if (m.phase == kPhaseBetweenPeriods) {
        ctx.SetPeriodNumber(static_cast<std::int16_t>(m.next_period));
      } else {
        ctx.SetPhase(m.phase);
        if (setup) setup->fe_entry_state = m.exit_state;
      }
      break;
    case NetMessageType::kStartPressed:
      Post(core::kEvtEndScript);
      break;
    case NetMessageType::kTables:
      if (!match) break;
      if (ctx.UnpackGameTables(m.tables) == 0) platform::Log("Network: the game tables from the server are refused");
      break;
    case NetMessageType::kResume:
      // Resume is posted only if the menu was open and did close, so a stray resume has no effect.
      if (ctx.CurrentMode() == 0x08 && ctx.ClosePauseMenuNow()) Post(core::kEvtResume);
      break;
    case NetMessageType::kChat:
      if (static_cast<std::uint32_t>(m.sender) != own_id && game_) game_->AddChatLine(m.text, 1);
      break;
    case NetMessageType::kCommentary:
      if (!match || !game_) break;
      // The data and the flag are in place before the event is posted, so its handler finds them.
      std::memcpy(game_->commentary, m.commentary, kCommentarySize);
      game_->commentary_pending = true;
      Post(kCommentaryEvent);
      break;
    case NetMessageType::kGameEvent: {
      if (!match) break;
      // A new box clears the old ones; a hidden box or a camera request leaves them.
      if (m.event_type != kDirectorEvent && m.event_type != core::kEvtCameraRequest) ctx.ClearOverlays();
      NetPostedEvent event;
      event.type = m.event_type;
      event.flags = static_cast<std::uint8_t>(m.event_record[20] & 1);
      // The team is read low byte first: 0x02 at 22 and 0x01 at 23 give 0x0102.
      event.team = static_cast<std::uint16_t>(m.event_record[22] | (m.event_record[23] << 8));
      event.record = m.event_record;
      event.payload = m.event_payload;
      ctx.PostEvent(event);
      break;
    }
    default:
      break;
  }
}

// A frame that arrives while loading only ends the loading: the ready bits are cleared, the mode
// changes and the frame's contents are dropped. Later frames update score, manpower and clock, but
// only after this machine has reported ready.
void NetClient::OnFrame() {
  NetContext& ctx = context();
  const NetMessage& m = received();
  ++counters[1];
  if (ctx.CurrentMode() == kLoadingMode) {
    if (input::ControllerManager* manager = ctx.Controllers()) {
      for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
        input::RemoteController* remote = RemoteOf(manager, n);
        if (remote->IsBound()) remote->binding_flags &= ~kReadyBit;
      }
    }
    ctx.SetMode(kClientGameMode);
    return;
  }
  if (state_letter != 'K') return;
  // Set before the stale test, so even an outdated frame is answered with buttons in this tick.
  frame_arrived_ = true;
  ReplayPort* replay = ctx.Replay();
  if (replay && replay->IsStale(m.record, ctx.PeriodClock(), ctx.PeriodTime())) return;
  for (int i = 0; i < 2; ++i) ctx.SetGoalsLow7(i, m.goals[i] & 0x7F);
  ctx.SetManpower(m.manpower);
  ctx.SetPowerPlayTimeLeft(static_cast<std::int32_t>(m.power_play_left));
  // The clock follows the stored record's stamp, so it is left alone when there is no replay or
  // the record is not stored.
  if (replay && replay->Store(m.record)) {
    ctx.SetPeriodClock(replay->GetStamp().game_time);
    ++frames_shown_;
  }
}

void NetClient::ApplyRoster(std::uint32_t own_id) {
  NetContext& ctx = context();
  input::ControllerManager* manager = ctx.Controllers();
  core::GameSetup* setup = ctx.Setup();
  if (!manager || !setup) return;
  const NetMessage& m = received();
  bool listed[kMaxListEntries] = {};
  for (std::uint8_t i = 0; i < m.count; ++i) {
    const NetEntry& entry = m.entries[i];
    input::RemoteController* remote = RemoteOf(manager, entry.remote);
    // Tested before listed is indexed and the slot written, so an entry that names no remote
    // touches neither.
    if (!remote) continue;
    listed[entry.remote - kFirstRemote] = true;
    CopyControllerName(entry.name, remote->name);
    SlotOf(setup, entry.remote)->team_side = entry.team_side;
    // Own players were bound by kJoinAccept and keep their device; only a remote not yet bound is
    // taken as another machine's player.
    if (!remote->IsBound()) manager->AssignRemote(own_id, entry.remote, core::kNoController, 0);
  }
  // The roster is the whole list: a player of another machine missing from it has left.
  for (std::uint32_t n = kFirstRemote; n <= kLastRemote; ++n) {
    input::RemoteController* remote = RemoteOf(manager, n);
    // A remote played on this machine is kept even when the roster leaves it out; only bound
    // remotes of other machines are freed and their slots set to no side.
    if (listed[n - kFirstRemote] || !remote->IsBound() || remote->local) continue;
    manager->FreeRemote(n);
    SlotOf(setup, n)->team_side = core::kSideNone;
  }
}

}  // namespace net
