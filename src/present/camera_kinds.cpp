/*
 * Drives one broadcast camera shot from its decoded record: a fixed or tracking shot, a flown
 * path, a blend between position grids, or an orbit. The base constructor binds the camera to the
 * manager's current set as eye (role 0) or target, so movers points into shared state; only the
 * eye gets a field-of-view mover. Update sets the goals, with first true when a record needs its
 * setup, and UpdateMovers produces the positions. Path, grid and orbit run private movers and hand
 * the result to the shared ones. Positions and factors are 16.16 fixed point, and angles count
 * 65536 to a turn.
 */
#include "present/camera_kinds.h"

#include <algorithm>
#include <utility>

#include "core/fixed_math.h"
#include "core/game_setup.h"
#include "game/team.h"
#include "input/controller_manager.h"
#include "present/present_scene.h"
#include "render/scoreboard_snapshot.h"

namespace present {

namespace {

constexpr std::int32_t kOne = 0x10000;

// 16.16 product. The operands are 64-bit so that callers can pass the difference of two 32-bit
// values without overflow. The shift rounds down, not toward zero: Mul(-1, 1) is -1.
std::int32_t Mul(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a * b) >> 16); }

// The follow step of a percentage: (100 - p) / 100.
std::int32_t FollowStep(std::int32_t percent) {
  // 0 percent gives 65536, the whole distance in one step; 95 percent gives 5 * 65536 / 100 =
  // 3276, about a twentieth.
  return static_cast<std::int32_t>((100 - percent) * std::int64_t{kOne} / 100);
}

void ForceSnap(CameraMover* movers, int n) {
  for (int i = 0; i < n; ++i) movers[i].force_snap = 1;
}

// The zoom byte of the in-game camera chosen in the settings, as a 16.16 parameter.
std::int32_t SettingsZoomParameter() {
  const core::GameSetup* s = core::g_GameSetup;
  // Without settings the zoom sits in the middle: 128 * 256 is 0.5.
  if (s == nullptr) return 128 * 256;
  // The order must match the numbering of InGameIndex, which picks from this table unchecked and
  // so has to stay within 0 to 5.
  const std::uint8_t zooms[6] = {s->chase_zoom,  s->default_zoom,   s->overhead_zoom,
                                 s->rafter_zoom, s->broadcase_zoom, s->press_zoom};
  // A byte of 255 gives 65280, so the parameter stays just below 1.0.
  return std::int32_t{zooms[CameraManager::InGameIndex()]} * 256;
}

// Polar angle of a vector (0 straight up).
std::int32_t PolarOf(std::int32_t x, std::int32_t y, std::int32_t z) {
  const std::int32_t length = core::Length3D(x, y, z);
  // A zero vector has no direction; returning here also avoids dividing by its length.
  if (length == 0) return 0;
  // Rounding in the length or the quotient can push the ratio slightly past 1.0, where the arc
  // cosine is undefined, hence the clamp.
  return core::FixedAcos(std::clamp(core::FixedDiv(z, length), -kOne, kOne));
}

void SetLimitsOrNone(CameraManager& manager, std::int32_t mode, const std::uint16_t limits[4]) {
  // All four 0: the record sets no limits.
  if (limits[0] == 0 && limits[1] == 0 && limits[2] == 0 && limits[3] == 0) {
    manager.ClearAngleLimits();
    return;
  }
  manager.SetAngleLimits(mode, limits[0], limits[1], limits[2], limits[3]);
}

}  // namespace

// ---- GameCamera -------------------------------------------------------------------------

GameCamera::GameCamera(CameraManager& m, int r, const CameraRecord* rec, std::int32_t duration)
    : manager(m), role(r), record(rec) {
  // The set is looked up once, here, and the mover pointers stay tied to it for the camera's life.
  CameraSet& s = *manager.current();
  movers = role == 0 ? s.eye_movers : s.target_movers;
  fov_mover = role == 0 ? &s.fov_mover : nullptr;
  if (role == 0) {
    // Limits and zoom belong to the manager and would otherwise carry over from the previous eye.
    // Derived constructors run after this one, so a zoom range they set survives.
    manager.ClearAngleLimits();
    manager.ClearZoom();
    fov_mover->snap = 1;
    s.frame_half_width = record->GetFrameHalfWidth();
    s.frame_half_height = record->GetFrameHalfHeight();
    BindEye();
  }
  for (int i = 0; i < 3; ++i) movers[i].snap = 1;
  // A duration of 0 becomes -1, which the fixed and orbit cameras read as a shot that holds its
  // start values.
  countdown = duration != 0 ? duration : -1;
}

