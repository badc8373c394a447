#pragma once
// A test fixture that draws the rig fixture's players on the software driver: a
// scratch data root holding the rig art, the driver opened at the test's frame size with
// a dark clear colour, the z-buffer and back-face culling, the player visuals loaded
// from the rig manifest, and a camera of the broadcast's field of view on a viewport.
#include <gtest/gtest.h>

#include <memory>

#include "opal3d/camera.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "support/data_root.h"
#include "support/rig_fixture.h"
#include "support/scratch_dir.h"
#include "support/software_frame.h"

namespace render_test {

class RigScene : public ::testing::Test {
 protected:
  // Opens the driver and loads the players; call after writing any art of the test's
  // own beside the rig fixture (WriteRigFixture has run by then).
  void OpenScene(int width, int height) {
    rc_ = driver_.Open(width, height);
    ASSERT_NE(rc_, nullptr);
    rc_->SetClearColour(0xFF404850);
    rc_->EnableState(kOddiStateClears, 1);
    rc_->EnableState(kOddiStateZBuffer, 1);
    rc_->SetCullMode(kOddiCullNormal);
    manifest_ = OpenRigManifest();
    visuals_ = std::make_unique<render::PlayerVisuals>();
    visuals_->Load(manifest_.get());
    camera_ = std::make_unique<opal3d::tMatrixCamera>();
    camera_->SetFieldOfView(0.5f, 0.375f);
    viewport_.SetCamera(camera_.get());
  }
  void TearDown() override {
    visuals_.reset();
    manifest_.reset();
    driver_.Close();
  }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  SoftwareDriver driver_;
  OddiRenderContext* rc_ = nullptr;
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<render::PlayerVisuals> visuals_;
  std::unique_ptr<opal3d::tMatrixCamera> camera_;
  opal3d::tViewport viewport_;
};

}  // namespace render_test
