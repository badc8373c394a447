#pragma once
// The engine as the art tools run it: no display, the in-process recording driver
// (its own logging off) taking the textures an art file creates.
#include "o3d/font_build.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/image_font.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "opal3d/sprite.h"
#include "opal3d/value_animation.h"

namespace o3dtool {

// Starts the render driver on a recording device and sets up the inventory.
// maxTextureSize: what the recorder reports as the largest texture side.
void StartEngineOnRecorder(uint32_t maxTextureSize = o3d::kCheckedTextureSide);

// The loaders a whole art file is read with: textures, materials, geometry,
// skeletons, node trees, draw lists, animations (skeletal, texture-coordinate, colour,
// vertex, texture-flip, visibility, group), images, sprites, image fonts (passing each
// font chunk on), bitmap fonts, and the null loader taking any chunk the others leave.
struct ArtLoaders {
  ArtLoaders() { imageFont.passThrough = 1; }

  opal3d::tTextureLoader texture;
  opal3d::tMaterialLoader material;
  opal3d::tGeometryLoader geometry;
  opal3d::tSkeletonLoader skeleton;
  opal3d::tNodeTreeLoader nodeTree;
  opal3d::tDrawListLoader drawList;
  opal3d::AnimationLoader animation;
  opal3d::tTexCoordAnimationLoader texCoords;
  opal3d::tColourAnimationLoader colours;
  opal3d::VertexAnimationLoader vertex;
  opal3d::tTextureFlipLoader textureFlip;
  opal3d::tVisibilityAnimationLoader visibility;
  opal3d::tAnimationGroupLoader group;
  opal3d::tImageLoader image;
  opal3d::tSpriteLoader sprite;
  opal3d::tImageFontLoader imageFont;
  opal3d::tFontLoader font;
  opal3d::tNullLoader null;
};

}  // namespace o3dtool
