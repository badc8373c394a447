/*
 * Answers requests for one statistic of one team or goalie, the team values coming from the
 * league's record tables. A request enters through FeStatValueProvider, directly or by way of
 * FeStatInt, FeStatReal and FeStatText, and is routed by period and subject to a provider that
 * picks the value by column number. The provider passes it to FeStatWriteInt or FeStatWriteReal,
 * which fill just the outputs the caller wants. Nothing is kept between calls: a team's tables are
 * looked up afresh on each request, and a team without a record of the match reads as 0.
 */
#include "frontend/fe_stat_values.h"

#include <array>
#include <cmath>

#include "core/format.h"
#include "frontend/fe_league.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using league::TeamGameStats;
using league::TeamSeasonStats;

league::League* Records() { return GetFeLeague().Records(); }

// A team's position (from 1) in a list of at most `Shown` ids; 0 when it is not among them.
template <std::size_t Shown, class Lister>
int PositionIn(int team, Lister list) {
  // The unused entries stay 0, which is also a valid team id, so the search must stop at the count
  // the lister returns or team 0 could be found in the filler.
  std::array<std::int32_t, Shown> ids{};
  const int count = list(std::span<std::int32_t>(ids));
  // The second limit keeps the loop inside the array should a lister return more ids than the
  // array holds.
  for (int i = 0; i < count && i < static_cast<int>(Shown); ++i)
    if (ids[static_cast<std::size_t>(i)] == team) return i + 1;
  return 0;
}

// The match's home team's face-off percentage, for both teams' column 13.
float HomeFaceoffPercent(league::League& l) {
  // The home team's id comes from the match's first header record and leads to that team's line in
  // the match statistics. A missing table, header or line gives 0.0.
  auto* headers = l.Get<league::GameHeaderTable>(league::slot::kGameHeader);
  auto* stats = l.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  const league::GameHeader* header = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
  const TeamGameStats* home =
      header && stats ? stats->FindByTeam(static_cast<int>(header->Get(league::GameHeader::homeTeam))) : nullptr;
  return home ? home->FaceoffPercent() : 0.0f;
}

}  // namespace

// The number is stored as its 32-bit pattern while the text is printed signed: -1 is stored as
// 0xFFFFFFFF but reads "-1". The real output is never touched here, so a caller asking for a real
// must set its own starting value.
void FeStatWriteInt(const FeStatOut& out, std::int64_t value) {
  if (out.integer) *out.integer = static_cast<std::uint32_t>(value);
  if (!out.text.empty()) core::FormatString(out.text.data(), out.text.size(), "%d", static_cast<int>(value));
}

// The integer output is left as it was. An empty text needs no test here because FeRealText
// returns at once on one.
void FeStatWriteReal(const FeStatOut& out, float value) {
  if (out.real) *out.real = value;
  FeRealText(out.text, value, 1);
}

void FeRealText(std::span<char> text, float value, int decimals) {
  if (text.empty()) return;
  // Indexed by the number of decimals: half a unit of the last digit shown, so entry 1 is 0.05.
  // Entry 0 is only a filler, since d is held to 1 to 3.
  static constexpr double kHalf[4] = {0.5, 0.05, 0.005, 0.0005};
  const int d = decimals < 1 ? 1 : decimals > 3 ? 3 : decimals;
  const double v = static_cast<double>(value);
  // The half is added away from zero and the formatter then cuts the rest. With three decimals, a
  // float just under 0.905 becomes about 0.9055 and shows as 0.905; a negative value has the half
  // subtracted for the same effect.
  const double shown = v + (v < 0 ? -kHalf[d] : kHalf[d]);
  switch (d) {
    case 1:
      core::FormatString(text.data(), text.size(), "%.1r", shown);
      break;
    case 2:
      core::FormatString(text.data(), text.size(), "%.2r", shown);
      break;
    default:
      core::FormatString(text.data(), text.size(), "%.3r", shown);
      break;
  }
}

