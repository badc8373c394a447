// The show effects on the recording driver: the searchlights' sweep, the fireworks'
// bursts with their own generator and sound, FaceCamera and PointInView, and the house
// lights' dim and raise over the arena's materials.
#include "render/arena_effects.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/sound_event_sink.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

struct SoundFake : render::SoundEventSink {
  void Dispatch(int32_t event, int32_t a, int32_t b, int32_t c) override { events.push_back({event, a, b, c}); }
  std::vector<std::vector<int32_t>> events;
};

class ArenaEffectsTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    saved_ = render::GetRendererState();
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    render::SetSoundEventSink(&sound_);
    view_.LookAt({0, 300, -1800}, {0, 500, 0});
  }
  void TearDown() override {
    render::SetSoundEventSink(nullptr);
    render::GetRendererState() = saved_;
    std::fesetround(rounding_);
    RecorderEngineTest::TearDown();
  }
  render::RendererState saved_;
  int rounding_ = 0;
  SoundFake sound_;
  ArenaView view_;
};

TEST_F(ArenaEffectsTest, SearchlightsSweepTwoThousandUnitsASecondBetweenTheirEnds) {
  MakePart("searchlight", {MakeMaterial("beam")}, 0, 0, 0, 10);
  render::Searchlight light;
  ASSERT_NE(light.GetModel(), nullptr);
  light.Update(0);
  light.Start(0);
  light.Update(1000);
  EXPECT_EQ(light.GetLight(0).angle, 2000);
  EXPECT_EQ(light.GetLight(1).angle, -2000);
  light.Start(1000);  // running: nothing changes
  EXPECT_EQ(light.GetLight(0).angle, 2000);
  light.Update(3000);  // at the end, not past it: still going
  EXPECT_EQ(light.GetLight(0).angle, 6000);
  EXPECT_FLOAT_EQ(light.GetLight(0).speed, 1.0f);
  light.Update(3500);  // past the end: held at 6000 and turned back
  EXPECT_EQ(light.GetLight(0).angle, 6000);
  EXPECT_FLOAT_EQ(light.GetLight(0).speed, -1.0f);
  light.Update(9500);  // six seconds from one end to the other
  EXPECT_EQ(light.GetLight(0).angle, -6000);
  rec().ClearLog();
  light.Draw();
  EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 6);
  EXPECT_EQ(rec().LinesStarting("Context.SetDepthWrite"),
            (std::vector<std::string>{"Context.SetDepthWrite 0", "Context.SetDepthWrite 1"}));
  light.Stop();
  light.Update(10000);  // it keeps time while stopped, and turns at the end
  EXPECT_EQ(light.GetLight(0).angle, -6000);
  EXPECT_FLOAT_EQ(light.GetLight(0).speed, 1.0f);
  rec().ClearLog();
  light.Draw();
  EXPECT_TRUE(rec().Lines().empty());
}

