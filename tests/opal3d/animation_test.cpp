// Skeletal animation: sampling of every channel kind, the cursors, the 0x4200
// loader (declines, refusals, round trips), pose controllers (binding, mirroring)
// and the two-source blend over a pool of scratch poses.
#include "opal3d/animation.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "o3d/recipe.h"

using namespace opal3d;

namespace {

using o3d::ChannelKind;
using o3d::ChannelRecord;

// Fills in the fields shared by the channel kinds and leaves the values empty, so the caller must
// add those that suit the kind. The name comes from the joint, so two channels on one joint share
// it.
ChannelRecord Channel(ChannelKind kind, uint32_t joint, std::vector<uint16_t> frames) {
  ChannelRecord c;
  c.name = "ch" + std::to_string(joint);
  c.kind = kind;
  c.joint = joint;
  c.frames = std::move(frames);
  return c;
}

// Drives a single entry (0, 1 or 2) of a joint's three, so up to three of these combine on one
// joint. The writer refuses the record unless frames and values have the same length.
ChannelRecord Component(uint32_t joint, uint32_t component, std::vector<uint16_t> frames,
                        std::vector<uint16_t> values) {
  ChannelRecord c = Channel(ChannelKind::kComponent, joint, std::move(frames));
  c.component = component;
  c.shorts = std::move(values);
  return c;
}

// Constant kinds carry no frames, hence the empty list; the one triple holds at every time.
ChannelRecord ConstantShort(uint32_t joint, uint16_t x, uint16_t y, uint16_t z) {
  ChannelRecord c = Channel(ChannelKind::kConstantShort, joint, {});
  c.shorts = {x, y, z};
  return c;
}

ChannelRecord ConstantFloat(uint32_t joint, float x, float y, float z) {
  ChannelRecord c = Channel(ChannelKind::kConstantFloat, joint, {});
  c.vectors = {{x, y, z}};
  return c;
}

// The frame count is fixed at 30 whatever the keys are, and the round-trip test relies on that
// number. The default target "figure" need not exist in the inventory, since tests that use it
// bind their own nodes.
o3d::AnimationRecord Clip(const char* name, std::vector<ChannelRecord> rotations,
                          std::vector<ChannelRecord> positions = {}, const char* target = "figure", uint32_t kind = 0) {
  o3d::AnimationRecord a;
  a.name = name;
  a.target = target;
  a.targetKind = kind;
  a.frameCount = 30;
  a.rotations = std::move(rotations);
  a.positions = std::move(positions);
  return a;
}

// Goes through the real writer, which refuses invalid records, so malformed input has to be
// patched in afterwards or built chunk by chunk. A refusal is reported as a test failure but does
// not stop the file from being built.
std::vector<uint8_t> AnimationFile(const std::vector<o3d::AnimationRecord>& clips) {
  return ArtFile([&](o3d::ChunkWriter& w) {
    std::string error;
    for (const auto& a : clips) EXPECT_TRUE(o3d::WriteAnimationChunk(w, a, &error)) << error;
  });
}

// Rounding toward zero, as the game thread runs.
class AnimationTest : public ArtTest {
 protected:
  // The mode set here covers loading as well as sampling. It belongs to the thread and would
  // outlive the test, so the old one is kept for TearDown.
  void SetUp() override {
    ArtTest::SetUp();
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
  }
  void TearDown() override {
    std::fesetround(rounding_);
    ArtTest::TearDown();
  }
  // Offers the chunks to the animation loader alone; the list ends with a null pointer.
  uint32_t Load(const std::vector<uint8_t>& bytes) {
    tInventoryLoader* list[] = {&loader, nullptr};
    return LoadExact(bytes, list);
  }
  // Finds the clip by name after loading, so a test that loads several gives each its own name to
  // be sure of getting the one just loaded. The result is null when loading failed, and callers
  // must check it.
  tAnimation* LoadClip(const o3d::AnimationRecord& a) {
    EXPECT_EQ(Load(AnimationFile({a})), kLoadHandled);
    return Find<tAnimation>(INVANI, a.name.c_str());
  }
  // A node array of n nodes named node0.. with the given rest angles.
  static std::unique_ptr<tNodeArray> Nodes(uint32_t n, std::array<uint16_t, 3> reference = {}) {
    // All nodes get the same rest angles, which mirroring reflects around. The caller owns the
    // array; tests that store one in the inventory release it first.
    auto nodes = std::make_unique<tNodeArray>(n);
    for (uint32_t i = 0; i < n; ++i) {
      tNode* node = nodes->GetNodeAt(i);
      node->uid = NameToUid(("node" + std::to_string(i)).c_str());
      std::copy(reference.begin(), reference.end(), node->reference);
    }
    return nodes;
  }

  AnimationLoader loader;
  int rounding_ = 0;
};

using AnimChannel = AnimationTest;
using Animation = AnimationTest;
using PoseController = AnimationTest;
using RefHolder = AnimationTest;

// Global because the hook is a plain function pointer with no room for a context argument.
int g_searches = 0;
void CountSearch() { ++g_searches; }

// Counts FindKey calls while it lives.
struct SearchCounter {
  // The hook is static and so shared by all keyed channels. Two counters alive at once would reset
  // each other's count, and the first to die would unhook both.
  SearchCounter() {
    g_searches = 0;
    tKeyedChannel::findKeyHook = &CountSearch;
  }
  ~SearchCounter() { tKeyedChannel::findKeyHook = nullptr; }
};

}  // namespace

