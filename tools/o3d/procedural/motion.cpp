/*
 * Turns lines of a motions table into specs, and each spec into one pose per frame. ParseMotions
 * accepts only generators, shape numbers and posture names found in the tables at the top, and
 * GenerateClip counts on that, since it reads shape numbers with at(), which throws on a missing
 * one. For each frame GenerateClip picks the segment, turns time into a blend s, mixes the posture
 * by it, and adds the generator's own movement to the same Pose. The pelvis sink must come last,
 * because it reads the finished thigh and calf angles.
 */
#include "o3d/procedural/motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace o3d::procedural {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// ApplyPosture has to read each of these by the same spelling. A name added here alone would parse
// but move nothing.
const char* const kPostureNames[] = {"pitch", "lean",  "crouch", "twist",   "turn",    "tilt",     "roll",
                                     "drop",  "arm_l", "arm_r",  "elbow_l", "elbow_r", "spread_l", "spread_r",
                                     "legs",  "head",  "stick",  "wrist_l", "wrist_r"};
const char* const kGenerators[] = {"hold", "stride", "glide", "swing", "act"};
// Each generator's own numbers and their defaults.
const std::map<std::string, std::map<std::string, float>>& ShapeDefaults() {
  // The inner keys also decide which numbers a line may set: ParseMotions treats a name as a shape
  // number only if it is already in the copied defaults. A number that GenerateClip asks for must
  // therefore be listed here.
  static const std::map<std::string, std::map<std::string, float>> d = {
      {"hold", {{"sway", 2}}},
      {"stride", {{"stride", 30}, {"arms", 15}, {"bob", 1}, {"cycles", 1}}},
      {"glide", {{"glide", 12}, {"cycles", 1}}},
      {"swing", {{"width", 3}}},
      {"act", {{"back", 0}}},
  };
  return d;
}

bool Contains(const char* const* names, size_t n, const std::string& word) {
  for (size_t i = 0; i < n; ++i)
    if (word == names[i]) return true;
  return false;
}

// The whole text must be one finite number: "3x", an empty text and "inf" all fail, and out is
// left untouched then.
bool ParseFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The posture's values at the blend s (0: from, 1: to).
std::map<std::string, float> PostureAt(const MotionSpec& spec, float s) {
  // Holds only the names the line gave. With pitch=10:30, s = 0.25 gives 15.
  std::map<std::string, float> p;
  for (const auto& [name, range] : spec.posture) p[name] = range.first + (range.second - range.first) * s;
  return p;
}

// A value the clip did not set counts as 0, so a line names only what differs from the rest pose.
float Get(const std::map<std::string, float>& p, const char* name) {
  const auto it = p.find(name);
  return it == p.end() ? 0.0f : it->second;
}

// Collects the turns of one frame. Add sums, so several sources can move one joint, and it skips
// joints the layout lacks. The angles must be sized to the joints before the first Add, and the
// joints must outlive the Pose.
struct Pose {
  const std::vector<JointSpec>& joints;
  PoseFrame frame;
  void Add(const char* joint, float x, float y, float z) {
    const int i = JointIndex(joints, joint);
    if (i < 0) return;
    frame.angles[static_cast<size_t>(i)][0] += x;
    frame.angles[static_cast<size_t>(i)][1] += y;
    frame.angles[static_cast<size_t>(i)][2] += z;
  }
};

