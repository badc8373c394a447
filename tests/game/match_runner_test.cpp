// The headless match runner: output, determinism, a whole short match under its
// invariants, and a network client's frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "simrun/match_runner.h"
#include "support/scratch_dir.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string events;
  std::vector<std::string> failures;
};

Outcome RunSimrun(std::vector<const char*> args, const std::string& events_file = "") {
  args.insert(args.begin(), "simrun");
  if (!events_file.empty()) {
    args.push_back("--events");
    args.push_back(events_file.c_str());
  }
  simrun::RunnerOptions options;
  std::string error;
  Outcome o;
  if (!simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) {
    ADD_FAILURE() << error;
    return o;
  }
  {
    simrun::MatchRunner runner(options);
    std::ostringstream out;
    o.code = runner.Run(&out);
    o.out = out.str();
    o.failures = runner.failures();
  }
  if (!events_file.empty()) {
    std::ifstream in(events_file);
    std::stringstream text;
    text << in.rdbuf();
    o.events = text.str();
  }
  return o;
}

TEST(MatchRunner, PrintsOneLinePerFrameFromCreatedIntoPlay) {
  const Outcome o = RunSimrun({"--frames", "300"});
  EXPECT_EQ(o.code, 0);
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 300u);
  // The first frame applies the start event's mode between its two lists, so the
  // game starts on the second frame.
  EXPECT_EQ(lines[0].rfind("frame 0 phase 2 ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" events 122"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("frame 1 phase 3 ", 0), 0u) << lines[1];
  EXPECT_NE(lines[299].find(" phase 3 "), std::string::npos);
  // The period clock starts at 20:00 and runs down by 4368 per frame from the first.
  EXPECT_NE(lines[0].find(" period 1 clock 78643200 20:00.0 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" clock 78638832 19:59.9 "), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" clock 78634464 19:59.8 "), std::string::npos) << lines[2];
  EXPECT_NE(lines[299].find(" ticks 0 "), std::string::npos);
}

TEST(MatchRunner, SameOptionsGiveTheSameBytes) {
  const std::vector<const char*> args = {"--frames", "400", "--goal", "120:1", "--period-minutes", "2"};
  support::ScratchDir scratch;
  const Outcome a = RunSimrun(args, (scratch / "a.events").string());
  const Outcome b = RunSimrun(args, (scratch / "b.events").string());
  EXPECT_EQ(a.out, b.out);
  EXPECT_FALSE(a.events.empty());
  EXPECT_EQ(a.events, b.events);
}

TEST(MatchRunner, ShortMatchEndsUnderItsInvariants) {
  support::ScratchDir scratch;
  const std::string log = (scratch / "goal.events").string();
  const Outcome o = RunSimrun({"--period-minutes", "1", "--goal", "500:0", "--check", "--frames", "3000"}, log);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(o.failures.empty()) << o.failures.front();
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 3000u);
  EXPECT_NE(lines.back().find(" phase 0 "), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(" period 3 "), std::string::npos) << lines.back();
  // The goal event, logged by the catalogue's names, with word 9 the home flag.
  std::istringstream in(o.events);
  std::string goal;
  for (std::string line; std::getline(in, line);) {
    if (line.find("type 52 ") != std::string::npos) goal = line;
  }
  ASSERT_FALSE(goal.empty()) << o.events.substr(0, 400);
  EXPECT_NE(goal.find(" w9=1 "), std::string::npos) << goal;
}

TEST(MatchRunner, ClientRunsOnlyTheClientTasks) {
  const Outcome o = RunSimrun({"--frames", "60", "--client", "--check"});
  EXPECT_EQ(o.code, 0);
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 60u);
  // The client starts the game in its frame setup but never runs the clocks.
  EXPECT_NE(lines.back().find(" phase 3 "), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(" clock 78643200 20:00.0 match 1966080000 "), std::string::npos) << lines.back();
}

TEST(MatchRunner, RejectsBadOptions) {
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"simrun", "--frames", "x"},
           {"simrun", "--goal", "10"},
           {"simrun", "--goal", "10:2"},
           {"simrun", "--period-minutes", "0"},
           {"simrun", "--bogus"},
       }) {
    simrun::RunnerOptions options;
    std::string error;
    EXPECT_FALSE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << args[1];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

TEST(MatchRunner, FillsTheAnimationLibraryFromTheArtFileOrStandIns) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  simrun::RunnerOptions options;
  core::DataFileLocator::RecordStartup(GLACIER_DATA_DIR, "");
  {
    simrun::MatchRunner runner(options);
    for (int code = 1; code < game::kActionCodeCount; ++code) {
      EXPECT_GE(game::g_AnimLibrary.Count(code), 1) << "built table, action " << code;
    }
  }
  EXPECT_EQ(game::g_AnimLibrary.Count(game::AC_SKATE_FORWARD), 0) << "the match leaves no records behind";

  support::ScratchDir empty;
  core::DataFileLocator::RecordStartup(empty.str(), "");
  {
    simrun::MatchRunner runner(options);
    EXPECT_EQ(game::g_AnimLibrary.Count(game::AC_SHOT_WRIST), 0);
    for (game::ActionCode code : {game::AC_SKATE_FORWARD, game::AC_CROUCH_GOALIE, game::AC_STAND_REF}) {
      const game::AnimRecord* loop = game::g_AnimLibrary.Pick(code);
      ASSERT_NE(loop, nullptr) << code;
      EXPECT_TRUE(loop->Loops());
      EXPECT_GT(loop->event_frame, loop->first);
    }
    const game::AnimRecord* drop = game::g_AnimLibrary.Pick(game::AC_DROP_PUCK_REF);
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->Loops());
    float time = drop->first;
    int events = 0;
    int result = game::kAnimStepRunning;
    for (int frame = 0; frame < 100 && result != game::kAnimStepEnded; ++frame) {
      result = drop->StepTime(time, drop->frame_step);
      events += result == game::kAnimStepEvent;
    }
    EXPECT_EQ(result, game::kAnimStepEnded);
    EXPECT_EQ(events, 1) << "the drop fires its event once, then ends";
  }
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
}
