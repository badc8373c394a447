/*
 * Turns the source ids of the caption layout into what a caption shows: a text, or the index of an
 * image. CallOverlaySource finds the id's row in a table built on first use and calls its
 * function, which reads the match, the league tables and the request's data record. Most text
 * functions format into the shared g_OverlayBuffers.result, so a returned text has to be used or
 * copied before another source is called. Season rows choose between this season's lines and those
 * of earlier seasons by NoSeasonStatsForGame. Missing records lead to zeros, dashes or the empty
 * text.
 */
#include "present/overlay_text_sources.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "core/game_setup.h"
#include "core/language_tables.h"
#include "game/game_controller.h"
#include "game/situation.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/league.h"
#include "league/record_table.h"
#include "league/season_tables.h"
#include "present/director.h"
#include "present/overlay_text_subjects.h"

namespace present {

// The sources below fetch their translated texts through this one function. Several of those
// strings are formats with a %d of their own, which is why callers wrap them in
// core::RuntimeFormat instead of passing them as arguments.
const char* LookupOverlayString(std::uint32_t id) { return core::LookupTranslation(id); }

namespace {

using SourceFn = OverlaySourceValue (*)(const OverlayData&);

// The value holds the pointer and makes no copy, so the text must outlive the call: a literal, a
// translation or a static buffer will do, a local array will not.
OverlaySourceValue Text(const char* text) { return {text, 0}; }
OverlaySourceValue Image(int index) { return {"", index}; }
OverlaySourceValue Empty(const OverlayData&) { return {}; }

// The id is a template argument so that each instantiation has the plain SourceFn signature. A
// lambda that captured the id could not be stored in the table, as it does not convert to a
// function pointer.
template <std::uint32_t kId>
OverlaySourceValue String(const OverlayData&) {
  return Text(LookupOverlayString(kId));
}
template <int kIndex>
OverlaySourceValue FixedImage(const OverlayData&) {
  return Image(kIndex);
}

// Source names as layout sources write them, by id.
constexpr const char* kSourceNames[kOverlaySourceCount] = {
    "season_label",
    "broadcast_tag",
    "season_label_b",
    "period_status",
    "title",
    "away_location",
    "series_status",
    "subject_logo",
    "subject_logo_b",
    "image_6",
    "leader_logo",
    "intermission_title",
    "stage_title",
    "stage_subtitle",
    "summary_1",
    "summary_2",
    "summary_3",
    "summary_shots",
    "subject_power_play",
    "power_play_team",
    "penalty_kill_team",
    "home_rank",
    "away_rank",
    "subject_rank_a",
    "subject_rank_b",
    "subject_team_record",
    "skater_game_line",
    "skater_game_pim",
    "skater_game_shots",
    "skater_faceoffs",
    "skater_season_goals",
    "skater_game_goals_b",
    "skater_season_assists",
    "skater_game_assists_b",
    "skater_season_points",
    "skater_game_goals_c",
    "skater_season_ppg",
    "skater_game_ppg",
    "skater_season_gwg",
    "skater_season_pim",
    "skater_game_pim_b",
    "skater_season_plus_minus",
    "skater_game_plus_minus",
    "skater_shooting_pct",
    "skater_goals_shots",
    "skater_majors",
    "skater_game_majors",
    "empty_47",
    "empty_48",
    "goalie_game_line",
    "regulation_left",
    "goalie_gaa",
    "goalie_record",
    "goalie_shutouts",
    "goalie_save_pct",
    "empty_55",
    "empty_56",
    "goal_caption",
    "penalty_caption",
    "penalty_length",
    "penalty_shot_caption",
    "skater_injury",
    "away_location_plain",
    "empty_63",
    "star_name",
    "star_line_1",
    "star_line_2",
    "star_line_3",
    "star_line_4",
    "skater_game_assists",
    "skater_game_goals",
    "skater_game_points",
    "skater_games",
    "skater_goals",
    "skater_assists",
    "skater_points",
    "skater_plus_minus",
    "skater_pim",
    "goalie_games",
    "goalie_minutes",
    "goalie_record_b",
    "goalie_average",
    "goalie_save_pct_b",
    "goalie_shutouts_b",
    "home_power_play",
    "away_power_play",
    "home_faceoffs",
    "away_faceoffs",
    "home_pim",
    "away_pim",
    "home_hits",
    "away_hits",
    "home_shots",
    "away_shots",
    "home_season_record",
    "away_season_record",
    "home_wlt",
    "away_wlt",
    "series_record_home",
    "series_record_away",
    "assist_1",
    "assist_2",
    "subject_player",
    "subject_goalie",
    "away_goals",
    "home_goals",
    "game_clock",
    "subject_city",
    "away_abbreviation",
    "home_abbreviation",
    "subject_city_b",
    "subject_team_name",
    "subject_goals_for",
    "subject_goals_against",
    "power_play_pct",
    "penalty_kill_pct",
    "away_city",
    "home_city",
    "away_name_upper",
    "home_name_upper",
    "away_name",
    "home_name",
    "empty_122",
    "home_goals_p1",
    "home_goals_p2",
    "home_goals_p3",
    "home_goals_ot",
    "away_goals_p1",
    "away_goals_p2",
    "away_goals_p3",
    "away_goals_ot",
    "away_shots_p1",
    "away_shots_p2",
    "away_shots_p3",
    "away_shots_ot",
    "home_shots_p1",
    "home_shots_p2",
    "home_shots_p3",
    "home_shots_ot",
    "defence_1_left",
    "defence_1_right",
    "defence_2_left",
    "defence_2_right",
    "defence_3_left",
    "defence_3_right",
    "forward_1_left",
    "forward_1_centre",
    "forward_1_right",
    "forward_2_left",
    "forward_2_centre",
    "forward_2_right",
    "forward_3_left",
    "forward_3_centre",
    "forward_3_right",
    "forward_4_left",
    "forward_4_centre",
    "forward_4_right",
    "replay_title",
    "away_logo",
    "home_logo",
    "away_faceoff_player",
    "home_faceoff_player",
    "away_period_shots",
    "home_period_shots",
    "leader_name",
    "tournament_title",
    "winner_title",
    "winner_series",
    "image_6b",
    "image_1",
    "image_2",
    "image_3",
    "image_4",
    "image_5",
    "image_6c",
    "image_7",
};

// ---- The sources that read the match -------------------------------------------------

char* Result() { return g_OverlayBuffers.result; }
// Result() yields a bare pointer that carries no array size, so formatting into it needs this
// bound passed along. Calls that format into a local array can leave the size out.
constexpr std::size_t kResult = OverlayBuffers::kResult;

// A count phrase: the singular text for exactly 1, else the plural, formatted with n.
const char* CountPhrase(int n, std::uint32_t singular, std::uint32_t plural) {
  // The translated phrase is the format itself and holds the place for n. Exactly 1 takes the
  // singular id, so 0 and numbers from 2 up share the plural phrase.
  core::FormatString(Result(), kResult, core::RuntimeFormat{LookupOverlayString(n == 1 ? singular : plural)}, n);
  return Result();
}

// Numbers formatted as "%d".
OverlaySourceValue Number(int n) {
  core::FormatString(Result(), kResult, "%d", n);
  return Text(Result());
}

// The team options' team of a side: side 1 is the away option, side 0 the home option.
int OptionTeam(int side) {
  // Without a game setup both sides answer 0, which callers pass on as a team number like any
  // other.
  if (core::g_GameSetup == nullptr) return 0;
  return side == 1 ? core::g_GameSetup->away_team : core::g_GameSetup->home_team;
}

// A side's game statistics: record 0 is side 1's, record 1 side 0's.
const league::TeamGameStats* Stats(int side) {
  // The flip from side to record happens here and nowhere else in the sources. Callers pass the
  // side they mean; a caller that flipped it as well would show the other club's numbers.
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
  return t ? t->GetSide(1 - side) : nullptr;
}

// A missing league, table or record reads as 0, so the rows built on this print a zero and need no
// checks of their own.
int StatOf(int side, league::TeamGameStats::Field f) {
  const league::TeamGameStats* s = Stats(side);
  return s ? s->Get(f) : 0;
}

// The league's game statistics come first, and the running team object's score stands in when
// there is no statistics record. With neither, the side has 0 goals. The rows that compare scores
// use this function too, so they agree with the totals on screen.
int Goals(int side) {
  if (const league::TeamGameStats* s = Stats(side)) return s->Get(league::TeamGameStats::goals);
  return game::g_Teams[side] ? game::g_Teams[side]->goals : 0;
}

int Shots(int side) {
  const league::TeamGameStats* s = Stats(side);
  return s ? s->Shots() : 0;
}

// Negative player ids mean that nobody was found and are turned away before the lookup. Callers
// treat the null result as a line of zeros or as no text.
const league::SkaterGameLine* SkaterLine(int player) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines) : nullptr;
  return t && player >= 0 ? t->FindByPlayer(player) : nullptr;
}

const league::GoalieGameLine* GoalieLine(int player) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines) : nullptr;
  return t && player >= 0 ? t->FindByGoalie(player) : nullptr;
}

// The first and last name of a league player of the match ("" when unknown).
struct PlayerNames {
  char first[24] = {};
  char last[24] = {};
  char short_first[12] = {};
};
PlayerNames NamesOf(int player, bool goalie) {
  PlayerNames n;
  league::League* l = OverlayLeague();
  if (l == nullptr || player < 0) return n;
  // One generic lambda serves skater and goalie records: the field names are taken from the
  // record's own type R, so both types must offer firstName, lastName and shortFirstName. Going
  // through std::string gives "%s" a terminated copy of each field.
  const auto copy = [](auto* record, PlayerNames& out) {
    using R = std::remove_pointer_t<decltype(record)>;
    core::FormatString(out.first, "%s", std::string(record->Text(R::firstName)).c_str());
    core::FormatString(out.last, "%s", std::string(record->Text(R::lastName)).c_str());
    core::FormatString(out.short_first, "%s", std::string(record->Text(R::shortFirstName)).c_str());
  };
  if (goalie) {
    // Goalies and skaters are kept in separate tables, so the goalie flag decides which one is
    // searched. A player found in neither keeps the empty names set up by PlayerNames.
    if (auto* t = l->Get<league::GameGoalieTable>(league::slot::kGameGoalies))
      if (auto* g = t->FindByPlayer(player)) copy(g, n);
  } else if (auto* t = l->Get<league::GameSkaterTable>(league::slot::kGameSkaters)) {
    if (auto* s = t->FindByPlayer(player)) copy(s, n);
  }
  return n;
}

// A roster entry's league id, names and jersey text.
struct Who {
  int id = -1;
  bool goalie = false;
  PlayerNames names;
  char jersey[8] = {};
};
// Fails on a null entry alone. An entry whose player is not in the league tables still succeeds,
// with empty names, so a true result does not promise a name. The id is worked out before the
// names and the jersey number, as both are looked up by it.
bool Identify(const game::TeamRosterEntry* entry, Who* who, bool allow_second = true) {
  if (entry == nullptr) return false;
  who->goalie = entry->IsGoalie();
  who->id = PlayerLeagueId(entry, allow_second);
  who->names = NamesOf(who->id, who->goalie);
  JerseyText(JerseyNumber(who->id, who->goalie), who->jersey);
  return true;
}

// "%s %s %s" of jersey, first and last name.
OverlaySourceValue JerseyFullName(const game::TeamRosterEntry* entry) {
  Who who;
  if (!Identify(entry, &who)) return {};
  core::FormatString(Result(), kResult, "%s %s %s", who.jersey, who.names.first, who.names.last);
  return Text(Result());
}

// The game mode's scope word.
std::uint32_t ScopeString(std::uint32_t mode) {
  // The bits are tested in this order and the first one set wins: a mode of 0x1200 has both 0x1000
  // and 0x200 and gives 1354259. A mode with none of the four bits falls through to the last id.
  if (mode & 0x400) return 3308803;
  if (mode & 0x1000) return 1354259;
  if (mode & 0x800) return 10275667;
  if (mode & 0x200) return 16296515;
  return 699667;
}

// Whole seconds elapsed in the period, as minutes, tens and seconds.
struct Elapsed {
  int minutes, tens, seconds;
};
Elapsed ElapsedPeriodTime() {
  // period_length is 16.16 seconds, and the shift drops the fraction. Without a controller the
  // length is 0, and the clamp below then keeps the result from going negative.
  const int length = game::g_GameController ? game::g_GameController->period_length >> 16 : 0;
  int seconds = length - (game::GetGameTime() >> 16);
  // Dropping the fraction of the time left rounds the elapsed time up, and this takes the second
  // back in the last minute. With a period of 1200 seconds and 59.5 left, 1200 - 59 gives 1141,
  // less 1 is 1140, shown as 19:00.
  if (game::g_ClockMinutes == 0 && game::g_ClockTenths > 0) seconds -= 1;
  if (seconds < 0) seconds = 0;
  return {seconds / 60, seconds % 60 / 10, seconds % 10};
}

