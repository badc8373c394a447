// What a player's machine can hand the game: a settings file with NUL bytes in it, a season
// save cut short and an opening movie missing from the data. The game says what was wrong,
// keeps the damaged files, and plays on.
#include <fstream>
#include <sstream>

#include "session.h"

namespace e2e {
namespace {

using BadInput = Session;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(BadInput, DamagedSettingsTruncatedSaveAndMissingMovieAreReportedKeptAndPlayedPast) {
  auto game = MakeGame();
  game->LeaveOutData("art/movies/quellion.avi");
  const fs::path saves = game->ConfigDir() / "saves";
  fs::create_directories(saves);
  const char kSettings[] = "[Sound]\nannouncer=3\n\0\0\0\x01garbage\n";
  const std::string settings(kSettings, sizeof kSettings - 1);
  std::ofstream(game->ConfigDir() / "gchice.ini", std::ios::binary) << settings;
  // A real season save (the league tool makes one), then cut in half.
  const platform::CommandOutput made = platform::RunCommand(
      {std::string(GLACIER_BINARY_DIR) + "/bin/leaguedb", "new-season", "--games", "14", "--seed", "1",
       std::string(GLACIER_DATA_DIR) + "/database", saves.string(), "BROKEN"},
      120000, 1 << 16);
  const fs::path save = saves / "BROKEN_GCH_Season";
  ASSERT_TRUE(fs::exists(save)) << made.text;
  fs::resize_file(save, fs::file_size(save) / 2);
  const std::string save_bytes = ReadBytes(save);

  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(game->WaitLog("Game thread: first tick", 0, kStartGuard)) << game->Log();
  // The settings file is moved aside whole and defaults take its place.
  const std::string log = game->Log();
  EXPECT_NE(log.find("is unusable"), std::string::npos) << log;
  EXPECT_NE(log.find("moved to " + (game->ConfigDir() / "gchice.ini.bad").string()), std::string::npos) << log;
  EXPECT_EQ(ReadBytes(game->ConfigDir() / "gchice.ini.bad"), settings);
  // The makers' card is missing: said, and the opening movie and the menus follow.
  EXPECT_TRUE(game->WaitLog("Movie: art/movies/quellion.avi is not in the data")) << game->Log();
  size_t at = OpenMainMenu(*game);
  ASSERT_GT(at, 0u);

  // Load: the cut save is listed; loading it is refused with the reason in the log.
  game->Presses({"Down", "Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 13 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  ASSERT_TRUE(WaitForScreen("load_broken_season"));
  game->Presses({"Down", "Down"});
  game->Key("Return");
  at = game->WaitLog("League save BROKEN_GCH_Season not loaded: ", at).value_or(0);
  EXPECT_GT(at, 0u) << game->Log();
  EXPECT_TRUE(WaitForScreen("load_refused"));
  // The message is answered with Enter; the save is still there, byte for byte.
  game->Key("Return");
  EXPECT_EQ(ReadBytes(save), save_bytes);

  // Play goes on: back to the main menu, and Quit ends the game cleanly with the
  // default settings written.
  const std::optional<int> status = QuitFromMenus(*game);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << game->Log();
  EXPECT_NE(ReadBytes(game->ConfigDir() / "gchice.ini").find("announcer=10"), std::string::npos);
  EXPECT_EQ(ReadBytes(game->ConfigDir() / "gchice.ini.bad"), settings);
}

}  // namespace
}  // namespace e2e
