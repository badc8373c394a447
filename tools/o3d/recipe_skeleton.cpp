// The skeleton statement: joints by name with their parent, rest pose and flags,
// and the skin that binds a geometry of the recipe to them. The skin sorts the
// mesh's vertices by joint into contiguous ranges that cover every vertex (a
// vertex two joints share is split), moves each into its joint's rest space, and
// gives each joint its range as its draw values (first vertex, count).
#include <algorithm>
#include <map>

#include "opal3d/matrix.h"
#include "recipe_mesh.h"

namespace o3d::recipe {

namespace {

// Skin ranges are signed 16-bit draw values.
constexpr size_t kMaxSkinVertices = 32767;
// Pushes a skeleton may nest: the drawing code's own pushes share the 20-entry stack.
constexpr int kMaxJointNesting = 8;

// Bits of a joint's flags word. HierarchyFlags starts every joint from kMultiply and adds pushes
// and pops, while a recipe's own `flags` value replaces the whole computed word, kMultiply
// included.
constexpr uint32_t kPush = 0x02000000, kPop = 0x04000000, kMultiply = 0x01000000;
constexpr uint32_t kSkinned = 0x18000000;  // rebuild the matrix, then the skin range

// A joint as parsed. The recipe's flags stay apart from record.flags because the computed ones
// need the complete tree; Flags() merges the two once all joints are read. `where` lets failures
// found that late still point at the joint's own line.
struct Joint {
  JointRecord record;
  std::optional<uint32_t> flags;  // as the recipe gave them
  size_t where = 0;
};

// Which joint each vertex of the mesh rides on, by polygon (OBJ groups) or by vertex.
struct Binding {
  bool byGroups = false;
  // In recipe order; a joint may have several entries, one for each of its skin lines.
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> lists;  // joint, vertices
  size_t where = 0;
};

// Pushes and pops that walk a tree given in depth-first order: a joint pushes when
// a later sibling needs its parent's matrix again (and the root pushes), and the
// last joint of each pushed subtree pops it. One pop per joint is enough: the joints
// between a pushed one and the end of its subtree are last children, which push nothing.
std::vector<uint32_t> HierarchyFlags(const std::vector<uint32_t>& parents) {
  // Example: parents {0, 0, 1, 0} give lastChild[0] = 3 and lastChild[1] = 2, hence subtreeEnd {3,
  // 2, 2, 3}. Joint 0 pushes as the root and joint 1 pushes because joint 3 still needs joint 0's
  // matrix. Joint 2 pops for joint 1, and joint 3 pops for the root.
  const size_t n = parents.size();
  std::vector<uint32_t> flags(n, kMultiply);
  std::vector<size_t> lastChild(n, SIZE_MAX), subtreeEnd(n);
  for (size_t i = 1; i < n; ++i) lastChild[parents[i]] = i;
  // Runs backwards because a last child has a higher index than its parent, so its own subtreeEnd
  // is already known here.
  for (size_t i = n; i-- > 0;) {
    subtreeEnd[i] = lastChild[i] == SIZE_MAX ? i : subtreeEnd[lastChild[i]];
  }
  for (size_t i = 0; i < n; ++i) {
    const bool pushes = i == 0 || lastChild[parents[i]] != i;
    if (pushes) {
      flags[i] |= kPush;
      flags[subtreeEnd[i]] |= kPop;
    }
  }
  return flags;
}

// Fills `world` with each joint's rest matrix in the skeleton's space, as its local matrix times
// its parent's. One forward pass is enough because JointLine lets a joint name only an earlier one
// as parent. The root's stored parent is itself, so it is set directly instead of multiplied.
void RestMatrices(const std::vector<Joint>& joints, std::vector<opal3d::Matrix>* world) {
  world->resize(joints.size());
  for (size_t i = 0; i < joints.size(); ++i) {
    const JointRecord& j = joints[i].record;
    opal3d::Matrix local;
    opal3d::MatrixIdentity(&local);
    // Needs restAngles to hold a value; JointLine gives every joint zeros before it reads the
    // options.
    const auto& a = *j.restAngles;
    opal3d::MatrixSetRotationYZX(a[0], a[1], a[2], &local);
    opal3d::MatrixSetTranslation(j.restPosition[0], j.restPosition[1], j.restPosition[2], &local);
    if (i == 0)
      (*world)[0] = local;
    else
      opal3d::MatrixMultiply(local, (*world)[*j.parent], &(*world)[i]);
  }
}

class SkeletonReader {
 public:
  SkeletonReader(RecipeReader& r, ChunkWriter& body, ObjectTable& objects, MeshStore& meshes)
      : r_(r), body_(body), objects_(objects), meshes_(meshes) {}

