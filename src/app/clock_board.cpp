/*
 * Reads the two teams' jersey colours from a text file, and turns scoreboard values into short
 * texts queued to the renderer for numbered board slots. Start forgets what the last match sent,
 * runs each update once and then registers itself as listener; from there each update takes a
 * fresh snapshot, compares it with the remembered values and queues what differs. Remembering
 * happens together with queueing, so a value that stays the same costs no command. The clock's
 * remembered digits are the only ones guarded by a mutex.
 */
#include "app/clock_board.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include <cstdio>

#include "app/render_bridge.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "league/team_texts.h"
#include "platform/log.h"
#include "render/scene_command_queue.h"
#include "render/scene_commands.h"

namespace app {

void ReadTeamColours(const std::string& path, int firstId, int secondId, std::array<std::uint32_t, 4>& first,
                     std::array<std::uint32_t, 4>& second) {
  first.fill(0xFFFFFFFFu);
  second.fill(0);
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  char c;
  int number = 0;
  bool more = true;
  while (more) {
    // One line, cut at 4096 bytes; the rest of it is skipped.
    line.clear();
    more = false;
    // Any byte read, even a lone newline, sets more, so a last line without a newline is still
    // parsed and blank lines still count in the logged line number. A pass that reads nothing ends
    // the loop.
    while (in.get(c)) {
      more = true;
      if (c == '\n') break;
      if (line.size() < 4096) line.push_back(c);
    }
    if (!more) break;
    ++number;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; w.size() < 5 && words >> word;) w.push_back(word);
    if (w.empty()) continue;
    int id = 0;
    std::array<std::uint32_t, 4> colours{};
    bool ok = w.size() == 5;
    if (ok) {
      // from_chars must consume the whole word, so "12a" is rejected, as is "+12", since it
      // accepts no plus sign.
      const auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), id);
      ok = ec == std::errc() && end == w[0].data() + w[0].size();
    }
    // The colours are parsed into a local array, so a bad fourth value cannot leave a team with
    // half a record.
    for (std::size_t k = 0; ok && k < 4; ++k) ok = league::ParseHex32(w[1 + k], colours[k]);
    if (!ok) {
      platform::LogF("%s:%d: not a team id and four hexadecimal colours; skipped", path.c_str(), number);
      continue;
    }
    // If both ids are equal, only first is filled and second keeps its zeros.
    if (id == firstId)
      first = colours;
    else if (id == secondId)
      second = colours;
  }
}

// Time is cut, never rounded: 754000 ms gives {1, 2, 3, 4, 0}, and 9450 ms with tenths gives {11,
// 9, 4, 11, 1}, which the clock shows as " 9", "." and "4 ".
void SplitClockTime(std::int32_t milliseconds, std::array<std::int32_t, 5>& digits, bool allowTenths) {
  const std::int32_t s = milliseconds / 1000;
  const std::int32_t minutes = s / 60;
  const std::int32_t seconds = s - 60 * minutes;
  if (allowTenths && minutes == 0) {
    digits = {seconds / 10, seconds % 10, (milliseconds % 1000) / 100, 11, 1};
  } else {
    digits = {minutes / 10, minutes % 10, seconds / 10, seconds % 10, 0};
  }
  if (digits[0] == 0) digits[0] = 11;
}

