// User profiles: their counters, streaks and last ten, the user field ids and the
// user lists.
#include "league/user_stats.h"

#include "core/sort.h"
#include "league/league.h"

namespace league {
namespace {

using core::CompareFloats;
using core::CompareInts;

// Results are stored in the last ten in two bits, so 0 is left for a slot that holds none of the
// three.
constexpr int kWinCode = 3, kLossCode = 1, kTieCode = 2;
// A streak's kind tells what it may contain: wins only, wins and ties, losses and ties, or losses
// only. The values index kLongestWord, so the two must change together.
constexpr int kWinning = 0, kUnbeaten = 1, kWinless = 2, kLosing = 3;
constexpr int kKindWord = 60, kLengthWord = 61;
// The last two entries are out of numeric order: the longest winless streak is in word 65 and the
// longest losing streak in word 64.
constexpr int kLongestWord[4] = {62, 63, 65, 64};  // by kind

// The descriptor of counter word n: words 0-13, 20-65 and 14-19 each run in order.
const FieldDesc* WordField(int n) {
  using U = UserProfile;
  // The field ids of the words form three separate runs, so each range is counted from its own
  // first id: word 25 is word20 + 5. A number outside 0-65 gets no descriptor, which Word reads as
  // 0 and SetWord ignores.
  if (n >= 0 && n <= 13) return &U::Describe(static_cast<U::Field>(U::word0 + n));
  if (n >= 14 && n <= 19) return &U::Describe(static_cast<U::Field>(U::word14 + (n - 14)));
  if (n >= 20 && n <= 65) return &U::Describe(static_cast<U::Field>(U::word20 + (n - 20)));
  return nullptr;
}

}  // namespace

std::int32_t UserProfile::Word(int n) const {
  const FieldDesc* f = WordField(n);
  return f ? GetField(bytes, *f) : 0;
}

void UserProfile::SetWord(int n, std::int32_t v) {
  if (const FieldDesc* f = WordField(n)) SetField(bytes, *f, v);
}

// Slot 9 is the newest result and slot 0 the oldest.
int UserProfile::GetRecentResult(int i) const {
  if (i < 0 || i > 9) return 0;
  return Get(static_cast<Field>(result0 + i));
}

void UserProfile::SetRecentResult(int i, int code) {
  if (i < 0 || i > 9) return;
  // The mask keeps a code within its two bits, so a 4 would be stored as 0.
  Set(static_cast<Field>(result0 + i), code & 3);
}

int UserProfile::Last10Count(int code) const {
  int n = 0;
  for (int i = 0; i < 10; ++i) n += GetRecentResult(i) == code ? 1 : 0;
  return n;
}

// Updates the streak first and shifts the last ten afterwards, because newestTies must see the
// results as they stood before this one. A stored kind outside 0-3 leaves the streak words alone,
// but the result still enters the last ten.
void UserProfile::RecordResult(int code) {
  int kind = Word(kKindWord), length = Word(kLengthWord);
  if (kind >= 0 && kind <= 3) {
    // The ties at the newest end of the last ten.
    auto newestTies = [this] {
      int t = 0;
      // Stops at the first slot that is not a tie, so it returns at most 10 and a streak rebuilt
      // from it is at most 11 long.
      for (int i = 9; i >= 0 && GetRecentResult(i) == kTieCode; --i) ++t;
      return t;
    };
    const bool win = code == kWinCode, loss = code == kLossCode, tie = code == kTieCode;
    switch (kind) {
      case kWinning:
        // A tie does not end a winning streak but widens it: four wins and a tie become an
        // unbeaten streak of 5. A loss starts a new streak at 1.
        if (win) ++length;
        else if (tie) kind = kUnbeaten, ++length;
        else if (loss) kind = kLosing, length = 1;
        break;
      case kUnbeaten:
        if (win || tie) {
          ++length;
        } else if (loss) {
          // The loss ends the unbeaten streak, but the ties just before it also count as winless.
          // Win, tie, tie, loss gives t = 2 and a winless streak of 3; with a win just before the
          // loss, t is 0 and a losing streak of 1 begins.
          const int t = newestTies();
          if (t == 0) kind = kLosing, length = 1;
          else kind = kWinless, length = t + 1;
        }
        break;
      case kWinless:
        if (loss || tie) {
          ++length;
        } else if (win) {
          // The mirror case: loss, tie, win gives t = 1 and an unbeaten streak of 2.
          const int t = newestTies();
          if (t > 0) kind = kUnbeaten, length = t + 1;
          else kind = kWinning, length = 1;
        }
        break;
      case kLosing:
        if (loss) ++length;
        else if (tie) kind = kWinless, ++length;
        else if (win) kind = kWinning, length = 1;
        break;
    }
    SetWord(kKindWord, kind);
    SetWord(kLengthWord, length);
    // Uses the kind after the change, so four wins and a tie are measured as 5 against the longest
    // unbeaten streak, not the longest winning one.
    const int longest = kLongestWord[kind];
    if (length > Word(longest)) SetWord(longest, length);
  }
  // Runs upwards so that each slot is read before it is overwritten; the oldest result falls out
  // and slot 9 is free for the new one.
  for (int i = 0; i < 9; ++i) SetRecentResult(i, GetRecentResult(i + 1));
  SetRecentResult(9, code);
}

int CompareUserField(const UserProfile& a, const UserProfile& b, StatFieldId id) {
  // Keeps ids outside the range away from the default case below, which would turn them into word
  // numbers.
  if (id < kUserFieldFirst || id > kUserFieldLast) return 0;
  switch (id) {
    case 0: return CompareInts(a.Word(0), b.Word(0));
    case 1: return CompareInts(a.Word(1), b.Word(1));
    case 2: return CompareInts(a.SumCounters0And1(), b.SumCounters0And1());
    case 67: return CompareFloats(a.ShotsPerGame(), b.ShotsPerGame());
    case 68: return CompareFloats(a.Ratio0To2Percent(), b.Ratio0To2Percent());
    case 69: return CompareFloats(a.Ratio5To4Percent(), b.Ratio5To4Percent());
    case 70: return CompareFloats(a.Ratio7To6Percent(), b.Ratio7To6Percent());
    case 71: return CompareFloats(a.PointsPercent(), b.PointsPercent());
    case 72: return CompareFloats(a.Ratio55To54Percent(), b.Ratio55To54Percent());
    case 73: return CompareFloats(a.Remainder57Percent(), b.Remainder57Percent());
    case 74: return CompareInts(a.SpecialTeamsGoalDifferential(), b.SpecialTeamsGoalDifferential());
    case 75: return CompareInts(a.Wins(), b.Wins());
    case 76: return CompareInts(a.Losses(), b.Losses());
    case 77: return CompareInts(a.Ties(), b.Ties());
    case 78: return CompareInts(a.GamesPlayed(), b.GamesPlayed());
    case 79: return CompareInts(a.Last10CountOf3(), b.Last10CountOf3());
    case 80: return CompareInts(a.Last10CountOf1(), b.Last10CountOf1());
    case 81: return CompareInts(a.Last10CountOf2(), b.Last10CountOf2());
    // Id 2 is the sum of words 0 and 1 rather than a word of its own, so the ids after it run one
    // ahead: id 3 compares word 2 and id 66 word 65.
    default: return CompareInts(a.Word(id - 1), b.Word(id - 1));  // 3-66
  }
}

namespace {

// Ids 219-241 are read straight from the line, and 242-250 are built from other ids by calling
// back into this function. The chains end at plain fields, as 244 does through 242 and 243; a new
// sum must not lead back to itself.
int UserGameValue(const UserGameLine& u, StatFieldId id) {
  using U = UserGameLine;
  static constexpr U::Field kPlain[] = {
      U::evenGoals,        U::evenAssists,       U::plusMinus,          U::minorPenalties,   U::shots,
      U::powerPlayGoals,   U::powerPlayAssists,  U::shortHandedGoals,   U::shortHandedAssists, U::hitsGiven,
      U::hitsTaken,        U::oneTimerGoals,     U::oneTimersMissed,    U::faceoffsWon,      U::faceoffsLost,
      U::breakawaysMissed, U::breakawayGoals,    U::shotsOffFrame,      U::penaltyShotsMissed, U::penaltyShotGoals,
      U::fightsWon,        U::fightsLost,        U::fightsDrawn,
  };
  // The table is indexed by id - 219, so a missing or extra entry would shift the ids after it;
  // the check holds it to 23.
  static_assert(sizeof kPlain / sizeof kPlain[0] == 241 - 219 + 1);
  if (id >= 219 && id <= 241) return u.Get(kPlain[id - 219]);
  auto v = [&u](StatFieldId i) { return UserGameValue(u, i); };
  switch (id) {
    case 242: return v(224) + v(226) + v(219);
    case 243: return v(225) + v(227) + v(220);
    case 244: return v(242) + v(243);
    case 245: return v(231) + v(230);
    case 246: return v(232) + v(233);
    case 247: return v(234) + v(235);
    case 248: return v(237) + v(238);
    // Five for each fight and two for each minor penalty: one fight and two minors give 9.
    case 249: return 5 * v(250) + 2 * v(222);
    case 250: return v(239) + v(241) + v(240);
    default: return 0;
  }
}

float UserGameRate(const UserGameLine& u, StatFieldId id) {
  auto v = [&u](StatFieldId i) { return static_cast<float>(UserGameValue(u, i)); };
  switch (id) {
    // Scaled to a percentage before Rate is called: 3 goals on 12 shots pass 300 and 12.
    case 251: return Rate(v(242) * 100.0f, v(223));
    case 252: return Rate(v(230) * 100.0f, v(245));
    case 253: return Rate(v(232) * 100.0f, v(246));
    default: return 0.0f;
  }
}

}  // namespace

int CompareUserGameField(const UserGameLine& a, const UserGameLine& b, StatFieldId id) {
  if (id < kUserGameFieldFirst || id > kUserGameFieldLast) return 0;
  // From 251 on the ids are fractional and must be compared as floats; UserGameValue would give 0
  // for both sides.
  if (id >= 251) return CompareFloats(UserGameRate(a, id), UserGameRate(b, id));
  return CompareInts(UserGameValue(a, id), UserGameValue(b, id));
}

// Returns the number of lines in the table, not how many pointers were put into out, and 0 when
// there is no table. The pointers refer to the table's own records.
int League::SortUserGameLines(std::span<UserGameLine*> out, int id) const {
  auto* lines = Get<UserGameLineTable>(slot::kUserGameLines);
  if (!lines) return 0;
  std::size_t count = 0;
  for (UserGameLine& l : *lines)
    InsertRanked(out, count, &l, [id](const UserGameLine& a, const UserGameLine& b) {
      return CompareUserGameField(a, b, id);
    });
  return lines->GetCount();
}

// Ranks the profiles as SortUserGameLines ranks the lines, with the same meaning of the return
// value.
int League::SortUserProfiles(std::span<UserProfile*> out, int id) const {
  auto* profiles = Get<UserProfileTable>(slot::kUserProfiles);
  if (!profiles) return 0;
  std::size_t count = 0;
  for (UserProfile& p : *profiles)
    InsertRanked(out, count, &p, [id](const UserProfile& a, const UserProfile& b) { return CompareUserField(a, b, id); });
  return profiles->GetCount();
}

int League::DeleteUserProfile(std::string_view name) const {
  auto* profiles = Get<UserProfileTable>(slot::kUserProfiles);
  UserProfile* p = profiles ? profiles->FindByName(name) : nullptr;
  // Gives 1 only when the name was found and the table reports the removal; no table or an unknown
  // name gives 0.
  return p && profiles->Remove(p) ? 1 : 0;
}

}  // namespace league
