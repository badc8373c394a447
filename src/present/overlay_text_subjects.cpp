/*
 * Turns an overlay request's event record into the side, team, player or goalie it is about, and
 * builds the team names, ranks and jersey numbers shown with it. The flags byte gives a kind and a
 * side bit: SubjectSide settles the side, SubjectTeamId looks it up in the game header, and
 * SubjectPlayer finds a roster entry from the event's slot for kind 0 or through the director
 * otherwise. League lookups go through OverlayLeague, so one override steers them together. Many
 * texts sit in static or shared buffers and must be used or copied before their writer runs again.
 */
#include "present/overlay_text_subjects.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

#include "core/data_files.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/record_table.h"
#include "league/team_texts.h"
#include "present/director.h"
#include "present/overlay_text_sources.h"

namespace present {

OverlayBuffers g_OverlayBuffers;

namespace {
// Borrowed, never deleted here: whoever sets it must set null again before that league goes away.
league::League* g_OwnLeague = nullptr;
}  // namespace

league::League* OverlayLeague() {
  if (g_OwnLeague != nullptr) return g_OwnLeague;
  return league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
}

void SetOverlayLeague(league::League* league) { g_OwnLeague = league; }

// Rebuilds the byte layout from typed fields, lowest byte first: offset 49 is position[1] (5 / 4),
// byte 1 (5 % 4), so bits 8-15 of that word. Offsets that match no field, such as 21, 38 or 58,
// give 0.
std::uint8_t EventByte(const core::GameEventRecord& e, int offset) {
  const auto byte_of = [](std::uint32_t v, int i) { return static_cast<std::uint8_t>(v >> (8 * i)); };
  if (offset == 20) return e.flags;
  if (offset == 22 || offset == 23) return byte_of(e.team, offset - 22);
  if (offset >= 24 && offset < 28) return e.slots[offset - 24];
  if (offset >= 28 && offset < 32) return byte_of(e.param1, offset - 28);
  if (offset == 32 || offset == 33) return byte_of(e.param2, offset - 32);
  if (offset == 34 || offset == 35) return byte_of(e.param3, offset - 34);
  if (offset == 36 || offset == 37) return byte_of(e.param4, offset - 36);
  if (offset >= 40 && offset < 44) return byte_of(static_cast<std::uint32_t>(e.game_time), offset - 40);
  if (offset >= 44 && offset < 56)
    return byte_of(static_cast<std::uint32_t>(e.position[(offset - 44) / 4]), (offset - 44) % 4);
  if (offset == 56 || offset == 57) return byte_of(e.value, offset - 56);
  if (offset >= 60 && offset < 64) return byte_of(e.param5, offset - 60);
  if (offset >= 64 && offset < 68) return byte_of(e.param6, offset - 64);
  return 0;
}

namespace {

// Kinds whose side is fixed whatever the side bit says: side 0 or side 1.
int FixedKindSide(int kind) {
  switch (kind) {
    case 10:
    case 27:
    case 33:
    case 34:
    case 37:
      return 0;
    case 11:
    case 28:
    case 35:
    case 36:
    case 38:
      return 1;
    default:
      return -1;
  }
}

// The side of the game star (kind 49): side 0 when his record's home bit is set.
int StarSide(int fallback) {
  league::League* l = OverlayLeague();
  if (l == nullptr) return fallback;
  // At most one branch below answers, with the skater tested first; when neither record is there,
  // the caller's side bit stands.
  const league::GameStar star = l->ChooseGameStar(nullptr, nullptr, nullptr, false);
  if (star.skater) return star.skater->Get(league::GameSkater::home) ? 0 : 1;
  if (star.goalie) return star.goalie->Get(league::GameGoalie::home) ? 0 : 1;
  return fallback;
}

}  // namespace

// The kind outranks the side bit. Flags 21 mean kind 10 with bit 1, yet the answer is side 0
// because kind 10 is fixed; only kinds that are neither fixed nor the star use the bit as it is.
int SubjectSide(const OverlayData& d) {
  const int kind = SubjectKind(d);
  if (const int fixed = FixedKindSide(kind); fixed >= 0) return fixed;
  if (kind == 49) return StarSide(SubjectSideBit(d));
  return SubjectSideBit(d);
}

int SubjectIsHome(const OverlayData& d) { return SubjectSide(d) == 1 ? 1 : 0; }
int SubjectIsAway(const OverlayData& d) { return SubjectSide(d) == 0 ? 1 : 0; }

int HeaderTeamId(int side) {
  league::League* l = OverlayLeague();
  auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
  // An empty header table counts as no header, so the game options answer then too.
  const league::GameHeader* h = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
  if (h == nullptr) {
    // Without a league the game options name the teams.
    if (core::g_GameSetup == nullptr) return 0;
    return side == 0 ? core::g_GameSetup->home_team : core::g_GameSetup->away_team;
  }
  return side == 1 ? h->Get(league::GameHeader::awayTeam) : h->Get(league::GameHeader::homeTeam);
}

int SubjectTeamId(const OverlayData& d) {
  const int side = SubjectSide(d);
  const int id = HeaderTeamId(side);
  if (side == 0 && id == 60) {
    league::League* l = OverlayLeague();
    if (l != nullptr && l->NoSeasonStatsForGame()) return HeaderTeamId(1);
  }
  return id;
}

// Every index passes these bounds before it reaches the roster, so callers may hand over raw bits
// from an event byte and need only test for null.
game::TeamRosterEntry* RosterPlayer(int side, int index) {
  if (side < 0 || side > 1 || index < 0) return nullptr;
  game::Team* team = game::g_Teams[side];
  if (team == nullptr || index >= team->roster_count) return nullptr;
  return team->RosterEntry(index);
}

namespace {

// A kind-0 slot, or the director's subject for any other kind: bit 7 the side, bits
// 0-6 the index; 255 names nobody.
game::TeamRosterEntry* ResolvePlayer(const OverlayData& d, std::uint8_t slot, bool goalie_slot) {
  const int kind = SubjectKind(d);
  if (kind == 0) {
    // This must come before the split into side and index, since 255 would otherwise read as side
    // 1, index 127.
    if (slot == 255) return nullptr;
    // Bit 7 of the slot picks the side only for a non-goalie slot of an event with team 61;
    // otherwise the side bit decides and bit 7 is dropped. Slot 133 has index 5, on side 1 for
    // team 61.
    const int side = !goalie_slot && d.Event().team == 61 ? slot >> 7 : SubjectSideBit(d);
    return RosterPlayer(side, slot & 0x7F);
  }
  if (g_Director == nullptr) return nullptr;
  const std::uint8_t player = g_Director->ResolveSubject(static_cast<std::uint32_t>(kind));
  if (player == 255) return nullptr;
  return RosterPlayer(player >> 7, player & 0x7F);
}

}  // namespace

game::TeamRosterEntry* SubjectPlayer(const OverlayData& d) { return ResolvePlayer(d, d.Event().slots[0], false); }

// Word 0 packs two 12-bit ids: bits 0-11 the usual one, bits 12-23 the second. With word 0 at
// 0x00123456 the answer is 0x456, or 0x123 when the caller allows it, the game has no season
// statistics and bit 9 of word 2 is set.
int PlayerLeagueId(const game::TeamRosterEntry* entry, bool allow_second) {
  if (entry == nullptr) return -1;
  league::League* l = OverlayLeague();
  if (allow_second && l != nullptr && l->NoSeasonStatsForGame() && (entry->record.Word(2) >> 9 & 1) != 0)
    return static_cast<int>(entry->record.Word(0) >> 12 & 0xFFF);
  return static_cast<int>(entry->record.Word(0) & 0xFFF);
}

int SubjectPlayerId(const OverlayData& d) { return PlayerLeagueId(SubjectPlayer(d), d.Event().team != 63); }

// The goalie slots are the two bytes of param3, low for side 0 and high for side 1. They count for
// kind 0 only; for other kinds ResolvePlayer ignores the slot and asks the director.
int SubjectGoalieId(const OverlayData& d) {
  const int side = SubjectSideBit(d);
  const std::uint8_t slot = EventByte(d.Event(), side == 0 ? 34 : 35);
  return PlayerLeagueId(ResolvePlayer(d, slot, true), true);
}

namespace {

struct FixedNames {
  std::mutex mutex;
  bool read = false;
  std::map<int, std::string> names;
};

FixedNames& Fixed() {
  static FixedNames fixed;
  return fixed;
}

// The caller must hold the mutex. The read mark is set before anything can fail, so a missing or
// unreadable file leaves the names empty and is not tried again on each lookup.
void ReadFixedNames(const std::string& path, FixedNames& f) {
  f.names.clear();
  f.read = true;
  std::string resolved = path, error;
  if (resolved.empty() &&
      core::DataFileLocator::ResolvePath(std::string(league::kTeamTextsFile).c_str(), resolved) != 1)
    return;
  std::vector<league::TeamText> texts;
  if (!league::ReadTeamTexts(resolved, texts, error)) return;
  for (const league::TeamText& t : texts)
    if (!t.fixedName.empty()) f.names[t.teamId] = t.fixedName;
}

const league::GameTeam* GameTeamOf(int team) {
  league::League* l = OverlayLeague();
  auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
  return teams ? teams->FindByTeam(team) : nullptr;
}

// A team text copied into its own small buffer (a source may need two at once).
const char* TeamText(int team, league::GameTeam::Field field, std::size_t which) {
  static char buffers[4][24];
  char* out = buffers[which % 4];
  out[0] = 0;
  if (const league::GameTeam* t = GameTeamOf(team)) {
    const std::string_view text = t->Text(field);
    // The view need not end in a zero, so it goes through a string before "%s" reads it.
    core::FormatString(out, sizeof buffers[0], "%s", std::string(text).c_str());
  }
  return out;
}

}  // namespace

// The pointer leads into the stored map and outlives the lock, so it is good only until
// SetFixedTeamNames replaces the names.
const char* FixedTeamName(int team) {
  FixedNames& f = Fixed();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!f.read) ReadFixedNames("", f);
  const auto it = f.names.find(team);
  return it == f.names.end() ? "" : it->second.c_str();
}

