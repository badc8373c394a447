/*
 * Plays animations that change something by frame number: a material's texture, a geometry's
 * positions, colours or texture coordinates, node visibility, or a group of other animations. The
 * animation holds the data, and NewController makes a controller that holds the current frame; its
 * Update pushes that frame to the target. The loaders resolve targets by name in the inventory, so
 * those must be loaded first, and check sizes and offsets at load time. An animation is stored
 * only once its chunk has been read without error.
 */
#include "opal3d/value_animation.h"

#include <algorithm>
#include <string>

#include "opal3d/check_error.h"
#include "opal3d/inventory.h"
#include "opal3d/skeleton.h"

namespace opal3d {

namespace {

// Bytes from the stream position to the chunk's end. Reading past the end gives 0; a plain
// subtraction would wrap to a huge count.
size_t Left(tChunkReader* chunk) {
  const uint32_t at = chunk->GetStream()->Tell();
  return at < chunk->GetEnd() ? chunk->GetEnd() - at : 0;
}

// For controllers that reach their target through the animation. Flip and vertex controllers carry
// their own target pointer, which has to be set before SetSource, so they are made by hand.
template <typename C>
C* Started(tAnimationBase* source) {
  auto* c = new C;
  c->SetSource(source);
  c->Rewind();
  return c;
}

}  // namespace

// Three frames run 0, 1, 2, 0. The mask keeps the low 16 bits, so a frame of -1 reads as 65535 and
// restarts at 0, as does a controller without a source.
void AdvanceFrameLooping(tFrameController* controller) {
  const int32_t f = controller->frame & 0xFFFF;
  const int32_t n = controller->source ? controller->source->GetFrameCount() : 0;
  controller->SetFrame(f < n - 1 ? f + 1 : 0);
}

// ---- texture flips ----

void tTextureFlipAnimation::Clear() {
  // Frees the pointer array alone; the textures belong to others.
  delete[] textures_;
  textures_ = nullptr;
  frameCount = 0;
}

void tTextureFlipAnimation::SetFrameCount(uint32_t n) {
  Clear();
  if (n == 0) return;
  textures_ = new tTexture*[n]();  // a frame whose texture is missing shows none
  frameCount = static_cast<int32_t>(n);
}

// A negative frame cast to unsigned lands far above frameCount, so it gives null like one past the
// end.
tTexture* tTextureFlipAnimation::GetTexture(uint32_t i) const {
  return textures_ && i < static_cast<uint32_t>(frameCount) ? textures_[i] : nullptr;
}

void tTextureFlipAnimation::SetTexture(uint32_t i, tTexture* texture) {
  if (textures_ && i < static_cast<uint32_t>(frameCount)) textures_[i] = texture;
}

tController* tTextureFlipAnimation::NewController() {
  auto* c = new tTextureFlipController;
  c->material = material;
  c->SetSource(this);
  return c;
}

// A frame without a texture passes null on, so the material loses its texture for that frame
// instead of keeping the previous one.
void tTextureFlipController::Update() {
  if (!material || !source) return;
  material->SetTexture(static_cast<tTextureFlipAnimation*>(source)->GetTexture(static_cast<uint32_t>(frame)));
}

// ---- vertex animations ----

void tVertexAnimation::Clear() {
  // The blocks are owned here, unlike the flip textures. A geometry posed by the controller reads
  // them directly, so they must outlive that use.
  for (int32_t i = 0; i < frameCount; ++i) delete[] frames_[i];
  delete[] frames_;
  frames_ = nullptr;
  frameCount = 0;
}

void tVertexAnimation::SetFrameCount(uint32_t n) {
  Clear();
  if (n == 0) return;
  frames_ = new float*[n]();
  frameCount = static_cast<int32_t>(n);
}

float* tVertexAnimation::GetFrame(uint32_t i) const {
  return frames_ && i < static_cast<uint32_t>(frameCount) ? frames_[i] : nullptr;
}

// Takes the block in either case: one that cannot be placed is freed here, and one already in the
// slot is freed before being replaced.
void tVertexAnimation::SetFrame(uint32_t i, float* block) {
  if (!frames_ || i >= static_cast<uint32_t>(frameCount)) {
    delete[] block;
    return;
  }
  delete[] frames_[i];
  frames_[i] = block;
}

void tVertexAnimation::SetBounds(const float* sphere4) { std::copy(sphere4, sphere4 + 4, bounds_); }

tController* tVertexAnimation::NewController() {
  auto* c = new tVertexAnimationController;
  // Must come before SetSource, which copies the animation's bounds to this geometry.
  c->geometry = geometry;
  c->SetSource(this);
  return c;
}

// The sphere covers the animation as a whole and is handed over once, here; bounds set later reach
// the geometry only through another SetSource.
void tVertexAnimationController::SetSource(tAnimationBase* animation) {
  source = animation;
  if (geometry && animation) geometry->SetBoundingSphere(static_cast<tVertexAnimation*>(animation)->GetBounds());
}

void tVertexAnimationController::Update() {
  if (!geometry || !source) return;
  // The geometry then points into the animation's block (it frees its own
  // positions the first time and never frees a frame).
  if (float* block = static_cast<tVertexAnimation*>(source)->GetFrame(static_cast<uint32_t>(frame)))
    geometry->SetPositionArray(block);
}

// ---- colour and texture coordinates ----

tController* tColourAnimation::NewController() { return Started<tColourAnimationController>(this); }
tController* tTexCoordAnimation::NewController() { return Started<tTexCoordAnimationController>(this); }

// Colours and texture coordinates are written into the geometry's existing array, whereas vertex
// frames replace its position pointer.
void tColourAnimation::Apply(int32_t f) const {
  if (geometry) Write(f, geometry->GetColours(), geometry->GetColourCount());
}

void tTexCoordAnimation::Apply(int32_t f) const {
  if (geometry) Write(f, geometry->GetTexCoords(), geometry->GetTexCoordCount());
}

void tColourAnimationController::Update() {
  if (source) static_cast<tColourAnimation*>(source)->Apply(frame);
}

void tTexCoordAnimationController::Update() {
  if (source) static_cast<tTexCoordAnimation*>(source)->Apply(frame);
}

// ---- visibility ----

tController* tVisibilityAnimation::NewController() { return Started<tVisibilityController>(this); }

// An entry's track is a word index into block, not a pointer. Apply does not check it, so track
// plus the words needed for all frames must lie within the block.
void tVisibilityAnimation::SetData(uint32_t frames, std::vector<uint32_t> block, std::vector<Entry> entries) {
  frameCount = static_cast<int32_t>(frames);
  block_ = std::move(block);
  entries_ = std::move(entries);
}

void tVisibilityAnimation::Apply(int32_t f) const {
  if (f < 0 || f >= frameCount) return;
  // One bit per frame, lowest bit first: frame 37 is bit 5 of the track's word 1.
  const uint32_t word = static_cast<uint32_t>(f) / 32, bit = static_cast<uint32_t>(f) % 32;
  for (const Entry& e : entries_) {
    // The node is null when the loader did not find its uid; the other entries still play.
    if (!e.node) continue;
    if ((block_[e.track + word] >> bit) & 1)
      e.node->flags |= kNodeVisible;
    else
      e.node->flags &= ~kNodeVisible;
  }
}

void tVisibilityController::Update() {
  if (source) static_cast<tVisibilityAnimation*>(source)->Apply(frame);
}

// ---- groups ----

tController* tAnimationGroup::NewController() { return Started<tAnimationGroupController>(this); }

// speedShift slows a member by powers of two. With f 10, shift 1 and 4 member frames, g is 5: a
// looping member shows frame 5 % 4 = 1, the others hold frame 3. The clamp makes a negative shift
// count as 0.
void tAnimationGroup::Apply(int32_t f) {
  for (Member& m : members_) {
    if (!m.controller) continue;
    const int32_t n = m.controller->source ? m.controller->source->GetFrameCount() : 0;
    if (n <= 0) continue;  // nothing to play: no frame to wrap or hold on
    int32_t g = f >> std::clamp(m.speedShift, 0, 15);
    if (g >= n) g = m.loop ? g % n : n - 1;
    // Update reads the frame stored by SetFrame, so this order matters.
    m.controller->SetFrame(g);
    m.controller->Update();
  }
}

void tAnimationGroupController::Update() {
  if (source) static_cast<tAnimationGroup*>(source)->Apply(frame);
}

// ---- loaders ----

uint32_t tTextureFlipLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkTextureFlip && chunk->GetId() != kChunkTextureFlip2) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256], materialName[256], textureName[256];
  chunk->ReadString(name);
  chunk->ReadString(materialName);
  const uint16_t n = r->ReadU16();
  if (chunk->Overran() || n > Left(chunk)) return kLoadError;  // a name takes a byte at least
  auto flip = std::make_unique<tTextureFlipAnimation>();
  flip->SetName(name);
  // Allocates the slots first, because SetTexture ignores an index without one.
  flip->SetFrameCount(n);
  // A material that is not found leaves null; the animation is still stored and its controller
  // does nothing.
  flip->material = static_cast<tMaterial*>(g_Inventory.Find(INVMAT, NameToUid(materialName)));
  for (uint32_t i = 0; i < n; ++i) {
    chunk->ReadString(textureName);
    if (chunk->Overran()) return kLoadError;
    // A missing texture is no error: its slot stays null.
    if (auto* t = static_cast<tTexture*>(g_Inventory.Find(INVTEX, NameToUid(textureName)))) flip->SetTexture(i, t);
  }
  StoreObject(INVANI, flip.release());
  return kLoadHandled;
}

