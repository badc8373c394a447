// dirasm: assemble -> disassemble -> assemble round trips, the source's byte layout by
// hand, malformed sources refused at their line, damaged images refused by verify, a
// stable trace, and the default script's strict check against the default cameras.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dirasm/director_source.h"
#include "present/camera_requests.h"
#include "present/director_code.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

constexpr std::size_t kCode = 2 + 2 * present::kSequenceCount;

std::vector<std::uint8_t> AssembleOk(const std::string& text) {
  std::vector<std::uint8_t> image;
  std::string error;
  EXPECT_TRUE(dirasm::Assemble(text, "t.dsa", &image, &error)) << error;
  return image;
}

void ExpectRoundTrip(const std::string& text) {
  const std::vector<std::uint8_t> first = AssembleOk(text);
  std::string source, error;
  ASSERT_TRUE(dirasm::Disassemble(first, &source, &error)) << error;
  std::vector<std::uint8_t> second;
  ASSERT_TRUE(dirasm::Assemble(source, "dump.dsa", &second, &error)) << error << "\n" << source;
  EXPECT_EQ(first, second) << source;
}

std::string DefaultSource() {
  return support::ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/scripts/director.dsa");
}

TEST(Dirasm, AsmDisasmAsmIsByteIdentical) {
  ExpectRoundTrip(DefaultSource());
  // Every block form, raw bytes, padded conditions and numbers outside the names.
  ExpectRoundTrip(R"(
sequence _goal_huge
    if event Goal
        post 150, 1
    end
    if side 2 else out
    random {
        post_subject 3, 2, 30
    |
        post_new CameraRequest, 0x12345678, 0, 9
    }
    choose {
        post_topic ColourTopic, 20
        post_c 181, 2
        signal WipeIn
    }
out:
    byte 8, 20, 52, 1, 2, 0
    post_timer 160, 4, -25
    post_box InfoBox, 801, 50, 30
    post_value 155, 25, 1, 2
    post_pair 150, 1, 2, 1
    story 201, 50, 2, 1
    story_topic 20, 0, 0, 0
    pad 7
    skip done
    byte 5
done:
    wait_event ShotFinished
    await_next
    wait 25
    call helper
    jump helper
helper:
    return
sequence _season_setup
    schedule helper, 1, 0, 3, 0
    return
)");
}

TEST(Dirasm, TheLayoutByHand) {
  const std::vector<std::uint8_t> image = AssembleOk(
      "sequence _goal_generic\n"
      "    if period 0\n"
      "        post_box InfoBox, 801, 50, 30\n"
      "    end\n"
      "    post_new CameraRequest, \"GOAL\", 30, 0\n"
      "    return\n");
  const std::uint32_t goal = present::CameraNameHash("GOAL");
  const std::vector<std::uint8_t> code = {
      8,
      19,
      0,
      8,  // if period 0, skip 8 past the K byte's position
      10,
      196,
      0x21,
      0x03,
      50,
      0,
      30,  // post_box 196 801 50 30
      1,
      126,
      static_cast<std::uint8_t>(goal),
      static_cast<std::uint8_t>(goal >> 8),
      static_cast<std::uint8_t>(goal >> 16),
      static_cast<std::uint8_t>(goal >> 24),
      30,
      0,
      6,  // return
  };
  ASSERT_EQ(image.size(), kCode + code.size() + present::kSequenceCount - 1);  // one return per other sequence
  EXPECT_EQ(image[0], 2);
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + kCode, image.begin() + kCode + code.size()), code);
  EXPECT_EQ(image[2 + 2 * 49] | (image[3 + 2 * 49] << 8), static_cast<int>(kCode));  // _goal_generic is 49
  const std::size_t omitted = image[2] | (image[3] << 8);
  EXPECT_EQ(image[omitted], 6);
}

