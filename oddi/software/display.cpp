// Frame surfaces, the depth buffer and presenting to the platform window.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "software/driver.h"

namespace oddisw {

void Surface::Release() {
  if (!frame_) delete this;
}

void Surface::Resize(uint32_t width, uint32_t height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
}

void Surface::GetDesc(OddiSurfaceDesc* out) {
  if (!out) return;
  *out = OddiSurfaceDesc{width_, height_, 16, width_ * 2, kOddiFormatRGB565, {0xF800, 0x07E0, 0x001F}, {11, 5, 0},
                         {3, 2, 3}};
}

int Surface::CopyScaled(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect) {
  if (!source) return 0;
  return StretchCopy(*static_cast<Surface*>(source), sourceRect, *this, destRect) ? 1 : 0;
}

namespace {

OddiRect Whole(const Surface& s) {
  return OddiRect{0, 0, static_cast<int32_t>(s.width()), static_cast<int32_t>(s.height())};
}

}  // namespace

bool StretchCopy(const Surface& src, const OddiRect* srcRect, Surface& dst, const OddiRect* dstRect) {
  OddiRect sr = srcRect ? *srcRect : Whole(src);
  OddiRect dr = dstRect ? *dstRect : Whole(dst);
  if (sr.right <= sr.left || sr.bottom <= sr.top || dr.right <= dr.left || dr.bottom <= dr.top) return false;
  // Clip the source to its surface, moving the destination edges in proportion.
  const double sx = double(dr.right - dr.left) / (sr.right - sr.left);
  const double sy = double(dr.bottom - dr.top) / (sr.bottom - sr.top);
  double dl = dr.left, dt = dr.top, drr = dr.right, db = dr.bottom;
  if (sr.left < 0) dl -= sr.left * sx, sr.left = 0;
  if (sr.top < 0) dt -= sr.top * sy, sr.top = 0;
  if (sr.right > int32_t(src.width())) drr -= (sr.right - int32_t(src.width())) * sx, sr.right = int32_t(src.width());
  if (sr.bottom > int32_t(src.height())) db -= (sr.bottom - int32_t(src.height())) * sy, sr.bottom = int32_t(src.height());
  if (sr.right <= sr.left || sr.bottom <= sr.top) return false;
  // Destination pixels whose centres fall in the clipped destination, within the surface.
  const int x0 = std::max(0, static_cast<int>(std::ceil(dl - 0.5)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(dt - 0.5)));
  const int x1 = std::min(int(dst.width()), static_cast<int>(std::ceil(drr - 0.5)));
  const int y1 = std::min(int(dst.height()), static_cast<int>(std::ceil(db - 0.5)));
  if (x1 <= x0 || y1 <= y0) return false;
  for (int y = y0; y < y1; ++y) {
    int syi = sr.top + static_cast<int>(std::floor((y + 0.5 - dt) / sy));
    syi = std::clamp(syi, sr.top, sr.bottom - 1);
    const uint16_t* in = src.pixels() + size_t(syi) * src.width();
    uint16_t* out = dst.pixels() + size_t(y) * dst.width();
    for (int x = x0; x < x1; ++x) {
      int sxi = sr.left + static_cast<int>(std::floor((x + 0.5 - dl) / sx));
      out[x] = in[std::clamp(sxi, sr.left, sr.right - 1)];
    }
  }
  return true;
}

Display::Display() {
  const float one[3] = {1.0f, 1.0f, 1.0f};
  SetGamma(one);
  Allocate(640, 480);
}

Display::~Display() { DropWindowObjects(); }

void Display::DropWindowObjects() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

void Display::Allocate(uint32_t width, uint32_t height) {
  back_.Resize(width, height);
  front_.Resize(width, height);
  depth_.assign(static_cast<size_t>(width) * height, 1.0f);
}

int Display::Open(void* window) {
  DropWindowObjects();
  window_ = static_cast<SDL_Window*>(window);
  return 1;
}

int Display::Setup(const OddiDisplaySetup* setup) {
  if (!setup) return 0;
  windowed_ = setup->windowed != 0;
  if (setup->width == 0 || setup->height == 0) return 1;  // keep the current size
  return ChangeMode(setup->width, setup->height, setup->bitsPerPixel);
}

int Display::ChangeMode(uint32_t width, uint32_t height, uint32_t) {
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return 0;
  Allocate(width, height);
  if (window_ && windowed_) SDL_SetWindowSize(window_, int(width), int(height));
  return 1;
}

void Display::SetGamma(const float* rgb) {
  for (int ch = 0; ch < 3; ++ch) {
    float g = rgb ? rgb[ch] : 1.0f;
    if (!(g >= 0.3f)) g = 0.3f;  // NaN too
    if (g > 3.0f) g = 3.0f;
    for (int i = 0; i < 256; ++i) {
      double v = std::pow(i / 255.0, 1.0 / g) * 255.0 + 0.5;
      gamma_[ch][i] = static_cast<uint8_t>(std::min(255.0, std::floor(v)));
    }
  }
}

void Display::Present(uint32_t) {
  std::copy(back_.pixels(), back_.pixels() + size_t(back_.width()) * back_.height(), front_.pixels());
  if (window_) PresentToWindow();
}

void Display::PresentToWindow() {
  const uint32_t w = front_.width(), h = front_.height();
  if (!renderer_) {
    // Made lazily on the window thread at the first present.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
  }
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
    const uint32_t r = ((p >> 11) << 3) | (p >> 13), g = (((p >> 5) & 63) << 2) | ((p >> 9) & 3),
                   b = ((p & 31) << 3) | ((p >> 2) & 7);
    converted_[i] = 0xFF000000u | uint32_t(gamma_[0][r]) << 16 | uint32_t(gamma_[1][g]) << 8 | gamma_[2][b];
  }
  SDL_UpdateTexture(texture_, nullptr, converted_.data(), int(w * 4));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool Display::ReadWindowPixels(std::vector<uint32_t>* out) {
  if (!renderer_ || !out) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  out->assign(size_t(w) * h, 0);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->data(), w * 4) == 0;
}

OddiSurface* Display::CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) {
  if (bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  return new (std::nothrow) Surface(width, height, false);
}

int Display::DrawSurface(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect, uint32_t) {
  if (!source) return 0;
  return StretchCopy(*static_cast<Surface*>(source), sourceRect, back_, destRect) ? 1 : 0;
}

}  // namespace oddisw
