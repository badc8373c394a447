// A match over the default league's game tables: the exhibition set-up, the teams
// built from its line-ups, the records as the simulation reads them, injuries, the
// rules' questions and the clocks the statistics recorder reads by league side.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "app/matchlink/league_match_source.h"
#include "core/game_setup.h"
#include "game/game_player_record.h"
#include "game/match_league.h"
#include "game/team.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/match_start.h"
#include "league/path_resolver.h"
#include "league/record_layout.h"
#include "support/scratch_dir.h"

namespace {

using game::GamePlayerRecord;
using league::GameGoalie;
using league::GameSkater;

// Team ids in the default league. The home team is match side 0 and the away team match side 1.
constexpr int kHome = 7;
constexpr int kAway = 5;

// The root made as the program makes it at start-up; its league lives as long as it.
league::League& CreateRoot(league::LeagueDatabase& root, core::GameSetup& setup) {
  // The league exists only after Create, and the reference returned belongs to the root, so it
  // must not be used once the root is gone.
  root.Create(setup, nullptr);
  return *root.GetLeague();
}

// After the match: the objects made again and the uncounted end (mode 3 to 1).
bool FinishMatch(league::LeagueDatabase& root, core::GameSetup& setup) {
  root.Create(setup, nullptr);
  root.GetManager()->AfterGame(1);
  return root.GetLeague()->mode == league::LeagueMode::kDatabaseLoaded;
}

// The default database with an exhibition of team 5 at team 7 set up (line changes
// on), its source installed as the match league and both teams built.
class LeagueMatchSource : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The away team is passed first, then the home team. A failure here ends SetUp before any
    // global has been changed.
    ASSERT_TRUE(league::SetupPlayedMatch(root, kAway, kHome, 20, true, error)) << error;
    setup.line_change = 1;
    saved_setup_ = core::g_GameSetup;
    // A Team is given nothing but its side, so whatever it needs from the set-up and the league
    // comes through globals. Both are therefore installed before the teams are built, and the old
    // values are kept for TearDown.
    core::g_GameSetup = &setup;
    saved_league_ = game::SetMatchLeague(&source);
    home = std::make_unique<game::Team>(0);
    away = std::make_unique<game::Team>(1);
  }
  void TearDown() override {
    // ClocksByLeagueSide stores plain pointers to the teams here. They are cleared before the
    // teams are destroyed so that none is left dangling.
    game::g_Teams[0] = game::g_Teams[1] = nullptr;
    home.reset();
    away.reset();
    // The source is a member of the fixture, so the earlier match league goes back in while the
    // source still exists.
    game::SetMatchLeague(saved_league_);
    core::g_GameSetup = saved_setup_;
  }
  league::League& league() { return created_league; }

  league::RootPathResolver paths{GLACIER_DATA_DIR};
  core::GameSetup setup;
  // Members are initialised in the order they are declared, and each of these uses earlier ones:
  // root needs paths, created_league needs root and setup, and source needs created_league. They
  // are destroyed in reverse, so the source goes before the root that owns its league. Keep this
  // order when adding members.
  league::LeagueDatabase root{paths, nullptr, league::PerfCounterSeed()};
  league::League& created_league = CreateRoot(root, setup);
  matchlink::LeagueMatchSource source{created_league};
  std::unique_ptr<game::Team> home, away;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  game::MatchLeague* saved_league_ = nullptr;
};

TEST_F(LeagueMatchSource, BuildsBothClubsFromTheDefaultLineUps) {
  EXPECT_EQ(league().mode, league::LeagueMode::kExhibitionSetUp);
  for (const game::Team* team : {home.get(), away.get()}) {
    SCOPED_TRACE(team->side);
    EXPECT_EQ(team->team_id, team->side == 0 ? kHome : kAway);
    ASSERT_EQ(team->roster_count, 22);
    int goalies = 0;
    for (int n = 0; n < team->roster_count; ++n) {
      const bool goalie = team->roster[n]->IsGoalie();
      goalies += goalie ? 1 : 0;
      // Of the 22 players, indices 0 to 19 are skaters and 20 and 21 are goalies.
      EXPECT_EQ(goalie, n >= 20) << "skaters first, then goalies: " << n;
    }
    EXPECT_EQ(goalies, 2);
    // Two goalies leave the third goalie's place empty; every other place is dressed.
    EXPECT_EQ(team->lineup[44], game::kEmptyPlace);
    for (int place = 0; place < 44; ++place) {
      // A line-up place holds an index into the roster, not a player id, so a filled place has to
      // be below 22.
      EXPECT_LT(team->lineup[place], team->roster_count) << "place " << place;
      // Places 5, 42 and 43 are the goalie places that are filled; a goalie anywhere else, or a
      // skater in one of these, fails.
      const bool goalie_place = place == 5 || place == 42 || place == 43;
      EXPECT_EQ(team->roster[team->lineup[place]]->IsGoalie(), goalie_place) << "place " << place;
    }
  }
  EXPECT_EQ(home->name, "Velmark");
  EXPECT_EQ(away->name, "Fenncrest");
}

