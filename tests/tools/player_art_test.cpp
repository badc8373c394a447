// The default figures and their clips as the game loads them: the pose skeletons share
// their family's joint layout, every clip the game names is there and long enough for
// its records, loops close, shots and passes release at their event frame, skaters face
// the way they skate, the nets and the bench sitters face the ice as a player on it sees
// them, and the game's animation records all find their clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animtab/anim_table_source.h"
#include "game/action_codes.h"
#include "game/anim_library.h"
#include "game/goal_net.h"
#include "game/rink.h"
#include "game/skeleton_pose.h"
#include "o3d/procedural/motion.h"
#include "o3d/procedural/rig_layout.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/camera.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/skeleton.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "render/bench_sitters.h"
#include "render/engine_pose_backend.h"
#include "render/manifest.h"
#include "render/scene_entities.h"
#include "support/data_root.h"
#include "support/read_text.h"

namespace {

using o3d::procedural::Family;
using o3d::procedural::FamilyJoints;

const std::string kPlayers = std::string(GLACIER_DATA_DIR) + "/art/players/";

// The engine on the recording driver with the pose file and the animation file loaded
// (materials and geometry too, so the poses' bodies can be checked; the table chunk is
// the game's own loader's, which the engine's pass over the file skips).
class PlayerArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::SetLogQuiet(true); }
  static void TearDownTestSuite() { platform::SetLogQuiet(false); }
  void SetUp() override {
    o3dtool::StartEngineOnRecorder();
    pose_bytes_ = support::ReadBytes(kPlayers + "player_pose.o3d");
    anim_bytes_ = support::ReadBytes(kPlayers + "anim_win.o3d");
    ASSERT_FALSE(pose_bytes_.empty());
    ASSERT_FALSE(anim_bytes_.empty());
    opal3d::tInventoryLoader* list[] = {&art_.material,  &art_.geometry, &art_.skeleton,
                                        &art_.animation, &art_.null,     nullptr};
    Load(list);
  }
  void Load(opal3d::tInventoryLoader** list) {
    pose_result_ = opal3d::LoadArtFile(list, pose_bytes_.data(), static_cast<uint32_t>(pose_bytes_.size()), 0);
    anim_result_ = opal3d::LoadArtFile(list, anim_bytes_.data(), static_cast<uint32_t>(anim_bytes_.size()), 0);
  }
  void TearDown() override { opal3d::ShutdownEngine(); }

  static opal3d::tSkeleton* Skeleton(const char* name) {
    return static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid(name)));
  }
  static opal3d::tAnimation* Clip(std::string_view name) {
    const std::string n(name);
    return static_cast<opal3d::tAnimation*>(opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid(n.c_str())));
  }

  o3dtool::ArtLoaders art_;
  std::vector<uint8_t> pose_bytes_, anim_bytes_;
  uint32_t pose_result_ = 1, anim_result_ = 1;
};

class Rigs : public PlayerArt {};
class Clips : public PlayerArt {};
class DefaultArt : public PlayerArt {};
class ArtOrientation : public PlayerArt {};

