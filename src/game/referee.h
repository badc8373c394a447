#pragma once
// The on-ice referee: created for a faceoff (or a fight), he skates in from the side,
// stops beside the faceoff point, drops the puck on cue, skates away and is deleted;
// during a fight he skates to the fighters and breaks the fight up.
#include <cstdint>

#include "game/animated_figure.h"

namespace game {

// The referee's replay figure code: posed on the referee skeleton, without a stick.
constexpr std::uint32_t kRefereeFigureCode = 2;

// The fight-going flag: set when the referee's break-up clip ends, which tells the
// fight code to end the fight; cleared when a fight begins and with every match.
extern std::uint8_t g_FightGoing;

class Referee : public AnimatedFigure {
 public:
  using StepFn = std::int32_t (*)(Referee& referee);
  enum State : std::int16_t {
    kWaiting = 0,
    kSkatingIn = 1,
    kStopping = 2,
    kStanding = 3,
    kDropping = 4,
    kLeaving = 5,
  };

  // Created at a faceoff or fight point; he starts 1500.0 off to the side.
  Referee(std::int32_t point_x, std::int32_t point_y);
  ~Referee() override;

  void SyncRenderNode() override;
  void OnAnimEvent(AnimEventKind kind, int result) override;

  // True when there is no period clock, or when it has moved more than 4.0 s below
  // its value at creation.
  bool IsDone() const;

  // The activity (from "ThinkPass"): 0 once he has left and may be deleted, else 1.
  static std::int32_t Activity(Referee& referee);
  // The movement (from "MovePass").
  static std::int32_t Move(Referee& referee);

  // Animation event handlers.
  void OnDropEvent();
  void OnDropEnd();
  void OnSkateOrBreakUpEnd();

  std::int16_t state = kWaiting;
  std::int32_t created_at = 0;
  StepFn activity = nullptr;  // returns 0 once he has left and may be deleted
  StepFn movement = nullptr;
};

}  // namespace game
