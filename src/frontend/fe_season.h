#pragma once
// The season's control from the front end: the division grid the users mark their teams
// in before a season, starting and ending the season through the league seam, the team
// the season screens show, and the users' teams in club order.
#include <array>
#include <cstdint>
#include <span>

namespace league {
class League;
}

namespace frontend {

// League 0 has six divisions; the set-up screen shows at most five teams of each.
inline constexpr int kFeDivisions = 6, kFeDivisionEntries = 5;
// Games per team of a season by the set-up's season bits 0x01, 0x02, 0x04, 0x08.
inline constexpr int kFeSeasonLengths[4] = {14, 26, 52, 82};

struct FeDivisionEntry {
  int team = -1;
  bool user = false;
};

// The season set-up's grid: league 0's first six divisions in table order, each with
// its teams in table order, at most five a division (a division with more keeps its first
// five and the fact is logged once), each with its user mark.
class FeDivisionGrid {
 public:
  // Fills the grid from the league (an empty grid without one); marks start cleared,
  // but a team the league's season header already counts as a user's stays marked.
  void Fill(const league::League* l);
  int Count(int division) const;
  // Null outside the division's count.
  const FeDivisionEntry* Entry(int division, int entry) const;
  // Turns an entry's mark over; false (nothing changed) outside the counts.
  bool Toggle(int division, int entry);
  bool AnyMarked() const;
  // The competition's list: the grid's teams in order (division by division), 63 in the
  // unused entries, and as word 32 the user mask (bit i for entry i). The teams listed.
  int SeasonList(std::span<std::int32_t, 33> out) const;
  // The id of a division of the grid (-1 outside).
  int DivisionId(int division) const;

 private:
  std::array<std::array<FeDivisionEntry, kFeDivisionEntries>, kFeDivisions> entries_{};
  std::array<int, kFeDivisions> counts_{}, ids_{-1, -1, -1, -1, -1, -1};
};
FeDivisionGrid& GetFeDivisionGrid();

// The season's length index (0-3: 14, 26, 52 or 82 games) from the set-up's game kind,
// and the game kind of a season of that length.
int FeSeasonLengthIndex();
std::uint16_t FeSeasonGameKind(int length_index);

// Starts a season of the set-up's length among the grid's teams with its marks; false
// when no team is marked or the league refused (its status logged). On success the set-up
// plays season games and no team is selected.
bool FeStartSeason();
// Turns the season in play into its playoff of best-of-`length` series (1, 3, 5 or 7):
// on the league's yes the set-up plays playoff games of that length and no team is
// selected; false for another length or when the league refused (its status logged).
bool FeStartPlayoffs(int length);
// Ends the competition in play (the league's next phase) and forgets the selected team;
// the set-up goes back to exhibition games.
void FeEndLeague();

// The team the season screens show (-1 none).
int FeSelectedTeam();
void FeSetSelectedTeam(int team);

// The users' teams among the 28 clubs, in front-end order: the first (-1 none), the next
// after a team (cyclic; -1 none), their number.
int FeFirstUserTeam();
int FeNextUserTeam(int team);
int FeUserTeamCount();
// The earliest day (0-254) holding an open game of a user's team; -1 when none is left.
int FeUsersNextGameDay();
// A team's next open game: its schedule record's day, away and home team; false without
// one.
struct FeGameRef {
  int day = -1, away = -1, home = -1;
};
bool FeNextOpenGame(int team, FeGameRef* game);

// Simulates every open game up to `day` (inclusive) through the league (which plays them
// with the set-up's period length and line changes); the games simulated.
int FeSimulateToDay(int day);

}  // namespace frontend