// Row 3: the period while it runs, its end (or the final) when its clock is at 0.
// The period clock stops a tenth above 0 (its display reads 0.0), and an overtime goal
// ends a period with time left, so the period-end situation counts as the end as well.
OverlaySourceValue PeriodStatus(const OverlayData&) {
  const int period = game::g_PeriodNumber;
  const std::uint32_t mode = GameModeFlags();
  constexpr std::int32_t kOneTenth = 65536 / 10 + 1;
  // kOneTenth works out to 6554 in 16.16, so a clock resting at 6553, a tenth of a second, already
  // counts as ended.
  const bool ended = game::GetGameTime() < kOneTenth ||
                     (game::g_GameController && game::g_GameController->IsSituation(game::kSituationPeriodEnd));
  if (!ended) {
    static constexpr std::uint32_t kRunning[] = {5062675, 16332435, 10281987, 13464883, 8925907, 2670899, 19287587};
    // Periods 1 to 7 have phrases of their own. Later ones share a numbered phrase that counts
    // overtimes, since three regular periods come first: period 8 is passed as 5.
    if (period >= 1 && period <= 7) return Text(LookupOverlayString(kRunning[period - 1]));
    core::FormatString(Result(), kResult, core::RuntimeFormat{LookupOverlayString(17776803)}, period - 3);
    return Text(Result());
  }
  const bool differ = Goals(0) != Goals(1);
  // Without mode bit 0x400 a game is final from period 3 on as soon as the scores differ. With the
  // bit set, any period after the third is final even on a level score: 2-2 after period 4 is
  // final there, but is still the end of a period in the other modes.
  const bool final = (mode & 0x400) == 0 ? period >= 3 && differ : (period == 3 && differ) || period > 3;
  if (final) return Text(LookupOverlayString(5903987));
  static constexpr std::uint32_t kEnded[] = {17450755, 15314115, 19236387, 16376995, 4913251};
  if (period >= 1 && period <= 5) return Text(LookupOverlayString(kEnded[period - 1]));
  core::FormatString(Result(), kResult, core::RuntimeFormat{LookupOverlayString(18899651)}, period);
  return Text(Result());
}

// Rows 12 and 13: a stage title by number 0-13 (13 the line under it).
template <std::uint32_t kOffset>
OverlaySourceValue StageTitle(const OverlayData& d) {
  static constexpr std::uint32_t kIds[] = {8318529, 8955681, 8955745, 8955809,  8955873,  8955937,  8956001,
                                           8956065, 8956129, 8956193, 14943569, 14943633, 14943697, 14943761};
  // The number comes from the request's data and indexes kIds directly, so anything outside 0 to
  // 13 gives the empty text. The offset picks the neighbouring string: number 2 reads id 8955745
  // for row 12 and 8955746 for row 13.
  if (d.number < 0 || d.number >= 14) return {};
  return Text(LookupOverlayString(kIds[d.number] + kOffset));
}

// The goals a scorer has reached: this game's, plus the season's in a counted game mode.
// His game line is kept under the id the match dressed him with (a player dressed for
// both sides of a club playing itself has a substitute id on the second side), his
// season line under the league id the captions name him by.
int ScorerGoals(const game::TeamRosterEntry& entry) {
  Who who;
  Identify(&entry, &who);
  // The two ids can differ for one player, so both are needed: game_id finds this game's line,
  // while who.id finds the season line further down.
  const int game_id = PlayerLeagueId(&entry, false);
  // In a mode with none of these four bits the season line is left out and the caption counts this
  // game alone. With 11 season goals and 1 in this game, a counted mode gives 12 and the others
  // give 1.
  const bool counted = (GameModeFlags() & (0x200 | 0x400 | 0x800 | 0x1000)) != 0;
  league::League* l = OverlayLeague();
  int n = 0;
  if (who.goalie) {
    if (const league::GoalieGameLine* g = GoalieLine(game_id)) n = g->Get(league::GoalieGameLine::goals);
    if (counted && l)
      if (auto* t = l->Get<league::GoalieSeasonLineTable>(league::slot::kGoalieSeasonLines))
        if (auto* s = t->FindByGoalie(who.id)) n += s->Get(league::GoalieSeasonLine::goalsForInNet);
  } else {
    if (const league::SkaterGameLine* g = SkaterLine(game_id)) n = g->Goals();
    if (counted && l)
      if (auto* t = l->Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines))
        if (auto* s = t->FindByPlayer(who.id)) n += s->Goals();
  }
  return n;
}

// Row 57: "12th goal of the season (4:07) (PP)" into the staging buffer. A goal without
// a scorer (nobody of the scoring side touched the puck, as a goal flagged from the
// console can be) has no count: the time and the tag alone. So has a scorer whose goal
// no statistics line holds yet: a network client keeps no game statistics, and a count
// of 0 would read "0th goal".
OverlaySourceValue GoalCaption(const OverlayData& d) {
  const game::TeamRosterEntry* scorer = SubjectPlayer(d);
  // The sign of v tells who had more skaters at the goal: above 0 it was side 0, below 0 side 1. A
  // goal by the side with fewer skaters takes string 5384 and one by the side with more takes
  // 5200, the label row 19 uses too. At 0 the tag stays empty.
  const int v = game::g_GameController ? game::g_GameController->manpower_at_goal : 0;
  const int side = SubjectSideBit(d);
  char tag[8] = "";
  if ((side == 0 && v < 0) || (side == 1 && v > 0))
    core::FormatString(tag, "(%s)", LookupOverlayString(5384));
  else if ((side == 0 && v > 0) || (side == 1 && v < 0))
    core::FormatString(tag, "(%s)", LookupOverlayString(5200));
  const Elapsed t = ElapsedPeriodTime();
  const int n = scorer != nullptr ? ScorerGoals(*scorer) : 0;
  if (n <= 0) {
    core::FormatString(g_OverlayBuffers.staging, OverlayBuffers::kStaging, "(%d:%d%d) %s", t.minutes, t.tens,
                       t.seconds, tag);
    // This row returns the staging buffer, not the result buffer the other rows mostly use, so it
    // lasts until something else is staged there.
    return Text(g_OverlayBuffers.staging);
  }
  std::uint32_t suffix = 9815859;
  // The switch picks an ordinal ending by the last digit, except where the tens digit is 1. 22 has
  // last digit 2 and tens digit 2 and takes case 2; 12 has tens digit 1, so the expression is 0
  // and the ending set above stays, as in "12th".
  switch (n % 100 < 60 && n % 10 >= 1 && n % 10 <= 3 && n % 100 / 10 != 1 ? n % 10 : 0) {
    case 1:
      suffix = 9602867;
      break;
    case 2:
      suffix = 8226611;
      break;
    case 3:
      suffix = 9275187;
      break;
  }
  core::FormatString(g_OverlayBuffers.staging, OverlayBuffers::kStaging, "%d%s %s %s (%d:%d%d) %s", n,
                     LookupOverlayString(suffix), LookupOverlayString(7315350),
                     LookupOverlayString(ScopeString(GameModeFlags())), t.minutes, t.tens, t.seconds, tag);
  return Text(g_OverlayBuffers.staging);
}

// The penalised players the event lists: its 16-bit value (bytes 22-23) counts the
// entries of slot (byte 24 + i) and kind (byte 60 + i); the event holds at most 8.
int ListedPenalties(const OverlayData& d) {
  // The cap keeps both loops inside their byte ranges, 24 to 31 for slots and 60 to 67 for kinds.
  // A larger count would run on into other fields of the event: bytes 34 and 35, for one, are read
  // as goalie slots by SubjectGoalieName.
  const int n = d.Event().team;
  return n > 8 ? 8 : n;
}

OverlaySourceValue PenaltyCaption(const OverlayData& d) {
  const core::GameEventRecord& e = d.Event();
  // -1 stands for a player the event does not list. He gets the general phrase below, as does a
  // listed kind outside 1 to 10. When he is listed more than once, the last entry decides the
  // name.
  int kind = -1;
  for (int i = 0; i < ListedPenalties(d); ++i)
    if (EventByte(e, 24 + i) == e.slots[0]) kind = EventByte(e, 60 + i);
  static constexpr std::uint32_t kNames[] = {16071111, 9559495, 2261063, 13499159, 16829317,
                                             13175527, 517367,  9881703, 6898487,  13703683};
  const std::uint32_t name = kind >= 1 && kind <= 10 ? kNames[kind - 1] : 9744023;
  const Elapsed t = ElapsedPeriodTime();
  core::FormatString(Result(), kResult, "%s (%d:%d%d)", LookupOverlayString(name), t.minutes, t.tens, t.seconds);
  return Text(Result());
}

OverlaySourceValue PenaltyLength(const OverlayData& d) {
  const core::GameEventRecord& e = d.Event();
  // Kind 10 in any of the player's entries makes the length 5:00, wherever it stands in the list.
  // With no such entry, or no entry at all, the length is 2:00.
  bool major = false;
  for (int i = 0; i < ListedPenalties(d); ++i)
    if (EventByte(e, 24 + i) == e.slots[0] && EventByte(e, 60 + i) == 10) major = true;
  if (major)
    core::FormatString(Result(), kResult, "5:00 %s", LookupOverlayString(2781187));
  else
    core::FormatString(Result(), kResult, "2:00 %s", LookupOverlayString(2781187));
  return Text(Result());
}

// Row 60: the penalty shot's shooter and the time.
OverlaySourceValue PenaltyShotCaption(const OverlayData& d) {
  Who who;
  if (!Identify(SubjectPlayer(d), &who)) return {};
  // 48 bytes fit the longest pair of names exactly: 23 characters, a space, 23 more and the
  // terminator. Joining them first lets a single UpperCopy call raise the whole name.
  char name[48];
  core::FormatString(name, "%s %s", who.names.first, who.names.last);
  const Elapsed t = ElapsedPeriodTime();
  core::FormatString(Result(), kResult, "%s %s (%d:%d%d)", LookupOverlayString(14248703), UpperCopy(name), t.minutes,
                     t.tens, t.seconds);
  return Text(Result());
}

// Rows 100 and 101: an assisting player of the side bit's team, "%s %s" of jersey and
// upper-cased last name.
template <int kSlot>
OverlaySourceValue Assist(const OverlayData& d) {
  const std::uint8_t slot = d.Event().slots[kSlot];
  // 255 means that nobody assisted and has to be tested before the mask, since 255 & 0x7F would be
  // 127 and pass for a roster place. The mask drops the top bit: a slot of 0x85 is place 5.
  if (slot == 255) return {};
  Who who;
  if (!Identify(RosterPlayer(SubjectSideBit(d), slot & 0x7F), &who)) return {};
  core::FormatString(Result(), kResult, "%s %s", who.jersey, UpperCopy(who.names.last));
  return Text(Result());
}

OverlaySourceValue SubjectPlayerName(const OverlayData& d) { return JerseyFullName(SubjectPlayer(d)); }

OverlaySourceValue SubjectGoalieName(const OverlayData& d) {
  const int side = SubjectSideBit(d);
  // For subject kind 0 the event keeps a goalie slot for each side, byte 34 for side 0 and byte 35
  // for side 1, with 255 for none. The other kinds have the goalie as their subject player. A null
  // entry gives the empty text through JerseyFullName.
  const std::uint8_t slot = EventByte(d.Event(), side == 0 ? 34 : 35);
  if (SubjectKind(d) == 0) return JerseyFullName(slot == 255 ? nullptr : RosterPlayer(side, slot & 0x7F));
  return JerseyFullName(SubjectPlayer(d));
}

// Row 106: the game clock as the clock board shows it.
OverlaySourceValue GameClockText(const OverlayData&) {
  const int m = game::g_ClockMinutes, s = game::g_ClockSeconds, f = game::g_ClockTenths;
  // Tenths are shown in the last minute alone. The four formats give 9.4, 42.3, 5:07 and 12:34,
  // with seconds split into two digits from a minute up so that 7 reads as 07.
  if (m == 0 && s < 10)
    core::FormatString(Result(), kResult, "%d.%d", s, f);
  else if (m == 0)
    core::FormatString(Result(), kResult, "%d%d.%d", s / 10, s % 10, f);
  else if (m < 10)
    core::FormatString(Result(), kResult, "%d:%d%d", m, s / 10, s % 10);
  else
    core::FormatString(Result(), kResult, "%d%d:%d%d", m / 10, m % 10, s / 10, s % 10);
  return Text(Result());
}

// Row 111: a team's full name, "%s %s" of city and nickname.
const char* FullName(int team) {
  char city[24];
  core::FormatString(city, "%s", TeamCity(team));
  // Team 0 with a fixed name set shows that name by itself. Every other case joins city and
  // nickname, and the nickname is left empty when the team is not in the game's table.
  const char* fixed = FixedTeamName(team);
  if (team == 0 && fixed[0] != 0) {
    core::FormatString(Result(), kResult, "%s", fixed);
  } else {
    league::League* l = OverlayLeague();
    auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
    const league::GameTeam* t = teams ? teams->FindByTeam(team) : nullptr;
    const std::string nickname = t ? std::string(t->Text(league::GameTeam::nickname)) : std::string();
    core::FormatString(Result(), kResult, "%s %s", city, nickname.c_str());
  }
  return Result();
}

// Goals or shots of a side in a period (4: overtime, "--" before it). The goal log marks
// a goal by its scorer's home flag (1 for the home club), where side 0 is the home club:
// a side's goals are the entries of the other flag value, so the panel's period counts
// stand beside the same club's name and total.
template <int kSide, int kPeriod>
OverlaySourceValue PeriodGoals(const OverlayData&) {
  // Until the fourth period starts, the overtime column shows a dash instead of 0, so that an
  // overtime not yet played differs from one without goals.
  if (kPeriod == 4 && game::g_PeriodNumber < 4) return Text("--");
  league::League* l = OverlayLeague();
  auto* log = l ? l->Get<league::GoalLogTable>(league::slot::kGoalLog) : nullptr;
  constexpr int kHomeFlag = kSide == 0 ? 1 : 0;
  // The overtime column hands CountGoals the value -2 where the other columns hand it their period
  // number. Without a goal log the count is 0.
  return Number(log ? log->CountGoals(kHomeFlag, kPeriod == 4 ? -2 : kPeriod) : 0);
}

