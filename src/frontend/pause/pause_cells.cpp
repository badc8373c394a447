// The pause pages' values: statistics by period and subject over the front end's team and
// goalie providers, and the card texts of the match's dressed players and clubs.
#include "frontend/pause/pause_cells.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_league.h"
#include "frontend/pause/pause_menu.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using league::GameSkater;

// Both bounds are inclusive, so {4, 4} matches 4 alone and {7, 20} matches 7 and 20 as well. An
// empty list matches nothing.
bool In(int n, std::initializer_list<std::pair<int, int>> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [n](const auto& r) { return n >= r.first && n <= r.second; });
}

// The club's own match statistics, with its own face-off share (no home and away
// complement) and four columns that answer their own number.
bool MatchTeam(CellColumnId column, std::uint32_t team, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  // The comma operator drops whatever the write call gives and makes the function answer true. The
  // column counts as served.
  if (n == 21 || n == 114 || n == 121 || n == 143) return FeStatWriteInt(out, n), true;
  // A missing league, table or team row falls through the chain of null checks and is written as
  // 0.0, still with true.
  if (n == 13) {
    league::League* l = GetFeLeague().Records();
    auto* stats = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
    const league::TeamGameStats* s = stats ? stats->FindByTeam(static_cast<int>(team)) : nullptr;
    return FeStatWriteReal(out, s ? s->FaceoffPercent() : 0.0f), true;
  }
  return FeMatchTeamValue(column, team, out);
}

// A skater's line of the match: his goals and shooting percentage; the other columns it
// knows answer their own number.
bool MatchSkater(CellColumnId column, std::uint32_t player, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  league::League* l = GetFeLeague().Records();
  auto* lines = l ? l->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines) : nullptr;
  const league::SkaterGameLine* line = lines ? lines->FindByPlayer(static_cast<int>(player)) : nullptr;
  // A player without a line in the match gets 0 goals rather than a refusal.
  if (n == 1) return FeStatWriteInt(out, line ? line->Goals() : 0), true;
  if (n == 5) {
    // A null line also leaves shots at 0, so the test below guards the division and the use of
    // line at once. Two goals on 8 shots give 2 * 100 / 8 = 25.0.
    const int shots = line ? line->Get(league::SkaterGameLine::shots) : 0;
    return FeStatWriteReal(out, shots == 0 ? 0.0f : static_cast<float>(line->Goals()) * 100.0f / static_cast<float>(shots)),
           true;
  }
  if (In(n, {{2, 4}, {7, 20}, {22, 27}, {29, 31}, {51, 57}, {114, 114}, {119, 121}})) return FeStatWriteInt(out, n), true;
  // Columns outside the ranges write 0 and still answer true, so a caller can't tell an unknown
  // column from a real zero by the result.
  return FeStatWriteInt(out, 0), true;
}

// Splits the columns three ways: the first ranges ask the front end's season provider, the second
// answer their own number and the rest answer 0. The two sets don't overlap: 3 is looked up, 7
// gives 7 and 4 gives 0.
bool SeasonTeam(CellColumnId column, std::uint32_t team, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  if (In(n, {{3, 3}, {32, 32}, {55, 55}, {59, 61}, {125, 125}, {167, 168}}))
    return FeSeasonTeamValue(column, team, out);
  if (In(n, {{7, 7},
             {17, 18},
             {22, 22},
             {26, 27},
             {52, 52},
             {56, 56},
             {62, 62},
             {126, 126},
             {129, 140},
             {142, 143},
             {145, 166}}))
    return FeStatWriteInt(out, n), true;
  return FeStatWriteInt(out, 0), true;
}

// The key is unnamed because the answer depends on the column alone: column 10 gives 10 for every
// player, while 6 and 9 lie in the gaps and give 0.
bool SeasonSkater(CellColumnId column, std::uint32_t, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  const bool known =
      In(n, {{1, 5}, {7, 8}, {10, 20}, {22, 27}, {29, 29}, {31, 32}, {34, 56}, {58, 67}, {114, 114}, {119, 121}});
  return FeStatWriteInt(out, known ? n : 0), true;
}

// Like the season's skater columns, an unlisted column is served with 0 and true. The team and
// user records below refuse theirs instead.
bool RecordsPlayer(CellColumnId column, std::uint32_t, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  const bool known = In(n, {{1, 2},
                            {4, 4},
                            {7, 7},
                            {11, 15},
                            {17, 18},
                            {22, 22},
                            {24, 27},
                            {29, 33},
                            {35, 35},
                            {38, 38},
                            {42, 44},
                            {46, 46},
                            {119, 121}});
  return FeStatWriteInt(out, known ? n : 0), true;
}

