#pragma once
// The one catalogue of game events: type numbers, listener bits, the listener
// mask of every type, payload sizes and typed views of payloads. Subsystems
// add the names and payload views of the events they post here.
#include <cstddef>
#include <cstdint>

namespace core {

inline constexpr std::uint32_t kEventTypeCount = 221;  // types 0 to 220
inline constexpr std::uint32_t kEventTypeMax = 220;

// Listener bits; an event reaches every listener whose mask shares a bit with it.
enum EventListenerBit : std::uint32_t {
  kListenGameController = 0x00001,
  kListenCamera = 0x00002,
  kListenCommentary = 0x00004,
  kListenDirector = 0x00010,
  kListenScoreBox = 0x00040,
  kListenRenderBridge = 0x00080,
  kListenSound = 0x00100,
  kListenStatistics = 0x00200,
  kListenReplayClip = 0x00800,
  kListenScoreboard = 0x01000,
  kListenReplayRecorder = 0x02000,
  kListenScheduler = 0x04000,
  kListenReplayManager = 0x10000,
};

// The render bridge listens to more than its own bit.
inline constexpr std::uint32_t kRenderBridgeMask = 0x008C2;

// Event types the shell and the scheduler post or interpret.
enum EventType : std::uint32_t {
  kEvtFrontEndEntered = 29,
  kEvtPause = 33,
  kEvtReplayClip = 34,
  kEvtResume = 35,
  kEvtManualReplay = 36,
  kEvtPauseMenu = 37,
  kEvtEventsOnlyMode = 39,
  kEvtPreviousMode = 40,
  kEvtLocalMatchStarts = 122,
  kEvtPlayResumes = 125,
  kEvtIntermission = 165,
  kEvtEndScript = 172,
  kEvtReplayClipEndScript = 193,
  kEvtWipeFinished = 194,
  kEvtMatchLoading = 214,
};

// Bytes of payload a type carries in the bus's arena (0 for most types).
std::uint32_t EventPayloadSize(std::uint32_t type);

// The listener mask of every type, 222 words: every type starts as 0x200,
// then the rows of the catalogue are stored.
class EventTypeMaskTable {
 public:
  static constexpr std::size_t kWords = 222;
  EventTypeMaskTable();
  // 0 for a type outside 0 to 220 (never indexes past the table).
  std::uint32_t MaskOf(std::uint32_t type) const { return type <= kEventTypeMax ? masks_[type] : 0; }

 private:
  std::uint32_t masks_[kWords];
};

const EventTypeMaskTable& EventMasks();

// ---------------------------------------------------------------------------
// Events of the simulation (game/).

// A match side (0 home, 1 away) as the home flag that payload side words carry.
inline constexpr std::uint32_t HomeFlag(std::uint32_t match_side) { return match_side == 0 ? 1u : 0u; }

// Goal (52), 164 bytes: the words the simulation fills.
enum GoalWord : std::uint32_t {
  kGoalFlags = 0,
  kGoalPeriod = 1,
  kGoalMinute = 2,
  kGoalSecond = 3,
  kGoalStrength = 6,
  kGoalGameTime = 8,
  kGoalSide = 9,  // home flag of the scoring side
  kGoalScorerId = 10,
  kGoalScorerController = 11,
  kGoalScorerIsGoalie = 12,
};

}  // namespace core
