/*
 * Carries the match from the game thread to the renderer in whole-frame copies. PublishSceneFeed
 * gathers a frame, stores it under a lock and posts a command; on the window thread that command
 * first carries out a pending reset, then takes the newest frame and applies it. The made and
 * dressed marks belong to the window thread, so ResetSceneFeed leaves a request instead of
 * clearing them.
 */
#include "app/scene_feed.h"

#include <algorithm>

#include "game/actor.h"
#include "game/anim_controller.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/skeleton_pose.h"
#include "game/snapshot.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "opal3d/matrix.h"
#include "render/broadcast_camera.h"
#include "render/hockey_renderer.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/scene_command_queue.h"

namespace app {

namespace {

// Rink units to render units; render axes: x across, y up, z along the rink.
constexpr float kRenderScale = 0.1f;
// A 6-foot player's height and girth scales.
constexpr float kHeightScale = 1.1f;
constexpr float kGirthScale = (kHeightScale + 1.0f) / 2.0f;
constexpr float kRefereeScale = 1.1f;
constexpr const char* kNetModel = "net";

// A 10-bit heading (1024 a turn) as a render angle (65536 a turn).
uint16_t RenderAngle(uint32_t heading) { return static_cast<uint16_t>((512u - heading) * 64u); }

// The game's y runs along the rink and its z is height, so the two swap: (100, 200, 30) becomes
// (10, 3, 20).
void RenderPosition(const game::SnapshotEntry& e, float out[3]) {
  out[0] = static_cast<float>(e.x) * kRenderScale;
  out[1] = static_cast<float>(e.z) * kRenderScale;
  out[2] = static_cast<float>(e.y) * kRenderScale;
}

// A turn about the vertical axis with a place, scaled on all three axes.
void Placement(const game::SnapshotEntry& e, float scale, float out[12]) {
  opal3d::Matrix m;
  // The extra 16384 is a quarter turn. Heading 0 gives 32768, then 49152; heading 768 gives 49152,
  // and the sum 65536 wraps to 0 in the 16-bit cast.
  opal3d::MatrixRotationY(static_cast<uint16_t>(RenderAngle(e.heading) + 16384u), &m);
  float p[3];
  RenderPosition(e, p);
  for (int i = 0; i < 9; ++i) out[i] = m.m[i] * scale;
  std::copy(p, p + 3, out + 9);
}

// Returns false before it writes to out when there is no controller or no evaluated node. A longer
// skeleton is cut to its first kMaxNodes nodes.
bool CopyPose(game::Actor& actor, render::PoseCopy& out) {
  if (!actor.anim_controller) return false;
  const game::PoseNodeArray* nodes = actor.anim_controller->pose().Evaluate();
  if (!nodes || nodes->nodes.empty()) return false;
  out.count = static_cast<uint32_t>(std::min<size_t>(nodes->nodes.size(), render::PoseCopy::kMaxNodes));
  for (uint32_t i = 0; i < out.count; ++i) {
    const game::PoseNode& n = nodes->nodes[i];
    out.nodes[i].position[0] = n.x;
    out.nodes[i].position[1] = n.y;
    out.nodes[i].position[2] = n.z;
    std::copy(n.angles.begin(), n.angles.end(), out.nodes[i].angles);
  }
  return true;
}

}  // namespace

bool SceneFeed::Gather(SceneFeedFrame& out) {
  if (!game::g_Teams[0] || !game::g_Teams[1]) return false;
  SceneFeedFrame f;
  int next = 0;
  for (int side = 0; side < 2; ++side) {
    for (game::Player* p : game::g_Teams[side]->on_ice) {
      if (!p || !p->snapshot || !p->entry || next >= SceneFeedFrame::kPlayers) continue;
      SceneFeedFrame::Player& fig = f.players[static_cast<size_t>(next)];
      // The slot is counted only once its pose is copied, so figures stay packed: if the second of
      // three players has no pose, the third takes slot 1. A slot can therefore change player
      // between frames, which Apply notices by the id.
      if (!CopyPose(*p, fig.pose)) continue;
      ++next;
      fig.present = true;
      // The mask keeps the low 12 bits, so 0x1234 becomes 0x234, and the id + 1 that Apply stores
      // cannot wrap to 0.
      fig.player_id = static_cast<uint32_t>(p->entry->PlayerId()) & 0xFFFu;
      fig.side = static_cast<uint32_t>(side);
      fig.goalie = p->entry->IsGoalie() ? 1 : 0;
      RenderPosition(*p->snapshot, fig.position);
      fig.angles[1] = static_cast<uint16_t>(RenderAngle(p->snapshot->heading) + 16384u);
      fig.scale[0] = fig.scale[2] = kGirthScale;
      fig.scale[1] = kHeightScale;
    }
  }
  if (game::GameController* gc = game::g_GameController) {
    if (game::Referee* r = gc->referee; r && r->snapshot && CopyPose(*r, f.referee_pose)) {
      f.referee = true;
      Placement(*r->snapshot, kRefereeScale, f.referee_matrix);
    }
  }
  // Without a puck the camera is worked out for the point 0, 0.
  float puck[3] = {0.0f, 0.0f, 0.0f};
  if (game::Puck* p = game::g_Puck; p && p->snapshot) {
    f.puck = true;
    RenderPosition(*p->snapshot, f.puck_position);
    std::copy(f.puck_position, f.puck_position + 3, puck);
  }
  // The cast gives null both for no slots and for slots of another type; the frame then has no
  // nets.
  if (auto* table = dynamic_cast<game::SnapshotTable*>(game::GetSnapshotSlots())) {
    const int slots[2] = {game::kNetSnapshotSlotA, game::kNetSnapshotSlotB};
    for (int n = 0; n < 2; ++n) {
      if (!table->IsPresent(slots[n])) continue;
      f.net[static_cast<size_t>(n)] = true;
      Placement(*table->GetSlot(slots[n]), 1.0f, f.net_matrix[n]);
    }
  }
  const opal3d::Matrix camera = render::BroadcastCamera(puck[0], puck[2]);
  std::copy(camera.m, camera.m + 12, f.camera);
  out = f;
  return true;
}

void SceneFeed::Apply(const SceneFeedFrame& f, render::HockeyRenderer& renderer) {
  if (render::PlayerVisuals* visuals = renderer.GetPlayerVisuals()) {
    for (size_t i = 0; i < f.players.size(); ++i) {
      const SceneFeedFrame::Player& fig = f.players[i];
      render::PlayerModel* model = visuals->GetPlayerModel(static_cast<uint32_t>(i));
      // An empty slot hides its model but keeps it and its dressed_ mark, so the same player
      // coming back is not dressed again.
      if (!fig.present) {
        if (model) model->visible = 0;
        continue;
      }
      // After Reset made_ is false, so a model is created even if the renderer still returns one.
      // A failed creation leaves made_ false and is tried again with the next frame.
      if (!made_[i] || !model) {
        model = visuals->CreatePlayerModel(static_cast<uint32_t>(i));
        made_[i] = model != nullptr;
        dressed_[i] = 0;
      }
      if (!model) continue;
      // Storing id + 1 lets 0 mean undressed: player 0 is stored as 1, player 7 as 8. Side and
      // goalie are passed on only when this value changes.
      if (dressed_[i] != fig.player_id + 1) {
        model->SetPlayer(fig.player_id, fig.side, fig.goalie, "", 0, 0, false);
        model->ClearMarker();
        model->SetArrows(0, nullptr);
        dressed_[i] = fig.player_id + 1;
      }
      model->visible = 1;
      model->PushTransform(fig.position, fig.angles, fig.scale);
      model->SetPose(fig.pose);
    }
    if (f.referee) {
      if (!referee_made_) referee_made_ = visuals->CreateRefereeModel(0) != nullptr;
      if (render::RefereeModel* ref = visuals->GetRefereeModel(0)) {
        ref->visible = 1;
        ref->SetMatrix(f.referee_matrix);
        ref->SetPose(f.referee_pose);
      }
    }
  }
  if (render::PuckModel* puck = renderer.GetPuck(); puck && f.puck) {
    if (!puck_made_) {
      puck->Load();
      puck->Show();
      puck_made_ = true;
    }
    const uint32_t still[2] = {0, 0};
    puck->PushTransform(f.puck_position, still);
  }
  for (int n = 0; n < 2; ++n) {
    if (!f.net[static_cast<size_t>(n)]) continue;
    if (!net_made_[static_cast<size_t>(n)]) {
      renderer.CreatePlacedObject(n, kNetModel);
      renderer.ShowPlacedObject(n);
      net_made_[static_cast<size_t>(n)] = true;
    }
    renderer.SetPlacedObjectMatrix(n, f.net_matrix[n]);
  }
}

// Deletes nothing in the renderer; the cleared marks make the next Apply create and dress afresh.
// No lock is needed, as mutex_ guards just latest_ and fresh_.
void SceneFeed::Reset() {
  made_.fill(false);
  dressed_.fill(0);
  referee_made_ = false;
  puck_made_ = false;
  net_made_.fill(false);
}

// Overwrites a frame not yet taken. Dropping it loses nothing lasting, since each frame holds the
// full state and not a change.
void SceneFeed::Publish(const SceneFeedFrame& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = frame;
  fresh_ = true;
}

// A frame is handed out once: if two ticks publish before their two commands run, the first
// command takes the newer frame and the second applies nothing.
bool SceneFeed::TakeLatest(SceneFeedFrame& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fresh_) return false;
  out = latest_;
  fresh_ = false;
  return true;
}

