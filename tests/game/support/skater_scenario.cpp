/*
 * Drives skaters through chosen decisions on top of the puck scenario. UseScript or UseBehaviour
 * swaps the play script, so that a player's run yields a known behaviour, and an observer stores
 * each run's report in runs. Tests then call Think alone, SkaterFrame for thinking and moving, or
 * MatchFrame for the match's own passes. None of these advances the frame number, so actions
 * queued with At run only under Frame.
 */
#include "support/skater_scenario.h"

#include <gtest/gtest.h>

#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/play_script_file.h"
#include "game/team.h"
#include "pscc/play_script_source.h"

namespace simtest {

namespace {

SkaterScenario* g_Current = nullptr;

}  // namespace

void SkaterScenario::SetUp() {
  // The built-in image outlives the match, so it is saved before a test can replace it and
  // restored once the match is gone.
  saved_image_ = game::PlayScriptFile::BuiltInImage();
  PuckScenario::SetUp();
  g_Current = this;
  saved_observer_ = game::SetPlayScriptRunObserver(
      [](void* context, const game::PlayScriptRunReport& report) {
        static_cast<SkaterScenario*>(context)->runs.push_back(report);
      },
      this, &saved_observer_context_);
  saved_offsides_ = setup->offsides;
  saved_difficulty_ = setup->difficulty;
  game::g_FrameTicks = 2;
}

void SkaterScenario::TearDown() {
  // The observer holds this fixture, and the options live in setup, which the base TearDown frees;
  // both are restored before that call.
  game::SetPlayScriptRunObserver(saved_observer_, saved_observer_context_);
  setup->offsides = saved_offsides_;
  setup->difficulty = saved_difficulty_;
  game::g_FrameTicks = 0;
  g_Current = nullptr;
  PuckScenario::TearDown();
  game::PlayScriptFile::SetBuiltInImage(saved_image_);
}

void SkaterScenario::UseScript(const std::string& source) {
  std::vector<std::string> errors;
  std::vector<std::uint8_t> image = pscc::Assemble(source, "scenario.pss", errors);
  // A failed assembly returns from here with the old script still in place, but the calling test
  // carries on unless it checks for the failure.
  ASSERT_TRUE(errors.empty()) << errors.front();
  // The image goes in first because the new script file is constructed without arguments. The
  // match holds a raw pointer, so the old file is deleted by hand.
  game::PlayScriptFile::SetBuiltInImage(std::move(image));
  delete match->play_script_file;
  match->play_script_file = new game::PlayScriptFile();
}

void SkaterScenario::UseBehaviour(int code) {
  // Behaviour 0 is never queued: a run that picks nothing keeps the stored behaviour,
  // which is 0 for a fresh player.
  if (code == 0) {
    UseScript("stop\n");
    return;
  }
  static constexpr const char* kNames[] = {"skate",        "shoot",      "attack_pass", "pursue", "windup",
                                           "forward_pass", "hold",       "defend",      "none8",  "none9",
                                           "dump_in",      "quick_shot", "cover",       "none13", "scripted_pass"};
  // The code indexes the names and must be 1 to 14 here: 5 gives "queue forward_pass", then
  // "pick".
  UseScript(std::string("queue ") + kNames[code] + "\npick\n");
}

void SkaterScenario::ClockRunning(bool running) {
  if (running)
    game::g_PeriodClock->Start();
  else
    game::g_PeriodClock->Stop();
}

void SkaterScenario::Options(std::uint8_t offsides, std::uint8_t difficulty) {
  setup->offsides = offsides;
  setup->difficulty = difficulty;
}

void SkaterScenario::Refresh() {
  // Call this after moving players by hand, or the registry keeps its earlier distances and
  // headings.
  game::g_FrameTicks = 2;
  game::g_ObjectRegistry->Update();
}

SkaterScenario::CheckPair SkaterScenario::CheckerAndTarget(std::int32_t bearing, std::int32_t distance,
                                                           std::int32_t heading, std::int32_t speed,
                                                           std::int32_t facing, std::int32_t target_speed,
                                                           int target_slot) {
  CheckPair pair;
  pair.checker = Skater(0, 1, 0, 0, heading);
  game::RinkVector v;
  game::PolarToVector(v, bearing, ToFixed(distance));
  // The shift drops the fraction, rounding down: 98304 (1.5) gives 1 and -98304 gives -2. The
  // target can thus stand slightly off the asked distance.
  pair.target = Skater(1, target_slot, v.x >> 16, v.y >> 16, facing);
  if (pair.checker == nullptr || pair.target == nullptr) return pair;
  // Skater zeroes the speed, so speeds are set after both players are placed.
  pair.checker->speed = ToFixed(speed);
  pair.target->speed = ToFixed(target_speed);
  Refresh();
  return pair;
}

void SkaterScenario::Think() {
  Refresh();
  // Each stage finishes for both teams before the next begins. In a single loop the first team
  // would decide before the second had started its think.
  for (game::Team* t : game::g_Teams) t->StartThink();
  for (game::Team* t : game::g_Teams) t->TeamThink();
  for (game::Team* t : game::g_Teams) t->ThinkRequests();
}

void SkaterScenario::MatchFrame(bool rules_and_clocks) {
  ++match->frame_counter;
  game::g_TimerStep = -68;
  match->MovePass();
  if (rules_and_clocks) match->RulePass();
  match->ThinkPass();
  match->AnimPass();
  game::Puck& p = puck();
  // Runs after the think and clip passes, so the puck follows where its carrier ended up.
  if (p.carrier != nullptr) {
    p.RunMotion();
    p.UpdateEffects();
    p.CheckBoards(80);
    p.CheckNet();
  }
  if (rules_and_clocks) match->UpdateClocks();
  p.StorePrevious();
  game::g_Teams[1]->EndFrame();
  game::g_Teams[0]->EndFrame();
  events->Deliver();
}

void SkaterScenario::SkaterFrame() {
  ++match->frame_counter;
  // Thinking comes before moving here, the reverse of MatchFrame. The puck is not stepped and no
  // events are delivered, so posted ones wait for a later Deliver.
  Think();
  for (game::Team* t : game::g_Teams) t->MovePlayers();
  game::g_Teams[1]->EndFrame();
  game::g_Teams[0]->EndFrame();
}

}  // namespace simtest
