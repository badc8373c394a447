/*
 * Keeps a stack of camera sets and turns the top one into the eye, target and field of view that
 * get published. Bus events start modes, which fill a set's eye and target selectors with records,
 * and push or pop sets so that a covered shot can come back. On each update the selectors pick a
 * record, a camera built from it runs, and the set's mover values, after angle limits, distance
 * preset and zoom, become the pose. The tasks share flags in the spec part: the update raises
 * them, and a later task posts them to the bus. The spec part also resolves subject codes to
 * positions, and an unresolved subject sends the update to a fallback mode.
 */
#include "present/camera_manager.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "core/fixed_math.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/random.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/snapshot.h"
#include "game/team.h"
#include "input/controller_manager.h"
#include "opal3d/names.h"
#include "present/camera_kinds.h"
#include "present/camera_modes.h"
#include "present/director.h"
#include "present/present_scene.h"
#include "present/replay_manager.h"

namespace present {

CameraManager* g_CameraManager = nullptr;

namespace {

constexpr std::int32_t kOne = 0x10000;

// The product is taken in 64 bits before the shift, so only the final result has to fit 32 bits.
std::int32_t Mul(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a * b) >> 16); }

std::uint32_t Hash(const char* name) { return opal3d::NameHash(name); }

// Camera units (16.16) of a whole rink coordinate.
std::int32_t CameraUnits(std::int32_t whole) { return static_cast<std::int32_t>((std::int64_t{whole} << 16) / 100); }

// "Cam Update" and "CamSpecUpd" run between the bus's delivery and its flush, where a
// post would be lost: they never post.
bool g_in_quiet_task = false;

int OnCameraEvent(void* context, core::GameEvent* event) {
  static_cast<CameraManager*>(context)->OnEvent(*event);
  return 0;
}

}  // namespace

// ---- CameraMover ----------------------------------------------------------------------

void CameraMover::Update() {
  // Cubic Hermite curve through the start and goal with their slopes: value = a*t^3 + b*t^2 + m0*t
  // + p0, in 16.16. With both slopes 0, start 0, goal 65536 and t 32768, a is -131072 and b
  // 196608, so value becomes 32768 (half way) and slope 98304. At t = 65536 it lands on the goal
  // with the goal's slope.
  if (snap == 0 && force_snap == 0 && (mode == 0 || mode == 1)) {
    const std::int64_t p0 = start_value, m0 = start_slope, p1 = goal, m1 = goal_slope;
    const std::int64_t a = m1 - 2 * (p1 - p0) + m0;
    const std::int64_t b = 3 * (p1 - p0) - 2 * m0 - m1;
    const std::int64_t at = (a * t) >> 16;
    value = static_cast<std::int32_t>(((((((at + b) * t) >> 16) + m0) * t) >> 16) + p0);
    slope = static_cast<std::int32_t>(((((3 * a * t) >> 16) + 2 * b) * t >> 16) + m0);
  } else {
    // force_snap jumps to the goal for a single update and is used up here, while snap keeps
    // jumping until something clears it. Modes other than 0 and 1 also land here.
    value = goal;
    slope = goal_slope;
    force_snap = 0;
  }
  if (follow != 0) Rebase();
}

// The step is stored as the curve parameter t itself, not as an increment. A step of 0 turns
// following off and leaves t as it was; both cases drop snap, which would otherwise bypass the
// curve.
void CameraMover::SetFollow(std::int32_t step) {
  snap = 0;
  follow = step != 0;
  if (step != 0) {
    t = step;
    Rebase();
  }
}

// ---- CameraSet ------------------------------------------------------------------------

CameraSet::CameraSet(const CameraManager& manager)
    : eye_selector(std::make_unique<CameraSelector>(0)), target_selector(std::make_unique<CameraSelector>(1)) {
  // Layout of saved_pose: eye in 0 to 2, target in 3 to 5, field of view in 6. PushSet and PopSet
  // rely on the same order.
  for (int i = 0; i < 3; ++i) {
    saved_pose[i] = manager.eye[i];
    saved_pose[3 + i] = manager.target[i];
  }
  saved_pose[6] = manager.fov;
  fov_mover.mode = 1;
}

// The set owns its two cameras through raw pointers. They point at movers inside the set, so they
// must not outlive it.
CameraSet::~CameraSet() {
  delete target;
  delete eye;
}

// ---- CameraManager --------------------------------------------------------------------

CameraManager::CameraManager(PresentScene* scene, CameraPosePublisher* publisher)
    : spec_(*this), scene_(scene), publisher_(publisher) {
  g_CameraManager = this;
  // The first set is pushed before the tasks and the listener exist, so their callbacks find a
  // current set.
  PushSet();
  using core::TaskMan;
  if (TaskMan::initialised()) {
    spec_.tasks[0] = TaskMan::CreateTask(
        "Cam Update", core::kTaskUpdate, 0x7B, -60, true,
        [](void* c, std::uint32_t, std::uint32_t) { static_cast<CameraManager*>(c)->Update(); }, this, 0);
    spec_.tasks[1] = TaskMan::CreateTask(
        "Cam Render", core::kTaskRender, 0x7F, 101, true,
        [](void* c, std::uint32_t, std::uint32_t) { static_cast<CameraManager*>(c)->Render(); }, this, 0);
    spec_.tasks[2] = TaskMan::CreateTask(
        "CamSpecUpd", core::kTaskUpdate, 0x7B, -61, true,
        [](void* c, std::uint32_t, std::uint32_t) { static_cast<CameraManager*>(c)->SpecUpdate(); }, this, 0);
    spec_.tasks[3] = TaskMan::CreateTask(
        "CamSendEvts", core::kTaskUpdate, 0x7B, 101, true,
        [](void* c, std::uint32_t, std::uint32_t) { static_cast<CameraManager*>(c)->SendEvents(); }, this, 0);
  }
  if (core::g_EvtMan != nullptr) core::g_EvtMan->Subscribe(&OnCameraEvent, this, 0, core::kListenCamera);
  database_.Load();
  pose_valid = 0;
}

