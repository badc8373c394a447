/*
 * Turns a numbered table column plus a row or record id into the text a list shows and an integer
 * for that cell. The public cell functions begin with an empty string and 0, find a record through
 * the league tables or the current selection, and pass it to a column switch or to a statistics
 * formatter. They write the caller's string, when one is given, even if nothing was found, so a
 * failed lookup clears old text. Season and leader lines send columns 178 to 239 back to the
 * player or team cells and format the rest as statistics. Nothing is cached here: records and
 * selection are read again on each call.
 */
#include "frontend/fe_cell_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_league.h"
#include "frontend/fe_line_text.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

// The suffix of every start time (matches start in the evening).
constexpr std::uint32_t kTextTimeSuffix = 5317091;
// A value the team record uses for "no such jersey".
constexpr int kNoJersey = 0x63;

// While no language text is loaded the result is an empty string, so callers can assign it to a
// std::string without a null check of their own.
const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11 and the terminator.
std::string Number(int value) {
  char text[16];
  core::FormatString(text, "%d", value);
  return text;
}

// Teams 18 and 19 share a place, so their short names are their fixed names; the
// national list names team 34 by its fixed (shorter) name too.
std::string ShortName(const FeTeamCard& card, bool national_list) {
  // The fixed name is used only if it is filled in; otherwise even teams 18, 19 and 34 fall back
  // to their place. Team 34 gets its fixed name in column 225 but its place in column 224.
  const bool own = card.id == 18 || card.id == 19 || (national_list && card.id == 34);
  return own && !card.fixed_name.empty() ? card.fixed_name : card.place;
}

// The word order depends on the id: team 0 puts the nickname before the place, ids up to 29 put
// the place first, and higher ids show the place alone.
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

// Writes the text for one team column and returns its number, or 0 where the column is plain text.
// An unknown column leaves *text as the caller set it, which is empty in FeCellText.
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
      // The card keeps the start time in tens of an hhmm value, so 193 becomes 1930 and prints as
      // 7:30 with the suffix. A negative time means an empty cell, not midnight.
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
      // The third jersey is tested before the fourth: without a third the count is 2 whatever
      // value4 holds, without only the fourth it is 3, and otherwise 4.
      const int jerseys = card.value3 == kNoJersey ? 2 : card.value4 == kNoJersey ? 3 : 4;
      *text = Number(jerseys);
      return jerseys;
    }
    default:
      return 0;
  }
}

// Positions by code (1 centre, 2 and 3 the wings, 4 and 5 the defence, 6 the goalie):
// their names and abbreviations.
constexpr std::uint32_t kPositionNames[7] = {0, 11363218, 4083063, 17817639, 6514645, 10085589, 4902277};
// Like the names above, these are language text ids indexed by position code. Slot 0 is a filler,
// and the callers check for 1 to 6 before indexing.
constexpr std::uint32_t kPositionShort[7] = {0, 67, 4951, 5335, 4932, 5316, 71};
constexpr int kGoaliePosition = 6;
constexpr std::uint32_t kTextFit = 4295317, kTextInjured = 10329150;
constexpr std::uint32_t kTextShootsLeft = 20210132, kTextShootsRight = 5949940;
constexpr int kTournament = 2;

// Which caller asks: FeCellText by id, or a row of one of the selection's lists.
struct PlayerAsk {
  bool roster_list = false;  // FeRosterCellText: every column as text, its own columns too
  bool own_jersey = false;   // the free-agent list: the number the record keeps
};

// Makes an owned, terminated copy. The %s formats need c_str(), and a string_view does not promise
// a terminator.
std::string Str(std::string_view text) { return std::string(text); }

std::string Joined(const std::string& first, const std::string& last) {
  if (first.empty()) return last;
  char name[48];
  core::FormatString(name, "%s %s", first.c_str(), last.c_str());
  return name;
}

