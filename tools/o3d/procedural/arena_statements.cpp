// The arena builders: statements that write the arena's shapes (the rink, its markings,
// boards, glass, seating bowl, roof, banners, scoreboard), the bench sitters, the net,
// the searchlight beam, the firework and the texture fills as ordinary geometry,
// node tree, animation and texture statements. Every measure comes from the recipe;
// data/art/README.md lists the statements.
#include <cmath>
#include <functional>

#include "o3d/procedural/figure.h"
#include "o3d/procedural/procedural.h"
#include "o3d/procedural/shape_text.h"
#include "o3d/recipe_extensions.h"

namespace o3d::procedural {

namespace {

using recipe::RecipeReader;
using Key = Options::Key;
constexpr float kPi = 3.14159265f;

// A node tree of one node per part geometry (each with its own bounding sphere, so the
// arena's culling can drop the parts out of view), then the extra geometries the
// recipe names with `with`.
std::string PartsTree(const std::string& name, const std::vector<std::string>& parts,
                      const std::vector<std::string>& with) {
  std::string text = "nodetree " + Quoted(name) + " {\n";
  int k = 0;
  for (const std::string& g : parts) text += "  node p" + std::to_string(k++) + " geometry " + Quoted(g) + " draw\n";
  for (const std::string& g : with) text += "  node w" + std::to_string(k++) + " geometry " + Quoted(g) + " draw\n";
  return text + "}\n";
}

// Reads NAME and the options; false when the line was bad.
bool Start(RecipeReader& r, const char* what, std::string* name) {
  *name = r.Name((std::string(what) + " name").c_str());
  return r.Ok();
}

// Walls standing on a rounded outline, split into parts: each part is one geometry.
// `build` adds the faces of piece i (from station a to station b) to a part's mesh.
std::string OutlineParts(const std::string& name, const std::vector<Station>& walk, int parts,
                         const std::function<void(MeshText&, const Station&, const Station&, float, float)>& build,
                         std::vector<std::string>* names) {
  std::string text;
  const int m = static_cast<int>(walk.size());
  float run = 0;
  for (int p = 0; p < parts; ++p) {
    const auto [first, count] = PartRange(m, parts, p);
    MeshText mesh;
    for (int i = first; i < first + count; ++i) {
      const Station &a = walk[static_cast<size_t>(i)], &b = walk[static_cast<size_t>((i + 1) % m)];
      const V3 d = b.at - a.at;
      const float length = std::sqrt(Dot(d, d));
      build(mesh, a, b, run, run + length);
      run += length;
    }
    names->push_back(name + "_" + std::to_string(p));
    text += mesh.Text(names->back());
  }
  return text;
}

std::vector<Key> OutlineKeys(std::vector<Key> more) {
  std::vector<Key> keys = {{"halfwidth", Options::kNumber}, {"halflength", Options::kNumber},
                           {"corner", Options::kNumber},    {"segments", Options::kCount},
                           {"sides", Options::kCount},      {"parts", Options::kCount},
                           {"with", Options::kNames, ""}};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The outline pushed `offset` out from the one the options give.
std::vector<Station> Walk(const Options& o, float offset = 0) {
  return RoundedOutline(o.Number("halfwidth") + offset, o.Number("halflength") + offset, o.Number("corner") + offset,
                        std::max(1, o.Count("segments")), std::max(1, o.Count("sides")));
}

bool OutlineSane(RecipeReader& r, const Options& o) {
  if (!r.Ok()) return false;
  const float x = o.Number("halfwidth"), z = o.Number("halflength"), c = o.Number("corner");
  if (c <= 0 || c > x || c > z) {
    r.Fail("the corner radius must be above 0 and at most the half-width and half-length");
    return false;
  }
  if (o.Count("parts") < 1 || o.Count("segments") < 1 || o.Count("sides") < 1) {
    r.Fail("parts, segments and sides are at least 1");
    return false;
  }
  return true;
}

// rink NAME material M halfwidth X halflength Z corner R segments N [tile T]: the ice
// sheet at y = 0, a fan over the rounded outline; texture coordinates laid flat, the
// whole sheet once (tile 0) or one texture every T units.
void Rink(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "rink", &name)) return;
  Options o(r, "rink",
            {{"material", Options::kName}, {"halfwidth", Options::kNumber}, {"halflength", Options::kNumber},
             {"corner", Options::kNumber}, {"segments", Options::kCount}, {"tile", Options::kNumber, "0"}});
  if (!r.Ok()) return;
  const float x = o.Number("halfwidth"), z = o.Number("halflength"), c = o.Number("corner"), tile = o.Number("tile");
  if (c <= 0 || c > x || c > z) return r.Fail("the corner radius must be above 0 and at most the half-sizes");
  const std::vector<Station> walk = RoundedOutline(x, z, c, std::max(1, o.Count("segments")), 1);
  auto uv = [&](V3 p) {
    if (tile > 0) return std::array<float, 2>{p.x / tile, p.z / tile};
    return std::array<float, 2>{(p.x + x) / (2 * x), (p.z + z) / (2 * z)};
  };
  MeshText mesh;
  mesh.Material(o.Name("material"));
  const V3 centre{0, 0, 0};
  for (size_t i = 0; i < walk.size(); ++i) {
    const V3 a = walk[i].at, b = walk[(i + 1) % walk.size()].at;
    const auto u0 = uv(centre), u1 = uv(a), u2 = uv(b);
    mesh.Triangle(centre, a, b, {0, 1, 0}, {u0[0], u0[1], u1[0], u1[1], u2[0], u2[1]});
  }
  r.Expand("rink", mesh.Text(name + "_sheet") + PartsTree(name, {name + "_sheet"}, {}));
}

// boards NAME material M cap C OUTLINE height H thickness D [tile T] [with G...]: the
// boards' wall, its inner face on the outline, its outer face D further out, the cap on
// top; the inner face's texture repeats every T units along the wall.
void Boards(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "boards", &name)) return;
  Options o(r, "boards",
            OutlineKeys({{"material", Options::kName},
                         {"cap", Options::kName},
                         {"height", Options::kNumber},
                         {"thickness", Options::kNumber},
                         {"tile", Options::kNumber, "100"}}));
  if (!OutlineSane(r, o)) return;
  const float h = o.Number("height"), d = o.Number("thickness"), tile = std::max(1.0f, o.Number("tile"));
  std::vector<std::string> parts;
  const std::string text = OutlineParts(
      name, Walk(o), o.Count("parts"),
      [&](MeshText& m, const Station& a, const Station& b, float from, float to) {
        const V3 up{0, h, 0};
        const V3 ao = a.at + a.out * d, bo = b.at + b.out * d;
        const V3 in = (a.out + b.out) * -0.5f;
        m.Material(o.Name("material"));
        m.Quad(a.at, b.at, b.at + up, a.at + up, in, {from / tile, 0, to / tile, 0, to / tile, 1, from / tile, 1});
        m.Quad(ao, bo, bo + up, ao + up, in * -1.0f, {from / tile, 0, to / tile, 0, to / tile, 1, from / tile, 1});
        m.Material(o.Name("cap"));
        m.Quad(a.at + up, b.at + up, bo + up, ao + up, {0, 1, 0});
      },
      &parts);
  r.Expand("boards", text + PartsTree(name, parts, o.Names("with")));
}

