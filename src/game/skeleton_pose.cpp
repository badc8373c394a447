/*
 * Fills one array of bone nodes from the clips an animation controller is playing. Evaluate drives
 * the work: it sets the pose up when there are no nodes, returns the stored array while nothing is
 * marked dirty, and otherwise samples either one channel or a blend of two into that array. For a
 * mirrored figure it also passes a bone swap map to the samplers and re-derives the stick's angles
 * afterwards. The installed backend and the table of mirror pairs are shared by all poses, while
 * nodes, samplers and blend belong to each pose.
 */
#include "game/skeleton_pose.h"

#include <algorithm>
#include <cmath>

#include "core/fixed_math.h"
#include "game/anim_controller.h"

namespace game {

namespace {

// Not owned: installing another backend only swaps the pointer and destroys nothing.
PoseBackend* g_PoseBackend = nullptr;

// 65536 angle units per turn.
constexpr float kRadiansToAngle = 10430.378f;

struct FigureSkeleton {
  std::string_view pose;
  std::string_view stick;  // empty: no stick
};

FigureSkeleton SkeletonOf(int figure_type) {
  switch (figure_type) {
    case 0: return {"skater_pose", "STICK"};
    case 1: return {"goalie_pose", "GSTICK"};
    case 2: return {"referee_pose", {}};
    default: return {"skater_pose", {}};
  }
}

// A filled map is left alone even after the backend changes, so every backend has to give these
// bone names the same identifiers.
void EnsureMirrorMap(const PoseBackend& backend) {
  if (g_BoneMirrorMap.count() != 0) return;
  for (const BoneMirrorPair& pair : BoneMirrorTable) {
    g_BoneMirrorMap.Add(backend.NameToUid(pair.left), backend.NameToUid(pair.right));
  }
}

// The 16-bit cast wraps negative angles into the turn: a quarter turn back is about -16384 and is
// stored as about 49152.
std::uint16_t AngleFromRadians(float radians) {
  return static_cast<std::uint16_t>(core::FastFloatToInt(radians * kRadiansToAngle));
}

}  // namespace

PoseBackend* GetPoseBackend() { return g_PoseBackend; }

PoseBackend* SetPoseBackend(PoseBackend* backend) {
  PoseBackend* previous = g_PoseBackend;
  g_PoseBackend = backend;
  return previous;
}

const std::array<BoneMirrorPair, 7> BoneMirrorTable = {{
    {"Bip01 L Thigh", "Bip01 R Thigh"},
    {"Bip01 L Calf", "Bip01 R Calf"},
    {"Bip01 L Foot", "Bip01 R Foot"},
    {"Bip01 L Clavicle", "Bip01 R Clavicle"},
    {"Bip01 L UpperArm", "Bip01 R UpperArm"},
    {"Bip01 L Forearm", "Bip01 R Forearm"},
    {"Bip01 L Hand", "Bip01 R Hand"},
}};

BoneMirrorMap g_BoneMirrorMap;

void BoneMirrorMap::Add(std::uint32_t left, std::uint32_t right) {
  // Pairs beyond the capacity are dropped silently.
  if (count_ >= kMaxPairs) return;
  pairs_[static_cast<std::size_t>(count_)] = {left, right};
  ++count_;
}

void BoneMirrorMap::Clear() {
  count_ = 0;
  pairs_ = {};
}

void BoneMirrorMap::IndexMap(const PoseNodeArray& nodes, const PoseBackend& backend,
                             std::vector<int>& out) const {
  out.resize(nodes.nodes.size());
  // Starting from the identity leaves unpaired bones, and pairs skipped below, mapped to
  // themselves.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
  for (int p = 0; p < count_; ++p) {
    const int i = backend.NodeIndex(nodes, pairs_[static_cast<std::size_t>(p)][0]);
    const int j = backend.NodeIndex(nodes, pairs_[static_cast<std::size_t>(p)][1]);
    const int n = static_cast<int>(out.size());
    if (i < 0 || j < 0 || i >= n || j >= n) continue;  // a pair not both in the skeleton
    out[static_cast<std::size_t>(i)] = j;
    out[static_cast<std::size_t>(j)] = i;
  }
}

// The sources are borrowed, so they must be unbound before their owner destroys them. Copying the
// shape gives each scratch array the node count the samplers expect.
void PoseBlend::Bind(PoseSampler* source0, PoseSampler* source1, const PoseNodeArray& shape) {
  sources_[0] = source0;
  sources_[1] = source1;
  for (auto& scratch : scratch_) scratch = shape.nodes;
  cursor_ = 0;
}

// A weight of 0 gives `from` and 1 keeps `to`. The shortest of the two spans and the bone limit
// bounds the loop.
void PoseBlend::MixBones(std::span<const PoseNode> from, std::span<PoseNode> to, float w) {
  const std::size_t n = std::min({from.size(), to.size(), static_cast<std::size_t>(kBlendedBones)});
  for (std::size_t i = 0; i < n; ++i) {
    const PoseNode& a = from[i];
    PoseNode& b = to[i];
    b.x = a.x + (b.x - a.x) * w;
    b.y = a.y + (b.y - a.y) * w;
    b.z = a.z + (b.z - a.z) * w;
    for (std::size_t k = 0; k < 3; ++k) {
      const float mixed = core::Signed16(a.angles[k], b.angles[k]) * w + static_cast<float>(a.angles[k]);
      // The mixed value can run past a full turn, and the cast wraps it: 65777 is stored as 241.
      b.angles[k] = static_cast<std::uint16_t>(core::FastFloatToInt(mixed));
    }
  }
}

void PoseBlend::Evaluate(std::span<PoseNode> target) {
  if (sources_[0] == nullptr || sources_[1] == nullptr) return;
  const int slot = cursor_;
  if (slot >= static_cast<int>(scratch_.size())) return;  // nested deeper than the scratch set
  // Raised before the sources run, so a call that re-enters this blend from one of them takes the
  // next scratch array instead of overwriting this one.
  ++cursor_;
  std::vector<PoseNode>& scratch = scratch_[static_cast<std::size_t>(slot)];
  sources_[0]->Evaluate(scratch);
  sources_[1]->Evaluate(target);
  MixBones(scratch, target, weight);
  --cursor_;
}

// The controller is kept as a plain pointer and must outlive the pose.
SkeletonPose::SkeletonPose(AnimController* controller) : controller_(controller) {
  if (PoseBackend* backend = GetPoseBackend()) EnsureMirrorMap(*backend);
}

SkeletonPose::~SkeletonPose() = default;

// On failure has_nodes_ stays false, so the next Evaluate tries again.
bool SkeletonPose::Setup() {
  figure_type_ = controller_->FigureType();
  PoseBackend* backend = GetPoseBackend();
  if (backend == nullptr) return false;
  EnsureMirrorMap(*backend);
  const FigureSkeleton skeleton = SkeletonOf(figure_type_);
  nodes_ = {};
  if (!backend->CloneSkeleton(backend->NameToUid(skeleton.pose), nodes_) || nodes_.nodes.empty()) {
    nodes_ = {};
    return false;
  }
  samplers_[0] = backend->MakeSampler(nodes_);
  samplers_[1] = backend->MakeSampler(nodes_);
  sampler_clips_[0] = sampler_clips_[1] = nullptr;
  if (samplers_[0] == nullptr || samplers_[1] == nullptr) {
    nodes_ = {};
    return false;
  }
  blend_.Bind(samplers_[0].get(), samplers_[1].get(), nodes_);
  stick_node_ = skeleton.stick.empty() ? -1 : backend->NodeIndex(nodes_, backend->NameToUid(skeleton.stick));
  // The swap map holds node indices of the previous skeleton, so it is emptied here and rebuilt
  // when a mirrored pose is next sampled.
  swap_map_.clear();
  has_nodes_ = true;
  backend_ = backend;
  dirty_ = 1;
  return true;
}

void SkeletonPose::Release() {
  // Unbound first because the blend holds raw pointers to the samplers destroyed next.
  blend_.Bind(nullptr, nullptr, PoseNodeArray{});
  samplers_[0].reset();
  samplers_[1].reset();
  sampler_clips_[0] = sampler_clips_[1] = nullptr;
  nodes_ = {};
  swap_map_.clear();
  stick_node_ = -1;
  has_nodes_ = false;
  backend_ = nullptr;
  dirty_ = 1;
}

const AnimClip* SkeletonPose::ClipOf(int channel) const {
  const AnimChannel& ch = channel == 0 ? controller_->channel0 : controller_->channel1;
  return ch.record != nullptr ? ch.record->clip : nullptr;
}

void SkeletonPose::PrepareSampler(int index, const AnimClip* clip, float time) {
  PoseSampler& sampler = *samplers_[index];
  // The remembered clip spares a SetClip call on every frame. It has to be reset whenever the
  // samplers are remade, or a new sampler would never receive its clip.
  if (sampler_clips_[index] != clip) {
    sampler.SetClip(clip);
    sampler_clips_[index] = clip;
  }
  sampler.SetTime(time);
}

const PoseNodeArray* SkeletonPose::Evaluate() {
  // The samplers and the stick's matrix belong to the backend: once it is gone or
  // replaced, the pose is set up again on the one installed, or is not drawn.
  if (has_nodes_ && GetPoseBackend() != backend_) Release();
  if (!has_nodes_ && !Setup()) return nullptr;
  if (dirty_ == 0) return &nodes_;
  // Cleared even if no clip turns up below; the old pose then stands until the next MarkDirty.
  dirty_ = 0;
  PoseBackend& backend = *backend_;
  const AnimController& c = *controller_;

  if (c.mirror != 0) {
    if (swap_map_.empty()) g_BoneMirrorMap.IndexMap(nodes_, backend, swap_map_);
    samplers_[0]->SetMirror(true, swap_map_);
    samplers_[1]->SetMirror(true, swap_map_);
  } else {
    samplers_[0]->SetMirror(false, {});
    samplers_[1]->SetMirror(false, {});
  }

  bool sampled = false;
  if (c.channel1.record != nullptr && c.IsBlending()) {
    const AnimClip* clip0 = ClipOf(0);
    const AnimClip* clip1 = ClipOf(1);
    // If either clip is missing during a blend, nothing is sampled and the last pose stays; the
    // single-clip branch is not tried.
    if (clip0 != nullptr && clip1 != nullptr) {
      PrepareSampler(0, clip0, c.channel0.time);
      PrepareSampler(1, clip1, c.channel1.time);
      blend_.weight = c.blend_weight;
      blend_.Evaluate(nodes_.nodes);
      samples_ += 2;
      sampled = true;
    }
  } else if (const AnimClip* clip0 = ClipOf(0)) {
    PrepareSampler(0, clip0, c.channel0.time);
    samplers_[0]->Evaluate(nodes_.nodes);
    ++samples_;
    sampled = true;
  }

  // The stick is corrected only on a freshly sampled pose: a kept pose already
  // holds the corrected angles.
  if (sampled && c.mirror != 0 && stick_node_ >= 0) TurnStick(backend);
  return &nodes_;
}

void SkeletonPose::TurnStick(const PoseBackend& backend) {
  if (stick_node_ >= static_cast<int>(nodes_.nodes.size())) return;
  PoseNode& stick = nodes_.nodes[static_cast<std::size_t>(stick_node_)];
  std::array<float, 9> m{};
  // All three angles go into the matrix before any of them is overwritten below.
  backend.MatrixRotationYZX(m, stick.angles[0], stick.angles[1], stick.angles[2]);
  // Rounding can push an element just past +-1, where asin has no value.
  const float m3 = std::clamp(m[3], -1.0f, 1.0f);
  stick.angles[0] = AngleFromRadians(std::atan2(-m[5], -m[4]));
  stick.angles[1] = AngleFromRadians(std::atan2(m[6], -m[0]));
  // asin spans only half a turn, so this angle lies within a quarter turn either side of zero,
  // while the two atan2 angles can take any direction.
  stick.angles[2] = AngleFromRadians(std::asin(m3));
}

}  // namespace game
