// The headless match runner: output, determinism, a whole short match under its
// invariants, and a network client's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/situation.h"
#include "game/team.h"
#include "input/controller_manager.h"
#include "core/timer_wheel.h"
#include "simrun/core_services.h"
#include "simrun/match_runner.h"
#include "simrun/progress_guard.h"
#include "support/data_root.h"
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
  args.push_back("--data");
  args.push_back(GLACIER_DATA_DIR);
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

// One delivered event of the log: its frame, type, team, flags and payload word 9.
struct LoggedEvent {
  int frame = 0, type = 0, team = 0, flags = 0;
  long long w9 = -1;
};

std::vector<LoggedEvent> ParseEvents(const std::string& text) {
  std::vector<LoggedEvent> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    LoggedEvent e;
    std::istringstream words(line);
    std::string key;
    while (words >> key) {
      if (key == "frame") words >> e.frame;
      else if (key == "type") words >> e.type;
      else if (key == "team") words >> e.team;
      else if (key == "flags") words >> e.flags;
      else if (key.rfind("w9=", 0) == 0 || key.rfind("w9:", 0) == 0)
        e.w9 = std::stoll(key.substr(key.find('=') + 1));
    }
    out.push_back(e);
  }
  return out;
}

// Finds the expected types in order (others may come between); returns the matched
// events, fewer when the order breaks.
std::vector<LoggedEvent> InOrder(const std::vector<LoggedEvent>& log, const std::vector<int>& types) {
  std::vector<LoggedEvent> found;
  std::size_t next = 0;
  for (const LoggedEvent& e : log) {
    if (next < types.size() && e.type == types[next]) {
      found.push_back(e);
      ++next;
    }
  }
  return found;
}

int CountType(const std::vector<LoggedEvent>& log, int type) {
  int n = 0;
  for (const LoggedEvent& e : log) n += e.type == type ? 1 : 0;
  return n;
}

TEST(MatchRunner, PrintsOneLinePerFrameFromCreatedIntoTheSkateOut) {
  const Outcome o = RunSimrun({"--frames", "300"});
  EXPECT_EQ(o.code, 0);
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 300u);
  // The first frame applies the start event's mode between its two lists, so the
  // game starts on the second frame, with the opening skate-out.
  EXPECT_EQ(lines[0].rfind("frame 0 phase 2 ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" events 122"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("frame 1 phase 3 situation 8192 ", 0), 0u) << lines[1];
  // Without the presentation's cue nobody skates out and the period clock waits.
  EXPECT_NE(lines[299].find(" situation 8192 period 1 clock 78643200 20:00.0 "), std::string::npos) << lines[299];
  EXPECT_NE(lines[299].find(" ticks 0 "), std::string::npos);
}

TEST(MatchRunner, SameOptionsGiveTheSameBytes) {
  support::ScratchDir scratch;
  std::string logs[2];
  for (const char* seed : {"7", "12345"}) {
    SCOPED_TRACE(seed);
    const std::vector<const char*> args = {"--frames",         "1500", "--cues", "--goal", "120:1",
                                           "--period-minutes", "2",    "--seed", seed};
    const Outcome a = RunSimrun(args, (scratch / "a.events").string());
    const Outcome b = RunSimrun(args, (scratch / "b.events").string());
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.events.find("type 52 "), std::string::npos);
    EXPECT_EQ(a.events, b.events);
    logs[seed[0] == '7' ? 0 : 1] = a.events;
  }
  EXPECT_NE(logs[0], logs[1]) << "the seed reaches the match generator";
}

// The whole short match: skate-out, faceoffs, a goal, three period ends, the game's end.
void ExpectShortMatch(const std::vector<LoggedEvent>& log) {
  const std::vector<int> order = {176, 31, 38, 52, 38, 114, 111, 38, 114, 111, 38, 114, 177};
  const auto found = InOrder(log, order);
  ASSERT_EQ(found.size(), order.size());
  EXPECT_EQ(found[3].w9, 1);                // the home side scored
  EXPECT_EQ(found[5].flags & 1, 0);         // period 1 decides nothing
  EXPECT_EQ(found[8].flags & 1, 0);         // nor period 2
  EXPECT_EQ(found[11].flags & 1, 1);        // period 3 ends the game
  EXPECT_EQ(found[12].team, 0);             // not tied
  EXPECT_EQ(found[12].flags & 1, 0);        // side 0 won
  EXPECT_EQ(CountType(log, 52), 1);
  EXPECT_EQ(CountType(log, 177), 1);
  EXPECT_EQ(CountType(log, 114), 3);
}