void SetFixedTeamNames(const std::string& path) {
  FixedNames& f = Fixed();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (path.empty()) {
    // Nothing is read here; the next FixedTeamName call sees the cleared mark and loads the file.
    f.read = false;
    f.names.clear();
  } else {
    ReadFixedNames(path, f);
  }
}

const char* TeamShortName(int team) {
  if (team == 0 || team == 30 || team == 34) return FixedTeamName(team);
  if (team >= 2 && team <= 29) return TeamText(team, league::GameTeam::nickname, 0);
  return TeamText(team, league::GameTeam::cityName, 0);
}

const char* TeamCity(int team) { return TeamText(team, league::GameTeam::cityName, 1); }
// Alternates between buffers 2 and 3, so the abbreviations of both teams can be held at once; a
// third call overwrites the first. Short names and cities have one buffer each.
const char* TeamAbbreviation(int team) {
  static int turn = 0;
  return TeamText(team, league::GameTeam::abbreviation, 2 + (turn++ & 1));
}

std::uint32_t GameModeFlags() { return core::g_GameSetup ? core::g_GameSetup->game_kind : 0; }

// 11, 12 and 13 reach the default, as English ordinals need.
const char* RankSuffix(int n) {
  switch (n) {
    case 1:
    case 21:
      return LookupOverlayString(9602867);
    case 2:
    case 22:
      return LookupOverlayString(8226611);
    case 3:
    case 23:
      return LookupOverlayString(9275187);
    default:
      return LookupOverlayString(9815859);
  }
}

