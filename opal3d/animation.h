#pragma once
// Animation: every animated thing is a resource (loaded into INVANI) played by a
// controller that holds the current frame and applies the resource to a target.
// This file holds the resource and controller bases, the keyframe channels with
// their packed storage and interpolation, the skeletal animation tAnimation with
// its pose controllers, the two-source blend tRefHolder over a pool of scratch
// poses, and AnimationLoader for the 0x4200 chunk.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "opal3d/art_file.h"
#include "opal3d/skeleton.h"

namespace opal3d {

class tController;

// A loaded animation resource: its frame count and a way to make a controller.
class tAnimationBase : public tNamedEntity {
 public:
  virtual int32_t GetFrameCount() const { return frameCount; }
  // A new controller bound to this resource (the caller owns it), or null.
  virtual tController* NewController() { return nullptr; }

  int32_t frameCount = 0;
};

class tController : public tNamedEntity {
 public:
  virtual void Rewind() {}
  virtual void Update() {}

  uint32_t reserved[2] = {};
};

class tFrameController;
using tTickCallback = void (*)(tFrameController* controller);

class tFrameController : public tController {
 public:
  virtual void SetFrame(int32_t value) { frame = value; }
  // A non-finite time is ignored.
  virtual void SetTime(float value);
  virtual void Evaluate() { Update(); }
  virtual void SetSource(tAnimationBase* object) { source = object; }
  // The owner's tick callback (when set), then Update.
  void Tick();

  int32_t frame = 0;
  tTickCallback tick = nullptr;
  tAnimationBase* source = nullptr;
};

// ---- keyframe channels ----

// Which key interval the previous sample of a node fell into.
struct tChannelCursor {
  int32_t k = 0;
  float inverseSpan = 0.0f;
};

// 1/i rounded to six places for spans below 64; entry 0 (and every longer span)
// is 0, so the value holds still across the gap.
const float* ReciprocalTable();

class tAnimChannel {
 public:
  virtual ~tAnimChannel() = default;
  virtual uint32_t GetType() const = 0;
  // Writes the channel's value at frame f into out (3 floats; a component channel
  // writes only its own entry). Frames outside the keys are clamped to them and
  // NaN is taken as the first key.
  virtual void Sample(float f, float* out, tChannelCursor* cursor, int32_t forceSearch) const = 0;

  int32_t jointIndex = 0;
};

class tConstantChannel : public tAnimChannel {
 public:
  uint32_t GetType() const override { return 12; }
  void Sample(float, float* out, tChannelCursor*, int32_t) const override {
    out[0] = value[0];
    out[1] = value[1];
    out[2] = value[2];
  }
  float value[3] = {};
};

class tKeyedChannel : public tAnimChannel {
 public:
  // Takes n key frames (strictly increasing, below 0xFFFF) and appends the sentinel.
  void SetFrames(const uint16_t* frames, int32_t n);
  int32_t GetKeyCount() const { return keyCount_; }  // keys plus the sentinel
  const uint16_t* GetFrames() const { return frames_.get(); }
  // The key k with frames[k] <= f < frames[k + 1], f clamped into the keys.
  int32_t FindKey(int32_t f) const;

  // Called on every FindKey when set (tests count the searches).
  static inline void (*findKeyHook)() = nullptr;

 protected:
  // Steps 1 to 3 of sampling: clamps f into the keys, finds the key interval
  // through the cursor (searching when forced or when the cursor is off), and
  // returns the key; exact is set when f lies on it. t is the fraction to the next key.
  int32_t Locate(float* f, tChannelCursor* cursor, int32_t forceSearch, bool* exact, float* t) const;

  int32_t keyCount_ = 0;
  std::unique_ptr<uint16_t[]> frames_;
};

class tVectorChannel : public tKeyedChannel {
 public:
  uint32_t GetType() const override { return 2; }
  void Sample(float f, float* out, tChannelCursor* cursor, int32_t forceSearch) const override;
  // keyCount_ entries: one per key plus the last repeated.
  std::unique_ptr<float[]> values;
};

class tComponentChannel : public tKeyedChannel {
 public:
  uint32_t GetType() const override { return 3; }
  void Sample(float f, float* out, tChannelCursor* cursor, int32_t forceSearch) const override;
  std::unique_ptr<uint16_t[]> values;
  uint32_t component = 0;  // 0, 1 or 2
};

class tPackedChannel : public tKeyedChannel {
 public:
  uint32_t GetType() const override { return 5; }
  void Sample(float f, float* out, tChannelCursor* cursor, int32_t forceSearch) const override;
  // x in bits 0-10 and y in 11-21 (32 units each), z in 22-31 (64 units).
  std::unique_ptr<uint32_t[]> values;
};

class tShortVectorChannel : public tKeyedChannel {
 public:
  uint32_t GetType() const override { return 7; }
  void Sample(float f, float* out, tChannelCursor* cursor, int32_t forceSearch) const override;
  std::unique_ptr<uint16_t[]> values;  // 3 per entry
};

// ---- skeletal animation ----

using tChannelList = std::vector<std::unique_ptr<tAnimChannel>>;

class tAnimation : public tAnimationBase {
 public:
  static constexpr uint32_t kTypeId = 0x10003;
  uint32_t GetTypeId() const override { return kTypeId; }
  // A tPoseController bound to the target: kind 1 looks in INVSTR, 2 in INVETR,
  // 0 in INVSTR when it holds the target uid, else INVETR.
  tController* NewController() override;

