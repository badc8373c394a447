#pragma once
// The role tests' fixture over the machines of roles_machines.h: it installs the
// transport, loopback options and the two roles for the test's life, and adds raw
// peers that speak the wire directly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/roles_machines.h"

namespace net::testing {

struct TransportNames {
  template <class T>
  static std::string GetName(int) {
    return T::kMemory ? "Memory" : "Enet";
  }
};

// A peer that speaks the wire directly, to send what a well-behaved client never would
// and to count what the server sends.
struct RawPeer {
  explicit RawPeer(TransportFactory factory) : link(std::move(factory), DefaultOptions()) {
    link.Init(&kApplicationGuid);
    link.Connect(1, nullptr, nullptr);
  }
  static LinkOptions DefaultOptions() {
    LinkOptions options;
    options.bind_host = platform::kLoopbackHost;
    options.game_port = 0;
    options.finder_port = 0;
    return options;
  }
  void Frame() {
    link.Tick();
    std::uint8_t buffer[PacketWriter::kCapacity];
    for (;;) {
      std::uint32_t size = sizeof buffer, from = 0, to = 0;
      if (link.Receive(buffer, &size, &from, &to, 0) != kDpOk) break;
      if (from != 0 && size > 0) got.emplace_back(buffer, buffer + size);
    }
  }
  int Count(NetMessageType type) const {
    int n = 0;
    for (const auto& m : got) n += m[0] == static_cast<std::uint8_t>(type);
    return n;
  }
  std::int32_t Send(const NetMessage& message, std::uint32_t flags = kSendGuaranteed) {
    PacketWriter writer;
    if (!EncodeNetMessage(message, NetDirection::kUp, writer)) return kNetTooLarge;
    return link.Send(writer, kServerPlayerId, flags);
  }
  DirectPlayLink link;
  std::vector<std::vector<std::uint8_t>> got;
};

inline NetMessage JoinRequest(std::initializer_list<std::uint8_t> devices) {
  NetMessage m;
  m.type = NetMessageType::kJoinRequest;
  for (std::uint8_t device : devices) {
    NetEntry& e = m.entries[m.count++];
    e.device = device;
    std::memcpy(e.name, "RAW", 3);
  }
  return m;
}

// Installs the transport, loopback options and the two roles for the test's life.
template <class Transport>
class RolesFixture : public ::testing::Test, public MachineTable {
 protected:
  void SetUp() override { installed_.emplace(transport_.Factory()); }
  void TearDown() override {
    peers_.clear();
    ClearMachines();
    installed_.reset();
  }

  // A raw peer joins the server's session (and no more).
  bool JoinSession(Machine& server, RawPeer& peer) {
    SessionEntry entry;
    entry.host = platform::kLoopbackHost;
    entry.port = server.server()->link().GameAddress().port;
    std::int32_t result = kDpErrConnecting;
    bool done = RunUntil([&] {
      peer.Frame();
      result = peer.link.Join(&entry, "Raw", "QZ_LongJoiner");
      return result != kDpErrConnecting;
    });
    return done && result == kDpOk;
  }
  // A raw peer joins the session and sends its join request; true once answered.
  bool JoinRaw(Machine& server, RawPeer& peer, const NetMessage& request) {
    if (!JoinSession(server, peer)) return false;
    const std::size_t before = peer.got.size();
    peer.Send(request);
    return RunUntil([&] {
      peer.Frame();
      for (std::size_t i = before; i < peer.got.size(); ++i) {
        if (peer.got[i][0] <= 2) return true;
      }
      return false;
    });
  }
  RawPeer& Raw() {
    peers_.push_back(std::make_unique<RawPeer>(transport_.Factory()));
    return *peers_.back();
  }

  Transport transport_;
  std::vector<std::unique_ptr<RawPeer>> peers_;

 private:
  std::optional<ScopedRoles> installed_;
};

}  // namespace net::testing
