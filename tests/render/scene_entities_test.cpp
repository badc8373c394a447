// The scene entities and the figure commands: every command kind queued from a second
// thread and executed on the arena renderer over the recorder; packed poses in render
// units; entity creation and release (with the net slots); the roster read into the
// player model; markers and pass arrows from the state word; the puck highlight; joint
// chains; the camera's points and screen projection.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/object_scripter.h"
#include "game/anim_controller.h"
#include "game/skeleton_pose.h"
#include "opal3d/inventory.h"
#include "opal3d/matrix.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "game/player.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/figure_commands.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"
#include "render/scene_entities.h"
#include "render/scene_snapshot.h"
#include "render/screen_wipes.h"
#include "support/data_root.h"
#include "simrun/match_runner.h"
#include "support/scratch_dir.h"

namespace render_test {
namespace {

using render::PostSceneCommand;

// The match as the entities see it: rosters by (side, slot), the two pass settings, the
// carrier's arrow headings and the replay state.
class FakeMatch : public render::SceneMatchSource {
 public:
  bool Caption(uint32_t side, uint32_t slot, render::RosterCaption& out) const override {
    const auto it = captions.find({side, slot});
    if (it == captions.end()) return false;
    out = it->second;
    return true;
  }
  bool PassingArrows() const override { return arrows; }
  bool PassingTarget() const override { return target; }
  uint32_t PassArrowHeadings(uint16_t* out, uint32_t capacity) const override {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(headings.size()), capacity);
    std::copy(headings.begin(), headings.begin() + n, out);
    return n;
  }
  bool ReplayPlaying() const override { return replay; }

  std::map<std::pair<uint32_t, uint32_t>, render::RosterCaption> captions;
  bool arrows = true, target = true, replay = false;
  std::vector<uint16_t> headings;
};

render::RosterCaption Caption(uint32_t id, const char* name, uint32_t number, uint32_t feet, uint32_t inches) {
  render::RosterCaption c;
  c.player_id = id;
  c.last_name = name;
  c.number = number;
  c.height_feet = feet;
  c.height_inches = inches;
  return c;
}

// A state word of a player: roster slot, side and the per-tick bits.
uint32_t PlayerState(uint32_t slot, uint32_t side, uint32_t tick_bits = 0) {
  return (slot << 9) | (side << 15) | tick_bits;
}

// The arena renderer started on the recorder (no scene), inside the program's render
// queue; the test's own data root holds an empty manifest. Everything is put back.
class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = render::GetRendererState();
    platform::SetLogQuiet(true);
    std::filesystem::create_directories(dir_.path() / "art");
    std::ofstream(dir_.path() / "art/manifest.txt") << "[default]\n[props]\n";
    oddirec::Instance().Reset();
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    opal3d::InitInventory();
    auto renderer = std::make_unique<render::ArenaRenderer>(&scripter_address_);
    renderer->UseDevice(device);
    renderer->Init(render::RendererInit{});
    renderer_ = renderer.get();
    queue_ = std::make_unique<render::SceneCommandQueue>(std::move(renderer));
  }
  void TearDown() override {
    entities_.reset();
    queue_->ExecuteQueued();
    renderer_->Release();
    queue_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ResetScreenState2D();
    render::GetRendererState() = saved_state_;
    platform::SetLogQuiet(false);
  }
  render::SceneEntityManager& Entities() {
    if (!entities_) entities_ = std::make_unique<render::SceneEntityManager>(&match_);
    return *entities_;
  }
  void Run() { queue_->ExecuteQueued(); }
  uint32_t Queued() { return queue_->commands().count(); }
  render::PlayerVisuals& visuals() { return *renderer_->GetPlayerVisuals(); }
  render::PlayerModel* model(uint32_t slot) { return visuals().GetPlayerModel(slot); }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  core::tObjectScripter scripter_;
  void* scripter_address_ = &scripter_;
  render::RendererState saved_state_;
  render::ArenaRenderer* renderer_ = nullptr;
  std::unique_ptr<render::SceneCommandQueue> queue_;
  FakeMatch match_;
  std::unique_ptr<render::SceneEntityManager> entities_;
};

// ---- The command kinds ----

using Commands = SceneFixture;