template <int kSide, int kPeriod>
OverlaySourceValue PeriodShots(const OverlayData&) {
  using F = league::TeamGameStats;
  if (kPeriod == 4 && game::g_PeriodNumber < 4) return Text("--");
  // The fields stand in period order and are indexed by kPeriod - 1, so kPeriod has to be 1 to 4,
  // with 4 for overtime. The rows registered below keep to that range.
  static constexpr F::Field kFields[] = {F::period1Shots, F::period2Shots, F::period3Shots, F::overtimeShots};
  return Number(StatOf(kSide, kFields[kPeriod - 1]));
}

template <int kSide>
OverlaySourceValue CurrentPeriodShots(const OverlayData&) {
  using F = league::TeamGameStats;
  const int p = game::g_PeriodNumber;
  // Any period outside 1 to 3 reads the overtime field, so the fourth, fifth and later periods
  // share one running count.
  const F::Field f = p == 1 ? F::period1Shots : p == 2 ? F::period2Shots : p == 3 ? F::period3Shots : F::overtimeShots;
  return Number(StatOf(kSide, f));
}

// Rows 160 and 161: the faceoff players, "%s %s %s" of jersey, short first name, last name.
template <int kSide, int kSlot>
OverlaySourceValue FaceoffPlayer(const OverlayData& d) {
  const std::uint8_t slot = d.Event().slots[kSlot];
  Who who;
  if (slot == 255 || !Identify(RosterPlayer(kSide, slot & 0x7F), &who)) return {};
  // Each instantiation has a static buffer of its own. The texts of rows 160 and 161 can therefore
  // be held at the same time, and a later source that writes to the shared result buffer does not
  // change them.
  static char own[OverlayBuffers::kResult];
  core::FormatString(own, "%s %s %s", who.jersey, who.names.short_first, who.names.last);
  return Text(own);
}

// Rows 64-68: the star of the game, his name and up to four lines.
struct StarLines {
  char lines[4][64] = {};
};
OverlaySourceValue StarName(const OverlayData&) {
  league::League* l = OverlayLeague();
  if (l == nullptr) return {};
  // The null pointers decline the three flags that StarLine asks for. The last argument has to
  // match the one in StarLine, or the name and the lines under it could describe different
  // players.
  const league::GameStar star = l->ChooseGameStar(nullptr, nullptr, nullptr, false);
  char jersey[8];
  // The chosen star is either a skater or a goalie, and the branch decides which table type the id
  // and names come from. With neither set the row is empty.
  if (star.skater) {
    const int id = star.skater->Get(league::GameSkater::playerId);
    core::FormatString(Result(), kResult, "%s %s %s", JerseyText(JerseyNumber(id, false), jersey),
                       std::string(star.skater->Text(league::GameSkater::firstName)).c_str(),
                       std::string(star.skater->Text(league::GameSkater::lastName)).c_str());
  } else if (star.goalie) {
    const int id = star.goalie->Get(league::GameGoalie::playerId);
    core::FormatString(Result(), kResult, "%s %s %s", JerseyText(JerseyNumber(id, true), jersey),
                       std::string(star.goalie->Text(league::GameGoalie::firstName)).c_str(),
                       std::string(star.goalie->Text(league::GameGoalie::lastName)).c_str());
  } else {
    return {};
  }
  return Text(Result());
}

template <int kLine>
OverlaySourceValue StarLine(const OverlayData&) {
  league::League* l = OverlayLeague();
  if (l == nullptr) return {};
  bool hat = false, winner = false, shutout = false;
  const league::GameStar star = l->ChooseGameStar(&hat, &winner, &shutout, false);
  // Every StarLine row builds the whole list again and returns its own entry. Four lines are
  // enough: a skater fills at most hat, winner, points and shots, and a goalie fills two at most.
  char lines[4][OverlayBuffers::kResult] = {};
  int count = 0;
  char stage[OverlayBuffers::kStaging];
  if (star.skater) {
    const league::SkaterGameLine* g = SkaterLine(star.skater->Get(league::GameSkater::playerId));
    const int goals = g ? g->Goals() : 0, assists = g ? g->Assists() : 0,
              shots = g ? g->Get(league::SkaterGameLine::shots) : 0;
    if (hat) core::FormatString(lines[count++], "%s", LookupOverlayString(3265867));
    if (winner) core::FormatString(lines[count++], "%s", LookupOverlayString(11499075));
    const char* points = LookupOverlayString(goals + assists == 1 ? 962067 : 18625315);
    if (assists > 0) {
      // Formatting is done in two passes. The first puts the translated words together and turns
      // each %%d into %d; the second fills in the numbers. For 2 goals and 1 assist the values are
      // 3, 2 and 1: the 3 goes into the points phrase, the others into the bracket.
      core::FormatString(stage, "%s (%%d%s, %%d%s)", points, LookupOverlayString(11334358),
                         LookupOverlayString(12823558));
      core::FormatString(lines[count++], sizeof lines[0], core::RuntimeFormat{stage}, goals + assists, goals, assists);
    } else {
      core::FormatString(stage, "%s (%%d%s)", points, LookupOverlayString(11334358));
      core::FormatString(lines[count++], sizeof lines[0], core::RuntimeFormat{stage}, goals + assists, goals);
    }
    core::FormatString(lines[count++], sizeof lines[0],
                       core::RuntimeFormat{LookupOverlayString(shots == 1 ? 13896812 : 14914812)}, shots);
  } else if (star.goalie) {
    const league::GoalieGameLine* g = GoalieLine(star.goalie->Get(league::GameGoalie::playerId));
    const int saves = g ? g->Saves() : 0, against = g ? g->Get(league::GoalieGameLine::goalsAgainst) : 0;
    if (shutout) core::FormatString(lines[count++], "%s", LookupOverlayString(2232980));
    core::FormatString(lines[count++], sizeof lines[0],
                       core::RuntimeFormat{LookupOverlayString(saves == 1 ? 8155845 : 2107155)}, saves);
    // The goals against are shown for a goalie without a shutout; with one they would be 0, and
    // the shutout line above says so already.
    if (!shutout)
      core::FormatString(lines[count++], sizeof lines[0],
                         core::RuntimeFormat{LookupOverlayString(against == 1 ? 11732355 : 1068035)}, against);
  }
  // Lines that do not apply are not left as gaps: the list closes up, so a skater without hat or
  // winner has his points in the first row. Rows past the last line get the empty text.
  if (kLine >= count) return {};
  core::FormatString(Result(), kResult, "%s", lines[kLine]);
  return Text(Result());
}

// Rows 69-71: the subject skater's goals, assists or points of this game.
template <int kWhat>
OverlaySourceValue SkaterGameCount(const OverlayData& d) {
  const league::SkaterGameLine* g = SkaterLine(SubjectPlayerId(d));
  const int goals = g ? g->Goals() : 0, assists = g ? g->Assists() : 0;
  // kWhat 0 is row 69 with assists, 1 is row 70 with goals, and the rest is row 71 with the sum. A
  // skater without a game line counts as 0 and takes the plural phrase.
  if (kWhat == 0) return Text(CountPhrase(assists, 19849811, 3650931));
  if (kWhat == 1) return Text(CountPhrase(goals, 10829411, 6035331));
  return Text(CountPhrase(goals + assists, 962067, 18625315));
}

// Row 28: the subject skater's shots of this game.
OverlaySourceValue SkaterGameShots(const OverlayData& d) {
  const league::SkaterGameLine* g = SkaterLine(SubjectPlayerId(d));
  return Text(CountPhrase(g ? g->Get(league::SkaterGameLine::shots) : 0, 13896812, 14914812));
}

// Row 26: "(%d goals, %d assists)" of this game.
OverlaySourceValue SkaterGameLineText(const OverlayData& d) {
  const league::SkaterGameLine* g = SkaterLine(SubjectPlayerId(d));
  const int goals = g ? g->Goals() : 0, assists = g ? g->Assists() : 0;
  char stage[OverlayBuffers::kStaging];
  // Each phrase is chosen by its own count and brings its own %d into the stage text. The numbers
  // must follow in the same order, goals before assists, because nothing but position ties a value
  // to its phrase.
  core::FormatString(stage, "(%s, %s)", LookupOverlayString(goals == 1 ? 10829411 : 6035331),
                     LookupOverlayString(assists == 1 ? 19849811 : 3650931));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, goals, assists);
  return Text(Result());
}

// Row 49: the subject goalie's shots and saves of this game.
OverlaySourceValue GoalieGameLineText(const OverlayData& d) {
  const league::GoalieGameLine* g = GoalieLine(SubjectGoalieId(d));
  // Without a game line both counts are 0 and the row still shows its phrases. Shots come before
  // saves in the stage text and in the values after it.
  const int shots = g ? g->Get(league::GoalieGameLine::shotsFaced) : 0, saves = g ? g->Saves() : 0;
  char stage[OverlayBuffers::kStaging];
  core::FormatString(stage, "%s, %s", LookupOverlayString(shots == 1 ? 8184084 : 8501459),
                     LookupOverlayString(saves == 1 ? 20496627 : 2107155));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, shots, saves);
  return Text(Result());
}

// Row 50: time left in regulation.
OverlaySourceValue RegulationLeft(const OverlayData&) {
  const int length = game::g_GameController ? game::g_GameController->period_length >> 16 : 0;
  // Full periods still to come count in full length; from period 3 on there are none, and overtime
  // does not make the number negative. With 1200-second periods, period 2 and 330 seconds left,
  // 1200 + 330 is 1530, shown as 25:30.
  const int periods_left = 3 - game::g_PeriodNumber > 0 ? 3 - game::g_PeriodNumber : 0;
  int seconds = length * periods_left + (game::GetGameTime() >> 16);
  if (game::g_ClockMinutes == 0 && game::g_ClockTenths > 0) seconds -= 1;
  if (seconds < 0) seconds = 0;
  core::FormatString(Result(), kResult, "%d:%d%d %s", seconds / 60, seconds % 60 / 10, seconds % 10,
                     LookupOverlayString(11749011));
  return Text(Result());
}

// Row 17, and every summary's last line: shots on goal of both clubs.
OverlaySourceValue ShotsLine(const OverlayData&) {
  char away[8], home[8];
  // Both abbreviations are copied into local arrays first, so the line does not depend on the
  // first pointer staying good after the second lookup.
  core::FormatString(away, "%s", TeamAbbreviation(HeaderTeamId(0)));
  core::FormatString(home, "%s", TeamAbbreviation(HeaderTeamId(1)));
  core::FormatString(Result(), kResult, "%s - %s %d, %s %d", LookupOverlayString(9117363), away, Shots(0), home,
                     Shots(1));
  return Text(Result());
}

// Moves the first line that passes to the front, the others keeping their order.
template <class Line, class Pass>
void FirstPassingToFront(Line** lines, int count, Pass pass) {
  // The rotation moves one line and shifts those before it back by one: with A B C D and C the
  // first to pass, the order becomes C A B D. When none passes the order stays as it was.
  for (int i = 0; i < count; ++i)
    if (pass(*lines[i])) {
      std::rotate(lines, lines + i, lines + i + 1);
      return;
    }
}

// A side's goalie lines as the summaries read them: most goals against first, the first
// goalie who played a minute moved to the front.
struct SideGoalies {
  std::array<league::GoalieGameLine*, league::capacity::kGameGoalies> lines{};
  int count = 0;
  league::GoalieGameLine* First() const { return count > 0 ? lines[0] : nullptr; }
};
SideGoalies GoaliesOf(int side) {
  SideGoalies g;
  league::League* l = OverlayLeague();
  if (l == nullptr) return g;
  // The count is capped at the array's capacity, so the loops over the lines stay inside it
  // whatever the sort reports.
  g.count = std::min<int>(l->SortGameGoalieLines(g.lines, HeaderTeamId(side), 168), league::capacity::kGameGoalies);
  // If no goalie has played a full minute yet, the sorted order stands and First() returns one who
  // has not played. First() is null when the side has no lines at all.
  FirstPassingToFront(g.lines.data(), g.count, [](const league::GoalieGameLine& x) { return x.MinutesPlayed() >= 1; });
  return g;
}

// A side's leading skater: its lines by goals, the first skater who was on the ice moved
// to the front.
const league::SkaterGameLine* LeadingSkater(int side) {
  league::League* l = OverlayLeague();
  if (l == nullptr) return nullptr;
  // The array is local, but its entries point at the league's own lines, so the returned pointer
  // stays good after the array is gone.
  std::array<league::SkaterGameLine*, league::capacity::kGameSkaters> lines{};
  const int n = std::min<int>(l->SortGameSkaterLines(lines, HeaderTeamId(side), 153), league::capacity::kGameSkaters);
  // Sorting alone could put a skater in front who was not on the ice, for instance while all
  // counts are still equal. Moving up the first one with a minute of ice time avoids that wherever
  // there is one.
  FirstPassingToFront(lines.data(), n, [](const league::SkaterGameLine& x) { return x.MinutesOnIce() >= 1; });
  return n > 0 ? lines[0] : nullptr;
}

// "NAME, ABB - " with the phrases of the stage and their values: the player's last name
// upper-cased and his club's abbreviation go first.
struct NameAndClub {
  char name[OverlayBuffers::kName] = {};
  char club[8] = {};
};
NameAndClub NameAndClubOf(int player, bool goalie, int side) {
  NameAndClub n;
  // NamesOf returns a temporary that lives to the end of this statement, long enough for the
  // upper-cased name to be copied into n. Holding the copies by value lets callers look up further
  // strings before they use them.
  core::FormatString(n.name, "%s", UpperCopy(NamesOf(player, goalie).last));
  core::FormatString(n.club, "%s", TeamAbbreviation(HeaderTeamId(side)));
  return n;
}

