#pragma once
// ReplayManager: keeps the last seconds of the match as replay records in a frame ring.
// Each live frame the match's post pass captures the slot table's poses and the frame's
// game events into the live snapshot and writes its record; the network server takes the
// newest record for its clients, and a client checks, stores and reads the records it
// receives, showing each on its slot table (the players it claims for them stay claimed
// from frame to frame, until EndLiveFrames or Shutdown). There is one manager, made at
// game start (Init) and emptied at game end (Shutdown).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/play_state.h"
#include "net/net_context.h"
#include "present/frame_ring.h"
#include "present/replay_frame.h"
#include "present/replay_scene.h"

namespace core {
class EvtMan;
class GameEvent;
class Task;
}  // namespace core

namespace game {
class SnapshotSlots;
}

namespace present {

// One automatic replay clip: the 40 frames before a highlight and the 25 after it, cut
// out of the main ring into a ring of its own, and the state of its playback.
struct AirClip {
  // Room for a whole clip of the largest records.
  static constexpr std::size_t kRingBytes = 65 * kMaxReplayRecordBytes;
  static constexpr int kFramesBefore = 40;
  static constexpr int kFramesAfter = 25;

  ReplayFrame frame;
  FrameRing ring{kRingBytes};
  std::optional<std::size_t> cursor;  // the record shown (frame)
  std::int32_t frame_index = 0;       // records before the clip's newest
  std::uint32_t timer = 0;            // 16.16
  std::uint32_t position = 0;         // 16.16 within the frame
  std::int32_t speed = 0;             // 16.16 frames a step
  std::int32_t play_state = 0;        // 0 lead-in .. 5 ended
  std::int32_t capture_state = 2;     // 2 capturing, 1 complete
  core::Task* task = nullptr;         // "AIRClip" while capturing
  std::int32_t to_capture = kFramesAfter;
  std::int32_t trigger_time = 0;
  std::uint32_t trigger_type = 0;
  std::uint32_t last_copied = 0;  // the main ring's capture count at the last copy
  bool shown = false;             // played once: the director does not queue it again
};

// The pause menu's replay page as the manual replay sees it: the page writes the control
// flags, the speed state, the slider and the subject through the manager's setters, and
// the manager tells it what to show.
class ReplayControls {
 public:
  virtual ~ReplayControls() = default;
  // True while the page is open (the replay was started from it).
  virtual bool IsOpen() const = 0;
  // The speed shown (16.16 frames a step) and the position slider (255 newest, 0 oldest).
  virtual void Refresh(std::int32_t speed, std::uint8_t slider, std::int32_t subject) = 0;
  // Back to the pause menu (which posts 37, ending the replay).
  virtual void Return() = 0;
};

// The manual replay's control flags.
enum ReplayControlFlag : std::uint32_t {
  kReplayPolarDown = 0x1,
  kReplayPolarUp = 0x2,
  kReplayAzimuthDown = 0x4,
  kReplayAzimuthUp = 0x8,
  kReplayZoomIn = 0x20,
  kReplayZoomOut = 0x40,
  kReplayRewindHeld = 0x80,
  kReplayForwardHeld = 0x100,
  kReplayNextSubject = 0x800,
  kReplayPreviousSubject = 0x1000,
  kReplayRewindPressed = 0x2000,
  kReplayRewindReleased = 0x4000,
  kReplaySlowToggle = 0x8000,
  kReplayPlayToggle = 0x20000,
  kReplayForwardPressed = 0x80000,
  kReplayForwardReleased = 0x100000,
};

class ReplayManager final : public net::ReplayPort {
 public:
  static constexpr std::size_t kRingBytes = 100000;

  // Makes the ring and subscribes the event listener on the bus (when one is given).
  void Init(core::EvtMan* bus);
  void Shutdown();
  bool initialised() const { return ring_ != nullptr; }

  // While live: stamps the live snapshot with the scheduler frame and the period clock,
  // fills it from the slot table (no slots without one) and writes its record into the ring.
  void CaptureFrame(game::SnapshotSlots* slots, std::uint32_t frame, std::int32_t game_time);
  // Events of the live frame go into the live snapshot (up to fifteen a frame).
  void OnGameEvent(const core::GameEvent& event);

