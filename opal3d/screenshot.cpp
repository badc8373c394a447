#include "opal3d/screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/byte_io.h"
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

bool WriteAll(std::FILE* f, const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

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

int SaveScreenshot(const char* name) {
  OddiDisplay* display = GetRenderDisplay();
  OddiSurface* surface = display ? display->GetFrontSurface() : nullptr;
  if (!surface) return 0;
  OddiSurfaceDesc desc{};
  surface->GetDesc(&desc);
  // The surface's own size counts, whatever the screen size says.
  const uint32_t width = desc.width, height = desc.height;
  if (desc.bitsPerPixel != 16 || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
      desc.pitch < width * 2)
    return 0;
  const auto* lines = static_cast<const uint8_t*>(surface->Lock());
  if (!lines) return 0;

  std::string path;
  std::FILE* f = OpenScreenshotFile(name, &path);
  if (!f) {
    surface->Unlock();
    return 0;
  }
  core::ByteWriter header;
  for (uint8_t b : {0, 0, 2, 0, 0, 0, 0, 0}) header.U8(b);
  header.U16(0);
  header.U16(0);
  header.U16(static_cast<uint16_t>(width));
  header.U16(static_cast<uint16_t>(height));
  header.U8(32);
  header.U8(8);
  const std::vector<uint8_t> head = header.Take();
  bool ok = WriteAll(f, head.data(), head.size());
  std::vector<uint32_t> row(width);
  std::vector<uint16_t> line(width);
  // Surfaces are top-down and the file runs bottom row first.
  for (uint32_t y = height; ok && y-- > 0;) {
    std::memcpy(line.data(), lines + size_t{y} * desc.pitch, size_t{width} * 2);
    ConvertScreenLine(line.data(), row.data(), width, desc);
    ok = WriteAll(f, row.data(), row.size() * 4);
  }
  surface->Unlock();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok ? 1 : 0;
}

}  // namespace opal3d