CameraManager::~CameraManager() {
  // The tasks and the bus listener hold a plain pointer to this manager, so they are removed
  // before the sets they would reach are freed.
  for (core::Task*& task : spec_.tasks) {
    core::TaskMan::DestroyTask(task);
    task = nullptr;
  }
  if (core::g_EvtMan != nullptr) core::g_EvtMan->Unsubscribe(&OnCameraEvent);
  // The pads read straight up the rink again until another camera turns them.
  input::LockControlViewAngle(0);
  // Every set still on the stack goes with the manager.
  for (CameraSet*& set : stack_) {
    delete set;
    set = nullptr;
  }
  // Another manager may have taken over the global since; it is cleared only while it still points
  // here.
  if (g_CameraManager == this) g_CameraManager = nullptr;
  // Freed after the sets, because their cameras and selectors hold pointers to database records.
  database_.Free();
}

int CameraManager::depth() const {
  // Sets are packed from index 0, the top of the stack, so the first null marks the depth.
  int n = 0;
  while (n < kStackDepth && stack_[n] != nullptr) ++n;
  return n;
}

void CameraManager::PushSet() {
  // The live pose is stored in the set about to be covered; PopSet puts it back, so the picture
  // resumes where it stood.
  if (CameraSet* covered = stack_[0]) {
    for (int i = 0; i < 3; ++i) {
      covered->saved_pose[i] = eye[i];
      covered->saved_pose[3 + i] = target[i];
    }
    covered->saved_pose[6] = fov;
  }
  // A full stack drops its bottom set, which is deleted.
  delete stack_[kStackDepth - 1];
  // Runs from the bottom up so that no pointer is overwritten before it has moved. The bottom slot
  // was deleted just before and must not be read again.
  for (int i = kStackDepth - 1; i > 0; --i) stack_[i] = stack_[i - 1];
  stack_[0] = new CameraSet(*this);
}

void CameraManager::PopSet() {
  delete stack_[0];
  for (int i = 0; i < kStackDepth - 1; ++i) stack_[i] = stack_[i + 1];
  stack_[kStackDepth - 1] = nullptr;
  // When the last set goes, only the field of view is reset; eye and target keep their last
  // values.
  if (CameraSet* uncovered = stack_[0]) {
    for (int i = 0; i < 3; ++i) {
      eye[i] = uncovered->saved_pose[i];
      target[i] = uncovered->saved_pose[3 + i];
    }
    fov = uncovered->saved_pose[6];
  } else {
    fov = 0;
  }
}

// Both cameras are dropped and both lists refilled; a hash of 0 leaves no camera behind. The set's
// in_game, preset and subject_override are not touched, so a caller that changes mode has to set
// them itself.
void CameraManager::StartMode(std::uint32_t hash) {
  if (CameraSet* set = current()) {
    for (auto [selector, camera] :
         {std::pair{set->eye_selector.get(), &set->eye}, std::pair{set->target_selector.get(), &set->target}}) {
      selector->Clear();
      selector->restart_both = false;
      selector->rechoose = 0;
      delete *camera;
      *camera = nullptr;
      if (hash != 0) database_.CollectRecords(hash, selector->kind, selector->list);
    }
  }
  mode_ = hash;
  frame_counter = 0;
}

int CameraManager::InGameIndex() {
  const core::GameSetup* setup = core::g_GameSetup;
  const std::uint32_t index = setup != nullptr ? setup->camera : 0;
  // A setting beyond the table falls back to camera 0, so the result can index kInGameCameras
  // directly.
  return index < kInGameCameras.size() ? static_cast<int>(index) : 0;
}

void CameraManager::UseSettingsCamera() { StartMode(Hash(kInGameCameras[static_cast<std::size_t>(InGameIndex())])); }

void CameraManager::SetRecordSubject(std::uint32_t code) {
  if (current()) current()->record_subject = code;
}
void CameraManager::SetSubjectOverride(std::uint32_t code) {
  if (current()) current()->subject_override = code;
}
void CameraManager::SetDistancePreset(std::int32_t preset) {
  if (current()) current()->preset = preset;
}
std::uint32_t CameraManager::GetSubjectCode() const {
  const CameraSet* set = current();
  if (set == nullptr) return 0;
  // An override of 1 means there is none, and the subject named by the record applies. GetSubject
  // treats code 1 as a request for this value.
  return set->subject_override != 1 ? set->subject_override : set->record_subject;
}

void CameraManager::SetAngleLimits(std::int32_t mode, std::int32_t polar_min, std::int32_t polar_max,
                                   std::int32_t azimuth_min, std::int32_t azimuth_max) {
  CameraSet* set = current();
  if (set == nullptr) return;
  // Mode 1 makes Update apply the limits before the cameras' UpdateMovers, mode 2 after it; 0
  // turns them off.
  set->limit_mode = mode;
  set->limits[0] = polar_min;
  set->limits[1] = polar_max;
  set->limits[2] = azimuth_min;
  set->limits[3] = azimuth_max;
}
void CameraManager::ClearAngleLimits() {
  if (current()) current()->limit_mode = 0;
}

