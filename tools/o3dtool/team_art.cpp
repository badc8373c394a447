/*
 * Draws one team's pictures in memory and writes them under the art folder. A layout file gives
 * the sizes and names two region files and a font, and the team texts give the colours.
 * WriteTeamArt reads and checks these inputs before it writes the first picture, then turns each
 * jersey colour into a Dress and paints templates, number sheets and previews from it. The logo
 * uses the home Dress, and the scoreboard sheet samples the finished logo, so it comes last.
 * Drawing goes through Canvas, which clips at its borders and turns the rows over when it writes.
 */
#include "o3dtool/team_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "league/team_texts.h"
#include "o3d/pixel_font.h"
#include "o3d/recipe.h"

namespace o3dtool {

namespace {

namespace fs = std::filesystem;

// Indexed by the same jersey number as a team's colours. The words become part of the file names,
// so the order here must stay that of the colours.
constexpr const char* kJerseys[4] = {"home", "away", "alt1", "alt2"};
constexpr uint32_t kKey = 0xFFFF00FF;  // the number font's transparent colour

// Binary mode keeps the bytes as they are. A carriage return at a line's end does no harm to the
// word-by-word parsers here, as >> skips it as white space.
bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A power of two has a single bit set, and v & (v - 1) clears the lowest one: 64 & 63 is 0, but 96
// & 95 is 64. The test v > 0 keeps out 0, which would pass the bit test.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFF); }

// The colour scaled toward black (share below 1) or white (share above 1).
uint32_t Shade(uint32_t rgb, float share) {
  uint32_t out = 0xFF000000u;
  for (int s = 0; s < 24; s += 8) {
    const float c = static_cast<float>((rgb >> s) & 0xFF);
    // A channel of 200 becomes 60 at share 0.3, and at share 1.5 goes half of the way to 255:
    // 227.5, rounded to 228. The clamp below holds shares under 0 or over 2 inside a byte, so one
    // channel can't spill into the next.
    const float v = share <= 1 ? c * share : c + (255 - c) * (share - 1);
    out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << s;
  }
  return out;
}

// A picture painted top row first, written bottom row first as the engine keeps it.
struct Canvas {
  int w, h;
  // Row after row from the top, pixel (x, y) at y * w + x, as 0xAARRGGBB.
  std::vector<uint32_t> px;
  Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  // Pixels outside are dropped, so Rect and Glyph may run over the border without a check of their
  // own.
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  // Unlike Set this does not check the range: the caller must keep x and y inside.
  uint32_t Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void Rect(int x, int y, int rw, int rh, uint32_t c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) Set(i, j, c);
  }
  bool Write(const std::string& path, std::string* error) const {
    o3d::LoosePicture p;
    p.width = w;
    p.height = h;
    p.argb.resize(px.size());
    // Row y lands in row h - 1 - y, so in a picture 256 high the top row 0 becomes row 255.
    for (int y = 0; y < h; ++y)
      std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                  p.argb.begin() + static_cast<std::ptrdiff_t>(h - 1 - y) * w);
    // Taking the error code keeps a file system failure from throwing here; the result handed back
    // is that of the write below.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return o3d::WriteLoosePicture(path, p, error);
  }
};

// Draws a pixel font's glyph with each dot sx x sy pixels, its top-left at (x, y).
void Glyph(Canvas& c, const o3d::PixelFont& font, uint8_t ch, int x, int y, int sx, int sy, uint32_t colour) {
  const o3d::PixelGlyph& g = font.glyphs[ch];
  // Dot (k, r) fills the rectangle at (x + k * sx, y + r * sy): with dots of 3 x 4 and the origin
  // (10, 10), dot (2, 1) starts at (16, 14). Marks other than '#' leave the canvas as it was, so a
  // glyph can be laid over another one.
  for (int r = 0; r < static_cast<int>(g.rows.size()); ++r)
    for (int k = 0; k < g.width; ++k)
      if (g.rows[static_cast<size_t>(r)][static_cast<size_t>(k)] == '#') c.Rect(x + k * sx, y + r * sy, sx, sy, colour);
}

