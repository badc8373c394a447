/*
 * Loads keyframe animations from chunks and plays them onto the nodes of a target. The loader
 * builds a tAnimation holding rotation and position channels; a controller bound to it and to a
 * target samples each channel at the current time and writes the result into the node that the
 * channel's joint index selects. Per-joint cursors remember the last key found, and searchPending
 * forces a fresh search once they may be stale. Bind has to come before the first pose, because it
 * sizes the cursors and joints without one are skipped. Blending evaluates one source into a
 * scratch pose borrowed from a shared pool and mixes it with the other in the target.
 */
#include "opal3d/animation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/fixed_math.h"
#include "opal3d/inventory.h"

namespace opal3d {

// ---- controllers ----

void tFrameController::SetTime(float value) {
  // NaN and infinity leave the current frame as it was.
  if (!std::isfinite(value)) return;
  SetFrame(core::FastFloatToInt(value));
}

void tFrameController::Tick() {
  // The callback runs before Update, so a frame it sets is already in place for this update.
  if (tick) tick(this);
  Update();
}

// ---- channels ----

const float* ReciprocalTable() {
  // Built once, on first use: entry i is 1/i rounded to six decimals, so entry 3 is 0.333333.
  // Entry 0 stays 0, and Locate relies on that for long spans.
  static const auto table = [] {
    std::array<float, 64> t{};
    for (int i = 1; i < 64; ++i) t[i] = static_cast<float>(std::round(1e6 / i) / 1e6);
    return t;
  }();
  return table.data();
}

// Stores n frames plus a 0xFFFF sentinel, so frames_[k + 1] can be read for the last key too.
// keyCount_ includes the sentinel, which is why the last real key is keyCount_ - 2. The frames
// must be strictly increasing and below 0xFFFF, as ReadChannel enforces.
void tKeyedChannel::SetFrames(const uint16_t* frames, int32_t n) {
  frames_.reset(new uint16_t[static_cast<size_t>(n) + 1]);
  std::copy(frames, frames + n, frames_.get());
  frames_[n] = 0xFFFF;
  keyCount_ = n + 1;
}

// Returns the last key at or before f, or 0 when f lies before the first key. With keys 0, 10, 20,
// 30 and f = 25, the search tries key 1, then key 2, and returns 2.
int32_t tKeyedChannel::FindKey(int32_t f) const {
  if (findKeyHook) findKeyHook();
  const int32_t last = keyCount_ - 2;  // the last real key
  if (last <= 0 || f < frames_[0]) return 0;
  if (f >= frames_[last]) return last;
  // frames[lo] <= f < frames[hi]: halve until they are neighbours.
  int32_t lo = 0, hi = last;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (frames_[mid] > f)
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

// Finds the key interval holding *f, clamping *f to the keys first, and returns the lower key's
// index. It also updates the cursor, sets *exact when the frame falls right on that key, and gives
// the fraction of the way to the next key in *t. Clamping makes the last key always exact, so the
// samplers never blend towards the sentinel.
int32_t tKeyedChannel::Locate(float* f, tChannelCursor* c, int32_t forceSearch, bool* exact, float* t) const {
  const int32_t last = keyCount_ - 2;
  // The frame comes from run-time callers: keep it on the keys.
  float x = *f;
  if (!(x >= frames_[0]))
    x = frames_[0];  // below the first key, or NaN
  else if (x > frames_[last])
    x = frames_[last];
  *f = x;
  int32_t k = c->k;
  const bool cursorValid = k >= 0 && k <= last;
  // The cursor is kept while the frame stays in its interval, and playback landing right on the
  // next key just steps forward; anything else searches. With keys 0, 10, 20 and the cursor at 0,
  // frame 10 steps to key 1 while frame 12 searches and also finds key 1.
  if (forceSearch || !cursorValid || !(frames_[k] <= x && x < frames_[k + 1])) {
    if (!forceSearch && cursorValid && k < last && frames_[k + 1] == x)
      ++k;
    else
      k = FindKey(core::FastFloatToInt(x));
    // A frame rounded up onto the next key still belongs to the interval below it.
    if (k > 0 && x < frames_[k]) --k;
    c->k = k;
  }
  // The span is that of this channel's keys even when the cursor is shared by
  // several channels of one node.
  const int32_t span = frames_[k + 1] - frames_[k];
  // Spans of 64 frames or more use entry 0, so t is 0 and the lower key's value holds until the
  // next key is reached. A span of 10 at 4 frames in gives t = 0.4.
  c->inverseSpan = ReciprocalTable()[span < 64 ? span : 0];
  *exact = x == frames_[k];
  *t = (x - frames_[k]) * c->inverseSpan;
  return k;
}

namespace {

// A packed field sign-extended from its width.
inline int32_t Field(uint32_t v, int shift, int bits) {
  const uint32_t raw = (v >> shift) & ((1u << bits) - 1);
  // Moves the field's top bit up to the sign bit, then shifts back arithmetically: in 11 bits,
  // 0x7FF becomes -1 and 0x400 becomes -1024.
  return static_cast<int32_t>(raw << (32 - bits)) >> (32 - bits);
}

}  // namespace

void tVectorChannel::Sample(float f, float* out, tChannelCursor* c, int32_t s) const {
  bool exact;
  float t;
  const int32_t k = Locate(&f, c, s, &exact, &t);
  const float* a = &values[static_cast<size_t>(k) * 3];
  if (exact) {
    std::copy(a, a + 3, out);
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = a[i] + t * (a[i + 3] - a[i]);
}

void tComponentChannel::Sample(float f, float* out, tChannelCursor* c, int32_t s) const {
  bool exact;
  float t;
  const int32_t k = Locate(&f, c, s, &exact, &t);
  const uint16_t a = values[k];
  // Writes only its own component and leaves the others in out alone, so several such channels can
  // drive one joint. Apply depends on this when it passes in the node's current values.
  out[component] = exact ? a : a + t * core::Signed16(a, values[k + 1]);
}

void tShortVectorChannel::Sample(float f, float* out, tChannelCursor* c, int32_t s) const {
  bool exact;
  float t;
  const int32_t k = Locate(&f, c, s, &exact, &t);
  const uint16_t* a = &values[static_cast<size_t>(k) * 3];
  for (int i = 0; i < 3; ++i) out[i] = exact ? a[i] : a[i] + t * core::Signed16(a[i], a[i + 3]);
}

void tPackedChannel::Sample(float f, float* out, tChannelCursor* c, int32_t s) const {
  bool exact;
  float t;
  const int32_t k = Locate(&f, c, s, &exact, &t);
  const uint32_t a = values[k];
  if (exact) {
    // Exact keys unpack unsigned while the blend below starts from a signed base. 0x400 gives
    // 32768 here and -32768 there, which are the same angle once StoreAngle cuts them to 16 bits.
    out[0] = static_cast<float>((a & 0x7FF) << 5);
    out[1] = static_cast<float>(((a >> 11) & 0x7FF) << 5);
    out[2] = static_cast<float>((a >> 22) << 6);
    return;
  }
  const uint32_t b = values[k + 1];
  static constexpr int kShift[3] = {0, 11, 22};
  static constexpr int kBits[3] = {11, 11, 10};
  static constexpr float kScale[3] = {32.0f, 32.0f, 64.0f};
  for (int i = 0; i < 3; ++i) {
    const int32_t base = Field(a, kShift[i], kBits[i]);
    // The difference modulo the field's width, as a signed number.
    const uint32_t mask = (1u << kBits[i]) - 1;
    // Bits of neighbouring fields are masked off, and wrapping takes the short way round: from
    // 0x7FF to 1 the difference is 2, so halfway gives (-1 + 0.5 * 2) * 32 = 0.
    const uint32_t diff = ((b >> kShift[i]) - (a >> kShift[i])) & mask;
    const int32_t d = static_cast<int32_t>(diff << (32 - kBits[i])) >> (32 - kBits[i]);
    out[i] = (static_cast<float>(base) + t * static_cast<float>(d)) * kScale[i];
  }
}

// ---- tAnimation ----

tController* tAnimation::NewController() {
  // Kind 1 looks in INVSTR and other kinds in INVETR, except that kind 0 prefers INVSTR when the
  // uid is present there.
  uint32_t section = targetKind == 1 ? INVSTR : INVETR;
  if (targetKind == 0 && g_Inventory.Find(INVSTR, targetUid)) section = INVSTR;
  // A missing entry, or one that is not a tNodeContainer, yields null. Bind accepts that, and
  // EvaluatePose does nothing when handed a null target.
  auto* target = dynamic_cast<tNodeContainer*>(g_Inventory.Find(section, targetUid));
  auto* controller = new tPoseController;
  controller->Bind(target, this);
  return controller;
}

// ---- pose controllers ----

void tAnimationController::Rewind() {
  // Raised before Update so that the next pose looks its keys up afresh instead of trusting
  // cursors left elsewhere in the animation.
  searchPending = 1;
  SetFrame(0);
  Update();
}

void tAnimationController::SetFrame(int32_t value) {
  frame = value;
  time = static_cast<float>(value);
}

// Keeps the fractional time for sampling beside the whole frame number; non-finite input changes
// neither.
void tAnimationController::SetTime(float value) {
  if (!std::isfinite(value)) return;
  frame = core::FastFloatToInt(value);
  time = value;
}

void tAnimationController::SetSource(tAnimationBase* animation) {
  // The cursors hold key indices of the previous animation, which mean nothing in the new one.
  searchPending = 1;
  source = animation;
}

void tAnimationController::EvaluatePose(tNodeContainer* target) {
  if (!source || !target) return;
  if (mirrored)
    ApplyMirroredPose(target);
  else
    ApplyPose(target);
}

void tAnimationController::ApplyPose(tNodeContainer* target) { Apply<false>(target); }
void tAnimationController::ApplyMirroredPose(tNodeContainer* target) { Apply<true>(target); }

// Takes one entry per node of the bound target, each a valid node index, for example 0, 2, 1 to
// swap the last two of three nodes. A rejected remap leaves the previous one in place. Apply
// indexes with these entries unchecked, so the range test here must stay.
bool tAnimationController::SetMirrorRemap(std::span<const uint32_t> remap) {
  if (!target_ || remap.size() != target_->GetNodeCount()) return false;
  for (uint32_t r : remap)
    if (r >= target_->GetNodeCount()) return false;
  mirrorRemap_.assign(remap.begin(), remap.end());
  return true;
}

// Only grows, and growing resets every cursor. Otherwise the old cursors remain, which is why Bind
// also sets searchPending. Both arrays keep the same size, so Apply checks just one of them.
void tAnimationController::ReserveCursors(uint32_t nodes) {
  if (nodes <= rotationCursors_.size()) return;
  rotationCursors_.assign(nodes, tChannelCursor{});
  positionCursors_.assign(nodes, tChannelCursor{});
}

namespace {

// Angles wrap at 65536: 65540 is stored as 4 and -1 as 65535.
inline uint16_t StoreAngle(float v) { return static_cast<uint16_t>(core::FastFloatToInt(v)); }

}  // namespace

template <bool kMirrored>
void tAnimationController::Apply(tNodeContainer* target) {
  auto* animation = static_cast<tAnimation*>(source);
  const uint32_t nodeCount = target->GetNodeCount();
  const size_t capacity = rotationCursors_.size();
  // A remap whose size differs from this target's node count is ignored, and each channel then
  // drives its own joint's node.
  const bool ownRemap = !kMirrored || mirrorRemap_.size() != nodeCount;
  // The node a channel drives: through the mirror remap while mirrored.
  auto nodeOf = [&](int32_t j) -> tNode* {
    // Joint indices come from the file as 32-bit values and may be negative here or exceed the
    // nodes or cursors; such channels are skipped.
    if (j < 0 || static_cast<uint32_t>(j) >= nodeCount || static_cast<size_t>(j) >= capacity) return nullptr;
    if (ownRemap) return target->GetNode(static_cast<uint32_t>(j));
    return target->GetNodeAt(mirrorRemap_[static_cast<size_t>(j)]);
  };
  // A node driven by several channels in a row is mirrored once, after its last.
  auto lastOfJoint = [](const tChannelList& list, size_t i) {
    // Only neighbours in the list are compared, so a joint's channels must be adjacent; two
    // separate runs would each be mirrored and undo one another's sign flips.
    return i + 1 >= list.size() || list[i + 1]->jointIndex != list[i]->jointIndex;
  };

  const tChannelList& positions = animation->GetPositionChannels();
  for (size_t i = 0; i < positions.size(); ++i) {
    const tAnimChannel& ch = *positions[i];
    tNode* node = nodeOf(ch.jointIndex);
    if (!node) continue;
    // The cursor belongs to the channel's joint, not to the remapped node, so it follows the same
    // keys whether mirrored or not.
    ch.Sample(time, node->position, &positionCursors_[static_cast<size_t>(ch.jointIndex)], searchPending);
    if (kMirrored && lastOfJoint(positions, i)) {
      const int32_t j = ch.jointIndex;
      // Joint 0 flips component 0, joint 1 flips component 2 and later joints flip component 1.
      node->position[j > 1 ? 1 : j == 1 ? 2 : 0] *= -1.0f;
    }
  }
  const tChannelList& rotations = animation->GetRotationChannels();
  for (size_t i = 0; i < rotations.size(); ++i) {
    const tAnimChannel& ch = *rotations[i];
    tNode* node = nodeOf(ch.jointIndex);
    if (!node) continue;
    // Starts from the node's present angles because a component channel fills in just one of the
    // three.
    float v[3] = {static_cast<float>(node->rotation[0]), static_cast<float>(node->rotation[1]),
                  static_cast<float>(node->rotation[2])};
    ch.Sample(time, v, &rotationCursors_[static_cast<size_t>(ch.jointIndex)], searchPending);
    for (int a = 0; a < 3; ++a) node->rotation[a] = StoreAngle(v[a]);
    if (kMirrored && lastOfJoint(rotations, i)) {
      const int32_t j = ch.jointIndex;
      uint16_t* r = node->rotation;
      const uint16_t* ref = node->reference;
      // Reflects an angle about a centre, modulo 65536: centre 16384 and angle 20000 give 12768.
      auto around = [](uint16_t centre, uint16_t a) { return static_cast<uint16_t>(2 * centre - a); };
      // Later joints negate two angles outright, while joints 0 and 1 reflect theirs about the
      // node's reference angles.
      if (j > 1) {
        r[0] = static_cast<uint16_t>(-r[0]);
        r[2] = static_cast<uint16_t>(-r[2]);
      } else if (j == 1) {
        r[0] = around(ref[0], r[0]);
        r[1] = around(ref[1], r[1]);
      } else {
        r[1] = around(ref[1], r[1]);
        r[2] = around(ref[2], r[2]);
      }
    }
  }
  // Cleared only after both lists, so rotations get the forced search as well as positions.
  searchPending = 0;
}

template void tAnimationController::Apply<false>(tNodeContainer*);
template void tAnimationController::Apply<true>(tNodeContainer*);

void tPoseController::Bind(tNodeContainer* target, tAnimation* animation) {
  searchPending = 1;
  // The remap holds node indices of the old target, so it survives only a rebind to the same one.
  if (target != target_) mirrorRemap_.clear();
  target_ = target;
  if (target) ReserveCursors(target->GetNodeCount());
  SetSource(animation);
}

// ---- blends ----

tPosePool::tPosePool(uint32_t count, const tNodeContainer& shape) : set_(count, shape) {}

void tPosePool::Release() {
  if (--refCount < 1) delete this;
}

// Hands out scratch poses in stack order, or null when all are in use. Each successful Take needs
// one Give, and the pose taken last is the one given back.
tNodeArray* tPosePool::Take() {
  if (top_ >= set_.GetArrayCount()) return nullptr;
  return set_.GetArray(top_++);
}

void tPosePool::Give() {
  if (top_ > 0) --top_;
}

tRefHolder::tRefHolder(tPosePool* pool) : pool_(pool) {
  if (pool_) pool_->AddRef();
}

tRefHolder::~tRefHolder() {
  if (pool_) pool_->Release();
}

void tRefHolder::SetWeight(float w) {
  // Non-finite weights are ignored, but the range is not limited: values outside 0 to 1
  // extrapolate.
  if (std::isfinite(w)) weight_ = w;
}

// Weight 0 gives A and weight 1 gives B. Without B the target is left untouched.
void tRefHolder::EvaluatePose(tNodeContainer* target) {
  if (!target || !sourceB) return;
  tNodeArray* a = pool_ && sourceA ? pool_->Take() : nullptr;
  if (!a) {
    // No scratch pose left (or no A): B alone.
    sourceB->EvaluatePose(target);
    return;
  }
  // The scratch pose stays taken while both sources run, so a nested blend sharing the pool gets a
  // different one.
  sourceA->EvaluatePose(a);
  sourceB->EvaluatePose(target);
  const float w = weight_;
  for (uint32_t i = 0; i < a->GetNodeCount(); ++i) {
    const tNode* from = a->GetNode(i);
    tNode* to = target->GetNode(i);
    if (!from || !to) continue;
    for (int c = 0; c < 3; ++c) {
      to->position[c] = (to->position[c] - from->position[c]) * w + from->position[c];
      // The signed 16-bit difference turns the short way: from 65000 to 500 it is 1036, so weight
      // 0.5 gives 65518 rather than swinging back through 32750.
      const float d = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(to->rotation[c] - from->rotation[c])));
      to->rotation[c] = StoreAngle(from->rotation[c] + w * d);
    }
  }
  pool_->Give();
}

// ---- loader ----

namespace {

// The least a 0x4202 channel takes: header, empty name, reserved, joint index.
constexpr size_t kChannelMinimum = kChunkHeaderSize + 1 + 4 + 4;

// Bytes left in the chunk, or 0 once the stream is at or past its end, so the unsigned subtraction
// cannot wrap.
size_t Left(tChunkReader* chunk) {
  const uint32_t at = chunk->GetStream()->Tell();
  return at < chunk->GetEnd() ? chunk->GetEnd() - at : 0;
}

// A u32 count of items of the given size that must fit the rest of the chunk.
bool ReadCount(tChunkReader* chunk, size_t itemSize, uint32_t* n) {
  *n = chunk->GetStream()->ReadU32();
  // Checked before anything is allocated from the count, so a damaged file cannot demand more
  // items than its chunk could hold.
  return !chunk->Overran() && size_t{*n} * itemSize <= Left(chunk);
}

}  // namespace

uint32_t AnimationLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkAnimation) return kLoadNotMine;
  tAnimation* animation = nullptr;
  const uint32_t result = LoadObject(chunk, &animation);
  if (result == kLoadHandled) StoreObject(INVANI, animation);
  return result;
}