TEST(MatchRunner, ShortMatchWithoutCuesPlaysToItsEnd) {
  support::ScratchDir scratch;
  const std::string events = (scratch / "ev.txt").string();
  simrun::RunnerOptions options;
  std::string error;
  const char* args[] = {"simrun", "--period-minutes", "1", "--goal", "200:0", "--check", "--events", events.c_str()};
  ASSERT_TRUE(simrun::ParseRunnerOptions(8, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  std::vector<std::int32_t> commands;
  {
    simrun::MatchRunner runner(options);
    EXPECT_EQ(runner.Run(nullptr), 0);
    EXPECT_TRUE(runner.failures().empty()) << runner.failures().front();
    EXPECT_TRUE(runner.Over());
    EXPECT_LE(runner.frame(), 25000);
    for (std::int32_t c : runner.network_commands()) {
      if (c == 28) commands.push_back(c);
    }
  }
  EXPECT_EQ(commands.size(), 3u);
  std::ifstream in(events);
  std::stringstream text;
  text << in.rdbuf();
  ExpectShortMatch(ParseEvents(text.str()));
}

TEST(MatchRunner, ShortMatchWithCuesSkatesOutAndDropsEveryPuck) {
  support::ScratchDir scratch;
  const std::string events = (scratch / "ev.txt").string();
  simrun::RunnerOptions options;
  std::string error;
  const char* args[] = {"simrun", "--period-minutes", "1", "--goal",    "200:0",
                        "--check", "--cues",          "--events",       events.c_str()};
  ASSERT_TRUE(simrun::ParseRunnerOptions(9, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  int drops = 0;
  {
    simrun::MatchRunner runner(options);
    while (runner.frame() < 10 && game::g_GameController->situation != 8192) runner.Advance();
    while (runner.frame() < 2000 && game::g_GameController->situation == 8192) runner.Advance();
    EXPECT_EQ(game::g_Teams[0]->on_ice_count, 6);
    EXPECT_EQ(game::g_Teams[1]->on_ice_count, 6);
    EXPECT_EQ(runner.Run(nullptr), 0);
    EXPECT_TRUE(runner.failures().empty()) << runner.failures().front();
    EXPECT_TRUE(runner.Over());
    EXPECT_LE(runner.frame(), 10000);
    drops = runner.puck_drops();
  }
  std::ifstream in(events);
  std::stringstream text;
  text << in.rdbuf();
  const auto log = ParseEvents(text.str());
  ExpectShortMatch(log);
  EXPECT_EQ(drops, CountType(log, 38));
}

// A whole faceoff through the real passes: the line-up sends every player to his
// place, all of them arrive and wait for the draw (request 0x100000 and nothing else),
// the home taker's stick goes down through his stances to ready, a taker draws (101)
// and then the faceoff is won (102), and play goes live.
TEST(MatchRunner, AWholeFaceoffFromTheLineUpToTheDraw) {
  support::ScratchDir scratch;
  const std::string events = (scratch / "ev.txt").string();
  simrun::RunnerOptions options;
  std::string error;
  const char* args[] = {"simrun", "--period-minutes", "1", "--cues", "--check", "--events", events.c_str()};
  ASSERT_TRUE(simrun::ParseRunnerOptions(7, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  std::vector<int> taker_states;
  bool all_waiting = false;
  int won_at = -1;
  {
    simrun::MatchRunner runner(options);
    const game::GameController& gc = *game::g_GameController;
    const auto note_taker = [&taker_states] {
      if (const game::Player* taker = game::g_Teams[0]->FaceoffTaker()) {
        if (taker_states.empty() || taker_states.back() != taker->current_action)
          taker_states.push_back(taker->current_action);
      }
    };
    while (runner.frame() < 5000 && (gc.situation & game::kSituationFaceoffHeld) == 0) {
      runner.Advance();
      note_taker();
    }
    ASSERT_NE(gc.situation & game::kSituationFaceoffHeld, 0) << "no faceoff held";
    for (const game::Team* team : game::g_Teams) {
      for (const game::Player* p : team->on_ice) {
        if (p != nullptr) {
          EXPECT_NE(p->requests & game::kRequestGoToFaceoff, 0u) << "sent to his place";
        }
      }
    }
    while (runner.frame() < 8000 && gc.situation != game::kSituationLivePlay) {
      runner.Advance();
      bool waiting = true;
      for (const game::Team* team : game::g_Teams) {
        for (const game::Player* p : team->on_ice)
          waiting = waiting && (p == nullptr || p->requests == game::kRequestFaceoffDraw);
      }
      all_waiting = all_waiting || waiting;
      note_taker();
    }
    EXPECT_EQ(gc.situation, game::kSituationLivePlay);
    won_at = runner.frame();
    EXPECT_TRUE(runner.failures().empty()) << runner.failures().front();
  }
  EXPECT_TRUE(all_waiting) << "everybody at his place";
  // Stick down, ready, the draw's back sweep and ready again, in that order.
  const std::vector<int> chain = {game::AC_FACEOFF_DROP_STICK_ON_KNEES, game::AC_FACEOFF_PRE_READY_TO_DRAW,
                                  game::AC_FACEOFF_READY_TO_DRAW, game::AC_FACEOFF_BACK_SWEEP,
                                  game::AC_FACEOFF_READY_TO_DRAW};
  std::size_t next = 0;
  std::string seen;
  for (int state : taker_states) {
    seen += std::to_string(state) + " ";
    if (next < chain.size() && state == chain[next]) ++next;
  }
  EXPECT_EQ(next, chain.size()) << "the taker's states: " << seen;
  std::ifstream in(events);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<LoggedEvent> log;
  for (const LoggedEvent& e : ParseEvents(text.str())) {
    if (e.frame <= won_at) log.push_back(e);
  }
  EXPECT_EQ(CountType(log, 102), 1);
  EXPECT_EQ(InOrder(log, {101, 102}).size(), 2u) << "the draw before the win";
}

TEST(MatchRunner, TiedAfterRegulation) {
  struct Row {
    const char* name;
    std::vector<const char*> args;
    bool ends;
    int game_over_team;
  };
  const Row rows[] = {
      // Seed 1: a match whose regulation and overtime end 0-0.
      {"short overtime, ties allowed: a 300 s fourth period, then tied",
       {"--short-overtime", "--ties-allowed", "--seed", "1"},
       true,
       1},
      {"without ties a fifth period starts", {"--short-overtime", "--frames", "14000", "--seed", "1"}, false, -1},
      {"an overtime goal ends it", {"--short-overtime", "--goal", "2800:1", "--seed", "1"}, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    support::ScratchDir scratch;
    std::vector<const char*> args = {"--period-minutes", "1", "--cues", "--check"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const Outcome o = RunSimrun(args, (scratch / "ev.txt").string());
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(o.failures.empty()) << o.failures.front();
    const auto log = ParseEvents(o.events);
    ASSERT_EQ(CountType(log, 177), r.ends ? 1 : 0);
    if (!r.ends) {
      EXPECT_EQ(CountType(log, 111), 4);  // periods 2 to 5
      continue;
    }
    const auto found = InOrder(log, {111, 111, 111, 114, 177});
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[4].team, r.game_over_team);
    if (r.game_over_team == 0) {
      // The goal ends the period at once; the game ends after the half-second wait.
      const auto goal = InOrder(log, {111, 111, 111, 52, 114});
      ASSERT_EQ(goal.size(), 5u);
      EXPECT_LE(goal[4].frame - goal[3].frame, 2);
      EXPECT_GE(found[4].frame - found[3].frame, 12);
      EXPECT_LE(found[4].frame - found[3].frame, 16);
    } else {
      // The fourth period ran its 300 s: 4500 live frames at 4368 a frame.
      const auto period4 = InOrder(log, {111, 111, 111, 38, 114});
      ASSERT_EQ(period4.size(), 5u);
      EXPECT_GE(period4[4].frame - period4[3].frame, 4500);
    }
  }
}

// A match played to its end fails when it stops moving on, not when it is long: a
// period held past its play three times over and 30,000 frames, or periods that keep
// coming past ten hours of play, stop it; a long sudden-death overtime does not.
TEST(MatchRunner, TheProgressGuardStopsAHeldMatchNotALongOvertime) {
  struct Row {
    const char* name;
    int period_minutes;
    // Frames per period in turn; the last period repeats until the guard stops or
    // `total` frames have run.
    std::vector<int> periods;
    int total;
    int stops_at;  // the frame (1-based) on which Frame gives false; 0 never
  };
  const int held20 = simrun::MostPeriodFrames(20);
  const Row rows[] = {
      {"twelve 20-minute overtimes of 40,000 frames", 20, std::vector<int>(15, 40000), 15 * 40000, 0},
      {"a period held", 20, {40000, 40000, 100 * held20}, 80000 + held20 + 10, 80000 + held20 + 1},
      {"sixty 1-minute overtimes of 3,000 frames", 1, std::vector<int>(63, 3000), 63 * 3000, 0},
      {"a period held in a short match", 1, {5000, 100 * simrun::MostPeriodFrames(1)},
       5000 + simrun::MostPeriodFrames(1) + 10, 5000 + simrun::MostPeriodFrames(1) + 1},
      {"periods that never stop coming", 20, std::vector<int>(40, 100), 40 * 100,
       simrun::MostPeriods(20) * 100 + 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    simrun::ProgressGuard guard(r.period_minutes);
    int frame = 0, stopped = 0;
    for (std::size_t p = 0; p < r.periods.size() && frame < r.total && stopped == 0; ++p) {
      for (int n = 0; n < r.periods[p] && frame < r.total; ++n) {
        ++frame;
        if (!guard.Frame(static_cast<int>(p) + 1)) {
          stopped = frame;
          break;
        }
      }
    }
    EXPECT_EQ(stopped, r.stops_at) << guard.why();
    EXPECT_EQ(guard.why().empty(), r.stops_at == 0);
    if (r.stops_at != 0) {
      EXPECT_FALSE(guard.Frame(1)) << "stays stopped";
    }
  }
  // A real tied match of 1-minute periods, the play script read, whose overtime runs far
  // past what three periods take: 35 periods, one goal in the last, every invariant held.
  const support::ScopedDataRoot root(GLACIER_DATA_DIR);
  support::ScratchDir scratch;
  const std::string stats = (scratch / "stats.tsv").string();
  const Outcome o = RunSimrun({"--period-minutes", "1", "--cues", "--check", "--seed", "27", "--home", "7", "--away",
                               "11", "--stats", stats.c_str()});
  EXPECT_TRUE(o.failures.empty()) << o.failures.front();
  std::ifstream in(stats);
  std::vector<simrun::MatchFigures> figures;
  std::string error;
  ASSERT_TRUE(simrun::ReadFiguresFile(in, figures, error)) << error;
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_GT(figures[0].frames, simrun::MaxMatchFrames(1));
  EXPECT_GT(figures[0].periods, 20);
  EXPECT_EQ(figures[0].goals[0] + figures[0].goals[1], 1);
}

TEST(MatchRunner, ClientRunsOnlyTheClientTasks) {
  const Outcome o = RunSimrun({"--frames", "60", "--client", "--check"});
  EXPECT_EQ(o.code, 0);
  const auto lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 60u);
  // The client starts the game in its frame setup. The period clock is the server's to
  // give; the running clock, which times the captions, runs by the client's own frames.
  EXPECT_NE(lines.back().find(" phase 3 "), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(" clock 78643200 20:00.0 match "), std::string::npos) << lines.back();
  EXPECT_EQ(lines.back().find(" match 1966080000 "), std::string::npos) << lines.back();
}

// The clubs come from the default league: the pair the game starts with, or the ones
// asked for, dressed as the database's line-ups dress them.
TEST(MatchRunner, PlaysTheLeagueClubsAskedFor) {
  struct Row {
    std::vector<const char*> args;
    const char* home;
    const char* away;
  };
  const Row rows[] = {
      {{}, "team side 0 id 7 name Velmark roster 22", "team side 1 id 5 name Fenncrest roster 22"},
      {{"--home", "0", "--away", "9"}, "team side 0 id 0 name Morrgard roster", "team side 1 id 9 name Norvstad roster"},
  };
  for (const Row& r : rows) {
    std::vector<const char*> args = {"--frames", "600", "--cues", "--check", "--dump-teams"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const Outcome o = RunSimrun(args);
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(o.failures.empty()) << o.failures.front();
    EXPECT_NE(o.out.find(r.home), std::string::npos) << r.home;
    EXPECT_NE(o.out.find(r.away), std::string::npos) << r.away;
    EXPECT_EQ(o.out.find(" map 255"), std::string::npos) << "the first unit's centre is dressed";
  }
}

TEST(MatchRunner, RefusesAMissingDatabaseOrClub) {
  support::ScratchDir empty;
  const std::string no_database = empty.str();
  core::GameSetup* const setup_before = core::g_GameSetup;
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {"simrun", "--data", no_database.c_str()},
           {"simrun", "--data", GLACIER_DATA_DIR, "--home", "8"},
       }) {
    simrun::RunnerOptions options;
    std::string error;
    ASSERT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    simrun::MatchRunner runner(options);
    EXPECT_FALSE(runner.error().empty()) << args.back();
    EXPECT_EQ(core::g_GameSetup, setup_before) << "nothing global changes";
    EXPECT_EQ(runner.Run(nullptr), 2);
    EXPECT_EQ(runner.frame(), 0);
  }
}

// A club that dresses too few players is refused before anything global changes, with
// a message naming the club and the file its players come from.
TEST(MatchRunner, RefusesAClubWithTooFewDressedPlayers) {
  const struct {
    const char* file;
    const char* contents;
  } rows[] = {{"skaters.dat", ""}, {"goalies.dat", ""}, {"skaters.dat", "garbage\n"}};
  core::GameSetup* const setup_before = core::g_GameSetup;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.file) + " '" + r.contents + "'");
    support::ScratchDir scratch;
    std::filesystem::copy(std::filesystem::path(GLACIER_DATA_DIR) / "database", scratch / "database");
    std::ofstream(scratch / "database" / r.file, std::ios::trunc) << r.contents;
    const std::string root = scratch.str();
    const char* args[] = {"simrun", "--data", root.c_str(), "--check"};
    simrun::RunnerOptions options;
    std::string error;
    ASSERT_TRUE(simrun::ParseRunnerOptions(4, args, options, error)) << error;
    simrun::MatchRunner runner(options);
    EXPECT_NE(runner.error().find(r.file), std::string::npos) << runner.error();
    EXPECT_NE(runner.error().find("club 5 ("), std::string::npos) << runner.error();  // the away club
    EXPECT_EQ(core::g_GameSetup, setup_before);
    EXPECT_EQ(runner.Run(nullptr), 2);
    EXPECT_EQ(runner.frame(), 0);
  }
}

TEST(MatchRunner, RejectsBadOptions) {
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"simrun", "--frames", "x"},
           {"simrun", "--goal", "10"},
           {"simrun", "--goal", "10:2"},
           {"simrun", "--period-minutes", "0"},
           {"simrun", "--bogus"},
           {"simrun", "--home", "64"},
           {"simrun", "--away", "-1"},
           {"simrun", "--home"},
           {"simrun", "--seed", "-1"},
           {"simrun", "--seed", "7x"},
           {"simrun", "--key", "52"},
           {"simrun", "--key", "0@5"},
           {"simrun", "--key", "256@5"},
           {"simrun", "--key", "52@-1"},
           {"simrun", "--key", "52@9-8"},
           {"simrun", "--key", "52@9-x"},
           {"simrun", "--rules", "half"},
           {"simrun", "--rules"},
           {"simrun", "--first-match", "-1"},
           {"simrun", "--stats", ""},
           {"simrun", "--stats-lines-only"},
           {"simrun", "--merge-stats", "a.tsv"},
       }) {
    simrun::RunnerOptions options;
    std::string error;
    EXPECT_FALSE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << args[1];
    EXPECT_FALSE(error.empty());
  }
}

