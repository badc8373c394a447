/*
 * Cuts template pictures into named images and textures, and makes the pictures and material
 * changes that dress the player figures. LoadJerseyTemplate reads a picture and passes it to
 * TextureRegionList::Compose, which copies out each region, may halve it, runs its handler and
 * stores the result in the shared inventory. PlayerLOD looks up its home and away textures once,
 * in its constructor, and SelectSide puts one set on the skin. RenderJerseyBack and LoadFaceImage
 * return new pictures that the caller owns.
 */
#include "render/jersey.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/data_files.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"

namespace render {

namespace {

// Opaque magenta in ARGB. The comparisons take in the alpha byte, so magenta with another alpha is
// not the key.
constexpr uint32_t kKey = 0xFFFF00FF;
// A region file is a few kilobytes; reading stops long before this after 256 records.
constexpr size_t kRegionFileMax = 1 << 20;

// Cuts a long name to fit and terminates it. The capacity includes the terminator and must be at
// least 1.
void CopyName(char* field, size_t capacity, std::string_view name) {
  const size_t n = std::min(name.size(), capacity - 1);
  std::memcpy(field, name.data(), n);
  field[n] = '\0';
}

// Splits the text at whitespace, one token at a time.
class Tokens {
 public:
  // Only a view is kept, so the text must outlive the tokens taken from it.
  explicit Tokens(std::string_view text) : text_(text) {}
  bool Next(std::string_view* out) {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    *out = text_.substr(start, pos_ - start);
    return true;
  }
  // The whole token must be a number that fits: "12x" and an overflowing value both fail. A failed
  // token is still consumed. One leading plus is removed because from_chars does not accept it.
  bool Int(int32_t* out) {
    std::string_view t;
    if (!Next(&t)) return false;
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *out);
    return ec == std::errc() && end == t.data() + t.size() && !t.empty();
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

const ColourKeyDownsampleFilter kColourKeyDownsample;

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
// Zero and negative sizes are refused first.
bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

void ColourKeyToAlpha::Apply(opal3d::tImage* image) {
  // The depth test must come before the cast, which assumes a 32-bit picture.
  if (!image || image->GetBitsPerPixel() != 32) return;
  auto* picture = static_cast<opal3d::tTrueColourImage*>(image);
  uint32_t* p = picture->GetPixels32();
  const size_t n = static_cast<size_t>(picture->GetWidth()) * picture->GetHeight();
  for (size_t i = 0; p && i < n; ++i)
    if (p[i] == kKey) p[i] = 0;
  // Set even when no pixel matched the key.
  picture->alphaUsed = 1;
}

// Averages each 2x2 block with weights 4, 1, 1, 2, leaving out key pixels so that magenta does not
// bleed into the edges. Channel values 80, 40, 40, 0 give 400 / 8 = 50; with the first pixel
// keyed, they give 80 / 4 = 20. A block made only of key pixels becomes 0, and an odd last row or
// column is dropped.
void ColourKeyDownsampleFilter::Apply(const uint32_t* source, uint32_t* dest, int width, int height) const {
  const int w2 = width / 2, h2 = height / 2;
  for (int j = 0; j < h2; ++j) {
    for (int i = 0; i < w2; ++i) {
      const uint32_t* row0 = source + static_cast<size_t>(2 * j) * width + 2 * i;
      const uint32_t* row1 = row0 + width;
      const uint32_t pixels[4] = {row0[0], row0[1], row1[0], row1[1]};
      const uint32_t weights[4] = {4, 1, 1, 2};
      uint32_t total = 0, sums[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        if (pixels[k] == kKey) continue;
        total += weights[k];
        for (int c = 0; c < 4; ++c) sums[c] += weights[k] * ((pixels[k] >> (8 * c)) & 0xFF);
      }
      uint32_t out = 0;
      if (total)
        for (int c = 0; c < 4; ++c) out |= (sums[c] / total) << (8 * c);
      // Written after the block is read: source and dest may be one buffer, and this
      // pixel lies at or before every pixel of blocks still to come.
      dest[static_cast<size_t>(j) * w2 + i] = out;
    }
  }
}

// False means only that the file could not be opened, and the present list is then kept. An opened
// file replaces the list, even if it holds no valid record.
bool TextureRegionList::LoadFile(const char* path) {
  std::FILE* f = core::DataFileLocator::Open(path, "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  while (text.size() < kRegionFileMax && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, std::min(n, kRegionFileMax - text.size()));
  std::fclose(f);
  LoadText(text);
  return true;
}

// A record is six tokens: kind, name, x, y, width, height, as in "1 back 0 0 256 256". The first
// incomplete or malformed record ends the reading, and the records before it stay. An overlong
// name also ends it.
void TextureRegionList::LoadText(const std::string& text) {
  Clear();
  Tokens tokens(text);
  while (regions_.size() < kMaxRegions) {
    int32_t kind, x, y, w, h;
    std::string_view name;
    if (!tokens.Int(&kind) || !tokens.Next(&name) || name.size() > TextureRegion::kNameMax || !tokens.Int(&x) ||
        !tokens.Int(&y) || !tokens.Int(&w) || !tokens.Int(&h))
      break;
    Add(static_cast<uint32_t>(kind), std::string(name).c_str(), x, y, w, h);
  }
}

// Does nothing once the list is full. Unlike LoadText, it shortens an overlong name; the rectangle
// is not checked until Compose knows the picture's size.
void TextureRegionList::Add(uint32_t kind, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (regions_.size() >= kMaxRegions) return;
  TextureRegion r;
  r.kind = kind;
  CopyName(r.name, sizeof r.name, name ? name : "");
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  regions_.push_back(r);
}

void TextureRegionList::SetPrefix(const char* prefix) {
  prefix_ = prefix ? prefix : "";
  if (prefix_.size() > kAffixMax) prefix_.resize(kAffixMax);
}

// Sets the handler on the first region of that name only, so the region must be added beforehand.
// The raw pointer is used in Compose and must stay valid until then.
void TextureRegionList::SetHandler(const char* name, RegionHandler* handler) {
  for (TextureRegion& r : regions_)
    if (std::strcmp(r.name, name) == 0) {
      r.handler = handler;
      return;
    }
}

void TextureRegionList::Compose(const opal3d::tImage& image) {
  const int64_t W = image.GetWidth(), H = image.GetHeight();
  if (!image.GetPixels()) return;
  // Halving needs the picture's longer side to reach the threshold, as well as the flag for the
  // region's kind.
  const bool halving = static_cast<uint32_t>(std::max(W, H)) >= halvingThreshold;
  for (const TextureRegion& r : regions_) {
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0) continue;
    // The sums are 64-bit so that a huge offset from the file cannot wrap and pass the test.
    if (int64_t{r.x} + r.width > W || int64_t{r.y} + r.height > H) continue;
    const bool halve = halving && ((r.kind == 0 && halveImages) || (r.kind == 1 && halveTextures));
    const std::string name = prefix_ + r.name + suffix;
    if (r.kind == 1) {
      const int32_t w = halve ? r.width / 2 : r.width, h = halve ? r.height / 2 : r.height;
      // Tested on the final size: a 256x128 region that is halved is judged as 128x64. Plain
      // images, kind 0, may have any size.
      if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) {
        platform::LogF("GCHPRO:  Region %s of %dx%d is not a texture size; skipped.", name.c_str(), w, h);
        continue;
      }
    } else if (r.kind != 0) {
      continue;
    }
    auto picture = std::make_unique<opal3d::tTrueColourImage>();
    if (!picture->Allocate(r.width, r.height)) continue;
    picture->SetName(name.c_str());
    // In mode 1, y counts from the bottom: in a picture 512 high, a region at y 0 of height 128
    // starts at row 384. The order of the rows is kept.
    const int64_t row0 = mode == 1 ? H - r.y - r.height : r.y;
    uint32_t* dst = picture->GetPixels32();
    for (int32_t j = 0; j < r.height; ++j)
      for (int32_t i = 0; i < r.width; ++i)
        dst[static_cast<size_t>(j) * r.width + i] = image.GetPixel(r.x + i, static_cast<int>(row0 + j));
    // Halves in place, before the handler, which therefore works on the final pixels.
    if (halve) picture->Downsample(*picture, nullptr);
    if (r.handler) r.handler->Apply(picture.get());
    if (r.kind == 0) {
      // The inventory owns the picture only if the store succeeded; otherwise the unique_ptr still
      // frees it.
      if (opal3d::g_Inventory.Store(opal3d::INVIMG, picture.get(), 1) != opal3d::kNoIndex) picture.release();
      continue;
    }
    // The picture is just the source here and is freed at the end of this pass; a texture that
    // cannot be stored is deleted.
    opal3d::tTexture* texture = converter.CreateTexture(picture.get());
    if (texture && opal3d::g_Inventory.Store(opal3d::INVTEX, texture, 1) == opal3d::kNoIndex) delete texture;
  }
}

// Lends the list's converter the colour-key filter for this one composition and restores the
// previous filter on success and failure alike. True means the picture was read, even if Compose
// skipped regions.
bool LoadJerseyTemplate(const char* path, TextureRegionList* list) {
  const opal3d::tDownsampleFilter* previous = list->converter.filter;
  list->converter.filter = &kColourKeyDownsample;
  opal3d::tImageFileFactory factory;
  std::unique_ptr<opal3d::tImage> image(factory.LoadImage(path));
  if (image && image->GetPixels()) list->Compose(*image);
  list->converter.filter = previous;
  if (!image || !image->GetPixels()) {
    platform::Log("GCHPRO:  Can't find player texture template.");
    return false;
  }
  return true;
}

// The sheet holds digits 0 to 4 above 5 to 9 in cells of 66x112, so it must be at least 330x224.
// Digit 7 is at column 2, row 1, which is x 132, y 112. Returns null for a missing or smaller
// picture.
opal3d::tImageFont* LoadNumberFont(const char* path) {
  constexpr int kDigitW = 66, kDigitH = 112;
  opal3d::tImageFileFactory factory;
  std::unique_ptr<opal3d::tImage> picture(factory.LoadImage(path));
  if (!picture || !picture->GetPixels() || picture->GetWidth() < 5 * kDigitW || picture->GetHeight() < 2 * kDigitH)
    return nullptr;
  picture->colourKey = 0x00FF00FF;
  picture->keyEnabled = 1;
  // release() passes the picture on to the font, so it is not freed here.
  auto* font = new opal3d::tImageFont(picture.release(), nullptr, kDigitH, nullptr, 640, 480);
  for (int d = 0; d < 10; ++d) font->SetGlyph('0' + d, (d % 5) * kDigitW, (d / 5) * kDigitH, kDigitW);
  return font;
}

}  // namespace render

// ---- Player visuals: the jersey back, faces and the detail models' textures ----

namespace render {

namespace {

// Upper case in the game's text encoding (Windows-1252).
char UpperCase(char c) {
  // Plain char may be signed, which would make the accented letters negative and defeat the range
  // tests.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // 0xF7 is the division sign, which lies among the lower-case letters but has no capital.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  // The capitals of these four letters do not lie 32 below them.
  switch (u) {
    case 0x9A:
      return static_cast<char>(0x8A);
    case 0x9C:
      return static_cast<char>(0x8C);
    case 0x9E:
      return static_cast<char>(0x8E);
    case 0xFF:
      return static_cast<char>(0x9F);
    default:
      return c;
  }
}

}  // namespace

opal3d::tImage* PlayerVisuals::RenderJerseyBack(uint32_t side, const char* name, uint32_t number) const {
  side &= 1;
  char upper[PlayerModel::kNameMax + 1] = {};
  // The array starts zeroed and the copy stops at kNameMax, so the text is always terminated; a
  // null name leaves it empty.
  for (size_t i = 0; name && i < PlayerModel::kNameMax && name[i]; ++i) upper[i] = UpperCase(name[i]);
  const opal3d::tImageFont* numbers = numberFonts[side].get();
  // One font is enough: without the other, only the name or only the number is printed.
  if (!backImages[side] || !backImages[side]->GetPixels() || (!nameFont && !numbers)) return nullptr;
  // Printing goes onto a copy, so the side's blank back can be used for the next player.
  opal3d::tTrueColourImage* back = opal3d::tTrueColourImage::ConvertFrom(*backImages[side]);
  if (!back) return nullptr;
  back->keyEnabled = 0;
  if (nameFont) {
    const uint32_t colour = nameColours[side] == 0xFF000000 ? 0xFF080808 : nameColours[side];
    // Both sides share the name font, so its colour is set before each drawing.
    nameFont->SetColour(colour);
    nameFont->DrawStringCentred(back, 145, 25, upper);
  }
  if (numbers) {
    char text[16];
    // Numbers above 99 print as "00"; smaller ones have no leading zero, so 7 prints as "7".
    if (number > 99)
      std::snprintf(text, sizeof text, "00");
    else
      std::snprintf(text, sizeof text, "%u", number);
    numbers->DrawStringCentred(back, 145, 70, text);
  }
  return back;
}

// Keeps the faces already read and returns a fresh copy each time, so a caller's changes do not
// reach the kept one. A failed read is kept too, as null, and is not tried again while its entry
// remains. The halving flag is part of the key because ReadFaceImage accepts or refuses a size by
// it.
opal3d::tImage* PlayerVisuals::LoadFaceImage(uint32_t playerId, uint32_t faceChoice) const {
  const uint32_t id = playerId & 0xFFF, choice = faceChoice & 3;
  const bool halved = halveJerseyImages != 0;
  auto kept = std::find_if(faces_.begin(), faces_.end(), [&](const KeptFace& f) {
    return f.id == id && f.choice == choice && f.halved == halved;
  });
  if (kept == faces_.end()) {
    // When full, the half that was read first goes, however recently it was used.
    if (faces_.size() >= kKeptFaces) faces_.erase(faces_.begin(), faces_.begin() + kKeptFaces / 2);
    std::unique_ptr<opal3d::tImage> read(ReadFaceImage(id, choice));
    KeptFace face;
    face.id = id;
    face.choice = choice;
    face.halved = halved;
    // A face is a true-colour picture: one of 32 bits as read, or converted to one.
    face.image.reset(static_cast<opal3d::tTrueColourImage*>(read.release()));
    faces_.push_back(std::move(face));
    // Looked up again because the erase and the push can invalidate the earlier iterator.
    kept = faces_.end() - 1;
  }
  return kept->image ? opal3d::tTrueColourImage::ConvertFrom(*kept->image) : nullptr;
}

// Tries the player's own face, then the generic one: id 7 with choice 2 tries f_0007n.tga, then
// generic2n.tga. A missing picture or an unsuitable size moves on to the next path. The flag
// affects only the size test; the picture returned is not halved here.
opal3d::tImage* PlayerVisuals::ReadFaceImage(uint32_t playerId, uint32_t faceChoice) const {
  char paths[2][64];
  std::snprintf(paths[0], sizeof paths[0], "art/players/faces/f_%.4un.tga", playerId & 0xFFF);
  std::snprintf(paths[1], sizeof paths[1], "art/players/faces/generic%un.tga", faceChoice & 3);
  opal3d::tImageFileFactory factory;
  for (const char* path : paths) {
    std::unique_ptr<opal3d::tImage> image(factory.LoadImage(path));
    if (!image || !image->GetPixels()) continue;
    const int w = halveJerseyImages ? image->GetWidth() / 2 : image->GetWidth();
    const int h = halveJerseyImages ? image->GetHeight() / 2 : image->GetHeight();
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) {
      platform::LogF("GCHPRO:  Face %s of %dx%d is not a texture size; skipped.", path, w, h);
      continue;
    }
    if (image->GetBitsPerPixel() == 32) return image.release();
    return opal3d::tTrueColourImage::ConvertFrom(*image);
  }
  return nullptr;
}

PlayerLOD::PlayerLOD(opal3d::tSkeleton* s, Manifest* manifest) : skeleton(s), skin(s ? s->GetGeometry() : nullptr) {
  if (skin) {
    skin->SetColours(nullptr, 0);
    skin->SetNormals(nullptr, 0);
    const uint32_t n = skin->GetGroupCount();
    // One slot for each material group, so SelectSide can use the same index for texture and
    // group.
    textures[0].assign(n, nullptr);
    textures[1].assign(n, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
      opal3d::tMaterial* m = skin->GetGroupMaterial(i);
      if (!m) continue;
      const std::string name = m->GetName();
      // Found before the manifest test below, so the back and face materials are known even
      // without a manifest.
      if (m->GetUid() == opal3d::NameHash("back")) back = m;
      if (m->GetUid() == opal3d::NameHash("s_face")) face = m;
      // The fist material's slots stay null, and SelectSide then leaves its texture alone. A
      // material named "shirt" would look for home_shirt and away_shirt.
      if (m->GetUid() == opal3d::NameHash("fist") || !manifest) continue;
      textures[0][i] =
          static_cast<opal3d::tTexture*>(manifest->FindObjectOrDefault(opal3d::INVTEX, ("home_" + name).c_str()));
      textures[1][i] =
          static_cast<opal3d::tTexture*>(manifest->FindObjectOrDefault(opal3d::INVTEX, ("away_" + name).c_str()));
    }
  }
  if (s) head = static_cast<opal3d::tJoint*>(s->FindByUid(opal3d::NameHash("Bip01 Head")));
}

// Changes the skin's own materials, so the choice lasts until the next call. Where a side has a
// texture for the back or face material, this replaces it, so SetBackTexture and SetFaceTexture
// belong after it.
void PlayerLOD::SelectSide(uint32_t side) {
  if (!skin) return;
  const std::vector<opal3d::tTexture*>& chosen = textures[side & 1];
  for (uint32_t i = 0; i < chosen.size(); ++i)
    if (chosen[i])
      if (opal3d::tMaterial* m = skin->GetGroupMaterial(i)) m->SetTexture(chosen[i]);
}

void PlayerLOD::SetBackTexture(opal3d::tTexture* texture) {
  if (back) back->SetTexture(texture);
}

void PlayerLOD::SetFaceTexture(opal3d::tTexture* texture) {
  if (face) face->SetTexture(texture);
}

// Does nothing if the skeleton has no head joint; null removes the attachment.
void PlayerLOD::SetHeadAttachment(opal3d::tGeometry* geometry) {
  if (head) head->attachment = geometry;
}

// Draws with whatever textures and head attachment were set last, so they must be chosen for each
// figure beforehand.
void PlayerLOD::Draw(const opal3d::tNodeArray* instance, MatrixMultiplyFn multiply) {
  DrawSkinnedModel(skeleton, instance, multiply);
}

}  // namespace render
