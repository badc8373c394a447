#pragma once
// The scene entities: the game thread's mirror of what the renderer draws for a match
// (up to 12 players, the referee, the puck, the two nets and the replay pointer). The
// match writes a packed pose, a state word and a lean word into each entity every tick;
// ApplyPose turns them into render units and the entity queues the render commands that
// move its figure on the window thread. No entity draws or reads renderer state.
//
// The state word (as the replay frames carry it, so it may come from the network):
//   bits 0-4 type (0 or 1 player, 2 referee, 3 puck, 4 net, 9 replay pointer)
//   bit 6 net: which net;  bit 7 puck: no spin and no highlight
//   bits 9-13 player: roster slot;  puck: spin step (0..24, 15 degrees each)
//   bit 15 player: side (0 home);  bit 17 player: carries the puck
//   bit 18 puck: highlight on;  bits 18-21 player: marker colour index
//   bit 22 puck: the highlight's second colour;  bit 24 player: fighting
//   bits 25-27 player: pass arrows;  bits 28-31 player: pass-target colour index
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "opal3d/matrix.h"
#include "render/pose_copy.h"

namespace game {
class AnimController;
struct PoseNodeArray;
}  // namespace game

namespace render {

// The 4-bit colour indices of markers and pass targets; 14 and 15 (never sent by the
// game, but possible in a replay frame from the network) show as entry 0.
constexpr std::array<uint32_t, 14> kMarkerColourTable = {
    0xFF000000, 0xFFE10A0A, 0xFF0F28FF, 0xFF78E15A, 0xFFDE640F, 0xFFDE00DE, 0xFF44ECF7,
    0xFF8C50C8, 0xFFFFFF41, 0xFF00641E, 0xFF420474, 0xFFD2BA26, 0xFF113F1B, 0xFF969696};
uint32_t MarkerColour(uint32_t index);

// The puck highlight colours: the slow glow, and the fast one above 159 units.
constexpr uint32_t kPuckHighlightColour = 0x80A4A4FF;
constexpr uint32_t kPuckHighlightHotColour = 0x80FF3C63;

enum SceneEntityType : uint32_t {
  kEntitySkater = 0,
  kEntityGoalie = 1,
  kEntityOfficial = 2,
  kEntityPuck = 3,
  kEntityNet = 4,
  kEntityPointer = 9,
};

// Whole rink units (x across, y along, z height) and a 10-bit heading.
struct PackedPose {
  int16_t x = 0, y = 0, z = 0;
  uint16_t heading = 0;
};

class SceneEntityManager;

class SceneEntity {
 public:
  explicit SceneEntity(SceneEntityManager& manager) : manager_(manager) {}
  virtual ~SceneEntity() = default;
  SceneEntity(const SceneEntity&) = delete;
  SceneEntity& operator=(const SceneEntity&) = delete;
  // Queues the commands that bring the figure to the entity's state.
  virtual void Submit() {}
  uint32_t type() const { return state & 31u; }

  PackedPose pose;
  uint32_t lean = 0;
  uint32_t state = 0;
  game::AnimController* controller = nullptr;
  // Render units (x across, height, along) and a 16-bit angle, from the packed pose.
  float render_position[3] = {0.0f, 0.0f, 0.0f};
  uint16_t render_angle = 0;

 protected:
  SceneEntityManager& manager_;
};

// The view matrix (rotation about the vertical axis by the render angle plus a quarter
// turn, the render position as translation) of nets, the referee and the pointer.
opal3d::Matrix UprightMatrix(const SceneEntity& entity);

class PlayerFigure final : public SceneEntity {
 public:
  PlayerFigure(SceneEntityManager& manager, uint32_t index);
  ~PlayerFigure() override;
  void Submit() override;
  // Reads who the figure is from the state word and the match's rosters; false (the
  // figure stays free) when the roster slot has no entry or record.
  bool Bind(uint32_t state_word);
  void Unbind();
  // The figure's world matrix (rotation from its three angles, scale, position),
  // rebuilt after each Submit.
  const opal3d::Matrix& WorldMatrix();

  uint32_t index;
  bool bound = false;
  bool first_bind = true;
  uint8_t roster_slot = 0;
  float height_scale = 1.0f, girth_scale = 1.0f;
  std::string name;
  uint32_t player_id = 0, side = 0, goalie = 0, number = 0, face = 0;
  bool visor = false;
  float position[3] = {};
  uint16_t angles[3] = {};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  uint8_t fighter_sent = 0;
  uint32_t marker_mode = 0;
  int32_t puck_node = -1;  // the "PUCK" joint of the pose, once looked up
  bool puck_node_looked_up = false;

 private:
  void SubmitMarker();
  opal3d::Matrix world_{};
  bool world_valid_ = false;
};

class OfficialFigure final : public SceneEntity {
 public:
  OfficialFigure(SceneEntityManager& manager, uint32_t slot) : SceneEntity(manager), slot(slot) {}
  ~OfficialFigure() override;
  void Submit() override;
  void Bind();
  void Unbind();

  uint32_t slot;
  bool bound = false;
  bool first_bind = true;
  opal3d::Matrix matrix{};
};

class PuckFigure final : public SceneEntity {
 public:
  using SceneEntity::SceneEntity;
  ~PuckFigure() override;
  void Submit() override;

  bool in_use = false;
  bool first_show = true;
  bool highlight_on = false;
  float position[3] = {};
  uint16_t spin = 0;
};

class NetFigure final : public SceneEntity {
 public:
  NetFigure(SceneEntityManager& manager, uint32_t net_index);
  ~NetFigure() override;
  void Submit() override;