// Outside the ranges this returns false before touching the output. Column 60 writes 60, but 63
// leaves the caller's buffers as they were.
bool RecordsTeam(CellColumnId column, std::uint32_t, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  if (!In(n, {{7, 7}, {18, 18}, {59, 62}, {131, 133}, {136, 138}, {141, 143}, {145, 146}, {149, 158}, {163, 166}}))
    return false;
  return FeStatWriteInt(out, n), true;
}

// Serves 170 to 177, both included, and refuses the rest without writing.
bool RecordsUser(CellColumnId column, std::uint32_t, const FeStatOut& out) {
  const int n = ColumnNumber(column);
  if (n < 170 || n > 177) return false;
  return FeStatWriteInt(out, n), true;
}

// --- Card texts ---------------------------------------------------------------------

std::string Number(int value) {
  // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the terminator.
  char text[16];
  core::FormatString(text, "%d", value);
  return text;
}

// A dressed player's 68 bytes (skater and goalie entries share the layout).
struct Entry {
  // Borrowed from a record of the league's table and not owned here. Null means no such player,
  // and the accessors read through it unchecked, so callers must test it first.
  const std::uint8_t* bytes = nullptr;
  // Takes width bits of a word, counted from its lowest bit: Bits(1, 26, 4) loads the word at byte
  // 4, shifts it down by 26 and masks with 15. The width must stay below 32, since shifting 1u by
  // 32 is undefined, and word must stay within 0 to 16 for 68 bytes.
  std::uint32_t Bits(int word, int bit, int width) const {
    return (league::LoadWord(bytes + 4 * word) >> bit) & ((1u << width) - 1u);
  }
  // The skater's field description is used for goalies too, which holds only while both layouts
  // stay the same.
  std::string Text(GameSkater::Field f) const { return std::string(league::GetText(bytes, GameSkater::Describe(f))); }
  // Three bits can give 7, one past the end of the name arrays, so users check the range before
  // indexing.
  int Position() const { return static_cast<int>(Bits(2, 0, 3)); }
  // One bit holds the feet, so only 5 and 6 can be expressed.
  int Feet() const { return Bits(2, 5, 1) ? 6 : 5; }
  int Inches() const { return static_cast<int>(Bits(1, 26, 4)); }
  // Stored less 100 in eight bits, giving 100 to 355: a stored 95 reads as 195.
  int Weight() const { return static_cast<int>(Bits(0, 24, 8)) + 100; }
  // Stored less 40 in six bits, giving 40 to 103: a stored 45 reads as 85.
  int Overall() const { return static_cast<int>(Bits(1, 14, 6)) + 40; }
  int Id() const { return static_cast<int>(Bits(0, 0, 12)); }
};

// Indexed by Entry::Position. Index 0 is an empty text, and the order must match that of the short
// names below.
constexpr const char* kPositionNames[7] = {
    "", "Center", "Left Wing", "Right Wing", "Left Defense", "Right Defense", "Goalie"};
constexpr const char* kPositionShort[7] = {"", "C", "LW", "RW", "LD", "RD", "G"};

league::GameSkaterTable* Skaters(league::League& l) {
  return l.Get<league::GameSkaterTable>(league::slot::kGameSkaters);
}
league::GameGoalieTable* Goalies(league::League& l) {
  return l.Get<league::GameGoalieTable>(league::slot::kGameGoalies);
}

// Kind 3 searches the skaters, 4 the goalies and 0 both, skaters first, so an id present in both
// tables gives the skater. Any other kind, or no league, gives an entry with null bytes.
Entry FindEntry(std::uint32_t kind, std::uint32_t key) {
  league::League* l = GetFeLeague().Records();
  if (!l) return {};
  const int id = static_cast<int>(key);
  if (kind == 0 || kind == 3)
    if (auto* t = Skaters(*l))
      if (const league::GameSkater* s = t->FindByPlayer(id)) return {s->bytes};
  if (kind == 0 || kind == 4)
    if (auto* t = Goalies(*l))
      if (const league::GameGoalie* g = t->FindByPlayer(id)) return {g->bytes};
  return {};
}

