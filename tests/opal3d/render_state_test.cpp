/*
 * Drives the render-state layer against an in-process recorder that logs driver calls as text
 * lines, then counts or compares those lines. Tests that need their own start-up reset the
 * recorder, script it, create a device, start the engine and shut it down by hand; the others get
 * a running 640 x 480 driver with an emptied log from the fixture. Viewport, projection, light and
 * matrix-stack calls are checked both through the engine's getters and through what reached the
 * driver. World matrix and light changes may be held back until a draw, so a small model that
 * sends at once supplies the expected state for a long pseudo-random run.
 */
#include "opal3d/render_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "opal3d/camera.h"
#include "platform/error_box.h"
#include "recorder_fixture.h"

using namespace opal3d;

namespace {

// Answers every error box and remembers the texts.
struct BoxScript {
  // The handler captures this object's address, so the object must stay where it was built until
  // the destructor has put the previous handler back.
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

// With choice 0 the words {1, 0, 0} open display 1, the first whose word is zero, and {1, 1, 1}
// fall back to display 0. Choice 1 opens display 0 although its word is nonzero, so explicit
// choices count from one.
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
    // Reset comes before the script is filled in and the device created, so each case starts from
    // a fresh recorder and the live object count at the end belongs to this case alone.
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

// Answering OK to the failed context lets start-up run on, which raises the second box. Both texts
// are checked in order.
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
  // Only the first seven calls matter here. A shorter log is padded with empty strings and fails
  // the comparison instead of being read past its end.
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

// Both devices exist before the log is cleared, so the first lines show what the second start
// does: it releases the old context, device and display before it enumerates displays on the new
// device.
TEST(RenderStart, SecondStartReleasesTheLiveDriverFirst) {
  platform::SetLogQuiet(true);
  oddirec::Instance().Reset();
  OddiDevice* first = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &first);
  InitRenderDriverWith(first, tDisplayParams{});
  OddiDevice* second = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &second);
  oddirec::Instance().ClearLog();
  InitRenderDriverWith(second, tDisplayParams{});
  auto lines = oddirec::Instance().Lines();
  lines.resize(4);
  std::vector<std::string> expect = {"Context.Release", "Device.Release", "Display.Release", "Device.EnumDisplays"};
  EXPECT_EQ(lines, expect);
  EXPECT_TRUE(IsRenderDriverReady());
  ShutdownRenderDriver();
  // Zero live objects after one shutdown shows that the first driver's objects went during the
  // second start, since nothing else releases them.
  EXPECT_EQ(oddirec::Instance().liveObjects, 0);
  platform::SetLogQuiet(false);
}

TEST(RenderStart, StackWithoutRenderContextSendsNothing) {
  // After a failed context answered with OK the engine goes on without one: the
  // stack and the viewports must keep working with nothing to send to.
  platform::SetLogQuiet(true);
  oddirec::Instance().Reset();
  oddirec::Instance().script.newRenderContextFails = true;
  BoxScript box(platform::ErrorBoxAnswer::kOk);
  OddiDevice* device = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  InitRenderDriverWith(device, tDisplayParams{});
  ASSERT_EQ(GetRenderContext(), nullptr);
  tMatrixCamera camera;
  tViewport a, b;
  a.SetCamera(&camera);
  b.SetCamera(&camera);
  // Rendering two viewports in turn forces a viewport switch, which would normally turn off the
  // driver's light slots, here with no context to call.
  a.Render();
  b.Render();
  Matrix view;
  MatrixIdentity(&view);
  MatrixSetTranslation(1, 2, 3, &view);
  LoadCameraMatrix(view);
  PushMatrix();
  RotateY(4096);
  PopMatrix();
  // Element 10 is the y translation. Loading the camera negates the y column, so 2 becomes -2, and
  // the pop must bring that back after the rotated entry is dropped.
  EXPECT_FLOAT_EQ((*GetTopMatrix())[10], -2.0f);
  ApplyLights();
  EXPECT_EQ(GetActiveLightCount(), 0);
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}