TEST_F(Rigs, EveryPoseModelAndShadowFollowsItsFamilyLayout) {
  // The poses and the models the renderer draws, their geometry with them (materials
  // left out: both files name the same ones).
  opal3d::ShutdownEngine();
  o3dtool::StartEngineOnRecorder();
  opal3d::tInventoryLoader* list[] = {&art_.geometry, &art_.skeleton, &art_.null, nullptr};
  Load(list);
  ASSERT_EQ(pose_result_, 0u);
  std::vector<uint8_t> models = support::ReadBytes(kPlayers + "players.o3d");
  ASSERT_EQ(opal3d::LoadArtFile(list, models.data(), static_cast<uint32_t>(models.size()), 0), 0u);
  const std::pair<const char*, Family> figures[] = {
      {"skater_pose", Family::kSkater},      {"goalie_pose", Family::kGoalie},
      {"referee_pose", Family::kReferee},    {"PC_Skater_LOD_1", Family::kSkater},
      {"PC_Skater_LOD_2", Family::kSkater},  {"PC_Skater_LOD_4", Family::kSkater},
      {"PC_Skater_LOD_8", Family::kSkater},  {"PC_Goalie_LOD_1", Family::kGoalie},
      {"PC_Goalie_LOD_2", Family::kGoalie},  {"PC_Fighter_LOD_1", Family::kSkater},
      {"PC_Fighter_LOD_2", Family::kSkater}, {"PC_Referee_LOD_1", Family::kReferee},
      {"Skater_Shadow", Family::kSkater},    {"referee_shadow", Family::kReferee}};
  for (const auto& [name, family] : figures) {
    SCOPED_TRACE(name);
    opal3d::tSkeleton* s = Skeleton(name);
    ASSERT_NE(s, nullptr);
    const std::vector<o3d::procedural::JointSpec>& layout = FamilyJoints(family);
    ASSERT_EQ(s->GetNodeCount(), layout.size());
    for (uint32_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(s->GetJoint(i)->uid, opal3d::NameToUid(layout[i].name.c_str())) << layout[i].name;
      EXPECT_EQ(s->GetJoint(i)->jointValue, static_cast<uint32_t>(std::max(layout[i].parent, 0))) << layout[i].name;
    }
    // The game's mirror pairs are all there.
    for (const game::BoneMirrorPair& pair : game::BoneMirrorTable)
      for (std::string_view side : {pair.left, pair.right})
        EXPECT_GE(s->IndexOfUid(opal3d::NameToUid(std::string(side).c_str())), 0) << side;
    // The skin's ranges follow one another and cover every vertex.
    ASSERT_NE(s->GetGeometry(), nullptr);
    int32_t next = 0;
    for (uint32_t i = 0; i < s->GetNodeCount(); ++i) {
      const opal3d::tJoint* j = s->GetJoint(i);
      if (j->drawSecond == 0) continue;
      EXPECT_EQ(j->drawFirst, next) << i;
      next = j->drawFirst + j->drawSecond;
    }
    EXPECT_EQ(next, static_cast<int32_t>(s->GetGeometry()->GetPositionCount()));
  }
  // Skaters and goalies share the layout but for the stick's name; the puck sits under it.
  const auto& skater = FamilyJoints(Family::kSkater);
  const auto& goalie = FamilyJoints(Family::kGoalie);
  ASSERT_EQ(skater.size(), goalie.size());
  const int stick = o3d::procedural::JointIndex(skater, "STICK");
  ASSERT_GE(stick, 0);
  EXPECT_EQ(goalie[static_cast<size_t>(stick)].name, "GSTICK");
  EXPECT_EQ(skater[static_cast<size_t>(o3d::procedural::JointIndex(skater, "PUCK"))].parent, stick);
  EXPECT_EQ(o3d::procedural::JointIndex(FamilyJoints(Family::kReferee), "STICK"), -1);
}

// Every joint's place in the figure's space at one frame of a clip.
std::vector<opal3d::Vec3> JointPlaces(opal3d::tSkeleton* s, opal3d::tPoseController* pose, int frame) {
  pose->SetFrame(frame);
  pose->Update();
  std::vector<opal3d::Matrix> world(s->GetNodeCount());
  std::vector<opal3d::Vec3> places(s->GetNodeCount());
  for (uint32_t i = 0; i < s->GetNodeCount(); ++i) {
    const opal3d::tJoint* j = s->GetJoint(i);
    opal3d::Matrix local;
    opal3d::MatrixRotationYZX(j->rotation[0], j->rotation[1], j->rotation[2], &local);
    opal3d::MatrixSetTranslation(j->position[0], j->position[1], j->position[2], &local);
    if (i == 0)
      world[i] = local;
    else
      opal3d::MatrixMultiply(local, world[j->jointValue], &world[i]);
    opal3d::MatrixGetTranslation(world[i], &places[i]);
  }
  return places;
}

