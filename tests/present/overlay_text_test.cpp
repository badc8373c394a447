// The overlay text sources and their shared routines, over the English overlay table of
// the data build and game state set up in code: subject sides by kind, ranks and their
// scopes, upper-casing, jersey numbers, the period and clock texts, the stage titles, the
// listed penalties clamped, every source's text inside its buffer, a language text holding
// stray conversions, and the summaries' lines chosen by the score; and pages of the default
// layout drawn on the software driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <regex>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/evt_man.h"
#include "core/task_man.h"
#include "core/game_setup.h"
#include "core/language_tables.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "league/record_table.h"
#include "league/season_tables.h"
#include "league/synthetic_league.h"
#include "platform/driver_library.h"
#include "present/overlay_layout.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"
#include "overlay_english.h"
#include "render/draw_list.h"
#include "render/screen_image_store.h"
#include "render/support/reference_frame.h"
#include "render/support/software_frame.h"
#include "support/data_root.h"
#include "teams_fixture.h"

namespace {

using present::OverlayData;

// A language table of the given texts, in the compiled layout.
std::vector<std::uint8_t> TableOf(const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
  core::ByteWriter w;
  w.Bytes("XLAT", 4);
  w.U32(0);
  w.I32(static_cast<std::int32_t>(texts.size()));
  std::uint32_t offset = 12 + 8 * static_cast<std::uint32_t>(texts.size());
  for (const auto& [id, text] : texts) {
    w.U32(id);
    w.U32(offset);
    offset += static_cast<std::uint32_t>(text.size()) + 1;
  }
  for (const auto& [id, text] : texts) w.CString(text);
  return w.bytes();
}

// The English overlay texts registered, a season game, the period clock and the clock
// display of the test's choosing; every global put back afterwards.
class TextSources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(english_.Load());
    saved_setup_ = core::g_GameSetup;
    setup_.game_kind = 0x400;
    core::g_GameSetup = &setup_;
    saved_clock_ = game::g_PeriodClock;
    game::g_PeriodClock = &clock_;
    saved_period_ = game::g_PeriodNumber;
    saved_minutes_ = game::g_ClockMinutes;
    saved_seconds_ = game::g_ClockSeconds;
    saved_tenths_ = game::g_ClockTenths;
  }
  void TearDown() override {
    if (core::LanguageTables* t = core::LanguageTables::Get(); t && !extra_.empty()) t->RemoveTable(extra_.data());
    core::g_GameSetup = saved_setup_;
    game::g_PeriodClock = saved_clock_;
    game::g_PeriodNumber = saved_period_;
    game::g_ClockMinutes = saved_minutes_;
    game::g_ClockSeconds = saved_seconds_;
    game::g_ClockTenths = saved_tenths_;
  }
  static std::string Source(std::uint32_t id, const OverlayData& data = {}) {
    return present::CallOverlaySource(id, data).text;
  }
  static std::string Text(std::uint32_t id) { return present::LookupOverlayString(id); }

  present_test::ScopedOverlayEnglish english_;
  std::vector<std::uint8_t> extra_;
  core::GameSetup setup_;
  core::GameSetup* saved_setup_ = nullptr;
  game::GameClock clock_{0, 0, game::kGameTimeRate};
  game::GameClock* saved_clock_ = nullptr;
  std::int16_t saved_period_ = 0;
  std::int32_t saved_minutes_ = 0, saved_seconds_ = 0, saved_tenths_ = 0;
};

// The shared routines run on the same set-up.
class TextSubjects : public TextSources {};

TEST_F(TextSubjects, SubjectSidesByKind) {
  struct Case {
    int kind, side_bit, side;
  };
  // Kinds 10, 27, 33, 34, 37 are side 0 and 11, 28, 35, 36, 38 side 1 whatever the bit.
  const Case cases[] = {{10, 1, 0}, {27, 1, 0}, {33, 1, 0}, {34, 1, 0}, {37, 1, 0}, {11, 0, 1}, {28, 0, 1},
                        {35, 0, 1}, {36, 0, 1}, {38, 0, 1}, {0, 1, 1},  {0, 0, 0},  {12, 1, 1}, {50, 0, 0}};
  for (const Case& c : cases) {
    core::GameEventRecord e;
    e.flags = static_cast<std::uint8_t>(c.kind << 1 | c.side_bit);
    const OverlayData d{&e, 0};
    EXPECT_EQ(present::SubjectSide(d), c.side) << "kind " << c.kind;
    EXPECT_EQ(present::SubjectIsHome(d), c.side) << "kind " << c.kind;
    EXPECT_EQ(present::SubjectIsAway(d), 1 - c.side) << "kind " << c.kind;
  }
  // 255 names nobody, and a slot past the roster (no teams here) names nobody either.
  core::GameEventRecord e;
  e.slots[0] = 255;
  EXPECT_EQ(present::SubjectPlayer(OverlayData{&e, 0}), nullptr);
  e.slots[0] = 0x83;
  e.team = 61;
  EXPECT_EQ(present::SubjectPlayer(OverlayData{&e, 0}), nullptr);
  EXPECT_EQ(Source(102, OverlayData{&e, 0}), "");
}

TEST_F(TextSubjects, RanksSuffixesAndScopes) {
  const std::pair<int, std::uint32_t> suffixes[] = {{1, 9602867},  {2, 8226611},  {3, 9275187},
                                                    {4, 9815859},  {11, 9815859}, {21, 9602867},
                                                    {22, 8226611}, {23, 9275187}, {24, 9815859}};
  for (const auto& [n, id] : suffixes) {
    EXPECT_EQ(present::RankSuffix(n), Text(id)) << n;
    EXPECT_EQ(present::RankText(n), "(" + std::to_string(n) + Text(id) + " " + Text(248172) + ")");
  }
  EXPECT_STREQ(present::RankTextTop25(26), "");
  EXPECT_STREQ(present::RankTextTop10(11), "");
  EXPECT_STREQ(present::RankTextAny(0), "");
  setup_.game_kind = 0x1000;
  EXPECT_EQ(present::RankText(2), "(2" + Text(8226611) + " " + Text(20014772) + ")");
  setup_.game_kind = 0x800;
  EXPECT_EQ(present::RankText(2), "(2" + Text(8226611) + " " + Text(17187699) + ")");
  // Head to head, and no mode at all, show no rank (never the previous one).
  setup_.game_kind = 0x200;
  EXPECT_STREQ(present::RankText(2), "");
  setup_.game_kind = 0;
  EXPECT_STREQ(present::RankText(3), "");
}

