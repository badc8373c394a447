/*
 * Holds a mesh as vertex arrays, polygon records and draw groups, draws it, and builds it from a
 * geometry chunk. LoadObject gathers the sub-chunks into a tGeometryData and checks the indices,
 * and FillObject copies that into the geometry, ordering the polygons. A draw group is a run of
 * neighbouring records sharing a material and corner count, so groups fit only the polygon array
 * they were built for. DrawGroups reads vertices through the streams BindStreams set, so that call
 * comes first. Materials are looked up during loading, so they have to be in the inventory by
 * then.
 */
#include "opal3d/geometry.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"

namespace opal3d {

// ---- tGeometry ----

tGeometry::~tGeometry() {
  // A stream whose flag is 0 belongs to someone else and is left alone; polygons and groups have
  // no flag and are freed here.
  if (positionsOwned_) delete[] positions_;
  if (normalsOwned_) delete[] normals_;
  if (coloursOwned_) delete[] colours_;
  if (texCoordsOwned_) delete[] texCoords_;
  delete[] polygons_;
  delete[] groups_;
}

namespace {

// Frees the held array if it is owned and drops the flag, so the replacement counts as borrowed.
// With no array held the flag keeps its value, which then decides who frees the first array set.
template <typename T>
void Replace(T*& array, uint32_t& owned, T* replacement) {
  if (owned && array) {
    delete[] array;
    owned = 0;
  }
  array = replacement;
}

// Null stays null, so an absent stream stays absent in the copy. A zero count with a source gives
// a one-element array and reads nothing. T must be trivially copyable for the memcpy.
template <typename T>
T* CopyOf(const T* source, size_t n) {
  if (!source) return nullptr;
  T* copy = new T[n ? n : 1];
  if (n) std::memcpy(copy, source, n * sizeof(T));
  return copy;
}

}  // namespace

void tGeometry::SetPositionArray(float* positions) { Replace(positions_, positionsOwned_, positions); }

void tGeometry::SetPositions(float* positions, uint32_t count) {
  Replace(positions_, positionsOwned_, positions);
  positionCount_ = count;
}

void tGeometry::SetColours(uint32_t* colours, uint32_t count) {
  Replace(colours_, coloursOwned_, colours);
  colourCount_ = count;
}

void tGeometry::SetTexCoords(float* texCoords, uint32_t count) {
  Replace(texCoords_, texCoordsOwned_, texCoords);
  texCoordCount_ = count;
}

void tGeometry::SetNormals(float* normals, uint32_t count) {
  Replace(normals_, normalsOwned_, normals);
  normalCount_ = count;
}

void tGeometry::SetPolygons(tPolygonRecord* polygons, uint32_t count) {
  delete[] polygons_;
  polygons_ = polygons;
  polygonCount_ = count;
}

void tGeometry::SetGroups(tDrawGroup* groups, uint32_t count) {
  delete[] groups_;
  groups_ = groups;
  groupCount_ = count;
}

void tGeometry::SetBoundingBox(const float* box6) { std::copy_n(box6, 6, box_); }
void tGeometry::SetBoundingSphere(const float* sphere4) { std::copy_n(sphere4, 4, sphere_); }

void tGeometry::Draw() {
  BindStreams();
  DrawGroups();
}

void tGeometry::BindStreams() {
  OddiRenderContext* rc = GetRenderContext();
  if (!rc) return;
  rc->SetStream(kOddiStreamPosition, positions_, 12, positionCount_);
  rc->SetStream(kOddiStreamNormal, normals_, 12, normalCount_);
  rc->SetStream(kOddiStreamColour, colours_, 4, colourCount_);
  rc->SetStream(kOddiStreamUV, texCoords_, 8, texCoordCount_);
}

// All three index streams point into the same 32-byte records, four position indices followed by
// four texture coordinate indices. Normals reuse the position index because there is one normal a
// vertex.
void tGeometry::DrawGroups() {
  OddiRenderContext* rc = GetRenderContext();
  if (!rc) return;
  for (uint32_t i = 0; i < groupCount_; ++i) {
    const tDrawGroup& g = groups_[i];
    // A group without a material or shader is skipped; the other groups still draw.
    OddiShader* shader = g.material ? g.material->GetShader() : nullptr;
    if (!shader) continue;
    const tPolygonRecord* p = polygons_ + g.first;
    rc->SetStream(kOddiStreamPositionIndex, p, 32, g.count);
    rc->SetStream(kOddiStreamNormalIndex, p, 32, g.count);
    rc->SetStream(kOddiStreamUVIndex, p->texCoord, 32, g.count);
    rc->DrawPrimitives(shader, g.kind, g.count);
  }
}

// The arrays are duplicated, but the copied groups point to the same materials as the source's
// groups.
tGeometry* tGeometry::Clone() const {
  auto* copy = new tGeometry;
  copy->SetName(GetName());
  copy->SetUid(GetUid());
  copy->SetBoundingBox(box_);
  copy->SetBoundingSphere(sphere_);
  copy->SetPolygons(CopyOf(polygons_, polygonCount_), polygonCount_);
  copy->SetGroups(CopyOf(groups_, groupCount_), groupCount_);
  copy->SetPositions(CopyOf(positions_, size_t{positionCount_} * 3), positionCount_);
  copy->SetNormals(CopyOf(normals_, size_t{normalCount_} * 3), normalCount_);
  copy->SetColours(CopyOf(colours_, colourCount_), colourCount_);
  copy->SetTexCoords(CopyOf(texCoords_, size_t{texCoordCount_} * 2), texCoordCount_);
  return copy;
}

// ---- tGeometryLoader ----

struct tGeometryData {
  struct Polygon {
    uint32_t corners;
    uint32_t position[4];
    uint32_t texCoord[4];
  };
  std::string name;
  uint32_t vertexCount = 0;
  uint32_t polygonCount = 0;
  uint32_t texCoordCount = 0;
  std::vector<float> positions;
  std::vector<float> texCoords;
  std::vector<float> normals;
  bool hasNormals = false;
  std::vector<uint32_t> colours;
  bool hasColours = false;
  std::vector<Polygon> polygons;
  std::vector<uint32_t> materialIndex;  // per polygon
  std::vector<tMaterial*> materials;    // per material index; entry 0 always present
  float box[6] = {};
  float sphere[4] = {0, 0, 0, 1.0f};
};

namespace {

// The rest of the sub-chunk the reader stands in, as a bounded reader. Art files
// are loaded from memory images, so the bytes are read in place.
core::ByteReader SubChunkBytes(tChunkReader& sub) {
  // Reading through the result does not move the stream's own position. A stream without a memory
  // pointer gives a failed reader, which makes LoadObject return null.
  tStream* stream = sub.GetStream()->GetStream();
  const uint8_t* p = stream ? stream->GetPointer() : nullptr;
  const uint32_t at = sub.GetStream()->Tell();
  if (!p || at > sub.GetEnd()) {
    core::ByteReader none;
    none.Fail();
    return none;
  }
  return core::ByteReader(p, sub.GetEnd() - at);
}

bool ReadFloats(core::ByteReader& r, std::vector<float>& out, size_t n) {
  // Dividing avoids overflow in n * 4: 35 bytes hold 8 floats, so n of 9 fails, and out is left
  // unchanged.
  if (r.remaining() / 4 < n) return false;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = r.F32();
  return r.ok();
}

// The material at slot 0 of INVMAT, or null for an empty section or a hole.
tMaterial* FirstMaterial() {
  return g_Inventory.Locked([]() -> tMaterial* {
    tIndexList* list = g_Inventory.GetSection(INVMAT);
    return list ? static_cast<tMaterial*>(list->At(0)) : nullptr;
  });
}

// An unknown name falls back to the material in slot 0. The slot is read under the lock after the
// index was found, so one emptied in between gives null, and DrawGroups then skips the group.
tMaterial* ResolveMaterial(const std::string& name) {
  uint16_t index = g_Inventory.FindIndexCached(INVMAT, NameToUid(name.c_str()));
  if (index == kNoIndex) return FirstMaterial();
  return g_Inventory.Locked([index]() -> tMaterial* {
    tIndexList* list = g_Inventory.GetSection(INVMAT);
    return list ? static_cast<tMaterial*>(list->At(index)) : nullptr;
  });
}

}  // namespace

uint32_t tGeometryLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkGeometry) return kLoadNotMine;
  tGeometry* geometry = LoadObject(chunk);
  if (!geometry) return kLoadError;
  StoreObject(INVGEO, geometry);
  return kLoadHandled;
}

