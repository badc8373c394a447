// The play-script machine on small programs written in the script language: every
// opcode and test, the mirroring, the hysteresis, the weights and the draw, and the
// bounds that keep a damaged image from reaching past itself or running forever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play_script.h"
#include "platform/log.h"
#include "pscc/play_script_source.h"

namespace {

using game::FakePlayScriptContext;
using game::PlayScriptMachine;
using game::PlayScriptPossession;
using game::PlayScriptSituation;
using game::RinkVector;
using game::StandardZoneCentre;
using game::ToFixed;

std::vector<std::uint8_t> Assemble(const std::string& source) {
  std::vector<std::string> errors;
  std::vector<std::uint8_t> image = pscc::Assemble(source, "test.pss", errors);
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_TRUE(errors.empty()) << all;
  return image;
}

// A program, a situation and the machine between them.
struct Program {
  explicit Program(const std::string& source, const PlayScriptSituation& s = {})
      : image(Assemble(source)), context(s), machine(image) {
    machine.SetContext(&context);
  }
  int Run() { return machine.Run(); }
  int Result() {
    machine.Run();
    return machine.GetResult();
  }
  std::vector<std::uint8_t> image;
  FakePlayScriptContext context;
  PlayScriptMachine machine;
};

RinkVector Whole(std::int32_t x, std::int32_t y) { return {ToFixed(x), ToFixed(y)}; }

// Each branch ends in a choice of its own code, none of which has side effects.
constexpr const char* kPossessionProgram = R"(
  by_possession
    opp a
    loose b
    mate c
    carrier d
    s50 e
    scarrier f
    smate g
    opp53 h
  end
a: queue shoot
   pick
b: queue attack_pass
   pick
c: queue windup
   pick
d: queue none8
   pick
e: queue none9
   pick
f: queue dump_in
   pick
g: queue quick_shot
   pick
h: queue none13
   pick
)";

TEST(PlayScriptVM, PossessionTableTakesTheEntryOfEachCase) {
  struct Case {
    PlayScriptPossession possession;
    bool carrier;
    int scripted;
    int result;
  };
  const Case cases[] = {
      {PlayScriptPossession::kOpponents, false, -1, 1},  {PlayScriptPossession::kOpponents, false, 51, 1},
      {PlayScriptPossession::kOpponents, false, 53, 13}, {PlayScriptPossession::kNobody, false, 53, 2},
      {PlayScriptPossession::kOwnTeam, false, -1, 4},    {PlayScriptPossession::kOwnTeam, true, -1, 8},
      {PlayScriptPossession::kOwnTeam, true, 50, 9},     {PlayScriptPossession::kOwnTeam, false, 50, 9},
      {PlayScriptPossession::kOwnTeam, true, 51, 10},    {PlayScriptPossession::kOwnTeam, false, 52, 11},
  };
  for (const Case& c : cases) {
    PlayScriptSituation s;
    s.possession = c.possession;
    s.carrier = c.carrier;
    s.scripted = c.scripted;
    Program p(kPossessionProgram, s);
    EXPECT_EQ(p.Result(), c.result) << static_cast<int>(c.possession) << " " << c.carrier << " " << c.scripted;
  }
}

