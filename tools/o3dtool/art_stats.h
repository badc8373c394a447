#pragma once
// What an art file holds once the engine has loaded it: how many objects of each kind,
// the triangles of its meshes, and the nodes of its node trees and skeletons. o3dtool's `check --stats` prints it, to keep a model within its
// budget while it is made.
#include <cstdint>
#include <string>
#include <vector>

namespace o3dtool {

struct ArtStats {
  struct Model {
    std::string kind;  // "geometry", "nodetree" or "skeleton"
    std::string name;
    uint32_t nodes = 0;      // node trees and skeletons
    uint32_t triangles = 0;  // a geometry's, or the sum of a node tree's drawn geometries
  };
  uint32_t textures = 0;
  uint32_t materials = 0;
  uint32_t geometries = 0;
  uint32_t triangles = 0;  // of every geometry (a quad counts two)
  uint32_t node_trees = 0;
  uint32_t tree_nodes = 0;
  uint32_t skeletons = 0;
  uint32_t joints = 0;
  uint32_t animations = 0;
  uint32_t images = 0;
  uint32_t sprites = 0;
  std::vector<Model> models;  // in inventory order: geometries, node trees, skeletons
};

// Counts what the engine's inventory holds now.
ArtStats CountInventory();

// The summary line, then one line per model:
//   textures 2, materials 1, geometries 1 (12 triangles), node trees 0 (0
//   nodes), skeletons 1 (2 joints), animations 0, images 0, sprites 0
//   geometry arm 12 triangles
std::string FormatArtStats(const ArtStats& stats);

}  // namespace o3dtool
