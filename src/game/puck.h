#pragma once
// The match's one puck: free, carried, held by a goalie or dead. A motion function
// chosen from that state moves it every frame; possession, shots, deflections, board
// bounces and the goal nets change its course.
#include <cstdint>
#include <memory>

#include "game/actor.h"

namespace game {

class Player;
class Team;
struct NetSurface;
struct NetTravel;

// The speed of the last shot for display: whole units of speed * 100 / 190.
extern std::int32_t g_LastShotSpeed;
// 1 when the last shot was a one-timer: set by the one-timer's release, cleared by
// every other shot and release.
extern std::uint8_t g_LastShotOneTimer;

class Puck : public Actor {
 public:
  using MotionFn = void (Puck::*)();
  enum State : std::uint16_t {
    kFree = 1,
    kCarried = 2,
    kHeld = 4,
    kDead = 8,
    kStateMask = 15,
    kHidden = 16,
    kKeptStateBits = 32 | 64 | 128,  // kept by every state change
  };
  // How the puck left its last carrier (the shot flags).
  enum ShotFlag : std::int32_t {
    kShotOpenNet = 0x20,
    kShotAfterBlueLine = 4,
    kShotTaken = 8,
    kShotSlap = 128,
    kShotStickMove = 0x200,
    kShotHighGoal = 0x400,
    kShotNone = 0x800,
  };
  // The tumble modes the presentation draws.
  enum TumbleMode : std::int32_t { kTumbleFlat = 2, kTumbling = 3, kSpinning = 4 };
  static constexpr std::uint8_t kNetEntered = 128;

  Puck();
  ~Puck() override;

  void SyncRenderNode() override;
  ContactFacts GetContactFacts() const override;
  // The board bounce: CheckBoards has filled the contact point and the board tangent.
  std::int32_t OnCollision() override;

  // Possession.
  void SetCarrier(Player* player, Team* team);
  void SetHeld();
  void SetPassTarget(Player* player);
  bool IsPossessedBy(const Team* team) const;
  bool LastCarrierSideIs(const Team* team) const;
  bool WasLastCarrier(const Player* player) const;
  Player* LastCarrier() const;
  // The team defending the half the puck is in, and the player in its on-ice slot 5
  // (null when that slot is empty).
  Team* DefendingTeam() const;
  Player* DefendingGoalie() const;
  std::int32_t ClearContacts() {
    contact_count = 0;
    return 1;
  }
  void PlaceForFaceoff(std::int32_t px, std::int32_t py, std::int32_t spot);

  bool IsCarried() const { return (state & kStateMask) == kCarried && carrier != nullptr; }
  bool IsFree() const { return (state & kStateMask) == kFree; }
  bool IsHidden() const { return (state & kHidden) != 0; }

  // Per-frame steps: think (countdowns, pass target, zone memory), the rules' blue-line
  // code, the effects before the board test, and the motion functions.
  void Think();
  void RuleStep();
  void UpdateEffects();
  void RunMotion() {
    if (motion != nullptr) (this->*motion)();
  }
  void FreeMotion();
  void CarriedMotion();
  void HeldMotion();

  // Shots, deflections and the goal nets.
  void Shoot(std::int32_t target_x, std::int32_t target_y, std::int32_t lift, std::int32_t shot_speed,
             std::int32_t accuracy, std::int32_t shooter_facing, std::int32_t aim_offset);
  void DeflectOffPlayer(Player* player);
  void CheckNet();
  void InNetBounce();
  // Kind 0 wide of the net, 1 the outside of the net, 2 the crossbar, 3 a post.
  // other_side_gained marks a shot that ended on an opposing skater's stick.
  void PostShotEvent(std::int32_t shot_kind, bool other_side_gained = false);
  void StartTumble(std::int32_t axis);

  std::int16_t shot_countdown = 0;
  std::int16_t pass_countdown = 0;
  std::int16_t deflection_countdown = 0;
  std::int16_t tumble_axis = 0;
  std::uint8_t parity = 0;
  std::uint8_t blue_line_code = 0;
  std::int32_t shot_flags = 0;
  std::int32_t release_value = 0;
  std::uint16_t state = kFree | kHidden;
  Team* possessing_team = nullptr;
  // Frame ticks the possessing team has held the puck; 0 when possession changes or ends.
  std::uint32_t possession_ticks = 0;
  Team* controlling_team = nullptr;
  Player* carrier = nullptr;
  Player* pass_target = nullptr;
  // The last carrier's roster index and side, -1 before anyone has carried the puck.
  std::int32_t last_carrier_slot = -1;
  std::int32_t last_carrier_side = -1;
  std::uint8_t zone_memory = 0;
  std::uint16_t frames_in_zone = 0;
  std::int32_t shot_origin_x = 0, shot_origin_y = 0;
  std::int32_t own_net_guard = 0;
  std::int32_t net_flag = 0;
  MotionFn motion = nullptr;
  std::int32_t tumble_mode = 0;
  std::int32_t tumble_counter = 0;
  // Set when the running shot has posted its shot event: a shot posts one at most.
  bool shot_reported = false;
  std::unique_ptr<AnimController> animation;

 private:
  void SetState(std::uint16_t s) { state = static_cast<std::uint16_t>((state & kKeptStateBits) | s); }
  void ShortHandedClear();
  // The goal-net test past the net flag; the goalie's move kind 55 ends with a shot.
  // Its steps: the travel near a net, a travel that misses the mouth (the netting
  // and the posts from outside), a travel through the mouth (crossbar, post, own net,
  // a carrier reaching round the post, or a goal).
  void MeetNet();
  bool NetTravelOf(NetTravel& travel) const;
  void MissTheMouth(const NetTravel& travel);
  void ThroughTheMouth(const NetTravel& travel, std::int32_t mx, std::int32_t my);
  void PlaceAtNet(const NetTravel& travel, std::int32_t mx, std::int32_t my, const NetSurface& surface);
  void MirrorOffGoalLine(const NetTravel& travel, std::int32_t mx, std::int32_t my);
  void ResetGoalieMove();
};

// The 24-zone entry code of a carried puck moving from one zone to another, zones as
// seen by a team attacking +y; 0 for a move that means nothing.
std::int32_t ZoneEntryCode(std::int32_t from, std::int32_t to);

extern Puck* g_Puck;

}  // namespace game
