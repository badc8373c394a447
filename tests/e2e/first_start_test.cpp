// A player's first start: the opening movies skipped with a key, the main menu, a sound
// level changed on the options screen, and Quit, which ends the game and keeps the change.
#include <fstream>
#include <sstream>

#include "session.h"

namespace e2e {
namespace {

using FirstStart = Session;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double Brightness(const RgbImage& image) {
  double sum = 0;
  for (uint8_t v : image.rgb) sum += v;
  return image.rgb.empty() ? 0 : sum / double(image.rgb.size());
}

TEST_F(FirstStart, SkipsTheMovieShowsTheMenuAndQuitsKeepingAChangedOption) {
  auto game = MakeGame();
  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(game->WaitLog("Game thread: first tick", 0, kStartGuard)) << game->Log();

  // The makers' card and the opening movie come first: something is drawn before the
  // start-up screen's menu exists; a key skips what plays.
  ASSERT_TRUE(WaitForPicture(x(), "movie", [](const RgbImage& s) { return Brightness(s) > 8; })) << game->Log();
  EXPECT_EQ(game->Log().find("Front end: screen 2 loaded"), std::string::npos);
  game->Key("space");
  // Whichever movie the key ended, the start-up screen follows; a key goes on to the menu.
  ASSERT_TRUE(WaitForScreen("start_screen")) << game->Log();
  game->Press("space");
  size_t at = game->WaitLog("Front end: screen 2 loaded").value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  ASSERT_TRUE(WaitForScreen("main_menu"));

  // The first run writes its settings into the player's configuration folder.
  const fs::path ini = game->ConfigDir() / "gchice.ini";
  EXPECT_TRUE(fs::exists(ini));
  EXPECT_FALSE(fs::exists(game->DataDir().parent_path() / "gchice.ini"));
  EXPECT_NE(ReadText(ini).find("announcer=10"), std::string::npos) << ReadText(ini);

  // Options, Sound: the announcer two steps down.
  game->Presses({"Down", "Down", "Down", "Return"});
  at = game->WaitLog("Front end: screen 10 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Down", "Return"});
  at = game->WaitLog("Front end: screen 12 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  game->Presses({"Left", "Left"});
  ASSERT_TRUE(WaitForScreen("sound_announcer_8"));
  // Back keeps the change (the sound screen, the options, the main menu), and Quit.
  const std::optional<int> status = QuitFromMenus(*game);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << game->Log();
  const std::string settings = ReadText(ini);
  EXPECT_NE(settings.find("announcer=8"), std::string::npos) << settings;
}

}  // namespace
}  // namespace e2e
