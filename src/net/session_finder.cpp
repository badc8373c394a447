/*
 * Runs session discovery from one pump, Service, which needs a millisecond clock that never runs
 * backwards, since ages are unsigned differences. Each call first drains waiting datagrams,
 * answering queries while an offer is set and recording replies while searching, then sends a
 * query if one is due, and last drops silent sessions. Search and StopSearch only set state that
 * the next Service acts on.
 */
#include "net/session_finder.h"

#include <algorithm>

#include "platform/log.h"

namespace net {

void SessionFinder::Search(std::optional<platform::NetAddress> direct, std::uint16_t finder_port) {
  searching_ = true;
  direct_ = direct;
  finder_port_ = finder_port;
  // With no last query time the next Service sends a query at once instead of waiting out the
  // interval.
  last_query_ms_.reset();
}

void SessionFinder::StopSearch() {
  searching_ = false;
  last_query_ms_.reset();
}

void SessionFinder::Service(platform::NetLink& link, std::uint64_t now_ms) {
  // The spare byte lets an oversized datagram show a size other than the valid one.
  std::uint8_t buffer[kFinderDatagramSize + 1];
  // The cap keeps a flood of datagrams from holding the caller; what is left waits for the next
  // call.
  for (int i = 0; i < kDatagramsPerService; ++i) {
    platform::NetAddress from;
    std::size_t size = 0;
    bool truncated = false;
    if (!link.ReceiveDatagram(&from, buffer, sizeof buffer, &size, &truncated)) break;
    if (truncated || size != kFinderDatagramSize) continue;
    std::span<const std::uint8_t> bytes(buffer, size);
    if (offer_) {
      if (auto query = ReadFinderQuery(bytes)) {
        if (query->version == version_ && query->application == application_) Answer(link, from, now_ms);
        continue;
      }
    }
    if (searching_) {
      if (auto reply = ReadFinderReply(bytes)) {
        if (reply->version == version_ && reply->application == application_) Record(*reply, from, now_ms);
      }
    }
  }

  if (searching_ && (!last_query_ms_ || now_ms - *last_query_ms_ >= kQueryIntervalMs)) {
    last_query_ms_ = now_ms;
    std::uint8_t query[kFinderDatagramSize];
    std::size_t size = WriteFinderQuery(query, FinderQuery{version_, application_});
    if (direct_) {
      link.SendDatagram(*direct_, {query, size});
    } else {
      for (platform::NetAddress target : link.BroadcastAddresses()) {
        target.port = finder_port_;
        link.SendDatagram(target, {query, size});
      }
    }
  }

  std::erase_if(sessions_, [&](const FoundSession& s) { return now_ms - s.last_seen_ms >= kExpiryMs; });
}

// Limits replies by a one-second window for each host and port, opened by its first query: queries
// at 0, 100, 200 and 300 ms are answered, one at 400 is refused, and one at 1000 opens a new
// window. When the table is full only expired windows are removed; if none has expired, a new
// source is refused.
bool SessionFinder::Allow(platform::NetAddress from, std::uint64_t now_ms) {
  auto key = std::make_pair(from.host, from.port);
  auto found = sources_.find(key);
  if (found == sources_.end()) {
    if (sources_.size() >= kMaxSources) {
      std::erase_if(sources_, [&](const auto& entry) { return now_ms - entry.second.start_ms >= 1000; });
      if (sources_.size() >= kMaxSources) return false;
    }
    found = sources_.emplace(key, Window{now_ms, 0}).first;
  }
  Window& window = found->second;
  if (now_ms - window.start_ms >= 1000) window = Window{now_ms, 0};
  if (window.count >= kRepliesPerSecond) return false;
  ++window.count;
  return true;
}

void SessionFinder::Answer(platform::NetLink& link, platform::NetAddress from, std::uint64_t now_ms) {
  if (!Allow(from, now_ms)) return;
  FinderReply reply;
  reply.version = version_;
  reply.application = application_;
  reply.instance = offer_->instance;
  reply.game_port = offer_->game_port;
  // The reply has one byte for each of these, and a plain cast would turn 300 into 44.
  reply.max_players = static_cast<std::uint8_t>(std::min<std::uint32_t>(offer_->max_players, 255));
  reply.user3 = static_cast<std::uint8_t>(std::min<std::uint32_t>(offer_->user3, 255));
  reply.user4 = static_cast<std::uint8_t>(std::min<std::uint32_t>(offer_->user4, 255));
  reply.name = offer_->name;
  std::uint8_t bytes[kFinderDatagramSize];
  std::size_t size = WriteFinderReply(bytes, reply);
  if (size && link.SendDatagram(from, {bytes, size})) ++replies_sent_;
}

void SessionFinder::Record(const FinderReply& reply, platform::NetAddress from, std::uint64_t now_ms) {
  // The host is taken from the datagram, but the port is the game port the reply announces.
  platform::NetAddress address{from.host, reply.game_port};
  auto same = [&](const FoundSession& s) { return s.instance == reply.instance && s.address == address; };
  auto found = std::find_if(sessions_.begin(), sessions_.end(), same);
  if (found == sessions_.end()) {
    // A full list turns away new sessions only; known ones are still refreshed below.
    if (sessions_.size() >= kMaxSessions) return;
    found = sessions_.insert(sessions_.end(), FoundSession{});
    // Once a session: its later answers only refresh the entry.
    platform::LogF("Network: found the session \"%s\" at %s", reply.name.c_str(),
                   platform::FormatNetAddress(address).c_str());
  }
  found->address = address;
  found->name = reply.name;
  found->instance = reply.instance;
  found->user3 = reply.user3;
  found->user4 = reply.user4;
  found->max_players = reply.max_players;
  found->last_seen_ms = now_ms;
}

}  // namespace net
