/*
 * Gives both network roles one shared send and receive path over a single link and a single packet
 * writer. Incoming bytes land in the writer's buffer and are decoded from there, while outgoing
 * messages are encoded into that same buffer, so a received message has to be decoded before the
 * next send or receive. Refused messages are counted and logged at a limited rate. Free helpers
 * derive the shown names and turn remote numbers into manager and set-up entries.
 */
#include "net/net_role.h"

#include <cstring>

#include "core/clock.h"
#include "core/format.h"
#include "input/controller_manager.h"
#include "platform/log.h"
#include "platform/net_link.h"

namespace net {
namespace {

std::string PlatformHostName() { return platform::HostName(); }
HostNameSource g_host_name = &PlatformHostName;

}  // namespace

std::string LocalHostName() { return g_host_name(); }

HostNameSource SetHostNameSource(HostNameSource source) {
  HostNameSource previous = g_host_name;
  // A null source restores the platform's own, so g_host_name can be called without a check.
  g_host_name = source ? source : &PlatformHostName;
  return previous;
}

std::string PlayerNameFromHost(std::string_view host_name) {
  std::string name(host_name.substr(0, std::min<std::size_t>(host_name.size(), 63)));
  for (char& c : name) {
    // Plain char may be signed, so the byte is compared unsigned; a two-byte UTF-8 letter turns
    // into two question marks.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return name;
}

NetRole::NetRole()
    : link_(std::make_unique<DirectPlayLink>()),
      writer_(std::make_unique<PacketWriter>()),
      player_name_(PlayerNameFromHost(g_host_name())) {}

NetRole::~NetRole() = default;

std::string ChatNameFor(input::ControllerManager* manager, const std::string& player_name) {
  if (manager) {
    for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
      const input::RemoteController* remote = manager->Remote(i);
      if (remote && remote->IsBound() && remote->local) return std::string(remote->name, strnlen(remote->name, 3));
    }
  }
  return player_name;
}

input::RemoteController* RemoteOf(input::ControllerManager* manager, std::uint32_t number) {
  if (!manager || number < kFirstRemote || number > kLastRemote) return nullptr;
  // Number 9 gives index 0 and number 18 gives index 9.
  return manager->Remote(number - kFirstRemote);
}

core::ControllerSlot* SlotOf(core::GameSetup* setup, std::uint32_t number) {
  if (!setup || number < kFirstRemote || number > kLastRemote) return nullptr;
  return &setup->controller_slots[number - kFirstRemote];
}

std::string NetRole::ChatName() const {
  return ChatNameFor(context_ ? context_->Controllers() : nullptr, player_name_);
}

std::int32_t NetRole::SendChat(const ChatRecord& record, std::uint32_t to) {
  // Zero-filled and one byte longer than the limit, so the memcpy branch below leaves a terminated
  // string even for a full-length body.
  char text[kChatTextMax + 1] = {};
  std::string body(record.text.substr(0, std::min<std::size_t>(record.text.size(), kChatTextMax)));
  if (record.sender == -1) {
    std::string name = ChatName();
    core::FormatString(text, "%s: %s", name.c_str(), body.c_str());
  } else {
    std::memcpy(text, body.data(), body.size());
  }
  NetMessage message;
  message.type = NetMessageType::kChat;
  message.sender = record.sender;
  message.text = text;
  NetDirection direction = link_->is_host() ? NetDirection::kDown : NetDirection::kUp;
  if (!EncodeNetMessage(message, direction, *writer_)) return kNetTooLarge;
  return link_->Send(*writer_, to, 0);
}

std::int32_t NetRole::ReceiveNext(std::uint32_t* from, std::uint32_t* to) {
  std::uint32_t size = writer_->capacity();
  std::int32_t result = link_->Receive(writer_->base(), &size, from, to, 0);
  // A failed receive leaves size 0, so a later DecodeReceived cannot read the previous message's
  // bytes again.
  received_size_ = result == kDpOk ? size : 0;
  return result;
}

DecodeResult NetRole::DecodeReceived(std::uint32_t from, NetDirection direction) {
  DecodeResult result = DecodeNetMessage({writer_->base(), received_size_}, direction, received_);
  if (result.status == DecodeStatus::kMalformed) Reject(from, result.reason);
  return result;
}

void NetRole::Reject(std::uint32_t from, const char* reason) {
  ++rejected_count_;
  std::uint64_t now = core::MsClock::Now();
  auto key = std::make_pair(from, std::string(reason));
  auto found = last_reject_log_.find(key);
  if (found == last_reject_log_.end() || now - found->second >= 1000) {
    // The table takes no new pair once it holds 1024; a pair already in it still gets its time
    // renewed.
    if (last_reject_log_.size() < 1024 || found != last_reject_log_.end()) last_reject_log_[key] = now;
    platform::LogF("Network: a message from player %u is refused: %s (%u refused so far)", from, reason,
                   rejected_count_);
  }
}

std::int32_t NetRole::Transmit(const NetMessage& message, std::uint32_t to, std::uint32_t flags) {
  NetDirection direction = link_->is_host() ? NetDirection::kDown : NetDirection::kUp;
  if (!EncodeNetMessage(message, direction, *writer_)) return kNetTooLarge;
  return link_->Send(*writer_, to, flags);
}

}  // namespace net