// The figure faces -z with y up, so in the engine's left-handed space its left is +x.
// A positive x turn swings a hanging limb forward and tips an upright one back; a
// positive z turn moves a hanging limb towards +x (out from the left side); a positive
// y turn turns the figure towards his right.
void ApplyPosture(Pose& pose, const std::map<std::string, float>& p) {
  const float crouch = Get(p, "crouch");
  pose.Add("Bip01 Pelvis", Get(p, "pitch"), -Get(p, "turn"), -Get(p, "tilt"));
  pose.Add("Bip01 Spine", -Get(p, "lean"), -Get(p, "twist"), -Get(p, "roll"));
  pose.Add("Bip01 Head", Get(p, "head"), 0, 0);
  // Legs and spreads get opposite signs on the two sides, so a positive value moves both limbs
  // outwards.
  const float legs = Get(p, "legs");
  pose.Add("Bip01 L Thigh", crouch, 0, legs);
  pose.Add("Bip01 R Thigh", crouch, 0, -legs);
  // Thigh, calf and foot turns cancel out, which keeps the foot's pitch as the knee bends: crouch
  // 20 gives 20, -32 and 12.
  pose.Add("Bip01 L Calf", -1.6f * crouch, 0, 0);
  pose.Add("Bip01 R Calf", -1.6f * crouch, 0, 0);
  pose.Add("Bip01 L Foot", 0.6f * crouch, 0, 0);
  pose.Add("Bip01 R Foot", 0.6f * crouch, 0, 0);
  pose.Add("Bip01 L UpperArm", Get(p, "arm_l"), 0, Get(p, "spread_l"));
  pose.Add("Bip01 R UpperArm", Get(p, "arm_r"), 0, -Get(p, "spread_r"));
  pose.Add("Bip01 L Forearm", Get(p, "elbow_l"), 0, 0);
  pose.Add("Bip01 R Forearm", Get(p, "elbow_r"), 0, 0);
  pose.Add("Bip01 L Hand", Get(p, "wrist_l"), 0, 0);
  pose.Add("Bip01 R Hand", Get(p, "wrist_r"), 0, 0);
  // A layout has at most one of these two joints, and Add drops the other.
  pose.Add("STICK", Get(p, "stick"), 0, 0);
  pose.Add("GSTICK", Get(p, "stick"), 0, 0);
  pose.frame.root[1] -= Get(p, "drop");
}

}  // namespace

// Appends to out without clearing it. On a bad line the clips of the lines before it have already
// been added.
bool ParseMotions(const std::string& text, const std::string& file, std::vector<MotionSpec>* out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = file + ":" + std::to_string(number);
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    MotionSpec spec;
    std::string family;
    // A blank or comment-only line has no first word and is skipped, though it still counts in the
    // line number.
    if (!(words >> spec.clip)) continue;
    spec.where = where;
    if (!(words >> family >> spec.generator)) {
      *error = where + ": expected CLIP FAMILY GENERATOR";
      return false;
    }
    if (!FamilyFromName(family, &spec.family)) {
      *error = where + ": unknown family '" + family + "' (skater, goalie or referee)";
      return false;
    }
    const auto defaults = ShapeDefaults().find(spec.generator);
    if (defaults == ShapeDefaults().end() || !Contains(kGenerators, std::size(kGenerators), spec.generator)) {
      *error = where + ": unknown generator '" + spec.generator + "' (hold, stride, glide, swing or act)";
      return false;
    }
    // Starting from a full copy of the defaults lets the line override just some of them.
    spec.shape = defaults->second;
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = where + ": expected name=value, found '" + word + "'";
        return false;
      }
      const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
      // Shape numbers take a single value, so width=2:4 fails here. A name given twice keeps its
      // last value.
      if (spec.shape.count(name)) {
        if (!ParseFloat(value, &spec.shape[name])) {
          *error = where + ": '" + name + "' needs a number, found '" + value + "'";
          return false;
        }
        continue;
      }
      if (!Contains(kPostureNames, std::size(kPostureNames), name)) {
        *error = where + ": '" + name + "' is not a posture value or a number of " + spec.generator;
        return false;
      }
      // Without a colon the same number fills both ends: lean=10 gives 10 to 10, lean=0:25 gives 0
      // to 25. An empty half, as in lean=5:, or a second colon fails.
      const size_t colon = value.find(':');
      float a = 0, b = 0;
      const bool ok = colon == std::string::npos
                          ? ParseFloat(value, &a) && ParseFloat(value, &b)
                          : ParseFloat(value.substr(0, colon), &a) && ParseFloat(value.substr(colon + 1), &b);
      if (!ok) {
        *error = where + ": '" + name + "' needs a number or FROM:TO, found '" + value + "'";
        return false;
      }
      spec.posture[name] = {a, b};
    }
    out->push_back(std::move(spec));
  }
  return true;
}

