#include "game/skeleton_pose.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/animated_figure.h"
#include "support/anim_fields.h"
#include "support/memory_pose_backend.h"

namespace posetest {
namespace {

using game::AnimChannel;
using game::AnimController;
using game::AnimatedFigure;
using game::AnimRecord;
using game::AnimRecordFields;
using game::g_BoneMirrorMap;
using game::PoseBackend;
using game::PoseBlend;
using game::PoseNode;
using game::PoseNodeArray;
using game::SetPoseBackend;
using support::MemoryPoseBackend;

class SkeletonPoseTest : public ::testing::Test {
 protected:
  SkeletonPoseTest() : saved_rounding_(std::fegetround()) {
    std::fesetround(FE_TOWARDZERO);
    backend.AddFigureSkeletons(support::TwelveBoneSkeleton());
  }
  ~SkeletonPoseTest() override { std::fesetround(saved_rounding_); }

  // A bound looping record of a clip, with a 10-frame cycle for blending.
  AnimRecord Bound(const char* clip) {
    AnimRecord r =
        AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", clip, 0, 40, 30, 0, 0, 1, 0, 10));
    EXPECT_TRUE(r.Bind(&backend));
    return r;
  }

  // A figure of a type code with a frame-counting controller.
  struct Figure : AnimatedFigure {
    explicit Figure(std::uint32_t code) : AnimatedFigure(game::kKindPlayer, 0, 0) {
      figure_code = code;
      anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
    }
    AnimController& anim() { return *anim_controller; }
  };

  static void ExpectNode(const PoseNode& got, const PoseNode& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_EQ(got.angles, want.angles) << what;
  }

