/*
 * Draws short movies pixel by pixel, synthesises their sound and hands both to a movie writer. A
 * Picture is one frame of opaque ARGB pixels that the drawing helpers paint over in call order,
 * and a Track is a float mix that the sound generators add into. WriteMovie joins them: for each
 * frame it runs a draw callback on a fresh Picture, writes it, then writes that frame's share of
 * the Track. The public functions supply the callbacks and tracks, with frame numbers and seconds
 * chosen to meet at 25 frames a second.
 */
#include "movie_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "o3d/pixel_font.h"
#include "platform/movie/movie_writer.h"

namespace movie {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;
constexpr int kFps = 25;
// 22050 / 25 is exactly 882, so sound and pictures stay in step with no remainder. A rate that 25
// does not divide would be rounded down here and the sound would slowly fall behind.
constexpr int kSamplesPerFrame = kRate / kFps;

struct Picture {
  int w;
  int h;
  std::vector<uint32_t> px;  // 0xAARRGGBB, top row first
  Picture(int width, int height, uint32_t fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  void Set(int x, int y, uint32_t c) {
    // Points off the picture are dropped, which lets Ring and DrawRink run over the edges.
    if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  // Covers x0 to x1 - 1 and y0 to y1 - 1, clipped to the picture, so Rect(0, 0, w, h) fills it
  // exactly.
  void Rect(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[static_cast<size_t>(y) * w + x] = c;
  }
  // A ring (inner < r <= outer) or a disc (inner < 0) around (cx, cy).
  void Ring(double cx, double cy, double inner, double outer, uint32_t c) {
    for (int y = static_cast<int>(cy - outer - 1); y <= static_cast<int>(cy + outer + 1); ++y)
      for (int x = static_cast<int>(cx - outer - 1); x <= static_cast<int>(cx + outer + 1); ++x) {
        // Distance is measured from the pixel's centre, hence the 0.5. A disc needs inner below
        // zero because the test is d > inner: with 0, a pixel centred exactly on (cx, cy) would be
        // left out.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= outer && d > inner) Set(x, y, c);
      }
  }
};

// Blends each colour channel from a (t = 0) to b (t = 1) and makes the result opaque whatever the
// alphas were. t is clamped, so callers can pass a ramp such as f / 20.0 that runs past 1. Black
// to white at 0.5 gives 127.5, rounded to 0x80 per channel.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

void Fade(Picture* p, double level) {
  // A level of 1 or more leaves the picture alone; below 0, Mix clamps to plain black.
  if (level >= 1.0) return;
  for (uint32_t& c : p->px) c = Mix(0xFF000000u, c, level);
}

// Each glyph takes its width plus one blank column, a character the font lacks takes 3, and the
// last blank column is removed. Two glyphs 5 wide at sx = 5 measure (6 + 6) * 5 - 5 = 55 pixels.
// Letter must advance by the same amounts or its centring drifts.
int TextWidth(const o3d::PixelFont& font, const std::string& text, const o3d::PixelScale& scale) {
  int width = 0;
  for (unsigned char c : text) width += (font.Has(c) ? font.glyphs[c].width + 1 : 3) * scale.sx;
  return width - scale.sx;
}

// Letters the first `count` characters of text centred on cx, their tops at y.
void Letter(Picture* p, const o3d::PixelFont& font, const std::string& text, const o3d::PixelScale& scale, int cx, int y,
            uint32_t ink, size_t count) {
  // The start comes from the whole text, not from the first count characters, so letters already
  // shown stay put as count grows.
  int x = cx - TextWidth(font, text, scale) / 2;
  for (size_t i = 0; i < text.size() && i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (font.Has(c)) {
      o3d::PaintPixelGlyph(font, c, scale, ink, x, y, p->w, p->h, &p->px);
      x += (font.glyphs[c].width + 1) * scale.sx;
    } else {
      x += 3 * scale.sx;
    }
  }
}

// The rink from above: ice, boards, goal lines, blue lines, the red centre line and
// the centre circle.
void DrawRink(Picture* p) {
  const int x0 = 20, x1 = 620, y0 = 112, y1 = 368, r = 70;
  const uint32_t ice = 0xFFE6EFF7u, board = 0xFFF4D03Fu, red = 0xFFC8102Eu, blue = 0xFF1F4FB4u;
  for (int y = y0 - 4; y < y1 + 4; ++y)
    for (int x = x0 - 4; x < x1 + 4; ++x) {
      // Clamping to a rectangle set in by r gives the nearest point of the rink's core, and the
      // distance to it shapes the rounded corners. At mid-height, pixel x = 20 is 69.5 from the
      // core and is ice, x = 19 is 70.5 away and is board. The corner pixel (16, 108) is about 104
      // away and keeps the background.
      const double cx = std::clamp<double>(x + 0.5, x0 + r, x1 - r), cy = std::clamp<double>(y + 0.5, y0 + r, y1 - r);
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= r) {
        // A faint sheen across the ice.
        p->Set(x, y, Mix(ice, 0xFFFFFFFFu, 0.5 + 0.5 * std::sin((x + y) * 0.01)));
      } else if (d <= r + 4) {
        p->Set(x, y, board);
      }
    }
  // The markings go on after the ice, which would otherwise cover them; the centre circle and dot
  // come last, over the red line.
  for (int gx : {53, 586}) p->Rect(gx, y0 + 8, gx + 2, y1 - 8, red);
  for (int bx : {218, 416}) p->Rect(bx, y0, bx + 8, y1, blue);
  p->Rect(317, y0, 323, y1, red);
  p->Ring(320, 240, 44, 47, blue);
  p->Ring(320, 240, -1, 4, blue);
}

// A sound, built up by adding into a float buffer of interleaved stereo.
struct Track {
  std::vector<float> s;
  explicit Track(double seconds) : s(static_cast<size_t>(seconds * kRate) * 2, 0.0f) {}
  int Frames() const { return static_cast<int>(s.size() / 2); }
  void Add(int frame, double left, double right) {
    // Frames outside the track are ignored, so a generator may run past the end.
    if (frame < 0 || frame >= Frames()) return;
    s[static_cast<size_t>(frame) * 2] += static_cast<float>(left);
    s[static_cast<size_t>(frame) * 2 + 1] += static_cast<float>(right);
  }
  std::vector<int16_t> Samples() const {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
      out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32000.0f));
    return out;
  }
};

