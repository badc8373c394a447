#pragma once
// What the arena builders share: their options read from the statement's line, meshes
// put together face by face and written out as ordinary recipe statements, the rink's
// rounded outline, and the tool's own random numbers.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "o3d/recipe_reader.h"

namespace o3d::procedural {

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 Cross(V3 a, V3 b);
float Dot(V3 a, V3 b);
V3 Normalised(V3 a);

// A statement's options, `key value...` to the end of its line (or up to a '{').
// Every key is named in the table with its kind; each must be given once unless it has
// a default. Errors name the option and list the known keys.
class Options {
 public:
  enum Kind { kNumber, kCount, kName, kColour, kNames, kVector, kColours };
  struct Key {
    const char* key;
    Kind kind;
    const char* fallback = nullptr;  // the value when the recipe leaves it out; null: required
  };
  Options(recipe::RecipeReader& r, const char* statement, std::vector<Key> keys);
  float Number(const char* key) const;
  int Count(const char* key) const;
  const std::string& Name(const char* key) const;
  uint32_t Colour(const char* key) const;
  const std::vector<std::string>& Names(const char* key) const;
  V3 Vector(const char* key) const;
  std::vector<uint32_t> Colours(const char* key) const;

 private:
  std::map<std::string, std::vector<std::string>> words_;
  std::map<std::string, std::vector<double>> numbers_;  // double: colours keep all 32 bits
};

// A mesh built from quads and triangles, each with its own corners and flat normal.
// The corners may come in either turn: each face is wound so it faces `facing`.
class MeshText {
 public:
  void Material(const std::string& name);
  void Quad(V3 a, V3 b, V3 c, V3 d, V3 facing, std::array<float, 8> uv = {0, 0, 1, 0, 1, 1, 0, 1});
  void Triangle(V3 a, V3 b, V3 c, V3 facing, std::array<float, 6> uv = {0, 0, 1, 0, 0.5f, 1});
  // Both sides of a thin sheet.
  void Sheet(V3 a, V3 b, V3 c, V3 d, V3 facing, std::array<float, 8> uv = {0, 0, 1, 0, 1, 1, 0, 1});
  // A box of `size` centred on `at`, turned about y by `yaw` then tipped about its own x
  // by `pitch` (degrees) around `pivot` (its own top centre when `pivotTop`).
  void Box(V3 at, V3 size, float yaw = 0, float pitch = 0);
  int Triangles() const { return triangles_; }
  int Vertices() const { return vertices_; }
  bool Empty() const { return body_.empty(); }
  // Every vertex written so far, in the order the geometry holds them.
  const std::vector<V3>& Positions() const { return positions_; }
  // Their texture coordinates, u then v.
  const std::vector<float>& TexCoords() const { return uvs_; }
  // "geometry NAME { ... }".
  std::string Text(const std::string& name) const;

 private:
  void Face(const V3* corners, const float* uv, int count, V3 facing);
  std::string body_;
  std::vector<V3> positions_;
  std::vector<float> uvs_;
  int vertices_ = 0;
  int triangles_ = 0;
};

// The rink's outline seen from above: a rectangle of half-sizes x and z with rounded
// corners of radius r, walked once around as stations with their outward normals.
// Each corner gets `cornerSegments` pieces and each straight side `sideSegments`.
struct Station {
  V3 at;
  V3 out;
};
std::vector<Station> RoundedOutline(float halfX, float halfZ, float radius, int cornerSegments, int sideSegments);
// The piece p of n of a closed walk of m pieces: its first piece and piece count.
std::pair<int, int> PartRange(int pieces, int parts, int p);

// A name as a recipe token (quoted, so '#' and spaces stay in it).
std::string Quoted(const std::string& name);
std::string Num(float v);

// The tool's own generator (never a std:: distribution, which differs by library):
// xorshift seeded by the hash of a name and a number.
class Dice {
 public:
  Dice(const std::string& name, uint32_t salt);
  uint32_t Next();
  float Unit();  // 0 to 1
 private:
  uint32_t s_;
};

}  // namespace o3d::procedural
