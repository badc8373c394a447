// The quantiser's per-image choices: a colour limit, a palette shared with another
// image, a key colour at index 0 (flag 1) or as one-bit alpha (flag 2), and
// dithering; and the recipe options that ask for them, through the engine's loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "o3d/o3d_writer.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "platform/log.h"

namespace {

// A grey ramp across 64 pixels, 4 rows.
std::vector<uint32_t> Ramp() {
  std::vector<uint32_t> argb;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) argb.push_back(0xFF000000u | uint32_t(x * 4) * 0x010101u);
  return argb;
}

int Grey(const o3d::ImageRecord& image, size_t i) { return static_cast<int>(image.palette[image.pixels[i]] & 0xFF); }

}  // namespace

TEST(O3dQuantise, ColourLimitSharedPaletteKeyAndDither) {
  const std::vector<uint32_t> ramp = Ramp();
  o3d::QuantiseOptions four;
  four.colours = 4;
  const o3d::ImageRecord limited = o3d::Quantise("l", 0, 64, 4, ramp, four);
  EXPECT_EQ(limited.paletteBits, 2);
  EXPECT_EQ(std::set<uint8_t>(limited.pixels.begin(), limited.pixels.end()).size(), 4u);

  // Shared: the other image's palette as it stands, each pixel on its nearest entry.
  o3d::QuantiseOptions shared;
  shared.shared = &limited.palette;
  const o3d::ImageRecord second = o3d::Quantise("s", 0, 2, 1, {0xFF000000, 0xFFFDFDFD}, shared);
  EXPECT_EQ(second.palette, limited.palette);
  EXPECT_EQ(second.pixels[0], limited.pixels[0]);
  EXPECT_EQ(second.pixels[1], limited.pixels[63]);

  // Key at index 0: no other colour takes it, even the closest one.
  o3d::QuantiseOptions keyed;
  keyed.keyIndex0 = 0xFF00FF;
  const o3d::ImageRecord key = o3d::Quantise("k", 1, 3, 1, {0xFFFF00FF, 0xFFFE00FE, 0xFF000000}, keyed);
  EXPECT_EQ(key.flags, 1u);
  EXPECT_EQ(key.palette[0], 0xFF00FFu);
  EXPECT_EQ(key.pixels[0], 0);
  EXPECT_NE(key.pixels[1], 0);
  EXPECT_TRUE(key.alpha.empty());

  // Dithering keeps a band's mean close to the source where a plain mapping bands.
  o3d::QuantiseOptions dithered = four;
  dithered.dither = true;
  const o3d::ImageRecord smooth = o3d::Quantise("d", 0, 64, 4, ramp, dithered);
  int plainError = 0, ditherError = 0;
  for (int band = 0; band < 64; band += 8) {
    int source = 0, plain = 0, dither = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = band; x < band + 8; ++x) {
        const size_t i = static_cast<size_t>(y) * 64 + x;
        source += static_cast<int>(ramp[i] & 0xFF);
        plain += Grey(limited, i);
        dither += Grey(smooth, i);
      }
    plainError += std::abs(plain - source);
    ditherError += std::abs(dither - source);
  }
  EXPECT_LT(ditherError * 2, plainError);
  // Every pixel is on its nearest entry, the lowest index among equals (a scan of the whole palette).
  std::vector<uint32_t> noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 4096; ++i) noise.push_back(0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
  o3d::QuantiseOptions some;
  some.colours = 37;
  const o3d::ImageRecord mapped = o3d::Quantise("n", 0, 64, 64, noise, some);
  for (size_t i = 0; i < noise.size(); ++i) {
    auto distance = [&](uint32_t entry) {
      int64_t d = 0;
      for (int shift : {0, 8, 16}) {
        const int64_t diff = int64_t((noise[i] >> shift) & 0xFF) - int64_t((entry >> shift) & 0xFF);
        d += diff * diff;
      }
      return d;
    };
    size_t best = 0;
    for (size_t p = 1; p < 37; ++p)
      if (distance(mapped.palette[p]) < distance(mapped.palette[best])) best = p;
    ASSERT_EQ(mapped.pixels[i], best) << i;
  }
  // Off by default: the options' defaults give the plain quantiser's bytes.
  const o3d::ImageRecord plain = o3d::Quantise("p", 0, 64, 4, ramp);
  const o3d::ImageRecord defaults = o3d::Quantise("p", 0, 64, 4, ramp, o3d::QuantiseOptions{});
  EXPECT_EQ(plain.pixels, defaults.pixels);
  EXPECT_EQ(plain.palette, defaults.palette);
}

TEST(Recipe, ImageOptionsReachTheEngine) {
  std::vector<uint8_t> bytes;
  std::string error;
  o3d::RecipeOptions options;
  ASSERT_TRUE(o3d::BuildRecipe("image a colours 4 gradient 8 8 0x000000 0xFFFFFF\n"
                               "image b palette a solid 2 2 0xFFFFFF\n"
                               "image k key 0xFF00FF as key checker 4 4 1 0xFF00FF 0x00FF00\n"
                               "image o key 0x00FF00 as onebit gradient 4 4 0x00FF00 0x8000FF00\n",
                               options, &bytes, &error))
      << error;
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder();
  {
    o3dtool::ArtLoaders art;
    opal3d::tInventoryLoader* list[] = {&art.image, &art.null, nullptr};
    ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
    auto find = [](const char* name) {
      return static_cast<opal3d::tImage*>(opal3d::g_Inventory.Find(opal3d::INVIMG, opal3d::NameToUid(name)));
    };
    ASSERT_NE(find("a"), nullptr);
    ASSERT_NE(find("b"), nullptr);
    ASSERT_NE(find("k"), nullptr);
    ASSERT_NE(find("o"), nullptr);
    EXPECT_EQ(find("k")->keyEnabled, 1);
    EXPECT_EQ(find("o")->alphaDepth, 1);
    EXPECT_EQ(find("a")->alphaDepth, 8);
  }
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"image b palette nowhere solid 1 1 0\n", "<recipe>:1:17: no image or texture 'nowhere' before this one"},
      {"image b colours 1 solid 1 1 0\n", "<recipe>:1:17: colours are 2 to 256"},
      {"image b key 0xFF as alpha solid 1 1 0\n", "<recipe>:1:21: key is 'as key'"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(o3d::BuildRecipe(c.text, options, &bytes, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}