void CameraManager::SetZoomRange(std::int32_t near_factor, std::int32_t far_factor, std::int32_t parameter) {
  CameraSet* set = current();
  if (set == nullptr) return;
  set->zoom_active = true;
  set->zoom_near = near_factor;
  set->zoom_far = far_factor;
  SetZoomParameter(parameter);
}
void CameraManager::SetZoomParameter(std::int32_t p) {
  CameraSet* set = current();
  if (set == nullptr || !set->zoom_active) return;
  // p runs from 0 (near) to 65536 (far). With near 32768, far 98304 and p 32768 the factor is
  // 65536, which leaves the eye where its camera put it.
  set->zoom_factor = set->zoom_near + Mul(set->zoom_far - set->zoom_near, p);
}
void CameraManager::ClearZoom() {
  if (current()) current()->zoom_active = false;
}

void CameraManager::CreateCamera(int kind, const CameraRecord* record) {
  CameraSet* set = current();
  if (set == nullptr) return;
  GameCamera*& slot = kind == 0 ? set->eye : set->target;
  // The old camera goes first, so a null record or an unknown type leaves the slot empty instead
  // of keeping the previous shot.
  delete slot;
  slot = nullptr;
  if (record == nullptr) return;
  switch (record->type()) {
    case kRecordFixed:
      slot = new GameCameraKind0(*this, kind, record);
      break;
    case kRecordPath:
      slot = new GameCameraKind1(*this, kind, record);
      break;
    case kRecordGrid:
      slot = new GameCameraKind2(*this, kind, record);
      break;
    case kRecordOrbit:
      slot = new GameCameraKind4(*this, kind, record);
      break;
    default:
      break;
  }
}

bool CameraManager::RunCamera(GameCamera* camera) {
  // A camera whose countdown reaches 0 here still runs this frame and is replaced by
  // UpdateSelector on the next. It must not come back here at 0: one more decrement gives -1,
  // which means run until replaced.
  if (camera->countdown != -1) --camera->countdown;
  const bool first = camera->first_frame;
  camera->first_frame = false;
  camera->Update(first);
  return camera->countdown != 0;
}

// Returns 1 when the selector moved on to another record or group. A return of 0 means either that
// it stayed where it was or that the list ran out, so Update combines it with whether the camera
// had ended.
int CameraManager::UpdateSelector(CameraSelector& selector, GameCamera*& camera, int kind) {
  if (selector.list.count == 0) return 0;
  CameraSet& set = *current();
  if (camera != nullptr && camera->countdown == 0) {
    // Both sides go back to before their first record and lose their cameras, so eye and target
    // start their lists together. The parameter camera refers to one of these slots, so it is null
    // afterwards and the step below advances it; the other side advances on its own turn.
    if (selector.restart_both) {
      for (auto [s, c] :
           {std::pair{set.eye_selector.get(), &set.eye}, std::pair{set.target_selector.get(), &set.target}}) {
        s->index = 0xFFFF;
        s->run = 0;
        s->current = nullptr;
        s->restart_both = false;
        delete *c;
        *c = nullptr;
      }
    } else {
      delete camera;
      camera = nullptr;
    }
  }
  int advanced = 0;
  if (camera == nullptr || camera->countdown == 0) {
    // Steps past the whole current group. The restart value wraps in 16 bits: 0xFFFF + 0 + 1 gives
    // 0, the first record. From index 2 with run 3 it goes to 6.
    selector.index = static_cast<std::uint16_t>(selector.index + selector.run + 1);
    if (selector.index >= selector.list.count) {
      selector.Clear();
      delete camera;
      camera = nullptr;
      return 0;
    }
    selector.run = 0;
    // Only the eye groups neighbouring records of equal priority as alternatives; run counts those
    // after the first. Priorities 5, 5, 5, 3 give index 0 with run 2, and the next advance lands
    // on 3.
    if (kind == 0) {
      const std::uint8_t priority = selector.list.records[selector.index]->GetPriority();
      while (selector.index + selector.run + 1 < selector.list.count &&
             selector.list.records[selector.index + selector.run + 1]->GetPriority() == priority) {
        ++selector.run;
      }
    }
    advanced = 1;
  }
  // A rechoose of 0 counts as expired, so a record without alternatives goes through Choose every
  // frame. A lone zoned eye record is therefore dropped as soon as the subject leaves its zones,
  // and the next frame advances the list.
  bool expired = selector.rechoose == 0;
  if (selector.rechoose != 0) expired = --selector.rechoose == 0;
  if (advanced != 0 || expired) Choose(selector, kind);
  return advanced;
}