TEST(Dirasm, MalformedSourcesGiveTheirLine) {
  const struct {
    const char* source;
    const char* line;
  } rows[] = {
      {"sequence _goal_generic\n    shout 1\n", "t.dsa:2:"},
      {"sequence _goal_generic\n    jump nowhere\n", "t.dsa:2:"},
      {"sequence _goal_generic\n    choose {\n        post 150, 0\n        wait 10\n    }\n", "t.dsa:4:"},
      {"sequence _goal_generic\n\n    if weather 1\n    end\n", "t.dsa:3:"},
      {"sequence _no_such_sequence\n", "t.dsa:1:"},
      {"sequence _goal_generic\n    if period 1\n", "t.dsa:2:"},
      {"sequence _goal_generic\n    post 150\n", "t.dsa:2:"},
      {"sequence _goal_generic\n    post NoSuchEvent, 1\n", "t.dsa:2:"},
  };
  for (const auto& row : rows) {
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_FALSE(dirasm::Assemble(row.source, "t.dsa", &image, &error)) << row.source;
    EXPECT_EQ(error.rfind(row.line, 0), 0u) << error;
  }
  // Over 64 KiB.
  std::string big = "sequence _goal_generic\n";
  for (int i = 0; i < 17000; ++i) big += "    post 150, 1\n";
  std::vector<std::uint8_t> image;
  std::string error;
  EXPECT_FALSE(dirasm::Assemble(big, "t.dsa", &image, &error));
  EXPECT_NE(error.find("64 KiB"), std::string::npos) << error;
}

TEST(Dirasm, VerifyListsEachDamageAndExitsOne) {
  support::ScratchDir scratch;
  const std::vector<std::uint8_t> good =
      AssembleOk("sequence _goal_generic\n    wait_event ShotFinished\n    return\n");
  std::vector<std::uint8_t> jump_out = good, cut = good, bad_wait = good;
  jump_out[kCode] = 7;  // jump 0xFFFF
  jump_out[kCode + 1] = 0xFF;
  jump_out.push_back(0xFF);
  cut.resize(kCode + 1);     // the wait's operand and every other sequence cut off
  bad_wait[kCode + 1] = 52;  // a wait for a goal never ends
  const struct {
    const char* name;
    std::vector<std::uint8_t> image;
    const char* strict;
    int exit;
  } rows[] = {
      {"good", good, "--strict ", 0},
      {"jump_out", jump_out, "", 1},
      {"cut", cut, "", 1},
      {"bad_wait", bad_wait, "--strict ", 1},
  };
  for (const auto& row : rows) {
    const std::string path = (scratch.path() / row.name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(row.image.data()), static_cast<std::streamsize>(row.image.size()));
    std::string out;
    EXPECT_EQ(support::RunProgram(std::string(GLACIER_DIRASM) + " verify " + row.strict + path, &out), row.exit) << out;
    if (row.exit == 1) {
      EXPECT_NE(out.find(path + ": "), std::string::npos) << out;
    }
  }
}

// Timed entries belong to the timed player: a story set-up and what it jumps to or calls
// may schedule them; a sequence no set-up reaches may not.
TEST(Dirasm, StrictVerifyTakesTimedEntriesOnlyWhereAStorySetUpReaches) {
  const std::string reached = R"(
sequence _season_setup
    call _season_5
    jump _SEASON_STORYLINE
sequence _SEASON_STORYLINE
    schedule _sl_ticker, 1, 0, 2, 0
    return
sequence _season_5
    schedule _sl_ticker, 3, 0, 4, 0
    return
)";
  EXPECT_TRUE(present::VerifyDirectorScript(AssembleOk(reached), present::VerifyLevel::kStrict).empty());
  const std::vector<std::string> problems = present::VerifyDirectorScript(
      AssembleOk("sequence _goal_generic\n    schedule _sl_ticker, 1, 0, 2, 0\n    return\n"),
      present::VerifyLevel::kStrict);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("_goal_generic: "), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("a timed entry outside the story set-ups"), std::string::npos) << problems[0];
}

