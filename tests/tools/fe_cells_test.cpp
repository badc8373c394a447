// fe_cells on the default league: a team's roster in chosen columns, a leader board
// after a played season and a team's card, against rows checked by hand in the league's
// sources; and the exits of a bad command line, an unknown team, a column outside 1-239
// and a league that is not there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int FeCells(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_FE_CELLS) + " " + args, out);
}

TEST(FeCells, RosterLeadersAndTeamCard) {
  std::string out;
  // Team 3's players by last name: skater 83 (Q. Abanard, left defence, rated 73) first.
  ASSERT_EQ(FeCells("--list roster --team 3 --columns 181,184,195", &out), 0) << out;
  std::vector<std::string> lines = Lines(out);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Q. Abanard\tLD\t73");

  // Team 18 shares its place with 19: its short name is its fixed one.
  ASSERT_EQ(FeCells("--team-card 18", &out), 0) << out;
  for (const char* row :
       {"178\t18\n", "222\tUmbmark\n", "224\tNorth Umbma\n", "227\tUmbmark Sleetjacks\n", "231\t7:30 PM\n"})
    EXPECT_NE(out.find(row), std::string::npos) << row << " in\n" << out;

  // After a season the ten best skaters by points: rank, name, games, goals, assists and
  // points, the points never rising down the board.
  ASSERT_EQ(FeCells("--season --leaders 0 0", &out), 0) << out;
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 10u) << out;
  int last_points = 1000;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    std::stringstream row(lines[i]);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 6u) << lines[i];
    EXPECT_EQ(cells[0], std::to_string(i + 1));
    EXPECT_EQ(std::stoi(cells[3]) + std::stoi(cells[4]), std::stoi(cells[5])) << lines[i];
    EXPECT_LE(std::stoi(cells[5]), last_points);
    last_points = std::stoi(cells[5]);
  }
}

TEST(FeCells, RefusesWhatItCannotShow) {
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  for (const Case& c :
       {Case{"--list roster --team 99 --columns 181", 1, "no team 99"},
        Case{"--list roster --team 3 --columns 181,240", 1, "column 240 is outside 1-239"},
        Case{"--league /nonexistent/league --team-card 3", 1, "/nonexistent/league/database/teams.dat"},
        Case{"--leaders 3 0", 2, "KIND 0-2"}, Case{"--list roster --team 3", 2, "needs --team and --columns"},
        Case{"--frobnicate", 2, "unknown option"}}) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_EQ(FeCells(c.args, &out), c.status) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