// The abbreviation of the player's club in the current competition: his first roster
// slot on a team of league 1 in a tournament, league 0 otherwise.
std::string CompetitionClub(league::League& l, int player, bool goalie) {
  // Room for 16 slots; the count that comes back is clamped to the array size in the loop below,
  // so a larger count cannot read past the end.
  std::array<league::RosterSlot*, 16> slots{};
  const int found = goalie ? l.ListGoalieRosterSlots(slots, player) : l.ListSkaterRosterSlots(slots, player);
  const int league_id = FeGameType() == kTournament ? 1 : 0;
  auto* teams = l.Get<league::TeamTable>(league::slot::kTeams);
  for (int i = 0; i < std::min(found, static_cast<int>(slots.size())); ++i) {
    const int team = slots[static_cast<std::size_t>(i)]->Get(league::RosterSlot::teamId);
    const league::LeagueDef* def = l.GetTeamLeague(team);
    // Slots on teams of another league, or of no league, are passed over. A team without a record
    // does not end the search either; the next slot is tried.
    if (!def || def->Get(league::LeagueDef::id) != league_id) continue;
    if (const league::TeamRecord* record = teams ? teams->FindByTeam(team) : nullptr)
      return Str(record->Text(league::TeamRecord::abbreviation));
  }
  // A player with no matching club gets a single blank, not an empty string.
  return " ";
}

// The draft line: "<team>'s 2nd choice, 31st overall, 1994 entry draft."; "" for a
// player never drafted (kind 0).
template <class R>
std::string DraftText(const R& r) {
  // Works for skater and goalie records alike because both use the same field names. Kind 1 prints
  // "entry"; any other nonzero kind prints "suppl.".
  const int kind = r.Get(R::draftKind);
  if (kind == 0) return {};
  const int round = r.Get(R::draftRound), overall = r.Get(R::draftOverall);
  char text[96];
  core::FormatString(text, "%s's %d%s choice, %d%s overall, %d %s draft.", Str(r.Text(R::draftTeam)).c_str(), round,
                     FeOrdinalSuffix(round).c_str(), overall, FeOrdinalSuffix(overall).c_str(), r.Get(R::draftYear),
                     kind == 1 ? "entry" : "suppl.");
  return text;
}

// A rating column of a skater (203-211) or a goalie (213-217); -1 for one the record
// does not hold.
int Rating(const league::SkaterRecord& r, int column) {
  using S = league::SkaterRecord;
  // The columns do not follow the field numbers: 207 reads R8 while 208 reads R7, and 209 goes
  // back to R4. Keep the pairs as they are when adding a column.
  switch (column) {
    case 203:
      return r.Get(S::R2);
    case 204:
      return r.Get(S::R3);
    case 205:
      return r.Get(S::R5);
    case 206:
      return r.Get(S::R6);
    case 207:
      return r.Get(S::R8);
    case 208:
      return r.Get(S::R7);
    case 209:
      return r.Get(S::R4);
    case 210:
      return r.Get(S::R9);
    case 211:
      return r.Get(S::R10);
    default:
      return -1;
  }
}
// The goalie overload lets PlayerCell call Rating without knowing the record type. Skater columns
// 203 to 211 give -1 here, so they come out empty for a goalie.
int Rating(const league::GoalieRecord& r, int column) {
  using G = league::GoalieRecord;
  switch (column) {
    case 213:
      return r.Get(G::G2);
    case 214:
      return r.Get(G::G4);
    case 215:
      return r.Get(G::G5);
    case 216:
      return r.Get(G::G6);
    case 217:
      return r.Get(G::G3);
    default:
      return -1;
  }
}
int Overall(const league::SkaterRecord& r) { return r.Get(league::SkaterRecord::R1); }
int Overall(const league::GoalieRecord& r) { return r.Get(league::GoalieRecord::G1); }
int PositionCode(const league::SkaterRecord& r) { return r.Get(league::SkaterRecord::position); }
// The code is fixed by the record type, so a goalie always resolves to text entry 6.
int PositionCode(const league::GoalieRecord&) { return kGoaliePosition; }
int ColumnValue221(const league::SkaterRecord& r) { return r.Get(league::SkaterRecord::D4); }
// Goalies have no such value; PlayerCell turns the -1 into an empty cell, while a skater's 0 is
// still printed.
int ColumnValue221(const league::GoalieRecord&) { return -1; }

