#include "frontend/fe_cell_text.h"

#include "core/format.h"
#include "frontend/fe_league.h"
#include "gui/language_text.h"

namespace frontend {

namespace {

// The suffix of every start time (matches start in the evening).
constexpr std::uint32_t kTextTimeSuffix = 5317091;
// A value the team record uses for "no such jersey".
constexpr int kNoJersey = 0x63;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

std::string Number(int value) {
  char text[16];
  core::FormatString(text, "%d", value);
  return text;
}

// Teams 18 and 19 share a place, so their short names are their fixed names; the
// national list names team 34 by its fixed (shorter) name too.
std::string ShortName(const FeTeamCard& card, bool national_list) {
  const bool own = card.id == 18 || card.id == 19 || (national_list && card.id == 34);
  return own && !card.fixed_name.empty() ? card.fixed_name : card.place;
}

std::string FullName(const FeTeamCard& card) {
  char text[64];
  if (card.id == 0)
    core::FormatString(text, "%s %s", card.nickname.c_str(), card.place.c_str());
  else if (card.id <= 29)
    core::FormatString(text, "%s %s", card.place.c_str(), card.nickname.c_str());
  else
    core::FormatString(text, "%s", card.place.c_str());
  return text;
}

int TeamCell(int column, const FeTeamCard& card, std::string* text) {
  switch (column) {
    case 178:
      *text = Number(card.id);
      return card.id;
    case 222:
      *text = card.place;
      return 0;
    case 223:
      *text = card.abbreviation;
      return 0;
    case 224:
      *text = ShortName(card, false);
      return 0;
    case 225:
      *text = ShortName(card, true);
      return 0;
    case 226:
      *text = card.nickname;
      return 0;
    case 227:
      *text = FullName(card);
      return 0;
    case 228:
      *text = card.arena;
      return 0;
    case 229:
      *text = card.arena_city;
      return 0;
    case 230:
      *text = card.region_label;
      return 0;
    case 231:
      if (card.start_time < 0) return 0;
      *text = FeStartTimeText(card.start_time * 10);
      return card.start_time * 10;
    case 232:
      *text = card.division;
      return 0;
    case 233:
      *text = card.conference;
      return 0;
    case 234:
      *text = Number(card.tie_break);
      return card.tie_break;
    case 235: {
      const int jerseys = card.value3 == kNoJersey ? 2 : card.value4 == kNoJersey ? 3 : 4;
      *text = Number(jerseys);
      return jerseys;
    }
    default:
      return 0;
  }
}

}  // namespace

int FeCellText(int list_type, int column, int key, std::string* out) {
  std::string text;
  int value = 0;
  if (list_type == kListTeam) {
    const FeTeamCard card = GetFeLeague().TeamCard(key);
    if (card.present) value = TeamCell(column, card, &text);
  }
  if (out) *out = text;
  return value;
}

std::string FeStartTimeText(int hhmm) {
  // The hour on a 12-hour clock: 0 is 12, the afternoon counts from 1 again.
  int hour = hhmm / 100;
  const int minutes = hhmm % 100;
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  char text[32];
  if (minutes == 0)
    core::FormatString(text, "%d:00 %s", hour, Text(kTextTimeSuffix));
  else
    core::FormatString(text, "%d:%02d %s", hour, minutes, Text(kTextTimeSuffix));
  return text;
}

}  // namespace frontend
