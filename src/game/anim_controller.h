#pragma once
// Playback of a figure's animation records. A controller holds two channels: the
// animation playing and the one blending in. Every frame it advances both, hands
// over from the old animation to the new one when the cross-fade is done, and calls
// the figure's event functor when the playing clip passes its event frame or ends.
// The renderer and the replay read the channels to pose the skeleton.
#include <cstdint>

#include "game/action_codes.h"
#include "game/anim_library.h"
#include "game/animated_figure.h"
#include "game/skeleton_pose.h"

namespace game {

class Actor;

// One playback channel: a record, the clip it plays and a time in frames.
struct AnimChannel {
  const AnimRecord* record = nullptr;
  int clip_index = kAnimClipNone;  // the replay snapshot stores it
  float time = 0.0f;               // in frames
  float phase = 0.0f;              // how far through the record's cycle, 0-1
  float rate = 1.0f;               // the value passed to AnimRecord::StepTime
  // Set when the channel was given no record: its next step reports the end once,
  // so a figure waiting for the end of an action that has no clip moves on.
  std::int32_t end_pending = 0;

  // No record, time and phase 0, rate 1; the clip index stays.
  void Reset();
  // Starts a record at its first frame with its own frame step as the rate; null
  // leaves the channel empty (rate 0, clip none) with its end pending.
  void SetRecord(const AnimRecord* r);
  // time := first frame + t when relative, else t; the cycle phase follows.
  void SetTime(float t, bool relative);
  // Advances one frame; returns an AnimStepResult.
  int Step();
  void CopyFrom(const AnimChannel& other) { *this = other; }
};

class AnimController {
 public:
  // Blend modes: counting blend frames, or following a weight set from outside
  // (replay playback).
  static constexpr int kBlendCountsFrames = 0;
  static constexpr int kBlendFollowsWeight = 1;
  static constexpr int kNoStepYet = 4;

  AnimController(Actor* owner, int blend_mode);
  // A controller without a figure (replays): weight-driven.
  AnimController();
  ~AnimController();
  AnimController(const AnimController&) = delete;
  AnimController& operator=(const AnimController&) = delete;

  // Starts a record with its event functor. With blend allowed and a cross-fade
  // possible, the record blends in on channel 1 in step with channel 0's cycle;
  // otherwise it replaces channel 0 at once. Speed scales the frame step (a larger
  // value plays slower).
  void Start(const AnimRecord* record, AnimEventFunctor callback, int blend_allowed, float speed);
  // Advances both channels by one frame; a non-zero speed sets the rates to the
  // records' frame steps times the speed, 0 leaves them.
  void Update(float speed);
  // Replay playback: the clips, times and blend weight of a recorded frame. Values
  // come from replay records and network peers and are bounded here.
  void SetActions(int clip0, float time0, int clip1, float time1, float weight);

  void AddRate(float delta);
  void ResetRates();
  // 0 skater, 1 goalie, 2 referee.
  int FigureType() const;
  // Inline: every frame's update and the active channel ask it several times.
  bool IsBlending() const {
    if (channel1.record == nullptr) return false;
    return blend_mode == kBlendCountsFrames ? blend_frames_left > 0 : blend_weight > 0.0f;
  }
  // The channel that shows: channel 1 while blending, else channel 0.
  const AnimChannel& ActiveChannel() const { return IsBlending() ? channel1 : channel0; }
  AnimChannel& ActiveChannel() { return IsBlending() ? channel1 : channel0; }
  bool IsPuckHandlingClip() const;
  bool InEventWindow() const;
  // Frames from the active channel's time to its event frame in the running
  // direction; -1 when the event frame is behind or there is no record.
  float TimeToEvent() const;
  void SetEventCallback(AnimEventFunctor functor) { callback = functor; }

  SkeletonPose& pose() { return pose_; }
  Actor* owner() const { return owner_; }

  AnimChannel channel0;
  AnimChannel channel1;
  int last_result = kNoStepYet;
  float blend_weight = 0.0f;
  float blend_step = 0.0f;
  std::uint16_t blend_frames_left = 0;
  AnimEventFunctor callback;
  std::int32_t mirror = 0;  // non-zero draws the figure mirrored
  int blend_mode = kBlendCountsFrames;
  int figure_type = 0;  // used in the weight-driven mode

 private:
  // Channel 0 takes over channel 1's state and the blend ends.
  void FinishBlend();

  Actor* owner_ = nullptr;
  SkeletonPose pose_;
};

}  // namespace game
