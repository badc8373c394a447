/*
 * Lays pixel-font glyphs into a picture held in memory, and writes finished pictures to loose .png
 * or .tga files. ReadGlyphPicture reads the font and options through the recipe reader, fills a
 * sheet with the paper colour, paints one centred glyph per table entry and hands the sheet over
 * with its rows turned upside down. Recipe errors go to the reader, and a false return goes with
 * them. WriteLoosePicture stands apart from the reader: it takes a complete picture, reduces it to
 * a palette when eight bits are asked for, and reports through its error string.
 */
#include "recipe_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "art_project.h"
#include "o3d_writer.h"
#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "png_writer.h"
#include "recipe.h"

namespace o3d::recipe {

bool ReadPixelFont(RecipeReader& r, PixelFont* font) {
  const std::string path = r.Name("pixel font file");
  std::string resolved;
  // Path resolves against the file of the token just read and reports errors there, so it has to
  // follow Name with no read between them.
  if (!r.Ok() || !r.Path(path, &resolved)) return false;
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return r.Fail("cannot read '" + path + "'"), false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!ParsePixelFont(text, resolved, font, &error)) return r.Fail(error), false;
  return true;
}

bool ReadPixelScale(RecipeReader& r, PixelScale* scale) {
  scale->sx = static_cast<int>(r.Number("scale", 64));
  scale->sy = static_cast<int>(r.Number("scale", 64));
  // Number has already refused anything above 64, so this test is left with zero.
  if (r.Ok() && (scale->sx < 1 || scale->sy < 1)) return r.Fail("scales are 1 to 64"), false;
  if (r.Accept("gap")) {
    scale->gap = static_cast<int>(r.Number("gap", 63));
    // The gap is taken off the scaled size of a glyph, so a gap as large as a scale could leave a
    // glyph one dot wide with no pixels. With scale 3 2 the largest gap is 1.
    if (r.Ok() && scale->gap >= std::min(scale->sx, scale->sy)) return r.Fail("the gap must be below both scales"), false;
  }
  return r.Ok();
}

namespace {

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(uint32_t rgb) {
  double l = 0;
  const double weights[3] = {0.0722, 0.7152, 0.2126};  // blue, green, red
  for (int k = 0; k < 3; ++k) {
    const double c = static_cast<double>((rgb >> (8 * k)) & 0xFF) / 255.0;
    l += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return l;
}

// Black or white, whichever stands out more from the paper.
uint32_t ContrastingInk(uint32_t paper) {
  // Contrast is the ratio of the two luminances, each raised by 0.05. For paper 0xFF808080 the
  // luminance is about 0.216, which gives 5.3 against black and 3.9 against white, so the ink is
  // black. A tie goes to black.
  const double l = Luminance(paper);
  const double onBlack = (l + 0.05) / 0.05, onWhite = 1.05 / (l + 0.05);
  return onBlack >= onWhite ? 0xFF000000u : 0xFFFFFFFFu;
}

}  // namespace

bool ReadGlyphPicture(RecipeReader& r, int* width, int* height, std::vector<uint32_t>* argb) {
  PixelFont font;
  if (!ReadPixelFont(r, &font)) return false;
  const int w = static_cast<int>(r.Number("width", 8192));
  const int h = static_cast<int>(r.Number("height", 8192));
  if (r.Ok() && (w < 1 || h < 1)) return r.Fail("sides must be 1 to 8192"), false;
  PixelScale scale;
  uint32_t ink = 0xFFFFFFFF, paper = 0xFF000000;
  bool contrasting = false;  // `ink contrast`: black or white by the paper
  // The options come in any order and a repeated one replaces the earlier value; a plain `ink
  // COLOUR` after `ink contrast` also clears the contrast choice. A failed scale ends the loop
  // through r.Ok().
  for (bool more = true; r.Ok() && more;) {
    if (r.Accept("scale")) ReadPixelScale(r, &scale);
    else if (r.Accept("ink")) {
      contrasting = r.Accept("contrast");
      if (!contrasting) ink = r.Colour();
    } else if (r.Accept("paper")) paper = r.Colour();
    else more = false;
  }
  // Chosen only after the loop, because `paper` may follow `ink contrast` in the statement.
  if (contrasting) ink = ContrastingInk(paper);
  if (r.Ok() && r.Next().text != "{") r.Fail("expected '{'");
  if (!r.Ok()) return false;
  std::vector<uint32_t> top(static_cast<size_t>(w) * h, paper);
  // The gap after the last dot is not part of the glyph: 7 rows at scale 3 with gap 1 make 20
  // pixels, not 21.
  const int glyphHeight = font.rows * scale.sy - scale.gap;
  if (glyphHeight > h) return r.Fail("glyphs of " + std::to_string(glyphHeight) + " rows do not fit the height"), false;
  for (;;) {
    if (!r.SkipNewlines()) return r.Fail("missing '}'"), false;
    // Accept ignores quoted tokens, so a quoted brace does not end the table but is read as the
    // character to draw.
    if (r.Accept("}")) break;
    const Token& tok = r.Next();
    const std::string& c = tok.text;
    int code = -1;
    // A single character stands for itself, digits included: 7 is the character '7', and code 7
    // has to be written 0x07.
    if (c == "space") code = ' ';
    else if (c.size() == 1) code = static_cast<unsigned char>(c[0]);
    else if (c.size() == 4 && c[0] == '0' && c[1] == 'x') {
      unsigned v = 0;
      const auto [end, ec] = std::from_chars(c.data() + 2, c.data() + 4, v, 16);
      if (ec == std::errc() && end == c.data() + 4) code = static_cast<int>(v);
    }
    if (code < 0) return r.Fail("bad character '" + c + "' (one character, space or 0xNN)"), false;
    // Remembers the character's token, since the two numbers read next would otherwise become the
    // place an error names.
    const size_t at = r.Position();
    if (!font.Has(static_cast<uint8_t>(code))) return r.Fail("the pixel font has no glyph '" + c + "'"), false;
    const int x = static_cast<int>(r.Number("cell x", 8192));
    const int cell = static_cast<int>(r.Number("cell width", 8192));
    if (!r.Ok()) return false;
    // Both terms are at most 8192, so the sum cannot overflow an int.
    if (x + cell > w) return r.FailAt(at, "cell of '" + c + "' runs past the picture"), false;
    const int glyphWidth = font.glyphs[static_cast<size_t>(code)].width * scale.sx - scale.gap;
    if (glyphWidth > cell)
      return r.FailAt(at, "glyph '" + c + "' is " + std::to_string(glyphWidth) + " wide, its cell " +
                              std::to_string(cell)),
             false;
    // An odd spare pixel goes to the right or to the far side of the height: a glyph 7 wide in a
    // cell of 10 starts 1 pixel in and leaves 2 after it.
    PaintPixelGlyph(font, static_cast<uint8_t>(code), scale, ink, x + (cell - glyphWidth) / 2, (h - glyphHeight) / 2,
                    w, h, &top);
  }
  *width = w;
  *height = h;
  argb->resize(top.size());
  // Row 0 of the result is the last row of the sheet; with h = 3, rows 0, 1, 2 come from rows 2,
  // 1, 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(top.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w, w, argb->begin() + static_cast<ptrdiff_t>(y) * w);
  return true;
}

}  // namespace o3d::recipe