void CameraManager::Choose(CameraSelector& selector, int kind) {
  if (selector.index == 0xFFFF) return;
  const CameraRecord* candidate = nullptr;
  // The target never gets a group, so its record is simply the one at index.
  if (kind == 1) {
    candidate = selector.list.records[selector.index];
  } else {
    CameraSubject subject;
    // Without a subject the zones are tested against a default one, so the choice still completes.
    if (spec_.GetSubject(1, &subject, false, false) == 0) subject = CameraSubject{};
    // Each zone is tested against the subject at most once per choice: the records of a
    // selector share their zones, and a list of 32 records would otherwise test the same
    // boxes again for every record.
    std::uint32_t zones_known = 0, zones_inside = 0;
    auto inside = [&](const CameraRecord* rec) {
      // Bit n of the mask stands for zone n, and each pass clears the lowest set bit. With mask 6
      // and zone 1 already known, only zone 2 is tested. A zone the database lacks counts as
      // outside.
      const std::uint32_t mask = rec->GetZoneMask();
      for (std::uint32_t unknown = mask & ~zones_known; unknown != 0; unknown &= unknown - 1) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::countr_zero(unknown));
        const ZoneRecord* zone = database_.Zone(n);
        if (zone != nullptr && zone->Contains(subject.position)) zones_inside |= 1u << n;
      }
      zones_known |= mask;
      return (mask & zones_inside) != 0;
    };
    // A zoned record that still holds the subject keeps the shot, so a new choice does not cut
    // away at random. An open record gets no such protection and may be swapped for another of its
    // group.
    if (selector.current != nullptr && selector.current->GetZoneMask() != 0 && inside(selector.current)) {
      candidate = selector.current;
    } else {
      const CameraRecord* zoned[kModeListSize];
      const CameraRecord* open[kModeListSize];
      std::uint32_t nz = 0, no = 0;
      for (std::uint32_t i = selector.index;
           i <= std::uint32_t{selector.index} + selector.run && i < selector.list.count; ++i) {
        const CameraRecord* rec = selector.list.records[i];
        if (rec->GetZoneMask() == 0) {
          open[no++] = rec;
        } else if (inside(rec)) {
          zoned[nz++] = rec;
        }
      }
      // Zoned records that contain the subject win over open ones; open ones are drawn only when
      // no zoned record fits. If neither exists the candidate stays null and the camera is removed
      // below.
      if (nz != 0) {
        candidate = zoned[core::RandomRange(nz)];
      } else if (no != 0) {
        candidate = open[core::RandomRange(no)];
      }
    }
  }
  // Choosing the same record again leaves its camera running with its countdown intact.
  if (candidate != selector.current) {
    CreateCamera(kind, candidate);
    selector.current = candidate;
    // The flag waits on the target's selector: once the target camera runs out, UpdateSelector
    // restarts both sides.
    if (kind == 0 && candidate != nullptr && (candidate->flags & kFlagRestartBoth) != 0) {
      current()->target_selector->restart_both = true;
    }
  }
  // Only groups have alternatives to weigh, so only they get the 22 frame pause before the next
  // choice.
  if (selector.run > 0) selector.rechoose = 22;
}

void CameraManager::RunFallback() {
  CameraSet& set = *current();
  // A fallback of 0 means the settings camera.
  if (set.fallback == 0 || set.fallback == Hash(kGamePlayMode)) {
    UseSettingsCamera();
    set.in_game = true;
  } else {
    StartMode(set.fallback);
  }
  // Drops the override and preset of the failed request, so the fallback's own record names the
  // subject.
  set.subject_override = 1;
  set.preset = 0;
}

// Angles are 65536 to the turn, and a range may wrap through 0. With lo 60000 and hi 5000, hi
// becomes 70536; a = 2000 counts as 67536 and is inside. a = 10000 becomes 75536, which is 5000
// past hi and 15536 from lo the short way, so 5000 is returned.
std::int32_t CameraManager::ClampAngle(std::int32_t a, std::int32_t lo, std::int32_t hi, bool* clamped) {
  a &= 0xFFFF;
  lo &= 0xFFFF;
  hi &= 0xFFFF;
  if (hi < lo) hi += 65536;
  if (a < lo) a += 65536;
  *clamped = false;
  if (a <= hi) return a & 0xFFFF;
  // Outside: the distance past each end, the shorter way round.
  std::int32_t to_lo = lo + 65536 - a;
  std::int32_t to_hi = a - hi;
  if (to_lo > 32768) to_lo = 65536 - to_lo;
  if (to_hi > 32768) to_hi = 65536 - to_hi;
  *clamped = true;
  return (to_lo <= to_hi ? lo : hi) & 0xFFFF;
}

// Swings the target around the eye at an unchanged distance until its direction lies within the
// limits. The eye does not move.
void CameraManager::ApplyAngleLimits() {
  CameraSet& set = *current();
  std::int32_t v[3];
  for (int i = 0; i < 3; ++i) v[i] = set.target_movers[i].value - set.eye_movers[i].value;
  const std::int32_t radius = core::Length3D(v[0], v[1], v[2]);
  // When eye and target coincide there is no direction to limit.
  if (radius == 0) return;
  const std::int32_t azimuth = core::FixedAtan2(v[0], v[1]);
  // Rounding can push the quotient just past 1 or -1, outside the range of the arc cosine.
  const std::int32_t cosine = std::clamp(core::FixedDiv(v[2], radius), -kOne, kOne);
  const std::int32_t polar = core::FixedAcos(cosine);
  bool polar_clamped = false, azimuth_clamped = false;
  std::int32_t new_polar = polar;
  if (polar < set.limits[0]) {
    new_polar = set.limits[0];
    polar_clamped = true;
  } else if (polar > set.limits[1]) {
    new_polar = set.limits[1];
    polar_clamped = true;
  }
  const std::int32_t new_azimuth = ClampAngle(azimuth, set.limits[2], set.limits[3], &azimuth_clamped);
  // A direction already within limits returns here, so the movers keep their exact values and
  // slopes instead of a rounded rebuild.
  if (!polar_clamped && !azimuth_clamped) return;
  core::FixedVec3 out;
  core::SphericalToCartesian({radius, azimuth_clamped ? new_azimuth : azimuth, new_polar}, out);
  const std::int32_t rebuilt[3] = {out.x, out.y, out.z};
  for (int i = 0; i < 3; ++i) {
    set.target_movers[i].value = set.eye_movers[i].value + rebuilt[i];
    set.target_movers[i].slope = 0;
  }
}