TEST_F(Commands, EachKindQueuedOnAnotherThreadReachesTheRenderer) {
  char name[] = "Lindqvist";
  char net[] = "net";
  render::PoseCopy pose;
  pose.count = 2;
  pose.nodes[1].position[1] = 7.5f;
  const float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  const float position[3] = {1.0f, 2.0f, 3.0f};
  const uint16_t angles[3] = {0, 16384, 5};
  const float scale[3] = {1.0f, 1.1f, 1.0f};
  const uint16_t arrows[7] = {100, 200, 300, 400, 500, 600, 700};
  std::thread game([&] {
    PostSceneCommand<render::CreatePlayerModelCommand>(3);
    PostSceneCommand<render::SetPlayerCommand>(3, 77u, 1u, 0u, name, 21u, 2u, true);
    PostSceneCommand<render::ShowPlayerModelCommand>(3);
    PostSceneCommand<render::PushPlayerTransformCommand>(3, position, angles, scale);
    PostSceneCommand<render::SetPlayerPoseCommand>(3, pose);
    PostSceneCommand<render::SetPlayerMarkerCommand>(3, 2u, 0xFF0F28FFu);
    PostSceneCommand<render::SetPlayerArrowsCommand>(3, 7u, arrows);
    PostSceneCommand<render::SetPlayerFighterCommand>(3, uint8_t{1});
    PostSceneCommand<render::CreatePlayerModelCommand>(5);
    PostSceneCommand<render::ShowPlayerModelCommand>(5);
    PostSceneCommand<render::HidePlayerModelCommand>(5);
    PostSceneCommand<render::CreatePlayerModelCommand>(6);
    PostSceneCommand<render::DeletePlayerModelCommand>(6);
    PostSceneCommand<render::CreateRefereeModelCommand>(1);
    PostSceneCommand<render::ShowRefereeModelCommand>(1);
    PostSceneCommand<render::SetRefereeMatrixCommand>(1, matrix);
    PostSceneCommand<render::CreatePlacedObjectCommand>(4, net);
    PostSceneCommand<render::ShowPlacedObjectCommand>(4);
    PostSceneCommand<render::SetPlacedObjectMatrixCommand>(4, matrix);
    PostSceneCommand<render::CreatePlacedObjectCommand>(9, net);
    PostSceneCommand<render::DeletePlacedObjectCommand>(9);
    PostSceneCommand<render::ShowPuckCommand>();
    PostSceneCommand<render::SetPuckHighlightCommand>(0x80A4A4FFu);
    PostSceneCommand<render::ShowPointerCommand>();
    PostSceneCommand<render::SetPointerMatrixCommand>(matrix);
    // The caller's buffers change at once: the commands keep what they were given.
    std::strcpy(name, "Changed");
    std::strcpy(net, "xyz");
    pose.nodes[1].position[1] = -1.0f;
  });
  game.join();
  Run();
  const render::PlayerModel* m = model(3);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "Lindqvist");
  EXPECT_EQ(m->number, 21u);
  EXPECT_EQ(m->playerId, 77u);
  EXPECT_EQ(m->side, 1u);
  EXPECT_EQ(m->visible, 1);
  EXPECT_EQ(m->fighter, 1);
  EXPECT_EQ(m->markerMode, 2u);
  EXPECT_EQ(m->markerColour, 0xFF0F28FFu);
  ASSERT_EQ(m->arrowCount, 5u);  // at most five arrows are drawn
  EXPECT_EQ(m->arrowAngles[4], 500);
  ASSERT_NE(model(5), nullptr);
  EXPECT_EQ(model(5)->visible, 0);
  EXPECT_EQ(model(6), nullptr);
  ASSERT_NE(visuals().GetRefereeModel(1), nullptr);
  EXPECT_EQ(visuals().GetRefereeModel(1)->visible, 1);
  EXPECT_FLOAT_EQ(visuals().GetRefereeModel(1)->placement.m[10], 20.0f);
  ASSERT_NE(renderer_->placed(4), nullptr);
  EXPECT_EQ(renderer_->placed(4)->visible, 1);
  EXPECT_FLOAT_EQ(renderer_->placed(4)->matrix.m[11], 30.0f);
  EXPECT_EQ(renderer_->placed(9), nullptr);
  EXPECT_TRUE(renderer_->GetPuck()->IsShown());
  EXPECT_EQ(renderer_->pointer()->shown, 1);
  // The pose went as a copy: the command still holds 7.5 after the caller wrote -1.
  PostSceneCommand<render::SetPlayerPoseCommand>(3, pose);
  pose.nodes[1].position[1] = 3.0f;
  const auto* queued = dynamic_cast<const render::SetPlayerPoseCommand*>(queue_->commands().GetAt(0));
  ASSERT_NE(queued, nullptr);
  EXPECT_FLOAT_EQ(queued->pose().nodes[1].position[1], -1.0f);
  Run();
  // Hide and release take the puck and the pointer away again.
  PostSceneCommand<render::HidePuckCommand>();
  PostSceneCommand<render::HidePointerCommand>();
  Run();
  EXPECT_FALSE(renderer_->GetPuck()->IsShown());
  EXPECT_EQ(renderer_->pointer()->shown, 0);
}