TEST(Dirasm, TheDefaultScriptVerifiesStrictlyAgainstTheDefaultCameras) {
  const std::string image = std::string(GLACIER_DATA_DIR) + "/scripts/dirscrpt.bin";
  std::string out;
  ASSERT_EQ(
      support::RunProgram(
          std::string(GLACIER_DIRASM) + " verify --strict " + image + " --cameras " + GLACIER_DATA_DIR + "/cam", &out),
      0)
      << out;
  // A mode the cameras lack is named.
  const std::vector<std::uint8_t> missing =
      AssembleOk("sequence _goal_generic\n    post_new CameraRequest, \"NO_SUCH_MODE\", 0, 0\n    return\n");
  const auto problems = dirasm::MissingCameraModes(missing, std::string(GLACIER_DATA_DIR) + "/cam");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not in the camera database"), std::string::npos);
}

TEST(Dirasm, TraceIsStable) {
  const std::string command = std::string(GLACIER_DIRASM) + " trace " + GLACIER_DATA_DIR +
                              "/scripts/dirscrpt.bin --seq _goal_generic --events 128@10,194@20,124@40,194@50";
  std::string first, second;
  ASSERT_EQ(support::RunProgram(command, &first), 0) << first;
  ASSERT_EQ(support::RunProgram(command, &second), 0);
  EXPECT_EQ(first, second);
  // The goal flow's events in order: the goal camera, box 801, topic 20, then once the
  // shot has finished the settings camera (replays are off in the tracer).
  const std::size_t camera = first.find("post 126 CameraRequest");
  const std::size_t box = first.find("post 186 ShowInfoBox");
  const std::size_t topic = first.find("post 180 ColourTopic");
  const std::size_t shot = first.find("event 128");
  ASSERT_NE(camera, std::string::npos) << first;
  ASSERT_NE(box, std::string::npos) << first;
  ASSERT_NE(topic, std::string::npos) << first;
  ASSERT_NE(shot, std::string::npos) << first;
  EXPECT_LT(camera, box);
  EXPECT_LT(box, topic);
  EXPECT_LT(topic, shot);
  EXPECT_NE(first.find("param4 20", topic), std::string::npos);
  EXPECT_NE(first.find("state 1\n", shot), std::string::npos) << first;
}

// The period boxes (504 the goals by period, 505 the shots by period) pick their page and
// title by the period number, which counts the ended period until the next one starts:
// the default script shows them at the period's end ("End of 1st" with the first
// period's goals), and a period's start raises only the score box (101).
TEST(Dirasm, TheDefaultScriptShowsThePeriodBoxesAtThePeriodsEnd) {
  const struct {
    const char* sequence;
    std::vector<int> boxes;  // ShowInfoBox in the order posted
  } rows[] = {{"_start_first_period", {101}}, {"_start_period_generic", {101}}, {"_end_period_generic", {504, 505}}};
  const std::regex shown(R"(post 186 ShowInfoBox .* param4 (\d+) )");
  for (const auto& row : rows) {
    std::string out;
    ASSERT_EQ(support::RunProgram(std::string(GLACIER_DIRASM) + " trace " + GLACIER_DATA_DIR +
                                      "/scripts/dirscrpt.bin --seq " + row.sequence + " --events 128@2000",
                                  &out),
              0)
        << out;
    std::vector<int> boxes;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), shown); it != std::sregex_iterator(); ++it)
      boxes.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(boxes, row.boxes) << row.sequence << "\n" << out;
  }
}

}  // namespace

