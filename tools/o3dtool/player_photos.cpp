/*
 * Draws a head-and-shoulders portrait for each row of tab-separated player lists and writes them
 * as PNG files. Rows become subjects, a subject becomes a square of pixels, and the writer runs
 * the two stages one after the other. The face comes from dice seeded with the player's id, while
 * weight and birth year set the build and the signs of age. A portrait is built from back to front
 * on one canvas, later shapes covering earlier ones. The order of the dice rolls matters as much
 * as the order of the shapes: a roll added or removed changes what the later ones decide.
 */
#include "o3dtool/player_photos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <sstream>

#include "o3d/png_writer.h"
#include "o3d/procedural/shape_text.h"

namespace o3dtool {
namespace {

// Channels run from 0 to 255 but are not held to it while drawing; Canvas::Pixels clamps them at
// the end.
struct Rgb {
  float r = 0, g = 0, b = 0;
};

// 0xF1D2BA gives r 241, g 210 and b 186.
Rgb FromHex(uint32_t c) {
  return Rgb{static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF), static_cast<float>(c & 0xFF)};
}

// t = 0 gives a and t = 1 gives b; t is not clamped.
Rgb Mix(Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Scale(Rgb a, float k) { return Rgb{a.r * k, a.g * k, a.b * k}; }

// A picture drawn shape by shape: each shape is a test of a point (in pixels, y down),
// sampled 4 x 4 times a pixel so its edges are soft, and laid over what is there.
class Canvas {
 public:
  Canvas() : px_(static_cast<size_t>(kPhotoSide) * kPhotoSide) {}

  // `inside` says whether a point is covered. `colour` is either one Rgb or a function of the
  // point, asked once at the pixel's centre and not at each sample.
  template <typename Inside, typename Colour>
  void Paint(const Inside& inside, const Colour& colour, float opacity = 1.0f) {
    for (int y = 0; y < kPhotoSide; ++y)
      for (int x = 0; x < kPhotoSide; ++x) {
        // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel both ways. With 8 of the 16
        // inside and an opacity of 0.55, the colour is mixed in at 0.275.
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f);
        if (hits == 0) continue;
        Rgb& p = px_[static_cast<size_t>(y) * kPhotoSide + static_cast<size_t>(x)];
        Rgb c;
        if constexpr (std::is_same_v<Colour, Rgb>)
          c = colour;
        else
          c = colour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        p = Mix(p, c, opacity * static_cast<float>(hits) / 16.0f);
      }
  }

  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out(px_.size());
    // Clamped before packing, because a value above 255 would spill into the neighbouring channel.
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    // Each pixel is packed as 0xAARRGGBB with full alpha.
    for (int y = 0; y < kPhotoSide; ++y)
      for (int x = 0; x < kPhotoSide; ++x) {
        const Rgb& p = px_[static_cast<size_t>(y) * kPhotoSide + static_cast<size_t>(x)];
        // Bottom row first.
        out[static_cast<size_t>(kPhotoSide - 1 - y) * kPhotoSide + static_cast<size_t>(x)] =
            0xFF000000u | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
      }
    return out;
  }

 private:
  std::vector<Rgb> px_;
};

// The returned test holds copies of the centre and radii, so it may outlive the call. A point on
// the rim counts as inside. Neither radius may be 0.
auto Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  };
}

// Skin tones from fair to dark; hair and eyes follow the skin's depth more often than not.
constexpr uint32_t kSkins[] = {0xF1D2BA, 0xE8BE9C, 0xDBA882, 0xC68C64, 0xA06A48, 0x704A32};
// The order matters: darker skins pick from the first two entries only. The same holds for kEyes.
constexpr uint32_t kHairs[] = {0x1E1916, 0x3A2A1E, 0x5C3F27, 0x87623F, 0xC4A266, 0x94461F};
constexpr uint32_t kGreys[] = {0x8E8B86, 0xBDBAB3};
constexpr uint32_t kEyes[] = {0x2E2016, 0x5A3A22, 0x4A76A6, 0x5C784A, 0x76848E};
// The photo day's practice jerseys, so the photo names no club.
constexpr uint32_t kJerseys[] = {0x1F2B4A, 0x3A1E22, 0x1E3A2C, 0x2A2A2E};