// One column of a player record. Numbers go to *text as "%d" and are returned; a column
// without a field writes "" and gives 0.
template <class R>
int PlayerCell(league::League& l, const R& r, int column, const PlayerAsk& ask, std::string* text) {
  constexpr bool kGoalie = std::is_same_v<R, league::GoalieRecord>;
  const int id = r.Get(R::playerId);
  auto number = [&](int value) {
    *text = Number(value);
    return value;
  };
  switch (column) {
    case 178:
      return number(id);
    case 179:
      *text = Str(r.Text(R::firstName));
      return 0;
    case 180:
      *text = Str(r.Text(R::lastName));
      return 0;
    case 181:
      // Without a short first name, the last name alone (no leading blank).
      *text = Joined(Str(r.Text(R::shortFirstName)), Str(r.Text(R::lastName)));
      return 0;
    case 182: {
      const FeSelection* selection = GetFeSelection();
      // The free-agent list asks for the number in the player's own record. Other callers get the
      // number from his roster slot on the selection's team, or ask with team -1 when there is no
      // selection.
      const int team = ask.own_jersey ? kFeOwnJersey : selection ? selection->roster_team() : -1;
      return number(FeJerseyNumber(id, team));
    }
    case 183: {
      // A code outside 1 to 6 gives empty text but is still returned. Column 184 makes the same
      // check yet returns 0.
      const int code = PositionCode(r);
      *text = code >= 1 && code <= 6 ? Text(kPositionNames[code]) : "";
      return code;
    }
    case 184: {
      const int code = PositionCode(r);
      *text = code >= 1 && code <= 6 ? Text(kPositionShort[code]) : "";
      return 0;
    }
    case 185: {
      char height[16];
      core::FormatString(height, "%d'%d\"", r.Get(R::heightFeet), r.Get(R::heightInches));
      *text = height;
      return 0;
    }
    case 186:
    case 187: {
      // Roster lists leave the separate feet and inches empty; the combined height of column 185,
      // such as 6'2", works for both kinds of caller.
      if (ask.roster_list) return 0;
      const int value = column == 186 ? r.Get(R::heightFeet) : r.Get(R::heightInches);
      char part[16];
      if (column == 186)
        core::FormatString(part, "%d'", value);
      else
        core::FormatString(part, "%d\"", value);
      *text = part;
      return value;
    }
    case 188:
      return number(r.Get(R::weight));
    case 189:
    case 190:
      if (ask.roster_list) return 0;
      return number(column == 189 ? r.Get(R::birthDay) : r.Get(R::birthMonth));
    case 191:
      return number(r.Get(R::birthYear));
    case 192: {
      // The full date exists only for roster lists, just as the separate day and month above exist
      // only for the other callers. The year in column 191 serves both.
      if (!ask.roster_list) return 0;
      char date[48];
      core::FormatString(date, "%s %d, %d", FeMonthName(r.Get(R::birthMonth)).c_str(), r.Get(R::birthDay),
                         r.Get(R::birthYear));
      *text = date;
      return 0;
    }
    case 194: {
      if (!ask.roster_list) return 0;
      // In an exhibition the season's injuries are not looked up at all, so everyone shows as fit.
      // Without a game setup the game counts as no exhibition.
      const bool exhibition = core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindExhibition);
      *text = Text(exhibition || !l.FindSeasonInjury(id) ? kTextFit : kTextInjured);
      return 0;
    }
    case 195:
      return number(Overall(r));
    case 196: {
      // Any nonzero value means left, and the raw value is returned beside the text.
      const int left = r.Get(R::handedness);
      *text = Text(left ? kTextShootsLeft : kTextShootsRight);
      return left;
    }
    case 197:
      *text = Str(r.Text(R::cardText));
      return 0;
    case 198:
      *text = Str(r.Text(R::cardCode));
      return 0;
    case 199:
      *text = Str(r.Text(R::cardNote));
      return 0;
    case 200:
      if (ask.roster_list) *text = Str(r.Text(R::cardLongText));
      return 0;
    case 202:
      if (ask.roster_list) *text = DraftText(r);
      return 0;
    case 204:
      // Roster lists show this rating as an empty cell. For other callers the case falls out of
      // the switch to the rating range below, where a skater's column 204 reads R3.
      if (ask.roster_list) return 0;
      [[fallthrough]];
    default:
      break;
  }
  // A rating of 0 is printed as "0"; only a negative result leaves the cell empty. Column 212 lies
  // in the range but neither record type has it, so it is empty too.
  if (column >= 203 && column <= 217) {
    const int rating = Rating(r, column);
    return rating < 0 ? 0 : number(rating);
  }
  // The columns from here on serve only lookups by id; a roster list gets an empty cell.
  if (ask.roster_list) return 0;
  if (column == 218) return number(r.Get(R::value45));
  if (column == 221) {
    const int value = ColumnValue221(r);
    return value < 0 ? 0 : number(value);
  }
  // The same number 223 is the abbreviation in TeamCell, so both list types show a club under one
  // column number.
  if (column == 223) *text = CompetitionClub(l, id, kGoalie);
  return 0;
}