// The layout file: `key value...` lines, '#' comments.
struct Layout {
  // Zero and the empty string stand for "not given"; ReadLayout looks for them once the whole file
  // is read.
  int templateW = 0, templateH = 0;
  std::string skater, goalie, font;
  int digitW = 0, digitH = 0, outline = 0;
  int logo = 0, sheetW = 0, sheetH = 0, cell = 0;
  // May be left out of the file. It is the share handed to Shade, so 0.3 keeps 30 percent of each
  // channel of the body colour.
  float pants = 0.3f;
  double apart = 0;  // the least colour difference of a home body and a visitor's away body
};

bool ReadLayout(const std::string& path, Layout* out, std::string* error) {
  std::string text;
  // The comma form stores the message and then yields the result, which keeps each failure to one
  // statement; the functions below use it too.
  if (!ReadText(path, &text)) return *error = path + ": cannot read the layout", false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counts blank and comment lines as well, so the number in a message is the line in the file.
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    // A key given twice is no error: the later values replace the earlier ones.
    bool ok = true;
    if (key == "template")
      ok = static_cast<bool>(words >> out->templateW >> out->templateH);
    else if (key == "skater")
      ok = static_cast<bool>(words >> out->skater);
    else if (key == "goalie")
      ok = static_cast<bool>(words >> out->goalie);
    else if (key == "font")
      ok = static_cast<bool>(words >> out->font);
    else if (key == "digits")
      ok = static_cast<bool>(words >> out->digitW >> out->digitH >> out->outline);
    else if (key == "logo")
      ok = static_cast<bool>(words >> out->logo);
    else if (key == "sheet")
      ok = static_cast<bool>(words >> out->sheetW >> out->sheetH >> out->cell);
    else if (key == "pants")
      ok = static_cast<bool>(words >> out->pants);
    else if (key == "apart")
      ok = static_cast<bool>(words >> out->apart);
    else
      return *error = path + ":" + std::to_string(number) + ": unknown layout key '" + key + "'", false;
    // Words left over after the values are refused too. "logo 64.5" fails here, because reading an
    // int takes 64 and leaves ".5" behind.
    std::string extra;
    if (!ok || (words >> extra))
      return *error = path + ":" + std::to_string(number) + ": bad values for '" + key + "'", false;
  }
  // A cell of at least 1 that fits the sheet both ways gives at least one frame, which
  // WriteTeamArt needs when it divides by the frame count.
  if (out->templateW < 1 || out->templateH < 1 || out->skater.empty() || out->goalie.empty() || out->font.empty() ||
      out->digitW < 1 || out->digitH < 1 || out->logo < 1 || out->cell < 1 || out->sheetW < out->cell ||
      out->sheetH < out->cell || out->apart <= 0)
    return *error = path + ": the layout needs template, skater, goalie, font, digits, logo, sheet and apart", false;
  return true;
}

// The jersey's colours: the body, the trim (the team's name colour for that jersey,
// which contrasts 4.5:1 with the body), the dark of the pants and helmet.
struct Dress {
  // The four values are opaque: Opaque, Shade and the two edge constants set the top byte. That
  // matters where the logo is sampled by its alpha.
  uint32_t body, trim, dark, edge;
};

// `jersey` indexes the team's colours, with 0 the home body and 1 the away body; the callers pass
// 0 to 3.
Dress DressOf(const league::TeamText& team, int jersey, float pants) {
  Dress d;
  d.body = Opaque(team.colours[static_cast<size_t>(jersey)]);
  d.trim = Opaque(league::JerseyNameColour(team.colours, jersey));
  d.dark = Shade(team.colours[static_cast<size_t>(jersey)], pants);
  // The numbers' outline: black or white, whichever stands out from the trim more.
  d.edge = league::ContrastRatio(d.trim & 0xFFFFFF, 0x000000) >= league::ContrastRatio(d.trim & 0xFFFFFF, 0xFFFFFF)
               ? 0xFF000000u
               : 0xFFFFFFFFu;
  return d;
}

