#pragma once
// Animation records: one entry of the animation table, naming the clip an action
// plays, its frame range, its event frame and its blend cycle. The playback
// arithmetic (stepping a time through the clip, syncing a blend to a cycle phase)
// lives here so the controller and the tools share it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_io.h"
#include "core/lists.h"
#include "game/action_codes.h"

namespace game {

// The raw values of one table record, as stored in the art file.
struct AnimRecordFields {
  std::string clip_name;
  std::string action_name;
  std::int16_t first = 0;
  std::int16_t last = 0;
  std::int16_t divisor = 0;  // 0: one-shot clip; d > 0: loops at d frames per second
  std::int16_t event = 0;
  std::int16_t end = 0;
  std::int16_t blend = 0;  // blend flag / cycle count
  std::int16_t cycle_start = 0;
  std::int16_t cycle_end = 0;
  std::int16_t cycle_wraps = 0;
};

// The table chunk stores records of 98 bytes: 32 unused bytes, the clip name
// NUL-padded to 16, the action name NUL-padded to 32, then nine little-endian i16
// in AnimRecordFields order.
inline constexpr std::size_t kAnimRecordSize = 98;
inline constexpr std::size_t kAnimClipNameField = 16;
inline constexpr std::size_t kAnimActionNameField = 32;

// Reads every whole record of a table chunk payload. Names are bounded by their
// fields. Trailing bytes too short for a record are ignored with a warning.
std::vector<AnimRecordFields> ReadAnimRecords(std::span<const std::uint8_t> payload);

// Appends one record in the chunk's layout. Names longer than their field (one
// byte is kept for the NUL) are the caller's error and are truncated here.
void WriteAnimRecord(core::ByteWriter& out, const AnimRecordFields& fields);

// Step results.
enum AnimStepResult : int {
  kAnimStepRunning = 0,
  kAnimStepEnded = 1,
  kAnimStepEvent = 2,
  kAnimStepLooped = 3,
};

// What a clip lookup knows of a clip name: its index in the clip name table and
// the art side's clip object (opaque to the simulation).
struct ClipBinding {
  int index = kAnimClipNone;
  const void* clip = nullptr;
};

// The art side's clip section, as the animation records see it. The engine
// adapter implements it; headless runs have none.
class ClipLookup {
 public:
  virtual ~ClipLookup() = default;
  // False when the name is not among the loaded clips.
  virtual bool Find(std::string_view clip_name, ClipBinding& binding) const = 0;
};

struct AnimRecord {
  ActionCode code = AC_NONE;
  float event_frame = 0.0f;
  float duration = 0.0f;  // frames from the event frame to the end frame
  float frame_step = 0.0f;
  float first = 0.0f;
  float last = 0.0f;
  int divisor = 0;
  float wrap_target = 0.0f;  // the first frame again: where a loop restarts
  int blend = 0;
  float cycle_start = 0.0f;
  float cycle_rate = 0.0f;  // 1 / cycle length, 0 without a cycle
  std::uint16_t cycle_length = 0;  // also the blend length in frames
  int clip_index = kAnimClipNone;
  const void* clip = nullptr;  // the bound clip; null plays no skeleton
  std::string clip_name;

  // Derives a record from its stored values; the action code is AC_NONE when the
  // action name is unknown.
  static AnimRecord FromFields(const AnimRecordFields& fields);

  bool Loops() const { return divisor != 0; }

  // Advances time by one frame's worth at the rate (a larger rate plays slower)
  // and returns an AnimStepResult. A rate that is not positive and finite holds.
  int StepTime(float& time, float rate) const;

  // The frame at which a cycle phase (0-1) of this record falls.
  float PhaseToFrame(float phase) const;