// A rising chord over soft noise, from nothing to `peak` over [start, end) seconds.
void Swell(Track* t, double start, double end, double peak, double base_hz) {
  // The fixed seed makes the noise, and so the movie, the same on each run.
  uint32_t seed = 0x1234567u;
  double low = 0;
  const int f0 = static_cast<int>(start * kRate), f1 = static_cast<int>(end * kRate);
  for (int f = f0; f < f1; ++f) {
    const double u = static_cast<double>(f - f0) / (f1 - f0);
    // The level grows with the square of u, then falls in a straight line to zero over the last 8
    // percent, which avoids a click at the end. At u = 0.92 both forms give about 0.85 of peak, so
    // there is no jump.
    const double env = peak * u * u * (u < 0.92 ? 1.0 : (1.0 - u) / 0.08);
    const double time = static_cast<double>(f) / kRate;
    double tone = 0;
    for (double ratio : {1.0, 1.5, 2.0, 2.5}) tone += std::sin(2 * kPi * base_hz * ratio * time * (1 + 0.002 * std::sin(6 * time)));
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the seed become a value from -1 up to just under 1; the next line is a
    // low-pass filter that softens it.
    const double white = static_cast<double>(seed >> 8) / (1u << 24) * 2 - 1;
    low += 0.05 * (white - low);
    const double v = env * (0.18 * tone + 0.6 * low);
    // The sound drifts from left to right: gains 1.0 and 0.8 at the start, 0.8 and 1.0 at the end.
    t->Add(f, v * (1.0 - 0.2 * u), v * (0.8 + 0.2 * u));
  }
}