TEST_F(TextSubjects, UpperCopyAndJerseys) {
  EXPECT_STREQ(present::UpperCopy("d\xe9j\xe0 vu-42"), "D\xe9J\xe0 VU-42") << "a-z only";
  const std::string long_name(200, 'x');
  EXPECT_EQ(std::strlen(present::UpperCopy(long_name)), present::OverlayBuffers::kName - 1);
  char jersey[8];
  EXPECT_STREQ(present::JerseyText(7, jersey), "7");
  EXPECT_STREQ(present::JerseyText(100, jersey), "00");
  EXPECT_STREQ(present::JerseyText(-1, jersey), "00");
}

TEST_F(TextSources, PeriodAndClockTexts) {
  game::g_PeriodNumber = 2;
  clock_.Set(600 << 16, 0, game::kGameTimeRate);
  EXPECT_EQ(Source(3), Text(16332435)) << "period 2 running";
  // The period clock stops at its limit, a tenth above 0: the period has ended.
  clock_.Set(6552, 0, game::kGameTimeRate);
  EXPECT_EQ(Source(3), Text(15314115)) << "end of period 2 on the stopped clock";
  clock_.Set(0, 0, game::kGameTimeRate);
  game::g_PeriodNumber = 3;
  setup_.game_kind = 0x4000;
  EXPECT_EQ(Source(3), Text(19236387)) << "end of period 3, tied without a league";
  game::g_PeriodNumber = 9;
  EXPECT_EQ(Source(3), "END OF PERIOD 9") << "season bit clear: tied is never final";
  setup_.game_kind = 0x400;
  EXPECT_EQ(Source(3), Text(5903987)) << "season: any period after 3 is final";
  struct Clock {
    int minutes, seconds, tenths;
    const char* text;
  };
  const Clock clocks[] = {{0, 0, 5, "0.5"}, {0, 12, 3, "12.3"}, {3, 7, 0, "3:07"}, {12, 5, 0, "12:05"}};
  for (const Clock& c : clocks) {
    game::g_ClockMinutes = c.minutes;
    game::g_ClockSeconds = c.seconds;
    game::g_ClockTenths = c.tenths;
    EXPECT_EQ(Source(106), c.text);
  }
  game::g_PeriodNumber = 2;
  EXPECT_EQ(Source(126), "--") << "overtime goals before overtime";
  EXPECT_EQ(Source(134), "--");
}

TEST_F(TextSources, StageTitlesByNumber) {
  EXPECT_EQ(Source(12, OverlayData{nullptr, 0}), Text(8318529));
  EXPECT_EQ(Source(13, OverlayData{nullptr, 13}), Text(14943762));
  EXPECT_EQ(Source(12, OverlayData{nullptr, 14}), "");
  EXPECT_EQ(Source(12, OverlayData{nullptr, -1}), "");
}

TEST_F(TextSources, ListedPenaltiesAreClampedToEight) {
  core::GameEventRecord e;
  e.team = 200;  // the event's 16-bit value: far more entries than the event holds
  e.slots[0] = 5;
  e.param1 = 5u << 24;   // entry 7 (byte 31) is slot 5
  e.param6 = 10u << 24;  // kind of entry 7 (byte 67): fighting
  const OverlayData d{&e, 0};
  EXPECT_EQ(Source(58, d).rfind(Text(13703683), 0), 0u) << Source(58, d);
  EXPECT_EQ(Source(59, d), "5:00 " + Text(2781187));
  e.team = 7;  // entry 7 is no longer listed
  EXPECT_EQ(Source(59, d), "2:00 " + Text(2781187));
  EXPECT_EQ(Source(58, d).rfind(Text(9744023), 0), 0u);
}

TEST_F(TextSources, EverySourceFitsItsBufferAndImagesStayInTheTable) {
  core::GameEventRecord e;
  e.team = 60000;
  for (std::uint8_t& s : e.slots) s = 0x7F;
  e.flags = 49 << 1 | 1;
  for (int number : {0, 13, 200, -5}) {
    const OverlayData d{&e, number};
    for (std::uint32_t id = 0; id < 180; ++id) {
      const present::OverlaySourceValue v = present::CallOverlaySource(id, d);
      ASSERT_NE(v.text, nullptr);
      EXPECT_LT(std::strlen(v.text), present::OverlayBuffers::kResult) << id;
      EXPECT_GE(v.image, 0) << id;
      EXPECT_LT(v.image, 13) << id;
      if (id >= present::kOverlaySourceCount) {
        EXPECT_STREQ(v.text, "") << id;
      }
    }
  }
}

// The subject skater's game line and his team's line-up: home skater 11 (roster index
// 0) with a game line of the test's, skater 12 (index 2) named in the line-up, and the
// series record of the game header.
class TextSourcesGameLines : public TextSources {
 protected:
  void SetUp() override {
    TextSources::SetUp();
    using namespace league;
    League& l = league_.league();
    auto* lines = static_cast<SkaterGameLineTable*>(l.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, 2));
    SkaterGameLine* line = lines->AppendZeroed();
    line->Set(SkaterGameLine::playerId, 11);
    line->Set(SkaterGameLine::minorPenalties, 2);
    line->Set(SkaterGameLine::fightsWon, 1);
    line->Set(SkaterGameLine::faceoffsWon, 3);
    line->Set(SkaterGameLine::faceoffsLost, 1);
    line->Set(SkaterGameLine::plusMinus, -2);
    line->Set(SkaterGameLine::powerPlayGoals, 1);
    line->Set(SkaterGameLine::evenGoals, 1);
    line->Set(SkaterGameLine::evenAssists, 1);
    auto* skaters = static_cast<GameSkaterTable*>(l.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 2));
    for (const auto& [id, name] : {std::pair{11, "Orrin"}, std::pair{12, "Vale"}}) {
      GameSkater* p = skaters->AppendZeroed();
      p->Set(GameSkater::playerId, id);
      p->SetText(GameSkater::lastName, name);
    }
    auto* headers = static_cast<GameHeaderTable*>(l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1));
    GameHeader* header = headers->AppendZeroed();
    header->Set(GameHeader::awayWins, 3);
    header->Set(GameHeader::homeWins, 1);
    header->Set(GameHeader::ties, 2);
    present::SetOverlayLeague(&l);
    game::Team& home = *game::g_Teams[0];
    home.lineup.fill(255);
    home.lineup[24] = 0;  // first forward line, left wing
    home.lineup[36] = 2;  // first defence pair, left
    event_.flags = 0;     // subject kind 0, side bit 0: the home team
    event_.slots[0] = 0;
  }
  void TearDown() override {
    present::SetOverlayLeague(nullptr);
    TextSources::TearDown();
  }
  std::string Of(std::uint32_t id) { return Source(id, OverlayData{&event_, 0}); }

  present::testing::FixtureTeams teams_;
  league_test::SyntheticLeague league_;
  core::GameEventRecord event_;
};

