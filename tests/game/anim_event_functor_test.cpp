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
using C = AnimCalls;

struct Family {
  K kind;
  C calls;
  std::vector<int> codes;
};

// Which handler each code reaches and when it is called (at the end only, or at the
// event frame too), written out family by family; every code not listed has none.
std::map<int, std::pair<K, C>> ExpectedKinds(K glide_kind) {
  const std::vector<Family> families = {
      {K::kRefereeSkateOrBreakUpEnd, C::kEnd, {6, 137}},
      {K::kRefereeDrop, C::kBoth, {30}},
      {K::kFight, C::kBoth, {40, 41, 42, 43, 44, 45, 46, 47, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61}},
      {K::kSmotherRecover, C::kEnd, {133}},
      {K::kPokeRecover, C::kEnd, {89}},
      {K::kBlockRecover, C::kEnd, {1, 3, 4, 76}},
      {K::kBlockSlide, C::kEnd, {2, 5}},
      {K::kCelebrate, C::kEnd, {7, 8, 9}},
      {glide_kind, C::kEnd, {69, 70, 118, 119}},
      {K::kWarmUp, C::kEnd, {105, 128, 146, 147}},
      {K::kHit, C::kBoth, {21, 22, 23, 24, 71, 72, 73, 153}},
      {K::kLayFlat, C::kEnd, {79, 80, 81, 82}},
      {K::kGetUp, C::kBoth, {62, 63, 64, 65, 66, 74, 134, 148}},
      {K::kCheck, C::kBoth, {10, 11, 12, 13, 14, 16, 17, 18, 19}},
      {K::kSave, C::kEnd, {91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104}},
      {K::kSignal, C::kBoth, {112, 113, 130, 150, 152}},
      {K::kGoalieMove, C::kBoth, {15, 20, 77, 78, 90}},
      {K::kStanceAnimation, C::kEnd, {149, 151}},
      {K::kClimb, C::kBoth, {25, 26, 27}},
      {K::kShot, C::kBoth, {106, 107, 108, 109, 110, 111}},
      {K::kPass, C::kEnd, {83, 84, 85, 86, 87}},
      {K::kFaceoff, C::kBoth, {31, 32, 33, 34, 35, 37, 38}},
      {K::kTurn, C::kEnd, {114, 115, 140, 141}},
  };
  std::map<int, std::pair<K, C>> kinds;
  for (const Family& f : families) {
    for (int code : f.codes) {
      EXPECT_TRUE(kinds.emplace(code, std::make_pair(f.kind, f.calls)).second) << "code " << code << " listed twice";
    }
  }
  return kinds;
}

void ExpectEveryCode(K glide_kind) {
  AnimatedFigure figure(kKindPlayer, 0, 0);
  const std::map<int, std::pair<K, C>> expected = ExpectedKinds(glide_kind);
  for (int code = -1; code <= kActionCodeCount + 1; ++code) {
    const auto it = expected.find(code);
    const K kind = it != expected.end() ? it->second.first : K::kNone;
    const AnimEventFunctor f = MakeAnimEventFunctor(&figure, code);
    EXPECT_EQ(f.kind, kind) << "code " << code << " " << ActionCodeName(code);
    EXPECT_EQ(static_cast<bool>(f), kind != K::kNone) << "code " << code;
    if (f) {
      EXPECT_EQ(f.figure, &figure);
      EXPECT_EQ(f.calls, it->second.second) << "code " << code << " " << ActionCodeName(code);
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
  // A family called at the end only never hears of the event frame.
  for (int code : {AC_PASS_FOREHAND_UP, AC_SAVE_GLOVE_HIGH, AC_FIGHT_THROW}) {
    figure.last_kind = AnimEventKind::kNone;
    const AnimEventFunctor f = MakeAnimEventFunctor(&figure, code);
    f.Fire(2);
    const bool both = f.calls == AnimCalls::kBoth;
    EXPECT_EQ(figure.last_kind, both ? f.kind : AnimEventKind::kNone) << ActionCodeName(code);
    f.Fire(1);
    EXPECT_EQ(figure.last_kind, f.kind) << ActionCodeName(code);
  }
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
