// One step of the quick simulator with its draws scripted: the order in which a step
// draws, and each decision at the bound of its threshold.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "quick_sim_fixture.h"

namespace league_test {
namespace {

// Answers the simulator's draws from a list; once the list is spent, every draw is the
// highest it may be (nothing happens). Every draw's range is recorded (0: a whole word).
class ScriptedDraws final : public QuickSimRandom {
 public:
  explicit ScriptedDraws(std::initializer_list<std::uint32_t> values = {}) : values_(values) {
    previous_ = SetQuickSimRandomSource(this);
  }
  ~ScriptedDraws() override { SetQuickSimRandomSource(previous_); }
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;
  std::uint32_t Draw(std::uint32_t n) override {
    asked.push_back(n);
    if (values_.empty()) return n == 0 ? 0xFFFFFFFFu : n - 1;
    const std::uint32_t v = values_.front();
    values_.pop_front();
    EXPECT_TRUE(n == 0 || v < n) << v << " drawn below " << n;
    return v;
  }
  std::size_t left() const { return values_.size(); }
  std::vector<std::uint32_t> asked;

 private:
  std::deque<std::uint32_t> values_;
  QuickSimRandom* previous_ = nullptr;
};

// Both sides with every rating at a plain value: the counts and ratings the step draws
// from are the simulator's own; the test then sets the ratings a decision reads.
void Level(SimLeague& s, int period = 1) {
  s.setup.difficulty = 1;
  s.setup.penalties = 2;
  s.setup.fighting = 1;
  s.setup.injuries = 1;
  s.Begin(20, false, period, 0);
  for (TeamSimulator* t : {&s.simulator.second(), &s.simulator.first()}) {
    t->StartShift();  // players on the ice, who can score
    t->pressure = 0;
    t->teamFactor = 1.0f;
  }
}

int Count(const SimLeague& s, int type) {
  int n = 0;
  for (const TappedEvent& e : s.events) n += e.type == type;
  return n;
}

// A whole step: the counts' fractions first (100 each, only for a count with a
// fraction), then in order the chance (1000), the penalty (60), the fight's value (2,
// 100), the injury (100), and the face-offs (3: with the highest draw two, each with
// two draws of 3). With the highest draws nothing else happens.
TEST(QuickSimStep, AQuietStepDrawsInTheOrderOfItsStages) {
  SimLeague s;
  Level(s);
  s.events.clear();
  ScriptedDraws draws;
  s.simulator.SimulateStep();
  std::string order;
  for (std::uint32_t n : draws.asked) order += std::to_string(n) + ' ';
  const auto chance = order.find("1000 60 2 100 100 ");
  ASSERT_NE(chance, std::string::npos) << order;
  for (std::size_t k = 0; k < chance; k += 4) EXPECT_EQ(order.substr(k, 4), "100 ") << order;
  EXPECT_EQ(order.substr(order.size() - 10), "3 3 3 3 3 ") << order;
  EXPECT_EQ(Count(s, core::kEvtGoal), 0);
  EXPECT_EQ(Count(s, core::kEvtInjury), 0);
}

// The injury: a draw below 2 of 100, then the team (1 the second).
TEST(QuickSimStep, TheInjuryAtItsBound) {
  for (const auto& [chance, team, injured] : {std::tuple{2u, 0u, -1}, std::tuple{1u, 1u, 1}, std::tuple{1u, 0u, 0}}) {
    SimLeague s;
    Level(s);
    s.events.clear();
    ScriptedDraws draws({chance, team});
    s.simulator.TryInjury();
    EXPECT_EQ(Count(s, core::kEvtInjury), injured < 0 ? 0 : 1) << chance;
    if (injured >= 0) {
      EXPECT_EQ(s.simulator.first().injuredCount, injured == 0 ? 1 : 0);
      EXPECT_EQ(s.simulator.second().injuredCount, injured == 1 ? 1 : 0);
    }
  }
}

// A power play that ends with the step is reported with the side that had it.
TEST(QuickSimStep, TheEndOfAPowerPlayNamesTheSideThatHadIt) {
  for (const bool first_had_it : {true, false}) {
    SimLeague s;
    Level(s);
    TeamSimulator& shorthanded = first_had_it ? s.simulator.second() : s.simulator.first();
    shorthanded.SendToBox(0, false);
    shorthanded.timers[0].steps = 0;  // served by this step
    shorthanded.boxCount = 1;
    s.events.clear();
    ScriptedDraws draws;
    s.simulator.SimulateStep();
    int ended = 0;
    for (const TappedEvent& e : s.events) {
      if (e.type != core::kEvtPowerPlayEnded) continue;
      ++ended;
      EXPECT_EQ(e.Get<core::PowerPlayEndedEvent>(core::PowerPlayEndedEvent::kAwayHadAdvantage), first_had_it ? 1 : 0);
    }
    EXPECT_EQ(ended, 1) << first_had_it;
    EXPECT_EQ(shorthanded.boxCount, 0);
  }
}

}  // namespace
}  // namespace league_test
