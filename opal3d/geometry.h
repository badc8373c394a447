#pragma once
// Static polygon meshes: vertex arrays, 3- and 4-corner polygons as the 32-byte
// index records the driver reads, draw groups of one material and corner count,
// and the loader of the 0x3000 chunk into INVGEO.
#include <cstdint>

#include "opal3d/art_file.h"
#include "opal3d/drawable.h"
#include "opal3d/material.h"

namespace opal3d {

// One polygon as the driver's index streams read it: four position indices, then
// four texture-coordinate indices. A triangle's fourth corner is 0.
struct tPolygonRecord {
  uint32_t position[4];
  uint32_t texCoord[4];
};
static_assert(sizeof(tPolygonRecord) == 32, "the driver reads polygon records at a stride of 32");

enum : uint32_t { kGroupTriangles = 0, kGroupQuads = 2 };

struct tDrawGroup {
  tMaterial* material;
  uint32_t kind;  // kGroupTriangles or kGroupQuads
  uint32_t first;
  uint32_t count;
};

class tGeometry : public tNamedEntity, public tDrawable {
 public:
  tGeometry() = default;
  ~tGeometry() override;
  tGeometry(const tGeometry&) = delete;
  tGeometry& operator=(const tGeometry&) = delete;

  uint32_t GetTypeId() const override { return 0; }
  // Binds the vertex streams, then draws every group. The caller has set the world
  // matrix.
  void Draw() override;
  virtual void BindStreams();
  // A group without a material (an empty material section) is skipped.
  virtual void DrawGroups();
  virtual const float* GetBoundingBox() const { return box_; }
  virtual const float* GetBoundingSphere() const { return sphere_; }
  virtual void SetBoundingBox(const float* box6);
  virtual void SetBoundingSphere(const float* sphere4);
  // A copy with its own arrays (all owned) sharing the groups' materials.
  virtual tGeometry* Clone() const;
  virtual uint32_t GetPolygonCount() const { return polygonCount_; }
  virtual uint32_t GetGroupCount() const { return groupCount_; }
  // No range check: callers pass an index below the group count.
  virtual tMaterial* GetGroupMaterial(uint32_t group) const { return groups_[group].material; }
  virtual void SetGroupMaterial(uint32_t group, tMaterial* material) { groups_[group].material = material; }

  // The array setters: an owned array already held is freed and stops being owned,
  // then the new pointer is stored. The first array given to a new geometry is
  // therefore owned by it; a later one (frame data of a vertex animation) is not.
  // Owned arrays must come from new[].
  virtual void SetPositionArray(float* positions);
  virtual void SetPositions(float* positions, uint32_t count);
  virtual float* GetPositions() const { return positions_; }
  virtual uint32_t GetPositionCount() const { return positionCount_; }
  virtual void SetColours(uint32_t* colours, uint32_t count);
  virtual uint32_t* GetColours() const { return colours_; }
  virtual uint32_t GetColourCount() const { return colourCount_; }
  virtual void SetTexCoords(float* texCoords, uint32_t count);
  virtual float* GetTexCoords() const { return texCoords_; }
  virtual uint32_t GetTexCoordCount() const { return texCoordCount_; }
  virtual void SetNormals(float* normals, uint32_t count);
  virtual float* GetNormals() const { return normals_; }
  virtual uint32_t GetNormalCount() const { return normalCount_; }

  const tPolygonRecord* GetPolygons() const { return polygons_; }
  const tDrawGroup* GetGroups() const { return groups_; }
  // Takes the polygon and group arrays (new[]), freeing any held before.
  void SetPolygons(tPolygonRecord* polygons, uint32_t count);
  void SetGroups(tDrawGroup* groups, uint32_t count);
  bool OwnsPositions() const { return positionsOwned_ != 0; }

 private:
  float box_[6] = {};
  float sphere_[4] = {0, 0, 0, 1.0f};
  uint32_t positionsOwned_ = 1;
  float* positions_ = nullptr;
  uint32_t normalsOwned_ = 1;
  float* normals_ = nullptr;
  uint32_t coloursOwned_ = 1;
  uint32_t* colours_ = nullptr;
  uint32_t texCoordsOwned_ = 1;
  float* texCoords_ = nullptr;
  uint32_t positionCount_ = 0;
  uint32_t normalCount_ = 0;
  uint32_t colourCount_ = 0;
  uint32_t texCoordCount_ = 0;
  uint32_t polygonCount_ = 0;
  tPolygonRecord* polygons_ = nullptr;
  uint32_t groupCount_ = 0;
  tDrawGroup* groups_ = nullptr;
};

// What LoadObject gathers from a 0x3000 chunk before the geometry is made.
struct tGeometryData;

class tGeometryLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader* chunk, uint32_t* flags) override;
  // Reads the chunk into a new geometry; null when the chunk is malformed.
  virtual tGeometry* LoadObject(tChunkReader* chunk);
  virtual tGeometry* CreateObject() { return new tGeometry; }
  virtual void FillObject(tGeometry* geometry, tGeometryData* data);

  // Sorts polygons by material when their runs outnumber the materials.
  uint32_t sortPolygons = 1;
};

}  // namespace opal3d