// Each case loads a clip of one channel and samples it twice, first with a fresh cursor and then
// with the cursor that sample left behind. Both must agree, also for clamped and NaN frames.
TEST_F(AnimChannel, SamplesEveryKindOnAndBetweenKeysAndClampsRunTimeFrames) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ChannelRecord vector = Channel(ChannelKind::kVector, 0, {0, 4});
  vector.vectors = {{0, 0, 0}, {4, 8, -4}};
  ChannelRecord shortVector = Channel(ChannelKind::kShortVector, 0, {0, 2});
  // Angles wrap at 65536, so the short way from 65000 to 500 is +1036, not -64500. Halfway that
  // gives 65000 + 518 = 65518; the reversed channel gives 500 - 518 = -18, left unwrapped.
  shortVector.shorts = {65000, 10, 0, 500, 20, 0};
  ChannelRecord shortVectorBack = shortVector;
  shortVectorBack.shorts = {500, 20, 0, 65000, 10, 0};
  ChannelRecord packed = Channel(ChannelKind::kPacked, 0, {0, 2});
  // The x field counts in steps of 32, so 0x7FF stands for 65504. Read as signed it is -32, the
  // same angle, because 65504 = 65536 - 32.
  packed.packed = {0x7FF, 0x7FF};  // x field 0x7FF on both keys
  ChannelRecord packedTurn = Channel(ChannelKind::kPacked, 0, {0, 4});
  // Halfway between the keys, x goes from -32 to 32 and gives 0, y from 64 to 192 gives 128, and z
  // from 128 to 0 gives 64. Taking x as unsigned would send it the long way round, through 32768.
  packedTurn.packed = {o3d::PackAngles(65504, 64, 128), o3d::PackAngles(32, 192, 0)};
  struct Case {
    const char* what;
    ChannelRecord channel;
    float frame;
    std::array<float, 3> want;  // 7 marks an entry the channel leaves alone
  };
  // Frames before the first key take its value, frames past the last key take the last one, and
  // NaN falls to the first. Long gaps between keys are not interpolated: with keys at 0 and 100,
  // frame 99 still gives 0, while a gap of 63 gives 630 * 21 / 63 = 210.
  const Case cases[] = {
      {"component between keys", Component(0, 1, {0, 10}, {0, 100}), 5.0f, {7, 50, 7}},
      {"component on the last key", Component(0, 1, {0, 10}, {0, 100}), 10.0f, {7, 100, 7}},
      {"component past the last key", Component(0, 1, {0, 10}, {0, 100}), 12.0f, {7, 100, 7}},
      {"component at 65535", Component(0, 1, {0, 10}, {0, 100}), 65535.0f, {7, 100, 7}},
      {"component far past the keys", Component(0, 1, {0, 10}, {0, 100}), 1e9f, {7, 100, 7}},
      {"component before the first key", Component(0, 1, {4, 10}, {40, 100}), 1.0f, {7, 40, 7}},
      {"component at NaN", Component(0, 2, {4, 10}, {40, 100}), nan, {7, 7, 40}},
      {"a gap of 64 frames holds the value", Component(0, 0, {0, 100}, {0, 1000}), 99.0f, {0, 7, 7}},
      {"the key after the gap", Component(0, 0, {0, 100}, {0, 1000}), 100.0f, {1000, 7, 7}},
      {"a gap of 63 frames interpolates", Component(0, 0, {0, 63}, {0, 630}), 21.0f, {210, 7, 7}},
      {"vector between keys", vector, 1.0f, {1, 2, -1}},
      {"vector on a key", vector, 4.0f, {4, 8, -4}},
      {"short vector the short way across 0", shortVector, 1.0f, {65518, 15, 0}},
      {"short vector the short way back across 0", shortVectorBack, 1.0f, {-18, 15, 0}},
      {"packed on its key is unsigned", packed, 0.0f, {65504, 0, 0}},
      {"packed between keys is signed", packed, 1.0f, {-32, 0, 0}},
      {"packed turns the short way", packedTurn, 2.0f, {0, 128, 64}},
      {"constant shorts", ConstantShort(0, 1, 2, 65535), 3.0f, {1, 2, 65535}},
      {"constant floats", ConstantFloat(0, 1.5f, -2, 3), nan, {1.5f, -2, 3}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name per case, since LoadClip looks the clip up by name.
    const std::string name = "clip" + std::to_string(n++);
    tAnimation* clip = LoadClip(Clip(name.c_str(), {c.channel}));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetRotationChannels().size(), 1u);
    // Filled with the marker 7, so an entry the channel should not touch shows up if it is
    // written.
    float out[3] = {7, 7, 7};
    tChannelCursor cursor;
    // The final argument is 1 here because the cursor has no position yet; the second sample
    // passes 0 and continues from where this one left it.
    clip->GetRotationChannels()[0]->Sample(c.frame, out, &cursor, 1);
    // The tolerance leaves room for reciprocals kept to six places: 21 * 630 * 0.015873 is
    // 209.9998, not 210.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-3) << i;
    // The same sample through a cursor that is already placed.
    float again[3] = {7, 7, 7};
    clip->GetRotationChannels()[0]->Sample(c.frame, again, &cursor, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(again[i], c.want[i], 1e-3) << i;
  }
  // Both forms of the packed value store the same angle.
  EXPECT_EQ(static_cast<uint16_t>(core::FastFloatToInt(-32.0f)), 65504);
  // The reciprocals are 1/i to six places.
  EXPECT_EQ(ReciprocalTable()[0], 0.0f);
  // Compared exactly on purpose: 1.0f / 3 is a different float from 0.333333f, so computing the
  // table at full precision would fail here and shift sampled values slightly.
  EXPECT_EQ(ReciprocalTable()[3], 0.333333f);
  EXPECT_EQ(ReciprocalTable()[6], 0.166667f);
}