uint32_t VertexAnimationLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkVertexAnimation) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256], geometryName[256];
  chunk->ReadString(name);
  chunk->ReadString(geometryName);
  // Both counts are signed 16-bit values, so 0x8000 and above turn negative and are refused below.
  const int16_t v = static_cast<int16_t>(r->ReadU16());
  const int16_t f = static_cast<int16_t>(r->ReadU16());
  if (chunk->Overran() || v < 0 || f < 0) return kLoadError;
  auto animation = std::make_unique<tVertexAnimation>();
  animation->SetFrameCount(static_cast<uint32_t>(f));
  animation->SetName(name);
  animation->geometry = static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid(geometryName)));
  // Reported, but not an error: loading goes on and the animation simply has no target.
  if (!animation->geometry)
    CheckError(0, "Cannot find the vertex animation geometry in the inventory.", geometryName);
  // Frames replace the geometry's positions: they must hold exactly as many.
  if (animation->geometry && animation->geometry->GetPositionCount() != static_cast<uint32_t>(v)) return kLoadError;
  const size_t frameFloats = size_t(v) * 3;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    if (sub.GetId() == kChunkVertexAnimationFrames) {
      float sphere[4];
      for (float& s : sphere) s = r->ReadF32();
      animation->SetBounds(sphere);
    } else if (sub.GetId() == kChunkVertexAnimationPositions) {
      // The data must match to the byte: 100 vertices and 10 frames need 10 * 300 * 4 = 12000.
      // Checking first also bounds the allocations by the chunk's real size.
      if (sub.GetDataSize() != size_t(f) * frameFloats * 4) return kLoadError;
      for (uint32_t i = 0; i < static_cast<uint32_t>(f); ++i) {
        auto* block = new float[frameFloats ? frameFloats : 1];
        for (size_t k = 0; k < frameFloats; ++k) block[k] = r->ReadF32();
        // SetFrame takes the block, so a return on a later error frees it along with the
        // animation.
        animation->SetFrame(i, block);
      }
    }
    if (sub.Overran()) return kLoadError;
  }
  StoreObject(INVANI, animation.release());
  return kLoadHandled;
}

