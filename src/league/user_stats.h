#pragma once
// The user field ids: 0-81 compare user profiles, 219-253 the users' lines of a match.
#include "league/records.h"
#include "league/stat_fields.h"

namespace league {

inline constexpr StatFieldId kUserFieldFirst = 0, kUserFieldLast = 81;
inline constexpr StatFieldId kUserGameFieldFirst = 219, kUserGameFieldLast = 253;

// 1 when a ranks before b (larger first), -1 after, 0 level or an id out of range.
int CompareUserField(const UserProfile& a, const UserProfile& b, StatFieldId id);
int CompareUserGameField(const UserGameLine& a, const UserGameLine& b, StatFieldId id);

}  // namespace league