TEST_F(TextSourcesGameLines, SkaterGameRowsLineUpNamesAndTheSeriesRecord) {
  const struct {
    std::uint32_t id;
    std::string text;
  } rows[] = {
      {27, "9 penalty minutes"},  // two minors and a fight: 2 x 2 + 5
      {29, "3 faceoffs won - 4 taken (75.0%)"},
      {31, "2 goals tonight"},
      {33, "1 assist tonight"},
      {35, "1 power-play goals tonight"},
      {37, "0 short-handed goals"},
      {40, "9 PIM"},
      {42, "(-2 " + Text(6915923) + ")"},
      {46, "1 fight"},
      {139, "VALE"},
      {140, ""},  // an empty place
      {145, "ORRIN"},
      {98, "3-1-2"},
      {99, "1-3-2"},
  };
  for (const auto& r : rows) EXPECT_EQ(Of(r.id), r.text) << "row " << r.id;

  setup_.language = 3;  // the fourth language leaves the share out
  EXPECT_EQ(Of(29), "3 faceoffs won - 4 taken");
  event_.slots[0] = 1;  // the goalie: no skater line, nothing taken
  setup_.language = 0;
  EXPECT_EQ(Of(29), "0 faceoffs won - 0 taken (0.0%)");
}

// The goal caption counts the scorer's goals from the game line the match keeps him
// under: a player dressed for both sides of a club playing itself (a copy with substitute
// id 3500 and his own id 12 above it) is counted from the substitute's line, while the
// captions name him by his own id. A goal nobody of the side touched has no count.
TEST_F(TextSourcesGameLines, TheGoalCaptionCountsTheScorersGoalsOrNoneWithoutAScorerOrACountedGoal) {
  setup_.game_kind = 0;  // an exhibition: the game's goals alone
  game::g_PeriodNumber = 1;
  EXPECT_EQ(Of(57), "2nd goal of the GAME (0:00) ") << "skater 11's two goals";

  using R = game::GamePlayerRecord;
  simtest::RosterRecordBuilder copy;
  copy.PlayerId(3500).SetRaw(R::Field{0, 12, 12, 0}, 12).SetRaw(R::Field{2, 9, 1, 0}, 1);
  const std::array<std::uint8_t, R::kSize> bytes = copy.bytes();
  game::Team& home = *game::g_Teams[0];
  const int at = home.roster_count++;
  home.roster[at] = new game::TeamRosterEntry(at, &home, game::GamePlayerRecord(bytes.data()));
  auto* lines = league_.league().Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines);
  league::SkaterGameLine* line = lines->AppendZeroed();
  line->Set(league::SkaterGameLine::playerId, 3500);
  line->Set(league::SkaterGameLine::evenGoals, 1);
  event_.slots[0] = static_cast<std::uint8_t>(at);
  EXPECT_EQ(Of(57), "1st goal of the GAME (0:00) ") << "the copy's own line";

  line->Set(league::SkaterGameLine::evenGoals, 0);
  EXPECT_EQ(Of(57), "(0:00) ") << "a scorer whose goal no line holds, as on a network client";

  event_.slots[0] = 255;
  EXPECT_EQ(Of(57), "(0:00) ") << "no scorer";
  delete home.roster[at];
  home.roster[at] = nullptr;
  --home.roster_count;
}