// Applies the scene-wide effects of the eye record's flags. It runs at construction and again
// whenever a path moves on, because each node carries its own flags. Both outcomes are written, so
// a clear flag undoes what the previous record set.
void GameCamera::BindEye() {
  render::GetScoreboardSnapshot().SetShown((record->flags & kFlagScoreboard) != 0 ? 1 : 0);
  if (PresentScene* scene = manager.scene()) scene->SetSceneFlag((record->flags & kFlagScene) != 0 ? 1 : 0);
  if ((record->flags & kFlagLockOctant) != 0) {
    static constexpr std::int32_t kDegrees[4] = {90, 45, 0, 315};
    // Bits 8-9 choose the angle: 1 gives 45 degrees, or 45 * 65536 / 360 = 8192. The -1 passed in
    // the other branch cannot come out of this table.
    input::LockControlViewAngle(kDegrees[(record->flags >> 8) & 3] * 65536 / 360);
  } else {
    input::LockControlViewAngle(-1);
  }
}

// Only the three position movers advance here; the field-of-view mover is left alone. The grid
// camera has its own version, which writes blended values instead.
void GameCamera::UpdateMovers() {
  for (int i = 0; i < 3; ++i) movers[i].Update();
}

// 1 - countdown / duration: how far through the shot.
std::int32_t GameCamera::StepOfCountdown(std::int32_t duration) const {
  // A missing or negative duration counts as a finished shot, which also keeps the division below
  // from dividing by zero.
  if (duration <= 0) return kOne;
  // With duration 120 and countdown 30 this is 65536 - 16384 = 49152, or 0.75.
  return kOne - static_cast<std::int32_t>(std::int64_t{countdown} * kOne / duration);
}

// ---- fixed or tracking --------------------------------------------------------------------

GameCameraKind0::GameCameraKind0(CameraManager& m, int r, const CameraRecord* rec)
    : GameCamera(m, r, rec, rec->fixed.duration) {}

// The first call sets follow steps, field of view and limits; later calls refresh only the goals.
// Without options bit 0 a subject is read on the first call alone, so the camera keeps looking
// where the subject was when the shot began.
void GameCameraKind0::Update(bool first) {
  const FixedCameraRecord& r = record->fixed;
  const bool eye = role == 0;
  if (first) {
    for (int i = 0; i < 3; ++i) {
      if (r.subject == 0) {
        movers[i].Aim(r.position[i]);
        movers[i].snap = 1;
      } else {
        movers[i].SetFollow(FollowStep(r.follow));
      }
    }
    if (eye) {
      fov_mover->start_value = fov_mover->value = r.fov_start;
      fov_mover->start_slope = 0;
      fov_mover->follow = 0;
      // An open-ended shot holds fov_start. A timed one runs from fov_start to fov_end, driven by
      // t at the end of this method.
      if (countdown == -1) {
        fov_mover->Aim(r.fov_start);
        fov_mover->snap = 1;
      } else {
        fov_mover->Aim(r.fov_end);
        fov_mover->snap = 0;
      }
      SetLimitsOrNone(manager, 1, r.limits);
    } else {
      manager.SetRecordSubject(r.subject);
    }
  }
  // This test comes first: a target with options bit 1 stays on the record's position even when
  // the record names a subject.
  if (!eye && (r.options & 2) != 0) {
    for (int i = 0; i < 3; ++i) movers[i].Aim(r.position[i]);
  } else if (r.subject != 0 && ((r.options & 1) != 0 || first)) {
    CameraSubject subject;
    const bool resolved = manager.spec().GetSubject(1, &subject, true, first) != 0;
    // If the subject cannot be resolved, the record's own position stands in, so the goal is never
    // left unset.
    for (int i = 0; i < 3; ++i) movers[i].Aim(resolved ? subject.look_at[i] : r.position[i]);
  }
  if (first) {
    ForceSnap(movers, 3);
    if (fov_mover != nullptr) fov_mover->force_snap = 1;
  }
  if (fov_mover != nullptr && countdown >= 0) fov_mover->t = StepOfCountdown(r.duration);
}