// --rules full turns every rule and the computer's coaching on and brings the cues;
// --set refines it; --rules default leaves the game options' defaults.
TEST(MatchRunner, RulesFullSetsEveryRuleAndSetRefinesIt) {
  const auto parse = [](std::vector<const char*> args, core::GameSetup& setup) {
    args.insert(args.begin(), "simrun");
    simrun::RunnerOptions options;
    std::string error;
    EXPECT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    simrun::ApplyRules(options, setup);
    return options;
  };
  core::GameSetup full;
  full.home_goalie = full.away_coaching = 0;
  const simrun::RunnerOptions f = parse({"--rules", "full", "--period-minutes", "5", "--set", "icing=0"}, full);
  EXPECT_TRUE(f.cues);
  EXPECT_EQ(std::vector<int>({full.period_length, full.difficulty, full.offsides, full.icing, full.two_line_pass,
                              full.injuries, full.penalties, full.fighting, full.penalty_shots, full.line_change,
                              full.home_coaching, full.away_coaching, full.home_goalie, full.away_goalie}),
            std::vector<int>({5, 1, 1, 0, 0, 1, 2, 1, 1, 1, 1, 1, 1, 1}));

  core::GameSetup plain;
  const simrun::RunnerOptions d = parse({"--rules", "default"}, plain);
  EXPECT_FALSE(d.cues);
  EXPECT_EQ(plain.offsides, core::GameSetup{}.offsides);
  EXPECT_EQ(plain.injuries, core::GameSetup{}.injuries);
  EXPECT_EQ(plain.period_length, core::GameSetup{}.period_length);
}