// glass NAME material M rail RM OUTLINE base B side H1 ends H2 railwidth W [with]: panes
// from the boards' top (y = B) up H1 along the sides and H2 behind the ends (where the
// outline's z passes the corners' start), seen from both sides, with a rail on top.
void Glass(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "glass", &name)) return;
  Options o(r, "glass",
            OutlineKeys({{"material", Options::kName},
                         {"rail", Options::kName},
                         {"base", Options::kNumber},
                         {"side", Options::kNumber},
                         {"ends", Options::kNumber},
                         {"railwidth", Options::kNumber}}));
  if (!OutlineSane(r, o)) return;
  const float base = o.Number("base"), w = o.Number("railwidth");
  const float bend = o.Number("halflength") - o.Number("corner");
  auto top = [&](const Station& s) {
    return base + (std::fabs(s.at.z) > bend + 0.01f ? o.Number("ends") : o.Number("side"));
  };
  std::vector<std::string> parts;
  const std::string text = OutlineParts(
      name, Walk(o), o.Count("parts"),
      [&](MeshText& m, const Station& a, const Station& b, float, float) {
        const V3 a0 = a.at + V3{0, base, 0}, b0 = b.at + V3{0, base, 0};
        const V3 a1{a.at.x, top(a), a.at.z}, b1{b.at.x, top(b), b.at.z};
        const V3 in = (a.out + b.out) * -0.5f;
        m.Material(o.Name("material"));
        m.Sheet(a0, b0, b1, a1, in, {0, 0, 1, 0, 1, 1, 0, 1});
        m.Material(o.Name("rail"));
        m.Quad(a1, b1, b1 + b.out * w, a1 + a.out * w, {0, 1, 0});
      },
      &parts);
  r.Expand("glass", text + PartsTree(name, parts, o.Names("with")));
}