TEST_F(Commands, SlotsOutsideTheirTablesDoNothing) {
  const float matrix[12] = {};
  for (int32_t slot : {-1, 24, 1000}) {
    PostSceneCommand<render::CreatePlayerModelCommand>(slot);
    PostSceneCommand<render::SetPlayerMarkerCommand>(slot, 1u, 1u);
    PostSceneCommand<render::ShowPlayerModelCommand>(slot);
    PostSceneCommand<render::DeletePlayerModelCommand>(slot);
  }
  for (int32_t slot : {-1, 3, 7}) {
    PostSceneCommand<render::CreateRefereeModelCommand>(slot);
    PostSceneCommand<render::SetRefereeMatrixCommand>(slot, matrix);
  }
  for (int32_t slot : {-1, 32, 99}) {
    PostSceneCommand<render::CreatePlacedObjectCommand>(slot, "net");
    PostSceneCommand<render::SetPlacedObjectMatrixCommand>(slot, matrix);
  }
  // A slot inside the table but without a model.
  PostSceneCommand<render::SetPlayerArrowsCommand>(2, 3u, nullptr);
  PostSceneCommand<render::SetRefereePoseCommand>(0, render::PoseCopy{});
  Run();
  for (uint32_t slot = 0; slot < render::PlayerVisuals::kPlayerSlots; ++slot) EXPECT_EQ(model(slot), nullptr);
  for (uint32_t slot = 0; slot < render::PlayerVisuals::kRefereeSlots; ++slot)
    EXPECT_EQ(visuals().GetRefereeModel(slot), nullptr);
  for (int32_t slot = 0; slot < 32; ++slot) EXPECT_EQ(renderer_->placed(slot), nullptr);
}

// ---- Entities ----

using SceneEntities = SceneFixture;

TEST_F(SceneEntities, PackedPosesBecomeRenderUnits) {
  struct Row {
    render::PackedPose pose;
    float x, height, along;
    uint16_t angle;
  };
  const Row rows[] = {
      {{0, 0, 0, 0}, 0.0f, 0.0f, 0.0f, 32768},
      {{0, 0, 0, 512}, 0.0f, 0.0f, 0.0f, 0},
      {{4900, -10000, 0, 256}, 490.0f, 0.0f, -1000.0f, 16384},
      {{-30, 70, 115, 1023}, -3.0f, 11.5f, 7.0f, 32832},
  };
  for (const Row& row : rows) {
    float p[3];
    uint16_t angle = 0;
    render::PackedPoseToRender(row.pose, p, angle);
    EXPECT_FLOAT_EQ(p[0], row.x);
    EXPECT_FLOAT_EQ(p[1], row.height);
    EXPECT_FLOAT_EQ(p[2], row.along);
    EXPECT_EQ(angle, row.angle) << "heading " << row.pose.heading;
  }
}

TEST_F(SceneEntities, CreationNeedsAFreeFigureAndAKnownTypeAndQueuesNothingOtherwise) {
  for (uint32_t slot = 0; slot < 13; ++slot) match_.captions[{0, slot}] = Caption(slot + 1, "P", slot, 6, 0);
  render::SceneEntityManager& entities = Entities();
  Run();
  for (uint32_t bad : {5u, 8u, 31u}) {
    EXPECT_EQ(entities.CreateSceneEntity(bad), nullptr) << bad;
  }
  EXPECT_EQ(Queued(), 0u);
  // A roster slot that names nobody binds nothing.
  EXPECT_EQ(entities.CreateSceneEntity(PlayerState(20, 1)), nullptr);
  EXPECT_EQ(Queued(), 0u);
  for (uint32_t slot = 0; slot < 12; ++slot) ASSERT_NE(entities.CreateSceneEntity(PlayerState(slot, 0)), nullptr);
  Run();
  EXPECT_EQ(entities.CreateSceneEntity(PlayerState(12, 0)), nullptr);  // a 13th player
  ASSERT_NE(entities.CreateSceneEntity(render::kEntityOfficial), nullptr);
  Run();
  EXPECT_EQ(entities.CreateSceneEntity(render::kEntityOfficial), nullptr);
  render::SceneEntity* puck = entities.CreateSceneEntity(render::kEntityPuck);
  ASSERT_NE(puck, nullptr);
  Run();
  EXPECT_EQ(entities.CreateSceneEntity(render::kEntityPuck), nullptr);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_TRUE(renderer_->GetPuck()->IsShown());
  for (uint32_t slot = 0; slot < 12; ++slot) EXPECT_NE(model(slot), nullptr);
  // A released player frees his figure (hidden, kept) for the next one.
  entities.ReleaseSceneEntity(&entities.player(4));
  entities.ReleaseSceneEntity(puck);
  Run();
  EXPECT_EQ(model(4)->visible, 0);
  EXPECT_FALSE(renderer_->GetPuck()->IsShown());
  EXPECT_EQ(entities.CreateSceneEntity(PlayerState(12, 0)), &entities.player(4));
}