TEST(PlayScriptVM, ManpowerCountAndRoleTables) {
  const std::string manpower =
      "by_manpower\n short a\n even b\n power c\nend\n"
      "a: queue shoot\n pick\nb: queue attack_pass\n pick\nc: queue windup\n pick\n";
  struct Manpower {
    int manpower;
    bool own_pulled, opponent_pulled;
    int result;
  };
  // The running team's own pull counts for it, the opponent's against it, whichever
  // side either plays on.
  for (const Manpower& c : {Manpower{-1, false, false, 1}, Manpower{0, false, false, 2}, Manpower{1, false, false, 4},
                            Manpower{-1, true, false, 2}, Manpower{0, true, false, 4}, Manpower{0, false, true, 1},
                            Manpower{1, false, true, 2}}) {
    PlayScriptSituation s;
    s.manpower = c.manpower;
    s.own_pulled = c.own_pulled;
    s.opponent_pulled = c.opponent_pulled;
    Program p(manpower, s);
    EXPECT_EQ(p.Result(), c.result) << c.manpower << c.own_pulled << c.opponent_pulled;
  }

  const std::string count =
      "by_count\n four a\n five b\n other c\nend\n"
      "a: queue shoot\n pick\nb: queue attack_pass\n pick\nc: queue windup\n pick\n";
  for (const auto& [on_ice, result] : {std::pair{4, 1}, {5, 2}, {6, 4}, {3, 4}}) {
    PlayScriptSituation s;
    s.on_ice = on_ice;
    Program p(count, s);
    EXPECT_EQ(p.Result(), result) << on_ice;
  }

  // Roles 8 and 9 of a short-handed team go with the wings and the centre; any other
  // role falls through to the instruction after the table.
  const std::string role =
      "by_role\n defence a\n wing b\n centre c\n goalie d\nend\nqueue none8\npick\n"
      "a: queue shoot\n pick\nb: queue attack_pass\n pick\nc: queue windup\n pick\n"
      "d: queue dump_in\n pick\n";
  const int expected[12] = {4, 2, 2, 1, 1, 10, 10, 2, 2, 4, 8, 8};
  for (int r = 0; r < 12; ++r) {
    PlayScriptSituation s;
    s.role = r;
    Program p(role, s);
    EXPECT_EQ(p.Result(), expected[r]) << "role " << r;
  }
}

TEST(PlayScriptVM, EveryTestOfTheConditional) {
  struct Case {
    const char* test;
    void (*setup)(PlayScriptSituation&);
    bool holds;
  };
  const Case cases[] = {
      {"zone own_low_m", [](PlayScriptSituation& s) { s.zone = 4; }, true},
      {"zone own_low_m", [](PlayScriptSituation& s) { s.zone = 5; }, false},
      // End to end only: a team at the other end finds zone 23 - z.
      {"zone own_low_m", [](PlayScriptSituation& s) { s.zone = 19, s.end_flag = 1; }, true},
      {"zone own_low_r", [](PlayScriptSituation& s) { s.zone = 5, s.role = 1; }, true},
      {"not_zone own_low_m", [](PlayScriptSituation& s) { s.zone = 4; }, false},
      {"not_zone own_low_m", [](PlayScriptSituation& s) { s.zone = 7; }, true},
      {"role RW", [](PlayScriptSituation& s) { s.role = 2; }, true},
      {"role RW", [](PlayScriptSituation& s) { s.role = 1; }, false},
      {"carrier 10",
       [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOpponents, s.carrier_role = 4; }, true},
      {"carrier 10",
       [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOpponents, s.carrier_role = 2; }, false},
      {"carrier 9", [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOwnTeam, s.carrier_role = 2; },
       true},
      {"carrier 9", [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOwnTeam, s.carrier_role = 8; },
       true},
      {"carrier 9", [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOwnTeam, s.carrier_role = 5; },
       false},
      {"carrier LD", [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kOwnTeam, s.carrier_role = 3; },
       true},
      {"carrier C", [](PlayScriptSituation& s) { s.possession = PlayScriptPossession::kNobody, s.carrier_role = 0; },
       false},
      {"scoring_above 35", [](PlayScriptSituation& s) { s.scoring = 36; }, true},
      {"scoring_above 35", [](PlayScriptSituation& s) { s.scoring = 35; }, false},
      {"manpower 2", [](PlayScriptSituation& s) { s.absolute_manpower = 2; }, true},
      {"manpower 2", [](PlayScriptSituation& s) { s.absolute_manpower = 1; }, false},
      {"mate_away RW", [](PlayScriptSituation& s) { s.role = 2, s.mates_away = 1u << 2; }, true},
      // Left-side players read the mirrored role: a LW asking for the RW means the LW.
      {"mate_away RW", [](PlayScriptSituation& s) { s.role = 1, s.mates_away = 1u << 2; }, false},
      {"mate_away RW", [](PlayScriptSituation& s) { s.role = 1, s.mates_away = 1u << 1; }, true},
      {"pressure_behind", [](PlayScriptSituation& s) { s.behind = true; }, true},
      {"pressure_behind", [](PlayScriptSituation&) {}, false},
  };
  for (const Case& c : cases) {
    PlayScriptSituation s;
    c.setup(s);
    Program p(std::string("if ") + c.test + "\n queue shoot\n pick\nend\nqueue dump_in\npick\n", s);
    EXPECT_EQ(p.Result(), c.holds ? 1 : 10) << c.test;
  }

  // Each strategy test reads its own parameter: 24, 25, 35, 26 to 29 are 0 to 6.
  for (int n = 0; n < 7; ++n) {
    for (int set = 0; set < 7; ++set) {
      PlayScriptSituation s;
      s.strategy[set] = 3;
      Program p("if strategy" + std::to_string(n) + " 3\n queue shoot\n pick\nend\nqueue dump_in\npick\n", s);
      EXPECT_EQ(p.Result(), n == set ? 1 : 10) << "strategy" << n << " with parameter " << set << " set";
    }
  }

  // A test the machine does not know tests nothing: the bytes after it run as code.
  Program unknown("byte 3, 99\nqueue shoot\npick\n");
  EXPECT_EQ(unknown.Result(), 1);
}

