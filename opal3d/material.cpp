/*
 * Turns texture, material and image chunks into engine objects and stores them in the inventory.
 * ReadImageChunk decodes pictures for both the texture and the image loader, giving either palette
 * indices or expanded 32-bit pixels. The texture loader then shrinks the picture to suit its
 * settings and the device limit, and passes it to the converter. Materials look their texture up
 * by name while loading, so textures have to be stored first. A material has a shader of its own
 * but only points to its texture, which must outlive its use there.
 */
#include "opal3d/material.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/fixed_math.h"
#include "opal3d/chunk_ids.h"
#include "opal3d/engine_debug.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "platform/indexed_pixels.h"

namespace opal3d {

// ---- tMaterial ----

tMaterial::tMaterial() : shader_(GetRenderDevice() ? GetRenderDevice()->NewShader() : nullptr) {}

// The copy shares the source's texture but gets its own shader, whose state is copied setting by
// setting. The base is built afresh, so the name is not carried over. Without both shaders only
// the texture pointer is taken.
tMaterial::tMaterial(const tMaterial& source)
    : tNamedEntity(), shader_(GetRenderDevice() ? GetRenderDevice()->NewShader() : nullptr) {
  SetTexture(source.texture_);
  OddiShader* from = source.shader_;
  if (!shader_ || !from) return;
  uint32_t colour = 0;
  shader_->SetColour(*from->GetColour(&colour));
  uint32_t src = 1, dst = 0;
  from->GetBlendFactors(&src, &dst);
  shader_->SetBlendFactors(src, dst);
  shader_->SetShaderMode(from->GetShaderMode());
  shader_->SetShaderSwitch(from->GetShaderSwitch());
  // Options are addressed by single bits, so bits 0 to 30 are copied one by one.
  for (int i = 0; i <= 30; ++i) {
    uint32_t bit = 1u << i;
    shader_->SetShaderOption(bit, from->GetShaderOption(bit));
  }
}

// The texture is left alone, since other materials may point to it.
tMaterial::~tMaterial() {
  if (shader_) shader_->Release();
}

void tMaterial::SetTexture(tTexture* texture) {
  texture_ = texture;
  // The pointer is kept even without a shader; a null texture also clears the shader's one.
  if (shader_) shader_->SetTexture(texture ? texture->GetDriverTexture() : nullptr);
}

void tMaterial::SetAlpha(float a) {
  if (!shader_) return;
  uint32_t colour = 0;
  shader_->GetColour(&colour);
  // Expects a value from 0 to 1: 1.0 gives 255. The mask wraps instead of clamping, so 2.0 would
  // give 510 & 0xFF = 254.
  uint32_t alpha = static_cast<uint32_t>(core::FastFloatToInt(a * 255.0f)) & 0xFF;
  shader_->SetColour((colour & 0x00FFFFFF) | (alpha << 24));
}

// Codes 1 to 11 come out as the code minus one. Code 2 gets its 1 from the default, as does each
// code outside that range.
uint32_t BlendFactorFromFile(uint32_t code) {
  switch (code) {
    case 1: return 0;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 8: return 7;
    case 9: return 8;
    case 10: return 9;
    case 11: return 10;
    default: return 1;
  }
}

// ---- image chunks ----

tImage* ReadImageChunk(tChunkReader* chunk, int bits, int ignoreAlphaChunks) {
  tStreamReader* r = chunk->GetStream();
  char name[256];
  chunk->ReadString(name);
  const uint32_t flags = r->ReadU32();
  const int width = r->ReadU16();
  const int height = r->ReadU16();
  const uint32_t paletteBits = r->ReadU16();
  // More than 8 bits would mean more than the 256 entries the palette arrays below can hold.
  if (chunk->Overran() || paletteBits > 8) return nullptr;

  std::unique_ptr<tImage> image;
  if (bits <= 8) image = std::make_unique<tPalettizedImage>();
  else image = std::make_unique<tTrueColourImage>();
  image->SetName(name);
  if (flags & 1) {
    image->colourKey = 0;
    image->keyEnabled = 1;
  }
  if (flags & 2) image->alphaDepth = 1;
  // The pixel sub-chunk must fit in this chunk: refuse sizes it cannot hold before
  // allocating for them.
  const uint64_t room = chunk->GetEnd() > r->Tell() ? chunk->GetEnd() - r->Tell() : 0;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > room) return nullptr;
  if (!image->Allocate(width, height)) return nullptr;
  bool havePixels = false;

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // 4 bits give 16 entries, which take 48 bytes in the file.
  const uint32_t entries = 1u << paletteBits;
  // Entries the file does not give stay 0.
  uint32_t palette[256] = {};
  // Pixel and alpha planes are read in place from the file's memory. A 32-bit image
  // is written once, at the end: the indices of the last pixel chunk through the
  // palette they were read with, and the alpha plane of the last alpha chunk after
  // them (an alpha plane before the pixels is overwritten by them).
  const bool trueColour = image->GetBitsPerPixel() != 8;
  uint32_t pixelPalette[256];
  const uint8_t* index = nullptr;
  const uint8_t* alpha = nullptr;
  std::vector<uint8_t> indexScratch, alphaScratch, scratch;

  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return nullptr;
    const uint32_t data = sub.GetDataSize();
    switch (sub.GetId()) {
      case kChunkPalette: {
        if (data < entries * 3) return nullptr;
        const uint8_t* rgb = r->View(entries * 3, scratch);
        if (!rgb) return nullptr;
        for (uint32_t i = 0; i < entries; ++i, rgb += 3)
          palette[i] = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        // An 8-bit picture keeps its indices, so the last palette in the chunk applies to all its
        // pixels, even one that follows them.
        if (!trueColour) static_cast<tPalettizedImage*>(image.get())->SetPalette(palette);
        break;
      }
      case kChunkPixels: {
        // The size is checked against this sub-chunk, so that the read cannot run on into the next
        // one.
        if (data < count) return nullptr;
        havePixels = true;
        if (!trueColour) {
          r->Read(image->GetPixels(), static_cast<uint32_t>(count));
        } else {
          index = r->View(static_cast<uint32_t>(count), indexScratch);
          if (!index) return nullptr;
          // The palette is copied because a later palette chunk overwrites the shared array, while
          // these indices belong to the present one.
          std::memcpy(pixelPalette, palette, sizeof palette);
          alpha = nullptr;
        }
        break;
      }
      case kChunkAlpha: {
        if (ignoreAlphaChunks) break;
        if (data < count) return nullptr;
        // A 32-bit picture uses its plane only after the loop, so it needs a buffer that later
        // palette chunks do not reuse.
        const uint8_t* plane = r->View(static_cast<uint32_t>(count), trueColour ? alphaScratch : scratch);
        if (!plane) return nullptr;
        if (!trueColour) {
          uint8_t* p = image->GetPixels();
          // Palette indices carry no alpha, so a plane value of 0 turns the pixel into index 255
          // and other values leave it unchanged. This works only on pixels already read; a later
          // pixel chunk overwrites the result.
          for (size_t i = 0; i < count; ++i)
            if (plane[i] == 0) p[i] = 255;
        } else {
          image->alphaUsed = 1;
          alpha = havePixels ? plane : nullptr;
        }
        break;
      }
      default:
        break;
    }
    if (sub.Overran()) return nullptr;
  }
  // An image without pixels would hold whatever memory held before.
  if (r->Failed() || !havePixels) return nullptr;
  // havePixels is set by now, so index points to a full plane; alpha may still be null.
  if (trueColour)
    platform::ExpandIndexedPixels(static_cast<tTrueColourImage*>(image.get())->GetPixels32(), index, alpha,
                                  pixelPalette, count);
  return image.release();
}