  int saved_rounding_;
  MemoryPoseBackend backend;
};

using SkeletonPose = SkeletonPoseTest;

TEST_F(SkeletonPose, SetupChoosesTheSkeletonAndStickByFigureType) {
  struct Case {
    std::uint32_t code;
    int type;
    std::size_t nodes;
    int stick;
  };
  const Case cases[] = {
      {0x0040, 0, 12, 11},  // skater: "STICK"
      {0x0001, 1, 12, 11},  // goalie: "GSTICK"
      {2, 2, 11, -1},         // referee: no stick
      {7, 7, 12, -1},       // anything else: the skater skeleton without a stick
  };
  for (const Case& c : cases) {
    Figure figure(c.code);
    const PoseNodeArray* nodes = figure.anim().pose().Evaluate();
    ASSERT_NE(nodes, nullptr) << c.code;
    EXPECT_EQ(figure.anim().pose().figure_type(), c.type);
    EXPECT_EQ(nodes->nodes.size(), c.nodes);
    EXPECT_EQ(figure.anim().pose().stick_node(), c.stick) << c.code;
  }
}

TEST_F(SkeletonPose, NoBackendOrNoSkeletonGivesNoPose) {
  Figure figure(0);
  MemoryPoseBackend empty;  // installed over the fixture's, without skeletons
  EXPECT_EQ(figure.anim().pose().Evaluate(), nullptr);
  PoseBackend* installed = SetPoseBackend(nullptr);
  EXPECT_EQ(figure.anim().pose().Evaluate(), nullptr);
  SetPoseBackend(installed);
}

TEST_F(SkeletonPose, PoseSetUpBeforeTheBackendWentAwayIsNotSampled) {
  const AnimRecord skate = Bound("AF_SKAT06");
  Figure figure(0);
  AnimController& c = figure.anim();
  c.mirror = 1;
  c.Start(&skate, {}, 0, 1.0f);
  ASSERT_NE(c.pose().Evaluate(), nullptr);
  const int sampled = backend.sampler_evaluations;

  // The engine side is shut down while the figure lives on: its samplers and the
  // stick's matrix are gone with it.
  PoseBackend* installed = SetPoseBackend(nullptr);
  c.Update(0.0f);
  EXPECT_EQ(c.pose().Evaluate(), nullptr);
  EXPECT_EQ(backend.sampler_evaluations, sampled);

  // Back with an engine, the pose is set up afresh and sampled again.
  SetPoseBackend(installed);
  const PoseNodeArray* pose = c.pose().Evaluate();
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(backend.sampler_evaluations, sampled + 1);
  EXPECT_EQ(c.pose().stick_node(), 11);
}

TEST_F(SkeletonPose, UnchangedControllerIsNotResampled) {
  const AnimRecord skate = Bound("AF_SKAT06");
  Figure figure(0);
  AnimController& c = figure.anim();
  c.Start(&skate, {}, 0, 1.0f);
  const PoseNodeArray* first = c.pose().Evaluate();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(backend.sampler_evaluations, 1);
  EXPECT_EQ(c.pose().Evaluate(), first);
  EXPECT_EQ(backend.sampler_evaluations, 1);

  c.Update(0.0f);
  c.pose().Evaluate();
  EXPECT_EQ(backend.sampler_evaluations, 2);
  ExpectNode(first->nodes[4], MemoryPoseBackend::Sample(skate.clip_index, 1.0f, 4), "sampled at frame 1");

  // A record without a clip samples nothing: the pose keeps its last values.
  const AnimRecord unbound =
      AnimRecord::FromFields(support::AnimFields("AC_SKATE_FORWARD", "AF_BLOK01", 0, 20, 0, 0, 0));
  c.Start(&unbound, {}, 0, 1.0f);
  c.Update(0.0f);
  c.pose().Evaluate();
  EXPECT_EQ(backend.sampler_evaluations, 2);
  ExpectNode(first->nodes[4], MemoryPoseBackend::Sample(skate.clip_index, 1.0f, 4), "kept");
}

TEST_F(SkeletonPose, BlendMixesTheFirstEightBonesAndJumpsTheRest) {
  const AnimRecord skate = Bound("AF_SKAT06");
  const AnimRecord glide = Bound("AF_SKAT21");
  Figure figure(0);
  AnimController& c = figure.anim();
  c.Start(&skate, {}, 0, 1.0f);
  c.Start(&glide, {}, 1, 1.0f);  // ten blend frames
  c.Update(0.0f);
  c.Update(0.0f);
  ASSERT_TRUE(c.IsBlending());
  const float w = c.blend_weight;
  const PoseNodeArray* pose = c.pose().Evaluate();
  ASSERT_NE(pose, nullptr);
  for (int bone = 0; bone < 12; ++bone) {
    const PoseNode from = MemoryPoseBackend::Sample(skate.clip_index, c.channel0.time, bone);
    const PoseNode to = MemoryPoseBackend::Sample(glide.clip_index, c.channel1.time, bone);
    const PoseNode& got = pose->nodes[static_cast<std::size_t>(bone)];
    if (bone < 8) {
      EXPECT_FLOAT_EQ(got.x, from.x + (to.x - from.x) * w) << bone;
      EXPECT_NE(got.x, to.x) << bone;
    } else {
      ExpectNode(got, to, "bones from 8 up jump");
    }
  }
}

TEST_F(SkeletonPose, AnglesBlendTheShorterWayRound) {
  struct Case {
    std::uint16_t from, to;
    float weight;
    std::uint16_t expected;
  };
  // 65000 to 500 is 1036 units forward through 0, never back through 32768.
  const Case cases[] = {
      {65000, 500, 0.0f, 65000}, {65000, 500, 0.25f, 65259}, {65000, 500, 0.5f, 65518},
      {65000, 500, 0.75f, 241},  {65000, 500, 1.0f, 500},    {65000, 500, 0.3f, 65310},  // 65310.8 truncated
      {500, 65000, 0.5f, 65518}, {500, 65000, 0.3f, 189},  // 189.2 truncated
  };
  for (const Case& c : cases) {
    PoseNode a, b;
    a.angles = {c.from, c.from, c.from};
    b.angles = {c.to, c.to, c.to};
    a.x = 100.0f;
    b.x = 200.0f;
    std::vector<PoseNode> from{a}, to{b};
    PoseBlend::MixBones(from, to, c.weight);
    EXPECT_EQ(to[0].angles[0], c.expected) << c.from << "->" << c.to << " at " << c.weight;
    EXPECT_EQ(to[0].angles[2], c.expected);
    EXPECT_FLOAT_EQ(to[0].x, 100.0f + 100.0f * c.weight);
  }
}

TEST_F(SkeletonPose, IndexMapSwapsOnlyPairsWithBothBones) {
  PoseNodeArray nodes;
  ASSERT_TRUE(backend.CloneSkeleton(backend.NameToUid("skater_pose"), nodes));
  Figure figure(0);  // the first pose fills the mirror map
  ASSERT_EQ(g_BoneMirrorMap.count(), 7);
  std::vector<int> map;
  g_BoneMirrorMap.IndexMap(nodes, backend, map);
  // Thighs, calves, feet and clavicles swap; the left upper arm has no partner.
  EXPECT_EQ(map, (std::vector<int>{0, 1, 3, 2, 5, 4, 7, 6, 9, 8, 10, 11}));
}

TEST_F(SkeletonPose, MirroredSkaterSamplesSwappedBonesAndTurnsTheStick) {
  const AnimRecord skate = Bound("AF_SKAT06");
  Figure figure(0);
  AnimController& c = figure.anim();
  c.mirror = 1;
  c.Start(&skate, {}, 0, 1.0f);
  // The stick's matrix has an element rounded just past 1: asin would have no value.
  backend.forced_matrix = std::array<float, 9>{-1.0f, 0.0f, 0.0f, 1.0000001f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  const PoseNodeArray* pose = c.pose().Evaluate();
  ASSERT_NE(pose, nullptr);
  PoseNode left_thigh = MemoryPoseBackend::Sample(skate.clip_index, 0.0f, 3);  // from the right thigh
  left_thigh.x = -left_thigh.x;
  ExpectNode(pose->nodes[2], left_thigh, "left thigh from the right one");
  // asin(1) x 65536 / 2pi comes to just under 16384 in floats and truncates.
  EXPECT_EQ(pose->nodes[11].angles, (std::array<std::uint16_t, 3>{0, 0, 16383}));

  backend.forced_matrix->at(3) = -1.0000001f;
  c.Update(0.0f);
  pose = c.pose().Evaluate();
  EXPECT_EQ(pose->nodes[11].angles[2], 49153);  // -16383

  // Without the mirror flag the samplers read every bone straight and the stick stays.
  c.mirror = 0;
  c.Update(0.0f);
  pose = c.pose().Evaluate();
  ExpectNode(pose->nodes[2], MemoryPoseBackend::Sample(skate.clip_index, c.channel0.time, 2), "unmirrored");
  ExpectNode(pose->nodes[11], MemoryPoseBackend::Sample(skate.clip_index, c.channel0.time, 11), "stick");
}

TEST_F(SkeletonPose, MirroredRefereeHasNoStickToTurn) {
  const AnimRecord skate = Bound("AF_SKAT06");
  Figure referee(2);
  AnimController& c = referee.anim();
  c.mirror = 1;
  c.Start(&skate, {}, 0, 1.0f);
  backend.forced_matrix = std::array<float, 9>{};  // would zero a stick's angles
  const PoseNodeArray* pose = c.pose().Evaluate();
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(c.pose().stick_node(), -1);
  for (std::size_t i = 0; i < pose->nodes.size(); ++i) {
    const int source = c.pose().swap_map()[i];
    PoseNode want = MemoryPoseBackend::Sample(skate.clip_index, 0.0f, source);
    want.x = -want.x;
    ExpectNode(pose->nodes[i], want, "mirrored referee bone");
  }
}

}  // namespace
}  // namespace posetest