// bowl NAME material M tread TM OUTLINE base B gap G rows K rise H step D tile T: the
// seating, K rows stepping up H and out D from G beyond the outline; the risers carry
// the crowd (material M, its texture once every T units along a row), the treads TM.
void Bowl(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "bowl", &name)) return;
  Options o(r, "bowl",
            OutlineKeys({{"material", Options::kName},
                         {"tread", Options::kName},
                         {"base", Options::kNumber},
                         {"gap", Options::kNumber},
                         {"rows", Options::kCount},
                         {"rise", Options::kNumber},
                         {"step", Options::kNumber},
                         {"tile", Options::kNumber}}));
  if (!OutlineSane(r, o)) return;
  const int rows = o.Count("rows");
  if (rows < 1) return r.Fail("a bowl has at least one row");
  const float base = o.Number("base"), gap = o.Number("gap"), rise = o.Number("rise"), step = o.Number("step");
  const float tile = std::max(1.0f, o.Number("tile"));
  std::vector<std::string> parts;
  const std::vector<Station> walk = Walk(o);
  const std::string text = OutlineParts(
      name, walk, o.Count("parts"),
      [&](MeshText& m, const Station& a, const Station& b, float from, float to) {
        const V3 in = (a.out + b.out) * -0.5f;
        for (int k = 0; k < rows; ++k) {
          const float off = gap + step * static_cast<float>(k);
          const float y0 = base + rise * static_cast<float>(k), y1 = y0 + rise;
          // The outline pushed out by `off` keeps each piece's ends on the same normals.
          const V3 a0 = a.at + a.out * off, b0 = b.at + b.out * off;
          const V3 a1 = a.at + a.out * (off + step), b1 = b.at + b.out * (off + step);
          const float u0 = from / tile, u1 = to / tile;
          m.Material(o.Name("material"));
          m.Quad(a0 + V3{0, y0, 0}, b0 + V3{0, y0, 0}, b0 + V3{0, y1, 0}, a0 + V3{0, y1, 0}, in,
                 {u0, 0, u1, 0, u1, 1, u0, 1});
          m.Material(o.Name("tread"));
          m.Quad(a0 + V3{0, y1, 0}, b0 + V3{0, y1, 0}, b1 + V3{0, y1, 0}, a1 + V3{0, y1, 0}, {0, 1, 0});
        }
      },
      &parts);
  r.Expand("bowl", text + PartsTree(name, parts, o.Names("with")));
}

// roof NAME material M height Y halfwidth X halflength Z columns C rows R [rafter RM
// rafters K raftersize W H] [with G...]: the ceiling, facing down, in C x R panels (each
// its own part), and K rafters across it just below.
void Roof(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "roof", &name)) return;
  Options o(r, "roof",
            {{"material", Options::kName},
             {"height", Options::kNumber},
             {"halfwidth", Options::kNumber},
             {"halflength", Options::kNumber},
             {"columns", Options::kCount},
             {"rows", Options::kCount},
             {"rafter", Options::kName, ""},
             {"rafters", Options::kCount, "0"},
             {"raftersize", Options::kNumber, "8"},
             {"with", Options::kNames, ""}});
  if (!r.Ok()) return;
  const int columns = o.Count("columns"), rows = o.Count("rows"), rafters = o.Count("rafters");
  if (columns < 1 || rows < 1) return r.Fail("a roof has at least one column and row");
  if (rafters > 0 && o.Name("rafter").empty()) return r.Fail("rafters need 'rafter MATERIAL'");
  const float x = o.Number("halfwidth"), z = o.Number("halflength"), y = o.Number("height");
  std::string text;
  std::vector<std::string> parts;
  for (int c = 0; c < columns; ++c)
    for (int k = 0; k < rows; ++k) {
      const float x0 = -x + 2 * x * static_cast<float>(c) / static_cast<float>(columns);
      const float x1 = -x + 2 * x * static_cast<float>(c + 1) / static_cast<float>(columns);
      const float z0 = -z + 2 * z * static_cast<float>(k) / static_cast<float>(rows);
      const float z1 = -z + 2 * z * static_cast<float>(k + 1) / static_cast<float>(rows);
      MeshText m;
      m.Material(o.Name("material"));
      m.Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, -1, 0});
      if (rafters > 0) {
        m.Material(o.Name("rafter"));
        const float s = o.Number("raftersize");
        for (int k2 = 0; k2 < rafters; ++k2) {
          const float rz = -z + 2 * z * (static_cast<float>(k2) + 0.5f) / static_cast<float>(rafters);
          if (rz < z0 || rz >= z1) continue;
          m.Box({(x0 + x1) / 2, y - s, rz}, {x1 - x0, s, s * 0.5f});
        }
      }
      parts.push_back(name + "_" + std::to_string(parts.size()));
      text += m.Text(parts.back());
    }
  r.Expand("roof", text + PartsTree(name, parts, o.Names("with")));
}