tGeometry* tGeometryLoader::LoadObject(tChunkReader* chunk) {
  tStreamReader* r = chunk->GetStream();
  tGeometryData data;
  char name[256];
  chunk->ReadString(name);
  data.name = name;
  data.vertexCount = r->ReadU16();
  data.polygonCount = r->ReadU16();
  data.texCoordCount = r->ReadU16();
  if (chunk->Overran()) return nullptr;
  const size_t nv = data.vertexCount, np = data.polygonCount, nt = data.texCoordCount;
  // Positions a file leaves out stay at the origin.
  data.positions.assign(nv * 3, 0.0f);
  if (nt) data.texCoords.assign(nt * 2, 0.0f);
  // Index 0 is the default, so a polygon that no material list names uses data.materials[0].
  data.materialIndex.assign(np, 0);

  // List k goes with data.materials[k], as both grow once per material sub-chunk. A polygon named
  // in lists 0 and 2 ends with 2, because later lists overwrite.
  std::vector<std::vector<uint16_t>> lists;  // polygons listed per material sub-chunk
  std::vector<uint16_t> colourIndices;
  std::vector<uint32_t> palette;
  bool hasPolygons = false, hasColourIndices = false;

  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return nullptr;
    core::ByteReader b = SubChunkBytes(sub);
    if (!b.ok()) return nullptr;
    bool ok = true;
    switch (sub.GetId()) {
      case kChunkGeometryPositions:
        ok = ReadFloats(b, data.positions, nv * 3);
        break;
      case kChunkGeometryPolygons: {
        // This is a lower bound, with quads counted as triangles: ten quads in 150 bytes pass
        // here, since 150 / 14 is 10, and fail at b.ok() when the records run out.
        if (b.remaining() / 14 < np) return nullptr;  // a triangle record is 14 bytes, a quad 18
        data.polygons.resize(np);
        for (size_t i = 0; i < np && ok; ++i) {
          tGeometryData::Polygon& p = data.polygons[i];
          int16_t corners = b.I16();
          if (corners != 3 && corners != 4) return nullptr;
          p = tGeometryData::Polygon{static_cast<uint32_t>(corners), {0, 0, 0, 0}, {0, 0, 0, 0}};
          for (int k = 0; k < corners; ++k) {
            uint32_t position = b.U16(), uv = b.U16();
            if (position >= nv) return nullptr;
            if (nt && uv >= nt) return nullptr;
            p.position[k] = position;
            p.texCoord[k] = nt ? uv : 0;
          }
          ok = b.ok();
        }
        hasPolygons = true;
        break;
      }
      case kChunkGeometryTexCoords:
        ok = ReadFloats(b, data.texCoords, nt * 2);
        break;
      case kChunkGeometryNormals:
        ok = ReadFloats(b, data.normals, nv * 3);
        data.hasNormals = true;
        break;
      case kChunkGeometryMaterialPolygons: {
        // This also bounds the material indices by np; with no polygons, the first such sub-chunk
        // already fails.
        if (lists.size() >= np) return nullptr;  // more materials than polygons
        const uint8_t length = b.U8();
        std::span<const uint8_t> text = b.View(length);
        const uint16_t count = b.U16();
        if (!b.ok()) return nullptr;
        if (b.remaining() / 2 < count) return nullptr;
        std::vector<uint16_t>& list = lists.emplace_back(count);
        for (uint16_t& polygon : list) {
          polygon = b.U16();
          if (polygon >= np) return nullptr;
        }
        data.materials.push_back(ResolveMaterial(std::string(text.begin(), text.end())));
        ok = b.ok();
        break;
      }
      case kChunkGeometryColourPalette: {
        uint16_t count = b.U16();
        if (b.remaining() / 4 < count) return nullptr;
        palette.resize(count);
        for (uint32_t& c : palette) c = b.U32();
        ok = b.ok();
        break;
      }
      case kChunkGeometryColourIndices:
        if (b.remaining() / 2 < nv) return nullptr;
        colourIndices.resize(nv);
        for (uint16_t& c : colourIndices) c = b.U16();
        hasColourIndices = true;
        ok = b.ok();
        break;
      case kChunkGeometryBox:
        for (float& f : data.box) f = b.F32();
        ok = b.ok();
        break;
      case kChunkGeometrySphere:
        for (float& f : data.sphere) f = b.F32();
        ok = b.ok();
        break;
      default:
        break;
    }
    if (!ok || sub.Overran()) return nullptr;
  }
  if (np && !hasPolygons) return nullptr;

  // Material lists and vertex colours apply after the walk, whatever the order of
  // the sub-chunks.
  for (size_t k = 0; k < lists.size(); ++k)
    for (uint16_t polygon : lists[k]) data.materialIndex[polygon] = static_cast<uint32_t>(k);
  // Entry 0 must exist because materialIndex defaults to 0; it may itself be null when the
  // inventory has no material there.
  if (data.materials.empty()) data.materials.push_back(FirstMaterial());
  if (hasColourIndices) {
    data.colours.resize(nv);
    for (size_t i = 0; i < nv; ++i) {
      // Checked here because the palette may follow the indices. Without a palette its size is 0,
      // so indices for one or more vertices fail.
      if (colourIndices[i] >= palette.size()) return nullptr;
      data.colours[i] = palette[colourIndices[i]];
    }
    data.hasColours = true;
  }

  tGeometry* geometry = CreateObject();
  if (!geometry) return nullptr;
  FillObject(geometry, &data);
  return geometry;
}