// Over 28 matches every club is home once and away once; no round pairs a club with
// itself, and later rounds meet other opponents.
TEST(MatchRunner, TheRotationPairsEveryClubHomeAndAwayAndNeverWithItself) {
  std::map<int, int> home, away;
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < 28 * 27; ++i) {
    const auto [h, a] = simrun::MatchRotation(i);
    EXPECT_NE(h, a) << i;
    if (i < 28) ++home[h], ++away[a];
    pairs.insert({h, a});
  }
  EXPECT_EQ(home.size(), 28u);
  EXPECT_EQ(away.size(), 28u);
  for (const auto& [club, n] : home) EXPECT_EQ(n, 1) << club;
  for (const auto& [club, n] : away) EXPECT_EQ(n, 1) << club;
  EXPECT_EQ(pairs.size(), 28u * 27u);  // every ordered pair once over 27 rounds
}

// The rink check: inside the boards and their corner arcs; a climbing player may stand
// on the side boards by the bench and by the penalty box (a penalised player climbs back
// on at x 4950), never past the ends or round a corner.
TEST(MatchRunner, TheRinkCheckHoldsTheBoardsAndTheClimbs) {
  struct Case {
    std::int64_t x, y;
    bool climbing, inside;
  };
  const Case cases[] = {
      {0, 0, false, true},          {4900, 0, false, true},         {4901, 0, false, false},
      {0, -10000, false, true},     {0, 10001, false, false},       {4000, 9000, false, true},
      {4500, 9500, false, false},   {-4000, -9000, false, true},    {-4500, -9500, false, false},
      {-5150, 1500, true, true},    {-5150, 1500, false, false},    {-5401, 1500, true, false},
      {4950, 475, true, true},      {4950, 475, false, false},      {5400, -475, true, true},
      {5401, 475, true, false},     {4950, 7300, true, false},      {-5150, -7300, true, false},
      {4500, 9500, true, false},    {0, 10050, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(simrun::InsideTheBoards(c.x, c.y, c.climbing), c.inside)
        << c.x << ", " << c.y << (c.climbing ? " climbing" : "");
  }
}

// --matches plays each match whole from its own seed and pair: the same seed gives the
// same line whichever match came before it.
TEST(MatchRunner, MatchesPlayInTurnFromTheirSeedsAndNothingLeaks) {
  const auto run = [](std::vector<const char*> args) {
    args.insert(args.begin(), "simrun");
    args.insert(args.end(), {"--data", GLACIER_DATA_DIR, "--period-minutes", "1", "--ties-allowed"});
    simrun::RunnerOptions options;
    std::string error;
    EXPECT_TRUE(simrun::ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    std::ostringstream out;
    EXPECT_EQ(simrun::RunMatches(options, out), 0);
    return out.str();
  };
  const std::string two = run({"--matches", "2", "--seed-base", "40"});
  const auto [h0, a0] = simrun::MatchRotation(0);
  const auto [h1, a1] = simrun::MatchRotation(1);
  EXPECT_EQ(two.rfind("rotation " + std::to_string(h0) + "-" + std::to_string(a0) + " " + std::to_string(h1) + "-" +
                          std::to_string(a1) + "\n",
                      0),
            0u)
      << two;
  const auto second = two.find("match 1 seed 41 home " + std::to_string(h1) + " away " + std::to_string(a1));
  ASSERT_NE(second, std::string::npos) << two;
  EXPECT_NE(two.find("match 0 seed 40 home " + std::to_string(h0)), std::string::npos) << two;
  // The first match again alone: its line is the same.
  const std::string one = run({"--matches", "1", "--seed-base", "40"});
  EXPECT_EQ(one.substr(one.find("match 0")), two.substr(two.find("match 0"), second - two.find("match 0"))) << one;
}

// Timers nobody cancelled leave with the node pool of the services that made it: the
// next services' first tick runs nothing (it used to run the old nodes and free them
// into a pool that was gone, the second of several presented matches crashing).
TEST(MatchRunner, TheCoreServicesLeaveNoTimerBehindTheirPool) {
  if (core::g_TimerNodePool != nullptr) GTEST_SKIP() << "a node pool made elsewhere outlives the services";
  static int runs = 0;
  runs = 0;
  const core::TimerCallback count = [](core::TimerNode*) -> std::int32_t {
    ++runs;
    return -1;
  };
  {
    simrun::ScopedCoreServices services;
    ASSERT_NE(core::g_TimerNodePool, nullptr);
    core::g_MainTimerWheel.Schedule(count, 5);
    core::g_SoundTimerWheel.Schedule(count, 40);
  }
  EXPECT_EQ(core::g_TimerNodePool, nullptr);
  simrun::ScopedCoreServices again;
  const std::uint32_t now = core::g_CoreTicks.load();
  core::g_MainTimerWheel.Advance(now + 100);
  core::g_SoundTimerWheel.Advance(now + 100);
  EXPECT_EQ(runs, 0);
}

// The statistics table: each measure at the edges of its range, from a small set of
// matches worked out by hand.
TEST(MatchStats, TheTableMarksEachMeasureAtItsEdges) {
  // Two matches: 3-2 (2-2 after regulation) and 0-4; 30+30 and 10+60 shots on goal.
  simrun::MatchFigures a, b;
  a.goals[0] = 3, a.goals[1] = 2, a.regulation_goals[0] = 2, a.regulation_goals[1] = 2;
  a.shots[0] = 30, a.shots[1] = 30, a.saves = 55, a.minors = 4, a.majors = 0, a.fights = 1;
  a.power_plays = 3, a.power_play_goals = 1, a.faceoffs = 40, a.injuries = 2;
  b.goals[1] = 4, b.regulation_goals[1] = 4;
  b.shots[0] = 10, b.shots[1] = 60, b.saves = 66, b.minors = 12, b.majors = 2, b.fights = 1;
  b.power_plays = 5, b.power_play_goals = 1, b.faceoffs = 85, b.injuries = 0;
  std::ostringstream out;
  EXPECT_FALSE(simrun::WriteFiguresTable(out, {a, b}));
  const std::map<std::string, std::string> expected = {
      {"goals per game, both teams, mean", "4.50\t4.5-7.5\tPASS"},
      {"goals by one team in one game, most", "4\t0-11\tPASS"},
      {"games without a goal in regulation", "0\t0-5\tPASS"},
      {"shots on goal per team per game, mean", "32.50\t24-38\tPASS"},
      {"shots on goal by one team in one game, fewest", "10\t10-60\tPASS"},
      {"shots on goal by one team in one game, most", "60\t10-60\tPASS"},
      {"save percentage over all shots", "0.931\t0.88-0.93\tFAIL"},  // 121 of 130
      {"minor penalties per game, both teams, mean", "8.00\t4-12\tPASS"},
      {"major penalties per game, both teams, mean", "1.00\t0-0.8\tFAIL"},
      {"fights in all the matches", "2\t1-50\tPASS"},
      {"power-play opportunities per team per game, mean", "2.00\t1.5-5\tPASS"},
      {"power-play goals per opportunity, %", "25.0\t8-35\tPASS"},
      {"faceoffs per game, mean", "62.50\t40-85\tPASS"},
      {"games tied after regulation, %", "50.0\t5-30\tFAIL"},
      {"home wins among decided games, %", "50.0\t35-65\tPASS"},
      {"injuries per game, mean", "1.00\t0-1\tPASS"},
  };
  std::map<std::string, std::string> rows;
  for (const std::string& line : Lines(out.str())) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
  }
  for (const auto& [measure, row] : expected) EXPECT_EQ(rows[measure], row) << measure;
  EXPECT_EQ(rows.size(), expected.size() + 1);  // and the heading
  // No matches at all fail every measure rather than passing on zeros.
  std::ostringstream none;
  EXPECT_FALSE(simrun::WriteFiguresTable(none, {}));
  EXPECT_EQ(none.str().find("PASS"), std::string::npos);
}

// Shards' lines merge into one file with the table; a file that is not a statistics
// file, or a line that is not one of its lines, stops the merge with exit code 2.
TEST(MatchStats, ShardsMergeAndBadFilesAreRefused) {
  support::ScratchDir dir;
  simrun::MatchFigures f;
  f.seed = 7, f.home = 1, f.away = 2, f.goals[0] = 3, f.shots[0] = 30, f.shots[1] = 25, f.frames = 90000;
  const auto write = [&](const std::string& name, const std::string& extra) {
    std::ofstream out(dir.path() / name);
    simrun::WriteFiguresHeader(out);
    simrun::WriteFiguresLine(out, f);
    out << extra;
  };
  write("a.tsv", "");
  write("b.tsv", "\nmeasure over 1 matches\tvalue\trange\tresult\n");  // a table after a blank line
  write("bad_line.tsv", "1\t2\tx\n");
  write("long_line.tsv", "7\t1\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t9\n");
  { std::ofstream(dir.path() / "no_header.tsv") << "7\t1\t2\n"; }
  const auto merge = [&](std::vector<std::string> shards) {
    simrun::RunnerOptions options;
    options.stats_file = (dir.path() / "merged.tsv").string();
    for (const std::string& s : shards) options.merge_stats.push_back((dir.path() / s).string());
    std::ostringstream out;
    return simrun::MergeStats(options, out);
  };
  EXPECT_EQ(merge({"a.tsv", "b.tsv"}), 1);  // two lines, and a table that fails
  std::ifstream merged(dir.path() / "merged.tsv");
  std::vector<simrun::MatchFigures> read;
  std::string error;
  ASSERT_TRUE(simrun::ReadFiguresFile(merged, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].seed, 7u);
  EXPECT_EQ(read[1].goals[0], 3);
  EXPECT_EQ(read[1].shots[1], 25);
  EXPECT_EQ(read[1].frames, 90000);
  for (const char* bad : {"bad_line.tsv", "long_line.tsv", "no_header.tsv", "missing.tsv"}) EXPECT_EQ(merge({"a.tsv", bad}), 2) << bad;
}

// A scripted key is down from its first frame through its last and goes down once; a
// key without a last frame is a tap of one frame.
TEST(MatchRunner, KeysGoDownOnTheirFramesAndUpAfter) {
  const char* args[] = {"simrun", "--frames", "12", "--key", "52@3-5", "--key", "9@8"};
  simrun::RunnerOptions options;
  std::string error;
  ASSERT_TRUE(simrun::ParseRunnerOptions(7, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  simrun::MatchRunner runner(options);
  std::string held, went_down;
  for (int frame = 0; frame < 12; ++frame) {
    runner.Advance();
    const input::KeyboardController& keyboard = input::g_ControllerManager->Keyboard();
    held += keyboard.IsKeyDown(52) ? '4' : keyboard.IsKeyDown(9) ? 't' : '.';
    went_down += keyboard.KeyWentDown(52) ? '4' : keyboard.KeyWentDown(9) ? 't' : '.';
  }
  EXPECT_EQ(held, "...444..t...");
  EXPECT_EQ(went_down, "...4....t...");
}

// The broadcast cameras over the match: a trace line a frame for 600 frames; the first
// shot is the director's opening, the faceoff camera held while the players skate out,
// until the draw cuts to play on the settings' camera; then the key "4" switches to the rafter camera on its own
// frame, every switch of mode moves the camera, and the same bytes come twice.
TEST(MatchRunner, PresentTracesTheCamerasAndTheKeysChooseThem) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  const auto cam_lines = [](const Outcome& o) {
    std::vector<std::string> cams;
    for (const std::string& line : Lines(o.out))
      if (line.rfind("cam frame ", 0) == 0) cams.push_back(line);
    return cams;
  };
  const auto mode = [](const std::string& line) {
    const std::size_t at = line.find(" mode ") + 6;
    return line.substr(at, line.find(' ', at) - at);
  };
  const auto pose = [](const std::string& line) {
    return line.substr(line.find(" eye "), line.find(" fov ") - line.find(" eye "));
  };
  // Play runs on the settings' camera from the first frame with a pose; the key goes
  // down 119 frames later. Every run ends before the locator is put back and checked.
  const Outcome plain = RunSimrun({"--frames", "600", "--present", "--camera-trace"});
  const std::vector<std::string> cams = cam_lines(plain);
  int in_play = -1;
  for (std::size_t i = 0; i < cams.size() && in_play < 0; ++i)
    if (mode(cams[i]) == "IGC_CHASE" && cams[i].find("valid 1") != std::string::npos) in_play = static_cast<int>(i);
  const std::size_t at = static_cast<std::size_t>(std::max(in_play, 0) + 119);
  const std::string key = "52@" + std::to_string(at);
  const Outcome a = RunSimrun({"--frames", "600", "--present", "--camera-trace", "--key", key.c_str()});
  const Outcome b = RunSimrun({"--frames", "600", "--present", "--camera-trace", "--key", key.c_str()});
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(cams.size(), 600u);
  ASSERT_GE(in_play, 0) << "no frame of play on the settings' camera";
  ASSERT_LT(in_play, 500);
  // The pre-game show's shots run while the skaters come out; the faceoff camera frames
  // the first draw.
  int first_shot = -1;
  for (int i = 0; i < in_play && first_shot < 0; ++i)
    if (cams[static_cast<std::size_t>(i)].find("valid 1") != std::string::npos) first_shot = i;
  EXPECT_GE(first_shot, 0) << "no opening shot before play";
  EXPECT_LT(first_shot, 10) << "the opening shot comes with the skate-out";
  EXPECT_EQ(mode(cams[static_cast<std::size_t>(in_play - 1)]), "FACEOFF") << cams[static_cast<std::size_t>(in_play - 1)];
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  const std::vector<std::string> keyed = cam_lines(a);
  ASSERT_EQ(keyed.size(), 600u);
  EXPECT_EQ(mode(keyed[at - 1]), "IGC_CHASE") << keyed[at - 1];
  EXPECT_EQ(mode(keyed[at]), "IGC_RAFTER") << keyed[at];
  // Every switch of mode moves the camera by the next frame.
  int switches = 0;
  for (std::size_t i = 1; i + 1 < keyed.size(); ++i) {
    if (mode(keyed[i]) == mode(keyed[i - 1])) continue;
    ++switches;
    EXPECT_NE(pose(keyed[i - 1]), pose(keyed[i + 1])) << keyed[i - 1] << "\n" << keyed[i + 1];
  }
  EXPECT_GE(switches, 1);
}

// The director's trace of a goal: the goal's decision (section 4) names a goal shot, its
// sequence starts and posts the camera, the caption and the commentary's goal topic in
// that order, all at the director's priority; two runs print the same bytes.
TEST(MatchRunner, PresentDirectorTracesAGoalsFlowRepeatably) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  const Outcome a = RunSimrun({"--present", "--goal", "300:0", "--frames", "900", "--director-trace"});
  const Outcome b = RunSimrun({"--present", "--goal", "300:0", "--frames", "900", "--director-trace"});
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  std::vector<std::string> flow;
  bool goal_decided = false;
  for (const std::string& line : Lines(a.out)) {
    if (line.rfind("director: decision for event 52, section 4: _goal_", 0) == 0) goal_decided = true;
    if (!goal_decided || line.rfind("director: post ", 0) != 0) continue;
    EXPECT_NE(line.find(" priority 255 "), std::string::npos) << line;
    flow.push_back(line.substr(15, line.find(" priority") - 15));
    if (flow.back() == "180 ColourTopic") {
      EXPECT_NE(line.find(" param4 20 "), std::string::npos) << line;
    }
  }
  ASSERT_TRUE(goal_decided) << a.out.substr(0, 2000);
  ASSERT_GE(flow.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(flow.begin(), flow.begin() + 3),
            (std::vector<std::string>{"126 CameraRequest", "186 ShowInfoBox", "180 ColourTopic"}));
}

// A goal's broadcast runs through to its replay: whichever goal shot the director picks
// (seeds 1 and 8 take two different goal shots), the shot ends (128), the wipe
// goes in, the clip captured around the goal plays (123, 34), holds (124), the wipe goes
// out and the replay hands back to live (125) with the settings' camera asked for again;
// the replay has a camera of its own.
TEST(MatchRunner, PresentGoalShotEndsAndItsReplayPlaysBetweenTheWipes) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  const Outcome runs[2] = {
      RunSimrun({"--seed", "1", "--present", "--goal", "300:0", "--frames", "1500", "--replay-trace", "--director-trace"}),
      RunSimrun({"--seed", "8", "--present", "--goal", "300:0", "--frames", "1500", "--replay-trace", "--director-trace"})};
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
  std::string shots[2];
  for (int run = 0; run < 2; ++run) {
    const Outcome& o = runs[run];
    ASSERT_EQ(o.code, 0);
    // The order of the milestones after the goal's decision; each is found once, in turn.
    const char* milestones[] = {"clip: capture for event 52", "clip: captured 65 records",
                                "event 128",                   "post 191 WipeIn",
                                "post 123 ReplayPlay",         "post 126 CameraRequest",
                                "clip: play 65 records",
                                "event 34",                    "event 124",
                                "post 192 WipeOut",            "event 125"};
    const std::vector<std::string> lines = Lines(o.out);
    std::size_t at = 0;
    for (; at < lines.size(); ++at)
      if (lines[at].rfind("director: decision for event 52, section 4: _goal_", 0) == 0) break;
    ASSERT_LT(at, lines.size()) << "seed run " << run << ": no goal decided";
    for (std::size_t i = at; i < lines.size(); ++i)
      if (shots[run].empty() && lines[i].find("post 126 CameraRequest") != std::string::npos)
        shots[run] = lines[i].substr(lines[i].find(" data "));
    // The frame line lists the frame's delivered events after " events".
    const auto has = [](const std::string& line, const std::string& milestone) {
      if (milestone != "event 128") return line.find(milestone) != std::string::npos;
      const std::size_t events = line.rfind(" events");
      return line.rfind("frame ", 0) == 0 && events != std::string::npos &&
             (line.substr(events + 7) + " ").find(" 128 ") != std::string::npos;
    };
    for (const char* milestone : milestones) {
      while (at < lines.size() && !has(lines[at], milestone)) ++at;
      ASSERT_LT(at, lines.size()) << "seed run " << run << ": no \"" << milestone << "\" in turn";
    }
    bool back_to_play = false;
    for (std::size_t i = at; i < lines.size() && !back_to_play; ++i)
      back_to_play = lines[i].find("clip: stopped, live mask") != std::string::npos;
    EXPECT_TRUE(back_to_play) << "seed run " << run;
  }
  EXPECT_NE(shots[0], shots[1]) << "both goal shots are to be seen ending";
}