// The front end's picture of jersey j: a shirt seen from the front on a clear ground,
// its body in the jersey's colour with sleeves, cuffs, hem stripe and collar in the trim,
// outlined in the darker shade. `side` pixels square.
Canvas JerseyPreview(const Dress& d, int side) {
  Canvas c(side, side, 0x00000000);
  // The shirt is described in units of a 96-unit square and s is the pixels per unit, so another
  // `side` scales the same shape.
  const float s = static_cast<float>(side) / 96.0f;
  // Whether (x, y) lies left of the edge a -> b (a convex outline runs clockwise).
  const auto left_of = [](float ax, float ay, float bx, float by, float x, float y) {
    // The sign of the cross product tells the side. For the edge (28, 18) to (28, 38) and the
    // point (20, 30) it is 0 * 12 - 20 * (-8) = 160, so the point is inside. Points on the edge
    // give 0 and count as inside.
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0;
  };
  // A sleeve: the shoulder (28, 18) to the cuff, in design units of a 96-unit square.
  const auto in_sleeve = [&](float x, float y) {
    // The corners must stay in this turning order and form a convex outline. Listed the other way
    // round, the test would refuse the points inside.
    const float px[4] = {28, 28, 18, 6}, py[4] = {18, 38, 54, 42};
    for (int i = 0; i < 4; ++i)
      if (!left_of(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], x, y)) return false;
    return true;
  };
  const auto shape = [&](float x, float y) -> int {  // 0 outside, 1 body, 2 trim
    const float m = x < 48 ? x : 96 - x;              // mirrored: the left half answers
    // The opening narrows downward: at y = 16 it reaches 8 * 0.9 + 4 = 11.2 units to each side of
    // the middle, near y = 24 only 4. It is tested first because it is cut out of the body.
    const bool neck = y < 24 && std::fabs(x - 48) < (24 - y) * 0.9f + 4;
    if (neck) return 0;
    // The same wedge, 4 units lower and 3 wider, so a rim is left around the opening: at y = 16 it
    // reaches 17.8 units against 11.2.
    const bool collar = y < 28 && std::fabs(x - 48) < (28 - y) * 0.9f + 7;
    // After mirroring, m >= 28 covers x from 28 to 68. The rows from 76 up to 82 are the hem
    // stripe.
    if (m >= 28 && y >= 16 && y < 90) return collar || (y >= 76 && y < 82) ? 2 : 1;
    if (in_sleeve(m, y)) return m < 15 ? 2 : 1;
    return 0;
  };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Samples the middle of the pixel, so the left and right halves come out alike.
      const float ux = (static_cast<float>(x) + 0.5f) / s, uy = (static_cast<float>(y) + 0.5f) / s;
      const int k = shape(ux, uy);
      if (k == 0) continue;
      const float e = 1.5f;
      // A pixel of the shirt is outline when a step of 1.5 units left, right, up or down leaves
      // the shape. The neck opening counts as outside, so the line follows it as well.
      const bool edge = shape(ux - e, uy) == 0 || shape(ux + e, uy) == 0 || shape(ux, uy - e) == 0 ||
                        shape(ux, uy + e) == 0;
      c.Set(x, y, edge ? d.dark : k == 2 ? d.trim : d.body);
    }
  return c;
}

