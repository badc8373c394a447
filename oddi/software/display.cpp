// Frame surfaces, the depth buffer and presenting to the platform window.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "software/driver.h"

namespace oddisw {

void Surface::Release() {
  // Frame surfaces are members of Display, not separate heap objects, so deleting one here would
  // corrupt the display.
  if (!frame_) delete this;
}

void Surface::Resize(uint32_t width, uint32_t height) {
  width_ = width;
  height_ = height;
  // Blackens every pixel even when the size is unchanged, and may move the storage, so a pointer
  // from an earlier Lock must not be kept.
  pixels_.assign(static_cast<size_t>(width) * height, 0);
}

void Surface::GetDesc(OddiSurfaceDesc* out) {
  if (out) *out = oddicommon::Rgb565Desc(width_, height_);
}

int Surface::CopyScaled(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect) {
  if (!source) return 0;
  return StretchCopy(*static_cast<Surface*>(source), sourceRect, *this, destRect) ? 1 : 0;
}

bool StretchCopy(const Surface& src, const OddiRect* srcRect, Surface& dst, const OddiRect* dstRect) {
  return oddicommon::StretchCopy565(src.pixels(), src.width(), src.height(), srcRect, dst.pixels(), dst.width(),
                                    dst.height(), dstRect);
}

Display::Display() {
  const float one[3] = {1.0f, 1.0f, 1.0f};
  SetGamma(one);
  Allocate(640, 480);
}

Display::~Display() { DropWindowObjects(); }

void Display::DropWindowObjects() {
  // The texture goes first because destroying an SDL renderer also frees its textures, which would
  // leave this pointer dangling.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

// Keeps the three buffers the same size: BeginScene uses one offset for both colour and depth, and
// Present copies back to front without checking. Depth starts at 1.0, the value BeginScene also
// clears to.
void Display::Allocate(uint32_t width, uint32_t height) {
  back_.Resize(width, height);
  front_.Resize(width, height);
  depth_.assign(static_cast<size_t>(width) * height, 1.0f);
}

int Display::Open(void* window) {
  // The renderer is bound to the previous window, so it is dropped and the next present makes one
  // for the new window.
  DropWindowObjects();
  window_ = static_cast<SDL_Window*>(window);
  return 1;
}

int Display::Setup(const OddiDisplaySetup* setup) {
  if (!setup) return 0;
  windowed_ = setup->windowed != 0;
  // One zero side is enough to keep the size and contents, yet the windowed flag above has already
  // changed.
  if (setup->width == 0 || setup->height == 0) return 1;  // keep the current size
  return ChangeMode(setup->width, setup->height, setup->bitsPerPixel);
}

int Display::ChangeMode(uint32_t width, uint32_t height, uint32_t) {
  // Refused sizes return before Allocate, so the current frame survives. The bit depth is ignored,
  // as the frame stays RGB565.
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return 0;
  Allocate(width, height);
  if (window_ && windowed_) SDL_SetWindowSize(window_, int(width), int(height));
  return 1;
}

void Display::SetGamma(const float* rgb) { oddicommon::BuildGammaTable(rgb, &gamma_); }

void Display::Present(uint32_t) {
  std::copy(back_.pixels(), back_.pixels() + size_t(back_.width()) * back_.height(), front_.pixels());
  // With no window the front surface is still updated, so presenting works off-screen.
  if (window_) PresentToWindow();
}

void Display::PresentToWindow() {
  const uint32_t w = front_.width(), h = front_.height();
  if (!renderer_) {
    // Made lazily on the window thread at the first present.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // If the default choice fails, SDL's software renderer is tried. If both fail the frame is
    // skipped and the next present tries again.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
  }
  // The recorded size changes only after a successful creation, and a failed one leaves a null
  // texture, so the next present retries.
  if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, int(w), int(h));
    if (!texture_) return;
    textureWidth_ = w;
    textureHeight_ = h;
    SDL_RenderSetLogicalSize(renderer_, int(w), int(h));  // letterboxed
  }
  converted_.resize(size_t(w) * h);
  const uint16_t* in = front_.pixels();
  for (size_t i = 0; i < converted_.size(); ++i) {
    const uint32_t p = in[i];
    // Repeats each channel's top bits in the low bits so full intensity reaches 255: red 31 gives
    // 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
    const uint32_t r = ((p >> 11) << 3) | (p >> 13), g = (((p >> 5) & 63) << 2) | ((p >> 9) & 3),
                   b = ((p & 31) << 3) | ((p >> 2) & 7);
    // Gamma touches only this converted copy, so the front surface keeps the ungraded colours.
    converted_[i] = 0xFF000000u | uint32_t(gamma_[0][r]) << 16 | uint32_t(gamma_[1][g]) << 8 | gamma_[2][b];
  }
  SDL_UpdateTexture(texture_, nullptr, converted_.data(), int(w * 4));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool Display::ReadWindowPixels(std::vector<uint32_t>* out) {
  // The renderer appears at the first window present, so reading before that fails.
  if (!renderer_ || !out) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  out->assign(size_t(w) * h, 0);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->data(), w * 4) == 0;
}

OddiSurface* Display::CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) {
  // Either depth is accepted, but the surface stores 16-bit pixels regardless. The caller owns it
  // and frees it through Release.
  if (bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  return new (std::nothrow) Surface(width, height, false);
}

int Display::DrawSurface(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect, uint32_t) {
  if (!source) return 0;
  // Draws into the back surface, so the result reaches the front only at the next Present.
  return StretchCopy(*static_cast<Surface*>(source), sourceRect, back_, destRect) ? 1 : 0;
}

}  // namespace oddisw