namespace {

// The sequences the matches below do not run, and why.
const std::set<std::string> kNeverRun = {
    // The first period opens with the skate-out, not with a period start.
    "_start_first_period",
    // The game decides every fight.
    "_ends_with_no_winner_fight", "_ends_with_no_winner_fight_script",
    // Restarts follow a person's skip of a stoppage wait (the director's own tests start them).
    "_generic_endscript", "_generic_intermission",
    // Two penalties at one stoppage without fighting majors: none in these matches.
    "_matching_penalty_generic", "_two_to_a_team_generic"};

// Every named sequence is written, none is left a lone return, and across the kinds of
// games (each with its own story line, periods of every length the options offer, the
// full rules for penalties, fights and injuries) a headless broadcast runs each one.
TEST(Dirasm, TheDefaultScriptRunsEverySequenceAcrossTheKindsOfGames) {
  const std::string image = std::string(GLACIER_DATA_DIR) + "/scripts/dirscrpt.bin";
  std::string out;
  ASSERT_EQ(support::RunProgram(std::string(GLACIER_DIRASM) + " verify --strict " + image, &out), 0) << out;
  EXPECT_NE(out.find(" 0 of 109 sequences empty"), std::string::npos) << out;
  const struct {
    const char* options;
    const char* story;  // the set-up the story line names
  } rows[] = {
      {"--game-kind exhibition --period-minutes 5 --rules full --seed 3", "_exhibition_setup"},
      {"--game-kind season --period-minutes 5 --rules full --seed 4", "_season_setup"},
      {"--game-kind playoffs --period-minutes 5 --rules full --seed 5", "_playoff_setup"},
      {"--game-kind exhibition --home 2 --away 5 --period-minutes 5 --rules full --seed 6", "_rivalry_setup"},
      {"--game-kind h2h --period-minutes 5 --rules full --seed 7", "_h2h_setup"},
      {"--game-kind tournament --period-minutes 5 --rules full --seed 8", "_tournament_setup"},
      {"--game-kind allstar --period-minutes 5 --rules full --seed 9 --fight 900", "_allstar_setup"},
      // A whole match of 20-minute periods (a fight in it), then the first minutes of the
      // others: the timetables for 10 and 20 minutes are read at the first faceoff.
      {"--game-kind season --period-minutes 20 --rules full --seed 14", "_season_setup"},
      {"--game-kind exhibition --period-minutes 10 --frames 3000", "_exhibition_setup"},
      {"--game-kind season --period-minutes 20 --frames 3000", "_season_setup"},
      {"--game-kind playoffs --period-minutes 10 --frames 3000", "_playoff_setup"},
      {"--game-kind exhibition --home 2 --away 5 --period-minutes 20 --frames 3000", "_rivalry_setup"},
      {"--game-kind h2h --period-minutes 10 --frames 3000", "_h2h_setup"},
      {"--game-kind tournament --period-minutes 20 --frames 3000", "_tournament_setup"},
      {"--game-kind allstar --period-minutes 10 --frames 3000", "_allstar_setup"},
      {"--game-kind season --period-minutes 10 --frames 3000", "_season_setup"},
      {"--game-kind playoffs --period-minutes 20 --frames 3000", "_playoff_setup"},
      {"--game-kind exhibition --home 2 --away 5 --period-minutes 10 --frames 3000", "_rivalry_setup"},
      {"--game-kind h2h --period-minutes 20 --frames 3000", "_h2h_setup"},
      {"--game-kind tournament --period-minutes 10 --frames 3000", "_tournament_setup"},
      {"--game-kind allstar --period-minutes 20 --frames 3000", "_allstar_setup"},
      {"--game-kind exhibition --period-minutes 20 --frames 3000", "_exhibition_setup"},
  };
  const std::regex ran(R"(director: (?:runs|slot \d takes|story line) (_\w+))");
  std::set<std::string> run;
  for (const auto& row : rows) {
    std::string trace;
    ASSERT_EQ(support::RunProgram(std::string(GLACIER_SIMRUN) + " --present --director-trace " + row.options, &trace),
              0)
        << row.options;
    EXPECT_NE(trace.find(std::string("director: story line ") + row.story), std::string::npos) << row.options;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), ran); it != std::sregex_iterator(); ++it)
      run.insert((*it)[1]);
  }
  for (const char* name : present::kSequenceNames) {
    if (kNeverRun.count(name) != 0) continue;
    EXPECT_EQ(run.count(name), 1u) << name << " never ran";
  }
}

}  // namespace
