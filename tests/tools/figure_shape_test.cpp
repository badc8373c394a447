// The default figures as the game loads them, measured part by part in their rest pose:
// every level of detail wears its helmet over the head, the face in front and the name
// and number across the back (reading left to right from behind), shoulder pads wider
// than the trunk, gloves at the hands, round limbs and skates on the ice; goalies wear
// broad leg pads; the stick's blade lies on the ice ahead of the skater and the visor
// sits in front of the eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "o3d/procedural/procedural.h"
#include "o3d/procedural/rig_layout.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/art_file.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/names.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "support/read_text.h"

namespace {

struct Bounds {
  float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
  float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                 std::numeric_limits<float>::lowest()};
  int points = 0;
  void Add(const float* p) {
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    ++points;
  }
  float Size(int k) const { return hi[k] - lo[k]; }
};

// A loaded geometry's corners by material and by joint, placed in the figure's rest
// pose (the tool stores each skinned vertex in its joint's rest frame, rest angles 0).
struct Measured {
  std::map<std::string, Bounds> byMaterial;                       // material
  std::map<std::pair<std::string, std::string>, Bounds> byPart;    // (material, joint)
  std::map<std::pair<std::string, std::string>, std::vector<std::array<float, 5>>> corners;  // x y z u v
};

// A joint's name by its uid, from the families' layouts.
std::string JointName(uint32_t uid) {
  using o3d::procedural::Family;
  for (Family f : {Family::kSkater, Family::kGoalie, Family::kReferee})
    for (const o3d::procedural::JointSpec& j : o3d::procedural::FamilyJoints(f))
      if (opal3d::NameToUid(j.name.c_str()) == uid) return j.name;
  return "?";
}

class FigureShapes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::SetLogQuiet(true); }
  static void TearDownTestSuite() { platform::SetLogQuiet(false); }
  void SetUp() override {
    o3dtool::StartEngineOnRecorder();
    bytes_ = support::ReadBytes(std::string(GLACIER_DATA_DIR) + "/art/players/players.o3d");
    ASSERT_FALSE(bytes_.empty());
    opal3d::tInventoryLoader* list[] = {&art_.material, &art_.geometry, &art_.skeleton, &art_.null, nullptr};
    ASSERT_EQ(opal3d::LoadArtFile(list, bytes_.data(), static_cast<uint32_t>(bytes_.size()), 0), 0u);
  }
  void TearDown() override { opal3d::ShutdownEngine(); }

  // A geometry measured in the frame it is stored in (attachments), or a skeleton's
  // body placed in its rest pose.
  static Measured Measure(const opal3d::tGeometry* g, const opal3d::tSkeleton* s = nullptr) {
    Measured m;
    std::vector<std::array<float, 3>> at(g->GetPositionCount(), {0, 0, 0});
    std::vector<std::string> joint(g->GetPositionCount(), "");
    if (s) {
      std::vector<std::array<float, 3>> place(s->GetNodeCount());
      for (uint32_t i = 0; i < s->GetNodeCount(); ++i) {
        const opal3d::tJoint* j = s->GetJoint(i);
        place[i] = {j->position[0], j->position[1], j->position[2]};
        if (i > 0)
          for (int k = 0; k < 3; ++k) place[i][k] += place[j->jointValue][k];
        for (int32_t v = j->drawFirst; v < j->drawFirst + j->drawSecond; ++v) {
          at[static_cast<size_t>(v)] = place[i];
          joint[static_cast<size_t>(v)] = JointName(j->uid);
        }
      }
    }
    const float* positions = g->GetPositions();
    const float* uv = g->GetTexCoords();
    for (uint32_t gi = 0; gi < g->GetGroupCount(); ++gi) {
      const opal3d::tDrawGroup& group = g->GetGroups()[gi];
      const std::string material = g->GetGroupMaterial(gi)->GetName();
      const int corners = group.kind == opal3d::kGroupQuads ? 4 : 3;
      for (uint32_t p = group.first; p < group.first + group.count; ++p)
        for (int c = 0; c < corners; ++c) {
          const uint32_t v = g->GetPolygons()[p].position[c];
          const uint32_t t = g->GetPolygons()[p].texCoord[c];
          float q[3];
          for (int k = 0; k < 3; ++k) q[k] = positions[3 * v + k] + at[v][k];
          m.byMaterial[material].Add(q);
          m.byPart[{material, joint[v]}].Add(q);
          m.corners[{material, joint[v]}].push_back({q[0], q[1], q[2], uv[2 * t], uv[2 * t + 1]});
        }
    }
    return m;
  }
  static const opal3d::tSkeleton* Skeleton(const char* name) {
    return static_cast<const opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid(name)));
  }
  static const opal3d::tGeometry* Geometry(const char* name) {
    return static_cast<const opal3d::tGeometry*>(opal3d::g_Inventory.Find(opal3d::INVGEO, opal3d::NameToUid(name)));
  }

  o3dtool::ArtLoaders art_;
  std::vector<uint8_t> bytes_;
};

