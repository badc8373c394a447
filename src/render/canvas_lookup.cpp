/*
 * Finds fonts and pictures in the global inventory by id and measures them as fractions of the
 * current screen. The measuring functions go through the same finders as any other caller, so a
 * size belongs to the very object a lookup returns. Nothing is cached: each call searches again
 * and follows the screen size of that moment.
 */
#include "render/canvas_lookup.h"

#include <cstring>
#include <string>

#include "opal3d/bitmap_font.h"
#include "opal3d/image.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/sprite.h"
#include "opal3d/texture.h"
#include "render/canvas2d.h"

namespace render {

namespace {

// Divides pixels by the screen size, so 64 pixels on a 640 wide screen give 0.1. A zero dimension
// gives 0 instead of a division by zero.
void ToFractions(int width_px, int height_px, float* width, float* height) {
  const std::uint32_t w = opal3d::GetScreenWidth(), h = opal3d::GetScreenHeight();
  *width = w ? static_cast<float>(width_px) / static_cast<float>(w) : 0.0f;
  *height = h ? static_cast<float>(height_px) / static_cast<float>(h) : 0.0f;
}

}  // namespace

opal3d::tBitmapFont* FindCanvasFont(std::uint32_t font_id) {
  const std::uint32_t section = opal3d::g_Inventory.FindSection("INVFNT");
  if (section == opal3d::kNoSection) return nullptr;
  return static_cast<opal3d::tBitmapFont*>(opal3d::g_Inventory.Find(section, font_id));
}

std::uint32_t CanvasSpriteSection() { return opal3d::g_Inventory.FindSection("INVSPR"); }

CanvasImage FindCanvasImage(std::uint32_t image_id) {
  CanvasImage found;
  opal3d::tInventory& inventory = opal3d::g_Inventory;
  // The assignment inside the condition is intended. A failed search leaves the field null and the
  // next kind is tried, so an id held by both textures and sprites yields the texture.
  if (opal3d::INVTEX != opal3d::kNoSection &&
      (found.texture = static_cast<opal3d::tTexture*>(inventory.Find(opal3d::INVTEX, image_id))))
    return found;
  if (const std::uint32_t sprites = CanvasSpriteSection();
      sprites != opal3d::kNoSection &&
      (found.sprite = static_cast<opal3d::tSprite*>(inventory.Find(sprites, image_id))))
    return found;
  if (opal3d::INVIMG != opal3d::kNoSection)
    found.image = static_cast<opal3d::tImage*>(inventory.Find(opal3d::INVIMG, image_id));
  return found;
}

void MeasureCanvasText(const char* text, std::uint32_t font_id, float* width, float* height) {
  *width = *height = 0.0f;
  opal3d::tBitmapFont* font = FindCanvasFont(font_id);
  if (!font || !text) return;
  int text_width = 0;
  // The cut needs a copy, because GetStringWidth is given zero-terminated text and the caller's
  // string must stay unchanged.
  if (std::strlen(text) > kMaxCanvasText)
    text_width = font->GetStringWidth(std::string(text, kMaxCanvasText).c_str());
  else
    text_width = font->GetStringWidth(text);
  ToFractions(text_width, font->GetHeight(), width, height);
}

void MeasureCanvasImage(std::uint32_t image_id, float* width, float* height) {
  *width = *height = 0.0f;
  const CanvasImage found = FindCanvasImage(image_id);
  if (found.texture) {
    // A texture without a driver texture measures 0, 0; the sprite and image branches are not
    // tried for it.
    OddiTexture* t = found.texture->GetDriverTexture();
    if (t) ToFractions(static_cast<int>(t->GetWidth()), static_cast<int>(t->GetHeight()), width, height);
  } else if (found.sprite) {
    ToFractions(found.sprite->GetWidth(), found.sprite->GetHeight(), width, height);
  } else if (found.image) {
    ToFractions(found.image->GetWidth(), found.image->GetHeight(), width, height);
  }
}

}  // namespace render
