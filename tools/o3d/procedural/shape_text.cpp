/*
 * Helpers for statements that write recipe text: reading a statement's options, printing numbers
 * and geometry, laying out outlines, and drawing repeatable random numbers. Options parses
 * everything in its constructor, and its getters then only look values up. MeshText's shapes all
 * end in Face, which picks the winding and appends to one growing body that Text wraps at the end.
 */
#include "o3d/procedural/shape_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "opal3d/names.h"

namespace o3d::procedural {

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalised(V3 a) {
  const float l = std::sqrt(Dot(a, a));
  // A vector of no length comes back unchanged instead of being divided by zero.
  return l > 0 ? a * (1.0f / l) : a;
}

// Reads key and value pairs up to the line's end or a "{", then fills in the fallbacks. A failure
// is reported to the reader and leaves the options partly filled, so check r.Ok() before calling a
// getter: at() throws on an absent key.
Options::Options(recipe::RecipeReader& r, const char* statement, std::vector<Key> keys) {
  auto known = [&] {
    std::string list;
    for (const Key& k : keys) list += (list.empty() ? "" : ", ") + std::string(k.key);
    return list;
  };
  while (r.Ok() && !r.AtLineEnd() && r.Peek() != "{") {
    const std::string key = r.Next().text;
    const Key* spec = nullptr;
    for (const Key& k : keys)
      if (key == k.key) spec = &k;
    if (!spec) {
      r.Fail("unknown " + std::string(statement) + " option '" + key + "' (" + known() + ")");
      return;
    }
    // Values land in one map or the other by kind, so both are searched.
    if (words_.count(key) || numbers_.count(key)) {
      r.Fail("'" + key + "' given twice");
      return;
    }
    switch (spec->kind) {
      case kNumber: numbers_[key] = {r.Float(spec->key)}; break;
      case kCount: numbers_[key] = {static_cast<double>(r.Number(spec->key, 4096))}; break;
      // A double holds all 32 bits of a colour exactly, where a float would lose the low ones.
      case kColour: numbers_[key] = {static_cast<double>(r.Colour())}; break;
      case kColours:
        // The list stops at the first word not starting with 0x, so another option may follow it.
        // An empty list fails, which lets callers index it and divide by its size.
        numbers_[key] = {};
        while (r.Ok() && !r.AtLineEnd() && r.Peek().rfind("0x", 0) == 0) numbers_[key].push_back(r.Colour());
        if (r.Ok() && numbers_[key].empty()) {
          r.Next();
          {
            r.Fail("'" + key + "' needs at least one colour");
            return;
          }
        }
        break;
      case kName: words_[key] = {r.Name(spec->key)}; break;
      case kVector: {
        const double x = r.Float(spec->key), y = r.Float(spec->key);
        numbers_[key] = {x, y, r.Float(spec->key)};
        break;
      }
      case kNames:
        // Takes the remaining words up to the line's end or "{", so no option can follow, and the
        // list may be empty.
        words_[key] = {};
        while (r.Ok() && !r.AtLineEnd() && r.Peek() != "{") words_[key].push_back(r.Name(spec->key));
        break;
    }
  }
  for (const Key& k : keys) {
    if (!r.Ok()) return;
    if (words_.count(k.key) || numbers_.count(k.key)) continue;
    // A key with no fallback is a required one.
    if (!k.fallback) {
      r.Next();
      {
        r.Fail(std::string(statement) + " needs '" + k.key + "'");
        return;
      }
    }
    if (k.kind == kName) words_[k.key] = {k.fallback};
    else if (k.kind == kNames) words_[k.key] = {};
    else numbers_[k.key] = {std::strtod(k.fallback, nullptr), 0, 0};
  }
}

float Options::Number(const char* key) const { return static_cast<float>(numbers_.at(key)[0]); }
int Options::Count(const char* key) const { return static_cast<int>(numbers_.at(key)[0]); }
const std::string& Options::Name(const char* key) const { return words_.at(key)[0]; }
uint32_t Options::Colour(const char* key) const { return static_cast<uint32_t>(numbers_.at(key)[0]); }
const std::vector<std::string>& Options::Names(const char* key) const { return words_.at(key); }
V3 Options::Vector(const char* key) const {
  const std::vector<double>& v = numbers_.at(key);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

std::vector<uint32_t> Options::Colours(const char* key) const {
  std::vector<uint32_t> colours;
  for (double v : numbers_.at(key)) colours.push_back(static_cast<uint32_t>(v));
  return colours;
}

std::string Num(float v) {
  char buffer[32];
  // Rounds to thousandths, then drops needless zeros: 1.25 prints as 1.25 and 2 as 2.
  const float r = std::round(v * 1000.0f) / 1000.0f;  // keeps -0.0001 from printing as -0
  std::snprintf(buffer, sizeof buffer, "%.3f", r == 0.0f ? 0.0f : r);
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  // The zeros stop at the point, so 100.000 becomes 100 and not 1.
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

void MeshText::Material(const std::string& name) { body_ += "  material " + Quoted(name) + "\n"; }

// Corners may come in either order: if the normal of the first three points away from facing, they
// are written backwards. Needs at least three corners, and uv holds two numbers for each. Vertices
// are not shared between faces, so each face keeps its own flat normal.
void MeshText::Face(const V3* c, const float* uv, int count, V3 facing) {
  const V3 n = Normalised(Cross(c[1] - c[0], c[2] - c[0]));
  const bool flip = Dot(n, facing) < 0;
  const V3 normal = Normalised(facing);
  std::string face = "  face";
  for (int k = 0; k < count; ++k) {
    // One index picks both corner and uv, so the picture stays in place when the order is
    // reversed.
    const int i = flip ? count - 1 - k : k;
    body_ += "  vertex " + Num(c[i].x) + " " + Num(c[i].y) + " " + Num(c[i].z) + " normal " + Num(normal.x) + " " +
             Num(normal.y) + " " + Num(normal.z) + "\n  uv " + Num(uv[2 * i]) + " " + Num(uv[2 * i + 1]) + "\n";
    face += " " + std::to_string(vertices_) + "/" + std::to_string(vertices_);
    positions_.push_back(c[i]);
    uvs_.push_back(uv[2 * i]);
    uvs_.push_back(uv[2 * i + 1]);
    ++vertices_;
  }
  body_ += face + "\n";
  triangles_ += count - 2;
}

void MeshText::Quad(V3 a, V3 b, V3 c, V3 d, V3 facing, std::array<float, 8> uv) {
  const V3 corners[4] = {a, b, c, d};
  Face(corners, uv.data(), 4, facing);
}

void MeshText::Triangle(V3 a, V3 b, V3 c, V3 facing, std::array<float, 6> uv) {
  const V3 corners[3] = {a, b, c};
  Face(corners, uv.data(), 3, facing);
}

// Two faces with opposite facings, so the sheet has a front on both sides.
void MeshText::Sheet(V3 a, V3 b, V3 c, V3 d, V3 facing, std::array<float, 8> uv) {
  Quad(a, b, c, d, facing, uv);
  Quad(a, b, c, d, facing * -1.0f, uv);
}

void MeshText::Box(V3 at, V3 size, float yaw, float pitch) {
  const float cy = std::cos(yaw * 3.14159265f / 180), sy = std::sin(yaw * 3.14159265f / 180);
  const float cp = std::cos(pitch * 3.14159265f / 180), sp = std::sin(pitch * 3.14159265f / 180);
  // Tip about x first, then turn about y, then move to `at`.
  auto place = [&](V3 p) {
    const V3 tipped{p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp};
    return V3{tipped.x * cy + tipped.z * sy, tipped.y, -tipped.x * sy + tipped.z * cy} + at;
  };
  // Taking away the placed origin removes the move and leaves only the rotation, as a direction
  // needs.
  auto axis = [&](V3 p) { return place(p) - place({0, 0, 0}); };
  const V3 h = size * 0.5f;
  for (int a = 0; a < 3; ++a)
    for (int s = -1; s <= 1; s += 2) {
      V3 n{}, u{}, v{};
      if (a == 0) n = {1, 0, 0}, u = {0, 0, 1}, v = {0, 1, 0};
      if (a == 1) n = {0, 1, 0}, u = {1, 0, 0}, v = {0, 0, 1};
      if (a == 2) n = {0, 0, 1}, u = {1, 0, 0}, v = {0, 1, 0};
      const float hn = a == 0 ? h.x : a == 1 ? h.y : h.z;
      // The dot product picks the half-size along u and v. For size 2, 4, 6 the x sides have hn 1,
      // hu 3 and hv 2.
      const float hu = Dot(u, h), hv = Dot(v, h);
      const V3 c = n * (hn * static_cast<float>(s));
      Quad(place(c - u * hu - v * hv), place(c + u * hu - v * hv), place(c + u * hu + v * hv),
           place(c - u * hu + v * hv), axis(n * static_cast<float>(s)));
    }
}

std::string MeshText::Text(const std::string& name) const { return "geometry " + Quoted(name) + " {\n" + body_ + "}\n"; }

// Walks the outline once from the +x side towards +z. Each run leaves out its end, which the next
// run starts with, so the first station is not repeated: 4 corner and 2 side segments give 24
// stations. At least one side segment is needed to include the corners' ends.
std::vector<Station> RoundedOutline(float halfX, float halfZ, float radius, int cornerSegments, int sideSegments) {
  std::vector<Station> walk;
  const float cx[4] = {halfX - radius, -(halfX - radius), -(halfX - radius), halfX - radius};
  const float cz[4] = {halfZ - radius, halfZ - radius, -(halfZ - radius), -(halfZ - radius)};
  for (int q = 0; q < 4; ++q) {
    for (int k = 0; k < cornerSegments; ++k) {
      const float a = (static_cast<float>(q) + static_cast<float>(k) / static_cast<float>(cornerSegments)) * 1.5707963f;
      const V3 out{std::cos(a), 0, std::sin(a)};
      walk.push_back({V3{cx[q], 0, cz[q]} + out * radius, out});
    }
    // The straight side to the next corner, from this corner's end.
    const float a = static_cast<float>(q + 1) * 1.5707963f;
    // Rounding clears the tiny remainders of cos and sin, so straight sides get exact axis
    // normals.
    const V3 out{std::round(std::cos(a)), 0, std::round(std::sin(a))};
    const V3 from = V3{cx[q], 0, cz[q]} + out * radius, to = V3{cx[(q + 1) % 4], 0, cz[(q + 1) % 4]} + out * radius;
    for (int k = 0; k < sideSegments; ++k)
      walk.push_back({from + (to - from) * (static_cast<float>(k) / static_cast<float>(sideSegments)), out});
  }
  return walk;
}

// Neighbouring parts share their bounds, so no piece is lost or doubled: 10 pieces in 3 parts give
// 3, 3 and 4. With more parts than pieces some are empty.
std::pair<int, int> PartRange(int pieces, int parts, int p) {
  const int first = pieces * p / parts, next = pieces * (p + 1) / parts;
  return {first, next - first};
}

// The same name and salt give the same sequence.
Dice::Dice(const std::string& name, uint32_t salt) : s_(opal3d::NameHash(name.c_str()) ^ (salt * 0x9E3779B9u)) {
  // The shifts and xors in Next would keep a zero state at zero for good.
  if (s_ == 0) s_ = 0x2545F491u;
}

uint32_t Dice::Next() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return s_;
}

// The top 24 bits fit a float exactly, so the result stays below 1; all 32 bits could round up to
// it.
float Dice::Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

}  // namespace o3d::procedural
