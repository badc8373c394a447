#pragma once
// The simple animated kinds, each a resource in INVANI played by a frame
// controller: texture flips (a material stepping through textures), vertex
// animations (a geometry's positions replaced per frame), colour and
// texture-coordinate animations (a block of a geometry's vertex colours or
// coordinates rewritten per frame), visibility animations (the draw bit of
// node-tree nodes switched by frame) and animation groups (members played
// together, each looping or holding and at its own speed); with their loaders and
// AdvanceFrameLooping, the tick callback of looping players.
//
// These objects point into geometries, materials, textures and node trees loaded
// before them from the same files, and are valid only while those stay loaded.
#include <cstdint>
#include <memory>
#include <vector>

#include "opal3d/animation.h"
#include "opal3d/geometry.h"
#include "opal3d/material.h"
#include "opal3d/texture.h"

namespace opal3d {

// The next frame, or 0 after the source's last (or without a source).
void AdvanceFrameLooping(tFrameController* controller);

// ---- texture flips ----

class tTextureFlipAnimation : public tAnimationBase {
 public:
  static constexpr uint32_t kTypeId = 0x10007;
  ~tTextureFlipAnimation() override { delete[] textures_; }
  uint32_t GetTypeId() const override { return kTypeId; }
  tController* NewController() override;
  void Clear();
  // n frames without textures (none for n of 0).
  void SetFrameCount(uint32_t n);
  // Null past the frames or for a frame whose texture was missing.
  tTexture* GetTexture(uint32_t i) const;
  void SetTexture(uint32_t i, tTexture* texture);

  tMaterial* material = nullptr;

 private:
  tTexture** textures_ = nullptr;
};

class tTextureFlipController : public tFrameController {
 public:
  static constexpr uint32_t kTypeId = 0x20008;
  uint32_t GetTypeId() const override { return kTypeId; }
  // The material shows the texture of the current frame (none past the frames).
  void Update() override;

  tMaterial* material = nullptr;
};

// ---- vertex animations ----

class tVertexAnimation : public tAnimationBase {
 public:
  ~tVertexAnimation() override { Clear(); }
  tController* NewController() override;
  // Frees every frame block and the array.
  void Clear();
  // n empty frames; blocks already held are freed.
  void SetFrameCount(uint32_t n);
  // The positions of frame i; null past the frames or for a frame not given.
  float* GetFrame(uint32_t i) const;
  // Takes a block (new[]) for frame i; ignored (the block freed) past the frames.
  void SetFrame(uint32_t i, float* block);
  void SetBounds(const float* sphere4);
  const float* GetBounds() const { return bounds_; }

  tGeometry* geometry = nullptr;

 private:
  float** frames_ = nullptr;
  float bounds_[4] = {};
};

class tVertexAnimationController : public tFrameController {
 public:
  // Also gives the geometry the animation's bounding sphere.
  void SetSource(tAnimationBase* animation) override;
  // The geometry draws the current frame's positions; a frame outside the
  // animation leaves it alone.
  void Update() override;

  tGeometry* geometry = nullptr;
};

// ---- colour and texture-coordinate animations ----

// Blocks of per-frame values written into one of a geometry's vertex arrays.
template <typename Value, int kWords>
class tValueBlockAnimation : public tAnimationBase {
 public:
  // Takes the values (frames x perFrame x kWords words).
  void SetData(uint32_t first, uint32_t perFrame, uint32_t frames, std::unique_ptr<Value[]> values) {
    first_ = first;
    perFrame_ = perFrame;
    frameCount = static_cast<int32_t>(frames);
    values_ = std::move(values);
  }
  uint32_t GetFirst() const { return first_; }
  uint32_t GetPerFrame() const { return perFrame_; }
  const Value* GetValues() const { return values_.get(); }

  tGeometry* geometry = nullptr;

 protected:
  // Copies frame f's block to the array of count entries when it fits.
  void Write(int32_t f, Value* array, uint32_t count) const {
    if (!array || !values_ || f < 0 || f >= frameCount) return;
    if (uint64_t{first_} + perFrame_ > count) return;
    const Value* from = &values_[size_t(f) * perFrame_ * kWords];
    std::copy(from, from + size_t(perFrame_) * kWords, array + size_t(first_) * kWords);
  }

 private:
  uint32_t first_ = 0;
  uint32_t perFrame_ = 0;
  std::unique_ptr<Value[]> values_;
};

class tColourAnimation : public tValueBlockAnimation<uint32_t, 1> {
 public:
  tController* NewController() override;
  // Writes frame f's colours (nothing when they do not fit the geometry's colours).
  void Apply(int32_t f) const;
};

class tTexCoordAnimation : public tValueBlockAnimation<float, 2> {
 public:
  tController* NewController() override;
  void Apply(int32_t f) const;
};

class tColourAnimationController : public tFrameController {
 public:
  void Rewind() override { SetFrame(0); }
  void Update() override;
};

class tTexCoordAnimationController : public tFrameController {
 public:
  void Rewind() override { SetFrame(0); }
  void Update() override;
};

// ---- visibility ----

enum : uint32_t { kNodeVisible = 0x40000 };

class tVisibilityAnimation : public tAnimationBase {
 public:
  static constexpr uint32_t kTypeId = 0x10004;
  uint32_t GetTypeId() const override { return kTypeId; }
  tController* NewController() override;

  // A node and where its bit track starts in the block (32-bit words).
  struct Entry {
    tNode* node;
    uint32_t track;
  };
  // Takes the block and the entries, whose tracks must lie inside it.
  void SetData(uint32_t frames, std::vector<uint32_t> block, std::vector<Entry> entries);
  const std::vector<Entry>& GetEntries() const { return entries_; }
  // Shows or hides each found node by its bit of frame f; nothing outside the frames.
  void Apply(int32_t f) const;

 private:
  std::vector<uint32_t> block_;
  std::vector<Entry> entries_;
};

class tVisibilityController : public tFrameController {
 public:
  void Rewind() override {
    SetFrame(0);
    Update();
  }
  void Update() override;
};

// ---- groups ----

class tAnimationGroup : public tAnimationBase {
 public:
  static constexpr uint32_t kTypeId = 0x10001;
  uint32_t GetTypeId() const override { return kTypeId; }
  tController* NewController() override;

  struct Member {
    int32_t loop = 1;
    int32_t speedShift = 0;
    std::unique_ptr<tFrameController> controller;
  };
  // n fresh members (loop 1, shift 0, no controller).
  void SetMemberCount(uint32_t n) { members_ = std::vector<Member>(n); }
  uint32_t GetMemberCount() const { return static_cast<uint32_t>(members_.size()); }
  Member* GetMember(uint32_t i) { return i < members_.size() ? &members_[i] : nullptr; }
  // Sets each member's frame from group frame f and updates it.
  void Apply(int32_t f);

 private:
  std::vector<Member> members_;
};

class tAnimationGroupController : public tFrameController {
 public:
  static constexpr uint32_t kTypeId = 0x20001;
  uint32_t GetTypeId() const override { return kTypeId; }
  void Rewind() override {
    SetFrame(0);
    Update();
  }
  void Update() override;
};

// ---- loaders ----

// 0x4006 and 0x4008 into INVANI.
class tTextureFlipLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

// 0x400A into INVANI. A missing geometry shows the error box and the load goes on.
class VertexAnimationLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

class tColourAnimationLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

class tTexCoordAnimationLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

class tVisibilityAnimationLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

class tAnimationGroupLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
};

}  // namespace opal3d