// Distinct directions round a part's middle, seen along its bone (y): a box has 4.
int Roundness(const std::vector<std::array<float, 5>>& corners) {
  float cx = 0, cz = 0;
  for (const auto& c : corners) cx += c[0], cz += c[2];
  cx /= static_cast<float>(corners.size()), cz /= static_cast<float>(corners.size());
  std::set<int> directions;
  for (const auto& c : corners)
    if (std::hypot(c[0] - cx, c[2] - cz) > 0.5f)
      directions.insert(static_cast<int>(std::lround(std::atan2(c[2] - cz, c[0] - cx) * 36 / 3.14159265f)));
  return static_cast<int>(directions.size());
}

TEST_F(FigureShapes, SkatersAndFightersWearTheirKitWhereAHockeyPlayerDoes) {
  for (const char* name : {"PC_Skater_LOD_1", "PC_Skater_LOD_2", "PC_Skater_LOD_4", "PC_Skater_LOD_8",
                           "PC_Fighter_LOD_1", "PC_Fighter_LOD_2"}) {
    SCOPED_TRACE(name);
    const opal3d::tSkeleton* s = Skeleton(name);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetGeometry(), nullptr);
    const Measured m = Measure(s->GetGeometry(), s);
    const bool fighter = std::string(name).find("Fighter") != std::string::npos;
    // The helmet is the top of the figure, over the head and reaching down its back;
    // the face looks forward (-z) below the helmet's top.
    const Bounds& helmet = m.byPart.at({"s_helmet", "Bip01 Head"});
    const Bounds& face = m.byPart.at({"s_face", "Bip01 Head"});
    EXPECT_NEAR(helmet.hi[1], 55.5f, 1.5f);
    EXPECT_LT(helmet.lo[1], 51.0f);
    EXPECT_GT(helmet.hi[2], 3.0f) << "the helmet covers the back of the head";
    EXPECT_LT(face.lo[2], -2.8f);
    EXPECT_LT(face.hi[2], -0.5f);
    EXPECT_GT(face.lo[1], 48.5f);
    EXPECT_LT(face.hi[1], helmet.hi[1] - 1.5f);
    EXPECT_NEAR(face.lo[0], -face.hi[0], 0.01f);
    // Shoulder pads under the jersey, wider than the trunk, on the spine.
    const Bounds& pads = m.byPart.at({"shoulder", "Bip01 Spine"});
    const Bounds& trunk = m.byPart.at({"front", "Bip01 Spine"});
    EXPECT_GT(pads.Size(0), trunk.Size(0) + 1.0f);
    EXPECT_GT(pads.hi[1], trunk.hi[1]);
    // Gloves (or a fighter's bare fists) at each hand, skates under each foot with their
    // blades on the ice, longer than they are wide.
    for (const char* side : {"L", "R"}) {
      const std::string hand = std::string("Bip01 ") + side + " Hand", foot = std::string("Bip01 ") + side + " Foot";
      const Bounds& glove = m.byPart.at({fighter ? "fist" : "s_glove", hand});
      EXPECT_GT(glove.lo[1], 21.0f) << side;
      EXPECT_LT(glove.hi[1], 29.0f) << side;
      const Bounds& skate = m.byPart.at({"skates", foot});
      EXPECT_NEAR(skate.lo[1], 0.0f, 0.3f) << side;
      EXPECT_GT(skate.Size(2), 2 * skate.Size(0)) << side;
      EXPECT_GT(skate.Size(2), 7.0f) << side;
      // Thighs and shins are round, not boxes.
      EXPECT_GE(Roundness(m.corners.at({"pants", std::string("Bip01 ") + side + " Thigh"})), 6) << side;
      EXPECT_GE(Roundness(m.corners.at({side[0] == 'L' ? "l_sock" : "r_sock", std::string("Bip01 ") + side + " Calf"})),
                6)
          << side;
    }
    // The name and number ride on the back of the jersey, across it and clear of the
    // trunk; from behind (looking along -z) the figure's left (+x) is the viewer's left,
    // so the picture's left column (the smaller u) lies toward +x.
    const Bounds& back = m.byPart.at({"back", "Bip01 Spine"});
    EXPECT_GT(back.lo[2], 0.5f);
    EXPECT_GT(back.Size(0), 10.0f);
    EXPECT_NEAR(back.lo[0], -back.hi[0], 0.01f);
    EXPECT_LT(back.lo[1], 35.0f);
    EXPECT_GT(back.hi[1], 46.0f);
    for (const auto& c : m.corners.at({"back", "Bip01 Spine"})) {
      const float across = (back.hi[0] - c[0]) / back.Size(0);  // 0 at +x, 1 at -x
      EXPECT_NEAR(c[3], 0.1465f + (0.4199f - 0.1465f) * across, 0.002f) << c[0];
      EXPECT_NEAR(c[4], 0.2734f + (0.9219f - 0.2734f) * (c[1] - back.lo[1]) / back.Size(1), 0.002f) << c[1];
    }
  }
}