// flags NAME y Y width W height H z Z spread S [sway F swing A] materials M...: one banner
// per material, hanging from y = Y, spread evenly across x = -S..S above both ends (z = -Z
// and Z), seen from both sides; the banners at +z are the mirror of those at -z. With
// `sway`, each end's geometry gets a vertex animation NAME_sway_K of F frames (one loop)
// in which every banner's lower edge swings A units across and back, each banner a step
// behind its neighbour, as banners stir in the air over a rink.
void Flags(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "flags", &name)) return;
  Options o(r, "flags",
            {{"y", Options::kNumber},
             {"width", Options::kNumber},
             {"height", Options::kNumber},
             {"z", Options::kNumber},
             {"spread", Options::kNumber},
             {"materials", Options::kNames},
             {"sway", Options::kCount, "0"},
             {"swing", Options::kNumber, "0"}});
  if (!r.Ok()) return;
  const std::vector<std::string>& materials = o.Names("materials");
  if (materials.empty()) return r.Fail("flags need at least one material");
  const int frames = o.Count("sway");
  if (frames < 0 || frames == 1 || frames > 256) return r.Fail("sway is 0 (still) or 2 to 256 frames");
  const float y = o.Number("y"), w = o.Number("width") / 2, h = o.Number("height"), s = o.Number("spread");
  const float swing = o.Number("swing");
  // One end's banners with each lower edge moved `shift(i)` across.
  auto end_mesh = [&](int end, const std::function<float(size_t)>& shift) {
    MeshText m;
    const float z = o.Number("z") * static_cast<float>(end);
    const size_t n = materials.size();
    for (size_t i = 0; i < n; ++i) {
      const float x = n == 1 ? 0 : -s + 2 * s * static_cast<float>(i) / static_cast<float>(n - 1);
      const float mx = x * static_cast<float>(end), dx = shift(i);
      m.Material(materials[i]);
      const V3 a{mx - w * end + dx, y - h, z}, b{mx + w * end + dx, y - h, z}, c{mx + w * end, y, z},
          d{mx - w * end, y, z};
      // Seen from the ice the picture reads left to right at both ends.
      m.Quad(a, b, c, d, {0, 0, static_cast<float>(-end)});
      m.Quad(a, b, c, d, {0, 0, static_cast<float>(end)}, {1, 0, 0, 0, 0, 1, 1, 1});
    }
    return m;
  };
  std::string text, sway;
  std::vector<std::string> parts;
  for (int end = -1; end <= 1; end += 2) {
    const MeshText still = end_mesh(end, [](size_t) { return 0.0f; });
    parts.push_back(name + "_" + std::to_string(parts.size()));
    text += still.Text(parts.back());
    if (frames == 0) continue;
    sway += "vertexanim " + Quoted(name + "_sway_" + std::to_string(parts.size() - 1)) + " geometry " +
            Quoted(parts.back()) + " {\n";
    for (int f = 0; f < frames; ++f) {
      const MeshText moved = end_mesh(end, [&](size_t i) {
        const float turn = 2 * kPi * (static_cast<float>(f) / static_cast<float>(frames) + 0.15f * static_cast<float>(i));
        return swing * std::sin(turn);
      });
      sway += "  frame";
      for (const V3& p : moved.Positions()) sway += " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z);
      sway += "\n";
    }
    sway += "}\n";
  }
  r.Expand("flags", text + PartsTree(name, parts, {}) + sway);
}

