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
class ScriptedDraws final : public core::ScriptedRandomSource {
 public:
  explicit ScriptedDraws(std::initializer_list<std::uint32_t> values = {}) : values_(values) {
    previous_ = core::SetScriptedRandomSource(this);
  }
  ~ScriptedDraws() override { core::SetScriptedRandomSource(previous_); }
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;
  std::uint32_t Draw(std::uint32_t n) override {
    asked.push_back(n);
    if (values_.empty()) return low_when_spent ? 0 : n == 0 ? 0xFFFFFFFFu : n - 1;
    const std::uint32_t v = values_.front();
    values_.pop_front();
    EXPECT_TRUE(n == 0 || v < n) << v << " drawn below " << n;
    return v;
  }
  void Push(std::uint32_t v) { values_.push_back(v); }
  std::size_t left() const { return values_.size(); }
  std::vector<std::uint32_t> asked;
  // Once the list is spent, every draw is 0 instead: the goal and the penalty that
  // follow a decision then pick the first player and draw nothing more.
  bool low_when_spent = false;

 private:
  std::deque<std::uint32_t> values_;
  core::ScriptedRandomSource* previous_ = nullptr;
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


// A scoring chance: the chance draw (1000) below the period's threshold (233 at
// difficulty 1, a quarter more from period 4), the attacker (100: below 55 the second
// side), then x = 100 +/- a draw of 25 (2 for the sign, then 25) against the
// attacker's rating, a quarter higher from period 4 and clamped to 85..115. A missed
// attempt passes to the other side, whose draws here give x 124: no goal.
TEST(QuickSimStep, TheScoringChanceAtEachBound) {
  struct Row {
    const char* name;
    int period;
    std::uint32_t chance, attacker;
    int rating;  // both sides'
    std::uint32_t plus, d;
    int scorer;  // -1 nobody, 0 the first side, 1 the second
  };
  const Row rows[] = {
      {"a chance just below the threshold", 1, 232, 0, 500, 1, 0, 1},
      {"none at the threshold", 1, 233, 0, 500, 1, 0, -1},
      {"the overtime threshold a quarter higher", 4, 290, 0, 500, 1, 0, 1},
      {"none at the overtime threshold", 4, 291, 0, 500, 1, 0, -1},
      {"the second side attacks below 55", 1, 0, 54, 500, 1, 0, 1},
      {"the first side from 55", 1, 0, 55, 500, 1, 0, 0},
      {"a high rating counts as 115: x 114 scores", 1, 0, 0, 500, 1, 14, 1},
      {"a high rating counts as 115: x 115 does not", 1, 0, 0, 500, 1, 15, -1},
      {"a low rating counts as 85: x 84 scores", 1, 0, 0, 0, 0, 16, 1},
      {"a low rating counts as 85: x 85 does not", 1, 0, 0, 0, 0, 15, -1},
      {"88 in overtime is 110: x 109 scores", 4, 0, 0, 88, 1, 9, 1},
      {"88 in regulation stays 88 against x 109", 3, 0, 0, 88, 1, 9, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SimLeague s;
    Level(s, r.period);
    s.simulator.first().attackRating = s.simulator.second().attackRating = r.rating;
    s.events.clear();
    const bool no_chance = r.chance >= (r.period <= 3 ? 233u : 291u);
    ScriptedDraws draws({r.chance});
    draws.low_when_spent = true;
    if (!no_chance) {
      for (std::uint32_t v : {r.attacker, r.plus, r.d}) draws.Push(v);
      if (r.scorer < 0) {
        draws.Push(1);
        draws.Push(24);
      }
    }
    s.simulator.TryScoringChance();
    EXPECT_EQ(draws.left(), 0u);
    if (no_chance) {
      EXPECT_EQ(draws.asked.size(), 1u);
    }
    EXPECT_EQ(Count(s, core::kEvtGoal), r.scorer < 0 ? 0 : 1);
    EXPECT_EQ(s.simulator.first().Goals(), r.scorer == 0 ? 1 : 0);
    EXPECT_EQ(s.simulator.second().Goals(), r.scorer == 1 ? 1 : 0);
  }
}

// A penalty: a draw of 60 plus the option's offset (0 with penalties 2, 6 with 1)
// below 12, then the second side's discipline (clamped to 95..105) against 100 +/- a
// draw of 20; past it, the first side's against a second such x.
TEST(QuickSimStep, ThePenaltyAtItsBounds) {
  struct Row {
    const char* name;
    int option;
    std::vector<std::uint32_t> draws;
    int second_discipline, first_discipline;
    int penalised;  // -1 nobody, 0 the first side, 1 the second
  };
  const Row rows[] = {
      {"11 calls one", 2, {11, 1, 4}, 105, 0, 1},
      {"12 calls none", 2, {12}, 105, 105, -1},
      {"with penalties 1, 5 calls one", 1, {5, 1, 4}, 105, 0, 1},
      {"with penalties 1, 6 calls none", 1, {6}, 105, 105, -1},
      {"a discipline of 200 counts as 105 against x 105", 2, {0, 1, 5, 1, 5}, 200, 200, -1},
      {"a discipline of 0 counts as 95 against x 94", 2, {0, 0, 6}, 0, 0, 1},
      {"the second side passes, the first does not", 2, {0, 1, 19, 0, 19}, 105, 95, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SimLeague s;
    for (int team : {SimLeague::kAway, SimLeague::kHome}) {
      for (int k = 0; k < 10; ++k) s.Skater(team, k).Set(SkaterRecord::D1, 50);  // each can be penalised
    }
    Level(s);
    s.setup.penalties = static_cast<std::uint8_t>(r.option);
    s.Begin(20, false, 1, 0);
    for (TeamSimulator* t : {&s.simulator.second(), &s.simulator.first()}) t->StartShift();
    s.simulator.second().disciplineRating = r.second_discipline;
    s.simulator.first().disciplineRating = r.first_discipline;
    s.events.clear();
    ScriptedDraws draws;
    draws.low_when_spent = true;
    for (std::uint32_t v : r.draws) draws.Push(v);
    s.simulator.TryPenalty();
    EXPECT_GE(draws.asked.size(), r.draws.size());
    EXPECT_EQ(Count(s, core::kEvtPenalties), r.penalised < 0 ? 0 : 1);
    EXPECT_EQ(s.simulator.first().timers[0].index >= 0, r.penalised == 0);
    EXPECT_EQ(s.simulator.second().timers[0].index >= 0, r.penalised == 1);
  }
}

}  // namespace
}  // namespace league_test