// ---- path ---------------------------------------------------------------------------------

GameCameraKind1::GameCameraKind1(CameraManager& m, int r, const CameraRecord* rec)
    : GameCamera(m, r, rec, std::max<std::int32_t>(rec->path.duration, 1)) {}

// The private movers fly the curve and the shared movers copy it. A node's duration is the time
// taken to arrive at it: a starting node holds still for its duration, then each continuation
// flies from the current position to its own.
void GameCameraKind1::Update(bool first) {
  const PathNodeRecord& r = record->path;
  const CameraDatabase& db = manager.database();
  if (first) {
    if ((record->flags & kFlagLinkedOnly) == 0) {
      if (role == 1) manager.SetRecordSubject(0);
      for (int i = 0; i < 3; ++i) {
        own[i].start_value = own[i].value = r.position[i];
        own[i].start_slope = own[i].slope = 0;
        own[i].Aim(r.position[i]);
      }
      if (fov_mover != nullptr) {
        fov_mover->start_value = fov_mover->value = r.fov_start;
        fov_mover->start_slope = 0;
        fov_mover->Aim(r.fov_end);
      }
    } else {
      // A continuation: the path passes through this node with the neighbours' slope.
      const CameraRecord* prev = previous != 0 ? db.FindRecord(previous) : nullptr;
      // A neighbour that is not a path node has no valid path fields, so it is treated as absent.
      if (prev != nullptr && prev->type() != kRecordPath) prev = nullptr;
      // Links work in both directions. If a node has next A and alternative C, arriving from A
      // leads to C, and arriving from C leads to A.
      std::uint32_t next_id = r.next == previous ? r.alternative : r.next;
      const CameraRecord* next = next_id != 0 ? db.FindRecord(next_id) : nullptr;
      if (next != nullptr && next->type() != kRecordPath) next = nullptr;
      for (int i = 0; i < 3; ++i) {
        // The leg starts from wherever the camera is now, which keeps the motion continuous across
        // the node change.
        own[i].Rebase();
        own[i].goal = r.position[i];
        std::int64_t slope = 0;
        if (prev != nullptr && next != nullptr) {
          // Half the distance between the neighbours, scaled by a percentage. With prev at 0, next
          // at 40 and a scale of 50, the slope is 20 * 50 / 100 = 10. The last node has no next
          // and uses the distance from prev; without prev the slope stays 0.
          slope = (std::int64_t{next->path.position[i]} - prev->path.position[i]) / 2;
        } else if (prev != nullptr) {
          slope = std::int64_t{r.position[i]} - prev->path.position[i];
        }
        own[i].goal_slope = static_cast<std::int32_t>(slope * r.tangent_scale / 100);
      }
      if (fov_mover != nullptr) {
        fov_mover->Rebase();
        // On a continuation fov_start is the value to arrive at, and fov_end is not read. Zero
        // means the node asks for no change of goal.
        if (r.fov_start != 0) fov_mover->Aim(r.fov_start);
      }
    }
    for (CameraMover& m : own) {
      m.snap = 0;
      m.follow = 0;
    }
    // The private movers already smooth the flight, so the shared ones must follow them exactly; a
    // second easing would lag behind the path.
    for (int i = 0; i < 3; ++i) movers[i].snap = 1;
    if (fov_mover != nullptr) {
      fov_mover->snap = 0;
      fov_mover->follow = 0;
    }
  }
  // At countdown 0 this is exactly 1.0, so the camera lands on the node before the code below
  // switches to the next one.
  const std::int32_t t = StepOfCountdown(std::max<std::int32_t>(r.duration, 1));
  for (CameraMover& m : own) {
    m.t = t;
    m.Update();
  }
  if (fov_mover != nullptr) fov_mover->t = t;
  for (int i = 0; i < 3; ++i) {
    movers[i].goal = own[i].value;
    movers[i].goal_slope = own[i].slope;
  }
  if (countdown != 0) return;
  // The node is flown: on to the next one, or the path ends. A link to anything but a
  // path node ends it too.
  const std::uint32_t next_id = r.next == previous ? r.alternative : r.next;
  const CameraRecord* next = next_id != 0 ? db.FindRecord(next_id) : nullptr;
  if (next == nullptr || next->type() != kRecordPath) {
    ended = true;
    return;
  }
  // Must be stored before record is replaced: the next node uses it both to pick its direction and
  // to compute its slope.
  previous = record->id;
  record = next;
  // Asks for the setup part of Update to run again, now for the new node.
  first_frame = true;
  if (next->path.duration != 0) countdown = next->path.duration;
  if (role == 0) BindEye();
}