std::vector<PoseFrame> GenerateClip(const MotionSpec& spec, const ClipTiming& timing,
                                    const std::vector<JointSpec>& joints, const RigMeasures& rig) {
  std::vector<PoseFrame> frames;
  std::vector<ClipSegment> segments = timing.segments;
  if (segments.empty()) segments.push_back({0, std::max(timing.frames, 1), 0, false});
  auto shape = [&](const char* name) { return spec.shape.at(name); };
  for (int f = 0; f <= std::max(timing.frames, 1); ++f) {
    // The segment holding the frame (the later one where two meet), else the nearest.
    const ClipSegment* seg = &segments.front();
    // With segments 0-24 and 24-48, frame 24 opens the second. A frame in a gap stays with the
    // segment before it, and clamping t below freezes it at that segment's end.
    for (const ClipSegment& c : segments)
      if (f >= c.first) seg = &c;
    // At least 1, as phase divides by it. Event and t are counted from the segment's start: event
    // 30 in 24-48 becomes 6.
    const int last = std::max(seg->last - seg->first, 1);
    const float event = static_cast<float>(std::clamp(seg->event - seg->first, 0, last));
    const ClipSegment& segment = *seg;
    Pose pose{joints, {}};
    pose.frame.angles.assign(joints.size(), {0, 0, 0});
    pose.frame.root = rig.pelvis;
    const float t = static_cast<float>(std::clamp(f - seg->first, 0, last));
    const float phase = t / static_cast<float>(last);  // 0 at the segment's first frame, 1 at its last
    float s = 0.0f;                                    // how far from the "from" posture
    if (spec.generator == "swing") {
      // Through the event fastest, then back to the first posture over what is left
      // once the swing has all but finished (slower than the swing itself when that
      // is more than three widths), so segments meet in the same posture.
      const float width = std::max(shape("width"), 0.5f);
      // With event 12, width 3 and last 24, settle is 18 and rest 6: s is 0.5 at frame 12, 0.98 at
      // 18, 0.5 at 21 and 0 at 24. The start is near "from" only when the event lies several
      // widths in.
      const float settle = event + 2.0f * width;
      const float rest = std::max(static_cast<float>(last) - settle, 1.0f);
      s = 0.5f * (1.0f + std::tanh((t - event) / width)) * (1.0f - Smooth((t - settle) / rest));
      // When settle comes less than a frame before the end, or after it, the fade has not
      // finished, so the closing posture is forced to "from".
      if (f - seg->first >= last) s = 0.0f;
    } else if (spec.generator == "act") {
      const bool back = shape("back") != 0.0f;
      // After the event the plain branch passes a ratio above 1, which Smooth clamps, so the
      // posture holds. An event at 0 goes straight to 1 instead of dividing by zero.
      if (back && t > event)
        s = 1.0f - Smooth((t - event) / std::max(static_cast<float>(last) - event, 1.0f));
      else
        s = Smooth(event > 0 ? t / event : 1.0f);
    } else if (spec.generator == "hold" || spec.generator == "stride" || spec.generator == "glide") {
      // Periodic: from and to alternate once per clip.
      s = 0.5f - 0.5f * std::cos(kTwoPi * phase);
    }
    ApplyPosture(pose, PostureAt(spec, s));
    if (spec.generator == "hold" && segment.loop) {
      pose.Add("Bip01 Spine", -shape("sway") * std::sin(kTwoPi * phase), 0, 0);
    } else if (spec.generator == "stride") {
      // A whole number of cycles, at least one, makes the last frame match the first: 1.4 becomes
      // 1 and 2.5 becomes 3.
      const float w = kTwoPi * phase * std::max(1.0f, std::round(shape("cycles")));
      const float a = shape("stride"), swing = std::sin(w);
      // Each leg pushes out sideways and back in its half of the cycle, the knee
      // straightening as it pushes; the arms swing against the legs.
      pose.Add("Bip01 L Thigh", -0.3f * a * swing, 0, 0.5f * a * std::max(swing, 0.0f));
      // With stride 30 and swing at 1, the left thigh gets -9 forward and 15 outwards and its calf
      // 15, while the right thigh gets 9 forward only. Half a cycle later the sides trade places.
      pose.Add("Bip01 R Thigh", 0.3f * a * swing, 0, -0.5f * a * std::max(-swing, 0.0f));
      pose.Add("Bip01 L Calf", 0.5f * a * std::max(swing, 0.0f), 0, 0);
      pose.Add("Bip01 R Calf", 0.5f * a * std::max(-swing, 0.0f), 0, 0);
      pose.Add("Bip01 L UpperArm", shape("arms") * swing, 0, 0);
      pose.Add("Bip01 R UpperArm", -shape("arms") * swing, 0, 0);
      pose.Add("Bip01 Pelvis", 0, -0.2f * a * swing, 0);
      // The doubled angle dips the root twice a cycle, lowest when either leg is at full push.
      pose.frame.root[1] -= shape("bob") * (0.5f - 0.5f * std::cos(2.0f * w));
    } else if (spec.generator == "glide") {
      const float w = kTwoPi * phase * std::max(1.0f, std::round(shape("cycles")));
      // Runs from 0 up to the glide value and back once per cycle. The leg turns below keep the
      // crouch ratios, so the feet keep their pitch here too.
      const float c = shape("glide") * (0.5f - 0.5f * std::cos(w));
      pose.Add("Bip01 L Thigh", c, 0, 0);
      pose.Add("Bip01 R Thigh", c, 0, 0);
      pose.Add("Bip01 L Calf", -1.6f * c, 0, 0);
      pose.Add("Bip01 R Calf", -1.6f * c, 0, 0);
      pose.Add("Bip01 L Foot", 0.6f * c, 0, 0);
      pose.Add("Bip01 R Foot", 0.6f * c, 0, 0);
      pose.Add("Bip01 Spine", -0.5f * c, 0, 0);
    }
    // The lower skate stays on the ice: the pelvis sinks by what the bent legs lose.
    auto height = [&](const char* thigh, const char* calf) {
      const int i = JointIndex(joints, thigh), j = JointIndex(joints, calf);
      // Without the leg joints the full length is returned, so nothing sinks.
      if (i < 0 || j < 0) return rig.thigh + rig.calf;
      const auto& a = pose.frame.angles[static_cast<size_t>(i)];
      // The calf turns relative to the thigh, so the sum is its angle from the vertical. With
      // thigh and calf 10 long, turns of 20 and -32 reach 9.40 + 9.78 = 19.18, and the pelvis
      // sinks 0.82.
      const float bend = a[0] + pose.frame.angles[static_cast<size_t>(j)][0];
      const float k = 3.14159265f / 180.0f;
      return (rig.thigh * std::cos(a[0] * k) + rig.calf * std::cos(bend * k)) * std::cos(a[2] * k);
    };
    // The leg that reaches lower carries the figure; using the shorter one would push the other
    // skate through the ice.
    const float reach = std::max(height("Bip01 L Thigh", "Bip01 L Calf"), height("Bip01 R Thigh", "Bip01 R Calf"));
    pose.frame.root[1] -= std::max(rig.thigh + rig.calf - reach, 0.0f);
    frames.push_back(std::move(pose.frame));
  }
  return frames;
}

}  // namespace o3d::procedural
