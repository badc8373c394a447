#pragma once
// GameThread: all game logic runs here, one tick at a time. Each Run waits for the tick
// event or the exit event (3000 ms at most): a tick runs under the tick lock when ticks
// are enabled, the exit event ends the thread, and a time-out only writes a warning.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace app {

class GameThread : public platform::Thread {
 public:
  static constexpr std::chrono::milliseconds kTickWait{3000};

  // `tick` is the body of one tick; by default the renderer's tick stamp and App::Tick.
  explicit GameThread(std::function<void()> tick = {});
  ~GameThread() override;

  void Run() override;
  // Sets the stop flag, disables ticks, signals the exit event and waits until the
  // thread has ended; `while_waiting` runs every few milliseconds meanwhile.
  virtual void RequestStop(const std::function<void()>& while_waiting = {});

  // A tick happens only if the thread is waiting now; otherwise the pulse is lost.
  void PulseTick() { tick_event_.Pulse(); }
  void EnableTicks(bool enabled) { ticks_enabled_.store(enabled ? 1 : 0); }
  bool ticks_enabled() const { return ticks_enabled_.load() != 0; }
  // Tests shorten the wait to see the time-out warning.
  void SetWaitTimeout(std::chrono::milliseconds timeout) { wait_timeout_ = timeout; }
  uint64_t ticks_run() const { return ticks_run_.load(); }
  uint64_t ticks_dropped() const { return ticks_dropped_.load(); }
  uint64_t timeouts() const { return timeouts_.load(); }
  // True while the thread sits in its wait for a tick or the exit event.
  bool waiting() const { return tick_event_.waiters() > 0; }

 private:
  platform::CriticalSection tick_lock_;
  std::atomic<uint8_t> ticks_enabled_{1};
  platform::Event tick_event_;
  platform::Event exit_event_;
  std::function<void()> tick_;
  std::atomic<std::chrono::milliseconds> wait_timeout_{kTickWait};
  std::atomic<uint64_t> ticks_run_{0};
  std::atomic<uint64_t> ticks_dropped_{0};
  std::atomic<uint64_t> timeouts_{0};
};

// The periodic timer's callback in game mode: pulses the game thread's tick.
void GameTickTimerProc();
// Starts (33 ms) and kills the game-mode tick timer kept in `game_timer`.
void StartGameTimer();
// The match timer's period in milliseconds, 1 to 33 (33 unless a test asks for less
// through GLACIER_TICK_MS).
void SetGameTimerPeriod(int milliseconds);
int GameTimerPeriod();
void KillGameTimer();

}  // namespace app
