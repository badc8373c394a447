/*
 * Walks flat record lists under the render state's matrix stack, and builds those lists from art
 * chunks. Each record's flag bits choose which steps run, in a fixed order: push, callback,
 * transform, draw, pop. Nesting comes from pushes and pops alone, so a matrix left on the stack by
 * one record applies to the records after it. The loaders turn geometry names into pointers while
 * reading, so a geometry has to be in the inventory before a chunk that names it is loaded. An
 * object is stored only after its records have been read without error.
 */
#include "opal3d/drawables.h"

#include <algorithm>
#include <memory>

#include "opal3d/engine_debug.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"

namespace opal3d {

namespace {

// Pops only above the depth the object started at; notes any other pop.
struct DepthGuard {
  // Both strings are kept as pointers, so they must outlive the guard. The opening quote comes
  // with what; the destructor adds the closing one.
  explicit DepthGuard(const char* what, const char* name) : what(what), name(name), base(GetMatrixIndex()) {}
  // With base 3, a push gives 4 and one pop returns to 3; a second pop is skipped and only sets
  // the flag, so the caller's matrices stay.
  void Pop() {
    if (GetMatrixIndex() > base)
      PopMatrix();
    else
      unbalanced = true;
  }
  ~DepthGuard() {
    // A depth below base, as after a callback that popped too much, is reported but not restored;
    // surplus pushes are popped here.
    if (GetMatrixIndex() != base) unbalanced = true;
    while (GetMatrixIndex() > base) PopMatrix();
    if (unbalanced) EngineDebugPrint("Opal3D warning: ", what, name, "'\n");
  }
  const char* what;
  const char* name;
  int base;
  bool unbalanced = false;
};

tDrawable* FindDrawable(const char* geometryName) {
  return static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid(geometryName)));
}

// Returns 0 at or past the end, where the unsigned subtraction would wrap to a huge size.
size_t Left(tChunkReader* chunk) {
  const uint32_t at = chunk->GetStream()->Tell();
  return at < chunk->GetEnd() ? chunk->GetEnd() - at : 0;
}

}  // namespace

// ---- draw lists ----

void tDrawList::SetEntryCount(uint32_t n) {
  delete[] entries_;
  entries_ = new tDrawListEntry[n ? n : 1];
  entryCount_ = n;
}

void tDrawList::Draw() {
  DepthGuard depth("unbalanced draw list '", GetName());
  for (uint32_t i = 0; i < entryCount_; ++i) {
    tDrawListEntry& e = entries_[i];
    // The flags are copied first: a callback that edits the entry's flags affects the next pass,
    // while its changes to matrix or drawable count in this one.
    const uint32_t f = e.flags;
    if (f & kEntryPush) PushMatrix();
    if ((f & kEntryCallback) && e.callback) e.callback(&e, static_cast<int>(i));
    if (f & kEntryMultiply) MultMatrix(e.matrix);
    if ((f & kEntryDraw) && e.drawable) e.drawable->Draw();
    if (f & kEntryPop) depth.Pop();
  }
}

uint32_t tDrawListLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkDrawList) return kLoadNotMine;
  tDrawList* list = LoadObject(chunk);
  if (!list) return kLoadError;
  StoreObject(INVMTR, list);
  return kLoadHandled;
}

tDrawList* tDrawListLoader::LoadObject(tChunkReader* chunk) {
  tStreamReader* r = chunk->GetStream();
  char name[256], entryName[256], geometryName[256];
  chunk->ReadString(name);
  const int16_t count = static_cast<int16_t>(r->ReadU16());
  // An entry takes at least its header, two empty names and its flags.
  constexpr size_t kEntryMinimum = kChunkHeaderSize + 1 + 1 + 4;
  // The minimum is 12 bytes, so a count of 100 needs 1200 bytes left. Checking before
  // SetEntryCount keeps a bad count from causing a large allocation.
  if (chunk->Overran() || count < 0 || size_t(count) * kEntryMinimum > Left(chunk)) return nullptr;
  auto list = std::make_unique<tDrawList>();
  list->SetName(name);
  list->SetEntryCount(static_cast<uint32_t>(count));
  for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
    tDrawListEntry* e = list->GetEntry(i);
    r->ReadU16();  // the entry's header: read, not used
    r->ReadU32();
    chunk->ReadString(entryName);
    chunk->ReadString(geometryName);
    e->uid = NameToUid(entryName);
    e->drawable = FindDrawable(geometryName);
    // No file supplies a callback; without a drawable there is nothing to draw.
    e->flags = r->ReadU32() & ~kEntryCallback;
    if (!e->drawable) e->flags &= ~kEntryDraw;
    if (chunk->Overran()) return nullptr;
    // If the data ends before the count is reached, the remaining entries keep flags of 0 and Draw
    // passes over them.
    if (Left(chunk) == 0) break;  // the last entry keeps the identity matrix
    const uint16_t id = r->ReadU16();
    r->ReadU32();
    if (id != kChunkDrawListEntry) return nullptr;  // only a matrix may follow an entry
    for (int k = 0; k < 12; ++k) e->matrix[k] = r->ReadF32();
    if (chunk->Overran()) return nullptr;
  }
  return list.release();
}

