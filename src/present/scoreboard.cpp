/*
 * Collects the two clubs' match figures and publishes them together as one set of values for the
 * render side. Events refresh goals, shots and period as they happen, while the per-frame task
 * refreshes the clock and, while penalties run, their lines. Each refresh stores its result in
 * members and then runs its callback if it has one; Publish copies the members out. Init must come
 * before SetCallbacks, because it starts with Shutdown, which clears the callbacks.
 */
#include "present/scoreboard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/play_state.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/penalty_queue.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/league.h"
#include "league/record_table.h"
#include "present/overlay_text_subjects.h"
#include "present/replay_manager.h"

namespace present {

namespace {

bool ReplayManagerManual() { return GetReplayManager().state() == core::ReplayState::kManualReplay; }
std::int32_t ReplayManagerClock() { return static_cast<std::int32_t>(GetReplayManager().next().game_time()); }

// Null when there is no league, no stats table or no row for the club; the callers then show 0.
const league::TeamGameStats* StatsOf(int team) {
  league::League* l = OverlayLeague();
  auto* table = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
  return table ? table->FindByTeam(team) : nullptr;
}

// Team A is the header's word 0 (side 1), team B word 1 (side 0).
int ClubOf(int team) { return HeaderTeamId(team == 0 ? 1 : 0); }
// The team index here runs opposite to the simulation's side: team 0 is side 1 and team 1 is side
// 0.
int SideOf(int team) { return team == 0 ? 1 : 0; }

}  // namespace

Scoreboard::Scoreboard(render::ScoreboardSnapshot& snapshot, const Hooks& hooks) : snapshot_(snapshot), hooks_(hooks) {
  // Both hooks are filled in here because RefreshClock and FillLines call them without a null
  // test.
  if (hooks_.manual_replay == nullptr) hooks_.manual_replay = &ReplayManagerManual;
  if (hooks_.replay_clock == nullptr) hooks_.replay_clock = &ReplayManagerClock;
}

// The task and the listener hold a raw pointer to this object, so both must go before it does.
Scoreboard::~Scoreboard() { Shutdown(); }

void Scoreboard::Init(core::EvtMan* bus) {
  // Ends any earlier run first, so a repeated Init doesn't leave a second task or subscription
  // behind.
  Shutdown();
  snapshot_.SetShown(1);
  if (bus != nullptr) {
    bus->Subscribe(&Scoreboard::Listener, this, 1, core::kListenScoreboard);
    bus_ = bus;
  }
  for (int team = 0; team < 2; ++team) {
    // A bounded copy: a club's short text may fill its whole field.
    std::memset(names_[team], 0, kNameSize);
    league::League* l = OverlayLeague();
    auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
    if (const league::GameTeam* t = teams ? teams->FindByTeam(ClubOf(team)) : nullptr) {
      const std::string_view text = t->Text(league::GameTeam::shortText);
      // Copies at most 10 bytes into the zeroed field, so the last byte stays the terminator; a
      // club that isn't found keeps an empty name.
      std::memcpy(names_[team], text.data(), std::min<std::size_t>(text.size(), kNameSize - 1));
    }
  }
  RefreshGoals();
  RefreshPeriod();
  RefreshShots();
  RefreshPenalties();
  RefreshClock();
  // Must follow RefreshClock, which writes all five words itself, and precede Publish, which sends
  // them.
  changes_.fill(1);
  if (core::TaskMan::initialised())
    task_ = core::TaskMan::CreateTask("Scoreboard", core::kTaskRender, 0x7B, 100, true, &Scoreboard::RunTask, this, 0);
  Publish();
}

void Scoreboard::Shutdown() {
  if (task_ != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(task_);
  task_ = nullptr;
  // Only from the bus it was given, while that bus is still the program's.
  if (bus_ != nullptr && bus_ == core::g_EvtMan) bus_->Unsubscribe(&Scoreboard::Listener);
  bus_ = nullptr;
  changes_.fill(0);
  callbacks_ = {};
}

void Scoreboard::RunTask(void* scoreboard, std::uint32_t, std::uint32_t) {
  if (scoreboard) static_cast<Scoreboard*>(scoreboard)->Update();
}

void Scoreboard::Update() {
  RefreshClock();
  // The flag stays up while either club has a penalty listed, so the times are read again each
  // frame. After the last one ends, one more pass blanks the lines and leaves the flag down.
  if (penalties_changed_) RefreshPenalties();
  Publish();
}

int Scoreboard::Listener(void* scoreboard, core::GameEvent* event) {
  if (scoreboard && event) static_cast<Scoreboard*>(scoreboard)->OnGameEvent(*event);
  return 0;
}

void Scoreboard::OnGameEvent(const core::GameEvent& event) {
  switch (event.type) {
    case core::kEvtSlapShot:
    case core::kEvtWristShot:
    case core::kEvtShotAttempt:
    case core::kEvtBackhandShot:
    case core::kEvtOneTimerShot:
    case core::kEvtSave: RefreshShots(); break;
    case core::kEvtPenalties:
      // Only marks the lines as stale; the next Update rebuilds them, so the publish below still
      // sends the old ones.
      penalties_changed_ = 1;
      Call(callbacks_.penalty_event);
      break;
    case core::kEvtGoal:
      // The goals come first so that the goal_event callback already reads the new score; the
      // shots are refreshed only after it.
      RefreshGoals();
      Call(callbacks_.goal_event);
      RefreshShots();
      break;
    case core::kEvtPeriodStart:
    case core::kEvtPeriodEnd: RefreshPeriod(); break;
    // Other events change nothing here, so they skip the publish.
    default: return;
  }
  Publish();
}

void Scoreboard::RefreshGoals() {
  for (int team = 0; team < 2; ++team) {
    const league::TeamGameStats* s = StatsOf(ClubOf(team));
    goals_[team] = s ? s->Get(league::TeamGameStats::goals) : 0;
  }
  Call(callbacks_.goals);
}

void Scoreboard::RefreshShots() {
  for (int team = 0; team < 2; ++team) {
    const league::TeamGameStats* s = StatsOf(ClubOf(team));
    shots_[team] = s ? s->Shots() : 0;
  }
  Call(callbacks_.shots);
}

void Scoreboard::RefreshPeriod() {
  // Period number 0 is shown as period 1.
  period_ = game::g_PeriodNumber != 0 ? game::g_PeriodNumber : 1;
  Call(callbacks_.period);
}

void Scoreboard::RefreshClock() {
  std::int32_t m = game::g_ClockMinutes, s = game::g_ClockSeconds;
  const std::int32_t tenths = game::g_ClockTenths;
  if (hooks_.manual_replay()) {
    // The shift drops the fraction of the 16.16 value: 5472256 is 83.5 seconds, so 83, shown as 1
    // minute 23.
    const std::int32_t seconds = hooks_.replay_clock() >> 16;
    m = seconds / 60;
    s = seconds % 60;
  }
  std::array<std::int32_t, 4> d;
  // From one minute up the digits are minutes and seconds, below it seconds and tenths. 12:05
  // gives 1, 2, 0, 5; 7.4 seconds gives blank, 7, 4, blank.
  const std::uint32_t under = m < 1 ? 1 : 0;
  if (m >= 1)
    d = {m / 10 == 0 ? kBlank : m / 10, m % 10, s / 10, s % 10};
  else
    d = {s / 10 == 0 ? kBlank : s / 10, s % 10, tenths, kBlank};
  // Word 0: 3 on the frame the clock goes under a minute, 2 when it goes back above.
  changes_[0] = under != under_minute_ ? (under ? 3 : 2) : 0;
  under_minute_ = under;
  for (int i = 0; i < 4; ++i) {
    // A changed digit is sent as its value plus 2, so a new 0 gives 2 and a new blank gives 13,
    // and 0 is left to mean no change.
    changes_[i + 1] = d[i] != digits_[i] ? static_cast<std::uint32_t>(d[i] + 2) : 0;
    digits_[i] = d[i];
  }
}

// Fills the club's three lines from its running penalties, minors before majors; once three are
// taken the rest are left out.
void Scoreboard::FillLines(int team, int first_line) {
  const game::Team* t = game::g_Teams[SideOf(team)];
  int line = first_line;
  const int last = first_line + 3;
  const bool replay = hooks_.manual_replay();
  // In a replay every time left moves by the gap between the replayed and the live clock: with the
  // live clock at 600 seconds and the replay at 610, a penalty with 50 left shows 60.
  const std::int32_t replay_shift = replay ? hooks_.replay_clock() - (game::g_PeriodClock ? game::g_PeriodClock->GetValue() : 0) : 0;
  league::League* l = OverlayLeague();
  const int club = ClubOf(team);
  if (t != nullptr) {
    for (const game::PenaltyNode* list : {t->penalties.minors(), t->penalties.majors()}) {
      if (list != nullptr) penalties_changed_ = 1;
      for (const game::PenaltyNode* n = list; n != nullptr && line < last; n = n->next) {
        // Stays -1 when the penalty has no entry or no roster slot is found; the time is still
        // filled in.
        std::int32_t number = -1;
        if (n->entry != nullptr && l != nullptr) {
          const int id = PlayerLeagueId(n->entry, false);
          if (const league::RosterSlot* slot = l->FindSkaterRosterSlot(club, id))
            number = slot->Get(league::RosterSlot::jerseyNumber);
        }
        lines_[line++] = PenaltyLine{number, n->clock.GetValue() + replay_shift};
      }
    }
  }
  // Blanks the unused lines, so a penalty that has ended doesn't linger.
  for (; line < last; ++line) lines_[line] = PenaltyLine{};
}

void Scoreboard::RefreshPenalties() {
  // Cleared before the fills, since FillLines raises it again when it finds a penalty.
  penalties_changed_ = 0;
  FillLines(0, 0);
  FillLines(1, 3);
  Call(callbacks_.penalties);
}

void Scoreboard::Publish() {
  render::ScoreboardValues v;
  v.active = 1;
  // The board's first club is side 0 (team B), its second side 1 (team A).
  std::copy_n(names_[1], kNameSize, v.first_name.begin());
  std::copy_n(names_[0], kNameSize, v.second_name.begin());
  v.first_goals = goals_[1];
  v.second_goals = goals_[0];
  v.first_shots = shots_[1];
  v.second_shots = shots_[0];
  v.period = period_;
  v.clock = {digits_[0], digits_[1], digits_[2], digits_[3], static_cast<std::int32_t>(under_minute_)};
  v.clock_changes = changes_;
  for (int i = 0; i < 3; ++i) {
    v.home_penalties[i] = {lines_[3 + i].number, lines_[3 + i].time};
    v.away_penalties[i] = {lines_[i].number, lines_[i].time};
  }
  snapshot_.Publish(v);
}

}  // namespace present