// An arena horn: a buzzy chord with a quick attack and a soft release.
void Horn(Track* t, double start, double length, double level) {
  const int f0 = static_cast<int>(start * kRate), n = static_cast<int>(length * kRate);
  for (int i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / kRate;
    // Full level is reached after 40 ms, and the last 350 ms fade to nothing.
    const double env = level * std::min(1.0, time / 0.04) * std::min(1.0, (length - time) / 0.35);
    double v = 0;
    for (double hz : {155.6, 196.0, 233.1})
      for (int k = 1; k <= 9; ++k) v += std::sin(2 * kPi * hz * k * time) / (k * 1.3);
    t->Add(f0 + i, env * v * 0.16, env * v * 0.16);
  }
}

// A bell: two partials dying away.
void Chime(Track* t, double start, double level) {
  // After 1.6 s the decay has reached exp(-4.8), under 1 percent, so the cut is hardly heard.
  const int f0 = static_cast<int>(start * kRate), n = static_cast<int>(1.6 * kRate);
  for (int i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / kRate;
    const double v = level * std::exp(-3.0 * time) *
                     (std::sin(2 * kPi * 880 * time) + 0.5 * std::sin(2 * kPi * 1320 * time) +
                      0.25 * std::sin(2 * kPi * 2217 * time));
    t->Add(f0 + i, v, v);
  }
}

// Writes frames pictures with their sound interleaved. Sound beyond the last picture is not
// written, and a track that ends early just stops adding sound. The first failing writer call ends
// the work with its message in *error.
bool WriteMovie(const std::string& path, int w, int h, int frames, const Track& sound,
                const std::function<void(int, Picture*)>& draw, std::string* error) {
  platform::MovieWriter writer;
  platform::MovieSettings settings;
  settings.width = w;
  settings.height = h;
  settings.frames_per_second = kFps;
  settings.sound_rate = kRate;
  settings.sound_channels = 2;
  if (!writer.Open(path, settings, error)) return false;
  const std::vector<int16_t> samples = sound.Samples();
  for (int f = 0; f < frames; ++f) {
    Picture p(w, h, 0xFF000000u);
    draw(f, &p);
    if (!writer.WriteFrame(p.px.data(), error)) return false;
    const int first = f * kSamplesPerFrame;
    // Shrinks the last block to what the track still holds; zero or less means the sound has run
    // out.
    const int count = std::min(kSamplesPerFrame, sound.Frames() - first);
    if (count > 0 && !writer.WriteSound(samples.data() + static_cast<size_t>(first) * 2, count, error)) return false;
  }
  return writer.Close(error);
}

}  // namespace

unsigned FixtureColour(int frame) {
  static constexpr unsigned kColours[10] = {0xE02020, 0x20C040, 0x2040E0, 0xF0E030, 0x20D0D0,
                                            0xD030C0, 0xF08020, 0x808080, 0xF0F0F0, 0x102030};
  // The unsigned cast keeps the index within the table for a negative frame too; frame 10 starts
  // over at the first colour. The values have no alpha, so a caller that paints with them adds it.
  return kColours[static_cast<unsigned>(frame) % 10];
}

bool WriteFixtureMovies(const std::string& folder, std::string* error) {
  // 0.4 s is 8820 sound frames, exactly ten pictures of 882.
  Track tone(0.4);
  for (int f = 0; f < tone.Frames(); ++f) {
    const double v = 0.5 * std::sin(2 * kPi * 1000.0 * f / kRate);
    tone.Add(f, v, v);
  }
  if (!WriteMovie(folder + "/fixture.avi", 64, 48, 10, tone,
                  [](int f, Picture* p) { p->Rect(0, 0, p->w, p->h, 0xFF000000u | FixtureColour(f)); }, error))
    return false;
  Track quiet(0.04);
  return WriteMovie(folder + "/redblue.avi", 64, 48, 1, quiet,
                    [](int, Picture* p) {
                      p->Rect(0, 0, p->w, p->h / 2, 0xFFFF0000u);
                      p->Rect(0, p->h / 2, p->w, p->h, 0xFF0000FFu);
                    },
                    error);
}