// ---- tTextureLoader ----

tTextureLoader::tTextureLoader() : converter(new tImageConverter) {}

tTextureLoader::~tTextureLoader() { delete converter; }

namespace {

// 0..13 for exact powers of two from 1 to 8192, else 0.
int ExactLog2(int v) {
  for (int i = 0; i <= 13; ++i)
    if (v == (1 << i)) return i;
  return 0;
}

// The largest power of two not above v (at least 1).
int FloorPowerOfTwo(int v) {
  // Comparing with v / 2 keeps p from overflowing. For 1000, p stops at 512, because 512 is above
  // 500.
  int p = 1;
  while (p <= v / 2) p *= 2;
  return p;
}

}  // namespace

uint32_t tTextureLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkTexture) return kLoadNotMine;
  // The device is asked for its limit once, at the first texture chunk; without a render context
  // maximumSize keeps its value.
  if (!maximumKnown) {
    maximumKnown = 1;
    if (OddiRenderContext* rc = GetRenderContext()) maximumSize = static_cast<int>(rc->GetMaxTextureSize());
  }
  const int bits = (converter->palettized && !converter->mipMaps) ? 8 : 32;
  std::unique_ptr<tImage> image(ReadImageChunk(chunk, bits, converter->ignoreAlphaChunks));
  if (!image) return kLoadError;

  // The converter serves all textures of this loader, so a depth demanded by one picture is put
  // back after the conversion.
  const int savedDepth = converter->alphaDepth;
  if (image->alphaDepth == 1) converter->alphaDepth = 1;

  const int longer = image->GetWidth() > image->GetHeight() ? image->GetWidth() : image->GetHeight();
  const int shorter = image->GetWidth() < image->GetHeight() ? image->GetWidth() : image->GetHeight();
  // Pictures whose shorter side is already below the minimum skip the chosen reduction, though the
  // device limit still applies to them.
  const int r = shorter < reductionMinimumSide ? 0 : reduction;
  int halvings = r;
  // A maximum that is not a power of two counts as the largest power of two below it.
  const int maximum = FloorPowerOfTwo(maximumSize > 0 ? maximumSize : 1);
  // The shift is capped because shifting an int by 32 or more is undefined. With a longer side of
  // 2048, reduction 1 and maximum 512, 1024 is still too large, so halvings becomes 11 - 9 = 2.
  if ((longer >> (r < 31 ? r : 31)) > maximum) halvings = ExactLog2(longer) - ExactLog2(maximum);
  if (halvings < 0) halvings = 0;
  if (halvings > 0 && image->GetBitsPerPixel() == 32) {
    auto* tc = static_cast<tTrueColourImage*>(image.get());
    // Stops as soon as either side reaches 1, even if halvings remain.
    for (int i = 0; i < halvings && tc->GetWidth() > 1 && tc->GetHeight() > 1; ++i)
      tc->Downsample(*tc, converter->filter);
  }

  tTexture* texture = converter->CreateTexture(image.get());
  // Restored before the null test, so that a failed conversion does not leave the changed depth
  // behind.
  converter->alphaDepth = savedDepth;
  if (!texture) return kLoadHandled;

  if (bits == 8) {
    if (OddiTexture* d = texture->GetDriverTexture()) {
      d->SetPaletteOption(paletteOption1);
      d->SetPaletteOptions(paletteOption2, paletteOption3);
      if (escape)
        if (OddiRenderContext* rc = GetRenderContext()) rc->EscapeWithPointer(kOddiEscPaletteTexture, d);
    }
  }
  // The texture stored first wins, so materials that already point to it stay valid. The match is
  // by uid alone; the pixels are not compared.
  if (collisionCheck && g_Inventory.Find(INVTEX, texture->GetUid())) {
    std::string name = texture->GetName();
    EngineDebugPrint("Opal3D warning: Texture collision: '", name.c_str(), "'\n");
    delete texture;
  } else {
    StoreObject(INVTEX, texture);
  }
  return kLoadHandled;
}