// "NAME, ABB - 30 shots, 28 saves" (or goals against in place of the saves).
OverlaySourceValue GoalieShotsText(const league::GoalieGameLine& g, int side, bool against) {
  const int shots = g.Get(league::GoalieGameLine::shotsFaced);
  const int second = against ? g.Get(league::GoalieGameLine::goalsAgainst) : g.Saves();
  const std::uint32_t phrase = against ? (second == 1 ? 11732355 : 1068035) : (second == 1 ? 20496627 : 2107155);
  char stage[OverlayBuffers::kStaging];
  // The doubled %%s survive this pass as %s and wait for name and club, while the two phrases
  // bring their own %d. The second pass therefore needs name, club, shots and then the second
  // count. For 30 shots and 2 goals against, that count is 28 saves, or 2 when against is set.
  core::FormatString(stage, "%%s, %%s - %s, %s", LookupOverlayString(shots == 1 ? 8184084 : 8501459),
                     LookupOverlayString(phrase));
  const NameAndClub who = NameAndClubOf(g.Get(league::GoalieGameLine::playerId), true, side);
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, who.name, who.club, shots, second);
  return Text(Result());
}

// The goalie lines: of the two sides' first goalies, the one with fewer goals against (the
// side-0 goalie on equal counts) or, for the other line, the one with more (side 1's on
// equal counts).
OverlaySourceValue GoalieSummary(bool fewer_against) {
  const league::GoalieGameLine* g[2] = {GoaliesOf(0).First(), GoaliesOf(1).First()};
  int side;
  // With one side's goalie missing, the other side's is shown whichever line was asked for. With
  // both missing, side becomes 1 and the null test below gives the empty text.
  if (g[0] == nullptr || g[1] == nullptr) {
    side = g[0] != nullptr ? 0 : 1;
  } else {
    const int a = g[0]->Get(league::GoalieGameLine::goalsAgainst), h = g[1]->Get(league::GoalieGameLine::goalsAgainst);
    // The two choices are exact opposites, so the two lines name different goalies even on equal
    // counts: at 2 and 2, a <= h picks side 0 for the one line and a > h fails and picks side 1
    // for the other.
    side = fewer_against ? (a <= h ? 0 : 1) : (a > h ? 0 : 1);
  }
  if (g[side] == nullptr) return {};
  return GoalieShotsText(*g[side], side, false);
}

// The skater lines: the leading skater of the side with more goals (side 0 on a tie) or of
// the side with fewer (side 1 on a tie), with his goals and, when he has any, assists.
OverlaySourceValue SkaterSummary(bool more_goals) {
  const int a = Goals(0), h = Goals(1);
  // The two calls pick opposite sides at any score. At 3-1 the first gives side 0 and the second
  // side 1; at 2-2 they again give side 0 and side 1, so two summary rows do not repeat one
  // skater.
  const int side = more_goals ? (a >= h ? 0 : 1) : (a < h ? 0 : 1);
  const league::SkaterGameLine* s = LeadingSkater(side);
  if (s == nullptr) return {};
  const int goals = s->Goals(), assists = s->Assists();
  const NameAndClub who = NameAndClubOf(s->Get(league::SkaterGameLine::playerId), false, side);
  char stage[OverlayBuffers::kStaging];
  const char* goals_phrase = LookupOverlayString(goals == 1 ? 10829411 : 6035331);
  // Without assists the phrase is left out, which also means one value less in the second pass.
  // Stage text and value list have to change together.
  if (assists == 0) {
    core::FormatString(stage, "%%s, %%s - %s", goals_phrase);
    core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, who.name, who.club, goals);
  } else {
    core::FormatString(stage, "%%s, %%s - %s, %s", goals_phrase,
                       LookupOverlayString(assists == 1 ? 19849811 : 3650931));
    core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, who.name, who.club, goals, assists);
  }
  return Text(Result());
}

// The shutout line: a side-0 then side-1 goalie with the most minutes who let in nothing
// over the whole game so far gets the shutout; otherwise, of the goalies who played and
// let in the most on each side, the one with more goals against (side 1's on equal
// counts) shows his shots and goals against.
OverlaySourceValue ShutoutSummary() {
  const int length = game::g_GameController ? game::g_GameController->period_length >> 16 : 0;
  // The seconds a goalie must have played to count as having been in net throughout: with
  // 1200-second periods and period 3, 3600. The period number is counted in full, so the figure
  // fits the end of a period.
  const int whole_game = length * game::g_PeriodNumber;
  const league::GoalieGameLine* most_against[2] = {};
  for (int side = 0; side < 2; ++side) {
    const SideGoalies g = GoaliesOf(side);
    const league::GoalieGameLine* most_minutes = nullptr;
    for (int i = 0; i < g.count; ++i) {
      const league::GoalieGameLine* x = g.lines[static_cast<std::size_t>(i)];
      // The strict comparison keeps the earlier line when two goalies have equal minutes.
      if (most_minutes == nullptr || x->MinutesPlayed() > most_minutes->MinutesPlayed()) most_minutes = x;
      // Goalies without a full minute are passed over here, and >= lets the later of two equal
      // counts win. An entry stays null when nobody on that side has played a minute.
      if (x->MinutesPlayed() >= 1 &&
          (most_against[side] == nullptr || x->Get(league::GoalieGameLine::goalsAgainst) >=
                                                most_against[side]->Get(league::GoalieGameLine::goalsAgainst)))
        most_against[side] = x;
    }
    // Both conditions are needed: a goalie who let in nothing but shared the net gets no shutout.
    // Returning from inside the loop gives side 0 the line in a scoreless game where both goalies
    // qualify.
    if (most_minutes && most_minutes->Get(league::GoalieGameLine::goalsAgainst) == 0 &&
        most_minutes->Get(league::GoalieGameLine::secondsPlayed) >= whole_game) {
      const NameAndClub who = NameAndClubOf(most_minutes->Get(league::GoalieGameLine::playerId), true, side);
      core::FormatString(Result(), kResult, "%s, %s - %s", who.name, who.club, LookupOverlayString(12408500));
      return Text(Result());
    }
  }
  const league::GoalieGameLine* const* f = most_against;
  int side;
  if (f[0] == nullptr || f[1] == nullptr) {
    side = f[0] != nullptr ? 0 : 1;
  } else {
    // The strict comparison sends equal counts to side 1. This point is reached when neither side
    // has a shutout to show.
    side = f[0]->Get(league::GoalieGameLine::goalsAgainst) > f[1]->Get(league::GoalieGameLine::goalsAgainst) ? 0 : 1;
  }
  if (f[side] == nullptr) return {};
  return GoalieShotsText(*f[side], side, true);
}

// Declared ahead of its definition because Summary falls back on it.
OverlaySourceValue TeamLine(const OverlayData& d);

// Rows 14-16: the intermission and final summaries, each choosing its line by the score
// (a: side 0's goals, h: side 1's, d their difference and t their total).
template <int kRow>
OverlaySourceValue Summary(const OverlayData& d) {
  const int a = Goals(0), h = Goals(1);
  const int diff = a > h ? a - h : h - a, total = a + h;
  // The rows are matched so that one caption shows different subjects. At 2-1, row 14 takes the
  // winning side's skater, row 15 the goalie with fewer goals against and row 16 the other goalie.
  // At 4-1, row 14 is the same, row 15 takes the shutout line and row 16 the team line. At 0-0,
  // rows 14 and 15 take the two goalies and row 16 the team line.
  if (kRow == 14) return total == 0 ? GoalieSummary(true) : SkaterSummary(true);
  if (kRow == 15) {
    if (diff == 0) return total == 0 ? GoalieSummary(false) : SkaterSummary(false);
    if (total < 5) return GoalieSummary(true);
    return diff <= 2 ? SkaterSummary(false) : ShutoutSummary();
  }
  // A level score with 1 to 9 goals in all shows a goalie; a scoreless game or a higher level
  // score goes to the team line.
  if (diff == 0) return total > 0 && total < 10 ? GoalieSummary(true) : TeamLine(d);
  if (diff <= 2 && total < 5) return GoalieSummary(false);
  return TeamLine(d);
}

// Row 16's team line: power plays when penalties are on and either side had one.
OverlaySourceValue TeamLine(const OverlayData& d) {
  using F = league::TeamGameStats;
  char away[8], home[8];
  core::FormatString(away, "%s", TeamAbbreviation(HeaderTeamId(0)));
  core::FormatString(home, "%s", TeamAbbreviation(HeaderTeamId(1)));
  const bool penalties = core::g_GameSetup && core::g_GameSetup->penalties != 0;
  // One opportunity on either side is enough for the power-play line, and the other club then
  // reads 0/0. With penalties off, or none called, the row shows the clubs' time in the attack
  // zone.
  if (penalties && (StatOf(0, F::powerPlayOpportunities) != 0 || StatOf(1, F::powerPlayOpportunities) != 0)) {
    core::FormatString(Result(), kResult, "%s - %s %d/%d, %s %d/%d", LookupOverlayString(3384163), away,
                       StatOf(0, F::powerPlayGoals), StatOf(0, F::powerPlayOpportunities), home,
                       StatOf(1, F::powerPlayGoals), StatOf(1, F::powerPlayOpportunities));
    return Text(Result());
  }
  (void)d;
  const auto minutes = [](int side) { return StatOf(side, F::attackZoneMinutes); };
  const auto seconds = [](int side) { return StatOf(side, F::attackZoneSeconds); };
  // Minutes and seconds are separate statistics, and the seconds are split into two digits so that
  // 2 minutes 7 seconds reads as 2:07.
  core::FormatString(Result(), kResult, "%s - %s %d:%d%d, %s %d:%d%d", LookupOverlayString(12750149), away, minutes(0),
                     seconds(0) / 10, seconds(0) % 10, home, minutes(1), seconds(1) / 10, seconds(1) % 10);
  return Text(Result());
}

// Row 6: the series status from the game header.
OverlaySourceValue SeriesStatus(const OverlayData&) {
  league::League* l = OverlayLeague();
  auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
  const league::GameHeader* h = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
  if (h == nullptr) return {};
  // Packs the header's raw fields into one word and reads them back below: period from bit 0, away
  // wins from bit 6, home wins from bit 10, away series from bit 23 and home series from bit 27.
  // The reads mask with 0xF, so each value has four bits, 0 to 15.
  const std::uint32_t word2 = static_cast<std::uint32_t>(h->GetRaw(league::GameHeader::period)) |
                              static_cast<std::uint32_t>(h->GetRaw(league::GameHeader::awayWins)) << 6 |
                              static_cast<std::uint32_t>(h->GetRaw(league::GameHeader::homeWins)) << 10 |
                              static_cast<std::uint32_t>(h->GetRaw(league::GameHeader::awaySeries)) << 23 |
                              static_cast<std::uint32_t>(h->GetRaw(league::GameHeader::homeSeries)) << 27;
  // w0 is side 0's count, taken from the home wins at bit 10, and w1 is side 1's, taken from the
  // away wins at bit 6. The pairing has to agree with OptionTeam, which gives side 0 the home
  // option, or the wins would stand beside the other club's city.
  int w0 = word2 >> 10 & 0xF, w1 = word2 >> 6 & 0xF;
  const int s1 = word2 >> 27 & 0xF, s2 = word2 >> 23 & 0xF;
  const int p = game::g_PeriodNumber, a = Goals(0), hg = Goals(1);
  char name[24];
  // The city is copied into name before the phrase is looked up. The lambda writes into the shared
  // result buffer, so its value can be returned directly.
  const auto decided = [&](int side, int wins, int other) {
    core::FormatString(name, "%s", UpperCopy(TeamCity(OptionTeam(side))));
    core::FormatString(Result(), kResult, "%s %s %d-%d", name, LookupOverlayString(19704307), wins, other);
    return Text(Result());
  };
  // A series field of 1 to 9 for the side in front means that this game decides the series. This
  // game's win is not in the header count and is added here, which is why the general adjustment
  // further down must not run first.
  if (s1 >= 1 && s1 <= 9 && p >= 3 && a > hg) return decided(0, w0 + 1, w1);
  if (s2 >= 1 && s2 <= 9 && p >= 3 && a < hg) return decided(1, w1 + 1, w0);
  // From period 3 on the side in front is credited with this game. With 2-2 in the header and a
  // 4-3 score for side 0, w0 becomes 3 and the row shows side 0 leading 3-2. The conditional
  // yields the variable itself, so += changes w0 or w1 in place.
  if (p >= 3 && a != hg) (a > hg ? w0 : w1) += 1;
  // Equal counts have a phrase without a city, as neither club leads.
  if (w0 == w1) {
    core::FormatString(Result(), kResult, "%s %d-%d", LookupOverlayString(7470564), w0, w1);
    return Text(Result());
  }
  const int leader = w0 > w1 ? 0 : 1;
  core::FormatString(name, "%s", UpperCopy(TeamCity(OptionTeam(leader))));
  core::FormatString(Result(), kResult, "%s %s %d-%d", name, LookupOverlayString(7312483), leader == 0 ? w0 : w1,
                     leader == 0 ? w1 : w0);
  return Text(Result());
}

// Rows 0, 2 and 4: the season label and the broadcast title by game mode.
template <std::uint32_t kExhibition, std::uint32_t kHeadToHead>
OverlaySourceValue SeasonLabel(const OverlayData&) {
  league::League* l = OverlayLeague();
  const std::uint32_t mode = GameModeFlags();
  // The null test stands first because the calls after it use l. Inside the block, row 0 passes 0
  // for kExhibition and so shows the fixed season text, while row 2 shows its own string in mode
  // 0x4000 when season statistics exist.
  if (l == nullptr || l->NoSeasonStatsForGame() || (mode & 0x4000)) {
    if (kExhibition == 0 || l == nullptr || l->NoSeasonStatsForGame()) return Text("1998/99");
    return Text(LookupOverlayString(kExhibition));
  }
  // Same order of mode bits as ScopeString, but 0x200 takes a string chosen by the row, and a mode
  // with none of the bits gives the empty text.
  if (mode & 0x400) return Text(LookupOverlayString(3308803));
  if (mode & 0x1000) return Text(LookupOverlayString(1354259));
  if (mode & 0x800) return Text(LookupOverlayString(10275667));
  if (mode & 0x200) return Text(LookupOverlayString(kHeadToHead));
  return {};
}

