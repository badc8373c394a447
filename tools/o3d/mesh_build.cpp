#include "mesh_build.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace o3d {

namespace {

using Vec = std::array<float, 3>;

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

uint32_t MeshBuilder::Intern(const std::string& name) {
  for (size_t i = names.size(); i-- > 0;)
    if (names[i] == name) return static_cast<uint32_t>(i);
  names.push_back(name);
  return static_cast<uint32_t>(names.size() - 1);
}

void MeshBuilder::AddFace(std::initializer_list<MeshCorner> corners, uint32_t material, uint32_t group) {
  MeshFace f;
  f.material = material;
  f.group = group;
  for (const MeshCorner& c : corners)
    if (f.count < 4) f.corners[f.count++] = c;
  faces.push_back(f);
}

void MeshBuilder::AddBox(std::array<float, 3> size, std::array<float, 3> at, const std::string& material,
                         std::array<float, 4> part) {
  // Each face by its outward normal and its picture's up. The corners run around
  // up x normal, which in the engine's left-handed space points to the viewer's left
  // (a camera's right is up x forward, and it looks along -normal): so U runs from
  // U1 at the first corner to U0, and the picture reads left to right from outside.
  static const Vec kFaces[6][2] = {
      {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
      {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}},
  };
  const uint32_t uvBase = static_cast<uint32_t>(uv.size());
  uv.push_back({part[2], part[1]});
  uv.push_back({part[0], part[1]});
  uv.push_back({part[0], part[3]});
  uv.push_back({part[2], part[3]});
  for (const auto& face : kFaces) {
    const Vec& n = face[0];
    const Vec& up = face[1];
    const Vec left = Cross(up, n);  // the viewer's left, seen from outside
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    MeshFace f;
    f.material = Intern(material);
    f.count = 4;
    for (int c = 0; c < 4; ++c) {
      MeshVertex v;
      for (int k = 0; k < 3; ++k)
        v.position[k] = at[k] + 0.5f * size[k] * (n[k] + kCorners[c][0] * left[k] + kCorners[c][1] * up[k]);
      v.normal = n;
      vertices.push_back(v);
      f.corners[static_cast<size_t>(c)] = {base + static_cast<uint32_t>(c), uvBase + static_cast<uint32_t>(c)};
    }
    faces.push_back(f);
  }
}

void MeshBuilder::AddGrid(float width, float depth, int columns, int rows, std::array<float, 3> at,
                          const std::string& material) {
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  const uint32_t uvBase = static_cast<uint32_t>(uv.size());
  // Row r runs from +z to -z (V from 0 to 1) and column c from -x to +x. Seen from
  // above with -z up the screen (V growing upwards, as on a box's top), +x is on the
  // left in the engine's left-handed space, so U falls along the columns.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const float across = static_cast<float>(c) / static_cast<float>(columns);
      const float v = static_cast<float>(r) / static_cast<float>(rows);
      MeshVertex mv;
      mv.position = {at[0] + (across - 0.5f) * width, at[1], at[2] + (0.5f - v) * depth};
      mv.normal = Vec{0, 1, 0};
      vertices.push_back(mv);
      uv.push_back({1.0f - across, v});
    }
  const uint32_t stride = static_cast<uint32_t>(columns) + 1;
  const uint32_t m = Intern(material);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const uint32_t i = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
      AddFace({{base + i, uvBase + i},
               {base + i + 1, uvBase + i + 1},
               {base + i + 1 + stride, uvBase + i + 1 + stride},
               {base + i + stride, uvBase + i + stride}},
              m);
    }
}

void MeshBuilder::AddCylinder(float radius, float height, int sides, std::array<float, 3> at,
                              const std::string& material) {
  const float bottom = at[1] - 0.5f * height, top = at[1] + 0.5f * height;
  auto around = [&](int i) {
    const double a = 2.0 * kPi * static_cast<double>(i % sides) / static_cast<double>(sides);
    return std::pair<float, float>{static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
  };
  // The side: rings at the bottom and the top with smooth normals; the seam's
  // positions are shared and only its uv repeat.
  const uint32_t m = Intern(material);
  const uint32_t ring = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < sides; ++i) {
    const auto [s, c] = around(i);
    for (float y : {bottom, top}) {
      MeshVertex v;
      v.position = {at[0] + radius * s, y, at[2] + radius * c};
      v.normal = Vec{s, 0, c};
      vertices.push_back(v);
    }
  }
  // The rings run from +z towards +x, which seen from outside is right to left: U
  // falls along them so the picture is not mirrored.
  const uint32_t sideUv = static_cast<uint32_t>(uv.size());
  for (int i = 0; i <= sides; ++i) {
    const float u = static_cast<float>(sides - i) / static_cast<float>(sides);
    uv.push_back({u, 0});
    uv.push_back({u, 1});
  }
  for (int i = 0; i < sides; ++i) {
    const uint32_t a = ring + 2 * static_cast<uint32_t>(i);
    const uint32_t b = ring + 2 * static_cast<uint32_t>((i + 1) % sides);
    const uint32_t ua = sideUv + 2 * static_cast<uint32_t>(i), ub = ua + 2;
    AddFace({{a, ua}, {b, ub}, {b + 1, ub + 1}, {a + 1, ua + 1}}, m);
  }
  // The caps: a fan around the centre of each, facing out.
  for (int cap = 0; cap < 2; ++cap) {
    const bool up = cap == 1;
    const float y = up ? top : bottom;
    const uint32_t centre = static_cast<uint32_t>(vertices.size());
    const uint32_t centreUv = static_cast<uint32_t>(uv.size());
    MeshVertex mid;
    mid.position = {at[0], y, at[2]};
    mid.normal = Vec{0, up ? 1.0f : -1.0f, 0};
    vertices.push_back(mid);
    uv.push_back({0.5f, 0.5f});
    for (int i = 0; i < sides; ++i) {
      const auto [s, c] = around(i);
      MeshVertex v = mid;
      v.position = {at[0] + radius * s, y, at[2] + radius * c};
      vertices.push_back(v);
      // +x is on the left of a cap seen from outside with its V growing upwards.
      uv.push_back({0.5f - 0.5f * s, up ? 0.5f - 0.5f * c : 0.5f + 0.5f * c});
    }
    for (int i = 0; i < sides; ++i) {
      const uint32_t p = 1 + static_cast<uint32_t>(i), q = 1 + static_cast<uint32_t>((i + 1) % sides);
      if (up)
        AddFace({{centre, centreUv}, {centre + p, centreUv + p}, {centre + q, centreUv + q}}, m);
      else
        AddFace({{centre, centreUv}, {centre + q, centreUv + q}, {centre + p, centreUv + p}}, m);
    }
  }
}

