#include "game/match_league.h"

#include <utility>

#include "game/game_player_record.h"

namespace game {

namespace {

MatchLeague* g_MatchLeague = nullptr;
// Once asked, it holds 0 or 1.
std::int32_t g_RivalryCache = -1;  // -1 not asked yet

// The built-in clubs: plain records, every rating field 20 stored, weight 190.
const StandInLeague& BuiltInLeague() {
  // Static because the league keeps only pointers into these bytes, which must stay valid as long
  // as it does.
  static std::uint8_t records[2][StandInLeague::kDressed][GamePlayerRecord::kSize] = {};
  static const StandInLeague league = [] {
    const auto put = [](std::uint8_t* r, int word, std::uint32_t v) {
      // Stores the word low byte first, whatever the host's byte order.
      for (int b = 0; b < 4; ++b) r[4 * word + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    std::array<std::array<const std::uint8_t*, StandInLeague::kDressed>, 2> sides{};
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < StandInLeague::kDressed; ++i) {
        std::uint8_t* r = records[s][i];
        const std::int32_t position = StandInLeague::PositionOf(i);
        // PositionOf gives 5 for goalies, but the record carries its own goalie code; positions 0
        // to 4 are stored as they are.
        const std::uint32_t code = position == 5 ? GamePlayerRecord::kGoalieCode : static_cast<std::uint32_t>(position);
        // Ids run 100-119 for the home club and 200-219 for the away club, so they never collide;
        // the weight sits in the top byte.
        put(r, 0, static_cast<std::uint32_t>(100 * (s + 1) + i) | (190u << 24));
        put(r, 1, 30u | (20u << 20));
        put(r, 2, code);
        put(r, 15, 20u | (20u << 6) | (20u << 12) | (20u << 18) | (20u << 24));
        put(r, 16, 20u | (20u << 6));
        sides[s][i] = r;
      }
    }
    return StandInLeague(sides[0], sides[1], 1, 2, "Home", "Away");
  }();
  return league;
}

}  // namespace

std::int32_t StandInLeague::PositionOf(std::int32_t i) {
  if (i < 12) return i % 3;
  // Alternates 3 and 4 within each pair: player 13 gives 3 + 1 % 2 = 4.
  if (i < 18) return 3 + (i - 12) % 2;
  return 5;
}

std::int32_t StandInLeague::PlayerOfLineSlot(std::int32_t line_slot) {
  // Centre, left and right wing of forward line k are players 3k, 3k + 1, 3k + 2;
  // defence pair j is 12 + 2j and 13 + 2j; the goalies 18 and 19.
  switch (line_slot) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 3:
      return 2;
    case 4:
      return 12;
    case 5:
      return 13;
    case 6:
      return 18;
    case 43:
      return 18;
    case 44:
      return 19;
    default:
      break;
  }
  if (line_slot >= 7 && line_slot <= 18) {
    const std::int32_t k = (line_slot - 7) / 3;
    const std::int32_t role = (line_slot - 7) % 3;  // left, centre, right
    // Slots run left, centre, right while players are stored centre first, hence the swap. Slot 10
    // gives k = 1 and role 0, so player 4.
    return 3 * k + (role == 0 ? 1 : role == 1 ? 0 : 2);
  }
  if (line_slot >= 19 && line_slot <= 24) return 12 + (line_slot - 19);
  // Power-play units (25-29, 30-34): left, centre, right, two defence.
  if (line_slot >= 25 && line_slot <= 34) {
    const std::int32_t u = (line_slot - 25) / 5;
    const std::int32_t role = (line_slot - 25) % 5;
    // Slot 30 gives u = 1 and role 0, so player 4; slot 33 has role 3 and gives 12 + 2 + 0 = 14.
    if (role < 3) return 3 * u + (role == 0 ? 1 : role == 1 ? 0 : 2);
    return 12 + 2 * u + (role - 3);
  }
  // Penalty-kill units (35-38, 39-42): left, centre, two defence.
  if (line_slot >= 35 && line_slot <= 42) {
    const std::int32_t u = (line_slot - 35) / 4;
    const std::int32_t role = (line_slot - 35) % 4;
    // Killing units draw on the third and fourth forward lines and the second and third defence
    // pairs: slot 39 gives u = 1, so player 10, and slot 41 gives player 16.
    if (role < 2) return 3 * (u + 2) + (role == 0 ? 1 : 0);
    return 14 + 2 * u + (role - 2);
  }
  return -1;
}

StandInLeague::StandInLeague(std::array<const std::uint8_t*, kDressed> home,
                             std::array<const std::uint8_t*, kDressed> away, std::int32_t home_id, std::int32_t away_id,
                             std::string home_name, std::string away_name)
    : home_(home),
      away_(away),
      home_id_(home_id),
      away_id_(away_id),
      home_name_(std::move(home_name)),
      away_name_(std::move(away_name)) {}

// The result points into this object, so it must not outlive the league. Null marks a team id that
// is neither club.
const std::array<const std::uint8_t*, StandInLeague::kDressed>* StandInLeague::RecordsOf(std::int32_t team_id) const {
  if (team_id == home_id_) return &home_;
  if (team_id == away_id_) return &away_;
  return nullptr;
}

bool StandInLeague::FindGameTeam(std::int32_t team_id, std::string& name) const {
  if (team_id == home_id_)
    name = home_name_;
  else if (team_id == away_id_)
    name = away_name_;
  else
    return false;
  // Reached only for a known team; otherwise name keeps the caller's old value.
  return true;
}

void StandInLeague::ListGameLineupPlayers(std::int32_t team_id, std::vector<const std::uint8_t*>& out) const {
  // Cleared first so that an unknown team yields an empty list, not the caller's earlier entries.
  out.clear();
  if (const auto* records = RecordsOf(team_id)) out.assign(records->begin(), records->end());
}

std::int32_t StandInLeague::FindLineSlotPlayer(std::int32_t team_id, std::int32_t line_slot) const {
  const auto* records = RecordsOf(team_id);
  const std::int32_t i = PlayerOfLineSlot(line_slot);
  // Must come before the indexing: -1 cast to size_t would read far outside the array.
  if (records == nullptr || i < 0) return -1;
  return GamePlayerRecord((*records)[static_cast<std::size_t>(i)]).PlayerId();
}

MatchLeague* SetMatchLeague(MatchLeague* league) {
  MatchLeague* previous = g_MatchLeague;
  g_MatchLeague = league;
  // The cached answer belonged to the previous league.
  g_RivalryCache = -1;
  return previous;
}

const MatchLeague& CurrentMatchLeague() {
  if (g_MatchLeague != nullptr) return *g_MatchLeague;
  return BuiltInLeague();
}

bool MatchIsRivalry() {
  if (g_RivalryCache < 0) g_RivalryCache = CurrentMatchLeague().IsRivalry() ? 1 : 0;
  return g_RivalryCache != 0;
}

void ForgetMatchLeagueAnswers() { g_RivalryCache = -1; }

}  // namespace game
