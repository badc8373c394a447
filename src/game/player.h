#pragma once
// A skater or goalie on the ice: an animated figure bound to a roster entry of its
// team, registered with the object registry and drawn from its snapshot entry.
#include <cstdint>

#include "game/animated_figure.h"

namespace game {

class Team;
struct TeamController;

class Player : public AnimatedFigure {
 public:
  // Puts the roster entry's player on the ice in on-ice slot `slot` at (x, y).
  Player(Team* team, std::uint8_t roster_index, std::uint8_t slot, std::int32_t start_x, std::int32_t start_y);
  ~Player() override;

  void SyncRenderNode() override;
  std::uint8_t GetRole() const override { return position; }
  ContactFacts GetContactFacts() const override;
  std::uint8_t EventControllerByte() const override;

  // The speed argument of this frame's animation update; 0 leaves the channels'
  // rates as the current action set them.
  float AnimationSpeed() const;
  // Works through the contact list the registry filled this frame, then clears it.
  void ProcessContacts();
  std::int32_t FaceoffStrength() const;
  void StartPuckLockout();
  void GetStickPoint(RinkVector& out) const;

  // Puck possession: the code of the blue line he last crossed with the puck, the
  // per-possession fields cleared when he gives the puck up, and the action that
  // receives a pass aimed at him.
  std::int32_t BlueLineCrossingCode() const;
  void ClearPossessionFields();
  void SetPassReception();
  // From his roster entry: the league player id, and whether he is a goalie.
  std::uint16_t PlayerId() const;
  bool IsGoalie() const;

  Team* team;
  std::uint8_t side;
  std::uint8_t net_block = 0;
  std::uint8_t roster_index;
  std::uint8_t slot;
  std::uint8_t position;  // line position; 5 is the goalie
  std::uint32_t flags = 0;     // bit 0 excludes the player from the board and contact pass
  std::uint32_t requests = 0;
  std::int32_t move_kind = 0;   // the move in progress, read by the penalty tests and the puck
  std::int32_t move_param = 0;  // the move's parameter (the shot kind of the shooting actions)
  std::int16_t timer2 = 0;
  // The code of the blue line he last crossed with the puck (kept by the stand-in
  // until skaters track their crossings).
  std::uint8_t blue_line_crossing = 0;
  TeamController* controller = nullptr;
};

constexpr std::uint32_t kPlayerFlagExcluded = 1;

}  // namespace game