OverlaySourceValue Title(const OverlayData&) {
  const std::uint32_t mode = GameModeFlags();
  // The \x99 escape has to stay at the end of the literal: a hex escape takes in every hex digit
  // that follows it, so a letter such as A right after it would change the character.
  if (mode & (0x4000 | 0x400)) return Text("GLACIER CUP HOCKEY\x99");
  if (mode & 0x1000) return Text(LookupOverlayString(1354259));
  if (mode & 0x800) return Text(LookupOverlayString(10275667));
  if (mode & 0x200) return Text(LookupOverlayString(8489171));
  return {};
}

// Rows 165-167: the champions' titles.
OverlaySourceValue ChampionsTitle(const OverlayData&) {
  return Text(LookupOverlayString(GameModeFlags() & 0x1000 ? 4149075 : 4956339));
}
// A level score counts as a win for side 1, so callers should ask once a game has a winner.
int WinnerSide() { return Goals(0) > Goals(1) ? 0 : 1; }
OverlaySourceValue WinnerTitle(const OverlayData&) {
  // Team numbers above 29 take the national strings and the rest the club strings; mode bit 0x1000
  // then picks one of two within each. Team 30 in that mode gives id 22852.
  const bool national = OptionTeam(WinnerSide()) > 29, tournament = (GameModeFlags() & 0x1000) != 0;
  return Text(LookupOverlayString(national ? (tournament ? 22852 : 20270179) : (tournament ? 3346340 : 9525507)));
}
OverlaySourceValue WinnerSeries(const OverlayData&) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
  const auto wins = [&](int side) {
    const league::TeamSeasonStats* s = t ? t->FindByTeam(HeaderTeamId(side)) : nullptr;
    return s ? s->Wins() : 0;
  };
  const int w = WinnerSide();
  // This game's win is added to the winner's count from the standings, and the loser's is shown as
  // it stands: 3 and 1 in the table read as 4-1. A club without a standings line counts from 0.
  core::FormatString(Result(), kResult, "%s %d-%d", LookupOverlayString(OptionTeam(w) > 29 ? 11576259 : 6102275),
                     wins(w) + 1, wins(1 - w));
  return Text(Result());
}

// Side and field are template arguments, so one body serves faceoffs and hits for both sides and
// each row still has a plain function for the table.
template <int kSide, league::TeamGameStats::Field kField>
OverlaySourceValue SideStat(const OverlayData&) {
  return Number(StatOf(kSide, kField));
}

template <int kSide>
OverlaySourceValue PowerPlays(const OverlayData&) {
  using F = league::TeamGameStats;
  core::FormatString(Result(), kResult, "%d/%d", StatOf(kSide, F::powerPlayGoals),
                     StatOf(kSide, F::powerPlayOpportunities));
  return Text(Result());
}

template <int kSide>
OverlaySourceValue SidePenaltyMinutes(const OverlayData&) {
  const league::TeamGameStats* s = Stats(kSide);
  return Number(s ? s->PenaltyMinutes() : 0);
}

template <int kSide>
OverlaySourceValue SideShots(const OverlayData&) {
  return Number(Shots(kSide));
}
template <int kSide>
OverlaySourceValue SideGoals(const OverlayData&) {
  return Number(Goals(kSide));
}
template <int kSide>
OverlaySourceValue SideAbbreviation(const OverlayData&) {
  core::FormatString(Result(), kResult, "%s", TeamAbbreviation(HeaderTeamId(kSide)));
  return Text(Result());
}
template <int kSide>
OverlaySourceValue OptionCity(const OverlayData&) {
  const int team = OptionTeam(kSide);
  // Teams 18 and 19 show their fixed name in place of the city, provided it is not empty. All
  // other teams show their city.
  const char* fixed = team == 18 || team == 19 ? FixedTeamName(team) : "";
  core::FormatString(Result(), kResult, "%s", fixed[0] != 0 ? fixed : TeamCity(team));
  return Text(Result());
}
template <int kSide, bool kUpper>
OverlaySourceValue OptionShortName(const OverlayData& d) {
  const int team = OptionTeam(kSide);
  // The upper-case rows 118 and 119 stay empty for teams above 29 when the event's param4 is 201.
  // The mixed-case rows 120 and 121 show the name regardless.
  if (kUpper && team > 29 && d.Event().param4 == 201) return {};
  core::FormatString(Result(), kResult, "%s", kUpper ? UpperCopy(TeamShortName(team)) : TeamShortName(team));
  return Text(Result());
}
OverlaySourceValue SubjectCity(const OverlayData& d) {
  core::FormatString(Result(), kResult, "%s", TeamCity(SubjectTeamId(d)));
  return Text(Result());
}
OverlaySourceValue SubjectFullName(const OverlayData& d) { return Text(FullName(SubjectTeamId(d))); }
OverlaySourceValue LeaderFullName(const OverlayData&) {
  // A level score picks side 1, the same choice LeaderImage makes, so the name and the logo on one
  // caption belong together.
  return Text(FullName(HeaderTeamId(Goals(0) > Goals(1) ? 0 : 1)));
}

OverlaySourceValue SubjectSideImage(const OverlayData& d) { return Image(SubjectIsAway(d) ? 4 : 3); }
// 4 and 3 are positions in g_OverlayImageNames, the small logos of side 0 and side 1. Reordering
// those names means changing the numbers here and in SubjectSideImage.
OverlaySourceValue LeaderImage(const OverlayData&) { return Image(Goals(0) > Goals(1) ? 4 : 3); }

// Rows 27, 31, 33, 37, 40 and 46: a count of the subject skater's game line in its phrase.
template <int kWhat, std::uint32_t kOne, std::uint32_t kMany>
OverlaySourceValue SkaterGamePhrase(const OverlayData& d) {
  using L = league::SkaterGameLine;
  const L* g = SkaterLine(SubjectPlayerId(d));
  // kWhat is fixed for each row, so one of these tests at most applies: 0 penalty minutes, 1
  // goals, 2 assists, 3 short-handed goals, 4 fights. n stays 0 without a game line, and the
  // plural phrase is shown.
  int n = 0;
  if (g != nullptr) {
    if (kWhat == 0) n = g->PenaltyMinutes();
    if (kWhat == 1) n = g->Goals();
    if (kWhat == 2) n = g->Assists();
    if (kWhat == 3) n = g->Get(L::shortHandedGoals);
    if (kWhat == 4) n = g->Fights();
  }
  return Text(CountPhrase(n, kOne, kMany));
}

// Row 29: the subject skater's faceoffs, won of taken, with the share won (no share in the
// fourth language).
OverlaySourceValue SkaterFaceoffs(const OverlayData& d) {
  using L = league::SkaterGameLine;
  const L* g = SkaterLine(SubjectPlayerId(d));
  const int won = g ? g->Get(L::faceoffsWon) : 0;
  // The line stores wins and losses, and the number taken is their sum.
  const int taken = won + (g ? g->Get(L::faceoffsLost) : 0);
  const char* won_phrase = LookupOverlayString(won == 1 ? 17192691 : 10027347);
  const char* taken_phrase = LookupOverlayString(taken == 1 ? 2721203 : 2962179);
  if (core::g_GameSetup != nullptr && core::g_GameSetup->language == 3) {
    core::FormatString(Result(), kResult, "%d %s - %d %s", won, won_phrase, taken, taken_phrase);
  } else {
    // The test for taken keeps a skater without faceoffs from dividing by zero, and 100.0 makes
    // the division a floating one. With 7 won and 5 lost, 700.0 / 12 shows as 58.3%.
    const double share = taken > 0 ? won * 100.0 / taken : 0.0;
    core::FormatString(Result(), kResult, "%d %s - %d %s (%4.1f%%)", won, won_phrase, taken, taken_phrase, share);
  }
  return Text(Result());
}

// Row 35: the subject skater's power-play goals of this game in their caption.
OverlaySourceValue SkaterPowerPlayGoals(const OverlayData& d) {
  const league::SkaterGameLine* g = SkaterLine(SubjectPlayerId(d));
  core::FormatString(Result(), kResult, core::RuntimeFormat{LookupOverlayString(8440804)},
                     g ? g->Get(league::SkaterGameLine::powerPlayGoals) : 0);
  return Text(Result());
}

// Row 42: the subject skater's plus-minus of this game, "+" shown above 0.
OverlaySourceValue SkaterGamePlusMinus(const OverlayData& d) {
  const league::SkaterGameLine* g = SkaterLine(SubjectPlayerId(d));
  const int n = g ? g->Get(league::SkaterGameLine::plusMinus) : 0;
  // "%d" writes the minus sign by itself but no plus, so values above 0 need a format of their
  // own. 0 goes to the second format and shows without a sign.
  if (n > 0)
    core::FormatString(Result(), kResult, "(+%d %s)", n, LookupOverlayString(6915923));
  else
    core::FormatString(Result(), kResult, "(%d %s)", n, LookupOverlayString(6915923));
  return Text(Result());
}

// Rows 5 and 62: where the game is played, "%s - %s, %s" of arena, city and region.
template <bool kUpper>
OverlaySourceValue ArenaLocation(const OverlayData&) {
  league::League* l = OverlayLeague();
  const league::LocationRecord* r = l ? l->GetTeamLocation(HeaderTeamId(0)) : nullptr;
  // Without a location record for side 0's team the row is empty, so no bare separators reach the
  // screen.
  if (r == nullptr) return {};
  using R = league::LocationRecord;
  const std::string arena(r->Text(R::arenaName)), city(r->Text(R::arenaCity)), region(r->Text(R::regionCode));
  char text[OverlayBuffers::kStaging];
  // The whole line is put together first and then upper-cased in one go for row 5; row 62 copies
  // it unchanged.
  core::FormatString(text, "%s - %s, %s", arena.c_str(), city.c_str(), region.c_str());
  core::FormatString(Result(), kResult, "%s", kUpper ? UpperCopy(text) : text);
  return Text(Result());
}

// Row 61: the subject skater's injury of this game: a short one (kind 0 and a length that
// leaves him out for less than the game's rest) or out for the game.
OverlaySourceValue SkaterInjury(const OverlayData& d) {
  league::League* l = OverlayLeague();
  const int player = SubjectPlayerId(d);
  const league::GameInjury* injury = l && player >= 0 ? l->FindGameInjury(player) : nullptr;
  if (injury == nullptr) return {};
  using I = league::GameInjury;
  // The sum compares the injury with the periods left. A length of 1 in period 2 gives 3, which is
  // below 4 and takes the short phrase; a length of 2 in the same period gives 4 and he is out for
  // the game.
  if (injury->Get(I::kind) == 0 && injury->Get(I::length) + game::g_PeriodNumber < 4)
    return Text(LookupOverlayString(9773470));
  core::FormatString(Result(), kResult, "%s", LookupOverlayString(15045166));
  return Text(Result());
}

// Rows 98 and 99: the series record from the game header, each side's wins first.
template <bool kAwayFirst>
OverlaySourceValue SeriesRecord(const OverlayData&) {
  league::League* l = OverlayLeague();
  auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
  const league::GameHeader* h = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
  using H = league::GameHeader;
  const int first = h ? h->GetRaw(H::awayWins) : 0, second = h ? h->GetRaw(H::homeWins) : 0;
  const int ties = h ? h->GetRaw(H::ties) : 0;
  // The template argument swaps the two win counts and leaves ties in last place. Without a header
  // all three numbers are 0.
  core::FormatString(Result(), kResult, "%d-%d-%d", kAwayFirst ? first : second, kAwayFirst ? second : first, ties);
  return Text(Result());
}

// Rows 139-156: the upper-cased last name at a line-up place of the subject's team
// (defence pairs from place 36, forward lines from place 24).
template <int kPlace>
OverlaySourceValue LineupName(const OverlayData& d) {
  const game::Team* team = game::g_Teams[SubjectIsHome(d) ? 1 : 0];
  if (team == nullptr) return {};
  // The line-up holds indexes into the roster. An index at or past roster_count is an open place
  // and gives the empty text, and the test runs before RosterPlayer is asked for the entry.
  const int index = team->lineup[kPlace];
  Who who;
  if (index >= team->roster_count || !Identify(RosterPlayer(SubjectIsHome(d) ? 1 : 0, index), &who)) return {};
  core::FormatString(Result(), kResult, "%s", UpperCopy(who.names.last));
  return Text(Result());
}

// A club's season line of the standings, and its history line of this game's tables.
const league::TeamSeasonStats* TeamSeason(int team) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
  return t ? t->FindByTeam(team) : nullptr;
}
const league::TeamHistoryLine* TeamHistory(int team) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::TeamHistoryTable>(league::slot::kGameTeamHistory) : nullptr;
  return t ? t->FindByTeam(team) : nullptr;
}
// A true result also proves that the league exists. SpecialTeamsShare relies on this when it uses
// the league pointer without a test of its own.
bool SeasonStatsShown() {
  league::League* l = OverlayLeague();
  return l != nullptr && !l->NoSeasonStatsForGame();
}