// The season's lines behind the statistics captions: clubs 2 (side 1) and 3 (side 0) in
// a season game, season lines for skaters 11 and 12 and goalie 31 (the subject goalie,
// event byte 34), and the lines of earlier seasons for a game without season statistics.
class TextSourcesSeason : public TextSourcesGameLines {
 protected:
  void SetUp() override {
    TextSourcesGameLines::SetUp();
    using namespace league;
    League& l = league_.league();
    setup_.away_team = 2;
    setup_.home_team = 3;
    GameHeader& header = *l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
    header.Set(GameHeader::awayTeam, 2);
    header.Set(GameHeader::homeTeam, 3);
    auto* teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
    for (const auto& [id, name] : {std::pair{2, "Owls"}, std::pair{3, "Pikes"}}) {
      GameTeam* t = teams->AppendZeroed();
      t->Set(GameTeam::teamId, id);
      t->SetText(GameTeam::nickname, name);
    }
    const int ids[] = {2, 3};
    league_.SetHeader(0, 0, ids);
    for (int id : ids) {
      TeamSeasonStats* t = league_.Standings().AppendZeroed();
      t->Set(TeamSeasonStats::teamId, id);
      t->Set(TeamSeasonStats::homeWins, 1);
    }
    auto* skaters =
        static_cast<SkaterSeasonLineTable*>(l.CreateSlot(slot::kSkaterSeasonLines, SkaterSeasonLine::kTableId, 2));
    SkaterSeasonLine* own = skaters->AppendZeroed();
    own->Set(SkaterSeasonLine::playerId, 11);
    own->Set(SkaterSeasonLine::gamesPlayed, 10);
    own->Set(SkaterSeasonLine::evenGoals, 10);
    own->Set(SkaterSeasonLine::powerPlayGoals, 2);
    own->Set(SkaterSeasonLine::evenAssists, 1);
    own->Set(SkaterSeasonLine::plusMinus, 4);
    own->Set(SkaterSeasonLine::shots, 48);
    own->Set(SkaterSeasonLine::fightsWon, 1);
    own->Set(SkaterSeasonLine::gameWinningGoals, 1);
    SkaterSeasonLine* other = skaters->AppendZeroed();  // more goals, nothing else
    other->Set(SkaterSeasonLine::playerId, 12);
    other->Set(SkaterSeasonLine::gamesPlayed, 10);
    other->Set(SkaterSeasonLine::evenGoals, 20);
    auto* goalies =
        static_cast<GoalieSeasonLineTable*>(l.CreateSlot(slot::kGoalieSeasonLines, GoalieSeasonLine::kTableId, 1));
    GoalieSeasonLine* g = goalies->AppendZeroed();
    g->Set(GoalieSeasonLine::playerId, 31);
    g->Set(GoalieSeasonLine::gamesPlayed, 5);
    g->Set(GoalieSeasonLine::minutesPlayed, 300);
    g->Set(GoalieSeasonLine::regulationUnits, 60);  // 300 regulation minutes
    g->Set(GoalieSeasonLine::wins, 3);
    g->Set(GoalieSeasonLine::losses, 1);
    g->Set(GoalieSeasonLine::ties, 1);
    g->Set(GoalieSeasonLine::goalsAgainst, 10);
    g->Set(GoalieSeasonLine::saves, 140);
    g->Set(GoalieSeasonLine::shutouts, 2);
    event_.param3 = 1;  // byte 34: the home goalie at roster index 1
  }
  // A game without season statistics: lines of earlier seasons for skater 11, goalie 31
  // and both clubs (club 2 ahead in every ranked value).
  void UseHistory() {
    using namespace league;
    League& l = league_.league();
    league_.SetHeader(4, 0, {});
    auto* skaters =
        static_cast<GameSkaterHistoryTable*>(l.CreateSlot(slot::kGameSkaterHistory, GameSkaterHistory::kTableId, 1));
    GameSkaterHistory* h = skaters->AppendZeroed();
    h->Set(GameSkaterHistory::playerId, 11);
    h->Set(GameSkaterHistory::games, 80);
    h->Set(GameSkaterHistory::goals, 31);
    h->Set(GameSkaterHistory::goalsRank, 4);
    h->Set(GameSkaterHistory::assists, 40);
    h->Set(GameSkaterHistory::plusMinus, -7);
    h->Set(GameSkaterHistory::plusMinusRank, 30);
    h->Set(GameSkaterHistory::number5, 22);  // penalty minutes
    h->Set(GameSkaterHistory::number8, 5);   // game-winning goals
    h->Set(GameSkaterHistory::number8Rank, 1);
    auto* goalies =
        static_cast<GameGoalieHistoryTable*>(l.CreateSlot(slot::kGameGoalieHistory, GameGoalieHistory::kTableId, 1));
    GameGoalieHistory* g = goalies->AppendZeroed();
    g->Set(GameGoalieHistory::playerId, 31);
    g->Set(GameGoalieHistory::number2, 60);  // games
    g->Set(GameGoalieHistory::minutes, 4238);
    g->Set(GameGoalieHistory::goalsAgainst, 150);
    g->Set(GameGoalieHistory::shotsAgainst, 1501);
    g->Set(GameGoalieHistory::number4, 30);  // wins, losses, ties
    g->Set(GameGoalieHistory::number5, 20);
    g->Set(GameGoalieHistory::number6, 10);
    g->Set(GameGoalieHistory::number7, 4);  // shutouts
    g->Set(GameGoalieHistory::number7Rank, 12);
    g->Set(GameGoalieHistory::goalsAgainstAverageRank, 3);
    g->Set(GameGoalieHistory::savePercentageRank, 9);
    auto* clubs = static_cast<TeamHistoryTable*>(l.CreateSlot(slot::kGameTeamHistory, TeamHistoryLine::kTableId, 2));
    for (const auto& [id, better] : {std::pair{2, 1}, std::pair{3, 0}}) {
      TeamHistoryLine* t = clubs->AppendZeroed();
      t->Set(TeamHistoryLine::teamId, id);
      t->Set(TeamHistoryLine::winsA, 10 + better);
      t->Set(TeamHistoryLine::goalsFor, 100 + 50 * better);
      t->Set(TeamHistoryLine::goalsAgainst, 100 + 50 * better);
      t->Set(TeamHistoryLine::powerPlayOpportunitiesA, 50);
      t->Set(TeamHistoryLine::powerPlayGoalsA, 10 + better);
      t->Set(TeamHistoryLine::timesShortHandedA, 50);
      t->Set(TeamHistoryLine::powerPlayGoalsAgainstA, 10 - better);
    }
    RankTeamHistoryLines(*clubs);
  }
  std::string Rank(int n) { return "(" + std::to_string(n) + present::RankSuffix(n) + " " + Text(248172) + ")"; }
};

TEST_F(TextSourcesSeason, SeasonRowsWithTheirRanks) {
  ASSERT_FALSE(league_.league().NoSeasonStatsForGame());
  const struct {
    std::uint32_t id;
    std::string text;
  } rows[] = {
      {30, "12 goals " + Rank(2)},  // skater 12 has more
      {32, "1 assist " + Rank(1)},
      {34, "2 power-play goals " + Rank(1)},
      {36, "0 short-handed goals " + Rank(1)},
      {38, "1 game-winning goal " + Rank(1)},
      {39, "5 penalty minutes " + Rank(1)},
      {41, "+4 plus-minus " + Rank(1)},
      {44, "(12 goals - 48 shots)"},
      {45, "1 major penalty " + Rank(1)},
      {72, "10"},
      {73, "12"},
      {74, "1"},
      {75, "13"},
      {76, "+4"},
      {77, "5"},
      {51, "2.00 goals-against average " + Rank(1)},
      {52, "3-1-1, 2.00 GAA"},
      {53, "2 shutouts " + Rank(1)},
      {54, "0.933 save percentage " + Rank(1)},
      {78, "5"},
      {79, "300"},
      {80, "3-1-1"},
      {81, "2.00"},
      {82, "0.933"},
      {83, "2"},
      {18, "0/0 (0 shots)"},
      {19, "OWLS PP  " + Rank(1)},  // no man advantage: side 1's club has the upper row
      {20, "PIKES PK  " + Rank(1)},
      {21, "Owls " + Rank(1)},
      {22, "Pikes " + Rank(1)},
      {23, Text(9082307) + " " + Rank(1)},
      {24, Text(2040915) + " " + Rank(1)},
  };
  for (const auto& r : rows) EXPECT_EQ(Of(r.id), r.text) << "row " << r.id;
  EXPECT_EQ(Of(43).rfind("25.0% shooting", 0), 0u) << Of(43);
  // Outside a season the goalie's record has no ties; the fourth language puts the
  // shutouts' label first.
  setup_.game_kind = 0x800;
  EXPECT_EQ(Of(52), "3-1, 2.00 GAA");
  setup_.language = 3;
  EXPECT_EQ(Of(53), std::string("shutouts:2 (1") + present::RankSuffix(1) + " " + Text(17187699) + ")");
}

