/*
 * Checks the camera's defaults and derived projection, then what lights and viewports pass to the
 * driver. The Camera tests need no driver and read results straight from the getters. The
 * CameraDriver tests run on the recorder fixture and look in its log for the context calls that
 * rendering or light setters caused, or for an empty log where nothing may be sent.
 */
#include "opal3d/camera.h"

#include <gtest/gtest.h>

#include "recorder_fixture.h"

using namespace opal3d;

TEST(Camera, NewCameraDefaultsAndFieldOfView) {
  tMatrixCamera camera;
  float h, v, kx, ky, ikx, iky;
  camera.GetFieldOfView(&h, &v);
  camera.GetProjection(&kx, &ky, &ikx, &iky);
  EXPECT_FLOAT_EQ(h, 0.4f);
  EXPECT_FLOAT_EQ(v, 0.3f);
  EXPECT_FLOAT_EQ(camera.GetNearPlane(), 1.0f);
  EXPECT_FLOAT_EQ(camera.GetFarPlane(), 100000.0f);
  EXPECT_FLOAT_EQ(camera.GetFocalScale(), 1.0f);
  // The scale is 2 divided by the field of view, 2 / 0.4 = 5, and the inverse is half the field,
  // 0.4 / 2 = 0.2.
  EXPECT_NEAR(kx, 5.0f, 1e-5);
  EXPECT_NEAR(ky, 6.6667f, 1e-4);
  EXPECT_NEAR(ikx, 0.2f, 1e-5);
  EXPECT_NEAR(iky, 0.15f, 1e-5);
  // Clearing first means the mark checked at the end was set after this point.
  camera.ClearDirty();
  camera.SetFieldOfView(1.0f, 0.75f);
  camera.GetProjection(&kx, &ky, nullptr, nullptr);
  EXPECT_NEAR(kx, 2.0f, 1e-5);
  EXPECT_NEAR(ky, 2.6667f, 1e-4);
  EXPECT_TRUE(camera.IsDirty());
}

TEST(Camera, MatrixCameraViewIsInverseOfWorld) {
  Matrix world;
  MatrixTranslation(0, 10, 0, &world);
  tMatrixCamera camera(&world);
  camera.Update();
  EXPECT_FLOAT_EQ((*camera.GetViewMatrix())[10], -10.0f);
  Vec3 p;
  camera.GetPosition(&p);
  EXPECT_FLOAT_EQ(p.y, 10.0f);
}

class CameraDriver : public RecorderTest {};

TEST_F(CameraDriver, RenderingClearsTheCameraMark) {
  tMatrixCamera camera;
  tViewport viewport;
  viewport.SetCamera(&camera);
  camera.SetFieldOfView(1.0f, 0.75f);
  viewport.Render();
  EXPECT_FALSE(camera.IsDirty());
  EXPECT_EQ(rec().Count("Context.SetFieldOfView 1 0.75"), 1);
}

TEST_F(CameraDriver, UnboundLightChangesNothing) {
  tLight light(tLightBase::kUnbound);
  light.SetColour(0xFF102030);
  light.SetVector(1, 0, 0);
  EXPECT_TRUE(rec().Lines().empty());
  tLight bound(1);
  bound.SetColour(0xFF102030);
  EXPECT_EQ(rec().Count("Context.SetLightColour 1 FF102030"), 1);
  EXPECT_EQ(rec().Count("Context.EnableLight 1 1"), 2);
}

TEST_F(CameraDriver, ViewportWithoutCameraDrawsNothing) {
  tViewport viewport;
  viewport.Render();
  EXPECT_TRUE(rec().Lines().empty());
  EXPECT_EQ(GetCurrentViewport(), nullptr);
}

TEST_F(CameraDriver, ThirtyThirdLightIsRefused) {
  tViewport viewport;
  tLight light(tLightBase::kUnbound);
  // Adding one light repeatedly still uses up a slot per call, so duplicates count towards the
  // limit.
  for (int i = 0; i < tViewport::kMaxLights; ++i) ASSERT_TRUE(viewport.AddLight(&light));
  platform::LogCapture capture;
  EXPECT_FALSE(viewport.AddLight(&light));
  EXPECT_EQ(viewport.LightCount(), 32);
  EXPECT_EQ(capture.CountContaining("Opal3D warning: "), 1);
}