// ---- grid -----------------------------------------------------------------------------------

GridSample EvaluateGrid(const CameraGrid& grid, std::int32_t x, std::int32_t y) {
  GridSample out;
  const int columns = grid.columns, rows = grid.rows;
  // Fewer than two columns or rows would make a spacing divide by zero, and too few cells would
  // read past the vector. Such a grid yields a default sample.
  if (columns < 2 || rows < 2 || grid.cells.size() < static_cast<std::size_t>(columns) * rows) return out;
  // The upper bound is one unit short of the edge, so that the border falls in the last cell
  // rather than beyond it.
  x = std::clamp(x, -49 * kOne, 49 * kOne - 1);
  y = std::clamp(y, -100 * kOne, 100 * kOne - 1);
  // Eight columns are 98 / 7 = 14 apart. For x = 0, ux is 49, so i is 3 and fx is (49 - 42) / 14 =
  // 0.5.
  const std::int32_t dx = core::FixedDiv(98 * kOne, (columns - 1) * kOne);
  const std::int32_t dy = core::FixedDiv(200 * kOne, (rows - 1) * kOne);
  const std::int32_t ux = x + 49 * kOne, uy = y + 100 * kOne;
  // The clamp is still needed: with four columns 98 / 3 rounds down, and a point at the far edge
  // can then divide to index 3. The neighbour at i + 1 must exist, so columns - 2 is the highest
  // index allowed.
  const int i = std::clamp(static_cast<int>(ux / dx), 0, columns - 2);
  const int j = std::clamp(static_cast<int>(uy / dy), 0, rows - 2);
  const std::int32_t fx = std::clamp(core::FixedDiv(ux - i * dx, dx), 0, kOne);
  const std::int32_t fy = std::clamp(core::FixedDiv(uy - j * dy, dy), 0, kOne);
  const GridCell& c00 = grid.At(i, j);
  const GridCell& c10 = grid.At(i + 1, j);
  const GridCell& c01 = grid.At(i, j + 1);
  const GridCell& c11 = grid.At(i + 1, j + 1);
  // Interpolates along x on both rows, then along y between the two results.
  auto blend = [&](std::int32_t v00, std::int32_t v10, std::int32_t v01, std::int32_t v11) {
    const std::int32_t near_row = v00 + Mul(std::int64_t{v10} - v00, fx);
    const std::int32_t far_row = v01 + Mul(std::int64_t{v11} - v01, fx);
    return near_row + Mul(std::int64_t{far_row} - near_row, fy);
  };
  out.position[0] = blend(c00.x, c10.x, c01.x, c11.x);
  out.position[1] = blend(c00.y, c10.y, c01.y, c11.y);
  out.position[2] = blend(c00.z, c10.z, c01.z, c11.z);
  out.fov = blend(c00.fov, c10.fov, c01.fov, c11.fov);
  // The bytes are raised to 16.16 before blending to keep fractions. The blended percentage then
  // becomes a step: 25 percent gives 0.75.
  const std::int32_t percent = blend(c00.follow * kOne, c10.follow * kOne, c01.follow * kOne, c11.follow * kOne);
  out.follow = core::FixedDiv(100 * kOne - percent, 100 * kOne);
  const std::int32_t w =
      blend((c00.window & 15) * kOne, (c10.window & 15) * kOne, (c01.window & 15) * kOne, (c11.window & 15) * kOne);
  const std::int32_t h =
      blend((c00.window >> 4) * kOne, (c10.window >> 4) * kOne, (c01.window >> 4) * kOne, (c11.window >> 4) * kOne);
  // A nibble reaches 15 at most, so a half size never exceeds 15 / 30 = 0.5.
  out.half_width = w / 30;
  out.half_height = h / 30;
  return out;
}