  void Run() {
    skeleton_.name = r_.Name("skeleton name");
    // Kept for a failure of WriteSkeletonChunk, which shows up only after the closing brace has
    // been read.
    const size_t named = r_.Position();
    if (r_.Accept("geometry")) {
      skeleton_.geometry = r_.Name("geometry name");
      if (r_.Ok()) objects_.Refer(Section::kGeometry, skeleton_.geometry, r_.Position());
    }
    if (!r_.Ok()) return;
    if (r_.Next().text != "{") return r_.Fail("expected '{'");
    for (;;) {
      if (!r_.SkipNewlines()) return r_.Fail("missing '}' of skeleton '" + skeleton_.name + "'");
      const std::string word = r_.Next().text;
      if (word == "}") break;
      if (word == "joint") JointLine();
      else if (word == "remap") Remap();
      else if (word == "skin") SkinLine();
      else return r_.Fail("unknown skeleton statement '" + word + "'");
      if (!r_.Ok()) return;
      // The closing brace may stand on the same line as the last statement, so it is left for the
      // next round of the loop.
      if (!r_.AtLineEnd() && r_.Peek() != "}") {
        const std::string extra = r_.Next().text;
        return r_.Fail("unexpected '" + extra + "'");
      }
    }
    if (joints_.empty()) return r_.Fail("skeleton '" + skeleton_.name + "' has no joints");
    // Flags() has to come first: it assigns record.flags outright, and Skin() then adds kSkinned
    // to that value. The records are copied into skeleton_ only after both, so that they carry the
    // final flags and draw ranges.
    if (!Flags() || !Skin()) return;
    std::string error;
    for (const Joint& j : joints_) skeleton_.joints.push_back(j.record);
    if (!WriteSkeletonChunk(body_, skeleton_, &error)) return r_.FailAt(named, error);
  }

 private:
  // Linear search by name, -1 when there is none. It sees just the joints read so far, which is
  // what makes parents and skin lines refer upwards only.
  int JointIndex(const std::string& name) const {
    for (size_t i = 0; i < joints_.size(); ++i)
      if (joints_[i].record.name == name) return static_cast<int>(i);
    return -1;
  }

  // joint NAME [parent NAME] [position X Y Z] [angles X Y Z] [flags N]
  void JointLine() {
    Joint j;
    j.record.name = r_.Name("joint name");
    j.where = r_.Position();
    j.record.restAngles = std::array<uint16_t, 3>{0, 0, 0};
    if (!r_.Ok()) return;
    if (JointIndex(j.record.name) >= 0) return r_.Fail("joint '" + j.record.name + "' is named twice");
    while (r_.Ok() && !r_.AtLineEnd() && r_.Peek() != "}") {
      const std::string opt = r_.Next().text;
      if (opt == "parent") {
        const std::string parent = r_.Name("parent name");
        const int p = JointIndex(parent);
        if (r_.Ok() && p < 0)
          return r_.Fail("parent '" + parent + "' is not a joint above '" + j.record.name +
                         "' (a parent comes before its joints)");
        // After a failed read p may be -1 here, but the loop then ends and the check below it
        // returns before the value is used.
        j.record.parent = static_cast<uint32_t>(p);
      } else if (opt == "position") {
        for (float& f : j.record.restPosition) f = r_.Float("position");
      } else if (opt == "angles") {
        for (uint16_t& a : *j.record.restAngles) a = r_.Angle("angle");
      } else if (opt == "flags") {
        j.flags = static_cast<uint32_t>(r_.Number("flags", 0xFFFFFFFF));
      } else {
        return r_.Fail("unknown joint option '" + opt + "'");
      }
    }
    if (!r_.Ok()) return;
    if (joints_.empty()) {
      if (j.record.parent) return r_.Fail("the first joint is the root and has no parent");
      // The root counts as its own parent, so later code can read *record.parent for every joint
      // and climbing the tree ends at index 0.
      j.record.parent = 0;
    } else {
      if (!j.record.parent) return r_.Fail("joint '" + j.record.name + "' needs a parent");
      // Depth-first order: the parent is the joint before or one of its ancestors,
      // so every joint's subtree follows it without a gap.
      uint32_t a = static_cast<uint32_t>(joints_.size() - 1);
      while (a != *j.record.parent && a != 0) a = *joints_[a].record.parent;
      // The climb began at the joint read last and stopped at the wanted parent or at the root.
      // With parents {0, 0, 1, 0}, a fifth joint under joint 1 climbs from 3 to 0 without meeting
      // 1 and is refused, because joint 3 has already closed joint 1's subtree. HierarchyFlags
      // depends on this order.
      if (a != *j.record.parent)
        return r_.Fail("joint '" + j.record.name + "' must follow the joints below '" +
                       joints_[*j.record.parent].record.name + "' directly (depth-first order)");
    }
    joints_.push_back(std::move(j));
  }