// The slopes differ to make the interval visible. Below key 8 it is 10 per frame, so 7.75 gives
// 77.5; working back from key 8 with the next slope of 20 would give 80 - 0.25 * 20 = 75.
TEST_F(AnimChannel, AFrameRoundedUpOntoTheNextKeyStaysInTheIntervalBelow) {
  // Rounding to nearest makes frame 7.75 key 8 in the search; the sample still
  // interpolates between keys 0 and 8 (the span after key 8 has another slope).
  std::fesetround(FE_TONEAREST);
  // The clip is loaded under round-to-nearest too. Nothing needs resetting at the end, since
  // TearDown restores the mode saved before SetUp.
  tAnimation* clip = LoadClip(Clip("rounded", {Component(0, 0, {0, 8, 16}, {0, 80, 240})}));
  ASSERT_NE(clip, nullptr);
  float out[3] = {7, 7, 7};
  tChannelCursor cursor;
  clip->GetRotationChannels()[0]->Sample(7.75f, out, &cursor, 1);
  EXPECT_NEAR(out[0], 77.5f, 1e-3);
}

// Playing forward should move the cursor from key to key without a search; the counter shows when
// the controller falls back to one.
TEST_F(AnimChannel, CursorsSearchOnlyOnTheFirstStepAndOnJumps) {
  // Spans of 8 frames: their reciprocal is exact, so frame f gives 10 f.
  tAnimation* clip = LoadClip(Clip("steps", {Component(0, 0, {0, 8, 16, 24}, {0, 80, 160, 240})}));
  ASSERT_NE(clip, nullptr);
  auto nodes = Nodes(1);
  tPoseController controller;
  controller.Bind(nodes.get(), clip);
  // Created after Bind, so the count covers just the updates that follow.
  SearchCounter counter;
  // Runs up to and including the last key at 24, so the cursor passes keys 8 and 16 and arrives at
  // 24. The angles are integers compared exactly, which works because 10 f has no fraction to
  // lose.
  for (int f = 0; f <= 24; ++f) {
    controller.SetFrame(f);
    controller.Update();
    ASSERT_EQ(nodes->GetNode(0)->rotation[0], f * 10) << f;
  }
  // One search places the cursor at frame 0; the other 24 updates, those that cross a key
  // included, step on from there.
  EXPECT_EQ(g_searches, 1);  // the first evaluation only
  controller.SetFrame(5);    // a jump back
  controller.Update();
  EXPECT_EQ(g_searches, 2);
  EXPECT_EQ(nodes->GetNode(0)->rotation[0], 50);
  // The cursor stands between keys 0 and 8, and 20.5 lies between 16 and 24, so a whole interval
  // is skipped and stepping to the next key is not enough. The fraction counts: 20.5 * 10 = 205.
  controller.SetTime(20.5f);  // a jump forward past the next key
  controller.Update();
  EXPECT_EQ(g_searches, 3);
  EXPECT_EQ(nodes->GetNode(0)->rotation[0], 205);
  // Rewind evaluates the pose itself, so the node changes with no Update call after it.
  controller.Rewind();  // searches again, at frame 0
  EXPECT_EQ(g_searches, 4);
  EXPECT_EQ(nodes->GetNode(0)->rotation[0], 0);
  // A non-finite time is ignored.
  controller.SetTime(std::numeric_limits<float>::infinity());
  // Still the 0 that Rewind set, so the infinite time was dropped rather than clamped to an end of
  // the clip.
  EXPECT_EQ(controller.time, 0.0f);
  // FindKey keeps any frame on the keys.
  const auto* keyed = static_cast<const tKeyedChannel*>(clip->GetRotationChannels()[0].get());
  // The result is the index of the last key at or before the frame, held between 0 and 3: frame 15
  // still belongs to key 1 (frame 8), frame 16 is key 2. Frame 65535 equals the end marker stored
  // after the keys, yet must give key 3 and not the marker's index.
  EXPECT_EQ(keyed->FindKey(-5), 0);
  EXPECT_EQ(keyed->FindKey(15), 1);
  EXPECT_EQ(keyed->FindKey(16), 2);
  EXPECT_EQ(keyed->FindKey(65535), 3);
  EXPECT_EQ(keyed->FindKey(1 << 30), 3);
}

