/*
 * Walks the linked lists to place a node in order and to count or find sessions; nodes are linked
 * in place, not copied.
 */
#include "net/net_lists.h"

namespace net {

void InsertSorted(core::ListHeader& list, ListCompare compare, core::ListItem* node) {
  for (core::ListLink* link = list.FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
    if (compare(*node, *static_cast<core::ListItem*>(link)) == 0) {
      core::ListHeader::InsertBefore(link, node);
      return;
    }
  }
  list.AddTail(node);
}

int ComparePlayerId(const core::ListItem& node, const core::ListItem& element) {
  return static_cast<const PlayerRecord&>(node).id < static_cast<const PlayerRecord&>(element).id ? 0 : 1;
}

std::uint32_t SessionCount(core::ListHeader& sessions, const SessionEntry* entry) {
  std::uint32_t count = 0;
  for (core::ListLink* link = sessions.FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
    // Entries are compared by address, so an equal copy of a listed session counts as absent.
    if (entry && link == static_cast<const core::ListLink*>(entry)) return 1;
    ++count;
  }
  return entry ? 0 : count;
}

}  // namespace net