bool WriteDefaultMovies(const std::string& folder, const std::string& font_text, std::string* error) {
  o3d::PixelFont font;
  // The font is parsed first, so a bad one fails before any movie is written.
  if (!o3d::ParsePixelFont(font_text, "pixel font", &font, error)) return false;

  // The opening: 6 seconds. The puck slides to the centre dot by 2.2 s, the horn
  // sounds, the title letters in.
  constexpr int kOpeningFrames = 150;
  Track opening(6.0);
  Swell(&opening, 0.0, 2.3, 0.55, 110.0);
  Horn(&opening, 2.2, 2.0, 0.5);
  Swell(&opening, 4.0, 6.0, 0.15, 146.8);
  const auto draw_opening = [&](int f, Picture* p) {
    p->Rect(0, 0, p->w, p->h, 0xFF0B1526u);
    DrawRink(p);
    const double slide = std::min(1.0, f / 55.0);
    // A cubic ease-out: the puck starts fast and slows to a stop. At f = 11, slide is 0.2, eased
    // is 0.488 and the puck is at x = 146; from f = 55, which is 2.2 s, it rests at 320.
    const double eased = 1.0 - (1.0 - slide) * (1.0 - slide) * (1.0 - slide);
    const double px = -20 + 340 * eased;
    // The shadow goes down first, so the puck covers all but its edge.
    p->Ring(px + 3, 243, -1, 9, 0xFF9AA6B2u);
    p->Ring(px, 240, -1, 9, 0xFF101010u);
    if (f >= 58) {
      const std::string title = "GLACIER CUP HOCKEY";
      // One more letter every second frame: f = 58 shows 1, f = 60 shows 2, and all 18 characters
      // stand at f = 92.
      Letter(p, font, title, {5, 5, 0}, 320, 40, 0xFFFFFFFFu, static_cast<size_t>((f - 58) / 2 + 1));
    }
    // Mixing up from the background colour makes the words fade in, at full colour from f = 115.
    // The 99 is simply more than the text's length.
    if (f >= 100) Letter(p, font, "FACE OFF", {4, 4, 0}, 320, 400, Mix(0xFF0B1526u, 0xFFF4D03Fu, (f - 100) / 15.0), 99);
    // Fades in over the first 10 frames and out over the last: frame 139 is still at full level,
    // frame 149 is black.
    Fade(p, std::min(f / 10.0, (kOpeningFrames - 1 - f) / 10.0));
  };
  if (!WriteMovie(folder + "/hockeyopening.avi", 640, 480, kOpeningFrames, opening, draw_opening, error)) return false;

  // The makers' card: 3 seconds.
  constexpr int kCardFrames = 75;
  Track card(3.0);
  Swell(&card, 0.0, 0.9, 0.3, 130.8);
  // 0.8 s is frame 20, when the ring and dot below reach their full colours.
  Chime(&card, 0.8, 0.35);
  const auto draw_card = [&](int f, Picture* p) {
    p->Rect(0, 0, p->w, p->h, 0xFF0B1526u);
    p->Ring(320, 240, 120, 126, Mix(0xFF0B1526u, 0xFF1F4FB4u, f / 20.0));
    p->Ring(320, 240, -1, 10, Mix(0xFF0B1526u, 0xFFC8102Eu, f / 20.0));
    // The edge of a left-to-right wipe: 0 up to f = 18, 320 at f = 29, the full 640 from f = 40.
    const int reveal = static_cast<int>(640 * std::min(1.0, std::max(0.0, (f - 18) / 22.0)));
    // The text is drawn on an all-zero picture, so a non-zero pixel means ink and the copy below
    // leaves the ring visible between letters.
    Picture text(640, 480, 0);
    Letter(&text, font, "GLACIER CUP", {6, 6, 0}, 320, 150, 0xFFFFFFFFu, 99);
    Letter(&text, font, "HOCKEY TEAM", {4, 4, 0}, 320, 300, 0xFFF4D03Fu, 99);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < reveal; ++x)
        if (text.px[static_cast<size_t>(y) * 640 + x]) p->Set(x, y, text.px[static_cast<size_t>(y) * 640 + x]);
    Fade(p, std::min(f / 8.0, (kCardFrames - 1 - f) / 8.0));
  };
  return WriteMovie(folder + "/quellion.avi", 640, 480, kCardFrames, card, draw_card, error);
}

}  // namespace movie
