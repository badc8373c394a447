#pragma once
// Image files: the TGA and PNG handlers, the factory that picks a handler for a
// file and turns it into an image or a texture, and the PNG decoder over bytes.
// TGA and PNG files come from outside (user art, mods): every size is checked
// against the bytes present, sides are at most 8192, and a bad file gives null.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "opal3d/art_file.h"
#include "opal3d/image.h"
#include "opal3d/texture.h"

namespace opal3d {

class tImageHandler {
 public:
  virtual ~tImageHandler() = default;
  virtual int CanRead() const { return 1; }
  virtual int CanWrite() const = 0;
  // The lower-case extension without the dot.
  virtual const char* GetExtension() const = 0;
  // True when the path is longer than 3 characters and ends, case-insensitively,
  // in the extension (no dot needed).
  virtual bool MatchesExtension(const char* path) const;
  virtual bool Probe(const uint8_t* data, size_t size) const = 0;
  // A new image, or null. wantedBits (32 or 8) matters for colour-mapped TGA only.
  virtual tImage* Read(const uint8_t* data, size_t size, int wantedBits) const = 0;
  // 1 when the whole file was written, else 0 (and no partial file is left).
  virtual int Write(const tImage& image, const char* path) const = 0;
};

class tTgaImageHandler : public tImageHandler {
 public:
  int CanWrite() const override { return 1; }
  const char* GetExtension() const override { return "tga"; }
  bool Probe(const uint8_t* data, size_t size) const override;
  tImage* Read(const uint8_t* data, size_t size, int wantedBits) const override;
  int Write(const tImage& image, const char* path) const override;
};

// The 18-byte header of an uncompressed TGA with rows bottom first: type 1 with
// a map of 256 entries of 3 bytes for 8 bits per pixel (the map follows it),
// else type 2 without a map.
std::vector<uint8_t> TgaFileHeader(uint16_t width, uint16_t height, uint8_t bitsPerPixel);

// Writes all of n bytes, or reports failure.
bool WriteAll(std::FILE* f, const void* data, size_t n);

// Makes path's file through write(file) on a temporary file beside it, renamed
// over path once all of it is written, so a failed write never harms what path
// held. A path that exists as anything but a regular file (a folder, a device,
// a link to one) is refused. On failure only the temporary is removed.
bool WriteFileByRename(const std::string& path, const std::function<bool(std::FILE*)>& write);

class tPngImageHandler : public tImageHandler {
 public:
  int CanWrite() const override { return 0; }
  const char* GetExtension() const override { return "png"; }
  bool Probe(const uint8_t* data, size_t size) const override;
  // Always a 32-bit image.
  tImage* Read(const uint8_t* data, size_t size, int wantedBits) const override;
  int Write(const tImage&, const char*) const override { return 0; }
};

// Which PNG files the decoder takes. The engine takes palette, RGB and RGBA files
// that are not interlaced, palette files opaque. The art tools take every kind
// (grey and grey with alpha, interlaced files, palette transparency).
enum class PngKinds { kEngine, kAll };

// Decodes a PNG held in memory into a 32-bit image (rows bottom first), or null.
// 16-bit samples are scaled to 8 bits by value; no gamma is applied.
tTrueColourImage* ReadPngImage(std::span<const uint8_t> bytes, PngKinds kinds = PngKinds::kEngine);

class tImageFileFactory {
 public:
  tImageFileFactory();
  ~tImageFileFactory();
  tImageFileFactory(const tImageFileFactory&) = delete;
  tImageFileFactory& operator=(const tImageFileFactory&) = delete;

  static constexpr int kMaxHandlers = 32;
  // Appends a handler the caller keeps alive; false when the table is full.
  bool RegisterHandler(tImageHandler* handler);
  // The handler for a path, with the file opened into `file` (names resolve
  // under the data roots); null when none fits or the file cannot be opened.
  tImageHandler* SelectHandler(const char* path, tMappedFile* file);
  // Reads the file; the image is named `name` (or the path) and stored in INVIMG
  // when storeInInventory is set.
  tImage* LoadImage(const char* path, const char* name = nullptr);
  // Reads the file as 32 bits and makes a texture of it (stored in INVTEX when
  // storeInInventory is set). An image without pixels gives null.
  tTexture* LoadTexture(const char* path, const char* name = nullptr);
  tImageConverter* GetConverter() { return converter_.get(); }

  int selectByContent = 0;
  int storeInInventory = 0;
  int storeOwned = 1;
  int alphaUsed = 0;
  int trueColour = 1;

 private:
  int handlerCount_ = 0;
  tImageHandler* handlers_[kMaxHandlers] = {};
  std::unique_ptr<tImageConverter> converter_;
  std::unique_ptr<tTgaImageHandler> tga_;
  std::unique_ptr<tPngImageHandler> png_;
};

}  // namespace opal3d
