// The prop set: the effects' slots by software flag, the null effect for every other
// index, updates while hidden, the effects' animation section and INVANI restored.
#include "render/props.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "opal3d/inventory.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

class PropsTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    saved_ = render::GetRendererState();
    MakePart("searchlight", {MakeMaterial("beam")}, 0, 0, 0, 10);
  }
  void TearDown() override {
    props_.Clear();
    render::GetRendererState() = saved_;
    RecorderEngineTest::TearDown();
  }
  render::RendererState saved_;
  ScopedDataRoot root_;
  render::PropSet props_;
};

TEST_F(PropsTest, HardwareFillsThreeSlotsAndEveryOtherIndexIsTheNullEffect) {
  props_.Clear();  // before any load: nothing to delete, no section to clear
  render::GetRendererState().software_rendering = 0;
  std::unique_ptr<render::Manifest> manifest = ArenaManifest();
  const uint32_t animations = opal3d::INVANI;
  props_.Load(manifest.get());
  EXPECT_EQ(opal3d::INVANI, animations);
  EXPECT_NE(props_.GetEffectsSection(), 0xFFFFu);
  render::ArenaEffect* none = &render::PropSet::NullEffect();
  EXPECT_NE(dynamic_cast<render::HouseLights*>(props_.GetProp(1)), nullptr);
  EXPECT_NE(dynamic_cast<render::Firework*>(props_.GetProp(2)), nullptr);
  EXPECT_NE(dynamic_cast<render::Searchlight*>(props_.GetProp(3)), nullptr);
  for (int32_t index : {0, 4, 5, 7, -1}) EXPECT_EQ(props_.GetProp(index), none) << index;
  // Hidden props still keep time, so a light started while hidden is in step.
  props_.GetProp(3)->Start(0);
  props_.SetVisible(false);
  props_.Update(1000);
  rec().ClearLog();
  props_.Draw();
  EXPECT_TRUE(rec().Lines().empty());
  props_.SetVisible(true);
  props_.Draw();
  EXPECT_EQ(static_cast<render::Searchlight*>(props_.GetProp(3))->GetLight(0).angle, 2000);
  EXPECT_EQ(rec().Count("Context.DrawPrimitives"), 6);
  const uint32_t section = props_.GetEffectsSection();
  props_.Clear();
  EXPECT_EQ(props_.GetProp(3), none);
  props_.Load(manifest.get());  // the section is made once
  EXPECT_EQ(props_.GetEffectsSection(), section);
}

TEST_F(PropsTest, SoftwareLoadsNothingAndTheNullEffectDoesNothing) {
  render::GetRendererState().software_rendering = 1;
  std::unique_ptr<render::Manifest> manifest = ArenaManifest();
  props_.Load(manifest.get());
  for (int32_t index = 0; index < 6; ++index) {
    render::ArenaEffect* e = props_.GetProp(index);
    EXPECT_EQ(e, &render::PropSet::NullEffect());
    e->Start(0);
    EXPECT_FALSE(e->IsRunning());
  }
}

TEST_F(PropsTest, AFailingEffectsSectionStillPutsTheAnimationsBack) {
  render::GetRendererState().software_rendering = 0;
  auto manifest = std::make_unique<render::Manifest>(4);
  manifest->SetLogMode(0);
  manifest->LoadText("[sfx]\nart/sfx/missing.o3d\n");
  const uint32_t animations = opal3d::INVANI;
  props_.Load(manifest.get());
  EXPECT_EQ(manifest->GetStatus(), render::Manifest::kFileFailed);
  EXPECT_EQ(opal3d::INVANI, animations);
  // No art: the effects exist but have nothing to draw.
  EXPECT_EQ(static_cast<render::Searchlight*>(props_.GetProp(3))->GetModel() != nullptr, true);
  EXPECT_FALSE(static_cast<render::Firework*>(props_.GetProp(2))->HasModel());
}

}  // namespace
}  // namespace render_test