// ---- tMaterialLoader ----

uint32_t tMaterialLoader::Load(tChunkReader* chunk, uint32_t*) {
  if (chunk->GetId() != kChunkMaterial) return kLoadNotMine;
  tStreamReader* r = chunk->GetStream();
  char name[256];
  chunk->ReadString(name);
  const uint32_t flags = r->ReadU32();
  if (chunk->Overran()) return kLoadError;
  // These defaults stand for sub-chunks that are absent: opaque white, no texture, and blend
  // factors one and zero.
  uint32_t colour = 0xFFFFFFFF;
  tTexture* texture = nullptr;
  float alpha = 1.0f;
  uint32_t source = 1, dest = 0;

  tChunkReader sub(r, chunk->GetEnd());
  while (sub.HasNext()) {
    if (!sub.NextChunk()) return kLoadError;
    switch (sub.GetId()) {
      case kChunkMaterialColour: {
        uint8_t rgb[3];
        r->Read(rgb, 3);
        colour = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        break;
      }
      case kChunkMaterialTexture: {
        char textureName[256];
        sub.ReadString(textureName);
        texture = static_cast<tTexture*>(g_Inventory.Find(INVTEX, NameToUid(textureName)));
        if (!texture) {
          // Unknown names fall back to the first texture loaded (slot 0).
          texture = g_Inventory.Locked([] {
            // Count and slot are read under one lock, so another thread cannot clear the section
            // between the two.
            tIndexList* list = g_Inventory.GetSection(INVTEX);
            return list && list->Count() > 0 ? static_cast<tTexture*>(list->At(0)) : nullptr;
          });
        }
        break;
      }
      case kChunkMaterialTransparency:
        // The file gives transparency in percent: 25 becomes about 0.75, and 100 becomes exactly
        // 0, the case tested below.
        alpha = (100.0f - r->ReadF32()) * 0.01f;
        break;
      case kChunkMaterialBlend:
        source = BlendFactorFromFile(r->ReadU32());
        dest = BlendFactorFromFile(r->ReadU32());
        break;
      default:
        break;
    }
    // Checked before the material is created, so a bad chunk leaves nothing to free.
    if (sub.Overran()) return kLoadError;
  }

  auto* material = new tMaterial;
  material->SetName(name);
  // Without a render device there is no shader. The material is then stored with its name alone,
  // so lookups still find it.
  if (OddiShader* shader = material->GetShader()) {
    // Must come before SetAlpha, which reads this colour back and replaces only its top byte.
    shader->SetColour(colour);
    material->SetTexture(texture);
    shader->SetBlendFactors(source, dest);
    // For a fully transparent material the texture has to supply the alpha. If it has full alpha
    // and flag 0x400 is clear, the file's blend factors stay; otherwise the material is drawn with
    // one and zero and option 4. Without a texture neither branch runs, and the colour stays
    // opaque.
    if (alpha == 0.0f && texture) {
      OddiTexture* d = texture->GetDriverTexture();
      if ((flags & 0x400) || !d || d->GetAlphaMode() != kOddiAlphaFull) {
        shader->SetBlendFactors(kOddiBlendOne, kOddiBlendZero);
        shader->SetShaderOption(4, 1);
      }
    } else if (alpha != 0.0f) {
      material->SetAlpha(alpha);
    }
    // Comes after the alpha handling on purpose: with this setting and flag 0x400, the file's
    // factors replace the one and zero chosen above.
    if (honourBlendFactors && (flags & 0x400)) {
      shader->SetBlendFactors(source, dest);
      shader->SetShaderOption(4, 1);
    }
    if (flags & 0x10) shader->SetShaderSwitch(1);
    if (flags & 0x08) shader->SetShaderOption(2, 1);
    // When both flags are set, 0x04 takes precedence over 0x01.
    if (flags & 0x04) shader->SetShaderMode(1);
    else if (flags & 0x01) shader->SetShaderMode(3);
  }
  StoreObject(INVMAT, material);
  return kLoadHandled;
}

// ---- tImageLoader ----

uint32_t tImageLoader::Load(tChunkReader* chunk, uint32_t*) {
  // Texture chunks are accepted too, as ReadImageChunk reads both kinds in the same layout. They
  // end up here as plain pictures, without the reduction and conversion of the texture loader.
  if (chunk->GetId() != kChunkImage && chunk->GetId() != kChunkTexture) return kLoadNotMine;
  tImage* image = ReadImageChunk(chunk, bits, ignoreAlphaChunks);
  if (!image) return kLoadError;
  StoreObject(INVIMG, image);
  return kLoadHandled;
}

}  // namespace opal3d
