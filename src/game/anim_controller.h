#pragma once
// Playback of a figure's animation clips. The simulation advances every on-ice
// figure's controller once per frame with the playback rate of its current action.
#include <cstdint>

namespace game {

class Actor;

class AnimController {
 public:
  explicit AnimController(Actor* owner) : owner_(owner) {}
  virtual ~AnimController() = default;
  AnimController(const AnimController&) = delete;
  AnimController& operator=(const AnimController&) = delete;

  // Advances playback by one frame at the rate (16.16; 0 holds the current pose).
  virtual void Update(std::int32_t rate);
  Actor* owner() const { return owner_; }
  std::int32_t updates() const { return updates_; }

 private:
  Actor* owner_;
  std::int32_t updates_ = 0;
};

}  // namespace game