tAnimation* AnimationLoader::Create(uint32_t targetKind) {
  if (targetKind > 2) return nullptr;
  auto* animation = new tAnimation;
  animation->targetKind = static_cast<int32_t>(targetKind);
  return animation;
}

// Writes *out only on success, passing ownership to the caller; on every other path the unique_ptr
// frees the partly built animation.
uint32_t AnimationLoader::LoadObject(tChunkReader* chunk, tAnimation** out) {
  tStreamReader* r = chunk->GetStream();
  const uint32_t payload = r->Tell();
  char name[256], target[256];
  chunk->ReadString(name);
  r->ReadU32();  // reserved
  chunk->ReadString(target);
  const uint32_t kind = r->ReadU32();
  const uint32_t frames = r->ReadU32();
  if (chunk->Overran()) return kLoadError;
  std::unique_ptr<tAnimation> animation(Create(kind));
  if (!animation) {
    // An unknown target kind puts the stream back where the payload began, leaving the chunk
    // unread for the caller.
    r->Seek(payload);
    return kLoadNotMine;
  }
  animation->SetName(name);
  animation->targetUid = NameToUid(target);
  animation->frameCount = static_cast<int32_t>(frames);
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    if (sub.GetId() == kChunkAnimationChannelGroup && !ReadChannelGroup(&sub, animation.get())) return kLoadError;
    if (sub.Overran()) return kLoadError;
  }
  if (r->Failed()) return kLoadError;
  *out = animation.release();
  return kLoadHandled;
}

