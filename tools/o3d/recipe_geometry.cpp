// The geometry statement: a mesh from inline vertices and faces, OBJ files and
// primitives, written as one 0x3000 chunk with its material lists, box and sphere.
#include <fstream>
#include <iterator>

#include "mesh_build.h"
#include "obj_import.h"
#include "recipe_mesh.h"

namespace o3d::recipe {

void SkeletonStatement(RecipeReader& r, ChunkWriter& body, ObjectTable& objects, MeshStore& meshes);
// recipe_mesh.h does not declare this, so a change to the parameters of the definition in
// recipe_animation.cpp must be repeated here by hand.
void AnimationStatement(RecipeReader& r, ChunkWriter& body, ObjectTable& objects);

namespace {

std::array<float, 3> Vector(RecipeReader& r, const char* what) {
  std::array<float, 3> v;
  for (float& f : v) f = r.Float(what);
  return v;
}

std::array<float, 3> At(RecipeReader& r) {
  if (r.Accept("at")) return Vector(r, "position");
  return {0, 0, 0};
}

bool StartsWithDigit(const std::string& word) { return !word.empty() && word[0] >= '0' && word[0] <= '9'; }

// Gathers the statements into one mesh without writing anything. The material last named holds for
// the faces and primitives after it, so the order of statements matters, and vertices and uvs must
// come before the faces that use them.
class GeometryBody {
 public:
  GeometryBody(RecipeReader& r, ObjectTable& objects) : r_(r), objects_(objects) {}

  // One statement of the body; false at a word that is none.
  bool Statement(const std::string& word) {
    if (word == "material") {
      material_ = r_.Name("material name");
      // Refer rather than Find: a material not written yet is no error at this point but is noted,
      // and ObjectTable::Finish judges it later.
      if (r_.Ok()) objects_.Refer(Section::kMaterial, material_, r_.Position());
    } else if (word == "vertex") {
      MeshVertex v;
      v.position = Vector(r_, "coordinate");
      for (;;) {
        if (r_.Accept("normal")) v.normal = Vector(r_, "normal");
        else if (r_.Accept("colour")) v.colour = r_.Colour();
        else break;
      }
      mesh_.vertices.push_back(v);
    } else if (word == "uv") {
      const float u = r_.Float("u");
      mesh_.uv.push_back({u, r_.Float("v")});
    } else if (word == "face") {
      Face();
    } else if (word == "obj") {
      Obj();
    } else if (word == "box") {
      const std::array<float, 3> size = Vector(r_, "box side");
      const std::array<float, 3> at = At(r_);
      if (r_.Ok() && (size[0] <= 0 || size[1] <= 0 || size[2] <= 0)) r_.Fail("box sides must be above 0");
      // `uv U0 V0 U1 V1`: every face shows that part of the picture instead of all of it.
      std::array<float, 4> part = {0, 0, 1, 1};
      // Without `uv` the part is the whole picture; `uv 0 0 0.5 1` shows half its width. The
      // option has to follow `at`, which has already been tried by now.
      if (r_.Accept("uv"))
        for (float& f : part) f = r_.Float("uv");
      if (Primitive()) mesh_.AddBox(size, at, material_, part);
    } else if (word == "grid") {
      const float width = r_.Float("width"), depth = r_.Float("depth");
      const int columns = static_cast<int>(r_.Number("columns", 255));
      const int rows = static_cast<int>(r_.Number("rows", 255));
      const std::array<float, 3> at = At(r_);
      if (r_.Ok() && (width <= 0 || depth <= 0 || columns < 1 || rows < 1))
        r_.Fail("a grid needs a size above 0 and at least one column and row");
      if (Primitive()) mesh_.AddGrid(width, depth, columns, rows, at, material_);
    } else if (word == "cylinder") {
      const float radius = r_.Float("radius"), height = r_.Float("height");
      const int sides = static_cast<int>(r_.Number("sides", 1024));
      const std::array<float, 3> at = At(r_);
      if (r_.Ok() && (radius <= 0 || height <= 0 || sides < 3))
        r_.Fail("a cylinder needs a radius and height above 0 and at least 3 sides");
      if (Primitive()) mesh_.AddCylinder(radius, height, sides, at, material_);
    } else {
      return false;
    }
    return true;
  }

