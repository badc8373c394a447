#pragma once
// A camera manager over a database built from source text, a scene of figures placed by
// hand, and the globals the cameras touch put back when the test ends.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>

#include "camdb/camera_source.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "input/controller_manager.h"
#include "platform/log.h"
#include "present/camera_manager.h"
#include "present/present_scene.h"
#include "render/scoreboard_snapshot.h"

namespace present::testing {

class FakeScene final : public PresentScene {
 public:
  bool GetFigurePose(std::uint32_t figure, FigurePose& out) const override {
    const auto it = figures.find(figure);
    if (it == figures.end()) return false;
    out = it->second;
    return true;
  }
  bool GetEntityWorldPoints(std::uint32_t figure, std::int32_t out[3][3]) const override {
    FigurePose pose;
    if (!GetFigurePose(figure, pose)) return false;
    for (int p = 0; p < 3; ++p) {
      out[p][0] = pose.x << 16;
      out[p][1] = pose.y << 16;
      out[p][2] = p == 0 ? 0 : 600 << 16;
    }
    return true;
  }
  // Screen fractions given by the test.
  bool ProjectWorldPointToScreen(const std::int32_t[3], std::int32_t out[2]) const override {
    out[0] = screen[0];
    out[1] = screen[1];
    return on_screen;
  }
  void SetSceneFlag(std::uint8_t f) override { flag = f; }
  std::uint8_t scene_flag() const override { return flag; }

  std::map<std::uint32_t, FigurePose> figures;
  std::int32_t screen[2] = {};
  bool on_screen = true;
  std::uint8_t flag = 0;
};

class RecordingPublisher final : public CameraPosePublisher {
 public:
  void Publish(const std::int32_t e[3], const std::int32_t t[3], std::int32_t f, bool v) override {
    ++count;
    for (int i = 0; i < 3; ++i) {
      eye[i] = e[i];
      target[i] = t[i];
    }
    fov = f;
    valid = v;
  }
  int count = 0;
  std::int32_t eye[3] = {}, target[3] = {};
  std::int32_t fov = 0;
  bool valid = false;
};

// The manager loads from an empty data root (three "missing" lines, captured), then from
// the fixture's bytes.
class CameraFixture : public ::testing::Test {
 protected:
  // A test may start afresh by calling it again: the options before the first call are the
  // ones given back.
  void SetUpCameras(const std::string& source) {
    if (core::g_GameSetup != &setup_) saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    core::DataFileLocator::RecordStartup(GLACIER_SCRATCH_DIR "/no-such-camera-root", "");
    {
      platform::LogCapture quiet;
      manager_ = std::make_unique<CameraManager>(&scene_, &publisher_);
    }
    std::string error;
    ASSERT_TRUE(camdb::BuildCameraFiles(source, "fixture.cam", &files_, &error)) << error;
    const std::span<const std::uint8_t> two(files_.records), lus(files_.index), mad(files_.grids);
    manager_->database().LoadImages(&two, &lus, &mad);
  }
  void TearDown() override {
    manager_.reset();
    core::g_GameSetup = saved_setup_;
    input::LockControlViewAngle(-1);
    input::SetControlViewAngle(0);
    render::GetScoreboardSnapshot().SetShown(1);
    core::DataFileLocator::RecordStartup(saved_startup_, saved_root_);
  }

  std::string saved_startup_ = core::DataFileLocator::StartupDir();
  std::string saved_root_ = core::DataFileLocator::DataRoot();
  core::GameSetup setup_;
  core::GameSetup* saved_setup_ = nullptr;
  FakeScene scene_;
  RecordingPublisher publisher_;
  camdb::CameraFiles files_;
  std::unique_ptr<CameraManager> manager_;
};

}  // namespace present::testing
