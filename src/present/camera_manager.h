#pragma once
// The camera manager: where the broadcast camera stands, what it looks at and how wide it
// sees, every frame of a match. A small stack of camera sets (live play, pause roving,
// instant replay, intermission), each running one mode of the camera database with an eye
// and a target camera and smoothed movers that glide the published pose. It listens for
// camera events, turns the game's requests into them, resolves subject codes to figures
// and points, and hands the view heading to the input layer. Fixed point throughout
// (16.16, 64-bit products), so a match replays exactly.
#include <cstdint>
#include <memory>

#include "core/evt_man.h"
#include "present/camera_database.h"

namespace core {
class Task;
}

namespace present {

class PresentScene;
class GameCamera;
class CameraManager;

// A one-dimensional smoothed follower: a cubic Hermite path from (start value, slope) to
// (goal value, slope) at step t, or a snap to the goal.
struct CameraMover {
  std::int32_t start_value = 0, start_slope = 0;
  std::int32_t value = 0, slope = 0;
  std::int32_t goal = 0, goal_slope = 0;
  std::int32_t t = 0;
  std::int32_t mode = 0;  // 0 or 1 interpolate; other values snap
  std::uint8_t snap = 0;
  std::uint8_t force_snap = 0;
  std::uint8_t spare = 0;
  std::uint8_t follow = 0;

  void Update();
  void SetFollow(std::int32_t step);
  void Rebase() {
    start_value = value;
    start_slope = slope;
  }
  // Goal and slope 0 in one step.
  void Aim(std::int32_t g) {
    goal = g;
    goal_slope = 0;
  }
};

// The records a mode offers one role, walked run by run.
class CameraSelector {
 public:
  explicit CameraSelector(int kind) : kind(kind) {}
  virtual ~CameraSelector() = default;
  void Clear() {
    list.count = 0;
    index = 0xFFFF;
    run = 0;
    current = nullptr;
  }

  CameraRecordList list;
  std::uint16_t index = 0xFFFF;
  std::uint16_t run = 0;
  const CameraRecord* current = nullptr;
  int kind;  // 0 eye, 1 target
  std::int32_t rechoose = 0;
  bool restart_both = false;
};

// One entry of the set stack.
struct CameraSet {
  explicit CameraSet(const CameraManager& manager);
  ~CameraSet();
  CameraSet(const CameraSet&) = delete;
  CameraSet& operator=(const CameraSet&) = delete;

  GameCamera* eye = nullptr;
  CameraMover eye_movers[3];
  GameCamera* target = nullptr;
  CameraMover target_movers[3];
  CameraMover fov_mover;
  std::unique_ptr<CameraSelector> eye_selector, target_selector;
  std::int32_t limits[4] = {};  // polar min, max, azimuth min, max
  std::int32_t limit_mode = 0;
  std::int32_t zoom_factor = 0x10000, zoom_near = 0, zoom_far = 0;
  bool zoom_active = false;
  std::int32_t frame_half_width = 0, frame_half_height = 0;
  std::uint32_t record_subject = 0;
  std::uint32_t subject_override = 1;
  std::int32_t preset = 0;
  std::int32_t saved_pose[7] = {};
  std::uint32_t fallback = 0;
  bool in_game = false;
};

// What GetSubject fills.
struct CameraSubject {
  std::uint32_t figure = 0;
  std::int32_t position[3] = {};  // camera units
  std::int32_t second[3] = {};
  std::int32_t team = 2;
  std::int32_t heading = 0;
  std::int32_t look_at[3] = {};
  bool is_player = false;
};

// The manager's request and subject part.
class CameraSpec {
 public:
  explicit CameraSpec(CameraManager& manager) : manager_(manager) {}
  // A mode by name hash; post-as-127 asks for the shot-state event.
  void Request(std::uint32_t mode_hash, std::uint8_t post_as_127);
  // The fight view of two fighters (roster indexes of sides 0 and 1).
  void RequestFight(std::int32_t fighter_a, std::int32_t fighter_b);
  // Non-zero when the code resolves.
  int GetSubject(std::uint32_t code, CameraSubject* out, bool want_look_at, bool first) const;
  int HasSubject() const;