TEST_F(TextSourcesSeason, EarlierSeasonsWithStoredRanksAndFallbacks) {
  UseHistory();
  ASSERT_TRUE(league_.league().NoSeasonStatsForGame());
  const struct {
    std::uint32_t id;
    std::string text;
  } rows[] = {
      {30, "31 goals " + Rank(4)},
      {38, "5 game-winning goals " + Rank(1)},
      {41, "-7 plus-minus "},  // rank 30: skaters show only the top 25
      {72, "80"},
      {75, "71"},
      {76, "-7"},
      {77, "22"},
      {51, "2.12 goals-against average " + Rank(3)},
      {53, "4 shutouts "},  // goalies show only the top 10
      {54, "0.900 save percentage " + Rank(9)},
      {80, "30-20-10"},
      {19, "OWLS PP  " + Rank(1)},  // the stored power-play rank
      {20, "PIKES PK  " + Rank(2)},
      {21, "Owls " + Rank(1)},
      {22, "Pikes " + Rank(2)},
      {23, Text(9082307) + " " + Rank(2)},  // club 3 (side 0) scores fewer a game
      {24, Text(2040915) + " " + Rank(2)},
  };
  for (const auto& r : rows) EXPECT_EQ(Of(r.id), r.text) << "row " << r.id;

  // Skater 12 and the away goalie have no earlier lines; club 2 loses its line.
  event_.slots[0] = 2;
  event_.param3 = 7;  // no such roster index
  const struct {
    std::uint32_t id;
    std::string text;
  } fallbacks[] = {
      {30, ""},
      {32, ""},
      {38, "-- " + Text(5953827)},
      {41, "-- " + Text(14862151)},
      {43, "-- " + Text(2812931)},
      {44, ""},
      {45, ""},
      {72, "--"},
      {51, "-- " + Text(1827651)},
      {52, "-- " + Text(295041)},
      {53, "-- " + Text(21224083)},
      {54, "-- " + Text(1399875)},
      {78, "--"},
      {83, "--"},
  };
  for (const auto& r : fallbacks) EXPECT_EQ(Of(r.id), r.text) << "row " << r.id;
  league_.league().Get<league::TeamHistoryTable>(league::slot::kGameTeamHistory)->GetRecord(0)->Set(
      league::TeamHistoryLine::teamId, 9);
  EXPECT_EQ(Of(19), "OWLS PP");
  EXPECT_EQ(Of(21), "Owls");
}

