#pragma once
// The recipe statements of meshes and characters: geometry (inline, OBJ files and
// primitives), skeleton (joints and the skin that binds a geometry of the recipe to
// them) and animation (skeletal clips). recipe.h lists their grammar.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "o3d_writer.h"
#include "recipe_objects.h"
#include "recipe_reader.h"

namespace o3d::recipe {

// A mesh as the geometry statement wrote it, kept so that a later skeleton can skin
// it, which rewrites its chunk in place.
struct BuiltMesh {
  MeshRecord record;
  std::vector<std::string> polygonGroups;  // the OBJ group of each polygon ("" none)
  size_t offset = 0;                       // where its chunk starts in the body
  size_t size = 0;                         // and its length in bytes
  std::string skinnedBy;                   // the skeleton that skinned it
};

class MeshStore {
 public:
  std::map<std::string, std::unique_ptr<BuiltMesh>> meshes;
  // How far the current statement moved the bytes written before it (a skin that
  // rewrote an earlier mesh); read once, after each statement.
  std::ptrdiff_t TakeShift() {
    const std::ptrdiff_t s = shift_;
    shift_ = 0;
    return s;
  }
  void Shift(std::ptrdiff_t by) { shift_ += by; }

 private:
  std::ptrdiff_t shift_ = 0;
};

// Reads and writes the statement `word` names when it is one of these (true), with
// failures on the reader; false for any other word.
bool ReadMeshStatement(const std::string& word, RecipeReader& r, ChunkWriter& w, ObjectTable& objects,
                       MeshStore& meshes);

}  // namespace o3d::recipe
