#include "app/network_port.h"

#include "core/task_man.h"
#include "net/net_server.h"

namespace app {

void MatchNetworkAdapter::Command(std::int32_t code, std::int32_t argument) {
  net::NetGame* game = net::GetNetGame();
  if (!game) return;
  switch (code) {
    case 3:
    case 13:
    case 14:
    case 34:
      game->Command(code, net::NetCommandArg::Value(static_cast<std::uint32_t>(argument)));
      return;
    case 21:
      game->Command(code, net::NetCommandArg::Side(static_cast<std::uint8_t>(argument)));
      return;
    case 8:
    case 9:
    case 17:
    case 25:
    case 26:
    case 28:
    case 29:
      game->Command(code, net::NetCommandArg::None());
      return;
    default:
      return;  // codes that carry records come through their own calls
  }
}

void MatchNetworkAdapter::SendEvent(std::int32_t code, const core::GameEvent& event) {
  if (net::NetGame* game = net::GetNetGame()) game->Command(code, net::NetCommandArg::Event(&event));
}

void NetworkShellPort::CreateNetGame() {
  if (*slot_) return;
  previous_factory_ = net::SetRoleFactory(&net::MakeNetRole);
  *slot_ = new net::NetGame(&context_);
  net::SetNetGame(*slot_);
  previous_network_ = game::SetMatchNetwork(&adapter_);
}

void NetworkShellPort::DeleteNetGame() {
  if (!*slot_) return;
  game::SetMatchNetwork(previous_network_);
  previous_network_ = nullptr;
  net::SetNetGame(nullptr);
  delete *slot_;
  *slot_ = nullptr;
  net::SetRoleFactory(std::move(previous_factory_));
}

}  // namespace app