  uint32_t net_index;
  float last_position[3] = {-1.0f, -1.0f, -1.0f};
  uint16_t last_angle = 0;
};

class AuxFigure final : public SceneEntity {
 public:
  explicit AuxFigure(SceneEntityManager& manager);
  ~AuxFigure() override;
  void Submit() override;
};

// What a player figure shows of its player, as the match's rosters tell it.
struct RosterCaption {
  uint32_t player_id = 0;
  bool goalie = false;
  bool visor = false;
  std::string last_name;
  uint32_t number = 0;  // 0 when the league has no jersey number for him
  uint32_t face = 0;
  uint32_t height_feet = 6, height_inches = 0;
};

// The match's answers the entities need; the game's own by default.
class SceneMatchSource {
 public:
  virtual ~SceneMatchSource() = default;
  // The player at a roster slot of a side (0 home, 1 away); false when there is none.
  virtual bool Caption(uint32_t side, uint32_t roster_slot, RosterCaption& out) const;
  // The "passing_arrows" and "passing_target" settings.
  virtual bool PassingArrows() const;
  virtual bool PassingTarget() const;
  // The pass-arrow headings of the human puck carrier (10-bit) this tick.
  virtual uint32_t PassArrowHeadings(uint16_t* out, uint32_t capacity) const;
  // True while a replay clip or a manual replay plays (no puck highlight then).
  virtual bool ReplayPlaying() const;
};

class SceneEntityManager {
 public:
  static constexpr uint32_t kPlayerFigures = 12;
  static constexpr uint32_t kPlacedSlots = 32;

  // Creates the 12 player figures, the referee's and the puck's; the puck is shown.
  explicit SceneEntityManager(const SceneMatchSource* source = nullptr);
  // Deletes every figure; their destructors queue the removal of the renderer's models.
  ~SceneEntityManager();
  SceneEntityManager(const SceneEntityManager&) = delete;
  SceneEntityManager& operator=(const SceneEntityManager&) = delete;

  // The entity for a state word, or null (no free figure, or an unknown type).
  SceneEntity* CreateSceneEntity(uint32_t state_word);
  void ReleaseSceneEntity(SceneEntity* entity);
  // The packed pose in render units, then the entity's Submit.
  void ApplyPose(SceneEntity& entity);
  void SetPuckShown(bool shown);
  // The puck (while shown), then each bound player figure; null at the end.
  SceneEntity* FirstFigure();
  SceneEntity* NextFigure();

  PlayerFigure& player(uint32_t index) { return *players_[index]; }
  OfficialFigure& official() { return *official_; }
  PuckFigure& puck() { return *puck_; }
  bool puck_shown() const { return puck_shown_; }
  const SceneMatchSource& source() const { return *source_; }
  // The camera's off-screen-arrow flag, read by the render bridge.
  std::atomic<uint8_t> offscreen_arrows{0};

 private:
  friend class NetFigure;
  const SceneMatchSource* source_;
  std::unique_ptr<SceneMatchSource> own_source_;
  std::array<std::unique_ptr<PlayerFigure>, kPlayerFigures> players_;
  std::unique_ptr<OfficialFigure> official_;
  std::unique_ptr<PuckFigure> puck_;
  std::array<bool, kPlacedSlots> net_slots_{};  // placed-object slots held by live nets
  bool puck_shown_ = true;
  uint32_t iteration_ = 0;
};

// The render position and angle of a packed pose.
void PackedPoseToRender(const PackedPose& pose, float out_position[3], uint16_t& out_angle);

// The world point of a joint of an evaluated pose under a world matrix: the joint's
// chain of parents down to node 0, each node's rotation and position applied in turn.
// A chain that leaves the array, repeats a node or runs past 33 nodes gives the world
// matrix's own point (the figure's ground point).
opal3d::Vec3 GetJointWorldPosition(const game::PoseNodeArray& pose, int32_t joint, const opal3d::Matrix& world);

// The rink point (whole units) of the "PUCK" joint of a player figure's pose; false when
// the figure has no pose or no such joint.
bool ProjectFigurePuckNode(PlayerFigure& carrier, int32_t& x, int32_t& y);

// Three 16.16 rink points (x, along, height) of an entity for the camera: 500 units
// above its feet, then its feet twice.
void GetEntityWorldPoints(const SceneEntity& entity, int32_t out[9]);

// The last drawn frame's view, published by the window thread after each viewport render.
struct ViewState {
  bool valid = false;
  opal3d::Matrix top{};  // the render-state stack's top: world to view
  float viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as screen fractions
  float scale_x = 1.0f, scale_y = 1.0f, offset_x = 0.0f, offset_y = 0.0f;
  float screen_width = 0.0f, screen_height = 0.0f;
};

class ViewSnapshot {
 public:
  void Publish(const ViewState& view);
  ViewState Read() const;

 private:
  mutable std::mutex mutex_;
  ViewState view_;
};
ViewSnapshot& GetViewSnapshot();
// Window thread: the render driver's current view into the program's snapshot.
void PublishCurrentView();

// A 16.16 rink point (x, along, height) on the last frame's screen: 16.16 offsets from
// the viewport's centre in viewport widths and heights. False before any frame or for a
// point level with or behind the eye.
bool ProjectWorldPointToScreen(const ViewState& view, const int32_t point[3], int32_t out[2]);

// The simulation's puck highlight: asks the puck entity's state word for the glow.
class PuckHighlight {
 public:
  void Set(uint32_t colour, uint32_t& puck_state);
  void Clear(uint32_t& puck_state);
  bool on() const { return on_; }
  uint32_t colour() const { return colour_; }

 private:
  uint32_t colour_ = 0;
  bool on_ = false;
};

}  // namespace render
