/*
 * Records every live frame into a byte ring and plays stretches of it back, either as an automatic
 * clip or as a replay the user steers. state_ decides who may touch the scene: capturing runs only
 * in live play, and the clip and the manual replay each start only from live play and return to
 * it. Both move a cursor through a ring, pose the scene between the record at the cursor and the
 * next newer one (next_), and post the recorded events again on the way forward. live_ and the
 * scene are shared with live play, so each replay saves live_mask_ at its start and brings the
 * entities back in line with it at its end. On a network client the frames come in through Store
 * instead, which checks a record before using it. Init must run first, since without ring_ nothing
 * is captured and no replay starts.
 */
#include "present/replay_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/referee.h"
#include "game/snapshot.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/camera_kinds.h"
#include "present/camera_manager.h"
#include "present/overlay_text_sources.h"

namespace present {

// May be called again for the next match. For a different bus the stale pointers are dropped
// first, so the Shutdown below finds nothing of the old match to unsubscribe or destroy; for the
// same bus Shutdown releases everything in the normal way.
void ReplayManager::Init(core::EvtMan* bus) {
  // A bus other than this one may be gone already (a match ended without a shutdown):
  // only this bus's subscription is taken back.
  if (bus_ != bus) {
    // Its tasks went with that match's scheduler too, and its slot table with its scene.
    bus_ = nullptr;
    air_task_ = nullptr;
    manual_tasks_ = {};
    if (clip_ != nullptr) clip_->task = nullptr;
    scene_.Abandon();
    scene_.ForgetClips();
  }
  Shutdown();
  ring_ = std::make_unique<FrameRing>(kRingBytes);
  state_ = core::ReplayState::kLive;
  live_ = ReplayFrame();
  captured_ = 0;
  refused_logged_ = 0;
  start_taken_ = false;
  bus_ = bus;
  if (bus_ != nullptr) {
    bus_->Subscribe(&ReplayManager::OnClip, this, 75, core::kListenReplayClip);
    bus_->Subscribe(&ReplayManager::OnEvent, this, 25, core::kListenReplayRecorder);
  }
  // This task lives until Shutdown, not just for one clip: ClipStep returns at once unless a clip
  // is playing.
  if (core::TaskMan::initialised()) {
    air_task_ = core::TaskMan::CreateTask(
        "AIR", core::kTaskRender, core::kModeReplayClip, 60, true,
        [](void* self, std::uint32_t, std::uint32_t) {
          static_cast<ReplayManager*>(self)->ClipStep(core::TaskMan::frame_counter());
        },
        this, 0);
  }
}

// Each handle is cleared once it is released and tested before it is used, so a second call, or
// the call Init makes before anything exists, finds nothing left to release.
void ReplayManager::Shutdown() {
  if (bus_ != nullptr) {
    bus_->Unsubscribe(&ReplayManager::OnEvent);
    bus_->Unsubscribe(&ReplayManager::OnClip);
  }
  bus_ = nullptr;
  // The slot table may be gone by now: the live entries are not written back.
  EndLiveFrames();
  scene_.Abandon();
  scene_.ForgetClips();
  // The task handle is kept inside the clip, so the task has to go before clip_.reset() drops the
  // only pointer to it.
  if (clip_ != nullptr && clip_->task != nullptr && core::TaskMan::initialised())
    core::TaskMan::DestroyTask(clip_->task);
  clip_.reset();
  playing_clip_ = chosen_clip_ = -1;
  if (air_task_ != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(air_task_);
  air_task_ = nullptr;
  for (core::Task*& t : manual_tasks_) {
    if (t != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(t);
    t = nullptr;
  }
  cursor_.reset();
  controller_ = kNoController;
  subject_index_ = previous_subject_index_ = 0;
  subject_figure_ = 0;
  // From here on CaptureFrame, CaptureClip and StartManualReplay refuse to work, as each tests
  // ring_ first.
  ring_.reset();
  state_ = core::ReplayState::kLive;
}

// The bus calls a plain function; self is the manager pointer handed over with the subscription.
// OnClip works the same way.
int ReplayManager::OnEvent(void* self, core::GameEvent* event) {
  static_cast<ReplayManager*>(self)->OnGameEvent(*event);
  return 0;
}

// The two control events are handled first, whatever the state. Everything else is stored in live_
// until the next CaptureFrame writes it into a record.
void ReplayManager::OnGameEvent(const core::GameEvent& event) {
  if (event.type == core::kEvtManualReplay) {
    // The team field of this event carries the controller that asked for the replay; with
    // kNoController, ChooseController picks one later.
    StartManualReplay(event.team);
    return;
  }
  if (event.type == core::kEvtPauseMenu) {
    if (state_ == core::ReplayState::kManualReplay) StopManualReplay();
    return;
  }
  // Outside live play the events heard may be ones a replay posts again, and recording them would
  // duplicate them. A network client gets its events inside the server's records.
  if (state_ != core::ReplayState::kLive || core::IsNetClient()) return;
  live_.AddEvent(event);
}

// Writes one record per call. Write clears the event count, so a record holds the events heard
// since the previous capture. With null slots the poses of the last copy are written again under
// the new stamp.
void ReplayManager::CaptureFrame(game::SnapshotSlots* slots, std::uint32_t frame, std::int32_t game_time) {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive) return;
  if (slots != nullptr) {
    // Each player's figure code as it stands now (a line change or the stick hand changes
    // it after his claim), and his blend weight, read from the controller bound to his figure.
    std::array<std::uint32_t, kReplayPlayerSlots> blend{};
    // A slot left at 0 here makes CopySlots fall back to the slot's claim word.
    std::array<std::uint32_t, kReplayPlayerSlots> codes{};
    for (game::Team* t : game::g_Teams) {
      if (t == nullptr) continue;
      for (game::Player* p : t->on_ice) {
        if (p == nullptr || p->snapshot == nullptr) continue;
        if (p->snapshot_slot < 0 || p->snapshot_slot >= kReplayPlayerSlots) continue;
        const auto slot = static_cast<std::size_t>(p->snapshot_slot);
        // Stored before the controller test below, so a player without an animation controller
        // still gets his current code; only his blend weight stays 0.
        codes[slot] = p->figure_code;
        if (p->anim_controller == nullptr) continue;
        // The clamp also keeps the conversion to unsigned defined, which it would not be for a
        // negative float. A weight of 0.5 becomes 32768 and 1.0 becomes 65536.
        const float w = std::clamp(p->anim_controller->blend_weight, 0.0f, 1.0f);
        blend[slot] = static_cast<std::uint32_t>(w * 65536.0f);
      }
    }
    const game::PassArrowTable& arrows = game::g_PassArrowTable;
    live_.CopySlots(*slots, blend, codes,
                    std::span<const std::uint16_t>(arrows.headings.data(),
                                                   std::min<std::size_t>(arrows.count, arrows.headings.size())));
  }
  live_.Stamp(frame, game_time);
  const std::size_t size = live_.Write(pack_);
  // captured_ counts only records that reached the ring; CaptureClipStep compares it to tell
  // whether a new frame has arrived.
  if (size != 0 && ring_->Write(std::span<const std::uint8_t>(pack_.data(), size))) ++captured_;
}

// Gives the newest record if TakeNewest grants it, otherwise an empty span. The span does not own
// its bytes, so use it before the ring changes.
std::span<const std::uint8_t> ReplayManager::TakeNewestFrame() {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive || !ring_->TakeNewest()) return {};
  return ring_->At(*ring_->Newest());
}

void ReplayManager::EndLiveFrames() {
  if (!scene_.following()) return;
  // A table that went put back the one installed before it: only the installed one still
  // stands to take the claims back.
  if (scene_.table() == game::GetSnapshotSlots())
    scene_.Unfollow();
  else
    scene_.Abandon();
}

bool ReplayManager::IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time) {
  return ReplayFrame::IsStale(record, shown_clock, period_time);
}