TEST_F(LeagueMatchSource, StrategyRowsAreTheSeasonCopysCoachFields) {
  using C = league::CoachRecord;
  auto* coaches = league().Get<league::CoachTable>(league::slot::kSeasonCoaches);
  ASSERT_NE(coaches, nullptr);
  // Laid out so that fields[r][v] names the coach field that strategy_rows[r].values[v] must
  // equal. That makes 21 comparisons for each team.
  const std::array<std::array<C::Field, 7>, 3> fields = {{
      {C::set1A, C::set1B, C::set1C, C::set1D, C::set1E, C::set1F, C::set1G},
      {C::set2A, C::set2B, C::set2C, C::set2D, C::set2E, C::set2F, C::set2G},
      {C::set3A, C::set3B, C::set3C, C::set3D, C::set3E, C::set3F, C::set3G},
  }};
  for (const game::Team* team : {home.get(), away.get()}) {
    const C* coach = coaches->FindByTeam(team->team_id);
    ASSERT_NE(coach, nullptr) << team->team_id;
    for (int r = 0; r < 3; ++r) {
      for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(team->strategy_rows[r].values[v], coach->Get(fields[r][v]))
            << "team " << team->team_id << " row " << r << " value " << v;
      }
    }
  }
}

// Every field the simulation reads from a dressed player's record, against the
// league's own accessor of the same bits.
TEST_F(LeagueMatchSource, GameRecordsAgreeWithTheLeaguesAccessors) {
  using R = GamePlayerRecord;
  // Ties one field of the simulation's record to the league field that covers the same bits. A
  // value of -1 in either column means that kind of player has no such field, and the loop skips
  // it.
  struct Pair {
    R::Field game;
    int skater;  // a GameSkater field
    int goalie;  // a GameGoalie field, -1 where the goalie's bits mean something else
  };
  // The goalie column does not simply follow the numbers: R1 to R5 pair with G1 to G5, but G6
  // pairs with R7, and R6 has no goalie field at all.
  const Pair pairs[] = {
      {R::playerId, GameSkater::playerId, GameGoalie::playerId},
      {R::D1, GameSkater::D1, GameGoalie::D1},
      {R::injuryResistance, GameSkater::value25, GameGoalie::value25},
      {R::R1, GameSkater::R1, GameGoalie::G1},
      {R::R7, GameSkater::R7, GameGoalie::G6},
      {R::heightInches, GameSkater::heightInches, GameGoalie::heightInches},
      {R::position, GameSkater::position, GameGoalie::position},
      {R::heightFeet, GameSkater::heightFeet, GameGoalie::heightFeet},
      {R::handedness, GameSkater::handedness, GameGoalie::handedness},
      {R::R2, GameSkater::R2, GameGoalie::G2},
      {R::R3, GameSkater::R3, GameGoalie::G3},
      {R::R4, GameSkater::R4, GameGoalie::G4},
      {R::R5, GameSkater::R5, GameGoalie::G5},
      {R::R6, GameSkater::R6, -1},
      {R::goalieStyle, -1, GameGoalie::goalieStyle},
      {R::R8, GameSkater::R8, -1},
      {R::R9, GameSkater::R9, -1},
      {R::D4, GameSkater::D4, -1},
      {R::D5, GameSkater::D5, -1},
      {R::C1, GameSkater::C1, -1},
      {R::F1, GameSkater::F1, -1},
      {R::F2, GameSkater::F2, -1},
      {R::F4, GameSkater::F4, -1},
  };
  int checked = 0;
  for (const game::Team* team : {home.get(), away.get()}) {
    // The entries start out zeroed and there is room for 32, more than the 22 on a roster. The
    // list has to come back in roster order, because entry i is compared with roster[i] below.
    std::array<league::GameStar, 32> dressed{};
    const int n = league().ListGameLineupPlayers(dressed, team->team_id);
    ASSERT_EQ(n, team->roster_count);
    for (int i = 0; i < n; ++i) {
      const league::GameStar& star = dressed[static_cast<std::size_t>(i)];
      const GamePlayerRecord r = team->roster[i]->record;
      SCOPED_TRACE("team " + std::to_string(team->team_id) + " player " + std::to_string(r.PlayerId()));
      // An entry points to a skater or to a goalie, and the pointer that is set decides which
      // record and which column of the table are used.
      const std::uint8_t* bytes = star.skater != nullptr ? star.skater->bytes : star.goalie->bytes;
      // This compares addresses, not contents: two equal copies would fail. A change made to the
      // league's record is therefore seen by the roster as well.
      ASSERT_EQ(r.bytes(), bytes) << "the roster reads the league's own record";
      EXPECT_EQ(r.IsGoalie(), star.goalie != nullptr);
      // The weight is the top byte of the record's first word, compared here as raw bits: a word
      // of 0xC8000000 would give 200.
      EXPECT_EQ(r.Raw(R::weight), league::LoadWord(bytes) >> 24);
      for (const Pair& p : pairs) {
        const int field = star.skater != nullptr ? p.skater : p.goalie;
        if (field < 0) continue;
        const std::int32_t expected = star.skater != nullptr ? star.skater->Get(static_cast<GameSkater::Field>(field))
                                                             : star.goalie->Get(static_cast<GameGoalie::Field>(field));
        EXPECT_EQ(r.Value(p.game), expected) << "word " << int{p.game.word} << " bit " << int{p.game.bit};
        ++checked;
      }
    }
  }
  // A skater has 22 comparable fields and a goalie 14, so a team gives 20 * 22 + 2 * 14 = 468
  // checks and both teams 936. The bound of 396 is far lower and only catches a loop that skipped
  // nearly everything.
  EXPECT_GT(checked, 44 * 9);
}