// A player's records by id: the skater record, else the goalie record (list type 0), or
// only the kind a list type names.
league::PlayerRef FindPlayer(league::League& l, int list_type, int id) {
  // At most one pointer gets set: goalies are searched only if no skater was found, so an id
  // present in both tables resolves to the skater. An unknown id leaves both null.
  league::PlayerRef ref;
  if (list_type != kListGoalie)
    if (auto* skaters = l.Get<league::SkaterTable>(league::slot::kSkaters)) ref.skater = skaters->FindByPlayer(id);
  if (!ref.skater && list_type != kListSkater)
    if (auto* goalies = l.Get<league::GoalieTable>(league::slot::kGoalies)) ref.goalie = goalies->FindByGoalie(id);
  return ref;
}

// Picks the PlayerCell instance for the record that was found. With neither, the text stays
// untouched and the value is 0.
int CellOf(league::League& l, const league::PlayerRef& ref, int column, const PlayerAsk& ask, std::string* text) {
  if (ref.skater) return PlayerCell(l, *ref.skater, column, ask, text);
  if (ref.goalie) return PlayerCell(l, *ref.goalie, column, ask, text);
  return 0;
}

// A statistic line's cell: the integer returned, the text into *text.
template <class Line>
int LineText(void (*cell)(const Line&, CellColumnId, const FeLineOut&), const Line& line, int column,
             std::string* text) {
  // Value and buffer start out as 0 and empty, so a formatter that writes nothing for a column
  // still gives a defined cell.
  std::int32_t value = 0;
  char buffer[32] = "";
  cell(line, Column(column), FeLineOut{&value, nullptr, std::span<char>(buffer)});
  *text = buffer;
  return value;
}

// Handles just the joined name (181) and the short position (184); other columns leave the text
// alone. The result is 0 in each case, even for the position code.
template <class Dressed>
int MatchRosterCell(const Dressed& player, int column, std::string* text) {
  if (column == 181) {
    *text = Joined(Str(player.Text(Dressed::shortFirstName)), Str(player.Text(Dressed::lastName)));
  } else if (column == 184) {
    const int code = player.Get(Dressed::position);
    *text = code >= 1 && code <= 6 ? Text(kPositionShort[code]) : "";
  }
  return 0;
}

