// The direction pad follows the screen: the camera hands its view heading to the pad
// every rendered frame, an eye record may lock the pad to one octant, and on every
// in-game camera of the game's own data a person holding Up skates away from the viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "camera_fixture.h"
#include "core/data_files.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "input/controller.h"
#include "opal3d/names.h"
#include "present/camera_kinds.h"
#include "support/fake_joystick_service.h"

namespace present::testing {
namespace {

constexpr std::int32_t kOne = 0x10000;

std::uint32_t Hash(const char* name) { return opal3d::NameHash(name); }

// How far (in 10-bit headings, 1024 a turn) a rink heading is from a view direction.
int HeadingsOff(int heading, double dx, double dy) {
  const double view = std::atan2(dy, dx) * 512.0 / 3.14159265358979;
  double off = std::fmod(std::fabs(heading - view), 1024.0);
  if (off > 512.0) off = 1024.0 - off;
  return static_cast<int>(std::lround(off));
}

class ControlHeading : public CameraFixture {
 protected:
  void SetUp() override {
    controllers_ = std::make_unique<input::ControllerManager>(joysticks_);
    saved_controllers_ = input::g_ControllerManager;
    input::g_ControllerManager = controllers_.get();
    pad_ = input::GetController(0);
    ASSERT_NE(pad_, nullptr);
  }
  void TearDown() override {
    pad_->ClearState();
    input::g_ControllerManager = saved_controllers_;
    CameraFixture::TearDown();
  }
  // The rink heading a held Up skates along under the current view.
  int UpHeading() {
    pad_->ClearState();
    pad_->held[input::kButtonUp] = 1;
    game::DirectionInput d;
    game::ReadControllerDirection(pad_, d, 0);
    pad_->ClearState();
    return d.heading;
  }
  double ViewX() const { return static_cast<double>(manager_->target[0]) - manager_->eye[0]; }
  double ViewY() const { return static_cast<double>(manager_->target[1]) - manager_->eye[1]; }

  input::testing::FakeJoystickService joysticks_{0};
  std::unique_ptr<input::ControllerManager> controllers_;
  input::ControllerManager* saved_controllers_ = nullptr;
  input::Controller* pad_ = nullptr;
};

// One fixed camera a direction: the octant the pad turns by, and Up along the view.
TEST_F(ControlHeading, ViewDirectionGivesTheOctant) {
  const struct {
    int dx, dy;
    std::uint32_t octant;
  } rows[] = {
      {0, 1, 0}, {1, 1, 1}, {1, 0, 2}, {1, -1, 3}, {0, -1, 4}, {-1, -1, 5}, {-1, 0, 6}, {-1, 1, 7},
  };
  std::string source;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // The eye stands 40 units back from centre ice, 20 up, looking across it.
    source += "mode VIEW" + std::to_string(i) + "\n  eye fixed at=" + std::to_string(-40 * rows[i].dx) + "," +
              std::to_string(-40 * rows[i].dy) + ",20\n  target fixed at=0,0,0\nend\n";
  }
  SetUpCameras(source);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    manager_->StartMode(Hash(("VIEW" + std::to_string(i)).c_str()));
    manager_->Update();
    manager_->Render();
    EXPECT_EQ(input::ControlViewOctant(), rows[i].octant) << rows[i].dx << "," << rows[i].dy;
    EXPECT_LE(HeadingsOff(UpHeading(), rows[i].dx, rows[i].dy), 0) << rows[i].dx << "," << rows[i].dy;
  }
}

// A locking eye fixes the octant by its angle whatever it looks at; the next eye without
// the lock hands the pad back to the view.
TEST_F(ControlHeading, LockedEyesFixTheOctant) {
  const struct {
    const char* lock;
    std::uint32_t octant;
  } rows[] = {{"90", 2}, {"45", 1}, {"0", 0}, {"315", 7}};
  std::string source = "mode FREE\n  eye fixed at=0,-40,20\n  target fixed at=0,0,0\nend\n";
  for (const auto& row : rows) {
    source += std::string("mode LOCK") + row.lock + "\n  eye fixed lock=" + row.lock +
              " at=-40,0,20\n  target fixed at=0,0,0\nend\n";
  }
  SetUpCameras(source);
  for (const auto& row : rows) {
    manager_->StartMode(Hash((std::string("LOCK") + row.lock).c_str()));
    manager_->Update();
    manager_->Render();
    EXPECT_EQ(input::ControlViewOctant(), row.octant) << row.lock;
    manager_->StartMode(Hash("FREE"));
    manager_->Update();
    manager_->Render();
    EXPECT_EQ(input::ControlViewOctant(), 0u) << "after " << row.lock;
  }
}

// The game's cameras: with the puck anywhere on the ice, and on the cameras Tab turns
// round, after the turn too, Up skates within half an octant of the view.
TEST_F(ControlHeading, UpSkatesAwayFromTheViewerOnEveryInGameCamera) {
  SetUpCameras("");
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  manager_->database().Load();
  game::SnapshotTable table;
  game::Puck puck;
  ASSERT_NE(puck.snapshot, nullptr);
  game::Puck* const saved_puck = game::g_Puck;
  game::g_Puck = &puck;
  const char* modes[] = {"IGC_CHASE", "IGC_DEFAULT", "IGC_OVERHEAD", "IGC_RAFTER", "IGC_BROADCAST", "IGC_PRESS_BOX"};
  for (const char* mode : modes) {
    const bool turns = std::string(mode) != "IGC_BROADCAST" && std::string(mode) != "IGC_PRESS_BOX";
    for (const bool turned : {false, true}) {
      if (turned && !turns) continue;
      for (const int x : {-4000, 0, 4000}) {
        for (const int y : {-9000, -4500, 0, 4500, 9000}) {
          scene_.figures[puck.snapshot->figure] = FigurePose{x, y, 0, 0, 0, 2};
          manager_->StartMode(Hash(mode));
          manager_->current()->in_game = true;
          manager_->Update();
          if (turned) {
            ASSERT_NE(dynamic_cast<GameCameraKind2*>(manager_->current()->eye), nullptr) << mode;
            dynamic_cast<GameCameraKind2*>(manager_->current()->eye)->Mirror();
            manager_->StartMode(Hash(mode));  // the turned grids, from their first frame
            manager_->Update();
          }
          manager_->Render();
          ASSERT_TRUE(manager_->current()->eye != nullptr) << mode;
          EXPECT_LE(HeadingsOff(UpHeading(), ViewX(), ViewY()), 64)
              << mode << (turned ? " turned" : "") << " puck at " << x << "," << y;
          if (turned) dynamic_cast<GameCameraKind2*>(manager_->current()->eye)->Mirror();
        }
      }
    }
  }
  game::g_Puck = saved_puck;
}

}  // namespace
}  // namespace present::testing