TEST(PlayScriptVM, HysteresisKeepsTheSideUntilThePuckCrossesBack) {
  // Zone 19's centre is (0, 7300). Along y: beyond holds once the puck passes the
  // centre, and only lets go 200 units back; the x test works the same way across.
  const std::string y_test = "if puck_y_beyond\n queue shoot\n pick\nend\nqueue dump_in\npick\n";
  const std::string x_test = "if puck_x_beyond\n queue shoot\n pick\nend\nqueue dump_in\npick\n";
  struct Step {
    int offset;
    bool holds;
  };
  const Step steps[] = {{100, true}, {-100, true}, {-250, false}, {150, false}, {250, true}, {-150, true}};
  for (int end_flag = 0; end_flag < 2; ++end_flag) {
    for (const bool along_y : {true, false}) {
      PlayScriptSituation s;
      s.zone = 19;
      s.end_flag = end_flag;
      s.puck_set = true;
      Program p(along_y ? y_test : x_test, s);
      for (const Step& step : steps) {
        const RinkVector centre = StandardZoneCentre(19);
        p.context.s.puck = along_y ? RinkVector{centre.x, centre.y + ToFixed(step.offset)}
                                   : RinkVector{centre.x + ToFixed(step.offset), centre.y};
        // The team at the other end reads the same line the other way round.
        EXPECT_EQ(p.Result(), step.holds != (end_flag == 1) ? 1 : 10)
            << (along_y ? "y " : "x ") << step.offset << " end " << end_flag;
      }
      EXPECT_EQ(along_y ? p.machine.hysteresis_y() : p.machine.hysteresis_x(), ToFixed(200));
    }
  }
}

