// End to end: a two-joint box whose second joint a clip turns, drawn by
// tSkeleton::Draw on the software driver; probe pixels show it bend.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "art_fixture.h"
#include "opal3d/animation.h"
#include "opal3d/render_state.h"
#include "opal3d/skeleton.h"
#include "platform/driver_library.h"

using namespace opal3d;

namespace {

o3d::MeshPolygon Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return {{{a, 0}, {b, 0}, {c, 0}, {d, 0}}}; }

std::vector<uint8_t> BendingBox() {
  o3d::MeshRecord mesh;
  mesh.name = "box";
  // Vertices 0-3 ride on joint 0 (the left arm), 4-7 on joint 1 (the right arm),
  // each in its joint's own space; joint 1 sits at joint 0's origin.
  mesh.positions = {{-1.2f, -0.2f, 0}, {0, -0.2f, 0}, {0, 0.2f, 0}, {-1.2f, 0.2f, 0},
                    {0, -0.2f, 0},     {1.2f, -0.2f, 0}, {1.2f, 0.2f, 0}, {0, 0.2f, 0}};
  mesh.polygons = {Quad(0, 1, 2, 3), Quad(4, 5, 6, 7)};
  mesh.materials = {{"white", {0, 1}}};
  o3d::SkeletonRecord s;
  s.name = "box";
  s.geometry = "box";
  o3d::JointRecord root;
  root.name = "root";
  root.flags = 0x1B000000;  // push, rebuild, multiply, skin
  root.drawFirst = 0;
  root.drawSecond = 4;
  root.restAngles = {{0, 0, 0}};
  root.restPosition = {0, 0, 2};  // two units in front of the eye
  root.parent = 0;
  o3d::JointRecord arm = root;
  arm.name = "arm";
  arm.flags = 0x1D000000;  // rebuild, multiply, skin, pop
  arm.drawFirst = 4;
  arm.restPosition = {0, 0, 0};
  s.joints = {root, arm};
  o3d::AnimationRecord clip;
  clip.name = "bend";
  clip.target = "box";
  clip.targetKind = 1;
  clip.frameCount = 10;
  o3d::ChannelRecord turn;
  turn.name = "arm";
  turn.joint = 1;
  turn.kind = o3d::ChannelKind::kShortVector;
  turn.frames = {0, 10};
  turn.shorts = {0, 0, 0, 0, 0, 16384};  // a quarter turn about z
  clip.rotations = {turn};
  return ArtFile([&](o3d::ChunkWriter& w) {
    o3d::MaterialRecord white("white");
    white.colour = 0xFFFFFF;
    o3d::WriteMaterialChunk(w, white);
    o3d::WriteGeometryChunk(w, mesh);
    std::string error;
    EXPECT_TRUE(o3d::WriteSkeletonChunk(w, s, &error)) << error;
    EXPECT_TRUE(o3d::WriteAnimationChunk(w, clip, &error)) << error;
  });
}

}  // namespace

TEST(SkeletonDraw, ClipBendsATwoJointBoxOnTheSoftwareDriver) {
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  const int rounding = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  platform::SetLogQuiet(true);
  tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{64, 48, 16, 1, 2, 3, 0, 0};
  InitRenderDriver(params);
  ASSERT_TRUE(IsRenderDriverReady());
  InitInventory();
  ASSERT_EQ(LoadExact(BendingBox(), DefaultLoaderList()), kLoadHandled);
  auto* skeleton = static_cast<tSkeleton*>(g_Inventory.Find(INVSTR, NameToUid("box")));
  auto* clip = static_cast<tAnimation*>(g_Inventory.Find(INVANI, NameToUid("bend")));
  ASSERT_NE(skeleton, nullptr);
  ASSERT_NE(skeleton->GetGeometry(), nullptr);
  ASSERT_NE(clip, nullptr);
  std::unique_ptr<tController> controller(clip->NewController());
  auto* pose = static_cast<tPoseController*>(controller.get());
  ASSERT_EQ(pose->GetTarget(), skeleton);

  OddiRenderContext* rc = GetRenderContext();
  rc->SetFieldOfView(2.0f, 2.0f);
  rc->SetNearPlane(0.5f);
  rc->SetFarPlane(100.0f);
  rc->SetViewport(0, 0, 1, 1);
  rc->SetCullMode(kOddiCullNone);
  rc->EnableState(kOddiStateClears, 1);  // each frame starts black
  struct Probes {
    bool right, below, above, left;
  };
  auto drawAt = [&](int frame) {
    pose->SetFrame(frame);
    pose->Update();
    Matrix identity;
    MatrixIdentity(&identity);
    LoadMatrix(identity);
    const int depth = GetMatrixIndex();
    BeginFrame();
    GetRenderContext()->BeginScene();
    skeleton->Draw();
    GetRenderContext()->EndScene();
    EndFrame(1);
    EXPECT_EQ(GetMatrixIndex(), depth);
    OddiSurface* surface = GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    auto* pixels = static_cast<const uint8_t*>(surface->Lock());
    auto lit = [&](int x, int y) {
      uint16_t p;
      std::memcpy(&p, pixels + y * desc.pitch + x * 2, 2);
      return (p >> 11) >= 24;
    };
    // The arm's tip lies 0.8 units from the joint: 12.8 pixels across, 9.6 down or up.
    Probes p{lit(45, 24), lit(32, 34), lit(32, 14), lit(19, 24)};
    surface->Unlock();
    return p;
  };
  const Probes straight = drawAt(0);
  EXPECT_TRUE(straight.left);
  EXPECT_TRUE(straight.right);
  EXPECT_FALSE(straight.below || straight.above);
  const Probes bent = drawAt(10);
  EXPECT_TRUE(bent.left);
  EXPECT_FALSE(bent.right);
  EXPECT_TRUE(bent.below != bent.above);  // the arm now points along y

  controller.reset();
  g_Inventory.RemoveDynamicSections();
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
  std::fesetround(rounding);
}