TEST_F(RenderState, ForwardWindowMessageWithoutDisplayReturnsZero) {
  EXPECT_EQ(ForwardWindowMessage(nullptr, 0x10, 1, 2), 0);
  EXPECT_EQ(rec().Count("Display.HandleMessage"), 1);
  // After this the same message has no display to go to and must still give 0. TearDown shuts down
  // again, so a shutdown with no driver running has to be tolerated as well.
  ShutdownRenderDriver();
  EXPECT_EQ(ForwardWindowMessage(nullptr, 0x10, 1, 2), 0);
}

// Switching to a different viewport turns off all eight driver slots, while setting the current
// one again sends nothing: the count goes 8, 8, 16.
TEST_F(RenderState, SameViewportTwiceDisablesLightsOnce) {
  tViewport a, b;
  SetCurrentViewport(&a);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 8);  // every driver slot off
  SetCurrentViewport(&a);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 8);
  SetCurrentViewport(&b);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 16);
}

TEST_F(RenderState, ViewportMadeWhereTheCurrentOneDiedIsSwitchedTo) {
  // Placement keeps the second viewport at the first one's address.
  alignas(tViewport) unsigned char storage[sizeof(tViewport)];
  tViewport* a = new (storage) tViewport;
  SetCurrentViewport(a);
  // The destructor must clear the current viewport. Otherwise the new object at the same address
  // would look like the one already set, and the switch with its eight light calls would be
  // skipped.
  a->~tViewport();
  EXPECT_EQ(GetCurrentViewport(), nullptr);
  tViewport* b = new (storage) tViewport;
  rec().ClearLog();
  SetCurrentViewport(b);
  EXPECT_EQ(rec().Count("Context.EnableLight"), 8);  // every driver slot off again
  EXPECT_EQ(GetCurrentViewport(), b);
  b->~tViewport();
}

// The scale is 2 / field of view times half the size in pixels: 2 / 0.4 * 320 = 1600 across and 2
// / 0.3 * 240 = 1600 down, negative because screen y grows downwards. The offsets are the centre
// of the screen.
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
  // Nothing changed since the first render, so the view settings are not sent again, but the scene
  // itself is still begun.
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
  // The point is (2, 1.5, 10). Across, 2 / 10 * 1600 + 320 = 640, the right edge; 1.5 / 10 is half
  // of the 0.3 field, so it meets the top edge at 0.
  TransformToView(Vec3{0.2f * 10, 0.15f * 10, 10}, &view);  // world y up
  ProjectPoint(view, &out);
  EXPECT_NEAR(out.x, 640.0f, 1e-3);
  EXPECT_NEAR(out.y, 0.0f, 1e-3);  // world up is the top of the screen
  EXPECT_FLOAT_EQ(out.z, 10.0f);
  // The matrix the driver holds at the next draw has its y column negated.
  GetRenderContext()->DrawPrimitives(nullptr, 0, 0);
  auto lines = rec().LinesStarting("Context.SetWorldMatrix");
  ASSERT_FALSE(lines.empty());
  // Elements 1, 4, 7 and 10 are negated. Negating 0.0 gives -0.0, which prints with its sign, so
  // this text comparison also depends on the signs of the zeros.
  EXPECT_EQ(lines.back(),
            "Context.SetWorldMatrix 1.0000 -0.0000 0.0000 0.0000 -1.0000 0.0000 0.0000 -0.0000 1.0000 0.0000 "
            "-0.0000 0.0000");
}

// Each stack entry carries its own light vectors as well as its matrix. No draw comes between the
// stack calls and the reads, so GetLightVector must already reflect the stack's latest change.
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

