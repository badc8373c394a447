#pragma once
// Playoffs, tournaments and head-to-head series in the front end: the new-competition
// screen, the slot editor that seeds a playoff or tournament, the series hubs (play the
// next game of a user team, simulate, the bracket) and the way back to a competition
// after one of its games.
#include <array>
#include <cstdint>
#include <string>

namespace frontend {

inline constexpr std::uint16_t kNewCompetitionScreen = 3, kBracketScreen = 34, kPlayoffHubScreen = 48,
                               kPlayoffSetupScreen = 49, kTournamentSetupScreen = 52, kTournamentHubScreen = 53,
                               kHeadToHeadHubScreen = 56, kSeasonSetupScreen = 47;

// The competition a game-mode flag word plays: 0 a season, 1 playoffs, 2 a tournament, 3
// a head-to-head series; -1 for an exhibition. Its series length (best of 1-7, 0 for a
// season or an exhibition) and the hub its games come back to (0 without one).
int FeCompetitionKind(std::uint16_t flags);
int FeCompetitionLength(std::uint16_t flags);
std::uint16_t FeCompetitionHub(std::uint16_t flags);

// The slot editor of a playoff or tournament: two columns (the two conferences, or the
// tournament's two groups) of eight seeds. A slot holds a team id or -1 when empty, and
// a mark when a user plays that team. Out of range positions give -1 / false and change
// nothing.
inline constexpr int kFeSlotColumns = 2, kFeSlotRows = 8;
int FeSlot(int column, int row);
bool FeSlotIsUser(int column, int row);
// Puts a team (or -1) into a slot and marks it; false outside the slots.
bool FeSetSlot(int column, int row, int team, bool user);
// The next (delta 1) or previous (-1) team of the competition's teams (clubs for
// playoffs, national teams for a tournament) for a slot, skipping every team another
// slot holds (a team seeded twice would meet itself), and "empty" once round.
void FeCycleSlotTeam(int column, int row, int delta);
// Marks or unmarks a filled slot as a user's team.
void FeToggleSlotUser(int column, int row);
// Fills each empty slot with the first team of the competition's teams no slot holds;
// the number filled.
int FeFillEmptySlots();
// Seeds every slot from the league's draw (unmarked); the slots are emptied when the
// league cannot draw.
void FeSeedSlots(bool tournament);
// The league's team list of the slots: entries 0-7 the first column's seeds, 8-15 the
// second's, 16-31 both columns seed by seed, entry 32 the user mask (bit i for entry i).
std::array<std::int32_t, 33> FeSlotTeamList();
// Whether a column (0 or 1) still holds an empty slot.
bool FeSlotHasEmpty(int column);
// Starts the competition of the slots with `length` games a series; the league's status,
// kDbBadArguments without starting while a slot is empty.
int FeStartSlots(bool tournament, int length);

// The series hub. The series shown: the user's first series of the round in progress
// (the round's first series without one); Left and Right step through the round.
int FeHubSeries();
void FeHubStepSeries(int delta);
// The hub shows the user's first series again (a competition was loaded).
void FeForgetHubSeries();
// The text id of the title of series 0-14's round, by its half of the bracket: a
// playoff's (game-mode flag 0x800) or a tournament's; 0 outside 0-14.
std::uint32_t FeRoundTitleText(int series, std::uint16_t flags);
// The day of the first open game of a user team (-1 without one).
int FeNextUserGameDay();
// Puts the first open game of a user team into the set-up (away and home team); false
// without one.
bool FeSetUpNextUserGame();
// Starts the next round when the round in progress is decided; the games added.
int FeAdvanceRound();
// Simulates up to and with the next user game's day (every game left when no user team
// plays on); the games played.
int FeSimulateNextGame();
// Simulates until the round in progress (a head-to-head series: the series) is decided.
int FeSimulateRound();
// Game `game` (0-6) of a series as its row shows it: played, "Game g WIN 3 - 2 " (the
// winner's abbreviation and goals first; the second team wins on equal goals) with the
// overtime mark; still to play while the series is undecided, "Game g at CITY" (game 1
// at the second team's, then by the length's pattern: of 3 A B, of 5 B A A B, of 7 B A A
// B A B; other lengths only game 1). Played games are counted only up to the series
// length (a save may hold more wins). "" for anything else.
std::string FeSeriesGameLine(int series, int game);

// The way back after a competition's game: the league takes the game, the next round
// starts when its round is decided, and the hub of the mode shows (a season over: its
// team card).
void ContinueCompetition();

// Row actions of the competition screens (RowGo and RowStep); true when handled.
bool CompetitionRowGo(std::int32_t screen, std::int32_t row);
bool CompetitionRowStep(std::int32_t screen, std::int32_t row, std::int32_t delta);

// Entering the screens: the new-competition rows, the slots, a hub, the bracket.
void EnterNewCompetition();
void EnterSlotEditor(bool tournament);
void EnterCompetitionHub();
void EnterBracket();

// The team selection (4) of a head-to-head series: entering shows its length beside
// Continue (25098, 3, 5 or 7, started at 3); leaving for the hub (56) sets the game-mode
// flags of that length and starts the series of the set-up's away and home teams.
void FeEnterTeamsSeries();
void FeLeaveTeamsForSeries();
// The game-mode flags of a head-to-head series of the length 25098 holds: 3 gives
// 0x202, 5 0x204 and any other value 0x208 (each with 0x200).
std::uint16_t FeHeadToHeadFlags(std::int32_t best_of);
// Starts the head-to-head series of the set-up's away and home teams (the away team
// first), its length from the game-mode flags; the league's status.
int StartHeadToHeadSeries();

void RegisterCompetitionHandlers();

}  // namespace frontend
