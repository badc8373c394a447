#include "opal3d/screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "opal3d/image_file.h"
#include "opal3d/render_state.h"

namespace opal3d {

namespace {

std::string g_ScreenshotDirectory = ".";
int g_ScreenshotCounter = 0;
constexpr int kLastScreenshotNumber = 9999;

bool IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\") == nullptr;
}

std::string InDirectory(const std::string& name) {
  return (std::filesystem::path(g_ScreenshotDirectory) / name).string();
}

// One line of a frame as 0xFFRRGGBB words, each channel widened to 8 bits
// through the surface's masks and shifts (the low bits repeat the high ones).
template <typename Pixel>
void ConvertLine(const Pixel* in, uint32_t* out, uint32_t width, const OddiSurfaceDesc& desc) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t bits = p & desc.mask[k];
      const uint32_t left = desc.leftShift[k] & 7, right = desc.rightShift[k] & 31;
      const uint32_t low = right + 8 - 2 * left;
      c[k] = (((bits >> right) << left) | (low < 32 ? bits >> low : 0)) & 0xFF;
    }
    out[x] = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
  }
}

}  // namespace

void SetScreenshotDirectory(const std::string& directory) {
  g_ScreenshotDirectory = directory.empty() ? "." : directory;
}
const std::string& GetScreenshotDirectory() { return g_ScreenshotDirectory; }
int GetScreenshotCounter() { return g_ScreenshotCounter; }
void SetScreenshotCounter(int counter) { g_ScreenshotCounter = counter; }

std::FILE* OpenScreenshotFile(const char* name, std::string* openedPath) {
  if (name) {
    if (!IsPlainFileName(name)) return nullptr;
    std::string path = InDirectory(name);
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (f && openedPath) *openedPath = path;
    return f;
  }
  while (g_ScreenshotCounter <= kLastScreenshotNumber) {
    char file[32];
    std::snprintf(file, sizeof file, "img%.4d.tga", g_ScreenshotCounter++);
    std::string path = InDirectory(file);
    errno = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "wbx")) {
      if (openedPath) *openedPath = path;
      return f;
    }
    // A name that exists (a file or a link) is stepped past; any other failure
    // (no folder, no permission) ends the search.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void ConvertScreenLine(const uint16_t* in, uint32_t* out, uint32_t width, const OddiSurfaceDesc& desc) {
  ConvertLine(in, out, width, desc);
}
void ConvertScreenLine(const uint32_t* in, uint32_t* out, uint32_t width, const OddiSurfaceDesc& desc) {
  ConvertLine(in, out, width, desc);
}

bool CaptureFrontSurface(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height, bool bottom_row_first) {
  OddiDisplay* display = GetRenderDisplay();
  OddiSurface* surface = display ? display->GetFrontSurface() : nullptr;
  if (!surface) return false;
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  if (desc.bitsPerPixel != 16 && desc.bitsPerPixel != 32) return false;
  const auto* lines = static_cast<const uint8_t*>(surface->Lock());
  if (!lines) return false;
  argb->assign(size_t{desc.width} * desc.height, 0);
  for (uint32_t y = 0; y < desc.height; ++y) {
    uint32_t* out = argb->data() + size_t{bottom_row_first ? desc.height - 1 - y : y} * desc.width;
    const uint8_t* line = lines + size_t{y} * desc.pitch;
    if (desc.bitsPerPixel == 16)
      ConvertScreenLine(reinterpret_cast<const uint16_t*>(line), out, desc.width, desc);
    else
      ConvertScreenLine(reinterpret_cast<const uint32_t*>(line), out, desc.width, desc);
  }
  surface->Unlock();
  *width = desc.width;
  *height = desc.height;
  return true;
}

int SaveScreenshot(const char* name) {
  OddiDisplay* display = GetRenderDisplay();
  OddiSurface* surface = display ? display->GetFrontSurface() : nullptr;
  if (!surface) return 0;
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  // The surface's own size counts, whatever the screen size says.
  const uint32_t width = desc.width, height = desc.height;
  const uint32_t pixelBytes = desc.bitsPerPixel / 8;
  if ((desc.bitsPerPixel != 16 && desc.bitsPerPixel != 32) || width == 0 || height == 0 || width > 0xFFFF ||
      height > 0xFFFF || desc.pitch / pixelBytes < width)
    return 0;
  const auto* lines = static_cast<const uint8_t*>(surface->Lock());
  if (!lines) return 0;

  // The name is taken by creating it exclusively; the picture is written beside
  // it and renamed over that empty file once whole.
  std::string path;
  std::FILE* reserved = OpenScreenshotFile(name, &path);
  if (!reserved) {
    surface->Unlock();
    return 0;
  }
  std::fclose(reserved);
  const std::vector<uint8_t> head = TgaFileHeader(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 32);
  const bool ok = WriteFileByRename(path, [&](std::FILE* f) {
    bool written = WriteAll(f, head.data(), head.size());
    std::vector<uint32_t> row(width);
    std::vector<uint16_t> line16(pixelBytes == 2 ? width : 0);
    std::vector<uint32_t> line32(pixelBytes == 4 ? width : 0);
    // Surfaces are top-down and the file runs bottom row first.
    for (uint32_t y = height; written && y-- > 0;) {
      const uint8_t* line = lines + size_t{y} * desc.pitch;
      if (pixelBytes == 2) {
        std::memcpy(line16.data(), line, size_t{width} * 2);
        ConvertScreenLine(line16.data(), row.data(), width, desc);
      } else {
        std::memcpy(line32.data(), line, size_t{width} * 4);
        ConvertScreenLine(line32.data(), row.data(), width, desc);
      }
      written = WriteAll(f, row.data(), row.size() * 4);
    }
    return written;
  });
  surface->Unlock();
  // The empty file that held the name is this call's own: no file is left behind.
  std::error_code ec;
  if (!ok && std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0)
    std::filesystem::remove(path, ec);
  return ok ? 1 : 0;
}

}  // namespace opal3d