  // The network roles' replay port.
  std::span<const std::uint8_t> TakeNewestFrame() override;
  bool IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) override;
  // Checks a received record (ValidateReplayRecord), writes it into the ring and reads it
  // into the live snapshot. A refused record is dropped with one log line per reason.
  bool Store(std::span<const std::uint8_t> record) override;
  net::ReplayStamp GetStamp() const override { return live_.GetStamp(); }
  // The client's received frames end (it left, lost the server, or the match ends): the
  // players claimed to show them are released; the next frame stored claims them anew.
  void EndLiveFrames() override;

  // Automatic replay clips.
  // The clip to play: -1 unless "air" is on, the game is not networked and a clip is
  // held; otherwise 0 (the held clip).
  std::int32_t ChooseClip() const;
  // A held clip the director has not shown yet, with its trigger's event type.
  bool QueuedClip(std::uint32_t& type) const;
  // Captures a clip around a highlight (the newest 40 records and the next 25).
  void CaptureClip(const core::GameEvent& trigger);
  // One frame of the clip capture ("AIRClip").
  void CaptureClipStep();
  // Starts the held clip (event 123); with none, answers 125 at once.
  void PlayClip(std::uint32_t now);
  // One frame of clip playback ("AIR") at scheduler frame `now`.
  void ClipStep(std::uint32_t now);
  // Hands the live scene back after a clip and posts 125.
  void StopClip();
  // True on the scheduler frame in which a start press (or Escape) skipped a clip: the press
  // is the skip's alone, so the pause input leaves it and one press never also opens the pause.
  bool StartPressTaken(std::uint32_t frame) const { return start_taken_ && frame == start_taken_frame_; }
  // Throws the held clip away (not on a network client).
  void DeleteClip();
  const AirClip* clip() const { return clip_.get(); }
  // Listener of the clip triggers (events 43, 52, 90, 123, 168-171, 194).
  void OnClipEvent(const core::GameEvent& event);
  // Called on each line of the replay trace (simrun --replay-trace).
  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

  // The manual replay (events 36 and 37).
  static constexpr std::int32_t kNoController = 19;
  static constexpr std::int32_t kScrubState = 15;
  // Starts it on the newest two records (controller 19: chosen later); false with fewer.
  bool StartManualReplay(std::int32_t controller);
  // Ends it: the newest record shown again, the live scene and animations back.
  void StopManualReplay();
  // "ManReplUpdate": the orbit camera and the subject steps from the controller.
  void ManualUpdate();
  // "ManReplSticker": the followed figure for the subject index.
  void ManualSticker();
  // "ManReplRender": the playback step.
  void ManualRender();
  void PlaybackStep();
  // What the replay page writes. Flags are or-ed in; the one-shot ones clear each step.
  void SetControlFlags(std::uint32_t flags) { control_flags_ |= flags; }
  void ClearControlFlags(std::uint32_t flags) { control_flags_ &= ~flags; }
  // 0-7 or 15 (scrub); any other value is ignored.
  void SetSpeedState(std::int32_t state);
  void SetSlider(std::uint8_t slider) { slider_ = slider; }
  // Taken modulo 16.
  void SetSubjectIndex(std::int32_t index);
  void SetControls(ReplayControls* controls) { controls_ = controls; }
  std::uint32_t control_flags() const { return control_flags_; }
  std::int32_t speed() const { return speed_; }
  std::int32_t shown_speed() const { return shown_speed_; }
  std::int32_t speed_state() const { return speed_state_; }
  std::int32_t frame_index() const { return frame_index_; }
  std::int32_t position() const { return position_; }
  std::uint8_t slider() const { return slider_; }
  std::int32_t subject_index() const { return subject_index_; }
  // The followed figure as the replay's scene names it (its slot + 1, 0 none).
  std::uint32_t subject_figure() const { return subject_figure_; }
  // The camera's replay subject: the figure the slot table draws for the followed slot
  // (the entry's figure handle), or 0 when nobody is followed or the slot is not drawn.
  std::uint32_t SubjectDrawnFigure() const;
  std::int32_t controller() const { return controller_; }
  bool rewind_latch() const { return rewind_latch_; }
  bool forward_latch() const { return forward_latch_; }
  const ReplayFrame& next() const { return next_; }
  // The caption of the followed subject: the puck, a player's name or the big screen.
  std::string GetCaption() const;