  const MeshBuilder& Mesh() const { return mesh_; }

 private:
  // Asked before a primitive is added, so that sizes from a failed read never reach the mesh
  // builder.
  bool Primitive() {
    if (!r_.Ok()) return false;
    if (material_.empty()) {
      r_.Fail("name a material first ('material NAME')");
      return false;
    }
    return true;
  }

  // face V[/T] V[/T] V[/T] [V[/T]]: indices count from 0 over the whole geometry.
  void Face() {
    MeshFace f;
    // The 0 only holds the place until the material check below refuses the face.
    f.material = material_.empty() ? 0 : mesh_.Intern(material_);
    size_t corners = 0;
    // Stopping at the first word without a leading digit lets several statements share a line in
    // the form without braces: `face 0 1 2 face 0 2 3` makes two faces.
    while (r_.Ok() && !r_.AtLineEnd() && StartsWithDigit(r_.Peek())) {
      const std::string corner = r_.Next().text;
      const size_t slash = corner.find('/');
      uint64_t v = 0, t = kNoUv;
      auto parse = [](const std::string& s, uint64_t* out) {
        // With at most nine digits the value fits 32 bits, so neither stoull nor the later cast
        // can overflow.
        if (s.empty() || s.size() > 9) return false;
        for (char c : s)
          if (c < '0' || c > '9') return false;
        *out = std::stoull(s);
        return true;
      };
      // Without a slash the first substr takes the whole word and t stays kNoUv. '3/' fails
      // because nothing follows the slash, and '3/4/5' because '4/5' is not all digits.
      if (!parse(corner.substr(0, slash), &v) ||
          (slash != std::string::npos && !parse(corner.substr(slash + 1), &t)))
        return r_.Fail("bad corner '" + corner + "' (VERTEX or VERTEX/UV)");
      if (v >= mesh_.vertices.size())
        return r_.Fail("vertex " + std::to_string(v) + " out of range (" + std::to_string(mesh_.vertices.size()) +
                       " so far)");
      if (t != kNoUv && t >= mesh_.uv.size())
        return r_.Fail("uv " + std::to_string(t) + " out of range (" + std::to_string(mesh_.uv.size()) + " so far)");
      // Corners past the fourth are counted but not stored, so the message below can give the true
      // count.
      if (corners < 4) f.corners[corners] = {static_cast<uint32_t>(v), static_cast<uint32_t>(t)};
      ++corners;
    }
    if (!r_.Ok()) return;
    if (corners != 3 && corners != 4) return r_.Fail("a face has 3 or 4 corners, not " + std::to_string(corners));
    if (material_.empty()) return r_.Fail("name a material first ('material NAME')");
    f.count = static_cast<uint32_t>(corners);
    mesh_.faces.push_back(f);
  }