GameCameraKind2::GameCameraKind2(CameraManager& m, int r, const CameraRecord* rec)
    : GameCamera(m, r, rec, rec->grid.duration) {
  const GridCameraRecord& g = record->grid;
  // Zoom factors of 0 name no zoom.
  if (role == 0 && (g.zoom_near != 0 || g.zoom_far != 0)) {
    // Has to follow the base constructor, which clears the zoom.
    manager.SetZoomRange(g.zoom_near, g.zoom_far, SettingsZoomParameter());
  }
  CameraSubject subject;
  const bool resolved = manager.spec().GetSubject(1, &subject, false, true) != 0;
  // Starts at rest in state 1, 2 or 3, so a new shot does not open with a blend.
  state = PossessionInput(&subject, resolved, false);
  last_mirrored = manager.database().IsGridMirrored(GridId(g.grid_loose));
}

// An id of 0 means the record gives no grid for that case and the fallback is used.
std::uint32_t GameCameraKind2::GridId(std::uint32_t id) const { return id != 0 ? id : record->grid.grid_fallback; }

// Reduces the play to 3 for no team, 1 for a team whose end_flag is 0, and 2 for the other end or
// a missing team object. With mirror_swap, a mirrored loose grid exchanges 1 and 2 through 3 - s,
// while 3 is unaffected. Previews skip the exchange.
std::int32_t GameCameraKind2::PossessionInput(const CameraSubject* subject, bool resolved, bool mirror_swap) const {
  std::int32_t s = 3;
  const std::int32_t team = resolved && subject != nullptr ? subject->team : 2;
  if (team == 0 || team == 1) {
    const game::Team* t = game::g_Teams[team];
    s = t != nullptr && t->end_flag == 0 ? 1 : 2;
  }
  if (mirror_swap && s != 3 && manager.preview == 0 &&
      manager.database().IsGridMirrored(GridId(record->grid.grid_loose))) {
    s = 3 - s;
  }
  return s;
}

// Starts a blend without a visible jump. Tracker b takes over the position shown so far, and blend
// 0 displays b alone, while a is free to snap to its new grid. The copy must come before a moves.
void GameCameraKind2::Transition(std::int32_t to) {
  blend = 0;
  for (int i = 0; i < 3; ++i) {
    b.movers[i].value = a.movers[i].value;
    b.movers[i].slope = 0;
    a.movers[i].force_snap = 1;
  }
  state = to;
}

// Turns a running blend round without moving the camera. With a at 10, b at 0 and blend 0.25 the
// output is 2.5; afterwards a is 0, b is 10 and blend is 0.75, which again gives 10 - 7.5 = 2.5.
void GameCameraKind2::Reversal(std::int32_t to) {
  blend = kOne - blend;
  for (int i = 0; i < 3; ++i) std::swap(a.movers[i].value, b.movers[i].value);
  state = to;
}

// State machine over the grids. States 1, 2 and 3 rest on the first end, second end and loose
// grid; 4 and 5 blend from the first end to loose and back, 6 and 7 do the same for the second
// end. A change of ends therefore passes through the loose grid. ga_ is the grid being approached
// and gb_ the one being left.
void GameCameraKind2::Step(std::int32_t s) {
  const GridCameraRecord& g = record->grid;
  const std::uint32_t g1 = GridId(g.grid_end0), g2 = GridId(g.grid_end1), g3 = GridId(g.grid_loose);
  auto grids = [&](std::uint32_t ga, std::uint32_t gb) {
    ga_ = ga;
    gb_ = gb;
  };
  switch (state) {
    case 1:
      if (s == 1) {
        // At rest tracker b is not used, so gb_ keeps its old value.
        grids(g1, gb_);
      } else {
        Transition(4);
        grids(g3, g1);
      }
      break;
    case 2:
      if (s == 2) {
        grids(g2, gb_);
      } else {
        Transition(6);
        grids(g3, g2);
      }
      break;
    case 3:
      if (s == 1) {
        Transition(5);
        grids(g1, g3);
      } else if (s == 2) {
        Transition(7);
        grids(g2, g3);
      } else {
        grids(g3, gb_);
      }
      break;
    case 4:
      if (s == 1) {
        Reversal(5);
        grids(g1, g3);
      } else {
        grids(g3, g1);
        // When both ids name the same grid there is nothing to blend, so the state settles at
        // once.
        if (g3 == g1 || blend >= kOne) {
          state = 3;
        } else {
          // A loose puck drifts over slowly, 327 / 65536 or about 200 steps. If the other end's
          // input arrives, 1310 shortens it to about 50, since the blend toward that end can only
          // start from state 3.
          blend += s == 2 ? 1310 : 327;
        }
      }
      break;
    case 5:
      // The blend toward G1 goes on only while s is 1: the other end or a loose puck turns it back toward G3.
      if (s != 1) {
        Reversal(4);
        grids(g3, g1);
      } else {
        if (blend < kOne) {
          blend += 1310;
        } else {
          state = 1;
        }
        grids(g1, g3);
      }
      break;
    case 6:
      if (s == 2) {
        Reversal(7);
        grids(g2, g3);
      } else {
        grids(g3, g2);
        if (g3 == g2 || blend >= kOne) {
          state = 3;
        } else {
          blend += s == 1 ? 1310 : 327;
        }
      }
      break;
    case 7:
      if (s != 2) {
        Reversal(6);
        grids(g3, g2);
      } else {
        if (blend < kOne) {
          blend += 1310;
        } else {
          state = 2;
        }
        grids(g2, g3);
      }
      break;
    default:
      state = s;
      grids(s == 1 ? g1 : s == 2 ? g2 : g3, gb_);
      break;
  }
}

