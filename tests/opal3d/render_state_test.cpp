#include "opal3d/render_state.h"

#include <gtest/gtest.h>

#include <string>

#include "opal3d/camera.h"
#include "platform/error_box.h"
#include "recorder_fixture.h"

using namespace opal3d;

namespace {

// Answers every error box and remembers the texts.
struct BoxScript {
  explicit BoxScript(platform::ErrorBoxAnswer answer) {
    previous = platform::SetErrorBoxHandler([this, answer](const std::string&, const std::string& text) {
      texts.push_back(text);
      return answer;
    });
  }
  ~BoxScript() { platform::SetErrorBoxHandler(previous); }
  platform::ErrorBoxHandler previous;
  std::vector<std::string> texts;
};

class RenderState : public RecorderTest {};

}  // namespace

TEST(RenderStart, ZeroDisplayChoiceTakesFirstDisplayWithZeroWord) {
  struct Case {
    std::vector<uint32_t> words;
    uint32_t choice;
    const char* opened;
  } cases[] = {
      {{1, 0, 0}, 0, "Device.OpenDisplay 1"},
      {{1, 1, 1}, 0, "Device.OpenDisplay 0"},
      {{1, 0, 0}, 1, "Device.OpenDisplay 0"},
  };
  platform::SetLogQuiet(true);
  for (const Case& c : cases) {
    oddirec::Instance().Reset();
    oddirec::Instance().script.primaryWords = c.words;
    OddiDevice* device = nullptr;
    oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    tDisplayParams params;
    params.displayChoice = c.choice;
    InitRenderDriverWith(device, params);
    EXPECT_EQ(oddirec::Instance().Count(c.opened), 1) << c.opened;
    EXPECT_TRUE(IsRenderDriverReady());
    ShutdownRenderDriver();
    EXPECT_FALSE(IsRenderDriverReady());
    EXPECT_EQ(oddirec::Instance().liveObjects, 0);
  }
  platform::SetLogQuiet(false);
}

TEST(RenderStart, StartUpOrderAndFailedContextReport) {
  platform::SetLogQuiet(true);
  oddirec::Instance().Reset();
  oddirec::Instance().script.newRenderContextFails = true;
  BoxScript box(platform::ErrorBoxAnswer::kOk);
  OddiDevice* device = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  tDisplayParams params;
  params.setup = OddiDisplaySetup{800, 600, 16, 1, 2, 3, 0, 0};
  InitRenderDriverWith(device, params);
  auto lines = oddirec::Instance().Lines();
  lines.resize(7);
  std::vector<std::string> expect = {"oddiCreate 11 2",    "Device.EnumDisplays",
                                     "Device.OpenDisplay 0", "Display.Create 0",
                                     "Display.Open (nil)", "Display.Setup 800 600 16 1 2 3 0 0",
                                     "Device.NewRenderContext display"};
  EXPECT_EQ(lines, expect);
  ASSERT_EQ(box.texts.size(), 2u);
  EXPECT_EQ(box.texts[0], "NewRenderContext() failed");
  EXPECT_EQ(box.texts[1], "ODDI not initialized.");
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}

TEST_F(RenderState, ForwardWindowMessageWithoutDisplayReturnsZero) {
  EXPECT_EQ(ForwardWindowMessage(nullptr, 0x10, 1, 2), 0);
  EXPECT_EQ(rec().Count("Display.HandleMessage"), 1);
  ShutdownRenderDriver();
  EXPECT_EQ(ForwardWindowMessage(nullptr, 0x10, 1, 2), 0);
}

TEST_F(RenderState, SameViewportTwiceDisablesLightsOnce) {
  tViewport a, b;
  SetCurrentViewport(&a);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 8);  // every driver slot off
  SetCurrentViewport(&a);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 8);
  SetCurrentViewport(&b);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 16);
}

TEST_F(RenderState, FullScreenViewportProjectionAndSecondRenderSendsNothing) {
  tMatrixCamera camera;
  tViewport viewport;
  viewport.SetCamera(&camera);
  viewport.SetClearColour(0xFF000000);
  viewport.Render();
  float sx, sy, ox, oy;
  GetProjectionFactors(&sx, &sy, &ox, &oy);
  EXPECT_FLOAT_EQ(ox, 320.0f);
  EXPECT_FLOAT_EQ(oy, 240.0f);
  EXPECT_FLOAT_EQ(sx, 5.0f * 640 / 2);
  EXPECT_FLOAT_EQ(sy, -(2.0f / 0.3f) * 480 / 2);
  EXPECT_EQ(rec().Count("Context.SetFieldOfView 0.4 0.3"), 1);
  EXPECT_EQ(rec().Count("Context.SetViewport 0 0 1 1"), 1);
  EXPECT_EQ(rec().Count("Context.SetClearColour FF000000"), 1);
  EXPECT_FALSE(camera.IsDirty());
  rec().ClearLog();
  viewport.Render();
  EXPECT_EQ(rec().Count("Context.SetFieldOfView"), 0);
  EXPECT_EQ(rec().Count("Context.SetViewport"), 0);
  EXPECT_EQ(rec().Count("Context.SetClearColour"), 0);
  EXPECT_EQ(rec().Count("Context.BeginScene"), 1);
  // The same clear colour on a changed viewport is not sent again.
  viewport.SetRect(0, 0, 0.5f, 1);
  viewport.Render();
  EXPECT_EQ(rec().Count("Context.SetViewport 0 0 0.5 1"), 1);
  EXPECT_EQ(rec().Count("Context.SetClearColour"), 0);
}

