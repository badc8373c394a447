#pragma once
// ScreenApp: the root of the one screen-engine instance. It holds the area the engine
// draws in (its pixel size gives the conversions between design units and pixels),
// the owner's variable table and the loaded screens by layer (0 the main screen, 1 an
// overlay such as a message box), each with the reader that made its objects.
//
// Design units: -4096 to 4096 across (left to right) and up (bottom to top), 8192 the
// full width or height whatever the pixel size. Conversions are 64-bit integer
// arithmetic; divisions round to nearest (half the divisor added, then floor).
//
// The flat ScreenEngine functions below create and destroy the app with its context,
// its draw target and its texts; the app draws through a Canvas2D: the owner's (the
// game's recorder) or a ScreenImageStore of its own.
#include <cstdint>
#include <memory>
#include <vector>

namespace render {
class Canvas2D;
}

namespace gui {

class ScreenFileReader;
class ScreenVariableTable;

// floor((n + d / 2) / d); 0 when d is 0.
std::int64_t RoundedDivide(std::int64_t n, std::int64_t d);

class ScreenApp {
 public:
  ScreenApp(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, ScreenVariableTable* table);
  virtual ~ScreenApp();
  ScreenApp(const ScreenApp&) = delete;
  ScreenApp& operator=(const ScreenApp&) = delete;

  // The real display size, for the pointer and cursor conversions.
  void SetDisplaySize(std::int32_t width, std::int32_t height);
  // A new area (origin and size); the design size stays.
  void SetArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  // Loads the image file under the layer's tag (layer + 50), then the screen file into
  // the layer, and marks the whole display dirty. A screen file that cannot be read
  // loads nothing into the layer (its images stay under the tag until the layer's next
  // unload; the current screen keeps its value) and gives false, with one log line.
  bool LoadScreen(std::uint16_t layer, const char* screen_file, const char* image_file);
  // Removes every object of the layer and releases its images; the current screen
  // becomes layer - 1. False when the layer was not loaded.
  bool UnloadScreen(std::uint16_t layer);
  // Loads images under the current screen's tag.
  void LoadScreenImage(const char* image_file);
  bool IsLoaded(std::uint16_t layer) const;

  // Design units and pixels of the area.
  std::int32_t UnitsToPixelX(std::int32_t x) const;
  std::int32_t UnitsToPixelY(std::int32_t y) const;
  std::int32_t PixelsToUnitsAcross(std::int32_t v) const;
  std::int32_t PixelsToUnitsUp(std::int32_t v) const;
  std::int32_t PixelToUnitX(std::int32_t x) const { return PixelsToUnitsAcross(x) - 4096; }
  std::int32_t PixelToUnitY(std::int32_t y) const { return 4096 - PixelsToUnitsUp(y); }
  // Design pixels and display pixels.
  std::int32_t DesignToDisplayX(std::int32_t v) const;
  std::int32_t DesignToDisplayY(std::int32_t v) const;
  std::int32_t DisplayToDesignX(std::int32_t v) const;
  std::int32_t DisplayToDesignY(std::int32_t v) const;
  // The area's origin in units, which frames add to their positions.
  std::int32_t OriginUnitsX() const;
  std::int32_t OriginUnitsY() const;

  std::uint8_t owns_draw_target = 0;
  std::int32_t origin_x = 0, origin_y = 0;
  std::int32_t height = 0, width = 0;
  std::int32_t design_height = 0, design_width = 0;
  std::int32_t display_height = 0, display_width = 0;
  ScreenVariableTable* variables = nullptr;
  std::uint16_t current_screen = 0;

  struct ScreenEntry {
    std::uint16_t screen = 0;
    std::unique_ptr<ScreenFileReader> reader;
  };
  const std::vector<std::unique_ptr<ScreenEntry>>& screens() const { return screens_; }

 private:
  std::vector<std::unique_ptr<ScreenEntry>> screens_;  // in load order
};

// The engine's globals: the app and the draw target it draws through.
extern ScreenApp* g_ScreenApp;
extern render::Canvas2D* g_ScreenCanvas;

namespace ScreenEngine {

// First call: makes the app over the area and the table, the context (with its texts)
// and its registrations. Later calls change only the area. Then the draw target: the
// one given (not owned), or a new ScreenImageStore of 400 entries (owned).
ScreenApp* CreateApp(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     ScreenVariableTable* table, render::Canvas2D* draw_target);
ScreenApp* GetApp();
// Releases the shared images (tag 255), then deletes an owned draw target, the context
// (every list and registry emptied, the texts gone) and the app. The owner unloads its
// screens first.
void DestroyApp();
// Images shared by every screen (tag 255) and their release.
void LoadSharedImage(const char* image_file);
void ReleaseAllImages();
// Bound constants and list selectors of the layer (-1: all) publish their values,
// without sounds.
bool FocusScreen(std::int32_t layer);
// Repaints the app's own store; an owner's draw target is presented by its owner.
bool Present();
// After a language change: every text element (types 1 and 6) reloads its texts.
void ReloadTexts();

}  // namespace ScreenEngine
}  // namespace gui
