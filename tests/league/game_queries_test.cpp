// Queries about the match: statistics on hand, location, dressed and injured players,
// a team's slots by mode.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "league/game_queries.h"
#include "league/stat_fields.h"
#include "recorder_fixture.h"

namespace league {
namespace {

// The order matters: the injury test indexes this array and its table of expected rows with the
// same number, so a mode inserted or moved here needs the same change there. The slot test walks
// the array too, but skips kEmpty.
constexpr LeagueMode kModes[] = {LeagueMode::kEmpty,           LeagueMode::kDatabaseLoaded,
                                 LeagueMode::kSeason,          LeagueMode::kExhibitionSetUp,
                                 LeagueMode::kSeasonMatchSetUp, LeagueMode::kAfterExhibition,
                                 LeagueMode::kAfterSeasonMatch};

// Team 3's slots in both the database tables and the season copies, told apart by
// the player ids (database 1xx, season 2xx).
class GameQueries : public testing::Test {
 protected:
  // Each table is filled twice with the same team and slot numbers but different values, so a
  // query that reads the wrong set returns a wrong number instead of finding nothing.
  void SetUp() override {
    for (int n : {slot::kSkaterLineSlots, slot::kSeasonSkaterLineSlots, slot::kGoalieLineSlots,
                  slot::kSeasonGoalieLineSlots})
      l_.CreateSlot(n, LineSlot::kTableId, 64);
    for (int n : {slot::kSkaterRosterSlots, slot::kSeasonSkaterRosterSlots, slot::kGoalieRosterSlots,
                  slot::kSeasonGoalieRosterSlots})
      l_.CreateSlot(n, RosterSlot::kTableId, 64);
    for (int base : {100, 200}) {
      const bool season = base == 200;
      // Appends one skater or goalie line record for team 3. The order of the calls below is the
      // record order, which here is also ascending slot order.
      auto line = [&](int n, int lineSlot, int player) {
        LineSlot* s = l_.Get<LineSlotTable>(n)->AppendZeroed();
        s->Set(LineSlot::teamId, 3);
        s->Set(LineSlot::lineSlot, lineSlot);
        s->Set(LineSlot::playerId, player);
      };
      const int skaters = season ? slot::kSeasonSkaterLineSlots : slot::kSkaterLineSlots;
      const int goalies = season ? slot::kSeasonGoalieLineSlots : slot::kGoalieLineSlots;
      line(skaters, 1, base + 1);
      line(skaters, 2, base + 2);
      line(skaters, 7, base + 1);  // the same skater on a second line
      // Slot 100 holds a player the lineup queries must leave out: 209 gets a game record and a
      // match line in later tests, yet is expected in neither list.
      line(skaters, 100, base + 9);
      line(goalies, 6, base + 50);
      // Goalie slots 6 and 44 both count as dressed in the lineup test, and 44 also shows that
      // FindLineSlot looks beyond the skater table.
      line(goalies, 44, base + 51);
      RosterSlot* r = l_.Get<RosterSlotTable>(season ? slot::kSeasonSkaterRosterSlots : slot::kSkaterRosterSlots)->AppendZeroed();
      r->Set(RosterSlot::teamId, 3);
      // Player 77 has the same id in both rosters, so here the jersey number tells them apart: 11
      // for the database, 12 for the season.
      r->Set(RosterSlot::playerId, 77);
      r->Set(RosterSlot::jerseyNumber, season ? 12 : 11);
    }
  }
  League l_;
};

// Works on its own League, since the fixture's has no injury tables. The two lists hold one player
// each and share none, so the answers for 11 and 22 show which lists a mode consults.
TEST_F(GameQueries, InjuredByModeFromTheSeasonListTheMatchListOrBoth) {
  League l;
  l.CreateSlot(slot::kSeasonInjuries, SeasonInjury::kTableId, capacity::kSeasonInjuries);
  l.CreateSlot(slot::kGameInjuries, GameInjury::kTableId, capacity::kGameInjuries);
  l.Get<SeasonInjuryTable>(slot::kSeasonInjuries)->AppendZeroed()->Set(SeasonInjury::playerId, 11);
  l.Get<GameInjuryTable>(slot::kGameInjuries)->AppendZeroed()->Set(GameInjury::playerId, 22);
  // {season-injured 11, game-injured 22, healthy 33} per mode 0-6.
  const std::array<bool, 3> expected[] = {{false, false, false}, {false, false, false}, {true, false, false},
                                          {false, true, false},  {true, true, false},   {false, true, false},
                                          {true, true, false}};
  // Row 2 (kSeason) reads only the season list and gives {true, false, false}. Rows 3 and 5, the
  // exhibition modes, read only the match list. Rows 4 and 6, the season match modes, read both.
  // Player 33 is in neither list and guards against a query that says yes to everyone.
  for (int m = 0; m < 7; ++m) {
    l.mode = kModes[m];
    EXPECT_EQ(l.IsPlayerInjured(11), expected[m][0]) << m;
    EXPECT_EQ(l.IsPlayerInjured(22), expected[m][1]) << m;
    EXPECT_EQ(l.IsPlayerInjured(33), expected[m][2]) << m;
  }
  // This mode consults both lists, and here neither table exists, so the query has to treat an
  // absent table as an empty one.
  League empty;
  empty.mode = LeagueMode::kAfterSeasonMatch;
  EXPECT_FALSE(empty.IsPlayerInjured(11));
}

TEST_F(GameQueries, LocationOfTheTeamOrOfTheMatch) {
  League l;
  auto* locations = static_cast<LocationTable*>(l.CreateSlot(slot::kLocations, LocationRecord::kTableId, 28));
  // The wanted location 5 is the second record, so a lookup that just returned the first one would
  // give 3 and fail.
  for (int id : {3, 5}) locations->AppendZeroed()->Set(LocationRecord::locationId, id);
  auto* match = static_cast<LocationTable*>(l.CreateSlot(slot::kGameLocation, LocationRecord::kTableId, 1));
  // Location 9 is not in the general table, so an answer of 9 can only come from the match's own
  // location record.
  match->AppendZeroed()->Set(LocationRecord::locationId, 9);
  auto* teams = static_cast<TeamTable*>(l.CreateSlot(slot::kTeams, TeamRecord::kTableId, 46));
  TeamRecord* t = teams->AppendZeroed();
  t->Set(TeamRecord::teamId, 7);
  t->Set(TeamRecord::locationId, 5);
  l.mode = LeagueMode::kDatabaseLoaded;
  ASSERT_NE(l.GetTeamLocation(7), nullptr);
  EXPECT_EQ(l.GetTeamLocation(7)->Get(LocationRecord::locationId), 5);
  // Team 8 has no record, so there is no location id to follow and the result is null.
  EXPECT_EQ(l.GetTeamLocation(8), nullptr);
  l.mode = LeagueMode::kExhibitionSetUp;
  // Once a match is set up the team number no longer matters: team 8 still has no record, but the
  // match location is returned.
  EXPECT_EQ(l.GetTeamLocation(8)->Get(LocationRecord::locationId), 9);
}

// Removes one reason for a true answer at a time: no season header, a team without a standings
// record, a team with a record but no games. Only then is the answer false, and the last step
// turns it back to true through the game type alone.
TEST_F(GameQueries, NoSeasonStatsWhenNoSeasonOrATeamHasNoGames) {
  League l;
  league_test::CreateGameTables(l);  // teams 4 (away) and 9 (home)
  GameHeader* game = l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  game->Set(GameHeader::awayTeam, 4);
  game->Set(GameHeader::homeTeam, 9);
  EXPECT_TRUE(l.NoSeasonStatsForGame());  // no header at all
  l.CreateSlot(slot::kSeasonHeader, SeasonHeader::kTableId, 1)->AppendZeroed();
  l.GetSeasonHeader()->Set(SeasonHeader::gameType, 0);
  auto* season = static_cast<TeamSeasonStatsTable*>(l.CreateSlot(slot::kStandings, TeamSeasonStats::kTableId, 28));
  TeamSeasonStats* four = season->AppendZeroed();
  four->Set(TeamSeasonStats::teamId, 4);
  // Two home wins are enough to count as games played, so from here on only team 9 can keep the
  // answer true.
  four->Set(TeamSeasonStats::homeWins, 2);
  EXPECT_TRUE(l.NoSeasonStatsForGame());  // team 9 has no standings record
  TeamSeasonStats* nine = season->AppendZeroed();
  nine->Set(TeamSeasonStats::teamId, 9);
  EXPECT_TRUE(l.NoSeasonStatsForGame());  // team 9 has played no game
  // A single away tie counts as a game as well, so the check cannot look at wins or home results
  // alone.
  nine->Set(TeamSeasonStats::awayTies, 1);
  EXPECT_FALSE(l.NoSeasonStatsForGame());
  // Both teams still have games at this point, so game type 4 by itself is enough for a true
  // answer.
  l.GetSeasonHeader()->Set(SeasonHeader::gameType, 4);
  EXPECT_TRUE(l.NoSeasonStatsForGame());
}

TEST_F(GameQueries, TheModePicksDatabaseOrSeasonSlots) {
  for (LeagueMode m : kModes) {
    if (m == LeagueMode::kEmpty) continue;
    l_.mode = m;
    // Only kDatabaseLoaded reads the database tables. The five other modes walked here read the
    // season copies, before, during and after a match alike.
    const int base = m == LeagueMode::kDatabaseLoaded ? 100 : 200;
    SCOPED_TRACE(static_cast<int>(m));
    ASSERT_NE(l_.FindLineSlot(3, 2), nullptr);
    EXPECT_EQ(l_.FindLineSlot(3, 2)->Get(LineSlot::playerId), base + 2);
    EXPECT_EQ(l_.FindLineSlot(3, 44)->Get(LineSlot::playerId), base + 51);  // a goalie slot
    // Slot 45 is in neither the skater nor the goalie table, so the search must end in null rather
    // than at a neighbouring slot.
    EXPECT_EQ(l_.FindLineSlot(3, 45), nullptr);
    EXPECT_EQ(l_.FindSkaterRosterSlot(3, 77)->Get(RosterSlot::jerseyNumber), base == 100 ? 11 : 12);
    // Player 77 is only on the skater rosters, so the goalie lookup must not fall back to them.
    EXPECT_EQ(l_.FindGoalieRosterSlot(3, 77), nullptr);
    // There is room for two, so a query that collected from both the database and the season
    // roster would report 2 instead of 1.
    std::array<RosterSlot*, 2> all{};
    EXPECT_EQ(l_.ListSkaterRosterSlots(all, 77), 1);
  }
}

TEST_F(GameQueries, DressedPlayersOfTheMatchOnceEachInSlotOrder) {
  auto* skaters = static_cast<GameSkaterTable*>(l_.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 54));
  auto* goalies = static_cast<GameGoalieTable*>(l_.CreateSlot(slot::kGameGoalies, GameGoalie::kTableId, 6));
  // The game records are appended against the slot order, 209 first and 201 last, so the expected
  // 201, 202 can only come from walking the line slots.
  for (int id : {209, 202, 201}) skaters->AppendZeroed()->Set(GameSkater::playerId, id);
  for (int id : {251, 250}) goalies->AppendZeroed()->Set(GameGoalie::playerId, id);
  l_.mode = LeagueMode::kDatabaseLoaded;
  std::array<GameSkater*, 4> out{};
  // The game tables are already filled, so it is the mode, not a lack of records, that makes the
  // list empty.
  EXPECT_EQ(l_.ListGameLineupSkaters(out, 3), 0);  // no match set up
  l_.mode = LeagueMode::kSeasonMatchSetUp;
  ASSERT_EQ(l_.ListGameLineupSkaters(out, 3), 2);  // 201 once, 202; 209 is not dressed
  EXPECT_EQ(out[0]->Get(GameSkater::playerId), 201);
  EXPECT_EQ(out[1]->Get(GameSkater::playerId), 202);
  std::array<GameGoalie*, 1> one{};
  EXPECT_EQ(l_.ListGameLineupGoalies(one, 3), 2);  // the full count past a short span
  EXPECT_EQ(one[0]->Get(GameGoalie::playerId), 250);
  // Team 4 has no line slots, so none of the game records may be attributed to it.
  EXPECT_EQ(l_.ListGameLineupSkaters(out, 4), 0);
}

}  // namespace
}  // namespace league

