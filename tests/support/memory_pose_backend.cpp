/*
 * Produces pose nodes by arithmetic instead of playing animation data. Skeletons are stored under
 * a hash of their name and handed out as copies, while Find binds a clip name to an entry of the
 * backend's own clip table. A sampler from MakeSampler combines such a clip with a time and a
 * mirror setting, and its Evaluate overwrites the target nodes with what Sample computes. Samplers
 * and bindings point into the backend, so it must outlive them.
 */
#include "support/memory_pose_backend.h"

#include <cmath>

namespace support {

namespace {

class MemorySampler final : public game::PoseSampler {
 public:
  explicit MemorySampler(int* evaluations) : evaluations_(evaluations) {}
  // The cast is unchecked: a non-null clip must be one that Find put into a binding.
  void SetClip(const game::AnimClip* clip) override { clip_ = static_cast<const MemoryClip*>(clip); }
  void SetTime(float frame) override { time_ = frame; }
  void SetMirror(bool mirrored, std::span<const int> swap_map) override {
    mirrored_ = mirrored;
    // Only a view is kept, so the caller's map must stay alive until the last Evaluate that uses
    // it.
    swap_map_ = swap_map;
  }
  void Evaluate(std::span<game::PoseNode> target) override {
    // Counted before the clip test, so an evaluation without a clip still counts, though it leaves
    // the target untouched.
    ++*evaluations_;
    if (clip_ == nullptr) return;
    for (std::size_t i = 0; i < target.size(); ++i) {
      // Bones past the end of the map keep their own index, yet their x is still negated below.
      const bool swapped = mirrored_ && i < swap_map_.size();
      const int bone = swapped ? swap_map_[i] : static_cast<int>(i);
      game::PoseNode n = MemoryPoseBackend::Sample(clip_->id, time_, bone);
      if (mirrored_) n.x = -n.x;  // the reflection of a mirrored channel
      // Sample knows nothing of the skeleton, so the target's identity and parent link are carried
      // over.
      n.uid = target[i].uid;
      n.parent = target[i].parent;
      target[i] = n;
    }
  }