void CameraManager::Update() {
  CameraSet* set = current();
  if (set == nullptr) return;
  // Every way out of Update, the early return included, has to clear this flag, because SendEvents
  // asserts that it is down.
  g_in_quiet_task = true;
  ++frame_counter;
  bool ended = false;
  bool fell_back = false;
  for (int pass = 0;; ++pass) {
    // The target goes first, so when its end restarts both sides the eye starts over in the same
    // frame.
    for (int kind : {1, 0}) {
      CameraSelector& selector = kind == 0 ? *set->eye_selector : *set->target_selector;
      GameCamera*& camera = kind == 0 ? set->eye : set->target;
      std::int32_t& finished = kind == 0 ? eye_finished : target_finished;
      if (selector.list.count != 0) {
        // Read before UpdateSelector, which deletes a finished camera. A side is over only if its
        // camera had ended and no record followed.
        const bool had_ended = camera != nullptr && camera->countdown == 0;
        if (UpdateSelector(selector, camera, kind) == 0 && had_ended) {
          finished = 0;
          ended = true;
        }
      }
      if (camera != nullptr) RunCamera(camera);
    }
    if (spec_.HasSubject() != 0) break;
    // The fallback mode runs once a frame; when even its subject does not resolve, the
    // last published pose stays.
    if (fell_back) {
      g_in_quiet_task = false;
      return;
    }
    RunFallback();
    fell_back = true;
  }
  if (set->limit_mode == 1) ApplyAngleLimits();
  if (set->target != nullptr) set->target->UpdateMovers();
  if (set->eye != nullptr) set->eye->UpdateMovers();
  if (set->limit_mode == 2) ApplyAngleLimits();
  for (int i = 0; i < 3; ++i) {
    // Movers hold camera units, a hundredth of rink units, hence the factor 100. A side without a
    // camera keeps its last position.
    if (set->eye != nullptr) eye[i] = set->eye_movers[i].value * 100;
    if (set->target != nullptr) target[i] = set->target_movers[i].value * 100;
  }
  if (set->preset >= 1 && set->preset <= 3) {
    static constexpr std::int32_t kReference[4] = {0, 1650 * kOne, 3000 * kOne, 7000 * kOne};
    // Both distances drop 8 bits to leave headroom, and since both do, the ratio is still 16.16.
    const std::int32_t distance =
        core::Length3D((target[0] - eye[0]) >> 8, (target[1] - eye[1]) >> 8, (target[2] - eye[2]) >> 8);
    // Below one rink unit the ratio has no meaning: the step is skipped.
    if (distance >= (kOne >> 8)) {
      // Scales the field of view by reference over actual distance. With preset 2 (3000 units) and
      // an eye 1500 units away the ratio is 2.0, so the goal is twice the start value.
      const std::int32_t ratio = core::FixedDiv(kReference[set->preset] >> 8, distance);
      set->fov_mover.goal = Mul(set->fov_mover.start_value, ratio);
      set->fov_mover.goal_slope = 0;
    }
  }
  set->fov_mover.Update();
  fov = set->fov_mover.value;
  // A side that ended this frame was set to 0 above and reads 1 after this step. The cap keeps the
  // counters from running on for good.
  if (target_finished < 99999) ++target_finished;
  if (eye_finished < 99999) ++eye_finished;
  if (ended && ((target_finished == 1 && eye_finished > 0) || (eye_finished == 1 && target_finished > 0))) {
    spec_.shot_finished = 1;
  }
  // Moves the eye along its line to the target: a factor of 32768 halves the distance. It needs an
  // eye camera, because only then was eye computed afresh above; otherwise the zoom would be
  // applied to its own result frame after frame.
  if (set->zoom_active && set->eye != nullptr) {
    for (int i = 0; i < 3; ++i) eye[i] = target[i] + Mul(eye[i] - target[i], set->zoom_factor);
  }
  g_in_quiet_task = false;
  Publish();
}

void CameraManager::Publish() {
  if (publisher_ != nullptr) publisher_->Publish(eye, target, fov, pose_valid != 0);
}

void CameraManager::Render() {
  const CameraSet* set = current();
  // The constructor clears pose_valid, so poses published by Update before the first Render that
  // sees a camera go out marked as not valid.
  if (set != nullptr && (set->eye != nullptr || set->target != nullptr)) pose_valid = 1;
  // The view heading is measured from +y toward +x, the way the pad's octants turn: a
  // camera looking up the rink (+y) leaves the pad as it is, one looking along +x turns it
  // a quarter.
  input::SetControlViewAngle(core::FixedAtan2(target[1] - eye[1], target[0] - eye[0]));
  Publish();
}

void CameraManager::SpecUpdate() {
  CameraSet* set = current();
  // The keys work only while the in-game camera is showing, so they cannot disturb another mode.
  if (set == nullptr || !set->in_game) return;
  input::ControllerManager* controllers = input::g_ControllerManager;
  if (controllers == nullptr) return;
  const input::KeyboardController& keyboard = controllers->Keyboard();
  const int index = InGameIndex();
  if (keyboard.KeyWentDown(9) && index <= 3 && set->eye != nullptr && set->target != nullptr) {
    for (GameCamera* camera : {set->eye, set->target}) {
      // Only the grid kind can be mirrored; other kinds fail the cast and are left alone.
      if (auto* grid = dynamic_cast<GameCameraKind2*>(camera)) grid->Mirror();
    }
  }
  // Keys 1 to 6 choose cameras 0 to 5. The lowest key pressed this frame wins, and the camera
  // already in use is not restarted.
  for (std::uint32_t key = 49; key <= 54; ++key) {
    if (!keyboard.KeyWentDown(key)) continue;
    const std::uint32_t chosen = key - 49;
    if (core::g_GameSetup != nullptr && core::g_GameSetup->camera != chosen) {
      // Stored first, because UseSettingsCamera reads the choice back from the setup.
      core::g_GameSetup->camera = chosen;
      UseSettingsCamera();
    }
    break;
  }
}

