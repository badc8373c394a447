/*
 * Stores node hierarchies behind an index remap, draws jointed skeletons through the render-state
 * matrix stack, and loads them from art chunks. The loader checks the whole chunk before it builds
 * a skeleton, then hands over the joints, the remap, the skin records and the geometry found in
 * the inventory. Draw walks the joints in storage order, letting each joint's flags decide what it
 * does to the matrix stack, and then draws the geometry. Lookups by index or uid go through the
 * remap instead, so a node the remap does not name cannot be reached by them.
 */
#include "opal3d/skeleton.h"

#include <algorithm>
#include <string>
#include <vector>

#include "opal3d/engine_debug.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"

namespace opal3d {

tNode::tNode() { MatrixIdentity(&matrix); }

// ---- containers ----

tNode* tNodeContainer::GetNode(uint32_t index) const {
  // The index is a remap position, not a storage position: with a remap of 2, 0 index 0 yields
  // stored node 2. Both the position and the entry found there are range-checked, so a remap that
  // is stale after the node count shrinks yields null.
  if (!remap_ || index >= remapCount_ || remap_[index] >= nodeCount_) return nullptr;
  return GetNodeAt(remap_[index]);
}

tNode* tNodeContainer::FindByUid(uint32_t uid) const {
  for (uint32_t i = 0; i < remapCount_; ++i)
    if (tNode* n = GetNode(i); n && n->uid == uid) return n;
  return nullptr;
}

// Returns the remap position, which is what GetNode expects. If several nodes share a uid, the
// first in remap order wins, as in FindByUid.
int tNodeContainer::IndexOfUid(uint32_t uid) const {
  for (uint32_t i = 0; i < remapCount_; ++i)
    if (tNode* n = GetNode(i); n && n->uid == uid) return static_cast<int>(i);
  return -1;
}

// Takes ownership of an array made with new[] and frees the previous one, so the caller must not
// pass the array already held here.
void tNodeContainer::SetRemap(uint32_t* remap, uint32_t count) {
  delete[] remap_;
  remap_ = remap;
  remapCount_ = count;
}

void tNodeContainer::SetIdentityRemap() {
  auto* remap = new uint32_t[nodeCount_ ? nodeCount_ : 1];
  for (uint32_t i = 0; i < nodeCount_; ++i) remap[i] = i;
  SetRemap(remap, nodeCount_);
}

tNodeArray::tNodeArray(uint32_t count) : nodes_(new tNode[count ? count : 1]) {
  // Set before the identity remap is built, because that takes its length from the node count.
  nodeCount_ = count;
  SetIdentityRemap();
}

tNodeArray* tNodeArray::Clone() const {
  auto* copy = new tNodeArray(nodeCount_);
  copy->SetName(GetName());
  copy->SetUid(GetUid());
  std::copy(nodes_, nodes_ + nodeCount_, copy->nodes_);
  auto* remap = new uint32_t[remapCount_ ? remapCount_ : 1];
  std::copy(remap_, remap_ + remapCount_, remap);
  copy->SetRemap(remap, remapCount_);
  return copy;
}

tNodeArraySet::tNodeArraySet(uint32_t arrayCount, const tNodeContainer& source)
    : arrayCount_(arrayCount), arrays_(new tNodeArray*[arrayCount ? arrayCount : 1]) {
  (void)one_;
  // The copy follows the source's remap, so node j of each new array holds what the source returns
  // for index j, not its stored node j. Where the source returns null, the node keeps its
  // constructed state.
  const uint32_t n = source.GetNodeCount();
  for (uint32_t a = 0; a < arrayCount; ++a) {
    arrays_[a] = new tNodeArray(n);
    for (uint32_t j = 0; j < n; ++j) {
      tNode* to = arrays_[a]->GetNode(j);
      const tNode* from = source.GetNode(j);
      if (to && from) *to = *from;  // the node record's fields only
    }
  }
}

tNodeArraySet::~tNodeArraySet() {
  for (uint32_t a = 0; a < arrayCount_; ++a) delete arrays_[a];
  delete[] arrays_;
}

// ---- skeleton ----

tSkeleton::~tSkeleton() { delete[] joints_; }

// Takes ownership of a new[] array. The remap is not touched, so callers set one afterwards, as
// Clone and the loader do.
void tSkeleton::SetJoints(tJoint* joints, uint32_t count) {
  delete[] joints_;
  joints_ = joints;
  nodeCount_ = count;
}

// The stack depth at entry is the reference for the whole draw: joints may push and pop above it,
// and extra pushes are undone at the end. Parents must be stored before their children, since a
// child multiplies onto whatever matrix its predecessors left on top.
void tSkeleton::Draw() {
  const int base = GetMatrixIndex();
  bool unbalanced = false;
  if (geometry_) geometry_->BindStreams();
  for (uint32_t i = 0; i < nodeCount_; ++i) {
    tJoint& j = joints_[i];
    const uint32_t f = j.flags;
    const int index = static_cast<int>(i);
    if (f & kJointPush) PushMatrix();
    // Runs before the rebuild, so a rotation or position changed by the callback already counts in
    // this draw.
    if ((f & kJointPreCallback) && j.pre) j.pre(&j, index);
    if (f & kJointRebuild) {
      MatrixSetRotationYZX(j.rotation[0], j.rotation[1], j.rotation[2], &j.matrix);
      MatrixSetTranslation(j.position[0], j.position[1], j.position[2], &j.matrix);
    }
    if (f & kJointMultiply) MultMatrix(j.matrix);
    if ((f & kJointPostCallback) && j.post) j.post(&j, index);
    // Replaces the joint's local matrix with the accumulated one. Unless the rebuild flag restores
    // the local matrix, the next draw would multiply the accumulated one in again.
    if (f & kJointCopyTop) MatrixCopy(*GetTopMatrix(), &j.matrix);
    if (f & kJointSkin) {
      // The context is fetched here because its calls first send the pending matrix; the driver
      // thus receives the joint with the matrix now on top.
      if (OddiRenderContext* rc = GetRenderContext())
        rc->Joint(static_cast<uint32_t>(j.drawFirst), static_cast<uint32_t>(j.drawSecond));
    }
    if (f & kJointPop) {
      // A pop below the depth the skeleton started at is not the skeleton's to make.
      if (GetMatrixIndex() > base)
        PopMatrix();
      else
        unbalanced = true;
    }
  }
  if (escapeEnabled && recordCount_ > 0 && records_) {
    // This record lives on the stack, so the pointer passed to the driver is valid only during the
    // call.
    struct {
      int32_t count;
      const uint8_t* records;
    } skin{recordCount_, records_.get()};
    if (OddiRenderContext* rc = GetRenderContext()) rc->EscapeWithPointer(kOddiEscSkin, &skin);
  }
  if (geometry_) geometry_->DrawGroups();
  if (GetMatrixIndex() != base) unbalanced = true;
  while (GetMatrixIndex() > base) PopMatrix();
  if (unbalanced) EngineDebugPrint("Opal3D warning: ", "unbalanced skeleton '", GetName(), "'\n");
}

// Joints and remap are duplicated, so the copy can be posed on its own; geometry and skin records
// stay shared with the original.
tSkeleton* tSkeleton::Clone() const {
  auto* copy = new tSkeleton;
  copy->SetName(GetName());
  copy->SetUid(GetUid());
  copy->SetFlags(GetFlags());
  copy->SetLoadTag(GetLoadTag());
  copy->geometry_ = geometry_;
  auto* joints = new tJoint[nodeCount_ ? nodeCount_ : 1];
  std::copy(joints_, joints_ + nodeCount_, joints);
  copy->SetJoints(joints, nodeCount_);
  auto* remap = new uint32_t[remapCount_ ? remapCount_ : 1];
  std::copy(remap_, remap_ + remapCount_, remap);
  copy->SetRemap(remap, remapCount_);
  copy->escapeEnabled = escapeEnabled;
  copy->SetRecords(records_, recordCount_);
  return copy;
}

// ---- loader ----

namespace {

// The last four terms match what ReadJoint reads at least: an empty name's terminator, the flags
// and two 16-bit draw numbers. The sum is 15 bytes.
constexpr uint32_t kJointChunkMinimum = 6 + 1 + 4 + 2 + 2;

}  // namespace

uint32_t tSkeletonLoader::Load(tChunkReader* chunk, uint32_t*) {
  // Checked before anything is read, so a refused chunk is still untouched for the next loader.
  if (chunk->GetId() != kChunkSkeleton) return kLoadNotMine;
  tSkeleton* skeleton = LoadObject(chunk);
  if (!skeleton) return kLoadError;
  StoreObject(INVSTR, skeleton);
  return kLoadHandled;
}

bool tSkeletonLoader::ReadJoint(tChunkReader* chunk, tJoint* joint) {
  tStreamReader* r = chunk->GetStream();
  char name[256];
  chunk->ReadString(name);
  joint->uid = NameToUid(name);
  // Every loaded joint rebuilds its matrix; callbacks come only from an owner.
  joint->flags = (r->ReadU32() | kJointRebuild) & ~(kJointPreCallback | kJointPostCallback);
  // Read as signed, so a stored 0xFFFF becomes -1.
  joint->drawFirst = static_cast<int16_t>(r->ReadU16());
  joint->drawSecond = static_cast<int16_t>(r->ReadU16());
  if (chunk->Overran()) return false;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return false;
    if (sub.GetId() == kChunkJointPose) {
      for (uint16_t& a : joint->reference) a = r->ReadU16();
      // The reference angles also become the current rotation, so a skeleton that nothing has
      // animated draws in its reference pose.
      std::copy(joint->reference, joint->reference + 3, joint->rotation);
      for (float& p : joint->position) p = r->ReadF32();
    } else if (sub.GetId() == kChunkJointValue) {
      joint->jointValue = r->ReadU32();
    }
    if (sub.Overran()) return false;
  }
  return true;
}

