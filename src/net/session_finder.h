#pragma once
// SessionFinder: finds sessions on the LAN and answers for the one hosted here, over
// the datagrams of a platform::NetLink. A searcher sends a query every 0.5 s to the
// broadcast addresses (or to one host when joining directly) and keeps each session
// that replies, by instance id and address, until it has been silent for 3 s. A host
// answers queries of this application and version with a 64-byte reply, at most 4
// replies per second to one source address.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/link_wire.h"
#include "platform/net_link.h"

namespace net {

struct SessionOffer {
  std::string name;
  std::uint32_t instance = 0;
  std::uint16_t game_port = 0;
  std::uint32_t max_players = 0;
  std::uint32_t user3 = 0;
  std::uint32_t user4 = 0;
};

struct FoundSession {
  platform::NetAddress address;  // the replying host and its game port
  std::string name;
  std::uint32_t instance = 0;
  std::uint32_t user3 = 0;
  std::uint32_t user4 = 0;
  std::uint32_t max_players = 0;
  std::uint64_t last_seen_ms = 0;
};

class SessionFinder {
 public:
  static constexpr std::uint64_t kQueryIntervalMs = 500;
  static constexpr std::uint64_t kExpiryMs = 3000;
  static constexpr std::uint32_t kRepliesPerSecond = 4;
  static constexpr std::size_t kMaxSources = 256;
  static constexpr std::size_t kMaxSessions = 64;
  static constexpr int kDatagramsPerService = 64;

  SessionFinder(const Guid& application, std::uint16_t version) : application_(application), version_(version) {}

  // Host side: answer queries with this session (user words change with each call).
  void Offer(const SessionOffer& offer) { offer_ = offer; }
  void StopOffering() { offer_.reset(); }
  bool offering() const { return offer_.has_value(); }
  SessionOffer* offer() { return offer_ ? &*offer_ : nullptr; }

  // Searcher side: ask one host directly, or (no direct address) the broadcast
  // addresses of the link on finder_port.
  void Search(std::optional<platform::NetAddress> direct, std::uint16_t finder_port);
  void StopSearch();
  bool searching() const { return searching_; }

  // Reads waiting datagrams, answers, queries when due and forgets silent sessions.
  void Service(platform::NetLink& link, std::uint64_t now_ms);

  const std::vector<FoundSession>& sessions() const { return sessions_; }
  std::uint32_t replies_sent() const { return replies_sent_; }

 private:
  void Answer(platform::NetLink& link, platform::NetAddress from, std::uint64_t now_ms);
  void Record(const FinderReply& reply, platform::NetAddress from, std::uint64_t now_ms);
  bool Allow(platform::NetAddress from, std::uint64_t now_ms);

  Guid application_;
  std::uint16_t version_;
  std::optional<SessionOffer> offer_;
  bool searching_ = false;
  std::optional<platform::NetAddress> direct_;
  std::uint16_t finder_port_ = kDefaultFinderPort;
  std::optional<std::uint64_t> last_query_ms_;
  std::vector<FoundSession> sessions_;
  struct Window {
    std::uint64_t start_ms = 0;
    std::uint32_t count = 0;
  };
  std::map<std::pair<std::uint32_t, std::uint16_t>, Window> sources_;
  std::uint32_t replies_sent_ = 0;
};

}  // namespace net
