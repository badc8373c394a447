#pragma once
// Statistic field ids and the compare-by-field functions behind every sorted list,
// leader board and statistic caption. Each returns 1 when a ranks before b, -1 when b
// ranks before a, 0 when level or the id is outside the function's range.
#include <cstddef>
#include <span>

#include "league/records.h"

namespace league {

using StatFieldId = int;

inline constexpr StatFieldId kSkaterFieldFirst = 0, kSkaterFieldLast = 33;
inline constexpr StatFieldId kGoalieFieldFirst = 34, kGoalieFieldLast = 48;
inline constexpr StatFieldId kSkatersByName = 128, kSkatersByPosition = 129;
inline constexpr StatFieldId kSkaterGameFieldFirst = 130, kSkaterGameFieldLast = 165;
inline constexpr StatFieldId kGoaliesByName = 166, kGoaliesByName2 = 167;
inline constexpr StatFieldId kGoalieGameFieldFirst = 168, kGoalieGameFieldLast = 177;

// minGames: for the rate ids that need it (29, 45, 46), a record with at least this
// many games ranks before one with fewer (League::GetSortMinGames, 0 outside top lists).
int CompareSkaterField(const SkaterSeasonLine& a, const SkaterSeasonLine& b, StatFieldId id, int minGames = 0);
int CompareGoalieField(const GoalieSeasonLine& a, const GoalieSeasonLine& b, StatFieldId id, int minGames = 0);
int CompareSkaterGameField(const SkaterGameLine& a, const SkaterGameLine& b, StatFieldId id);
int CompareGoalieGameField(const GoalieGameLine& a, const GoalieGameLine& b, StatFieldId id);
// The name and position orders (128, 129) of game skaters and the name order (166,
// 167) of game goalies, on the game roster records.
int CompareGameSkaterOrder(const GameSkater& a, const GameSkater& b, StatFieldId id);
int CompareGameGoalieOrder(const GameGoalie& a, const GameGoalie& b, StatFieldId id);

// The one ordering rule of every list: the record goes before the first placed
// record it compares greater than, else after the last, so level records keep their
// input order. out holds count placed records; when it is full, a record that ranks
// before a placed one pushes the last one out, so a short span keeps the best.
template <class T, class Compare>
void InsertRanked(std::span<T*> out, std::size_t& count, T* record, Compare compare) {
  std::size_t at = count;
  for (std::size_t i = 0; i < count; ++i)
    if (compare(*record, *out[i]) == 1) {
      at = i;
      break;
    }
  if (at >= out.size()) return;
  const std::size_t last = count < out.size() ? count : out.size() - 1;
  for (std::size_t i = last; i > at; --i) out[i] = out[i - 1];
  out[at] = record;
  if (count < out.size()) ++count;
}

}  // namespace league