bool AnimationLoader::ReadChannelGroup(tChunkReader* chunk, tAnimation* animation) {
  tStreamReader* r = chunk->GetStream();
  uint32_t count = 0;
  // Item size 0 tests only for overrun, since the group number still has to be read; the real
  // bound follows below, before reserve.
  if (!ReadCount(chunk, 0, &count)) return false;
  const uint32_t group = r->ReadU32();
  if (chunk->Overran()) return false;
  if (group > 1) return true;  // not a group we know: skipped
  if (size_t{count} * kChannelMinimum > Left(chunk)) return false;
  tChannelList channels;
  channels.reserve(count);
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return false;
    if (sub.GetId() == kChunkAnimationChannel) {
      if (channels.size() >= count) return false;
      std::unique_ptr<tAnimChannel> channel = ReadChannel(&sub);
      if (!channel) return false;
      channels.push_back(std::move(channel));
    }
    if (sub.Overran()) return false;
  }
  // Extra channels already failed inside the loop, so this catches a group holding fewer than it
  // announced.
  if (channels.size() != count) return false;
  if (group == 0)
    animation->SetRotationChannels(std::move(channels));
  else
    animation->SetPositionChannels(std::move(channels));
  return true;
}

// Frames and values may arrive in either order, so both are held until the end and checked against
// each other there. A second frames chunk or a second value chunk is an error, while unknown
// chunks are ignored. Null means the channel is malformed.
std::unique_ptr<tAnimChannel> AnimationLoader::ReadChannel(tChunkReader* chunk) {
  tStreamReader* r = chunk->GetStream();
  char name[256];
  chunk->ReadString(name);  // not kept
  r->ReadU32();             // reserved
  const uint32_t joint = r->ReadU32();
  if (chunk->Overran()) return nullptr;

  std::unique_ptr<tAnimChannel> channel;
  std::unique_ptr<uint16_t[]> frames;
  uint32_t frameCount = 0;
  bool haveFrames = false;
  uint32_t valueCount = 0;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return nullptr;
    const uint32_t id = sub.GetId();
    uint32_t n = 0;
    switch (id) {
      case kChunkAnimationFrames: {
        if (haveFrames || !ReadCount(&sub, 2, &n) || n == 0) return nullptr;
        frames.reset(new uint16_t[n]);
        for (uint32_t i = 0; i < n; ++i) {
          frames[i] = r->ReadU16();
          // Strictly increasing and below the sentinel.
          if (frames[i] == 0xFFFF || (i > 0 && frames[i] <= frames[i - 1])) return nullptr;
        }
        frameCount = n;
        haveFrames = true;
        break;
      }
      case kChunkVectorChannel: {
        if (channel || !ReadCount(&sub, 12, &n) || n == 0) return nullptr;
        auto c = std::make_unique<tVectorChannel>();
        c->values.reset(new float[(size_t{n} + 1) * 3]);
        for (size_t i = 0; i < size_t{n} * 3; ++i) c->values[i] = r->ReadF32();
        // Repeats the last key's vector so that the values have as many entries as the frames with
        // their sentinel.
        std::copy_n(&c->values[(size_t{n} - 1) * 3], 3, &c->values[size_t{n} * 3]);
        channel = std::move(c);
        valueCount = n;
        break;
      }
      case kChunkComponentChannel: {
        if (channel || !ReadCount(&sub, 2, &n) || n == 0) return nullptr;
        auto c = std::make_unique<tComponentChannel>();
        c->component = r->ReadU32();
        // Checked again because the component number took bytes that ReadCount had counted as room
        // for values.
        if (sub.Overran() || c->component > 2 || size_t{n} * 2 > Left(&sub)) return nullptr;
        c->values.reset(new uint16_t[size_t{n} + 1]);
        for (uint32_t i = 0; i < n; ++i) c->values[i] = r->ReadU16();
        c->values[n] = c->values[n - 1];
        channel = std::move(c);
        valueCount = n;
        break;
      }
      case kChunkPackedChannel: {
        if (channel || !ReadCount(&sub, 4, &n) || n == 0) return nullptr;
        auto c = std::make_unique<tPackedChannel>();
        c->values.reset(new uint32_t[size_t{n} + 1]);
        for (uint32_t i = 0; i < n; ++i) c->values[i] = r->ReadU32();
        c->values[n] = c->values[n - 1];
        channel = std::move(c);
        valueCount = n;
        break;
      }
      case kChunkShortVectorChannel: {
        if (channel || !ReadCount(&sub, 6, &n) || n == 0) return nullptr;
        auto c = std::make_unique<tShortVectorChannel>();
        c->values.reset(new uint16_t[(size_t{n} + 1) * 3]);
        for (size_t i = 0; i < size_t{n} * 3; ++i) c->values[i] = r->ReadU16();
        std::copy_n(&c->values[(size_t{n} - 1) * 3], 3, &c->values[size_t{n} * 3]);
        channel = std::move(c);
        valueCount = n;
        break;
      }
      case kChunkConstantShortChannel:
      case kChunkConstantFloatChannel: {
        if (channel) return nullptr;
        auto c = std::make_unique<tConstantChannel>();
        for (float& v : c->value) v = id == kChunkConstantShortChannel ? r->ReadU16() : r->ReadF32();
        channel = std::move(c);
        break;
      }
      default:
        break;
    }
    if (sub.Overran()) return nullptr;
  }
  if (!channel) return nullptr;
  // Keyed channels need exactly one frame per value; a constant channel needs no frames.
  if (auto* keyed = dynamic_cast<tKeyedChannel*>(channel.get())) {
    if (!haveFrames || frameCount != valueCount) return nullptr;
    keyed->SetFrames(frames.get(), static_cast<int32_t>(frameCount));
  }
  channel->jointIndex = static_cast<int32_t>(joint);
  return channel;
}

}  // namespace opal3d
