#pragma once
// The objects a recipe has written so far, read back from its top-level chunks:
// each one's inventory section, name and uid, and what later statements check
// against (a geometry's vertex, texture-coordinate and colour counts, an
// animation's frame count, a node tree's nodes). The engine resolves names when it
// meets a chunk, so a statement may refer only to objects written before it; a name
// the file never defines is left to the other files of its manifest section (a
// warning), and two objects of one section with the same uid are an error.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "recipe_reader.h"

namespace o3d::recipe {

enum class Section { kGeometry, kTexture, kMaterial, kImage, kSprite, kFont, kSkeleton, kAnimation, kDrawList, kNodeTree };

struct RecipeObject {
  Section section;
  std::string name;
  uint32_t uid = 0;
  size_t token = 0;  // the statement that wrote it
  // Geometry: vertices, texture coordinates, vertex colours.
  uint32_t vertices = 0, texCoords = 0, colours = 0;
  // Animations: their frames, when the chunk says.
  std::optional<uint32_t> frames;
  // Node trees and skeletons: the nodes' (joints') names; skeletons: the remap table
  // (empty: the identity).
  std::vector<std::string> nodes;
  std::vector<uint32_t> remap;
};

class ObjectTable {
 public:
  // Reads the top-level chunks the statement at `token` wrote (body bytes from `from`
  // on); a duplicate uid in one section fails the reader.
  void Scan(const std::vector<uint8_t>& body, size_t from, size_t token, RecipeReader& r);
  // The object of that section and name written so far, else null. A miss is kept
  // and judged at the end: an error when the name is defined later, else a warning.
  const RecipeObject* Refer(Section section, const std::string& name, size_t token);
  // The object of that section and name written so far, else null (no miss kept).
  const RecipeObject* Find(Section section, const std::string& name) const;
  // A geometry rewritten in place (a skin) takes its new counts.
  void Resize(Section section, const std::string& name, uint32_t vertices, uint32_t colours);
  // After the last statement: forward references fail the reader; names defined
  // nowhere in the file go to warnings (when given).
  void Finish(RecipeReader& r, std::vector<std::string>* warnings) const;

 private:
  struct Miss {
    Section section;
    std::string name;
    size_t token;
  };
  std::vector<RecipeObject> objects_;
  std::vector<Miss> misses_;
};

const char* SectionName(Section section);

}  // namespace o3d::recipe