// Expects data that LoadObject has checked: corners of 3 or 4 and material indices below the
// number of materials. The arrays are copied because data dies with the load.
void tGeometryLoader::FillObject(tGeometry* geometry, tGeometryData* data) {
  geometry->SetName(data->name.c_str());
  geometry->SetBoundingSphere(data->sphere);
  geometry->SetBoundingBox(data->box);
  const uint32_t nv = data->vertexCount, np = data->polygonCount, nt = data->texCoordCount;
  if (nv) geometry->SetPositions(CopyOf(data->positions.data(), size_t{nv} * 3), nv);
  if (nv && data->hasNormals) geometry->SetNormals(CopyOf(data->normals.data(), size_t{nv} * 3), nv);
  if (nv && data->hasColours) geometry->SetColours(CopyOf(data->colours.data(), nv), nv);
  if (nt) geometry->SetTexCoords(CopyOf(data->texCoords.data(), size_t{nt} * 2), nt);

  // Polygon order: by material when the runs outnumber the materials, then
  // triangles before quads within each run of one material. Both sorts are
  // stable, so polygons of one material keep their file order.
  std::vector<uint32_t> order(np);
  std::iota(order.begin(), order.end(), 0u);
  const std::vector<uint32_t>& material = data->materialIndex;
  size_t runs = 0;
  // Materials 0, 0, 1, 0 give 3 runs; with 2 materials that exceeds the count and the polygons are
  // sorted. 0, 0, 1, 1 gives 2 runs and keeps its order.
  for (uint32_t i = 0; i < np; ++i) runs += i == 0 || material[i] != material[i - 1];
  const size_t materialChunks = data->materials.size();
  if (sortPolygons && runs > materialChunks) {
    // A counting sort: material indices lie below the material count.
    std::vector<uint32_t> next(materialChunks + 1, 0);
    // Counts go one place up so that the running sum turns next[m] into the first slot of material
    // m. For materials 0, 0, 1, 0 the counts are 0, 3, 1 and the sums 0, 3, 4.
    for (uint32_t i = 0; i < np; ++i) ++next[material[i] + 1];
    for (size_t m = 1; m < next.size(); ++m) next[m] += next[m - 1];
    // Each polygon takes its material's next slot in file order, which keeps the sort stable: in
    // that example order becomes 0, 1, 3, 2.
    for (uint32_t i = 0; i < np; ++i) order[next[material[i]]++] = i;
  }
  for (uint32_t start = 0; start < np;) {
    uint32_t end = start + 1;
    while (end < np && material[order[end]] == material[order[start]]) ++end;
    std::stable_partition(order.begin() + start, order.begin() + end,
                          [&](uint32_t a) { return data->polygons[a].corners == 3; });
    start = end;
  }

  auto* records = new tPolygonRecord[np ? np : 1];
  std::vector<tDrawGroup> groups;
  for (uint32_t i = 0; i < np; ++i) {
    const tGeometryData::Polygon& p = data->polygons[order[i]];
    for (int k = 0; k < 4; ++k) {
      records[i].position[k] = p.position[k];
      records[i].texCoord[k] = p.texCoord[k];
    }
    const uint32_t kind = p.corners == 3 ? kGroupTriangles : kGroupQuads;
    const uint32_t m = material[order[i]];
    // Testing i == 0 first keeps groups.back() from being read while empty. Triangle, triangle,
    // quad and triangle with materials 0, 0, 0, 1 give groups starting at 0, 2 and 3, with counts
    // 2, 1 and 1.
    if (i == 0 || material[order[i - 1]] != m || groups.back().kind != kind)
      groups.push_back(tDrawGroup{data->materials[m < materialChunks ? m : 0], kind, i, 0});
    ++groups.back().count;
  }
  geometry->SetPolygons(records, np);
  geometry->SetGroups(CopyOf(groups.data(), groups.size()), static_cast<uint32_t>(groups.size()));
}

}  // namespace opal3d