TEST_F(RenderState, ProjectionMatchesTheDriverRule) {
  // A view point at x/z = fovH/2 lands on the viewport's right edge; y is down.
  tMatrixCamera camera;
  tViewport viewport;
  viewport.SetCamera(&camera);
  viewport.Render();
  Vec3 out;
  Matrix identity;
  MatrixIdentity(&identity);
  LoadCameraMatrix(identity);
  Vec3 view;
  TransformToView(Vec3{0.2f * 10, 0.15f * 10, 10}, &view);  // world y up
  ProjectPoint(view, &out);
  EXPECT_NEAR(out.x, 640.0f, 1e-3);
  EXPECT_NEAR(out.y, 0.0f, 1e-3);  // world up is the top of the screen
  EXPECT_FLOAT_EQ(out.z, 10.0f);
  // The matrix the driver got has its y column negated.
  auto lines = rec().LinesStarting("Context.SetWorldMatrix");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "Context.SetWorldMatrix 1.0000 -0.0000 0.0000 0.0000 -1.0000 0.0000 0.0000 -0.0000 1.0000 0.0000 "
            "-0.0000 0.0000");
}

TEST_F(RenderState, PopRestoresLightVectorsOfBeforeThePush) {
  tMatrixCamera camera;
  tViewport viewport;
  viewport.SetCamera(&camera);
  tLight light(0);
  light.SetVector(0, 0, 1);
  viewport.AddLight(&light);
  viewport.Render();
  ApplyLights();
  ASSERT_EQ(GetActiveLightCount(), 1);
  float v[3];
  PushMatrix();
  RotateY(16384);
  GetRenderContext()->GetLightVector(0, v);
  EXPECT_NEAR(v[0], -1.0f, 1e-4);  // carried into the rotated local space
  EXPECT_NEAR(v[2], 0.0f, 1e-4);
  PopMatrix();
  GetRenderContext()->GetLightVector(0, v);
  EXPECT_NEAR(v[0], 0.0f, 1e-6);
  EXPECT_NEAR(v[2], 1.0f, 1e-6);
}

TEST_F(RenderState, ActiveLightsStopAtFiveAndHighSlotsAreIgnored) {
  for (uint32_t i = 0; i < 8; ++i) GetRenderContext()->EnableLight(i, 1);
  ApplyLights();
  EXPECT_EQ(GetActiveLightCount(), 5);
  rec().ClearLog();
  SetLightVector(5, Vec3{1, 0, 0});
  EXPECT_EQ(rec().Count("Context.SetLightVector"), 0);
  SetLightVector(4, Vec3{1, 0, 0});
  EXPECT_EQ(rec().Count("Context.SetLightVector 4"), 1);
}

TEST_F(RenderState, StackIgnoresPushPastTwentyAndPopBelowZero) {
  platform::LogCapture capture;
  Matrix identity;
  MatrixIdentity(&identity);
  LoadCameraMatrix(identity);
  PopMatrix();
  EXPECT_EQ(GetMatrixIndex(), 0);
  for (int i = 0; i < 25; ++i) PushMatrix();
  EXPECT_EQ(GetMatrixIndex(), kRenderStackDepth - 1);
  Translate(1, 2, 3);
  EXPECT_FLOAT_EQ((*GetTopMatrix())[9], 1.0f);
  EXPECT_EQ(capture.CountContaining("Opal3D warning: "), 7);
}

TEST_F(RenderState, FrameBracketsAndEscapes) {
  BeginFrame();
  EndFrame(1);
  SendDriverEscape();
  DrawDebugText(3, 4, "hi", 0xFFFFFFFF);
  auto lines = rec().Lines();
  std::vector<std::string> expect = {"Context.BeginFrame", "Context.EndFrame", "Display.Present 1",
                                     "Context.Escape 100D 0", "Context.DrawText 3 4 FFFFFFFF hi"};
  EXPECT_EQ(lines, expect);
}