void GameCameraKind2::LoadGrid(GridTracker& tracker, std::uint32_t id) {
  // Looks a grid up only when the id changes, or again if the last lookup found nothing. The
  // tracker keeps a pointer into the database, so its grids must not be reloaded while it is held.
  if (tracker.grid_id == id && (tracker.grid != nullptr || id == 0)) return;
  tracker.grid_id = id;
  tracker.grid = manager.database().GetGrid(id);
}

// Samples the tracker's grid at the given point and turns the result into mover goals. The follow
// step is the grid's own step times a factor k that depends on where the subject lies in the frame
// window.
void GameCameraKind2::ApplyTracker(GridTracker& tracker, bool first, std::int32_t x, std::int32_t y) {
  const GridCameraRecord& g = record->grid;
  if (first) {
    ForceSnap(tracker.movers, 3);
    if (role == 0) {
      fov_mover->force_snap = 1;
      SetLimitsOrNone(manager, 2, g.limits);
    }
  }
  if (tracker.grid == nullptr) return;  // no grid: the movers stay where they are
  const GridSample sample = EvaluateGrid(*tracker.grid, x, y);
  CameraSet& s = set();
  if (role == 0) {
    s.frame_half_width = sample.half_width;
    s.frame_half_height = sample.half_height;
  }
  std::int32_t k = kOne;
  if (!first) {
    CameraSubject subject;
    std::int32_t closeness = 0;
    if (manager.spec().GetSubject(1, &subject, false, false) != 0 &&
        manager.TestFrameWindow(subject.position, &closeness)) {
      // Above 0.5 the factor is 0.05; below that it rises linearly to 1.0 at closeness 0. A
      // closeness of 0.25 gives 0.05 + 0.95 * 0.5 = 0.525. Where the window test fails, k stays
      // 1.0 and the grid's full step applies.
      k = closeness > kOne / 2 ? 3276 : 3276 + Mul(62260, core::FixedDiv(kOne / 2 - closeness, kOne / 2));
    }
  }
  for (int i = 0; i < 3; ++i) tracker.movers[i].Aim(sample.position[i]);
  const std::int32_t step = Mul(sample.follow, k);
  for (CameraMover& m : tracker.movers) m.SetFollow(step);
  if (role == 0) fov_mover->Aim(sample.fov);
  // Mirroring moves the goals to the other side, so the tracker cuts there instead of sweeping
  // across.
  if (manager.database().IsGridMirrored(GridId(g.grid_loose)) != last_mirrored) ForceSnap(tracker.movers, 3);
}

void GameCameraKind2::Update(bool first) {
  const GridCameraRecord& g = record->grid;
  if (role == 1 && first) manager.SetRecordSubject(g.subject != 0 ? g.subject : 3);
  CameraSubject subject;
  const bool resolved = manager.spec().GetSubject(1, &subject, false, first) != 0;
  // An unresolved subject is replaced by the centre of the grid area.
  const std::int32_t x = resolved ? subject.position[0] : 0;
  const std::int32_t y = resolved ? subject.position[1] : 0;
  // Step chooses ga_ and gb_, so it has to run before the trackers are loaded.
  Step(PossessionInput(&subject, resolved, true));
  LoadGrid(a, ga_);
  ApplyTracker(a, first, x, y);
  if (state >= 4 && state <= 7) {
    LoadGrid(b, gb_);
    // In these two states b is leaving the loose grid and is sampled at the subject's second
    // point, not its position.
    const bool second = state == 5 || state == 7;
    ApplyTracker(b, first, second && resolved ? subject.second[0] : x, second && resolved ? subject.second[1] : y);
  }
  // Updated last, so that both trackers compare against the previous frame's flag and snap
  // together.
  last_mirrored = manager.database().IsGridMirrored(GridId(g.grid_loose));
}

