// A whole exhibition between two computer-coached clubs, with the broadcast's presentation,
// sped up (a 4 ms match timer, eight times the usual pace, and one-minute periods): the
// match ends with a final score, and the after-match screen shows the score the log's
// result gives.
#include <fstream>
#include <regex>

#include "session.h"

namespace e2e {
namespace {

using ComputerMatch = Session;

constexpr Region kAwayGoals{100, 195, 140, 55}, kHomeGoals{400, 195, 140, 55};

TEST_F(ComputerMatch, PlaysToAFinalScoreTheAfterMatchScreenShows) {
  // The after-match screen's goals are large DejaVu Sans Bold digits, the face the game's
  // fonts are made from.
  GlyphReader goals_reader;
  goals_reader.LearnReference("after_match_digits", {"0123456789"});
  auto game = MakeGame();
  fs::create_directories(game->ConfigDir());
  std::ofstream(game->ConfigDir() / "gchice.ini") << "[Debug]\nINTROMOVIE=0\n[Rules]\nperiod_length=1\n";
  ASSERT_TRUE(game->Start("game.log", {{"GLACIER_TICK_MS", "4"}}));
  size_t at = OpenMainMenu(*game);
  ASSERT_GT(at, 0u);
  // The clubs offered; nobody takes a side.
  at = StartExhibition(*game, at, {}, {});
  ASSERT_GT(at, 0u);

  // The final score: the league's result in the log, and the after-match screen.
  at = game->WaitLog("Match result: away ", at, std::chrono::seconds(400)).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  std::smatch result;
  const std::string log = game->Log();
  const std::string from_result = log.substr(at - std::string("Match result: away ").size());
  ASSERT_TRUE(std::regex_search(from_result, result,
                                std::regex("^Match result: away \\d+ (\\d+), home \\d+ (\\d+), counted 1")))
      << from_result.substr(0, 200);
  at = game->WaitLog("Front end: screen 58 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  std::string away, home;
  EXPECT_TRUE(WaitForPicture(x(), "after_match", [&](const RgbImage& s) {
    away = goals_reader.Read(Crop(s, kAwayGoals.x, kAwayGoals.y, kAwayGoals.w, kAwayGoals.h));
    home = goals_reader.Read(Crop(s, kHomeGoals.x, kHomeGoals.y, kHomeGoals.w, kHomeGoals.h));
    return away == result[1].str() && home == result[2].str();
  })) << "the screen shows " << away << " - " << home << ", the log " << result[1] << " - " << result[2];

  // Main menu (the second row), and Quit.
  game->Presses({"Down", "Return"});
  const std::optional<int> status = QuitFromMenus(*game);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << game->Log();
}

}  // namespace
}  // namespace e2e
