/*
 * Creates driver textures and fills them from images. CreateTexture chooses bit depth, alpha mode
 * and mip count from the converter's settings, the image and the device kind, has the driver
 * create the texture, then calls UpdateTexture. That one picks the copy routine by the pixel
 * format the driver really chose: FillByChannels repacks colours and builds mip levels,
 * FillByIndex copies palette indices. The alpha decisions travel to the fill through
 * image->keyEnabled, so they must be settled before it runs.
 */
#include "opal3d/texture.h"

#include <cstring>
#include <memory>
#include <string>

#include "opal3d/check_error.h"
#include "opal3d/engine_debug.h"
#include "opal3d/render_state.h"

namespace opal3d {

// Without a device driver_ stays null; CreateTexture checks for that before using it.
tTexture::tTexture() : driver_(GetRenderDevice() ? GetRenderDevice()->NewTexture() : nullptr) {}

tTexture::~tTexture() {
  if (driver_) driver_->Release();
}

// Counting stops with the shorter side: 256 x 64 gives 7, the last level being 4 x 1. A side of 0
// or less gives 0.
uint32_t MipLevelCount(int width, int height) {
  uint32_t n = 0;
  while (width > 0 && height > 0) {
    width /= 2;
    height /= 2;
    ++n;
  }
  return n;
}

tTexture* tImageConverter::CreateTexture(tImage* image) {
  const OddiDeviceInfo* info = nullptr;
  GetDeviceInfo(&info);
  const uint32_t kind = info ? info->kind : 0;
  const bool software = kind == kOddiKindSoftware || kind == kOddiKindSoftware2;

  // An 8-bit image that needs mip levels is made 32-bit first: levels are made by
  // channels from 32-bit pixels only.
  std::unique_ptr<tTrueColourImage> converted;
  // From here on image may point to the converted copy, and later changes to it then leave the
  // caller's 8-bit image alone.
  if (image->GetBitsPerPixel() == 8 && mipMaps && MipLevelCount(image->GetWidth(), image->GetHeight()) > 1) {
    converted.reset(tTrueColourImage::ConvertFrom(*image));
    image = converted.get();
  }

  auto* texture = new tTexture;
  texture->SetName(image->GetName());
  texture->SetUid(image->GetUid());
  OddiTexture* driver = texture->GetDriverTexture();
  if (!driver) {
    delete texture;
    return nullptr;
  }

  // Eight bits only for an 8-bit image, so an index format never meets 32-bit pixels.
  uint32_t bits = 32;
  // On a hardware device an 8-bit image that uses alpha is made 32-bit; a software device keeps it
  // at 8.
  if (palettized && image->GetBitsPerPixel() == 8 && (software || !image->alphaUsed)) bits = 8;

  uint32_t mode = kOddiAlphaOpaque;
  if (image->keyEnabled) mode = kOddiAlphaKey;
  else if (image->alphaUsed && alphaDepth == 1) mode = kOddiAlphaKey;
  // alphaDepth here is the converter's, not the image's. With the default 8, a hardware device
  // gets full alpha and the key is switched off, so FillByChannels does not run KeyToAlpha over
  // the real alpha values. A software device gets alpha cut at alphaThreshold and drawn as a key;
  // an 8-bit image there keeps the mode chosen above.
  if (image->alphaUsed) {
    if (software) {
      if (image->GetBitsPerPixel() == 32) {
        static_cast<tTrueColourImage*>(image)->AlphaThreshold(alphaThreshold);
        mode = kOddiAlphaKey;
        image->keyEnabled = 1;
      }
    } else if (alphaDepth > 1) {
      mode = kOddiAlphaFull;
      image->keyEnabled = 0;
    }
  }

  uint32_t levels = mipMaps ? MipLevelCount(image->GetWidth(), image->GetHeight()) : 0;
  if (!driver->Create(static_cast<uint32_t>(image->GetWidth()), static_cast<uint32_t>(image->GetHeight()), bits,
                      levels, mode)) {
    uint32_t error = driver->GetLastError();
    // A failed Create that reports kOddiTexOk is not treated as a refusal, and the fill goes
    // ahead.
    if (error != kOddiTexOk) {
      std::string name = image->GetName();
      if (error == kOddiTexNotPowerOfTwo)
        CheckError(0, "Texture error: texture width and height are not powers of two, ", name.c_str());
      else if (error == kOddiTexTooLarge)
        CheckError(0, "Texture error: texture width or height is too large, ", name.c_str());
      else
        CheckError(0, "ODDI can't create texture: unknown error, ", name.c_str());
      delete texture;
      return nullptr;
    }
  }
  UpdateTexture(image, texture);
  return texture;
}

void tImageConverter::UpdateTexture(tImage* image, tTexture* texture) {
  OddiTexture* driver = texture ? texture->GetDriverTexture() : nullptr;
  if (!driver || !image->GetPixels()) return;
  // The fill copies texel for texel and does not stretch, so a size mismatch leaves the texture as
  // it was.
  if (driver->GetWidth() != static_cast<uint32_t>(image->GetWidth()) ||
      driver->GetHeight() != static_cast<uint32_t>(image->GetHeight())) {
    EngineDebugPrint("Opal3D warning: tImageConverter::UpdateTexture() src size != dest size.\n");
    return;
  }
  uint32_t format = driver->GetPixelFormat();
  // The first test is a range, so it depends on the enum order: formats valued from RGB565 to
  // RGB555 are written as 16-bit texels.
  if ((format >= kOddiFormatRGB565 && format <= kOddiFormatRGB555) || format == kOddiFormatARGB8888) {
    FillByChannels(image, driver);
  } else if (format == kOddiFormatPalette8 && image->GetBitsPerPixel() == 8) {
    FillByIndex(image, driver);
  } else {
    std::string name = image->GetName();
    CheckError(0, "Pixel format for texture is not supported, ", name.c_str());
  }
}

void tImageConverter::FillByChannels(tImage* image, OddiTexture* driver) {
  // Runs before the first copy and the first Downsample, so the smaller levels are made from keyed
  // pixels too.
  if (image->GetBitsPerPixel() == 32 && image->keyEnabled) static_cast<tTrueColourImage*>(image)->KeyToAlpha();
  const uint32_t levels = driver->GetMipLevels();
  std::unique_ptr<tTrueColourImage> scratch;
  // scratch exists only for 32-bit images; an 8-bit image fills level 0 alone.
  if (levels > 1 && image->GetBitsPerPixel() == 32) {
    scratch = std::make_unique<tTrueColourImage>();
    scratch->Allocate(image->GetWidth() / 2 > 0 ? image->GetWidth() / 2 : 1,
                      image->GetHeight() / 2 > 0 ? image->GetHeight() / 2 : 1);
  }
  const tImage* source = image;
  const uint32_t count = (levels > 1 && scratch) ? levels : 1;
  for (uint32_t level = 0; level < count; ++level) {
    auto* row = static_cast<uint8_t*>(driver->Lock(level));
    const OddiLockInfo* info = nullptr;
    driver->GetLockInfo(&info);
    // A level that cannot be locked is skipped, but the reduction below still runs, so later
    // levels get the right source.
    if (row && info) {
      const uint32_t w = info->width < static_cast<uint32_t>(source->GetWidth()) ? info->width : source->GetWidth();
      const uint32_t h = info->height < static_cast<uint32_t>(source->GetHeight()) ? info->height : source->GetHeight();
      const bool wide = info->format == kOddiFormatARGB8888;
      const uint8_t* rs = info->rightShift;
      const uint8_t* ls = info->leftShift;
      const auto* src32 = source->GetBitsPerPixel() == 32 ? reinterpret_cast<const uint32_t*>(source->GetPixels())
                                                          : nullptr;
      // pitch is the driver's row length in bytes and may be larger than the texels written.
      for (uint32_t y = 0; y < h; ++y, row += info->pitch) {
        for (uint32_t x = 0; x < w; ++x) {
          uint32_t p = src32 ? src32[static_cast<size_t>(y) * source->GetWidth() + x]
                             : source->GetPixel(static_cast<int>(x), static_cast<int>(y));
          uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF, a = p >> 24;
          // The right shift drops the low bits the format lacks, the left shift moves the rest
          // into place. With shifts of 3 and 11, a red of 255 becomes 31 << 11 = 0xF800.
          uint32_t texel = ((r >> rs[0]) << ls[0]) | ((g >> rs[1]) << ls[1]) | ((b >> rs[2]) << ls[2]) |
                           ((a >> rs[3]) << ls[3]);
          if (wide) std::memcpy(row + x * 4, &texel, 4);
          else {
            uint16_t t16 = static_cast<uint16_t>(texel);
            std::memcpy(row + x * 2, &t16, 2);
          }
        }
      }
    }
    driver->Unlock(level);
    if (level + 1 < count) {
      // From the second reduction on, source and scratch are the same image, so Downsample has to
      // work in place.
      scratch->Downsample(*static_cast<const tTrueColourImage*>(source), filter);
      source = scratch.get();
    }
  }
  driver->Lock(0);
  driver->Unlock(0);
}

void tImageConverter::FillByIndex(tImage* image, OddiTexture* driver) {
  auto* row = static_cast<uint8_t*>(driver->Lock(0));
  const OddiLockInfo* info = nullptr;
  driver->GetLockInfo(&info);
  uint32_t largest = 0;
  if (row && info) {
    const uint32_t w = info->width < static_cast<uint32_t>(image->GetWidth()) ? info->width : image->GetWidth();
    const uint32_t h = info->height < static_cast<uint32_t>(image->GetHeight()) ? info->height : image->GetHeight();
    const uint8_t* src = image->GetPixels();
    for (uint32_t y = 0; y < h; ++y, row += info->pitch) {
      const uint8_t* s = src + static_cast<size_t>(y) * image->GetWidth();
      std::memcpy(row, s, w);
      for (uint32_t x = 0; x < w; ++x)
        if (s[x] > largest) largest = s[x];
    }
  }
  driver->Unlock(0);
  // Palette entries beyond the largest index used are not needed: a largest index of 15 sends 16.
  // The cast holds because UpdateTexture comes here for 8-bit images only.
  driver->SetPalette(largest + 1, static_cast<tPalettizedImage*>(image)->GetPalette());
}

}  // namespace opal3d
