// Skins: a two-bone arm from OBJ groups gets contiguous ranges covering every vertex
// (the elbow's shared ring split in two), its vertices in joint space and parent
// indices; bound by vertex lists alike; drawn by tSkeleton::Draw on the software
// driver it bends at frame 10 of its clip.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/animation.h"
#include "opal3d/skeleton.h"
#include "software_view.h"
#include "support/scratch_dir.h"

namespace {

// Three rings of four positions at x = 0, 1, 2; the upper arm (group "shoulder")
// joins rings 0 and 1 and the forearm ("elbow") rings 1 and 2, so ring 1 is shared.
std::string ArmObj() {
  std::string text;
  for (int x = 0; x <= 2; ++x)
    for (const char* yz : {"-0.2 -0.2", "0.2 -0.2", "0.2 0.2", "-0.2 0.2"})
      text += "v " + std::to_string(x) + " " + yz + "\n";
  auto ring = [](int r, int k) { return r * 4 + k % 4 + 1; };
  auto sides = [&](int a, int b) {
    std::string s;
    for (int k = 0; k < 4; ++k)
      s += "f " + std::to_string(ring(a, k)) + " " + std::to_string(ring(a, k + 1)) + " " +
           std::to_string(ring(b, k + 1)) + " " + std::to_string(ring(b, k)) + "\n";
    return s;
  };
  text += "usemtl white\ng shoulder\n" + sides(0, 1) + "f 4 3 2 1\n";
  text += "g elbow\n" + sides(1, 2) + "f 9 10 11 12\n";
  return text;
}

const char kArmRecipe[] =
    "material white colour 0xFFFFFF\n"
    "geometry arm obj \"arm.obj\"\n"
    "skeleton arm geometry arm {\n"
    "  joint shoulder\n"
    "  joint elbow parent shoulder position 1 0 0\n"
    "  skin groups\n"
    "}\n"
    "animation bend target arm frames 10 {\n"
    "  rotation elbow short\n"
    "    0: 0 0 0\n"
    "    10: 0 0 90\n"
    "}\n";

bool BuildArm(const support::ScratchDir& scratch, const std::string& recipe, std::vector<uint8_t>* bytes,
              std::string* error) {
  std::ofstream(scratch / "arm.obj") << ArmObj();
  o3d::RecipeOptions options;
  options.name = "arm.recipe";
  options.directory = scratch.str();
  options.root = scratch.str();
  return o3d::BuildRecipe(recipe, options, bytes, error);
}

// The art loaded on the recording driver, its engine shut down at the end.
struct RecorderArt {
  explicit RecorderArt(const std::vector<uint8_t>& bytes) {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder();
    opal3d::tInventoryLoader* list[] = {&art.material, &art.geometry, &art.skeleton, &art.animation, &art.null,
                                        nullptr};
    result = opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  }
  ~RecorderArt() {
    opal3d::ShutdownEngine();
    platform::SetLogQuiet(false);
  }
  o3dtool::ArtLoaders art;
  uint32_t result = 0;
};

}  // namespace

TEST(Skin, ArmFromObjGroupsGetsContiguousCoveringRangesInJointSpace) {
  support::ScratchDir scratch;
  // The same arm bound by vertex lists: OBJ vertices come in file order (rings 0, 1, 2),
  // so the shared ring goes to the shoulder alone and is not split.
  std::string byLists = kArmRecipe;
  byLists.replace(byLists.find("skin groups"), 11, "skin shoulder 0-7\n  skin elbow 8-11");
  const struct {
    std::string recipe;
    uint32_t vertices, shoulderCount;
  } cases[] = {{kArmRecipe, 16, 8}, {byLists, 12, 8}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildArm(scratch, c.recipe, &bytes, &error)) << error;
    RecorderArt loaded(bytes);
    ASSERT_EQ(loaded.result, 0u);
    auto* s = static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid("arm")));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetGeometry(), nullptr);
    const opal3d::tGeometry& g = *s->GetGeometry();
    ASSERT_EQ(g.GetPositionCount(), c.vertices);
    const opal3d::tJoint* shoulder = s->GetJoint(0);
    const opal3d::tJoint* elbow = s->GetJoint(1);
    EXPECT_EQ(shoulder->flags, 0x1B000000u);  // push, rebuild, multiply, skin
    EXPECT_EQ(elbow->flags, 0x1D000000u);     // rebuild, multiply, skin, pop
    EXPECT_EQ(shoulder->jointValue, 0u);
    EXPECT_EQ(elbow->jointValue, 0u);
    EXPECT_EQ(shoulder->drawFirst, 0);
    EXPECT_EQ(shoulder->drawSecond, static_cast<int32_t>(c.shoulderCount));
    EXPECT_EQ(elbow->drawFirst, shoulder->drawSecond);
    EXPECT_EQ(elbow->drawFirst + elbow->drawSecond, static_cast<int32_t>(c.vertices));
    // Each range in its joint's own space: the shoulder's from x 0 to 1, the elbow's
    // from 0 to 1 past the elbow (by groups) or 0 to 1 (by lists, its ring 2 only).
    for (uint32_t v = 0; v < g.GetPositionCount(); ++v) {
      const float x = g.GetPositions()[3 * v];
      EXPECT_GE(x, -0.001f) << v;
      EXPECT_LE(x, 1.001f) << v;
    }
    // Every polygon of the forearm still closes on the shoulder's ring at rest: the
    // bounding box of the whole arm is the rest pose's.
    EXPECT_FLOAT_EQ(g.GetBoundingBox()[3], 2.0f);
  }
}

TEST(Skin, ArmBendsAtFrameTenOfItsClipOnTheSoftwareDriver) {
  if (!SoftwareView::Available()) GTEST_SKIP() << "the software render driver is not built";
  support::ScratchDir scratch;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildArm(scratch, kArmRecipe, &bytes, &error)) << error;
  SoftwareView view;
  ASSERT_TRUE(view.Ready());
  ASSERT_EQ(view.Load(bytes), 0u);
  auto* s = static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid("arm")));
  auto* clip = static_cast<opal3d::tAnimation*>(opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid("bend")));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(clip, nullptr);
  std::unique_ptr<opal3d::tController> controller(clip->NewController());
  auto* pose = static_cast<opal3d::tPoseController*>(controller.get());
  ASSERT_EQ(pose->GetTarget(), s);
  // The arm 3 units ahead, its shoulder left of the centre; view y points down.
  opal3d::Matrix world;
  opal3d::MatrixIdentity(&world);
  world.m[4] = -1;
  world.m[9] = -1;
  world.m[11] = 3;
  auto lit = [&](float x, float y) {
    const auto p = SoftwareView::Project(world, x, y, 0);
    return view.At(static_cast<int>(p.first), static_cast<int>(p.second)).r > 20;
  };
  struct Look {
    bool upper, forearm, above;
  };
  auto drawAt = [&](int frame) {
    pose->SetFrame(frame);
    pose->Update();
    view.Draw(world, [&] { s->Draw(); });
    return Look{lit(0.5f, 0), lit(1.6f, 0), lit(1.0f, 0.6f)};
  };
  const Look straight = drawAt(0);
  EXPECT_TRUE(straight.upper);
  EXPECT_TRUE(straight.forearm);
  EXPECT_FALSE(straight.above);
  const Look bent = drawAt(10);
  EXPECT_TRUE(bent.upper);
  EXPECT_FALSE(bent.forearm);
  EXPECT_TRUE(bent.above);  // a quarter turn about z: the forearm points up
  controller.reset();
}
