// A fixture skater in the fixture's home jersey drawn by the player passes on the
// software driver at 320 x 240, in two poses, with its blob shadow, control marker and
// name label, compared with reference frames kept in tests/render/reference/.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "opal3d/camera.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/pose_copy.h"
#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/frame_compare.h"
#include "support/reference_frame.h"
#include "support/rig_fixture.h"
#include "support/rig_scene.h"
#include "support/scratch_dir.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

constexpr int kWidth = 320, kHeight = 240, kTolerance = 2, kEdgePixels = 40;

class PlayerGolden : public RigScene {
 protected:
  void SetUp() override {
    WriteRigFixture(dir_.path());
    OpenScene(kWidth, kHeight);
    visuals_->SetShadowDetail(1);
  }

  // A camera at `eye` looking along -z (from behind the skater, who faces -z) or +z.
  void Look(float z) {
    const float f = z > 0 ? -1.0f : 1.0f;
    // Rows: right, up, forward, then the eye (the camera turns y down itself).
    const opal3d::Matrix world = {{f, 0, 0, 0, 1, 0, 0, 0, f, 0, 28, z}};
    camera_->SetMatrix(world);
    viewport_.MarkDirty();
  }

  // Draws one frame: update, shadows, players, markers and labels.
  void Frame() {
    opal3d::BeginFrame();
    viewport_.Render();
    rc_->BeginScene();
    visuals_->UpdateModels();
    visuals_->DrawPlayerShadows();
    visuals_->DrawPlayers();
    visuals_->DrawMarkers();
    rc_->EndScene();
    opal3d::EndFrame(1);
  }

  static test_support::RgbImage Capture() { return CaptureFrontSurface(kWidth, kHeight); }
  static int Count(const test_support::RgbImage& image, int x0, int y0, int x1, int y1, uint32_t argb) {
    return CountNear(image, x0, y0, x1, y1, argb);
  }
};

render::PoseCopy Pose(uint16_t bend) {
  render::PoseCopy p;
  p.count = 4;
  const float offsets[4][3] = {{0, 30, 0}, {0, 4, 0}, {0, 16, 0}, {8, 4, 0}};
  for (uint32_t i = 0; i < 4; ++i) std::copy(offsets[i], offsets[i] + 3, p.nodes[i].position);
  p.nodes[1].angles[0] = bend;                             // the spine leans
  p.nodes[3].angles[2] = static_cast<uint16_t>(bend * 3);  // the hand swings out
  return p;
}

TEST_F(PlayerGolden, ASkaterInTheHomeJerseyWithShadowMarkerAndLabel) {
  render::PlayerModel* p = visuals_->CreatePlayerModel(0);
  p->SetPlayer(42, 0, 0, "ABC", 7, 0, false);
  p->SetMarker(2, 0xFFFF0000);
  const float position[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  const uint16_t angles[3] = {0, 0, 0};
  p->PushTransform(position, angles, scale);
  p->visible = 1;
  struct Shot {
    const char* name;
    uint16_t bend;
    float z;
  } shots[] = {{"player_back_standing", 0, 240}, {"player_back_leaning", 2500, 240}, {"player_front", 0, -240}};
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    p->SetPose(Pose(s.bend));
    Look(s.z);
    Frame();
    const test_support::RgbImage frame = Capture();
    CheckReference(s.name, frame, kTolerance, kEdgePixels);
    // The body colour shows on the torso, and from behind so do the number's digits.
    const int body = Count(frame, 0, 0, kWidth, kHeight, RigColours::kHomeBody);
    EXPECT_GT(body, 400) << "body colour";
    const int digits = Count(frame, 0, 0, kWidth, kHeight, RigColours::kHomeDigit);
    if (s.z > 0) {
      EXPECT_GT(digits, 15) << "number on the back";
    } else {
      EXPECT_EQ(digits, 0) << "no number on the front";
    }
  }
}

}  // namespace
}  // namespace render_test
