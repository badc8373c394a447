/*
 * Runs the game's ticks on their own thread, driven by a periodic timer that pulses the thread's
 * tick event. Run handles one wake-up per call, and RequestStop ends the thread through the exit
 * event.
 */
#include "app/game_thread.h"

#include <algorithm>

#include "app/app.h"
#include "platform/log.h"
#include "platform/periodic_timer.h"

namespace app {

GameThread::GameThread(std::function<void()> tick) : tick_(std::move(tick)) {
  if (!tick_) {
    tick_ = [] {
      g_App.ports().render_bridge->QueueTickTimestamp();
      g_App.Tick();
    };
  }
  ticks_enabled_ = 1;
  SetTimeCriticalPriority();
}

GameThread::~GameThread() = default;

void GameThread::Run() {
  // The result is the event's place in this list, so its order must match the cases below.
  const int woke = platform::Event::WaitAny({&tick_event_, &exit_event_}, wait_timeout_.load());
  switch (woke) {
    case 0:
      if (ticks_enabled_.load() == 0) {  // dropped: the game is paused
        ticks_dropped_.fetch_add(1);
        return;
      }
      tick_lock_.Enter();
      tick_();
      tick_lock_.Leave();
      if (ticks_run_.fetch_add(1) == 0) platform::Log("Game thread: first tick");
      return;
    case 1:
      Thread::RequestStop();
      return;
    case platform::Event::kTimedOut:
      platform::Log("Warning: Hockey game thread timed out.\n");
      timeouts_.fetch_add(1);
      return;
    default:
      return;
  }
}

void GameThread::RequestStop(const std::function<void()>& while_waiting) {
  Thread::RequestStop();
  ticks_enabled_ = 0;
  // Wakes a waiting thread at once; otherwise it could sit out the rest of its time-out.
  exit_event_.Set();
  if (while_waiting) {
    while (!WaitForEnd(5)) while_waiting();
  }
  Stop();
  platform::LogF("Game thread: %llu ticks run", static_cast<unsigned long long>(ticks_run_.load()));
}

void GameTickTimerProc() {
  if (GameThread* thread = g_GameThread) thread->PulseTick();
}

namespace {
std::atomic<int> g_tick_ms{33};
}  // namespace

// Read when the timer starts, so a running timer keeps its old period. A value of 50 becomes 33,
// and 0 becomes 1.
void SetGameTimerPeriod(int milliseconds) { g_tick_ms = std::clamp(milliseconds, 1, 33); }
int GameTimerPeriod() { return g_tick_ms.load(); }

void StartGameTimer() {
  // Ends an earlier timer, whose id would otherwise be overwritten.
  KillGameTimer();
  game_timer = platform::PeriodicTimer::Shared().Start(std::chrono::milliseconds(g_tick_ms.load()), &GameTickTimerProc);
}

void KillGameTimer() {
  // The exchange takes the id and clears it in one step, so no two callers kill the same timer.
  if (const uint32_t id = game_timer.exchange(0)) platform::PeriodicTimer::Shared().Kill(id);
}

}  // namespace app
