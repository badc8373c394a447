#pragma once
// The network game in the shell: NetworkShellPort creates the one NetGame at start-up
// (step 3) over the program's network context, with the server and client roles
// registered, and deletes it at shutdown (step 13); it installs the match's way onto
// the network (MatchNetworkAdapter) for as long as the game exists.
#include <cstdint>
#include <memory>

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

class NetworkShellPort : public NetworkPort {
 public:
  // slot: where the application keeps its network object (App::net_game).
  explicit NetworkShellPort(net::NetGame** slot) : slot_(slot) {}
  void CreateNetGame() override;
  void DeleteNetGame() override;
  ProgramNetContext& context() { return context_; }

 private:
  net::NetGame** slot_;
  ProgramNetContext context_;
  net::RoleFactory previous_factory_;
  MatchNetworkAdapter adapter_;
  game::MatchNetwork* previous_network_ = nullptr;
};

}  // namespace app