// The joint index picks one of three reflections, each flipping one position axis and two angles.
// Joints 0 and 1 reflect angles around the node's rest angles; joint 2 just negates them.
TEST_F(PoseController, MirroringReflectsByJointIndexOnceAfterTheLastChannelOfANode) {
  // Constant channels on joints 0, 1 and 2; rest angles (1000, 2000, 3000).
  auto clip = Clip("mirror",
                   {ConstantShort(0, 100, 200, 300), ConstantShort(1, 110, 210, 310), ConstantShort(2, 120, 220, 320)},
                   {ConstantFloat(0, 1, 2, 3), ConstantFloat(1, 4, 5, 6), ConstantFloat(2, 7, 8, 9)});
  tAnimation* a = LoadClip(clip);
  ASSERT_NE(a, nullptr);
  auto nodes = Nodes(3, {1000, 2000, 3000});
  tPoseController controller;
  controller.Bind(nodes.get(), a);

  struct Want {
    std::array<float, 3> position;
    std::array<uint16_t, 3> rotation;
  };
  // Reads nodes by their place in the array and not through a remap, so the expected lists below
  // are in node order even when joints are swapped.
  auto expect = [&](const Want (&want)[3]) {
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const tNode* n = nodes->GetNodeAt(i);
      for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(n->position[c], want[i].position[c]) << c;
        EXPECT_EQ(n->rotation[c], want[i].rotation[c]) << c;
      }
    }
  };
  controller.Update();
  expect({{{1, 2, 3}, {100, 200, 300}}, {{4, 5, 6}, {110, 210, 310}}, {{7, 8, 9}, {120, 220, 320}}});

  // Takes effect at the next Update. The channels write their values anew on each update, so the
  // reflection does not pile up on the previous result.
  controller.mirrored = 1;
  controller.Update();  // the target's own remap: joint j drives node j
  // Angles are unsigned 16-bit, so negating wraps: -120 is stored as 65416 and -320 as 65216.
  const uint16_t n120 = static_cast<uint16_t>(-120), n320 = static_cast<uint16_t>(-320);
  // An angle r reflected around rest angle a becomes 2a - r. Joint 0 has y = 2 * 2000 - 200 = 3800
  // and z = 2 * 3000 - 300 = 5700; joint 1 has x = 2 * 1000 - 110 = 1890 and y = 2 * 2000 - 210 =
  // 3790.
  expect({{{-1, 2, 3}, {100, 3800, 5700}},         // joint 0: x; y and z around the rest angles
          {{4, 5, -6}, {1890, 3790, 310}},         // joint 1: z; x and y around the rest angles
          {{7, -8, 9}, {n120, 220, n320}}});       // joint 2: y; x and z negated

  // Through a mirror remap joints 1 and 2 drive each other's node; the step is
  // still chosen by the channel's joint index.
  const uint32_t swap[] = {0, 2, 1};
  ASSERT_TRUE(controller.SetMirrorRemap(swap));
  // A mirror remap needs an entry for each of the three nodes, and each entry must be below 3. One
  // list breaks the first rule, the other the second.
  const uint32_t tooShort[] = {0, 1};
  const uint32_t outside[] = {0, 1, 3};
  EXPECT_FALSE(controller.SetMirrorRemap(tooShort));
  EXPECT_FALSE(controller.SetMirrorRemap(outside));
  // A refused remap must leave the earlier one in place, and the next update depends on it.
  EXPECT_EQ(controller.GetMirrorRemap(), std::vector<uint32_t>(swap, swap + 3));
  controller.Update();
  // Compared with the unswapped result, the last two rows trade places and keep their numbers,
  // because joint 2's values land on node 1 already reflected by joint 2's rule.
  expect({{{-1, 2, 3}, {100, 3800, 5700}}, {{7, -8, 9}, {n120, 220, n320}}, {{4, 5, -6}, {1890, 3790, 310}}});

  // Three component channels on joint 1 are mirrored once, after the third.
  tAnimation* parts = LoadClip(Clip("parts", {Component(1, 0, {0}, {100}), Component(1, 1, {0}, {200}),
                                              Component(1, 2, {0}, {300})}));
  ASSERT_NE(parts, nullptr);
  // Back to the identity, so that joint 1 drives node 1 again.
  controller.SetMirrorRemap(std::vector<uint32_t>{0, 1, 2});
  // Replaces the clip but keeps the target, the mirror flag and the remap set above.
  controller.SetSource(parts);
  controller.Update();
  const tNode* n1 = nodes->GetNodeAt(1);
  EXPECT_EQ(n1->rotation[0], 1900);  // 2 * 1000 - 100
  // The entry that shows a reflection running too often: after each of the three channels, y would
  // be reflected twice once written and end at 200 again.
  EXPECT_EQ(n1->rotation[1], 3800);  // 2 * 2000 - 200
  EXPECT_EQ(n1->rotation[2], 300);
}

