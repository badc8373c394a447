#pragma once
// The broadcast director: listens to the game's events, keeps a copy of the event it
// presents, asks its decisions which sequence fits and hands it to one of two sequence
// players (or the timed player for story lines); each frame its task "Director Exe"
// advances the players. It resolves the subject codes sequences and cameras use to name
// players. One per match, created at game start after the camera manager.
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/event_record.h"
#include "present/director_code.h"
#include "present/director_player.h"

namespace core {
class Task;
}

namespace present {

// A line for each decision, sequence started, posted event and state change.
using DirectorTrace = std::function<void(const char* line)>;

class Director : public DirectorHost {
 public:
  // Loads "scripts/dirscrpt.bin" through the data-file locator (an image given here
  // instead is verified the same way), subscribes to the bus, takes decision-script
  // handler 2 (the shot) and loads the decision script through the program's script
  // host, with `AnswerQuery` answering its questions. A script that does not load is
  // logged and no event gets a shot.
  explicit Director(core::EvtMan* bus, const std::vector<std::uint8_t>* image = nullptr,
                    const char* decisions = kDecisionScript);
  ~Director() override;
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // The task "Director Exe" (Update, mode mask 0x43, priority -100) while the scheduler
  // is up; a second create keeps the first task.
  void CreateTask();
  void DestroyTask();
  void Reset();
  void OnGameEvent(const core::GameEvent& event);
  void HandleEvent(const core::GameEvent& event);
  // On a network client: a camera request from the server's director, which carries the
  // event that director presents, becomes this director's event, whose players the
  // request's subject codes name.
  void KeepServerEvent(const core::GameEvent& request);
  // One frame of "Director Exe".
  void Execute();
  // The decision script's question: 1 or 0.
  int AnswerQuery(int category, int question) const;
  // The decision script's answer: a shot number.
  void OnShotChosen(std::uint32_t shot);
  std::int32_t PeriodSeconds() const;
  void SetTrace(DirectorTrace trace) { trace_ = std::move(trace); }
  bool loaded() const { return script_.loaded(); }
  bool decisions_loaded() const { return decisions_ != 0; }

  static constexpr const char* kDecisionScript = "scripts/dds.gam";
  static constexpr int kShotHandler = 2;

  // DirectorHost.
  core::EvtMan* Bus() override { return bus_; }
  core::GameEventRecord& CurrentEvent() override { return *current_; }
  std::uint8_t ResolveSubject(std::uint32_t code) override;
  std::uint8_t SpareByte(std::uint32_t v) override;
  std::uint8_t StoryPlayer(int which) override { return which >= 0 && which < 4 ? story_[which] : 255; }
  void ClearSeen(int bit) override { seen_ &= static_cast<std::uint8_t>(~(1u << bit)); }
  bool MatchCondition(std::uint8_t q, std::uint8_t operand) override;
  bool IsNetClient() override;
  bool IsNetServer() override;
  void SendToPeers(const core::GameEvent& event) override;
  std::uint32_t RandomRange(std::uint32_t n) override;
  std::uint8_t& SkipFlag() override { return skip_; }
  void LogOnce(const char* what) override;
  void OnPosted(const core::GameEvent& event) override;
  void OnEntered(std::size_t offset) override;

  // State for tests and traces.
  SequencePlayer& slot(int n) { return n == 0 ? slot1_ : slot2_; }
  TimedSequencePlayer& timed() { return timed_; }
  SequencePlayer& current_player() { return *current_player_; }
  core::GameEventRecord& record(int n) { return records_[n]; }
  bool slot2_current() const { return (flags_ & kFlagSlot2) != 0; }
  std::uint8_t seen() const { return seen_; }
  std::uint16_t restart_sequence() const { return restart_; }
  std::uint16_t story_sequence() const { return story_sequence_; }
  std::int32_t idle_countdown() const { return idle_; }
  std::uint8_t flags() const { return flags_; }
  // The sequences a player has run since the director was made: started by id, or
  // reached at their first opcode by a jump, a call or a timed entry.
  const std::bitset<kSequenceCount>& sequences_run() const { return run_; }

  static constexpr std::uint8_t kFlagAwaiting = 1, kFlagIdleRuns = 2, kFlagIdleSuspended = 4, kFlagSlot2 = 8;

 private:
  static int OnEvent(void* context, core::GameEvent* event);
  bool Accepts(const core::GameEvent& event);
  void Restart();
  std::uint16_t Decide(std::uint32_t type);
  void SwitchSlotsWhenDue(SequencePlayer& stepped);
  void StepPlayer(SequencePlayer& player);
  bool SeenAndClear(SequencePlayer& player);
  std::uint8_t OtherSlot() const { return slot2_current() ? 0 : 1; }
  std::uint8_t ListedPlayer(int side, int n) const;
  std::uint8_t GameStarPlayer() const;
  void Trace(const char* format, ...);

  core::EvtMan* bus_;
  DirectorScript script_;
  int decisions_ = 0;  // the decision script's handle, 0 when it did not load
  std::uint8_t story_[4] = {255, 255, 255, 255};
  core::GameEventRecord* current_;
  std::uint8_t seen_ = 0;
  std::uint16_t decision_ = kNoSequence;
  std::uint8_t spare_[3] = {255, 255, 255};
  std::uint8_t flags_ = 0;
  SequencePlayer slot1_;
  SequencePlayer slot2_;
  core::GameEventRecord records_[2];
  SequencePlayer* current_player_;
  TimedSequencePlayer timed_;
  std::uint16_t story_sequence_ = kNoSequence;
  std::uint16_t restart_ = 47;
  std::int32_t idle_ = 0;
  std::uint8_t skip_ = 0;
  bool logged_ = false;
  core::Task* task_ = nullptr;
  DirectorTrace trace_;
  std::vector<std::uint16_t> entry_of_;  // by image offset: the sequence starting there, or kNoSequence
  std::bitset<kSequenceCount> run_;
};

extern Director* g_Director;

// The sequence of a shot number (0xFFFF: none).
std::uint16_t ShotSequence(std::uint32_t shot);
// The roster index of a player on a side's team (without the side bit); 255 when the side
// has no team or the player is not on its roster.
std::uint8_t RosterIndexOf(int side, std::int32_t player_id, bool goalie);

}  // namespace present