// The abbreviation of the player's club in league 0: the first team of his roster
// slots that belongs to it; " " without one.
std::string ClubAbbreviation(const Entry& e, bool goalie) {
  league::League* l = GetFeLeague().Records();
  if (!l) return " ";
  // Room for eight slots. The loop below is bounded by both the count and this size, so a larger
  // count can't run past the array.
  std::array<league::RosterSlot*, 8> slots{};
  const int count = goalie ? l->ListGoalieRosterSlots(slots, e.Id()) : l->ListSkaterRosterSlots(slots, e.Id());
  auto* teams = l->Get<league::GameTeamTable>(league::slot::kGameTeams);
  for (int i = 0; i < count && i < static_cast<int>(slots.size()); ++i) {
    const int team = slots[static_cast<std::size_t>(i)]->Get(league::RosterSlot::teamId);
    const league::LeagueDef* of = l->GetTeamLeague(team);
    // Teams without a league, or in a league whose id is not 0, are passed over and the search
    // goes on to the next slot.
    if (!of || of->Get(league::LeagueDef::id) != 0) continue;
    // The match's own team record comes first. Only a team that isn't in that table takes its
    // abbreviation from the front end's team card.
    const league::GameTeam* t = teams ? teams->FindByTeam(team) : nullptr;
    if (t) return std::string(t->Text(league::GameTeam::abbreviation));
    return std::string(GetFeLeague().TeamCard(team).abbreviation);
  }
  return " ";
}