  core::Task* tasks[4] = {};
  std::uint8_t shot_finished = 0;
  std::uint32_t requested_mode = 0;
  std::uint8_t post_as_127 = 0;
  std::uint8_t shot_state = 0;
  std::int32_t fighter_a = 0, fighter_b = 0;

 private:
  bool FigureSubject(std::uint32_t figure, CameraSubject* out, bool want_look_at) const;
  // The middle of the players on the ice (camera units, x and y); false without any.
  bool PlayersMiddle(std::int32_t out[2]) const;
  CameraManager& manager_;
};

// Where the published pose goes each frame besides the manager's own fields.
class CameraPosePublisher {
 public:
  virtual ~CameraPosePublisher() = default;
  // Eye and target in 16.16 rink units, the field of view as a 16-bit angle.
  virtual void Publish(const std::int32_t eye[3], const std::int32_t target[3], std::int32_t fov, bool valid) = 0;
};

class CameraManager {
 public:
  static constexpr int kStackDepth = 4;

  // Builds the database, the first set, the four tasks and the listener, and loads the
  // database. scene may be null (no figure resolves then).
  explicit CameraManager(PresentScene* scene, CameraPosePublisher* publisher = nullptr);
  ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  void PushSet();
  void PopSet();
  void StartMode(std::uint32_t hash);
  void UseSettingsCamera();
  void SetRecordSubject(std::uint32_t code);
  void SetSubjectOverride(std::uint32_t code);
  void SetDistancePreset(std::int32_t preset);
  std::uint32_t GetSubjectCode() const;
  void SetAngleLimits(std::int32_t mode, std::int32_t polar_min, std::int32_t polar_max, std::int32_t azimuth_min,
                      std::int32_t azimuth_max);
  void ClearAngleLimits();
  void SetZoomRange(std::int32_t near_factor, std::int32_t far_factor, std::int32_t parameter);
  void SetZoomParameter(std::int32_t p);
  void ClearZoom();
  // Deletes the role's camera, then builds one by the record's type (none for others).
  void CreateCamera(int kind, const CameraRecord* record);
  // Whether a point (camera units) lies inside the set's frame window on screen, and how
  // close to its middle (1 the centre, 0 the edge).
  bool TestFrameWindow(const std::int32_t point[3], std::int32_t* closeness) const;

  // The four tasks' bodies, public for the tests and the benchmark.
  void Update();      // "Cam Update"
  void Render();      // "Cam Render"
  void SpecUpdate();  // "CamSpecUpd"
  void SendEvents();  // "CamSendEvts"
  void OnEvent(const core::GameEvent& event);

  // Wrap-aware clamp of a 16-bit angle into [lo, hi] (hi below lo wraps).
  static std::int32_t ClampAngle(std::int32_t a, std::int32_t lo, std::int32_t hi, bool* clamped);

  CameraSet* current() const { return stack_[0]; }
  int depth() const;
  CameraDatabase& database() { return database_; }
  const CameraDatabase& database() const { return database_; }
  CameraSpec& spec() { return spec_; }
  const CameraSpec& spec() const { return spec_; }
  PresentScene* scene() const { return scene_; }
  std::uint32_t mode() const { return mode_; }
  // The in-game camera index 0 to 5 (an index outside uses entry 0).
  static int InGameIndex();

  // The published pose (16.16 rink units) and field of view (16-bit angle).
  std::int32_t eye[3] = {};
  std::int32_t target[3] = {};
  std::int32_t fov = 0;
  std::uint8_t pose_valid = 0;
  // Frames since the mode started, and since each role's list ended.
  std::int32_t frame_counter = 0;
  std::int32_t target_finished = 0, eye_finished = 0;
  std::uint8_t preview = 0;

 private:
  int UpdateSelector(CameraSelector& selector, GameCamera*& camera, int kind);
  void Choose(CameraSelector& selector, int kind);
  bool RunCamera(GameCamera* camera);
  void ApplyAngleLimits();
  void RunFallback();
  void Publish();

  CameraDatabase database_;
  CameraSpec spec_;
  CameraSet* stack_[kStackDepth] = {};
  PresentScene* scene_;
  CameraPosePublisher* publisher_;
  std::uint32_t mode_ = 0;  // the mode the current set last started
};

extern CameraManager* g_CameraManager;

}  // namespace present