namespace league {
namespace {

// One match for the star of the game: away skaters 101-120 and goalies 2001-2002, home
// skaters 201-220 and goalies 2101-2102, with their game roster entries.
class Star {
 public:
  // CreateGameTables has to run first, because the roster entries are built from the player ids in
  // its stat lines. Side follows from the id: skaters above 200 and goalies above 2100 are home.
  Star() {
    league_test::CreateGameTables(l_);
    auto* skaters = static_cast<GameSkaterTable*>(l_.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 54));
    auto* goalies = static_cast<GameGoalieTable*>(l_.CreateSlot(slot::kGameGoalies, GameGoalie::kTableId, 6));
    for (const SkaterGameLine& line : *l_.Get<SkaterGameLineTable>(slot::kSkaterGameLines)) {
      GameSkater* s = skaters->AppendZeroed();
      s->Set(GameSkater::playerId, line.Get(SkaterGameLine::playerId));
      s->Set(GameSkater::home, line.Get(SkaterGameLine::playerId) > 200 ? 1 : 0);
    }
    for (const GoalieGameLine& line : *l_.Get<GoalieGameLineTable>(slot::kGoalieGameLines)) {
      GameGoalie* g = goalies->AppendZeroed();
      g->Set(GameGoalie::playerId, line.Get(GoalieGameLine::playerId));
      g->Set(GameGoalie::home, line.Get(GoalieGameLine::playerId) > 2100 ? 1 : 0);
    }
  }
  // A goal by a skater (side from his id), credited to his line; the scoring side's
  // starting goalie is recorded on it, and the other side's starter allowed it.
  Star& Goal(int scorer, int period = 2) {
    const int side = scorer > 200 ? 1 : 0;
    GoalLogEntry* e = l_.Get<GoalLogTable>(slot::kGoalLog)->AppendZeroed();
    e->Set(GoalLogEntry::side, side);
    e->Set(GoalLogEntry::scorerId, scorer);
    // The log stores the period counted from zero, so the default second period is written as 1
    // and overtime, period 4, as 3.
    e->Set(GoalLogEntry::periodBits, period - 1);
    e->Set(GoalLogEntry::scoringGoalieId, side ? 2101 : 2001);
    l_.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(scorer)->Add(SkaterGameLine::evenGoals, 1);
    // The goal is charged to the other side. A goal by 205 (side 1) names 2101 as the scoring
    // side's goalie and adds a goal against to 2001.
    GoalieGameLine* allowed = l_.Get<GoalieGameLineTable>(slot::kGoalieGameLines)->FindByGoalie(side ? 2001 : 2101);
    allowed->Add(GoalieGameLine::goalsAgainst, 1);
    // A goal is also a shot faced, so Shots adds to what the goals have already counted.
    allowed->Add(GoalieGameLine::shotsFaced, 1);
    return *this;
  }
  Star& Assists(int player, int n) {
    // Sets the count rather than adding to it, so a second call for the same player replaces the
    // first.
    l_.Get<SkaterGameLineTable>(slot::kSkaterGameLines)->FindByPlayer(player)->Set(SkaterGameLine::evenAssists, n);
    return *this;
  }
  Star& Shots(int goalie, int faced, int teamShots) {
    // Shots faced are added, so the goals allowed stay counted whichever call comes first. The
    // team's own shots are set, on the goalie's side, for comparison with them.
    l_.Get<GoalieGameLineTable>(slot::kGoalieGameLines)->FindByGoalie(goalie)->Add(GoalieGameLine::shotsFaced, faced);
    l_.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(goalie > 2100 ? 1 : 0)->Set(TeamGameStats::period1Shots, teamShots);
    return *this;
  }
  League& league() { return l_; }

