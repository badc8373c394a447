/*
 * Carries changes to the match's figures from the code that records them to the renderer that
 * applies them. Constructors copy their arguments into the command, and Apply later hands those
 * copies to the renderer or to a model. Commands keep a slot number instead of a model pointer and
 * look the model up when applied, so one that follows a delete or a replacement meets the slot's
 * current state. A target that is absent by then turns the command into a no-op.
 */
#include "render/figure_commands.h"

#include <algorithm>
#include <cstring>

#include "render/hockey_renderer.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/scene_commands.h"

namespace render {

namespace {

// Copies the 12 floats of a matrix, nine for rotation and three for position. A null source gives
// all zeros, not an identity matrix, so the command never holds uninitialised values.
void CopyMatrix(float* to, const float* from) {
  if (from)
    std::memcpy(to, from, 12 * sizeof(float));
  else
    std::memset(to, 0, 12 * sizeof(float));
}

// Passes a null renderer on as null, so callers need just one test for both a missing renderer and
// missing visuals.
PlayerVisuals* Visuals(HockeyRenderer* renderer) { return renderer ? renderer->GetPlayerVisuals() : nullptr; }

}  // namespace

PlayerModel* PlayerModelAt(HockeyRenderer* renderer, int32_t slot) {
  PlayerVisuals* v = Visuals(renderer);
  // The sign is tested before the cast, since slot -1 would become 4294967295. The upper bound is
  // left to GetPlayerModel.
  return v && slot >= 0 ? v->GetPlayerModel(static_cast<uint32_t>(slot)) : nullptr;
}

RefereeModel* RefereeModelAt(HockeyRenderer* renderer, int32_t slot) {
  PlayerVisuals* v = Visuals(renderer);
  return v && slot >= 0 ? v->GetRefereeModel(static_cast<uint32_t>(slot)) : nullptr;
}

void CreatePlayerModelCommand::Apply(HockeyRenderer* renderer) {
  PlayerVisuals* v = Visuals(renderer);
  // The slot has no model yet, so PlayerModelAt cannot vet it and the range is checked here: with
  // 24 slots, 23 is the last one accepted.
  if (v && slot_ >= 0 && static_cast<uint32_t>(slot_) < PlayerVisuals::kPlayerSlots)
    v->CreatePlayerModel(static_cast<uint32_t>(slot_));
}

void DeletePlayerModelCommand::Apply(HockeyRenderer* renderer) {
  PlayerVisuals* v = Visuals(renderer);
  if (v && slot_ >= 0 && static_cast<uint32_t>(slot_) < PlayerVisuals::kPlayerSlots)
    v->DeletePlayerModel(static_cast<uint32_t>(slot_));
}

void ShowPlayerModelCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->visible = 1;
}

void HidePlayerModelCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->visible = 0;
}

SetPlayerCommand::SetPlayerCommand(int32_t slot, uint32_t player_id, uint32_t side, uint32_t goalie, const char* name,
                                   uint32_t number, uint32_t face, bool visor)
    : slot_(slot), player_id_(player_id), side_(side), goalie_(goalie), number_(number), face_(face), visor_(visor) {
  // name_ is an array member, so sizeof gives its full 64 bytes and not the size of a pointer.
  CopyCommandText(name_, sizeof name_, name);
}

void SetPlayerCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_))
    m->SetPlayer(player_id_, side_, goalie_, name_, number_, face_, visor_);
}

PushPlayerTransformCommand::PushPlayerTransformCommand(int32_t slot, const float position[3],
                                                       const uint16_t angles[3], const float scale[3])
    : slot_(slot) {
  // Unlike the matrix commands, this one has no null case: each pointer must lead to three
  // readable values.
  std::copy(position, position + 3, position_);
  std::copy(angles, angles + 3, angles_);
  std::copy(scale, scale + 3, scale_);
}

void PushPlayerTransformCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->PushTransform(position_, angles_, scale_);
}

void SetPlayerPoseCommand::Apply(HockeyRenderer* renderer) {
  // The model receives the command's own pose_, which was copied when the command was made.
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->SetPose(pose_);
}

void SetPlayerMarkerCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->SetMarker(mode_, colour_);
}

void ClearPlayerMarkerCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->ClearMarker();
}

// The count is settled before anything is copied: 8 angles are cut to 5, and a null pointer gives
// 0 whatever count says. Entries past the count stay zero from angles_{}.
SetPlayerArrowsCommand::SetPlayerArrowsCommand(int32_t slot, uint32_t count, const uint16_t* angles)
    : slot_(slot), count_(angles ? std::min(count, kMaxArrows) : 0), angles_{} {
  if (angles) std::copy(angles, angles + count_, angles_);
}

void SetPlayerArrowsCommand::Apply(HockeyRenderer* renderer) {
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->SetArrows(count_, angles_);
}

void SetPlayerFighterCommand::Apply(HockeyRenderer* renderer) {
  // Any non-zero value is stored as exactly 1.
  if (PlayerModel* m = PlayerModelAt(renderer, slot_)) m->fighter = on_ != 0 ? 1 : 0;
}

