#pragma once
// PresentScene: what the presentation reads of the drawn scene. The cameras ask it for a
// figure's pose (by handle), the three world points of a figure's entity, the projection
// of a world point onto the screen with the published camera, and hand it the scene flag
// byte of each shot. glacier answers from the renderer's scene entities; simrun and the
// tests from the match's snapshot entries with a fixed 640 x 480 projection.
#include <cstdint>

namespace present {

struct FigurePose {
  std::int32_t x = 0, y = 0, z = 0;  // whole rink units
  std::uint32_t heading = 0;         // 10-bit heading
  std::uint32_t state_word = 0;      // the entity's kind word: bit 15 the side
  std::uint32_t kind = 0;            // 1 skater or goalie, 2 the puck, 3 the official, 4 a net
};

struct CameraPoseView;

class PresentScene {
 public:
  virtual ~PresentScene() = default;
  // False for a handle the scene does not know (0 included).
  virtual bool GetFigurePose(std::uint32_t figure, FigurePose& out) const = 0;
  // Three 16.16 world points of a figure's pose (rink units): its base, and two points of
  // its upper body. False for an unknown handle.
  virtual bool GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const = 0;
  // A 16.16 world point (rink units) -> viewport-centred screen fractions (16.16, -0.5 to
  // 0.5 on screen) with the camera last published. False behind the camera.
  virtual bool ProjectWorldPointToScreen(const std::int32_t point[3], std::int32_t out[2]) const = 0;
  virtual void SetSceneFlag(std::uint8_t flag) = 0;
  virtual std::uint8_t scene_flag() const = 0;
};

}  // namespace present
