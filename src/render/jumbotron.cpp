// The jumbotron half of the stadium: its three fonts, the canvases its texts are
// painted into, the 23 text slots and the home team's looping picture.
#include <cstring>
#include <memory>
#include <string>

#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "render/arena_art.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/stadium.h"

namespace render {

namespace {

// The movie sheet is a grid of 64-pixel cells: 512 / 64 = 8 across and 128 / 64 = 2 high, which
// gives the 16 frames. If one of these changes, the others and the 8 in UpdateJumboMovie must
// follow.
constexpr int kMovieSide = 64;
constexpr int kSheetWidth = 512, kSheetHeight = 128;
constexpr int kMovieFrames = 16;

// Digits stand 16 pixels apart, so '7' starts at 16 * 7 = 112. The last glyph, ';', ends at 192 +
// 8 = 200, the width LoadJumboFonts demands of number.tga.
void SetNumberGlyphs(opal3d::tImageFont* font) {
  for (int d = 0; d < 10; ++d) font->SetGlyph('0' + d, 16 * d, 0, 16);
  font->SetGlyph(' ', 160, 0, 16);
  font->SetGlyph(':', 176, 0, 8);
  font->SetGlyph('.', 184, 0, 8);
  font->SetGlyph(';', 192, 0, 8);
}

// Letters vary in width and stand without gaps: each x is the previous x plus the previous width,
// so 'C' starts at 8 + 7 = 15. Widening one letter shifts every x after it. Digits and lower case
// letters get no glyph here.
void SetLetterGlyphs(opal3d::tImageFont* font) {
  static constexpr struct {
    char c;
    int x, width;
  } kGlyphs[] = {{'A', 0, 8},   {'B', 8, 7},   {'C', 15, 7},  {'D', 22, 7},  {'E', 29, 7},  {'F', 36, 6},
                 {'G', 42, 8},  {'H', 50, 7},  {'I', 57, 3},  {'J', 60, 6},  {'K', 66, 7},  {'L', 73, 6},
                 {'M', 79, 8},  {'N', 87, 7},  {'O', 94, 8},  {'P', 102, 7}, {'Q', 109, 8}, {'R', 117, 7},
                 {'S', 124, 6}, {'T', 130, 7}, {'U', 137, 7}, {'V', 144, 7}, {'W', 151, 9}, {'X', 160, 7},
                 {'Y', 167, 6}, {'Z', 173, 6}, {' ', 179, 5}, {'.', 184, 4}};
  for (const auto& g : kGlyphs) font->SetGlyph(g.c, g.x, 0, g.width);
}

// The picture of a font; null when it cannot be read.
opal3d::tImage* LoadPicture(const char* path) {
  opal3d::tImageFileFactory factory;
  opal3d::tImage* image = factory.LoadImage(path);
  // An image object without pixels is freed here, so callers need to test only for null.
  if (image && !image->GetPixels()) {
    delete image;
    return nullptr;
  }
  return image;
}

}  // namespace

// The old fonts go first, so a picture that cannot be read leaves its font null, and
// MakeJumboTextSlot returns null when given a null font. Slots keep the bare font pointer, so they
// have to be made again after a reload.
void StadiumModel::LoadJumboFonts() {
  number_font_.reset();
  yellow_font_.reset();
  letter_font_.reset();
  if (std::unique_ptr<opal3d::tImage> p(LoadPicture("art\\stadium\\jumbo\\number.tga"));
      p && p->GetWidth() == 200 && p->GetHeight() == 32) {
    number_font_ = std::make_unique<opal3d::tImageFont>(p.release(), nullptr, 32, nullptr, 640, 480);
    SetNumberGlyphs(number_font_.get());
  }
  if (opal3d::tImage* p = LoadPicture("art\\stadium\\jumbo\\numberY.tga")) {
    yellow_font_ = std::make_unique<opal3d::tImageFont>(p, nullptr, 32, nullptr, 640, 480);
    SetNumberGlyphs(yellow_font_.get());
  }
  if (opal3d::tImage* p = LoadPicture("art\\stadium\\jumbo\\alpha.tga")) {
    letter_font_ = std::make_unique<opal3d::tImageFont>(p, nullptr, 7, nullptr, 640, 480);
    SetLetterGlyphs(letter_font_.get());
  }
}

// A panel's picture and texture share one name, by which MakeJumboTextSlot looks them up, so this
// belongs before the slots are made. A panel that fails is skipped and the rest still load.
void StadiumModel::LoadJumboTextures() {
  struct Panel {
    std::string file, name;
  };
  // The two team panels take each other's file.
  std::vector<Panel> panels = {{"art/stadium/jumbo/j8awteam.tga", "j8homtm"},
                               {"art/stadium/jumbo/j8homtm.tga", "j8awteam"},
                               {"art/stadium/jumbo/j8periodtxt.tga", "j8periodtxt"}};
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    panels.push_back({"art/stadium/jumbo/hmpencl" + n + ".tga", "hmpencl" + n});
    panels.push_back({"art/stadium/jumbo/awpencl" + n + ".tga", "awpencl" + n});
  }
  for (const Panel& panel : panels) {
    opal3d::tImageFileFactory factory;
    factory.storeInInventory = 1;
    opal3d::tImage* canvas = factory.LoadImage(panel.file.c_str(), panel.name.c_str());
    if (!canvas || !canvas->GetPixels()) continue;
    opal3d::tTexture* texture = TextureOfPicture(canvas, &GetJumbotronConverter(), panel.name.c_str());
    if (!texture) continue;
    texture->SetName(panel.name.c_str());
    // A refused texture still belongs to this function and is freed. The material is given the
    // texture only after the store succeeds, so it never points at a deleted one.
    if (opal3d::g_Inventory.Store(opal3d::INVTEX, texture, 1) == opal3d::kNoIndex) {
      delete texture;
      continue;
    }
    if (auto* m = FindIn<opal3d::tMaterial>(manifest_, opal3d::INVMAT, panel.name.c_str()); m && m->GetShader()) {
      m->SetTexture(texture);
      m->GetShader()->SetColour(0xFFFFFFFF);
    }
  }
}

