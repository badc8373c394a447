#pragma once
// The network screens: the connection screen (61: the local network or a direct
// address, then join or host), join (62: the sessions found, the local players, join),
// host (63: the session name, how many players from other machines, the local players,
// host), the lobby (64: the teams and rules, three chat lines and the input, the
// players of every machine, start and leave) and the network sides (65: this machine's
// players on away, no side or home). The handlers talk to the network game only
// through NetGame::Command, Start and Stop, and the network game reaches the screens
// through the front end's NetFrontEnd, handed over while the front end runs.
#include <cstdint>

#include "net/net_context.h"

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kNetConnectScreen = 61, kNetJoinScreen = 62, kNetHostScreen = 63,
                               kNetLobbyScreen = 64, kNetSidesScreen = 65;

// The front end's screen variables as the network game sees them: its item table.
class FeNetFrontEnd final : public net::NetFrontEnd {
 public:
  void SetVariable(std::uint32_t id, std::int32_t value) override;
  std::string TextVariable(std::uint32_t id) override;
  std::int32_t IntVariable(std::uint32_t id) override;
  // A refused join: a box on the join screen says why. Another machine that left: a
  // line among the lobby's chat lines.
  void ShowNotice(net::NetNotice notice, const std::string& names) override;
};

// The texts of a notice: a box's two lines, or the one line of a departure.
struct NetNoticeText {
  std::string line1, line2;
};
NetNoticeText NetNoticeTexts(net::NetNotice notice, const std::string& names);

// Registers the network screens' handlers and clears their state (the blink counters,
// whether the join screen was entered).
void RegisterNetworkHandlers();
// Hands the front end to the network game (null: takes it back).
void ConnectNetFrontEnd(bool connect);

// The screens' enter steps.
void EnterNetConnect(FrontEndManager& manager);
void EnterNetJoin(FrontEndManager& manager);
void EnterNetHost(FrontEndManager& manager);
void EnterNetLobby(FrontEndManager& manager);
void EnterNetSides(FrontEndManager& manager);

// The blink counters of the join screen, the host screen and the chat input.
struct FeBlinkCounters {
  std::uint32_t join = 0, host = 0, chat = 0;
};
const FeBlinkCounters& NetBlinkCounters();

// Enter (or a click) on row `row` of a network screen, and Left or Right (delta -1, +1).
void NetRowGo(std::int32_t screen, std::int32_t row);
void NetRowStep(std::int32_t screen, std::int32_t row, std::int32_t delta);

// Each player's step on the network sides screen: player p (by the order the
// per-player screens number them) moves this machine's p-th network player one side
// towards home (delta +1) or away (-1).
void StepNetSide(int player, int delta);

}  // namespace frontend