// ticker NAME y Y half S height H material M [repeat K] scroll F: a band of four faces
// round the y axis (each 2S wide and H high, its lower edge at y = Y, facing out), its
// picture K times across each face, and the texture-coordinate animation NAME_scroll of F
// frames (one loop) that runs the picture along the band by one picture width, as a
// message board's text runs.
void Ticker(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "ticker", &name)) return;
  Options o(r, "ticker",
            {{"y", Options::kNumber},
             {"half", Options::kNumber},
             {"height", Options::kNumber},
             {"material", Options::kName},
             {"repeat", Options::kNumber, "1"},
             {"scroll", Options::kCount}});
  if (!r.Ok()) return;
  const int frames = o.Count("scroll");
  const float y = o.Number("y"), half = o.Number("half"), h = o.Number("height"), k = o.Number("repeat");
  if (frames < 2 || frames > 256) return r.Fail("scroll is 2 to 256 frames");
  if (half <= 0 || h <= 0 || k <= 0) return r.Fail("half, height and repeat are above 0");
  auto band = [&](float du) {
    MeshText m;
    m.Material(o.Name("material"));
    for (int side = 0; side < 4; ++side) {
      const float a = static_cast<float>(side) * kPi / 2;
      const V3 out{std::sin(a), 0, std::cos(a)}, along{std::cos(a), 0, -std::sin(a)};
      const V3 l = out * half - along * half, rr = out * half + along * half;
      m.Quad(l + V3{0, y, 0}, rr + V3{0, y, 0}, rr + V3{0, y + h, 0}, l + V3{0, y + h, 0}, out,
             {du, 0, du + k, 0, du + k, 1, du, 1});
    }
    return m;
  };
  std::string text = band(0).Text(name);
  text += "texcoordanim " + Quoted(name + "_scroll") + " geometry " + Quoted(name) + " first 0 {\n";
  for (int f = 0; f < frames; ++f) {
    const std::vector<float> uv = band(static_cast<float>(f) / static_cast<float>(frames)).TexCoords();
    text += "  frame";
    for (float v : uv) text += " " + Num(v);
    text += "\n";
  }
  r.Expand("ticker", text + "}\n");
}

// jumbotron NAME y Y width W height H cabinet CM [girder GM top T] { slot MATERIAL X Y W H ... }:
// the scoreboard, a cabinet W x H x W centred at height Y, on each of its four faces the
// slots (X across from the face's centre, Y down from its top, sizes W x H, each showing
// its material's whole texture), and with a girder material four girders up to y = T.
void Jumbotron(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "jumbotron", &name)) return;
  Options o(r, "jumbotron",
            {{"y", Options::kNumber},
             {"width", Options::kNumber},
             {"height", Options::kNumber},
             {"cabinet", Options::kName},
             {"girder", Options::kName, ""},
             {"top", Options::kNumber, "0"}});
  if (!r.Ok()) return;
  struct Slot {
    std::string material;
    float x, y, w, h;
  };
  std::vector<Slot> slots;
  if (r.Next().text != "{") return r.Fail("expected '{' and the jumbotron's slots");
  for (;;) {
    if (!r.SkipNewlines()) return r.Fail("missing '}' of jumbotron");
    const std::string word = r.Next().text;
    if (word == "}") break;
    if (word != "slot") return r.Fail("unknown jumbotron statement '" + word + "' (slot)");
    Slot s;
    s.material = r.Name("slot material");
    s.x = r.Float("slot x");
    s.y = r.Float("slot y");
    s.w = r.Float("slot width");
    s.h = r.Float("slot height");
    if (!r.Ok()) return;
    if (s.w <= 0 || s.h <= 0) return r.Fail("a slot's width and height are above 0");
    if (!r.AtLineEnd()) return r.Fail("unexpected '" + r.Peek() + "'");
    slots.push_back(s);
  }
  const float y = o.Number("y"), w = o.Number("width"), h = o.Number("height");
  MeshText cabinet, screens;
  cabinet.Material(o.Name("cabinet"));
  cabinet.Box({0, y, 0}, {w, h, w});
  std::vector<std::string> with;
  if (!o.Name("girder").empty()) {
    const float top = o.Number("top");
    if (top <= y + h / 2) return r.Fail("the girders' top must be above the cabinet");
    cabinet.Material(o.Name("girder"));
    for (int k = 0; k < 4; ++k) {
      const float gx = (k & 1 ? 0.35f : -0.35f) * w, gz = (k & 2 ? 0.35f : -0.35f) * w;
      const float y0 = y + h / 2;
      cabinet.Box({gx, (y0 + top) / 2, gz}, {1.5f, top - y0, 1.5f});
    }
  }
  // Face f looks along `out`; `right` runs across it as seen from in front.
  const V3 outs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  for (const V3& out : outs) {
    const V3 right = Cross({0, 1, 0}, out) * -1.0f;
    const V3 centre = out * (w / 2 + 0.3f) + V3{0, y + h / 2, 0};
    for (const Slot& s : slots) {
      const V3 left = centre + right * s.x - V3{0, s.y, 0};
      const V3 a = left - V3{0, s.h, 0}, b = a + right * s.w, c = left + right * s.w, d = left;
      screens.Material(s.material);
      screens.Quad(a, b, c, d, out);
    }
  }
  r.Expand("jumbotron", cabinet.Text(name + "_cabinet") + screens.Text(name + "_screens") +
                            PartsTree(name, {name + "_cabinet", name + "_screens"}, with));
}