void BoundPositions(const std::vector<std::array<float, 3>>& positions, std::array<float, 6>* box,
                    std::array<float, 4>* sphere) {
  *box = {0, 0, 0, 0, 0, 0};
  *sphere = {0, 0, 0, 0};
  if (positions.empty()) return;
  *box = {positions[0][0], positions[0][1], positions[0][2], positions[0][0], positions[0][1], positions[0][2]};
  for (const auto& p : positions)
    for (int k = 0; k < 3; ++k) {
      (*box)[k] = std::min((*box)[k], p[k]);
      (*box)[3 + k] = std::max((*box)[3 + k], p[k]);
    }
  double centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = 0.5 * (static_cast<double>((*box)[k]) + (*box)[3 + k]);
  double radius = 0;
  for (const auto& p : positions) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (p[k] - centre[k]) * (p[k] - centre[k]);
    radius = std::max(radius, d);
  }
  *sphere = {static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]),
             static_cast<float>(std::sqrt(radius))};
}

bool FinishMesh(const std::string& name, const MeshBuilder& mesh, MeshRecord* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = "geometry '" + name + "': " + why;
    return false;
  };
  if (mesh.faces.empty()) return fail("has no faces");
  if (mesh.vertices.size() > kMaxMeshCount)
    return fail(std::to_string(mesh.vertices.size()) + " vertices (at most 65535 in one geometry)");
  if (mesh.faces.size() > kMaxMeshCount)
    return fail(std::to_string(mesh.faces.size()) + " polygons (at most 65535 in one geometry)");
  if (mesh.uv.size() > kMaxMeshCount) return fail(std::to_string(mesh.uv.size()) + " uv (at most 65535 in one geometry)");
  MeshRecord r;
  r.name = name;
  size_t normals = 0, colours = 0;
  for (const MeshVertex& v : mesh.vertices) {
    r.positions.push_back(v.position);
    normals += v.normal.has_value();
    colours += v.colour.has_value();
  }
  if (normals && normals != mesh.vertices.size()) return fail("only some vertices have a normal");
  if (colours && colours != mesh.vertices.size()) return fail("only some vertices have a colour");
  if (normals)
    for (const MeshVertex& v : mesh.vertices) r.normals.push_back(*v.normal);
  if (colours) {
    std::map<uint32_t, uint16_t> index;
    for (const MeshVertex& v : mesh.vertices) {
      auto [at, added] = index.emplace(*v.colour, static_cast<uint16_t>(r.palette.size()));
      if (added) r.palette.push_back(*v.colour);
      r.colourIndices.push_back(at->second);
    }
  }
  r.uv = mesh.uv;
  std::map<uint32_t, size_t> lists;
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const MeshFace& f = mesh.faces[i];
    const std::string which = "face " + std::to_string(i);
    if (f.count != 3 && f.count != 4) return fail(which + " has " + std::to_string(f.count) + " corners (3 or 4)");
    if (f.material == 0 || f.material >= mesh.names.size())
      return fail(which + " has no material (name one with 'material NAME' before it)");
    MeshPolygon p;
    for (uint32_t k = 0; k < f.count; ++k) {
      const MeshCorner& c = f.corners[k];
      if (c.vertex >= mesh.vertices.size())
        return fail(which + " uses vertex " + std::to_string(c.vertex) + " of " + std::to_string(mesh.vertices.size()));
      if (c.uv != kNoUv && c.uv >= mesh.uv.size())
        return fail(which + " uses uv " + std::to_string(c.uv) + " of " + std::to_string(mesh.uv.size()));
      p.corners.emplace_back(static_cast<uint16_t>(c.vertex), static_cast<uint16_t>(c.uv == kNoUv ? 0 : c.uv));
    }
    r.polygons.push_back(std::move(p));
    auto [at, added] = lists.emplace(f.material, r.materials.size());
    if (added) r.materials.push_back(MeshMaterialList{mesh.names[f.material], {}});
    r.materials[at->second].polygons.push_back(static_cast<uint16_t>(i));
  }
  std::array<float, 6> box;
  std::array<float, 4> sphere;
  BoundPositions(r.positions, &box, &sphere);
  r.box = box;
  r.sphere = sphere;
  *out = std::move(r);
  return true;
}

}  // namespace o3d
