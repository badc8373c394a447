#pragma once
// The painted lines of the rink, built every frame as textured quad strips lying on
// the ice: faceoff circles, the referee's crease, the blue, goal and centre lines. A
// ring's inner edge and a line's far edge are lifted a little, by an amount that
// follows the camera, so the thin paint does not flicker into the ice at a distance.
// Each builder fills fixed scratch arrays (no allocation) and draws them at once.
// Window thread only.
#include <cstdint>

namespace opal3d {
class tMaterial;
}

namespace render {

// The largest markings each builder draws; larger counts are held to these.
constexpr int32_t kIceRingSegments = 48;
constexpr int32_t kIceArcPairs = 24;
constexpr int32_t kIceLineSegments = 24;

// What a builder hands the driver: positions and one four-index record per quad.
struct IceStrip {
  const float* positions;  // 3 floats each
  const uint32_t* quads;   // 4 indices each
  uint32_t vertex_count;
  uint32_t quad_count;
};

// The camera position the builders lift their edges by (the current camera's).
struct IceCamera {
  float x, y, z;
};

IceStrip BuildIceRing(const IceCamera& camera, float cx, float cz, float radius, float width, int32_t segments);
IceStrip BuildIceArc(float cx, float cz, float radius, float fraction, float width, int32_t pairs);
IceStrip BuildIceLine(const IceCamera& camera, const float position[3], float length, float width, int32_t segments);

// Build and draw with the material, seen from the current camera.
void DrawIceRing(opal3d::tMaterial* material, float cx, float cz, float radius, float width, int32_t segments);
void DrawIceArc(opal3d::tMaterial* material, float cx, float cz, float radius, float fraction, float width,
                int32_t pairs);
void DrawIceLine(opal3d::tMaterial* material, const float position[3], float length, float width, int32_t segments);

}  // namespace render
