// Texture fills: the arena's and props' pictures drawn from a few numbers, written as a
// `texture NAME pixels W H ...` statement.
//   fill NAME glow W H COLOUR [power P]          the colour's alpha falling from the
//                                                centre to 0 at the edge circle
//   fill NAME ring W H COLOUR inner I outer O    a ring between I and O (fractions of
//                                                the half-size), soft at both edges
//   fill NAME stripes W H colours C... [across 1]  equal bands, top to bottom (across:
//                                                left to right)
//   fill NAME crowd W H cell C paper P colours C... skin S...  seats in rows of C x C
//                                                pixels, each a head over a shirt
//   fill NAME frost W H COLOUR COLOUR scratches N [strength S]  ice: the first colour
//                                                with N faint scratches of the second
//                                                (mixed in by S, 0.5 unless given)
//   fill NAME mesh W H COLOUR spacing S          lines every S pixels both ways, the
//                                                rest transparent
//   fill NAME face W H skin C hair C eyes C      a face from the front
//   fill NAME fist W H skin C                    a fist's skin with its creases
// `fill picture KIND ...` makes the pixels of a loose picture (a .tga or .png output)
// instead of a texture.
// Random choices come from the tool's own generator seeded by the name.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "o3d/procedural/procedural.h"
#include "o3d/procedural/shape_text.h"
#include "o3d/recipe_extensions.h"