  // Entries are joint indices, checked against the joints read up to this line, so a remap has to
  // follow the joints it mentions. Several remap lines append to one list.
  void Remap() {
    while (r_.Ok() && !r_.AtLineEnd() && r_.Peek() != "}") {
      const uint64_t n = r_.Number("remap entry", 0xFFFFFFFF);
      if (r_.Ok() && n >= joints_.size())
        return r_.Fail("remap entry " + std::to_string(n) + " is not a joint (" + std::to_string(joints_.size()) +
                       " so far)");
      skeleton_.remap.push_back(static_cast<uint32_t>(n));
    }
  }

  // skin groups | skin JOINT VERTICES (such as 0-3 8 10-12)
  void SkinLine() {
    if (skeleton_.geometry.empty()) return r_.Fail("a skin needs 'geometry NAME' on the skeleton");
    if (r_.Accept("groups")) {
      if (!binding_.lists.empty()) return r_.Fail("skin by groups or by vertex lists, not both");
      binding_.byGroups = true;
      binding_.where = r_.Position();
      return;
    }
    if (binding_.byGroups) return r_.Fail("skin by groups or by vertex lists, not both");
    const std::string joint = r_.Name("joint name");
    const int index = JointIndex(joint);
    if (r_.Ok() && index < 0) return r_.Fail("'" + joint + "' is not a joint of '" + skeleton_.name + "'");
    binding_.where = r_.Position();
    std::vector<uint32_t> vertices;
    while (r_.Ok() && !r_.AtLineEnd() && r_.Peek() != "}") {
      const std::string range = r_.Next().text;
      const size_t dash = range.find('-');
      uint64_t first = 0, last = 0;
      auto number = [](const std::string& s, uint64_t* out) {
        // Six digits at most keep std::stoull from throwing and bound the loop that expands a
        // range. Whether the vertex exists is checked later, in Skin().
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
          if (c < '0' || c > '9') return false;
        *out = std::stoull(s);
        return true;
      };
      // Without a dash, substr(0, npos) is the whole word and both ends get the same number: "8"
      // gives 8 to 8, "10-12" gives 10, 11 and 12. An empty side, as in "4-", fails.
      if (!number(range.substr(0, dash), &first) ||
          !number(dash == std::string::npos ? range : range.substr(dash + 1), &last) || last < first)
        return r_.Fail("bad vertex list '" + range + "' (such as 4 or 0-3)");
      for (uint64_t v = first; v <= last; ++v) vertices.push_back(static_cast<uint32_t>(v));
    }
    if (vertices.empty()) return r_.Fail("skin " + joint + " lists no vertices");
    binding_.lists.emplace_back(static_cast<uint32_t>(index), std::move(vertices));
  }

  // Settles each joint's flags and simulates the matrix stack over them in joint order. The
  // recipe's own flags can break the balance that HierarchyFlags keeps, so depth may neither
  // exceed kMaxJointNesting nor go negative, and must end at 0.
  bool Flags() {
    std::vector<uint32_t> parents;
    for (const Joint& j : joints_) parents.push_back(*j.record.parent);
    const std::vector<uint32_t> computed = HierarchyFlags(parents);
    int depth = 0;
    for (size_t i = 0; i < joints_.size(); ++i) {
      Joint& j = joints_[i];
      j.record.flags = j.flags.value_or(computed[i]);
      // The push is counted before the pop, so a joint that does both, such as a leaf with a later
      // sibling, still needs one free level.
      if (j.record.flags & kPush) ++depth;
      if (depth > kMaxJointNesting) {
        r_.FailAt(j.where, "joint '" + j.record.name + "' pushes deeper than " + std::to_string(kMaxJointNesting) +
                " levels");
        return false;
      }
      if (j.record.flags & kPop) --depth;
      if (depth < 0) {
        r_.FailAt(j.where, "joint '" + j.record.name + "' pops a matrix no joint pushed");
        return false;
      }
    }
    if (depth != 0) {
      r_.FailAt(joints_.back().where, "the joints' pushes and pops do not balance (" + std::to_string(depth) +
              " left pushed)");
      return false;
    }
    return true;
  }

