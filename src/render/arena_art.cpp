/*
 * Reads the current viewport's camera for view tests and placement, and prepares pictures for use
 * as textures. The camera helpers fall back to doing nothing or to the origin when no viewport or
 * camera is set. The picture helpers check for a missing image before they touch it, so loaders
 * can pass on the result of a failed load.
 */
#include "render/arena_art.h"

#include "opal3d/camera.h"
#include "opal3d/image.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "render/jersey.h"
#include "render/motion.h"

namespace render {

void BuildFrustumFromCamera(ViewFrustum* frustum) {
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  const opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  if (!camera || !frustum) return;
  float h = 0, v = 0;
  camera->GetFieldOfView(&h, &v);
  frustum->Build(h, v, camera->GetNearPlane(), camera->GetFarPlane());
}

opal3d::Vec3 CurrentCameraPosition() {
  opal3d::tViewport* viewport = opal3d::GetCurrentViewport();
  opal3d::tCamera* camera = viewport ? viewport->GetCamera() : nullptr;
  if (!camera) return {0, 0, 0};
  const opal3d::Matrix* world = camera->GetWorldMatrix();
  return {world->m[9], world->m[10], world->m[11]};
}

void HalveImage(opal3d::tTrueColourImage* image, int times) {
  // Each pass writes back into the same image and the sides are read again: 8x2 asked for three
  // halvings stops at 4x1 after one.
  for (int i = 0; image && i < times && image->GetWidth() > 1 && image->GetHeight() > 1; ++i)
    image->Downsample(*image, nullptr);
}

opal3d::tTexture* TextureOfPicture(opal3d::tImage* image, opal3d::tImageConverter* converter, const char* what) {
  if (!image || !image->GetPixels() || !converter) return nullptr;
  // Both sides must pass: 256x128 goes on to the converter, while 300x256 is logged and gives
  // null.
  if (!IsPowerOfTwo(image->GetWidth()) || !IsPowerOfTwo(image->GetHeight())) {
    platform::LogF("GCHPRO:  %s of %dx%d is not a texture size; skipped.", what, image->GetWidth(), image->GetHeight());
    return nullptr;
  }
  return converter->CreateTexture(image);
}

opal3d::tTrueColourImage* TrueColourCopy(const opal3d::tImage* image) {
  if (!image || !image->GetPixels() || image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
  return opal3d::tTrueColourImage::ConvertFrom(*image);
}

}  // namespace render