// Returns false only for a refused record, and then neither the ring, live_ nor the scene has been
// touched. An accepted record returns true even when there is no ring or slot table.
bool ReplayManager::Store(std::span<const std::uint8_t> record) {
  const ReplayRecordError error = ValidateReplayRecord(record, roster_count_);
  if (error != ReplayRecordError::kOk) {
    // One bit per kind of error, so each kind is logged once until Init clears the mask. kMask,
    // for example, has the value 3 and sets bit 8.
    const std::uint32_t bit = 1u << static_cast<int>(error);
    if ((refused_logged_ & bit) == 0) {
      refused_logged_ |= bit;
      platform::LogF("replay: a record from the server was refused (%s)", ReplayRecordErrorName(error));
    }
    return false;
  }
  if (ring_ != nullptr) ring_->Write(record);
  // The server's frame is what this client's scene shows: its poses go into the slot
  // table's entries, and its recorded animations to the figures. The scene follows the
  // table from frame to frame, so the players it claimed for the frames stay claimed
  // while the frames carry them.
  game::SnapshotSlots* table = game::GetSnapshotSlots();
  if (table != nullptr && state_ == core::ReplayState::kLive) {
    // A table the scene does not follow yet has none of the frame's entities: the record
    // makes them all.
    if (!scene_.following() || scene_.table() != table) live_.set_mask(0);
    // The scene must follow the table before Read, because Read creates and releases entities
    // through the scene.
    scene_.Follow(table);
    live_.Read(record, &scene_);
    // With no next frame and weight 0 the poses are shown exactly as recorded, without blending.
    live_.ApplyPlayers(nullptr, 0, scene_);
    live_.ApplyPuck(nullptr, 0, scene_);
    live_.ApplyOfficial(nullptr, 0, scene_);
  } else {
    // With no table, or while a replay is running, the record is decoded without a scene, so no
    // entity is created, released or posed.
    live_.Read(record);
  }
  return true;
}

int ReplayManager::OnClip(void* self, core::GameEvent* event) {
  static_cast<ReplayManager*>(self)->OnClipEvent(*event);
  return 0;
}

void ReplayManager::Post(std::uint32_t type) {
  Trace("event " + std::to_string(type));
  if (bus_ != nullptr) bus_->Post(bus_->NewEvent(type));
}

// Event 123 plays the clip, the finished wipe ends it, and any other event that gets past the two
// tests counts as a highlight and starts a new capture.
void ReplayManager::OnClipEvent(const core::GameEvent& event) {
  if (core::GetStartupOption(0, core::kOptReplayClip) == 0) return;
  // Events for every listener are not highlights.
  if (event.listener_mask == 0xFFFFFu) return;
  switch (event.type) {
    case 123:
      PlayClip(core::TaskMan::frame_counter());
      break;
    case core::kEvtWipeFinished:
      if (state_ == core::ReplayState::kReplayClip) StopClip();
      break;
    default:
      CaptureClip(event);
      break;
  }
}

// There is only one clip, so the answer is its index 0, or -1 for none. Without a game setup the
// option counts as on; in a network game, in either role, no clip is chosen.
std::int32_t ReplayManager::ChooseClip() const {
  const bool air = core::g_GameSetup == nullptr || core::g_GameSetup->air != 0;
  if (!air || core::CurrentNetRole() != core::NetRole::kNone || clip_ == nullptr || clip_->ring.count() == 0) return -1;
  return 0;
}

// True from the moment a clip has records until PlayClip marks it shown. type is written only when
// the result is true.
bool ReplayManager::QueuedClip(std::uint32_t& type) const {
  if (ChooseClip() < 0 || clip_->shown || state_ != core::ReplayState::kLive) return false;
  type = clip_->trigger_type;
  return true;
}