  // obj "file.obj" [mirror z]
  void Obj() {
    const std::string path = r_.Name("OBJ file");
    std::string resolved;
    if (!r_.Ok() || !r_.Path(path, &resolved)) return;
    const size_t where = r_.Position();
    ObjOptions options;
    options.name = resolved;
    options.material = material_;
    if (r_.Accept("mirror")) {
      if (!r_.Accept("z")) {
        r_.Next();
        return r_.Fail("expected 'z' after 'mirror'");
      }
      options.mirrorZ = true;
    }
    std::ifstream in(resolved, std::ios::binary);
    if (!in) return r_.FailAt(where, "cannot read '" + path + "'");
    // The extra parentheses keep this line from being parsed as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The mesh may already hold faces from earlier statements; only those the import adds are
    // checked below.
    const size_t firstFace = mesh_.faces.size();
    std::vector<std::string> notes;
    std::string error;
    if (!ImportObj(text, options, &mesh_, &notes, &error)) return r_.FailAt(where, error);
    if (std::vector<std::string>* warnings = r_.Ctx().options->warnings)
      for (const std::string& note : notes) warnings->push_back(note);
    uint32_t last = 0;
    for (size_t i = firstFace; i < mesh_.faces.size(); ++i) {
      const uint32_t m = mesh_.faces[i].material;
      if (m == 0) return r_.FailAt(where, "'" + path + "' has faces before any usemtl; name a material first");
      // One call per run of faces with the same material: ids 1 1 2 2 1 give three calls. A call
      // per face would repeat the warning for an unknown material with every face. `last` can
      // start at 0 because id 0 has been refused above.
      if (m != last) objects_.Refer(Section::kMaterial, mesh_.NameOf(m), where);
      last = m;
    }
  }

  RecipeReader& r_;
  ObjectTable& objects_;
  MeshBuilder mesh_;
  std::string material_;
};

// geometry NAME { STATEMENT... } or geometry NAME STATEMENT... on one line
void GeometryStatement(RecipeReader& r, ChunkWriter& body, ObjectTable& objects, MeshStore& meshes) {
  const std::string name = r.Name("geometry name");
  if (!r.Ok()) return;
  GeometryBody geometry(r, objects);
  if (r.Accept("{")) {
    for (;;) {
      if (!r.SkipNewlines()) return r.Fail("missing '}' of geometry '" + name + "'");
      const std::string word = r.Next().text;
      if (word == "}") break;
      if (!geometry.Statement(word)) return r.Fail("unknown geometry statement '" + word + "'");
      if (!r.Ok()) return;
      // In braces a statement has to end its line, with only '}' allowed after it; the form
      // without braces reads one statement after another until the line ends.
      if (!r.AtLineEnd() && r.Peek() != "}") {
        const std::string extra = r.Next().text;
        return r.Fail("unexpected '" + extra + "'");
      }
    }
  } else {
    if (r.AtLineEnd()) return r.Fail("expected '{' or a geometry statement after the name");
    while (r.Ok() && !r.AtLineEnd()) {
      const std::string word = r.Next().text;
      if (!geometry.Statement(word)) return r.Fail("unknown geometry statement '" + word + "'");
    }
  }
  if (!r.Ok()) return;
  MeshRecord record;
  std::string error;
  if (!FinishMesh(name, geometry.Mesh(), &record, &error)) return r.Fail(error);
  auto built = std::make_unique<BuiltMesh>();
  // Taken before the write, while the body's size is still the place where the chunk will start;
  // the size after the write, less this offset, gives the length.
  built->offset = body.Size();
  WriteGeometryChunk(body, record);
  built->size = body.Size() - built->offset;
  built->record = std::move(record);
  // The names come from the builder, which FinishMesh leaves unchanged, and are added in face
  // order, so entry i belongs to face i.
  for (const MeshFace& f : geometry.Mesh().faces) built->polygonGroups.push_back(geometry.Mesh().NameOf(f.group));
  // A second geometry of the name is refused when the chunk is scanned.
  meshes.meshes.emplace(name, std::move(built));
}

}  // namespace

bool ReadMeshStatement(const std::string& word, RecipeReader& r, ChunkWriter& w, ObjectTable& objects,
                       MeshStore& meshes) {
  if (word == "geometry") GeometryStatement(r, w, objects, meshes);
  else if (word == "skeleton") SkeletonStatement(r, w, objects, meshes);
  else if (word == "animation") AnimationStatement(r, w, objects);
  else return false;
  // True says only that the word belongs here. A statement that failed returns it too, so the
  // caller has to ask the reader.
  return true;
}

}  // namespace o3d::recipe
