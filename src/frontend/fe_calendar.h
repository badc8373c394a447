#pragma once
// The season's calendar (32): three weeks of days for one team with its opponents and
// results, from which the league is simulated up to a chosen day or the team's game of
// that day is played; and the day schedules, the games of the day chosen on the
// calendar (39) or of the league's current day (40), two games a row, three rows shown.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kCalendarScreen = 32, kPickedDayScreen = 39, kTodayScreen = 40, kTeamCardScreen = 46;

// The season's days: day 0 is October 1, the months run at their fixed lengths (October
// 31, November 30, December 31, January 31, February 29, March 31, April 30) to day 212,
// April 30. The day of the month of a season day (0 outside the season).
int FeSeasonDayOfMonth(int day);
// The calendar's month page (0 October ... 6 April) of a month 1-12 (May to September
// give 0), and a page's first season day (-1 outside 0-6).
int FeMonthPage(int month);
int FeMonthPageFirstDay(int page);

void RegisterCalendarHandlers();

// 32: opened on the selected team (its next open game's week, that day chosen).
void EnterCalendar(FrontEndManager& manager);
void LeaveCalendar(FrontEndManager& manager);
// The calendar's rows: Day, Week, Month and Team step with Left and Right (Enter steps
// on); then Simulate to this day, Play this day's game and Games of this day.
void CalendarRowGo(std::int32_t row);
void CalendarRowStep(std::int32_t row, std::int32_t delta);

// 39 and 40: their day's games listed on preparation, the date asked on entering.
void PreparePickedDay(FrontEndManager& manager);
void PrepareToday(FrontEndManager& manager);
void EnterDaySchedule(FrontEndManager& manager);

}  // namespace frontend