TEST_F(SceneEntities, ANetMadeAgainTakesTheSlotNoLiveNetHolds) {
  render::SceneEntityManager& entities = Entities();
  render::SceneEntity* a = entities.CreateSceneEntity(render::kEntityNet | 64);
  render::SceneEntity* b = entities.CreateSceneEntity(render::kEntityNet);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A replay releases the first net and makes it again: it must not take slot 1.
  entities.ReleaseSceneEntity(a);
  a = entities.CreateSceneEntity(render::kEntityNet | 64);
  ASSERT_NE(a, nullptr);
  a->pose = {0, -2650, 0, 0};
  b->pose = {0, 2650, 0, 512};
  entities.ApplyPose(*a);
  entities.ApplyPose(*b);
  Run();
  EXPECT_EQ(static_cast<render::NetFigure*>(a)->net_index, 0u);
  EXPECT_EQ(static_cast<render::NetFigure*>(b)->net_index, 1u);
  ASSERT_NE(renderer_->placed(0), nullptr);
  ASSERT_NE(renderer_->placed(1), nullptr);
  EXPECT_FLOAT_EQ(renderer_->placed(0)->matrix.m[11], -265.0f);
  EXPECT_FLOAT_EQ(renderer_->placed(1)->matrix.m[11], 265.0f);
  // An unchanged pose queues nothing.
  entities.ApplyPose(*b);
  EXPECT_EQ(Queued(), 0u);
  entities.ReleaseSceneEntity(b);
  Run();
  EXPECT_EQ(renderer_->placed(1), nullptr);
  EXPECT_NE(renderer_->placed(0), nullptr);
  entities.ReleaseSceneEntity(a);
}

TEST_F(SceneEntities, ReleaseGoesByTheFigureNotByARewrittenStateWord) {
  // A replay frame may give any figure any state word: the manager's own figures are
  // unbound and kept, a net is deleted and its slot freed, whatever type the word says.
  render::SceneEntityManager& entities = Entities();
  match_.captions[{0, 2}] = Caption(7, "Lindqvist", 21, 6, 0);
  render::SceneEntity* player = entities.CreateSceneEntity(PlayerState(2, 0));
  render::SceneEntity* official = entities.CreateSceneEntity(render::kEntityOfficial);
  render::SceneEntity* puck = entities.CreateSceneEntity(render::kEntityPuck);
  render::SceneEntity* net = entities.CreateSceneEntity(render::kEntityNet | 64);
  ASSERT_TRUE(player && official && puck && net);
  player->state = render::kEntityNet;
  official->state = render::kEntityPointer;
  puck->state = render::kEntitySkater;
  net->state = render::kEntityPuck;
  for (render::SceneEntity* e : {player, official, puck, net}) entities.ReleaseSceneEntity(e);
  Run();
  EXPECT_FALSE(entities.player(0).bound);
  EXPECT_FALSE(entities.official().bound);
  EXPECT_FALSE(entities.puck().in_use);
  EXPECT_EQ(renderer_->placed(0), nullptr);
  // Each is there to be made again, the net in the slot it left.
  EXPECT_EQ(entities.CreateSceneEntity(PlayerState(2, 0)), &entities.player(0));
  EXPECT_EQ(entities.CreateSceneEntity(render::kEntityOfficial), &entities.official());
  EXPECT_EQ(entities.CreateSceneEntity(render::kEntityPuck), &entities.puck());
  net = entities.CreateSceneEntity(render::kEntityNet);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(static_cast<render::NetFigure*>(net)->net_index, 0u);
  entities.ReleaseSceneEntity(net);
}

TEST_F(SceneEntities, BindDressesTheModelAndSizesThePlayer) {
  struct Row {
    uint32_t feet, inches;
    float s, g;
  };
  const Row rows[] = {{5, 0, 0.916667f, 0.958333f}, {6, 0, 1.1f, 1.05f}, {6, 3, 1.145833f, 1.072917f}};
  uint32_t slot = 0;
  for (const Row& row : rows) {
    match_.captions[{1, slot}] = Caption(100 + slot, "Lindqvist", 21, row.feet, row.inches);
    auto* p = static_cast<render::PlayerFigure*>(Entities().CreateSceneEntity(PlayerState(slot, 1)));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->height_scale, row.s, 1e-5f);
    EXPECT_NEAR(p->girth_scale, row.g, 1e-5f);
    ++slot;
  }
  Run();
  const render::PlayerModel* m = model(2);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "Lindqvist");
  EXPECT_EQ(m->number, 21u);
  EXPECT_EQ(m->playerId, 102u);
  EXPECT_EQ(m->side, 1u);
  EXPECT_EQ(m->visible, 1);
  EXPECT_EQ(m->markerMode, 0u);
  EXPECT_EQ(m->arrowCount, 0u);
}