 private:
  int* evaluations_;
  const MemoryClip* clip_ = nullptr;
  float time_ = 0.0f;
  bool mirrored_ = false;
  std::span<const int> swap_map_;
};

}  // namespace

// Backends nest through previous_, so they must be destroyed in reverse order of construction.
MemoryPoseBackend::MemoryPoseBackend() : previous_(game::SetPoseBackend(this)) {
  for (int i = 0; i < game::kAnimClipCount; ++i) clips_[static_cast<std::size_t>(i)].id = i;
  game::g_BoneMirrorMap.Clear();
}

MemoryPoseBackend::~MemoryPoseBackend() {
  game::SetPoseBackend(previous_);
  game::g_BoneMirrorMap.Clear();
}

void MemoryPoseBackend::AddSkeleton(std::string_view name, const std::vector<std::string>& bones) {
  game::PoseNodeArray nodes;
  nodes.uid = NameToUid(name);
  for (std::size_t i = 0; i < bones.size(); ++i) {
    game::PoseNode n;
    n.uid = NameToUid(bones[i]);
    // Parents follow list position, not anatomy: bones 1 and 2 hang from 0, bones 3 and 4 from 1.
    // A parent thus never comes after its child, and the root names itself.
    n.parent = i == 0 ? 0 : static_cast<std::int32_t>((i - 1) / 2);
    nodes.nodes.push_back(n);
  }
  skeletons_[nodes.uid] = std::move(nodes);
}

void MemoryPoseBackend::AddFigureSkeletons(const std::vector<std::string>& skater_bones) {
  AddSkeleton("skater_pose", skater_bones);
  std::vector<std::string> goalie = skater_bones;
  std::vector<std::string> referee;
  for (std::string& bone : goalie) {
    if (bone == "STICK") bone = "GSTICK";
  }
  for (const std::string& bone : skater_bones) {
    // Dropping a bone shifts the indices of those after it; with STICK last, as in the lists
    // below, nothing moves.
    if (bone != "STICK") referee.push_back(bone);
  }
  AddSkeleton("goalie_pose", goalie);
  AddSkeleton("referee_pose", referee);
}

game::PoseNode MemoryPoseBackend::Sample(int clip, float time, int bone) {
  game::PoseNode n;
  // For clip 2, time 3, bone 5: x = 205 + 3 = 208, y = 5 - 3 = 2, z = 2, and the angles are 2063,
  // 2064 and 2065. The angles use the time cut to a whole number and wrap at 65536.
  n.x = static_cast<float>(clip * 100 + bone) + time;
  n.y = static_cast<float>(bone) - time;
  n.z = static_cast<float>(clip);
  const int base = clip * 1000 + static_cast<int>(time) * 16 + bone * 3;
  for (int k = 0; k < 3; ++k) n.angles[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(base + k);
  return n;
}

std::uint32_t MemoryPoseBackend::NameToUid(std::string_view name) const {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

bool MemoryPoseBackend::CloneSkeleton(std::uint32_t uid, game::PoseNodeArray& out) {
  auto it = skeletons_.find(uid);
  if (it == skeletons_.end()) return false;
  // A copy, so posing the clone leaves the stored skeleton unchanged.
  out = it->second;
  return true;
}

std::unique_ptr<game::PoseSampler> MemoryPoseBackend::MakeSampler(const game::PoseNodeArray&) {
  return std::make_unique<MemorySampler>(&sampler_evaluations);
}

int MemoryPoseBackend::NodeIndex(const game::PoseNodeArray& nodes, std::uint32_t uid) const {
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
    if (nodes.nodes[i].uid == uid) return static_cast<int>(i);
  }
  return -1;
}

void MemoryPoseBackend::MatrixRotationYZX(std::array<float, 9>& m, std::uint16_t a0, std::uint16_t a1,
                                          std::uint16_t a2) const {
  if (forced_matrix) {
    m = *forced_matrix;
    return;
  }
  // 65536 angle units make a full turn, so 16384 is a quarter turn.
  const float k = 6.2831853f / 65536.0f;
  const float cx = std::cos(a0 * k), sx = std::sin(a0 * k);
  const float cy = std::cos(a1 * k), sy = std::sin(a1 * k);
  const float cz = std::cos(a2 * k), sz = std::sin(a2 * k);
  // Ry * Rz * Rx, row by row.
  m = {cy * cz, -cy * sz * cx + sy * sx, cy * sz * sx + sy * cx,
       sz,      cz * cx,                 -cz * sx,
       -sy * cz, sy * sz * cx + cy * sx, -sy * sz * sx + cy * cx};
}

bool MemoryPoseBackend::Find(std::string_view clip_name, game::ClipBinding& binding) const {
  const int index = game::AnimClipIndexFromName(clip_name);
  // Tested before the index is used on the array; on failure the binding stays as it was.
  if (index == game::kAnimClipNone) return false;
  binding.index = index;
  binding.clip = &clips_[static_cast<std::size_t>(index)];
  return true;
}

std::vector<std::string> TwelveBoneSkeleton() {
  return {"Bip01",           "Bip01 Pelvis",     "Bip01 L Thigh",    "Bip01 R Thigh",
          "Bip01 L Calf",    "Bip01 R Calf",     "Bip01 L Foot",     "Bip01 R Foot",
          "Bip01 L Clavicle", "Bip01 R Clavicle", "Bip01 L UpperArm", "STICK"};
}

std::vector<std::string> FullSkeleton() {
  return {"Bip01",          "Bip01 Pelvis",     "Bip01 Spine",      "Bip01 Spine1",     "Bip01 Neck",
          "Bip01 Head",     "Bip01 L Thigh",    "Bip01 R Thigh",    "Bip01 L Calf",     "Bip01 R Calf",
          "Bip01 L Foot",   "Bip01 R Foot",     "Bip01 L Toe0",     "Bip01 R Toe0",     "Bip01 L Clavicle",
          "Bip01 R Clavicle", "Bip01 L UpperArm", "Bip01 R UpperArm", "Bip01 L Forearm", "Bip01 R Forearm",
          "Bip01 L Hand",   "Bip01 R Hand",     "Bip01 Spine2",     "Bip01 Ponytail",   "STICK"};
}

}  // namespace support