// sitter NAME height H lean DEG arms DEG [stick 0|1]: a player sitting on the bench
// (the figure builder's seated figure), proportions following the height.
void Sitter(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "sitter", &name)) return;
  Options o(r, "sitter",
            {{"height", Options::kNumber},
             {"lean", Options::kNumber},
             {"arms", Options::kNumber},
             {"stick", Options::kCount, "0"}});
  if (!r.Ok()) return;
  const float u = o.Number("height") / 55.0f;  // the players' figures are 55 units tall
  r.Expand("sitter", SeatedFigure(u, o.Number("lean"), o.Number("arms"), o.Count("stick") != 0).Text(name));
}

// net NAME width W height H depth D post P frame FM mesh MM: the goal, its mouth (W x H)
// on z = 0 facing +z, the net reaching back D to -z; posts and crossbar of thickness P,
// a base bar round the back, and the mesh on back, sides and top, seen from both sides.
void Net(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "net", &name)) return;
  Options o(r, "net",
            {{"width", Options::kNumber},
             {"height", Options::kNumber},
             {"depth", Options::kNumber},
             {"post", Options::kNumber},
             {"frame", Options::kName},
             {"mesh", Options::kName}});
  if (!r.Ok()) return;
  const float w = o.Number("width") / 2, h = o.Number("height"), d = o.Number("depth"), p = o.Number("post");
  MeshText m;
  m.Material(o.Name("frame"));
  m.Box({-w, h / 2, 0}, {p, h, p});
  m.Box({w, h / 2, 0}, {p, h, p});
  m.Box({0, h - p / 2, 0}, {2 * w + p, p, p});
  m.Box({0, p / 2, -d}, {2 * w, p, p});
  m.Box({-w, p / 2, -d / 2}, {p, p, d});
  m.Box({w, p / 2, -d / 2}, {p, p, d});
  m.Material(o.Name("mesh"));
  const float top = h * 0.75f;  // the mesh's top slopes down to the back
  m.Sheet({-w, 0, -d}, {w, 0, -d}, {w, top, -d}, {-w, top, -d}, {0, 0, 1});
  m.Sheet({-w, h, 0}, {w, h, 0}, {w, top, -d}, {-w, top, -d}, {0, 1, 0});
  for (int s = -1; s <= 1; s += 2) {
    const float x = w * static_cast<float>(s);
    m.Sheet({x, 0, 0}, {x, 0, -d}, {x, top, -d}, {x, h, 0}, {static_cast<float>(s), 0, 0});
  }
  r.Expand("net", m.Text(name));
}