namespace {

// The common body of the colour (0x4040/0x4041) and texture-coordinate
// (0x4030/0x4031) chunks. first is already made 0-based.
template <typename A, typename Value, int kWords>
uint32_t LoadValueBlocks(tChunkReader* chunk, uint16_t dataId, bool countedFromOne, A** out) {
  tStreamReader* r = chunk->GetStream();
  char name[256], geometryName[256];
  chunk->ReadString(name);
  chunk->ReadString(geometryName);
  r->ReadU32();  // reserved
  uint32_t first = r->ReadU32();
  if (chunk->Overran()) return kLoadError;
  if (countedFromOne) {
    if (first == 0) return kLoadError;  // would write before the array
    // A stored 1 means the array's first element, index 0.
    --first;
  }
  auto animation = std::make_unique<A>();
  animation->SetName(name);
  animation->geometry = static_cast<tGeometry*>(g_Inventory.Find(INVGEO, NameToUid(geometryName)));
  uint32_t frames = 0, perFrame = 0;
  std::unique_ptr<Value[]> values;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    // The first data block counts; later ones are passed over.
    if (sub.GetId() == dataId && !values) {
      frames = r->ReadU32();
      perFrame = r->ReadU32();
      if (sub.Overran()) return kLoadError;
      // Counts whole elements, 4 bytes for a colour and 8 for a coordinate pair. With 80 bytes
      // left there is room for 10 pairs, so 4 per frame allows 2 frames. Dividing instead of
      // multiplying keeps huge counts from overflowing.
      const size_t left = Left(&sub) / (sizeof(Value) * kWords);
      if (perFrame != 0 && frames > left / perFrame) return kLoadError;
      // Still needed when perFrame is 0, as the test above is then skipped and the frame count has
      // to fit an int32_t.
      if (frames > INT32_MAX) return kLoadError;
      const size_t n = size_t(frames) * perFrame * kWords;
      values.reset(new Value[n ? n : 1]);
      for (size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(Value) == 4 && std::is_floating_point_v<Value>)
          values[i] = r->ReadF32();
        else
          values[i] = r->ReadU32();
      }
    }
    if (sub.Overran()) return kLoadError;
  }
  // A block must fit the geometry's array as loaded.
  if (tGeometry* g = animation->geometry; g && values) {
    // The value type picks the array: floats are texture coordinates, integers are colours.
    const uint32_t count = std::is_floating_point_v<Value> ? g->GetTexCoordCount() : g->GetColourCount();
    // Added in 64 bits, since in 32 bits a first of 0xFFFFFFFF plus 2 would wrap to 1 and pass.
    if (uint64_t{first} + perFrame > count) return kLoadError;
  }
  // Without a data block the animation is still handed out, just with no values set. The caller
  // owns *out, which is written on success only.
  if (values) animation->SetData(first, perFrame, frames, std::move(values));
  *out = animation.release();
  return kLoadHandled;
}

}  // namespace