// Starts a clip with the records that led up to the trigger; the task then adds the frames that
// follow. A newer highlight replaces a clip that has not been played.
void ReplayManager::CaptureClip(const core::GameEvent& trigger) {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive) return;
  DeleteClip();
  clip_ = std::make_unique<AirClip>();
  AirClip& c = *clip_;
  // The newest 40 records, copied oldest first.
  std::array<std::size_t, AirClip::kFramesBefore> back{};
  int n = 0;
  for (std::optional<std::size_t> at = ring_->Newest(); at && n < AirClip::kFramesBefore; at = ring_->Older(*at))
    back[static_cast<std::size_t>(n++)] = *at;
  // The offsets were gathered newest first, so they are written from the back: with three records,
  // back[2], back[1], then back[0]. The room test uses the largest record size, so it holds for
  // whatever record comes next.
  while (n > 0 && c.ring.HasRoomFor(kMaxReplayRecordBytes))
    c.ring.Write(ring_->At(back[static_cast<std::size_t>(--n)]));
  c.cursor = c.ring.Newest();
  c.frame.CopyBindings(live_);
  // State 2 means the capture is still running, 1 that it has ended.
  c.capture_state = 2;
  c.to_capture = AirClip::kFramesAfter;
  c.trigger_time = trigger.game_time;
  c.trigger_type = trigger.type;
  // The newest record was copied just above; noting the count here stops the first task step from
  // copying it a second time.
  c.last_copied = captured_;
  if (core::TaskMan::initialised()) {
    c.task = core::TaskMan::CreateTask(
        "AIRClip", core::kTaskRender, 3, 107, true,
        [](void* self, std::uint32_t, std::uint32_t) { static_cast<ReplayManager*>(self)->CaptureClipStep(); }, this,
        0);
  }
  Trace("clip: capture for event " + std::to_string(trigger.type) + " with " + std::to_string(c.ring.count()) +
        " records before it");
}

// Adds at most one record per call, and to_capture counts down only for frames really added, so a
// stoppage stretches the capture in time without shortening the clip.
void ReplayManager::CaptureClipStep() {
  if (clip_ == nullptr || clip_->capture_state != 2 || ring_ == nullptr) return;
  AirClip& c = *clip_;
  // Only a frame the match captured since the last copy: a stopped match adds none.
  if (captured_ == c.last_copied) return;
  c.last_copied = captured_;
  if (const auto newest = ring_->Newest()) c.ring.Write(ring_->At(*newest));
  --c.to_capture;
  if (c.to_capture <= 0 || !c.ring.HasRoomFor(kMaxReplayRecordBytes)) EndClipCapture();
}