TEST_F(ArenaEffectsTest, PointInViewIsStrictAndFaceCameraTurnsTowardTheCamera) {
  float h = 0, v = 0;
  view_.camera.GetProjection(&h, &v, nullptr, nullptr);
  const float z = 500;
  struct Case {
    opal3d::Vec3 p;
    bool in;
  } cases[] = {
      {{0, 0, z}, true},
      {{z / h * 1.001f, 0, z}, false},
      {{z / h * 0.999f, 0, z}, true},
      {{0, -z / v * 1.001f, z}, false},
      {{0, -z / v * 0.999f, z}, true},
      {{0, 0, 0.5f}, false},    // before the near plane
      {{0, 0, 200000}, false},  // past the far plane
      {{0, 0, -z}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(render::PointInView(c.p), c.in) << c.p.x << " " << c.p.y << " " << c.p.z;

  // Straight above the point: no turn, only the move.
  view_.LookAt({100, 900, 200}, {100, 0, 200});
  opal3d::PushMatrix();
  opal3d::Matrix before = *opal3d::GetTopMatrix();
  render::FaceCamera({100, 50, 200});
  opal3d::Vec3 origin{}, ahead{};
  opal3d::TransformToView({0, 0, 0}, &origin);
  opal3d::PopMatrix();
  opal3d::LoadMatrix(before);
  opal3d::Vec3 expected{};
  opal3d::TransformToView({100, 50, 200}, &expected);
  EXPECT_NEAR(origin.x, expected.x, 1e-3f);
  EXPECT_NEAR(origin.z, expected.z, 1e-3f);
  // From the side: the model's +z points away from the camera.
  view_.LookAt({0, 0, -500}, {0, 0, 0});
  opal3d::PushMatrix();
  render::FaceCamera({300, 0, 0});
  opal3d::TransformToView({0, 0, 0}, &origin);
  opal3d::TransformToView({0, 0, 10}, &ahead);
  opal3d::PopMatrix();
  EXPECT_GT(ahead.z, origin.z);
}

TEST_F(ArenaEffectsTest, FireworksDrawTheirOwnNumbersAndSoundOnlyBurstsInView) {
  const uint32_t before = core::Random();
  render::Firework fw;
  fw.Seed(12345);
  fw.Start(0);
  for (int i = 0; i < render::Firework::kBursts; ++i) {
    const auto& b = fw.GetBurst(i);
    EXPECT_TRUE(b.active);
    EXPECT_FALSE(std::fabs(b.position[0]) < 200 && std::fabs(b.position[2]) < 200);
    EXPECT_GE(b.duration, 1750);
    EXPECT_LE(b.duration, 3250);
    EXPECT_GE(b.position[1], 600);
    EXPECT_LE(b.position[1], 720);
  }
  // The match's generator did not move: the next draw follows the one before the bursts.
  EXPECT_EQ(core::Random(), core::RandomAdvance(before));
  // Each in-view burst sounds once with its distance; the rest are silent.
  int inView = 0;
  for (int i = 0; i < render::Firework::kBursts; ++i) {
    const auto& b = fw.GetBurst(i);
    opal3d::Vec3 v{};
    opal3d::TransformToView({b.position[0], b.position[1], b.position[2]}, &v);
    inView += render::PointInView(v) ? 1 : 0;
  }
  ASSERT_EQ(static_cast<int>(sound_.events.size()), inView);
  for (const auto& e : sound_.events) {
    EXPECT_EQ(e[0], 169);
    EXPECT_GT(e[1], 1000);
    EXPECT_EQ(e[2], 0);
    EXPECT_EQ(e[3], 0);
  }
  // The same seed, the same show.
  render::Firework again;
  again.Seed(12345);
  again.Start(0);
  EXPECT_EQ(again.GetBurst(5).position[2], fw.GetBurst(5).position[2]);
  fw.Start(10);  // running: no new launch
  EXPECT_EQ(fw.GetBurst(0).launch, 0);
}

TEST_F(ArenaEffectsTest, ABurstOverTheCentreIsDrawnAgain) {
  // A seed whose first draw falls over the centre, found with the effect's own generator:
  // the burst launched from it is drawn again until it lies outside.
  render::Firework probe;
  uint32_t seed = 0;
  for (uint32_t k = 1;; ++k) {
    seed = k * 2654435761u;  // seeds far apart: nearby seeds give nearby first draws
    probe.Seed(seed);
    probe.RandomAround(2500, 750);
    const float x = probe.RandomAround(0, 500);
    probe.RandomAround(660, 60);
    const float z = probe.RandomAround(0, 700);
    if (std::fabs(x) < 200 && std::fabs(z) < 200) break;
  }
  render::Firework fw;
  fw.Seed(seed);
  fw.Launch(0);
  const auto& b = fw.GetBurst(0);
  EXPECT_FALSE(std::fabs(b.position[0]) < 200 && std::fabs(b.position[2]) < 200);
}

TEST_F(ArenaEffectsTest, StoppedFireworksFinishTheirBurstsThenStop) {
  render::Firework fw;
  fw.Seed(7);
  fw.Start(0);
  fw.Update(100);
  EXPECT_GT(fw.GetBurst(0).frame, -1.0f);
  fw.Stop();
  fw.Update(1000);
  EXPECT_TRUE(fw.IsRunning());
  fw.Update(10000);  // every burst past its duration
  for (int i = 0; i < render::Firework::kBursts; ++i) EXPECT_FALSE(fw.GetBurst(i).active);
  fw.Draw();  // no model: keeps time only
  EXPECT_TRUE(fw.IsRunning());
}

class ArenaEffectsHouseLights : public ArenaEffectsTest {
 protected:
  void SetUp() override {
    ArenaEffectsTest::SetUp();
    manifest_ = std::make_unique<render::Manifest>(4);
    manifest_->SetLogMode(0);
    manifest_->LoadText("[Stadium]\n[jumbotron]\n");
    arena_ = MakeMaterial("arena", 0xFF64C8FA);
    jumbo_ = MakeMaterial("jumbo", 0xFF102030);
    jumbo_->SetLoadTag(static_cast<uint8_t>(manifest_->GetSectionTag("jumbotron")));
    lights_ = std::make_unique<render::HouseLights>(manifest_.get());
  }
  static uint32_t Colour(opal3d::tMaterial* m) {
    uint32_t c = 0;
    m->GetShader()->GetColour(&c);
    return c;
  }
  uint32_t At(float t) {
    lights_->Update(t);
    lights_->Draw();
    return Colour(arena_);
  }
  std::unique_ptr<render::Manifest> manifest_;
  opal3d::tMaterial *arena_, *jumbo_;
  std::unique_ptr<render::HouseLights> lights_;
};

TEST_F(ArenaEffectsHouseLights, DimDropsToFortyPercentAndARaiseClimbsBack) {
  lights_->Start(0);
  EXPECT_EQ(At(0), 0xFF285064u);           // 40 % of 64C8FA, truncated
  EXPECT_EQ(Colour(jumbo_), 0xFF102030u);  // the jumbotron keeps its colours
  lights_->Update(300);
  lights_->Stop();  // raise 300 ms after the dim
  EXPECT_EQ(At(300), 0xFF285064u);
  EXPECT_EQ(At(999), 0xFF285064u);  // held until 700 ms after the raise
  EXPECT_NE(At(1300), 0xFF285064u);
  EXPECT_EQ(At(2049), 0xFF63C7F9u);
  EXPECT_EQ(At(2050), 0xFF64C8FAu);  // 1750 ms after the raise: the saved colour exactly
  EXPECT_FALSE(lights_->IsActive());
}

TEST_F(ArenaEffectsHouseLights, ASecondDimKeepsTheBrightColours) {
  lights_->Start(0);
  At(10);
  lights_->Start(20);  // dark already
  At(30);
  lights_->Stop();
  EXPECT_EQ(At(30 + 1750), 0xFF64C8FAu);
  // Dimming again while raising dims from the saved colours too.
  lights_->Start(5000);
  At(5000);
  lights_->Update(5100);
  lights_->Stop();
  At(5100 + 1000);
  lights_->Start(6200);
  EXPECT_EQ(At(6200), 0xFF285064u);
  lights_->Stop();
  EXPECT_EQ(At(6200 + 1750), 0xFF64C8FAu);
}

}  // namespace
}  // namespace render_test
