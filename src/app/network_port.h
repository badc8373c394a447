#pragma once
// The network game in the shell: NetworkShellPort creates the one NetGame at start-up
// (step 3) over the program's network context, with the server and client roles
// registered, and deletes it at shutdown (step 13); it installs the match's way onto
// the network (MatchNetworkAdapter) for as long as the game exists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/net_context_binding.h"
#include "app/ports.h"
#include "game/match_services.h"
#include "net/net_game.h"

namespace app {

// The match's NetGame::Command with integer arguments: each code gets the argument kind
// it takes (none for 8, 9, 17, 25, 26, 28, 29; a value for 3, 13, 14, 34; the side for
// 21). Game events go through SendEvent (19, 20, 32).
class MatchNetworkAdapter : public game::MatchNetwork {
 public:
  void Command(std::int32_t code, std::int32_t argument) override;
  void SendEvent(std::int32_t code, const core::GameEvent& event) override;
};

// The two UDP ports a hosted game listens on, from "GAME:FINDER" (each 0 to 65535; 0 lets
// the system choose a free one, which the host logs); nothing for any other text.
struct NetPorts {
  std::uint16_t game = 0;
  std::uint16_t finder = 0;
};
std::optional<NetPorts> ParseNetPorts(std::string_view text);

class NetworkShellPort : public NetworkPort {
 public:
  // slot: where the application keeps its network object (App::net_game). ports: the
  // GLACIER_NET_PORTS text, or none for the usual ports. It lets several games host on
  // one machine at once (the end-to-end sessions run side by side).
  explicit NetworkShellPort(net::NetGame** slot, const char* ports = nullptr)
      : slot_(slot), ports_(ports ? ports : "") {}
  void CreateNetGame() override;
  void DeleteNetGame() override;
  ProgramNetContext& context() { return context_; }

 private:
  net::NetGame** slot_;
  ProgramNetContext context_;
  net::RoleFactory previous_factory_;
  MatchNetworkAdapter adapter_;
  game::MatchNetwork* previous_network_ = nullptr;
  std::string ports_;
  std::optional<net::LinkOptions> previous_options_;
};

}  // namespace app