TEST_F(FigureShapes, GoaliesWearLegPadsAMaskAndTwoDifferentGloves) {
  for (const char* name : {"PC_Goalie_LOD_1", "PC_Goalie_LOD_2"}) {
    SCOPED_TRACE(name);
    const opal3d::tSkeleton* s = Skeleton(name);
    ASSERT_NE(s, nullptr);
    const Measured m = Measure(s->GetGeometry(), s);
    const Measured skater = Measure(Skeleton("PC_Skater_LOD_1")->GetGeometry(), Skeleton("PC_Skater_LOD_1"));
    // Pads from the ice to above the knee, far broader than a skater's shin.
    const Bounds& pad = m.byPart.at({"g_pads", "Bip01 L Calf"});
    EXPECT_LT(pad.lo[1], 2.0f);
    EXPECT_GT(pad.hi[1], 17.0f);
    EXPECT_GT(pad.Size(0), 1.3f * skater.byPart.at({"l_sock", "Bip01 L Calf"}).Size(0));
    EXPECT_LT(pad.lo[2], skater.byPart.at({"l_sock", "Bip01 L Calf"}).lo[2] - 1.0f) << "the pad's face is forward";
    // The mask covers the head down to the chin.
    const Bounds& mask = m.byPart.at({"g_mask", "Bip01 Head"});
    EXPECT_LT(mask.lo[1], 49.5f);
    EXPECT_LT(mask.lo[2], -3.0f);
    // The catching glove (left) and the blocker (right) differ in shape: the mitt is
    // deep front to back, the blocker's board broad and flat beside the stick hand.
    const Bounds& mitt = m.byPart.at({"g_pads", "Bip01 L Hand"});
    const Bounds& blocker = m.byPart.at({"g_pads", "Bip01 R Hand"});
    EXPECT_GT(mitt.Size(2), 5.0f);
    EXPECT_GT(blocker.Size(1), 7.0f);
    EXPECT_LT(blocker.lo[0], -10.0f);
  }
}

TEST_F(FigureShapes, StickBladesLieOnTheIceAheadAndTheVisorSitsBeforeTheEyes) {
  // Attachments are stored in their joint's frame: the stick hand's stick joint rests
  // 24 units above the ice, the head joint 49.
  for (const char* name : {"skater_stick_lod_1", "skater_stick_lod_2", "goalie_stick_lod_1", "goalie_stick_lod_2"}) {
    SCOPED_TRACE(name);
    const opal3d::tGeometry* g = Geometry(name);
    ASSERT_NE(g, nullptr);
    const Bounds b = Measure(g).byMaterial.begin()->second;
    EXPECT_NEAR(24.0f + b.lo[1], 0.5f, 0.5f) << "the blade's bottom on the ice";
    EXPECT_LT(b.lo[2], -7.0f) << "the blade reaches forward";
    EXPECT_GT(b.hi[1], 0.0f) << "the shaft rises past the hand";
    EXPECT_LT(b.Size(0), 1.5f) << "the blade is thin";
  }
  const Bounds visor = Measure(Geometry("Visor")).byMaterial.at("visor");
  EXPECT_LT(visor.lo[2], -3.4f);
  EXPECT_LT(visor.hi[2], 0.0f);
  EXPECT_GT(49.0f + visor.lo[1], 51.0f);
  EXPECT_LT(49.0f + visor.hi[1], 54.0f);
  const Measured skater = Measure(Skeleton("PC_Skater_LOD_8")->GetGeometry(), Skeleton("PC_Skater_LOD_8"));
  const Bounds& helmet = skater.byPart.at({"s_helmet", "Bip01 Head"});
  EXPECT_LT(visor.lo[2], helmet.lo[2]) << "the visor stands in front of the helmet";
  EXPECT_GT(visor.Size(0), 5.0f);
}

TEST(FigureStatement, BadKindsAndSideCountsAreRefusedWithTheirLine) {
  o3d::procedural::RegisterStatements();
  struct Case {
    const char* text;
    const char* error;  // part of the message; empty: built
  } cases[] = {
      {"figure f kind skater sides 3\n", ""},
      {"figure f kind visor\n", ""},
      {"figure f kind wobble\n", "unknown figure kind 'wobble'"},
      {"figure f kind skater sides 2\n", "a figure needs at least 3 sides"},
      {"figure f sides 6\n", "figure needs 'kind'"},
      {"figure f kind goalie legs 2\n", "unknown figure option 'legs'"},
  };
  for (const Case& c : cases) {
    o3d::RecipeOptions options;
    options.name = "r";
    std::vector<uint8_t> bytes;
    std::string error;
    const bool built = o3d::BuildRecipe(std::string("material m colour 0xFFFFFF\n") + c.text, options, &bytes, &error);
    if (*c.error == 0) {
      EXPECT_TRUE(built) << c.text << " -> " << error;
    } else {
      EXPECT_FALSE(built) << c.text;
      EXPECT_EQ(error.rfind("r:2:", 0), 0u) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