// The argument is a reference to the very matrix being replaced. If the top were overwritten
// before the lights were turned, they would turn by the product, a half turn, and the light would
// end at (0, 0, -1) instead of (-1, 0, 0).
TEST_F(RenderState, MultiplyingByTheTopItselfTurnsLightsByTheTopOfBefore) {
  GetRenderContext()->EnableLight(0, 1);
  SetLightVector(0, Vec3{0, 0, 1});
  Matrix r;
  MatrixRotationY(16384, &r);
  LoadMatrix(r);
  ApplyLights();
  MultMatrix(*GetTopMatrix());
  float v[3];
  GetRenderContext()->GetLightVector(0, v);
  EXPECT_NEAR(v[0], -1.0f, 1e-4);  // turned once by the quarter turn, not by its square
  EXPECT_NEAR(v[2], 0.0f, 1e-4);
  Matrix half;
  MatrixRotationY(32768, &half);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR((*GetTopMatrix())[i], half[i], 1e-4) << i;
}

// All eight slots are on, yet only five become active. Slot 4 is therefore the last that
// SetLightVector accepts, and slot 5 must not reach the driver.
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
  // A push past the top would write beyond the stack and could leave this process
  // hanging: the pushes first run in a child that stops at the first one leaving the
  // index anywhere but one up (or at the top), so a faulty guard fails the test.
  EXPECT_EXIT(
      {
        for (int i = 1; i <= 25; ++i) {
          PushMatrix();
          // The exit code is the number of the failing push, so a failure tells where the index
          // first went wrong.
          if (GetMatrixIndex() != std::min(i, kRenderStackDepth - 1)) std::_Exit(i);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // If the child failed, the same pushes would damage this process, so they are not repeated here.
  if (HasFailure()) return;
  for (int i = 0; i < 25; ++i) PushMatrix();
  EXPECT_EQ(GetMatrixIndex(), kRenderStackDepth - 1);
  Translate(1, 2, 3);
  EXPECT_FLOAT_EQ((*GetTopMatrix())[9], 1.0f);
  // One warning comes from the pop at index 0 and six from the pushes: the stack holds 20 entries,
  // so 19 of the 25 succeed. Warnings logged in the child process do not reach this capture.
  EXPECT_EQ(capture.CountContaining("Opal3D warning: "), 7);
}

// Comparing the whole log also catches extra calls. EndFrame must end the context's frame before
// the display presents it.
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

namespace {

// The driver-visible state of the render-state stack when every operation sends
// what it changes at once: the model the deferred sending must match at each draw.
struct SendAtOnceModel {
  // Active lights are packed, so slot[i] names the driver slot that v[i] belongs to. With slots 0,
  // 2 and 6 on, slot holds 0, 2, 6 and active is 3.
  struct Entry {
    Matrix m;
    Vec3 v[kMaxActiveLights];
    uint32_t slot[kMaxActiveLights];
  };
  Entry stack[kRenderStackDepth]{};
  int index = 0, active = 0;
  Matrix world{};
  Vec3 light[8]{};
  bool enabled[8]{};

  Entry& top() { return stack[index]; }
  void SendLights() {
    for (int i = 0; i < active; ++i) light[top().slot[i]] = top().v[i];
  }
  // Goes back to the bottom entry and negates its y column. It sends no light vectors, so the
  // driver keeps those it had.
  void LoadCamera(const Matrix& view) {
    index = 0;
    top().m = view;
    for (int i : {1, 4, 7, 10}) top().m.m[i] = -top().m.m[i];
    world = top().m;
  }
  // The copy is made before the index moves, and a full stack is left alone. The driver sees no
  // change, because the new top equals the old one.
  void Push() {
    if (index + 1 < kRenderStackDepth) stack[index + 1] = stack[index], ++index;
  }
  // The driver still holds the state of the dropped entry, so both the lights and the matrix of
  // the entry below are sent again.
  void Pop() {
    if (index == 0) return;
    --index;
    SendLights();
    world = top().m;
  }
  // The new matrix goes on the left, so it acts in local space. Lights are dotted with its rows,
  // which for a rotation is the inverse turn: a quarter turn about y takes (0, 0, 1) to (-1, 0,
  // 0).
  void Mult(const Matrix& r) {
    Matrix out;
    MatrixMultiply(r, top().m, &out);
    top().m = out;
    for (int i = 0; i < active; ++i) {
      Vec3 v = top().v[i];
      top().v[i] = Vec3{v.x * r[0] + v.y * r[1] + v.z * r[2], v.x * r[3] + v.y * r[4] + v.z * r[5],
                        v.x * r[6] + v.y * r[7] + v.z * r[8]};
    }
    SendLights();
    world = top().m;
  }
  // The offset is in local space, so it is carried through the top matrix to find the new origin.
  // Light vectors are directions and stay as they are.
  void Translate(const Vec3& t) {
    Vec3 p;
    TransformPoint(t, top().m, &p);
    MatrixSetTranslationV(p, &top().m);
    world = top().m;
  }
  void Scale(float s) {
    MatrixScale3x3(s, s, s, &top().m);
    world = top().m;
  }
  // Takes enabled slots in rising order until the limit is reached and reads the vectors the
  // driver holds now. Only the top entry is filled; the entries below keep what they had.
  void ApplyLights() {
    active = 0;
    for (uint32_t i = 0; i < 8 && active < kMaxActiveLights; ++i)
      if (enabled[i]) top().slot[active] = i, top().v[active] = light[i], ++active;
  }
  // Changes the top entry's copy too, so that a later resend does not bring the old vector back.
  // Entries below keep theirs, and a pop restores them.
  void SetLight(uint32_t slot, const Vec3& v) {
    light[slot] = v;
    for (int i = 0; i < active; ++i)
      if (top().slot[i] == slot) top().v[i] = v;
  }
};

// Must print exactly as the recorder logs a world matrix, because the states are compared as
// strings.
std::string WorldLine(const Matrix& m) {
  char b[256];
  std::snprintf(b, sizeof b, "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", m[0], m[1], m[2], m[3],
                m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  return b;
}

std::string LightLine(uint32_t slot, const Vec3& v) {
  char b[96];
  std::snprintf(b, sizeof b, "%u %.4f %.4f %.4f", slot, v.x, v.y, v.z);
  return b;
}

// The world matrix and light vectors the driver held at each draw, from its log.
std::vector<std::string> StateAtDraws(const std::vector<std::string>& log) {
  const std::string world = "Context.SetWorldMatrix ", light = "Context.SetLightVector ";
  std::string heldWorld, heldLights[8];
  std::vector<std::string> out;
  for (const std::string& l : log) {
    if (l.rfind(world, 0) == 0) heldWorld = l.substr(world.size());
    // Reading the number stops at the space after the slot. The kept text still starts with the
    // slot, as LightLine writes it.
    if (l.rfind(light, 0) == 0) heldLights[std::stoi(l.substr(light.size()))] = l.substr(light.size());
    if (l.rfind("Context.DrawPrimitives", 0) == 0) {
      std::string state = heldWorld;
      for (const std::string& h : heldLights) state += " | " + h;
      out.push_back(state);
    }
  }
  return out;
}

}  // namespace

TEST_F(RenderState, DriverHoldsAtEachDrawWhatSendingAtOnceWouldLeave) {
  SendAtOnceModel model;
  OddiRenderContext* rc = GetRenderContext();  // kept across stack operations on purpose
  // Slot 6 lies past the five-light limit but can still be active, since only three are on.
  // SetLightVector ignores it, which is why the model is updated only for slots below the limit.
  const uint32_t lit[] = {0, 2, 6};
  // Every slot gets a vector first, because a slot never sent would be an empty string in the
  // replayed state.
  for (uint32_t slot = 0; slot < 8; ++slot) {
    Vec3 v{0.1f * slot, 1, -0.2f * slot};
    float f[3] = {v.x, v.y, v.z};
    rc->SetLightVector(slot, f);
    model.light[slot] = v;
  }
  for (uint32_t slot : lit) rc->EnableLight(slot, 1), model.enabled[slot] = true;
  Matrix view;
  MatrixRotationXYZ(1000, 2000, 3000, &view);
  MatrixSetTranslation(4, 5, 6, &view);
  LoadCameraMatrix(view), model.LoadCamera(view);
  ApplyLights(), model.ApplyLights();

  std::vector<std::string> expected;
  auto draw = [&] {
    rc->DrawPrimitives(nullptr, 0, 1);
    std::string state = WorldLine(model.world);
    for (uint32_t slot = 0; slot < 8; ++slot) state += " | " + LightLine(slot, model.light[slot]);
    expected.push_back(state);
  };
  // A fixed seed gives the same steps on each run. The lowest bits of such a generator repeat
  // quickly, so they are shifted away before the remainder is taken.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 600; ++step) {
    const uint16_t a = static_cast<uint16_t>(next(65536));
    Matrix r;
    switch (next(12)) {
      case 0: case 1: PushMatrix(), model.Push(); break;
      case 2: case 3: PopMatrix(), model.Pop(); break;
      case 4: RotateY(a), MatrixRotationY(a, &r), model.Mult(r); break;
      case 5: RotateYZX(a, 3 * a, 7 * a), MatrixRotationYZX(a, 3 * a, 7 * a, &r), model.Mult(r); break;
      case 6: Translate(1, -2, 0.5f), model.Translate(Vec3{1, -2, 0.5f}); break;
      case 7: Scale(1.5f, 1.5f, 1.5f), model.Scale(1.5f); break;
      case 8: {  // a caller sets the world matrix itself
        MatrixIdentity(&r);
        rc->SetWorldMatrix(r.m);
        // Only the driver's matrix changes, not the stack's. The next stack operation must replace
        // it even if the top equals the matrix sent last.
        model.world = r;
        break;
      }
      case 9: {
        const uint32_t slot = lit[next(3)];
        const Vec3 v{0.5f, -0.5f, float(next(5))};
        SetLightVector(slot, v);
        if (slot < kMaxActiveLights) model.SetLight(slot, v);
        break;
      }
      case 10: {
        if (next(4) == 0) LoadCameraMatrix(view), model.LoadCamera(view);
        else ApplyLights(), model.ApplyLights();
        break;
      }
      default: draw(); break;
    }
  }
  // Checks the state left by the final steps, whatever they were. About one step in twelve draws,
  // some 50 in 600, and the count below guards against a run that compares too little.
  draw();
  ASSERT_GT(expected.size(), 40u);
  EXPECT_EQ(StateAtDraws(rec().Lines()), expected);
}

TEST_F(RenderState, PushMultiplyPopBetweenDrawsReachesTheDriverWithNoCall) {
  GetRenderContext()->EnableLight(0, 1);
  ApplyLights();
  Matrix identity;
  MatrixIdentity(&identity);
  LoadCameraMatrix(identity);
  GetRenderContext()->DrawPrimitives(nullptr, 0, 1);
  rec().ClearLog();
  // Each round ends where it began, so the matrix and light the driver already holds are still
  // right and the next draw sends nothing else.
  for (int i = 0; i < 3; ++i) {
    PushMatrix();
    RotateY(4096);
    Translate(0, 0, 1);
    PopMatrix();
  }
  GetRenderContext()->DrawPrimitives(nullptr, 0, 1);
  EXPECT_EQ(rec().Lines(), std::vector<std::string>{"Context.DrawPrimitives (nil) 0 1"});
  // Between draws only the last of several changes is sent, lights before the matrix.
  PushMatrix();
  RotateY(4096);
  Translate(0, 0, 1);
  GetRenderContext()->DrawPrimitives(nullptr, 0, 1);
  auto lines = rec().Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].rfind("Context.SetLightVector 0 ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Context.SetWorldMatrix ", 0), 0u);
  EXPECT_EQ(lines[3], "Context.DrawPrimitives (nil) 0 1");
}
