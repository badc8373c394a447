#pragma once
// The engine as the art tools run it: no display, the in-process recording driver
// (its own logging off) taking the textures an art file creates.
#include "opal3d/art_file.h"
#include "opal3d/geometry.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"

namespace o3dtool {

// Starts the render driver on a recording device and sets up the inventory.
void StartEngineOnRecorder();

// The loaders a whole art file is read with: textures, materials, geometry,
// skeletons, images, and the null loader taking any chunk the others leave.
struct ArtLoaders {
  opal3d::tTextureLoader texture;
  opal3d::tMaterialLoader material;
  opal3d::tGeometryLoader geometry;
  opal3d::tSkeletonLoader skeleton;
  opal3d::tImageLoader image;
  opal3d::tNullLoader null;
};

}  // namespace o3dtool