  void SetRotationChannels(tChannelList channels) { rotation_ = std::move(channels); }
  void SetPositionChannels(tChannelList channels) { position_ = std::move(channels); }
  const tChannelList& GetRotationChannels() const { return rotation_; }
  const tChannelList& GetPositionChannels() const { return position_; }

  int32_t targetKind = 0;
  uint32_t targetUid = 0;

 private:
  tChannelList rotation_;
  tChannelList position_;
};

// Something that can pose a node container.
class tPoseSource {
 public:
  virtual ~tPoseSource() = default;
  virtual void EvaluatePose(tNodeContainer* target) = 0;
};

class tAnimationController : public tFrameController, public tPoseSource {
 public:
  static constexpr uint32_t kTypeId = 0x20002;
  uint32_t GetTypeId() const override { return kTypeId; }
  void Rewind() override;
  void Update() override { EvaluatePose(target_); }
  void SetFrame(int32_t value) override;
  void SetTime(float value) override;
  void SetSource(tAnimationBase* animation) override;
  // Nothing without a source; else the plain or the mirrored pose. The target
  // need not be the bound one (a blend passes its scratch pose).
  void EvaluatePose(tNodeContainer* target) override;
  virtual void ApplyPose(tNodeContainer* target);
  virtual void ApplyMirroredPose(tNodeContainer* target);
  virtual void Bind(tNodeContainer* target, tAnimation* animation) = 0;

  // The node numbers the channels drive while mirrored. Refused (the previous one
  // kept) unless it has one entry per node of the bound target, each below that
  // count. Empty: the target's own remap.
  bool SetMirrorRemap(std::span<const uint32_t> remap);
  const std::vector<uint32_t>& GetMirrorRemap() const { return mirrorRemap_; }
  tNodeContainer* GetTarget() const { return target_; }
  tAnimation* GetAnimation() const { return static_cast<tAnimation*>(source); }
  int32_t GetCursorCapacity() const { return static_cast<int32_t>(rotationCursors_.size()); }

  float time = 0.0f;
  int32_t searchPending = 1;
  int32_t mirrored = 0;

 protected:
  template <bool kMirrored>
  void Apply(tNodeContainer* target);
  // Makes room for one cursor per node of the target (contents not kept).
  void ReserveCursors(uint32_t nodes);

  tNodeContainer* target_ = nullptr;
  std::vector<uint32_t> mirrorRemap_;
  std::vector<tChannelCursor> rotationCursors_;
  std::vector<tChannelCursor> positionCursors_;
};

class tPoseController : public tAnimationController {
 public:
  static constexpr uint32_t kTypeId = 0x20003;
  uint32_t GetTypeId() const override { return kTypeId; }
  void Bind(tNodeContainer* target, tAnimation* animation) override;
};

// The scratch poses a blend borrows: node arrays shaped like a pose, handed out
// through a stack index so that nested blends take different ones. Reference
// counted: made with a count of 1 for its maker; Release deletes it below 1.
class tPosePool {
 public:
  tPosePool(uint32_t count, const tNodeContainer& shape);
  tPosePool(const tPosePool&) = delete;
  tPosePool& operator=(const tPosePool&) = delete;
  void AddRef() { ++refCount; }
  void Release();
  // The next free scratch pose (the stack moves up), or null when all are out.
  tNodeArray* Take();
  // Gives back the last pose taken (the stack moves down).
  void Give();
  uint32_t GetTop() const { return top_; }
  uint32_t GetSize() const { return set_.GetArrayCount(); }

  int32_t refCount = 1;

 private:
  ~tPosePool() = default;
  tNodeArraySet set_;
  uint32_t top_ = 0;
};

// Blends two pose sources: A into a scratch pose, B into the target, then the
// target moves from A towards B by the weight (0 gives A, 1 gives B).
class tRefHolder : public tPoseSource {
 public:
  explicit tRefHolder(tPosePool* pool);
  ~tRefHolder() override;
  tRefHolder(const tRefHolder&) = delete;
  tRefHolder& operator=(const tRefHolder&) = delete;
  void EvaluatePose(tNodeContainer* target) override;
  // A non-finite weight is ignored.
  void SetWeight(float w);
  float GetWeight() const { return weight_; }

  tPoseSource* sourceA = nullptr;
  tPoseSource* sourceB = nullptr;

 private:
  tPosePool* pool_;
  float weight_ = 0.0f;
};

// The 0x4200 animation chunk into INVANI.
class AnimationLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // Reads the chunk: kLoadHandled with the animation stored, kLoadNotMine for a
  // target kind it does not make (the reader back at the payload's start), or
  // kLoadError for malformed data.
  virtual uint32_t LoadObject(tChunkReader* chunk, tAnimation** out);
  // A new animation for target kinds 0-2, else null.
  virtual tAnimation* Create(uint32_t targetKind);
  // One 0x4201 group into the animation; false when malformed.
  virtual bool ReadChannelGroup(tChunkReader* chunk, tAnimation* animation);
  // One 0x4202 channel; null when malformed.
  virtual std::unique_ptr<tAnimChannel> ReadChannel(tChunkReader* chunk);
};

}  // namespace opal3d
