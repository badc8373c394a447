/*
 * Owns the one screen-engine instance: it converts between design units and pixels, loads and
 * unloads screens by layer, and manages the canvas they draw on. CreateApp must come first, since
 * it sets the global app, context and canvas that the other functions use. Each layer's images
 * carry their own tag, so unloading a layer releases them together, while shared images use tag
 * 255. DestroyApp takes the globals down again in a fixed order.
 */
#include "gui/screen_app.h"

#include <algorithm>

#include "core/block_heap.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "platform/log.h"
#include "render/screen_image_store.h"

namespace gui {

// Both globals are null before CreateApp and after DestroyApp, so the functions here test them
// before use.
ScreenApp* g_ScreenApp = nullptr;
render::Canvas2D* g_ScreenCanvas = nullptr;

namespace {

// The tag of a layer's own images.
std::uint32_t LayerTag(std::int32_t layer) { return static_cast<std::uint32_t>(layer + 50); }

std::int32_t Narrow(std::int64_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

// Exact halves round upward for either sign: 7 / 2 gives 8 / 2 = 4, and -7 / 2 gives -(7 / 2) =
// -3. The zero case lets an area or display of size 0 convert to 0 instead of trapping.
std::int64_t RoundedDivide(std::int64_t n, std::int64_t d) {
  if (d == 0) return 0;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::int64_t m = n + d / 2;
  // Floor division, also for a negative numerator.
  return m >= 0 ? m / d : -((-m + d - 1) / d);
}

// Design and display size both start as the given size, so design and display pixels are equal
// until SetDisplaySize is called.
ScreenApp::ScreenApp(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, ScreenVariableTable* table)
    : origin_x(x),
      origin_y(y),
      height(h),
      width(w),
      design_height(h),
      design_width(w),
      display_height(h),
      display_width(w),
      variables(table) {}

ScreenApp::~ScreenApp() = default;

void ScreenApp::SetDisplaySize(std::int32_t w, std::int32_t h) {
  display_width = w;
  display_height = h;
}

void ScreenApp::SetArea(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  origin_x = x;
  origin_y = y;
  width = w;
  height = h;
}

// Positions shift by 4096 before scaling: with a width of 800, -4096 gives 0, 0 gives 400 and 4096
// gives 800.
std::int32_t ScreenApp::UnitsToPixelX(std::int32_t x) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(width) * (x + 4096), 8192));
}
// Units grow upward and pixels downward, hence the subtraction: with a height of 600, 4096 gives 0
// and -4096 gives 600.
std::int32_t ScreenApp::UnitsToPixelY(std::int32_t y) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(height) * (4096 - y), 8192));
}
// Converts a length, so no offset is applied: 400 pixels of 800 are 4096 units. PixelToUnitX
// subtracts the 4096 for positions.
std::int32_t ScreenApp::PixelsToUnitsAcross(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * 8192, width));
}
std::int32_t ScreenApp::PixelsToUnitsUp(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * 8192, height));
}
std::int32_t ScreenApp::DesignToDisplayX(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * display_width, design_width));
}
std::int32_t ScreenApp::DesignToDisplayY(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * display_height, design_height));
}
std::int32_t ScreenApp::DisplayToDesignX(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * design_width, display_width));
}
std::int32_t ScreenApp::DisplayToDesignY(std::int32_t v) const {
  return Narrow(RoundedDivide(static_cast<std::int64_t>(v) * design_height, display_height));
}
// The origin is converted as a length: 80 pixels with a width of 800 give 819 units. The result
// depends on the area's size as well as its origin.
std::int32_t ScreenApp::OriginUnitsX() const { return PixelsToUnitsAcross(origin_x); }
std::int32_t ScreenApp::OriginUnitsY() const { return PixelsToUnitsUp(origin_y); }

bool ScreenApp::IsLoaded(std::uint16_t layer) const {
  return std::any_of(screens_.begin(), screens_.end(), [layer](const auto& e) { return e->screen == layer; });
}

bool ScreenApp::LoadScreen(std::uint16_t layer, const char* screen_file, const char* image_file) {
  // The screen's images first, so they exist when its elements are made.
  if (g_ScreenCanvas && image_file) g_ScreenCanvas->LoadImage(image_file, LayerTag(layer));
  std::unique_ptr<ScreenFileReader> reader;
  if (screen_file)
    reader = ScreenFileReader::Load(screen_file, layer);  // logs a file it cannot read
  else
    platform::Log("Screen engine: no screen file to load");
  const bool loaded = reader != nullptr;
  if (loaded) {
    auto entry = std::make_unique<ScreenEntry>();
    entry->screen = layer;
    entry->reader = std::move(reader);
    screens_.push_back(std::move(entry));
    // Changed only after a successful load, so LoadScreenImage keeps tagging for the former screen
    // when a file fails.
    current_screen = layer;
  }
  // Done after a failed load too, because the image file may already have been loaded.
  if (g_ScreenCanvas) g_ScreenCanvas->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
  return loaded;
}

