/*
 * Creates one instance of each scene art loader and returns them in a fixed order, with a side
 * pointer to the texture loader. The caller takes over the list, and the position of an entry
 * decides how early it is offered a chunk.
 */
#include "opal3d/scene_loaders.h"

#include "opal3d/animation.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/image_font.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "opal3d/value_animation.h"

namespace opal3d {

SceneLoaders MakeSceneLoaders() {
  SceneLoaders loaders;
  auto texture = std::make_unique<tTextureLoader>();
  // Taken before the move below empties the local pointer. It does not own the loader, so it is
  // good only while whoever holds the list entry keeps that loader alive.
  loaders.texture = texture.get();
  auto image_font = std::make_unique<tImageFontLoader>();
  image_font->passThrough = 1;  // the bitmap font loader after it builds its own font from the chunk
  std::vector<std::unique_ptr<tInventoryLoader>>& list = loaders.list;
  list.push_back(std::move(texture));
  list.push_back(std::make_unique<tMaterialLoader>());
  list.push_back(std::make_unique<tTextureFlipLoader>());
  list.push_back(std::make_unique<tGeometryLoader>());
  list.push_back(std::make_unique<AnimationLoader>());
  list.push_back(std::make_unique<VertexAnimationLoader>());
  list.push_back(std::make_unique<tAnimationGroupLoader>());
  list.push_back(std::make_unique<tVisibilityAnimationLoader>());
  list.push_back(std::make_unique<tColourAnimationLoader>());
  list.push_back(std::make_unique<tTexCoordAnimationLoader>());
  list.push_back(std::make_unique<tDrawListLoader>());
  list.push_back(std::make_unique<tSkeletonLoader>());
  list.push_back(std::make_unique<tNodeTreeLoader>());
  list.push_back(std::make_unique<tImageLoader>());
  // Must stay ahead of the bitmap font loader, which relies on the chunk being passed on.
  list.push_back(std::move(image_font));
  list.push_back(std::make_unique<tFontLoader>());
  return loaders;
}

}  // namespace opal3d
