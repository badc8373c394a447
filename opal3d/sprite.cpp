/*
 * Turns a picture into textured screen quads, draws them, and builds such sprites from art-file
 * chunks. The tSprite constructor does the costly work once: it tiles the picture, has the
 * converter make a texture per tile and stores the matching quad at the same index, so quads_ and
 * textures_ run in parallel. Draw then scales, transforms and clips a copy of each quad.
 * tSpriteLoader::Load reads the chunk, looks up the material, constructs the sprite and files it
 * in the section EnsureSection finds.
 */
#include "opal3d/sprite.h"

#include "core/fixed_math.h"
#include "opal3d/chunk_ids.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"

namespace opal3d {
namespace {

// Copies one pixel as the image stores it (an index for 8-bit pictures).
void CopyPixel(const tImage& source, int sx, int sy, tImage* dest, int dx, int dy) {
  // A source pixel outside the picture is dropped without a write. The 8-bit branch tests dx and
  // dy itself because it writes the index straight into the pixel array.
  if (sx < 0 || sy < 0 || sx >= source.GetWidth() || sy >= source.GetHeight()) return;
  if (source.GetBitsPerPixel() == 8 && dest->GetBitsPerPixel() == 8) {
    if (dx < 0 || dy < 0 || dx >= dest->GetWidth() || dy >= dest->GetHeight()) return;
    dest->GetPixels()[static_cast<size_t>(dy) * dest->GetWidth() + dx] =
        source.GetPixels()[static_cast<size_t>(sy) * source.GetWidth() + sx];
    return;
  }
  dest->SetPixel(dx, dy, source.GetPixel(sx, sy));
}

// Screen units per design unit: a 640 wide screen and a design width of 320 give 2.0.
float Scale(uint32_t screen, int design) {
  // A design size of 0 would divide by zero: such a sprite is drawn unscaled.
  return design > 0 ? static_cast<float>(screen) / static_cast<float>(design) : 1.0f;
}

}  // namespace

uint32_t EnsureSection(uint32_t* cached, const char* name) {
  return g_Inventory.Locked([&] {
    // Before the base sections exist a new section would take their places.
    if (g_Inventory.FirstDynamicSection() == 0) return *cached = kNoSection;
    tIndexList* list = *cached != kNoSection ? g_Inventory.GetSection(*cached) : nullptr;
    // The cached id is reused only if its section exists and still carries this name's uid;
    // otherwise the id is replaced.
    if (!list || list->GetUid() != NameToUid(name)) *cached = g_Inventory.CreateSection(name);
    return *cached;
  });
}

// ---- tSprite ----

tSprite::tSprite(const tImage& image, const tMaterial* material, int designWidth, int designHeight,
                 tImageConverter* converter)
    : material_(material ? new tMaterial(*material) : new tMaterial),
      imageHeight_(image.GetHeight()),
      imageWidth_(image.GetWidth()),
      designWidth_(designWidth),
      designHeight_(designHeight),
      scaleX_(Scale(GetScreenWidth(), designWidth)),
      scaleY_(Scale(GetScreenHeight(), designHeight)) {
  const int maximum = MaxScreenTileSize();
  if (!converter) converter = DefaultScreenConverter();
  const int bits = image.GetBitsPerPixel();
  // Returning here leaves quads_ and textures_ empty, so Draw has nothing to loop over while the
  // size getters still work.
  if ((bits != 8 && bits != 32) || !image.GetPixels()) return;

  // One work image is refilled for tile after tile. The converter may key or threshold its input
  // in place, so it gets this copy and the caller's picture stays unchanged.
  std::unique_ptr<tImage> work;
  if (bits == 8) {
    auto* p = new tPalettizedImage;
    p->SetPalette(static_cast<const tPalettizedImage&>(image).GetPalette());
    work.reset(p);
  } else {
    work = std::make_unique<tTrueColourImage>();
    work->keyEnabled = image.keyEnabled;
  }
  work->colourKey = image.colourKey;
  work->alphaDepth = image.alphaDepth;
  work->alphaUsed = image.alphaUsed;

  struct Tile {
    int x, y, cw, ch, tw, th;
  };
  std::vector<Tile> tiles;
  for (int x = 0; x < imageWidth_;) {
    // span is the number of picture pixels the tile covers, texture the side of the texture
    // holding them. A span of 0 or less would keep the loop from advancing.
    const tTileStep column = TileSize(imageWidth_ - x, maximum);
    if (column.span <= 0) break;
    for (int y = 0; y < imageHeight_;) {
      const tTileStep row = TileSize(imageHeight_ - y, maximum);
      if (row.span <= 0) break;
      tiles.push_back(Tile{x, y, column.span, row.span, column.texture, row.texture});
      y += row.span;
    }
    x += column.span;
  }

  quads_.resize(tiles.size());
  // Starts as nulls: a tile whose Allocate fails is skipped below and keeps its null, which Draw
  // passes over.
  textures_.assign(tiles.size(), nullptr);
  const float h = static_cast<float>(imageHeight_);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    if (!work->Allocate(t.tw, t.th)) continue;
    work->SetName(image.GetName());
    work->Fill(0xFF000000);
    work->Blit(image, t.x, t.y, t.cw, t.ch, 0, 0);
    // Repeat the last row and column into the padding so filtering at the tile's
    // edge does not pull in the fill colour.
    if (t.ch < t.th) work->Blit(image, t.x, t.y + t.ch - 1, t.cw, 1, 0, t.ch);
    if (t.cw < t.tw) {
      work->Blit(image, t.x + t.cw - 1, t.y, 1, t.ch, t.cw, 0);
      // The two strips leave out the corner where they would meet, so the tile's last pixel is
      // copied there.
      if (t.ch < t.th) CopyPixel(image, t.x + t.cw - 1, t.y + t.ch - 1, work.get(), t.cw, t.ch);
    }
    // After the flip the tile's first picture row is the last texture row, so the larger v goes
    // with the picture's upper edge.
    work->FlipVertical();
    textures_[i] = converter->CreateTexture(work.get());

    float du = 0.0f, dv = 0.0f;
    TexelOffsets(t.tw, t.th, &du, &dv);
    const float x0 = static_cast<float>(t.x), x1 = static_cast<float>(t.x + t.cw);
    // y counts up from the picture's lower edge. In a 100 high picture a tile at y 64 with ch 36
    // spans 0 to 36; in a 64 high texture its v runs from 1 - 36/64 = 0.4375 to 1, plus dv, which
    // leaves the padding out.
    const float yTop = h - static_cast<float>(t.y + t.ch), yBottom = h - static_cast<float>(t.y);
    const float u1 = du + static_cast<float>(t.cw) / static_cast<float>(t.tw);
    const float vTop = 1.0f - static_cast<float>(t.ch) / static_cast<float>(t.th) + dv, vBottom = 1.0f + dv;
    tScreenQuad& q = quads_[i];
    q.position[0] = {x0, yTop, 0.0f};
    q.position[1] = {x1, yTop, 0.0f};
    q.position[2] = {x1, yBottom, 0.0f};
    q.position[3] = {x0, yBottom, 0.0f};
    q.uv[0] = {du, vTop};
    q.uv[1] = {u1, vTop};
    q.uv[2] = {u1, vBottom};
    q.uv[3] = {du, vBottom};
  }
}