 private:
  League l_;
};

// Gives one comparable number for either kind of star. The skater pointer is looked at first, and
// 0 means that nobody was chosen.
int StarId(const GameStar& s) {
  return s.skater ? s.skater->Get(GameSkater::playerId) : s.goalie ? s.goalie->Get(GameGoalie::playerId) : 0;
}

TEST_F(GameQueries, ChooseGameStarScenarios) {
  struct Case {
    const char* name;
    // A plain function pointer, so the scripts must be lambdas without captures.
    void (*script)(Star&);
    int star, skatersOnlyStar;
    bool hat, winner, shutout;
  };
  // In the overtime case 101 and 103 each have one goal, but 103's makes it 2-1, so he is the star
  // and the winner flag is set. In the 4-3 case 201 and 101 both have three goals. The star is 201
  // from the winning side, while the deciding fourth goal belongs to 202, so the hat trick flag is
  // set and the winner flag is not.
  const Case cases[] = {
      {"2-1 in overtime", [](Star& s) { s.Goal(101).Goal(205).Goal(103, 4); }, 103, 103, false, true, false},
      {"6-1 with a four-point skater",
       [](Star& s) {
         // Both 203 (two goals, two assists) and 201 (one goal, three assists) reach four points.
         // The away side scores once, so the second home goal decides the game, and that is 203's
         // first.
         s.Goal(201).Goal(203).Goal(203).Goal(202).Goal(204).Goal(101).Goal(205).Assists(203, 2).Assists(201, 3);
       },
       203, 203, false, true, false},  // his first goal was the game winner
      {"6-1, nobody at four points: the winning goalie who outshone his team",
       [](Star& s) {
         // Skater 207 leads with two points, short of four. Goalie 2101 faced 30 shots plus the
         // goal he allowed, 31 in all, against his own team's 20, so he is chosen ahead of 207
         // unless only skaters are asked for.
         s.Goal(201).Goal(202).Goal(203).Goal(204).Goal(205).Goal(101).Goal(206).Assists(207, 2).Shots(2101, 30, 20);
       },
       2101, 207, false, false, false},
      {"6-1, nobody at four points, the goalie not busier than his team: the best skater",
       [](Star& s) {
         // The same goals, but now the goalie faced 10 plus 1, only 11 against his team's 20, so
         // 207 is the star with goalies allowed too.
         s.Goal(201).Goal(202).Goal(203).Goal(204).Goal(205).Goal(101).Goal(206).Assists(207, 2).Shots(2101, 10, 20);
       },
       207, 207, false, false, false},
      {"3-0 in regulation", [](Star& s) { s.Goal(201).Goal(202).Goal(203).Shots(2101, 25, 30); }, 2101, 201, false,
       false, true},
      {"4-3 with a hat trick on each side",
       [](Star& s) { s.Goal(101).Goal(101).Goal(101).Goal(201).Goal(201).Goal(201).Goal(202, 3); }, 201, 201, true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Star s;
    c.script(s);
    // The flags start as true, so a flag the method failed to clear would show up as a mismatch.
    bool hat = true, winner = true, shutout = true;
    EXPECT_EQ(StarId(s.league().ChooseGameStar(&hat, &winner, &shutout, false)), c.star);
    EXPECT_EQ(hat, c.hat);
    EXPECT_EQ(winner, c.winner);
    EXPECT_EQ(shutout, c.shutout);
    // The flag pointers are optional. With the last argument true goalies are left out, which in
    // the 3-0 case moves the star from 2101 to 201, scorer of the first and deciding goal.
    EXPECT_EQ(StarId(s.league().ChooseGameStar(nullptr, nullptr, nullptr, true)), c.skatersOnlyStar);
  }
  // No game tables, or no skater lines: nobody, every flag clear.
  League empty;
  bool hat = true, winner = true, shutout = true;
  EXPECT_FALSE(empty.ChooseGameStar(&hat, &winner, &shutout, false));
  EXPECT_FALSE(hat || winner || shutout);
  Star noLines;
  // Only the stat lines are emptied and the game roster entries stay, so those entries alone must
  // not produce a star.
  noLines.league().Slot(slot::kSkaterGameLines)->SetCount(0);
  EXPECT_FALSE(noLines.league().ChooseGameStar(nullptr, nullptr, nullptr, false));
}

TEST_F(GameQueries, FeaturedPlayersAroundHalfOfRegulation) {
  Star s;
  GameHeader* h = s.league().Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);  // code 3: 60 minutes
  h->Set(GameHeader::awayGoalie, 2001);
  h->Set(GameHeader::homeGoalie, 2101);
  h->Set(GameHeader::awayFeatured, 105);
  h->Set(GameHeader::homeFeatured, 206);
  auto* lines = s.league().Get<GoalieGameLineTable>(slot::kGoalieGameLines);
  lines->FindByGoalie(2001)->Set(GoalieGameLine::secondsPlayed, 30 * 60);      // 30 minutes: not more than half
  lines->FindByGoalie(2101)->Set(GoalieGameLine::secondsPlayed, 30 * 60 + 1);  // rounds up to 31
  GameStar away, home;
  s.league().FeaturedPlayers(away, home);
  EXPECT_EQ(StarId(away), 105);
  EXPECT_EQ(StarId(home), 2101);
  // Goalie 2101 still has more than half the game, but a goal against is enough to drop him, so
  // the home side falls back to its featured skater 206.
  s.Goal(101);  // the home goalie allows a goal
  s.league().FeaturedPlayers(away, home);
  EXPECT_EQ(StarId(home), 206);
}

// After the match each side shows a player: the player of the game under his own side,
// the featured player under the other (a featured assist man does not hide the scorer).
TEST_F(GameQueries, SideStarsPutThePlayerOfTheGameUnderHisSide) {
  struct Case {
    const char* name;
    void (*script)(Star&);
    int away, home;
  };
  // In the first case the home side's second goal decides a 2-1 game, so 202 stands under home
  // although 206 is featured there with an assist. In the second, 103 has three goals and takes
  // the away place, leaving home to 206. In the third the goalie takes the home place and away
  // keeps 105.
  const Case cases[] = {
      {"home 2-1: the game winner, not the featured assist man",
       [](Star& s) { s.Goal(201).Goal(101).Goal(202, 3).Assists(206, 1); }, 105, 202},
      {"away 3-1 with a hat trick", [](Star& s) { s.Goal(103).Goal(103).Goal(201).Goal(103); }, 103, 206},
      {"home 3-0 in regulation: the shutout goalie",
       [](Star& s) { s.Goal(201).Goal(202).Goal(203).Shots(2101, 25, 30); }, 105, 2101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Star s;
    GameHeader* h = s.league().Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
    h->Set(GameHeader::awayFeatured, 105);
    h->Set(GameHeader::homeFeatured, 206);
    c.script(s);
    GameStar away, home;
    s.league().SideStars(away, home);
    EXPECT_EQ(StarId(away), c.away);
    EXPECT_EQ(StarId(home), c.home);
  }
}

}  // namespace
}  // namespace league