// Paints one region of a template by what the name dresses.
void PaintRegion(Canvas& c, const TemplateRegion& r, const Dress& d) {
  const int x = r.x, y = r.y, w = r.width, h = r.height;
  // `from` and `to` are shares of the region's height, counted from its top. At least one row is
  // painted: in a region 8 high, 0.72 to 0.78 is 0.48 rows, which cuts to 0 and is raised to 1, at
  // row 5.
  auto band = [&](float from, float to, uint32_t colour) {
    c.Rect(x, y + static_cast<int>(from * static_cast<float>(h)), w,
           std::max(1, static_cast<int>((to - from) * static_cast<float>(h))), colour);
  };
  const std::string& n = r.name;
  if (n == "front" || n == "back") {
    // The ground goes down first and the bands over it, here and in the branches below; the other
    // order would cover the bands.
    c.Rect(x, y, w, h, d.body);
    band(0.88f, 0.94f, d.trim);
  } else if (n == "shoulder") {
    c.Rect(x, y, w, h, d.body);
    band(0.0f, 0.35f, d.trim);
  } else if (n == "l_arm" || n == "r_arm" || n == "l_sock" || n == "r_sock" || n == "g_chest") {
    c.Rect(x, y, w, h, d.body);
    band(0.55f, 0.65f, d.trim);
    band(0.72f, 0.78f, d.trim);
  } else if (n == "pants" || n == "s_helmet") {
    c.Rect(x, y, w, h, d.dark);
    // A stripe down the middle, an eighth of the width: for w = 64 it starts 28 pixels in and is 8
    // wide.
    if (n == "pants") c.Rect(x + w / 2 - w / 16, y, w / 8, h, d.trim);
  } else if (n == "s_glove") {
    c.Rect(x, y, w, h, d.dark);
    band(0.8f, 1.0f, d.trim);
  } else if (n == "face___neck") {
    // Faces, skates and sticks get fixed colours, the same for each team and jersey.
    c.Rect(x, y, w, h, 0xFFE0B090);
  } else if (n == "skates" || n == "s_skate") {
    c.Rect(x, y, w, h, 0xFF141414);
  } else if (n == "stick" || n == "g_stick") {
    c.Rect(x, y, w, h, 0xFFB08040);
    band(0.8f, 0.9f, 0xFF141414);
  } else if (n == "g_pads" || n == "g_mask") {
    c.Rect(x, y, w, h, 0xFFF0F0F0);
    band(0.3f, 0.4f, d.body);
    band(0.6f, 0.7f, d.body);
  } else if (n.rfind("ref_", 0) == 0 || n == "shadow") {
    // The referee and the shadows wear no team's colours.
    const uint32_t fixed = n == "ref_white" ? 0xFFF0F0F0 : n == "ref_band" ? 0xFFF06010 : 0xFF181818;
    c.Rect(x, y, w, h, fixed);
  } else {
    // A name not known above gets the plain body colour, so a region file may hold new names
    // without an error here.
    c.Rect(x, y, w, h, d.body);
  }
}

}  // namespace

bool ReadTemplateRegions(const std::string& path, int width, int height, std::vector<TemplateRegion>* out,
                         std::string* error) {
  std::string text;
  if (!ReadText(path, &text)) return *error = path + ": cannot read the region file", false;
  // On failure `out` keeps the regions read before the bad line, so callers should use it only
  // after true.
  out->clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Comments are not cut off as they are in the layout file: a line that starts with '#' fails
    // as a bad kind.
    std::istringstream words(line);
    TemplateRegion r;
    std::string first;
    if (!(words >> first)) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    std::istringstream kind(first);
    std::string extra;
    if (!(kind >> r.kind) || !(words >> r.name >> r.x >> r.y >> r.width >> r.height) || (words >> extra))
      return *error = where + "a region is: kind name x y width height", false;
    if (r.kind != 0 && r.kind != 1) return *error = where + "kind 0 (an image) or 1 (a texture)", false;
    if (r.name.size() > 63) return *error = where + "a region name has at most 63 characters", false;
    if (r.width <= 0 || r.height <= 0) return *error = where + "region '" + r.name + "' is empty", false;
    // Touching the border is allowed: x = 192 with width 64 ends at 256 and fits a template 256
    // wide.
    if (r.x < 0 || r.y < 0 || r.x + r.width > width || r.y + r.height > height)
      return *error = where + "region '" + r.name + "' leaves the " + std::to_string(width) + " x " +
                      std::to_string(height) + " template",
             false;
    if (!PowerOfTwo(r.width) || !PowerOfTwo(r.height))
      return *error = where + "region '" + r.name + "' is " + std::to_string(r.width) + " x " +
                      std::to_string(r.height) + ", not a power of two on each side",
             false;
    for (const TemplateRegion& o : *out) {
      const bool same = o.name == r.name && o.x == r.x && o.y == r.y && o.width == r.width && o.height == r.height;
      // The far sides are not part of a rectangle, so neighbours may touch: one from 0 with width
      // 64 and one at 64 do not overlap.
      const bool overlap = r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height && o.y < r.y + r.height;
      if (same && o.kind == r.kind) return *error = where + "region '" + r.name + "' is listed twice", false;
      if (overlap && !same) return *error = where + "region '" + r.name + "' overlaps '" + o.name + "'", false;
    }
    // Tested before the region is added, so the 256th still goes in and the 257th is refused.
    if (out->size() >= 256) return *error = where + "at most 256 regions", false;
    out->push_back(r);
  }
  return true;
}

