#pragma once
// NetClient: the role of a machine that joins another machine's match. It finds the
// session, joins it without blocking, announces its local players, mirrors the
// server's numbering of the players' remote controllers and their sides, and during
// the match shows the frames the server sends, answering each tick in which one
// arrived with the button words of its own players. It does not simulate.
//
// It acts only on messages from the server, and checks every remote number and
// device again before it indexes anything.
#include <cstdint>

#include "net/net_lists.h"
#include "net/net_role.h"

namespace net {

class NetClient final : public NetRole {
 public:
  static constexpr std::uint32_t kLoadingMode = 0x100;
  static constexpr std::uint32_t kClientGameMode = 0x02;
  static constexpr std::uint32_t kReadyResendTicks = 250;
  static constexpr std::uint8_t kRemotePause = 125;
  static constexpr std::uint32_t kReadyBit = 4;
  // The front end's join screen, where a refused join goes back to.
  static constexpr std::int32_t kJoinScreen = 62;

  NetClient();
  ~NetClient() override;

  void Disconnect() override;
  void Tick() override;
  std::int32_t SendMessage(std::int32_t code) override;
  std::int32_t ChooseSide(std::uint32_t value) override;
  std::int32_t OnSystemMessage(const void* message, std::uint32_t size) override;
  // Starts the join and answers "still connecting"; each Tick drives it until the
  // welcome (message 0 goes out), a refusal or the link's time-out (role 4).
  std::int32_t Join(SessionEntry* session, std::int32_t local_players) override;
  std::int32_t ConnectProvider(std::uint8_t provider) override;

  std::int32_t SendControllerState();
  std::int32_t ProcessMessages();

  bool joined() const { return joined_; }
  bool joining() const { return joining_; }
  std::uint32_t frames_received() const { return counters[1]; }
  std::uint32_t frames_sent() const { return counters[2]; }
  // Frames taken and shown (not stale, not the first one that ends the loading).
  std::uint32_t frames_shown() const { return frames_shown_; }

 private:
  void DriveJoin();
  std::int32_t SendJoinRequest();
  void JoinFailed(std::int32_t result);
  void OnFrame();
  void OnServerMessage(std::uint32_t own_id);
  void ApplyRoster(std::uint32_t own_id);
  void Post(std::uint32_t type, std::uint16_t team = 0);

  bool joined_ = false;
  bool joining_ = false;
  bool frame_arrived_ = false;
  SessionEntry join_session_;
  std::uint32_t frames_shown_ = 0;
};

}  // namespace net
