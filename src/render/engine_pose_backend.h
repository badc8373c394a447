#pragma once
// The game's pose backend and clip lookup over the engine's own objects: skeletons
// from INVSTR, clips (tAnimation) from INVANI, and samplers that run a
// tPoseController over a node array of their own. The renderer installs it with
// game::SetPoseBackend while the engine runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/anim_library.h"
#include "game/skeleton_pose.h"

namespace render {

class EnginePoseBackend final : public game::PoseBackend, public game::ClipLookup {
 public:
  std::uint32_t NameToUid(std::string_view name) const override;
  // The INVSTR skeleton's nodes in remap order: uid, position, angles and the
  // joint value as parent.
  bool CloneSkeleton(std::uint32_t uid, game::PoseNodeArray& out) override;
  std::unique_ptr<game::PoseSampler> MakeSampler(const game::PoseNodeArray& nodes) override;
  int NodeIndex(const game::PoseNodeArray& nodes, std::uint32_t uid) const override;
  void MatrixRotationYZX(std::array<float, 9>& m, std::uint16_t a0, std::uint16_t a1,
                         std::uint16_t a2) const override;
  // The INVANI animation of that name, with its clip-name table index.
  bool Find(std::string_view clip_name, game::ClipBinding& binding) const override;
};

// Installs one engine backend as the pose backend for its lifetime and puts the
// previous one back afterwards.
class ScopedEnginePoses {
 public:
  ScopedEnginePoses();
  ~ScopedEnginePoses();
  ScopedEnginePoses(const ScopedEnginePoses&) = delete;
  ScopedEnginePoses& operator=(const ScopedEnginePoses&) = delete;
  EnginePoseBackend& backend() { return backend_; }

 private:
  EnginePoseBackend backend_;
  game::PoseBackend* previous_;
};

}  // namespace render