// Row 25: the subject club's record when leading after two periods.
OverlaySourceValue LeadAfterTwoRecord(const OverlayData& d) {
  using T = league::TeamSeasonStats;
  const T* s = TeamSeason(SubjectTeamId(d));
  // A club without a standings line shows 0-0-0 before the phrase, so the row is not left blank.
  core::FormatString(Result(), kResult, "%d-%d-%d %s", s ? s->Get(T::leadAfter2Wins) : 0,
                     s ? s->Get(T::leadAfter2Losses) : 0, s ? s->Get(T::leadAfter2Ties) : 0,
                     LookupOverlayString(21215411));
  return Text(Result());
}

// Rows 94 and 95: a club's overtime record of the season (three zeros without season
// statistics).
template <int kSide>
OverlaySourceValue OvertimeRecord(const OverlayData&) {
  using T = league::TeamSeasonStats;
  const T* s = SeasonStatsShown() ? TeamSeason(HeaderTeamId(kSide)) : nullptr;
  core::FormatString(Result(), kResult, "%d-%d-%d", s ? s->Get(T::overtimeWins) : 0, s ? s->Get(T::overtimeLosses) : 0,
                     s ? s->Get(T::overtimeTies) : 0);
  return Text(Result());
}

// Rows 96 and 97: a club's wins, losses and ties, from the season or its history line.
template <int kSide>
OverlaySourceValue WinsLossesTies(const OverlayData&) {
  const int team = HeaderTeamId(kSide);
  // The two sources differ when the line is missing: with season statistics the record reads
  // 0-0-0, without them a missing history line gives "--".
  if (SeasonStatsShown()) {
    const league::TeamSeasonStats* s = TeamSeason(team);
    core::FormatString(Result(), kResult, "%d-%d-%d", s ? s->Wins() : 0, s ? s->Losses() : 0, s ? s->Ties() : 0);
    return Text(Result());
  }
  const league::TeamHistoryLine* h = TeamHistory(team);
  if (h == nullptr) return Text("--");
  core::FormatString(Result(), kResult, "%d-%d-%d", h->Wins(), h->Losses(), h->Ties());
  return Text(Result());
}

// Rows 112 and 113: the subject club's goals for or against per game.
template <bool kFor>
OverlaySourceValue GoalsPerGame(const OverlayData& d) {
  const int team = SubjectTeamId(d);
  // The rate stays 0 when the line that the game uses is missing. A missing season line does not
  // fall back on the history line, since the history is read in games without season statistics.
  float rate = 0.0f;
  if (SeasonStatsShown()) {
    if (const league::TeamSeasonStats* s = TeamSeason(team)) rate = kFor ? s->GoalsForPerGame() : s->GoalsAgainstPerGame();
  } else if (const league::TeamHistoryLine* h = TeamHistory(team)) {
    rate = kFor ? h->GoalsForPerGame() : h->GoalsAgainstPerGame();
  }
  core::FormatString(Result(), kResult, "%4.2r", static_cast<double>(rate));
  return Text(Result());
}

// Rows 114 and 115: the power-play share of the club with the extra skaters (the upper
// row's when the special-teams byte is 0 or below) and the penalty-kill share of the other.
template <bool kPowerPlay>
OverlaySourceValue SpecialTeamsShare(const OverlayData&) {
  const int manpower = game::g_GameController ? game::g_GameController->manpower : 0;
  // Above 0 side 0 has the extra skaters; at 0 or below side 1 is taken. With manpower 1, row 114
  // shows side 0's power play and row 115 side 1's penalty kill, so the two rows cover the two
  // clubs facing each other.
  const int advantage_side = manpower <= 0 ? 1 : 0;
  const int team = HeaderTeamId(kPowerPlay ? advantage_side : 1 - advantage_side);
  float share = 0.0f;
  if (SeasonStatsShown()) {
    // No null test is needed on l here, because SeasonStatsShown has just answered true and does
    // so with a league alone.
    league::League* l = OverlayLeague();
    auto* t = l->Get<league::TeamSpecialTeamsTable>(league::slot::kSpecialTeams);
    const league::TeamSpecialTeams* s = t ? t->FindByTeam(team) : nullptr;
    if (s == nullptr) return Text("--");
    share = kPowerPlay ? s->PowerPlayPercent() : s->PenaltyKillPercent();
  } else {
    const league::TeamHistoryLine* h = TeamHistory(team);
    if (h == nullptr) return Text("--");
    share = kPowerPlay ? h->PowerPlayPercent() : h->PenaltyKillPercent();
  }
  core::FormatString(Result(), kResult, "%2.1r%%", static_cast<double>(share));
  return Text(Result());
}

// ---- Season and history lines with their ranks ---------------------------------------

// A player's season line, or (without season statistics) his line of earlier seasons
// copied for this game; each row reads the one the game shows.
const league::SkaterSeasonLine* SkaterSeason(int player) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines) : nullptr;
  return t && player >= 0 ? t->FindByPlayer(player) : nullptr;
}
const league::GameSkaterHistory* SkaterHistory(int player) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::GameSkaterHistoryTable>(league::slot::kGameSkaterHistory) : nullptr;
  return t && player >= 0 ? t->FindByPlayer(player) : nullptr;
}
const league::GoalieSeasonLine* GoalieSeason(int goalie) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::GoalieSeasonLineTable>(league::slot::kGoalieSeasonLines) : nullptr;
  return t && goalie >= 0 ? t->FindByGoalie(goalie) : nullptr;
}
const league::GameGoalieHistory* GoalieHistory(int goalie) {
  league::League* l = OverlayLeague();
  auto* t = l ? l->Get<league::GameGoalieHistoryTable>(league::slot::kGameGoalieHistory) : nullptr;
  return t && goalie >= 0 ? t->FindByGoalie(goalie) : nullptr;
}

// A value of a season or history line with its rank in the league. `found` is false when
// the line the game shows is missing: the row then shows its fallback.
template <typename T>
struct Ranked {
  // A value of 0 and a rank of 0 can be real results, so callers must test found and not the
  // numbers.
  bool found = false;
  T value{};
  int rank = 0;
};

// One skater statistic: how a season line and a history line give it, the season line's
// stat field id and the history line's stored rank field.
template <typename T>
struct SkaterStat {
  // The three parts have to describe one statistic: field_id is what the league ranks season lines
  // by, and rank is the field stored beside the history value. A mismatch would still compile and
  // show the right number with another statistic's rank.
  T (*season)(const league::SkaterSeasonLine&);
  int field_id;
  T (*history)(const league::GameSkaterHistory&);
  league::GameSkaterHistory::Field rank;
};
template <typename T>
Ranked<T> RankedSkater(int player, const SkaterStat<T>& stat) {
  Ranked<T> r;
  league::League* l = OverlayLeague();
  if (l == nullptr) return r;
  // The kind of game decides which line is read, and there is no fallback between the two: a
  // player without a season line in a game with season statistics is not found, even if he has a
  // history line.
  if (!l->NoSeasonStatsForGame()) {
    if (const league::SkaterSeasonLine* s = SkaterSeason(player))
      r = {true, stat.season(*s), l->SkaterRank(player, stat.field_id)};
  } else if (const league::GameSkaterHistory* h = SkaterHistory(player)) {
    r = {true, stat.history(*h), h->Get(stat.rank)};
  }
  return r;
}

template <typename T>
struct GoalieStat {
  T (*season)(const league::GoalieSeasonLine&);
  int field_id;
  T (*history)(const league::GameGoalieHistory&);
  league::GameGoalieHistory::Field rank;
};
template <typename T>
Ranked<T> RankedGoalie(int goalie, const GoalieStat<T>& stat) {
  Ranked<T> r;
  league::League* l = OverlayLeague();
  if (l == nullptr) return r;
  if (!l->NoSeasonStatsForGame()) {
    if (const league::GoalieSeasonLine* s = GoalieSeason(goalie))
      r = {true, stat.season(*s), l->GoalieRank(goalie, stat.field_id)};
  } else if (const league::GameGoalieHistory* h = GoalieHistory(goalie)) {
    r = {true, stat.history(*h), h->Get(stat.rank)};
  }
  return r;
}

// A club's rank: in the season by a team stat field id, else the rank stored in its line
// of earlier seasons (one of the line's 36 ranked values). False without that line.
bool TeamRankOf(int team, int field_id, int history_rank, int* rank) {
  league::League* l = OverlayLeague();
  if (l == nullptr) return false;
  // With season statistics the answer is true for any team number, and the rank is asked of the
  // league. Without them a missing history line gives false and *rank is not written, so callers
  // start it at 0 and test the result.
  if (!l->NoSeasonStatsForGame()) {
    *rank = l->TeamRank(team, field_id);
    return true;
  }
  const league::TeamHistoryLine* h = TeamHistory(team);
  if (h == nullptr) return false;
  *rank = league::TeamHistoryRank(*h, history_rank);
  return true;
}

using SkaterSeasonField = league::SkaterSeasonLine;
using SkaterHistoryField = league::GameSkaterHistory;
using GoalieSeasonField = league::GoalieSeasonLine;
using GoalieHistoryField = league::GameGoalieHistory;

// Turns a field constant into a plain function with the signature SkaterStat stores, so statistics
// that are a single field need no lambda. Goals, assists and penalty minutes are methods of the
// season line and use lambdas.
template <league::SkaterSeasonLine::Field kField>
int SeasonSkaterField(const league::SkaterSeasonLine& s) {
  return s.Get(kField);
}
template <league::GameSkaterHistory::Field kField>
int HistorySkaterField(const league::GameSkaterHistory& h) {
  return h.Get(kField);
}
template <league::GoalieSeasonLine::Field kField>
int SeasonGoalieField(const league::GoalieSeasonLine& s) {
  return s.Get(kField);
}
template <league::GameGoalieHistory::Field kField>
int HistoryGoalieField(const league::GameGoalieHistory& h) {
  return h.Get(kField);
}

// The skater statistics the season rows show: goals, assists, power-play, short-handed
// and game-winning goals, penalty minutes, plus-minus, shots and games.
constexpr SkaterStat<int> kSkaterGoals{[](const league::SkaterSeasonLine& s) { return s.Goals(); }, 22,
                                       &HistorySkaterField<SkaterHistoryField::goals>, SkaterHistoryField::goalsRank};
constexpr SkaterStat<int> kSkaterAssists{[](const league::SkaterSeasonLine& s) { return s.Assists(); }, 23,
                                         &HistorySkaterField<SkaterHistoryField::assists>,
                                         SkaterHistoryField::assistsRank};
// The history line keeps several values under numbered names: here number6 is paired with
// power-play goals, number7 with short-handed goals, number8 with winning goals and number5 with
// penalty minutes. Each value must stay with the rank field of the same number.
constexpr SkaterStat<int> kSkaterPowerPlayGoals{&SeasonSkaterField<SkaterSeasonField::powerPlayGoals>, 13,
                                                &HistorySkaterField<SkaterHistoryField::number6>,
                                                SkaterHistoryField::number6Rank};
constexpr SkaterStat<int> kSkaterShortHandedGoals{&SeasonSkaterField<SkaterSeasonField::shortHandedGoals>, 15,
                                                  &HistorySkaterField<SkaterHistoryField::number7>,
                                                  SkaterHistoryField::number7Rank};
constexpr SkaterStat<int> kSkaterWinningGoals{&SeasonSkaterField<SkaterSeasonField::gameWinningGoals>, 17,
                                              &HistorySkaterField<SkaterHistoryField::number8>,
                                              SkaterHistoryField::number8Rank};
constexpr SkaterStat<int> kSkaterPenaltyMinutes{[](const league::SkaterSeasonLine& s) { return s.PenaltyMinutes(); },
                                                20, &HistorySkaterField<SkaterHistoryField::number5>,
                                                SkaterHistoryField::number5Rank};
constexpr SkaterStat<int> kSkaterPlusMinus{&SeasonSkaterField<SkaterSeasonField::plusMinus>, 3,
                                           &HistorySkaterField<SkaterHistoryField::plusMinus>,
                                           SkaterHistoryField::plusMinusRank};
// The float version of SkaterStat, so the share reaches the format unrounded. Both lines work it
// out in a method; the history line still stores its rank as a field.
constexpr SkaterStat<float> kSkaterShooting{[](const league::SkaterSeasonLine& s) { return s.ShootingPercent(); }, 29,
                                            [](const league::GameSkaterHistory& h) { return h.ShootingPercent(); },
                                            SkaterHistoryField::shootingPercentRank};

// Rows 30, 32, 34, 36 and 39: "12 goals (3rd in league)" of the subject skater's season,
// the count phrase staged before the values; the empty text without his line.
template <const SkaterStat<int>& kStat, std::uint32_t kOne, std::uint32_t kMany>
OverlaySourceValue SkaterSeasonPhrase(const OverlayData& d) {
  const int player = SubjectPlayerId(d);
  const Ranked<int> r = RankedSkater(player, kStat);
  // The empty text here differs from rows 38, 41 and 43, which keep their label behind "--" when
  // the line is missing.
  if (!r.found) return {};
  char stage[OverlayBuffers::kStaging];
  // The phrase brings its own %d, and %%s becomes the place for the rank text. For 12 goals ranked
  // 3rd the second pass gets 12 and then the rank text. kStat is a reference template argument, so
  // the statistics must be constants at namespace scope.
  core::FormatString(stage, "%s %%s", LookupOverlayString(r.value == 1 ? kOne : kMany));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, r.value, RankTextTop25(r.rank));
  return Text(Result());
}

// Row 38: game-winning goals, "3 game-winning goals (2nd in league)".
OverlaySourceValue SkaterWinningGoals(const OverlayData& d) {
  const Ranked<int> r = RankedSkater(SubjectPlayerId(d), kSkaterWinningGoals);
  if (!r.found) {
    core::FormatString(Result(), kResult, "-- %s", LookupOverlayString(5953827));
  } else {
    // These phrases hold no %d, unlike those of SkaterSeasonPhrase, so the number is written by
    // the format itself and a single pass is enough.
    core::FormatString(Result(), kResult, "%d %s %s", r.value, LookupOverlayString(r.value == 1 ? 11499075 : 5953827),
                       RankTextTop25(r.rank));
  }
  return Text(Result());
}