void CreateRefereeModelCommand::Apply(HockeyRenderer* renderer) {
  PlayerVisuals* v = Visuals(renderer);
  // The same check as for players, against the referees' smaller table: with 3 slots, 2 is the
  // last one accepted.
  if (v && slot_ >= 0 && static_cast<uint32_t>(slot_) < PlayerVisuals::kRefereeSlots)
    v->CreateRefereeModel(static_cast<uint32_t>(slot_));
}

void DeleteRefereeModelCommand::Apply(HockeyRenderer* renderer) {
  PlayerVisuals* v = Visuals(renderer);
  if (v && slot_ >= 0 && static_cast<uint32_t>(slot_) < PlayerVisuals::kRefereeSlots)
    v->DeleteRefereeModel(static_cast<uint32_t>(slot_));
}

void ShowRefereeModelCommand::Apply(HockeyRenderer* renderer) {
  if (RefereeModel* m = RefereeModelAt(renderer, slot_)) m->visible = 1;
}

void HideRefereeModelCommand::Apply(HockeyRenderer* renderer) {
  if (RefereeModel* m = RefereeModelAt(renderer, slot_)) m->visible = 0;
}

SetRefereeMatrixCommand::SetRefereeMatrixCommand(int32_t slot, const float matrix12[12]) : slot_(slot) {
  // A null matrix12 is recorded as zeros and still applied; it does not cancel the command.
  CopyMatrix(matrix_, matrix12);
}

void SetRefereeMatrixCommand::Apply(HockeyRenderer* renderer) {
  if (RefereeModel* m = RefereeModelAt(renderer, slot_)) m->SetMatrix(matrix_);
}

void SetRefereePoseCommand::Apply(HockeyRenderer* renderer) {
  if (RefereeModel* m = RefereeModelAt(renderer, slot_)) m->SetPose(pose_);
}

void LoadPuckCommand::Apply(HockeyRenderer* renderer) {
  // The puck has no slot: the one model is asked of the renderer each time, and a null renderer or
  // puck ends the command.
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->Load();
}

void ReleasePuckCommand::Apply(HockeyRenderer* renderer) {
  // Makes the same call as HidePuckCommand; the model itself is not deleted here.
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->Hide();
}

void ShowPuckCommand::Apply(HockeyRenderer* renderer) {
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->Show();
}

void HidePuckCommand::Apply(HockeyRenderer* renderer) {
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->Hide();
}

void SetPuckHighlightCommand::Apply(HockeyRenderer* renderer) {
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->SetTrailColour(colour_);
}

PushPuckTransformCommand::PushPuckTransformCommand(const float position[3], const uint32_t angle_words[2]) {
  std::copy(position, position + 3, position_);
  // The two words are stored as they come, without unpacking the angles, and PushTransform
  // receives them in the same order.
  std::copy(angle_words, angle_words + 2, angle_words_);
}

void PushPuckTransformCommand::Apply(HockeyRenderer* renderer) {
  if (PuckModel* p = renderer ? renderer->GetPuck() : nullptr) p->PushTransform(position_, angle_words_);
}

CreatePlacedObjectCommand::CreatePlacedObjectCommand(int32_t slot, const char* name) : slot_(slot) {
  // Copied into a 32-byte buffer, so the caller's string may go away before Apply runs.
  CopyCommandText(name_, sizeof name_, name);
}

void CreatePlacedObjectCommand::Apply(HockeyRenderer* renderer) {
  // Placed objects belong to the renderer itself, not to PlayerVisuals. Just the renderer is
  // tested here, and the slot is passed on as given, negative values included.
  if (renderer) renderer->CreatePlacedObject(slot_, name_);
}

void DeletePlacedObjectCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->DeletePlacedObject(slot_);
}

void ShowPlacedObjectCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->ShowPlacedObject(slot_);
}

SetPlacedObjectMatrixCommand::SetPlacedObjectMatrixCommand(int32_t slot, const float matrix12[12]) : slot_(slot) {
  CopyMatrix(matrix_, matrix12);
}

void SetPlacedObjectMatrixCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->SetPlacedObjectMatrix(slot_, matrix_);
}

void ShowPointerCommand::Apply(HockeyRenderer* renderer) {
  // Showing and hiding share one renderer call, with 1 for shown and 0 for hidden.
  if (renderer) renderer->ShowPointer(1);
}

void HidePointerCommand::Apply(HockeyRenderer* renderer) {
  if (renderer) renderer->ShowPointer(0);
}

SetPointerMatrixCommand::SetPointerMatrixCommand(const float matrix12[12]) { CopyMatrix(matrix_, matrix12); }

void SetPointerMatrixCommand::Apply(HockeyRenderer* renderer) {
  // Sets the matrix alone; whether the pointer is shown is up to the two commands above.
  if (renderer) renderer->SetPointerMatrix(matrix_);
}

}  // namespace render
