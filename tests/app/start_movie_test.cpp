// App::StartMovie: which requests play a movie (the flag goes to 1), which end it at
// once (0) and which change nothing; a request made while a movie plays waits for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/display_setup.h"
#include "core/startup_options.h"
#include "platform/log.h"
#include "recording_ports.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace app {
namespace {

class StartMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    saved_option_ = core::GetStartupOption(0, core::kOptIntroMovie);
    saved_display_ = g_DisplaySetup;
    g_App.SetPorts(ports_.All());
    std::filesystem::create_directories(scratch_.path() / "data" / "art" / "movies");
    std::ofstream(scratch_.path() / "data" / "art" / "movies" / "intro.avi") << "a movie";
  }
  void TearDown() override {
    g_App.movie_playing = 0;
    g_App.queued_movie.clear();
    g_App.SetPorts(AppPorts::DoNothing());
    g_DisplaySetup = saved_display_;
    core::SetStartupOption(0, core::kOptIntroMovie, saved_option_);
    platform::SetLogQuiet(false);
  }

  support::ScratchDir scratch_;
  RecordingPorts ports_;
  int32_t saved_option_ = 1;
  DisplaySetup saved_display_;
};

TEST_F(StartMovieTest, PlaysOnlyAResolvedPlainNameWithMoviesOnAndNotOnOpenGL) {
  support::ScopedDataRoot root(scratch_.path().string(), (scratch_.path() / "data").string());
  struct Row {
    const char* what;
    int32_t intro_movie;
    const char* name;
    bool opengl;
    uint8_t after;
  } rows[] = {
      {"a movie that resolves", 1, "intro.avi", false, 1},
      {"INTROMOVIE 0", 0, "intro.avi", false, 0},
      {"no such file", 1, "missing.avi", false, 0},
      {"a name with a folder", 1, "../movies/intro.avi", false, 0},
      {"a path", 1, "movies/intro.avi", false, 0},
      {"a backslash", 1, "movies\\intro.avi", false, 0},
      {"dots", 1, "..", false, 0},
      {"the OpenGL device class", 1, "intro.avi", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    core::SetStartupOption(0, core::kOptIntroMovie, row.intro_movie);
    g_DisplaySetup = saved_display_;
    if (row.opengl) {
      DisplayDevice device;
      device.index = 0;
      device.device_class = kClassOpenGL;
      g_DisplaySetup.devices = {device};
      g_DisplaySetup.device_count = 1;
      g_DisplaySetup.SelectDevice(0);
    }
    // Asked with nothing playing: decided at once.
    g_App.movie_playing = 0;
    g_App.StartMovie(row.name);
    EXPECT_EQ(g_App.movie_playing.load(), row.after);
    // Asked while another movie plays (the start-up screen asks two at once): that one
    // plays on, and the request is decided when it ends.
    g_App.movie_playing = 1;
    g_App.StartMovie(row.name);
    EXPECT_EQ(g_App.movie_playing.load(), 1);
    g_App.movie_playing = 0;
    g_App.FrontEndTick();
    EXPECT_EQ(g_App.movie_playing.load(), row.after);
    EXPECT_TRUE(g_App.queued_movie.empty());
    g_App.FrontEndTick();
    EXPECT_EQ(g_App.movie_playing.load(), row.after) << "the request plays once";
  }
}

}  // namespace
}  // namespace app