// Covers joint indices just past the target, far past it, and 0xFFFFFFFF, which reads as -1 in the
// channel's signed index and would slip by a check of the upper bound alone.
TEST_F(PoseController, ChannelsPastTheTargetAreSkipped) {
  tAnimation* a = LoadClip(Clip("wide", {ConstantShort(0, 1, 2, 3), ConstantShort(5, 9, 9, 9),
                                         ConstantShort(0xFFFFFFFF, 9, 9, 9)},
                                {ConstantFloat(3, 1, 1, 1)}));
  ASSERT_NE(a, nullptr);
  auto nodes = Nodes(2);
  // A remap entry past the node count names no node.
  uint32_t* remap = new uint32_t[2]{1, 7};
  nodes->SetRemap(remap, 2);
  EXPECT_EQ(nodes->GetNode(1), nullptr);
  EXPECT_EQ(nodes->GetNode(2), nullptr);
  tPoseController controller;
  controller.Bind(nodes.get(), a);
  controller.Update();
  EXPECT_EQ(nodes->GetNodeAt(1)->rotation[2], 3);  // joint 0 through the remap
  // No joint reaches node 0, so it keeps its zeros; a 9 here would come from a channel that should
  // have been skipped.
  EXPECT_EQ(nodes->GetNodeAt(0)->rotation[2], 0);
  // Mirroring also has to look nodes up, so the same missing joints are tried with it switched on.
  controller.mirrored = 1;
  controller.Update();
  EXPECT_EQ(nodes->GetNodeAt(0)->rotation[2], 0);
  // No source, no target: nothing.
  tPoseController idle;
  // Both calls must cope with a controller that was never bound: the first has neither clip nor
  // target, the second gets a target but still has no clip.
  idle.Update();
  idle.EvaluatePose(nodes.get());
}

// Kind 0 looks in INVSTR first and then in INVETR, kind 1 in INVSTR alone and kind 2 in INVETR
// alone. Hence "both" with kind 0 gives the INVSTR node array, and "tree" with kind 1 finds
// nothing.
TEST_F(Animation, NewControllerFindsItsTargetBySectionAndKind) {
  // "tree" only in INVETR, "both" in INVSTR and INVETR.
  auto* tree = Nodes(2).release();
  // Released from its unique_ptr because the inventory holds the raw pointer from here on.
  tree->SetName("tree");
  g_Inventory.Store(INVETR, tree, 1);
  auto* inStr = Nodes(2).release();
  inStr->SetName("both");
  g_Inventory.Store(INVSTR, inStr, 1);
  auto* inEtr = Nodes(2).release();
  inEtr->SetName("both");
  g_Inventory.Store(INVETR, inEtr, 1);
  struct Case {
    const char* target;
    uint32_t kind;
    tNodeContainer* want;
  };
  const Case cases[] = {
      {"tree", 0, tree}, {"both", 0, inStr}, {"both", 1, inStr}, {"both", 2, inEtr}, {"tree", 1, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string name = "find" + std::to_string(n++);
    tAnimation* a = LoadClip(Clip(name.c_str(), {ConstantShort(1, 5, 6, 7)}, {}, c.target, c.kind));
    ASSERT_NE(a, nullptr);
    // The caller owns the new controller. It is created even when the target is missing, and then
    // simply has none.
    std::unique_ptr<tController> controller(a->NewController());
    auto* pose = dynamic_cast<tPoseController*>(controller.get());
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->GetTypeId(), 0x20003u);
    EXPECT_EQ(pose->GetTarget(), c.want);
    EXPECT_EQ(pose->GetAnimation(), a);
    // The clip has a single channel, so the expected 2 follows the node count of the target found
    // and not the number of channels.
    EXPECT_EQ(pose->GetCursorCapacity(), c.want ? 2 : 0);
    // Also called in the case without a target, where it must do nothing.
    pose->Rewind();
    if (c.want) {
      EXPECT_EQ(c.want->GetNode(1)->rotation[2], 7);
    }
  }
  EXPECT_EQ(Find<tAnimation>(INVANI, "find0")->GetTypeId(), 0x10003u);
}

TEST_F(Animation, TargetKindThreeIsDeclinedToTheNextLoader) {
  // Kind 3 cannot come from the writer: patch the field of a kind-0 chunk.
  auto bytes = AnimationFile({Clip("other", {ConstantShort(0, 1, 2, 3)}, {}, "t", 0)});
  // root header 6, animation header 6, name (1 + 5), reserved 4, target (1 + 1).
  const size_t kindAt = 6 + 6 + 6 + 4 + 2;
  // Guards the offset sum: 6 + 6 + 6 + 4 + 2 = 24. A longer clip or target name in the record
  // above moves the field and needs a new sum.
  ASSERT_EQ(bytes[kindAt], 0);
  bytes[kindAt] = 3;
  // Stands in for whichever loader comes next in the list. It notes where the stream is when its
  // turn comes and then reads the name.
  struct Second : tInventoryLoader {
    uint32_t Load(tChunkReader* chunk, uint32_t*) override {
      payloadAt = chunk->GetStream()->Tell() - chunk->GetStart();
      char name[256];
      chunk->ReadString(name);
      seen = name;
      return kLoadHandled;
    }
    uint32_t payloadAt = 0;
    std::string seen;
  } second;
  tInventoryLoader* list[] = {&loader, &second, nullptr};
  EXPECT_EQ(LoadExact(bytes, list), kLoadHandled);
  // The first loader must have read into the payload to learn the kind, so it has to put the
  // stream back just behind the chunk header before declining.
  EXPECT_EQ(second.payloadAt, kChunkHeaderSize);
  EXPECT_EQ(second.seen, "other");
  EXPECT_EQ(Find<tAnimation>(INVANI, "other"), nullptr);
  // Alone, the loader leaves the chunk untaken.
  tInventoryLoader* alone[] = {&loader, nullptr};
  // A chunk that no loader takes is passed over and is not an error, so the file as a whole still
  // loads.
  EXPECT_EQ(LoadExact(bytes, alone), kLoadHandled);
  EXPECT_EQ(Find<tAnimation>(INVANI, "other"), nullptr);
}

