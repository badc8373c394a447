#pragma once
// Skeleton poses: the pose of one figure, sampled from the clips its animation
// controller plays. On first use the pose copies the figure's skeleton into a node
// array of its own and makes one clip sampler per playback channel and a blend that
// cross-fades the two. Whenever the controller has changed it samples the clips at
// the channels' times and mixes the first eight bones by the blend weight. Figures
// of the mirrored handedness are sampled through a left/right bone swap map and
// their stick is turned to match.
//
// The skeletons, clips and samplers belong to the 3D engine, which the simulation
// does not link: it reaches them through PoseBackend, installed by the renderer.
// Without a backend a pose has no nodes and samples nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace game {

class AnimController;
// The engine's clip object, opaque to the simulation (see AnimRecord::clip).
using AnimClip = void;

// One bone of a pose: its name identifier, position, three rotation angles
// (65536 per turn) and the index of its parent node.
struct PoseNode {
  std::uint32_t uid = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::array<std::uint16_t, 3> angles{};
  std::int32_t parent = 0;
};

// A skeleton's bones in node order, named after the skeleton.
struct PoseNodeArray {
  std::uint32_t uid = 0;
  std::vector<PoseNode> nodes;
};

// Samples one clip at a time into a node array shaped like the one it was made on.
class PoseSampler {
 public:
  virtual ~PoseSampler() = default;
  virtual void SetClip(const AnimClip* clip) = 0;
  virtual void SetTime(float frame) = 0;
  // Mirrored sampling reads bone i's channel from bone swap_map[i] and reflects it.
  virtual void SetMirror(bool mirrored, std::span<const int> swap_map) = 0;
  virtual void Evaluate(std::span<PoseNode> target) = 0;
};

// What the poses need of the 3D engine.
class PoseBackend {
 public:
  virtual ~PoseBackend() = default;
  virtual std::uint32_t NameToUid(std::string_view name) const = 0;
  // Copies the inventory skeleton named by uid; false when there is none.
  virtual bool CloneSkeleton(std::uint32_t uid, PoseNodeArray& out) = 0;
  virtual std::unique_ptr<PoseSampler> MakeSampler(const PoseNodeArray& nodes) = 0;
  // The index of the node with that identifier, or -1.
  virtual int NodeIndex(const PoseNodeArray& nodes, std::uint32_t uid) const = 0;
  // The rotation matrix of three angles applied in Y, Z, X order, row by row.
  virtual void MatrixRotationYZX(std::array<float, 9>& m, std::uint16_t a0, std::uint16_t a1,
                                 std::uint16_t a2) const = 0;
};

PoseBackend* GetPoseBackend();
// Installs a backend (null removes it); returns the previous one.
PoseBackend* SetPoseBackend(PoseBackend* backend);

// The left and right bones that trade places on a mirrored figure.
struct BoneMirrorPair {
  std::string_view left;
  std::string_view right;
};
extern const std::array<BoneMirrorPair, 7> BoneMirrorTable;

// The mirror pairs as name identifiers: filled from BoneMirrorTable by the first
// pose that finds it empty and kept for the whole run.
class BoneMirrorMap {
 public:
  static constexpr int kMaxPairs = 64;
  void Add(std::uint32_t left, std::uint32_t right);
  void Clear();
  int count() const { return count_; }
  // A map of node indices in which each bone maps to itself and the two bones of
  // every stored pair present in the array map to each other.
  void IndexMap(const PoseNodeArray& nodes, const PoseBackend& backend, std::vector<int>& out) const;

 private:
  int count_ = 0;
  std::array<std::array<std::uint32_t, 2>, kMaxPairs> pairs_{};
};
extern BoneMirrorMap g_BoneMirrorMap;

// Cross-fades two samplers: source 0 goes into a scratch array, source 1 into the
// target, and the first eight bones move from source 0 towards source 1 by the
// weight. Every other bone keeps source 1's pose.
class PoseBlend {
 public:
  static constexpr int kBlendedBones = 8;
  void Bind(PoseSampler* source0, PoseSampler* source1, const PoseNodeArray& shape);
  void Evaluate(std::span<PoseNode> target);
  // Blends `to` towards itself from `from` in place (to = from + (to - from) * w).
  static void MixBones(std::span<const PoseNode> from, std::span<PoseNode> to, float weight);

  float weight = 0.0f;

 private:
  PoseSampler* sources_[2] = {};
  // Two scratch arrays made at set-up; a cursor hands them out so a nested blend
  // uses the other one.
  std::array<std::vector<PoseNode>, 2> scratch_;
  int cursor_ = 0;
};

class SkeletonPose {
 public:
  explicit SkeletonPose(AnimController* controller);
  ~SkeletonPose();
  SkeletonPose(const SkeletonPose&) = delete;
  SkeletonPose& operator=(const SkeletonPose&) = delete;

  void MarkDirty() { dirty_ = 1; }
  bool dirty() const { return dirty_ != 0; }

  // Finds the skeleton of the controller's figure type and builds the samplers,
  // the blend and the stick node. False when there is no backend or no skeleton.
  bool Setup();
  // The pose brought up to date for this frame; the same array on every call.
  // Null while the figure has no skeleton.
  const PoseNodeArray* Evaluate();
  // The clip bound to a channel's record, or null.
  const AnimClip* ClipOf(int channel) const;

  int figure_type() const { return figure_type_; }
  int stick_node() const { return stick_node_; }
  const std::vector<int>& swap_map() const { return swap_map_; }
  // Samples taken since the pose was made (one per sampler evaluation).
  int samples() const { return samples_; }

 private:
  // Gives a sampler its channel's clip (when it differs) and time.
  void PrepareSampler(int index, const AnimClip* clip, float time);
  // Drops the nodes and samplers made by the backend the pose was set up on.
  void Release();
  void TurnStick(const PoseBackend& backend);

  std::int32_t dirty_ = 1;
  AnimController* controller_;
  PoseNodeArray nodes_;
  bool has_nodes_ = false;
  PoseBackend* backend_ = nullptr;  // the backend that made the nodes and samplers
  std::unique_ptr<PoseSampler> samplers_[2];
  const AnimClip* sampler_clips_[2] = {};
  PoseBlend blend_;
  std::vector<int> swap_map_;
  int figure_type_ = -1;
  int stick_node_ = -1;
  int samples_ = 0;
};

}  // namespace game