// ---- node trees ----

void tNodeTree::SetNodes(tTreeNode* nodes, uint32_t count) {
  // Frees the old array first, so the argument must not be the array already held.
  delete[] nodes_;
  nodes_ = nodes;
  nodeCount_ = count;
}

void tNodeTree::Draw() {
  DepthGuard depth("unbalanced node tree '", GetName());
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    tTreeNode& n = nodes_[i];
    const uint32_t f = n.flags;
    if (f & kNodePush) PushMatrix();
    if ((f & kNodeCallback) && n.callback) n.callback(&n, static_cast<int>(i));
    // Both bits must be set; with just one, the node is neither moved nor turned.
    if ((f & kNodeTransform) == kNodeTransform) {
      TranslateV(Vec3{n.position[0], n.position[1], n.position[2]});
      RotateYZX(n.rotation[0], n.rotation[1], n.rotation[2]);
    }
    if ((f & kNodeDraw) && n.drawable) n.drawable->Draw();
    if (f & kNodePop) depth.Pop();
  }
}

tNodeTree* tNodeTree::Clone() const {
  auto* copy = new tNodeTree;
  copy->SetName(GetName());
  copy->SetUid(GetUid());
  auto* nodes = new tTreeNode[nodeCount_ ? nodeCount_ : 1];
  std::copy(nodes_, nodes_ + nodeCount_, nodes);
  copy->SetNodes(nodes, nodeCount_);
  auto* remap = new uint32_t[remapCount_ ? remapCount_ : 1];
  std::copy(remap_, remap_ + remapCount_, remap);
  copy->SetRemap(remap, remapCount_);
  return copy;
}

uint32_t tNodeTreeLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkNodeTree) return kLoadNotMine;
  tNodeTree* tree = LoadObject(chunk);
  if (!tree) return kLoadError;
  StoreObject(INVETR, tree);
  return kLoadHandled;
}

tNodeTree* tNodeTreeLoader::LoadObject(tChunkReader* chunk) {
  tStreamReader* r = chunk->GetStream();
  char name[256], nodeName[256], geometryName[256];
  chunk->ReadString(name);
  const int16_t count = static_cast<int16_t>(r->ReadU16());
  // A node takes its header, two empty names, flags, 3 angles and 3 floats.
  constexpr size_t kNodeMinimum = kChunkHeaderSize + 1 + 1 + 4 + 6 + 12;
  if (chunk->Overran() || count < 0 || size_t(count) * kNodeMinimum > Left(chunk)) return nullptr;
  const auto n = static_cast<uint32_t>(count);
  // The nodes stay in this pointer until all are read, so an early return frees them; release then
  // hands them to the tree.
  std::unique_ptr<tTreeNode[]> nodes(new tTreeNode[n ? n : 1]);
  for (uint32_t i = 0; i < n; ++i) {
    tTreeNode& node = nodes[i];
    r->ReadU16();  // the node's header: read, not used
    r->ReadU32();
    chunk->ReadString(nodeName);
    chunk->ReadString(geometryName);
    node.uid = NameToUid(nodeName);
    node.drawable = FindDrawable(geometryName);
    node.flags = r->ReadU32() & ~kNodeCallback;
    if (!node.drawable) node.flags &= ~kNodeDraw;
    for (uint16_t& a : node.rotation) a = r->ReadU16();
    for (float& p : node.position) p = r->ReadF32();
    if (chunk->Overran()) return nullptr;
  }
  auto* tree = new tNodeTree;
  tree->SetName(name);
  tree->SetNodes(nodes.release(), n);
  tree->SetIdentityRemap();
  return tree;
}

}  // namespace opal3d