// Without --cues the director's script gives the skate-out and faceoff cues: the short
// match ends within the frames the cued run needs, the referee dropping every puck.
TEST(MatchRunner, PresentShortMatchWithoutCuesPlaysToItsEnd) {
  support::ScratchDir scratch;
  const std::string events = (scratch / "ev.txt").string();
  simrun::RunnerOptions options;
  std::string error;
  const char* args[] = {"simrun", "--period-minutes", "1", "--goal", "200:0", "--check", "--present", "--events",
                        events.c_str()};
  ASSERT_TRUE(simrun::ParseRunnerOptions(9, args, options, error)) << error;
  options.data_root = GLACIER_DATA_DIR;
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", GLACIER_DATA_DIR);
  int drops = 0;
  {
    simrun::MatchRunner runner(options);
    EXPECT_EQ(runner.Run(nullptr), 0);
    EXPECT_TRUE(runner.failures().empty()) << runner.failures().front();
    EXPECT_TRUE(runner.Over());
    EXPECT_LE(runner.frame(), 10000);
    drops = runner.puck_drops();
  }
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
  std::ifstream in(events);
  std::stringstream text;
  text << in.rdbuf();
  const auto log = ParseEvents(text.str());
  ExpectShortMatch(log);
  EXPECT_EQ(drops, CountType(log, 38));
}

}  // namespace

