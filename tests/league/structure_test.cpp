// The league's structure tree, the season header's queries and the rivalries.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "league/league.h"
#include "league/synthetic_league.h"

namespace league {
namespace {

using league_test::FixedSeed;
using league_test::ScriptedGame;
using league_test::SyntheticLeague;

TEST(Structure, TeamDivisionConferenceLeagueAndUnknownIds) {
  // Two leagues: ids count on across them (league 1's conferences are 2 and 3).
  SyntheticLeague s({{2, 2, 7}, {2, 1, 4}});
  // League 0 holds teams 0-27 in divisions 0-3 and conferences 0-1; league 1 holds teams 28-35 in
  // divisions 4-5. So team 10 sits in division 10 / 7 = 1.
  League& l = s.league();
  ASSERT_NE(l.GetTeamDivision(10), nullptr);
  EXPECT_EQ(l.GetTeamDivision(10)->Get(DivisionDef::id), 1);
  EXPECT_EQ(l.GetTeamConference(10)->Get(ConferenceDef::id), 0);
  EXPECT_EQ(l.GetTeamLeague(10)->Get(LeagueDef::id), 0);
  EXPECT_EQ(l.GetTeamConference(30)->Get(ConferenceDef::id), 2);
  EXPECT_EQ(l.GetTeamLeague(30)->Get(LeagueDef::id), 1);
  EXPECT_EQ(l.GetDivisionConference(5)->Get(ConferenceDef::id), 3);
  EXPECT_EQ(l.GetConferenceLeague(1)->Get(LeagueDef::id), 0);

  // Ids in use end at team 35, division 5 and conference 3, so each id here is past the last one.
  EXPECT_EQ(l.GetTeamDivision(50), nullptr);
  EXPECT_EQ(l.GetTeamConference(50), nullptr);
  EXPECT_EQ(l.GetTeamLeague(50), nullptr);
  EXPECT_EQ(l.GetDivisionConference(9), nullptr);
  EXPECT_EQ(l.GetConferenceLeague(7), nullptr);

  // A team whose division has no record, and an empty league: null, never a crash.
  s.Team(3).Set(TeamRecord::divisionId, 20);
  // The walk up needs the division to reach a conference and league; a missing link must end it
  // with null.
  EXPECT_EQ(l.GetTeamLeague(3), nullptr);
  League empty;
  EXPECT_EQ(empty.GetTeamLeague(0), nullptr);
  EXPECT_FALSE(empty.IsRivalry(1, 2));
  EXPECT_FALSE(empty.UserHasOpenGame());
}

TEST(Structure, ListConferenceTeamsGoesDivisionByDivisionAndCountsPastTheSpan) {
  SyntheticLeague s;
  std::array<TeamRecord*, 20> out{};
  ASSERT_EQ(s.league().ListConferenceTeams(out, 1), 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)]->Get(TeamRecord::teamId), 14 + i);
  std::array<TeamRecord*, 9> small{};
  // The result is the conference's full team count, 14, though nine slots fit, so a caller must
  // bound its loop by the span's size too.
  EXPECT_EQ(s.league().ListConferenceTeams(small, 0), 14);
  EXPECT_EQ(small[8]->Get(TeamRecord::teamId), 8);
}

TEST(Structure, UserTeamsAndSeedsOverTheTeamList) {
  SyntheticLeague s;
  std::vector<int> list(32);
  for (int i = 0; i < 32; ++i) list[static_cast<std::size_t>(i)] = 40 - i;  // distinct ids
  // Ids run from 40 down to 9. Mask 0x8001 sets bits 0 and 15, the first and last entries a
  // playoff reads for user teams.
  SeasonHeader& h = s.SetHeader(1, 7, list, 0x0000'8001u);
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    const int team = 40 - i;
    // Entries 0-7 and 8-15 are two runs of seeds 1-8, so entry 9, team 31, is seed 2. Entries
    // 16-31 carry overall seeds 1-16, and each query gives 0 outside its own range.
    EXPECT_EQ(h.ConferenceSeed(team), i < 8 ? i + 1 : i < 16 ? i - 7 : 0);
    EXPECT_EQ(h.OverallSeed(team), i >= 16 ? i - 15 : 0);
    // A playoff's user teams are among entries 0-15 only.
    EXPECT_EQ(h.IsUserTeam(team), i == 0 || i == 15);
  }
  EXPECT_EQ(h.ConferenceSeed(60), 0);
  EXPECT_EQ(h.OverallSeed(60), 0);

  std::array<std::int32_t, 33> words{};
  // The output is 33 words: the 32 list entries in order, then the mask.
  s.league().GetUserTeams(words);
  EXPECT_EQ(words[0], 40);
  EXPECT_EQ(words[31], 9);
  EXPECT_EQ(words[32], 0x8001);

  // Game type 4 (none) and the undefined types have no user team.
  for (int type : {4, 5, 7}) {
    h.Set(SeasonHeader::gameType, type);
    // With all 32 bits set, a false answer must come from the game type. The mask stays set for
    // the head-to-head check below.
    h.Set(SeasonHeader::userTeamMask, -1);
    for (int i = 0; i < 32; ++i) EXPECT_FALSE(h.IsUserTeam(40 - i)) << type;
  }
  h.Set(SeasonHeader::gameType, 3);  // head-to-head: the first two entries
  EXPECT_TRUE(h.IsUserTeam(39));
  EXPECT_FALSE(h.IsUserTeam(38));
}

