/*
 * Reads and writes the text fields of packed records and finds the tables that describe them. One
 * constant array lists the record layouts; the id lookup and AllLayouts read it, and compile-time
 * checks walk it, so an unsound table stops the build. FindField then resolves a name within one
 * layout to the descriptor that GetText and SetText take.
 */
#include "league/record_layout.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "league/records.h"

namespace league {

// The view points into the record, so it is valid only as long as those bytes stay in place. A
// text that fills its whole capacity has no terminator, and the width ends the scan.
std::string_view GetText(const std::uint8_t* rec, const FieldDesc& f) {
  const char* p = reinterpret_cast<const char*>(rec + f.at);
  std::size_t len = 0;
  while (len < f.width && p[len] != '\0') ++len;
  return std::string_view(p, len);
}

void SetText(std::uint8_t* rec, const FieldDesc& f, std::string_view text) {
  // One byte stays reserved for the terminator: width 8 and a 10-character text give n = 7. Width
  // 0 is handled apart because 0 - 1u would wrap to a huge limit.
  const std::size_t n = std::min<std::size_t>(text.size(), f.width ? f.width - 1u : 0u);
  std::size_t len = 0;
  while (len < n && text[len] != '\0') ++len;
  std::memcpy(rec + f.at, text.data(), len);
  // Clearing the tail supplies the terminator and wipes what a longer earlier text left.
  std::memset(rec + f.at + len, 0, f.width - len);
}

namespace {
constexpr std::array<const RecordLayout*, 35> kLayouts = {
    &SkaterSeasonLine::kLayout, &SkaterRecord::kLayout,      &GameSkater::kLayout,
    &GameSkaterHistory::kLayout, &GoalieSeasonLine::kLayout, &GoalieRecord::kLayout,
    &GameGoalie::kLayout,        &GameGoalieHistory::kLayout, &TeamSpecialTeams::kLayout,
    &TeamSeasonStats::kLayout,   &TeamRecord::kLayout,        &GameTeam::kLayout,
    &TeamHistoryLine::kLayout,   &CoachRecord::kLayout,       &SkaterGameLine::kLayout,
    &GoalieGameLine::kLayout,    &TeamGameStats::kLayout,     &UserGameLine::kLayout,
    &SeasonInjury::kLayout,      &LineSlot::kLayout,          &RosterSlot::kLayout,
    &ScheduleRecord::kLayout,    &LocationRecord::kLayout,    &SeasonHeader::kLayout,
    &LeagueDef::kLayout,         &ConferenceDef::kLayout,     &DivisionDef::kLayout,
    &GameHeader::kLayout,        &GoalLogEntry::kLayout,      &GameInjury::kLayout,
    &UserProfile::kLayout,       &SkaterHistoryLine::kLayout, &GoalieHistoryLine::kLayout,
    &HeadToHeadRecord::kLayout,  &RivalryRecord::kLayout,
};

// Compile-time checks of every table: fields inside the record, line fields first
// and numbered 1, 2, 3 ... in order.
constexpr bool LayoutIsSound(const RecordLayout& l) {
  int expectLine = 1;
  for (const FieldDesc& f : l.fields) {
    if (f.IsText()) {
      if (f.width == 0 || f.at + f.width > l.size) return false;
    } else {
      // GetRawBits loads a single word, so a number may not cross one: bit 25 with width 7 ends at
      // 32 and passes, width 8 fails.
      if (f.at % 4 != 0 || f.at + 4 > l.size || f.width == 0 || f.bit + f.width > 32) return false;
    }
    if (f.line != 0) {
      if (f.line != expectLine) return false;
      ++expectLine;
    } else {
      expectLine = 1000;  // no line field may follow a line-less one
    }
  }
  return true;
}
constexpr bool AllLayoutsSound() {
  for (const RecordLayout* l : kLayouts)
    if (!LayoutIsSound(*l)) return false;
  return true;
}
static_assert(AllLayoutsSound(), "a record layout has a field outside its record or out of line order");
static_assert(sizeof(SkaterRecord) == 148 && sizeof(GoalieRecord) == 144 && sizeof(UserProfile) == 276 &&
              sizeof(GameSkater) == 68 && sizeof(GameInjury) == 4);
}  // namespace

const RecordLayout* LayoutForTableId(int tableId) {
  // Table ids have gaps, so they are compared and not used as array positions.
  for (const RecordLayout* l : kLayouts)
    if (l->tableId == tableId) return l;
  return nullptr;
}

std::span<const RecordLayout* const> AllLayouts() { return kLayouts; }

const FieldDesc* FindField(const RecordLayout& layout, std::string_view name) {
  for (const FieldDesc& f : layout.fields)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace league
