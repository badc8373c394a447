#pragma once
// What the statistics recorder needs of the rest of the game, as small ports: the
// event bus it listens on and the match teams' clocks (the network role it reads
// from core/play_state.h). The game
// installs adapters over its own objects; tests install fakes.
#include <cstddef>
#include <cstdint>

namespace league {

// The parts of a delivered game event the league reads: its type and its payload
// with the byte count the event bus allocated for it (null and 0 when none).
struct EventView {
  int type = 0;
  const void* payload = nullptr;
  std::size_t payloadSize = 0;
};

// The event bus. A listener is called as callback(context, event), listeners of
// higher priority first, for every event whose listener mask meets its mask.
class EventSource {
 public:
  using Callback = int (*)(void* context, const EventView& event);
  virtual ~EventSource() = default;
  virtual void Subscribe(Callback callback, void* context, std::uint8_t priority, std::uint32_t mask) = 0;
  virtual void Unsubscribe(Callback callback, void* context) = 0;
};

// The match teams' clocks in 16.16 seconds, asked by league side (0 away, 1 home).
class TeamClockSource {
 public:
  virtual ~TeamClockSource() = default;
  virtual bool HasTeams() const = 0;
  virtual std::int32_t AttackZoneClock(int leagueSide) const = 0;
  virtual std::int32_t PossessionClock(int leagueSide) const = 0;
};

}  // namespace league