void GameCameraKind2::UpdateMovers() {
  for (CameraMover& m : a.movers) m.Update();
  const bool blending = state >= 4 && state <= 7;
  if (blending) {
    for (CameraMover& m : b.movers) m.Update();
  }
  for (int i = 0; i < 3; ++i) {
    const std::int32_t av = a.movers[i].value;
    // Blend 0 shows b and 1.0 shows a, the convention that Transition and Reversal depend on. The
    // shared movers are written directly and get no easing of their own.
    movers[i].value = blending ? b.movers[i].value + Mul(std::int64_t{av} - b.movers[i].value, blend) : av;
    movers[i].slope = 0;
  }
}

void GameCameraKind2::Mirror() {
  const GridCameraRecord& g = record->grid;
  std::uint32_t done[3] = {};
  int n = 0;
  for (std::uint32_t id : {g.grid_end0, g.grid_end1, g.grid_loose}) {
    // One grid may serve several cases, and mirroring it twice would restore it. With ids 5, 5 and
    // 7, grids 5 and 7 are flipped once each.
    if (id == 0 || std::find(done, done + n, id) != done + n) continue;
    done[n++] = id;
    manager.database().MirrorGrid(id);
  }
}

// ---- orbit ----------------------------------------------------------------------------------

GameCameraKind4::GameCameraKind4(CameraManager& m, int r, const CameraRecord* rec)
    : GameCamera(m, r, rec, rec->orbit.duration) {}

