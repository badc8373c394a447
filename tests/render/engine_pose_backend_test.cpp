// The engine's pose backend: the game's SkeletonPose over a real skeleton and real
// clips poses its nodes exactly as a tPoseController applied to the same nodes,
// plain and mirrored; records bind real clips through it.
#include "render/engine_pose_backend.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "game/anim_controller.h"
#include "game/animated_figure.h"
#include "o3d/o3d_writer.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/skeleton.h"
#include "support/anim_fields.h"
#include "support/memory_pose_backend.h"

namespace {

using game::AnimController;
using game::AnimRecord;

// Each test gets a twelve-bone skeleton and two clips, written as art bytes and loaded through the
// engine's own loader into the global inventory. The tests pose them through the game's controller
// and compare the result with Direct, which runs the engine's controller on the same assets.
class EnginePoseBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rounding mode outlives the test, so the old one is saved here and put back in TearDown.
    // Both sides of each comparison run while it is set to truncate.
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    opal3d::InitInventory();
    game::g_BoneMirrorMap.Clear();
    const std::vector<std::string> bones = support::TwelveBoneSkeleton();
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    o3d::SkeletonRecord s;
    s.name = "skater_pose";
    for (size_t i = 0; i < bones.size(); ++i) {
      o3d::JointRecord j;
      j.name = bones[i];
      // Parents form a binary tree: bone 5 hangs from bone 2 and bone 11 from bone 5. Bone 0 gives
      // 0 as well, since it has no bone above it.
      j.parent = i ? static_cast<uint32_t>((i - 1) / 2) : 0u;
      const auto k = static_cast<uint16_t>(i);
      // Each bone and axis gets its own value, so a mixed-up index shows. Bone 3 has 2003 as its
      // second angle, which the clone is checked for later.
      j.restAngles = {{static_cast<uint16_t>(1000 + k), static_cast<uint16_t>(2000 + k), static_cast<uint16_t>(3000 + k)}};
      j.restPosition = {float(i), 0.5f, -1};
      s.joints.push_back(j);
    }
    std::string error;
    ASSERT_TRUE(o3d::WriteSkeletonChunk(w, s, &error)) << error;
    ASSERT_TRUE(o3d::WriteAnimationChunk(w, Clip("AF_SKAT06", 1), &error)) << error;
    ASSERT_TRUE(o3d::WriteAnimationChunk(w, Clip("AF_SKAT21", 3), &error)) << error;
    w.EndChunk();
    bytes_ = w.Take();
    ASSERT_EQ(opal3d::LoadArtFile(opal3d::DefaultLoaderList(), bytes_.data(), static_cast<uint32_t>(bytes_.size()), 0),
              0u);
  }
  void TearDown() override {
    // The inventory and the mirror map are global, so both are emptied to keep one test's assets
    // and bone pairs from reaching the next.
    opal3d::g_Inventory.RemoveDynamicSections();
    game::g_BoneMirrorMap.Clear();
    std::fesetround(rounding_);
  }

  // Every bone turns and moves over 40 frames; the seed makes the clips differ.
  static o3d::AnimationRecord Clip(const char* name, int seed) {
    o3d::AnimationRecord a;
    a.name = name;
    a.target = "skater_pose";
    a.targetKind = 1;
    a.frameCount = 40;
    for (uint32_t bone = 0; bone < 12; ++bone) {
      o3d::ChannelRecord r;
      r.name = "r" + std::to_string(bone);
      r.joint = bone;
      r.kind = o3d::ChannelKind::kShortVector;
      // Three keys take nine shorts, three per key. With seed 1 and bone 2, the last component of
      // the middle key is 1000 + 600 + 4000 + 154 = 5754. The largest value used, 14454 for seed 3
      // and bone 11, still fits in 16 bits.
      r.frames = {0, 20, 40};
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) r.shorts.push_back(static_cast<uint16_t>(seed * 1000 + bone * 300 + k * 4000 + c * 77));
      a.rotations.push_back(r);
      o3d::ChannelRecord p;
      p.name = "p" + std::to_string(bone);
      p.joint = bone;
      p.kind = o3d::ChannelKind::kVector;
      p.frames = {0, 40};
      // With seed 1, bone 2 moves from (1, 2, 1) at frame 0 to (3, -2, 1) at frame 40, so a sample
      // between the keys has to interpolate.
      p.vectors = {{float(seed), float(bone), 1}, {float(seed + bone), -2, float(seed)}};
      a.positions.push_back(p);
    }
    return a;
  }

  struct Figure : game::AnimatedFigure {
    Figure() : AnimatedFigure(game::kKindPlayer, 0, 0) {
      figure_code = 0x0040;  // a skater
      anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
    }
    AnimController& anim() { return *anim_controller; }
  };

  // The skeleton's nodes posed by a controller of the clip at a time.
  static std::vector<opal3d::tNode> Direct(const char* clip, float time, const std::vector<int>& swap) {
    // The cast is unchecked and relies on the kind passed to Find matching the type. The names
    // here must be the ones SetUp wrote.
    auto* skeleton =
        static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid("skater_pose")));
    opal3d::tNodeArraySet set(1, *skeleton);
    opal3d::tNodeArray* nodes = set.GetArray(0);
    opal3d::tPoseController controller;
    controller.Bind(nodes, static_cast<opal3d::tAnimation*>(
                               opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid(clip))));
    // An empty swap map asks for the plain pose. Otherwise the controller needs both the mirrored
    // flag and the bone remap.
    if (!swap.empty()) {
      controller.mirrored = 1;
      std::vector<uint32_t> remap(swap.begin(), swap.end());
      EXPECT_TRUE(controller.SetMirrorRemap(remap));
    }
    controller.SetTime(time);
    controller.Update();
    std::vector<opal3d::tNode> out;
    // Nodes are copied by value because the array set they belong to is local and is gone once
    // this returns.
    for (uint32_t i = 0; i < nodes->GetNodeCount(); ++i) out.push_back(*nodes->GetNode(i));
    return out;
  }

  std::vector<uint8_t> bytes_;
  int rounding_ = 0;
};

}  // namespace

