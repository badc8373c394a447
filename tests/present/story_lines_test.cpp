// Story lines on the default story script: the story each kind of game opens with,
// rivalries, event 175's fields, and at most one story per start.
#include "present/story_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "game/match_league.h"
#include "present/director_code.h"
#include "support/data_root.h"
#include "support/scoped_qsp_host.h"

namespace present::testing {
namespace {

// A league whose two teams are rivals or not; nothing else is asked of it.
class RivalryLeague : public game::MatchLeague {
 public:
  explicit RivalryLeague(bool rivals) : rivals_(rivals) {}
  std::int32_t TeamIdForSide(std::int32_t side) const override { return side; }
  bool FindGameTeam(std::int32_t, std::string&) const override { return false; }
  void ListGameLineupPlayers(std::int32_t, std::vector<const std::uint8_t*>&) const override {}
  std::int32_t FindLineSlotPlayer(std::int32_t, std::int32_t) const override { return -1; }
  bool CoachRows(std::int32_t, std::array<std::uint32_t, 3>&) const override { return false; }
  bool IsPlayerInjured(std::int32_t) const override { return false; }
  bool IsRivalry() const override { return rivals_; }
  std::int32_t LeagueMode() const override { return 3; }

 private:
  bool rivals_;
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
    if (e->type == kEvtStoryLine) static_cast<StoryLinesTest*>(context)->posted_.push_back(*e);
    return 0;
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts_;
  core::GameSetup setup_;
  core::GameSetup* saved_setup_;
  RivalryLeague league_{false};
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
    league_ = RivalryLeague(row.rivals);
    game::SetMatchLeague(&league_);  // forgets the last match's rivalry
    const std::vector<core::GameEvent> posted = Start(stories);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].team, row.sequence);
  }
}

TEST_F(StoryLinesTest, OneStoryPerStartWithItsFeaturedPlayers) {
  StoryLines stories;
  stories.featured[0] = 3;
  stories.featured[1] = 7;
  stories.featured[2] = 18;
  stories.featured[3] = 255;  // no goalie found: no player
  std::vector<core::GameEvent> posted = Start(stories);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].slots[0], 3);
  EXPECT_EQ(posted[0].slots[1], 7);
  EXPECT_EQ(posted[0].param3, 0xFF12);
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

}  // namespace
}  // namespace present::testing