TEST(PlayScriptVM, ZonesRolesAndHomePointsMirror) {
  // opcode 7: the first zone sets the home point, mirrored left-right for roles 1, 3
  // and 7, end to end for end flag 1.
  struct Case {
    int role, end_flag, zone;
  };
  for (const Case& c : {Case{2, 0, 17}, Case{1, 0, 15}, Case{3, 0, 15}, Case{7, 0, 15}, Case{8, 0, 17}, Case{2, 1, 6},
                        Case{1, 1, 8}, Case{0, 1, 6}}) {
    PlayScriptSituation s;
    s.role = c.role;
    s.end_flag = c.end_flag;
    Program p("zones att_high_r\nstop\n", s);
    p.Run();
    const RinkVector home = p.context.s.home;
    const RinkVector want = StandardZoneCentre(c.zone);
    EXPECT_EQ(home.x, want.x) << c.role << " " << c.end_flag;
    EXPECT_EQ(home.y, want.y) << c.role << " " << c.end_flag;
    EXPECT_EQ(p.machine.argument(0), c.zone);
  }

  // opcode 17: x = 40a, y = 79b units; x negated for the left side, both for the far end.
  struct Home {
    int role, end_flag, x, y;
  };
  for (const Home& c : {Home{2, 0, 400, -790}, Home{1, 0, -400, -790}, Home{3, 1, 400, 790}, Home{4, 1, -400, 790}}) {
    PlayScriptSituation s;
    s.role = c.role;
    s.end_flag = c.end_flag;
    s.timer0 = 500;
    Program p("home 10, -10\nstop\n", s);
    p.Run();
    EXPECT_EQ(p.context.s.home.x, ToFixed(c.x));
    EXPECT_EQ(p.context.s.home.y, ToFixed(c.y));
    EXPECT_EQ(p.context.s.timer0, 0);
  }

  // opcode 15: the sequence follows the mirrored zone.
  const std::string by_zone =
      "by_zone\n att_high_r a\n default b\nend\na: queue shoot\n pick\nb: queue dump_in\n pick\n";
  for (const Case& c : {Case{2, 0, 17}, Case{1, 0, 15}, Case{1, 0, 17}, Case{2, 1, 6}, Case{1, 1, 8}}) {
    PlayScriptSituation s;
    s.role = c.role;
    s.end_flag = c.end_flag;
    s.zone = c.zone;
    Program p(by_zone, s);
    const bool mirrored_match =
        (c.role == 2 && c.zone == (c.end_flag ? 6 : 17)) || (c.role == 1 && c.zone == (c.end_flag ? 8 : 15));
    EXPECT_EQ(p.Result(), mirrored_match ? 1 : 10) << c.role << " " << c.end_flag << " " << c.zone;
  }

  // opcode 22: roles mirrored left-right; role 11 asks the team; 12 means nobody.
  struct Pass {
    const char* source;
    int role, flagged, mode, first, second;
  };
  for (const Pass& c : {Pass{"pass_to RW", 2, 12, 1, 2, 255}, Pass{"pass_to RW", 1, 12, 1, 1, 255},
                        Pass{"pass_to LD, RW", 3, 12, 2, 4, 1}, Pass{"pass_to C, F1", 7, 12, 2, 0, 8},
                        Pass{"pass_to 11", 0, 4, 1, 4, 255}, Pass{"pass_to 11", 0, 12, 0, 12, 255},
                        Pass{"pass_to 11, C", 0, 4, 2, 11, 0}}) {
    PlayScriptSituation s;
    s.role = c.role;
    s.flagged_role = c.flagged;
    Program p(std::string(c.source) + "\nstop\n", s);
    p.Run();
    EXPECT_EQ(p.context.pass_target.mode, c.mode) << c.source << " role " << c.role;
    EXPECT_EQ(p.context.pass_target.first, c.first) << c.source << " role " << c.role;
    EXPECT_EQ(p.context.pass_target.second, c.second) << c.source << " role " << c.role;
  }
}

