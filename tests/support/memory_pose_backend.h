#pragma once
// An in-memory pose backend for headless tests and benchmarks: skeletons given as
// bone-name lists, clips that are just numbers, and samplers that write values
// derived from the clip, the time and the bone, so a test can tell which clip at
// which time (and which mirrored bone) produced a node.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/anim_library.h"
#include "game/skeleton_pose.h"

namespace support {

// A clip of the in-memory art: its index in the clip name table.
struct MemoryClip {
  int id = 0;
};

class MemoryPoseBackend final : public game::PoseBackend, public game::ClipLookup {
 public:
  // Installs itself as the pose backend and empties the mirror map, so the next
  // pose fills it through this backend; the destructor restores both.
  MemoryPoseBackend();
  ~MemoryPoseBackend() override;
  MemoryPoseBackend(const MemoryPoseBackend&) = delete;
  MemoryPoseBackend& operator=(const MemoryPoseBackend&) = delete;

  // Adds a skeleton of the named bones, in node order.
  void AddSkeleton(std::string_view name, const std::vector<std::string>& bones);
  // The skater, goalie and referee skeletons with the given bones ("STICK" is
  // renamed "GSTICK" for the goalie and left out for the referee).
  void AddFigureSkeletons(const std::vector<std::string>& skater_bones);

  // The values a sampler writes for a bone of a clip at a time.
  static game::PoseNode Sample(int clip, float time, int bone);

  std::uint32_t NameToUid(std::string_view name) const override;
  bool CloneSkeleton(std::uint32_t uid, game::PoseNodeArray& out) override;
  std::unique_ptr<game::PoseSampler> MakeSampler(const game::PoseNodeArray& nodes) override;
  int NodeIndex(const game::PoseNodeArray& nodes, std::uint32_t uid) const override;
  void MatrixRotationYZX(std::array<float, 9>& m, std::uint16_t a0, std::uint16_t a1,
                         std::uint16_t a2) const override;
  bool Find(std::string_view clip_name, game::ClipBinding& binding) const override;

  // When set, MatrixRotationYZX answers this matrix whatever the angles.
  std::optional<std::array<float, 9>> forced_matrix;
  int sampler_evaluations = 0;

 private:
  std::map<std::uint32_t, game::PoseNodeArray> skeletons_;
  std::array<MemoryClip, game::kAnimClipCount> clips_{};
  game::PoseBackend* previous_;
};

// The 12-bone test skeleton: a root, a pelvis, the legs and clavicles of both
// sides, the left upper arm only (its pair lacks a bone) and the stick.
std::vector<std::string> TwelveBoneSkeleton();
// A 25-bone skeleton with all seven mirror pairs, for the benchmarks.
std::vector<std::string> FullSkeleton();

}  // namespace support