// Every bad chunk is assembled by hand from raw chunk codes, because the record writer would
// refuse to produce it. The small builders nest: file, group, channel, then frames and values.
TEST_F(Animation, MalformedChunksAreRefused) {
  using Body = std::function<void(o3d::ChunkWriter&)>;
  // An animation of one group (rotations) with a declared channel count.
  auto file = [](uint32_t channels, const Body& body) {
    // The channel count is written as given, whatever the body holds, so the two can be made to
    // disagree.
    return ArtFile([&](o3d::ChunkWriter& w) {
      w.BeginChunk(0x4200);
      w.String("bad");
      w.U32(0);
      w.String("figure");
      w.U32(0);
      w.U32(10);
      w.BeginChunk(0x4201);
      w.U32(channels);
      w.U32(0);
      body(w);
      w.EndChunk();
      w.EndChunk();
    });
  };
  auto channel = [](o3d::ChunkWriter& w, const Body& subs) {
    w.BeginChunk(0x4202);
    w.String("c");
    w.U32(0);
    w.U32(0);
    subs(w);
    w.EndChunk();
  };
  // Without an explicit count the true length is written; passing one makes the header claim more
  // frames than follow.
  auto frames = [](o3d::ChunkWriter& w, std::vector<uint16_t> f, std::optional<uint32_t> count = {}) {
    w.BeginChunk(0x4203);
    w.U32(count.value_or(static_cast<uint32_t>(f.size())));
    for (uint16_t v : f) w.U16(v);
    w.EndChunk();
  };
  auto component = [](o3d::ChunkWriter& w, std::vector<uint16_t> v, uint32_t index = 0,
                      std::optional<uint32_t> count = {}) {
    w.BeginChunk(0x4213);
    w.U32(count.value_or(static_cast<uint32_t>(v.size())));
    w.U32(index);
    for (uint16_t x : v) w.U16(x);
    w.EndChunk();
  };
  // A second kind of value sub-chunk that needs no frames, used to give one channel two sets of
  // values.
  auto constant = [](o3d::ChunkWriter& w) {
    w.BeginChunk(0x4225);
    w.U16(1);
    w.U16(2);
    w.U16(3);
    w.EndChunk();
  };
  auto good = [&](o3d::ChunkWriter& w) {
    channel(w, [&](o3d::ChunkWriter& c) {
      frames(c, {0, 5});
      component(c, {1, 2});
    });
  };
  // Shows that the hand-built layout is valid, so each refusal below comes from the one thing its
  // case changes.
  ASSERT_EQ(Load(file(1, good)), kLoadHandled);  // the sound twin
  ASSERT_NE(Find<tAnimation>(INVANI, "bad"), nullptr);
  // The sound clip has the same name as the bad ones and would otherwise be found by the checks
  // after each refusal.
  g_Inventory.ClearSection(INVANI);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"fewer channels than the group's count", file(2, good)},
      {"more channels than the group's count",
       file(1, [&](o3d::ChunkWriter& w) {
         good(w);
         good(w);
       })},
      {"a channel count past the chunk", file(0x10000000, good)},
      {"a channel without a value sub-chunk",
       file(1, [&](o3d::ChunkWriter& w) { channel(w, [&](o3d::ChunkWriter& c) { frames(c, {0, 5}); }); })},
      {"a channel with two value sub-chunks", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           frames(c, {0, 5});
           component(c, {1, 2});
           constant(c);
         });
       })},
      {"keyed values without frames",
       file(1, [&](o3d::ChunkWriter& w) { channel(w, [&](o3d::ChunkWriter& c) { component(c, {1, 2}); }); })},
      {"frames and values of different counts", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           frames(c, {0, 5, 9});
           component(c, {1, 2});
         });
       })},
      {"no keys", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           frames(c, {});
           component(c, {});
         });
       })},
      {"frames that do not rise", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           // Equal frames are refused as well as falling ones: a span of length 0 has no
           // reciprocal to interpolate with.
           frames(c, {5, 5});
           component(c, {1, 2});
         });
       })},
      {"a frame at the sentinel", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           // 0xFFFF is the frame value that marks the end of a loaded channel's keys, so no real
           // key may use it.
           frames(c, {0, 0xFFFF});
           component(c, {1, 2});
         });
       })},
      {"a component index above 2", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           // An index of 3 would write past the three entries of a sample.
           frames(c, {0, 5});
           component(c, {1, 2}, 3);
         });
       })},
      {"a frame count past the sub-chunk", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           // Two bytes per frame make this claim 0x80000000 bytes. The count must be checked
           // against the sub-chunk's size before it is used to allocate or read.
           frames(c, {0, 5}, 0x40000000);
           component(c, {1, 2});
         });
       })},
      {"a value count past the sub-chunk", file(1, [&](o3d::ChunkWriter& w) {
         channel(w, [&](o3d::ChunkWriter& c) {
           frames(c, {0, 5});
           // The largest count is the awkward one: adding the extra end key wraps it to 0 in 32
           // bits, so a check made after that sum would pass.
           component(c, {1, 2}, 0, 0xFFFFFFFF);
         });
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An error alone is not enough; a half-read clip must not stay in the inventory either.
    EXPECT_EQ(Load(c.bytes), kLoadError);
    EXPECT_EQ(Find<tAnimation>(INVANI, "bad"), nullptr);
  }
  // The writer refuses what the loader would.
  std::string error;
  // One writer serves all four refusals, so the depth check at the end shows that none of them
  // left a chunk open.
  o3d::ChunkWriter w;
  ChannelRecord falling = Component(0, 0, {5, 4}, {1, 2});
  EXPECT_FALSE(o3d::WriteAnimationChunk(w, Clip("x", {falling}), &error));
  EXPECT_FALSE(o3d::WriteAnimationChunk(w, Clip("x", {Component(0, 3, {1}, {1})}), &error));
  EXPECT_FALSE(o3d::WriteAnimationChunk(w, Clip("x", {Component(0, 0, {1, 2}, {1})}), &error));
  EXPECT_FALSE(o3d::WriteAnimationChunk(w, Clip("x", {}, {}, "t", 3), &error));
  EXPECT_EQ(w.Depth(), 0u);
}

// One clip holds all six channel kinds, spread over both groups. It is taken through the recipe
// dump and back to identical bytes, then loaded and compared value by value with the record.
TEST_F(Animation, WrittenRecordsLoadAsEqualChannelsAndTheirRecipeRebuildsTheBytes) {
  ChannelRecord vector = Channel(ChannelKind::kVector, 0, {0, 3, 9});
  vector.vectors = {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, 9}};
  ChannelRecord shortVector = Channel(ChannelKind::kShortVector, 2, {1, 2});
  shortVector.shorts = {1, 2, 3, 4, 5, 6};
  ChannelRecord packed = Channel(ChannelKind::kPacked, 3, {0, 7});
  // Arbitrary words, since packed values should pass through writer and loader bit for bit without
  // being decoded.
  packed.packed = {0x12345678, 0x9ABCDEF0};
  const auto record = Clip("trip",
                           {Component(1, 2, {0, 4}, {10, 20}), shortVector, packed, ConstantShort(4, 1, 2, 3)},
                           {vector, ConstantFloat(5, 0.5f, -1, 2)}, "skater_pose", 1);
  const auto bytes = AnimationFile({record});
  std::vector<uint8_t> rebuilt;
  std::string error;
  ASSERT_TRUE(o3d::BuildRecipe(o3d::DumpRecipe(bytes), ".", &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, bytes);
  EXPECT_NE(o3d::DumpTree(bytes).find("component_keys"), std::string::npos);

  // The default list takes the chunk too.
  ASSERT_EQ(LoadExact(bytes, DefaultLoaderList()), kLoadHandled);
  auto* a = Find<tAnimation>(INVANI, "trip");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFrameCount(), 30);
  EXPECT_EQ(a->targetKind, 1);
  EXPECT_EQ(a->targetUid, NameToUid("skater_pose"));
  auto check = [](const tAnimChannel& got, const ChannelRecord& want) {
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.jointIndex, static_cast<int32_t>(want.joint));
    // Both constant kinds load as type 12, so the loaded channel no longer tells whether shorts or
    // floats were stored.
    static const std::map<ChannelKind, uint32_t> kinds = {
        {ChannelKind::kVector, 2},      {ChannelKind::kComponent, 3},      {ChannelKind::kPacked, 5},
        {ChannelKind::kShortVector, 7}, {ChannelKind::kConstantShort, 12}, {ChannelKind::kConstantFloat, 12}};
    ASSERT_EQ(got.GetType(), kinds.at(want.kind));
    if (auto* k = dynamic_cast<const tKeyedChannel*>(&got)) {
      // The loader adds one key after those in the file, with frame 0xFFFF as end marker.
      ASSERT_EQ(k->GetKeyCount(), static_cast<int32_t>(want.frames.size() + 1));
      EXPECT_TRUE(std::equal(want.frames.begin(), want.frames.end(), k->GetFrames()));
      EXPECT_EQ(k->GetFrames()[want.frames.size()], 0xFFFF);
    }
    // The value loops run to n inclusive, and min(i, n - 1) expects the added key to repeat the
    // last value: component values 10, 20 load as 10, 20, 20. Interpolating past the last real key
    // therefore stays at its value.
    const size_t n = want.frames.size();
    switch (want.kind) {
      case ChannelKind::kVector: {
        auto& c = static_cast<const tVectorChannel&>(got);
        for (size_t i = 0; i <= n; ++i)
          for (int j = 0; j < 3; ++j) EXPECT_EQ(c.values[i * 3 + j], want.vectors[std::min(i, n - 1)][j]);
        break;
      }
      case ChannelKind::kComponent: {
        auto& c = static_cast<const tComponentChannel&>(got);
        EXPECT_EQ(c.component, want.component);
        for (size_t i = 0; i <= n; ++i) EXPECT_EQ(c.values[i], want.shorts[std::min(i, n - 1)]);
        break;
      }
      case ChannelKind::kPacked: {
        auto& c = static_cast<const tPackedChannel&>(got);
        for (size_t i = 0; i <= n; ++i) EXPECT_EQ(c.values[i], want.packed[std::min(i, n - 1)]);
        break;
      }
      case ChannelKind::kShortVector: {
        auto& c = static_cast<const tShortVectorChannel&>(got);
        for (size_t i = 0; i <= n; ++i)
          for (size_t j = 0; j < 3; ++j) EXPECT_EQ(c.values[i * 3 + j], want.shorts[std::min(i, n - 1) * 3 + j]);
        break;
      }
      case ChannelKind::kConstantShort:
      case ChannelKind::kConstantFloat: {
        // One class serves both forms, so shorts and floats are compared through the same three
        // values.
        auto& c = static_cast<const tConstantChannel&>(got);
        for (int j = 0; j < 3; ++j)
          EXPECT_EQ(c.value[j], want.kind == ChannelKind::kConstantShort ? want.shorts[j] : want.vectors[0][j]);
        break;
      }
    }
  };
  ASSERT_EQ(a->GetRotationChannels().size(), record.rotations.size());
  ASSERT_EQ(a->GetPositionChannels().size(), record.positions.size());
  for (size_t i = 0; i < record.rotations.size(); ++i) check(*a->GetRotationChannels()[i], record.rotations[i]);
  for (size_t i = 0; i < record.positions.size(); ++i) check(*a->GetPositionChannels()[i], record.positions[i]);
}

