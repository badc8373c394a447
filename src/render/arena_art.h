#pragma once
// Small helpers the arena's loaders share: rebuilding a view frustum from the current
// camera, finding objects by name through the manifest, and turning an outside picture
// into a texture only when the driver can take it.
#include <cstdint>
#include <string>

#include "opal3d/matrix.h"

namespace opal3d {
class tImage;
class tImageConverter;
class tTexture;
class tTrueColourImage;
}  // namespace opal3d

namespace render {

class Manifest;
class ViewFrustum;

// Rebuilds the frustum from the current viewport's camera; nothing without one.
void BuildFrustumFromCamera(ViewFrustum* frustum);
// The translation of the current camera's world matrix, (0, 0, 0) without a camera.
opal3d::Vec3 CurrentCameraPosition();

template <typename T>
T* FindIn(Manifest* manifest, uint32_t section, const char* name);
template <typename T>
T* FindOrDefaultIn(Manifest* manifest, uint32_t section, const char* name);

// Halves the picture `times` times, stopping once a side is 1 pixel.
void HalveImage(opal3d::tTrueColourImage* image, int times);
// A texture of the picture through the converter when both its sides are powers of
// two; otherwise null, with one "GCHPRO:  " line naming `what`, so outside art never
// reaches the driver's texture error.
opal3d::tTexture* TextureOfPicture(opal3d::tImage* image, opal3d::tImageConverter* converter, const char* what);
// A 32-bit copy of an image of either kind; null for none or an empty image.
opal3d::tTrueColourImage* TrueColourCopy(const opal3d::tImage* image);

}  // namespace render

#include "render/manifest.h"

namespace render {
template <typename T>
T* FindIn(Manifest* manifest, uint32_t section, const char* name) {
  return manifest ? static_cast<T*>(manifest->FindObject(section, name)) : nullptr;
}
template <typename T>
T* FindOrDefaultIn(Manifest* manifest, uint32_t section, const char* name) {
  return manifest ? static_cast<T*>(manifest->FindObjectOrDefault(section, name)) : nullptr;
}
}  // namespace render
