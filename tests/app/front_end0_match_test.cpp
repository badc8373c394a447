// The real game plays a match: started straight into it (FRONTEND 0) from a scratch
// copy of its own, headless, with one-minute periods and a 1 ms match timer; and the
// game without its player art, or with a club that cannot dress a team, ends with exit
// code 3, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/child_process.h"
#include "support/linked_data.h"
#include "support/wait_for.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Bounds for a game that hangs, not measures: under the sanitizers on a busy machine the
// match alone takes minutes (the sanitizer test presets give a test 20 minutes, so the
// match's bound ends first and says what the log holds).
constexpr int kStartGuardMs = 60000;
constexpr int kMatchGuardMs = 1080000;

// A folder of its own holding a copy of glacier, its settings file and links to the
// built data and render drivers (so no developer's settings beside the build are read).
class GameCopy : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::MakeTemporaryDirectory("glacier-match-");
    ASSERT_FALSE(dir_.empty());
    const fs::path exe = GLACIER_EXECUTABLE;
    fs::copy_file(exe, fs::path(dir_) / "glacier");
    fs::create_directory_symlink(exe.parent_path() / "oddi", fs::path(dir_) / "oddi");
  }
  void TearDown() override { platform::RemoveDirectoryTree(dir_); }

  void LinkWholeData() { fs::create_directory_symlink(GLACIER_DATA_DIR, fs::path(dir_) / "data"); }
  // The built data with one file left out: every folder on the way is made, every
  // other entry linked.
  void LinkDataWithout(const fs::path& missing) {
    support::LinkDataWithout(GLACIER_DATA_DIR, fs::path(dir_) / "data", missing);
  }
  void WriteSettings(const std::string& text) { std::ofstream(fs::path(dir_) / "gchice.ini") << text; }
  bool Start(platform::ChildProcess& game) {
    return game.Start((fs::path(dir_) / "glacier").string(),
                      {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"GLACIER_TICK_MS", "1"},
                       {"XDG_RUNTIME_DIR", dir_},
                       {"XDG_CONFIG_HOME", dir_ + "/config"},
                       {"XDG_CACHE_HOME", dir_ + "/cache"}},
                      dir_, dir_ + "/game.log");
  }
  std::string Log() const {
    std::ifstream in(dir_ + "/game.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

using FrontEnd0Match = GameCopy;
using FatalLoad = GameCopy;

TEST_F(FrontEnd0Match, PlaysAwayFiveAtHomeSevenCountsItAndShutsDown) {
  LinkWholeData();
  WriteSettings("[Debug]\nFRONTEND=0\n[Rules]\nperiod_length=1\n");
  platform::ChildProcess game;
  ASSERT_TRUE(Start(game));
  ASSERT_TRUE(support::WaitFor([&] { return Log().find("Game Ended:") != std::string::npos; },
                               std::chrono::milliseconds(kMatchGuardMs)))
      << Log();
  game.Terminate();
  const std::optional<int> status = game.WaitExit(kStartGuardMs);
  ASSERT_TRUE(status.has_value()) << "the game did not end";
  EXPECT_EQ(*status, 0) << Log();
  const std::string log = Log();
  // The scene the renderer is asked for: team art, colours, labels and the load are
  // executed before the match starts.
  std::size_t at = 0;
  EXPECT_NE(log.find("Game start: "), std::string::npos) << log;
  for (const char* line :
       {"Game subsystems created", "Scene: SetManifestVariable home=", "Scene: SetManifestVariable away=",
        "Scene: SetManifestVariable home_jersey=home", "Scene: SetManifestVariable away_jersey=away",
        "Scene: SetNameColour 0 ", "Scene: SetNameColour 1 ", "Scene: SetPlayerLabels ",
        "Scene: LoadScene art/manifest.txt", "Game Started: ", "Match result: away 5 ", ", home 7 ",
        ", counted 1, league mode 5", "Game Ended: ", "Shutdown step 1:", "Shutdown step 7: settings saved",
        "Shutdown step 14:"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
  }
  // The board during the match, the unload and the emptied penalty boxes after it.
  const std::size_t loaded = log.find("Scene: LoadScene"), result = log.find("Match result: ");
  const std::size_t board = log.find("Scene: SetJumbotronText 10 \"PERIOD\"");
  EXPECT_TRUE(board > loaded && board < result) << log;
  const std::size_t unloaded = log.find("Scene: UnloadScene", result);
  EXPECT_NE(unloaded, std::string::npos) << log;
  EXPECT_NE(log.find("Scene: SetPenaltyBoxCounts 0 0", unloaded), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "saves" / "UsersStats_GCH_User")) << log;
}

TEST_F(FatalLoad, WithoutThePlayerPoseArtTheGameEndsWithCode3) {
  LinkDataWithout("art/players/player_pose.o3d");
  WriteSettings("[Debug]\nFRONTEND=0\n");
  platform::ChildProcess game;
  ASSERT_TRUE(Start(game));
  const std::optional<int> status = game.WaitExit(kStartGuardMs);
  ASSERT_TRUE(status.has_value()) << "the game did not end\n" << Log();
  EXPECT_EQ(*status, 3) << Log();
  EXPECT_NE(Log().find("Cannot open art file: '"), std::string::npos) << Log();
  EXPECT_NE(Log().find("player_pose.o3d'"), std::string::npos) << Log();
}

// Broken roster files leave a club without a line of skaters or without a goalie: the
// match is not played with a short bench, the game names the club and the file.
TEST_F(FatalLoad, AClubThatCannotDressATeamEndsTheGameWithCode3) {
  for (const char* file : {"skaters.dat", "goalies.dat"}) {
    SCOPED_TRACE(file);
    fs::remove_all(fs::path(dir_) / "data");
    fs::remove(fs::path(dir_) / "game.log");
    LinkDataWithout(fs::path("database") / file);
    std::ofstream(fs::path(dir_) / "data" / "database" / file) << "";
    WriteSettings("[Debug]\nFRONTEND=0\n");
    platform::ChildProcess game;
    ASSERT_TRUE(Start(game));
    const std::optional<int> status = game.WaitExit(kStartGuardMs);
    ASSERT_TRUE(status.has_value()) << "the game did not end\n" << Log();
    EXPECT_EQ(*status, 3) << Log();
    EXPECT_NE(Log().find("Hockey Loading Error: club 5 ("), std::string::npos) << Log();
    EXPECT_NE(Log().find(std::string("database/") + file + ")"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Game Started: "), std::string::npos) << Log();
  }
}

}  // namespace
}  // namespace app