// The card columns (178-239: the name, the position, the club's abbreviation ...) by the
// line's player, the others by its statistics.
template <class Line>
int SeasonCell(int list_type, int column, const Line* line, void (*cell)(const Line&, CellColumnId, const FeLineOut&),
               std::string* text) {
  // A row without a line gives an empty cell.
  if (!line) return 0;
  // The list type goes along so that the id is looked up in the matching table. Numbers in this
  // range never reach the statistics formatter, even where the player has no such column and the
  // cell stays empty.
  if (column >= 178 && column <= 239) return FeCellText(list_type, column, line->Get(Line::playerId), text);
  return LineText(cell, *line, column, text);
}

}  // namespace

// The key is a team id for the team list and a player id for the three player lists. Any other
// list type, a team card not present or missing league records give empty text and 0.
int FeCellText(int list_type, int column, int key, std::string* out) {
  std::string text;
  int value = 0;
  if (list_type == kListTeam) {
    const FeTeamCard card = GetFeLeague().TeamCard(key);
    if (card.present) value = TeamCell(column, card, &text);
  } else if (list_type == kListPlayer || list_type == kListSkater || list_type == kListGoalie) {
    if (league::League* l = GetFeLeague().Records())
      value = CellOf(*l, FindPlayer(*l, list_type, key), column, PlayerAsk{}, &text);
  }
  if (out) *out = text;
  return value;
}

int FeRosterCellText(int list_kind, int column, int row, std::string* out) {
  std::string text;
  int value = 0;
  const FeSelection* selection = GetFeSelection();
  league::League* l = GetFeLeague().Records();
  // The upper bound of 217 keeps roster lists to the card and rating columns. The row is resolved
  // by the selection, which hands over the player's record directly.
  if (selection && l && column >= 178 && column <= 217) {
    const PlayerAsk ask{true, list_kind == kFeListFreeAgents};
    value = CellOf(*l, selection->ListEntry(list_kind, row), column, ask, &text);
  }
  if (out) *out = text;
  return value;
}

// The row counts within the selection's season lines, not by player id. Only the skater and goalie
// list types are served.
int FeSeasonLineCell(int list_type, int column, int row, std::string* out) {
  std::string text;
  int value = 0;
  if (const FeSelection* selection = GetFeSelection()) {
    if (list_type == kListSkater)
      value = SeasonCell(list_type, column, selection->SeasonSkaterLine(row), FeSeasonSkaterLineCell, &text);
    else if (list_type == kListGoalie)
      value = SeasonCell(list_type, column, selection->SeasonGoalieLine(row), FeSeasonGoalieLineCell, &text);
  }
  if (out) *out = text;
  return value;
}

// Reads the players dressed for the game from the game tables, not the season records that
// FeCellText uses. Only the text carries information; the return value is 0 whether or not the
// player is found.
int FeMatchRosterCellText(int list_type, int column, int player, std::string* out) {
  std::string text;
  league::League* l = GetFeLeague().Records();
  if (l && list_type == kListSkater) {
    auto* dressed = l->Get<league::GameSkaterTable>(league::slot::kGameSkaters);
    if (const league::GameSkater* p = dressed ? dressed->FindByPlayer(player) : nullptr)
      MatchRosterCell(*p, column, &text);
  } else if (l && list_type == kListGoalie) {
    auto* dressed = l->Get<league::GameGoalieTable>(league::slot::kGameGoalies);
    if (const league::GameGoalie* p = dressed ? dressed->FindByPlayer(player) : nullptr)
      MatchRosterCell(*p, column, &text);
  }
  if (out) *out = text;
  return 0;
}

