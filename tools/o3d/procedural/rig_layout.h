#pragma once
// The joint layouts of the figure families. Every skeleton of a family (the pose the
// game animates, each level of detail, the family's shadow) has its family's joints
// in this order with these parents, so a clip made for the layout drives them all.
// Joints 0-7 are the pelvis, the six leg bones and the spine: the bones the game
// cross-fades between two clips. The left/right names are the game's mirror pairs.
#include <string>
#include <vector>

namespace o3d::procedural {

enum class Family { kSkater, kGoalie, kReferee };

struct JointSpec {
  std::string name;
  int parent = -1;  // index of the parent joint, -1 for the root
};

// Skaters carry "STICK" in the right hand with "PUCK" at its blade; goalies the same
// layout with "GSTICK"; the referee has no stick.
const std::vector<JointSpec>& FamilyJoints(Family family);
// The family of a name ("skater", "goalie", "referee"); false for any other.
bool FamilyFromName(const std::string& name, Family* family);
// The index of a joint of the layout, -1 when it has none of that name.
int JointIndex(const std::vector<JointSpec>& joints, const std::string& name);

}  // namespace o3d::procedural
