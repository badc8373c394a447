// User profiles: streaks and the last ten, the user field ids and the user lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "league/league.h"
#include "league/user_stats.h"

namespace league {
namespace {

// Feeds results, words and names into profiles and game lines and checks the words, orderings and
// counts that come back. The arithmetic tests use loose UserProfile and UserGameLine values, while
// the list tests go through league_, which looks in the tables SetUp put into its slots. These
// codes are what RecordResult takes and GetRecentResult returns, with 0 standing for a game not
// yet played.
constexpr int W = 3, L = 1, T = 2;

UserProfile Fresh() { return UserProfile{}; }

std::vector<int> LastTen(const UserProfile& p) {
  std::vector<int> r;
  for (int i = 0; i < 10; ++i) r.push_back(p.GetRecentResult(i));
  return r;
}

class UserStats : public testing::Test {
 protected:
  void SetUp() override {
    // The sort and delete calls take no table, so league_ has to find both by slot. The casts hold
    // as long as slot, table id and table type belong together.
    profiles_ = static_cast<UserProfileTable*>(league_.CreateSlot(slot::kUserProfiles, UserProfile::kTableId, 32));
    lines_ = static_cast<UserGameLineTable*>(league_.CreateSlot(slot::kUserGameLines, UserGameLine::kTableId, 12));
    for (int i = 0; i < 12; ++i) lines_->AppendZeroed();
    const char* names[] = {"AL", "BO", "CY", "DI"};
    for (int i = 0; i < 4; ++i) {
      UserProfile* p = profiles_->AppendZeroed();
      p->SetText(UserProfile::userName, names[i]);
    }
  }
  League league_;
  UserProfileTable* profiles_ = nullptr;
  UserGameLineTable* lines_ = nullptr;
};

TEST_F(UserStats, RecordResultStreaksFromFreshProfiles) {
  struct Case {
    const char* name;
    std::vector<int> results;
    int kind, length;
    int longestWord, longest;
  };
  // Word 60 is the kind of streak (0 winning, 1 unbeaten, 2 winless, 3 losing) and word 61 its
  // length. The longest of those kinds sit in words 62, 63, 65 and 64 in turn, so the word is not
  // 62 plus the kind. A loss after four wins and a tie counts back to the tie, which gives a
  // winless streak of 2.
  const Case cases[] = {
      {"one loss", {L}, 3, 1, 64, 1},
      {"four wins then a tie", {W, W, W, W, T}, 1, 5, 63, 5},
      {"then a loss after that tie", {W, W, W, W, T, L}, 2, 2, 65, 2},
      {"three losses then a win", {L, L, L, W}, 0, 1, 62, 1},
      {"winless turned unbeaten by a win after ties", {L, T, T, W}, 1, 3, 63, 3},
      {"unbeaten ended by a loss without ties", {T, W, L}, 3, 1, 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserProfile p = Fresh();
    for (int r : c.results) p.RecordResult(r);
    EXPECT_EQ(p.Word(60), c.kind);
    EXPECT_EQ(p.Word(61), c.length);
    EXPECT_EQ(p.Word(c.longestWord), c.longest);
    const std::vector<int> last = LastTen(p);
    for (std::size_t i = 0; i < 10; ++i) {
      const std::size_t fromEnd = 9 - i;
      // Results are lined up at the newest end. For L, L, L, W, index 9 is the W and index 6 the
      // first L; index 5 has fromEnd 4, past the list, so 0 is expected.
      EXPECT_EQ(last[i], fromEnd < c.results.size() ? c.results[c.results.size() - 1 - fromEnd] : 0) << i;
    }
  }
  UserProfile p = Fresh();
  for (int r : {L, L, L, W}) p.RecordResult(r);
  EXPECT_EQ(p.Word(64), 3);  // the longest losing streak outlives the win
  EXPECT_EQ(p.Last10CountOf1(), 3);
  EXPECT_EQ(p.Last10CountOf3(), 1);
  p.SetWord(60, 7);  // a kind out of range: only the last ten move
  p.RecordResult(W);
  EXPECT_EQ(p.Word(61), 1);
  EXPECT_EQ(p.GetRecentResult(9), W);
}

TEST_F(UserStats, ComputedValuesAndZeroDivisors) {
  UserProfile p = Fresh();
  // A fresh profile divides by zero here, and the answer must be a plain 0: a NaN would fail this
  // comparison.
  EXPECT_EQ(p.ShotsPerGame(), 0.0f);
  EXPECT_EQ(p.Remainder57Percent(), 0.0f);
  p.SetWord(0, 3);
  p.SetWord(2, 12);
  p.SetWord(20, 2);
  p.SetWord(24, 1);
  p.SetWord(25, 1);
  p.SetWord(54, 8);
  p.SetWord(55, 2);
  p.SetWord(56, 1);
  p.SetWord(57, 4);
  p.SetWord(58, 1);
  EXPECT_EQ(p.GamesPlayed(), 4);
  // The 12 in word 2 over 4 games gives 3 shots a game; 3 of 12 and 2 of 8 both give 25 percent.
  EXPECT_FLOAT_EQ(p.ShotsPerGame(), 3.0f);
  EXPECT_FLOAT_EQ(p.Ratio0To2Percent(), 25.0f);
  EXPECT_FLOAT_EQ(p.PointsPercent(), 5.0f / 8.0f);
  EXPECT_FLOAT_EQ(p.Ratio55To54Percent(), 25.0f);
  EXPECT_FLOAT_EQ(p.Remainder57Percent(), 75.0f);
  EXPECT_EQ(p.SpecialTeamsGoalDifferential(), 2);
  UserProfile q = Fresh();
  q.SetWord(53, 1);
  EXPECT_EQ(CompareUserField(q, p, 54), 1);  // word 53 sorts though nothing adds to it
  EXPECT_EQ(CompareUserField(p, q, 73), 1);
  // These two ids give 0 although p and q differ in many words.
  EXPECT_EQ(CompareUserField(p, q, 82), 0);
  EXPECT_EQ(CompareUserField(p, q, -1), 0);
}

TEST_F(UserStats, UserGameFieldsWithZeroDivisorsAndASignedPlusMinus) {
  UserGameLine a{}, b{};
  for (StatFieldId id = 242; id <= 253; ++id) EXPECT_EQ(CompareUserGameField(a, b, id), 0) << id;
  a.Set(UserGameLine::plusMinus, -2);
  b.Set(UserGameLine::plusMinus, 1);
  // Read as unsigned, -2 would be the larger value and the result 1.
  EXPECT_EQ(CompareUserGameField(a, b, 221), -1);
  a.Set(UserGameLine::powerPlayGoals, 1);
  a.Set(UserGameLine::shortHandedGoals, 1);
  b.Set(UserGameLine::evenGoals, 1);
  b.Set(UserGameLine::shots, 4);
  EXPECT_EQ(CompareUserGameField(a, b, 242), 1);
  EXPECT_EQ(CompareUserGameField(a, b, 251), -1);  // no shots: 0 %
  a.Set(UserGameLine::fightsDrawn, 1);
  b.Set(UserGameLine::minorPenalties, 2);
  EXPECT_EQ(CompareUserGameField(a, b, 249), 1);  // 5 against 4 minutes
  EXPECT_EQ(CompareUserGameField(a, b, 250), 1);
  b.Set(UserGameLine::faceoffsWon, 1);
  EXPECT_EQ(CompareUserGameField(b, a, 253), 1);
  EXPECT_EQ(CompareUserGameField(a, b, 218), 0);
  EXPECT_EQ(CompareUserGameField(a, b, 254), 0);
}

TEST_F(UserStats, LevelRecordsKeepTableOrderAndShortSpansKeepTheBest) {
  profiles_->GetRecord(2)->SetWord(0, 5);
  std::vector<UserProfile*> out(4);
  ASSERT_EQ(league_.SortUserProfiles(out, 0), 4);
  EXPECT_EQ(out[0], profiles_->GetRecord(2));
  EXPECT_EQ(out[1], profiles_->GetRecord(0));
  EXPECT_EQ(out[2], profiles_->GetRecord(1));
  EXPECT_EQ(out[3], profiles_->GetRecord(3));

  lines_->GetRecord(7)->Set(UserGameLine::shots, 9);
  lines_->GetRecord(11)->Set(UserGameLine::shots, 3);
  std::vector<UserGameLine*> three(4, nullptr);
  // The return value counts the table's 12 lines, not the pointers written. The fourth element
  // lies outside the span and must stay null.
  ASSERT_EQ(league_.SortUserGameLines(std::span<UserGameLine*>(three.data(), 3), 223), 12);
  EXPECT_EQ(three[0], lines_->GetRecord(7));
  EXPECT_EQ(three[1], lines_->GetRecord(11));
  EXPECT_EQ(three[2], lines_->GetRecord(0));
  EXPECT_EQ(three[3], nullptr);
  EXPECT_EQ(league_.SortUserGameLines({}, 223), 12);
}

TEST_F(UserStats, DeleteRemovesTheNamedProfileOnly) {
  // Copies the full capacity of 32 records, so a change beyond the 4 in use shows too.
  std::vector<std::uint8_t> before(profiles_->GetRecords(), profiles_->GetRecords() + 32 * UserProfile::kSize);
  EXPECT_EQ(league_.DeleteUserProfile("ZED"), 0);
  EXPECT_EQ(profiles_->GetCount(), 4);
  EXPECT_EQ(std::memcmp(before.data(), profiles_->GetRecords(), before.size()), 0);
  EXPECT_EQ(league_.DeleteUserProfile("BO"), 1);
  ASSERT_EQ(profiles_->GetCount(), 3);
  // CY moves from index 2 to 1, so the gap BO leaves is closed.
  EXPECT_EQ(profiles_->GetRecord(1)->Text(UserProfile::userName), "CY");
}

}  // namespace
}  // namespace league
