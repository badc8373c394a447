#pragma once
// A mesh being put together by the geometry statement: vertices (a position with
// its optional normal and colour), texture coordinates with their own index, and
// faces that name their material and OBJ group. Finish turns it into the record of
// the 0x3000 chunk with its material lists, bounding box and sphere computed.
//
// Winding: a face's corners run counter-clockwise around its outward normal (the
// right-hand rule, as OBJ files have them), which the engine's projection shows
// clockwise on screen, its front.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "o3d_writer.h"

namespace o3d {

inline constexpr uint32_t kNoUv = 0xFFFFFFFFu;
// What one geometry chunk can count (u16 counts).
inline constexpr size_t kMaxMeshCount = 65535;

struct MeshVertex {
  std::array<float, 3> position = {};
  std::optional<std::array<float, 3>> normal;
  std::optional<uint32_t> colour;  // 0xAARRGGBB
};

struct MeshCorner {
  uint32_t vertex = 0;
  uint32_t uv = kNoUv;
};

struct MeshFace {
  std::array<MeshCorner, 4> corners{};
  uint32_t count = 0;     // corners used: 3 or 4
  uint32_t material = 0;  // index into the builder's names (0: none)
  uint32_t group = 0;     // the OBJ group, likewise
};

struct MeshBuilder {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<float, 2>> uv;
  std::vector<MeshFace> faces;
  // Material and group names by index; entry 0 is "" (none).
  std::vector<std::string> names{std::string()};

  uint32_t Intern(const std::string& name);
  const std::string& NameOf(uint32_t index) const { return names[index]; }
  // A face of 3 or 4 corners.
  void AddFace(std::initializer_list<MeshCorner> corners, uint32_t material, uint32_t group = 0);

  // Primitives with texture coordinates 0 to 1 on every face, centred on `at`.
  // A box of sides sx, sy, sz: six faces of four corners each, normals outward; `part`
  // (u0, v0, u1, v1) narrows every face's texture coordinates to a part of the picture.
  void AddBox(std::array<float, 3> size, std::array<float, 3> at, const std::string& material,
              std::array<float, 4> part = {0, 0, 1, 1});
  // A flat grid across x and z facing up (+y), columns x rows quads.
  void AddGrid(float width, float depth, int columns, int rows, std::array<float, 3> at, const std::string& material);
  // An upright cylinder (along y) of `sides` quads with triangle-fan caps; u runs
  // around the side, v up it; the caps map the unit disc into 0 to 1.
  void AddCylinder(float radius, float height, int sides, std::array<float, 3> at, const std::string& material);
};

// The chunk record of a mesh: positions, normals when every vertex has one, a
// palette and colour indices when every vertex has a colour, texture coordinates,
// faces as polygons (corners without uv take uv 0), one material list per material
// in order of first use, and the box and sphere around the positions. False with
// a message when counts pass 65535, a face has no material or not 3 or 4 corners,
// an index is out of range, or only some vertices have normals or colours.
bool FinishMesh(const std::string& name, const MeshBuilder& mesh, MeshRecord* out, std::string* error);

// The box (min x y z, max x y z) and the sphere (centre of the box, radius to the
// farthest position) around positions.
void BoundPositions(const std::vector<std::array<float, 3>>& positions, std::array<float, 6>* box,
                    std::array<float, 4>* sphere);

}  // namespace o3d
