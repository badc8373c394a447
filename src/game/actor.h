#pragma once
// Everything that stands or moves on the ice: the shared state of skaters, goalies,
// the puck, the nets and the referee; motion under friction and gravity; contacts
// with the boards, the corner arcs and the glass.
#include <cstdint>

#include "game/rink.h"
#include "game/snapshot.h"

namespace game {

class Actor;
class AnimController;

// What the object registry needs to know of a puck or a player for its contact
// exceptions, read without knowing those classes.
struct ContactFacts {
  // Puck: its pass and shot countdowns and the side of its controlling team (-1 none).
  std::int16_t pass_countdown = 0;
  std::int16_t shot_countdown = 0;
  std::int32_t controlling_side = -1;
  // Player: his side (0 home, 1 away; -1 for actors that are not players).
  std::int32_t side = -1;
};

// The behaviour an actor runs in Think.
using BehaviourFn = void (*)(Actor& self);

// Called by CheckBoards when an actor that went out of play comes down or leaves the
// air space above the rink; the game controller installs its out-of-play handling.
using OutOfPlayHandler = void (*)(Actor& actor);
OutOfPlayHandler SetOutOfPlayHandler(OutOfPlayHandler handler);

enum ActorKind : std::uint16_t { kKindPlayer = 0, kKindPuck = 1, kKindGoalNet = 2, kKindReferee = 3 };
constexpr std::uint8_t kGoalieRole = 5;
constexpr int kMaxContacts = 13;
constexpr std::uint16_t kNoRegistrySlot = 0xFFFF;

class Actor {
 public:
  explicit Actor(std::uint16_t kind);
  virtual ~Actor() = default;
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  // Writes the actor's state into its snapshot entry.
  virtual void SyncRenderNode() {}
  // A player's line position (5 = goalie); 0 for everything else.
  virtual std::uint8_t GetRole() const { return 0; }
  // Reaction to a board contact found by CheckBoards, whose result it becomes.
  virtual std::int32_t OnCollision() { return 0; }
  // Read by the object registry (see ContactFacts).
  virtual ContactFacts GetContactFacts() const { return {}; }
  // Settings slot of the human controller driving this actor minus 1, or 255 for none:
  // the byte stamped into game events.
  virtual std::uint8_t EventControllerByte() const { return 255; }

  void SetPosition(std::int32_t px, std::int32_t py, std::int32_t pz);
  void StorePrevious() {
    prev_x = x;
    prev_y = y;
    prev_z = z;
  }
  void SetHeading(std::int32_t h);
  void SetThink(BehaviourFn fn) { behaviour = fn; }
  // Runs the behaviour only for an actor whose snapshot entry has a figure bound.
  void Think();
  void Step();
  // A frame's move: along the heading at the actor's speed, then up or down under
  // gravity. Defined here so that the move passes fold the step into their own code;
  // an actor on the ice that is not rising (nearly every one, every frame) does not
  // call out for the vertical part.
  void Move(std::int32_t ticks) {
    const std::int32_t t = static_cast<std::int16_t>(ticks);
    const RinkVector d = PolarVector(heading, speed * t);
    x += d.x;
    y += d.y;
    if (vertical_speed != 0 || z != 0) MoveVertically(t);
  }
  // Rise or fall for t ticks; a landing posts its event.
  void MoveVertically(std::int32_t t);
  void ApplyFriction(std::int32_t ticks);
  void PredictPosition(RinkVector& out, std::int32_t ticks) const;
  // Board, corner and glass test for an actor of the given radius (whole units).
  std::int32_t CheckBoards(std::int32_t board_radius);
  // Corner test on a point mirrored into the (+x, +y) corner; sets a, the contact
  // point and board contact. Returns true on contact.
  bool CornerContact(std::int32_t mx, std::int32_t my, std::int32_t board_radius, std::int32_t& arc_index);

  std::uint16_t kind;
  std::int32_t inactive = 0;
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t prev_x = 0, prev_y = 0, prev_z = 0;
  AnimController* anim_controller = nullptr;
  BehaviourFn behaviour = nullptr;
  std::int32_t snapshot_slot = 0;
  SnapshotEntry* snapshot = nullptr;
  std::int32_t reserved_word = 0;
  std::int16_t reserved_half = 0;
  std::int32_t speed = 0;
  std::int32_t base_speed = 0;
  std::uint16_t heading = 0;
  std::uint16_t desired_heading = 0;
  std::uint16_t facing = 0;
  std::uint16_t target_facing = 0;
  std::int32_t vertical_speed = 0;
  std::uint8_t zone = 0;
  std::int32_t reserved_a = 0;
  std::uint16_t registry_slot = 0;
  Actor* contacts[kMaxContacts] = {};
  std::uint16_t contact_count = 0;
  std::int32_t reserved_b = 0;
  std::int16_t int_x = 0, int_y = 0;
  std::int16_t contact_x = 0, contact_y = 0;
  std::uint16_t board_tangent = 0;
  std::uint16_t incoming_heading = 0;
  std::int16_t radius = 0;
  std::int32_t board_contact = 0;
  std::uint8_t out_of_play = 0;
};

// Adds a target point; the base of players and the referee.
class MovingFigure : public Actor {
 public:
  MovingFigure(std::uint16_t kind, std::int32_t start_x, std::int32_t start_y);
  bool NearTarget() const;
  bool NearTargetWide() const;
  bool NearSecondTarget() const;

  std::int32_t target_x = 0, target_y = 0;
  std::int32_t second_target_x = 0, second_target_y = 0;
};

// The corner arcs, one entry per heading of the first quadrant: the paths of the
// centre of a radius-400 actor (inner, radius 2400) and a radius-80 one (outer, 2720)
// along a corner of radius 2800 centred at (2100, 7200). Built once, read-only.
struct CornerArcTables {
  std::int16_t inner_x[256], inner_y[256];
  std::int16_t outer_x[256], outer_y[256];
};
const CornerArcTables& GetCornerArcTables();

}  // namespace game