// Timers go first, then the layer's objects, and last the reader that made them. The image release
// and the change of current screen happen even when the layer was not loaded.
bool ScreenApp::UnloadScreen(std::uint16_t layer) {
  ScreenEngineContext* context = g_ScreenContext;
  if (context) context->timers.RemoveScreen(layer);
  const auto it = std::find_if(screens_.begin(), screens_.end(), [layer](const auto& e) { return e->screen == layer; });
  const bool found = it != screens_.end();
  if (found) {
    if (context) context->RemoveScreen(layer);
    screens_.erase(it);  // the reader goes with its entry
  }
  if (g_ScreenCanvas) g_ScreenCanvas->ReleaseImages(LayerTag(layer));
  // Unloading layer 1 makes 0 current; unloading layer 0 wraps to 65535 in 16 bits.
  current_screen = static_cast<std::uint16_t>(layer - 1);
  return found;
}

void ScreenApp::LoadScreenImage(const char* image_file) {
  if (g_ScreenCanvas) g_ScreenCanvas->LoadImage(image_file, LayerTag(current_screen));
}

namespace ScreenEngine {

// The table counts only on the first call; later calls ignore it.
ScreenApp* CreateApp(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     ScreenVariableTable* table, render::Canvas2D* draw_target) {
  if (!g_ScreenApp) {
    g_ScreenApp = new ScreenApp(x, y, width, height, table);
    CreateContext(table);
  } else {
    g_ScreenApp->SetArea(x, y, width, height);
  }
  // Refreshed on each call, since a new area changes the origin in units.
  if (g_ScreenContext) {
    g_ScreenContext->origin_x_units = g_ScreenApp->OriginUnitsX();
    g_ScreenContext->origin_y_units = g_ScreenApp->OriginUnitsY();
  }
  // The ownership flag still describes the old canvas here, so the delete must precede the
  // assignments below. Each call replaces the canvas, and an owned store goes with its contents.
  if (g_ScreenApp->owns_draw_target) delete g_ScreenCanvas;
  g_ScreenCanvas = nullptr;
  if (draw_target) {
    g_ScreenCanvas = draw_target;
    g_ScreenApp->owns_draw_target = 0;
  } else {
    g_ScreenCanvas = new render::ScreenImageStore(render::ScreenImageStore::kEngineCapacity);
    g_ScreenApp->owns_draw_target = 1;
  }
  return g_ScreenApp;
}

ScreenApp* GetApp() { return g_ScreenApp; }

void DestroyApp() {
  if (g_ScreenCanvas) g_ScreenCanvas->ReleaseImages(255);
  if (!g_ScreenApp) return;
  if (g_ScreenApp->owns_draw_target) delete g_ScreenCanvas;
  // Cleared before the context goes, so a container dropping its entries during teardown finds no
  // canvas and just forgets its keys.
  g_ScreenCanvas = nullptr;
  DestroyContext();
  delete g_ScreenApp;
  g_ScreenApp = nullptr;
}

void LoadSharedImage(const char* image_file) {
  // Layer tags are layer + 50, so 255 stays distinct from the tags of layers below 205.
  if (g_ScreenCanvas) g_ScreenCanvas->LoadImage(image_file, 255);
}

void ReleaseAllImages() {
  if (g_ScreenCanvas) g_ScreenCanvas->ReleaseImages(255);
}

bool FocusScreen(std::int32_t layer) {
  if (g_ScreenContext) g_ScreenContext->nodes.Publish(layer);
  return true;
}

// The cast relies on owns_draw_target being set only where CreateApp makes a ScreenImageStore.
bool Present() {
  if (g_ScreenApp && g_ScreenApp->owns_draw_target && g_ScreenCanvas)
    static_cast<render::ScreenImageStore*>(g_ScreenCanvas)->Present();
  return true;
}

void ReloadTexts() {
  if (!g_ScreenContext) return;
  ScreenElementRegistry& elements = g_ScreenContext->elements;
  for (ScreenKeyedItem* i = elements.First(); i; i = elements.Next(i)) {
    auto* container = dynamic_cast<ScreenContainer*>(i);
    if (!container || (container->TypeId() != 1 && container->TypeId() != 6)) continue;
    container->ReloadTexts();
    // Marks the container as changed, so that the new texts are not taken for already drawn ones.
    container->MarkChanged();
  }
}

}  // namespace ScreenEngine
}  // namespace gui
