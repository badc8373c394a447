// Whole matches of the full rules from construction to the game's end, every
// invariant of --check held on every frame; the reference match's event hash is kept
// in tests/game/golden/match_full_7_5.txt. Ties are allowed after one overtime: an
// exhibition tied at 0-0 plays sudden-death overtimes of a whole period each until
// somebody scores, which a computer match of 5-minute periods may not do for hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "game/action_codes.h"
#include "game/player.h"
#include "game/rink.h"
#include "game/team.h"
#include "simrun/match_runner.h"
#include "support/data_root.h"

namespace {

struct Played {
  int code = -1;
  std::string tail;  // the hash and score lines
  std::vector<std::string> failures;
  simrun::MatchFigures figures;
};

// Plays one match of 5-minute periods under the full rules, checked and hashed.
Played Play(std::vector<const char*> extra) {
  std::vector<const char*> args = {"simrun", "--data",  GLACIER_DATA_DIR, "--rules",        "full",
                                   "--period-minutes", "5", "--check", "--hash", "--ties-allowed"};
  args.insert(args.end(), extra.begin(), extra.end());
  // The data found as simrun finds it: the league, the built play scripts and clips.
  const support::ScopedDataRoot root(GLACIER_DATA_DIR);
  simrun::RunnerOptions options;
  std::string error;
  Played p;
  if (!simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) {
    ADD_FAILURE() << error;
    return p;
  }
  simrun::MatchRunner runner(options);
  std::ostringstream out;
  p.code = runner.Run(&out);
  const std::string text = out.str();
  const auto hash = text.rfind("hash ");
  if (hash != std::string::npos) p.tail = text.substr(hash);
  p.failures = runner.failures();
  p.figures = runner.Figures();
  return p;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The reference match twice in one process: one hash (nothing of the first match
// leaks into the second), and the kept one.
TEST(FullMatch, TheReferenceMatchRepeatsItsKeptHash) {
  const Played first = Play({"--home", "7", "--away", "5", "--seed", "55902"});
  ASSERT_EQ(first.code, 0) << Joined(first.failures);
  const Played second = Play({"--home", "7", "--away", "5", "--seed", "55902"});
  EXPECT_EQ(second.tail, first.tail);
  EXPECT_GE(first.figures.periods, 3);
  EXPECT_GE(first.figures.shots[0], first.figures.goals[0]);
  EXPECT_GE(first.figures.shots[1], first.figures.goals[1]);
  EXPECT_GT(first.figures.faceoffs, 3);

  std::ifstream golden(std::string(GLACIER_TEST_SOURCE_DIR) + "/golden/match_full_7_5.txt");
  std::stringstream kept;
  kept << golden.rdbuf();
  EXPECT_EQ(kept.str(), first.tail) << "the reference match changed; a change that means it updates "
                                       "tests/game/golden/match_full_7_5.txt and says why";
}

// Another pair of the rotation, and a person on side 0 pressing at random, so his
// paths through the match are played too.
TEST(FullMatch, ARotationPairAndAPersonKeepEveryInvariant) {
  const auto [home, away] = simrun::MatchRotation(1);
  const std::string h = std::to_string(home), a = std::to_string(away);
  const Played pair = Play({"--home", h.c_str(), "--away", a.c_str(), "--seed", "2"});
  EXPECT_EQ(pair.code, 0) << Joined(pair.failures);
  EXPECT_NE(pair.tail.find("score "), std::string::npos);
  const Played person = Play({"--monkey", "7"});
  EXPECT_EQ(person.code, 0) << Joined(person.failures);
}

// The check holds every penalty to its full time: a match of seed 5 is played until
// a minor has been served for a while, and that minor is then let go with no goal,
// as a faulty clock or box would; the check names it within a few frames.
TEST(FullMatch, AMinorEndedEarlyWithoutAGoalFailsTheCheck) {
  std::vector<const char*> args = {"simrun", "--data",  GLACIER_DATA_DIR, "--rules",        "full",
                                   "--period-minutes", "5", "--check", "--ties-allowed", "--seed", "7"};
  const support::ScopedDataRoot root(GLACIER_DATA_DIR);
  simrun::RunnerOptions options;
  std::string error;
  ASSERT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
  simrun::MatchRunner runner(options);
  game::Team* boxed = nullptr;
  int served_frames = 0;
  while (!runner.Over() && served_frames < 300) {
    runner.Advance();
    boxed = nullptr;
    for (game::Team* team : game::g_Teams) {
      if (team->penalties.minors() != nullptr) boxed = team;
    }
    const bool live = game::g_GameController->situation == 1;
    served_frames = boxed != nullptr ? served_frames + (live ? 1 : 0) : 0;
  }
  ASSERT_NE(boxed, nullptr) << "the match calls no minor";
  ASSERT_TRUE(runner.failures().empty()) << runner.failures().front();
  ASSERT_NE(boxed->penalties.EndFirstMinor(), nullptr);
  for (int frame = 0; frame < 10; ++frame) runner.Advance();
  const auto& failures = runner.failures();
  EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [](const std::string& f) {
    return f.find("minor ended after") != std::string::npos;
  })) << Joined(failures);
}

// A faceoff preparation waits for every player sent off to reach his bench. The check
// bounds the wait after a whistle and after a period's skate-out alike: a skater held
// away from his door (as one circling behind his net for good was) fails it, whether
// the faceoff follows a whistle or opens the second period.
TEST(FullMatch, AFaceoffThatWaitsForGoodFailsTheCheck) {
  struct Row {
    const char* what;
    bool opening;  // the second period's first faceoff, else the first whistle's
    const char* failure;
  };
  const Row rows[] = {
      {"after a whistle", false, "play has not restarted"},
      {"opening the second period", true, "the period's first faceoff has not been dropped"},
  };
  for (const Row& r : rows) {
    std::vector<const char*> args = {"simrun", "--data",  GLACIER_DATA_DIR, "--rules",        "full",
                                     "--period-minutes", "5", "--check", "--ties-allowed", "--seed", "55902"};
    const support::ScopedDataRoot root(GLACIER_DATA_DIR);
    simrun::RunnerOptions options;
    std::string error;
    ASSERT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    simrun::MatchRunner runner(options);
    bool was_live = false;
    const auto preparing = [&r, &was_live] {
      const game::GameController& gc = *game::g_GameController;
      if (gc.phase == game::GameController::kPlaying && gc.situation == 1) was_live = true;
      if (gc.phase != game::GameController::kPlaying || gc.situation != 2) return false;
      return r.opening ? game::g_PeriodNumber == 2 : was_live;
    };
    const auto skating = [] {  // a skater on the ice, not climbing the boards
      game::Player* found = nullptr;
      for (game::Player* p : game::g_Teams[0]->on_ice) {
        if (p != nullptr && !p->IsGoalie() && p->current_action != game::AC_CLIMB_ONTO_ICE &&
            p->current_action != game::AC_CLIMB_OFF_ICE)
          found = p;
      }
      return found;
    };
    while (!runner.Over() && !(preparing() && skating() != nullptr)) runner.Advance();
    ASSERT_FALSE(runner.Over()) << r.what;
    ASSERT_TRUE(runner.failures().empty()) << r.what << ": " << runner.failures().front();
    game::Player* held = skating();
    for (int frame = 0; frame < 3100 && !runner.Over(); ++frame) {
      held->SetPosition(game::ToFixed(2500), game::ToFixed(-7000), 0);
      held->speed = 0;
      held->requests |= game::kRequestLeaveIce;  // sent off, and never at his door
      runner.Advance();
    }
    const auto& failures = runner.failures();
    EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                            [&r](const std::string& f) { return f.find(r.failure) != std::string::npos; }))
        << r.what << ":\n"
        << Joined(failures);
  }
}

}  // namespace