// Takes one roll and picks from the half-open range [from, to), so 0, 2 means entry 0 or 1. `to`
// must be greater than `from`, or the remainder would divide by zero.
template <typename T, size_t N>
T Pick(o3d::procedural::Dice& dice, const T (&table)[N], size_t from = 0, size_t to = N) {
  return table[from + dice.Next() % (to - from)];
}

}  // namespace

std::vector<uint32_t> DrawPlayerPhoto(const PhotoSubject& subject) {
  char seed[16];
  // Player 42 gets the seed "c_0042", the same stem as his file's name.
  std::snprintf(seed, sizeof seed, "c_%04d", subject.id);
  o3d::procedural::Dice dice(seed, 7);
  // 170 or less gives 0, 200 gives 0.5, and 230 or more gives 1.
  const float build = std::clamp((static_cast<float>(subject.weight) - 170.0f) / 60.0f, 0.0f, 1.0f);
  // The league's calendar starts in the late nineties: its veterans were born before 1965.
  const int age = 1998 - subject.birthYear;

  const size_t tone = dice.Next() % std::size(kSkins);
  const Rgb skin = FromHex(kSkins[tone]);
  // The last two of the six skins. The fourth, tone 3, joins them for the eyes below but not for
  // the hair.
  const bool dark = tone >= 4;
  Rgb hair = FromHex(dark ? Pick(dice, kHairs, 0, 2) : Pick(dice, kHairs));
  // The && rolls only for a man of 33 or more, so a changed birth year can shift the later rolls
  // and alter more of the face than the hair.
  if (age >= 33 && dice.Unit() < 0.45f) hair = FromHex(Pick(dice, kGreys));
  const Rgb eyes = FromHex(dark || tone == 3 ? Pick(dice, kEyes, 0, 2) : Pick(dice, kEyes));
  const Rgb jersey = FromHex(Pick(dice, kJerseys));
  const int hairStyle = static_cast<int>(dice.Next() % 5);  // buzz, short, side part, long, curly
  const bool receding = age >= 30 && dice.Unit() < 0.35f;
  // Rolled here but used last, for the facial hair; moving the roll would change the faces.
  const float beardRoll = dice.Unit();

  // The head's measures, in pixels: wider for the heavier man, the jaw squarer or rounder.
  const float cx = 32.0f + (dice.Unit() - 0.5f) * 1.5f, cy = 28.5f;
  // The build adds up to 2.8 pixels to the half width; the rolls vary it further and also set the
  // half height.
  const float rx = 11.6f + 2.8f * build + dice.Unit() * 1.0f, ry = 16.0f + dice.Unit() * 1.6f;
  const float jaw = 0.12f + dice.Unit() * 0.22f;
  auto face = [=](float x, float y) {
    const float t = (y - cy) / ry;
    // Below the centre the half width shrinks with the square of the depth. With a jaw of 0.2 it
    // is 0.95 of rx halfway down and 0.8 at the chin.
    const float w = t > 0 ? rx * (1.0f - jaw * t * t) : rx;
    const float dx = (x - cx) / w;
    return dx * dx + t * t <= 1.0f;
  };
  // Light from the viewer's left: the right of the face a shade darker, the jaw's underside darker still.
  auto shaded = [=](float x, float y) {
    const float side = std::clamp((x - cx) / rx, -1.0f, 1.0f);
    const float lower = std::clamp((y - cy) / ry, 0.0f, 1.0f);
    // The factor is 1.04 along the middle, falling to 1.00 at the left edge and 0.90 at the right;
    // the chin loses another 0.06.
    return Scale(skin, 1.04f - 0.14f * std::max(0.0f, side) - 0.06f * lower * lower + 0.04f * std::min(0.0f, side));
  };

  // From here the order of the Paint calls is the order of depth.
  Canvas c;
  // A studio backdrop, lighter at the top.
  c.Paint([](float, float) { return true; },
          [](float, float y) { return Mix(FromHex(0x6E86A8), FromHex(0x34445E), y / kPhotoSide); });
  // Long hair falls behind the head and the shoulders.
  if (hairStyle == 3)
    c.Paint([=](float x, float y) { return Ellipse(cx, cy + 2, rx + 3.0f, ry + 1.5f)(x, y) && y > cy - 4; }, hair);
  // Shoulders in the jersey, the neck, the collar's trim.
  const float neck = 6.5f + 2.0f * build;
  // The top of this ellipse is at y = 51 and the neck runs down to 54, so the two overlap and no
  // backdrop shows between them.
  c.Paint(Ellipse(32, 68, 28.0f + 5.0f * build, 17), jersey);
  // Starts halfway from the head's centre to the chin, where the face will cover it. The first two
  // pixels under the chin are darker, as its shadow.
  c.Paint([=](float x, float y) { return std::fabs(x - cx) <= neck && y > cy + ry * 0.5f && y < 54; },
          [=](float x, float y) { return Scale(shaded(x, y), y < cy + ry + 2 ? 0.8f : 0.9f); });
  // A ring: the larger ellipse less the smaller one, with the part above y = 50 cut off so that
  // only the front of the collar is left.
  c.Paint(
      [=](float x, float y) {
        return Ellipse(cx, 52, neck + 4.0f, 5.5f)(x, y) && !Ellipse(cx, 51, neck + 1.0f, 3.6f)(x, y) && y > 50;
      },
      FromHex(0xD8D8D0));
  // Ears, then the face.
  for (float side : {-1.0f, 1.0f})
    c.Paint(Ellipse(cx + side * (rx + 0.6f), cy + 1.0f, 2.4f, 4.0f), Scale(skin, side > 0 ? 0.85f : 0.95f));
  // Covers the inner halves of the ears and the top of the neck.
  c.Paint(face, shaded);

  // Hair over the top of the head, down to a hairline that dips at the temples.
  const float line = cy - ry * (receding ? 0.50f : 0.62f);
  auto hairline = [=](float x) {
    // u is 0 at the middle of the face and 1 at its side.
    const float u = std::clamp(std::fabs(x - cx) / rx, 0.0f, 1.0f);
    // y grows downwards, so the negative value lifts the line, by up to 2.4 pixels at u = 0.5.
    const float temple = receding ? -3.0f * std::sin(u * 3.14159f) * 0.8f : 0.0f;
    const float sides = hairStyle == 3 ? 14.0f : hairStyle == 0 ? 3.0f : 7.0f;
    // The fourth power keeps the line flat over the forehead and drops it at the sides: with
    // `sides` at 7 it adds about 0.4 pixels at u = 0.5 and 7 at u = 1.
    return line + temple + sides * u * u * u * u;
  };
  // A cap slightly larger than the head, kept only above the hairline.
  auto scalp = [=](float x, float y) {
    return Ellipse(cx, cy - 0.5f, rx + 1.2f, ry + 1.6f)(x, y) && y < hairline(x) &&
           (hairStyle == 3 || std::fabs(x - cx) < rx + 1.2f);
  };
  if (hairStyle == 0) {
    // Cropped hair is laid on at about half strength, so the skin shows through.
    c.Paint(scalp, hair, 0.55f);
  } else {
    c.Paint(scalp, hair);
    // A part, a fuller top, or curls along the crown.
    if (hairStyle == 2) c.Paint(Ellipse(cx - rx * 0.35f, cy - ry + 1.5f, rx * 0.7f, 3.2f), hair);
    if (hairStyle == 2)
      c.Paint([=](float x, float y) { return std::fabs(x - (cx - rx * 0.3f)) < 0.5f && y < line && y > cy - ry; },
              Scale(hair, 0.6f));
    if (hairStyle == 4)
      for (int k = -3; k <= 3; ++k) {
        // Seven curls, 0.42 radians apart, measured from the top of the head: from about -1.26 on
        // the left to 1.26 on the right.
        const float a = static_cast<float>(k) * 0.42f;
        c.Paint(Ellipse(cx + std::sin(a) * (rx + 0.5f), cy - 1 - std::cos(a) * (ry + 0.5f), 3.2f, 3.0f), hair);
      }
  }

  // Brows, eyes with their whites, irises and lids.
  const float eyeY = cy - 0.5f + dice.Unit() * 1.5f, eyeX = rx * (0.40f + dice.Unit() * 0.07f);
  // Declarators are evaluated from left to right, so the tilt is rolled before the thickness.
  const float browTilt = (dice.Unit() - 0.5f) * 1.2f, browThick = 1.1f + dice.Unit() * 1.1f;
  const Rgb brow = Scale(Mix(hair, FromHex(0x2A2018), 0.3f), 0.85f);
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * eyeX;
    c.Paint(
        [=](float x, float y) {
          // Multiplying by the side mirrors the brows. A tilt of 0.6 raises both outer ends, by
          // 0.6 pixels at u = 3.
          const float u = (x - ex) * side;  // outward
          const float top = eyeY - 3.6f - browTilt * u / 3.0f;
          return std::fabs(x - ex) < 3.2f && y > top && y < top + browThick;
        },
        brow);
    c.Paint(Ellipse(ex, eyeY, 2.5f, 1.3f), FromHex(0xEDE8E0));
    c.Paint(Ellipse(ex, eyeY, 1.25f, 1.25f), eyes);
    c.Paint(Ellipse(ex, eyeY, 0.55f, 0.55f), FromHex(0x100C0A));
    // The lid is painted last, over the white, the iris and the pupil, and is cut off 0.9 pixels
    // above the eye's centre.
    c.Paint([=](float x, float y) { return Ellipse(ex, eyeY - 0.2f, 2.7f, 1.6f)(x, y) && y < eyeY - 0.9f; },
            Scale(skin, 0.62f));
  }

  // The nose: a shaded ridge, its tip and nostrils.
  const float noseTip = cy + ry * (0.30f + dice.Unit() * 0.08f), noseW = 1.8f + dice.Unit() * 1.3f;
  // A strip one pixel wide just right of the middle, on the side away from the light.
  c.Paint([=](float x, float y) { return x > cx + 0.4f && x < cx + 1.4f && y > eyeY + 1.0f && y < noseTip - 1.0f; },
          Scale(skin, 0.84f));
  c.Paint(Ellipse(cx, noseTip, noseW, 1.6f), Scale(skin, 0.97f));
  for (float side : {-1.0f, 1.0f})
    c.Paint(Ellipse(cx + side * (noseW * 0.55f), noseTip + 0.9f, 0.8f, 0.5f), Scale(skin, 0.55f));

  // The mouth: lips and a line that smiles or not; now and then a hockey player's gap.
  const float mouthY = cy + ry * (0.58f + dice.Unit() * 0.06f), mouthW = 3.6f + dice.Unit() * 2.6f;
  const float smile = dice.Unit() < 0.5f ? 1.2f : 0.2f;
  // Only a smiling mouth rolls for the gap.
  const bool gap = smile > 1.0f && dice.Unit() < 0.2f;
  auto curve = [=](float x) {
    const float u = (x - cx) / mouthW;
    // The corners rise by `smile` pixels above the middle, since a smaller y is higher: at u = 1
    // or -1 a smile of 1.2 lifts them by 1.2.
    return mouthY - smile * u * u;
  };
  c.Paint([=](float x, float y) { return std::fabs(x - cx) < mouthW && std::fabs(y - curve(x)) < 1.4f; },
          Mix(skin, FromHex(0xA04848), 0.35f));
  // A strip of teeth follows the mouth's curve, then a dark patch 1.2 pixels wide, right of the
  // middle, stands for the missing tooth.
  if (gap) {
    c.Paint([=](float x, float y) { return std::fabs(x - cx) < mouthW * 0.7f && std::fabs(y - curve(x) - 0.2f) < 0.7f; },
            FromHex(0xE8E4D8));
    c.Paint([=](float x, float y) { return std::fabs(x - cx - 0.8f) < 0.6f && std::fabs(y - curve(x) - 0.2f) < 0.7f; },
            FromHex(0x201010));
  } else {
    c.Paint([=](float x, float y) { return std::fabs(x - cx) < mouthW && std::fabs(y - curve(x)) < 0.45f; },
            Scale(skin, 0.45f));
  }

  // Facial hair: most are clean-shaven; then stubble, a moustache, a beard or a goatee.
  auto lowerFace = [=](float x, float y) {
    // The band along the mouth is left out so that a beard does not paint over it.
    return face(x, y) && y > noseTip + 1.5f && !(std::fabs(x - cx) < mouthW && std::fabs(y - curve(x)) < 1.0f);
  };
  // The jaw and chin a beard covers: the cheeks' outer part and everything round the mouth.
  auto jawline = [=](float x, float y) {
    return lowerFace(x, y) && (std::fabs(x - cx) > rx * 0.55f || y > mouthY - 2.6f);
  };
  // The limits add up: for even rolls from 0 to 1, 14 in 100 get stubble, 12 a moustache, 8 a
  // beard and 6 a goatee, and the other 60 nothing.
  if (beardRoll < 0.14f) {
    c.Paint(jawline, Scale(hair, 0.6f), 0.25f);
  } else if (beardRoll < 0.26f) {
    c.Paint([=](float x, float y) { return std::fabs(x - cx) < mouthW + 0.5f && y > noseTip + 1.6f && y < mouthY - 1.2f; },
            hair);
  } else if (beardRoll < 0.34f) {
    c.Paint(jawline, hair, 0.92f);
  } else if (beardRoll < 0.40f) {
    c.Paint([=](float x, float y) { return lowerFace(x, y) && std::fabs(x - cx) < mouthW * 0.75f && y > mouthY + 1.0f; },
            hair);
  }
  return c.Pixels();
}