TEST_F(EnginePoseBackend, SkeletonPoseSamplesAsAPoseControllerDoes) {
  render::ScopedEnginePoses poses;
  render::EnginePoseBackend& backend = poses.backend();
  game::PoseNodeArray copy;
  ASSERT_TRUE(backend.CloneSkeleton(backend.NameToUid("skater_pose"), copy));
  ASSERT_EQ(copy.nodes.size(), 12u);
  EXPECT_EQ(copy.nodes[5].parent, 2);
  EXPECT_EQ(copy.nodes[3].angles[1], 2003);
  EXPECT_EQ(backend.NodeIndex(copy, backend.NameToUid("STICK")), 11);
  EXPECT_FALSE(backend.CloneSkeleton(backend.NameToUid("nobody"), copy));

  AnimRecord skate = AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", "AF_SKAT06", 0, 40, 30, 0, 0));
  ASSERT_TRUE(skate.Bind(&backend));
  // This compares pointers: the bound record must refer to the inventory's own clip object, not to
  // an equal one.
  EXPECT_EQ(skate.clip, opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid("AF_SKAT06")));
  // A name the art does not hold leaves the record unbound.
  AnimRecord missing = AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", "AF_BLOK01", 0, 20, 0, 0, 0));
  EXPECT_FALSE(missing.Bind(&backend));
  EXPECT_EQ(missing.clip, nullptr);

  for (int mirrored = 0; mirrored < 2; ++mirrored) {
    SCOPED_TRACE(mirrored ? "mirrored" : "plain");
    Figure figure;
    AnimController& c = figure.anim();
    c.mirror = mirrored;
    c.Start(&skate, {}, 0, 1.0f);
    // Seven updates move the clip off its first frame, so the comparison covers a sampled pose and
    // not just the starting key.
    for (int i = 0; i < 7; ++i) c.Update(1.0f);
    const game::PoseNodeArray* pose = c.pose().Evaluate();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->nodes.size(), 12u);
    // The time is read back from the channel instead of worked out here, so Direct samples at
    // exactly the moment the game used, whatever playback rate the record gives.
    const float time = c.channel0.time;
    EXPECT_GT(time, 0.0f);
    const std::vector<int>& swap = c.pose().swap_map();
    if (mirrored) {
      // Bones 2 to 9 trade places in neighbouring pairs, 2 with 3 up to 8 with 9, while 0, 1, 10
      // and 11 map to themselves. The same map is then handed to Direct.
      EXPECT_EQ(swap, (std::vector<int>{0, 1, 3, 2, 5, 4, 7, 6, 9, 8, 10, 11}));
    }
    const std::vector<opal3d::tNode> want = Direct("AF_SKAT06", time, mirrored ? swap : std::vector<int>{});
    for (size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      const game::PoseNode& got = pose->nodes[i];
      EXPECT_EQ(got.uid, want[i].uid);
      EXPECT_FLOAT_EQ(got.x, want[i].position[0]);
      EXPECT_FLOAT_EQ(got.y, want[i].position[1]);
      EXPECT_FLOAT_EQ(got.z, want[i].position[2]);
      // Only the angles of bone 11 are left out; its uid and position have already been compared
      // above.
      if (i == 11 && mirrored) continue;  // the game turns the stick of a mirrored figure
      for (size_t a = 0; a < 3; ++a) EXPECT_EQ(got.angles[a], want[i].rotation[a]) << a;
    }
  }
}

TEST_F(EnginePoseBackend, BlendedPoseMixesTheTwoClipsSampledByTheEngine) {
  render::ScopedEnginePoses poses;
  AnimRecord skate = AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", "AF_SKAT06", 0, 40, 30, 0, 0, 1, 0, 10));
  AnimRecord glide = AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", "AF_SKAT21", 0, 40, 30, 0, 0, 1, 0, 10));
  ASSERT_TRUE(skate.Bind(&poses.backend()));
  ASSERT_TRUE(glide.Bind(&poses.backend()));
  Figure figure;
  AnimController& c = figure.anim();
  c.Start(&skate, {}, 0, 1.0f);
  // The second Start passes 1 where the first passed 0, and both clips then run: the old one in
  // channel0 and the new one in channel1.
  c.Start(&glide, {}, 1, 1.0f);
  c.Update(1.0f);
  c.Update(1.0f);
  // The blend must still be under way, or the weighted comparison below would not be testing a
  // mix.
  ASSERT_TRUE(c.IsBlending());
  const game::PoseNodeArray* pose = c.pose().Evaluate();
  ASSERT_NE(pose, nullptr);
  const auto from = Direct("AF_SKAT06", c.channel0.time, {});
  const auto to = Direct("AF_SKAT21", c.channel1.time, {});
  const float w = c.blend_weight;
  for (size_t i = 0; i < 12; ++i) {
    // Bones 0 to 7 are mixed by the weight, while 8 to 11 take the new clip's position outright.
    // For a mixed bone with x at 1 in the old clip and 3 in the new, a weight of 0.25 gives 1.5.
    const float want = i < 8 ? from[i].position[0] + (to[i].position[0] - from[i].position[0]) * w : to[i].position[0];
    EXPECT_FLOAT_EQ(pose->nodes[i].x, want) << i;
  }
}
