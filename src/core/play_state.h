#pragma once
// Two facts about the running match that many subsystems ask: this machine's role in
// a network game and the replay state. The role is asked here, in one place: the
// network layer installs the source of its role byte, and the scheduler, the
// controllers, the simulation, the statistics recorder and the shell read it. The
// replay state belongs to the replay manager; this is the one name for its values.
#include <cstdint>
#include <functional>

namespace core {

// The network game's role byte.
enum class NetRole : std::int32_t {
  kNone = 0,  // no network match
  kServer = 1,
  kClient = 2,
  kStopping = 3,
  kLeaving = 4,
};

// What the replay manager is showing.
enum class ReplayState : std::int32_t {
  kLive = 0,
  kManualReplay = -1,
  kReplayClip = -2,  // an automatic replay clip plays
};

// Where the role comes from. Installed before the game thread starts and removed
// after it stops; an empty source answers kNone (no network match).
using NetRoleSource = std::function<NetRole()>;
// Installs the source and returns the previous one (tests restore it).
NetRoleSource SetNetRoleSource(NetRoleSource source);
NetRole CurrentNetRole();
inline bool IsNetClient() { return CurrentNetRole() == NetRole::kClient; }

}  // namespace core
