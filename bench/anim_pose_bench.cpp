// Skeletal animation: a 30-joint skeleton posed by a 120-frame clip (one packed
// rotation channel per joint, a vector position channel on the root).
// Goals: ApplyPoseForward (one frame further per pose, the cursors followed) at
// least 2x faster per pose than ApplyPoseSeek (random times, every channel
// searched), and at least 200,000 forward poses a second on one core.
// SkeletonDraw (the same skeleton on the recording driver, logging off) has no goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfenv>
#include <memory>
#include <random>
#include <vector>

#include "opal3d/animation.h"
#include "opal3d/render_state.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "recorder/recorder.h"

using namespace opal3d;

namespace {

constexpr uint32_t kJoints = 30;
constexpr int kFrames = 120;

// Keys every 5 frames, 0 to 120.
std::unique_ptr<tAnimation> MakeClip() {
  // The inclusive bound gives 25 keys (0, 5, ... 120), so the last key falls on frameCount itself.
  std::vector<uint16_t> frames;
  for (int f = 0; f <= kFrames; f += 5) frames.push_back(static_cast<uint16_t>(f));
  const auto n = static_cast<int32_t>(frames.size());
  auto clip = std::make_unique<tAnimation>();
  clip->frameCount = kFrames;
  tChannelList rotations;
  for (uint32_t j = 0; j < kJoints; ++j) {
    auto c = std::make_unique<tPackedChannel>();
    c->jointIndex = static_cast<int32_t>(j);
    c->SetFrames(frames.data(), n);
    c->values.reset(new uint32_t[static_cast<size_t>(n) + 1]);
    // There is one more value than there are keys, and the spare slot repeats the last key: with n
    // = 25, k = 25 is clamped to 24, so joint 0 gets 24 * 40503 in both. The products wrap as
    // unsigned arithmetic, which is well defined; they only need to differ between joints and
    // keys.
    for (int32_t k = 0; k <= n; ++k) c->values[k] = (j * 2654435761u) ^ (static_cast<uint32_t>(std::min(k, n - 1)) * 40503u);
    rotations.push_back(std::move(c));
  }
  clip->SetRotationChannels(std::move(rotations));
  auto root = std::make_unique<tVectorChannel>();
  root->SetFrames(frames.data(), n);
  // Three floats a key plus a spare key: 26 * 3 = 78 for the 25 keys.
  root->values.reset(new float[(static_cast<size_t>(n) + 1) * 3]);
  for (int32_t i = 0; i < (n + 1) * 3; ++i) root->values[i] = static_cast<float>(i % 7);
  tChannelList positions;
  positions.push_back(std::move(root));
  clip->SetPositionChannels(std::move(positions));
  return clip;
}

std::unique_ptr<tSkeleton> MakeSkeleton() {
  auto skeleton = std::make_unique<tSkeleton>();
  auto* joints = new tJoint[kJoints];
  for (uint32_t j = 0; j < kJoints; ++j) {
    joints[j].flags = kJointPush | kJointRebuild | kJointMultiply | kJointSkin | kJointPop;
    joints[j].position[0] = 0.1f * static_cast<float>(j);
    // Each joint refers to the one before it, making a single chain; joint 0 stays at 0, because j
    // - 1 would wrap to the largest unsigned value.
    joints[j].jointValue = j ? j - 1 : 0;
  }
  skeleton->SetJoints(joints, kJoints);
  skeleton->SetIdentityRemap();
  return skeleton;
}

// Holds the floating-point rounding mode for a scope and puts the previous one back, so that a
// benchmark run later in the same thread is not affected.
struct RoundTowardZero {
  RoundTowardZero() : saved(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  ~RoundTowardZero() { std::fesetround(saved); }
  int saved;
};

void BM_ApplyPoseForward(benchmark::State& state) {
  RoundTowardZero rounding;
  auto clip = MakeClip();
  tNodeArray nodes(kJoints);
  tPoseController controller;
  // The controller is given raw pointers, so the clip and nodes are declared before it and
  // destroyed after it.
  controller.Bind(&nodes, clip.get());
  int frame = 0;
  for (auto _ : state) {
    controller.SetFrame(frame);
    controller.Update();
    // One cycle poses frames 0 to 120, so 1 pose in 121 jumps back to the start instead of moving
    // a frame on.
    frame = frame == kFrames ? 0 : frame + 1;
    benchmark::DoNotOptimize(nodes.GetNodeAt(kJoints - 1)->rotation[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyPoseForward);

void BM_ApplyPoseSeek(benchmark::State& state) {
  RoundTowardZero rounding;
  auto clip = MakeClip();
  tNodeArray nodes(kJoints);
  tPoseController controller;
  controller.Bind(&nodes, clip.get());
  // The fixed seed repeats the same sequence of times in each run, and drawing them here keeps the
  // generator's cost out of the loop.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> time(0.0f, static_cast<float>(kFrames));
  std::vector<float> times(4096);
  for (float& t : times) t = time(random);
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division and relies on the table's size, 4096, being a
    // power of two.
    controller.SetTime(times[i++ & 4095]);
    controller.searchPending = 1;  // every channel searches
    controller.Update();
    benchmark::DoNotOptimize(nodes.GetNodeAt(kJoints - 1)->rotation[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyPoseSeek);

void BM_SkeletonDraw(benchmark::State& state) {
  platform::SetLogQuiet(true);
  oddirec::Instance().Reset();
  // Logging goes off before the device is created and the loop starts, so the draws are timed
  // without it.
  oddirec::Instance().SetLogging(false);
  OddiDevice* device = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  InitRenderDriverWith(device, tDisplayParams{});
  auto skeleton = MakeSkeleton();
  for (auto _ : state) skeleton->Draw();
  state.SetItemsProcessed(state.iterations());
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}
BENCHMARK(BM_SkeletonDraw);

}  // namespace
