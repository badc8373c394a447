// The device, the display with its frame surfaces, and the render context's
// frame work: clears, debug text and handing screen polygons to GL.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "opengl/driver.h"

namespace oddigl {

int Create(int version, int sub, OddiDevice** out) {
  return oddicommon::CreateDevice(version, sub, out, [] { return new (std::nothrow) Device(); });
}

Device::Device() : DeviceBase("OpenGL", kOddiKindOpenGL, true) {
  // A texture going away takes its GL copy with it, while the context lives.
  std::weak_ptr<Gpu> gpu = gpu_;
  live_->released = [gpu](const Texture* t) {
    if (auto g = gpu.lock()) g->Forget(t);
  };
}

Device::~Device() { live_->released = nullptr; }

OddiDisplay* Device::OpenDisplay(int index) { return index == 0 ? new (std::nothrow) Display(gpu_) : nullptr; }

OddiRenderContext* Device::NewRenderContext(OddiDisplay* display) {
  // No context on the display (its creation failed): the engine reports the failure.
  if (!display || !gpu_->ready()) return nullptr;
  return new (std::nothrow) Context(static_cast<Display*>(display), live_);
}

Surface::Surface(std::shared_ptr<Gpu> gpu, int frame, uint32_t width, uint32_t height)
    : gpu_(std::move(gpu)), frame_(frame), width_(width), height_(height) {
  if (frame_ < 0) pixels_.assign(size_t(width) * height, 0);
}

void Surface::Release() {
  if (frame_ < 0) delete this;
}

uint32_t Surface::width() const { return frame_ < 0 ? width_ : gpu_->width(); }
uint32_t Surface::height() const { return frame_ < 0 ? height_ : gpu_->height(); }

void Surface::GetDesc(OddiSurfaceDesc* out) {
  if (out) *out = oddicommon::Rgb565Desc(width(), height());
}

const std::vector<uint16_t>& Surface::Pixels() {
  if (frame_ >= 0 && seen_ != gpu_->frameVersion(frame_ == 1)) {
    gpu_->Read(frame_ == 1, &pixels_);
    seen_ = gpu_->frameVersion(frame_ == 1);
  }
  return pixels_;
}

void* Surface::Lock() {
  if (frame_ >= 0 && !gpu_->ready()) return nullptr;
  Pixels();
  return pixels_.empty() ? nullptr : pixels_.data();
}

void Surface::Unlock() {
  // What the caller wrote into the frame being drawn goes back into it.
  if (frame_ == 0 && gpu_->ready()) {
    gpu_->Write(false, pixels_);
    seen_ = gpu_->frameVersion(false);
  }
}

int Surface::CopyScaled(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect) {
  if (!source) return 0;
  auto* src = static_cast<Surface*>(source);
  const std::vector<uint16_t> in = src->Pixels();  // a copy: the source may be this surface
  Pixels();
  if (pixels_.empty() || !oddicommon::StretchCopy565(in.data(), src->width(), src->height(), sourceRect, pixels_.data(),
                                                     width(), height(), destRect))
    return 0;
  if (frame_ >= 0) {
    gpu_->Write(frame_ == 1, pixels_);
    seen_ = gpu_->frameVersion(frame_ == 1);
  }
  return 1;
}

Display::Display(std::shared_ptr<Gpu> gpu) : gpu_(std::move(gpu)), back_(gpu_, 0, 0, 0), front_(gpu_, 1, 0, 0) {}

Display::~Display() { gpu_->Close(); }

void Display::Release() { delete this; }

int Display::Open(void* window) {
  // The context lives on the window when there is one; without, surfaceless.
  return gpu_->Open(static_cast<SDL_Window*>(window), width_, height_) ? 1 : 0;
}

int Display::Setup(const OddiDisplaySetup* setup) {
  if (!setup) return 0;
  windowed_ = setup->windowed != 0;
  if (setup->width == 0 || setup->height == 0) return 1;  // keep the current size
  return ChangeMode(setup->width, setup->height, setup->bitsPerPixel);
}

}  // namespace oddigl

#include <SDL.h>