// The caller owns the returned slot, which only borrows its canvas, font and texture. The material
// is turned white even when the result is null.
JumboTextSlot* StadiumModel::MakeJumboTextSlot(const char* name, opal3d::tImageFont* font, int32_t x, int32_t y) {
  auto* texture = FindIn<opal3d::tTexture>(manifest_, opal3d::INVTEX, name);
  if (auto* m = FindIn<opal3d::tMaterial>(manifest_, opal3d::INVMAT, name); m && m->GetShader())
    m->GetShader()->SetColour(0xFFFFFFFF);
  if (!texture || !font) return nullptr;
  auto* canvas = static_cast<opal3d::tImage*>(opal3d::g_Inventory.Find(opal3d::INVIMG, opal3d::NameToUid(name)));
  // With no picture of that name, a blank canvas is made in the size of the driver's texture,
  // because SetJumboText later uploads the one into the other. The unique_ptr lets go only after
  // the store succeeds, so each failing return frees the image.
  if (!canvas) {
    OddiTexture* driver = texture->GetDriverTexture();
    auto image = std::make_unique<opal3d::tTrueColourImage>();
    if (!driver || !image->Allocate(static_cast<int>(driver->GetWidth()), static_cast<int>(driver->GetHeight())))
      return nullptr;
    image->Fill(0);
    image->SetName(texture->GetName());
    if (opal3d::g_Inventory.Store(opal3d::INVIMG, image.get(), 1) == opal3d::kNoIndex) return nullptr;
    canvas = image.release();
  }
  auto* slot = new JumboTextSlot;
  slot->canvas = canvas;
  slot->font = font;
  slot->texture = texture;
  slot->x = x;
  slot->y = y;
  return slot;
}

void StadiumModel::SetJumboText(int32_t index, const char* text) {
  if (index < 0 || index >= kJumboSlots || !text) return;
  JumboTextSlot* slot = slots_[index].get();
  if (!slot || !slot->canvas) return;
  // The zeroed buffer is one longer than the copy limit, so the text ends in NUL even when strncpy
  // cuts it.
  char bounded[kJumboTextMax + 1] = {};
  std::strncpy(bounded, text, kJumboTextMax);
  slot->font->DrawString(slot->canvas, slot->x, slot->y, bounded);
  // Drawing changes only the picture in memory; without this upload the texture would keep the old
  // text.
  GetJumbotronConverter().UpdateTexture(slot->canvas, slot->texture);
}