// Appends to *out, so several lists can be gathered in one vector. Rows before a bad one stay in
// it when this returns false.
bool ReadPhotoSubjects(const std::string& path, std::vector<PhotoSubject>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the players";
    return false;
  }
  std::string line;
  std::vector<std::string> header;
  auto split = [](const std::string& text) {
    std::vector<std::string> cells;
    std::stringstream s(text);
    std::string cell;
    // Empty cells in the middle are kept: "7", tab, tab, "200" gives three cells. A tab at the
    // very end adds no cell, which `number` treats like an empty one.
    while (std::getline(s, cell, '\t')) {
      if (!cell.empty() && cell.back() == '\r') cell.pop_back();
      cells.push_back(cell);
    }
    return cells;
  };
  if (!std::getline(in, line)) {
    *error = path + ":1: no header row";
    return false;
  }
  header = split(line);
  auto column = [&](const char* name) {
    const auto at = std::find(header.begin(), header.end(), name);
    return at == header.end() ? -1 : static_cast<int>(at - header.begin());
  };
  // Columns are found by their header, so their order is free and others are ignored. Weight and
  // birth year may be absent; the id may not.
  const int idColumn = column("playerId"), weightColumn = column("weight"), yearColumn = column("birthYear");
  if (idColumn < 0) {
    *error = path + ":1: no playerId column";
    return false;
  }
  // A missing column, a short row or an empty cell gives the fallback and is no error. Text such
  // as "12x" clears *ok, which is never set back to true here, so one flag serves the whole row.
  auto number = [](const std::vector<std::string>& cells, int at, int fallback, bool* ok) {
    if (at < 0 || at >= static_cast<int>(cells.size()) || cells[static_cast<size_t>(at)].empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(cells[static_cast<size_t>(at)].c_str(), &end, 10);
    if (*end != 0) *ok = false;
    // Clamped so that the value fits an int whatever the size of long.
    return static_cast<int>(std::clamp(v, -100000L, 100000L));
  };
  for (int n = 2; std::getline(in, line); ++n) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> cells = split(line);
    bool ok = true;
    PhotoSubject s;
    // The fallback of -1 fails the range test below, so a row without an id is refused.
    s.id = number(cells, idColumn, -1, &ok);
    s.weight = number(cells, weightColumn, s.weight, &ok);
    s.birthYear = number(cells, yearColumn, s.birthYear, &ok);
    if (!ok || s.id < 1 || s.id > 9998) {
      *error = path + ":" + std::to_string(n) + ": a player needs an id from 1 to 9998 and whole numbers";
      return false;
    }
    out->push_back(s);
  }
  return true;
}