TEST_F(LeagueMatchSource, AGameInjuryIsFlaggedByTheRefresh) {
  game::TeamRosterEntry& entry = *home->roster[3];
  // The flag has to be clear at first, or finding it set later would prove nothing.
  EXPECT_EQ(entry.state & game::TeamRosterEntry::kInjured, 0);
  auto* injuries = league().Get<league::GameInjuryTable>(league::slot::kGameInjuries);
  ASSERT_NE(injuries, nullptr);
  league::GameInjury* injury = injuries->AppendZeroed();
  ASSERT_NE(injury, nullptr);
  // League side 1 is the home team, the opposite of the match side, where home is 0.
  injury->Set(league::GameInjury::side, 1);
  injury->Set(league::GameInjury::playerId, entry.PlayerId());
  injury->Set(league::GameInjury::kind, 1);
  injury->Set(league::GameInjury::length, 5);
  // The new record is in the league's table, but the roster entry's flag is expected only after
  // this call.
  home->RefreshInjuries();
  EXPECT_NE(entry.state & game::TeamRosterEntry::kInjured, 0);
  // The neighbour in the same roster and the player at the same index in the other team stay
  // unflagged, which catches a match made by index alone or without regard to the player.
  EXPECT_EQ(home->roster[4]->state & game::TeamRosterEntry::kInjured, 0);
  EXPECT_EQ(away->roster[3]->state & game::TeamRosterEntry::kInjured, 0);
}

TEST_F(LeagueMatchSource, ClocksByLeagueSide) {
  // The fixture has built both teams but has not put them in g_Teams, and that is where the source
  // looks for them.
  EXPECT_FALSE(source.HasTeams());
  game::g_Teams[0] = home.get();
  game::g_Teams[1] = away.get();
  ASSERT_TRUE(source.HasTeams());
  // All four clocks get different values, so an answer from the wrong team or the wrong clock
  // cannot pass.
  home->zone_clock->Set(11 << 16, 0x7FFFFFFF, 2184);
  home->possession_clock->Set(12 << 16, 0x7FFFFFFF, 2184);
  away->zone_clock->Set(21 << 16, 0x7FFFFFFF, 2184);
  away->possession_clock->Set(22 << 16, 0x7FFFFFFF, 2184);
  // League side 0 is the away team (match side 1), league side 1 the home team.
  EXPECT_EQ(source.AttackZoneClock(0), 21 << 16);
  EXPECT_EQ(source.PossessionClock(0), 22 << 16);
  EXPECT_EQ(source.AttackZoneClock(1), 11 << 16);
  EXPECT_EQ(source.PossessionClock(1), 12 << 16);
  // There is no league side 2; the answer is 0 instead of some other team's clock.
  EXPECT_EQ(source.AttackZoneClock(2), 0);
}

