/*
 * Recognises TGA and PNG data, turns it into images or textures, and writes TGA files.
 * SelectHandler opens a path into a mapped file and picks a handler by extension or by content;
 * LoadImage and LoadTexture let that handler decode the view, close the file, then name the result
 * and store it on request. TGA decoding checks the bytes left before it reads through raw
 * pointers, so those checks must stay ahead of the copies. Writing builds header and palette in
 * memory and goes through WriteFileByRename, which puts the finished file in place of the old one.
 */
#include "opal3d/image_file.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/byte_io.h"
#include "opal3d/inventory.h"

namespace opal3d {

// Only the path's characters are lower-cased, so GetExtension must return at least three
// characters in lower case. "Wall.TGA" matches "tga"; the bare name "tga" is too short.
bool tImageHandler::MatchesExtension(const char* path) const {
  if (!path) return false;
  const size_t n = std::strlen(path);
  if (n <= 3) return false;
  const char* ext = GetExtension();
  for (size_t i = 0; i < 3; ++i) {
    char c = path[n - 3 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// ---- TGA ----

namespace {

constexpr size_t kTgaHeaderSize = 18;

struct TgaHeader {
  uint8_t idLength, mapType, imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  uint8_t depth, descriptor;
};

// Reads field by field because TgaHeader contains padding and does not match the 18 bytes of the
// file. The origins are read only to step over them. Callers check the size first.
TgaHeader ReadTgaHeader(core::ByteReader& r) {
  TgaHeader h{};
  h.idLength = r.U8();
  h.mapType = r.U8();
  h.imageType = r.U8();
  h.mapFirst = r.U16();
  h.mapLength = r.U16();
  h.mapEntryBits = r.U8();
  r.U16();  // x origin
  r.U16();  // y origin
  h.width = r.U16();
  h.height = r.U16();
  h.depth = r.U8();
  h.descriptor = r.U8();
  return h;
}

// A map entry of 24 bits is blue, green, red; any other size is read as 4 bytes.
size_t MapEntryBytes(const TgaHeader& h) { return h.mapEntryBits == 24 ? 3 : 4; }

}  // namespace

// The n == 0 case keeps a null data pointer away from fwrite, as for an image without pixels.
bool WriteAll(std::FILE* f, const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

std::vector<uint8_t> TgaFileHeader(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const bool palettized = bitsPerPixel == 8;
  core::ByteWriter header;
  header.U8(0);                      // no image ID
  header.U8(palettized ? 1 : 0);     // colour-map type
  header.U8(palettized ? 1 : 2);     // colour-mapped or true colour, uncompressed
  header.U16(0);                     // first map entry
  header.U16(palettized ? 256 : 0);  // map length
  header.U8(palettized ? 24 : 0);    // map entry bits
  header.U16(0);                     // x origin
  header.U16(0);                     // y origin
  header.U16(width);
  header.U16(height);
  header.U8(bitsPerPixel);
  header.U8(8);  // descriptor: 8 alpha bits, bottom row first
  return header.Take();
}

bool WriteFileByRename(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status target = fs::status(path, ec);
  if (fs::exists(target) && !fs::is_regular_file(target)) return false;
  // A name no other writer of this folder picks: created exclusively, retried on a clash.
  static std::atomic<unsigned> writes{0};
  static const unsigned process = std::random_device{}();
  std::string temp;
  std::FILE* f = nullptr;
  for (int attempt = 0; !f && attempt < 16; ++attempt) {
    temp = path + ".tmp" + std::to_string(process) + "-" + std::to_string(writes++);
    // The x in the mode makes fopen fail when the name exists, so another writer's temporary is
    // not truncated; the counter gives the next attempt a new name.
    f = std::fopen(temp.c_str(), "wbx");
  }
  if (!f) return false;
  bool ok = write(f);
  // fclose flushes buffered data and can fail after writes that seemed to succeed, so its result
  // counts. It stands before ok so that the file is closed after a failed write as well.
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    fs::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

// TGA data has no leading signature, so the header fields are tested for plausible values. Sides
// end at 4096 here, a tighter limit than Read's.
bool tTgaImageHandler::Probe(const uint8_t* data, size_t size) const {
  if (!data || size < kTgaHeaderSize) return false;
  core::ByteReader r(data, size);
  TgaHeader h = ReadTgaHeader(r);
  return (h.imageType == 1 || h.imageType == 2) && h.mapType <= 1 && (h.depth == 32 || h.depth == 24 || h.depth == 8) &&
         h.width <= 4096 && h.height <= 4096;
}

tImage* tTgaImageHandler::Read(const uint8_t* data, size_t size, int wantedBits) const {
  if (!data || size < kTgaHeaderSize) return nullptr;
  core::ByteReader r(data, size);
  const TgaHeader h = ReadTgaHeader(r);
  if (h.imageType != 1 && h.imageType != 2) return nullptr;
  if (h.width > kMaxImageSide || h.height > kMaxImageSide) return nullptr;
  const size_t pixelCount = size_t{h.width} * h.height;
  // A side of 0 gives an image of that size without pixels.
  auto allocate = [&](tImage* image) {
    // Allocate refuses a side of 0, hence the separate way for empty pictures.
    if (pixelCount) return image->Allocate(h.width, h.height);
    image->SetSize(h.width, h.height);
    return true;
  };
  if (!r.Skip(h.idLength)) return nullptr;

  if (h.imageType == 1) {
    if (h.mapLength > 256) return nullptr;
    const size_t entryBytes = MapEntryBytes(h);
    // One check covers map and indices, so the loops below need none: a 256-entry map of 3 bytes
    // and a 64 x 64 picture need 768 + 4096 = 4864 bytes.
    if (r.remaining() < size_t{h.mapLength} * entryBytes + pixelCount) return nullptr;
    // All 256 entries start at zero, so an index at or past mapLength yields colour 0, not an
    // undefined value.
    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < h.mapLength; ++i) {
      if (entryBytes == 3) {
        const uint32_t b = r.U8(), g = r.U8(), red = r.U8();
        palette[i] = 0xFF000000u | (red << 16) | (g << 8) | b;
      } else {
        palette[i] = r.U32();
      }
    }
    const uint8_t* indices = r.current();
    if (wantedBits == 8) {
      auto* image = new tPalettizedImage;
      if (!allocate(image)) {
        delete image;
        return nullptr;
      }
      image->SetPalette(palette);
      if (pixelCount) std::memcpy(image->GetPixels(), indices, pixelCount);
      return image;
    }
    auto* image = new tTrueColourImage;
    if (!allocate(image)) {
      delete image;
      return nullptr;
    }
    uint32_t* out = image->GetPixels32();
    for (size_t i = 0; i < pixelCount; ++i) out[i] = palette[indices[i]];
    return image;
  }

  // True colour: a colour map, when the file has one, is stepped over.
  if (h.mapType == 1 && !r.Skip(size_t{h.mapLength} * MapEntryBytes(h))) return nullptr;
  if (h.depth != 24 && h.depth != 32) return nullptr;
  const size_t pixelBytes = h.depth / 8;
  if (r.remaining() / pixelBytes < pixelCount) return nullptr;
  auto* image = new tTrueColourImage;
  if (!allocate(image)) {
    delete image;
    return nullptr;
  }
  const uint8_t* in = r.current();
  if (pixelBytes == 4) {
    // The file's blue, green, red, alpha order is already a pixel's layout in memory, so no
    // conversion is needed.
    if (pixelCount) std::memcpy(image->GetPixels(), in, pixelCount * 4);
  } else {
    // A 24-bit pixel gets alpha 255: the bytes 0x10, 0x20, 0x30 become 0xFF302010.
    uint32_t* out = image->GetPixels32();
    for (size_t i = 0; i < pixelCount; ++i, in += 3)
      out[i] = 0xFF000000u | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
  }
  return image;
}

int tTgaImageHandler::Write(const tImage& image, const char* path) const {
  if (!path) return 0;
  const bool palettized = image.GetBitsPerPixel() == 8;
  const auto* indexed = dynamic_cast<const tPalettizedImage*>(&image);
  if (palettized && !indexed) return 0;
  std::vector<uint8_t> head =
      TgaFileHeader(static_cast<uint16_t>(image.GetWidth()), static_cast<uint16_t>(image.GetHeight()),
                    static_cast<uint8_t>(image.GetBitsPerPixel()));
  if (palettized) {
    for (int i = 0; i < 256; ++i) {
      // Entries go out as blue, green, red without their alpha; Read gives them back as opaque.
      const uint32_t c = indexed->GetPaletteEntry(i);
      head.insert(head.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
  }
  const size_t pixelBytes = image.GetPixels() ? image.RowBytes() * static_cast<size_t>(image.GetHeight()) : 0;
  return WriteFileByRename(path,
                           [&](std::FILE* f) {
                             return WriteAll(f, head.data(), head.size()) && WriteAll(f, image.GetPixels(), pixelBytes);
                           })
             ? 1
             : 0;
}

// ---- PNG ----

bool tPngImageHandler::Probe(const uint8_t* data, size_t size) const {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

tImage* tPngImageHandler::Read(const uint8_t* data, size_t size, int) const {
  if (!data) return nullptr;
  return ReadPngImage(std::span<const uint8_t>(data, size), PngKinds::kEngine);
}

// ---- factory ----

tImageFileFactory::tImageFileFactory()
    : converter_(std::make_unique<tImageConverter>()),
      tga_(std::make_unique<tTgaImageHandler>()),
      png_(std::make_unique<tPngImageHandler>()) {
  // Order matters: SelectHandler takes the first handler that fits, so these two come before any
  // registered later.
  RegisterHandler(tga_.get());
  RegisterHandler(png_.get());
}

tImageFileFactory::~tImageFileFactory() = default;

bool tImageFileFactory::RegisterHandler(tImageHandler* handler) {
  if (!handler || handlerCount_ >= kMaxHandlers) return false;
  handlers_[handlerCount_++] = handler;
  return true;
}

tImageHandler* tImageFileFactory::SelectHandler(const char* path, tMappedFile* file) {
  if (!path || !file) return nullptr;
  if (!selectByContent) {
    for (int i = 0; i < handlerCount_; ++i) {
      // The first matching extension decides: if the file then cannot be opened, no other handler
      // is tried.
      if (handlers_[i]->MatchesExtension(path)) return file->Open(path) ? handlers_[i] : nullptr;
    }
    return nullptr;
  }
  if (!file->Open(path)) return nullptr;
  for (int i = 0; i < handlerCount_; ++i)
    if (handlers_[i]->Probe(file->GetView(), file->GetSize())) return handlers_[i];
  // A caller gets an open file only together with a handler.
  file->Close();
  return nullptr;
}

tImage* tImageFileFactory::LoadImage(const char* path, const char* name) {
  tMappedFile file;
  tImageHandler* handler = SelectHandler(path, &file);
  if (!handler) return nullptr;
  // With trueColour 0 a colour-mapped TGA keeps its indices and palette. The file is closed right
  // after, so Read must return an image with its own pixels, not a view of the data.
  tImage* image = handler->Read(file.GetView(), file.GetSize(), trueColour ? 32 : 8);
  file.Close();
  if (!image) return nullptr;
  image->SetName(name ? name : path);
  image->alphaUsed = alphaUsed;
  // When Store fails, the image is deleted here, so the caller sees null and has nothing to free.
  if (storeInInventory && g_Inventory.Store(INVIMG, image, storeOwned) == kNoIndex) {
    delete image;
    return nullptr;
  }
  return image;
}

tTexture* tImageFileFactory::LoadTexture(const char* path, const char* name) {
  tMappedFile file;
  tImageHandler* handler = SelectHandler(path, &file);
  if (!handler) return nullptr;
  // Asks for 32 bits whatever trueColour says. The image is only a step towards the texture and is
  // freed on return.
  std::unique_ptr<tImage> image(handler->Read(file.GetView(), file.GetSize(), 32));
  file.Close();
  // An image without pixels never reaches the driver as a texture of side 0.
  if (!image || !image->GetPixels()) return nullptr;
  image->alphaUsed = alphaUsed;
  tTexture* texture = converter_->CreateTexture(image.get());
  if (!texture) return nullptr;
  texture->SetName(name ? name : path);
  if (storeInInventory && g_Inventory.Store(INVTEX, texture, 1) == kNoIndex) {
    delete texture;
    return nullptr;
  }
  return texture;
}

}  // namespace opal3d
