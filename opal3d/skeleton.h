#pragma once
// Skeletons and node arrays: the node record that joints, pose entries and
// node-tree nodes share, the node containers that animations pose (skeletons and
// node arrays, addressed through a remap table), and the loader of the 0x4120
// skeleton chunk into INVSTR.
#include <cstdint>
#include <memory>

#include "opal3d/art_file.h"
#include "opal3d/geometry.h"
#include "opal3d/matrix.h"

namespace opal3d {

// One node: name id, flags, position, rotation (x, y, z angles, 65536 a turn),
// the rest angles animations mirror around, its matrix and the joint value (the
// parent's index for every skeleton we make).
struct tNode {
  tNode();
  virtual ~tNode() = default;
  tNode(const tNode&) = default;
  tNode& operator=(const tNode&) = default;

  uint32_t uid = 0;
  uint32_t flags = 0;
  uint32_t reserved = 0;
  float position[3] = {};
  uint16_t rotation[3] = {};
  uint16_t reference[3] = {};
  Matrix matrix;
  uint32_t jointValue = 0;
};

struct tJoint;
// Set by a joint's owner together with its flag bit; no file supplies one.
using tJointCallback = void (*)(tJoint* joint, int index);

enum : uint32_t {
  kJointPreCallback = 0x00000001,
  kJointPostCallback = 0x00000002,
  kJointCopyTop = 0x00000004,
  kJointMultiply = 0x01000000,
  kJointPush = 0x02000000,
  kJointPop = 0x04000000,
  kJointSkin = 0x08000000,
  kJointRebuild = 0x10000000,
};

struct tJoint : tNode {
  tJointCallback pre = nullptr;
  tJointCallback post = nullptr;
  int32_t drawFirst = 0;
  int32_t drawSecond = 0;
  // A geometry drawn with this joint's matrix after the skin (a stick, a visor);
  // set by the joint's owner, never by a file. Not owned.
  tGeometry* attachment = nullptr;
};

// The common interface of skeletons and node arrays: nodes reached through a
// remap table (logical index -> node number).
class tNodeContainer : public tNamedEntity {
 public:
  tNodeContainer() = default;
  ~tNodeContainer() override { delete[] remap_; }
  tNodeContainer(const tNodeContainer&) = delete;
  tNodeContainer& operator=(const tNodeContainer&) = delete;

  virtual void Draw() {}
  // The node the remap table names for a logical index; null for an index at or
  // past the remap count or an entry at or past the node count.
  virtual tNode* GetNode(uint32_t index) const;
  // Node number i without the remap; null at or past the node count.
  virtual tNode* GetNodeAt(uint32_t i) const = 0;
  virtual tNode* FindByUid(uint32_t uid) const;
  virtual int IndexOfUid(uint32_t uid) const;
  virtual tNodeContainer* Clone() const = 0;

  uint32_t GetNodeCount() const { return nodeCount_; }
  uint32_t GetRemapCount() const { return remapCount_; }
  const uint32_t* GetRemap() const { return remap_; }
  // Takes a remap table (new[]) of count entries.
  void SetRemap(uint32_t* remap, uint32_t count);
  void SetIdentityRemap();

 protected:
  uint32_t nodeCount_ = 0;
  uint32_t remapCount_ = 0;
  uint32_t* remap_ = nullptr;
};

class tNodeArray : public tNodeContainer {
 public:
  // count default nodes with the identity remap.
  explicit tNodeArray(uint32_t count);
  ~tNodeArray() override { delete[] nodes_; }
  tNode* GetNodeAt(uint32_t i) const override { return i < nodeCount_ ? &nodes_[i] : nullptr; }
  tNodeArray* Clone() const override;

  // The pose's reference count: 1 when made; a holder that lets it fall below 1
  // deletes the array.
  uint32_t refCount = 1;

 private:
  tNode* nodes_;
};

// arrayCount node arrays shaped like a source container, each holding a copy of
// the source's nodes (both taken through their remap tables).
class tNodeArraySet {
 public:
  tNodeArraySet(uint32_t arrayCount, const tNodeContainer& source);
  virtual ~tNodeArraySet();
  tNodeArraySet(const tNodeArraySet&) = delete;
  tNodeArraySet& operator=(const tNodeArraySet&) = delete;
  uint32_t GetArrayCount() const { return arrayCount_; }
  tNodeArray* GetArray(uint32_t i) const { return i < arrayCount_ ? arrays_[i] : nullptr; }

 private:
  uint32_t one_ = 1;
  uint32_t arrayCount_;
  tNodeArray** arrays_;
};

class tSkeleton : public tNodeContainer {
 public:
  tSkeleton() = default;
  ~tSkeleton() override;
  // Binds the geometry's streams, walks the joints in array order applying their
  // flags, hands the skin records to the driver when enabled, and draws the
  // geometry's groups. The render-state stack ends where it started.
  void Draw() override;
  tNode* GetNodeAt(uint32_t i) const override { return i < nodeCount_ ? &joints_[i] : nullptr; }
  tSkeleton* Clone() const override;

  tJoint* GetJoint(uint32_t i) const { return i < nodeCount_ ? &joints_[i] : nullptr; }
  tGeometry* GetGeometry() const { return geometry_; }
  void SetGeometry(tGeometry* geometry) { geometry_ = geometry; }
  // Takes the joints (new[]) and sets the node count.
  void SetJoints(tJoint* joints, uint32_t count);
  // The 12-byte records handed to the driver (shared by clones).
  void SetRecords(std::shared_ptr<uint8_t[]> records, int32_t count) {
    records_ = std::move(records);
    recordCount_ = count;
  }
  int32_t GetRecordCount() const { return recordCount_; }

  int32_t escapeEnabled = 0;

 private:
  tGeometry* geometry_ = nullptr;
  tJoint* joints_ = nullptr;
  int32_t recordCount_ = 0;
  std::shared_ptr<uint8_t[]> records_;
};

class tSkeletonLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // The skeleton of the chunk, or null when it is malformed.
  virtual tSkeleton* LoadObject(tChunkReader* chunk);
  // Reads one 0x4121 joint; false when it is malformed.
  virtual bool ReadJoint(tChunkReader* chunk, tJoint* joint);
};

}  // namespace opal3d