float Distance(const opal3d::Vec3& a, const opal3d::Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(Clips, EveryClipCoversItsRecordsLoopsCloseAndReleasesAtTheEvent) {
  ASSERT_EQ(pose_result_, 0u);
  ASSERT_EQ(anim_result_, 0u);
  std::vector<std::string> errors;
  const auto entries = animtab::ParseTable(
      support::ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/players/anim_table.txt"),
      "anim_table.txt", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  opal3d::tSkeleton* skater = Skeleton("skater_pose");
  opal3d::tSkeleton* referee = Skeleton("referee_pose");
  ASSERT_NE(skater, nullptr);
  ASSERT_NE(referee, nullptr);
  const int puck = skater->IndexOfUid(opal3d::NameToUid("PUCK"));
  const int stick = skater->IndexOfUid(opal3d::NameToUid("STICK"));
  ASSERT_GE(puck, 0);
  for (size_t c = 0; c < game::AnimClipNameTable.size(); ++c) {
    const std::string_view name = game::AnimClipNameTable[c];
    SCOPED_TRACE(std::string(name));
    opal3d::tAnimation* clip = Clip(name);
    ASSERT_NE(clip, nullptr);
    std::unique_ptr<opal3d::tController> controller(clip->NewController());
    auto* pose = static_cast<opal3d::tPoseController*>(controller.get());
    opal3d::tSkeleton* rig = name.starts_with("AF_R") ? referee : skater;
    ASSERT_EQ(pose->GetTarget(), rig);
    const int frames = clip->GetFrameCount();
    for (const animtab::TableEntry& e : entries) {
      const game::AnimRecordFields& r = e.fields;
      if (r.clip_name != name) continue;
      EXPECT_GE(frames, std::max({r.first, r.last, r.end})) << e.where;
      if (r.divisor != 0) {
        // A loop's last frame is its first pose again.
        const auto a = JointPlaces(rig, pose, r.first), b = JointPlaces(rig, pose, r.last);
        for (size_t j = 0; j < a.size(); ++j) EXPECT_LT(Distance(a[j], b[j]), 0.05f) << e.where << " joint " << j;
      }
      const bool release = name.starts_with("AF_SHOT") || name.starts_with("AF_PASS");
      if (release) {
        // The blade moves fastest within two frames of the release.
        int fastest = r.first;
        float top = -1;
        auto prev = JointPlaces(rig, pose, r.first);
        for (int f = r.first + 1; f <= r.last; ++f) {
          const auto now = JointPlaces(rig, pose, f);
          const float speed = Distance(now[static_cast<size_t>(puck)], prev[static_cast<size_t>(puck)]);
          if (speed > top) top = speed, fastest = f;
          prev = now;
        }
        EXPECT_LE(std::abs(fastest - r.event), 2) << e.where << ": fastest at " << fastest << ", event " << r.event;
      }
    }
    if (game::IsPuckHandlingClipIndex(static_cast<int>(c))) {
      // The puck rides on the blade all through the clip.
      for (int f = 0; f <= frames; ++f) {
        const auto at = JointPlaces(skater, pose, f);
        const auto& s = skater->GetJoint(static_cast<uint32_t>(puck))->position;
        EXPECT_NEAR(Distance(at[static_cast<size_t>(puck)], at[static_cast<size_t>(stick)]),
                    std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]), 0.05f)
            << f;
        EXPECT_LT(std::abs(at[static_cast<size_t>(puck)].y - 1.5f), 3.0f) << "the puck leaves the ice at " << f;
      }
    }
    controller.reset();
  }
}

