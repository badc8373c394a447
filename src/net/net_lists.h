#pragma once
// The network layer's lists: the link's player records kept in ascending id order
// (InsertSorted with ComparePlayerId), and the sessions a client has found
// (SessionEntry, counted by SessionCount).
#include <cstdint>
#include <string>

#include "core/lists.h"

namespace net {

// Returns 0 when node belongs in front of element.
using ListCompare = int (*)(const core::ListItem& node, const core::ListItem& element);

// Inserts node in front of the first element e with compare(node, e) == 0, or at the
// tail when there is none.
void InsertSorted(core::ListHeader& list, ListCompare compare, core::ListItem* node);

// A player of the session, as the link knows it.
struct PlayerRecord : core::ListItem {
  std::uint32_t id = 0;
  std::string short_name;
  std::string long_name;
  std::uint32_t kind = 1;  // a player (not a group)
  std::uint32_t flags = 0;
};

inline constexpr std::uint32_t kPlayerFlagLocal = 0x8;
inline constexpr std::uint32_t kPlayerFlagServer = 0x100;

// 0 when node's id is smaller than element's (unsigned), so equal ids keep their
// arrival order.
int ComparePlayerId(const core::ListItem& node, const core::ListItem& element);

// One session found on the LAN.
struct SessionEntry : core::ListItem {
  static constexpr std::size_t kMaxName = 31;
  std::string name;              // at most kMaxName characters
  std::uint32_t host = 0;        // IPv4, host order
  std::uint16_t port = 0;        // the host's game (ENet) port
  std::uint32_t instance = 0;    // the session's instance id
  std::uint32_t user3 = 0;       // the server's bound remote count
  std::uint32_t user4 = 0;       // the server's remote capacity
  std::uint32_t max_players = 0;
  std::uint64_t last_seen_ms = 0;
};

// With a null entry the number of sessions in the list; with an entry 1 when it is
// in the list, else 0.
std::uint32_t SessionCount(core::ListHeader& sessions, const SessionEntry* entry);

}  // namespace net