void CameraManager::SendEvents() {
  core::EvtMan* bus = core::g_EvtMan;
  if (bus == nullptr) return;
  assert(!g_in_quiet_task);
  // Update may not post, so it leaves flags that are turned into events here and cleared once
  // posted. Without a bus they stay raised.
  if (spec_.shot_finished != 0) {
    bus->Post(bus->NewEvent(core::kEvtShotFinished));
    spec_.shot_finished = 0;
  }
  if (spec_.requested_mode != 0) {
    core::GameEvent* e =
        bus->NewEvent(spec_.post_as_127 != 0 ? core::kEvtCameraRequestByShot : core::kEvtCameraRequest);
    // The shot state travels above the low 7 bits and OnEvent shifts it back: state 2 is sent as
    // 256. The team field carries the subject override, and 1 means none.
    e->value = static_cast<std::uint16_t>(spec_.shot_state << 7);
    e->param5 = spec_.requested_mode;
    e->param6 = 0;
    e->team = 1;
    bus->Post(e);
    spec_.requested_mode = 0;
  }
}

void CameraManager::OnEvent(const core::GameEvent& event) {
  switch (event.type) {
    case core::kEvtPause:
      // The pause camera gets its own set, so the covered shot stays intact until the resume event
      // pops it.
      PushSet();
      StartMode(Hash("ROVING"));
      break;
    case core::kEvtIntermission:
      if (!core::IsNetClient()) PushSet();
      break;
    case core::kEvtResume:
      // A settings preview lies on top of the paused set, so it has to be popped first.
      if (preview != 0) {
        preview = 0;
        PopSet();
      }
      PopSet();
      // The camera setting may have changed while the set was covered, so the in-game shot is
      // started again from it.
      if (current() != nullptr && current()->in_game) UseSettingsCamera();
      break;
    case core::kEvtManualReplay:
      PushSet();
      StartMode(Hash("INSTANTREPLAY"));
      break;
    case core::kEvtPauseMenu:
      PopSet();
      break;
    case core::kEvtCameraRequest:
    case core::kEvtCameraRequestByShot: {
      if (event.type == core::kEvtCameraRequest && core::IsNetClient() && g_Director != nullptr)
        g_Director->KeepServerEvent(event);
      if (current() == nullptr) break;
      std::uint32_t mode = event.param5;
      // The shot state picks the mode for 0, 1 and 2 and overrides param5; a higher state keeps
      // the mode the event names.
      if (event.type == core::kEvtCameraRequestByShot) {
        spec_.shot_state = static_cast<std::uint8_t>(event.value >> 7);
        static const char* kByState[3] = {kGamePlayMode, "FACEOFF", "FIGHT"};
        if (spec_.shot_state < 3) mode = Hash(kByState[spec_.shot_state]);
      }
      if (mode != Hash(kGamePlayMode)) {
        StartMode(mode);
        current()->in_game = false;
        current()->preset = static_cast<std::int32_t>(event.param6 & 0xFF);
      } else {
        UseSettingsCamera();
        current()->in_game = true;
        current()->preset = 0;
      }
      current()->subject_override = event.team;
      break;
    }
    case core::kEvtCameraSettings: {
      // Only the first settings event pushes a set. Later ones restart the camera on that same
      // set, so one pop ends the preview.
      if (preview == 0) {
        PushSet();
        preview = 1;
      }
      const core::GameSetup* setup = core::g_GameSetup;
      // The order must match the in-game camera index, which picks the entry.
      const std::uint8_t zooms[6] = {
          setup ? setup->chase_zoom : std::uint8_t{128},     setup ? setup->default_zoom : std::uint8_t{128},
          setup ? setup->overhead_zoom : std::uint8_t{128},  setup ? setup->rafter_zoom : std::uint8_t{128},
          setup ? setup->broadcase_zoom : std::uint8_t{128}, setup ? setup->press_zoom : std::uint8_t{128}};
      // Widens a byte to a 16.16 fraction: 128 becomes 32768, exactly half, and 255 becomes 65280,
      // just under 1.
      SetZoomParameter(std::int32_t{zooms[InGameIndex()]} * 256);
      UseSettingsCamera();
      break;
    }
    case core::kEvtCameraPreviewEnds:
      preview = 0;
      PopSet();
      break;
    case core::kEvtCameraFallback:
      if (current() != nullptr) current()->fallback = event.param5;
      break;
    default:
      break;
  }
}

bool CameraManager::TestFrameWindow(const std::int32_t point[3], std::int32_t* closeness) const {
  const CameraSet* set = current();
  if (set == nullptr || scene_ == nullptr) return false;
  // The point in rink units with its fraction dropped.
  std::int32_t world[3];
  // A camera coordinate of 2.5 (163840) becomes 250 whole rink units, shifted back up to 16.16.
  // The shift rounds down, so negative fractions move away from zero.
  for (int i = 0; i < 3; ++i) world[i] = static_cast<std::int32_t>(((std::int64_t{point[i]} * 100) >> 16) << 16);
  std::int32_t screen[2];
  if (!scene_->ProjectWorldPointToScreen(world, screen)) return false;
  // Distances from the centre; a point far off the screen (its projection may saturate at
  // the int32 limits) counts as that far, which keeps the closeness arithmetic in range.
  static constexpr std::int64_t kFarOff = std::int64_t{1} << 29;
  const auto distance = [](std::int32_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(std::int64_t{v}), kFarOff));
  };
  const std::int32_t px = distance(screen[0]), py = distance(screen[1]);
  const std::int32_t hw = set->frame_half_width, hh = set->frame_half_height;
  const bool inside = px < hw && py < hh;
  if (closeness != nullptr) {
    // Where the ray from the centre through p leaves the window: by the side its angle
    // meets, against the angle of the window's corner.
    std::int32_t ex, ey;
    if (px == 0 && py == 0) {
      *closeness = kOne;
      return inside;
    }
    // Compares py/px with hh/hw by cross products, which avoids dividing by zero. With a window of
    // 400 by 300 and p at (200, 75), 30000 <= 60000, so the ray leaves by the side at (400, 150).
    // p is half way there, and the closeness is 0.5.
    if (static_cast<std::int64_t>(py) * hw <= static_cast<std::int64_t>(px) * hh) {
      ex = hw;
      ey = px != 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(py) * hw / px) : 0;
    } else {
      ey = hh;
      ex = py != 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(px) * hh / py) : 0;
    }
    const std::int32_t lp = core::Length2D(px, py), le = core::Length2D(ex, ey);
    *closeness = lp > le || le == 0 ? 0 : kOne - core::FixedDiv(lp, le);
  }
  return inside;
}