TEST(PlayScriptVM, WaitAndGoHome) {
  // Not near the home point: wait_home copies it into the target while timer 0 is 0,
  // stores itself as the resume point and skates (returns 1).
  PlayScriptSituation far;
  far.position = Whole(0, 0);
  far.home = Whole(1000, 0);
  Program wait("nop 7\nwait_home\nqueue shoot\npick\n", far);
  EXPECT_EQ(wait.Run(), 1);
  EXPECT_EQ(wait.machine.GetResult(), 0);
  EXPECT_EQ(wait.context.s.resume, 2);
  EXPECT_EQ(wait.context.s.target.x, ToFixed(1000));
  // Within 300 units on both axes it goes on.
  wait.context.s.position = Whole(800, 250);
  EXPECT_EQ(wait.Result(), 1);

  // go_home: timer 0 at 0 sets the target and 8192; near the target holds (6, or 12
  // for go_home_cover); otherwise the queue decides.
  for (const bool cover : {false, true}) {
    PlayScriptSituation s = far;
    Program p(std::string("queue shoot\n") + (cover ? "go_home_cover\n" : "go_home\n"), s);
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.machine.GetResult(), 0);
    EXPECT_EQ(p.context.s.timer0, 8192);
    EXPECT_EQ(p.context.s.resume, 2);
    EXPECT_EQ(p.context.s.target.x, ToFixed(1000));
    p.context.s.position = Whole(900, 0);
    EXPECT_EQ(p.Result(), cover ? 12 : 6);
    p.context.s.position = Whole(0, 0);
    EXPECT_EQ(p.Result(), 0) << "timer 0 running: the current behaviour stays";
    p.context.s.behaviour = 1;
    EXPECT_EQ(p.Result(), 1);
  }
}

TEST(PlayScriptVM, SequenceResumesOrStartsAfresh) {
  const std::string source = "by_zone\n default seq\nend\nseq: queue shoot\n home 10, 10\n wait_home\n pick\n";
  PlayScriptSituation s;
  s.position = Whole(5000, 5000);
  Program p(source, s);
  ASSERT_EQ(p.Run(), 1);
  const std::uint16_t seq = p.context.s.sequence;
  const std::uint16_t resume = p.context.s.resume;
  EXPECT_NE(resume, 0);
  EXPECT_EQ(p.machine.steps(), 4);
  // Same sequence with a resume point: straight back to it, timer 0 kept.
  p.context.s.timer0 = 900;
  p.Run();
  EXPECT_EQ(p.machine.steps(), 2);
  EXPECT_EQ(p.context.s.timer0, 900);
  // Another sequence start: from the top, timer 0 reset.
  p.context.s.sequence = static_cast<std::uint16_t>(seq + 1);
  p.Run();
  EXPECT_EQ(p.machine.steps(), 4);
  EXPECT_EQ(p.context.s.sequence, seq);
  EXPECT_EQ(p.context.s.timer0, 0);
  // No resume point: from the top as well.
  p.context.s.resume = 0;
  p.Run();
  EXPECT_EQ(p.machine.steps(), 4);
}

TEST(PlayScriptVM, ArgumentsKeepThreeAndTheFirstSetsHome) {
  Program p("zones att_high_r, att_low_r, att_end_r, own_end_r\nzones own_low_m\nstop\n");
  p.Run();
  EXPECT_EQ(p.machine.argument_count(), 3);
  EXPECT_EQ(p.machine.argument(0), 17);
  EXPECT_EQ(p.machine.argument(1), 20);
  EXPECT_EQ(p.machine.argument(2), 4);
  EXPECT_EQ(p.context.s.home.y, StandardZoneCentre(17).y);

  // Every run starts with an empty list.
  PlayScriptSituation s;
  s.role = 2;
  Program q("if role RW\n zones own_low_m\nend\nstop\n", s);
  q.Run();
  EXPECT_EQ(q.machine.argument_count(), 1);
  q.context.s.role = 0;
  q.Run();
  EXPECT_EQ(q.machine.argument_count(), 0);
}