int WritePlayerPhotos(const std::vector<std::string>& sources, const std::string& dataRoot, std::string* error) {
  std::vector<PhotoSubject> subjects;
  // Every list is read before the first photo is drawn, so a bad row stops the run with nothing
  // written.
  for (const std::string& source : sources)
    if (!ReadPhotoSubjects(source, &subjects, error)) return 2;
  const std::filesystem::path folder = std::filesystem::path(dataRoot) / "art" / "Fe" / "photos";
  std::error_code ec;
  // The error code is not looked at here; without the folder, the first photo cannot be written
  // and the run ends with that error.
  std::filesystem::create_directories(folder, ec);
  o3d::PngOptions rgb;
  // The drawn pixels are all opaque, so nothing is lost by leaving the alpha out.
  rgb.colour = o3d::PngColour::kRgb;
  // An id that appears twice is drawn twice into the same file name. The run stops at the first
  // photo that fails, and those before it stay on disk.
  for (const PhotoSubject& s : subjects) {
    char name[16];
    std::snprintf(name, sizeof name, "c_%04d.png", s.id);
    if (!o3d::WritePngFile((folder / name).string(), DrawPlayerPhoto(s), kPhotoSide, kPhotoSide,
                           rgb, error))
      return 2;
  }
  return 0;
}

}  // namespace o3dtool