uint32_t tColourAnimationLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkColourAnimation) return kLoadNotMine;
  tColourAnimation* a = nullptr;
  // The true says that colour chunks count their first element from 1; texture-coordinate chunks
  // count from 0.
  const uint32_t result =
      LoadValueBlocks<tColourAnimation, uint32_t, 1>(chunk, kChunkColourAnimationFrames, true, &a);
  if (result == kLoadHandled) StoreObject(INVANI, a);
  return result;
}

uint32_t tTexCoordAnimationLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkUVAnimation) return kLoadNotMine;
  tTexCoordAnimation* a = nullptr;
  const uint32_t result = LoadValueBlocks<tTexCoordAnimation, float, 2>(chunk, kChunkUVAnimationFrames, false, &a);
  if (result == kLoadHandled) StoreObject(INVANI, a);
  return result;
}

uint32_t tVisibilityAnimationLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkVisibilityAnimation) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256], containerName[256];
  chunk->ReadString(name);
  chunk->ReadString(containerName);
  const uint16_t frames = r->ReadU16();
  const uint16_t entryCount = r->ReadU16();
  if (chunk->Overran()) return kLoadError;
  auto animation = std::make_unique<tVisibilityAnimation>();
  animation->SetName(name);
  // The cast gives null for an object that is not a node container, just as for a missing name.
  // The entries then get null nodes, which Apply skips.
  auto* container = dynamic_cast<tNodeContainer*>(g_Inventory.Find(INVETR, NameToUid(containerName)));
  std::vector<uint32_t> block;
  std::vector<tVisibilityAnimation::Entry> entries;
  tChunkReader sub(r, chunk->GetEnd());
  // Looks at the first sub-chunk only. If it holds no tracks, the animation keeps its frame count
  // but has no entries.
  if (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    if (sub.GetId() == kChunkVisibilityTracks) {
      const size_t bytes = sub.GetDataSize();
      // The block opens with a table of two words per entry, node uid and track offset, so it must
      // hold at least 8 bytes for each.
      if (size_t(entryCount) * 8 > bytes) return kLoadError;
      block.resize(bytes / 4);
      for (uint32_t& w : block) w = r->ReadU32();
      // Rounds up to whole words: 32 frames take 1 word, 33 take 2.
      const size_t trackWords = (size_t(frames) + 31) / 32;
      for (uint32_t i = 0; i < entryCount; ++i) {
        const uint32_t uid = block[size_t(i) * 2];
        const uint32_t offset = block[size_t(i) * 2 + 1];
        // Offsets count words from the start of the block, table included. With 2 entries the
        // table fills words 0 to 3; a 40-frame track at offset 4 uses words 4 and 5, so the block
        // needs 6. Apply relies on this check.
        if (size_t{offset} + trackWords > block.size()) return kLoadError;
        entries.push_back({container ? container->FindByUid(uid) : nullptr, offset});
      }
    }
    if (sub.Overran()) return kLoadError;
  }
  animation->SetData(frames, std::move(block), std::move(entries));
  StoreObject(INVANI, animation.release());
  return kLoadHandled;
}

