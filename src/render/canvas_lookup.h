#pragma once
// The inventory objects a 2D canvas names by id, and their sizes as display fractions,
// shared by the screen image store and the game's recorder. Sizes are measured on the
// display the engine runs (0 x 0 when there is none). A caller on another thread than
// the window thread holds tInventory::Locked across a lookup and its use.
#include <cstdint>

namespace opal3d {
class tBitmapFont;
class tImage;
class tSprite;
class tTexture;
}  // namespace opal3d

namespace render {

opal3d::tBitmapFont* FindCanvasFont(std::uint32_t font_id);

// The first of texture, sprite and image that holds the id; the others null.
struct CanvasImage {
  opal3d::tTexture* texture = nullptr;
  opal3d::tSprite* sprite = nullptr;
  opal3d::tImage* image = nullptr;
};
CanvasImage FindCanvasImage(std::uint32_t image_id);
// The sprite section, kNoSection until a sprite loader made it.
std::uint32_t CanvasSpriteSection();

// The text's width and the font's line height (the text cut to kMaxCanvasText);
// 0, 0 without the font.
void MeasureCanvasText(const char* text, std::uint32_t font_id, float* width, float* height);
// The size of the texture, else sprite, else image of the id; 0, 0 when absent.
void MeasureCanvasImage(std::uint32_t image_id, float* width, float* height);

}  // namespace render