tSkeleton* tSkeletonLoader::LoadObject(tChunkReader* chunk) {
  tStreamReader* r = chunk->GetStream();
  char name[256], geometryName[256];
  chunk->ReadString(name);
  const int16_t jointCount = static_cast<int16_t>(r->ReadU16());
  chunk->ReadString(geometryName);
  if (chunk->Overran() || jointCount < 0) return nullptr;
  const uint32_t count = static_cast<uint32_t>(jointCount);
  // Tests the declared count against the bytes left before allocating: 100 joints need at least
  // 1500 bytes.
  if (size_t{count} * kJointChunkMinimum > chunk->GetEnd() - r->Tell()) return nullptr;

  std::unique_ptr<tJoint[]> joints(new tJoint[count ? count : 1]);
  std::unique_ptr<uint32_t[]> remap;
  uint32_t remapCount = 0;
  std::shared_ptr<uint8_t[]> records;
  int32_t recordCount = 0;
  uint32_t jointsRead = 0;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return nullptr;
    // Measured before the payload is read. The cases below compare it with 4 first, so subtracting
    // the count field cannot wrap; with 20 bytes left, a remap may hold at most 4 entries.
    const size_t left = sub.GetEnd() - r->Tell();
    switch (sub.GetId()) {
      case kChunkSkeletonJoint:
        if (jointsRead >= count || !ReadJoint(&sub, &joints[jointsRead])) return nullptr;
        ++jointsRead;
        break;
      case kChunkSkeletonRemap: {
        const uint32_t n = r->ReadU32();
        if (left < 4 || size_t{n} * 4 > left - 4) return nullptr;
        remap.reset(new uint32_t[n ? n : 1]);
        for (uint32_t i = 0; i < n; ++i) {
          remap[i] = r->ReadU32();
          // Guarantees that each position of a loaded remap leads to an existing joint.
          if (remap[i] >= count) return nullptr;
        }
        remapCount = n;
        break;
      }
      case kChunkSkeletonSkinRecords: {
        const uint32_t n = r->ReadU32();
        if (left < 4 || n > INT32_MAX || size_t{n} * 12 > left - 4) return nullptr;
        // The extra byte keeps the allocation non-empty when there are no records; Draw skips the
        // skin call then because the count is 0.
        records.reset(new uint8_t[size_t{n} * 12 + 1]);
        r->Read(records.get(), n * 12);
        recordCount = static_cast<int32_t>(n);
        break;
      }
      default:
        break;
    }
    if (sub.Overran()) return nullptr;
  }
  // Too many joint chunks fail inside the loop; this catches too few, which would leave joints at
  // their defaults.
  if (jointsRead != count) return nullptr;
  // The joint value is the parent's index: the root's is 0, every other joint's
  // lies below its own index, so parents come first.
  for (uint32_t i = 0; i < count; ++i)
    if (i == 0 ? joints[i].jointValue != 0 : joints[i].jointValue >= i) return nullptr;

  // Created only after the last check, so the early returns above have no skeleton to free. The
  // joints go in first because the identity remap needs their count.
  auto* skeleton = new tSkeleton;
  skeleton->SetName(name);
  skeleton->SetJoints(joints.release(), count);
  if (remap)
    skeleton->SetRemap(remap.release(), remapCount);
  else
    skeleton->SetIdentityRemap();
  skeleton->SetRecords(std::move(records), recordCount);
  // The lookup happens once, here, so the geometry has to be in the inventory before its skeleton
  // is loaded.
  skeleton->SetGeometry(static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid(geometryName))));
  return skeleton;
}

}  // namespace opal3d
