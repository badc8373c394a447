#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "game/action_codes.h"
#include "game/animated_figure.h"
#include "support/match_fixture.h"

namespace game {
namespace {

using K = AnimEventKind;

// Which handler each code reaches, written out family by family; every code not
// listed has none.
std::map<int, K> ExpectedKinds(K glide_kind) {
  const std::vector<std::pair<K, std::vector<int>>> families = {
      {K::kRefereeSkateOrBreakUpEnd, {6, 137}},
      {K::kRefereeDrop, {30}},
      {K::kFight, {40, 41, 42, 43, 44, 45, 46, 47, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61}},
      {K::kSmotherRecover, {133}},
      {K::kPokeRecover, {89}},
      {K::kBlockRecover, {1, 3, 4, 76}},
      {K::kBlockSlide, {2, 5}},
      {K::kCelebrate, {7, 8, 9}},
      {glide_kind, {70, 118}},
      {K::kWarmUp, {105, 128, 146, 147}},
      {K::kHit, {21, 22, 23, 24, 71, 72, 73, 153}},
      {K::kLayFlat, {79, 80, 81, 82}},
      {K::kGetUp, {62, 63, 64, 65, 66, 74, 134, 148}},
      {K::kCheck, {10, 11, 12, 13, 14, 16, 17, 18, 19}},
      {K::kSave, {91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104}},
      {K::kSignal, {112, 113, 130, 150, 152}},
      {K::kGoalieMove, {15, 20, 77, 78, 90}},
      {K::kStanceAnimation, {149, 151}},
      {K::kClimb, {25, 26, 27}},
      {K::kShot, {106, 107, 108, 109, 110, 111}},
      {K::kPass, {83, 84, 85, 86, 87}},
      {K::kFaceoff, {31, 32, 33, 34, 35, 37, 38}},
      {K::kTurn, {114, 115, 140, 141}},
  };
  std::map<int, K> kinds;
  for (const auto& [kind, codes] : families) {
    for (int code : codes) {
      EXPECT_TRUE(kinds.emplace(code, kind).second) << "code " << code << " listed twice";
    }
  }
  return kinds;
}

void ExpectEveryCode(K glide_kind) {
  AnimatedFigure figure(kKindPlayer, 0, 0);
  const std::map<int, K> expected = ExpectedKinds(glide_kind);
  for (int code = -1; code <= kActionCodeCount + 1; ++code) {
    const auto it = expected.find(code);
    const K kind = it != expected.end() ? it->second : K::kNone;
    const AnimEventFunctor f = MakeAnimEventFunctor(&figure, code);
    EXPECT_EQ(f.kind, kind) << "code " << code << " " << ActionCodeName(code);
    EXPECT_EQ(static_cast<bool>(f), kind != K::kNone) << "code " << code;
    if (f) {
      EXPECT_EQ(f.figure, &figure);
    }
  }
}

TEST(ActionCodes, EveryCodeMakesTheFunctorOfItsHandlerFamily) {
  // Outside a match (and outside the skate-out) the glides celebrate.
  ExpectEveryCode(K::kCelebrate);
  EXPECT_FALSE(MakeAnimEventFunctor(nullptr, AC_SHOT_WRIST));
}

// A functor fires its figure's handler with the step result.
class HandlerLog : public AnimatedFigure {
 public:
  HandlerLog() : AnimatedFigure(kKindPlayer, 0, 0) {}
  void OnAnimEvent(AnimEventKind kind, int result) override {
    last_kind = kind;
    last_result = result;
  }
  AnimEventKind last_kind = AnimEventKind::kNone;
  int last_result = 0;
};

TEST(ActionCodes, FunctorFiresTheFiguresHandler) {
  HandlerLog figure;
  MakeAnimEventFunctor(&figure, AC_FIGHT_THROW).Fire(2);
  EXPECT_EQ(figure.last_kind, AnimEventKind::kFight);
  EXPECT_EQ(figure.last_result, 2);
  AnimEventFunctor{}.Fire(1);  // an empty functor does nothing
}

using ActionCodesInMatch = simtest::MatchFixture;

TEST_F(ActionCodesInMatch, GlidesAreWarmUpsDuringTheSkateOutOnly) {
  GameController& match = Build();
  match.situation = kSituationSkateOut;
  ExpectEveryCode(K::kWarmUp);
  // The choice is made with the functor: one made during the skate-out keeps it.
  AnimatedFigure figure(kKindPlayer, 0, 0);
  const AnimEventFunctor made_in_skate_out = MakeAnimEventFunctor(&figure, AC_GLIDE_WAVE);
  match.situation = 1;
  EXPECT_EQ(made_in_skate_out.kind, K::kWarmUp);
  EXPECT_EQ(MakeAnimEventFunctor(&figure, AC_SKATE_WITH_CUP).kind, K::kCelebrate);
}

}  // namespace
}  // namespace game
