// The overlay text sources and their shared routines, over the English overlay table of
// the data build and game state set up in code: subject sides by kind, ranks and their
// scopes, upper-casing, jersey numbers, the period and clock texts, the stage titles, the
// listed penalties clamped, every source's text inside its buffer, and a language text
// holding stray conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/game_setup.h"
#include "core/language_tables.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "league/record_table.h"
#include "league/synthetic_league.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"
#include "overlay_english.h"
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
