#pragma once
// NetRole: the base of the network game's two roles, the server and the client. It
// owns the role's session link and its 3600-byte packet writer, keeps the state letter,
// the player name and three counters, and offers the one decode step the roles run on
// every received message (DecodeReceived) and the chat sender (SendChat).
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/evt_man.h"

#include "net/direct_play_link.h"
#include "net/net_context.h"
#include "net/net_protocol.h"
#include "net/packet_writer.h"

namespace input {
class ControllerManager;
class RemoteController;
}

namespace net {

class NetGame;

// A chat line handed to NetGame::Command 30 and NetRole::SendChat.
struct ChatRecord {
  std::int32_t sender = -1;  // -1: typed on this machine
  std::string_view text;
};

// The argument of NetGame::Command, of the one kind its code takes: none; a session
// (code 0); a value (3, 13, 14, 34); a chat record (30); the 12-byte commentary
// request (31); a game event (19, 20, 32); a side byte (21).
struct NetCommandArg {
  enum class Kind { kNone, kSession, kValue, kChat, kCommentary, kEvent, kSide };
  Kind kind = Kind::kNone;
  SessionEntry* session = nullptr;
  std::uint32_t value = 0;
  ChatRecord chat;
  std::uint8_t commentary[12] = {};
  const core::GameEvent* event = nullptr;
  std::uint8_t side = 0;

  static NetCommandArg None() { return {}; }
  static NetCommandArg Session(SessionEntry* entry) {
    NetCommandArg arg;
    arg.kind = Kind::kSession;
    arg.session = entry;
    return arg;
  }
  static NetCommandArg Value(std::uint32_t value) {
    NetCommandArg arg;
    arg.kind = Kind::kValue;
    arg.value = value;
    return arg;
  }
  static NetCommandArg Chat(ChatRecord record) {
    NetCommandArg arg;
    arg.kind = Kind::kChat;
    arg.chat = record;
    return arg;
  }
  static NetCommandArg Commentary(const std::uint8_t (&request)[12]) {
    NetCommandArg arg;
    arg.kind = Kind::kCommentary;
    std::copy(request, request + 12, arg.commentary);
    return arg;
  }
  static NetCommandArg Event(const core::GameEvent* event) {
    NetCommandArg arg;
    arg.kind = Kind::kEvent;
    arg.event = event;
    return arg;
  }
  static NetCommandArg Side(std::uint8_t side) {
    NetCommandArg arg;
    arg.kind = Kind::kSide;
    arg.side = side;
    return arg;
  }
};

// The answer of a role-specific operation the role does not have.
inline constexpr std::int32_t kNetNotSupported = kNetUnsupportedProvider;

class NetRole {
 public:
  NetRole();
  virtual ~NetRole();
  NetRole(const NetRole&) = delete;
  NetRole& operator=(const NetRole&) = delete;

  // The six operations, in their slot order after the destructor.
  virtual void Disconnect() = 0;
  virtual void Tick() = 0;
  virtual std::int32_t SendMessage(std::int32_t code) = 0;
  // value: device number in bits 16-23, side code in bits 0-7.
  virtual std::int32_t ChooseSide(std::uint32_t value) = 0;
  virtual std::int32_t OnSystemMessage(const void* message, std::uint32_t size) = 0;

  // Role-specific entry points NetGame reaches through the base; not supported here.
  virtual std::int32_t Host(std::uint8_t /*protocol*/, std::string_view /*session_name*/) {
    return kNetNotSupported;
  }
  virtual std::int32_t StartGame() { return kNetNotSupported; }
  virtual std::int32_t Forward(std::int32_t /*code*/, const NetCommandArg& /*argument*/) { return kNetNotSupported; }
  virtual std::int32_t Join(SessionEntry* /*session*/, std::int32_t /*local_players*/) { return kNetNotSupported; }
  virtual std::int32_t ConnectProvider(std::uint8_t /*provider*/) { return kNetNotSupported; }
  virtual std::int32_t Init() { return link_->Init(&kApplicationGuid); }

  // The network game that made the role and its machine's context (NetGame::Start
  // binds them before the role is used).
  void Bind(NetGame* game, NetContext* context) {
    game_ = game;
    context_ = context;
  }
  NetContext& context() { return context_ ? *context_ : empty_context_; }

  // Message 30, plain, to player `to` (0 all, 1 the server): the sender id of the
  // record; for -1 the text "name: text" with the chat name, else the text as it is;
  // at most 79 characters.
  std::int32_t SendChat(const ChatRecord& record, std::uint32_t to);

  // Decodes the message last received into the writer (ReceiveNext) as one of the
  // given direction. A malformed one is logged at most once a second per sender and
  // reason, and counted.
  DecodeResult DecodeReceived(std::uint32_t from, NetDirection direction);
  // Receives the next message into the writer. kDpOk, or the link's answer.
  std::int32_t ReceiveNext(std::uint32_t* from, std::uint32_t* to);
  const NetMessage& received() const { return received_; }
  std::uint32_t received_size() const { return received_size_; }
  // Drops a message the role may not act on: counted with the malformed ones and
  // logged at most once a second per sender and reason.
  void Reject(std::uint32_t from, const char* reason);
  std::uint32_t rejected_count() const { return rejected_count_; }

  // The name shown before a line typed here (ChatNameFor with the player name).
  std::string ChatName() const;

  std::uint8_t state_letter = 2;
  const std::string& player_name() const { return player_name_; }
  DirectPlayLink& link() { return *link_; }
  PacketWriter& writer() { return *writer_; }
  std::uint32_t counters[3] = {};

 protected:
  // Encodes the message for this role's direction and sends it; kNetTooLarge when it
  // cannot be encoded.
  std::int32_t Transmit(const NetMessage& message, std::uint32_t to, std::uint32_t flags);

  NetGame* game_ = nullptr;
  std::unique_ptr<DirectPlayLink> link_;
  std::unique_ptr<PacketWriter> writer_;

 private:
  NetContext* context_ = nullptr;
  NetContext empty_context_;
  std::string player_name_;
  std::uint32_t received_size_ = 0;
  NetMessage received_;
  std::uint32_t rejected_count_ = 0;
  std::map<std::pair<std::uint32_t, std::string>, std::uint64_t> last_reject_log_;
};

// The name shown before a line typed here: the first bound local remote controller's
// name (numbers 9 to 18), else the player name.
std::string ChatNameFor(input::ControllerManager* manager, const std::string& player_name);

// Remote controller number `number` (kFirstRemote-kLastRemote, the manager's remote
// number - kFirstRemote), or null for a number outside that range or no manager.
input::RemoteController* RemoteOf(input::ControllerManager* manager, std::uint32_t number);
// The set-up's controller slot of remote number `number`, or null likewise.
core::ControllerSlot* SlotOf(core::GameSetup* setup, std::uint32_t number);

// The host name as the player name: cut at 63 bytes, bytes that are not printable
// become '?'; empty when no name can be read.
std::string PlayerNameFromHost(std::string_view host_name);
// Where NetRole takes the host name (platform::HostName unless a test sets another).
using HostNameSource = std::string (*)();
HostNameSource SetHostNameSource(HostNameSource source);
// This machine's name, from that source.
std::string LocalHostName();

}  // namespace net