// A skater faces the way he skates: in every puck-handling clip the puck rides in front
// of him, on the model's -z side, and the figure's turn for a heading (the snapshot's
// heading through the scene's conversion, then the quarter turn every figure gets) sends
// that side along the game's own displacement for the heading.
TEST_F(ArtOrientation, SkatersFaceTheWayTheySkate) {
  ASSERT_EQ(pose_result_, 0u);
  ASSERT_EQ(anim_result_, 0u);
  opal3d::tSkeleton* skater = Skeleton("skater_pose");
  ASSERT_NE(skater, nullptr);
  const int puck = skater->IndexOfUid(opal3d::NameToUid("PUCK"));
  ASSERT_GE(puck, 0);
  int carried = 0;
  for (size_t c = 0; c < game::AnimClipNameTable.size(); ++c) {
    if (!game::IsPuckHandlingClipIndex(static_cast<int>(c))) continue;
    const std::string_view name = game::AnimClipNameTable[c];
    SCOPED_TRACE(std::string(name));
    opal3d::tAnimation* clip = Clip(name);
    ASSERT_NE(clip, nullptr);
    std::unique_ptr<opal3d::tController> controller(clip->NewController());
    auto* pose = static_cast<opal3d::tPoseController*>(controller.get());
    for (int f = 0; f <= clip->GetFrameCount(); f += std::max(1, clip->GetFrameCount() / 4)) {
      const auto at = JointPlaces(skater, pose, f);
      const opal3d::Vec3 ahead{at[static_cast<size_t>(puck)].x - at[0].x, 0.0f,
                               at[static_cast<size_t>(puck)].z - at[0].z};
      EXPECT_LT(ahead.z, -5.0f) << "frame " << f << ": the puck is not in front of the skater";
      EXPECT_LT(std::abs(ahead.x), -ahead.z) << "frame " << f << ": the puck is more beside than ahead";
      ++carried;
    }
  }
  EXPECT_GT(carried, 0);
  // The turn of a figure at each heading against the game's step along it (rink x and y
  // are render x and z).
  for (uint16_t heading : {0, 100, 256, 512, 700, 768, 1000}) {
    SCOPED_TRACE(heading);
    render::PackedPose packed;
    packed.heading = heading;
    float position[3];
    uint16_t angle = 0;
    render::PackedPoseToRender(packed, position, angle);
    opal3d::Matrix turn;
    opal3d::MatrixRotationY(static_cast<uint16_t>(angle + 16384u), &turn);
    opal3d::Vec3 forward;
    opal3d::TransformPoint(opal3d::Vec3{0.0f, 0.0f, -1.0f}, turn, &forward);
    game::RinkVector step;
    game::PolarToVector(step, heading, game::ToFixed(100));
    const float length = std::sqrt(static_cast<float>(step.x) * step.x + static_cast<float>(step.y) * step.y);
    ASSERT_GT(length, 0.0f);
    EXPECT_GT((forward.x * static_cast<float>(step.x) + forward.z * static_cast<float>(step.y)) / length, 0.99f)
        << "forward " << forward.x << " " << forward.z << ", step " << step.x << " " << step.y;
  }
}

namespace {

// The arena's figures on the software driver at 160 x 120 (16 bits), from a camera at a
// player's eye: the built data's manifest, its stadium and props sections loaded.
class ArenaPicture {
 public:
  static constexpr int kWidth = 160, kHeight = 120;
  static constexpr float kFov = 0.4f;  // the view's width at one unit ahead