TEST(Structure, UserHasOpenGameBySeasonAndPlayoffRules) {
  struct Case {
    int gameType;
    bool played, notNeeded, userTeam;
    bool open;
  };
  // notNeeded closes an unplayed game for types 1 and 2 but is ignored for type 0, as the third
  // row shows.
  const Case cases[] = {
      {0, false, false, true, true},   {0, true, false, true, false},  {0, false, true, true, true},
      {0, false, false, false, false}, {1, false, false, true, true},  {1, false, true, true, false},
      {1, true, false, true, false},   {2, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.gameType << " played " << c.played << " notNeeded "
                                    << c.notNeeded << " user " << c.userTeam);
    SyntheticLeague s;
    const std::vector<int> teams = s.Teams();
    // Bit 2 marks list entry 2, the home side of the second game; bit 20 marks an entry that plays
    // in neither game.
    s.SetHeader(c.gameType, 3, teams, c.userTeam ? 1u << 2 : 1u << 20);
    ScheduleTable& t = s.SetSchedule({ScriptedGame{.day = 0, .away = 5, .home = 6, .played = true},
                                      ScriptedGame{.day = 1, .away = 1, .home = 2, .played = c.played}});
    t.GetRecord(1)->Set(ScheduleRecord::notNeeded, c.notNeeded ? 1 : 0);
    EXPECT_EQ(s.league().UserHasOpenGame(), c.open);
  }
}

TEST(Structure, IsRivalryEitherOrderAndTheMatchSlotForm) {
  SyntheticLeague s;
  s.AddRivalry(3, 7);
  League& l = s.league();
  EXPECT_TRUE(l.IsRivalry(3, 7));
  EXPECT_TRUE(l.IsRivalry(7, 3));
  EXPECT_FALSE(l.IsRivalry(3, 8));
  // Team 3 has a rival, but both ids must match the pair.
  EXPECT_FALSE(l.IsRivalry(3, 3));
  // (-1, x): the match's rivalry slot holds exactly one record.
  EXPECT_FALSE(l.IsRivalry(-1, -1));
  // A zeroed record is enough: with -1 first, the slot's record count decides and the second
  // argument makes no difference.
  l.Get<RivalryTable>(slot::kGameRivalry)->AppendZeroed();
  EXPECT_TRUE(l.IsRivalry(-1, -1));
  EXPECT_TRUE(l.IsRivalry(-1, 4));
}

TEST(Structure, PickRandomRivalryEndsAndFindsTheOnlyQualifyingPair) {
  SyntheticLeague s({{2, 2, 7}, {1, 1, 8}});  // teams 28-35 are league 1
  FixedSeed seed(7);
  EXPECT_EQ(s.league().PickRandomRivalry(seed), nullptr);  // empty table
  // Rows 0-4 pair a league 1 team with teams 2-6 of league 0; rows 5-8 stay inside league 1, such
  // as 35 with 29 at i = 7.
  for (int i = 0; i < 9; ++i) s.AddRivalry(28 + (i % 8), i < 5 ? 2 + i : 29 + (i % 7));
  EXPECT_EQ(s.league().PickRandomRivalry(seed), nullptr);  // no pair inside league 0
  s.AddRivalry(12, 20);
  // One row in ten qualifies, so a pick that ignored the leagues would soon show over 100 seeds.
  for (std::uint32_t k = 0; k < 100; ++k) {
    FixedSeed each(k * 2654435761u);
    const RivalryRecord* r = s.league().PickRandomRivalry(each);
    ASSERT_NE(r, nullptr) << k;
    EXPECT_EQ(r->Get(RivalryRecord::teamA), 12);
    EXPECT_EQ(r->Get(RivalryRecord::teamB), 20);
  }
}

}  // namespace
}  // namespace league