uint32_t tAnimationGroupLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkAnimationGroup) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256], memberName[256];
  chunk->ReadString(name);
  const uint16_t frames = r->ReadU16();
  const uint16_t count = r->ReadU16();
  // A member takes an empty name and two u16 at least.
  if (chunk->Overran() || size_t(count) * 5 > Left(chunk)) return kLoadError;
  auto group = std::make_unique<tAnimationGroup>();
  group->SetName(name);
  // The group's length comes from the chunk, not from its members; shorter ones loop or hold in
  // Apply.
  group->frameCount = frames;
  group->SetMemberCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    chunk->ReadString(memberName);
    tAnimationGroup::Member* m = group->GetMember(i);
    m->loop = static_cast<int16_t>(r->ReadU16());
    m->speedShift = static_cast<int16_t>(r->ReadU16());
    if (chunk->Overran()) return kLoadError;
    // Members must already be in the inventory. The group is stored after this loop, so it cannot
    // find itself here.
    auto* animation = dynamic_cast<tAnimationBase*>(g_Inventory.Find(INVANI, NameToUid(memberName)));
    // The slot stays without a controller and Apply skips it, so one missing member does not spoil
    // the group.
    if (!animation) continue;
    tController* c = animation->NewController();
    // Apply drives members by frame number, so a controller of another kind is of no use here and
    // is deleted.
    auto* fc = dynamic_cast<tFrameController*>(c);
    if (!fc) {
      delete c;
      continue;
    }
    fc->SetName(animation->GetName());
    fc->SetUid(animation->GetUid());
    // The member owns its controller from here on.
    m->controller.reset(fc);
  }
  StoreObject(INVANI, group.release());
  return kLoadHandled;
}

}  // namespace opal3d