// ---- CameraSpec ---------------------------------------------------------------------

void CameraSpec::Request(std::uint32_t mode_hash, std::uint8_t post_as) {
  // There is one slot for a request: a later one before SendEvents replaces the earlier, and a
  // hash of 0 means none is waiting.
  requested_mode = mode_hash;
  post_as_127 = post_as;
  shot_state = 0;
}

void CameraSpec::RequestFight(std::int32_t a, std::int32_t b) {
  fighter_a = a;
  fighter_b = b;
  Request(Hash("FIGHT"), 1);
  // Has to follow Request, which resets the state to 0. State 2 is what OnEvent maps to the fight
  // mode.
  shot_state = 2;
}

bool CameraSpec::PlayersMiddle(std::int32_t out[2]) const {
  PresentScene* scene = manager_.scene();
  game::SnapshotSlots* slots = game::GetSnapshotSlots();
  if (scene == nullptr || slots == nullptr) return false;
  std::int64_t sum[2] = {};
  int count = 0;
  for (int slot = 0; slot < game::kOfficialSnapshotSlot; ++slot) {
    const game::SnapshotEntry* entry = slots->IsPresent(slot) ? slots->GetSlot(slot) : nullptr;
    FigurePose pose;
    // Slots without a drawn figure are left out of both the sum and the count, so they do not pull
    // the average toward the origin.
    if (entry == nullptr || entry->figure == 0 || !scene->GetFigurePose(entry->figure, pose)) continue;
    sum[0] += pose.x;
    sum[1] += pose.y;
    ++count;
  }
  // With nobody to average, out is left unwritten and the caller uses the puck's figure instead.
  if (count == 0) return false;
  for (int i = 0; i < 2; ++i) out[i] = CameraUnits(static_cast<std::int32_t>(sum[i] / count));
  return true;
}

int CameraSpec::HasSubject() const {
  // Code 0 asks for no subject, so the shot counts as resolved and no fallback is triggered.
  if (manager_.GetSubjectCode() == 0) return 1;
  return GetSubject(1, nullptr, false, false);
}

bool CameraSpec::FigureSubject(std::uint32_t figure, CameraSubject* out, bool want_look_at) const {
  PresentScene* scene = manager_.scene();
  FigurePose pose;
  if (scene == nullptr || figure == 0 || !scene->GetFigurePose(figure, pose)) return false;
  // A null out turns the call into a test of whether the figure has a pose.
  if (out == nullptr) return true;
  out->figure = figure;
  out->position[0] = CameraUnits(pose.x);
  out->position[1] = CameraUnits(pose.y);
  out->position[2] = CameraUnits(pose.z);
  std::copy(out->position, out->position + 3, out->second);
  out->team = (pose.state_word & 0x8000) != 0 ? 1 : 0;
  // Converts 1024 steps per turn to 65536 and shifts the zero by a quarter turn: heading 256
  // becomes 0, and heading 0 becomes 49152.
  out->heading = static_cast<std::int32_t>(((pose.heading & 0x3FF) - 256) * 64) & 0xFFFF;
  out->is_player = pose.kind == 1;
  std::copy(out->position, out->position + 3, out->look_at);
  if (!want_look_at) return true;
  std::int32_t p[3][3];
  if (out->is_player && scene->GetEntityWorldPoints(figure, p)) {
    // Look between the base and the upper body by how steeply the eye sees the figure.
    std::int32_t m[3], e[3], d0[3], dm[3];
    for (int i = 0; i < 3; ++i) {
      // Each point is halved before adding, so the sum of two large coordinates cannot overflow.
      m[i] = p[1][i] / 2 + p[2][i] / 2;
      e[i] = manager_.eye[i];
      d0[i] = (p[0][i] - e[i]) >> 8;
      dm[i] = (m[i] - e[i]) >> 8;
    }
    const std::int32_t l0 = core::Length3D(d0[0], d0[1], d0[2]), lm = core::Length3D(dm[0], dm[1], dm[2]);
    std::int32_t c = 65536;
    if (l0 != 0 && lm != 0) {
      std::int64_t dot = 0;
      for (int i = 0; i < 3; ++i) dot += (std::int64_t{d0[i]} * dm[i]) >> 16;
      const std::int32_t cosine =
          std::clamp(core::FixedDiv(static_cast<std::int32_t>(std::clamp<std::int64_t>(dot, -0x7FFFFFFF, 0x7FFFFFFF)),
                                    static_cast<std::int32_t>((std::int64_t{l0} * lm) >> 16)),
                     -kOne, kOne);
      // c falls as the angle at the eye between the lines to the base and to the upper body grows.
      // If the eye sits on either point, c stays 65536 and the middle is used.
      c = 65536 - core::FixedAcos(cosine);
    }
    std::int32_t world[3];
    for (int i = 0; i < 3; ++i) {
      const std::int32_t mid = m[i] / 2 + p[0][i] / 2;
      // An angle of up to 1967 looks at the middle of the body, one above 7865 at the base, and
      // the span of 5898 between them blends evenly. c = 60620 is 2949 above the lower bound, so
      // the look point is half way.
      if (c >= 63569) {
        world[i] = mid;
      } else if (c < 57671) {
        world[i] = p[0][i];
      } else {
        world[i] = p[0][i] + static_cast<std::int32_t>(std::int64_t{mid - p[0][i]} * (c - 57671) / 5898);
      }
      out->look_at[i] = world[i] / 100;
    }
  } else if (pose.kind == 2) {
    out->look_at[2] = 4 * kOne;
  }
  return true;
}

