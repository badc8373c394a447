// Replay records from outside (a network client's records come from the server): every
// input goes through the validating check; an accepted one is read into a frame whose
// poses are applied to a headless slot table, written again, and the written record reads
// back and writes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/snapshot_table.h"
#include "present/replay_frame.h"
#include "present/replay_scene.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Roster bytes name players 0-21 of a side.
constexpr std::uint32_t kRosterCount = 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so reads past the end are caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  if (present::ValidateReplayRecord(bytes, kRosterCount) != present::ReplayRecordError::kOk) return 0;

  game::SnapshotTable table;
  table.ClaimPuckSlot(3);
  table.ClaimPlayerSlot(0);
  present::SlotReplayScene scene;
  scene.Begin(&table, true);
  present::ReplayFrame frame;
  const std::size_t read = frame.Read(bytes, &scene);
  Require(read != 0 && read <= bytes.size());
  frame.ApplyPlayers(nullptr, 0, scene);
  frame.ApplyPuck(nullptr, 0, scene);
  frame.ApplyOfficial(nullptr, 0, scene);
  scene.End();

  std::vector<std::uint8_t> first(present::kMaxReplayRecordBytes);
  const std::size_t written = frame.Write(first);
  Require(written != 0);
  first.resize(written);
  Require(present::ValidateReplayRecord(first, kRosterCount) == present::ReplayRecordError::kOk);
  present::ReplayFrame again;
  Require(again.Read(first) == written);
  std::vector<std::uint8_t> second(present::kMaxReplayRecordBytes);
  second.resize(again.Write(second));
  Require(second == first);
  return 0;
}