TEST_F(LeagueMatchSource, RulesReadTheSeasonHeaderAndTheGameStatistics) {
  EXPECT_FALSE(source.TiesAllowed()) << "an exhibition plays to a result";
  league().GetSeasonHeader()->Set(league::SeasonHeader::gameType, 0);
  EXPECT_TRUE(source.TiesAllowed()) << "a regular season allows ties";
  EXPECT_EQ(source.PenaltiesCalled(), 0);
  auto* stats = league().Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  stats->GetSide(0)->Set(league::TeamGameStats::minorPenalties, 3);
  stats->GetSide(1)->Set(league::TeamGameStats::minorPenalties, 2);
  stats->GetSide(1)->Set(league::TeamGameStats::majorPenalties, 1);
  // Both sides and both kinds of penalty are added up, each counting once: 3 + 2 + 1 = 6.
  EXPECT_EQ(source.PenaltiesCalled(), 6);
  EXPECT_FALSE(source.IsRivalry()) << "teams 5 and 7 are no rivals";
}

TEST_F(LeagueMatchSource, FinishingReadsTheDatabaseBack) {
  ASSERT_EQ(league().Slot(league::slot::kSkaters), nullptr) << "a played match frees the database";
  ASSERT_TRUE(FinishMatch(root, setup));
  EXPECT_EQ(league().mode, league::LeagueMode::kDatabaseLoaded);
  ASSERT_NE(league().Get<league::TeamTable>(league::slot::kTeams), nullptr);
  EXPECT_NE(league().Get<league::TeamTable>(league::slot::kTeams)->FindByTeam(kHome), nullptr);
  // The season copy of the coaches belongs to the set-up match, so its slot is empty again once
  // the database is back.
  EXPECT_EQ(league().Slot(league::slot::kSeasonCoaches), nullptr);
  // A second exhibition from the same league: team 2 at team 5, rivals.
  std::string error;
  EXPECT_TRUE(league::SetupPlayedMatch(root, 2, 5, 10, false, error)) << error;
  // The source was made before the first match ended and still answers for the second. The root
  // must therefore keep the same League object when Create runs again, or the references held by
  // the fixture and the source would dangle.
  EXPECT_EQ(source.TeamIdForSide(0), 5);
  EXPECT_EQ(source.TeamIdForSide(1), 2);
  EXPECT_TRUE(source.IsRivalry());
  EXPECT_TRUE(FinishMatch(root, setup));
  EXPECT_EQ(league().mode, league::LeagueMode::kDatabaseLoaded);
}

TEST(LeagueMatchSourceSetUp, RefusesWhatItCannotSetUp) {
  // A directory with nothing in it serves as the data root, so the first row fails on reading and
  // not on its team ids.
  support::ScratchDir empty;
  struct Row {
    const char* name;
    std::string root;
    int away, home;
    const char* message;
  };
  const Row rows[] = {
      {"no database", empty.str(), 5, 7, "could not be read"},
      {"a team the league does not have", GLACIER_DATA_DIR, 5, 8, "team 8 is not"},
      {"a team id out of range", GLACIER_DATA_DIR, -1, 7, "team -1 is not"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    league::RootPathResolver paths(r.root);
    // Each row gets its own setup, root and league, so one refusal cannot influence the next.
    core::GameSetup setup;
    league::LeagueDatabase root(paths, nullptr, league::PerfCounterSeed());
    league::League& l = CreateRoot(root, setup);
    std::string error;
    EXPECT_FALSE(league::SetupPlayedMatch(root, r.away, r.home, 20, true, error));
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
    // A refused set-up must not leave the league marked as set up for an exhibition.
    EXPECT_NE(l.mode, league::LeagueMode::kExhibitionSetUp);
  }
}

}  // namespace