namespace o3d {

bool IsLoosePicturePath(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".tga" || ext == ".png";
}

bool WriteLoosePicture(const std::string& path, const LoosePicture& picture, std::string* error) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  if (picture.width < 1 || picture.height < 1 || picture.width > 8192 || picture.height > 8192 ||
      picture.argb.size() != count) {
    *error = path + ": a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
    return false;
  }
  const bool palette = picture.bits == 8;
  ImageRecord indexed;
  // Without a palette `indexed` stays empty, so `entry` may be called only when `palette` is set.
  if (palette) indexed = Quantise("", 0, picture.width, picture.height, picture.argb);
  auto entry = [&](size_t i) -> uint32_t {
    // Index 255 of a picture with transparent pixels is the transparent entry.
    if (!indexed.alpha.empty() && indexed.pixels[i] == 255 && (picture.argb[i] >> 24) == 0) return 0;
    return 0xFF000000u | indexed.palette[indexed.pixels[i]];
  };
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".png") {
    PngOptions options;
    std::vector<uint32_t> pixels = picture.argb;
    if (palette) {
      options.colour = PngColour::kPalette;
      // Replaces each pixel by its quantised colour first, so that the palette gathered next holds
      // exactly the colours the encoder will meet.
      for (size_t i = 0; i < count; ++i) pixels[i] = entry(i);
      for (uint32_t p : pixels)
        if (std::find(options.palette.begin(), options.palette.end(), p) == options.palette.end())
          options.palette.push_back(p);
      // Alpha is the top byte, so a fully transparent entry, 0, sorts ahead of the opaque ones.
      // Sorting also makes the palette independent of the order in which pixels use the colours.
      std::sort(options.palette.begin(), options.palette.end());
    } else {
      const bool opaque = std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
      options.colour = opaque ? PngColour::kRgb : PngColour::kRgba;
    }
    std::vector<uint8_t> bytes;
    if (!EncodePng(pixels, picture.width, picture.height, options, &bytes, error)) {
      *error = path + ": " + *error;
      return false;
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
  }
  if (ext != ".tga") {
    *error = path + ": loose pictures are .tga or .png files";
    return false;
  }
  std::unique_ptr<opal3d::tImage> image;
  if (palette) {
    auto p = std::make_unique<opal3d::tPalettizedImage>();
    p->Allocate(picture.width, picture.height);
    // Fills all 256 entries; those past the quantised palette become opaque black.
    for (int i = 0; i < 256; ++i)
      p->SetPaletteEntry(i, i < static_cast<int>(indexed.palette.size()) ? 0xFF000000u | indexed.palette[static_cast<size_t>(i)] : 0xFF000000u);
    std::copy(indexed.pixels.begin(), indexed.pixels.end(), p->GetPixels());
    image = std::move(p);
  } else {
    auto t = std::make_unique<opal3d::tTrueColourImage>();
    t->Allocate(picture.width, picture.height);
    std::copy(picture.argb.begin(), picture.argb.end(), t->GetPixels32());
    image = std::move(t);
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The result in ec is not looked at: if the folder could not be made, the write below is what
  // reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The writer replaces the file only once the new one is whole.
  if (!opal3d::tTgaImageHandler().Write(*image, path.c_str())) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace o3d