TEST_F(SceneEntities, MarkersAndArrowsFollowTheStateWord) {
  // c: marker colour index, t: pass-target colour index.
  struct Row {
    const char* what;
    uint32_t c, t;
    bool carrier, arrows_on, target_on;
    uint32_t arrow_bits;
    uint32_t mode, colour, arrow_count;
  };
  const Row rows[] = {
      {"user 2 carries", 2, 0, true, true, true, 3, 2, 0xFF0F28FF, 3},
      {"user 2 without the puck", 2, 0, false, true, true, 0, 3, 0xFF0F28FF, 0},
      {"computer carrier, grey", 13, 0, true, true, true, 0, 1, 0xFF969696, 0},
      {"user 5 aimed at, targets on", 5, 4, false, true, true, 0, 4, 0xFFDE00DE, 0},
      {"user 5 aimed at, targets off", 5, 4, false, true, false, 0, 0, 0xFFDE640F, 0},
      {"pass target only", 0, 6, false, true, true, 0, 4, 0xFF44ECF7, 0},
      {"carrier, arrows off", 1, 0, true, false, true, 3, 2, 0xFFE10A0A, 0},
      {"more arrows than headings", 1, 0, true, true, true, 7, 2, 0xFFE10A0A, 3},
      {"index 14 acts as none", 14, 0, true, true, true, 0, 0, 0, 0},
      {"pass target 15 acts as none", 3, 15, true, true, true, 2, 2, 0xFF78E15A, 2},
  };
  match_.captions[{0, 0}] = Caption(1, "A", 1, 6, 0);
  match_.headings = {0, 256, 512};
  game::AnimController controller;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    entities_.reset();
    Run();
    match_.arrows = row.arrows_on;
    match_.target = row.target_on;
    render::SceneEntity* e = Entities().CreateSceneEntity(PlayerState(0, 0));
    ASSERT_NE(e, nullptr);
    e->controller = &controller;
    e->state = PlayerState(0, 0, (row.carrier ? 1u << 17 : 0u) | row.c << 18 | row.arrow_bits << 25 | row.t << 28);
    Entities().ApplyPose(*e);
    Run();
    const render::PlayerModel* m = model(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->markerMode, row.mode);
    if (row.mode != 0) {
      EXPECT_EQ(m->markerColour, row.colour);
    }
    EXPECT_EQ(m->arrowCount, row.arrow_count);
    // Each heading h points at (h + 768) x 64.
    for (uint32_t i = 0; i < m->arrowCount; ++i)
      EXPECT_EQ(m->arrowAngles[i], static_cast<uint16_t>((match_.headings[i] + 768u) * 64u));
  }
  // The carrier loses the puck and no colour remains: one ClearMarker, then nothing.
  auto* p = static_cast<render::PlayerFigure*>(&Entities().player(0));
  p->state = PlayerState(0, 0, 1u << 17 | 13u << 18);
  Entities().ApplyPose(*p);
  Run();
  EXPECT_EQ(model(0)->markerMode, 1u);
  p->state = PlayerState(0, 0);
  Entities().ApplyPose(*p);
  const uint32_t first = Queued();
  Run();
  EXPECT_EQ(model(0)->markerMode, 0u);
  Entities().ApplyPose(*p);
  EXPECT_EQ(Queued(), first - 1) << "the marker is cleared once";
}

TEST_F(SceneEntities, ThePuckGlowsOnlyInLivePlayAndNeverWhenStill) {
  render::SceneEntityManager& entities = Entities();
  render::SceneEntity* puck = entities.CreateSceneEntity(render::kEntityPuck);
  ASSERT_NE(puck, nullptr);
  render::PuckHighlight highlight;
  uint32_t state = render::kEntityPuck;
  highlight.Set(render::kPuckHighlightHotColour, state);
  EXPECT_EQ(state & (1u << 18 | 1u << 22), 1u << 18 | 1u << 22);
  highlight.Set(render::kPuckHighlightColour, state);
  EXPECT_EQ(state & (1u << 18 | 1u << 22), 1u << 18);
  puck->state = state;
  entities.ApplyPose(*puck);
  Run();
  EXPECT_EQ(renderer_->GetPuck()->trail_colour(), render::kPuckHighlightColour);
  EXPECT_TRUE(renderer_->GetPuck()->trail_active());
  highlight.Clear(state);
  EXPECT_EQ(state & (1u << 18), 0u);
  puck->state = state;
  entities.ApplyPose(*puck);
  Run();
  EXPECT_FALSE(renderer_->GetPuck()->trail_active());
  // During a replay, or with the puck still (bit 7), the glow stays off.
  for (const bool replay : {true, false}) {
    match_.replay = replay;
    puck->state = render::kEntityPuck | 1u << 18 | (replay ? 0u : 1u << 7);
    entities.ApplyPose(*puck);
    Run();
    EXPECT_FALSE(renderer_->GetPuck()->trail_active());
    puck->state = render::kEntityPuck;
    entities.ApplyPose(*puck);
    Run();
  }
}

// A figure is drawn facing the way the simulation heads him: the art faces -z, and the
// transform the figure hands the model turns -z onto the heading's direction (game x
// and y are render x and z), so a camera ahead of him sees his face.
using FigureFacing = SceneFixture;

