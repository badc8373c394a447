#pragma once
// Textures: named handles on driver textures, filled from images by the converter.
#include <cstdint>

#include "opal3d/image.h"
#include "opal3d/names.h"
#include "opal3d/oddi.h"

namespace opal3d {

class tTexture : public tNamedEntity {
 public:
  // Makes an empty driver texture on the current device (none without a device).
  tTexture();
  ~tTexture() override;
  tTexture(const tTexture&) = delete;
  tTexture& operator=(const tTexture&) = delete;
  OddiTexture* GetDriverTexture() const { return driver_; }

 private:
  OddiTexture* driver_;
};

// Times both sides can be halved before either reaches 0 (256 x 256 gives 9).
uint32_t MipLevelCount(int width, int height);

class tImageConverter {
 public:
  tImageConverter() = default;
  virtual ~tImageConverter() = default;
  // Makes a texture of the image's size and kind and fills it; null (after the
  // error box) when the driver refuses. May key or threshold the image in place.
  virtual tTexture* CreateTexture(tImage* image);
  // Copies the image into a texture of the same size.
  virtual void UpdateTexture(tImage* image, tTexture* texture);

  int palettized = 0;
  int ignoreAlphaChunks = 0;
  int alphaDepth = 8;
  int alphaThreshold = 128;
  int mipMaps = 0;
  const tDownsampleFilter* filter = nullptr;  // null: DownsampleFilter

 private:
  void FillByChannels(tImage* image, OddiTexture* texture);
  void FillByIndex(tImage* image, OddiTexture* texture);
};

}  // namespace opal3d