namespace league {
namespace {

TEST_F(GameQueries, MatchLinesOfTheDressedPlayersByStatisticOrName) {
  auto* skaters = static_cast<GameSkaterTable*>(l_.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 54));
  auto* lines = static_cast<SkaterGameLineTable*>(l_.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, 54));
  const struct {
    int id;
    const char* last;
    int shots;
  } players[] = {{209, "Ames", 9}, {202, "Berg", 4}, {201, "Abel", 4}};
  for (const auto& p : players) {
    GameSkater* s = skaters->AppendZeroed();
    s->Set(GameSkater::playerId, p.id);
    s->SetText(GameSkater::lastName, p.last);
    SkaterGameLine* line = lines->AppendZeroed();
    line->Set(SkaterGameLine::playerId, p.id);
    line->Set(SkaterGameLine::shots, p.shots);
  }
  // Separates the two dressed skaters, who were level at 4 shots. The order is now 209 with 9, 202
  // with 6 and 201 with 4.
  lines->FindByPlayer(202)->Set(SkaterGameLine::shots, 6);
  l_.mode = LeagueMode::kAfterSeasonMatch;
  std::array<SkaterGameLine*, 3> out{};
  ASSERT_EQ(l_.SortGameSkaterLines(out, 3, 134), 2);  // 209 is not dressed
  EXPECT_EQ(out[0]->Get(SkaterGameLine::playerId), 202);
  EXPECT_EQ(out[1]->Get(SkaterGameLine::playerId), 201);
  // By name Ames would stand between Abel and Berg, but 209 is left out here as well, so the
  // dressed check does not depend on the chosen order.
  ASSERT_EQ(l_.SortGameSkaterLines(out, 3, kSkatersByName), 2);
  EXPECT_EQ(out[0]->Get(SkaterGameLine::playerId), 201);  // Abel before Berg
  EXPECT_EQ(out[1]->Get(SkaterGameLine::playerId), 202);
  std::array<SkaterGameLine*, 1> one{};
  // The sort comes before the cut: in slot order 201 would fill the only place, but 202 with more
  // shots does. The return value is still the full count.
  EXPECT_EQ(l_.SortGameSkaterLines(one, 3, 134), 2);
  EXPECT_EQ(one[0]->Get(SkaterGameLine::playerId), 202);
}

}  // namespace
}  // namespace league
