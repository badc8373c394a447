// The colour commentary's questions over a small match league: the answers that
// steer the script, family by family, and the bounds on what the saved payload names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commentary_fixture.h"
#include "core/event_catalogue.h"

namespace sound {
namespace {

using sound_test::CommentaryLeague;

struct Case {
  const char* name;
  int section;
  int condition;
  std::function<void(CommentaryLeague&)> set;
  bool yes;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    CommentaryLeague f;
    if (c.set) c.set(f);
    EXPECT_EQ(f.Ask(c.section, c.condition), c.yes) << c.name;
  }
}

// The edge cases that shape every section: a guard word, the one yes of a dump-in,
// "trails by exactly one", unlisted ids and sections without questions.
TEST(CommentaryConditions, EdgeCases) {
  CommentaryLeague f;
  f.SetWord(1, 8);
  EXPECT_TRUE(f.Ask(1, 7));
  f.SetWord(3, 1);
  for (int k : {7, 8, 9, 10, 13, 14, 15, 16, 17, 517}) EXPECT_FALSE(f.Ask(1, k)) << k;

  CommentaryLeague dump;
  dump.context.type = core::kEvtDumpIn;
  dump.SetWord(0, 0xFF);
  dump.SetWord(7, 200);
  for (int k = 45; k <= 50; ++k) EXPECT_EQ(dump.Ask(13, k), k == 48) << k;
  dump.context.type = 6;
  EXPECT_TRUE(dump.Ask(13, 45));
  EXPECT_TRUE(dump.Ask(13, 50));
  EXPECT_FALSE(dump.Ask(13, 48));

  for (int home_goals = 0; home_goals <= 4; ++home_goals) {
    CommentaryLeague g;
    g.SetWord(9, 1);  // the home side scored
    g.Score(home_goals, 2);
    EXPECT_EQ(g.Ask(20, 147), home_goals == 1) << home_goals;
  }

  EXPECT_FALSE(f.Ask(15, 76));   // listed by no row of section 15
  EXPECT_FALSE(f.Ask(20, 137));  // a condition the script may ask that is always no
  for (int section : {2, 4, 18, 33, 69, 78, 83, 88, 21, 59}) EXPECT_TRUE(f.Ask(section, 12345)) << section;
  for (int k : {1, 24, 547}) {
    EXPECT_FALSE(f.Ask(38, k));
    EXPECT_FALSE(f.Ask(81, k));
  }
}

TEST(CommentaryConditions, PowerPlay) {
  const auto adv = [](int a, std::uint32_t word0) {
    return [a, word0](CommentaryLeague& f) {
      f.context.game.adv = a;
      f.SetWord(0, word0);
    };
  };
  RunCases({
      {"24 away flag, side 0 short", 5, 24, adv(-1, 0), true},
      {"24 home flag, adv 1", 5, 24, adv(1, 1), true},
      {"24 home flag, even", 5, 24, adv(0, 1), false},
      {"30 away flag, adv 1", 7, 30, adv(1, 0), true},
      {"30 home flag, adv 1", 7, 30, adv(1, 1), false},
      {"125 side 1, adv 2", 17, 125, [](CommentaryLeague& f) { f.context.flags = 1, f.context.game.adv = 2; }, true},
      {"125 side 0, adv 2", 17, 125, [](CommentaryLeague& f) { f.context.game.adv = 2; }, false},
      {"532 dump-in while short", 13, 532,
       [](CommentaryLeague& f) { f.context.type = core::kEvtDumpIn, f.SetWord(0, 1), f.context.game.adv = 1; }, true},
      {"532 not a dump-in", 13, 532,
       [](CommentaryLeague& f) { f.context.type = 6, f.SetWord(0, 1), f.context.game.adv = 1; }, false},
      {"557 parameter 0, adv 1", 19, 557, [](CommentaryLeague& f) { f.context.game.adv = 1; }, true},
      {"557 parameter 1, adv 1", 19, 557, [](CommentaryLeague& f) { f.context.team = 1, f.context.game.adv = 1; },
       false},
  });
}

TEST(CommentaryConditions, ScoreDifferencesFollowTheOwnSide) {
  // The home side (home flag 1) leads 3-2: a lead of one for the home flag, a deficit for the away.
  const auto game = [](std::uint32_t home_flag, int word) {
    return [home_flag, word](CommentaryLeague& f) {
      f.Score(3, 2);
      f.SetWord(word, home_flag);
    };
  };
  RunCases({
      {"91 home leads by one", 15, 91, game(1, 1), true},
      {"93 away trails by one", 15, 93, game(0, 1), true},
      {"92 not level", 15, 92, game(1, 1), false},
      {"145 goal extends to one", 20, 145, game(1, 9), true},
      {"147 away scorer trails", 20, 147, game(0, 9), true},
      {"144 not by two", 20, 144, game(1, 9), false},
      {"146 not level", 20, 146, game(1, 9), false},
      {"494 home leads by one", 30, 494, game(1, 9), true},
      {"496 away trails by one", 30, 496, game(0, 9), true},
      {"495 not level", 30, 495, game(1, 9), false},
      {"a side word of 2 names no side", 20, 145, game(2, 9), false},
  });
}

TEST(CommentaryConditions, PeriodAndClock) {
  const auto at = [](int period, int minutes, int seconds) {
    return [=](CommentaryLeague& f) {
      f.context.game.period = period;
      f.context.game.clock_minutes = minutes;
      f.context.game.clock_seconds = seconds;
    };
  };
  RunCases({
      {"90 third, 1:59 left", 15, 90, at(3, 1, 59), true},
      {"90 third, 2:00 left", 15, 90, at(3, 2, 0), false},
      {"143 goal at 18 of 20 in the third", 20, 143,
       [](CommentaryLeague& f) { f.SetWord(1, 3), f.SetWord(2, 18), f.SetWord(9, 1); }, true},
      {"143 goal at 17", 20, 143, [](CommentaryLeague& f) { f.SetWord(1, 3), f.SetWord(2, 17), f.SetWord(9, 1); },
       false},
      {"153 goal at 19 of the first", 20, 153,
       [](CommentaryLeague& f) { f.SetWord(1, 1), f.SetWord(2, 19), f.SetWord(9, 1); }, true},
      {"221 second period", 34, 221, at(2, 5, 0), true},
      {"221 third period", 34, 221, at(3, 5, 0), false},
      {"222 overtime", 35, 222, at(4, 5, 0), true},
      {"223 under two minutes", 35, 223, at(1, 1, 30), true},
      {"291 period 1", 50, 291, at(1, 20, 0), true},
      {"303 period 4", 50, 303, at(4, 5, 0), true},
      {"537 period 5", 50, 537, at(5, 5, 0), true},
      {"304 period 7", 50, 304, at(7, 5, 0), true},
      {"304 period 5", 50, 304, at(5, 5, 0), false},
      {"550 a minute in", 79, 550, at(1, 19, 0), true},
      {"550 two minutes in", 79, 550, at(1, 18, 0), false},
  });
}

// Penalty lists: counts beyond three are read as three, so a claim of seven entries
// a side reads no entry past the lists' 30 bytes.
TEST(CommentaryConditions, PenaltyLists) {
  using E = core::PenaltiesEvent;
  const auto one_minor = [](CommentaryLeague& f) {
    f.SetWord(E::kAwayCountWord, 1);
    f.SetU16(6, 2);
  };
  const auto heavy = [](CommentaryLeague& f, int id) {
    auto& line = f.Skater(id);
    line.Set(league::SkaterGameLine::minorPenalties, 2);  // 2 x 2 = 4 > 3
  };
  RunCases({
      {"189 one minor", 24, 189, one_minor, true},
      {"189 one major", 24, 189, [](CommentaryLeague& f) { f.SetWord(15, 1), f.SetU16(6, 10); }, false},
      {"190 matching minors", 24, 190,
       [](CommentaryLeague& f) { f.SetWord(15, 1), f.SetWord(16, 1), f.SetU16(6, 3), f.SetU16(36, 4); }, true},
      {"192 two for one side", 24, 192, [](CommentaryLeague& f) { f.SetWord(16, 2); }, true},
      {"199 five on three", 24, 199, [](CommentaryLeague& f) { f.SetWord(17, 1), f.SetWord(18, 2); }, true},
      {"203 level game", 24, 203, [](CommentaryLeague& f) { f.Score(2, 2); }, true},
      {"204 leader's man-advantage", 24, 204, [](CommentaryLeague& f) { f.Score(2, 1), f.SetWord(18, 1); }, true},
      {"195 a repeat offender in the first entry", 24, 195,
       [&](CommentaryLeague& f) { f.SetWord(15, 1), f.SetU16(0, 9), heavy(f, 9); }, true},
      {"195 a goalie entry is not read as a skater", 24, 195,
       [&](CommentaryLeague& f) { f.SetWord(15, 1), f.SetU16(0, 9), f.SetU16(4, 1), heavy(f, 9); }, false},
      {"195 seven claimed: the fourth entry is not read", 24, 195,
       [&](CommentaryLeague& f) {
         f.SetWord(15, 7), f.SetWord(16, 7);
         f.SetU16(60, 9);  // list 1's fourth entry would start at byte 60
         heavy(f, 9);
       },
       false},
      {"556 majors to both", 24, 556,
       [](CommentaryLeague& f) { f.SetWord(15, 1), f.SetWord(16, 1), f.SetU16(6, 10), f.SetU16(36, 10); }, true},
      {"520 six minors in the game", 24, 520,
       [](CommentaryLeague& f) {
         f.Stats(0).Set(league::TeamGameStats::minorPenalties, 4);
         f.Stats(1).Set(league::TeamGameStats::minorPenalties, 2);
       },
       true},
  });
}

// A goalie's league ranks count with season statistics; without them his game
// history's rank fields do, and an unknown goalie answers no.
TEST(CommentaryConditions, GoalieRanksWithAndWithoutSeasonStatistics) {
  const int kGoalie = 3001;
  const auto in_net = [&](CommentaryLeague& f) {
    f.Dress(0, 1, kGoalie);
    f.context.param3 = 1;  // side 0's player byte
    f.Goalie(kGoalie);
  };
  CommentaryLeague history;
  in_net(history);
  auto& h = history.Add<league::GameGoalieHistoryTable>(league::slot::kGameGoalieHistory);
  h.Set(league::GameGoalieHistory::playerId, kGoalie);
  h.Set(league::GameGoalieHistory::goalsAgainstAverageRank, 3);
  EXPECT_TRUE(history.Ask(52, 334));
  EXPECT_FALSE(history.Ask(52, 337));  // save-percentage rank 0: unranked
  h.Set(league::GameGoalieHistory::goalsAgainstAverageRank, 11);
  EXPECT_FALSE(history.Ask(52, 334));

  CommentaryLeague season;
  in_net(season);
  season.league().GetSeasonHeader()->Set(league::SeasonHeader::gameType, 0);
  season.SetHeaderWord(0, 1u << 24);  // away team 1
  season.SetHeaderWord(1, 2u << 24);  // home team 2
  for (int team : {1, 2}) {
    auto& s = season.Add<league::TeamSeasonStatsTable>(league::slot::kStandings);
    s.Set(league::TeamSeasonStats::teamId, team);
    s.Set(league::TeamSeasonStats::homeWins, 3);
  }
  // One season line: he ranks first of one in every statistic.
  season.Add<league::GoalieSeasonLineTable>(league::slot::kGoalieSeasonLines)
      .Set(league::GoalieSeasonLine::playerId, kGoalie);
  for (int k : {334, 335, 336, 337}) EXPECT_TRUE(season.Ask(52, k)) << k;

  CommentaryLeague nobody;
  nobody.Dress(0, 1, kGoalie);
  nobody.context.param3 = 1;
  for (int k : {334, 338, 343, 356}) EXPECT_FALSE(nobody.Ask(52, k)) << "no goalie line: " << k;
  nobody.context.param3 = 200;  // a slot past the roster
  EXPECT_FALSE(nobody.Ask(52, 343));
}

// The game star: without skater lines there is none, and every question is no.
// With a match skater's line the questions read the star's own line: a hat trick
// (the three-goal scorer is the star) and a one-goal, one-assist game (the best
// skater, the only one dressed).
TEST(CommentaryConditions, GameStarNeedsAStar) {
  CommentaryLeague f;
  for (int k : {396, 397, 398, 401, 402, 403, 489, 540}) EXPECT_FALSE(f.Ask(54, k)) << k;

  using L = league::SkaterGameLine;
  const auto star = [](CommentaryLeague& g, int id, int goals, int assists, int shots) {
    auto& skater = g.Add<league::GameSkaterTable>(league::slot::kGameSkaters);
    skater.Set(league::GameSkater::playerId, id);
    skater.Set(league::GameSkater::home, 1);
    L& line = g.Skater(id);
    line.Set(L::evenGoals, goals);
    line.Set(L::evenAssists, assists);
    line.Set(L::shots, shots);
  };
  CommentaryLeague hat_trick;
  star(hat_trick, 11, 3, 0, 4);
  CommentaryLeague two_points;
  star(two_points, 12, 1, 1, 2);
  const struct {
    int condition;
    bool hat_trick, two_points;
  } rows[] = {
      {396, true, true},    // a goal
      {397, false, false},  // two assists
      {398, true, true},    // two points
      {402, false, false},  // a fight
      {489, true, false},   // three shots
      {540, false, true},   // one goal and one assist
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hat_trick.Ask(54, row.condition), row.hat_trick) << row.condition;
    EXPECT_EQ(two_points.Ask(54, row.condition), row.two_points) << row.condition;
  }
}