int CameraSpec::GetSubject(std::uint32_t code, CameraSubject* out, bool want_look_at, bool /*first*/) const {
  // Code 1 stands for the current set's own subject. Codes above 49 are refused before out is
  // touched; for the rest, out is first reset, so a failed lookup that stops before a figure is
  // read leaves a default subject.
  if (code == 1) code = manager_.GetSubjectCode();
  if (code > 49) return 0;
  auto fixed_point = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
    if (out != nullptr) {
      *out = CameraSubject{};
      out->position[0] = out->look_at[0] = out->second[0] = x;
      out->position[1] = out->look_at[1] = out->second[1] = y;
      out->position[2] = out->look_at[2] = out->second[2] = z;
    }
    return 1;
  };
  if (out != nullptr) *out = CameraSubject{};
  const game::Puck* puck = game::g_Puck;
  const game::GameController* gc = game::g_GameController;
  switch (code) {
    case 2:
      // The figure the manual replay follows.
      return FigureSubject(GetReplayManager().SubjectDrawnFigure(), out, want_look_at) ? 1 : 0;
    case 3:
    case 6: {
      if (puck == nullptr || puck->snapshot == nullptr) return 0;
      // A network client's hidden puck keeps the pose of the last frame that showed it
      // (the server's frames carry none while it is hidden), where the server's stands on
      // the faceoff spot: the middle of the players, lined up around it, stands in for it.
      constexpr std::uint32_t kPuckHidden = 64;
      std::int32_t middle[2];
      if ((puck->snapshot->flags & kPuckHidden) != 0 && core::IsNetClient() && PlayersMiddle(middle))
        return fixed_point(middle[0], middle[1], 0);
      if (!FigureSubject(puck->snapshot->figure, out, want_look_at)) return 0;
      // Codes 3 and 6 share the puck's figure, but 3 reports the carrier's side as the team, or 2
      // when nobody carries it.
      if (out != nullptr && code == 3) {
        out->team = puck->carrier != nullptr ? puck->carrier->side : 2;
      }
      return 1;
    }
    case 4: {
      // Without a controller the point falls back to the middle of the coordinates, so this code
      // always resolves.
      const std::int32_t x = gc != nullptr ? gc->fights[0].centre_x / 100 : 0;
      const std::int32_t y = gc != nullptr ? gc->fights[0].centre_y / 100 : 0;
      return fixed_point(x, y, 5 * kOne);
    }
    case 5: {
      const game::Player* focus = gc != nullptr ? gc->focus_player : nullptr;
      if (focus == nullptr || focus->snapshot == nullptr) return 0;
      return FigureSubject(focus->snapshot->figure, out, want_look_at) ? 1 : 0;
    }
    case 7:
      return fixed_point(51 * kOne, 0, 4 * kOne);
    case 8:
    case 9: {
      // The ends swap when side 0 attacks another end than in its first period.
      const game::Team* home = game::g_Teams[0];
      const bool switched = home != nullptr && home->end_flag != 0;
      // Code 8 starts at y = -86 and code 9 at +86; after a switch of ends the two trade places.
      std::int32_t y = 86 * kOne * (code == 8 ? -1 : 1);
      if (switched) y = -y;
      return fixed_point(0, y, 4 * kOne);
    }
    case 25: {
      if (puck == nullptr) return 0;
      // Follows the puck along the ice at a fixed height of 3, whatever its own height.
      return fixed_point(puck->x / 100, puck->y / 100, 3 * kOne);
    }
    case 27:
    case 28:
    case 39:
    case 40: {
      const std::int32_t side = (code == 28 || code == 40) ? 1 : 0;
      // Codes 27 and 28 ask for position 5 of sides 0 and 1, codes 39 and 40 for position 0.
      const std::int32_t position = code <= 28 ? 5 : 0;
      return FigureSubject(game::GetPlayerFigure(side, position), out, want_look_at) ? 1 : 0;
    }
    case 44:
    case 45: {
      const std::int32_t side = code == 44 ? 0 : 1;
      // The roster numbers come from RequestFight, and one outside the roster leaves the subject
      // unresolved.
      const std::int32_t roster = code == 44 ? fighter_a : fighter_b;
      if (roster < 0 || roster >= game::kRosterSize) return 0;
      return FigureSubject(game::GetOnIceFigure(side, roster), out, want_look_at) ? 1 : 0;
    }
    default: {
      // The other player codes name the players of the event the director presents.
      if (g_Director == nullptr || code < 29 || code > 51) return 0;
      const std::uint8_t player = g_Director->ResolveSubject(code);
      if (player == 255) return 0;
      // The top bit is the side and the low seven bits the roster number: 0x85 is side 1, number
      // 5. The value 255 was refused above as no player.
      return FigureSubject(game::GetOnIceFigure(player >> 7, player & 0x7F), out, want_look_at) ? 1 : 0;
    }
  }
}

}  // namespace present