namespace oddigl {

int Display::ChangeMode(uint32_t width, uint32_t height, uint32_t) {
  if (width == 0 || height == 0 || width > oddicommon::kMaxSurfaceSide || height > oddicommon::kMaxSurfaceSide)
    return 0;
  width_ = width;
  height_ = height;
  if (!gpu_->Resize(width, height)) return 0;
  if (gpu_->window() && windowed_) SDL_SetWindowSize(gpu_->window(), int(width), int(height));
  return 1;
}

void Display::SetGamma(const float* rgb) {
  oddicommon::GammaTable unused;
  oddicommon::BuildGammaTable(rgb, &unused, gamma_);
}

void Display::Present(uint32_t) { gpu_->Present(gamma_); }

OddiSurface* Display::CreateSurface(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) {
  if (bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
  if (width == 0 || height == 0 || width > oddicommon::kMaxSurfaceSide || height > oddicommon::kMaxSurfaceSide)
    return nullptr;
  return new (std::nothrow) Surface(gpu_, -1, width, height);
}

int Display::DrawSurface(OddiSurface* source, const OddiRect* sourceRect, const OddiRect* destRect, uint32_t) {
  return back_.CopyScaled(source, sourceRect, destRect);
}

namespace {

// GL's window rows run bottom-up, so its fill rule takes the screen's bottom
// edges where the frame's rule takes the top ones. Raising every corner by the
// rasteriser's snap step (1/256 pixel) gives a pixel centre lying exactly on a
// horizontal edge to the triangle below it, as on the software frame.
constexpr float kEdgeRaise = 1.0f / 256.0f;

GpuVertex ToGpu(const ScreenVertex& v, bool perspective) {
  GpuVertex g;
  g.x = v.x;
  g.y = v.y - kEdgeRaise;
  g.depth = v.depth;
  // The front end's 1/w is positive after near clipping; w 1 draws affine.
  g.w = perspective && v.rhw > 0.0f ? 1.0f / v.rhw : 1.0f;
  std::copy(v.c, v.c + 4, g.c);
  g.u = v.u;
  g.v = v.v;
  g.rhw = v.rhw;
  return g;
}

// A single pixel's point at its centre, with the attributes of place t on a line.
GpuVertex PixelPoint(const ScreenVertex& a, const ScreenVertex& b, float t, int x, int y) {
  ScreenVertex p;
  p.x = float(x) + 0.5f;
  p.y = float(y) + 0.5f;
  p.depth = a.depth + (b.depth - a.depth) * t;
  p.rhw = a.rhw + (b.rhw - a.rhw) * t;
  for (int k = 0; k < 4; ++k) p.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
  p.u = a.u + (b.u - a.u) * t;
  p.v = a.v + (b.v - a.v) * t;
  return ToGpu(p, false);
}

}  // namespace

void Context::BeginScene() {
  if (!(states() & kOddiStateClears)) return;
  int l, t, r, b;
  ViewportPixels(&l, &t, &r, &b);
  gpu_->ClearRect(l, t, r, b, clearColour());
}

void Context::DrawScreenPolygon(const DrawSetup& setup, const ScreenVertex* v, int n) {
  if (setup.fill == kOddiFillPoint) {
    for (int i = 0; i < n; ++i) {
      const int x = oddicommon::FloorInt(v[i].x), y = oddicommon::FloorInt(v[i].y);
      if (x >= setup.clipLeft && x < setup.clipRight && y >= setup.clipTop && y < setup.clipBottom)
        points_.push_back(PixelPoint(v[i], v[i], 0.0f, x, y));
    }
    return;
  }
  if (setup.fill == kOddiFillWire) {
    // The outline's pixels as the software walk picks them, one point each.
    for (int i = 0; i < n; ++i) {
      const ScreenVertex& a = v[i];
      const ScreenVertex& b = v[(i + 1) % n];
      oddicommon::WalkLine(setup, a, b, [&](int x, int y, float t) { points_.push_back(PixelPoint(a, b, t, x, y)); });
    }
    return;
  }
  for (int i = 1; i + 1 < n; ++i) {
    const float area = oddicommon::ScreenArea(v[0], v[i], v[i + 1]);
    if (!(area != 0.0f) || !std::isfinite(area) || oddicommon::Culled(setup.cull, area)) continue;
    triangles_.push_back(ToGpu(v[0], setup.perspective));
    triangles_.push_back(ToGpu(v[i], setup.perspective));
    triangles_.push_back(ToGpu(v[i + 1], setup.perspective));
  }
}

void Context::EndDraw(const DrawSetup& setup) {
  gpu_->Draw(setup, triangles_, points_);
  triangles_.clear();
  points_.clear();
}

void Context::DrawText(const char* text, int32_t x, int32_t y, uint32_t argb) {
  if (!text) return;
  const int64_t W = gpu_->width(), H = gpu_->height();
  ScreenVertex c{};
  c.rhw = 1.0f;
  c.c[0] = ((argb >> 16) & 0xFF) / 255.0f;
  c.c[1] = ((argb >> 8) & 0xFF) / 255.0f;
  c.c[2] = (argb & 0xFF) / 255.0f;
  c.c[3] = 1.0f;
  oddicommon::ForEachTextPixel(
      text, x, y, W, H, [&](int64_t px, int64_t py) { points_.push_back(PixelPoint(c, c, 0.0f, int(px), int(py))); });
  gpu_->DrawPoints(points_);
  points_.clear();
}

}  // namespace oddigl