namespace {

// A pose source that writes fixed angles and notes the pool's stack while it runs.
struct FixedSource : tPoseSource {
  FixedSource(uint16_t a, float p, tPosePool* pool = nullptr) : angle(a), position(p), pool(pool) {}
  void EvaluatePose(tNodeContainer* target) override {
    // Reads how many scratch poses are in use at this moment, which tells the test whether the
    // blend had taken one before calling this source.
    if (pool) topSeen = pool->GetTop();
    for (uint32_t i = 0; i < target->GetNodeCount(); ++i) {
      tNode* n = target->GetNode(i);
      n->rotation[0] = angle;
      n->position[0] = position;
    }
  }
  uint16_t angle;
  float position;
  tPosePool* pool;
  // Larger than any level a pool of two can reach, so a source that was never run is easy to tell.
  uint32_t topSeen = 99;
};

}  // namespace

TEST_F(RefHolder, BlendsTwoSourcesThroughThePoolsScratchPoses) {
  auto shape = Nodes(2);
  // The pool starts with one reference, which belongs to this test and is given up by Release. The
  // shape serves as the model for its two scratch poses.
  auto* pool = new tPosePool(2, *shape);
  EXPECT_EQ(pool->refCount, 1);
  FixedSource a(65500, 10.0f, pool), b(100, 20.0f, pool), c(300, 30.0f, pool);
  {
    // The holders live in an inner block so that they die before the test ends. The sources
    // outlive the pool and keep a pointer to it, so they must not be evaluated after the block.
    tRefHolder inner(pool);
    inner.sourceA = &a;
    inner.sourceB = &b;
    inner.SetWeight(0.25f);
    inner.SetWeight(std::numeric_limits<float>::quiet_NaN());  // ignored
    tRefHolder outer(pool);
    // The maker's reference and one for each of the two holders.
    EXPECT_EQ(pool->refCount, 3);
    outer.sourceA = &inner;
    outer.sourceB = &c;
    outer.SetWeight(0.0f);  // pose A: the inner blend

    auto target = Nodes(2);
    inner.EvaluatePose(target.get());
    EXPECT_EQ(a.topSeen, 1u);  // A runs in the scratch pose it took
    EXPECT_EQ(b.topSeen, 1u);
    EXPECT_EQ(pool->GetTop(), 0u);
    // The angle takes the short way over the wrap: from 65500 to 100 is +136, a quarter of that is
    // 34, and 65500 + 34 = 65534. The position is 10 + 0.25 * 10 = 12.5, which also shows that the
    // NaN weight did not replace 0.25.
    EXPECT_EQ(target->GetNode(1)->rotation[0], 65534);  // 65500 + 0.25 * 136
    EXPECT_FLOAT_EQ(target->GetNode(1)->position[0], 12.5f);

    // Nested: the outer blend holds one scratch pose while the inner takes the next.
    outer.EvaluatePose(target.get());
    // The outer blend took the first scratch pose for its A, and the inner one took the second for
    // its own A. Source c sees one in use, so B is evaluated even though a weight of 0 gives it no
    // share.
    EXPECT_EQ(a.topSeen, 2u);
    EXPECT_EQ(c.topSeen, 1u);
    EXPECT_EQ(pool->GetTop(), 0u);
    EXPECT_EQ(target->GetNode(0)->rotation[0], 65534);

    // A third level finds no scratch pose and takes its B alone.
    tRefHolder third(pool);
    third.sourceA = &a;
    third.sourceB = &outer;
    third.SetWeight(1.0f);
    // The chain needs one pose more than the pool has: top takes the first, third the second, and
    // outer, reached as third's B, finds none left and hands over to c.
    tRefHolder top(pool);
    top.sourceA = &c;
    top.sourceB = &third;
    top.SetWeight(1.0f);
    top.EvaluatePose(target.get());
    // The poses must also be given back, in balance, when one level went without.
    EXPECT_EQ(pool->GetTop(), 0u);
    pool->Release();  // the maker lets go: the holders keep it
    // Four holders remain: inner, outer, third and top. They are destroyed at the end of the
    // block, and the last one takes the pool with it.
    EXPECT_EQ(pool->refCount, 4);
  }
  // The last holder deleted the pool (ASan reports a leak or a double free otherwise).
}
