#pragma once
// NetServer: the role of the machine that hosts a match. It hosts the session, gives
// every player controller of the match (its own and the clients') a remote controller
// number 9-18, keeps the sides (at most 6 a team), starts the match when every player
// is ready or the wait runs out, then sends one frame a live frame and feeds the
// clients' button words into their remote controllers. It relays chat and forwards the
// line changes and game events the clients must see.
//
// Every message comes from another machine: the server acts on a message only when its
// sender may send it (a join once, side choices, ready and buttons only for the
// sender's own remotes, the match messages only from a joined peer with a player);
// everything else is dropped and counted.
#include <cstdint>
#include <set>

#include "core/play_state.h"
#include "net/net_role.h"

namespace net {

class NetServer final : public NetRole {
 public:
  static constexpr std::uint32_t kSessionFlags = 0x1040;  // client-server, keep-alive
  static constexpr std::uint32_t kLoadingMode = 0x100;
  static constexpr std::uint32_t kLiveMode = 0x01;
  static constexpr std::uint32_t kReadyWaitTicks = 3500;
  static constexpr std::uint32_t kStartResendTicks = 150;
  static constexpr int kMaxPerSide = 6;
  static constexpr std::uint8_t kRemotePause = 125;
  static constexpr std::uint32_t kReadyBit = 4;

  NetServer();
  ~NetServer() override;

  void Disconnect() override;
  void Tick() override;
  std::int32_t SendMessage(std::int32_t code) override;
  std::int32_t ChooseSide(std::uint32_t value) override;
  std::int32_t OnSystemMessage(const void* message, std::uint32_t size) override;
  std::int32_t Host(std::uint8_t protocol, std::string_view session_name) override;
  std::int32_t StartGame() override;
  std::int32_t Forward(std::int32_t code, const NetCommandArg& argument) override;

  std::int32_t SendRoster();
  // The send result; 0 when nothing is bound, -1 when no frame is waiting.
  std::int32_t SendFrame();
  std::int32_t ProcessMessages();

  std::uint32_t waiting_ticks() const { return counters[0]; }
  std::uint32_t states_received() const { return counters[1]; }
  std::uint32_t frames_sent() const { return frames_sent_; }
  bool HasJoined(std::uint32_t peer) const { return joined_.count(peer) != 0; }
  // The peer whose pause holds the match (0: none, or this machine's own).
  std::uint32_t pause_owner() const { return pause_owner_; }

 private:
  // The match goes on: the clients are told, the pause menu closes.
  void EndPause();
  void OnJoin(std::uint32_t from);
  void OnChooseSide(std::uint32_t from);
  void OnReady(std::uint32_t from);
  void OnButtons(std::uint32_t from);
  // True when the peer joined and owns at least one bound remote controller.
  bool IsPlayingPeer(std::uint32_t peer);
  bool Owns(std::uint32_t peer, std::uint32_t remote_number);
  void PostEvent(std::uint32_t type, std::uint16_t team = 0);
  void UpdateUserWords();

  std::uint32_t frames_sent_ = 0;
  std::set<std::uint32_t> joined_;
  std::uint32_t pause_owner_ = 0;
};

// Makes the role for role 1 (NetServer) or 2 (NetClient); registered with
// SetRoleFactory by the programs that play over the network.
std::unique_ptr<NetRole> MakeNetRole(core::NetRole role);

// Counts the slots (1-10) playing for side 1 and side 0, leaving out one slot (the
// one asking to change, -1 none): [0] side 1, [1] side 0.
struct SideCounts {
  int away = 0;
  int home = 0;
};
SideCounts CountSides(const core::GameSetup& setup, int leave_out);

// The team_side a side code asks for: 0 -> 1 (away), 2 -> 0 (home), 1 -> 255.
std::uint8_t TeamSideOfCode(std::uint8_t code);

// A name from the wire for a controller: three characters at most, control bytes '?'.
void CopyControllerName(const char* text, char (&out)[4]);

}  // namespace net