  // Rebuilds the bound geometry for the skeleton and replaces its chunk already written to body_.
  // A skeleton without skin lines passes unchanged. The stored mesh is left alone until the new
  // chunk is in place, since the steps before that still read the old vertices and numbers.
  bool Skin() {
    if (!binding_.byGroups && binding_.lists.empty()) return true;
    const auto found = meshes_.meshes.find(skeleton_.geometry);
    if (found == meshes_.meshes.end()) {
      r_.FailAt(binding_.where, "geometry '" + skeleton_.geometry + "' is not built above in this recipe");
      return false;
    }
    BuiltMesh& mesh = *found->second;
    // A skinned mesh has its vertices reordered and in joint space, so a second skin would take
    // them for points in the skeleton's space.
    if (!mesh.skinnedBy.empty()) {
      r_.FailAt(binding_.where, "geometry '" + skeleton_.geometry + "' is already skinned by '" + mesh.skinnedBy + "'");
      return false;
    }
    MeshRecord& m = mesh.record;
    const size_t nv = m.positions.size();
    // The joint of every corner, then one new vertex per (joint, vertex) pair.
    std::vector<std::vector<uint32_t>> cornerJoint(m.polygons.size());
    if (binding_.byGroups) {
      for (size_t p = 0; p < m.polygons.size(); ++p) {
        const std::string& group = mesh.polygonGroups[p];
        const int j = JointIndex(group);
        if (j < 0) {
          r_.FailAt(binding_.where, (group.empty() ? "polygon " + std::to_string(p) + " of '" + skeleton_.geometry +
                                                        "' has no OBJ group"
                                                  : "OBJ group '" + group + "' names no joint of '" + skeleton_.name + "'"));
          return false;
        }
        cornerJoint[p].assign(m.polygons[p].corners.size(), static_cast<uint32_t>(j));
      }
    } else {
      // Every vertex needs exactly one joint: a number listed again is refused, even for the same
      // joint, and so is a vertex left out, even if no polygon uses it.
      std::vector<int> owner(nv, -1);
      for (const auto& [joint, vertices] : binding_.lists)
        for (uint32_t v : vertices) {
          if (v >= nv) {
            r_.FailAt(binding_.where, "vertex " + std::to_string(v) + " is not in '" + skeleton_.geometry + "' (" +
                    std::to_string(nv) + " vertices)");
            return false;
          }
          if (owner[v] >= 0) {
            r_.FailAt(binding_.where, "vertex " + std::to_string(v) + " is listed for two joints");
            return false;
          }
          owner[v] = static_cast<int>(joint);
        }
      for (size_t v = 0; v < nv; ++v)
        if (owner[v] < 0) {
          r_.FailAt(binding_.where, "vertex " + std::to_string(v) + " of '" + skeleton_.geometry + "' rides on no joint");
          return false;
        }
      for (size_t p = 0; p < m.polygons.size(); ++p)
        for (const auto& c : m.polygons[p].corners) cornerJoint[p].push_back(static_cast<uint32_t>(owner[c.first]));
    }
    // The key order gives the new numbering. Corners using vertex 4 on joint 0 and vertex 5 on
    // joints 0 and 2 make the keys (0,4), (0,5), (2,5), which become vertices 0, 1 and 2: joint 0
    // gets first 0, count 2 and joint 2 gets first 2, count 1. A vertex no corner uses gets no key
    // and drops out.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> index;  // (joint, old vertex), sorted by joint
    for (size_t p = 0; p < m.polygons.size(); ++p)
      for (size_t k = 0; k < m.polygons[p].corners.size(); ++k)
        index.emplace(std::make_pair(cornerJoint[p][k], static_cast<uint32_t>(m.polygons[p].corners[k].first)), 0);
    if (index.size() > kMaxSkinVertices) {
      r_.FailAt(binding_.where, "the skin has " + std::to_string(index.size()) +
              " vertices (at most 32767 in one skin)");
      return false;
    }
    std::vector<opal3d::Matrix> world;
    RestMatrices(joints_, &world);
    // The copy keeps the polygons and everything else that is not per vertex; the three per-vertex
    // arrays are refilled in the new order.
    MeshRecord sorted = m;
    sorted.positions.clear();
    sorted.normals.clear();
    sorted.colourIndices.clear();
    std::vector<uint32_t> first(joints_.size(), 0), count(joints_.size(), 0);
    for (auto& [key, at] : index) {
      const auto [joint, old] = key;
      at = static_cast<uint32_t>(sorted.positions.size());
      if (count[joint]++ == 0) first[joint] = at;
      opal3d::Matrix inverse;
      opal3d::MatrixInverse(world[joint], &inverse);
      const auto& p = m.positions[old];
      opal3d::Vec3 local;
      opal3d::TransformPoint(opal3d::Vec3{p[0], p[1], p[2]}, inverse, &local);
      sorted.positions.push_back({local.x, local.y, local.z});
      if (!m.normals.empty()) {
        const auto& n = m.normals[old];
        // Only the 3x3 part of the inverse applies, as a normal is a direction and must not pick
        // up the joint's translation.
        const float* r = inverse.m;
        sorted.normals.push_back({n[0] * r[0] + n[1] * r[3] + n[2] * r[6], n[0] * r[1] + n[1] * r[4] + n[2] * r[7],
                                  n[0] * r[2] + n[1] * r[5] + n[2] * r[8]});
      }
      if (!m.colourIndices.empty()) sorted.colourIndices.push_back(m.colourIndices[old]);
    }
    // Looks up by the old vertex numbers, still intact in m, and writes the new ones into
    // `sorted`. The limit of 32767 vertices makes them fit 16 bits.
    for (size_t p = 0; p < m.polygons.size(); ++p)
      for (size_t k = 0; k < m.polygons[p].corners.size(); ++k)
        sorted.polygons[p].corners[k].first =
            static_cast<uint16_t>(index.at({cornerJoint[p][k], m.polygons[p].corners[k].first}));
    for (size_t i = 0; i < joints_.size(); ++i) {
      JointRecord& j = joints_[i].record;
      // A joint without vertices keeps its flags and gets no draw range.
      if (count[i] == 0) continue;
      j.flags |= kSkinned;
      j.drawFirst = static_cast<int16_t>(first[i]);
      j.drawSecond = static_cast<int16_t>(count[i]);
    }
    // The box and sphere stay those of the rest pose in the skeleton's space.
    ChunkWriter chunk;
    WriteGeometryChunk(chunk, sorted);
    const std::vector<uint8_t> bytes = chunk.Take();
    if (!body_.Splice(mesh.offset, mesh.size, bytes)) {
      r_.FailAt(binding_.where, "cannot rewrite geometry '" + skeleton_.geometry + "'");
      return false;
    }
    // Taken before mesh.size changes. If a chunk at 1000 grows from 400 to 460 bytes, a mesh at
    // 1400 moves to 1460 and Shift gets 60; a chunk that shrinks gives a negative shift, hence the
    // signed casts.
    const size_t oldEnd = mesh.offset + mesh.size;
    for (auto& [name, other] : meshes_.meshes)
      if (other.get() != &mesh && other->offset >= oldEnd) other->offset = other->offset - mesh.size + bytes.size();
    meshes_.Shift(static_cast<std::ptrdiff_t>(bytes.size()) - static_cast<std::ptrdiff_t>(mesh.size));
    // Records the new vertex count, and the same count for colours if the mesh has any. This must
    // precede the move below, which empties `sorted`.
    objects_.Resize(Section::kGeometry, skeleton_.geometry, static_cast<uint32_t>(sorted.positions.size()),
                    sorted.colourIndices.empty() ? 0 : static_cast<uint32_t>(sorted.positions.size()));
    mesh.size = bytes.size();
    m = std::move(sorted);
    mesh.skinnedBy = skeleton_.name;
    return true;
  }

  RecipeReader& r_;
  ChunkWriter& body_;
  ObjectTable& objects_;
  MeshStore& meshes_;
  SkeletonRecord skeleton_;
  std::vector<Joint> joints_;
  Binding binding_;
};

}  // namespace

// skeleton NAME [geometry NAME] { joint ... | remap ... | skin ... }
void SkeletonStatement(RecipeReader& r, ChunkWriter& body, ObjectTable& objects, MeshStore& meshes) {
  SkeletonReader reader(r, body, objects, meshes);
  reader.Run();
}

}  // namespace o3d::recipe