// Moves radius, polar and azimuth with private movers, converts them to an offset and adds it to
// the centre. Those movers advance at the end, so apart from the first call the position comes
// from the values left by the previous one.
void GameCameraKind4::Update(bool first) {
  const OrbitCameraRecord& r = record->orbit;
  const bool man = manual();
  CameraMover* spherical[3] = {&radius, &polar, &azimuth};
  if (first) {
    if (role == 1) manager.SetRecordSubject(r.subject);
    movers[0].snap = 1;
    movers[1].snap = 1;
    // x and y follow the orbit exactly, while the height eases by about a tenth per step.
    movers[2].SetFollow(6553);
    if (!man) {
      // Both arrays must keep the order of spherical: radius, polar, azimuth.
      const std::int32_t starts[3] = {r.word8, r.word24, r.word16};
      const std::int32_t ends[3] = {r.word12, r.word28, r.azimuth_end};
      for (int i = 0; i < 3; ++i) {
        CameraMover& m = *spherical[i];
        m.start_value = m.value = starts[i];
        m.start_slope = m.slope = 0;
        m.follow = 0;
        m.snap = 0;
        m.Aim(countdown == -1 ? starts[i] : ends[i]);
        if (countdown == -1) m.force_snap = 1;
      }
      if (fov_mover != nullptr) {
        fov_mover->start_value = fov_mover->value = r.fov_start;
        fov_mover->start_slope = 0;
        fov_mover->follow = 0;
        fov_mover->Aim(countdown == -1 ? r.fov_start : r.word32);
        fov_mover->snap = countdown == -1 ? 1 : 0;
      }
    } else {
      // A manual record stores different quantities in the same words: here they are polar,
      // azimuth and radius.
      polar.Aim(r.word8);
      azimuth.Aim(r.word12);
      radius.Aim(r.word16);
      for (CameraMover* m : spherical) {
        m->SetFollow(19660);
        m->force_snap = 1;
      }
      fov_mover->Aim(r.fov_start);
      fov_mover->snap = 1;
    }
    ForceSnap(movers, 3);
    if (fov_mover != nullptr) fov_mover->force_snap = 1;
    // Makes the values current before the conversion below reads them on this same call.
    for (CameraMover* m : spherical) m->Update();
  }
  std::int32_t centre[3] = {r.centre[0], r.centre[1], r.centre[2]};
  CameraSubject subject;
  if (r.subject != 0 && manager.spec().GetSubject(1, &subject, true, first) != 0) {
    // The subject's position replaces the record's centre; if it cannot be resolved, the record's
    // centre stays.
    std::copy(subject.position, subject.position + 3, centre);
    if (!man) {
      heading.Aim(subject.heading);
      if (first) {
        heading.SetFollow(FollowStep(r.heading_follow()));
        heading.force_snap = 1;
      }
      heading.Update();
    }
  }
  const std::int32_t offset = (r.options & 1) != 0 ? heading.value : 0;
  if (!man && countdown >= 0) {
    const std::int32_t t = StepOfCountdown(r.duration);
    for (CameraMover* m : spherical) m->t = t;
    if (fov_mover != nullptr) fov_mover->t = t;
  }
  core::FixedVec3 v;
  core::SphericalToCartesian({radius.value, azimuth.value + offset, polar.value}, v);
  const std::int32_t offsets[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) movers[i].Aim(centre[i] + offsets[i]);
  if (man) {
    // Pushed beyond the boards the camera rises, so it never looks through the glass.
    const std::int32_t gx = movers[0].goal, gy = movers[1].goal, gz = movers[2].goal;
    const std::int32_t ex = std::max(0, std::abs(gx) - 44 * kOne);
    const std::int32_t ey = std::max(0, std::abs(gy) - 95 * kOne);
    if (ex > 1 || ey > 1) {
      // The sine of 26394 is the cosine of 10010, a quarter turn (16384) apart, so the quotient is
      // the tangent of 55 degrees, about 1.43. At x = 54 the camera is 10 beyond the limit and
      // needs a height of about 14.3.
      const std::int32_t tan55 = core::FixedDiv(core::FixedSin(10010), core::FixedSin(26394));
      const std::int32_t min_height = Mul(std::max(ex, ey), tan55);
      if (gz < min_height) polar.Aim(PolarOf(gx - centre[0], gy - centre[1], min_height - centre[2]));
    }
    // Aiming at 5 when the height drops below 4 leaves a margin. Only the polar goal changes, so
    // the camera eases up over the following frames.
    if (gz < 4 * kOne) polar.Aim(PolarOf(gx - centre[0], gy - centre[1], 5 * kOne - centre[2]));
  }
  for (CameraMover* m : spherical) m->Update();
}

// The manual controls move the goal rather than the current value, so repeated steps add up while
// the camera is still catching up. They need a manual record, because only there do these words
// hold step sizes.
void GameCameraKind4::PolarDown() { polar.Aim(std::max(polar.goal - record->orbit.word24, record->orbit.polar_min)); }
void GameCameraKind4::PolarUp() { polar.Aim(std::min(polar.goal + record->orbit.word24, record->orbit.polar_max)); }
// Azimuth has no bounds, so the camera can circle freely.
void GameCameraKind4::AzimuthDown() { azimuth.Aim(azimuth.goal - record->orbit.word28); }
void GameCameraKind4::AzimuthUp() { azimuth.Aim(azimuth.goal + record->orbit.word28); }

// The radius step shrinks toward the near end: 0.1 + 0.9 x how far out the camera is.
std::int32_t GameCameraKind4::ZoomStep() const {
  const OrbitCameraRecord& r = record->orbit;
  const std::int64_t span = std::int64_t{r.radius_max} - r.radius_min;
  // An empty or inverted range would divide by zero or flip the sign.
  if (span <= 0) return r.word32;  // a factor of 1.0
  const std::int32_t fraction = static_cast<std::int32_t>((std::int64_t{radius.value} - r.radius_min) * kOne / span);
  // Halfway out the factor is 0.1 + 0.9 * 0.5 = 0.55, so a step of 10 becomes 5.5. At radius_min a
  // tenth remains, so zooming out again is still possible.
  return Mul(r.word32, 6553 + Mul(58982, fraction));
}

void GameCameraKind4::ZoomIn() { radius.Aim(std::max(radius.goal - ZoomStep(), record->orbit.radius_min)); }
void GameCameraKind4::ZoomOut() { radius.Aim(std::min(radius.goal + ZoomStep(), record->orbit.radius_max)); }

}  // namespace present