TEST_F(FigureFacing, AFigureFacesHisHeading) {
  struct Row {
    uint16_t heading;  // 1024 per turn, 0 along +x, 256 along +y
    float x, y;        // the heading's direction on the rink
  } rows[] = {{0, 1, 0}, {256, 0, 1}, {512, -1, 0}, {768, 0, -1}, {128, 0.7071f, 0.7071f}};
  match_.captions[{0, 0}] = Caption(1, "A", 1, 6, 0);
  game::AnimController controller;
  render::SceneEntity* e = Entities().CreateSceneEntity(PlayerState(0, 0));
  ASSERT_NE(e, nullptr);
  e->controller = &controller;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.heading);
    e->pose.heading = row.heading;
    Entities().ApplyPose(*e);
    Run();
    const render::PlayerModel* m = model(0);
    ASSERT_NE(m, nullptr);
    const render::TransformSample& s = m->motion.current();
    opal3d::Matrix world;
    opal3d::MatrixIdentity(&world);
    opal3d::MatrixSetRotationXYZ(s.angles[0], s.angles[1], s.angles[2], &world);
    opal3d::Vec3 facing;
    opal3d::TransformPoint(opal3d::Vec3{0, 0, -1}, world, &facing);
    EXPECT_NEAR(facing.x, row.x, 1e-3f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-3f);
    EXPECT_NEAR(facing.z, row.y, 1e-3f);
  }
}

TEST_F(SceneEntities, AJointChainIsWalkedFromTheRootAndABrokenOneGivesTheGroundPoint) {
  game::PoseNodeArray pose;
  pose.nodes.resize(4);
  pose.nodes[0].y = 10.0f;
  pose.nodes[1] = {0, 0.0f, 5.0f, 0.0f, {}, 0};
  pose.nodes[2] = {0, 1.0f, 0.0f, 0.0f, {}, 1};
  opal3d::Matrix world;
  opal3d::MatrixIdentity(&world);
  opal3d::MatrixSetTranslation(100.0f, 0.0f, -50.0f, &world);
  opal3d::Vec3 p = render::GetJointWorldPosition(pose, 2, world);
  EXPECT_FLOAT_EQ(p.x, 101.0f);
  EXPECT_FLOAT_EQ(p.y, 15.0f);
  EXPECT_FLOAT_EQ(p.z, -50.0f);
  struct Broken {
    const char* what;
    int32_t joint;
    int32_t parent_of_2, parent_of_3;
  };
  const Broken rows[] = {{"a cycle", 2, 3, 2}, {"a parent past the array", 2, 9, 0}, {"a negative parent", 2, -1, 0},
                         {"a joint past the array", 7, 1, 0}};
  for (const Broken& row : rows) {
    pose.nodes[2].parent = row.parent_of_2;
    pose.nodes[3].parent = row.parent_of_3;
    p = render::GetJointWorldPosition(pose, row.joint, world);
    EXPECT_FLOAT_EQ(p.x, 100.0f) << row.what;
    EXPECT_FLOAT_EQ(p.y, 0.0f) << row.what;
    EXPECT_FLOAT_EQ(p.z, -50.0f) << row.what;
  }
  // A chain longer than 33 nodes stops too.
  game::PoseNodeArray deep;
  deep.nodes.resize(40);
  for (int32_t i = 1; i < 40; ++i) deep.nodes[static_cast<size_t>(i)].parent = i - 1;
  p = render::GetJointWorldPosition(deep, 39, world);
  EXPECT_FLOAT_EQ(p.x, 100.0f);
}