// The player columns both forms share; `listed` is ListCellText's form.
std::uint16_t PlayerCell(const Entry& e, bool goalie_kind, std::int32_t column, std::int32_t team_id, bool listed,
                         std::string* out) {
  // Each case fills text, value or both, and the last two lines deliver them. A case that breaks
  // early leaves an empty text and a result of 0.
  std::string text;
  int value = 0;
  bool is_text = true;
  // A value with its text: plain, in feet (') or in inches (").
  enum Unit { kPlain, kFeet, kInches };
  // Sets the value and its text together: number(6, kFeet) returns 6 from the cell and writes 6'.
  // Clearing is_text is what lets the value through at the end.
  const auto number = [&](int v, Unit unit) {
    value = v;
    is_text = false;
    char buffer[16];
    if (unit == kFeet)
      core::FormatString(buffer, "%d'", v);
    else if (unit == kInches)
      core::FormatString(buffer, "%d\"", v);
    else
      core::FormatString(buffer, "%d", v);
    text = buffer;
  };
  // Six bits plus 40, so a stored 30 gives 70. Only the listed form gets a text; the by-id form
  // leaves it empty and the caller uses the returned number.
  const auto rating = [&](int word, int bit) {
    value = static_cast<int>(e.Bits(word, bit, 6)) + 40;
    is_text = false;
    text = listed ? Number(value) : std::string();
  };
  const int position = e.Position();
  switch (column) {
    case 178:
      number(e.Id(), kPlain);
      break;
    case 179:
      text = e.Text(GameSkater::firstName);
      break;
    case 180:
      text = e.Text(GameSkater::lastName);
      break;
    case 181: {
      char buffer[64];
      core::FormatString(buffer, "%s %s", e.Text(GameSkater::shortFirstName).c_str(),
                         e.Text(GameSkater::lastName).c_str());
      text = buffer;
      break;
    }
    case 182: {
      league::League* l = GetFeLeague().Records();
      const league::RosterSlot* slot = nullptr;
      // The position, not the kind, picks the slot table, because kind 0 can yield either sort of
      // player. A negative team id or a player without a slot there gives number 0.
      if (l && team_id >= 0)
        slot = position == 6 ? l->FindGoalieRosterSlot(team_id, e.Id()) : l->FindSkaterRosterSlot(team_id, e.Id());
      number(slot ? slot->Get(league::RosterSlot::jerseyNumber) : 0, kPlain);
      break;
    }
    case 183:
      if (position < 1 || position > 6) break;
      // With no string to fill, the by-id form returns the position number itself. With a string
      // it writes the name and returns 0, as text columns do.
      if (!out && !listed) return static_cast<std::uint16_t>(position);
      text = kPositionNames[position];
      break;
    case 184:
      if (position >= 1 && position <= 6) text = kPositionShort[position];
      break;
    case 185:
      // The list shows the height in one text: 6 feet and 2 inches become 6'2". The by-id form has
      // columns 186 and 187 for the two parts.
      if (listed) {
        char buffer[16];
        core::FormatString(buffer, "%d'%d\"", e.Feet(), e.Inches());
        text = buffer;
      } else {
        text = "5'11\"";
      }
      break;
    case 186:
      if (!listed) number(e.Feet(), kFeet);
      break;
    case 187:
      if (!listed) number(e.Inches(), kInches);
      break;
    case 188:
      number(e.Weight(), kPlain);
      break;
    case 192:
      if (!listed) text = "January 07, 1999";
      break;
    case 193:
      text = "18";
      break;
    case 194: {
      const bool exhibition = core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindExhibition) != 0;
      // The condition groups as (!listed || exhibition), so the by-id form gives the first text
      // whatever the game kind. Without a game setup, exhibition is false.
      text = !listed || exhibition ? "Active" : "Back Soon";
      break;
    }
    case 195:
      number(e.Overall(), kPlain);
      break;
    case 196:
      number(static_cast<int>(e.Bits(2, 7, 1)), kPlain);
      break;
    case 200:
      text = "bla bla";
      break;
    case 201:
      // Returns the id with an empty text, unlike column 178, which also writes it out.
      value = e.Id();
      is_text = false;
      break;
    case 202:
      if (!listed) text = "Drafted in the first round.";
      break;
    case 203:
    case 213:
      // Word 15 packs five ratings at steps of six bits (0, 6, 12, 18, 24), and the series goes on
      // at word 16. A wrong shift would mix two neighbouring ratings.
      rating(15, 0);
      break;
    case 204:
      if (!listed) rating(15, 6);
      break;
    case 217:
      rating(15, 6);
      break;
    case 209:
    case 214:
      rating(15, 12);
      break;
    case 205:
    case 215:
      rating(15, 18);
      break;
    case 206:
      rating(15, 24);
      break;
    case 207:
      rating(16, 0);
      break;
    case 210:
      rating(16, 6);
      break;
    case 208:
      rating(1, 20);
      break;
    case 212:
      text = "Right";
      break;
    case 216:
      text = "00";
      break;
    case 218:
      number(static_cast<int>(e.Bits(2, 3, 2)), kPlain);
      break;
    case 219:
      text = "No";
      break;
    case 220:
      text = "C";
      break;
    case 221:
      // Seven bits without the offset of 40 used by the ratings, so the range is 0 to 127.
      value = static_cast<int>(e.Bits(16, 12, 7));
      is_text = false;
      if (listed) text = Number(value);
      break;
    case 223:
      // Kind 0 leaves goalie_kind false even when a goalie was found, so the position is tested as
      // well to search the right slots.
      text = ClubAbbreviation(e, goalie_kind || position == 6);
      break;
    case 236:
      value = 18, is_text = false;
      break;
    case 237:
      value = 20, is_text = false;
      break;
    case 238:
      value = 2, is_text = false;
      break;
    default:
      break;
  }
  if (out) *out = text;
  // Text columns return 0 even when a text was written, so a result of 0 doesn't mean the column
  // was empty.
  return is_text ? 0 : static_cast<std::uint16_t>(value);
}