  ArenaPicture() : root_(GLACIER_DATA_DIR) {
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{kWidth, kHeight, 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriver(params);
    opal3d::InitInventory();
    rc_ = opal3d::GetRenderContext();
    if (!rc_) return;
    rc_->SetCullMode(kOddiCullNormal);
    rc_->EnableState(kOddiStateClears, 1);
    rc_->EnableState(kOddiStateZBuffer, 1);
    camera_.SetFieldOfView(kFov, kFov * kHeight / kWidth);
    camera_.SetFarPlane(3000.0f);
    viewport_.SetCamera(&camera_);
    manifest_ = std::make_unique<render::Manifest>(32);
    opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
    for (auto& loader : loaders.list) manifest_->AddLoader(std::move(loader));
    manifest_->Load("art/manifest.txt");
    manifest_->SetLogMode(0);
    manifest_->LoadSection("Stadium");
    manifest_->LoadSection("props");
  }
  ~ArenaPicture() {
    opal3d::SetCurrentViewport(nullptr);
    manifest_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    std::fesetround(rounding_);
  }
  ArenaPicture(const ArenaPicture&) = delete;
  ArenaPicture& operator=(const ArenaPicture&) = delete;

  bool Ready() const { return rc_ != nullptr; }
  render::Manifest* manifest() { return manifest_.get(); }

  // One frame seen from `eye` toward `target` (world y up); `draw` runs with the view on
  // the matrix stack. Keeps the frame's pixels.
  void Draw(const opal3d::Vec3& eye, const opal3d::Vec3& target, const std::function<void(const opal3d::Matrix&)>& draw) {
    opal3d::BeginFrame();
    // Rows: right, up, forward, then the eye.
    opal3d::Matrix world;
    opal3d::MatrixFromForwardUp({target.x - eye.x, target.y - eye.y, target.z - eye.z}, {0, 1, 0}, &world);
    opal3d::MatrixSetTranslation(eye.x, eye.y, eye.z, &world);
    camera_.SetMatrix(world);
    viewport_.MarkDirty();
    viewport_.Render();
    view_ = *opal3d::GetTopMatrix();
    rc_->BeginScene();
    draw(view_);
    rc_->EndScene();
    opal3d::EndFrame(1);
    OddiSurface* surface = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    const auto* p = static_cast<const uint8_t*>(surface->Lock());
    pixels_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&pixels_[static_cast<size_t>(y) * kWidth], p + y * desc.pitch, kWidth * 2);
    surface->Unlock();
  }

  // Pixels of the last frame matching `is` (channels scaled to 0..31), inside the
  // square of `half` pixels round (x, y), or in the whole frame.
  int Count(const std::function<bool(int, int, int)>& is, int x = kWidth / 2, int y = kHeight / 2,
            int half = kWidth) const {
    int n = 0;
    for (int py = std::max(0, y - half); py < std::min(kHeight, y + half + 1); ++py)
      for (int px = std::max(0, x - half); px < std::min(kWidth, x + half + 1); ++px) {
        const uint16_t c = pixels_[static_cast<size_t>(py) * kWidth + px];
        n += is(c >> 11, ((c >> 5) & 63) >> 1, c & 31) ? 1 : 0;
      }
    return n;
  }

  // Where a point of a model placed by `world` lands in the last frame.
  std::pair<int, int> Project(const opal3d::Matrix& world, opal3d::Vec3 point) const {
    opal3d::Vec3 w{}, v{};
    opal3d::TransformPoint(point, world, &w);
    opal3d::TransformPoint(w, view_, &v);
    return {static_cast<int>(v.x / v.z / (kFov / 2) * kWidth / 2 + kWidth / 2.0f),
            static_cast<int>(v.y / v.z / (kFov * kHeight / kWidth / 2) * kHeight / 2 + kHeight / 2.0f)};
  }

 private:
  support::ScopedDataRoot root_;
  int rounding_ = 0;
  OddiRenderContext* rc_ = nullptr;
  opal3d::tMatrixCamera camera_;
  opal3d::tViewport viewport_;
  opal3d::Matrix view_{};
  std::unique_ptr<render::Manifest> manifest_;
  std::vector<uint16_t> pixels_;
};

}  // namespace