// Reached from the capture task itself when the clip is complete, or from PlayClip when it is
// wanted sooner. clip_ must not be null.
void ReplayManager::EndClipCapture() {
  AirClip& c = *clip_;
  if (c.task != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(c.task);
  c.task = nullptr;
  c.capture_state = 1;
  c.cursor = c.ring.Newest();
  Trace("clip: captured " + std::to_string(c.ring.count()) + " records");
}

// A clip that is playing is kept, because ClipStep is still reading its ring and frame.
void ReplayManager::DeleteClip() {
  if (core::IsNetClient() || clip_ == nullptr || playing_clip_ >= 0) return;
  if (clip_->task != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(clip_->task);
  clip_.reset();
  chosen_clip_ = -1;
}

void ReplayManager::PlayClip(std::uint32_t now) {
  if (state_ != core::ReplayState::kLive) return;
  if (chosen_clip_ < 0) chosen_clip_ = ChooseClip();
  if (chosen_clip_ < 0) {
    Trace("clip: none to play");
    state_ = core::ReplayState::kLive;
    // Posted even when there is nothing to play, so listeners waiting for play to resume get the
    // same event that StopClip posts.
    Post(core::kEvtPlayResumes);
    return;
  }
  // ChooseClip has just returned 0, which guarantees a clip with at least one record, so clip_ and
  // Newest() can be dereferenced below.
  AirClip& c = *clip_;
  // A capture that is still running is cut short, and the clip plays with the records it has so
  // far.
  if (c.capture_state == 2) EndClipCapture();
  // Walk back to the oldest record, counting the frames.
  c.frame_index = 0;
  std::optional<std::size_t> at = c.ring.Newest();
  c.frame.Read(c.ring.At(*at));
  // After this walk frame_index is the number of records newer than the one at the cursor: 99 at
  // the oldest of 100 records. ClipStep uses it to know when the end is near.
  for (auto older = c.ring.Older(*at); older; older = c.ring.Older(*at)) {
    at = older;
    c.frame.Read(c.ring.At(*at));
    ++c.frame_index;
  }
  scene_.Begin(game::GetSnapshotSlots(), true);
  // Kept for StopClip, which needs to know which slots live play had filled.
  live_mask_ = live_.mask();
  // Must come after the reads above, which replaced the frame's mask. With the live mask and
  // entities in place, the next read with a scene knows which entities exist and changes only what
  // differs.
  c.frame.TakeEntities(live_);
  if (const auto newer = c.ring.Newer(*at)) {
    at = newer;
    --c.frame_index;
    c.frame.Read(c.ring.At(*at), &scene_);
  }
  // With no newer record the frame is blended toward itself, so the figures stand still.
  const auto peek = c.ring.Newer(*at);
  next_.Read(c.ring.At(peek ? *peek : *at));
  c.cursor = at;
  c.timer = c.position = 0;
  c.speed = 0;
  c.play_state = 0;
  c.shown = true;
  // ClipStep measures elapsed frames from this point; an old value here would count the time
  // before the clip.
  clip_step_frame_ = now;
  playing_clip_ = chosen_clip_;
  state_ = core::ReplayState::kReplayClip;
  chosen_clip_ = -1;
  Trace("clip: play " + std::to_string(c.ring.count()) + " records");
  platform::LogF("replay: the clip of event %u plays (%zu records)", c.trigger_type, c.ring.count());
  Post(core::kEvtReplayClip);
}

// The clip holds its first picture (state 0), speeds up (1), runs at half speed (2), slows down
// (3), holds the last picture (4) and then waits in state 5 until the wipe-finished event or a
// skip stops it.
void ReplayManager::ClipStep(std::uint32_t now) {
  if (state_ != core::ReplayState::kReplayClip || clip_ == nullptr || !clip_->cursor) return;
  AirClip& c = *clip_;
  constexpr std::uint32_t kTimerStep = 4369;  // a fifteenth of a second
  constexpr std::uint32_t kOne = 65536;
  const std::int32_t state_before = c.play_state;
  switch (c.play_state) {
    case 0:
      c.timer += kTimerStep;
      // Fifteen steps give 65535, which is not yet above 65536, so the hold ends on the sixteenth
      // step.
      if (c.timer > kOne) {
        c.timer = 0;
        c.play_state = 1;
      }
      break;
    case 1:
      c.speed += 2621;
      // Twelve steps reach 31452 and the thirteenth 34073, which is cut to 32768, half a record
      // pair per step at equal spacing.
      if (c.speed > 32768) {
        c.speed = 32768;
        c.play_state = 2;
      }
      break;
    case 2:
      // Fewer than seven newer records remain, so the slowdown has to begin for the motion to stop
      // before the records run out.
      if (c.frame_index < 7) {
        c.speed -= 1310;
        c.play_state = 3;
      }
      break;
    case 3:
      c.speed -= 1310;
      if (c.speed < 1) {
        c.speed = 0;
        c.play_state = 4;
      }
      break;
    case 4:
      c.timer += kTimerStep;
      if (c.timer > kOne) {
        c.play_state = 5;
        // Posted once, as the state moves to 5 in the same step and no case handles 5.
        Post(124);
      }
      break;
    default:
      break;
  }
  if (c.play_state != state_before) Trace("clip: play state " + std::to_string(c.play_state));

  std::int64_t e = static_cast<std::int64_t>(now - clip_step_frame_);
  // After a long gap between steps the clip goes on as if five frames had passed, rather than
  // leaping ahead.
  if (e >= 11) e = 5;
  clip_step_frame_ = now;
  std::int64_t d = static_cast<std::int64_t>(next_.frame_number()) - c.frame.frame_number();
  if (d >= 11) d = 3;
  // Scales the speed by elapsed frames over recorded spacing. At speed 32768, one elapsed frame
  // and records two frames apart, the step is 16384, so four steps cross the pair. A spacing of 0
  // would divide by zero and uses the plain speed.
  const std::int64_t step = d != 0 ? e * c.speed / d : c.speed;
  c.position = static_cast<std::uint32_t>(std::max<std::int64_t>(0, c.position + step));
  // Each whole 65536 moves on by one record: a position of 70000 becomes 4464 in the next pair.
  // Going one record at a time means no record's events are skipped.
  while (c.position >= kOne) {
    c.position -= kOne;
    const auto newer = c.ring.Newer(*c.cursor);
    const auto after = newer ? c.ring.Newer(*newer) : std::nullopt;
    // A step needs two newer records, one to show and one to blend toward. Without them the
    // position is held at about 0.98 of the last pair.
    if (!newer || !after) {
      c.position = 64226;
      break;
    }
    --c.frame_index;
    c.cursor = newer;
    c.frame.Read(c.ring.At(*newer), &scene_);
    next_.Read(c.ring.At(*after));
    if (bus_ != nullptr) c.frame.RepostEvents(*bus_, false);
  }
  c.frame.ApplyPlayers(&next_, c.position, scene_);
  c.frame.ApplyPuck(&next_, c.position, scene_);
  c.frame.ApplyOfficial(&next_, c.position, scene_);
  // Records carry no net poses, so the nets come from live_.
  live_.ApplyNets(scene_);
  scene_.Flush();
  // A press during the opening hold does not skip the clip.
  if (c.play_state != 0 && SkipPressed()) {
    start_taken_ = true;
    start_taken_frame_ = now;
    c.play_state = 5;
    // StopClip puts the state back to live before the two end events are posted. It does not
    // delete the clip, so c stays valid.
    StopClip();
    Post(core::kEvtReplayClipEndScript);
    Post(core::kEvtEndScript);
  }
  if (game::g_GameController != nullptr) game::g_GameController->PollPauseInput();
}

// Any of controllers 0 to 8 may skip. Escape is asked for last, and only while the pause menu is
// closed, so a press meant for the menu is not taken here.
bool ReplayManager::SkipPressed() {
  for (std::int32_t n = 0; n <= 8; ++n) {
    input::Controller* c = input::GetController(n);
    if (c != nullptr && input::ButtonPressed(input::kButtonPause, c, 1) != 0) return true;
  }
  // The keyboard players' maps have no start button: Escape, which opens the pause in play,
  // is theirs. While the pause menu is up its pages own Escape.
  input::ControllerManager* manager = input::g_ControllerManager;
  return manager != nullptr && !game::Presentation().PauseMenuIsOpen() && manager->Keyboard().TakeEscapePress() != 0;
}

void ReplayManager::StopClip() {
  if (state_ != core::ReplayState::kReplayClip) return;
  if (clip_ != nullptr) {
    // The clip's frame knows which entities exist now, so live_ takes them over before they are
    // aligned; aligning from the old live mask would work on a list that no longer holds.
    live_.TakeEntities(clip_->frame);
    live_.AlignEntities(live_mask_, scene_);
  }
  // AlignEntities changes the scene's entities but leaves the frame's mask alone, so it is set
  // separately.
  live_.set_mask(live_mask_);
  scene_.End();
  playing_clip_ = -1;
  state_ = core::ReplayState::kLive;
  Post(core::kEvtPlayResumes);
  RelinkLiveAnimations();
  Trace("clip: stopped, live mask " + std::to_string(live_.mask()));
  platform::Log("replay: back to live play");
}

// Replays give the figures recorded actions and may make entities anew, so on the way back to live
// play each figure is tied to its actor's own controller again. Actors without a slot entry or
// figure are skipped.
void ReplayManager::RelinkLiveAnimations() {
  game::SnapshotSlots* slots = game::GetSnapshotSlots();
  if (slots == nullptr) return;
  if (game::GameController* gc = game::g_GameController) {
    for (game::Actor* a : {static_cast<game::Actor*>(gc->focus_player), static_cast<game::Actor*>(gc->referee)}) {
      if (a != nullptr && a->snapshot != nullptr && a->snapshot->figure != 0)
        slots->SetFigureAnimation(a->snapshot->figure, a->anim_controller);
    }
  }
  for (game::Team* t : game::g_Teams) {
    if (t != nullptr) t->LinkFiguresToAnimation();
  }
}

namespace {

constexpr std::int32_t kOne = 65536;
constexpr std::int32_t kNearEnd = 64225;   // 0.98
constexpr std::int32_t kNearStart = 1310;  // 0.02
// Speeds of the speed states 0-7 (16.16 frames a step).
constexpr std::int32_t kStateSpeed[8] = {-98304, -11469, -5243, 36045, 5243, 11469, 98304, 0};
// The speed states by speed: the upper bound of each range, in the order of the ranges.
constexpr std::int32_t kStateBound[8] = {-54886, -8355, -2621, 2621, 8355, 23756, 67174, 196608};
// Indexed by range, not by state: a speed of 30000 first fits under 67174, the seventh range,
// which gives state 3; a speed of 0 falls in the fourth range and gives state 7, standing still.
constexpr std::int32_t kStateOfRange[8] = {0, 1, 2, 7, 4, 5, 3, 6};
// The state words the subject indexes follow (AND 0x81DF); 0 the puck, 15 the big screen.
constexpr std::uint32_t kSubjectCode[15] = {3,     1,     64,    128,   320,   192,   256,  384,
                                            32769, 32832, 32896, 33088, 32960, 33024, 33152};

std::int32_t SpeedStateOf(std::int32_t speed) {
  for (int i = 0; i < 8; ++i) {
    if (speed <= kStateBound[i]) return kStateOfRange[i];
  }
  return 6;
}

}  // namespace

// Other values are ignored, which keeps speed_state_ a valid index into kStateSpeed. PlaybackStep
// sees the change by comparing it with previous_speed_state_.
void ReplayManager::SetSpeedState(std::int32_t state) {
  if ((state >= 0 && state <= 7) || state == kScrubState) speed_state_ = state;
}

// Wraps both ways: -1 gives 15 and 16 gives 0. The added 16 is needed because % keeps the sign of
// a negative number.
void ReplayManager::SetSubjectIndex(std::int32_t index) { subject_index_ = ((index % 16) + 16) % 16; }

// Does its work once per replay: the first slot with a side and a device wins, and controller 0 is
// the fallback.
void ReplayManager::ChooseController() {
  if (controller_ != kNoController) return;
  controller_ = 0;
  if (core::g_GameSetup == nullptr) return;
  for (const core::ControllerSlot& slot : core::g_GameSetup->controller_slots) {
    if (slot.team_side < 255 && slot.device != static_cast<std::uint32_t>(kNoController)) {
      controller_ = static_cast<std::int32_t>(slot.device);
      return;
    }
  }
}

// how: 0 held, 1 pressed, 2 released.
bool ReplayManager::Button(int button, int how) const {
  const input::Controller* c = input::GetController(controller_);
  // Without a controller no button counts as held, pressed or released; the control flags still
  // work, since callers test them first.
  if (c == nullptr) return false;
  const auto b = static_cast<std::uint32_t>(button);
  switch (how) {
    case 0:
      return input::ButtonHeld(b, c, 1) != 0;
    case 1:
      return input::ButtonPressed(b, c, 1) != 0;
    default:
      return input::ButtonReleased(b, c, 1) != 0;
  }
}

// Needs two records, because the picture lies between a record and the next newer one. Returns
// false and changes nothing otherwise.
bool ReplayManager::StartManualReplay(std::int32_t controller) {
  if (ring_ == nullptr || state_ != core::ReplayState::kLive || ring_->count() < 2) return false;
  speed_state_ = previous_speed_state_ = 7;
  controller_ = controller != kNoController ? controller : kNoController;
  state_ = core::ReplayState::kManualReplay;
  control_flags_ = 0;
  record_count_ = static_cast<std::uint32_t>(ring_->count());
  // Counts records back from the newest: 0 is the newest and 1 the one before it, where the cursor
  // starts.
  frame_index_ = 1;
  scene_.Begin(game::GetSnapshotSlots(), true);
  live_mask_ = live_.mask();
  // The subject marker, at the rink's centre until a subject is found.
  scene_.ShowMarker();
  const std::size_t newest = *ring_->Newest();
  live_.Read(ring_->At(newest), &scene_);
  next_.Read(ring_->At(newest));
  // Sets up the rule the stepping keeps: live_ shows the record at the cursor and next_ the one
  // just newer.
  cursor_ = ring_->Older(newest);
  live_.Read(ring_->At(*cursor_), &scene_);
  speed_ = 0;
  // Starts at 0.98 of the way to the newest record, so the first picture is nearly the last live
  // one.
  position_ = kNearEnd;
  rewind_latch_ = forward_latch_ = false;
  slider_ = 255;
  subject_index_ = previous_subject_index_ = 0;
  subject_figure_ = 0;
  previous_counter_ = next_counter_ = 0;
  ApplyShown();
  // The followed figure is known from the start: the camera's update runs before the
  // replay's own tasks, and an instant replay camera without a subject would give way to
  // its fallback for the rest of the replay.
  FindSubject(1);
  if (core::TaskMan::initialised()) {
    manual_tasks_[0] = core::TaskMan::CreateTask(
        "ManReplUpdate", core::kTaskRender, core::kModeManualReplay, 120, true,
        [](void* self, std::uint32_t, std::uint32_t) { static_cast<ReplayManager*>(self)->ManualUpdate(); }, this, 0);
    manual_tasks_[1] = core::TaskMan::CreateTask(
        "ManReplSticker", core::kTaskRender, core::kModeManualReplay, 60, true,
        [](void* self, std::uint32_t, std::uint32_t) { static_cast<ReplayManager*>(self)->ManualSticker(); }, this, 0);
    manual_tasks_[2] = core::TaskMan::CreateTask(
        "ManReplRender", core::kTaskRender, core::kModeManualReplay, 55, true,
        [](void* self, std::uint32_t, std::uint32_t) { static_cast<ReplayManager*>(self)->ManualRender(); }, this, 0);
  }
  Trace("manual: start on " + std::to_string(record_count_) + " records");
  return true;
}

void ReplayManager::StopManualReplay() {
  // Subject 15 has a pushed camera set that must be popped, and this has to be tested before
  // subject_index_ is cleared.
  if (subject_index_ == 15 && g_CameraManager != nullptr) g_CameraManager->PopSet();
  scene_.HideMarker();
  subject_index_ = 0;
  subject_figure_ = 0;
  if (state_ == core::ReplayState::kManualReplay) {
    // Runs through the remaining records so that their events are posted and their entities
    // followed. It stops one short of the newest, which is then read whole, since a record passed
    // over leaves no poses.
    while (cursor_ && StepForward(true)) {
    }
    if (const auto newest = ring_ != nullptr ? ring_->Newest() : std::nullopt) live_.Read(ring_->At(*newest), &scene_);
    live_.AlignEntities(live_mask_, scene_);
    live_.set_mask(live_mask_);
    scene_.End();
    state_ = core::ReplayState::kLive;
    controller_ = kNoController;
    cursor_.reset();
    Trace("manual: stopped");
  }
  for (core::Task*& t : manual_tasks_) {
    if (t != nullptr && core::TaskMan::initialised()) core::TaskMan::DestroyTask(t);
    t = nullptr;
  }
  RelinkLiveAnimations();
}

// Moves the cursor one record newer and posts that record's events. With passing set the poses are
// left undecoded for SettleShown to fetch if needed. On false nothing has changed.
bool ReplayManager::StepForward(bool passing) {
  if (!cursor_) return false;
  const auto a = ring_->Newer(*cursor_);
  const auto b = a ? ring_->Newer(*a) : std::nullopt;
  // The cursor never moves onto the newest record here: with five records it stops at the fourth,
  // leaving the fifth for next_.
  if (!b) return false;
  --frame_index_;
  cursor_ = a;
  // The frame shown moves on to the one it was moving toward, which is decoded already.
  // Its actions wait for the step's ApplyShown, which sets them all anew.
  const std::span<const std::uint8_t> record = ring_->At(*a);
  if (next_.Holds(record)) {
    live_.TakeRecord(next_, &scene_);
  } else if (passing) {
    live_.PassOver(record, scene_);
  } else {
    live_.ReadEntities(record, scene_);
  }
  // A frame only passed over is never shown: the one after it is read when shown.
  if (!passing) next_.Read(ring_->At(*b));
  if (bus_ != nullptr) live_.RepostEvents(*bus_, false);
  return true;
}

// Moves the cursor one record older; unlike StepForward it posts no events. A passing step leaves
// next_ behind, and a later whole step or SettleShown brings it up to date.
bool ReplayManager::StepBackward(bool passing) {
  if (!cursor_) return false;
  const auto older = ring_->Older(*cursor_);
  if (!older) return false;
  ++frame_index_;
  if (passing) {
    cursor_ = older;
    live_.PassOver(ring_->At(*older), scene_);
    return true;
  }
  const std::span<const std::uint8_t> record = ring_->At(*cursor_);
  // The record shown so far becomes the one to blend toward, without decoding it again unless it
  // was only passed over.
  if (live_.Holds(record)) {
    next_.TakeRecord(live_);
  } else {
    next_.Read(record);
  }
  cursor_ = older;
  live_.ReadEntities(ring_->At(*older), scene_);
  return true;
}

// Restores the pair after stepping. It matters when a fast step runs into either end of the ring:
// the last record was then only passed over, though it is the one to be shown.
void ReplayManager::SettleShown() {
  if (!cursor_) return;
  if (const auto newer = ring_->Newer(*cursor_)) {
    const std::span<const std::uint8_t> record = ring_->At(*newer);
    if (!next_.Holds(record)) next_.Read(record);
  }
  const std::span<const std::uint8_t> record = ring_->At(*cursor_);
  if (!live_.Holds(record)) live_.ReadEntities(record, scene_);
}

void ReplayManager::ApplyShown() {
  const auto t = static_cast<std::uint32_t>(std::clamp(position_, 0, kOne));
  live_.ApplyPlayers(&next_, t, scene_);
  live_.ApplyPuck(&next_, t, scene_);
  live_.ApplyOfficial(&next_, t, scene_);
  live_.ApplyNets(scene_);
  scene_.Flush();
}

void ReplayManager::ManualUpdate() {
  if (state_ == core::ReplayState::kLive) return;
  ChooseController();
  const std::uint32_t f = control_flags_;
  if (g_CameraManager != nullptr && g_CameraManager->current() != nullptr) {
    // The view controls act only while the current camera's eye is of this kind; with any other
    // camera they do nothing.
    if (auto* orbit = dynamic_cast<GameCameraKind4*>(g_CameraManager->current()->eye)) {
      if ((f & kReplayPolarDown) || Button(0, 0)) orbit->PolarDown();
      if ((f & kReplayPolarUp) || Button(1, 0)) orbit->PolarUp();
      if ((f & kReplayAzimuthDown) || Button(2, 0)) orbit->AzimuthDown();
      if ((f & kReplayAzimuthUp) || Button(3, 0)) orbit->AzimuthUp();
      if ((f & kReplayZoomIn) || Button(12, 0)) orbit->ZoomIn();
      if ((f & kReplayZoomOut) || Button(10, 0)) orbit->ZoomOut();
    }
  }
  // Holding a subject step repeats it every 15 frames.
  if ((f & kReplayPreviousSubject) || Button(11, 0)) {
    if (previous_counter_ == 0) SetSubjectIndex(subject_index_ - 1);
    // A step is taken when the counter is 0, so a control held for 31 calls steps on calls 1, 16
    // and 31. Letting go resets it, and the next press acts at once.
    previous_counter_ = (previous_counter_ + 1) % 15;
  } else {
    previous_counter_ = 0;
  }
  if ((f & kReplayNextSubject) || Button(13, 0)) {
    if (next_counter_ == 0) SetSubjectIndex(subject_index_ + 1);
    next_counter_ = (next_counter_ + 1) % 15;
  } else {
    next_counter_ = 0;
  }
  if (controls_ != nullptr && controls_->IsOpen() && input::AnyPauseButtonPressed()) controls_->Return();
}

// The subject at the page's index, or the next one on the ice in the given direction.
void ReplayManager::FindSubject(int direction) {
  subject_figure_ = 0;
  // Sixteen tries cover every index once. Index 15 has no entry in kSubjectCode, so the search
  // ends there, without a figure, before the table is read.
  for (int tries = 0; tries < 16; ++tries) {
    if (subject_index_ == 15) break;
    const std::uint32_t code = kSubjectCode[subject_index_];
    for (int slot = 0; slot <= game::kPuckSnapshotSlot && subject_figure_ == 0; ++slot) {
      if ((live_.mask() >> slot & 1u) == 0) continue;
      const game::SnapshotEntry& e = *live_.GetSlot(slot);
      const std::uint32_t state = e.flags;
      // The puck is matched by its low five bits alone, so other bits set in its kind word cannot
      // hide it.
      const bool puck = (state & 31u) == 3 && (code & 31u) == 3;
      // Stored as slot + 1, so that 0 can mean no subject.
      if (puck || (state & 0x81DFu) == code) subject_figure_ = static_cast<std::uint32_t>(slot + 1);
    }
    if (subject_figure_ != 0) break;
    SetSubjectIndex(subject_index_ + direction);
  }
}

void ReplayManager::ManualSticker() {
  if (state_ == core::ReplayState::kLive) return;
  // While the user steps backward the search for a subject on the ice goes backward too; otherwise
  // a missing subject would throw the index forward again.
  FindSubject(((control_flags_ & kReplayPreviousSubject) || Button(11, 0)) ? -1 : 1);
  // The marker lies under the subject as the scene shows him, or at the centre when no
  // subject is on the ice.
  if (subject_figure_ != 0) {
    const int slot = static_cast<int>(subject_figure_) - 1;
    const game::SnapshotEntry* shown = scene_.Shown(slot);
    // The scene's own pose is preferred, as it is blended between two records; the recorded pose
    // serves when the scene has none for the slot.
    const game::SnapshotEntry& at = shown != nullptr ? *shown : *live_.GetSlot(slot);
    scene_.PlaceMarker(at.x, at.y, 0);
  } else if (subject_index_ != 15) {
    scene_.PlaceMarker(0, 0, 0);
  }
  // The big screen's view has a camera set of its own.
  if (subject_index_ != previous_subject_index_ && g_CameraManager != nullptr) {
    if (subject_index_ == 15) {
      g_CameraManager->PushSet();
      g_CameraManager->StartMode(opal3d::NameHash("INSTANTREPLAYJUMBO"));
    } else if (previous_subject_index_ == 15) {
      g_CameraManager->PopSet();
    }
  }
  previous_subject_index_ = subject_index_;
}

void ReplayManager::ManualRender() {
  if (state_ == core::ReplayState::kLive) return;
  ChooseController();
  PlaybackStep();
  if (controls_ != nullptr && controls_->IsOpen()) controls_->Refresh(shown_speed_, slider_, subject_index_);
  // The subject flags last for one round, while the other control flags stay set until something
  // else clears them.
  control_flags_ &= ~(kReplayPreviousSubject | kReplayNextSubject);
}

// Settles the speed first, from the slider, the speed state and the controls; then moves the
// position, walks the cursor to match, reads what was only passed over and poses the scene.
void ReplayManager::PlaybackStep() {
  if (state_ != core::ReplayState::kManualReplay || !cursor_) return;
  shown_speed_ = speed_;
  const bool scrub = speed_state_ == kScrubState;
  const std::uint32_t f = control_flags_;
  if (scrub) {
    speed_ = 0;
    const auto count = static_cast<std::int32_t>(record_count_);
    // Slider 255 is the newest end and 0 the oldest. With 100 records, slider 200 gives 55 * 100 /
    // 255 = 21. The lower bound is 1 because the newest record can only be blended toward. A
    // target past the oldest record ends when StepBackward fails.
    const std::int32_t target = std::clamp((255 - slider_) * count / 255, 1, std::max(1, count));
    // The argument is true for every step but the last, so only the record where the slider stops
    // is decoded whole.
    while (frame_index_ < target && StepBackward(frame_index_ + 1 < target)) {
    }
    while (frame_index_ > target && StepForward(frame_index_ - 1 > target)) {
    }
  } else if (speed_state_ != previous_speed_state_) {
    speed_ = kStateSpeed[speed_state_];
    rewind_latch_ = forward_latch_ = false;
  }
  // The controls, in their order.
  if ((f & kReplayPlayToggle) || Button(8, 1)) speed_ = speed_ != 0 ? 0 : 36045;
  if ((f & kReplaySlowToggle) || Button(7, 1)) speed_ = speed_ != 0 ? 0 : 11469;
  if (rewind_latch_ && ((f & kReplayRewindReleased) || Button(6, 2))) {
    rewind_latch_ = false;
    speed_ = 0;
  }
  if (forward_latch_ && ((f & kReplayForwardReleased) || Button(9, 2))) {
    forward_latch_ = false;
    speed_ = 0;
  }
  // Pressing the button of the current direction stops the motion. The latch then keeps the held
  // button from speeding up again at once; it must be released first.
  if (speed_ > 0 && ((f & kReplayForwardPressed) || Button(9, 1))) {
    forward_latch_ = true;
    speed_ = 0;
  }
  if (speed_ < 0 && ((f & kReplayRewindPressed) || Button(6, 1))) {
    rewind_latch_ = true;
    speed_ = 0;
  }
  const bool forward_held = (f & kReplayForwardHeld) || Button(9, 0);
  const bool rewind_held = (f & kReplayRewindHeld) || Button(6, 0);
  // Holding against the motion also stops first and latches, so the direction reverses only after
  // a release and a new press.
  if (speed_ < 0 && forward_held) {
    forward_latch_ = true;
    speed_ = 0;
  }
  if (speed_ > 0 && rewind_held) {
    rewind_latch_ = true;
    speed_ = 0;
  }
  if (rewind_held && !rewind_latch_) {
    // The limit leaves room for one more change: from -96994 the speed reaches -98304, the fastest
    // speed in the state table, and goes no further.
    if (speed_ >= -96994) speed_ -= 1310;
  } else if (forward_held && !forward_latch_) {
    if (speed_ <= 96994) speed_ += 1310;
  } else {
    // With neither button acting, slow speeds die away while those beyond 5243 either way are
    // kept. From 5243 the speed goes to 3933, 2623, 1313 and then 0, as a rest below 1310 is
    // dropped.
    if (speed_ > 0 && speed_ <= 5243) speed_ -= 1310;
    if (speed_ < 0 && speed_ >= -5243) speed_ += 1310;
    if (speed_ < 0 && speed_ > -1310) speed_ = 0;
    if (speed_ > 0 && speed_ < 1310) speed_ = 0;
  }
  if (!scrub) speed_state_ = SpeedStateOf(speed_);
  // Without this the state just derived from the speed would look like a new choice at the next
  // step and overwrite the speed with the table's value.
  previous_speed_state_ = speed_state_;

  std::int64_t d = static_cast<std::int64_t>(next_.frame_number()) - live_.frame_number();
  if (d > 10) d = 3;
  // Records two frames apart move by the speed itself, closer ones faster: at 36045 and a spacing
  // of 1 the step is 72090, more than a whole pair.
  position_ += static_cast<std::int32_t>(d != 0 ? speed_ * 2 / d : speed_);
  // Every record a fast step goes past is passed over: only the one it stops at (and the
  // one after it) is read whole.
  while (position_ >= kOne) {
    position_ -= kOne;
    // A position of 150000 takes two steps: 84464 is left after the first, so that record is only
    // passed over, and 18928 after the second, which is read whole.
    if (!StepForward(position_ >= kOne)) {
      position_ = kNearEnd;
      speed_ = 0;
      rewind_latch_ = false;
      break;
    }
  }
  while (position_ < 0) {
    // Going back, the position counts from the older record: -1000 becomes 64536 in the pair
    // before.
    position_ += kOne;
    if (!StepBackward(position_ < 0)) {
      position_ = kNearStart;
      speed_ = 0;
      forward_latch_ = false;
      position_ = 0;
      break;
    }
  }
  SettleShown();
  // Outside scrubbing the slider follows the picture: index 21 of 100 gives 255 - 53 = 202. While
  // scrubbing it is the input and is left alone.
  if (!scrub && record_count_ > 0)
    slider_ = static_cast<std::uint8_t>(255 - frame_index_ * 255 / static_cast<std::int32_t>(record_count_));
  ApplyShown();
}

// Looks the subject up in the installed slot table, so the result is the figure drawn now, or 0
// when there is no subject, no table or the slot is empty.
std::uint32_t ReplayManager::SubjectDrawnFigure() const {
  game::SnapshotSlots* table = game::GetSnapshotSlots();
  const int slot = static_cast<int>(subject_figure_) - 1;
  if (subject_figure_ == 0 || table == nullptr || !table->IsPresent(slot)) return 0;
  const game::SnapshotEntry* e = table->GetSlot(slot);
  return e != nullptr ? e->figure : 0;
}

// Players are found by matching the subject's slot against the teams' on-ice lists. A subject that
// is no player there, or none at all, gives an empty caption.
std::string ReplayManager::GetCaption() const {
  if (subject_index_ == 0) return LookupOverlayString(21324043);
  if (subject_index_ == 15) return LookupOverlayString(4482606);
  if (subject_figure_ == 0) return {};
  const int slot = static_cast<int>(subject_figure_) - 1;
  for (const game::Team* t : game::g_Teams) {
    if (t == nullptr) continue;
    for (const game::Player* p : t->on_ice) {
      if (p != nullptr && p->snapshot_slot == slot && p->snapshot != nullptr) return OverlayPlayerName(p->entry);
    }
  }
  return {};
}

ReplayManager& GetReplayManager() {
  // Created on the first call and shared by every caller after that.
  static ReplayManager manager;
  return manager;
}

}  // namespace present
