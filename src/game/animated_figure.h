#pragma once
// Figures that show what they do through animation: players, goalies and the
// referee. A figure's animation state is the action code now playing; changing it
// starts a record of that code on the figure's controller together with an event
// functor that calls the figure's handler for the code's family of actions when the
// clip passes its event frame or ends.
#include <cstdint>

#include "game/actor.h"
#include "game/situation.h"

namespace game {

class AnimatedFigure;

// The handler families an animation event reaches. The handlers belong to the
// figure classes (players, goalies, the referee); OnAnimEvent dispatches on them.
enum class AnimEventKind : std::uint8_t {
  kNone = 0,
  kRefereeSkateOrBreakUpEnd,
  kRefereeDrop,  // the referee's puck drop: the drop at the event, the end at the end
  kFight,
  kSmotherRecover,
  kPokeRecover,
  kBlockRecover,
  kBlockSlide,
  kCelebrate,
  kWarmUp,
  kHit,
  kLayFlat,
  kGetUp,
  kCheck,
  kSave,
  kSignal,
  kGoalieMove,
  kStanceAnimation,
  kClimb,
  kShot,
  kPass,
  kFaceoff,
  kTurn,
};

inline constexpr int kAnimEventKindCount = 22;  // kinds other than kNone

// When a family's handler is called: at the end of a clip only, or at its event
// frame (step result 2) and at the end (1).
enum class AnimCalls : std::uint8_t { kEnd, kBoth };

// The event callback of an animation: which handler to call on which figure. A
// plain value, so starting an animation allocates nothing.
struct AnimEventFunctor {
  AnimEventKind kind = AnimEventKind::kNone;
  AnimatedFigure* figure = nullptr;
  AnimCalls calls = AnimCalls::kBoth;

  explicit operator bool() const { return kind != AnimEventKind::kNone && figure != nullptr; }
  // Calls the figure's handler with the step result (1 ended, 2 event frame passed).
  void Fire(int result) const;
};

// The handler family of an action code, or kNone for a code without one. Codes 70
// and 118 reach the warm-up handler during the opening skate-out and the
// celebration handler otherwise; the choice is made here, once.
AnimEventKind AnimEventKindOf(int code);

// The calls of the code's family (kEnd for a code without one).
AnimCalls AnimEventCallsOf(int code);

// A functor for the code on the figure; an empty one for codes without a handler.
AnimEventFunctor MakeAnimEventFunctor(AnimatedFigure* figure, int code);

class AnimatedFigure : public MovingFigure {
 public:
  AnimatedFigure(std::uint16_t kind, std::int32_t start_x, std::int32_t start_y);
  ~AnimatedFigure() override;

  // Changes the animation state. When the code differs from the current one, or
  // restart is non-zero, the code becomes current, a record of it is picked at
  // random and started with a functor for the code; blend allows a cross-fade from
  // the clip playing. The two state words are cleared in every case.
  void SetAnimState(int code, int restart = 0, int blend = 1, float speed = 1.0f);

  // An animation event of this figure's current clip (result 1 ended, 2 event
  // frame passed). Figures that react to their clips override it.
  virtual void OnAnimEvent(AnimEventKind kind, int result);

  std::int16_t current_action = 0;
  // Two words tied to the animation state: zeroed at creation and by every
  // SetAnimState, written by nothing else.
  std::int32_t anim_word_a = 0;
  std::int32_t anim_word_b = 0;
  // The replay figure type code (bit 0 goalie; the referee's is 2): its low five
  // bits choose the skeleton the figure is posed on.
  std::uint32_t figure_code = 0;
};

}  // namespace game
