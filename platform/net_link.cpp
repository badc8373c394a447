// Address text and the host name, shared by both transports.
#include "platform/net_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace platform {

std::string FormatNetAddress(NetAddress address) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (address.host >> 24) & 0xFF, (address.host >> 16) & 0xFF,
                (address.host >> 8) & 0xFF, address.host & 0xFF, address.port);
  return text;
}

bool ResolveNetAddress(std::string_view text, std::uint16_t default_port, NetAddress* out) {
  if (text.empty() || text.size() > 255) return false;
  std::string_view host = text;
  std::uint16_t port = default_port;
  // The last colon splits off the port; without one, the whole text is the host and default_port
  // stands.
  std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    host = text.substr(0, colon);
    std::string_view digits = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The digits must be used up to the end, so "80x" fails, as do an empty port, 0 and 65536. The
    // range is tested before the value is narrowed to 16 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 65535) {
      return false;
    }
    port = static_cast<std::uint16_t>(value);
  }
  if (host.empty()) return false;
  std::string name(host);
  in_addr numeric{};
  // Numeric text is settled here, without a name lookup that could block.
  if (inet_pton(AF_INET, name.c_str(), &numeric) == 1) {
    *out = NetAddress{ntohl(numeric.s_addr), port};
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing an address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      sockaddr_in ipv4;
      std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
      *out = NetAddress{ntohl(ipv4.sin_addr.s_addr), port};
      ok = true;
      break;
    }
  }
  freeaddrinfo(found);
  return ok;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  // gethostname need not terminate a name it had to cut short.
  name[sizeof name - 1] = 0;
  return name;
}

}  // namespace platform
