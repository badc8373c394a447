/*
 * Runs the game's poses on engine objects by copying between two kinds of node. A skeleton is
 * cloned out of the inventory into a plain node array, and a sampler is then built to that array's
 * shape. Each evaluation copies the caller's pose into the sampler's engine nodes, runs the pose
 * controller over them and copies the result back. Clips looked up here reach the sampler as game
 * pointers and are cast back to engine animations there.
 */
#include "render/engine_pose_backend.h"

#include <string>
#include <vector>

#include "opal3d/animation.h"
#include "opal3d/inventory.h"
#include "opal3d/matrix.h"
#include "opal3d/skeleton.h"

namespace render {

namespace {

// A tPoseController over a node array shaped like the pose it serves. The rest
// angles that mirroring reflects around come from the skeleton the pose was
// copied from (or the pose's own angles when it is gone).
class EngineSampler final : public game::PoseSampler {
 public:
  explicit EngineSampler(const game::PoseNodeArray& shape)
      : nodes_(static_cast<std::uint32_t>(shape.nodes.size())) {
    auto* skeleton = dynamic_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, shape.uid));
    // Rest angles are matched by index, so the counts must agree. CloneSkeleton skips null nodes,
    // so a clone of a skeleton that has one is shorter and falls back to its own angles.
    const bool same = skeleton && skeleton->GetRemapCount() == shape.nodes.size();
    for (std::uint32_t i = 0; i < nodes_.GetNodeCount(); ++i) {
      opal3d::tNode* n = nodes_.GetNodeAt(i);
      const game::PoseNode& p = shape.nodes[i];
      n->uid = p.uid;
      const opal3d::tNode* rest = same ? skeleton->GetNode(i) : nullptr;
      for (int a = 0; a < 3; ++a) n->reference[a] = rest ? rest->reference[a] : p.angles[static_cast<std::size_t>(a)];
    }
    controller_.Bind(&nodes_, nullptr);
  }

  void SetClip(const game::AnimClip* clip) override {
    // An unchecked downcast: a clip that is not null must really be a tAnimation, as the ones
    // bound by Find are.
    controller_.SetSource(static_cast<opal3d::tAnimation*>(const_cast<game::AnimClip*>(clip)));
  }
  void SetTime(float frame) override { controller_.SetTime(frame); }
  void SetMirror(bool mirrored, std::span<const int> swap_map) override {
    controller_.mirrored = mirrored ? 1 : 0;
    // An empty map changes only the mirrored flag and leaves the last remap in force.
    if (swap_map.empty()) return;
    remap_.clear();
    for (int s : swap_map) remap_.push_back(s < 0 ? UINT32_MAX : static_cast<std::uint32_t>(s));
    controller_.SetMirrorRemap(remap_);  // refused (the previous kept) when it does not fit
  }
  void Evaluate(std::span<game::PoseNode> target) override {
    // Target nodes beyond the sampler's own count are left as they were.
    const std::size_t n = std::min<std::size_t>(target.size(), nodes_.GetNodeCount());
    for (std::size_t i = 0; i < n; ++i) {
      opal3d::tNode* node = nodes_.GetNodeAt(static_cast<std::uint32_t>(i));
      const game::PoseNode& p = target[i];
      node->position[0] = p.x;
      node->position[1] = p.y;
      node->position[2] = p.z;
      for (int a = 0; a < 3; ++a) node->rotation[a] = p.angles[static_cast<std::size_t>(a)];
    }
    // The pose was copied in first, so whatever the controller does not write returns to the
    // target unchanged.
    controller_.EvaluatePose(&nodes_);
    for (std::size_t i = 0; i < n; ++i) {
      const opal3d::tNode* node = nodes_.GetNodeAt(static_cast<std::uint32_t>(i));
      game::PoseNode& p = target[i];
      p.x = node->position[0];
      p.y = node->position[1];
      p.z = node->position[2];
      for (int a = 0; a < 3; ++a) p.angles[static_cast<std::size_t>(a)] = node->rotation[a];
    }
  }

 private:
  // Declared before controller_, so it is built first and destroyed last: the controller is bound
  // to its address.
  opal3d::tNodeArray nodes_;
  opal3d::tPoseController controller_;
  std::vector<std::uint32_t> remap_;
};

}  // namespace

std::uint32_t EnginePoseBackend::NameToUid(std::string_view name) const {
  // A string_view need not end in a null character, so the name goes through a std::string.
  return opal3d::NameToUid(std::string(name).c_str());
}

bool EnginePoseBackend::CloneSkeleton(std::uint32_t uid, game::PoseNodeArray& out) {
  // Lookup and copy share one Locked call, so the skeleton pointer is not used outside it. When
  // the uid is not found, out is left untouched.
  return opal3d::g_Inventory.Locked([&] {
    auto* skeleton = dynamic_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, uid));
    if (!skeleton) return false;
    out.uid = uid;
    out.nodes.clear();
    for (std::uint32_t i = 0; i < skeleton->GetRemapCount(); ++i) {
      const opal3d::tNode* n = skeleton->GetNode(i);
      if (!n) continue;
      game::PoseNode p;
      p.uid = n->uid;
      p.x = n->position[0];
      p.y = n->position[1];
      p.z = n->position[2];
      for (int a = 0; a < 3; ++a) p.angles[static_cast<std::size_t>(a)] = n->rotation[a];
      p.parent = static_cast<std::int32_t>(n->jointValue);
      out.nodes.push_back(p);
    }
    return true;
  });
}

std::unique_ptr<game::PoseSampler> EnginePoseBackend::MakeSampler(const game::PoseNodeArray& nodes) {
  return std::make_unique<EngineSampler>(nodes);
}

// A linear search: with duplicate uids the first node wins, and -1 means none.
int EnginePoseBackend::NodeIndex(const game::PoseNodeArray& nodes, std::uint32_t uid) const {
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i)
    if (nodes.nodes[i].uid == uid) return static_cast<int>(i);
  return -1;
}

void EnginePoseBackend::MatrixRotationYZX(std::array<float, 9>& m, std::uint16_t a0, std::uint16_t a1,
                                          std::uint16_t a2) const {
  opal3d::Matrix r;
  opal3d::MatrixRotationYZX(a0, a1, a2, &r);
  // Only the nine rotation values are taken; the position in elements 9 to 11 is dropped.
  for (std::size_t i = 0; i < 9; ++i) m[i] = r[static_cast<int>(i)];
}

bool EnginePoseBackend::Find(std::string_view clip_name, game::ClipBinding& binding) const {
  const int index = game::AnimClipIndexFromName(clip_name);
  if (index == game::kAnimClipNone) return false;
  auto* clip = dynamic_cast<opal3d::tAnimation*>(
      opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid(std::string(clip_name).c_str())));
  if (!clip) return false;
  // Written only once both the name table and the inventory know the clip, so a failed lookup
  // leaves the binding as it was.
  binding.index = index;
  binding.clip = clip;
  return true;
}

// backend_ is declared before previous_, so it is already built when its address is handed over
// here.
ScopedEnginePoses::ScopedEnginePoses() : previous_(game::SetPoseBackend(&backend_)) {}

// Runs before backend_ is destroyed. Nested scopes must end in reverse order, or an older backend
// is put back too early.
ScopedEnginePoses::~ScopedEnginePoses() { game::SetPoseBackend(previous_); }

}  // namespace render