// Everything is reset before loading, so after a failure movie_ready_ is 0 and UpdateJumboMovie
// does nothing. The texture is borrowed from the "movie" material.
void StadiumModel::LoadJumboMovie() {
  movie_frame_ = 0;
  movie_ready_ = 0;
  movie_texture_ = nullptr;
  movie_changed_at_ = 0;
  movie_image_.reset();
  movie_sheet_.reset();
  auto* material = FindIn<opal3d::tMaterial>(manifest_, opal3d::INVMAT, "movie");
  if (material) movie_texture_ = material->GetTexture();
  std::string path;
  // The "home" variable has to be set beforehand: with the value "abc" the file is "abc_sp.tga",
  // while an unset one leaves just "_sp.tga".
  if (manifest_ && manifest_->ExpandPath("art/stadium/jumbo/$(home)_sp.tga", &path)) {
    opal3d::tImageFileFactory factory;
    movie_sheet_.reset(factory.LoadImage(path.c_str()));
  }
  // The size must match exactly because the frame offsets are fixed. A missing texture counts as a
  // failure too, and the panel is then left black without a picture.
  if (!movie_sheet_ || !movie_sheet_->GetPixels() || movie_sheet_->GetWidth() != kSheetWidth ||
      movie_sheet_->GetHeight() != kSheetHeight || !movie_texture_) {
    movie_sheet_.reset();
    if (material && material->GetShader()) {
      material->SetTexture(nullptr);
      material->GetShader()->SetColour(0xFF000000);
    }
    platform::LogF("GCHPRO:  Jumbotron Movie image not found");
    return;
  }
  movie_image_ = std::make_unique<opal3d::tTrueColourImage>();
  movie_image_->Allocate(kMovieSide, kMovieSide);
  // Frame 0 is the cell at x 0, y 64, the same place UpdateJumboMovie computes for it.
  movie_image_->Blit(*movie_sheet_, 0, kMovieSide, kMovieSide, kMovieSide, 0, 0);
  GetJumbotronConverter().UpdateTexture(movie_image_.get(), movie_texture_);
  movie_ready_ = 1;
}

void StadiumModel::UpdateJumboMovie() {
  // movie_ready_ is set last in LoadJumboMovie, so past this test the sheet, the image and the
  // texture all exist.
  if (!full_detail_ || !movie_ready_) return;
  const uint32_t now = GetRendererState().scene_clock;
  if (now - movie_changed_at_ <= kMovieFrameMs) return;
  // One call advances one frame at most, however late it comes. Frame 15 wraps to 0; frame 10 lies
  // at x = 2 * 64 = 128, y = 0.
  movie_frame_ = (movie_frame_ + 1) % kMovieFrames;
  movie_changed_at_ = now;
  // Frames 0-7 run along the upper half of the sheet, 8-15 along the lower half.
  const int x = (movie_frame_ % 8) * kMovieSide, y = movie_frame_ < 8 ? kMovieSide : 0;
  movie_image_->Blit(*movie_sheet_, x, y, kMovieSide, kMovieSide, 0, 0);
  GetJumbotronConverter().UpdateTexture(movie_image_.get(), movie_texture_);
}

// The movie advances only while the jumbotron is drawn, and before the mesh, so the new frame
// shows at once. Blend and addressing are put back at the end; a return added in between would
// leak them into later drawing.
void StadiumModel::DrawJumbotron() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (detail_ == 0 || !upper_arena_ || !rc) return;
  const uint32_t blend = rc->GetTextureBlend(), addressing = rc->GetTextureAddress();
  rc->SetTextureAddress(kOddiAddressClamp);
  rc->SetTextureBlend(kOddiTexBlendDecal);
  UpdateJumboMovie();
  DrawMesh(meshes_[detail_ == 1 ? kJumbo4 : kJumbo8]);
  rc->SetTextureAddress(addressing);
  rc->SetTextureBlend(blend);
}

}  // namespace render