int FeMatchLineCell(int list_type, int column, int row, std::string* out) {
  std::string text;
  int value = 0;
  const FeSelection* selection = GetFeSelection();
  // A generic lambda, so that one body serves both line types; Line is deduced from the pointer to
  // reach its playerId field.
  auto line_cell = [&](const auto* line, auto cell) {
    if (!line) return;
    using Line = std::remove_cv_t<std::remove_pointer_t<decltype(line)>>;
    // Only these two columns describe the player. Unlike SeasonCell, which diverts all of 178 to
    // 239, every other column here goes to the match statistics.
    if (column == 181 || column == 184)
      value = FeMatchRosterCellText(list_type, column, line->Get(Line::playerId), &text);
    else
      value = LineText(cell, *line, column, &text);
  };
  if (selection && list_type == kListSkater)
    line_cell(selection->GameSkaterLine(row), FeMatchSkaterLineCell);
  else if (selection && list_type == kListGoalie)
    line_cell(selection->GameGoalieLine(row), FeMatchGoalieLineCell);
  if (out) *out = text;
  return value;
}

int FeLeaderCellText(int column, int row, std::string* out) {
  std::string text;
  int value = 0;
  if (const FeSelection* selection = GetFeSelection()) {
    switch (selection->leader_kind()) {
      case kFeLeaderSkaters:
        value = SeasonCell(kListSkater, column, selection->LeaderSkater(row), FeSeasonSkaterLineCell, &text);
        break;
      case kFeLeaderGoalies:
        value = SeasonCell(kListGoalie, column, selection->LeaderGoalie(row), FeSeasonGoalieLineCell, &text);
        break;
      // Any leader kind other than skaters and goalies is treated as a team ranking.
      default: {
        // Starts as null for LeaderTeam to fill in, and is passed on to the formatter as a pointer
        // without a check here.
        league::TeamSeasonStats* season = nullptr;
        const league::TeamSpecialTeams* special = selection->LeaderTeam(row, &season);
        if (!special) break;
        if (column >= 178 && column <= 239) {
          value = FeCellText(kListTeam, column, special->Get(league::TeamSpecialTeams::teamId), &text);
        } else {
          // The same steps as LineText, written out because the team formatter takes two records
          // where LineText passes one.
          std::int32_t number = 0;
          char buffer[32] = "";
          FeSeasonTeamLineCell(*special, season, Column(column), FeLineOut{&number, nullptr, std::span<char>(buffer)});
          text = buffer;
          value = number;
        }
        break;
      }
    }
  }
  if (out) *out = text;
  return value;
}

// Gives 0 when the league, the player or his roster slot on the team is missing, so a 0 from here
// does not prove that a number was stored.
int FeJerseyNumber(int player, int team) {
  league::League* l = GetFeLeague().Records();
  if (!l) return 0;
  const league::PlayerRef ref = FindPlayer(*l, kListPlayer, player);
  // The lines below use the goalie whenever there is no skater, so an empty reference has to leave
  // here first.
  if (!ref) return 0;
  if (team == kFeOwnJersey)
    return ref.skater ? ref.skater->Get(league::SkaterRecord::jerseyNumber)
                      : ref.goalie->Get(league::GoalieRecord::jerseyNumber);
  const league::RosterSlot* slot =
      ref.skater ? l->FindSkaterRosterSlot(team, player) : l->FindGoalieRosterSlot(team, player);
  return slot ? slot->Get(league::RosterSlot::jerseyNumber) : 0;
}

// Without a league or season header the type is 0, which makes CompetitionClub look in league 0.
int FeGameType() {
  const league::League* l = GetFeLeague().Records();
  const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
  return header ? header->Get(league::SeasonHeader::gameType) : 0;
}

std::string FeStartTimeText(int hhmm) {
  // The hour on a 12-hour clock: 0 is 12, the afternoon counts from 1 again.
  int hour = hhmm / 100;
  // The last two digits are the minutes: 1930 splits into 19 and 30 and prints 7:30, 30 splits
  // into 0 and 30 and prints 12:30, and 1205 keeps its hour and prints 12:05.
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

// The range check guards the table index; 0 and unknown codes give an empty string.
std::string FePositionShortText(int code) { return code >= 1 && code <= 6 ? Text(kPositionShort[code]) : ""; }

}  // namespace frontend