// Row 41: the season's plus-minus, "+" shown above 0 and a phrase of its own at 0.
OverlaySourceValue SkaterSeasonPlusMinus(const OverlayData& d) {
  const Ranked<int> r = RankedSkater(SubjectPlayerId(d), kSkaterPlusMinus);
  if (!r.found)
    core::FormatString(Result(), kResult, "-- %s", LookupOverlayString(14862151));
  else if (r.value > 0)
    core::FormatString(Result(), kResult, "+%d %s %s", r.value, LookupOverlayString(14862151), RankTextTop25(r.rank));
  else if (r.value < 0)
    core::FormatString(Result(), kResult, "%d %s %s", r.value, LookupOverlayString(14862151), RankTextTop25(r.rank));
  else
    core::FormatString(Result(), kResult, "%s %s", LookupOverlayString(4925815), RankTextTop25(r.rank));
  return Text(Result());
}

// Row 43: the season's shooting percentage.
OverlaySourceValue SkaterShooting(const OverlayData& d) {
  const Ranked<float> r = RankedSkater(SubjectPlayerId(d), kSkaterShooting);
  if (!r.found)
    core::FormatString(Result(), kResult, "-- %s", LookupOverlayString(2812931));
  else
    core::FormatString(Result(), kResult, "%1.1r%% %s %s", static_cast<double>(r.value), LookupOverlayString(2812931),
                       RankTextTop25(r.rank));
  return Text(Result());
}

// Row 44: "(12 goals - 80 shots)" of the season.
OverlaySourceValue SkaterGoalsAndShots(const OverlayData& d) {
  const int player = SubjectPlayerId(d);
  int goals = 0, shots = 0;
  league::League* l = OverlayLeague();
  if (l == nullptr) return {};
  // Goals and shots are taken from the same line, season or history, so the two numbers match.
  // RankedSkater is not used because the row shows no rank.
  if (!l->NoSeasonStatsForGame()) {
    const league::SkaterSeasonLine* s = SkaterSeason(player);
    if (s == nullptr) return {};
    goals = s->Goals();
    shots = s->Get(SkaterSeasonField::shots);
  } else {
    const league::GameSkaterHistory* h = SkaterHistory(player);
    if (h == nullptr) return {};
    goals = h->Get(SkaterHistoryField::goals);
    shots = h->Get(SkaterHistoryField::shots);
  }
  char stage[OverlayBuffers::kStaging];
  core::FormatString(stage, "(%s - %s)", LookupOverlayString(goals == 1 ? 10829411 : 6035331),
                     LookupOverlayString(shots == 1 ? 8184084 : 8501459));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, goals, shots);
  return Text(Result());
}

// Row 45: major penalties of the season (the season lines alone keep them: the empty
// text in a game without season statistics).
OverlaySourceValue SkaterMajors(const OverlayData& d) {
  const int player = SubjectPlayerId(d);
  league::League* l = OverlayLeague();
  // s can be set only when the league exists, so the test of s below also covers the use of l for
  // the rank.
  const league::SkaterSeasonLine* s = l != nullptr && !l->NoSeasonStatsForGame() ? SkaterSeason(player) : nullptr;
  if (s == nullptr) return {};
  const int n = s->MajorPenalties();
  char stage[OverlayBuffers::kStaging];
  core::FormatString(stage, "%s %%s", LookupOverlayString(n == 1 ? 6764995 : 3552707));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, n, RankTextTop25(l->SkaterRank(player, 21)));
  return Text(Result());
}

// Rows 72-77: a number of the subject skater's season, "--" without his line.
template <int kWhat>
OverlaySourceValue SkaterSeasonNumber(const OverlayData& d) {
  const int player = SubjectPlayerId(d);
  league::League* l = OverlayLeague();
  if (l == nullptr) return Text("--");
  int n = 0;
  if (!l->NoSeasonStatsForGame()) {
    const league::SkaterSeasonLine* s = SkaterSeason(player);
    if (s == nullptr) return Text("--");
    // The order is games, goals, assists, points, plus-minus, penalty minutes, for rows 72 to 77
    // in turn. The history array below is indexed by the same kWhat, so an entry moved in one has
    // to move in the other.
    const int values[] = {s->Get(SkaterSeasonField::gamesPlayed), s->Goals(), s->Assists(), s->Points(),
                          s->Get(SkaterSeasonField::plusMinus), s->PenaltyMinutes()};
    n = values[kWhat];
  } else {
    const league::GameSkaterHistory* h = SkaterHistory(player);
    if (h == nullptr) return Text("--");
    const int values[] = {h->Get(SkaterHistoryField::games),     h->Get(SkaterHistoryField::goals),
                          h->Get(SkaterHistoryField::assists),   h->Points(),
                          h->Get(SkaterHistoryField::plusMinus), h->Get(SkaterHistoryField::number5)};
    n = values[kWhat];
  }
  // Entry 4 is plus-minus, the one number here that shows a plus sign above 0. Negative values and
  // 0 go through Number like the others.
  if (kWhat == 4 && n > 0) {
    core::FormatString(Result(), kResult, "+%d", n);
    return Text(Result());
  }
  return Number(n);
}

// A goalie's season in the numbers the goalie rows show.
struct GoalieNumbers {
  int games = 0, minutes = 0, wins = 0, losses = 0, ties = 0, shutouts = 0;
  float average = 0.0f, save_share = 0.0f;
  int average_rank = 0, save_rank = 0, shutout_rank = 0;
};
// Fills the same set of numbers from the season line or the history line, so the rows below need
// not know which it was. Returns false before anything is written when the league or the line is
// missing; *out then keeps its zeros.
bool SubjectGoalieNumbers(const OverlayData& d, GoalieNumbers* out) {
  const int goalie = SubjectGoalieId(d);
  league::League* l = OverlayLeague();
  if (l == nullptr) return false;
  GoalieNumbers& g = *out;
  if (!l->NoSeasonStatsForGame()) {
    const league::GoalieSeasonLine* s = GoalieSeason(goalie);
    if (s == nullptr) return false;
    g.games = s->Get(GoalieSeasonField::gamesPlayed);
    g.minutes = s->Get(GoalieSeasonField::minutesPlayed);
    g.wins = s->Get(GoalieSeasonField::wins);
    g.losses = s->Get(GoalieSeasonField::losses);
    g.ties = s->Get(GoalieSeasonField::ties);
    g.shutouts = s->Get(GoalieSeasonField::shutouts);
    g.average = s->GoalsAgainstAverage();
    g.save_share = s->SavePercentage();
    // The ranks are asked of the league by stat field id: 45 for the average, 46 for the save
    // share and 43 for the shutouts. The history branch reads stored ranks for the same three.
    g.average_rank = l->GoalieRank(goalie, 45);
    g.save_rank = l->GoalieRank(goalie, 46);
    g.shutout_rank = l->GoalieRank(goalie, 43);
    return true;
  }
  const league::GameGoalieHistory* h = GoalieHistory(goalie);
  if (h == nullptr) return false;
  // The history line names these fields by number: number2 is read as games, and number4 to
  // number7 as wins, losses, ties and shutouts. The shutout rank is therefore number7Rank.
  g.games = h->Get(GoalieHistoryField::number2);
  g.minutes = h->Get(GoalieHistoryField::minutes);
  g.wins = h->Get(GoalieHistoryField::number4);
  g.losses = h->Get(GoalieHistoryField::number5);
  g.ties = h->Get(GoalieHistoryField::number6);
  g.shutouts = h->Get(GoalieHistoryField::number7);
  g.average = h->GoalsAgainstAverage();
  g.save_share = h->SavePercentage();
  g.average_rank = h->Get(GoalieHistoryField::goalsAgainstAverageRank);
  g.save_rank = h->Get(GoalieHistoryField::savePercentageRank);
  g.shutout_rank = h->Get(GoalieHistoryField::number7Rank);
  return true;
}

// Rows 51-54: the subject goalie's average, record, shutouts and save share with ranks
// among the league's ten best; "-- %s" without his line.
template <int kWhat>
OverlaySourceValue GoalieSeasonText(const OverlayData& d) {
  // The labels stand in the order of kWhat and are used for the "-- %s" form. The cases below name
  // their ids again, so a changed label has to be changed in both places.
  static constexpr std::uint32_t kLabels[] = {1827651, 295041, 21224083, 1399875};
  GoalieNumbers g;
  if (!SubjectGoalieNumbers(d, &g)) {
    core::FormatString(Result(), kResult, "-- %s", LookupOverlayString(kLabels[kWhat]));
    return Text(Result());
  }
  switch (kWhat) {
    case 0:
      core::FormatString(Result(), kResult, "%1.2r %s %s", static_cast<double>(g.average),
                         LookupOverlayString(1827651), RankTextTop10(g.average_rank));
      break;
    case 1:
      // Ties are part of the record in modes 0x4000 and 0x400 alone: 20 wins, 10 losses and 5 ties
      // start the text with 20-10-5 there and with 20-10 in the other modes.
      if (GameModeFlags() & (0x4000 | 0x400))
        core::FormatString(Result(), kResult, "%d-%d-%d, %1.2r %s", g.wins, g.losses, g.ties,
                           static_cast<double>(g.average), LookupOverlayString(295041));
      else
        core::FormatString(Result(), kResult, "%d-%d, %1.2r %s", g.wins, g.losses, static_cast<double>(g.average),
                           LookupOverlayString(295041));
      break;
    case 2: {
      const char* phrase = LookupOverlayString(g.shutouts == 1 ? 12408500 : 21224083);
      // Language 3 puts the phrase before the number with a colon, while the others put the number
      // first. The rank text comes last in both.
      if (core::g_GameSetup != nullptr && core::g_GameSetup->language == 3)
        core::FormatString(Result(), kResult, "%s:%d %s", phrase, g.shutouts, RankTextTop10(g.shutout_rank));
      else
        core::FormatString(Result(), kResult, "%d %s %s", g.shutouts, phrase, RankTextTop10(g.shutout_rank));
      break;
    }
    default:
      core::FormatString(Result(), kResult, "%1.3r %s %s", static_cast<double>(g.save_share),
                         LookupOverlayString(1399875), RankTextTop10(g.save_rank));
      break;
  }
  return Text(Result());
}

// Rows 78-83: a number of the subject goalie's season, "--" without his line.
template <int kWhat>
OverlaySourceValue GoalieSeasonNumber(const OverlayData& d) {
  GoalieNumbers g;
  if (!SubjectGoalieNumbers(d, &g)) return Text("--");
  // Games, minutes and shutouts return through Number at once. The three cases that break have
  // written the result buffer themselves and share the return below.
  switch (kWhat) {
    case 0: return Number(g.games);
    case 1: return Number(g.minutes);
    case 2: core::FormatString(Result(), kResult, "%d-%d-%d", g.wins, g.losses, g.ties); break;
    case 3: core::FormatString(Result(), kResult, "%1.2r", static_cast<double>(g.average)); break;
    case 4: core::FormatString(Result(), kResult, "%1.3r", static_cast<double>(g.save_share)); break;
    default: return Number(g.shutouts);
  }
  return Text(Result());
}

// Row 18: the subject club's power plays of this game, "1/3 (4 shots)".
OverlaySourceValue SubjectPowerPlay(const OverlayData& d) {
  using F = league::TeamGameStats;
  const int side = SubjectSide(d);
  const int shots = StatOf(side, F::powerPlayShots);
  char stage[OverlayBuffers::kStaging];
  // The doubled %%d keep their places for goals and opportunities, and the shots phrase adds the
  // third %d. One goal on three chances with 4 shots passes 1, 3 and 4.
  core::FormatString(stage, "%%d/%%d (%s)", LookupOverlayString(shots == 1 ? 8184084 : 8501459));
  core::FormatString(Result(), kResult, core::RuntimeFormat{stage}, StatOf(side, F::powerPlayGoals),
                     StatOf(side, F::powerPlayOpportunities), shots);
  return Text(Result());
}

// Rows 19 and 20: the club with the extra skaters (row 19; side 1's option team when the
// special-teams byte is 0 or below) with its power-play rank, and the other club with its
// penalty-kill rank.
template <bool kPowerPlay>
OverlaySourceValue SpecialTeamsRank(const OverlayData&) {
  const int manpower = game::g_GameController ? game::g_GameController->manpower : 0;
  // The same rule as in SpecialTeamsShare, so at even strength side 1 counts as having the power
  // play. Row 20 takes the other side, and rows 19 and 20 thus name different sides.
  const int advantage_side = manpower <= 0 ? 1 : 0;
  const int team = OptionTeam(kPowerPlay ? advantage_side : 1 - advantage_side);
  const char* label = LookupOverlayString(kPowerPlay ? 5200 : 5195);
  char name[OverlayBuffers::kName];
  // The name is copied out before any rank is asked for, so the later calls cannot change it.
  core::FormatString(name, "%s", UpperCopy(TeamShortName(team)));
  int rank = 0;
  // The first pair of numbers are stat field ids for the season and the second pair are places
  // among the history line's ranked values. Each pair has to follow kPowerPlay. Without a rank the
  // row still shows name and label.
  if (TeamRankOf(team, kPowerPlay ? 61 : 64, kPowerPlay ? 32 : 33, &rank))
    core::FormatString(Result(), kResult, "%s %s  %s", name, label, RankTextAny(rank));
  else
    core::FormatString(Result(), kResult, "%s %s", name, label);
  return Text(Result());
}