// searchlight NAME length L radius R sides K material M: the beam, a cone opening from
// the origin up +y to radius R at y = L, seen from both sides.
void Searchlight(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "searchlight", &name)) return;
  Options o(r, "searchlight",
            {{"length", Options::kNumber},
             {"radius", Options::kNumber},
             {"sides", Options::kCount},
             {"material", Options::kName}});
  if (!r.Ok()) return;
  const int sides = o.Count("sides");
  if (sides < 3) return r.Fail("a beam has at least 3 sides");
  const float l = o.Number("length"), rad = o.Number("radius");
  MeshText m;
  m.Material(o.Name("material"));
  for (int k = 0; k < sides; ++k) {
    const float a0 = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
    const float a1 = 2 * kPi * static_cast<float>(k + 1) / static_cast<float>(sides);
    const V3 p0{rad * std::cos(a0), l, rad * std::sin(a0)}, p1{rad * std::cos(a1), l, rad * std::sin(a1)};
    const V3 out = V3{std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)};
    // The texture's v runs from the lamp (1) to the far end (0).
    m.Triangle({0, 0, 0}, p0, p1, out, {0.5f, 1, 0, 0, 1, 0});
    m.Triangle({0, 0, 0}, p0, p1, out * -1.0f, {0.5f, 1, 0, 0, 1, 0});
  }
  r.Expand("searchlight", m.Text(name));
}

// firework NAME animation A sparks K radius R size S frames F drop D material M: a burst,
// the node tree NAME of K spark quads (facing +z, both sides) at the origin, and the
// animation A flying each spark out to R along its own direction (spread evenly over a
// sphere) while falling D by the last frame.
void Firework(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "firework", &name)) return;
  Options o(r, "firework",
            {{"animation", Options::kName},
             {"sparks", Options::kCount},
             {"radius", Options::kNumber},
             {"size", Options::kNumber},
             {"frames", Options::kCount},
             {"drop", Options::kNumber},
             {"material", Options::kName}});
  if (!r.Ok()) return;
  const int sparks = o.Count("sparks"), frames = o.Count("frames");
  if (sparks < 1 || frames < 2) return r.Fail("a firework has at least one spark and two frames");
  const float s = o.Number("size") / 2, rad = o.Number("radius"), drop = o.Number("drop");
  MeshText quad;
  quad.Material(o.Name("material"));
  quad.Sheet({-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}, {0, 0, 1});
  std::string tree = "nodetree " + Quoted(name) + " {\n";
  std::string clip = "animation " + Quoted(o.Name("animation")) + " target " + Quoted(name) + " frames " +
                     std::to_string(frames) + " {\n";
  const int half = frames / 2;
  for (int k = 0; k < sparks; ++k) {
    // Points spread over the sphere by the golden angle.
    const float y = 1 - 2 * (static_cast<float>(k) + 0.5f) / static_cast<float>(sparks);
    const float ring = std::sqrt(std::max(0.0f, 1 - y * y)), a = 2.39996323f * static_cast<float>(k);
    const V3 dir{ring * std::cos(a), y, ring * std::sin(a)};
    const std::string node = "s" + std::to_string(k);
    tree += "  node " + node + " geometry " + Quoted(name + "_spark") + " push transform draw pop\n";
    const V3 mid = dir * (rad * 0.8f) - V3{0, drop * 0.25f, 0}, end = dir * rad - V3{0, drop, 0};
    clip += "  position " + node + " vector\n    0: 0 0 0\n    " + std::to_string(half) + ": " + Num(mid.x) + " " +
            Num(mid.y) + " " + Num(mid.z) + "\n    " + std::to_string(frames) + ": " + Num(end.x) + " " + Num(end.y) +
            " " + Num(end.z) + "\n";
  }
  r.Expand("firework", quad.Text(name + "_spark") + tree + "}\n" + clip + "}\n");
}