int WriteTeamArt(const std::string& layoutPath, const std::string& textsPath, int teamId, const std::string& dataRoot,
                 std::vector<std::string>* sources, std::string* error) {
  Layout layout;
  // Paths are noted before their files are opened, so the list also names a file whose reading
  // failed.
  sources->push_back(layoutPath);
  if (!ReadLayout(layoutPath, &layout, error)) return 2;
  // The file names in the layout are taken relative to the layout's own folder, not to the working
  // folder.
  const fs::path folder = fs::path(layoutPath).parent_path();
  std::vector<TemplateRegion> skater, goalie;
  const std::string skaterPath = (folder / layout.skater).string(), goaliePath = (folder / layout.goalie).string();
  const std::string fontPath = (folder / layout.font).string();
  sources->insert(sources->end(), {skaterPath, goaliePath, fontPath, textsPath});
  if (!ReadTemplateRegions(skaterPath, layout.templateW, layout.templateH, &skater, error) ||
      !ReadTemplateRegions(goaliePath, layout.templateW, layout.templateH, &goalie, error))
    return 2;
  std::string fontText;
  o3d::PixelFont font;
  if (!ReadText(fontPath, &fontText)) return *error = fontPath + ": cannot read the font", 2;
  if (!o3d::ParsePixelFont(fontText, fontPath, &font, error)) return 2;
  std::vector<league::TeamText> teams;
  if (!league::ReadTeamTexts(textsPath, teams, *error)) return 2;
  const auto team =
      std::find_if(teams.begin(), teams.end(), [&](const league::TeamText& t) { return t.teamId == teamId; });
  if (team == teams.end()) return *error = textsPath + ": no team " + std::to_string(teamId), 2;
  const std::string stem = league::TeamArtStem(team->fileAbbreviation);
  // The stem begins the names of most files below; without it the files of different teams would
  // have the same names.
  if (stem.empty()) return *error = textsPath + ": team " + std::to_string(teamId) + " has no file name", 2;
  // Two teams with one stem would write over each other's art.
  for (const league::TeamText& other : teams)
    if (other.teamId != teamId && league::TeamArtStem(other.fileAbbreviation) == stem)
      return *error = textsPath + ": teams " + std::to_string(teamId) + " and " + std::to_string(other.teamId) +
                      " share the art name '" + stem + "'",
             2;
  // In every pairing the clubs must tell apart at a glance: the home club's home body
  // and the visitor's away body differ by at least the layout's delta E*ab.
  std::string clashes;
  for (const league::TeamText& other : teams) {
    if (other.teamId == teamId) continue;
    using Pairing = std::pair<const league::TeamText*, const league::TeamText*>;
    // Both directions are tested, because a club shows colour 0 at home and colour 1 as the
    // visitor, so the two tests compare different colours. The alternate jerseys take no part.
    for (const auto& [home, away] : {Pairing{&*team, &other}, Pairing{&other, &*team}}) {
      const double apart = league::ColourDifference(home->colours[0], away->colours[1]);
      if (apart >= layout.apart) continue;
      char line[160];
      // snprintf cuts a line that is too long at 159 characters, so a long abbreviation cannot
      // overrun the buffer.
      std::snprintf(line, sizeof line, "\n  home %d %s (%06X) against away %d %s (%06X): %.1f", home->teamId,
                    home->fileAbbreviation.c_str(), home->colours[0], away->teamId, away->fileAbbreviation.c_str(),
                    away->colours[1], apart);
      clashes += line;
    }
  }
  // The clashes are gathered first so one run reports the whole list, and it stops before any
  // picture is written.
  if (!clashes.empty())
    return *error = textsPath + ": team " + std::to_string(teamId) +
                    "'s jerseys differ from another club's by less than " +
                    std::to_string(static_cast<int>(layout.apart)) + " (delta E*ab) in these pairings:" + clashes,
           2;
  const fs::path art = fs::path(dataRoot) / "art";

  for (int j = 0; j < 4; ++j) {
    const Dress dress = DressOf(*team, j, layout.pants);
    // A beginning of a file name, not a folder: with the stem "abc" the home files are
    // abchomeplayer.png, abchomegoalie.png and abchomenum.png.
    const std::string base = (art / "players/jersey" / (stem + kJerseys[j])).string();
    for (const auto& [list, suffix] : {std::pair{&skater, "player.png"}, std::pair{&goalie, "goalie.png"}}) {
      // Filled with the body colour first, so the gaps between regions have it too. The order of
      // the regions makes no difference, as two that overlap have the same name and rectangle.
      Canvas t(layout.templateW, layout.templateH, dress.body);
      for (const TemplateRegion& r : *list) PaintRegion(t, r, dress);
      if (!t.Write(base + suffix, error)) return 2;
    }
    // The back numbers: "0"-"4" on the top row of cells, "5"-"9" below, in the trim with
    // an outline, on the key colour.
    Canvas num(layout.digitW * 5, layout.digitH * 2, kKey);
    for (int digit = 0; digit < 10; ++digit) {
      const o3d::PixelGlyph& g = font.glyphs[static_cast<uint8_t>('0' + digit)];
      const int o = layout.outline;
      // The largest whole dot size that leaves room for the outline and 4 spare pixels. With a
      // cell 64 wide, an outline of 2 and a glyph 5 dots wide it is 56 / 5 = 11. The inner max
      // avoids dividing by 0 for an empty glyph, the outer one keeps a dot visible in a small
      // cell.
      const int sx = std::max(1, (layout.digitW - 2 * o - 4) / std::max(1, g.width));
      const int sy = std::max(1, (layout.digitH - 2 * o - 4) / std::max(1, font.rows));
      // Column and row of the cell plus half of the space left over: digit 7 sits in column 2 of
      // the lower row, and a glyph 55 wide in a cell of 64 starts 4 pixels in.
      const int cx = (digit % 5) * layout.digitW + (layout.digitW - g.width * sx) / 2;
      const int cy = (digit / 5) * layout.digitH + (layout.digitH - font.rows * sy) / 2;
      // The outline is the glyph stamped at each offset within a disc of radius o, 13 stamps for o
      // = 2. The glyph in the trim has to follow, or the stamps would cover it.
      for (int dy = -o; dy <= o; ++dy)
        for (int dx = -o; dx <= o; ++dx)
          if (dx * dx + dy * dy <= o * o)
            Glyph(num, font, static_cast<uint8_t>('0' + digit), cx + dx, cy + dy, sx, sy, dress.edge);
      Glyph(num, font, static_cast<uint8_t>('0' + digit), cx, cy, sx, sy, dress.trim);
    }
    if (!num.Write(base + "num.png", error)) return 2;
  }

  // The front end's jersey pictures: art/Fe/jersey/<NN><kind>.png, NN the team id in two
  // digits and the kinds home, away, 3rd and 4th, named as the jersey screen asks for them.
  constexpr const char* kPreviewKinds[4] = {"home", "away", "3rd", "4th"};
  for (int j = 0; j < 4; ++j) {
    char name[32];
    // Named by the team's id, not its stem: team 7's third picture is 073rd.png.
    std::snprintf(name, sizeof name, "%02d%s.png", teamId, kPreviewKinds[j]);
    if (!JerseyPreview(DressOf(*team, j, layout.pants), 96).Write((art / "Fe/jersey" / name).string(), error))
      return 2;
  }

  // The logo: a disc of the home body ringed in its trim, the team's letters on it,
  // transparent outside.
  const Dress home = DressOf(*team, 0, layout.pants);
  const int size = layout.logo;
  Canvas logo(size, size, 0x00000000);
  // One pixel short of the border, so the disc is not cut: a logo of 128 has a radius of 63, and
  // the ring starts beyond 0.88 of that, about 55.
  const float r = static_cast<float>(size) / 2 - 1;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - static_cast<float>(size) / 2,
                                 static_cast<float>(y) + 0.5f - static_cast<float>(size) / 2);
      if (d <= r) logo.Set(x, y, d > r * 0.88f ? home.trim : home.body);
    }
  std::string letters;
  // Characters the font lacks are left out rather than reported.
  for (char ch : team->fileAbbreviation)
    if (font.Has(static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(ch)))))
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int dots = 0;
  // Counts one empty dot column after each letter: three letters 5 wide make 18.
  for (char ch : letters) dots += font.glyphs[static_cast<uint8_t>(ch)].width + 1;
  if (dots > 0) {
    // The letters may take 1.4 radii across: for a radius of 63 that is 88 pixels, and 88 / 18
    // gives dots of 4. Without letters `dots` is 0 and this division is skipped.
    const int scale = std::max(1, static_cast<int>(r * 1.4f) / dots);
    // The gap after the last letter does not count for centring: 17 dots of 4 are 68 pixels, so x
    // is (128 - 68) / 2 = 30.
    int x = (size - (dots - 1) * scale) / 2;
    const int y = (size - font.rows * scale) / 2;
    for (char ch : letters) {
      Glyph(logo, font, static_cast<uint8_t>(ch), x, y, scale, scale, home.trim);
      x += (font.glyphs[static_cast<uint8_t>(ch)].width + 1) * scale;
    }
  }
  if (!logo.Write((art / "stadium/logos" / ("logo" + stem + "t.png")).string(), error)) return 2;

  // The scoreboard's movie: the logo in cells, a light sweeping across it once over the
  // frames (frames 0-7 the top row, 8-15 the bottom one).
  Canvas sheet(layout.sheetW, layout.sheetH, 0xFF000000);
  // Whole cells only; a rest of the sheet at the right or the bottom stays black.
  const int perRow = layout.sheetW / layout.cell, frames = perRow * (layout.sheetH / layout.cell);
  for (int f = 0; f < frames; ++f) {
    const int ox = (f % perRow) * layout.cell, oy = (f / perRow) * layout.cell;
    // Runs from -0.5 up toward 1.5 while the picture spans 0 to 1, so the light starts and ends
    // outside it. With 16 frames it is at the top left corner in frame 4, in the middle in frame 8
    // and at the far corner in frame 12.
    const float sweep = static_cast<float>(f) / static_cast<float>(frames) * 2.0f - 0.5f;
    for (int y = 0; y < layout.cell; ++y)
      for (int x = 0; x < layout.cell; ++x) {
        // Takes the nearest logo pixel: with a logo of 128 and cells of 64, x = 10 reads column
        // 20. As x stays below the cell size, the index stays below `size`, as Get requires.
        uint32_t c = logo.Get(x * size / layout.cell, y * size / layout.cell);
        const float u = (static_cast<float>(x) + static_cast<float>(y)) / static_cast<float>(2 * layout.cell);
        // The ground outside the disc turns black before the light is applied, so the sweep
        // brightens only the disc.
        if ((c >> 24) < 128)
          c = 0xFF000000u;
        else if (std::fabs(u - sweep) < 0.08f)
          c = Shade(c, 1.5f);
        sheet.Set(ox + x, oy + y, c | 0xFF000000u);
      }
  }
  if (!sheet.Write((art / "stadium/jumbo" / (stem + "_sp.tga")).string(), error)) return 2;
  return 0;
}

}  // namespace o3dtool
