// An exhibition match as a player meets it: two clubs chosen, keyboard player 1 on the home
// side, the first faceoff on screen with the score box, the player's skater steered, the
// clock running down, the pause menu with the score summary, "Quit game" back to the main
// menu, and sound all along, louder after a goal (forced from the developer console).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "support/wait_for.h"

#include "session.h"

namespace e2e {
namespace {

using Exhibition = Session;

constexpr Region kAwayName{60, 120, 220, 32}, kHomeName{360, 120, 220, 32};
constexpr Region kScoreBoxClock{118, 50, 60, 22};
constexpr Region kPauseMenu{120, 42, 402, 324};
// The score summary's title and the two clubs' names (the score and the time below change).
constexpr Region kSummaryHead{30, 30, 580, 90};

// The score box's clock as seconds left in the period; nothing while it is not readable
// (a replay or a cut-away hides the box).
std::optional<int> ClockSeconds(const GlyphReader& reader, const RgbImage& screen) {
  const std::string text =
      reader.Read(Crop(screen, kScoreBoxClock.x, kScoreBoxClock.y, kScoreBoxClock.w, kScoreBoxClock.h));
  if (text.size() != 4 || text[1] != ':' || text.find('?') != std::string::npos) return std::nullopt;
  return (text[0] - '0') * 60 + (text[2] - '0') * 10 + (text[3] - '0');
}

// The marker under the player's skater: the pure red of the box below him (the arena's red
// lines and circles are darker), below the score box. Its pixel count and centre.
struct Marker {
  int pixels = 0;
  double x = 0, y = 0;
};
Marker FindMarker(const RgbImage& screen) {
  Marker m;
  for (int y = 90; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t* p = screen.At(x, y);
      if (p[0] > 210 && p[1] < 24 && p[2] < 28) ++m.pixels, m.x += x, m.y += y;
    }
  if (m.pixels) m.x /= m.pixels, m.y /= m.pixels;
  return m;
}

// The share of the picture's most common colour (eight levels a channel), below the score
// box: near 1.0 when the camera shows nothing but ice, or one skater's chest.
double TopColourShare(const RgbImage& screen) {
  std::map<int, int> counts;
  int total = 0;
  for (int y = 90; y < screen.height; y += 2)
    for (int x = 0; x < screen.width; x += 2) {
      const uint8_t* p = screen.At(x, y);
      ++counts[(p[0] >> 5) << 6 | (p[1] >> 5) << 3 | (p[2] >> 5)];
      ++total;
    }
  int top = 0;
  for (const auto& [colour, n] : counts) top = std::max(top, n);
  return total != 0 ? double(top) / total : 1.0;
}

TEST_F(Exhibition, TwoClubsPlayTheClockRunsThePauseMenuSummarisesAndQuitGameLeadsBackToTheMenu) {
  // The clock's glyphs, learnt from pictures of it at known times.
  GlyphReader clock;
  clock.LearnReference("clock_digits", {"4:36", "4:32", "4:29", "4:27", "4:25", "4:14", "4:10", "4:08"});
  auto game = MakeGame();
  fs::create_directories(game->ConfigDir());
  // The developer console on, for the goal forced below.
  std::ofstream(game->ConfigDir() / "gchice.ini") << "[Debug]\nINTROMOVIE=0\nconsole=1\n";
  ASSERT_TRUE(game->Start());
  size_t at = OpenMainMenu(*game);
  ASSERT_GT(at, 0u);
  // Karrby away, Gilvale at home (Right steps the highlighted row's club), and keyboard
  // player 1 (Enter on the sides' first row) at home.
  at = StartExhibition(
      *game, at,
      [&] {
        // The away row leaves out the home side's club: when the clubs offered put Karrby at
        // home (the names stand alike in both halves), the home row steps on first.
        RgbImage karrby;
        ASSERT_TRUE(ReadPng(fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / "teams_away_karrby.png", &karrby));
        if (Tolerance{}.Accepts(Compare(Crop(x().Grab(), kHomeName.x, kHomeName.y, kHomeName.w, kHomeName.h), karrby)))
          game->Presses({"Down", "Right", "Up"});
        ASSERT_TRUE(PressUntilScreen(*game, "Right", "teams_away_karrby", kAwayName, 60));
        game->Press("Down");
        ASSERT_TRUE(PressUntilScreen(*game, "Right", "teams_home_gilvale", kHomeName, 60));
        game->Presses({"Down", "Down"});
      },
      {"Return"});
  ASSERT_GT(at, 0u);
  const size_t audio_at_start = ReadAudio(game->AudioFile()).Frames();

  // The first faceoff: the arena, both centres and the referee at centre ice, the score box
  // with both clubs and a full period on the clock. The skaters still sway.
  ASSERT_TRUE(WaitForScreen("first_faceoff", {6, 0.04}, kStartGuard)) << game->Log();
  const std::optional<int> start = ClockSeconds(clock, x().Grab());
  ASSERT_EQ(start, 5 * 60);

  // Once the puck is down, the skater the player steers (the red box under him) moves on
  // the screen while keypad 4 is held.
  RgbImage before;
  ASSERT_TRUE(WaitForPicture(x(), "steer_before", [&](const RgbImage& s) {
    const std::optional<int> left = ClockSeconds(clock, s);
    before = s;
    return left && *left < *start && FindMarker(s).pixels > 100;
  }));
  game->Hold("KP_4", 1.0);
  const Marker from = FindMarker(before);
  const int side = 80;
  const Region around{int(from.x) - side, int(from.y) - side, 2 * side, 2 * side};
  // The broadcast may cut away a moment: the first picture with the marker again.
  RgbImage after;
  EXPECT_TRUE(WaitForPicture(x(), "steer_after", [&](const RgbImage& s) {
    after = s;
    return FindMarker(s).pixels > 100;
  })) << "the player's marker is gone";
  EXPECT_GT(Compare(Crop(before, around.x, around.y, around.w, around.h),
                    Crop(after, around.x, around.y, around.w, around.h))
                .mean,
            4.0);

  // On the camera a person sees unless he chooses another, Up (keypad 8) skates his skater
  // away from the viewer: his marker goes up the screen or shrinks. A skater in a scrum may
  // not get free at once, and the camera follows the puck: a few tries, each from a
  // picture with his marker.
  bool went_up = false;
  std::string moves;
  for (int tries = 0; tries < 4 && !went_up; ++tries) {
    RgbImage from_up, to_up;
    if (!WaitForPicture(x(), "up_before", [&](const RgbImage& s) {
          from_up = s;
          return FindMarker(s).pixels > 100;
        }))
      continue;
    x().Xdotool({"keydown", "KP_8", "sleep", "2.5"});
    to_up = x().Grab();
    x().Xdotool({"keyup", "KP_8"});
    const Marker a = FindMarker(from_up), b = FindMarker(to_up);
    if (b.pixels <= 100) continue;
    const double dx = b.x - a.x, dy = b.y - a.y;
    moves += " (" + std::to_string(int(dx)) + "," + std::to_string(int(dy)) + ", " + std::to_string(a.pixels) + " to " +
             std::to_string(b.pixels) + " pixels)";
    // Up the screen, or smaller: farther from the eye.
    went_up = (dy < -12 && std::abs(dx) < -dy) || b.pixels * 10 < a.pixels * 7;
  }
  EXPECT_TRUE(went_up) << "the marker's moves while Up was held:" << moves;

  // Twenty seconds of live play (the score box's clock shows) keep players in the picture:
  // no picture is mostly one colour.
  int live_pictures = 0;
  double most_alike = 0;
  for (int k = 0; k < 30 && live_pictures < 8; ++k) {
    const RgbImage s = x().Grab();
    if (ClockSeconds(clock, s)) {
      ++live_pictures;
      most_alike = std::max(most_alike, TopColourShare(s));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
  EXPECT_GE(live_pictures, 4);
  EXPECT_LT(most_alike, 0.9) << "a picture of live play is mostly one colour";

  // A minute of play: the clock counts down and never up.
  int last = *start, rose = 0;
  EXPECT_TRUE(WaitForPicture(
      x(), "a_minute_played",
      [&](const RgbImage& s) {
        const std::optional<int> left = ClockSeconds(clock, s);
        if (!left) return false;
        rose += *left > last;
        last = *left;
        return *left <= *start - 60;
      },
      std::chrono::seconds(240)))
      << "the clock stopped at " << last << " s";
  EXPECT_EQ(rose, 0);

  // The sound of the match is heard: the crowd, the skates, the announcer.
  const AudioClip audio = ReadAudio(game->AudioFile());
  ASSERT_GT(audio.Frames(), audio_at_start + 30 * kAudioRate);
  const double play = audio.Rms(audio_at_start, audio.Frames() - audio_at_start);
  EXPECT_GT(play, 300.0);

  // A home goal from the developer console, Enter held until the log says what came of it
  // (typed again while it comes outside live play, a faceoff): the goal's moment is the
  // audio played by then. The crowd, the rink music and the announcer answer it, so the
  // 3 s after it are louder than the 3 s before. Enter waits for the last 3 s to be no
  // louder than the play so far: the skaters score too, and the cheers of their goal are
  // not the play before this one.
  constexpr size_t kThreeSeconds = 3 * kAudioRate;
  auto calm = [&] {
    const AudioClip played = ReadAudio(game->AudioFile());
    if (played.Frames() >= kThreeSeconds && played.Rms(played.Frames() - kThreeSeconds, kThreeSeconds) <= play)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return false;
  };
  std::optional<size_t> goal;
  size_t goal_frame = 0;
  for (int tries = 0; tries < 6 && !goal; ++tries) {
    const size_t asked = game->Log().size();
    game->TypeInConsole("goal_home");
    EXPECT_TRUE(support::WaitFor(calm, kStartGuard)) << "the match never calmed down to its usual sound";
    x().Xdotool({"keydown", "Return"});
    const std::optional<size_t> answer = game->WaitLog("Console: ", asked, std::chrono::seconds(10));
    goal_frame = game->AudioFrames();
    x().Xdotool({"keyup", "Return"});
    game->Key("grave");
    ASSERT_TRUE(answer) << "the console did not answer\n" << game->Log();
    if (game->Log().compare(*answer, 8, "a goal f") == 0) goal = answer;
  }
  ASSERT_TRUE(goal) << game->Log();
  at = *goal;
  ASSERT_GT(goal_frame, audio_at_start + kThreeSeconds);
  ASSERT_TRUE(support::WaitFor(
      [&] {
        if (game->AudioFrames() >= goal_frame + kThreeSeconds) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
      },
      kStepGuard));
  const AudioClip around_goal = ReadAudio(game->AudioFile());
  const double before_goal = around_goal.Rms(goal_frame - kThreeSeconds, kThreeSeconds),
               after_goal = around_goal.Rms(goal_frame, kThreeSeconds);
  EXPECT_GT(after_goal, 1.3 * before_goal) << "RMS " << before_goal << " before the goal, " << after_goal << " after";
  // The goal's replay runs its course before the pause (Escape would cut it short).
  at = game->WaitLog("replay: back to live play", at).value_or(at);

  // Escape pauses; the score summary shows both clubs.
  game->Key("Escape");
  ASSERT_TRUE(WaitForScreen("pause_menu", {}, kStepGuard, kPauseMenu));
  game->Presses({"KP_2"}, kPauseMenu);
  ASSERT_TRUE(WaitForScreen("pause_score_summary_lit", {}, kStepGuard, kPauseMenu));
  game->Key("Delete");
  EXPECT_TRUE(WaitForScreen("score_summary", {}, kStepGuard, kSummaryHead));
  // Back (the wrist shot key) to the menu's first row, down to Quit game, and yes to
  // leaving the match.
  game->Key("Home");
  ASSERT_TRUE(WaitForScreen("pause_menu", {}, kStepGuard, kPauseMenu));
  game->Presses(std::vector<std::string>(9, "KP_2"), kPauseMenu);
  ASSERT_TRUE(WaitForScreen("pause_quit_game_lit", {}, kStepGuard, kPauseMenu));
  game->Key("Delete");
  ASSERT_TRUE(WaitForScreen("leave_match_question", {}, kStepGuard, kPauseMenu));
  game->Key("Delete");
  at = game->WaitLog("Match result: away ", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  at = game->WaitLog("Front end: screen 2 loaded", at).value_or(0);
  ASSERT_GT(at, 0u) << game->Log();
  // The main menu's title (the match left the pointer on a row, which stays lit).
  EXPECT_TRUE(WaitForScreen("main_menu", {}, kStepGuard, Region{0, 0, 640, 140}));

  const std::optional<int> status = QuitFromMenus(*game);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << game->Log();
}

}  // namespace
}  // namespace e2e