namespace {

// Board slots.
constexpr int32_t kSlotMinutes = 0, kSlotSeparator = 1, kSlotSeconds = 2;
constexpr int32_t kSlotSecondName = 3, kSlotFirstName = 4;
// The second team comes first in each pair; the first team's value goes in the slot after it.
constexpr int32_t kSlotSecondGoals = 5, kSlotSecondShots = 7;
constexpr int32_t kSlotPeriod = 9, kSlotPeriodLabel = 10;
constexpr int32_t kSlotHomeNumbers = 11, kSlotHomeTimes = 14, kSlotAwayNumbers = 17, kSlotAwayTimes = 20;

void SendText(int32_t slot, const char* text) { render::PostSceneCommand<render::SetJumbotronTextCommand>(slot, text); }

// A team name in capitals: the board's letter font has no lower case and would paint
// only a club's initial (the command copies the text).
void SendName(int32_t slot, const char* name) {
  // The zeroed buffer and the i + 1 bound keep a terminator behind a name that is cut. The cast to
  // unsigned char keeps toupper defined for bytes above 127.
  char upper[render::ScoreboardValues::kNameCapacity] = {};
  for (std::size_t i = 0; i + 1 < sizeof upper && name[i] != '\0'; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  SendText(slot, upper);
}

// A board digit: "0" to "9", a blank for 10 and above (11 is the blank the split uses).
char Digit(int32_t value) { return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : ' '; }

}  // namespace

void ClockBoard::Start(PresentationPort& presentation) {
  bridge_.ResetMatchState();
  period_sent_ = kForgotten;
  goals_sent_ = shots_sent_ = box_counts_sent_ = {kForgotten, kForgotten};
  // An empty entry has number -1, so the -2 used here differs from it too and makes the first pass
  // send blanks over the last match's penalties.
  for (Penalties* sent : {&home_sent_, &away_sent_}) sent->fill({kNoEntry, kNoEntry});
  presentation.StartScoreboard();
  const render::ScoreboardValues values = scoreboard_.Read();
  SendName(kSlotFirstName, values.first_name.data());
  SendName(kSlotSecondName, values.second_name.data());
  UpdateClock();
  UpdateGoals();
  UpdateShots();
  UpdatePeriod();
  UpdatePenalties();
  presentation.SetScoreboardListener(this);
  bridge_.wipe_done = 0;
  // The command carries the address of the word, not its value, so the word is cleared first and
  // the bridge must outlive the command.
  render::PostSceneCommand<render::SetWipeDoneFlagCommand>(&bridge_.wipe_done);
}

void ClockBoard::Stop(PresentationPort& presentation) {
  render::PostSceneCommand<render::SetPenaltyBoxCountsCommand>(0, 0);
  // Detached before the scoreboard stops, so a change reported while stopping no longer reaches
  // this board.
  presentation.SetScoreboardListener(nullptr);
  presentation.StopScoreboard();
}

void ClockBoard::UpdateClock() {
  const render::ScoreboardValues values = scoreboard_.Read();
  if (values.active == 0) return;
  // Held until all three texts are queued, so updates from the two threads cannot mix their
  // minutes and seconds.
  std::lock_guard<std::mutex> lock(clock_mutex_);
  if (values.clock == clock_sent_) return;
  clock_sent_ = values.clock;
  const char minutes[3] = {Digit(values.clock[0]), Digit(values.clock[1]), 0};
  const char seconds[3] = {Digit(values.clock[2]), Digit(values.clock[3]), 0};
  SendText(kSlotMinutes, minutes);
  SendText(kSlotSeparator, values.clock[4] == 1 ? "." : ":");
  SendText(kSlotSeconds, seconds);
}

// A change in either value sends both, padded to two characters: goals of 2 and 11 put "11" in
// slot 5 and " 2" in slot 6.
void ClockBoard::UpdatePair(int32_t first, int32_t second, Pair& sent, int32_t secondSlot) {
  if (sent[0] == first && sent[1] == second) return;
  sent = {first, second};
  char text[16];
  std::snprintf(text, sizeof text, "%2d", second);
  SendText(secondSlot, text);
  std::snprintf(text, sizeof text, "%2d", first);
  SendText(secondSlot + 1, text);
}

void ClockBoard::UpdateGoals() {
  const render::ScoreboardValues values = scoreboard_.Read();
  UpdatePair(values.first_goals, values.second_goals, goals_sent_, kSlotSecondGoals);
}

void ClockBoard::UpdateShots() {
  const render::ScoreboardValues values = scoreboard_.Read();
  UpdatePair(values.first_shots, values.second_shots, shots_sent_, kSlotSecondShots);
}

void ClockBoard::UpdatePeriod() {
  const int32_t period = scoreboard_.Read().period;
  if (period == period_sent_) return;
  period_sent_ = period;
  char number[16];
  // Periods 1 to 3 show their number, period 4 shows a blank beside "PERIOD OT", and later ones
  // count on from there: period 5 shows 2.
  const char* label = "PERIOD OT";
  if (period >= 1 && period <= 3) {
    std::snprintf(number, sizeof number, "%d", period);
    label = "PERIOD";
  } else if (period == 4) {
    std::snprintf(number, sizeof number, " ");
  } else {
    std::snprintf(number, sizeof number, "%d", period - 3);
  }
  SendText(kSlotPeriod, number);
  SendText(kSlotPeriodLabel, label);
}

void ClockBoard::UpdateEntries(const Penalties& entries, Penalties& sent, int32_t numberSlot, int32_t timeSlot) {
  for (int i = 0; i < render::ScoreboardValues::kPenaltyEntries; ++i) {
    // The board shows whole seconds: a time that moved within its second sends nothing,
    // and the number is sent again only when it changed (the time runs every tick).
    render::ScoreboardValues::Penalty entry = entries[i];
    // Clearing the time of an empty entry keeps a leftover value from looking like a change.
    if (entry.number == -1)
      entry.time = 0;
    else
      entry.time &= ~0xFFFF;
    // The upper 16 bits hold whole seconds: 0x005A8000 is masked to 0x005A0000, 90 seconds, and
    // shows as " 1:30".
    if (entry == sent[i]) continue;
    // Must be worked out before sent[i] is overwritten on the next line.
    const bool new_number = entry.number != sent[i].number;
    sent[i] = entry;
    char number[16] = "  ";
    char time[16] = "  ;  ";
    if (entry.number != -1) {
      std::array<int32_t, 5> d{};
      SplitClockTime((entry.time >> 16) * 1000, d, false);
      time[0] = Digit(d[0]);
      time[1] = Digit(d[1]);
      time[2] = d[4] == 1 ? '.' : ':';
      time[3] = Digit(d[2]);
      time[4] = Digit(d[3]);
      std::snprintf(number, sizeof number, "%2d", entry.number);
    }
    if (new_number) SendText(numberSlot + i, number);
    SendText(timeSlot + i, time);
  }
}

void ClockBoard::UpdatePenalties() {
  // The counts come from the game's globals and go out even while the scoreboard is inactive.
  // Without a controller the remembered counts stay as they are.
  if (const game::GameController* controller = game::g_GameController) {
    Pair counts{game::g_PenaltyBoxCount[0], game::g_PenaltyBoxCount[1]};
    if (controller->GameEndsAtPeriodEnd()) counts = {0, 0};
    if (counts != box_counts_sent_) {
      box_counts_sent_ = counts;
      render::PostSceneCommand<render::SetPenaltyBoxCountsCommand>(counts[0], counts[1]);
    }
  }
  const render::ScoreboardValues values = scoreboard_.Read();
  // Returning here leaves the remembered entries untouched, so changes made meanwhile are found by
  // the first call after the scoreboard becomes active.
  if (values.active == 0) return;
  UpdateEntries(values.home_penalties, home_sent_, kSlotHomeNumbers, kSlotHomeTimes);
  UpdateEntries(values.away_penalties, away_sent_, kSlotAwayNumbers, kSlotAwayTimes);
}

}  // namespace app
