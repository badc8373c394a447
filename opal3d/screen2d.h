#pragma once
// The shared state of all screen-space drawing (sprites and bitmap-font text):
// the screen matrix stack, the scaling switch, the 2-D clip rectangle, the
// texture-coordinate offsets, the 2-D depth and the tile-size rule. Screen
// positions are pixels from the top-left, x right and y down. Process-wide and
// used from the window thread only (it has no lock).
#include <cstdint>

#include "opal3d/matrix.h"

namespace opal3d {

class tImageConverter;

// One screen quad: corners 0 top left, 1 top right, 2 bottom right, 3 bottom left,
// each array laid out as the driver streams read it (positions stride 12, colours
// stride 4, texture coordinates stride 8).
struct tScreenQuad {
  Vec3 position[4] = {};
  uint32_t colour[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  Vec2 uv[4] = {};
};

// The 20-deep stack whose top transforms every sprite and glyph corner.
tMatrixStack* GetScreenMatrixStack();
void SetScreenScaling(int on);
int GetScreenScaling();

// Clips to columns left..right and rows top..bottom (inclusive) until disabled.
void SetClipRect2D(int left, int top, int right, int bottom);
void DisableClipRect2D();

// Cuts an axis-aligned quad to the clip rectangle, moving its texture
// coordinates with it (the colours stay). False when nothing is left to draw:
// the quad is wholly outside, or a side to clip has zero width or height.
bool ClipScreenQuad(Vec3* positions, Vec2* uv, const uint32_t* colours);

// Shifts of every sprite and glyph texture coordinate, in texels (0 at start).
void SetScreenUvOffsets(float u, float v);
void GetScreenUvOffsets(float* u, float* v);
// The depth of every screen quad; each draw first clamps it into the render
// context's near and far planes.
void SetScreenDepth(float depth);
float GetScreenDepth();
// Clamps the 2-D depth into the current render context's planes and returns it.
float ClampScreenDepth();

// The largest texture side a sprite tile or font page may have: the largest
// power of two not above min(the driver's maximum texture size, 16384).
int MaxScreenTileSize();
// One step of tiling a span of n pixels against a maximum side: the texture
// side and the part of the span it covers.
struct tTileStep {
  int texture;
  int span;
};
tTileStep TileSize(int remaining, int maximum);
// Per-texel offsets of a texture of the given side: the screen uv offsets over
// the side, or 0.05 over it on a software device.
void TexelOffsets(int width, int height, float* du, float* dv);
// Whether the device draws in software (kinds 1 and 5).
bool IsSoftwareDevice();

// The converter of sprites and fonts built without one (made on first use).
tImageConverter* DefaultScreenConverter();

// Puts every value above back to its start (tests).
void ResetScreenState2D();

}  // namespace opal3d
