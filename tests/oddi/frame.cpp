/*
 * Sets up a small off-screen frame on a driver device, draws quads into it and turns presented
 * pixels back into 8-bit channels. Drawing goes through the render context to the back surface;
 * Present moves it to the front surface, which is what the reading methods lock, so a pixel read
 * before Present shows the older image. Shaders and textures made by the helpers are collected in
 * lists and released by the destructor. The drawing helpers need a context, so a caller must check
 * rc first.
 */
#include "frame.h"

#include <cstdlib>
#include <cstring>

namespace oddi_test {

namespace {

// One pixel of a 16- or 32-bit surface widened to 8-bit channels through the
// format record, the top bits repeated in the low ones.
Rgb Widen(const OddiSurfaceDesc& d, const uint8_t* line, int x) {
  uint32_t p = 0;
  if (d.bitsPerPixel == 16) {
    uint16_t v;
    // Copying the bytes avoids any demand on the alignment of the line pointer.
    std::memcpy(&v, line + size_t(x) * 2, 2);
    p = v;
  } else {
    std::memcpy(&p, line + size_t(x) * 4, 4);
  }
  int c[3];
  for (int k = 0; k < 3; ++k) {
    const uint32_t bits = p & d.mask[k];
    // Finds the shift that brings a channel's top bits down to fill its low end. For 565 red it is
    // 11 + 8 - 6 = 13, so 0xF800 gives 248 | 7 = 255. A full 8-bit channel at bit 24 would give
    // 32, a shift C++ leaves undefined for 32 bits, hence the test below.
    const uint32_t low = d.rightShift[k] + 8 - 2 * d.leftShift[k];
    c[k] = int(((bits >> d.rightShift[k]) << d.leftShift[k] | (low < 32 ? bits >> low : 0)) & 0xFF);
  }
  return Rgb{c[0], c[1], c[2]};
}

}  // namespace

Frame::Frame(OddiDevice* d) : device(d) {
  const OddiDeviceInfo* info = nullptr;
  device->GetInfo(&info);
  kind = info->kind;
  display = device->OpenDisplay(0);
  display->Open(nullptr);
  OddiDisplaySetup setup{kWidth, kHeight, 16, 1, 0, 0, 0, 0};
  display->Setup(&setup);
  rc = device->NewRenderContext(display);
  if (!rc) return;                 // no context on this machine: the fixture skips
  rc->SetFieldOfView(2.0f, 2.0f);  // x/z = 1 reaches the right edge
  rc->SetNearPlane(0.5f);
  rc->SetFarPlane(100.0f);
  rc->SetViewport(0, 0, 1, 1);
  rc->SetCullMode(kOddiCullNone);
  Clear();
}

Frame::~Frame() {
  // Shaders go before the textures they may refer to, and the context before the device and
  // display. The context can be null when the driver made none.
  for (OddiShader* s : shaders_) s->Release();
  for (OddiTexture* t : textures_) t->Release();
  if (rc) rc->Release();
  device->Release();
  display->Release();
}

OddiShader* Frame::Shader(uint32_t argb) {
  OddiShader* s = device->NewShader();
  s->SetColour(argb);
  shaders_.push_back(s);
  return s;
}

OddiTexture* Frame::Texture32(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels, uint32_t mips) {
  OddiTexture* t = device->NewTexture();
  textures_.push_back(t);
  // The texture is already in the list, so one whose Create failed is still released by the frame
  // and the caller can ask it for the error.
  if (!t->Create(w, h, 32, mips, kOddiAlphaFull)) return t;
  auto* p = static_cast<uint8_t*>(t->Lock(0));
  const OddiLockInfo* info = nullptr;
  t->GetLockInfo(&info);
  // Rows are placed by the pitch of the locked level, which need not equal w * 4. The vector must
  // hold at least w * h texels.
  for (uint32_t y = 0; y < h; ++y) std::memcpy(p + y * info->pitch, &texels[y * w], w * 4);
  t->Unlock(0);
  return t;
}

OddiTexture* Frame::Texture16(uint32_t w, uint32_t h, uint32_t alphaMode, const std::vector<uint16_t>& texels) {
  OddiTexture* t = device->NewTexture();
  textures_.push_back(t);
  if (!t->Create(w, h, 16, 1, alphaMode)) return t;
  auto* p = static_cast<uint8_t*>(t->Lock(0));
  const OddiLockInfo* info = nullptr;
  t->GetLockInfo(&info);
  for (uint32_t y = 0; y < h; ++y) std::memcpy(p + y * info->pitch, &texels[y * w], w * 2);
  t->Unlock(0);
  return t;
}

void Frame::Clear(uint32_t argb) {
  rc->SetClearColour(argb);
  rc->EnableState(kOddiStateClears, 1);
  rc->BeginScene();
  // The clear happens in BeginScene while the state is on. Switching it off again keeps a later
  // BeginScene from wiping what has been drawn.
  rc->EnableState(kOddiStateClears, 0);
}

void Frame::ViewQuad(OddiShader* s, float x0, float y0, float x1, float y1, float z) {
  // The arrays are members so that the stream pointers outlive this call; the next quad overwrites
  // them. Corners run top left, top right, bottom right, bottom left, matching the texture
  // coordinates.
  positions_ = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
  uvs_ = {0, 0, 1, 0, 1, 1, 0, 1};
  indices_ = {0, 1, 2, 3};
  rc->SetStream(kOddiStreamPosition, positions_.data(), 12, 4);
  rc->SetStream(kOddiStreamUV, uvs_.data(), 8, 4);
  rc->SetStream(kOddiStreamPositionIndex, indices_.data(), 16, 1);
  rc->DrawPrimitives(s, kOddiPrimQuads, 1);
}

void Frame::ScreenQuad(OddiShader* s, float x0, float y0, float x1, float y1, float z, const uint32_t* colours) {
  positions_ = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
  uvs_ = {0, 0, 1, 0, 1, 1, 0, 1};
  rc->SetStream(kOddiStreamPosition, positions_.data(), 12, 4);
  rc->SetStream(kOddiStreamUV, uvs_.data(), 8, 4);
  rc->SetStream(kOddiStreamColour, colours, 4, colours ? 4 : 0);
  rc->DrawScreenQuads(s, kOddiPrimQuads, 1);
  // Detaching the colours keeps the next quad from reading the caller's array, which may be gone
  // by then.
  rc->SetStream(kOddiStreamColour, nullptr, 0, 0);
}

void Frame::Present() { display->Present(1); }

test_support::RgbImage Frame::Capture() const {
  OddiSurface* s = display->GetFrontSurface();
  OddiSurfaceDesc d{};
  s->GetDesc(&d);
  test_support::RgbImage image(int(d.width), int(d.height));
  const auto* p = static_cast<const uint8_t*>(s->Lock());
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = Widen(d, p + size_t(y) * d.pitch, x);
      uint8_t* out = image.At(x, y);
      out[0] = uint8_t(c.r), out[1] = uint8_t(c.g), out[2] = uint8_t(c.b);
    }
  }
  s->Unlock();
  return image;
}

uint16_t Frame::Raw(int x, int y) const {
  OddiSurface* s = display->GetFrontSurface();
  OddiSurfaceDesc d{};
  s->GetDesc(&d);
  const auto* p = static_cast<const uint8_t*>(s->Lock());
  uint16_t v;
  // Reads two bytes per pixel, so it suits a 16-bit surface, and x and y must lie inside it.
  std::memcpy(&v, p + size_t(y) * d.pitch + size_t(x) * 2, 2);
  s->Unlock();
  return v;
}

Rgb Frame::At(int x, int y) const {
  OddiSurface* s = display->GetFrontSurface();
  OddiSurfaceDesc d{};
  s->GetDesc(&d);
  const Rgb c = Widen(d, static_cast<const uint8_t*>(s->Lock()) + size_t(y) * d.pitch, x);
  s->Unlock();
  return c;
}

::testing::AssertionResult Near(const Rgb& got, int r, int g, int b, int tolerance) {
  // Each channel is judged alone and the limit is inclusive. Five-bit channels move in steps of
  // about 8, so the default of 9 allows one step of rounding.
  if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance && std::abs(got.b - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << "), expected (" << r
                                       << ", " << g << ", " << b << ")";
}

}  // namespace oddi_test