// The match summaries' lines: club 3 "PIK" on side 0 and club 2 "OWL" on side 1, each
// with dressed skaters and goalies and their game lines. On side 0 the skater with the
// most goals (Berg) and the goalie with the most goals against (Ek) never played, so the
// lines move Aho and Dahl to the front.
class TextSourcesSummary : public TextSources {
 protected:
  struct Player {
    int team, id;
    const char* last;
    int goals, assists, seconds;  // a goalie's goals are goals against
    int shots;
  };
  void SetUp() override {
    TextSources::SetUp();
    using namespace league;
    League& l = league_.league();
    l.mode = LeagueMode::kSeasonMatchSetUp;
    auto* headers = static_cast<GameHeaderTable*>(l.CreateSlot(slot::kGameHeader, GameHeader::kTableId, 1));
    GameHeader* header = headers->AppendZeroed();
    header->Set(GameHeader::awayTeam, 2);  // word 0: side 1
    header->Set(GameHeader::homeTeam, 3);
    auto* teams = static_cast<GameTeamTable*>(l.CreateSlot(slot::kGameTeams, GameTeam::kTableId, 2));
    auto* stats = static_cast<TeamGameStatsTable*>(l.CreateSlot(slot::kTeamGameStats, TeamGameStats::kTableId, 2));
    for (const auto& [id, abbreviation] : {std::pair{2, "OWL"}, std::pair{3, "PIK"}}) {
      GameTeam* t = teams->AppendZeroed();
      t->Set(GameTeam::teamId, id);
      t->SetText(GameTeam::abbreviation, abbreviation);
      stats->AppendZeroed()->Set(TeamGameStats::teamId, id);  // record 0 is side 1's
    }
    for (int n : {slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots}) l.CreateSlot(n, LineSlot::kTableId, 16);
    auto* skaters = static_cast<GameSkaterTable*>(l.CreateSlot(slot::kGameSkaters, GameSkater::kTableId, 8));
    auto* goalies = static_cast<GameGoalieTable*>(l.CreateSlot(slot::kGameGoalies, GameGoalie::kTableId, 8));
    auto* skater_lines =
        static_cast<SkaterGameLineTable*>(l.CreateSlot(slot::kSkaterGameLines, SkaterGameLine::kTableId, 8));
    auto* goalie_lines =
        static_cast<GoalieGameLineTable*>(l.CreateSlot(slot::kGoalieGameLines, GoalieGameLine::kTableId, 8));
    const Player players[] = {
        {3, 301, "Aho", 2, 1, 600, 0},    {3, 302, "Berg", 3, 0, 0, 0}, {2, 201, "Cole", 1, 0, 300, 0},
        {3, 350, "Dahl", 1, 0, 3600, 20}, {3, 351, "Ek", 3, 0, 0, 9},   {2, 250, "Fox", 2, 0, 3600, 31},
    };
    int line_slot = 1;
    for (const Player& p : players) {
      const bool goalie = p.id % 100 >= 50;
      LineSlot* slot_of =
          l.Get<LineSlotTable>(goalie ? slot::kSeasonGoalieLineSlots : slot::kSeasonSkaterLineSlots)->AppendZeroed();
      slot_of->Set(LineSlot::teamId, p.team);
      slot_of->Set(LineSlot::lineSlot, line_slot++);
      slot_of->Set(LineSlot::playerId, p.id);
      if (goalie) {
        GameGoalie* g = goalies->AppendZeroed();
        g->Set(GameGoalie::playerId, p.id);
        g->SetText(GameGoalie::lastName, p.last);
        GoalieGameLine* line = goalie_lines->AppendZeroed();
        line->Set(GoalieGameLine::playerId, p.id);
        line->Set(GoalieGameLine::goalsAgainst, p.goals);
        line->Set(GoalieGameLine::shotsFaced, p.shots);
        line->Set(GoalieGameLine::secondsPlayed, p.seconds);
      } else {
        GameSkater* s = skaters->AppendZeroed();
        s->Set(GameSkater::playerId, p.id);
        s->SetText(GameSkater::lastName, p.last);
        SkaterGameLine* line = skater_lines->AppendZeroed();
        line->Set(SkaterGameLine::playerId, p.id);
        line->Set(SkaterGameLine::evenGoals, p.goals);
        line->Set(SkaterGameLine::evenAssists, p.assists);
        line->Set(SkaterGameLine::iceSeconds, p.seconds);
      }
    }
    stats->GetSide(0)->Set(TeamGameStats::attackZoneMinutes, 7);  // side 1
    stats->GetSide(0)->Set(TeamGameStats::attackZoneSeconds, 5);
    stats->GetSide(1)->Set(TeamGameStats::attackZoneMinutes, 4);
    stats->GetSide(1)->Set(TeamGameStats::attackZoneSeconds, 30);
    present::SetOverlayLeague(&l);
  }
  void TearDown() override {
    present::SetOverlayLeague(nullptr);
    TextSources::TearDown();
  }
  // Side 0's and side 1's goals (side 1 has record 0).
  void Score(int side0, int side1) {
    auto* stats = league_.league().Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
    stats->GetSide(1)->Set(league::TeamGameStats::goals, side0);
    stats->GetSide(0)->Set(league::TeamGameStats::goals, side1);
  }
  league::GoalieGameLine& GoalieLine(int id) {
    return *league_.league().Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines)->FindByGoalie(id);
  }

  league_test::SyntheticLeague league_;
};