TEST(PlayScriptVM, QueueRulesAndPassModeReset) {
  // A queued forward pass resets the pass-target mode; set after it, the mode turns
  // the pass into a scripted pass.
  Program reset("pass_to C\nqueue forward_pass\npick\n");
  EXPECT_EQ(reset.Result(), 5);
  EXPECT_EQ(reset.context.pass_target.mode, 0);
  Program scripted("queue forward_pass\npass_to C\npick\n");
  EXPECT_EQ(scripted.Result(), 14);

  // Opcode 4 and 21 clear the queue first; the newest entry heads it.
  Program p("queue shoot, dump_in\nqueue_weighted windup:9, attack_pass:200\nstop\n");
  p.Run();
  std::uint8_t codes[15];
  ASSERT_EQ(p.context.queue.Codes(codes), 2);
  EXPECT_EQ(codes[0], 2);
  EXPECT_EQ(codes[1], 4);
  EXPECT_EQ(p.context.queue.entries[4].base_weight, 9);

  // A single entry is taken without a draw; an empty queue gives 6 and returns 0.
  Program single("queue_weighted quick_shot:1\npick\n");
  EXPECT_EQ(single.Result(), 11);
  EXPECT_EQ(single.context.words_drawn, 0);
  Program empty("pick\n");
  EXPECT_EQ(empty.Run(), 0);
  EXPECT_EQ(empty.machine.GetResult(), 6);
  // While timer 0 runs the current behaviour stays and nothing is drawn.
  PlayScriptSituation busy;
  busy.timer0 = 100;
  busy.behaviour = 10;
  Program running("queue_weighted shoot:50, windup:50\npick\n", busy);
  EXPECT_EQ(running.Result(), 10);
  EXPECT_EQ(running.context.words_drawn, 0);

  // Results that hold a position store the resume point and start their timers.
  struct After {
    const char* code;
    int result;
    std::int16_t timer0;
    bool resume;
  };
  for (const After& c : {After{"skate", 0, 1228, true}, After{"pursue", 3, 1433, true}, After{"hold", 6, 0, true},
                         After{"defend", 7, 2048, true}, After{"cover", 12, 0, true}, After{"shoot", 1, 0, false}}) {
    PlayScriptSituation s;
    s.position = Whole(3000, 0);
    s.home = Whole(0, 0);
    s.resume = 77;
    Program q(std::string("nop 0\nqueue ") + c.code + "\npick\n", s);
    EXPECT_EQ(q.Result(), c.result) << c.code;
    EXPECT_EQ(q.context.s.timer0, c.timer0) << c.code;
    EXPECT_EQ(q.context.s.resume, c.resume ? 4 : 0) << c.code << ": pick clears the resume point first";
  }
  // Skating to a home point already reached is holding.
  Program there("queue skate\npick\n");
  EXPECT_EQ(there.Result(), 6);
}

