#pragma once
// The renderer's chain of art loaders for scene art, in the order the chunk parser
// offers each chunk to them. The renderer hands them to its art manifest; the art
// tool's manifest check builds the same chain so it loads files as the game does.
#include <memory>
#include <vector>

#include "opal3d/art_file.h"

namespace opal3d {

class tTextureLoader;

struct SceneLoaders {
  // Owned until handed on (the manifest takes each loader).
  std::vector<std::unique_ptr<tInventoryLoader>> list;
  // The texture loader, first in the list: the renderer sets texture quality on it.
  tTextureLoader* texture = nullptr;
};

// Textures; materials; texture flips (0x4006, 0x4008); geometry; skeletal animation
// (0x4200); vertex animation (0x400A); animation groups (0x4007); visibility (0x4020),
// colour (0x4040) and texture-coordinate (0x4030) animation; draw lists (0x4100);
// skeletons (0x4120); node trees (0x4140); images (0x3040); image fonts (0x3060,
// passing each font chunk on) and bitmap fonts (0x3060). Chunks none of them takes
// are skipped. Call after InitInventory: some loaders make their section.
SceneLoaders MakeSceneLoaders();

}  // namespace opal3d
