#pragma once
// Parametric motion for the figures' clips. A clip is a posture (how far the figure
// leans, crouches, turns, where its arms, legs, head and stick are) moved through time
// by one of a few generators:
//   hold    the posture, with a gentle sway when the clip loops
//   stride  the skating stride: legs push out in turn, arms swing against them
//   glide   knees sink and rise on a coasting skate
//   swing   the posture's "from" values become its "to" values fastest at the event
//           frame (a shot's release, a pass, a punch's contact), then settle back
//   act     eases from the "from" values to the "to" values by the event frame and
//           holds them, or eases back by the last frame with back=1
// Posture values (pitch, lean, crouch, twist, turn, tilt, roll, arm_l, arm_r, elbow_l,
// elbow_r, spread_l, spread_r, legs, head, stick, wrist_l, wrist_r) are degrees, drop
// the render units the pelvis sinks besides what the bent knees take; one number holds
// through the clip, "A:B" goes from A to B. Periodic generators end in their first
// pose, so looping clips close.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "o3d/procedural/rig_layout.h"

namespace o3d::procedural {

struct MotionSpec {
  std::string clip;
  Family family = Family::kSkater;
  std::string generator;
  std::map<std::string, std::pair<float, float>> posture;  // name -> from, to
  std::map<std::string, float> shape;                      // the generator's own numbers
  std::string where;                                       // "file:line" for errors
};

// Reads a motions file: one clip a line, "CLIP FAMILY GENERATOR name=value ...";
// '#' starts a comment. False with "file:line: message" on a bad line.
bool ParseMotions(const std::string& text, const std::string& file, std::vector<MotionSpec>* out, std::string* error);

// Where a clip plays. One clip may hold several motions end to end, each played by its
// own records (a pass to the side in frames 0-24, one upward in 24-48): each segment
// is made on its own, its event at its own frame.
struct ClipSegment {
  int first = 0;
  int last = 1;
  int event = 0;
  bool loop = false;
};
struct ClipTiming {
  int frames = 1;                     // the clip's last frame
  std::vector<ClipSegment> segments;  // rising, not overlapping; none: one segment over the clip
};

// One frame of a clip: each joint's angles in degrees (x, y, z) and the root's position.
struct PoseFrame {
  std::vector<std::array<float, 3>> angles;
  std::array<float, 3> root = {0, 0, 0};
};

// The measures of a rig the motion needs: where its pelvis stands, and its thigh and
// calf lengths, from which the pelvis sinks as the knees bend so the skates stay on
// the ice.
struct RigMeasures {
  std::array<float, 3> pelvis = {0, 0, 0};
  float thigh = 0;
  float calf = 0;
};

// Frames 0 to timing.frames of the clip. A frame outside every segment takes the
// pose of the nearest segment's end.
std::vector<PoseFrame> GenerateClip(const MotionSpec& spec, const ClipTiming& timing,
                                    const std::vector<JointSpec>& joints, const RigMeasures& rig);

}  // namespace o3d::procedural