// The nets and the bench sitters as a player on the ice sees them. Each net stands at
// the simulation's pose (a goal net actor's snapshot through the scene's conversion and
// matrix): from centre ice its red posts stand in front of the mesh, open toward the
// player; from behind the goal the mesh hides them. The seated players on each bench
// and in each penalty box, placed by the renderer's bench sitters, show their faces to
// the ice and not to the stands.
TEST_F(ArtOrientation, NetsAndBenchSittersFaceTheIce) {
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "no software render driver";
  opal3d::ShutdownEngine();
  {
    ArenaPicture picture;
    ASSERT_TRUE(picture.Ready());
    auto* net = static_cast<opal3d::tGeometry*>(opal3d::g_Inventory.Find(opal3d::INVGEO, opal3d::NameToUid("net")));
    auto* mesh = static_cast<opal3d::tMaterial*>(opal3d::g_Inventory.Find(opal3d::INVMAT, opal3d::NameToUid("net_mesh_PC")));
    ASSERT_NE(net, nullptr);
    ASSERT_NE(mesh, nullptr);
    // The mesh drawn solid white, so it hides what stands behind it.
    mesh->SetTexture(nullptr);
    if (mesh->GetShader()) mesh->GetShader()->SetColour(0xFFFFFFFF);
    auto red = [](int r, int g, int b) { return r >= 18 && g <= 8 && b <= 8; };
    render::SceneEntityManager entities;
    for (int end = 0; end < 2; ++end) {
      SCOPED_TRACE(end == 0 ? "the net at -y" : "the net at +y");
      game::SnapshotEntry entry;
      game::GoalNet actor(end);
      actor.snapshot = &entry;
      actor.SyncRenderNode();
      actor.snapshot = nullptr;
      render::SceneEntity placed(entities);
      placed.pose.x = static_cast<int16_t>(entry.x);
      placed.pose.y = static_cast<int16_t>(entry.y);
      placed.pose.z = static_cast<int16_t>(entry.z);
      placed.pose.heading = static_cast<uint16_t>(entry.heading & 1023u);
      render::PackedPoseToRender(placed.pose, placed.render_position, placed.render_angle);
      const opal3d::Matrix world = render::UprightMatrix(placed);
      const float goal = placed.render_position[2], toward = goal < 0 ? 1.0f : -1.0f;
      ASSERT_NEAR(std::abs(goal), 860.0f, 1.0f);
      auto draw = [&](const opal3d::Matrix& view) {
        opal3d::Matrix both;
        opal3d::MatrixMultiply(world, view, &both);
        opal3d::LoadMatrix(both);
        net->Draw();
      };
      // A player's eye 200 units out toward centre ice, then 200 behind the goal line.
      for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0 ? "seen from centre ice" : "seen from behind the goal");
        picture.Draw({0, 50, goal + side * toward * 200.0f}, {0, 20, goal}, draw);
        for (const float post : {-30.0f, 30.0f}) {
          const auto [x, y] = picture.Project(world, {post, 15.0f, 0.0f});
          ASSERT_TRUE(x > 2 && x < ArenaPicture::kWidth - 3 && y > 2 && y < ArenaPicture::kHeight - 3);
          const int shown = picture.Count(red, x, y, 1);
          if (side > 0)
            EXPECT_GE(shown, 5) << "the post at " << post << " (pixel " << x << ", " << y << ") is hidden";
          else
            EXPECT_LE(shown, 1) << "the post at " << post << " (pixel " << x << ", " << y << ") shows through";
        }
      }
    }

    // The sitters' faces in a colour nothing else in the arena wears.
    render::BenchSitters sitters;
    sitters.Load(picture.manifest());
    auto* face =
        static_cast<opal3d::tMaterial*>(opal3d::g_Inventory.Find(opal3d::INVMAT, opal3d::NameToUid("face___neck")));
    ASSERT_NE(face, nullptr);
    face->SetTexture(nullptr);
    if (face->GetShader()) face->GetShader()->SetColour(0xFF00FF00);
    auto faceColour = [](int r, int g, int b) { return r <= 4 && g >= 26 && b <= 4; };
    auto draw = [&](const opal3d::Matrix& view) {
      opal3d::LoadMatrix(view);
      sitters.Draw();
    };
    // Each group's middle seat, and whether it is a bench (else a box); the benches
    // stand beyond the boards at -x, the boxes at +x.
    const struct {
      const char* name;
      float z;
      bool bench;
    } groups[] = {{"the home bench", -182.8f, true},
                  {"the away bench", 182.8f, true},
                  {"the home box", -62.8f, false},
                  {"the away box", 62.8f, false}};
    for (const auto& g : groups) {
      SCOPED_TRACE(g.name);
      sitters.SetDetail(g.bench ? 2 : 0);
      sitters.SetPenaltyCounts(g.bench ? 0 : 3, g.bench ? 0 : 3);
      const float x = g.bench ? -512.8f : 515.0f, out = g.bench ? -1.0f : 1.0f;
      int faces[2] = {};
      for (int s = 0; s < 2; ++s) {
        // From the ice at a player's eye, then from the first row of the stands.
        const float eye = s == 0 ? x - out * 250.0f : x + out * 250.0f;
        picture.Draw({eye, 50, g.z}, {x, 25, g.z}, draw);
        faces[s] = picture.Count(faceColour);
      }
      EXPECT_GE(faces[0], 20) << "from the ice the sitters show " << faces[0] << " face pixels";
      EXPECT_LE(faces[1] * 4, faces[0]) << "from the stands the sitters show " << faces[1] << " face pixels";
    }
    sitters.Release();
  }
  o3dtool::StartEngineOnRecorder();
}