float FeHomeFaceoffShare(float home_percent) {
  // Adding 0.05 before cutting to whole tenths rounds to the nearest tenth: 57.142 gives 571.92,
  // cut to 571, so 57.1. The away team then shows 42.9.
  return static_cast<float>(std::trunc((home_percent + 0.05f) * 10.0f)) * 0.1f;
}

bool FeMatchTeamValue(CellColumnId column, std::uint32_t team, const FeStatOut& out) {
  league::League* l = Records();
  auto* stats = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
  const TeamGameStats* s = stats ? stats->FindByTeam(static_cast<int>(team)) : nullptr;
  const int n = ColumnNumber(column);
  // A team with no line in the match still counts as served: the integer and text become 0 and the
  // result is true, while a wanted real is left unwritten, even for the percentage columns.
  if (!s) {
    FeStatWriteInt(out, 0);
    return true;
  }
  using T = TeamGameStats;
  switch (n) {
    case 1: return FeStatWriteInt(out, s->Get(T::goals)), true;
    case 11: return FeStatWriteInt(out, s->FaceoffsTaken()), true;
    case 12: return FeStatWriteInt(out, s->Get(T::faceoffsWon)), true;
    case 13: {
      // The home team keeps its rounded share; the away team gets the rest of 100.
      auto* headers = l->Get<league::GameHeaderTable>(league::slot::kGameHeader);
      const league::GameHeader* header = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
      // Both teams' answers start from the same rounded home share. Rounding each team's own
      // percentage separately could give two texts that do not add up to 100.0.
      const float home = FeHomeFaceoffShare(HomeFaceoffPercent(*l));
      const bool is_home = header && static_cast<std::uint32_t>(header->Get(league::GameHeader::homeTeam)) == team;
      return FeStatWriteReal(out, is_home ? home : 100.0f - home), true;
    }
    case 14: return FeStatWriteInt(out, s->Get(T::hits)), true;
    case 16: return FeStatWriteInt(out, s->Get(T::shotsOffFrame)), true;
    case 17: return FeStatWriteInt(out, s->PenaltyMinutes()), true;
    case 18: return FeStatWriteInt(out, s->Get(T::powerPlayGoals)), true;
    case 22: return FeStatWriteInt(out, s->Get(T::shortHandedGoals)), true;
    case 24: return FeStatWriteInt(out, s->PairTotalB()), true;
    case 25: return FeStatWriteInt(out, s->Get(T::breakawayGoals)), true;
    case 26: return FeStatWriteInt(out, s->PairTotalC()), true;
    case 27: return FeStatWriteInt(out, s->Get(T::penaltyShotGoals)), true;
    case 36:
      return FeStatWriteReal(out, s->ShootingPercent()), true;
    case 113: return FeStatWriteInt(out, s->Shots()), true;
    case 115: return FeStatWriteInt(out, s->TimeA()), true;
    case 116: return FeStatWriteInt(out, s->TimeB()), true;
    case 119: return FeStatWriteInt(out, s->Get(T::oneTimerGoals)), true;
    case 120: return FeStatWriteInt(out, s->PairTotalA()), true;
    case 122: return FeStatWriteInt(out, s->CountersTotal()), true;
    case 123: return FeStatWriteInt(out, s->Get(T::passesCompleted)), true;
    case 124:
      return FeStatWriteReal(out, s->FirstCounterPercent()), true;
    case 137: return FeStatWriteInt(out, s->Get(T::powerPlayOpportunities)), true;
    case 239: return FeStatWriteInt(out, s->Get(T::shotsBlocked)), true;
    default:
      // 117 and 118 are 0; 21, 114, 121 and 143 are served without a value of their own.
      return FeStatWriteInt(out, 0), true;
  }
}

