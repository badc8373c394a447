#pragma once
// Turns the game events of a match into the league's game tables: team totals, one
// stat line per dressed skater and goalie, one line per human controller, the period
// counter, the goal log and the injury log. The bus, the quick simulator and the
// tests all reach it through OnGameEvent.
#include <cstdint>

#include "league/event_ports.h"
#include "league/league.h"

namespace league {

class StatsRecorder {
 public:
  static constexpr std::uint8_t kListenerPriority = 110;
  static constexpr std::uint32_t kListenerMask = 512;

  // clocks may be null: no team clocks. A network client (core::CurrentNetRole)
  // records only the score.
  explicit StatsRecorder(const TeamClockSource* clocks) : clocks_(clocks) {}
  ~StatsRecorder() { Detach(); }
  StatsRecorder(const StatsRecorder&) = delete;
  StatsRecorder& operator=(const StatsRecorder&) = delete;

  // Subscribes to the bus with itself as context; writes into this league's tables.
  void Attach(League& league, EventSource& bus);
  void Detach();
  bool IsAttached() const { return bus_ != nullptr; }
  // Without a bus, for the quick simulator and tests that call OnGameEvent directly.
  void SetLeague(League* league) { league_ = league; }
  // The match teams' clocks, once the program has them (null: none).
  void SetClocks(const TeamClockSource* clocks) { clocks_ = clocks; }

  // Always returns 1. Events whose payload is missing or shorter than its catalogue
  // size are ignored.
  int OnGameEvent(const EventView& event);

 private:
  static int Deliver(void* context, const EventView& event);

  void OnShotAttempt(const void* payload);
  void OnCheck(const void* payload);
  void OnPenalties(const void* payload);
  void OnFightEnd(const void* payload);
  void OnFaceoff(const void* payload);
  void OnGoal(const void* payload);
  void OnGoalClient(const void* payload);
  void OnSave(const void* payload);
  void OnBreakaway(const void* payload);
  void OnPenaltyShotAwarded(const void* payload);
  void OnPowerPlayEnded(const void* payload);
  void OnShotEnded(const void* payload);
  void OnPassEnded(const void* payload);
  void OnShiftChange(const void* payload);
  void OnInjury(const void* payload);
  void OnPeriodStart();
  void CopyTeamClocks();
  void AppendGameInjury(int side, int player, int code, int length, int kind);

  // Lookups that skip the update when nothing is found.
  TeamGameStats* Team(int side) const;
  SkaterGameLine* SkaterLine(int player) const;
  GoalieGameLine* GoalieLine(int player) const;
  UserGameLine* UserLine(int controller) const;
  void CountShotOnGoal(TeamGameStats* team, int period, int minute, int second, bool powerPlay);

  League* league_ = nullptr;
  EventSource* bus_ = nullptr;
  const TeamClockSource* clocks_;
};

}  // namespace league
