// The users' tables over the fixture league: the stored records (screen 33) in pages of
// columns, sorted and deleted after the question; the users' lines of the match (screen
// 38) for each side, with "UR" and the controller slot for a user without initials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_setup.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_users.h"
#include "league/record_table.h"
#include "frontend_fixture.h"
#include "support/fe_fixture_league.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kRecordsName = 28100, kRecordsCell = 28106, kRecordsColumn = 28107, kRecordsRow = 28108,
                        kRecordsSort = 28109, kPage = 28110, kDelete = 28111;
constexpr std::uint16_t kLinesName = 28500, kLinesCell = 28506, kLinesColumn = 28507, kLinesSort = 28509,
                        kSide = 28510;
constexpr std::uint16_t kFirstColumn = 25500, kCount = 25503, kPageColumns = 25507, kRowCount = 25506;

class Users : public FrontEndTest {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    // Controller slots 1 and 2 played at home, slot 4 away; slot 3 played no side.
    setup_.controller_slots[0].team_side = 0;
    setup_.controller_slots[1].team_side = 0;
    setup_.controller_slots[2].team_side = core::kSideNone;
    setup_.controller_slots[3].team_side = 1;
    FrontEndTest::SetUp();
    league::League& l = league.synthetic().league();
    // Three records: ABC 3 goals 1-0-0, an unnamed one 5 goals 0-1-0, XYZ 1 goal 2-0-1.
    auto* profiles = static_cast<league::UserProfileTable*>(
        l.CreateSlot(league::slot::kUserProfiles, league::UserProfile::kTableId, 32));
    struct Record {
      const char* name;
      int goals, home_wins, home_losses, home_ties;
    };
    for (const Record& r : {Record{"ABC", 3, 1, 0, 0}, Record{"", 5, 0, 1, 0}, Record{"XYZ", 1, 2, 0, 1}}) {
      league::UserProfile* p = profiles->AppendZeroed();
      p->SetText(league::UserProfile::userName, r.name);
      p->SetWord(0, r.goals);
      p->SetWord(20, r.home_wins);
      p->SetWord(21, r.home_losses);
      p->SetWord(22, r.home_ties);
    }
    // The match's lines of slots 1-4: slot 2's user has no initials.
    auto* lines = static_cast<league::UserGameLineTable*>(
        l.CreateSlot(league::slot::kUserGameLines, league::UserGameLine::kTableId, 12));
    const char* names[] = {"ABC", "", "QQQ", "XYZ"};
    const int goals[] = {1, 2, 4, 3};
    for (int i = 0; i < 4; ++i) {
      league::UserGameLine* line = lines->AppendZeroed();
      line->SetText(league::UserGameLine::userName, names[i]);
      line->Set(league::UserGameLine::evenGoals, goals[i]);
    }
  }
  void TearDown() override {
    FrontEndTest::TearDown();
    core::g_GameSetup = saved_setup_;
  }

  static std::vector<std::string> Column(std::uint16_t item, std::uint16_t cell) {
    std::vector<std::string> rows;
    for (int r = 0;; ++r) {
      SetInt(item, static_cast<std::uint32_t>(r));
      if (!*GetText(cell)) return rows;
      rows.emplace_back(GetText(cell));
    }
  }
  void Open(std::uint16_t screen) {
    ASSERT_TRUE(RunUntilShown(73));
    Forward(2);
    ASSERT_TRUE(RunUntilShown(2));
    Forward(screen);
    ASSERT_TRUE(RunUntilShown(screen));
  }

  core::GameSetup setup_;
  core::GameSetup* saved_setup_ = nullptr;
  FixtureLeague league;
};

TEST_F(Users, RecordsSortPageAndDelete) {
  Open(frontend::kUserRecordsScreen);
  EXPECT_EQ(GetInt(kCount), 3);
  // By games played, most first; the unnamed record, the second in the table, shows as UR2.
  EXPECT_EQ(Column(kRecordsName, kRecordsCell), (std::vector<std::string>{"XYZ", "ABC", "UR2"}));
  // Goals (column 1), most first; again: the other way round.
  SetInt(kRecordsColumn, 1);
  SetInt(kRecordsSort, 1);
  EXPECT_EQ(Column(kRecordsName, kRecordsCell), (std::vector<std::string>{"UR2", "ABC", "XYZ"}));
  EXPECT_EQ(Column(28102, kRecordsCell), (std::vector<std::string>{"5", "3", "1"}));
  SetInt(kRecordsSort, 1);
  EXPECT_EQ(Column(kRecordsName, kRecordsCell), (std::vector<std::string>{"XYZ", "ABC", "UR2"}));

  // The second page from its first column: games played, then the record.
  SetInt(kRecordsColumn, 4);
  SetInt(kPage, 1);
  EXPECT_EQ(GetInt(kPageColumns), 16);
  EXPECT_EQ(GetInt(kFirstColumn), 18);
  EXPECT_EQ(Column(28102, kRecordsCell), (std::vector<std::string>{"2-0-1", "1-0-0", "0-1-0"}));
  SetInt(kPage, 3);
  EXPECT_EQ(GetInt(kFirstColumn), 18) << "no fourth page";

  // Deleting the middle row after a yes keeps the others' order (the unnamed record is
  // now the first in the table).
  shell.on_pause = [] {
    CloseBox(frontend::kAnswerYes);
  };
  SetInt(kRecordsRow, 1);
  SetInt(kDelete, 1);
  manager->Tick();
  EXPECT_EQ(GetInt(kCount), 2);
  EXPECT_EQ(Column(kRecordsName, kRecordsCell), (std::vector<std::string>{"XYZ", "UR1"}));
  // The last two; then a question answered no deletes nothing.
  SetInt(kRecordsRow, 1);
  SetInt(kDelete, 1);
  manager->Tick();
  SetInt(kRecordsRow, 0);
  SetInt(kDelete, 1);
  manager->Tick();
  EXPECT_EQ(GetInt(kCount), 0);
  EXPECT_EQ(GetInt(kRowCount), 1) << "an empty list still has its one row";
  EXPECT_EQ(GetInt(kRecordsRow), 0);
  shell.on_pause = [] {
    CloseBox(frontend::kAnswerNo);
  };
  SetInt(kDelete, 1);
  manager->Tick();
  EXPECT_EQ(GetInt(kCount), 0);
  shell.on_pause = nullptr;
}

TEST_F(Users, MatchLinesBySide) {
  Open(frontend::kMatchUsersScreen);
  // The away side: slot 4 alone.
  EXPECT_EQ(Column(kLinesName, kLinesCell), (std::vector<std::string>{"XYZ"}));
  EXPECT_EQ(Column(28501, kLinesCell), (std::vector<std::string>{"3"}));
  // The home side: slots 1 and 2 (slot 2 without initials), not slot 3 (no side).
  SetInt(kSide, 1);
  EXPECT_EQ(GetInt(kRowCount), 2);
  EXPECT_EQ(Column(kLinesName, kLinesCell), (std::vector<std::string>{"UR2", "ABC"}));
  SetInt(kLinesColumn, 0);
  SetInt(kLinesSort, 1);  // goals again: the other way round
  EXPECT_EQ(Column(kLinesName, kLinesCell), (std::vector<std::string>{"ABC", "UR2"}));
  SetInt(kLinesColumn, 24);
  EXPECT_EQ(GetInt(kFirstColumn), 0) << "no column 24";
  SetInt(kLinesColumn, 23);
  EXPECT_EQ(GetInt(kFirstColumn), 19);
}

}  // namespace
}  // namespace frontend_test
