// The bench sitters over sitters made in code: what Load dresses them with, how many
// are drawn for the penalty counts and the detail level, the team textures bound once
// per team, and the sitters out of view.
#include "render/bench_sitters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "render/player_visuals.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

class BenchSittersTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    front_ = MakeMaterial("front", 0xFF808080);
    helmet_ = MakeMaterial("s_helmet");
    face_ = MakeMaterial("face___neck", 0xFF102030);
    back_ = MakeMaterial("back");
    stick_ = MakeMaterial("s_stick");
    for (const char* name : {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"})
      MakePart(name, {front_, helmet_, face_, back_, stick_}, 0, 10, 0, 12);
    for (const char* name : {"home_front", "away_front", "home_s_helmet", "away_s_helmet", "s_stick"})
      MakeTexture(name);
    MakePicture("home_back", 64, 32, 0xFF0000FF);
    MakePicture("away_back", 64, 32, 0xFFFF0000);
    std::filesystem::create_directories(root_.dir() / "art/players/faces");
    opal3d::tTrueColourImage face;
    ASSERT_TRUE(face.Allocate(16, 16));
    face.Fill(0xFFC09070);
    opal3d::tTgaImageHandler tga;
    ASSERT_EQ(tga.Write(face, (root_.dir() / "art/players/faces/generic0n.tga").string().c_str()), 1);
    manifest_ = ArenaManifest();
    sitters_.visuals = &visuals_;
    sitters_.Load(manifest_.get());
    view_.camera.SetFieldOfView(2.0f, 1.5f);
    view_.LookAt({0, 1500, -1}, {0, 0, 0});  // the whole rink side
  }
  int Drawn() {
    rec().ClearLog();
    sitters_.Draw();
    return rec().Count("Context.DrawPrimitives") / 5;  // five groups a sitter
  }
  ScopedDataRoot root_;
  opal3d::tMaterial *front_, *helmet_, *face_, *back_, *stick_;
  std::unique_ptr<render::Manifest> manifest_;
  render::PlayerVisuals visuals_;
  render::BenchSitters sitters_;
  ArenaView view_;
};

TEST_F(BenchSittersTest, LoadDressesTheFirstModelsMaterials) {
  ASSERT_TRUE(sitters_.IsLoaded());
  uint32_t colour = 0;
  face_->GetShader()->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(stick_->GetTexture(), opal3d::g_Inventory.Find(opal3d::INVTEX, opal3d::NameToUid("s_stick")));
  // The backs at a quarter of their source size; one face for every sitter.
  for (int side : {0, 1}) {
    ASSERT_NE(sitters_.GetBackTexture(side), nullptr);
    EXPECT_EQ(sitters_.GetBackTexture(side)->GetDriverTexture()->GetWidth(), 16u);
    EXPECT_EQ(sitters_.GetBackTexture(side)->GetDriverTexture()->GetHeight(), 8u);
  }
  ASSERT_NE(sitters_.GetFaceTexture(), nullptr);
  EXPECT_STREQ(sitters_.GetFaceTexture()->GetName(), "benchFace");
  EXPECT_EQ(sitters_.GetFaceTexture()->GetDriverTexture()->GetWidth(), 8u);
  EXPECT_EQ(face_->GetTexture(), sitters_.GetFaceTexture());
  sitters_.Release();
  EXPECT_FALSE(sitters_.IsLoaded());
  EXPECT_EQ(face_->GetTexture(), nullptr);  // the material lets the deleted face go
}

TEST_F(BenchSittersTest, PenaltyCountsAndDetailChooseTheSittersDrawn) {
  struct Case {
    int32_t detail, home, away;
    int expected;
  } cases[] = {
      {2, 5, 2, 14 + 3 + 2}, {2, 0, 0, 14}, {2, -4, 9, 14 + 0 + 3}, {0, 0, 0, 0}, {0, 1, 2, 3}, {3, 3, 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("detail " + std::to_string(c.detail) + " counts " + std::to_string(c.home) + "," +
                 std::to_string(c.away));
    sitters_.SetDetail(c.detail);
    sitters_.SetPenaltyCounts(c.home, c.away);
    EXPECT_EQ(Drawn(), c.expected);
  }
  sitters_.Release();
  EXPECT_EQ(sitters_.GetHomeBoxCount(), 0);
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(BenchSittersTest, EachTeamIsBoundOncePerFrame) {
  sitters_.SetPenaltyCounts(3, 3);
  Drawn();
  const std::string bind = "Shader.SetTexture ";
  std::vector<std::string> front;
  for (const std::string& line : rec().Lines())
    if (line.rfind(bind, 0) == 0 && line != bind + "(nil)") front.push_back(line);
  // Per team: the front, the helmet twice (as a team material and as the helmet), the
  // back and the face: five binds, not five per sitter.
  EXPECT_EQ(front.size(), 10u);
}

TEST_F(BenchSittersTest, ASitterOutOfViewIsSkippedAndBackInViewDrawn) {
  view_.LookAt({2000, 100, 0}, {4000, 100, 0});  // away from the rink
  EXPECT_EQ(Drawn(), 0);
  view_.LookAt({0, 1500, -1}, {0, 0, 0});
  EXPECT_EQ(Drawn(), 14);
  view_.LookAt({-100, 50, 0}, {-600, 50, 0});  // the benches only, the boxes behind
  sitters_.SetPenaltyCounts(3, 3);
  EXPECT_EQ(Drawn(), 14);
}

}  // namespace
}  // namespace render_test
