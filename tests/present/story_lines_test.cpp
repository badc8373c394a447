// Story lines on the default story script: the story each kind of game opens with,
// rivalries, event 175's fields with the featured players found on the rosters, and at
// most one story per start; and the director's game star (subject 49).
#include "present/story_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/match_league.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "present/director.h"
#include "present/director_code.h"
#include "teams_fixture.h"
#include "support/data_root.h"
#include "support/roster_record_builder.h"
#include "support/scoped_qsp_host.h"

namespace present::testing {
namespace {

// A league whose teams are rivals or not, with the game's featured players and star;
// nothing else is asked of it.
class FixtureLeague : public game::MatchLeague {
 public:
  std::int32_t TeamIdForSide(std::int32_t side) const override { return side; }
  bool FindGameTeam(std::int32_t, std::string&) const override { return false; }
  void ListGameLineupPlayers(std::int32_t, std::vector<const std::uint8_t*>&) const override {}
  std::int32_t FindLineSlotPlayer(std::int32_t, std::int32_t) const override { return -1; }
  bool CoachRows(std::int32_t, std::array<std::uint32_t, 3>&) const override { return false; }
  bool IsPlayerInjured(std::int32_t) const override { return false; }
  bool IsRivalry() const override { return rivals; }
  std::int32_t LeagueMode() const override { return 3; }
  bool GameStar(std::int32_t& id, bool& goalie) const override {
    id = star;
    goalie = star_goalie;
    return star >= 0;
  }
  bool FeaturedPlayers(std::array<std::int32_t, 4>& ids) const override {
    ids = featured;
    return has_header;
  }

  bool rivals = false;
  std::int32_t star = -1;
  bool star_goalie = false;
  bool has_header = false;
  std::array<std::int32_t, 4> featured{};
};

class StoryLinesTest : public ::testing::Test {
 protected:
  StoryLinesTest() : saved_setup_(core::g_GameSetup), saved_league_(game::SetMatchLeague(&league_)) {
    core::g_GameSetup = &setup_;
    bus_.Subscribe(&StoryLinesTest::Record, this, 0, 0xFFFFFFFFu);
  }
  ~StoryLinesTest() override {
    game::SetMatchLeague(saved_league_);
    core::g_GameSetup = saved_setup_;
  }

  // The 175s a start posts.
  std::vector<core::GameEvent> Start(StoryLines& stories) {
    stories.Start(bus_);
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
    std::vector<core::GameEvent> out;
    out.swap(posted_);
    return out;
  }

  static int Record(void* context, core::GameEvent* e) {
    if (e->type == core::kEvtStoryLine) static_cast<StoryLinesTest*>(context)->posted_.push_back(*e);
    return 0;
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts_;
  core::GameSetup setup_;
  core::GameSetup* saved_setup_;
  FixtureLeague league_;
  game::MatchLeague* saved_league_;
  core::EvtMan bus_;
  std::vector<core::GameEvent> posted_;
};

TEST_F(StoryLinesTest, EachKindOfGameOpensWithItsStory) {
  const struct {
    const char* what;
    std::uint16_t kind;
    bool rivals;
    std::uint16_t sequence;
  } rows[] = {
      {"exhibition", core::kGameKindExhibition, false, 34},
      {"exhibition rivals", core::kGameKindExhibition, true, 74},
      {"all-star game", core::kGameKindExhibition | core::kGameKindAllStar, true, 22},
      {"no kind at all", 0, false, 34},
      {"the exhibition bit wins", core::kGameKindExhibition | core::kGameKindSeason, false, 34},
      {"season", core::kGameKindSeason, false, 80},
      {"season rivals", core::kGameKindSeason, true, 74},
      {"an all-star bit outside exhibitions", core::kGameKindSeason | core::kGameKindAllStar, false, 80},
      {"season before playoffs", core::kGameKindSeason | core::kGameKindPlayoffs, false, 80},
      {"playoffs", core::kGameKindPlayoffs, false, 65},
      {"playoffs before tournament", core::kGameKindPlayoffs | core::kGameKindTournament, false, 65},
      {"tournament", core::kGameKindTournament, false, 107},
      {"head to head", core::kGameKindHeadToHead, false, 56},
      {"head to head rivals", core::kGameKindHeadToHead, true, 74},
  };
  StoryLines stories;
  ASSERT_TRUE(stories.loaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    setup_.game_kind = row.kind;
    league_.rivals = row.rivals;
    game::SetMatchLeague(&league_);  // forgets the last match's rivalry
    const std::vector<core::GameEvent> posted = Start(stories);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].team, row.sequence);
  }
}

TEST_F(StoryLinesTest, OneStoryPerStartWithItsFeaturedPlayers) {
  FixtureTeams teams;
  league_.has_header = true;
  league_.featured = {12, 21, 31, 99};  // goalie 99 is not dressed: no player
  StoryLines stories;
  std::vector<core::GameEvent> posted = Start(stories);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].slots[0], 2);
  EXPECT_EQ(posted[0].slots[1], 0);
  EXPECT_EQ(posted[0].param3, 0xFF01);
  EXPECT_FALSE(stories.window_open());

  // The window is shut: a second answer posts nothing and the questions answer no.
  setup_.game_kind = core::kGameKindExhibition | core::kGameKindAllStar;
  EXPECT_EQ(stories.AnswerQuery(1), 0);
  stories.OnStoryChosen(1);
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  EXPECT_TRUE(posted_.empty());
  // The next start tells the next story; a story number outside the table is the
  // exhibition's.
  EXPECT_EQ(Start(stories).size(), 1u);
  EXPECT_EQ(StoryLines::SequenceOf(3), 34);
  EXPECT_EQ(StoryLines::SequenceOf(99), 34);
}

TEST_F(StoryLinesTest, WithoutItsScriptNoStoryIsTold) {
  StoryLines stories("scripts/no_such_story.gam");
  EXPECT_FALSE(stories.loaded());
  EXPECT_TRUE(Start(stories).empty());
}

// Subject code 49 names the game's star: looked for in team 1's roster first (side bit
// set), then in team 0's; no star, or one not dressed, is no player.
TEST_F(StoryLinesTest, TheDirectorFindsTheGameStarOnTheRosters) {
  FixtureTeams teams;
  const std::vector<std::uint8_t> image(4, 0);  // no sequences: only the subjects matter
  Director director(nullptr, &image, "scripts/no_such_script.gam");
  const struct {
    std::int32_t star;
    bool goalie;
    std::uint8_t player;
  } rows[] = {{-1, false, 255}, {12, false, 2}, {21, false, 0x80}, {41, true, 0x81}, {41, false, 255}, {99, false, 255}};
  for (const auto& row : rows) {
    league_.star = row.star;
    league_.star_goalie = row.goalie;
    EXPECT_EQ(director.ResolveSubject(49), row.player) << "star " << row.star;
  }
}

}  // namespace
}  // namespace present::testing
