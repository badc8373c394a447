/*
 * Turns one statistics line and a column number into an integer, a real and a text for a table
 * cell. Each kind of line has a constant table whose rows tie a column to a reader and a format.
 * The public functions at the end pick the table, Cell finds the row and reads the value, and Emit
 * fills the outputs the caller supplied. A column that a table lacks gives the integer 0. The
 * streak column of teams and users bypasses the tables, because its text needs both a count and a
 * kind. Nothing is kept between calls.
 */
#include "frontend/fe_line_text.h"

#include <cmath>
#include <cstring>

#include "core/format.h"
#include "gui/language_text.h"

namespace frontend {

namespace {

using Result = FeLineResult;
using GoalieGame = league::GoalieGameLine;
using GoalieSeason = league::GoalieSeasonLine;
using Special = league::TeamSpecialTeams;
using Season = league::TeamSeasonStats;
using Profile = league::UserProfile;
using SkaterGame = league::SkaterGameLine;
using SkaterSeason = league::SkaterSeasonLine;
using UserGame = league::UserGameLine;

// How a column's value is shown.
enum class Format : std::uint8_t { kInteger, kFraction3, kOneDecimal, kPerGame, kTwoDecimals };

// Readers are plain function pointers, so lambdas used in a table must not capture; that also lets
// the tables be constexpr. Cell takes the first row that matches, so a second row for the same
// column would never be reached, while the order of the rows is otherwise free.
template <class Line>
struct ColumnRow {
  // The number that ColumnNumber gives for a cell's column id.
  std::int16_t column;
  double (*read)(const Line&);  // double: a 32-bit counter stays exact
  Format format;
};

// Leaves kind at its default, which Emit has to see as kInteger.
Result Integer(std::int32_t v) {
  Result r;
  r.integer = v;
  return r;
}

// Carries the format as flags. Emit looks at fraction3 alone, so kOneDecimal and kPerGame both
// come out with one decimal. kTwoDecimals does not get this far, since Cell deals with it first.
Result Real(float v, Format format) {
  Result r;
  r.kind = Result::Kind::kReal;
  r.real = v;
  r.fraction3 = format == Format::kFraction3;
  r.one_decimal = format == Format::kOneDecimal;
  r.per_game = format == Format::kPerGame;
  return r;
}

// Adds a half and cuts off the rest: 12.4 becomes 12.9 and then 12, while 12.5 becomes 13.0 and
// then 13.
std::int32_t RoundHalfUp(float v) { return static_cast<std::int32_t>(std::trunc(v + 0.5f)); }

// The three outputs are independent: a null pointer or an empty text span means the caller does
// not want that one.
void Emit(const Result& r, const FeLineOut& out) {
  if (r.kind == Result::Kind::kInteger) {
    if (out.integer) *out.integer = r.integer;
    // Integer columns fill the real output too, so a caller can ask for real whatever the column's
    // format.
    if (out.real) *out.real = static_cast<float>(r.integer);
    if (!out.text.empty()) core::FormatString(out.text.data(), out.text.size(), "%d", r.integer);
    return;
  }
  // A fraction loses nearly everything here: .905 gives 1 and .400 gives 0. Code that compares
  // such columns needs the real output.
  if (out.integer) *out.integer = RoundHalfUp(r.real);
  if (out.real) *out.real = r.real;
  if (out.text.empty()) return;
  if (r.fraction3) {
    // The text is written in full and then shifted left by one. For 0.905 the length is 5, so the
    // move takes the four characters .905 and the terminator with them. The ranges overlap, hence
    // memmove. The test for '0' leaves the text alone if rounding has already made it 1.000.
    FeRealText(out.text, r.real, 3);
    // A fraction below one reads without its leading zero: .905.
    if (r.real < 1.0f && out.text[0] == '0')
      std::memmove(out.text.data(), out.text.data() + 1, std::strlen(out.text.data()));
  } else {
    // Percentages and per-game averages both end here, with one decimal.
    FeRealText(out.text, r.real, 1);
  }
}

// A table's cell: the row of the column read and shown, or the integer 0.
template <class Line, std::size_t N>
void Cell(const ColumnRow<Line> (&table)[N], const Line& line, CellColumnId column, const FeLineOut& out) {
  // The id is turned into its number once, before the search, and the rows are compared with that.
  const int n = ColumnNumber(column);
  for (const ColumnRow<Line>& row : table) {
    if (row.column != n) continue;
    // Both forms are kept because a float holds whole numbers exactly only up to 16777216;
    // 16777217 would come back one lower. Integer columns are therefore cast from the double.
    const double exact = row.read(line);
    const auto v = static_cast<float>(exact);
    // Handled here because Emit knows only one or three decimals.
    if (row.format == Format::kTwoDecimals) {
      // Averages show two decimals and stop there.
      if (out.integer) *out.integer = RoundHalfUp(v);
      if (out.real) *out.real = v;
      FeRealText(out.text, v, 2);
      return;
    }
    // The cast to integer cuts off and does not round, so kInteger belongs on readers that give
    // whole numbers.
    Emit(row.format == Format::kInteger ? Integer(static_cast<std::int32_t>(exact)) : Real(v, row.format), out);
    return;
  }
  // An unknown column is written as a real 0 in all requested outputs, so a caller cannot tell it
  // from a statistic that is 0.
  Emit(Integer(0), out);
}

// a * 100 / b, 0 without a divisor.
double Percent(int a, int b) {
  // 3 of 8 gives 37.5. The zero test covers a player with no attempts, who shows 0.0 and not the
  // result of a division by zero.
  return b == 0 ? 0.0 : static_cast<double>(static_cast<float>(a) * 100.0f / static_cast<float>(b));
}

// A skater's match line.
template <auto F>
double SG(const SkaterGame& l) {
  // F is fixed at compile time, so each SG<...> is a function of its own that fits the read
  // pointer of a row.
  return l.Get(F);
}
// Sums and shares that the line does not offer as a method are worked out in the rows. There is no
// games-played row (32), so that column reads 0 for a match line.
constexpr ColumnRow<SkaterGame> kSkaterGame[] = {
    {1, [](const SkaterGame& l) -> double { return l.Goals(); }, Format::kInteger},
    {2, [](const SkaterGame& l) -> double { return l.Assists(); }, Format::kInteger},
    {3, [](const SkaterGame& l) -> double { return l.Points(); }, Format::kInteger},
    {4, SG<SkaterGame::shots>, Format::kInteger},
    {5, [](const SkaterGame& l) { return Percent(l.Goals(), l.Get(SkaterGame::shots)); }, Format::kOneDecimal},
    {7, SG<SkaterGame::plusMinus>, Format::kInteger},
    {10, [](const SkaterGame& l) -> double { return l.MinutesOnIce(); }, Format::kInteger},
    {11, [](const SkaterGame& l) -> double { return l.Get(SkaterGame::faceoffsWon) + l.Get(SkaterGame::faceoffsLost); },
     Format::kInteger},
    {12, SG<SkaterGame::faceoffsWon>, Format::kInteger},
    {13,
     [](const SkaterGame& l) {
       // Won out of won plus lost: 6 won and 4 lost give 60.0.
       return Percent(l.Get(SkaterGame::faceoffsWon), l.Get(SkaterGame::faceoffsWon) + l.Get(SkaterGame::faceoffsLost));
     },
     Format::kOneDecimal},
    {14, SG<SkaterGame::hitsGiven>, Format::kInteger},
    {15, SG<SkaterGame::hitsTaken>, Format::kInteger},
    {16, SG<SkaterGame::shotsOffFrame>, Format::kInteger},
    {17, [](const SkaterGame& l) -> double { return l.PenaltyMinutes(); }, Format::kInteger},
    {18, SG<SkaterGame::powerPlayGoals>, Format::kInteger},
    {22, SG<SkaterGame::shortHandedGoals>, Format::kInteger},
    {24,
     [](const SkaterGame& l) -> double {
       // Attempts are not read from a field but added up from scored and missed: 1 goal and 2
       // misses are 3 breakaways.
       return l.Get(SkaterGame::breakawayGoals) + l.Get(SkaterGame::breakawaysMissed);
     },
     Format::kInteger},
    {25, SG<SkaterGame::breakawayGoals>, Format::kInteger},
    {26,
     [](const SkaterGame& l) -> double {
       // Attempts again, built as for breakaways.
       return l.Get(SkaterGame::penaltyShotGoals) + l.Get(SkaterGame::penaltyShotsMissed);
     },
     Format::kInteger},
    {27, SG<SkaterGame::penaltyShotGoals>, Format::kInteger},
    {29, SG<SkaterGame::fightsDrawn>, Format::kInteger},
    {30, SG<SkaterGame::fightsLost>, Format::kInteger},
    {31, SG<SkaterGame::fightsWon>, Format::kInteger},
    {38, [](const SkaterGame& l) -> double { return l.Fights(); }, Format::kInteger},
    {119, SG<SkaterGame::oneTimerGoals>, Format::kInteger},
    {120,
     [](const SkaterGame& l) -> double {
       return l.Get(SkaterGame::oneTimerGoals) + l.Get(SkaterGame::oneTimersMissed);
     },
     Format::kInteger},
    {121,
     [](const SkaterGame& l) {
       // The divisor is the same sum that column 120 shows, so the two must change together. 2
       // goals and 6 misses give 25.0.
       return Percent(l.Get(SkaterGame::oneTimerGoals),
                      l.Get(SkaterGame::oneTimerGoals) + l.Get(SkaterGame::oneTimersMissed));
     },
     Format::kOneDecimal},
};

// A skater's season line.
template <auto F>
double SS(const SkaterSeason& l) {
  // Reads a stored field; SSM below calls a method of the line instead.
  return l.Get(F);
}
template <auto M>
double SSM(const SkaterSeason& l) {
  // M is a pointer to a member function without arguments, and its result is widened to double.
  return (l.*M)();
}
// Derived figures come from the season line's own methods and are not worked out here. Columns 13,
// 120 and 121 use methods named by field number; the match table fills the same columns with the
// faceoff share, the one-timer attempts and the one-timer share. A format belongs to its table:
// 138 is a three-place fraction here but a one-decimal percentage for teams and users.
constexpr ColumnRow<SkaterSeason> kSkaterSeason[] = {
    {1, SSM<&SkaterSeason::Goals>, Format::kInteger},
    {2, SSM<&SkaterSeason::Assists>, Format::kInteger},
    {3, SSM<&SkaterSeason::Points>, Format::kInteger},
    {4, SS<SkaterSeason::shots>, Format::kInteger},
    {5, SSM<&SkaterSeason::ShootingPercent>, Format::kOneDecimal},
    {7, SS<SkaterSeason::plusMinus>, Format::kInteger},
    {11, SSM<&SkaterSeason::FaceoffsTaken>, Format::kInteger},
    {12, SS<SkaterSeason::faceoffsWon>, Format::kInteger},
    {13, SSM<&SkaterSeason::Field7Percent>, Format::kOneDecimal},
    {17, SSM<&SkaterSeason::PenaltyMinutes>, Format::kInteger},
    {18, SS<SkaterSeason::powerPlayGoals>, Format::kInteger},
    {19, SS<SkaterSeason::powerPlayAssists>, Format::kInteger},
    {20, SSM<&SkaterSeason::SituationPointsA>, Format::kInteger},
    {22, SS<SkaterSeason::shortHandedGoals>, Format::kInteger},
    {23, SS<SkaterSeason::shortHandedAssists>, Format::kInteger},
    {29, SS<SkaterSeason::fightsDrawn>, Format::kInteger},
    {30, SS<SkaterSeason::fightsLost>, Format::kInteger},
    {31, SS<SkaterSeason::fightsWon>, Format::kInteger},
    {32, SS<SkaterSeason::gamesPlayed>, Format::kInteger},
    {34, SSM<&SkaterSeason::PointsPerGame>, Format::kPerGame},
    {35, SSM<&SkaterSeason::ShotsPerGame>, Format::kPerGame},
    {38, SSM<&SkaterSeason::MajorPenalties>, Format::kInteger},
    {40, SSM<&SkaterSeason::SituationPointsB>, Format::kInteger},
    {41, SSM<&SkaterSeason::SituationPointsBPercent>, Format::kFraction3},
    {42, SS<SkaterSeason::gameWinningGoals>, Format::kInteger},
    {119, SS<SkaterSeason::oneTimerGoals>, Format::kInteger},
    {120, SSM<&SkaterSeason::SumFields5And6>, Format::kInteger},
    {121, SSM<&SkaterSeason::Field6Percent>, Format::kOneDecimal},
    {138, SSM<&SkaterSeason::SituationPointsAPercent>, Format::kFraction3},
};

// A user's line of the match.
template <auto F>
double UG(const UserGame& l) {
  // The user line's counterpart of SG.
  return l.Get(F);
}
int UserGoals(const UserGame& l) {
  // Adds power-play, even-strength and short-handed goals: 1, 2 and 0 make 3. Columns 1, 3 and 5
  // all go through here, so they agree with each other.
  return l.Get(UserGame::powerPlayGoals) + l.Get(UserGame::evenGoals) + l.Get(UserGame::shortHandedGoals);
}
int UserAssists(const UserGame& l) {
  // The same three situations for assists, shared by columns 2 and 3.
  return l.Get(UserGame::powerPlayAssists) + l.Get(UserGame::evenAssists) + l.Get(UserGame::shortHandedAssists);
}
// Follows the column numbers of the skater's match table, but has no rows for 10, 16 and 38, which
// therefore read 0 for a user.
constexpr ColumnRow<UserGame> kUserGame[] = {
    {1, [](const UserGame& l) -> double { return UserGoals(l); }, Format::kInteger},
    {2, [](const UserGame& l) -> double { return UserAssists(l); }, Format::kInteger},
    {3, [](const UserGame& l) -> double { return UserGoals(l) + UserAssists(l); }, Format::kInteger},
    {4, UG<UserGame::shots>, Format::kInteger},
    {5, [](const UserGame& l) { return Percent(UserGoals(l), l.Get(UserGame::shots)); }, Format::kOneDecimal},
    {7, UG<UserGame::plusMinus>, Format::kInteger},
    {11, [](const UserGame& l) -> double { return l.Get(UserGame::faceoffsWon) + l.Get(UserGame::faceoffsLost); },
     Format::kInteger},
    {12, UG<UserGame::faceoffsWon>, Format::kInteger},
    {13,
     [](const UserGame& l) {
       // The divisor is the sum shown as column 11; with no faceoffs Percent gives 0.
       return Percent(l.Get(UserGame::faceoffsWon), l.Get(UserGame::faceoffsWon) + l.Get(UserGame::faceoffsLost));
     },
     Format::kOneDecimal},
    {14, UG<UserGame::hitsGiven>, Format::kInteger},
    {15, UG<UserGame::hitsTaken>, Format::kInteger},
    {17,
     [](const UserGame& l) -> double {
       // Each fight counts five minutes whatever its outcome, and each minor counts two. One fight
       // won, one drawn and three minors give 5 * 2 + 2 * 3 = 16.
       return 5 * (l.Get(UserGame::fightsWon) + l.Get(UserGame::fightsLost) + l.Get(UserGame::fightsDrawn)) +
              2 * l.Get(UserGame::minorPenalties);
     },
     Format::kInteger},
    {18, UG<UserGame::powerPlayGoals>, Format::kInteger},
    {22, UG<UserGame::shortHandedGoals>, Format::kInteger},
    {24,
     [](const UserGame& l) -> double { return l.Get(UserGame::breakawayGoals) + l.Get(UserGame::breakawaysMissed); },
     Format::kInteger},
    {25, UG<UserGame::breakawayGoals>, Format::kInteger},
    {26,
     [](const UserGame& l) -> double {
       return l.Get(UserGame::penaltyShotGoals) + l.Get(UserGame::penaltyShotsMissed);
     },
     Format::kInteger},
    {27, UG<UserGame::penaltyShotGoals>, Format::kInteger},
    {29, UG<UserGame::fightsDrawn>, Format::kInteger},
    {30, UG<UserGame::fightsLost>, Format::kInteger},
    {31, UG<UserGame::fightsWon>, Format::kInteger},
    {119, UG<UserGame::oneTimerGoals>, Format::kInteger},
    {120, [](const UserGame& l) -> double { return l.Get(UserGame::oneTimersMissed) + l.Get(UserGame::oneTimerGoals); },
     Format::kInteger},
    {121,
     [](const UserGame& l) {
       // Goals out of goals plus misses, the sum that column 120 shows.
       return Percent(l.Get(UserGame::oneTimerGoals),
                      l.Get(UserGame::oneTimersMissed) + l.Get(UserGame::oneTimerGoals));
     },
     Format::kOneDecimal},
};

// A goalie's match line.
template <auto F>
double G(const GoalieGame& l) {
  // The goalie match line's counterpart of SG.
  return l.Get(F);
}
// Scales the goals against to a full regulation game. With 12 regulation units a game is 60
// minutes, so 3 goals in 40 minutes give 3 / (40 / 60) = 4.5.
double GoalieGameGoalsAgainstAverage(const GoalieGame& l) {
  const int minutes = l.MinutesPlayed();
  // One unit stands for five minutes, which brings the regulation length to the same measure as
  // the minutes played.
  const int regulation = 5 * l.Get(GoalieGame::regulationUnits);
  // Either zero would lead to a division by zero: no minutes make the ratio below 0, and no
  // regulation length breaks the ratio itself.
  if (minutes == 0 || regulation == 0) return 0.0f;
  return static_cast<float>(l.Get(GoalieGame::goalsAgainst)) /
         (static_cast<float>(minutes) / static_cast<float>(regulation));
}
// The match line stores the shots faced and gets the saves from a method; in the season table it
// is the other way round.
constexpr ColumnRow<GoalieGame> kGoalieGame[] = {
    {1, G<GoalieGame::goals>, Format::kInteger},
    {2, G<GoalieGame::assists>, Format::kInteger},
    {3, [](const GoalieGame& l) -> double { return static_cast<float>(l.Points()); }, Format::kInteger},
    {10, [](const GoalieGame& l) -> double { return static_cast<float>(l.MinutesPlayed()); }, Format::kInteger},
    {52, G<GoalieGame::shotsFaced>, Format::kInteger},
    {53, [](const GoalieGame& l) -> double { return static_cast<float>(l.Saves()); }, Format::kInteger},
    {54,
     [](const GoalieGame& l) -> double {
       // This is a share from 0 to 1, not a percentage: 19 saves on 21 shots give 0.9048, shown as
       // .905. No shots give 0.
       const int shots = l.Get(GoalieGame::shotsFaced);
       return shots == 0 ? 0.0f : static_cast<float>(l.Saves()) / static_cast<float>(shots);
     },
     Format::kFraction3},
    {55, G<GoalieGame::goalsAgainst>, Format::kInteger},
    {162, GoalieGameGoalsAgainstAverage, Format::kTwoDecimals},
};

// A goalie's season line.
template <auto F>
double GS(const GoalieSeason& l) {
  // The goalie season line's counterpart of SG.
  return l.Get(F);
}
// Columns 54 and 162 use the same formats as in the match table, so match and season figures read
// alike; the calculation itself lies in the season line's methods.
constexpr ColumnRow<GoalieSeason> kGoalieSeason[] = {
    {10, GS<GoalieSeason::minutesPlayed>, Format::kInteger},
    {32, GS<GoalieSeason::gamesPlayed>, Format::kInteger},
    {52, [](const GoalieSeason& l) -> double { return static_cast<float>(l.ShotsAgainst()); }, Format::kInteger},
    {53, GS<GoalieSeason::saves>, Format::kInteger},
    {54, [](const GoalieSeason& l) -> double { return l.SavePercentage(); }, Format::kFraction3},
    {55, GS<GoalieSeason::goalsAgainst>, Format::kInteger},
    {59, GS<GoalieSeason::wins>, Format::kInteger},
    {60, GS<GoalieSeason::losses>, Format::kInteger},
    {61, GS<GoalieSeason::ties>, Format::kInteger},
    {65, GS<GoalieSeason::shutouts>, Format::kInteger},
    {66, [](const GoalieSeason& l) -> double { return l.Word0TopPerGame(); }, Format::kPerGame},
    {67, [](const GoalieSeason& l) -> double { return l.Word2MidAverage(); }, Format::kPerGame},
    {125, GS<GoalieSeason::goalsForInNet>, Format::kInteger},
    {162, [](const GoalieSeason& l) -> double { return l.GoalsAgainstAverage(); }, Format::kTwoDecimals},
};

// A team's season: the special-teams record and the season record beside it.
struct TeamLine {
  // Held by reference, so a TeamLine must not outlive the record. It is built for a single Cell
  // call.
  const Special& special;
  // May be null; the readers below then give 0 for what comes from it.
  const Season* season;
};
template <auto F>
double T(const TeamLine& l) {
  // Reads a stored field of the season record, or 0 without one.
  return l.season ? l.season->Get(F) : 0;
}
template <auto M>
double TS(const TeamLine& l) {
  // Calls a method of the season record under the same null rule.
  return l.season ? (l.season->*M)() : 0;
}
template <auto M>
double R(const TeamLine& l) {
  // Needs no null test, because the special-teams record is a reference.
  return (l.special.*M)();
}
// Two records feed one table. Rows using R come from the special-teams record and keep their
// values when the season record is missing; the others then show 0. A new row that reads the
// season record in a lambda must test for null itself, as 133, 161 and 162 do.
constexpr ColumnRow<TeamLine> kSeasonTeam[] = {
    {3, TS<&Season::Points>, Format::kInteger},
    {32, TS<&Season::GamesPlayed>, Format::kInteger},
    {18, R<&Special::PowerPlayGoals>, Format::kInteger},
    {55, T<Season::goalsAgainst>, Format::kInteger},
    {125, T<Season::goalsFor>, Format::kInteger},
    {59, TS<&Season::Wins>, Format::kInteger},
    {60, TS<&Season::Losses>, Format::kInteger},
    {61, TS<&Season::Ties>, Format::kInteger},
    {68, T<Season::homeWins>, Format::kInteger},
    {69, T<Season::homeLosses>, Format::kInteger},
    {70, T<Season::homeTies>, Format::kInteger},
    {71, T<Season::awayWins>, Format::kInteger},
    {72, T<Season::awayLosses>, Format::kInteger},
    {73, T<Season::awayTies>, Format::kInteger},
    {74, T<Season::lastTenWins>, Format::kInteger},
    {75, T<Season::lastTenLosses>, Format::kInteger},
    {76, T<Season::lastTenTies>, Format::kInteger},
    {77, T<Season::conferenceWins>, Format::kInteger},
    {78, T<Season::conferenceLosses>, Format::kInteger},
    {79, T<Season::conferenceTies>, Format::kInteger},
    // The game-situation counters, 80 to 112.
    {80, T<Season::overtimeWins>, Format::kInteger},
    {81, T<Season::overtimeLosses>, Format::kInteger},
    {82, T<Season::overtimeTies>, Format::kInteger},
    {83, T<Season::leadAfter1Wins>, Format::kInteger},
    {84, T<Season::leadAfter1Losses>, Format::kInteger},
    {85, T<Season::leadAfter1Ties>, Format::kInteger},
    {86, T<Season::leadAfter2Wins>, Format::kInteger},
    {87, T<Season::leadAfter2Losses>, Format::kInteger},
    {88, T<Season::leadAfter2Ties>, Format::kInteger},
    {89, T<Season::trailAfter1Wins>, Format::kInteger},
    {90, T<Season::trailAfter1Losses>, Format::kInteger},
    {91, T<Season::trailAfter1Ties>, Format::kInteger},
    {92, T<Season::trailAfter2Wins>, Format::kInteger},
    {93, T<Season::trailAfter2Losses>, Format::kInteger},
    {94, T<Season::trailAfter2Ties>, Format::kInteger},
    {95, T<Season::levelAfter1Wins>, Format::kInteger},
    {96, T<Season::levelAfter1Losses>, Format::kInteger},
    {97, T<Season::levelAfter1Ties>, Format::kInteger},
    {98, T<Season::levelAfter2Wins>, Format::kInteger},
    {99, T<Season::levelAfter2Losses>, Format::kInteger},
    {100, T<Season::levelAfter2Ties>, Format::kInteger},
    {101, T<Season::scoredFirstWins>, Format::kInteger},
    {102, T<Season::scoredFirstLosses>, Format::kInteger},
    {103, T<Season::scoredFirstTies>, Format::kInteger},
    {104, T<Season::opponentFirstWins>, Format::kInteger},
    {105, T<Season::opponentFirstLosses>, Format::kInteger},
    {106, T<Season::opponentFirstTies>, Format::kInteger},
    {107, T<Season::winsVsWinning>, Format::kInteger},
    {108, T<Season::lossesVsWinning>, Format::kInteger},
    {109, T<Season::tiesVsWinning>, Format::kInteger},
    {110, T<Season::winsVsLosing>, Format::kInteger},
    {111, T<Season::lossesVsLosing>, Format::kInteger},
    {112, T<Season::tiesVsLosing>, Format::kInteger},
    {133, [](const TeamLine& l) -> double { return l.season ? l.season->PointsPercent() : 0.0f; }, Format::kFraction3},
    {137, R<&Special::PowerPlayChances>, Format::kInteger},
    {143, R<&Special::TimesShortHanded>, Format::kInteger},
    {145, R<&Special::PowerPlayGoalsAgainst>, Format::kInteger},
    // The home and road shares read crosswise: 139 the home's, 140 the road's.
    {138, R<&Special::PowerPlayPercent>, Format::kOneDecimal},
    {139, R<&Special::PowerPlayPercentB>, Format::kOneDecimal},
    {140, R<&Special::PowerPlayPercentA>, Format::kOneDecimal},
    {146, R<&Special::PenaltyKillPercent>, Format::kOneDecimal},
    {147, R<&Special::PenaltyKillPercentB>, Format::kOneDecimal},
    {148, R<&Special::PenaltyKillPercentA>, Format::kOneDecimal},
    {161, [](const TeamLine& l) -> double { return l.season ? l.season->GoalsForPerGame() : 0.0f; },
     Format::kTwoDecimals},
    {162, [](const TeamLine& l) -> double { return l.season ? l.season->GoalsAgainstPerGame() : 0.0f; },
     Format::kTwoDecimals},
    {163, T<Season::longestWinStreak>, Format::kInteger},
    {164, T<Season::longestLossStreak>, Format::kInteger},
    {165, T<Season::longestUnbeatenStreak>, Format::kInteger},
    {166, T<Season::longestWinlessStreak>, Format::kInteger},
};

// A user's profile: 32-bit counters by word.
template <int N>
double W(const Profile& p) {
  // N is the index of the counter in the profile, not a column number.
  return p.Word(N);
}
template <auto M>
double P(const Profile& p) {
  // For figures the profile works out from its counters.
  return (p.*M)();
}
// Word order and column order differ, so a row cannot be worked out from its neighbours: column
// 119 is word 5 and 120 is word 4, and columns 143, 144 and 145 are words 57, 55 and 56. Columns
// 74 to 76 likewise take the last-ten counts of 3, 1 and 2, in that order.
constexpr ColumnRow<Profile> kUserProfile[] = {
    {1, W<0>, Format::kInteger},
    {2, W<1>, Format::kInteger},
    {4, W<2>, Format::kInteger},
    {7, W<3>, Format::kInteger},
    {3, P<&Profile::SumCounters0And1>, Format::kInteger},
    {5, P<&Profile::Ratio0To2Percent>, Format::kOneDecimal},
    {13, P<&Profile::Ratio7To6Percent>, Format::kOneDecimal},
    {121, P<&Profile::Ratio5To4Percent>, Format::kOneDecimal},
    {11, W<6>, Format::kInteger},
    {12, W<7>, Format::kInteger},
    {17, W<8>, Format::kInteger},
    {38, W<9>, Format::kInteger},
    {18, W<10>, Format::kInteger},
    {22, W<11>, Format::kInteger},
    {42, W<12>, Format::kInteger},
    {119, W<5>, Format::kInteger},
    {120, W<4>, Format::kInteger},
    {32, P<&Profile::GamesPlayed>, Format::kInteger},
    {59, P<&Profile::Wins>, Format::kInteger},
    {60, P<&Profile::Losses>, Format::kInteger},
    {61, P<&Profile::Ties>, Format::kInteger},
    {68, W<20>, Format::kInteger},
    {69, W<21>, Format::kInteger},
    {70, W<22>, Format::kInteger},
    {71, W<23>, Format::kInteger},
    {72, W<24>, Format::kInteger},
    {73, W<25>, Format::kInteger},
    {74, P<&Profile::Last10CountOf3>, Format::kInteger},
    {75, P<&Profile::Last10CountOf1>, Format::kInteger},
    {76, P<&Profile::Last10CountOf2>, Format::kInteger},
    {80, W<26>, Format::kInteger},
    {81, W<27>, Format::kInteger},
    {82, W<28>, Format::kInteger},
    {133, P<&Profile::PointsPercent>, Format::kFraction3},
    {137, W<54>, Format::kInteger},
    {141, W<58>, Format::kInteger},
    {142, W<59>, Format::kInteger},
    {143, W<57>, Format::kInteger},
    {144, W<55>, Format::kInteger},
    {145, W<56>, Format::kInteger},
    {138, P<&Profile::Ratio55To54Percent>, Format::kOneDecimal},
    {146, P<&Profile::Remainder57Percent>, Format::kOneDecimal},
    {170, W<14>, Format::kInteger},
    {171, W<15>, Format::kInteger},
    {172, W<16>, Format::kInteger},
    {173, W<17>, Format::kInteger},
    {176, W<18>, Format::kInteger},
    {177, W<19>, Format::kInteger},
};

// Kept out of the tables, since a row's reader returns one number. The team and user functions
// must test for it before they call Cell, which would show 0.
constexpr int kStreakColumn = 136;

// The kind reaches only the text. In the numeric outputs a streak of 3 is 3 whatever its kind, so
// sorting by them does not separate the kinds.
void Streak(int count, int kind, const FeLineOut& out) {
  if (out.integer) *out.integer = count;
  if (out.real) *out.real = static_cast<float>(count);
  FeStreakText(count, kind, out.text);
}

}  // namespace

void FeStreakText(int count, int kind, std::span<char> text) {
  // An empty span has no room even for the terminator.
  if (text.empty()) return;
  // No streak shows a dash, whatever the kind says.
  if (count <= 0) {
    core::FormatString(text.data(), text.size(), "%s", "-");
    return;
  }
  // Language text ids indexed by the streak's kind, so their order must match the values stored as
  // kind.
  static constexpr std::uint32_t kWords[4] = {17316743, 14813566, 16776403, 6974983};
  // The range test comes before the indexing, and a kind outside 0 to 3 or a missing language text
  // falls back to a fixed string. The count is written in either case.
  const char* word = kind >= 0 && kind < 4 && gui::g_LanguageText ? gui::g_LanguageText->GetText(kWords[kind]) : "";
  // Word and count are joined without a space, so any gap between them has to be part of the word.
  core::FormatString(text.data(), text.size(), "%s%d", word, count);
}

// The type of the line and the table must agree, which Cell's template parameter enforces at
// compile time.
void FeMatchSkaterLineCell(const league::SkaterGameLine& line, CellColumnId column, const FeLineOut& out) {
  Cell(kSkaterGame, line, column, out);
}

void FeSeasonSkaterLineCell(const league::SkaterSeasonLine& line, CellColumnId column, const FeLineOut& out) {
  Cell(kSkaterSeason, line, column, out);
}

void FeUserMatchLineCell(const league::UserGameLine& line, CellColumnId column, const FeLineOut& out) {
  Cell(kUserGame, line, column, out);
}

void FeMatchGoalieLineCell(const league::GoalieGameLine& line, CellColumnId column, const FeLineOut& out) {
  Cell(kGoalieGame, line, column, out);
}

void FeSeasonGoalieLineCell(const league::GoalieSeasonLine& line, CellColumnId column, const FeLineOut& out) {
  Cell(kGoalieSeason, line, column, out);
}

// The season record may be null, while the special-teams record is required.
void FeSeasonTeamLineCell(const league::TeamSpecialTeams& special, const league::TeamSeasonStats* season,
                          CellColumnId column, const FeLineOut& out) {
  if (ColumnNumber(column) == kStreakColumn) {
    // Without a season record the count is 0, which FeStreakText shows as a dash.
    Streak(season ? season->Get(Season::streakLength) : 0, season ? season->Get(Season::streakKind) : 0, out);
    return;
  }
  // The temporary TeamLine lives until Cell returns, which is long enough because Cell keeps
  // nothing.
  Cell(kSeasonTeam, TeamLine{special, season}, column, out);
}

void FeUserProfileLineCell(const league::UserProfile& profile, CellColumnId column, const FeLineOut& out) {
  if (ColumnNumber(column) == kStreakColumn) {
    // The count is word 61 and the kind is word 60, the reverse of the argument order one might
    // expect from the indexes.
    Streak(profile.Word(61), profile.Word(60), out);
    return;
  }
  Cell(kUserProfile, profile, column, out);
}

}  // namespace frontend