// Rows 21 and 22: a club's short name with its rank in points.
template <int kSide>
OverlaySourceValue TeamRankName(const OverlayData&) {
  const int team = OptionTeam(kSide);
  char name[OverlayBuffers::kName];
  core::FormatString(name, "%s", TeamShortName(team));
  int rank = 0;
  // Asks for field 124 in the season or ranked value 26 in the history line. The name stands alone
  // when neither gives a rank, so the row is not empty for a club without a history.
  if (TeamRankOf(team, 124, 26, &rank))
    core::FormatString(Result(), kResult, "%s %s", name, RankTextAny(rank));
  else
    core::FormatString(Result(), kResult, "%s", name);
  return Text(Result());
}

// Rows 23 and 24: the subject club's rank in goals for (23) or against (24) a game.
template <bool kFor>
OverlaySourceValue SubjectGoalsRank(const OverlayData& d) {
  const char* label = LookupOverlayString(kFor ? 9082307 : 2040915);
  int rank = 0;
  // Row 23 uses field 126 or history value 34, and row 24 uses 127 or 35. Without a rank the label
  // is shown alone.
  if (TeamRankOf(SubjectTeamId(d), kFor ? 126 : 127, kFor ? 34 : 35, &rank))
    core::FormatString(Result(), kResult, "%s %s", label, RankTextAny(rank));
  else
    core::FormatString(Result(), kResult, "%s", label);
  return Text(Result());
}

// Registers the rows that read the match. The two adders come from BuildTable, so this function
// needs no knowledge of the table. Each call writes the entry of its own id, and the order of the
// calls does not matter; the id must match the row's place in kSourceNames, which nothing checks.
template <typename TextAdder, typename ImageAdder>
void AddMatchSources(TextAdder text, ImageAdder image) {
  using F = league::TeamGameStats;
  text(0, &SeasonLabel<0, 16296515>);
  text(2, &SeasonLabel<5554995, 8157300>);
  text(3, &PeriodStatus);
  text(4, &Title);
  text(6, &SeriesStatus);
  // Rows 7 and 8 share one function, as do the city rows 107 and 110. The layout can use either id
  // of such a pair with the same result.
  image(7, &SubjectSideImage);
  image(8, &SubjectSideImage);
  image(10, &LeaderImage);
  text(12, &StageTitle<0>);
  text(13, &StageTitle<1>);
  text(14, &Summary<14>);
  text(15, &Summary<15>);
  text(16, &Summary<16>);
  text(17, &ShotsLine);
  text(18, &SubjectPowerPlay);
  text(19, &SpecialTeamsRank<true>);
  text(20, &SpecialTeamsRank<false>);
  text(21, &TeamRankName<1>);
  text(22, &TeamRankName<0>);
  text(23, &SubjectGoalsRank<true>);
  text(24, &SubjectGoalsRank<false>);
  text(30, &SkaterSeasonPhrase<kSkaterGoals, 10829411, 6035331>);
  text(32, &SkaterSeasonPhrase<kSkaterAssists, 19849811, 3650931>);
  text(34, &SkaterSeasonPhrase<kSkaterPowerPlayGoals, 917740, 15795443>);
  text(36, &SkaterSeasonPhrase<kSkaterShortHandedGoals, 13108268, 1599235>);
  text(38, &SkaterWinningGoals);
  text(39, &SkaterSeasonPhrase<kSkaterPenaltyMinutes, 12362195, 18253507>);
  text(41, &SkaterSeasonPlusMinus);
  text(43, &SkaterShooting);
  text(44, &SkaterGoalsAndShots);
  text(45, &SkaterMajors);
  text(51, &GoalieSeasonText<0>);
  text(52, &GoalieSeasonText<1>);
  text(53, &GoalieSeasonText<2>);
  text(54, &GoalieSeasonText<3>);
  text(72, &SkaterSeasonNumber<0>);
  text(73, &SkaterSeasonNumber<1>);
  text(74, &SkaterSeasonNumber<2>);
  text(75, &SkaterSeasonNumber<3>);
  text(76, &SkaterSeasonNumber<4>);
  text(77, &SkaterSeasonNumber<5>);
  text(78, &GoalieSeasonNumber<0>);
  text(79, &GoalieSeasonNumber<1>);
  text(80, &GoalieSeasonNumber<2>);
  text(81, &GoalieSeasonNumber<3>);
  text(82, &GoalieSeasonNumber<4>);
  text(83, &GoalieSeasonNumber<5>);
  text(5, &ArenaLocation<true>);
  text(26, &SkaterGameLineText);
  // Rows 27 and 40 both show this game's penalty minutes (kWhat 0) and differ in their phrases
  // alone.
  text(27, &SkaterGamePhrase<0, 12362195, 18253507>);
  text(28, &SkaterGameShots);
  text(29, &SkaterFaceoffs);
  text(31, &SkaterGamePhrase<1, 14352388, 5032068>);
  text(33, &SkaterGamePhrase<2, 2919188, 3287268>);
  text(35, &SkaterPowerPlayGoals);
  text(37, &SkaterGamePhrase<3, 2401252, 13079364>);
  text(40, &SkaterGamePhrase<0, 3013812, 9343204>);
  text(42, &SkaterGamePlusMinus);
  text(46, &SkaterGamePhrase<4, 3820724, 18045572>);
  text(61, &SkaterInjury);
  text(62, &ArenaLocation<false>);
  text(25, &LeadAfterTwoRecord);
  text(94, &OvertimeRecord<1>);
  text(95, &OvertimeRecord<0>);
  text(96, &WinsLossesTies<1>);
  text(97, &WinsLossesTies<0>);
  text(112, &GoalsPerGame<true>);
  text(113, &GoalsPerGame<false>);
  text(114, &SpecialTeamsShare<true>);
  text(115, &SpecialTeamsShare<false>);
  text(98, &SeriesRecord<true>);
  text(99, &SeriesRecord<false>);
  text(49, &GoalieGameLineText);
  text(50, &RegulationLeft);
  text(57, &GoalCaption);
  text(58, &PenaltyCaption);
  text(59, &PenaltyLength);
  text(60, &PenaltyShotCaption);
  text(64, &StarName);
  text(65, &StarLine<0>);
  text(66, &StarLine<1>);
  text(67, &StarLine<2>);
  text(68, &StarLine<3>);
  text(69, &SkaterGameCount<0>);
  text(70, &SkaterGameCount<1>);
  text(71, &SkaterGameCount<2>);
  // From 84 to 97 the lower id of each pair is side 1 and the higher one side 0. Rows 104 to 109
  // and 116 to 121 have side 0 first where they come in pairs, so the side argument cannot be
  // guessed from an id being odd or even.
  text(84, &PowerPlays<1>);
  text(85, &PowerPlays<0>);
  text(86, &SideStat<1, F::faceoffsWon>);
  text(87, &SideStat<0, F::faceoffsWon>);
  text(88, &SidePenaltyMinutes<1>);
  text(89, &SidePenaltyMinutes<0>);
  text(90, &SideStat<1, F::hits>);
  text(91, &SideStat<0, F::hits>);
  text(92, &SideShots<1>);
  text(93, &SideShots<0>);
  text(100, &Assist<1>);
  text(101, &Assist<2>);
  text(102, &SubjectPlayerName);
  text(103, &SubjectGoalieName);
  text(104, &SideGoals<0>);
  text(105, &SideGoals<1>);
  text(106, &GameClockText);
  text(107, &SubjectCity);
  text(108, &SideAbbreviation<0>);
  text(109, &SideAbbreviation<1>);
  text(110, &SubjectCity);
  text(111, &SubjectFullName);
  text(116, &OptionCity<0>);
  text(117, &OptionCity<1>);
  text(118, &OptionShortName<0, true>);
  text(119, &OptionShortName<1, true>);
  text(120, &OptionShortName<0, false>);
  text(121, &OptionShortName<1, false>);
  // The period goals start with side 1 at 123 and go on with side 0 at 127, while the period shots
  // start with side 0 at 131 and go on with side 1 at 135.
  text(123, &PeriodGoals<1, 1>);
  text(124, &PeriodGoals<1, 2>);
  text(125, &PeriodGoals<1, 3>);
  text(126, &PeriodGoals<1, 4>);
  text(127, &PeriodGoals<0, 1>);
  text(128, &PeriodGoals<0, 2>);
  text(129, &PeriodGoals<0, 3>);
  text(130, &PeriodGoals<0, 4>);
  text(131, &PeriodShots<0, 1>);
  text(132, &PeriodShots<0, 2>);
  text(133, &PeriodShots<0, 3>);
  text(134, &PeriodShots<0, 4>);
  text(135, &PeriodShots<1, 1>);
  text(136, &PeriodShots<1, 2>);
  text(137, &PeriodShots<1, 3>);
  text(138, &PeriodShots<1, 4>);
  // The defence places 36 to 41 come before the forward places 24 to 35, so ids 139 to 156 do not
  // follow the line-up's own order.
  text(139, &LineupName<36>);
  text(140, &LineupName<37>);
  text(141, &LineupName<38>);
  text(142, &LineupName<39>);
  text(143, &LineupName<40>);
  text(144, &LineupName<41>);
  text(145, &LineupName<24>);
  text(146, &LineupName<25>);
  text(147, &LineupName<26>);
  text(148, &LineupName<27>);
  text(149, &LineupName<28>);
  text(150, &LineupName<29>);
  text(151, &LineupName<30>);
  text(152, &LineupName<31>);
  text(153, &LineupName<32>);
  text(154, &LineupName<33>);
  text(155, &LineupName<34>);
  text(156, &LineupName<35>);
  text(160, &FaceoffPlayer<0, 0>);
  text(161, &FaceoffPlayer<1, 1>);
  text(162, &CurrentPeriodShots<0>);
  text(163, &CurrentPeriodShots<1>);
  text(164, &LeaderFullName);
  text(165, &ChampionsTitle);
  text(166, &WinnerTitle);
  text(167, &WinnerSeries);
}

struct SourceRow {
  // The default is a real function, not null, so CallOverlaySource can call any row without a
  // test. Ids that are not registered, such as 47 and 122, keep it.
  SourceFn fn = &Empty;
  const char* name = nullptr;
  bool image = false;
};

// Every source by id; ids without a row answer with the empty text.
std::array<SourceRow, kOverlaySourceCount> BuildTable() {
  std::array<SourceRow, kOverlaySourceCount> t{};
  // The names go in before any row is registered, because the image adder below reads the name
  // back out of the entry.
  for (int id = 0; id < kOverlaySourceCount; ++id) t[id].name = kSourceNames[id];
  const auto text = [&](int id, SourceFn fn) { t[id].fn = fn; };
  // Replaces the whole row to set the image flag, so the name has to be carried over; leaving it
  // out would make the id impossible to find by name.
  const auto image = [&](int id, SourceFn fn) { t[id] = {fn, t[id].name, true}; };
  text(1, &String<6915923>);
  text(11, &String<20209200>);
  text(157, &String<320584>);
  image(9, &FixedImage<6>);
  image(158, &FixedImage<4>);
  image(159, &FixedImage<3>);
  image(168, &FixedImage<6>);
  image(169, &FixedImage<1>);
  image(170, &FixedImage<2>);
  image(171, &FixedImage<3>);
  image(172, &FixedImage<4>);
  image(173, &FixedImage<5>);
  image(174, &FixedImage<6>);
  image(175, &FixedImage<7>);
  AddMatchSources(text, image);
  return t;
}

const std::array<SourceRow, kOverlaySourceCount>& Table() {
  // Built on the first call and kept for the rest of the run. As a static inside a function it is
  // ready whenever it is asked for, whatever order the program's globals are set up in.
  static const std::array<SourceRow, kOverlaySourceCount> table = BuildTable();
  return table;
}

}  // namespace

// Gives other files the same score the captions use, with the fallback to the team object
// included, as Goals itself is local to this file.
int GameGoalsOfSide(int side) { return Goals(side); }

// The single way in for drawing a source. The id is unsigned, so one bound test also turns away a
// negative number that was converted. A null text from a row, as Empty may give, becomes "" and
// callers can print it directly.
OverlaySourceValue CallOverlaySource(std::uint32_t id, const OverlayData& data) {
  if (id >= kOverlaySourceCount) return {};
  OverlaySourceValue v = Table()[id].fn(data);
  if (v.text == nullptr) v.text = "";
  return v;
}

// The bound test comes first, so an id past the table answers false and is not used as an index.
bool OverlaySourceIsImage(std::uint32_t id) { return id < kOverlaySourceCount && Table()[id].image; }

std::uint32_t ResolveOverlayColourSource(std::uint32_t /*id*/, const OverlayData& /*data*/) { return 0xFFFFFF; }

// Takes a signed id and tests both ends; null means that there is no such source, which differs
// from a source whose text is empty.
const char* OverlaySourceName(int id) { return id >= 0 && id < kOverlaySourceCount ? Table()[id].name : nullptr; }

// Walks the table in id order and returns the first exact match, case included, or -1. The search
// is linear and compares strings, so a caller with many names to resolve should keep the ids it
// gets.
int FindOverlaySource(std::string_view name) {
  for (int id = 0; id < kOverlaySourceCount; ++id)
    if (Table()[id].name != nullptr && name == Table()[id].name) return id;
  return -1;
}

// Returns a string of its own, unlike the sources, so the result stays good after later calls. A
// null entry gives the empty string. The 48-byte array fits two names of 23 characters with the
// space and the terminator.
std::string OverlayPlayerName(const game::TeamRosterEntry* entry) {
  Who who;
  if (!Identify(entry, &who)) return {};
  char name[48];
  core::FormatString(name, "%s %s", who.names.first, who.names.last);
  return UpperCopy(name);
}

}  // namespace present