bool FeSeasonTeamValue(CellColumnId column, std::uint32_t team, const FeStatOut& out) {
  league::League* l = Records();
  auto* stats = l ? l->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
  // The record may be null, when the league, the table or the team's line is missing. Each case
  // that reads it therefore falls back to 0, while columns 167 and 168 do not use it at all.
  const TeamSeasonStats* s = stats ? stats->FindByTeam(static_cast<int>(team)) : nullptr;
  const int id = static_cast<int>(team);
  switch (ColumnNumber(column)) {
    case 3: return FeStatWriteInt(out, s ? s->Points() : 0), true;
    case 32: return FeStatWriteInt(out, s ? s->GamesPlayed() : 0), true;
    case 55: return FeStatWriteInt(out, s ? s->Get(TeamSeasonStats::goalsAgainst) : 0), true;
    case 59: return FeStatWriteInt(out, s ? s->Wins() : 0), true;
    case 60: return FeStatWriteInt(out, s ? s->Losses() : 0), true;
    case 61: return FeStatWriteInt(out, s ? s->Ties() : 0), true;
    case 125: return FeStatWriteInt(out, s ? s->Get(TeamSeasonStats::goalsFor) : 0), true;
    case 167: {
      // Among the first 15 of its conference's seeding.
      const league::ConferenceDef* conference = l ? l->GetTeamConference(id) : nullptr;
      const int conference_id = conference ? static_cast<int>(conference->Get(league::ConferenceDef::id)) : -1;
      // PositionIn runs the lambda on its own 15-entry array. A team seeded 16th or lower is not
      // found there and gets 0, as does a team without a conference.
      const int place = conference ? PositionIn<15>(id, [&](std::span<std::int32_t> ids) {
        return l->ConferenceSeedOrder(ids, conference_id);
      }) : 0;
      return FeStatWriteInt(out, place), true;
    }
    case 168: {
      // Among the first 6 of its division's standing.
      const league::DivisionDef* division = l ? l->GetTeamDivision(id) : nullptr;
      const int division_id = division ? static_cast<int>(division->Get(league::DivisionDef::id)) : -1;
      // Works like column 167 but with a 6-entry array: the third id listed gives 3, and a team
      // without a division gives 0.
      const int place = division ? PositionIn<6>(id, [&](std::span<std::int32_t> ids) {
        return l->ListDivisionTeamIds(ids, division_id);
      }) : 0;
      return FeStatWriteInt(out, place), true;
    }
    default:
      // Every other column is served as 0.
      return FeStatWriteInt(out, 0), true;
  }
}

// A goalie's match and season values are 0 for every column: both write their outputs
// (the match's must too, so a caller never formats a buffer nothing wrote).
bool FeMatchGoalieValue(CellColumnId, std::uint32_t, const FeStatOut& out) { return FeStatWriteInt(out, 0), true; }
bool FeSeasonGoalieValue(CellColumnId, std::uint32_t, const FeStatOut& out) { return FeStatWriteInt(out, 0), true; }

// The key is a team id for kStatTeam and a player id for kStatGoalie. kStatSkater matches no
// branch, so asking for a skater gives false with every output untouched.
bool FeStatValueProvider(int period, int subject, CellColumnId column, std::uint32_t key, const FeStatOut& out) {
  if (subject == kStatTeam && period == kStatMatch) return FeMatchTeamValue(column, key, out);
  if (subject == kStatTeam && period == kStatSeason) return FeSeasonTeamValue(column, key, out);
  if (subject == kStatGoalie && period == kStatMatch) return FeMatchGoalieValue(column, key, out);
  if (subject == kStatGoalie && period == kStatSeason) return FeSeasonGoalieValue(column, key, out);
  return false;
}

// True means the column was served, not that the integer was written: columns answered as a real,
// such as 13, 36 and 124, fill only the text here.
bool FeStatInt(int period, int subject, CellColumnId column, std::uint32_t key, std::uint32_t* integer,
               std::span<char> text) {
  return FeStatValueProvider(period, subject, column, key, FeStatOut{integer, nullptr, text});
}

// The reverse holds for reals: an integer column leaves *real as the caller set it and fills only
// the text.
bool FeStatReal(int period, int subject, CellColumnId column, std::uint32_t key, float* real, std::span<char> text) {
  return FeStatValueProvider(period, subject, column, key, FeStatOut{nullptr, real, text});
}

bool FeStatText(int period, int subject, CellColumnId column, std::uint32_t key, std::span<char> text) {
  return FeStatValueProvider(period, subject, column, key, FeStatOut{nullptr, nullptr, text});
}

}  // namespace frontend
