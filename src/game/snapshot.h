#pragma once
// The replay-frame snapshot as the simulation sees it. Every actor owns one entry;
// its SyncRenderNode writes the integer position, heading and flags there, and the
// presentation draws (and records replays) from the entries. The slot table itself
// belongs to the presentation, which installs it through SetSnapshotSlots.
#include <cstdint>

namespace game {

class AnimController;

// Nine 32-bit words. The last one is a figure handle (0 = no figure bound), never an
// address: entries are copied into replay records and sent to network clients.
struct SnapshotEntry {
  std::uint32_t presentation_word = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t animation = 0;  // clip time * 65536 in bits 0-23, clip id in bits 24-31
  std::uint32_t heading = 0;    // 10-bit heading
  std::uint32_t flags = 0;
  std::uint32_t presentation_word2 = 0;
  std::uint32_t figure = 0;
};

// Snapshot slot numbers: players 0-11, the official 12, the puck 13, the nets 15 and 16;
// 14 is the manual replay's subject marker, which only a replay claims.
constexpr int kOfficialSnapshotSlot = 12;
constexpr int kPuckSnapshotSlot = 13;
constexpr int kReplayMarkerSlot = 14;
constexpr int kNetSnapshotSlotA = 15;  // entity types with bit 64 set
constexpr int kNetSnapshotSlotB = 16;
constexpr int kSnapshotSlotCount = 17;

// A slot table that can keep a claimed slot off the screen without giving up the claim:
// a replay hides the live players (or the puck, or the official) that the frames it shows
// did not record, and shows them again when those frames have them or the replay ends.
// A hidden slot keeps its entry and its claim; only its figure is not drawn.
class SnapshotHiding {
 public:
  virtual ~SnapshotHiding() = default;
  virtual void SetSlotHidden(int slot, bool hidden) = 0;
  virtual bool IsSlotHidden(int slot) const = 0;
};

class SnapshotSlots {
 public:
  virtual ~SnapshotSlots() = default;
  // Each claim marks its slot present, creates the slot's scene entity and returns the slot.
  virtual int ClaimPlayerSlot(std::uint32_t type_code) = 0;
  virtual int ClaimOfficialSlot(std::int32_t entity_type) = 0;
  virtual int ClaimPuckSlot(std::int32_t entity_type) = 0;
  virtual int ClaimNetSlot(std::int32_t entity_type) = 0;
  // The entry of a slot, or null for a number that names none.
  virtual SnapshotEntry* GetSlot(int slot) = 0;
  virtual void ReleaseSlot(int slot) = 0;
  // Stores the animation controller that poses the figure behind a handle.
  virtual void SetFigureAnimation(std::uint32_t figure, AnimController* controller) = 0;
  // Whether a slot is claimed, and the kind word it was claimed with (bit 15 the side).
  virtual bool IsPresent(int slot) const = 0;
  virtual std::uint32_t type_code(int slot) const = 0;
  // A replay's own claim of a given free slot: a recorded player who is not on the ice
  // live (slots 0-11, his kind word) or the subject marker (slot 14, kind 9). The replay
  // releases it with ReleaseSlot. False when the slot is taken or the table has none.
  virtual bool ClaimReplaySlot(int /*slot*/, std::uint32_t /*kind_word*/) { return false; }
  // The table's hiding of claimed slots, or null when it has none.
  virtual SnapshotHiding* Hiding() { return nullptr; }
};

// The installed slot table, or null (then actors have no snapshot entry).
SnapshotSlots* GetSnapshotSlots();
// Installs a table; returns the previous one.
SnapshotSlots* SetSnapshotSlots(SnapshotSlots* slots);

}  // namespace game