TEST_F(SceneEntities, EntityPointsAndTheirPlaceOnTheLastFrame) {
  render::SceneEntityManager entities;
  render::SceneEntity* net = entities.CreateSceneEntity(render::kEntityNet);
  ASSERT_NE(net, nullptr);
  net->pose = {100, 2000, 0, 0};
  int32_t points[9];
  render::GetEntityWorldPoints(*net, points);
  const int32_t expected[9] = {100 << 16, 2000 << 16, 500 << 16, 100 << 16, 2000 << 16, 0, 100 << 16, 2000 << 16, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(points[i], expected[i], 8) << i;
  // A pose far off the rink (a peer's replay frame may carry any words) saturates.
  net->pose = {0, 0, 32767, 0};
  render::GetEntityWorldPoints(*net, points);
  EXPECT_EQ(points[2], INT32_MAX);  // the raised point, 50 above the top
  EXPECT_NEAR(points[5], 32767 * 65536, 256);
  entities.ReleaseSceneEntity(net);

  // A camera at the origin looking along +z on a 640 x 480 screen, its viewport the
  // right half.
  render::ViewState view;
  int32_t screen[2] = {};
  const int32_t ahead[3] = {0, 1000 << 16, 0};
  EXPECT_FALSE(render::ProjectWorldPointToScreen(view, ahead, screen));
  view.valid = true;
  opal3d::MatrixIdentity(&view.top);
  view.viewport[2] = 0.5f;
  view.scale_x = 160.0f;
  view.offset_x = 160.0f;
  view.scale_y = 240.0f;
  view.offset_y = 240.0f;
  view.screen_width = 640.0f;
  view.screen_height = 480.0f;
  render::GetViewSnapshot().Publish(view);
  const render::ViewState read = render::GetViewSnapshot().Read();
  render::GetViewSnapshot().Publish(render::ViewState{});
  ASSERT_TRUE(render::ProjectWorldPointToScreen(read, ahead, screen));
  EXPECT_EQ(screen[0], 0);
  EXPECT_EQ(screen[1], 0);
  // Half a distance to the side: a quarter of the viewport right of its centre; up is
  // up the screen (smaller y).
  const int32_t right_up[3] = {500 << 16, 1000 << 16, 500 << 16};
  ASSERT_TRUE(render::ProjectWorldPointToScreen(read, right_up, screen));
  EXPECT_EQ(screen[0], 16384);
  EXPECT_EQ(screen[1], -16384);
  // Level with the eye or behind it: no place on the screen (not a mirrored one).
  for (const int32_t along : {0, -1000 << 16}) {
    const int32_t point[3] = {500 << 16, along, 500 << 16};
    EXPECT_FALSE(render::ProjectWorldPointToScreen(read, point, screen)) << along;
  }
}

// ---- The live match through the scene snapshot ----

using SceneSnapshot = SceneFixture;

TEST_F(SceneSnapshot, AMatchDrivesTheFiguresAndAHumanCarriersArrowsArrive) {
  simrun::RunnerOptions options;
  options.data_root = GLACIER_DATA_DIR;
  options.frames = 4000;
  options.cues = true;
  options.line_change = 0;  // one line each: the figures keep their players
  options.monkey = true;    // a person on side 0, so a human carries the puck
  options.monkey_seed = 5;
  render::ScenePresentation presentation;
  options.make_slots = [&presentation]() -> std::unique_ptr<game::SnapshotSlots> {
    auto scene = std::make_unique<render::SceneSnapshot>();
    presentation.SetScene(scene.get());
    return scene;
  };
  options.presentation = &presentation;
  {
    simrun::MatchRunner runner(options);
    ASSERT_TRUE(runner.error().empty()) << runner.error();
    std::array<uint32_t, 12> ids{};
    bool arrows_seen = false;
    for (int frame = 0; frame < options.frames && !runner.Over() && !(arrows_seen && frame > 400); ++frame) {
      runner.Advance();
      Run();
      if (frame < 200) continue;  // the skate-out
      int shown = 0;
      for (uint32_t slot = 0; slot < 12; ++slot) {
        const render::PlayerModel* m = model(slot);
        if (!m || !m->visible) continue;
        ++shown;
        if (frame == 200) ids[slot] = m->playerId;
        EXPECT_EQ(m->playerId, ids[slot]) << "slot " << slot << " frame " << frame;
        if (m->arrowCount == 0) continue;
        arrows_seen = true;
        const game::PassArrowTable& table = game::g_PassArrowTable;
        ASSERT_LE(m->arrowCount, table.count);
        for (uint32_t i = 0; i < m->arrowCount; ++i)
          EXPECT_EQ(m->arrowAngles[i], static_cast<uint16_t>((table.headings[i] + 768u) * 64u));
      }
      ASSERT_EQ(shown, 12) << "frame " << frame;
      ASSERT_NE(visuals().GetRefereeModel(0), nullptr);  // shown while the referee is on the ice
      EXPECT_NE(renderer_->placed(0), nullptr);
      EXPECT_NE(renderer_->placed(1), nullptr);
      EXPECT_EQ(renderer_->placed(2), nullptr);
    }
    EXPECT_TRUE(arrows_seen) << "no human carrier was given pass arrows";
    EXPECT_TRUE(renderer_->GetPuck()->IsShown());
  }
  presentation.SetScene(nullptr);
  Run();
  // The match is gone: its figures' models went with it.
  for (uint32_t slot = 0; slot < 12; ++slot) EXPECT_EQ(model(slot), nullptr);
  EXPECT_EQ(renderer_->placed(0), nullptr);
}

// A replay's own claims: a recorded player in a slot the match left free, dressed as his
// kind word says, and the subject marker in slot 14, which the match never claims; both
// drawn while claimed and gone once released.
TEST_F(SceneSnapshot, AReplaysOwnClaimsDrawTheMarkerAndAPlayerOffTheIce) {
  match_.captions[{1, 4}] = Caption(77, "Orrin", 12, 6, 0);
  {
    render::SceneSnapshot scene(&match_);
    ASSERT_EQ(scene.ClaimPlayerSlot(0x0000), 0);
    const uint32_t away_slot4 = 0x8000u | (4u << 9);
    EXPECT_FALSE(scene.ClaimReplaySlot(0, away_slot4)) << "a slot the match holds";
    EXPECT_FALSE(scene.ClaimReplaySlot(game::kPuckSnapshotSlot, 3)) << "only players and the marker";
    EXPECT_FALSE(scene.ClaimReplaySlot(game::kReplayMarkerSlot, 3)) << "the marker slot takes the marker's kind";
    EXPECT_EQ(scene.GetSlot(game::kReplayMarkerSlot), nullptr);

    ASSERT_TRUE(scene.ClaimReplaySlot(5, away_slot4));
    ASSERT_TRUE(scene.ClaimReplaySlot(game::kReplayMarkerSlot, 9));
    game::SnapshotEntry* marker = scene.GetSlot(game::kReplayMarkerSlot);
    ASSERT_NE(marker, nullptr);
    marker->x = 100;
    marker->y = -2000;
    scene.GetSlot(5)->x = 100;
    scene.GetSlot(5)->y = -2000;
    scene.ApplyPlayers();
    scene.ApplyNets();
    Run();
    const render::SceneEntity* player = scene.entity(5);
    ASSERT_NE(player, nullptr);
    const auto* figure = static_cast<const render::PlayerFigure*>(player);
    ASSERT_NE(model(figure->index), nullptr);
    EXPECT_TRUE(model(figure->index)->visible);
    EXPECT_EQ(model(figure->index)->playerId, 77u);
    ASSERT_EQ(renderer_->pointer()->shown, 1);
    float at[3];
    uint16_t angle = 0;
    render::PackedPoseToRender(render::PackedPose{100, -2000, 0, 0}, at, angle);
    EXPECT_FLOAT_EQ(renderer_->pointer()->matrix.m[9], at[0]);
    EXPECT_FLOAT_EQ(renderer_->pointer()->matrix.m[11], at[2]);

    scene.ReleaseSlot(game::kReplayMarkerSlot);
    scene.ReleaseSlot(5);
    Run();
    EXPECT_EQ(renderer_->pointer()->shown, 0);
    EXPECT_EQ(scene.GetSlot(game::kReplayMarkerSlot), nullptr);
    EXPECT_FALSE(model(figure->index) != nullptr && model(figure->index)->visible);
  }
  Run();
}

// A replay hides live figures its frames lack: the claim and entry stay, the figure goes
// (the model and the puck are no longer shown), and showing the slot again takes a figure
// with the animation link the slot had, or was given while hidden.
TEST_F(SceneSnapshot, AHiddenSlotKeepsItsClaimButNotItsFigure) {
  match_.captions[{0, 3}] = Caption(41, "Vatanen", 8, 6, 0);
  {
    render::SceneSnapshot scene(&match_);
    game::SnapshotHiding* hiding = scene.Hiding();
    ASSERT_NE(hiding, nullptr);
    const int slot = scene.ClaimPlayerSlot(3u << 9);
    ASSERT_EQ(slot, 0);
    ASSERT_EQ(scene.ClaimPuckSlot(3), game::kPuckSnapshotSlot);
    game::AnimController first, second;
    scene.SetFigureAnimation(1, &first);
    scene.ApplyPlayers();
    scene.ApplyPuck();
    Run();
    const auto* figure = static_cast<const render::PlayerFigure*>(scene.entity(slot));
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(model(figure->index), nullptr);
    ASSERT_TRUE(model(figure->index)->visible);
    ASSERT_TRUE(renderer_->GetPuck()->IsShown());

    hiding->SetSlotHidden(slot, true);
    hiding->SetSlotHidden(game::kPuckSnapshotSlot, true);
    hiding->SetSlotHidden(5, true);  // not claimed: nothing to hide
    scene.SetFigureAnimation(1, &second);
    scene.ApplyPlayers();
    scene.ApplyPuck();
    Run();
    EXPECT_TRUE(scene.IsPresent(slot));
    EXPECT_TRUE(scene.IsSlotHidden(slot));
    EXPECT_FALSE(scene.IsSlotHidden(5));
    EXPECT_NE(scene.GetSlot(slot), nullptr);
    EXPECT_EQ(scene.entity(slot), nullptr);
    EXPECT_FALSE(model(figure->index) != nullptr && model(figure->index)->visible);
    EXPECT_FALSE(renderer_->GetPuck()->IsShown());

    hiding->SetSlotHidden(slot, false);
    hiding->SetSlotHidden(game::kPuckSnapshotSlot, false);
    scene.ApplyPlayers();
    scene.ApplyPuck();
    Run();
    const render::SceneEntity* back = scene.entity(slot);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->controller, &second);
    const auto* shown = static_cast<const render::PlayerFigure*>(back);
    ASSERT_NE(model(shown->index), nullptr);
    EXPECT_TRUE(model(shown->index)->visible);
    EXPECT_EQ(model(shown->index)->playerId, 41u);
    EXPECT_TRUE(renderer_->GetPuck()->IsShown());

    hiding->SetSlotHidden(slot, true);
    scene.ReleaseSlot(slot);  // a release ends the hiding with the claim
    EXPECT_FALSE(scene.IsSlotHidden(slot));
  }
  Run();
}

}  // namespace
}  // namespace render_test
