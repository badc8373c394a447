// A player's first start: the opening movies skipped with a key, the main menu, a sound
// level changed on the options screen, and Quit, which ends the game and keeps the change.
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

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

  // A menu at rest is not drawn again frame after frame: the game then uses a small
  // share of one processor (redrawing and presenting every frame took about half). A
  // bound on the share, not a timing test: a busy machine only lowers it.
  {
    const auto wall_start = std::chrono::steady_clock::now();
    const std::optional<double> cpu_start = game->CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::optional<double> cpu_end = game->CpuSeconds();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    ASSERT_TRUE(cpu_start && cpu_end);
    EXPECT_LT((*cpu_end - *cpu_start) / wall, 0.25) << "the idle main menu's share of a processor";
  }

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
