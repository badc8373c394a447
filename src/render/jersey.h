#pragma once
// Jerseys and texture regions. A team's jersey template is one picture holding every
// piece of its players' clothing; a region file cuts it into named rectangles, each
// becoming an image ("INVIMG", kind 0) or a texture ("INVTEX", kind 1) named with the
// side's prefix, e.g. "home_back". Region files, templates and number pictures are
// user-replaceable art, so the region reader is bounded and lenient (it stops at the
// first record it cannot read) and every picture size is checked before the driver
// sees it.
#include <cstdint>
#include <string>
#include <vector>

#include "opal3d/image.h"
#include "opal3d/texture.h"

namespace opal3d {
class tImageFont;
}

namespace render {

// Called with a finished region picture before it is stored or uploaded.
class RegionHandler {
 public:
  virtual ~RegionHandler() = default;
  virtual void Apply(opal3d::tImage* image) = 0;
};

// Skates are cut out of their magenta background: every 0xFFFF00FF pixel of a 32-bit
// picture becomes fully transparent black and the picture is marked as using alpha.
class ColourKeyToAlpha : public RegionHandler {
 public:
  void Apply(opal3d::tImage* image) override;
};

// Halves pictures whose transparent colour is 0xFFFF00FF without letting it bleed:
// each 2 x 2 block weighs its pixels 4, 1, 1, 2 (lower-left, lower-right, upper-left,
// upper-right), key pixels weigh 0, and an all-key block becomes 0x00000000.
class ColourKeyDownsampleFilter : public opal3d::tDownsampleFilter {
 public:
  void Apply(const uint32_t* source, uint32_t* dest, int width, int height) const override;
};
extern const ColourKeyDownsampleFilter kColourKeyDownsample;

struct TextureRegion {
  static constexpr size_t kNameMax = 63;
  uint32_t kind = 0;  // 0 image, 1 texture, others nothing
  char name[kNameMax + 1] = {};
  int32_t x = 0, y = 0, width = 0, height = 0;  // y counted from the template's top
  RegionHandler* handler = nullptr;             // not owned
};

class TextureRegionList {
 public:
  static constexpr size_t kMaxRegions = 256;
  static constexpr size_t kAffixMax = 31;

  TextureRegionList() = default;
  virtual ~TextureRegionList() = default;
  TextureRegionList(const TextureRegionList&) = delete;
  TextureRegionList& operator=(const TextureRegionList&) = delete;

  // Reads "kind name x y width height" records (a data file). A file that opens
  // replaces the list; reading stops at the first record that cannot be read, at a
  // name over 63 characters, or after 256 records. A file that cannot be opened
  // leaves the list as it was. False when it cannot be opened.
  bool LoadFile(const char* path);
  // The same over a file's text.
  void LoadText(const std::string& text);
  // Appends a record (the name cut to 63 characters); ignored past 256 records.
  void Add(uint32_t kind, const char* name, int32_t x, int32_t y, int32_t width, int32_t height);
  void Clear() { regions_.clear(); }
  // The text put before each region's name (cut to 31 characters).
  void SetPrefix(const char* prefix);
  // Sets the handler of the first region of exactly that name (null detaches it).
  void SetHandler(const char* name, RegionHandler* handler);
  // Cuts every region out of the template and stores it: kind 0 as an image in
  // "INVIMG", kind 1 as a texture in "INVTEX". A region outside the template, or
  // with a negative corner or an empty side, is skipped; so is a texture region whose
  // side (after any halving) is not a power of two, with one log line.
  void Compose(const opal3d::tImage& image);

  const std::vector<TextureRegion>& regions() const { return regions_; }
  const std::string& prefix() const { return prefix_; }

  uint32_t mode = 1;  // 1: template rows are stored bottom-up
  std::string suffix;
  opal3d::tImageConverter converter;
  uint32_t halvingThreshold = 256;
  uint8_t halveImages = 0;
  uint8_t halveTextures = 0;

 private:
  std::string prefix_;
  std::vector<TextureRegion> regions_;
};

// Loads a jersey template picture (a data file) and composes the list over it, the
// list's converter using ColourKeyDownsampleFilter for mip levels meanwhile. False,
// with "GCHPRO:  Can't find player texture template." logged, when it cannot be read.
bool LoadJerseyTemplate(const char* path, TextureRegionList* list);

// A number font from a number picture (a data file): ten digit cells 66 x 112, "0" to
// "4" along the top row and "5" to "9" below them, magenta (0x00FF00FF) keyed out.
// Null when the picture cannot be read or is smaller than the ten cells.
opal3d::tImageFont* LoadNumberFont(const char* path);

bool IsPowerOfTwo(int32_t n);

}  // namespace render