// The goals-by-period panel: a side's period goals (from the goal log, which marks a
// goal by its scorer's home flag) add up to the same side's total beside them.
TEST_F(TextSourcesSummary, PeriodGoalsStandBesideTheirOwnClubsTotal) {
  using league::GoalLogEntry;
  auto* log = static_cast<league::GoalLogTable*>(
      league_.league().CreateSlot(league::slot::kGoalLog, GoalLogEntry::kTableId, 8));
  // The home club (side 0) scores once in the first period; the away club twice in the
  // second and once in overtime.
  for (const auto& [home_flag, period] : {std::pair{1, 1}, std::pair{0, 2}, std::pair{0, 2}, std::pair{0, 4}}) {
    GoalLogEntry* goal = log->AppendZeroed();
    goal->Set(GoalLogEntry::side, home_flag);
    goal->Set(GoalLogEntry::periodBits, period - 1);
  }
  Score(1, 3);
  game::g_PeriodNumber = 4;
  const struct {
    const char* side;
    std::uint32_t total, p1;  // p1 to p3 and overtime follow
    std::vector<std::string> periods;
  } rows[] = {{"side 0 (home)", 104, 127, {"1", "0", "0", "0"}}, {"side 1 (away)", 105, 123, {"0", "2", "0", "1"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.side);
    std::vector<std::string> periods;
    for (std::uint32_t id = row.p1; id < row.p1 + 4; ++id) periods.push_back(Source(id));
    EXPECT_EQ(periods, row.periods);
    int sum = 0;
    for (const std::string& n : periods) sum += std::stoi(n);
    EXPECT_EQ(Source(row.total), std::to_string(sum));
  }
}

// The side-by-side captions of the default layout (pages 23-26: power plays, faceoffs,
// penalty minutes, shots) read like the score box: the visiting club (side 1, club 2,
// the score box's upper row) first, on the left, each club's name beside its own figure.
TEST_F(TextSourcesSummary, SideBySideCaptionsNameTheVisitorsFirstBesideTheirOwnFigures) {
  using league::TeamGameStats;
  support::ScopedDataRoot root{"", GLACIER_DATA_DIR};
  ASSERT_TRUE(present::g_OverlayLayout.Load("art\\overlays\\overlay.bin"));
  setup_.away_team = 2;
  setup_.home_team = 3;
  auto* teams = league_.league().Get<league::GameTeamTable>(league::slot::kGameTeams);
  teams->FindByTeam(2)->SetText(league::GameTeam::nickname, "Owls");
  teams->FindByTeam(3)->SetText(league::GameTeam::nickname, "Pikes");
  ASSERT_EQ(present::HeaderTeamId(1), 2) << "the score box's upper row";
  auto* stats = league_.league().Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  TeamGameStats& visitors = *stats->GetSide(0);  // record 0 is side 1's
  TeamGameStats& home = *stats->GetSide(1);
  const struct {
    TeamGameStats::Field field;
    int visitors, home;
  } figures[] = {{TeamGameStats::powerPlayGoals, 1, 0},  {TeamGameStats::powerPlayOpportunities, 3, 2},
                 {TeamGameStats::faceoffsWon, 14, 9},    {TeamGameStats::minorPenalties, 2, 5},
                 {TeamGameStats::period1Shots, 11, 7}};
  for (const auto& f : figures) {
    visitors.Set(f.field, f.visitors);
    home.Set(f.field, f.home);
  }
  const struct {
    int page;
    std::vector<std::string> row;  // left to right
  } pages[] = {{23, {"Owls", "1/3", "Pikes", "0/2"}},
               {24, {"Owls", "14", "Pikes", "9"}},
               {25, {"Owls", "4", "Pikes", "10"}},
               {26, {"Owls", "11", "Pikes", "7"}}};
  const std::regex text_line(R"re(^\s*text ([0-9.]+) ([0-9.]+) "([^"]*)")re");
  for (const auto& p : pages) {
    std::vector<std::pair<float, std::string>> row;
    for (const std::string& line : present::DescribeOverlayPage(present::g_OverlayLayout, p.page, {})) {
      std::smatch m;
      if (std::regex_search(line, m, text_line) && std::stof(m[2]) > 0.85f) row.emplace_back(std::stof(m[1]), m[3]);
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (const auto& [x, text] : row) texts.push_back(text);
    EXPECT_EQ(texts, p.row) << "page " << p.page;
  }
  present::g_OverlayLayout.Free();
}

TEST_F(TextSourcesSummary, EachScoreChoosesItsLines) {
  const std::string goalie_w = "DAHL, PIK - 20 shots, 19 saves";  // fewer goals against
  const std::string goalie_l = "FOX, OWL - 31 shots, 29 saves";
  const std::string skater_0 = "AHO, PIK - 2 goals, 1 assist";
  const std::string skater_1 = "COLE, OWL - 1 goal";  // no assists: no assists phrase
  const std::string shutout_f = "FOX, OWL - 31 shots, 2 goals against";
  const std::string team = Text(12750149) + " - PIK 4:30, OWL 7:05";
  const struct {
    int side0, side1;
    std::string row14, row15, row16;
  } scores[] = {
      {0, 0, goalie_w, goalie_l, team},     {2, 2, skater_0, skater_1, goalie_w},  // a tie: side 0 counts as the winner
      {5, 5, skater_0, skater_1, team},                                            // ten goals
      {2, 1, skater_0, goalie_w, goalie_l}, {4, 2, skater_0, skater_1, team},
      {1, 4, skater_1, shutout_f, team},    {3, 0, skater_0, goalie_w, team},
  };
  for (const auto& c : scores) {
    Score(c.side0, c.side1);
    EXPECT_EQ(Source(14), c.row14) << c.side0 << "-" << c.side1;
    EXPECT_EQ(Source(15), c.row15) << c.side0 << "-" << c.side1;
    EXPECT_EQ(Source(16), c.row16) << c.side0 << "-" << c.side1;
    EXPECT_EQ(Source(17), Text(9117363) + " - PIK 0, OWL 0");
  }
}

TEST_F(TextSourcesSummary, ShutoutsAndTheGoaliesWhoPlayed) {
  Score(1, 4);
  GoalieLine(250).Set(league::GoalieGameLine::goalsAgainst, 0);
  EXPECT_EQ(Source(15), "FOX, OWL - " + Text(12408500));
  // Dahl's shutout comes first; a goalie who never played is never chosen.
  GoalieLine(350).Set(league::GoalieGameLine::goalsAgainst, 0);
  EXPECT_EQ(Source(15), "DAHL, PIK - " + Text(12408500));
  GoalieLine(350).Set(league::GoalieGameLine::goalsAgainst, 1);
  GoalieLine(250).Set(league::GoalieGameLine::goalsAgainst, 1);
  EXPECT_EQ(Source(15), "FOX, OWL - 31 shots, 1 goal against") << "equal counts: side 1's goalie";
  // With no goalie who played on either side, the goalie lines take the sorted first.
  GoalieLine(350).Set(league::GoalieGameLine::secondsPlayed, 0);
  GoalieLine(250).Set(league::GoalieGameLine::secondsPlayed, 0);
  Score(0, 0);
  EXPECT_EQ(Source(14), "FOX, OWL - 31 shots, 30 saves");
  EXPECT_EQ(Source(15), "EK, PIK - 9 shots, 6 saves");
}

// A shutout is only a goalie's who has been in net for the whole game so far: the
// period's length times the period being played, read from the match's controller.
TEST_F(TextSourcesSummary, AShutoutNeedsTheWholeGameSoFar) {
  core::TaskMan::Init();
  core::EvtMan bus;
  core::EvtMan* const saved_bus = core::g_EvtMan;
  core::g_EvtMan = &bus;
  Score(1, 4);
  GoalieLine(250).Set(league::GoalieGameLine::goalsAgainst, 0);
  const std::string shutout = "FOX, OWL - " + Text(12408500);
  const std::string no_shutout = "DAHL, PIK - 20 shots, 1 goal against";
  const struct {
    int minutes, period, seconds;  // the period length, the period, Fox's time in net
    const std::string& text;
  } cases[] = {
      {20, 3, 3600, shutout},    {20, 3, 3599, no_shutout},  // a minute's rounding is not enough
      {20, 4, 3600, no_shutout},                              // overtime has begun
      {5, 2, 600, shutout},      {5, 3, 600, no_shutout},
  };
  for (const auto& c : cases) {
    auto match = std::make_unique<game::GameController>(c.minutes);
    game::g_PeriodNumber = static_cast<std::int16_t>(c.period);
    GoalieLine(250).Set(league::GoalieGameLine::secondsPlayed, c.seconds);
    EXPECT_EQ(Source(15), c.text) << c.minutes << "-minute periods, period " << c.period << ", " << c.seconds
                                  << " s in net";
  }
  core::g_EvtMan = saved_bus;
  core::TaskMan::Exit();
}

// The captions as the player sees them: pages of the default layout drawn with the
// overlay's own fonts through the screen image store on the software driver at 640 x 480
// over black, the band of rows 370-479 against reference pictures (tests/present/reference/;
// RENDER_UPDATE_REFERENCES=1 writes them). The probes are worked by hand from the layout source: the lower third's
// box (#0A1E3C at alpha 100) from 40u 380u, its light rule (#9CC8F0) at 378u-379u, the
// assist strip's box from 442u, and the captions' white and gold letters where they start.
class OverlayDrawn : public TextSourcesSeason {
 protected:
  void SetUp() override {
    TextSourcesSeason::SetUp();
    if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
      GTEST_SKIP() << "the software render driver is not built";
    ASSERT_NE(driver_.Open(640, 480), nullptr);
    opened_ = true;
    store_ = std::make_unique<render::ScreenImageStore>(render::ScreenImageStore::kRendererCapacity);
    for (const char* font : {"art/overlays/14sw_wp.o3d", "art/overlays/22fg_wp.o3d"}) store_->LoadImage(font, 41);
    ASSERT_TRUE(present::g_OverlayLayout.Load("art\\overlays\\overlay.bin"));
    auto* skaters = league_.league().Get<league::GameSkaterTable>(league::slot::kGameSkaters);
    skaters->FindByPlayer(11)->SetText(league::GameSkater::firstName, "Ilmo");
    event_.slots[1] = 2;  // the assist: skater 12
  }
  void TearDown() override {
    present::g_OverlayLayout.Free();
    if (store_) store_->ReleaseImages(41);
    store_.reset();
    if (opened_) driver_.Close();
    TextSourcesSeason::TearDown();
  }
  // The pages drawn together over black and presented; the frame as RGB.
  test_support::RgbImage Draw(std::initializer_list<int> pages) {
    std::vector<std::unique_ptr<render::DrawListNode>> lists;
    for (int page : pages) {
      lists.push_back(present::CreateOverlayPage(page, OverlayData{&event_, 0}));
      render::DrawOverlayPage(lists.back().get(), *store_);
    }
    OddiRenderContext* rc = opal3d::GetRenderContext();
    opal3d::BeginFrame();
    rc->SetClearColour(0xFF000000);
    rc->EnableState(kOddiStateClears, 1);
    rc->BeginScene();
    store_->Present();
    rc->EndScene();
    opal3d::EndFrame(1);
    for (auto& list : lists) render::DeleteOverlayPage(list.release());
    return render_test::CaptureFrontSurface(640, 480);
  }
  // The captions' band, rows 370-479: what the reference pictures keep of the frame.
  static test_support::RgbImage Band(const test_support::RgbImage& shot) {
    test_support::RgbImage band(640, 110);
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 640; ++x) std::memcpy(band.At(x, y), shot.At(x, 370 + y), 3);
    return band;
  }
  // Whether some pixel of a rectangle is near a colour (a letter's stroke).
  static bool AnyNear(const test_support::RgbImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (render_test::NearColour(image, x, y, rgb)) return true;
    return false;
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  render_test::SoftwareDriver driver_;
  bool opened_ = false;
  std::unique_ptr<render::ScreenImageStore> store_;
};

// A translucent box (alpha 100) of #0A1E3C over black, and the rule's and the letters'
// colours.
constexpr std::uint32_t kBoxOverBlack = 0x040C17;
constexpr std::uint32_t kRule = 0x9CC8F0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGold = 0xFFE060;

TEST_F(OverlayDrawn, TheGoalCaptionWithItsAssist) {
  ASSERT_EQ(Of(100), "00 VALE");
  ASSERT_EQ(Of(102), "00 Ilmo Orrin");
  const test_support::RgbImage shot = Draw({57, 59});
  render_test::CheckReference("goal_caption", Band(shot), 24, 64);
  EXPECT_TRUE(render_test::NearColour(shot, 320, 200, 0x000000)) << "above the captions";
  EXPECT_TRUE(render_test::NearColour(shot, 20, 400, 0x000000)) << "left of the box";
  EXPECT_TRUE(render_test::NearColour(shot, 590, 435, kBoxOverBlack)) << "the lower third's box";
  EXPECT_TRUE(render_test::NearColour(shot, 300, 378, kRule)) << "its rule";
  EXPECT_TRUE(render_test::NearColour(shot, 590, 460, kBoxOverBlack)) << "the assist strip";
  EXPECT_TRUE(render_test::NearColour(shot, 590, 470, 0x000000)) << "under the strip";
  EXPECT_TRUE(AnyNear(shot, 60, 388, 120, 410, kWhite)) << "the caption's title";
  EXPECT_TRUE(AnyNear(shot, 60, 414, 200, 430, kWhite)) << "the goal line";
  EXPECT_TRUE(AnyNear(shot, 60, 446, 160, 460, kGold)) << "the assist label";
  EXPECT_TRUE(AnyNear(shot, 170, 446, 260, 460, kWhite)) << "the assisting player";
}

TEST_F(OverlayDrawn, ASkatersSeasonGoalsWithHisRank) {
  ASSERT_EQ(Of(30), "12 goals " + Rank(2));
  const test_support::RgbImage shot = Draw({34});
  render_test::CheckReference("season_goals", Band(shot), 24, 64);
  EXPECT_TRUE(render_test::NearColour(shot, 320, 200, 0x000000));
  EXPECT_TRUE(render_test::NearColour(shot, 590, 435, kBoxOverBlack));
  EXPECT_TRUE(render_test::NearColour(shot, 300, 378, kRule));
  EXPECT_TRUE(render_test::NearColour(shot, 590, 460, 0x000000)) << "no assist strip";
  EXPECT_TRUE(AnyNear(shot, 60, 388, 160, 410, kWhite)) << "the player";
  EXPECT_TRUE(AnyNear(shot, 60, 414, 260, 430, kWhite)) << "his goals and rank";
  EXPECT_FALSE(AnyNear(shot, 400, 414, 590, 430, kWhite)) << "the line is shorter than the box";
}

// A replaced language file whose count phrase holds stray conversions formats without
// reading past its one argument.
TEST_F(TextSources, StrayConversionsInLanguageTexts) {
  core::LanguageTables::Get()->RemoveTable(english_.data());
  extra_ = TableOf({{13896812, "%s%s%n"}, {14914812, "%s%s%n%d%d%d%d"}, {9602867, "--TRANSLATION MISSING--"}});
  ASSERT_TRUE(core::LanguageTables::Get()->AddTable(extra_.data(), extra_.size()));
  core::GameEventRecord e;
  const OverlayData d{&e, 0};
  EXPECT_LT(Source(28, d).size(), present::OverlayBuffers::kResult);
  // A suffix too long for its space is cut to three characters.
  EXPECT_EQ(std::string(present::RankText(1)).substr(0, 5), "(1--T");
}

}  // namespace
