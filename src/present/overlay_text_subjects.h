#pragma once
// What the overlay text sources share: the four text buffers they format into, the rules
// that turn a request's data record into a side, a team, a player or a goalie (its
// subject), team names with their fixed cases, ordinal rank texts and an upper-casing
// copy.
//
// Sides: side 0 is the home team of the match, side 1 the away team. The captions label
// them the other way round in two routine names (SubjectIsHome answers side 1,
// SubjectIsAway side 0); every rule is built by side number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "present/overlay_data.h"

namespace game {
struct TeamRosterEntry;
}
namespace league {
class League;
}

namespace present {

// The shared buffers: a returned text is valid until the next source runs.
struct OverlayBuffers {
  static constexpr std::size_t kResult = 104;
  static constexpr std::size_t kStaging = 104;
  static constexpr std::size_t kRank = 32;
  static constexpr std::size_t kName = 40;
  char result[kResult] = {};
  char staging[kStaging] = {};
  char rank[kRank] = {};
  char name[kName] = {};
};
extern OverlayBuffers g_OverlayBuffers;

// The league of the match (null outside one): the one set here, else the league
// database's.
league::League* OverlayLeague();
// A league of the caller's own (simrun's match); null goes back to the database's.
void SetOverlayLeague(league::League* league);

// The byte at an offset of the 68-byte game event the record was copied from (0 outside).
std::uint8_t EventByte(const core::GameEventRecord& event, int offset);

// Subject kind (event byte 20 bits 1-7) and side bit (bit 0).
inline int SubjectKind(const OverlayData& d) { return d.Event().flags >> 1; }
inline int SubjectSideBit(const OverlayData& d) { return d.Event().flags & 1; }
// The subject's side: 0 or 1.
int SubjectSide(const OverlayData& d);
// 1 when the subject is on side 1 (the captions' "home"), else 0.
int SubjectIsHome(const OverlayData& d);
// 1 when the subject is on side 0 (the captions' "away"), else 0.
int SubjectIsAway(const OverlayData& d);
// The league team id of a side from the game header (side 1: word 0, side 0: word 1).
int HeaderTeamId(int side);
// The league team id of the subject's side; without season statistics a side-0 id of 60
// answers with side 1's id.
int SubjectTeamId(const OverlayData& d);
// The subject player's roster entry, or null when there is none (a "no player" byte, or
// an index beyond the team's roster).
game::TeamRosterEntry* SubjectPlayer(const OverlayData& d);
// The player of a roster byte (bit 7 the side, bits 0-6 the index); null for 255 or an
// index beyond the roster.
game::TeamRosterEntry* RosterPlayer(int side, int index);
// League player ids (-1 for none).
int SubjectPlayerId(const OverlayData& d);
int SubjectGoalieId(const OverlayData& d);
int PlayerLeagueId(const game::TeamRosterEntry* entry, bool allow_second);

// A team's short name: the fixed texts of the team texts file for teams 0, 30 and 34, the
// city for team 1 and national teams, the nickname for clubs 2-29.
const char* TeamShortName(int team);
const char* TeamCity(int team);
const char* TeamAbbreviation(int team);
// The fixed team name of the team texts file ("" for none), read once from the data root.
const char* FixedTeamName(int team);
// Replaces the fixed team names (tests); an empty path reads the data root's file again.
void SetFixedTeamNames(const std::string& path);

// "(%d%s %s)" of a rank, its suffix and the scope of the game mode, in the rank buffer;
// the empty text when no game-mode bit names a scope.
const char* RankText(int n);
const char* RankTextAny(int n);
const char* RankTextTop25(int n);
const char* RankTextTop10(int n);
// The ordinal suffix of n: "st" for 1 and 21, "nd" for 2 and 22, "rd" for 3 and 23,
// "th" otherwise.
const char* RankSuffix(int n);

// The text copied into the name buffer, a-z upper-cased (never the locale's rules).
const char* UpperCopy(std::string_view text);
// The player's jersey number from his first roster slot; -1 for none.
int JerseyNumber(int player_id, bool goalie);
// "%d" of the number, or "00" for 100 and above (and for none).
const char* JerseyText(int number, char (&out)[8]);

// The game-mode flags word of the game options.
std::uint32_t GameModeFlags();

}  // namespace present
