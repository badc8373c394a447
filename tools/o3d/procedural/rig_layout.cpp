/*
 * Builds the three joint lists once, on first use, and finds families and joints by name. Layout
 * appends parents before their children and works out parent indices from the list's current size,
 * so the order of its steps fixes every index. Callers get references to static lists, which stay
 * valid.
 */
#include "o3d/procedural/rig_layout.h"

#include "game/skeleton_pose.h"

namespace o3d::procedural {

namespace {

// The mirror pair whose left name is `left`.
std::string Side(const char* left, bool right) {
  for (const game::BoneMirrorPair& pair : game::BoneMirrorTable)
    if (pair.left == left) return std::string(right ? pair.right : pair.left);
  // A name without a pair is used unchanged for either side.
  return left;
}

std::vector<JointSpec> Layout(const char* stick) {
  std::vector<JointSpec> j;
  j.push_back({"Bip01 Pelvis", -1});
  // The legs, each side's chain in turn.
  for (bool right : {false, true}) {
    const int thigh = static_cast<int>(j.size());
    j.push_back({Side("Bip01 L Thigh", right), 0});
    j.push_back({Side("Bip01 L Calf", right), thigh});
    j.push_back({Side("Bip01 L Foot", right), thigh + 1});
  }
  j.push_back({"Bip01 Spine", 0});
  // The pelvis and two legs of three joints come before the spine, so this changes if joints are
  // added above.
  const int spine = 7;
  j.push_back({"Bip01 Head", spine});
  for (bool right : {false, true}) {
    const int clavicle = static_cast<int>(j.size());
    j.push_back({Side("Bip01 L Clavicle", right), spine});
    j.push_back({Side("Bip01 L UpperArm", right), clavicle});
    j.push_back({Side("Bip01 L Forearm", right), clavicle + 1});
    j.push_back({Side("Bip01 L Hand", right), clavicle + 2});
  }
  if (stick) {
    // The right arm is built last, so the final joint is the right hand, which must stay so for
    // the stick to hang from it.
    const int hand = static_cast<int>(j.size()) - 1;
    j.push_back({stick, hand});
    j.push_back({"PUCK", hand + 1});
  }
  return j;
}

}  // namespace

const std::vector<JointSpec>& FamilyJoints(Family family) {
  static const std::vector<JointSpec> skater = Layout("STICK");
  static const std::vector<JointSpec> goalie = Layout("GSTICK");
  static const std::vector<JointSpec> referee = Layout(nullptr);
  switch (family) {
    case Family::kSkater:
      return skater;
    case Family::kGoalie:
      return goalie;
    default:
      return referee;
  }
}

bool FamilyFromName(const std::string& name, Family* family) {
  if (name == "skater")
    *family = Family::kSkater;
  else if (name == "goalie")
    *family = Family::kGoalie;
  else if (name == "referee")
    *family = Family::kReferee;
  else
    return false;
  return true;
}

// Needs an exact match and returns the first one.
int JointIndex(const std::vector<JointSpec>& joints, const std::string& name) {
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace o3d::procedural