TEST(PlayScriptVM, WeighActionByCode) {
  struct Case {
    int code;
    std::uint8_t base;
    void (*setup)(PlayScriptSituation&);
    int weight;
  };
  const Case cases[] = {
      {0, 75, [](PlayScriptSituation&) {}, 125},
      {0, 75, [](PlayScriptSituation& s) { s.behaviour = 3; }, 75},
      {1, 75, [](PlayScriptSituation& s) { s.roughness = 40, s.accuracy = 90; }, 75 + 10 + 45},
      {1, 250, [](PlayScriptSituation& s) { s.roughness = 40, s.accuracy = 90; }, (250 + 55) % 256},
      {2, 75, [](PlayScriptSituation& s) { s.puck_free = true; }, 2},
      {2, 75, [](PlayScriptSituation& s) { s.puck_free = false, s.scoring = 36; }, 125},
      {2, 75, [](PlayScriptSituation& s) { s.puck_free = false, s.scoring = 35; }, 75},
      {3, 75, [](PlayScriptSituation& s) { s.roughness = 40, s.control = 60; }, (75 + 10 + 15) * 2},
      {3, 150, [](PlayScriptSituation& s) { s.roughness = 40, s.control = 60; }, ((150 + 25) * 2) % 256},
      {3, 75,
       [](PlayScriptSituation& s) {
         s.possession = PlayScriptPossession::kOpponents, s.carrier_goalie = true, s.carrier_role = 5;
       },
       4},
      {4, 75, [](PlayScriptSituation& s) { s.scoring = 71, s.fatigue = 4096; }, 140},
      {10, 75, [](PlayScriptSituation& s) { s.fatigue = 4096; }, 115},
      {10, 75, [](PlayScriptSituation& s) { s.fatigue = 4095; }, 75},
      {10, 75, [](PlayScriptSituation& s) { s.fatigue = 4096, s.position = Whole(0, -3601); }, 115 / 8},
      {4, 220, [](PlayScriptSituation& s) { s.fatigue = 5000, s.position = Whole(0, 3700); }, ((220 + 40) % 256) / 8},
      {4, 75, [](PlayScriptSituation& s) { s.position = Whole(0, 3600); }, 75},
      {5, 75, [](PlayScriptSituation&) {}, 75},
      {7, 220, [](PlayScriptSituation& s) { s.roughness = 50; }, 74},
      {7, 75, [](PlayScriptSituation& s) { s.roughness = 50; }, (75 - 50 - 96 + 256) % 256},
      {11, 75, [](PlayScriptSituation& s) { s.strategy[4] = 1; }, 75},
      {11, 75, [](PlayScriptSituation& s) { s.strategy[4] = 0, s.position = Whole(0, 8601); }, 155},
      {11, 75, [](PlayScriptSituation& s) { s.strategy[4] = 2, s.end_flag = 1, s.position = Whole(0, -8601); }, 105},
      {11, 75, [](PlayScriptSituation& s) { s.strategy[4] = 2, s.end_flag = 1, s.position = Whole(0, 8601); }, 75},
      {6, 33, [](PlayScriptSituation&) {}, 33},
      {12, 34, [](PlayScriptSituation&) {}, 34},
      {14, 35, [](PlayScriptSituation&) {}, 35},
  };
  for (const Case& c : cases) {
    PlayScriptSituation s;
    c.setup(s);
    FakePlayScriptContext context(s);
    PlayScriptMachine machine;
    machine.SetContext(&context);
    game::PlayScriptAction entry;
    entry.code = static_cast<std::uint8_t>(c.code);
    entry.base_weight = c.base;
    EXPECT_EQ(machine.WeighAction(entry), c.weight) << "code " << c.code << " base " << int(c.base);
    EXPECT_EQ(entry.weight, c.weight);
  }
}

TEST(PlayScriptVM, PickActionDrawsAnUnsignedRemainder) {
  // Weights 100 (dump_in, newest) and 100 (shoot): r = word mod 200; the walk takes
  // dump_in for r up to 100, shoot above.
  struct Case {
    std::uint32_t word;
    int result;
  };
  for (const Case& c : {Case{0, 10}, Case{100, 10}, Case{101, 1}, Case{199, 1},
                        // Negative as a signed word: a signed remainder would be -148 and
                        // always take the newest entry.
                        Case{0x80000064u, 1}, Case{0xFFFFFFFFu, 10}}) {
    PlayScriptSituation s;
    s.accuracy = 0;
    s.roughness = 0;
    Program p("queue_weighted shoot:100, dump_in:100\npick\n", s);
    p.context.words = {c.word};
    EXPECT_EQ(p.Result(), c.result) << std::hex << c.word;
    EXPECT_EQ(p.context.words_drawn, 1);
  }
}

