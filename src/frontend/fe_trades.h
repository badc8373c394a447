#pragma once
// Trades (screen 22): up to three players of each of two teams change teams at once.
// Free agents (screen 23): a team signs free agents and releases players to them, and
// created free agents can be deleted. The league carries out every move and answers a
// code; a refusal shows the message of that code and names the team concerned.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kTradeScreen = 22, kFreeAgentScreen = 23;

// A league result code's message (0 for none) and whose team it concerns on the trade
// screen: the side-0 team (team B) for odd codes, team A for even ones.
struct FeTradeResult {
  std::uint32_t message;
  bool names_team;
};
// Codes 0-12; any other code is 2's (no message).
FeTradeResult FeTradeResultOf(int code);

// The team the last refusal concerned (0 before any, and for a refused delete).
int FeCurrentTeam();

// Registers the handlers of 27600-27623 and 27700-27719.
void RegisterTradeHandlers();

// Entering each screen sets it up.
void EnterTrades(FrontEndManager& manager);
void EnterFreeAgents(FrontEndManager& manager);

// The rows of the screens' menus: Enter (RowGo) and Left/Right (RowStep, delta +1/-1).
void TradeRowGo(std::int32_t row);
void TradeRowStep(std::int32_t row, std::int32_t delta);
void FreeAgentRowGo(std::int32_t row);
void FreeAgentRowStep(std::int32_t row, std::int32_t delta);
// Page Down (direction > 0) and Page Up (< 0) in the list of the menu's row: the trade's
// team A for its rows 0-2 and team B for 3-5; the free agents' team for 0-2 and the
// free agents for 3-5.
void TradePage(std::int32_t row, std::int32_t direction);
void FreeAgentPage(std::int32_t row, std::int32_t direction);

}  // namespace frontend