// Club columns: the match's club record and the league's location, division and
// conference of the team (the front end's team card).
std::uint16_t ClubCell(std::int32_t column, std::uint32_t key, std::string* out) {
  std::string text;
  int value = 0;
  league::League* l = GetFeLeague().Records();
  auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
  const league::GameTeam* t = teams ? teams->FindByTeam(static_cast<int>(key)) : nullptr;
  // Without a match record for the team the text is empty, not a null access.
  const auto own = [&](league::GameTeam::Field f) { return t ? std::string(t->Text(f)) : std::string(); };
  switch (column) {
    case 222:
      text = own(league::GameTeam::cityName);
      break;
    case 223:
      text = own(league::GameTeam::abbreviation);
      break;
    case 226:
      text = own(league::GameTeam::nickname);
      break;
    case 227: {
      if (!t) break;
      char buffer[64];
      const std::string place = own(league::GameTeam::cityName), nick = own(league::GameTeam::nickname);
      // Team 0 puts the nickname before the city; every other team has the city first. Without a
      // record the case has already left with an empty text.
      if (key == 0)
        core::FormatString(buffer, "%s %s", nick.c_str(), place.c_str());
      else
        core::FormatString(buffer, "%s %s", place.c_str(), nick.c_str());
      text = buffer;
      break;
    }
    case 228:
    case 229:
    case 230:
    case 231:
    case 232:
    case 233:
      // The arena, its city and region, the start time (the value hhmm), the division and
      // the conference, as the front end's team card has them.
      value = FeCellText(kListTeam, column, static_cast<int>(key), &text);
      // The call may give a number for the other five columns too; it is dropped so that only 231
      // answers one.
      if (column != 231) value = 0;
      if (column == 231 && !out) return static_cast<std::uint16_t>(value);
      break;
    default:
      break;
  }
  if (out) *out = text;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// Period is chosen first, then subject. False doesn't only mean an unknown pair: the team and user
// records also return it for columns outside their ranges.
bool StatValueProvider(int period, int subject, CellColumnId column, std::uint32_t key, const FeStatOut& out) {
  if (period == kStatMatch) {
    if (subject == kStatTeam) return MatchTeam(column, key, out);
    if (subject == kStatSkater) return MatchSkater(column, key, out);
    if (subject == kStatGoalie) return FeMatchGoalieValue(column, key, out);
  } else if (period == kStatSeason) {
    if (subject == kStatTeam) return SeasonTeam(column, key, out);
    if (subject == kStatSkater) return SeasonSkater(column, key, out);
    if (subject == kStatGoalie) return FeSeasonGoalieValue(column, key, out);
  } else if (period == 2) {
    if (subject == 0) return RecordsPlayer(column, key, out);
    if (subject == kStatTeam) return RecordsTeam(column, key, out);
    if (subject == 16) return RecordsUser(column, key, out);
  }
  return false;
}

// This wrapper and the two below differ only in which FeStatOut members they fill, in the order
// integer, real, text. Here the real pointer stays null.
bool StatValueInt(int period, int subject, CellColumnId column, std::uint32_t key, std::uint32_t* integer,
                  std::span<char> text) {
  return StatValueProvider(period, subject, column, key, FeStatOut{integer, nullptr, text});
}

bool StatValueReal(int period, int subject, CellColumnId column, std::uint32_t key, float* real, std::span<char> text) {
  return StatValueProvider(period, subject, column, key, FeStatOut{nullptr, real, text});
}

bool StatValueText(int period, int subject, CellColumnId column, std::uint32_t key, std::span<char> text) {
  return StatValueProvider(period, subject, column, key, FeStatOut{nullptr, nullptr, text});
}

std::uint16_t PauseTeamData::CellText(std::uint32_t kind, std::int32_t column, std::uint32_t key,
                                      std::string* out) const {
  // Cleared before any test, so each early return leaves an empty text rather than the previous
  // cell's.
  if (out) out->clear();
  if (column < 178 || column > 238) return 0;
  // Clubs are looked up by team, so they leave before the player search below.
  if (kind == 2) return ClubCell(column, key, out);
  if (kind != 0 && kind != 3 && kind != 4) return 0;
  const Entry e = FindEntry(kind, key);
  // Must come before PlayerCell, whose accessors read the bytes without a check.
  if (!e.bytes) return 0;
  // Columns the by-id form does not serve.
  if (In(column, {{189, 191}, {197, 199}, {211, 211}, {224, 225}, {234, 235}})) return 0;
  return PlayerCell(e, kind == 4, column, team_id, false, out);
}

std::uint16_t PauseTeamData::ListCellText(std::uint32_t list, std::int32_t column, std::uint32_t row,
                                          std::string* out) const {
  if (out) out->clear();
  if (column < 178 || column > 238) return 0;
  const bool goalies = list == kPauseGoalieList;
  if (!goalies && list != kPauseSkaterList) return 0;
  const std::uint32_t count = goalies ? goalie_count : skater_count;
  // Rows are valid from 0 to count - 1, which keeps the index below inside the filled part of the
  // id array.
  if (row >= count) return 0;
  // The local flag goalies hides the member of the same name, hence this->.
  const std::uint16_t id = goalies ? this->goalies[row] : skaters[row];
  const Entry e = FindEntry(goalies ? 4 : 3, id);
  if (!e.bytes) return 0;
  // The list form refuses more columns than the by-id form. Column 223, for example, gives a club
  // abbreviation by id but nothing here.
  if (In(column, {{186, 187}, {189, 192}, {197, 199}, {202, 202}, {204, 204}, {211, 211}, {222, 235}})) return 0;
  return PlayerCell(e, goalies, column, team_id, true, out);
}

}  // namespace frontend
