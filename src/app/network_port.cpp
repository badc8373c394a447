/*
 * Creates and deletes the program's network game and passes the match's commands to it. Creation
 * replaces several program-wide settings (the link options when ports are given, the role factory,
 * the current game and the match's network) and remembers what deletion must put back. The adapter
 * looks up the current game on every call, so a command sent while none exists is simply dropped.
 */
#include "app/network_port.h"

#include <charconv>

#include "core/task_man.h"
#include "net/direct_play_link.h"
#include "net/net_server.h"
#include "platform/log.h"

namespace app {

void MatchNetworkAdapter::Command(std::int32_t code, std::int32_t argument) {
  net::NetGame* game = net::GetNetGame();
  if (!game) return;
  switch (code) {
    case 3:
    case 13:
    case 14:
    case 34:
      // The signed argument travels as its unsigned bit pattern, so -1 is sent as 4294967295.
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

namespace {

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  // The whole text must be digits: the end test rejects "70x", and a leading space or sign stops
  // the parse at once. 65536 parses but fails the range test.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<NetPorts> ParseNetPorts(std::string_view text) {
  // Only the first colon splits the text. "1:2:3" leaves "2:3" for the second port, which fails,
  // and ":5" fails on its empty first half.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint16_t> game = ParsePort(text.substr(0, colon));
  const std::optional<std::uint16_t> finder = ParsePort(text.substr(colon + 1));
  if (!game || !finder) return std::nullopt;
  return NetPorts{*game, *finder};
}

void NetworkShellPort::CreateNetGame() {
  // A second call must do nothing, or the saved previous settings would be overwritten by this
  // port's own.
  if (*slot_) return;
  if (!ports_.empty()) {
    if (const std::optional<NetPorts> ports = ParseNetPorts(ports_)) {
      // Setting the defaults returns the ones they replace, so passing blank options is how the
      // current ones are read. They are saved, then put back with only the two ports changed.
      net::LinkOptions options = net::SetDefaultLinkOptions({});
      previous_options_ = options;
      options.game_port = ports->game;
      options.finder_port = ports->finder;
      net::SetDefaultLinkOptions(options);
      platform::LogF("Network: a hosted game listens on ports %u and %u (GLACIER_NET_PORTS; 0 is a free one)",
                     unsigned{ports->game}, unsigned{ports->finder});
    } else {
      platform::LogF("Network: GLACIER_NET_PORTS \"%s\" is not GAME:FINDER; the usual ports are used", ports_.c_str());
    }
  }
  // The factory goes in before the game is constructed, so the roles are registered for its whole
  // life.
  previous_factory_ = net::SetRoleFactory(&net::MakeNetRole);
  *slot_ = new net::NetGame(&context_);
  net::SetNetGame(*slot_);
  previous_network_ = game::SetMatchNetwork(&adapter_);
}

void NetworkShellPort::DeleteNetGame() {
  if (!*slot_) return;
  // The match's network and the global pointer are withdrawn before the delete, so neither route
  // can lead to a freed game.
  game::SetMatchNetwork(previous_network_);
  previous_network_ = nullptr;
  net::SetNetGame(nullptr);
  delete *slot_;
  *slot_ = nullptr;
  net::SetRoleFactory(std::move(previous_factory_));
  // The options hold a value only if creation applied custom ports; otherwise the defaults were
  // never changed and are left alone.
  if (previous_options_) net::SetDefaultLinkOptions(*previous_options_);
  previous_options_.reset();
}

}  // namespace app