TEST(MatchRunner, FillsTheAnimationLibraryFromTheArtFileOrStandIns) {
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  simrun::RunnerOptions options;
  options.data_root = GLACIER_DATA_DIR;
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

namespace {

// Human control under a person pressing at random: the team invariants hold every
// frame (--check), the person's side works the line menu, and a seed replays exactly.
TEST(TeamSmoke, CuesAndAMonkeyKeepTheInvariants) {
  support::ScratchDir scratch;
  const std::string file = (scratch / "ev.txt").string();
  const Outcome plain = RunSimrun({"--cues", "--frames", "3000", "--check"}, file);
  EXPECT_EQ(plain.code, 0);
  for (const std::string& f : plain.failures) ADD_FAILURE() << f;
  const auto plain_log = ParseEvents(plain.events);
  EXPECT_GE(CountType(plain_log, 102), 1) << "the first faceoff is won";

  const Outcome a = RunSimrun({"--cues", "--frames", "3000", "--check", "--monkey", "7"}, file);
  EXPECT_EQ(a.code, 0);
  for (const std::string& f : a.failures) ADD_FAILURE() << f;
  const auto log = ParseEvents(a.events);
  EXPECT_GE(CountType(log, 102), 1);
  // The computer coaches propose their own changes (200) when a line tires; the person's
  // taps open the line menu far more often than that.
  EXPECT_GT(CountType(log, 200), CountType(plain_log, 200) + 2) << "the person opens the line menu";
  EXPECT_GT(CountType(log, 201), 0);
  const Outcome b = RunSimrun({"--cues", "--frames", "3000", "--check", "--monkey", "7"}, file);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.events, b.events);
}

}  // namespace