tSprite::~tSprite() {
  for (tTexture* t : textures_) delete t;
}

// scaleX_ is fixed by the constructor, so a screen size changed later has no effect here or in
// Draw.
int tSprite::GetWidth() {
  return GetScreenScaling() ? core::FastFloatToInt(static_cast<float>(imageWidth_) * scaleX_) : imageWidth_;
}

int tSprite::GetHeight() {
  return GetScreenScaling() ? core::FastFloatToInt(static_cast<float>(imageHeight_) * scaleY_) : imageHeight_;
}

void tSprite::SetColour(uint32_t colour) {
  for (tScreenQuad& q : quads_)
    for (uint32_t& c : q.colour) c = colour;
}

void tSprite::SetShaderPair(uint32_t source, uint32_t dest) {
  if (OddiShader* s = material_->GetShader()) s->SetBlendFactors(source, dest);
}

void tSprite::SetShaderFlag(uint32_t bit, uint32_t on) {
  if (OddiShader* s = material_->GetShader()) s->SetShaderOption(bit, on);
}

void tSprite::Draw() {
  OddiRenderContext* rc = GetRenderContext();
  OddiShader* shader = material_->GetShader();
  if (!rc || !shader) return;
  const float depth = ClampScreenDepth();
  const bool scaling = GetScreenScaling() != 0;
  tMatrixStack* stack = GetScreenMatrixStack();
  for (size_t i = 0; i < quads_.size(); ++i) {
    if (!textures_[i]) continue;
    // Works on a copy, since the stored quad must stay in unscaled picture units for the next
    // Draw.
    tScreenQuad q = quads_[i];
    for (Vec3& p : q.position) {
      Vec3 in = p;
      if (scaling) {
        in.x *= scaleX_;
        in.y *= scaleY_;
      }
      stack->TransformPoint(in, &p);
      // Scaling precedes the stack's matrix, so a translation in that matrix is not scaled. z is
      // replaced afterwards, whatever the matrix made of it.
      p.z = depth;
    }
    if (!ClipScreenQuad(q.position, q.uv, q.colour)) continue;
    // The streams point into the local q, so the draw call has to come before this iteration ends.
    rc->SetStream(kOddiStreamPosition, q.position, 12, 4);
    rc->SetStream(kOddiStreamUV, q.uv, 8, 4);
    rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
    rc->SetStream(kOddiStreamColour, q.colour, 4, 4);
    shader->SetTexture(textures_[i]->GetDriverTexture());
    rc->DrawScreenQuads(shader, kOddiPrimQuads, 1);
  }
}