// The markings the ice lines node tree adds to the painted lines, one kind a line:
//   marks NAME lift Y {
//     crease MATERIAL at X Z radius R segments N toward +1|-1
//     dot MATERIAL at X Z radius R segments N
//     hash MATERIAL at X Z radius R length L width W gap G
//     logo MATERIAL size S
//   }
// all lying flat Y above the ice. A crease is a half disc on its goal line bulging toward
// the centre (toward = the sign of z it bulges to); hash marks stand out from both sides
// (across x) of a faceoff circle, two each side, G apart.
void Marks(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  std::string name;
  if (!Start(r, "marks", &name)) return;
  Options o(r, "marks", {{"lift", Options::kNumber}});
  if (!r.Ok()) return;
  if (r.Next().text != "{") return r.Fail("expected '{' and the markings");
  const float lift = o.Number("lift");
  const V3 up{0, 1, 0};
  MeshText m;
  auto disc = [&](float cx, float cz, float rad, int n, float from, float span) {
    for (int k = 0; k < n; ++k) {
      const float a0 = from + span * static_cast<float>(k) / static_cast<float>(n);
      const float a1 = from + span * static_cast<float>(k + 1) / static_cast<float>(n);
      m.Triangle({cx, lift, cz}, {cx + rad * std::cos(a0), lift, cz + rad * std::sin(a0)},
                 {cx + rad * std::cos(a1), lift, cz + rad * std::sin(a1)}, up);
    }
  };
  for (;;) {
    if (!r.SkipNewlines()) return r.Fail("missing '}' of marks");
    const std::string word = r.Next().text;
    if (word == "}") break;
    if (word != "crease" && word != "dot" && word != "hash" && word != "logo")
      return r.Fail("unknown marking '" + word + "' (crease, dot, hash or logo)");
    const std::string material = r.Name("marking material");
    if (!r.Ok()) return;
    m.Material(material);
    if (word == "logo") {
      Options lo(r, "logo", {{"size", Options::kNumber}});
      if (!r.Ok()) return;
      const float s = lo.Number("size") / 2;
      m.Quad({-s, lift, s}, {s, lift, s}, {s, lift, -s}, {-s, lift, -s}, up, {0, 0, 1, 0, 1, 1, 0, 1});
      continue;
    }
    std::vector<Key> keys = {{"at", Options::kNumber}, {"radius", Options::kNumber}};
    if (word == "crease" || word == "dot") keys.push_back({"segments", Options::kCount});
    if (word == "crease") keys.push_back({"toward", Options::kNumber});
    if (word == "hash")
      keys.insert(keys.end(),
                  {{"length", Options::kNumber}, {"width", Options::kNumber}, {"gap", Options::kNumber}});
    // `at X Z`: the x is the option's value, the z follows it.
    if (!r.Accept("at")) {
      r.Next();
      return r.Fail("expected 'at X Z' after the " + word + "'s material");
    }
    const float x = r.Float("x");
    const float z = r.Float("z");
    keys.erase(keys.begin());
    Options mo(r, word.c_str(), keys);
    if (!r.Ok()) return;
    const float rad = mo.Number("radius");
    if (rad <= 0) return r.Fail("a marking's radius is above 0");
    if (word == "dot") disc(x, z, rad, std::max(3, mo.Count("segments")), 0, 2 * kPi);
    if (word == "crease") disc(x, z, rad, std::max(2, mo.Count("segments")), mo.Number("toward") < 0 ? kPi : 0, kPi);
    if (word == "hash") {
      const float l = mo.Number("length"), w = mo.Number("width") / 2, g = mo.Number("gap") / 2;
      for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
          const float x0 = x + static_cast<float>(sx) * rad, x1 = x0 + static_cast<float>(sx) * l;
          const float zc = z + static_cast<float>(sz) * g;
          m.Quad({x0, lift, zc - w}, {x1, lift, zc - w}, {x1, lift, zc + w}, {x0, lift, zc + w}, up);
        }
    }
  }
  r.Expand("marks", m.Text(name + "_marks") + PartsTree(name, {name + "_marks"}, {}));
}

}  // namespace

void RegisterArenaStatements() {
  recipe::RegisterStatement("rink", Rink);
  recipe::RegisterStatement("marks", Marks);
  recipe::RegisterStatement("boards", Boards);
  recipe::RegisterStatement("glass", Glass);
  recipe::RegisterStatement("bowl", Bowl);
  recipe::RegisterStatement("roof", Roof);
  recipe::RegisterStatement("flags", Flags);
  recipe::RegisterStatement("ticker", Ticker);
  recipe::RegisterStatement("jumbotron", Jumbotron);
  recipe::RegisterStatement("sitter", Sitter);
  recipe::RegisterStatement("net", Net);
  recipe::RegisterStatement("searchlight", Searchlight);
  recipe::RegisterStatement("firework", Firework);
}

}  // namespace o3d::procedural