TEST(PlayScriptVM, DamagedImagesEndTheRunSafely) {
  // Every case ends like opcode 0: the run returns 0 and the behaviour is kept.
  struct Case {
    const char* source;
    void (*setup)(PlayScriptSituation&);
  };
  const Case cases[] = {
      {"jump 0x7000", [](PlayScriptSituation&) {}},                       // target past the image
      {"byte 1, 5", [](PlayScriptSituation&) {}},                         // truncated operand
      {"byte 21, 1, 40, 2", [](PlayScriptSituation&) {}},                 // list without its end
      {"byte 3, 5, 4", [](PlayScriptSituation&) {}},                      // test without its skip byte
      {"byte 3, 5, 4, 200", [](PlayScriptSituation& s) { s.zone = 9; }},  // skip past the end
      {"byte 15", [](PlayScriptSituation&) {}},                           // table cut short
      // A resume point outside the image.
      {"by_zone\n default a\nend\na: pick", [](PlayScriptSituation& s) { s.sequence = 49, s.resume = 60000; }},
      {"byte 0x40", [](PlayScriptSituation&) {}},  // not an opcode
      {"byte 25", [](PlayScriptSituation&) {}},    // a spare end code
  };
  for (const Case& c : cases) {
    PlayScriptSituation s;
    s.behaviour = 4;
    c.setup(s);
    Program p(c.source, s);
    EXPECT_EQ(p.Run(), 0) << c.source;
    EXPECT_EQ(p.machine.GetResult(), 4) << c.source;
  }
  // An empty image, and an unset context, end at once.
  PlayScriptSituation s;
  s.behaviour = 9;
  FakePlayScriptContext context(s);
  PlayScriptMachine machine;
  EXPECT_EQ(machine.Run(), 0);
  machine.SetContext(&context);
  EXPECT_EQ(machine.Run(), 0);
  EXPECT_EQ(machine.GetResult(), 9);
}

TEST(PlayScriptVM, StepBudgetStopsALoopAndLogsOnce) {
  platform::LogCapture log;
  Program p("top: jump top\n");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.Run(), 0);
    EXPECT_TRUE(p.machine.budget_exhausted());
    EXPECT_EQ(p.machine.steps(), game::kPlayScriptStepBudget);
  }
  EXPECT_EQ(log.CountContaining("Play scripts: a run passed 1024 opcodes"), 1);
  Program fine("queue shoot\npick\n");
  fine.Run();
  EXPECT_FALSE(fine.machine.budget_exhausted());
}

TEST(PlayScriptVM, OutOfRangeOperandsAreDropped) {
  // Codes above 14 are not queued (the pool has 15 entries).
  Program codes("byte 4, 0x0F, 0x81\nbyte 21, 0x7F, 9, 0x82, 10\npick\n");
  EXPECT_EQ(codes.Result(), 2);
  std::uint8_t list[15];
  EXPECT_EQ(codes.context.queue.Codes(list), 1);

  // Queuing a code already in the queue moves it to the head: no loop forms.
  Program again("byte 4, 1, 2, 0x81\npick\n");
  again.context.words = {0};
  EXPECT_EQ(again.Result(), 1);
  ASSERT_EQ(again.context.queue.Codes(list), 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 2);

  // Zones above 23 and roles above 11 neither index the mirror tables nor hold.
  PlayScriptSituation left;
  left.role = 1;
  left.home = Whole(12, 34);
  Program zones("byte 7, 0x7F, 0x80\nstop\n", left);
  zones.Run();
  EXPECT_EQ(zones.machine.argument_count(), 1);
  EXPECT_EQ(zones.machine.argument(0), 2);
  EXPECT_EQ(zones.context.s.home.x, StandardZoneCentre(2).x);
  for (const char* test : {"byte 3, 5, 100, 4", "byte 3, 9, 100, 4", "byte 3, 6, 99, 4", "byte 3, 33, 120, 4"}) {
    PlayScriptSituation s = left;
    s.mates_away = 0xFFF;
    Program p(std::string(test) + "\nqueue shoot\npick\nqueue dump_in\npick\n", s);
    EXPECT_EQ(p.Result(), 10) << test;
  }
  Program roles("byte 22, 0xFF\nbyte 22, 3, 77\nstop\n", left);
  roles.context.pass_target = {9, 9, 2};
  roles.Run();
  EXPECT_EQ(roles.context.pass_target.first, 9);
  EXPECT_EQ(roles.context.pass_target.mode, 2);
}

}  // namespace
