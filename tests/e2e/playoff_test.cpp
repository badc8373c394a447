// A playoff as a player starts it: New competition, the playoffs, the seeds as drawn and
// Start without marking a team: the start is refused with its message and the set-up
// stays; with the first seed marked as the player's, Start opens the playoff's hub.
#include <algorithm>

#include "session.h"

namespace e2e {
namespace {

using Playoff = Session;

TEST_F(Playoff, StartWithoutAUserTeamIsRefusedWithItsMessage) {
  auto game = MakeGame();
  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(game->WaitLog("Game thread: first tick", 0, kStartGuard)) << game->Log();
  game->Key("space");
  ASSERT_TRUE(WaitForScreen("start_screen", {}, kStartGuard)) << game->Log();
  game->Press("space");
  size_t at = game->WaitLog("Front end: screen 2 loaded").value_or(0);
  ASSERT_GT(at, 0u) << game->Log();

  // New competition, the playoffs (Right on the competition row), Continue.
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 3 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Right", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 49 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();

  // Start (the last row) with no seed marked: the box says why, and OK keeps the set-up.
  game->Presses(std::vector<std::string>(10, "Down"));
  game->Key("Return");
  at = game->WaitLog("Front end: message box: Mark at least one team for a user to play.", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  Step("playoff_no_user_team");
  game->Key("Return");
  EXPECT_FALSE(game->WaitLog("Front end: screen 48 loaded", at, std::chrono::seconds(3))) << game->Log();

  // The first seed marked, then Start: the hub.
  game->Presses(std::vector<std::string>(10, "Up"));
  game->Key("Return");
  game->Presses(std::vector<std::string>(10, "Down"));
  game->Key("Return");
  at = game->WaitLog("Front end: screen 48 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  EXPECT_TRUE(WaitForPicture(x(), "playoff_hub", [](const RgbImage& picture) {
    return std::any_of(picture.rgb.begin(), picture.rgb.end(), [](auto c) { return c != 0; });
  }));
}

}  // namespace
}  // namespace e2e