  // Binds the record to its clip through the lookup: true when the clip is found
  // and has an index other than kAnimClipNone. A clip the lookup does not know
  // leaves the record unbound (no clip; the index stays). Without a lookup the
  // index comes from the clip name table and there is no clip: the record still
  // times, loops and fires events.
  bool Bind(const ClipLookup* lookup);
};

// One record in its action's list.
class AnimNode : public core::ListItem {
 public:
  explicit AnimNode(AnimRecord r) : record(std::move(r)) {}
  int Compare(const core::ListItem&) const override { return 0; }
  AnimRecord record;
};

// The animation records by action code: one list per code 0-160. Filled once (at
// start-up, or by a headless runner) and read-only afterwards.
class AnimLibrary {
 public:
  // Draws a value in [0, n); the core generator by default.
  using RandomRangeFn = std::uint32_t (*)(std::uint32_t n);

  AnimLibrary() = default;
  ~AnimLibrary() { Free(); }
  AnimLibrary(const AnimLibrary&) = delete;
  AnimLibrary& operator=(const AnimLibrary&) = delete;

  // Appends the record to its action's list; false (and nothing kept) for a
  // record without a valid action code.
  bool Add(AnimRecord record);
  // A record of the action: index -1 with several records draws one at random; an
  // index inside the list takes that one; a single record answers any index of 0
  // or less. Null otherwise.
  const AnimRecord* Pick(ActionCode code, int index = -1);
  // The first record playing that clip index (0-95) in list order, or null when none
  // does. A replay asks for every figure's clips each frame, so the answer comes from an
  // index by clip id, built at the first lookup after the records changed; the last hit
  // is kept as cached().
  const AnimRecord* FindById(int clip_index);
  // The n-th node of an action's list, or null. Its record may be rebound through it (a
  // new clip index), so the clip index is built again at the next FindById.
  AnimNode* NodeAt(int list, int n) const;
  // The number of records of an action.
  int Count(int list) const;
  // Allocates the empty lists (dropping any records) and clears the find cache.
  void AllocLists();
  // Deletes every record; the lists stay.
  void Clear();
  // Deletes every record and the lists.
  void Free();

  void SetRandomSource(RandomRangeFn source);
  const AnimRecord* cached() const { return cache_; }

 private:
  using Lists = std::array<core::ListHeader, kActionCodeCount>;
  AnimNode* Node(int list, int n) const;
  void BuildClipIndex();

  std::unique_ptr<Lists> lists_;
  const AnimRecord* cache_ = nullptr;
  // The first record of each clip id; valid while clip_index_built_.
  std::array<const AnimRecord*, kAnimClipNone> clip_index_{};
  mutable bool clip_index_built_ = false;
  RandomRangeFn random_ = nullptr;
};

extern AnimLibrary g_AnimLibrary;

// The animation-table chunk of the art files.
inline constexpr std::uint32_t kAnimTableChunkId = 0x8201;

// Art-file loader results.
enum AnimLoadResult : int { kAnimLoadHandled = 0, kAnimLoadNotMine = 1, kAnimLoadError = 2 };

// Fills a library from animation-table chunks. Records whose action name is not
// in the action table are dropped.
class AnimTableLoader {
 public:
  explicit AnimTableLoader(AnimLibrary& library = g_AnimLibrary) : library_(library) {}
  // An AnimLoadResult: not mine for any chunk other than the table.
  int Load(std::uint32_t chunk_id, std::span<const std::uint8_t> payload);

 private:
  AnimLibrary& library_;
};

// Walks an art file image (a root chunk holding top-level chunks, each a u16 id
// and a u32 size counting its 6-byte header) and gives every table chunk to the
// loader; other chunks are skipped. A broken container (a header outside the
// image or its parent, a size below 6) loads nothing and gives kAnimLoadError.
int LoadAnimTable(std::span<const std::uint8_t> image, AnimLibrary& library = g_AnimLibrary);
// The walk alone: the payloads of the table chunks in file order, or
// kAnimLoadError (and no payloads) for a broken container.
int FindAnimTableChunks(std::span<const std::uint8_t> image, std::vector<std::span<const std::uint8_t>>& payloads);
// The same for a file; a file that cannot be read gives kAnimLoadError.
int LoadAnimTableFile(const std::string& path, AnimLibrary& library = g_AnimLibrary);

}  // namespace game