  core::ReplayState state() const { return state_; }
  const ReplayFrame& live() const { return live_; }
  const FrameRing* ring() const { return ring_.get(); }
  // The roster bytes a received record may name (255 means none).
  void set_roster_count(std::uint32_t count) { roster_count_ = count; }
  std::uint32_t captured() const { return captured_; }

 private:
  void FindSubject(int direction);
  static int OnEvent(void* self, core::GameEvent* event);
  static int OnClip(void* self, core::GameEvent* event);
  void EndClipCapture();
  void Post(std::uint32_t type);
  void Trace(const std::string& line) const {
    if (trace_) trace_(line);
  }
  // The figures' own animation controllers bound again after a replay.
  static void RelinkLiveAnimations();
  // A start button pressed on any controller, or Escape, the keyboard's pause key, taken
  // here while the pause menu is shut: either skips a clip, and the press is the skip's.
  static bool SkipPressed();

  core::EvtMan* bus_ = nullptr;
  std::unique_ptr<FrameRing> ring_;
  ReplayFrame live_;
  core::ReplayState state_ = core::ReplayState::kLive;
  std::array<std::uint8_t, kMaxReplayRecordBytes> pack_{};
  std::uint32_t roster_count_ = 255;
  std::uint32_t captured_ = 0;
  std::uint32_t refused_logged_ = 0;  // one bit per refusal reason already logged

  // One record toward the newest or the oldest end; false at the end. A step passing
  // over its record (more steps follow before a frame is shown) reads only what the scene's
  // entities and the reposted events need, and SettleShown then reads the frames shown.
  bool StepForward(bool passing = false);
  bool StepBackward(bool passing = false);
  void SettleShown();
  void ChooseController();
  void ApplyShown();
  bool Button(int button, int how) const;

  // Manual replay.
  std::optional<std::size_t> cursor_;  // the record of the live snapshot shown (A)
  std::int32_t frame_index_ = 0;       // records back from the newest
  std::int32_t position_ = 0;          // 16.16 within the frame
  std::int32_t speed_ = 0;             // 16.16 frames a step
  std::int32_t shown_speed_ = 0;
  std::int32_t speed_state_ = 7;
  std::int32_t previous_speed_state_ = 7;
  std::uint8_t slider_ = 255;
  bool rewind_latch_ = false;
  bool forward_latch_ = false;
  std::uint32_t control_flags_ = 0;
  std::int32_t controller_ = kNoController;
  std::int32_t subject_index_ = 0;
  std::int32_t previous_subject_index_ = 0;
  std::uint32_t subject_figure_ = 0;
  std::int32_t previous_counter_ = 0;
  std::int32_t next_counter_ = 0;
  std::uint32_t record_count_ = 0;
  ReplayControls* controls_ = nullptr;
  std::array<core::Task*, 3> manual_tasks_{};

  ReplayFrame next_;  // the frame a replay moves toward (B)
  SlotReplayScene scene_;
  std::unique_ptr<AirClip> clip_;
  std::int32_t playing_clip_ = -1;
  bool start_taken_ = false;
  std::uint32_t start_taken_frame_ = 0;
  std::int32_t chosen_clip_ = -1;
  std::uint32_t clip_step_frame_ = 0;  // the scheduler frame of the last clip step
  std::uint32_t live_mask_ = 0;        // the live mask while a clip borrows the entities
  core::Task* air_task_ = nullptr;
  std::function<void(const std::string&)> trace_;
};

// The game's replay manager.
ReplayManager& GetReplayManager();

}  // namespace present
