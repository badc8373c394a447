#pragma once
// What the main list, the quit page and the summaries read of the match, gathered in one
// place so the rules can be tested on plain values.
#include <array>
#include <cstdint>
#include <string>

namespace present {
class ReplayControls;
}

namespace frontend {

struct PauseMatchState {
  int period = 0;
  int minutes = 0, seconds = 0, tenths = 0;
  std::uint16_t situation = 0;
  std::uint8_t overtime_flag = 0;
  bool before_faceoff = false;  // period 1 with the clock still at the full length
  std::int32_t replay_state = 0;
  // Team A (the home club, or the away club when the home id is 60) and team B (away).
  int team_a = -1, team_b = -1;
  std::array<int, 2> goals{};
  // Shots of periods 1 to 3 and overtime, team A then team B.
  std::array<std::array<int, 4>, 2> shots{};
};

PauseMatchState ReadPauseMatchState();
// The start kind a quit leaves for the front end: 6 the after-match screen (a decided
// game at or past the third period's end, or a tie after it when overtime ends games),
// otherwise 8.
std::uint8_t QuitStartKind(const PauseMatchState& state);
// The period clock: "12:05", "7:05", "17.3", "7.3".
std::string PeriodClockText(int minutes, int seconds, int tenths);
// The list page's items (the main list or the options list, whichever was built last).
std::uint32_t PauseListItem(std::uint32_t row);
std::uint32_t PauseListCount();

// The options list's rows past the twenty items (20 to 23 are the club choice rows): the
// camera and the four help pages.
inline constexpr std::uint32_t kItemCamera = 24, kItemKeys = 25, kItemPad = 26, kItemReplayHelp = 27,
                               kItemLineHelp = 28;

// The text of a list item (1 to 19, 24 to 28), "" for any other.
const char* PauseItemText(std::uint32_t item);

// The option pages. The zoom slider (0 to 10) of a zoom byte, rounded to the nearest.
std::uint32_t ZoomSlider(std::uint8_t zoom);
// The camera page's entered and changed flags back to 0 (a new menu).
void ResetPauseOptionPages();
void RegisterPauseOptionHandlers();

// Row n (0 to 17) of a club's statistics on the club statistics page; "" past them.
std::string ClubStatText(int team, std::uint32_t row);

void RegisterPauseSummaryHandlers();

// The team pages: the club choice, the goalies, the strategy and the lines. The line
// page's group shown (0-14).
void RegisterPauseTeamHandlers();
int PauseLineGroup();

// The replay page: the manual replay's control word after transport mode `mode` (0 to 3
// start or keep one running state; any other value ends the running one), and the replay
// time "m:ss.hh" of a 16.16 game time.
std::uint32_t TransportWord(std::uint32_t word, std::uint32_t mode);
std::string ReplayTimeText(std::uint32_t game_time);
void RegisterPauseReplayHandlers();
// The page as the manual replay sees it (registered with the replay manager while a menu
// exists).
present::ReplayControls* PauseReplayPage();

}  // namespace frontend