const char* RankText(int n) {
  char* out = g_OverlayBuffers.rank;
  const std::uint32_t mode = GameModeFlags();
  std::uint32_t scope = 0;
  // The first match wins: mode 0x1400 carries both 0x400 and 0x1000 and takes the scope of 0x400.
  if (mode & (0x4000 | 0x400))
    scope = 248172;
  else if (mode & 0x1000)
    scope = 20014772;
  else if (mode & 0x800)
    scope = 17187699;
  if (scope == 0) {
    // Head-to-head games, and games of no mode, show no rank.
    out[0] = 0;
    return out;
  }
  char suffix[4];
  core::FormatString(suffix, "%s", RankSuffix(n));
  core::FormatString(out, OverlayBuffers::kRank, "(%d%s %s)", n, suffix, LookupOverlayString(scope));
  return out;
}

// These three guard the range, so an unranked 0 gives the empty text instead of a rank; they leave
// the rank buffer alone in that case.
const char* RankTextAny(int n) { return n >= 1 ? RankText(n) : ""; }
const char* RankTextTop25(int n) { return n >= 1 && n <= 25 ? RankText(n) : ""; }
const char* RankTextTop10(int n) { return n >= 1 && n <= 10 ? RankText(n) : ""; }

const char* UpperCopy(std::string_view text) {
  char* out = g_OverlayBuffers.name;
  std::size_t n = 0;
  // Stops at 39 characters to keep room for the closing zero, or earlier at a zero inside the
  // view.
  for (; n < text.size() && n + 1 < OverlayBuffers::kName && text[n] != 0; ++n) {
    const char c = text[n];
    out[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out[n] = 0;
  return out;
}

int JerseyNumber(int player_id, bool goalie) {
  league::League* l = OverlayLeague();
  if (l == nullptr || player_id < 0) return -1;
  std::array<league::RosterSlot*, 1> slot{};
  const int n = goalie ? l->ListGoalieRosterSlots(slot, player_id) : l->ListSkaterRosterSlots(slot, player_id);
  // Only the first listed slot counts, so a player with several roster slots shows the number from
  // that one.
  if (n <= 0 || slot[0] == nullptr) return -1;
  return slot[0]->Get(league::RosterSlot::jerseyNumber);
}

const char* JerseyText(int number, char (&out)[8]) {
  // The -1 that JerseyNumber gives for no player lands here as well.
  if (number < 0 || number >= 100)
    core::FormatString(out, "00");
  else
    core::FormatString(out, "%d", number);
  return out;
}

}  // namespace present
