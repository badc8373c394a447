/*
 * Turns packed game poses and state words into render commands for players, the referee, the puck,
 * nets and the pointer. SceneEntityManager picks a figure for a state word; ApplyPose then unpacks
 * the entity's pose into its render fields and calls Submit, which posts to the scene command
 * queue. Players, referee and puck are built with the manager and reused, while nets and pointers
 * are allocated on request and deleted on release. The remaining functions find joint positions
 * and project rink points through a view snapshot that a mutex guards.
 */
#include "render/scene_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/fixed_math.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/anim_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/skeleton_pose.h"
#include "game/team.h"
#include "opal3d/camera.h"
#include "opal3d/names.h"
#include "opal3d/render_state.h"
#include "render/figure_commands.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"

namespace render {

namespace {

// Packed pose units to render units. ProjectFigurePuckNode and GetEntityWorldPoints undo it with a
// factor of 10, and ProjectWorldPointToScreen has its own 0.1f, so all of them must change
// together.
constexpr float kRenderScale = 0.1f;
constexpr const char* kNetModel = "net";
constexpr float kRefereeScale = 1.1f;
// The deepest joint chain a pose may have.
constexpr int kMaxChain = 33;

constexpr size_t kLastNameByte = 32, kLastNameBytes = 20;

// Bits(w, 9, 5) is (w >> 9) & 31. The width must stay below 32, or the shift that builds the mask
// is undefined.
uint32_t Bits(uint32_t word, int low, int width) { return (word >> low) & ((1u << width) - 1u); }

// A colour index as the marker table reads it: 14 and 15 act as 0.
uint32_t ColourIndex(uint32_t index) { return index < kMarkerColourTable.size() ? index : 0; }

// The controller's evaluated pose as a plain copy; false without one.
bool CopyPose(game::AnimController* controller, PoseCopy& out) {
  // On false nothing has been written to out. Nodes past kMaxNodes are dropped.
  if (!controller) return false;
  const game::PoseNodeArray* nodes = controller->pose().Evaluate();
  if (!nodes || nodes->nodes.empty()) return false;
  out.count = static_cast<uint32_t>(std::min<size_t>(nodes->nodes.size(), PoseCopy::kMaxNodes));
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

uint32_t MarkerColour(uint32_t index) { return kMarkerColourTable[ColourIndex(index)]; }

void PackedPoseToRender(const PackedPose& pose, float out_position[3], uint16_t& out_angle) {
  // The cast keeps the low ten bits of the difference, so 1024 heading units make a full turn of
  // 65536, in the opposite sense: heading 0 gives 32768 and heading 256 gives 16384.
  out_angle = static_cast<uint16_t>((0xFE00u - pose.heading) << 6);
  out_position[0] = static_cast<float>(pose.x) * kRenderScale;
  // Height is z in the packed pose and y in render space, so the two change places here.
  out_position[1] = static_cast<float>(pose.z) * kRenderScale;
  out_position[2] = static_cast<float>(pose.y) * kRenderScale;
}

opal3d::Matrix UprightMatrix(const SceneEntity& entity) {
  opal3d::Matrix m;
  // Adds a quarter turn, 16384 of 65536; the cast wraps the sum. PlayerFigure::Submit adds the
  // same offset to its own angle.
  opal3d::MatrixRotationY(static_cast<uint16_t>(entity.render_angle + 16384u), &m);
  opal3d::MatrixSetTranslation(entity.render_position[0], entity.render_position[1], entity.render_position[2], &m);
  return m;
}

// ---- The match's answers ----

bool SceneMatchSource::Caption(uint32_t side, uint32_t roster_slot, RosterCaption& out) const {
  // A side above 1, a missing team or an empty record returns false before out is touched.
  const game::Team* team = side < 2 ? game::g_Teams[side] : nullptr;
  const game::TeamRosterEntry* entry = team ? team->RosterEntry(static_cast<int32_t>(roster_slot)) : nullptr;
  if (!entry || entry->record.empty()) return false;
  const game::GamePlayerRecord& r = entry->record;
  out.player_id = r.Raw(game::GamePlayerRecord::playerId);
  out.goalie = r.Raw(game::GamePlayerRecord::position) == game::GamePlayerRecord::kGoalieCode;
  // A goalie reports no visor, whatever the record's bit says.
  out.visor = !out.goalie && Bits(r.Word(16), 30, 1) != 0;
  out.face = Bits(r.Word(2), 3, 2);
  // The record stores the feet above five: a raw 1 means six feet.
  out.height_feet = 5 + r.Raw(game::GamePlayerRecord::heightFeet);
  out.height_inches = r.Raw(game::GamePlayerRecord::heightInches);
  // The last name: 20 bytes at byte 32 of the game record, ended by a zero when shorter.
  const auto* name = reinterpret_cast<const char*>(r.bytes()) + kLastNameByte;
  out.last_name.assign(name, strnlen(name, kLastNameBytes));
  return true;
}

// Without a game setup both passing options count as on.
bool SceneMatchSource::PassingArrows() const { return !core::g_GameSetup || core::g_GameSetup->passing_arrows != 0; }
bool SceneMatchSource::PassingTarget() const { return !core::g_GameSetup || core::g_GameSetup->passing_target != 0; }

uint32_t SceneMatchSource::PassArrowHeadings(uint16_t* out, uint32_t capacity) const {
  const game::PassArrowTable& table = game::g_PassArrowTable;
  // Limiting the count to the caller's capacity and to the table's own size keeps both the read
  // and the write inside their arrays.
  const uint32_t n = std::min({table.count, capacity, static_cast<uint32_t>(table.headings.size())});
  std::copy(table.headings.begin(), table.headings.begin() + n, out);
  return n;
}

bool SceneMatchSource::ReplayPlaying() const {
  return game::Presentation().ReplayState() != core::ReplayState::kLive;
}

// ---- Players ----

PlayerFigure::PlayerFigure(SceneEntityManager& manager, uint32_t index) : SceneEntity(manager), index(index) {}

// Without a queue PostSceneCommand returns early, so a figure may be destroyed after the queue has
// gone.
PlayerFigure::~PlayerFigure() { PostSceneCommand<DeletePlayerModelCommand>(static_cast<int32_t>(index)); }

// Dresses the figure from the roster entry that the state word names. On false no command has been
// posted and bound is unchanged, but marker_mode, roster_slot and side are already overwritten.
bool PlayerFigure::Bind(uint32_t state_word) {
  marker_mode = 0;
  roster_slot = static_cast<uint8_t>(Bits(state_word, 9, 5));
  side = Bits(state_word, 15, 1);
  RosterCaption caption;
  if (!manager_.source().Caption(side, roster_slot, caption)) return false;
  player_id = caption.player_id & 0xFFFu;
  goalie = caption.goalie ? 1 : 0;
  visor = caption.visor;
  // Cut one short of the command's capacity to leave room for the terminator.
  name = caption.last_name.substr(0, SetPlayerCommand::kNameCapacity - 1);
  number = caption.number;
  face = caption.face;
  const float feet = static_cast<float>(caption.height_feet) + static_cast<float>(caption.height_inches) / 12.0f;
  // Six feet gives a height of 1.1 and a girth of 1.05; six feet six gives about 1.19 and 1.10.
  // Girth thus changes at half the rate of height.
  height_scale = feet / 6.0f * 1.1f;
  girth_scale = (height_scale + 1.0f) / 2.0f;
  const auto slot = static_cast<int32_t>(index);
  // The model is created once and then only hidden and shown. Commands run in queue order, so the
  // creation has to be posted before the commands below that use the slot.
  if (first_bind) {
    first_bind = false;
    PostSceneCommand<CreatePlayerModelCommand>(slot);
  }
  PostSceneCommand<SetPlayerCommand>(slot, player_id, side, goalie, name.c_str(), number, face, visor);
  // marker_mode was set to 0 above; clearing the marker and arrows brings the renderer into line
  // with it, so nothing from the slot's previous player remains.
  PostSceneCommand<ClearPlayerMarkerCommand>(slot);
  PostSceneCommand<SetPlayerArrowsCommand>(slot, 0u, nullptr);
  PostSceneCommand<ShowPlayerModelCommand>(slot);
  bound = true;
  return true;
}

// Hides the model but keeps it for the next Bind. The controller is dropped because it belongs to
// the player who has left the slot.
void PlayerFigure::Unbind() {
  const auto slot = static_cast<int32_t>(index);
  PostSceneCommand<ClearPlayerMarkerCommand>(slot);
  PostSceneCommand<HidePlayerModelCommand>(slot);
  controller = nullptr;
  bound = false;
}

void PlayerFigure::Submit() {
  // CreateSceneEntity hands out figures with a null controller, so nothing is posted until the
  // holder has set one.
  if (!controller || !bound) return;
  const auto slot = static_cast<int32_t>(index);
  std::copy(render_position, render_position + 3, position);
  angles[0] = 0;
  angles[1] = static_cast<uint16_t>(render_angle + 16384u);
  // Negates the lean in 16 bits, then divides by 64: 0 stays 0, and 64 becomes 65472 and then
  // 1023. The inner cast must come before the shift; without it the upper bits of the 32-bit
  // negative would move down and give 65535.
  angles[2] = static_cast<uint16_t>(static_cast<uint16_t>(0u - (lean & 0xFFFFu)) >> 6);
  scale[0] = scale[2] = girth_scale;
  scale[1] = height_scale;
  // Position, angles and scale have just changed, so the cached matrix is stale; WorldMatrix
  // rebuilds it when next asked.
  world_valid_ = false;
  PostSceneCommand<PushPlayerTransformCommand>(slot, position, angles, scale);
  PoseCopy pose;
  if (CopyPose(controller, pose)) PostSceneCommand<SetPlayerPoseCommand>(slot, pose);
  const auto fighting = static_cast<uint8_t>(Bits(state, 24, 1));
  // Bit 24 is posted only when it differs from the value last sent, while the transform goes out
  // on each Submit.
  if (fighting != fighter_sent) {
    fighter_sent = fighting;
    PostSceneCommand<SetPlayerFighterCommand>(slot, fighting);
  }
  SubmitMarker();
}

// Chooses the marker from c (bits 18 to 21), t (bits 28 to 31) and the carrier bit 17. marker_mode
// holds the mode last posted, with 0 for none, and most branches compare against it to avoid
// posting the same marker again.
void PlayerFigure::SubmitMarker() {
  const auto slot = static_cast<int32_t>(index);
  const uint32_t c = ColourIndex(Bits(state, 18, 4));
  const uint32_t t = ColourIndex(Bits(state, 28, 4));
  const bool carrier = Bits(state, 17, 1) != 0;
  const SceneMatchSource& source = manager_.source();
  const auto clear = [&] {
    if (marker_mode != 0) {
      marker_mode = 0;
      PostSceneCommand<ClearPlayerMarkerCommand>(slot);
    }
  };
  if (c == 0) {
    if (t != 0 && source.PassingTarget()) {
      // Posted without comparing modes, so a new colour in t takes effect even while mode 4 is
      // already showing.
      marker_mode = 4;
      PostSceneCommand<SetPlayerMarkerCommand>(slot, 4u, MarkerColour(t));
    } else {
      clear();
    }
    return;
  }
  if (c == 13) {
    // The computer's puck carrier: grey, no arrows.
    if (carrier && marker_mode != 1) {
      marker_mode = 1;
      PostSceneCommand<SetPlayerMarkerCommand>(slot, 1u, MarkerColour(13));
    }
    return;
  }
  uint32_t mode = carrier ? 2 : 3;
  // A set t overrides the carrier's choice: mode 2 or 3 becomes 4 with the passing target on and 0
  // with it off. The colour still comes from c.
  if (t != 0) mode = source.PassingTarget() ? 4 : 0;
  if (mode != marker_mode) {
    marker_mode = mode;
    PostSceneCommand<SetPlayerMarkerCommand>(slot, mode, MarkerColour(c));
  }
  if (carrier && source.PassingArrows()) {
    uint16_t headings[8] = {};
    const uint32_t known = source.PassArrowHeadings(headings, 7);
    // The three-bit field and the capacity of 7 passed above both hold n to 7, inside the
    // eight-entry arrays.
    const uint32_t n = std::min(Bits(state, 25, 3), known);
    uint16_t arrows[8] = {};
    // Converts 1024 units a turn to 65536 and adds three quarters of a turn: heading 0 gives
    // 49152, and heading 256 gives 65536, which the cast wraps to 0.
    for (uint32_t i = 0; i < n; ++i) arrows[i] = static_cast<uint16_t>((headings[i] + 768u) * 64u);
    PostSceneCommand<SetPlayerArrowsCommand>(slot, n, arrows);
  } else {
    PostSceneCommand<SetPlayerArrowsCommand>(slot, 0u, nullptr);
  }
}

// Builds the matrix on demand from what Submit last stored. The reference is to the cache, whose
// contents change on the first call after another Submit.
const opal3d::Matrix& PlayerFigure::WorldMatrix() {
  if (!world_valid_) {
    opal3d::MatrixSetRotationXYZ(angles[0], angles[1], angles[2], &world_);
    opal3d::MatrixSetTranslation(position[0], position[1], position[2], &world_);
    opal3d::MatrixScale3x3(scale[0], scale[1], scale[2], &world_);
    world_valid_ = true;
  }
  return world_;
}

// ---- The referee ----

OfficialFigure::~OfficialFigure() { PostSceneCommand<DeleteRefereeModelCommand>(static_cast<int32_t>(slot)); }

void OfficialFigure::Bind() {
  const auto s = static_cast<int32_t>(slot);
  if (first_bind) {
    first_bind = false;
    PostSceneCommand<CreateRefereeModelCommand>(s);
  }
  PostSceneCommand<ShowRefereeModelCommand>(s);
  opal3d::MatrixIdentity(&matrix);
  bound = true;
}

void OfficialFigure::Unbind() {
  PostSceneCommand<HideRefereeModelCommand>(static_cast<int32_t>(slot));
  controller = nullptr;
  bound = false;
}

void OfficialFigure::Submit() {
  if (!bound || !controller) return;
  matrix = UprightMatrix(*this);
  PoseCopy pose;
  const bool posed = CopyPose(controller, pose);
  opal3d::Matrix sent = matrix;
  // Only the nine rotation terms grow by a tenth; the translation in m[9] to m[11] stays, so the
  // referee is enlarged about his own origin. The member matrix keeps the unscaled form.
  for (int i = 0; i < 9; ++i) sent.m[i] *= kRefereeScale;
  const auto s = static_cast<int32_t>(slot);
  PostSceneCommand<SetRefereeMatrixCommand>(s, sent.m);
  if (posed) PostSceneCommand<SetRefereePoseCommand>(s, pose);
}

// ---- The puck ----

PuckFigure::~PuckFigure() { PostSceneCommand<ReleasePuckCommand>(); }

void PuckFigure::Submit() {
  const bool still = Bits(state, 7, 1) != 0;
  const uint32_t step = std::min(Bits(state, 9, 5), 24u);
  // Fifteen degrees a step, at 65536 / 360 units a degree: step 6 gives 16384, and the cap of 24
  // is a whole turn, which the cast wraps to 0.
  spin = still ? 0 : static_cast<uint16_t>(core::FastFloatToInt(static_cast<float>(step) * 15.0f * 182.04445f));
  std::copy(render_position, render_position + 3, position);
  const bool wanted = Bits(state, 18, 1) != 0;
  if (wanted != highlight_on) {
    highlight_on = wanted;
    if (wanted && !still && !manager_.source().ReplayPlaying()) {
      PostSceneCommand<SetPuckHighlightCommand>(Bits(state, 22, 1) ? kPuckHighlightHotColour : kPuckHighlightColour);
    } else {
      // The puck is still, a replay is playing, or the highlight is no longer wanted. In the first
      // two cases resetting the flag makes the next Submit try again, so the highlight starts once
      // the puck moves in live play.
      highlight_on = false;
      PostSceneCommand<ClearPuckHighlightCommand>();
    }
  }
  const uint32_t words[2] = {spin, 0};
  PostSceneCommand<PushPuckTransformCommand>(position, words);
}

// Passes the highlight to PuckFigure::Submit through the puck's state word: bit 18 switches it on
// and bit 22 marks a colour other than kPuckHighlightColour. The colour itself is not carried, so
// any other value is drawn as kPuckHighlightHotColour.
void PuckHighlight::Set(uint32_t colour, uint32_t& puck_state) {
  if (on_ && colour_ == colour) return;
  colour_ = colour;
  on_ = true;
  puck_state |= 1u << 18;
  puck_state &= ~(1u << 22);
  if (colour != kPuckHighlightColour) puck_state |= 1u << 22;
}

void PuckHighlight::Clear(uint32_t& puck_state) {
  if (!on_) return;
  // Bit 22 may stay set: Submit reads it only while bit 18 is on, and Set rewrites it.
  puck_state &= ~(1u << 18);
  colour_ = 0;
  on_ = false;
}

// ---- Nets and the pointer ----

NetFigure::NetFigure(SceneEntityManager& manager, uint32_t net_index) : SceneEntity(manager), net_index(net_index) {}

NetFigure::~NetFigure() {
  // The deletion is queued before the slot is freed, so a net that takes the slot next has its
  // creation run after it.
  PostSceneCommand<DeletePlacedObjectCommand>(static_cast<int32_t>(net_index));
  if (net_index < SceneEntityManager::kPlacedSlots) manager_.net_slots_[net_index] = false;
}

void NetFigure::Submit() {
  // An unmoved net posts nothing; the last values sent are stored below for this test.
  if (std::equal(render_position, render_position + 3, last_position) && render_angle == last_angle) return;
  const opal3d::Matrix m = UprightMatrix(*this);
  PostSceneCommand<SetPlacedObjectMatrixCommand>(static_cast<int32_t>(net_index), m.m);
  std::copy(render_position, render_position + 3, last_position);
  last_angle = render_angle;
}

AuxFigure::AuxFigure(SceneEntityManager& manager) : SceneEntity(manager) {
  PostSceneCommand<ShowPointerCommand>();
  opal3d::Matrix m;
  // The pointer stands at the identity matrix until its first Submit.
  opal3d::MatrixIdentity(&m);
  PostSceneCommand<SetPointerMatrixCommand>(m.m);
}

AuxFigure::~AuxFigure() { PostSceneCommand<HidePointerCommand>(); }

void AuxFigure::Submit() {
  const opal3d::Matrix m = UprightMatrix(*this);
  PostSceneCommand<SetPointerMatrixCommand>(m.m);
}

// ---- The manager ----

SceneEntityManager::SceneEntityManager(const SceneMatchSource* source) : source_(source) {
  // The default source is owned here. One passed in is only borrowed and must outlive the manager.
  if (!source_) {
    own_source_ = std::make_unique<SceneMatchSource>();
    source_ = own_source_.get();
  }
  for (uint32_t i = 0; i < kPlayerFigures; ++i) players_[i] = std::make_unique<PlayerFigure>(*this, i);
  official_ = std::make_unique<OfficialFigure>(*this, 0);
  puck_ = std::make_unique<PuckFigure>(*this);
}

// The figures post their delete commands while the manager's other members still exist. Nets and
// pointers are not deleted here, so their holder must release them first: a net's destructor
// writes to net_slots_.
SceneEntityManager::~SceneEntityManager() {
  for (auto& p : players_) p.reset();
  official_.reset();
  puck_.reset();
}

// The low five bits of the state word select the kind of figure. Null means an unknown kind, no
// free figure or slot, or a player whose roster entry could not be read.
SceneEntity* SceneEntityManager::CreateSceneEntity(uint32_t state_word) {
  SceneEntity* made = nullptr;
  switch (state_word & 31u) {
    case kEntitySkater:
    case kEntityGoalie:
      for (auto& p : players_) {
        // Only the first unbound figure is tried. Bind's result depends on the state word, not on
        // the figure, so a failure would repeat for the others.
        if (p->bound) continue;
        std::fill(p->render_position, p->render_position + 3, -32768.0f);
        if (p->Bind(state_word)) made = p.get();
        break;
      }
      break;
    case kEntityOfficial:
      if (!official_->bound) {
        official_->Bind();
        made = official_.get();
      }
      break;
    case kEntityPuck:
      if (!puck_->in_use) {
        // The puck is loaded on its first use only; later uses just show it again.
        if (puck_->first_show) {
          puck_->first_show = false;
          PostSceneCommand<LoadPuckCommand>();
          const uint32_t words[2] = {0, 0};
          PostSceneCommand<PushPuckTransformCommand>(puck_->position, words);
        }
        puck_->in_use = true;
        PostSceneCommand<ShowPuckCommand>();
        made = puck_.get();
      }
      break;
    case kEntityNet: {
      // The lowest placed-object slot no live net holds, so a net made again after a
      // release never takes the other net's slot.
      const auto free = std::find(net_slots_.begin(), net_slots_.end(), false);
      // With each slot taken, made stays null and nothing is posted.
      if (free == net_slots_.end()) break;
      *free = true;
      const auto n = static_cast<uint32_t>(free - net_slots_.begin());
      auto* net = new NetFigure(*this, n);
      PostSceneCommand<CreatePlacedObjectCommand>(static_cast<int32_t>(n), kNetModel);
      PostSceneCommand<ShowPlacedObjectCommand>(static_cast<int32_t>(n));
      opal3d::Matrix identity;
      opal3d::MatrixIdentity(&identity);
      PostSceneCommand<SetPlacedObjectMatrixCommand>(static_cast<int32_t>(n), identity.m);
      net->Submit();
      made = net;
      break;
    }
    case kEntityPointer:
      made = new AuxFigure(*this);
      break;
    default:
      break;
  }
  if (made) {
    // The state is stored only after Bind or the net's Submit has run, so code called above must
    // use the state_word argument instead.
    made->state = state_word;
    made->controller = nullptr;
  }
  return made;
}

// Ends the caller's use of the entity. Players, referee and puck live on for the next request,
// while a net or pointer is destroyed, so the caller must drop its pointer in either case.
void SceneEntityManager::ReleaseSceneEntity(SceneEntity* entity) {
  if (!entity) return;
  // By which figure it is, not by the type in its state word: a replay frame from the
  // network may rewrite that word, and the manager's own figures are never deleted.
  if (entity == official_.get()) {
    official_->Unbind();
    return;
  }
  if (entity == puck_.get()) {
    puck_->in_use = false;
    PostSceneCommand<HidePuckCommand>();
    return;
  }
  for (auto& p : players_) {
    if (entity == p.get()) {
      p->Unbind();
      return;
    }
  }
  // What is left came from new in CreateSceneEntity. Deleting through the base pointer requires
  // SceneEntity to have a virtual destructor.
  delete entity;
}

void SceneEntityManager::ApplyPose(SceneEntity& entity) {
  // Unpacking must come first: Submit takes the place and angle from the render fields, not from
  // the pose.
  PackedPoseToRender(entity.pose, entity.render_position, entity.render_angle);
  entity.Submit();
}

// Works apart from in_use; FirstFigure returns the puck only when both flags allow it.
void SceneEntityManager::SetPuckShown(bool shown) {
  if (shown == puck_shown_) return;
  if (shown)
    PostSceneCommand<ShowPuckCommand>();
  else
    PostSceneCommand<HidePuckCommand>();
  puck_shown_ = shown;
}

// Starts a walk over the puck and then the bound players, which NextFigure continues until null.
// The cursor is a member, so walks cannot be nested; referee, nets and pointer are not visited.
SceneEntity* SceneEntityManager::FirstFigure() {
  iteration_ = 0;
  if (puck_->in_use && puck_shown_) return puck_.get();
  return NextFigure();
}

SceneEntity* SceneEntityManager::NextFigure() {
  while (iteration_ < kPlayerFigures) {
    PlayerFigure* p = players_[iteration_++].get();
    if (p->bound) return p;
  }
  return nullptr;
}

// ---- Joints, points and the screen ----

opal3d::Vec3 GetJointWorldPosition(const game::PoseNodeArray& pose, int32_t joint, const opal3d::Matrix& world) {
  // The figure's own origin, returned for a joint out of range, a bad parent index, a loop in the
  // parents or a chain longer than kMaxChain.
  const opal3d::Vec3 ground{world.m[9], world.m[10], world.m[11]};
  const auto count = static_cast<int32_t>(pose.nodes.size());
  if (joint < 0 || joint >= count) return ground;
  // The chain from the joint up to node 0.
  int32_t chain[kMaxChain];
  int n = 0;
  for (int32_t node = joint;;) {
    if (n == kMaxChain) return ground;
    for (int k = 0; k < n; ++k)
      if (chain[k] == node) return ground;
    chain[n++] = node;
    if (node == 0) break;
    node = pose.nodes[static_cast<size_t>(node)].parent;
    if (node < 0 || node >= count) return ground;
  }
  opal3d::Matrix current = world;
  // Goes from the root back to the joint, so each local transform is combined with its parent's
  // finished one: a chain stored as 5, 2, 0 is applied as 0, 2, 5. The last translation is the
  // joint's position.
  for (int k = n - 1; k >= 0; --k) {
    const game::PoseNode& p = pose.nodes[static_cast<size_t>(chain[k])];
    opal3d::Matrix local, next;
    opal3d::MatrixSetRotationYZX(p.angles[0], p.angles[1], p.angles[2], &local);
    opal3d::MatrixSetTranslation(p.x, p.y, p.z, &local);
    opal3d::MatrixMultiply(local, current, &next);
    current = next;
  }
  return opal3d::Vec3{current.m[9], current.m[10], current.m[11]};
}

bool ProjectFigurePuckNode(PlayerFigure& carrier, int32_t& x, int32_t& y) {
  if (!carrier.bound || !carrier.controller) return false;
  const game::PoseNodeArray* nodes = carrier.controller->pose().Evaluate();
  if (!nodes) return false;
  // The search runs once per figure and its result is kept, including -1 for no such node, so
  // poses given to the figure later must keep the same node order.
  if (!carrier.puck_node_looked_up) {
    carrier.puck_node_looked_up = true;
    const uint32_t uid = opal3d::NameHash("PUCK");
    carrier.puck_node = -1;
    for (size_t i = 0; i < nodes->nodes.size(); ++i)
      if (nodes->nodes[i].uid == uid) carrier.puck_node = static_cast<int32_t>(i);
  }
  if (carrier.puck_node < 0) return false;
  const opal3d::Vec3 p = GetJointWorldPosition(*nodes, carrier.puck_node, carrier.WorldMatrix());
  // Multiplying by 10 returns to rink units, cut to 16 bits: -12.5 gives -125, held as 65411 until
  // the signed cast below restores -125.
  x = static_cast<int32_t>(static_cast<uint16_t>(core::FastFloatToInt(p.x * 10.0f)));
  y = static_cast<int32_t>(static_cast<uint16_t>(core::FastFloatToInt(p.z * 10.0f)));
  // Rink points are signed: the 16-bit words read back as such.
  x = static_cast<int16_t>(x);
  y = static_cast<int16_t>(y);
  return true;
}

// Works from the packed pose, so the entity needs no earlier ApplyPose. The result is three
// triples of x, along and height in 16.16; the first is raised by 50 render units, which is 500
// rink units.
void GetEntityWorldPoints(const SceneEntity& entity, int32_t out[9]) {
  float p[3];
  uint16_t angle = 0;
  PackedPoseToRender(entity.pose, p, angle);
  // 16.16 rink points. A pose from a peer may lie far off the rink: the point saturates
  // rather than overflow.
  const auto fixed = [](float render) {
    // A pose x of 100 is 10 in render units and comes out as 10 * 10 * 65536 = 6553600, which is
    // 100 in 16.16.
    const double v = static_cast<double>(render) * 10.0 * 65536.0;
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
  };
  const int32_t x = fixed(p[0]), along = fixed(p[2]), height = fixed(p[1]);
  const int32_t raised = fixed(p[1] + 50.0f);
  const int32_t points[9] = {x, along, raised, x, along, height, x, along, height};
  std::copy(points, points + 9, out);
}

// The whole view is replaced under the lock, so Read cannot return a mix of two views.
void ViewSnapshot::Publish(const ViewState& view) {
  std::lock_guard<std::mutex> lock(mutex_);
  view_ = view;
}

ViewState ViewSnapshot::Read() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return view_;
}

ViewSnapshot& GetViewSnapshot() {
  // Built on the first call; the language runs this initialisation once even if two threads arrive
  // together.
  static ViewSnapshot snapshot;
  return snapshot;
}

void PublishCurrentView() {
  ViewState v;
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  const opal3d::Matrix* top = opal3d::GetTopMatrix();
  // Nothing is published without a viewport or matrix, so readers keep the previous view.
  if (!viewport || !top) return;
  v.valid = true;
  v.top = *top;
  const opal3d::tViewportSettings* s = viewport->GetSettings();
  v.viewport[0] = s->x;
  v.viewport[1] = s->y;
  v.viewport[2] = s->width;
  v.viewport[3] = s->height;
  opal3d::GetProjectionFactors(&v.scale_x, &v.scale_y, &v.offset_x, &v.offset_y);
  v.screen_width = static_cast<float>(opal3d::GetScreenWidth());
  v.screen_height = static_cast<float>(opal3d::GetScreenHeight());
  GetViewSnapshot().Publish(v);
}

bool ProjectWorldPointToScreen(const ViewState& view, const int32_t point[3], int32_t out[2]) {
  if (!view.valid) return false;
  // Takes 16.16 rink units to render units: 655360, which is 10, becomes 1. The point is ordered
  // x, along, height, so its last two values change places below.
  constexpr float kScale = 0.1f / 65536.0f;
  const opal3d::Vec3 world{static_cast<float>(point[0]) * kScale, static_cast<float>(point[2]) * kScale,
                           static_cast<float>(point[1]) * kScale};
  opal3d::Vec3 eye;
  opal3d::TransformPoint(world, view.top, &eye);
  eye.y = -eye.y;
  const float w = view.screen_width * view.viewport[2], h = view.screen_height * view.viewport[3];
  // A point level with or behind the eye has no place on the screen: its projection
  // would mirror through the centre and pass for one in front.
  if (!(eye.z > 0.0f) || w <= 0.0f || h <= 0.0f) return false;
  const float px = eye.x / eye.z * view.scale_x + view.offset_x;
  const float py = eye.y / eye.z * view.scale_y + view.offset_y;
  // The screen's centre is 0 and its edges are -32768 and 32768: px at a quarter of w gives (0.25
  // - 0.5) * 65536 = -16384. Points beyond the edges are not clipped and still return true.
  out[0] = static_cast<int32_t>((px / w - 0.5f) * 65536.0f);
  out[1] = static_cast<int32_t>((py / h - 0.5f) * 65536.0f);
  return true;
}

}  // namespace render