namespace o3d::procedural {

namespace {

uint32_t Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    const float ca = static_cast<float>((a >> s) & 0xFF), cb = static_cast<float>((b >> s) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << s;
  }
  return out;
}

uint32_t WithAlpha(uint32_t colour, float alpha) {
  const float a = static_cast<float>(colour >> 24) * std::clamp(alpha, 0.0f, 1.0f);
  return (colour & 0xFFFFFF) | static_cast<uint32_t>(std::lround(a)) << 24;
}

void Fill(recipe::RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  const std::string name = r.Name("texture name");
  const std::string kind = r.Next().text;
  if (!r.Ok()) return;
  if (kind != "glow" && kind != "ring" && kind != "stripes" && kind != "crowd" && kind != "frost" && kind != "mesh" &&
      kind != "face" && kind != "fist")
    return r.Fail("unknown fill '" + kind + "' (glow, ring, stripes, crowd, frost, mesh, face or fist)");
  const int w = static_cast<int>(r.Number("width", 512)), h = static_cast<int>(r.Number("height", 512));
  if (r.Ok() && (w < 1 || h < 1)) return r.Fail("a fill is at least 1 x 1");
  std::vector<Options::Key> keys;
  uint32_t colour = 0, second = 0;
  if (kind == "glow" || kind == "ring" || kind == "frost" || kind == "mesh") colour = r.Colour();
  if (kind == "frost") second = r.Colour();
  if (kind == "glow") keys = {{"power", Options::kNumber, "1"}};
  if (kind == "ring") keys = {{"inner", Options::kNumber}, {"outer", Options::kNumber}};
  if (kind == "stripes") keys = {{"colours", Options::kColours}, {"across", Options::kCount, "0"}};
  if (kind == "crowd")
    keys = {{"cell", Options::kCount}, {"paper", Options::kColour}, {"colours", Options::kColours},
            {"skin", Options::kColours}};
  if (kind == "frost") keys = {{"scratches", Options::kCount}, {"strength", Options::kNumber, "0.5"}};
  if (kind == "mesh") keys = {{"spacing", Options::kCount}};
  if (kind == "face") keys = {{"skin", Options::kColour}, {"hair", Options::kColour}, {"eyes", Options::kColour}};
  if (kind == "fist") keys = {{"skin", Options::kColour}};
  Options o(r, "fill", keys);
  if (!r.Ok()) return;
  // Pixels top row first, as the pixels source reads them.
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  auto at = [&](int x, int y) -> uint32_t& { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
  Dice dice(name, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance from the centre, 1 at the edge circle.
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (kind == "glow") at(x, y) = WithAlpha(colour, std::pow(std::max(0.0f, 1 - d), o.Number("power")));
      if (kind == "ring") {
        const float in = o.Number("inner"), out = o.Number("outer"), soft = 0.08f;
        const float a = std::min(std::clamp((d - in) / soft + 0.5f, 0.0f, 1.0f), std::clamp((out - d) / soft + 0.5f, 0.0f, 1.0f));
        at(x, y) = WithAlpha(colour, a);
      }
      if (kind == "stripes") {
        const std::vector<uint32_t> c = o.Colours("colours");
        const int along = o.Count("across") ? x * static_cast<int>(c.size()) / w : y * static_cast<int>(c.size()) / h;
        at(x, y) = c[static_cast<size_t>(along)];
      }
      if (kind == "frost") at(x, y) = colour;
      if (kind == "mesh") {
        const int gap = std::max(2, o.Count("spacing"));
        at(x, y) = (x % gap == 0 || y % gap == 0) ? colour : (colour & 0xFFFFFF);
      }
    }
  if (kind == "crowd") {
    const int cell = std::max(2, o.Count("cell"));
    const std::vector<uint32_t> shirts = o.Colours("colours"), skins = o.Colours("skin");
    std::fill(px.begin(), px.end(), o.Colour("paper"));
    for (int cy = 0; cy + cell <= h; cy += cell)
      for (int cx = 0; cx + cell <= w; cx += cell) {
        if (dice.Unit() < 0.12f) continue;  // an empty seat
        const uint32_t shirt = shirts[dice.Next() % shirts.size()], skin = skins[dice.Next() % skins.size()];
        const int head = std::max(1, cell * 3 / 8), sway = static_cast<int>(dice.Next() % 2);
        for (int y = 0; y < cell; ++y)
          for (int x = 0; x < cell; ++x) {
            const int hx = x - cell / 2 + sway, hy = y - head / 2 - 1;
            if (hx * hx + hy * hy <= (head * head) / 4 + 1) at(cx + x, cy + y) = skin;
            else if (y > head && x >= cell / 6 && x < cell - cell / 6) at(cx + x, cy + y) = shirt;
          }
      }
  }
  if (kind == "face" || kind == "fist") {
    // A face seen from the front filling the picture: hair over the top, the eyes, the
    // brows and the mouth; a fist: the skin with the fingers' creases and knuckles.
    const uint32_t skin = o.Colour("skin"), shade = Mix(skin, 0xFF000000u, 0.3f);
    std::fill(px.begin(), px.end(), skin);
    auto rect = [&](float x0, float y0, float x1, float y1, uint32_t c) {
      for (int y = static_cast<int>(y0 * static_cast<float>(h)); y < static_cast<int>(y1 * static_cast<float>(h)); ++y)
        for (int x = static_cast<int>(x0 * static_cast<float>(w)); x < static_cast<int>(x1 * static_cast<float>(w));
             ++x)
          at(x, y) = c;
    };
    if (kind == "face") {
      const uint32_t hair = o.Colour("hair"), eyes = o.Colour("eyes");
      rect(0, 0, 1, 0.28f, hair);
      rect(0, 0.28f, 0.12f, 0.5f, hair);
      rect(0.88f, 0.28f, 1, 0.5f, hair);
      rect(0.22f, 0.36f, 0.42f, 0.40f, hair);  // brows
      rect(0.58f, 0.36f, 0.78f, 0.40f, hair);
      rect(0.26f, 0.44f, 0.38f, 0.52f, eyes);
      rect(0.62f, 0.44f, 0.74f, 0.52f, eyes);
      rect(0.46f, 0.50f, 0.54f, 0.64f, shade);  // nose
      rect(0.34f, 0.72f, 0.66f, 0.76f, Mix(skin, 0xFF800000u, 0.5f));
    } else {
      for (int k = 1; k < 4; ++k)
        rect(0.1f, static_cast<float>(k) * 0.25f - 0.02f, 0.9f, static_cast<float>(k) * 0.25f + 0.02f, shade);
      rect(0.85f, 0, 0.9f, 1, shade);
    }
  }
  if (kind == "frost") {
    for (int k = 0; k < o.Count("scratches"); ++k) {
      float x = dice.Unit() * static_cast<float>(w), y = dice.Unit() * static_cast<float>(h);
      const float a = dice.Unit() * 6.2831853f, len = (0.1f + 0.3f * dice.Unit()) * static_cast<float>(w);
      for (int s = 0; s < static_cast<int>(len); ++s) {
        const int ix = (static_cast<int>(x) % w + w) % w, iy = (static_cast<int>(y) % h + h) % h;
        at(ix, iy) = Mix(at(ix, iy), second, o.Number("strength"));
        x += std::cos(a);
        y += std::sin(a);
      }
    }
  }
  // `fill picture ...` draws a loose picture's pixels instead of a texture.
  std::string text = (name == "picture" ? std::string("picture") : "texture " + Quoted(name)) + " pixels " +
                     std::to_string(w) + " " + std::to_string(h);
  char word[16];
  for (size_t i = 0; i < px.size(); ++i) {
    std::snprintf(word, sizeof word, " 0x%08X", px[i]);  // one line: the source reads to its end
    text += word;
  }
  r.Expand("fill", text + "\n");
}

}  // namespace

void RegisterFillStatement() { recipe::RegisterStatement("fill", Fill); }

}  // namespace o3d::procedural
