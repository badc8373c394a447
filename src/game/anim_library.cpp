/*
 * Turns the animation table of an art file into records grouped by action code and looks them up
 * for playback. Loading goes from file to image to table chunks to fixed-size records, and the
 * container is walked to its end before the first record is added. Pick chooses among an action's
 * records, while FindById goes by clip index through an index built on demand. Adding, clearing
 * and handing out a node mark that index stale. AnimRecord also holds the frame stepping used by
 * the playback channels.
 */
#include "game/anim_library.h"

#include <cmath>
#include <cstdio>

#include "core/data_files.h"
#include "core/random.h"
#include "platform/log.h"

namespace game {

// Reads whole records only: the reader is cut to count times the record size, so trailing bytes
// are logged and not parsed. WriteAnimRecord emits the fields in this same order, and the two must
// change together.
std::vector<AnimRecordFields> ReadAnimRecords(std::span<const std::uint8_t> payload) {
  const std::size_t count = payload.size() / kAnimRecordSize;
  if (payload.size() % kAnimRecordSize != 0) {
    platform::LogF("animation table: ignoring %zu trailing bytes after %zu records",
                   payload.size() % kAnimRecordSize, count);
  }
  std::vector<AnimRecordFields> records;
  records.reserve(count);
  core::ByteReader in(payload.first(count * kAnimRecordSize));
  for (std::size_t i = 0; i < count; ++i) {
    AnimRecordFields f;
    in.Skip(32);
    f.clip_name = in.FixedString(kAnimClipNameField);
    f.action_name = in.FixedString(kAnimActionNameField);
    f.first = in.I16();
    f.last = in.I16();
    f.divisor = in.I16();
    f.event = in.I16();
    f.end = in.I16();
    f.blend = in.I16();
    f.cycle_start = in.I16();
    f.cycle_end = in.I16();
    f.cycle_wraps = in.I16();
    records.push_back(std::move(f));
  }
  return records;
}

void WriteAnimRecord(core::ByteWriter& out, const AnimRecordFields& f) {
  out.Zeros(32);
  out.FixedString(std::string_view(f.clip_name).substr(0, kAnimClipNameField - 1),
                  kAnimClipNameField);
  out.FixedString(std::string_view(f.action_name).substr(0, kAnimActionNameField - 1),
                  kAnimActionNameField);
  for (std::int16_t v : {f.first, f.last, f.divisor, f.event, f.end, f.blend, f.cycle_start,
                         f.cycle_end, f.cycle_wraps}) {
    out.I16(v);
  }
}

AnimRecord AnimRecord::FromFields(const AnimRecordFields& f) {
  AnimRecord r;
  r.code = ActionCodeFromName(f.action_name);
  r.first = f.first;
  r.last = f.last;
  r.wrap_target = f.first;
  r.divisor = f.divisor;
  // A one-shot clip plays at 30 frames per second like the default loops.
  r.frame_step = 1.0f / static_cast<float>(f.divisor > 0 ? f.divisor : 30);
  r.event_frame = f.event;
  // An event after the end frame wraps through the last and first frames.
  r.duration = f.event <= f.end
                   ? static_cast<float>(f.end - f.event)
                   : static_cast<float>((f.last - f.event) + (f.end - f.first + 1));
  r.blend = f.blend;
  r.cycle_start = f.cycle_start;
  int length = 0;
  // Without blend there is no cycle. A wrapping cycle from 25 to 5 in a clip of 0 to 30 is 5 + 6 =
  // 11 frames; an empty one takes the blend value as its length if that is above 1.
  if (f.blend != 0) {
    length = f.cycle_end - f.cycle_start;
    if (f.cycle_start > f.cycle_end && f.cycle_wraps != 0) {
      length = (f.last - f.cycle_start) + (f.cycle_end - f.first + 1);
    }
    if (length == 0 && f.blend > 1) length = f.blend;
  }
  if (length < 0) length = 0;  // a reversed cycle without the wrap flag has none
  r.cycle_length = static_cast<std::uint16_t>(length);
  r.cycle_rate = length > 0 ? 1.0f / static_cast<float>(length) : 0.0f;
  r.clip_index = AnimClipIndexFromName(f.clip_name);
  r.clip_name = f.clip_name;
  return r;
}

int AnimRecord::StepTime(float& time, float rate) const {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return kAnimStepRunning;
  const bool backward = first > last;
  // A rate of 1/30 moves one frame per step and 1/15 half a frame, which is why a larger rate
  // plays slower.
  const float dt = ((1.0f / 30.0f) / rate) * (backward ? -1.0f : 1.0f);
  const float t = time + dt;
  // Strict before and inclusive after: a step that lands on the event reports it, and the next
  // one, starting there, does not.
  const bool crossed_event = backward ? (time > event_frame && t <= event_frame)
                                      : (time < event_frame && t >= event_frame);
  const bool past_last = backward ? t <= last : t >= last;
  if (!past_last) {
    time = t;
    return crossed_event ? kAnimStepEvent : kAnimStepRunning;
  }
  if (divisor == 0) {
    time = last;
    // An event crossed in the final step wins over the end, which the next step then reports.
    // Later steps go on returning the end, as time stays on last.
    return crossed_event ? kAnimStepEvent : kAnimStepEnded;
  }
  const float span = std::fabs(last - first);
  if (span == 0.0f) {
    time = first;
  } else {
    // The overshoot carries into the next round: from 9.5 by 1 in a clip of 0 to 10 gives 0.5. The
    // floor drops whole rounds when a step is longer than the clip.
    const float over = (std::fabs(dt) - std::fabs(last - time)) / span;
    const float part = (over - std::floor(over)) * span;
    time = backward ? first - part : first + part;
  }
  return crossed_event ? kAnimStepEvent : kAnimStepLooped;
}

float AnimRecord::PhaseToFrame(float phase) const {
  float f = cycle_rate != 0.0f ? cycle_start + phase / cycle_rate : cycle_start;
  // A frame past the last one wraps: start 25, 20 frames and phase 0.5 give 35, which in a clip of
  // 0 to 30 becomes 5.
  if (f > last) f = f - last + first;
  return f;
}

bool AnimRecord::Bind(const ClipLookup* lookup) {
  if (lookup == nullptr) {
    clip = nullptr;
    clip_index = AnimClipIndexFromName(clip_name);
    return clip_index != kAnimClipNone;
  }
  ClipBinding binding;
  if (!lookup->Find(clip_name, binding)) {
    clip = nullptr;
    return false;
  }
  clip = binding.clip;
  clip_index = binding.index;
  return clip_index != kAnimClipNone;
}

AnimLibrary g_AnimLibrary;

bool AnimLibrary::Add(AnimRecord record) {
  if (record.code < 0 || record.code >= kActionCodeCount) return false;
  if (!lists_) AllocLists();
  const int code = record.code;
  (*lists_)[static_cast<std::size_t>(code)].AddTail(new AnimNode(std::move(record)));
  clip_index_built_ = false;
  return true;
}

int AnimLibrary::Count(int list) const {
  if (!lists_ || list < 0 || list >= kActionCodeCount) return 0;
  return (*lists_)[static_cast<std::size_t>(list)].Count();
}

AnimNode* AnimLibrary::NodeAt(int list, int n) const {
  // The caller gets a node it can change, its clip index included, so the index is rebuilt at the
  // next FindById. A change made after that would go unseen.
  clip_index_built_ = false;
  return Node(list, n);
}

AnimNode* AnimLibrary::Node(int list, int n) const {
  if (!lists_ || list < 0 || list >= kActionCodeCount || n < 0) return nullptr;
  core::ListLink* link = (*lists_)[static_cast<std::size_t>(list)].FirstLink();
  for (int i = 0; i < n && core::ListHeader::IsNode(link); ++i) link = link->successor;
  return core::ListHeader::IsNode(link) ? static_cast<AnimNode*>(static_cast<core::ListItem*>(link))
                                        : nullptr;
}

const AnimRecord* AnimLibrary::Pick(ActionCode code, int index) {
  const int count = Count(code);
  if (count == 0) return nullptr;
  int n = -1;
  // A draw is made only when there is a choice, so a single record leaves the random sequence
  // alone. The remainder keeps a custom source within the list. Of 3 records, index 3 finds none.
  if (index == -1 && count > 1) {
    const RandomRangeFn draw = random_ != nullptr ? random_ : &core::RandomRange;
    n = static_cast<int>(draw(static_cast<std::uint32_t>(count)) % static_cast<std::uint32_t>(count));
  } else if (index >= 0 && index < count) {
    n = index;
  } else if (count == 1 && index <= 0) {
    n = 0;
  }
  AnimNode* node = n >= 0 ? Node(code, n) : nullptr;
  return node != nullptr ? &node->record : nullptr;
}

const AnimRecord* AnimLibrary::FindById(int clip_index) {
  if (clip_index < 0 || clip_index >= kAnimClipNone || !lists_) return nullptr;
  if (!clip_index_built_) BuildClipIndex();
  const AnimRecord* record = clip_index_[static_cast<std::size_t>(clip_index)];
  if (record != nullptr) cache_ = record;
  return record;
}

void AnimLibrary::BuildClipIndex() {
  clip_index_.fill(nullptr);
  clip_index_built_ = true;
  if (!lists_) return;
  for (core::ListHeader& list : *lists_) {
    for (core::ListLink* link = list.FirstLink(); core::ListHeader::IsNode(link); link = link->successor) {
      const AnimRecord& record = static_cast<AnimNode*>(static_cast<core::ListItem*>(link))->record;
      if (record.clip_index < 0 || record.clip_index >= kAnimClipNone) continue;
      // The first record wins: lowest action code, then the order of adding.
      const AnimRecord*& first = clip_index_[static_cast<std::size_t>(record.clip_index)];
      if (first == nullptr) first = &record;
    }
  }
}

void AnimLibrary::AllocLists() {
  Free();
  lists_ = std::make_unique<Lists>();
}

// Records returned by Pick and FindById live in these nodes, so no channel may still point at one.
// The stale clip index needs only its flag cleared, since FindById refills it before reading.
void AnimLibrary::Clear() {
  cache_ = nullptr;
  clip_index_built_ = false;
  if (!lists_) return;
  for (core::ListHeader& list : *lists_) list.DeleteAll();
}

void AnimLibrary::Free() {
  Clear();
  lists_.reset();
}

void AnimLibrary::SetRandomSource(RandomRangeFn source) { random_ = source; }

int AnimTableLoader::Load(std::uint32_t chunk_id, std::span<const std::uint8_t> payload) {
  if (chunk_id != kAnimTableChunkId) return kAnimLoadNotMine;
  for (const AnimRecordFields& fields : ReadAnimRecords(payload)) {
    if (!library_.Add(AnimRecord::FromFields(fields))) {
      platform::LogF("animation table: dropping the record of unknown action '%s'", fields.action_name.c_str());
    }
  }
  return kAnimLoadHandled;
}

namespace {

constexpr std::size_t kChunkHeaderSize = 6;

struct ChunkView {
  std::uint32_t id = 0;
  std::span<const std::uint8_t> payload;
};

// Reads the chunk header at offset inside [0, end) of the image; false when the
// header or the chunk it announces does not fit.
bool ReadChunkHeader(std::span<const std::uint8_t> image, std::size_t offset, std::size_t end,
                     ChunkView& chunk, std::size_t& next) {
  // The order matters with unsigned sizes: offset is compared with end before the subtraction,
  // which would otherwise wrap to a huge value.
  if (end > image.size() || offset > end || end - offset < kChunkHeaderSize) return false;
  core::ByteReader in(image.subspan(offset, kChunkHeaderSize));
  const std::uint32_t id = in.U16();
  const std::uint32_t size = in.U32();
  // The size includes the 6-byte header, so size 20 means 14 bytes of payload. Anything below 6
  // would wrap the payload length, and size 0 would leave the walk over the chunks standing still.
  if (size < kChunkHeaderSize || size > end - offset) return false;
  chunk.id = id;
  chunk.payload = image.subspan(offset + kChunkHeaderSize, size - kChunkHeaderSize);
  next = offset + size;
  return true;
}

}  // namespace

// Payloads are views into the image, which must outlive them. Bytes after the root chunk are
// ignored; a root with no table inside counts as handled with an empty list.
int FindAnimTableChunks(std::span<const std::uint8_t> image, std::vector<std::span<const std::uint8_t>>& payloads) {
  payloads.clear();
  ChunkView root;
  std::size_t root_end = 0;
  if (!ReadChunkHeader(image, 0, image.size(), root, root_end)) {
    platform::Log("animation table: the art file has no whole root chunk");
    return kAnimLoadError;
  }
  for (std::size_t offset = kChunkHeaderSize; offset < root_end;) {
    ChunkView chunk;
    std::size_t next = 0;
    if (!ReadChunkHeader(image, offset, root_end, chunk, next)) {
      platform::LogF("animation table: broken chunk header at offset %zu", offset);
      payloads.clear();
      return kAnimLoadError;
    }
    if (chunk.id == kAnimTableChunkId) payloads.push_back(chunk.payload);
    offset = next;
  }
  return kAnimLoadHandled;
}

int LoadAnimTable(std::span<const std::uint8_t> image, AnimLibrary& library) {
  // The whole container is checked first, so a broken file loads nothing.
  std::vector<std::span<const std::uint8_t>> tables;
  if (FindAnimTableChunks(image, tables) != kAnimLoadHandled) return kAnimLoadError;
  // Records are added to what the library already holds; it is not cleared first.
  AnimTableLoader loader(library);
  for (std::span<const std::uint8_t> payload : tables) {
    if (loader.Load(kAnimTableChunkId, payload) == kAnimLoadError) return kAnimLoadError;
  }
  return kAnimLoadHandled;
}

int LoadAnimTableFile(const std::string& path, AnimLibrary& library) {
  std::FILE* file = core::FileOpen(path.c_str(), "rb");
  if (file == nullptr) {
    platform::LogF("animation table: cannot open '%s'", path.c_str());
    return kAnimLoadError;
  }
  std::vector<std::uint8_t> image;
  bool ok = core::FileSeek(file, 0, 2) == 0;
  const std::int64_t size = ok ? core::FileTell(file) : -1;
  ok = ok && size >= 0 && core::FileSeek(file, 0, 0) == 0;
  if (ok) {
    image.resize(static_cast<std::size_t>(size));
    // An empty file passes here without a read and is refused later for lacking a root chunk.
    ok = image.empty() || core::FileRead(image.data(), 1, image.size(), file) == image.size();
  }
  core::FileClose(file);
  if (!ok) {
    platform::LogF("animation table: cannot read '%s'", path.c_str());
    return kAnimLoadError;
  }
  return LoadAnimTable(image, library);
}

}  // namespace game