namespace {

// The one feed of glacier, between its game thread and its window thread.
struct GlacierFeed {
  SceneFeed feed;
  SceneFeedFrame gathered;  // game thread
  SceneFeedFrame applied;   // window thread
  std::mutex reset_mutex;
  bool reset = false;
};

GlacierFeed& Feed() {
  static GlacierFeed* feed = new GlacierFeed();  // lives until exit: both threads use it
  return *feed;
}

class ApplySceneFeedCommand final : public render::SceneCommand {
 public:
  void Apply(render::HockeyRenderer* renderer) override {
    GlacierFeed& g = Feed();
    {
      // The reset must come before the take, so that the frame applied next builds its figures
      // anew.
      std::lock_guard<std::mutex> lock(g.reset_mutex);
      if (g.reset) {
        g.feed.Reset();
        g.reset = false;
      }
    }
    if (renderer && g.feed.TakeLatest(g.applied)) g.feed.Apply(g.applied, *renderer);
  }
};

}  // namespace

void PublishSceneFeed() {
  if (!render::g_SceneCommandQueue) return;
  GlacierFeed& g = Feed();
  // Without a match no command is posted, so a reset asked for meanwhile waits for the next
  // match's first frame.
  if (!SceneFeed::Gather(g.gathered)) return;
  g.feed.Publish(g.gathered);
  render::PostSceneCommand<ApplySceneFeedCommand>();
}

void ResetSceneFeed() {
  GlacierFeed& g = Feed();
  std::lock_guard<std::mutex> lock(g.reset_mutex);
  g.reset = true;
}

}  // namespace app
