// A season's game between two computer-coached clubs, as a player has one played: a new
// season from the front end with one club the user's, its next game started from the
// season's hub with nobody taking a side, and played with the broadcast's presentation at
// the game's fastest pace (a 1 ms match timer and one-minute periods) to its final score.
// The after-match screen shows the score of the log's result, and the season saved from
// the hub holds the game in both clubs' records.
#include <fstream>
#include <regex>

#include "session.h"

namespace e2e {
namespace {

using ComputerMatch = Session;

constexpr Region kAwayGoals{100, 195, 140, 55}, kHomeGoals{400, 195, 140, 55};

// The played games of a saved season's schedule between `away` and `home`, as "A-H" goals:
// the rows the standings are counted from.
std::vector<std::string> PlayedBetween(const std::string& dump, int away, int home) {
  std::vector<std::string> scores;
  for (const auto& game : DumpSection(dump, "schedule"))
    if (game.at("played") == "1" && std::stoi(game.at("awayTeam")) == away && std::stoi(game.at("homeTeam")) == home)
      scores.push_back(game.at("awayGoals") + "-" + game.at("homeGoals"));
  return scores;
}

TEST_F(ComputerMatch, ASeasonGamePlaysToAFinalScoreTheAfterMatchScreenAndTheStandingsHold) {
  // The after-match screen's goals are large DejaVu Sans Bold digits, the face the game's
  // fonts are made from.
  GlyphReader goals_reader;
  goals_reader.LearnReference("after_match_digits", {"0123456789"});
  auto game = MakeGame();
  fs::create_directories(game->ConfigDir());
  std::ofstream(game->ConfigDir() / "gchice.ini") << "[Debug]\nINTROMOVIE=0\n[Rules]\nperiod_length=1\n";
  ASSERT_TRUE(game->Start("game.log", {{"GLACIER_TICK_MS", "1"}}));
  size_t at = OpenMainMenu(*game);
  ASSERT_GT(at, 0u);

  // A new season with a club of the user's, and on its hub Play next game; both sides left
  // to the computer.
  at = StartSeason(*game, at);
  ASSERT_GT(at, 0u);
  game->Press("Return");
  at = game->WaitLog("Front end: screen 7 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  at = PlayFromSides(*game, at, {});
  ASSERT_GT(at, 0u);
  // The broadcast's presentation is on: the arena's board names the clubs.
  EXPECT_TRUE(game->WaitLog("Scene: SetJumbotronText", at, kStartGuard)) << game->Log();

  // The final score: the league's result in the log, counted in the season, and the
  // after-match screen.
  const std::string head = "Match result: away ";
  at = game->WaitLog(head, at, std::chrono::seconds(400)).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  std::smatch result;
  const std::string from_result = game->Log().substr(at - head.size());
  ASSERT_TRUE(std::regex_search(from_result, result,
                                std::regex("^Match result: away (\\d+) (\\d+), home (\\d+) (\\d+), counted 1")))
      << from_result.substr(0, 200);
  const int away_team = std::stoi(result[1]), home_team = std::stoi(result[3]);
  at = game->WaitLog("Front end: screen 58 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  std::string away, home;
  EXPECT_TRUE(WaitForPicture(x(), "after_match", [&](const RgbImage& s) {
    away = goals_reader.Read(Crop(s, kAwayGoals.x, kAwayGoals.y, kAwayGoals.w, kAwayGoals.h));
    home = goals_reader.Read(Crop(s, kHomeGoals.x, kHomeGoals.y, kHomeGoals.w, kHomeGoals.h));
    return away == result[2].str() && home == result[4].str();
  })) << "the screen shows " << away << " - " << home << ", the log " << result[2] << " - " << result[4];

  // Continue to the hub (its card counts the game), Save, and Save under the name offered.
  game->Press("Return");
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  Step("hub_after_the_game");
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 21 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down"});
  game->Key("Return");
  ASSERT_TRUE(WaitForScreen("season_saved")) << game->Log();
  fs::path save;
  for (const auto& entry : fs::directory_iterator(game->ConfigDir() / "saves"))
    if (entry.path().string().ends_with("_GCH_Season")) save = entry.path();
  ASSERT_FALSE(save.empty());

  // The save's schedule holds the game as played, with its score: the standings count it
  // for both clubs.
  const std::string dump = LeagueDump(save);
  EXPECT_EQ(PlayedBetween(dump, away_team, home_team), std::vector<std::string>{result[2].str() + "-" + result[4].str()})
      << dump.substr(0, 2000);

  // Back to the hub, Leave the season (yes to its question), and Quit.
  game->Key("Return");
  game->Press("Escape");
  at = game->WaitLog("Front end: screen 42 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  // The question comes a frame after the key: Enter is given again until the main menu
  // shows (QuitFromMenus goes back from wherever a late one leads).
  std::optional<size_t> menu;
  for (int tries = 0; tries < 4 && !menu; ++tries) {
    game->Key("Return");
    if (tries > 0) menu = game->WaitLog("Front end: screen 2 loaded", at, std::chrono::seconds(10));
  }
  ASSERT_TRUE(menu) << game->Log();
  const std::optional<int> status = QuitFromMenus(*game);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << game->Log();
}

}  // namespace
}  // namespace e2e