// ---- tSpriteLoader ----

tSpriteLoader::tSpriteLoader() : converter(new tImageConverter) { EnsureSection(&section_, "INVSPR"); }

// Looks the section up again on each call, so a loader constructed before the base sections
// existed still gets its section later.
uint32_t tSpriteLoader::Section() { return EnsureSection(&section_, "INVSPR"); }

uint32_t tSpriteLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkSprite) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256];
  char materialName[256];
  chunk->ReadString(name);
  const uint32_t designWidth = r->ReadU32();
  const uint32_t designHeight = r->ReadU32();
  chunk->ReadString(materialName);
  if (chunk->Overran()) return kLoadError;

  std::unique_ptr<tImage> image;
  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    // The first texture chunk supplies the picture; later ones and other kinds are passed over.
    if (sub.GetId() == kChunkTexture && !image) {
      image.reset(ReadImageChunk(&sub, 32, 0));
      if (!image) return kLoadError;
    }
    if (sub.Overran()) return kLoadError;
  }
  if (!image) return kLoadError;

  auto* material = static_cast<tMaterial*>(g_Inventory.Find(INVMAT, NameToUid(materialName)));
  if (colourKey) {
    // Both changes must come before the sprite is constructed, because the constructor copies the
    // material and turns the image into textures.
    if (material && material->GetShader()) material->GetShader()->SetShaderOption(4, 1);
    if (!image->alphaUsed) image->keyEnabled = 1;
  }
  // Sizes that do not fit an int become 0, which Scale maps to a factor of 1.0.
  const int clampedWidth = designWidth > 0x7FFFFFFF ? 0 : static_cast<int>(designWidth);
  const int clampedHeight = designHeight > 0x7FFFFFFF ? 0 : static_cast<int>(designHeight);
  auto* sprite = new tSprite(*image, material, clampedWidth, clampedHeight, converter.get());
  if (!material && image->alphaUsed) sprite->SetShaderPair(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  sprite->SetName(name);
  StoreObject(Section(), sprite);
  return kLoadHandled;
}

}  // namespace opal3d
