#pragma once
// A match reduced to the puck's share of it: the real controller, nets, puck and
// teams, stub players put on the ice where a test wants them, and a frame that runs
// the puck's part of each pass in the passes' order. A script of actions (take,
// shoot, release, skate) runs at the start of given frames; the posted events are
// delivered to the recorder at the end of every frame.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "support/match_fixture.h"

namespace simtest {

class PuckScenario : public MatchFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Throws the match away and builds a fresh one (the generator reseeded), live.
  void Rebuild();

  game::Puck& puck() { return *game::g_Puck; }
  game::GameController& gc() { return *match; }
  // The side's first free roster player of line position `slot`, on the ice in that
  // slot at (x, y) in whole units, facing `facing`.
  game::Player* Skater(int side, int slot, std::int32_t x, std::int32_t y, std::int32_t facing = 256);
  // Places the free, shown puck at whole-unit (x, y, z) with a speed and heading, as
  // if it had been there last frame too.
  void PlacePuck(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t speed, std::int32_t heading);

  // Script actions.
  void At(int frame_number, std::function<void()> action) { script_.emplace(frame_number, std::move(action)); }
  void Take(game::Player* p) { puck().SetCarrier(p, p->team); }
  // The carrier shoots at a whole-unit target and lets go, as the shooting actions do.
  void ShootAndRelease(game::Player* p, std::int32_t tx, std::int32_t ty, std::int32_t lift, std::int32_t speed,
                       std::int32_t accuracy);
  void Skate(game::Player* p, std::int32_t heading, std::int32_t speed);

  // The rules fixture: the ends (side 0's end flag; side 1 the other), and from then on
  // every frame runs the real "RulePass" (the rules and the stoppages) and the clocks.
  void UseRules(std::uint32_t side0_end);
  // Moves the free puck to whole-unit (x, y) at rest, as if it had been there last frame.
  void PuckTo(std::int32_t x, std::int32_t y);

  // One frame: the puck's share of "MovePass", "RulePass", "ThinkPass", "DrawPass"
  // and "AIEndFrame", then the frame's events delivered.
  void Frame();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  int frame = 0;
  bool rules = false;

 private:
  std::multimap<int, std::function<void()>> script_;
};

}  // namespace simtest
