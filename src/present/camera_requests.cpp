/*
 * Forwards the game's presentation calls to the camera manager, the replay manager and the info
 * boxes. Camera calls test g_CameraManager on each use, so a request made while it is null is
 * dropped. Replay calls go to whatever GetReplayManager() returns, with the frame counter passed
 * in by the caller.
 */
#include "present/camera_requests.h"

#include "core/evt_man.h"
#include "core/play_state.h"
#include "core/task_man.h"
#include "game/sim_events.h"
#include "game/snapshot.h"
#include "opal3d/names.h"
#include "present/camera_manager.h"
#include "present/info_boxes.h"
#include "present/replay_manager.h"

namespace present {

// Only the low 8 bits of flag survive the cast to Request's byte, so 256 would arrive as 0.
void RequestCamera(const char* name, std::int32_t flag) {
  if (g_CameraManager != nullptr)
    g_CameraManager->spec().Request(opal3d::NameHash(name), static_cast<std::uint8_t>(flag));
}

void UseSettingsCamera() {
  if (g_CameraManager == nullptr) return;
  g_CameraManager->UseSettingsCamera();
  // The mark goes on the set that is on top of the stack after the camera was chosen.
  if (CameraSet* set = g_CameraManager->current()) set->in_game = true;
}

void RequestFightCamera(std::int32_t fighter_a, std::int32_t fighter_b) {
  if (g_CameraManager != nullptr) g_CameraManager->spec().RequestFight(fighter_a, fighter_b);
}

std::uint32_t CameraNameHash(const char* name) { return opal3d::NameHash(name); }

void CameraPresentation::ReplayInit() { GetReplayManager().Init(core::g_EvtMan); }
void CameraPresentation::ReplayShutdown() { GetReplayManager().Shutdown(); }

void CameraPresentation::CaptureFrame() {
  if (core::IsNetClient()) return;
  GetReplayManager().CaptureFrame(game::GetSnapshotSlots(), core::TaskMan::frame_counter(), game::GetGameTime());
}

core::ReplayState CameraPresentation::ReplayState() const { return GetReplayManager().state(); }

bool CameraPresentation::InputHeld() const {
  return GetReplayManager().StartPressTaken(core::TaskMan::frame_counter());
}

void CameraPresentation::DeleteReplayClip() { GetReplayManager().DeleteClip(); }

void CameraPresentation::ClearSavedInfoBox() {
  if (g_InfoBoxes != nullptr) g_InfoBoxes->ClearSaved();
}

}  // namespace present