TEST(CommentaryConditions, GameTypesAndSeries) {
  const auto type = [](int t, std::uint32_t w2 = 0) {
    return [t, w2](CommentaryLeague& f) {
      f.league().GetSeasonHeader()->Set(league::SeasonHeader::gameType, t);
      f.SetHeaderWord(2, w2);
    };
  };
  const std::uint32_t two_all = (2u << 27) | (2u << 23), eights = (8u << 27) | (8u << 23),
                      nines = (9u << 27) | (9u << 23);
  RunCases({
      {"262 exhibition of league teams", 44, 262, [](CommentaryLeague& f) { f.setup.game_kind = 0x4000; }, true},
      {"263 exhibition with an all-star side", 44, 263,
       [](CommentaryLeague& f) { f.setup.game_kind = 0x4000, f.SetHeaderWord(1, 1u << 30); }, true},
      {"262 not with it", 44, 262,
       [](CommentaryLeague& f) { f.setup.game_kind = 0x4000, f.SetHeaderWord(1, 1u << 30); }, false},
      {"265 playoff rules bit", 44, 265, [](CommentaryLeague& f) { f.setup.game_kind = 0x800; }, true},
      {"266 playoff series level at two", 44, 266, type(1, two_all), true},
      {"266 not in a season", 44, 266, type(0, two_all), false},
      {"271 tournament final", 44, 271, type(2, eights), true},
      {"272 head to head", 44, 272, type(3), true},
      {"273 deciding head-to-head game", 44, 273, type(3, nines), true},
      {"273 not at eight", 44, 273, type(3, eights), false},
      {"522 head to head with an all-star side", 44, 522,
       [](CommentaryLeague& f) {
         f.league().GetSeasonHeader()->Set(league::SeasonHeader::gameType, 3);
         f.SetHeaderWord(0, 1u << 30);
       },
       true},
      {"521 first team without a standings record", 44, 521, type(3), false},
      {"501 leader takes the series at four", 51, 501,
       [](CommentaryLeague& f) { f.context.game.period = 3, f.Score(2, 1), f.SetHeaderWord(2, 4u << 23); }, true},
      {"501 the trailing side's count", 51, 501,
       [](CommentaryLeague& f) { f.context.game.period = 3, f.Score(1, 2), f.SetHeaderWord(2, 4u << 23); }, false},
  });
}

}  // namespace
}  // namespace sound
