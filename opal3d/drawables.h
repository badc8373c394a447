#pragma once
// Draw lists (INVMTR: drawables each under its own matrix, drawn in one pass) and
// node trees (INVETR: a flat list of transformed nodes with drawables that
// skeletal and visibility animations move), with the loaders of their 0x4100 and
// 0x4140 chunks. Both walk their records in storage order; pushes and pops come
// from the data, so both end at the render-state depth they started at.
#include <cstdint>

#include "opal3d/art_file.h"
#include "opal3d/drawable.h"
#include "opal3d/matrix.h"
#include "opal3d/skeleton.h"

namespace opal3d {

struct tDrawListEntry;
using tDrawListCallback = void (*)(tDrawListEntry* entry, int index);

enum : uint32_t {
  kEntryMultiply = 1u << 24,
  kEntryPush = 1u << 25,
  kEntryPop = 1u << 26,
  kEntryDraw = 1u << 27,
  kEntryCallback = 1u << 28,
};

struct tDrawListEntry {
  tDrawListEntry() { MatrixIdentity(&matrix); }
  uint32_t uid = 0;
  uint32_t flags = 0;
  tDrawListCallback callback = nullptr;  // set by an owner together with its bit
  uint32_t unused = 0;
  tDrawable* drawable = nullptr;
  Matrix matrix;
};

class tDrawList : public tNamedEntity {
 public:
  tDrawList() = default;
  ~tDrawList() override { delete[] entries_; }
  tDrawList(const tDrawList&) = delete;
  tDrawList& operator=(const tDrawList&) = delete;
  // n fresh entries (no drawable, no callback, identity matrix).
  void SetEntryCount(uint32_t n);
  uint32_t GetEntryCount() const { return entryCount_; }
  tDrawListEntry* GetEntry(uint32_t i) const { return i < entryCount_ ? &entries_[i] : nullptr; }
  virtual void Draw();

 private:
  uint32_t entryCount_ = 0;
  tDrawListEntry* entries_ = nullptr;
};

struct tTreeNode;
using tTreeNodeCallback = void (*)(tTreeNode* node, int index);

enum : uint32_t {
  kNodePush = 1u << 16,
  kNodePop = 1u << 17,
  kNodeDraw = 1u << 18,
  kNodeCallback = 1u << 19,
  kNodeTransform = (1u << 20) | (1u << 21),  // both: translate, then rotate
};

struct tTreeNode : tNode {
  tDrawable* drawable = nullptr;
  tTreeNodeCallback callback = nullptr;  // set by an owner together with its bit
};

class tNodeTree : public tNodeContainer {
 public:
  tNodeTree() = default;
  ~tNodeTree() override { delete[] nodes_; }
  void Draw() override;
  tNode* GetNodeAt(uint32_t i) const override { return i < nodeCount_ ? &nodes_[i] : nullptr; }
  // Same name and uid, copies of the nodes (drawables and callbacks shared) and of
  // the remap table.
  tNodeTree* Clone() const override;
  tTreeNode* GetNodes() const { return nodes_; }
  // Takes the nodes (new[]) and sets the node count.
  void SetNodes(tTreeNode* nodes, uint32_t count);

 private:
  tTreeNode* nodes_ = nullptr;
};

class tDrawListLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // The list of the chunk, or null when it is malformed.
  virtual tDrawList* LoadObject(tChunkReader* chunk);
};

class tNodeTreeLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  virtual tNodeTree* LoadObject(tChunkReader* chunk);
};

}  // namespace opal3d