TEST_F(DefaultArt, TheGameBindsAClipToEveryRecord) {
  // Again, through only the loaders the game loads the players' files with at the start
  // of a match: animations, skeletons (and the table's own loader below).
  opal3d::ShutdownEngine();
  o3dtool::StartEngineOnRecorder();
  opal3d::tInventoryLoader* list[] = {&art_.animation, &art_.skeleton, &art_.null, nullptr};
  Load(list);
  ASSERT_EQ(pose_result_, 0u);
  ASSERT_EQ(anim_result_, 0u);
  game::AnimLibrary library;
  ASSERT_EQ(game::LoadAnimTable(anim_bytes_, library), game::kAnimLoadHandled);
  std::vector<std::string> errors;
  const size_t table_records = animtab::ParseTable(support::ReadText(std::string(GLACIER_TEST_SOURCE_DIR) +
                                                                     "/../../data/art/players/anim_table.txt"),
                                                   "anim_table.txt", errors)
                                   .size();
  render::EnginePoseBackend engine;
  size_t records = 0;
  for (int code = 1; code < game::kActionCodeCount; ++code)
    for (int i = 0; game::AnimNode* node = library.NodeAt(code, i); ++i, ++records)
      EXPECT_TRUE(node->record.Bind(&engine)) << "action " << code << " record " << i;
  EXPECT_EQ(records, table_records);
  // The poses the game asks for by figure type are there.
  for (const char* name : {"skater_pose", "goalie_pose", "referee_pose"}) EXPECT_NE(Skeleton(name), nullptr) << name;
}

TEST(ClipsMotionFile, LinesAreReadOrRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {"# a comment\n\nAF_SHOT01 skater swing width=2 twist=40:-30 stick=-20\n", ""},
      {"AF_SHOT01 skater\n", "m.txt:1: expected CLIP FAMILY GENERATOR"},
      {"\nAF_SHOT01 linesman swing\n", "m.txt:2: unknown family 'linesman'"},
      {"AF_SHOT01 skater wobble\n", "m.txt:1: unknown generator 'wobble'"},
      {"AF_SHOT01 skater swing twist\n", "m.txt:1: expected name=value, found 'twist'"},
      {"AF_SHOT01 skater swing nose=3\n", "m.txt:1: 'nose' is not a posture value or a number of swing"},
      {"AF_SHOT01 skater swing twist=1:x\n", "m.txt:1: 'twist' needs a number or FROM:TO, found '1:x'"},
      {"AF_SHOT01 skater swing width=nan\n", "m.txt:1: 'width' needs a number, found 'nan'"},
      {"AF_SKAT06 skater stride width=2\n", "m.txt:1: 'width' is not a posture value or a number of stride"},
  };
  for (const Case& c : cases) {
    std::vector<o3d::procedural::MotionSpec> specs;
    std::string error;
    const bool ok = o3d::procedural::ParseMotions(c.text, "m.txt", &specs, &error);
    EXPECT_EQ(ok, *c.error == 0) << c.text;
    if (*c.error) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    } else {
      ASSERT_EQ(specs.size(), 1u);
      EXPECT_EQ(specs[0].posture.at("twist"), (std::pair<float, float>{40, -30}));
      EXPECT_EQ(specs[0].posture.at("stick"), (std::pair<float, float>{-20, -20}));
      EXPECT_EQ(specs[0].shape.at("width"), 2.0f);
    }
  }
}

}  // namespace
