// The figure builder: the players, goalies, fighters and referees the renderer draws,
// their shadows, and the sticks and head pieces hung on their joints, as ordinary
// geometry and skeleton statements.
//
//   figure NAME kind KIND [sides N]
//
// Bodies (kind skater, fighter, goalie, referee, skater_shadow, referee_shadow) write
// the geometry NAME_body and the skeleton NAME on the family's joints (the layout and
// rest places of player_pose.recipe), every vertex skinned to the joint it moves with.
// Attachments (kind stick, goalie_stick, visor, cage) write the geometry NAME in the
// frame of the joint that carries it. Limbs, trunk and head are lathed: rings of N
// sides (at least 3) stacked along the bone, so the level of detail is the side count.
// A figure stands 55 units to the helmet top on y = 0, facing -z; its left is +x.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "o3d/procedural/figure.h"
#include "o3d/procedural/procedural.h"
#include "o3d/procedural/rig_layout.h"
#include "o3d/procedural/shape_text.h"
#include "o3d/recipe_extensions.h"

namespace o3d::procedural {

namespace {

using recipe::RecipeReader;
constexpr float kPi = 3.14159265f;

// The part of the jersey-back picture the name and number are painted in.
constexpr std::array<float, 4> kBackPart = {0.1465f, 0.2734f, 0.4199f, 0.9219f};

// One ring of a lathed part: its height along the bone, its half-widths across (x) and
// in depth (z), and its centre's offset from the bone.
struct Ring {
  float y, rx, rz, ox = 0, oz = 0;
};

class FigureMesh {
 public:
  explicit FigureMesh(std::function<std::string(const std::string&)> dress) : dress_(std::move(dress)) {}

  // The vertices added after this are skinned to `joint`.
  void Joint(const std::string& joint) { joint_ = joint; }
  void Material(const std::string& name) {
    const std::string m = dress_(name);
    if (m != material_) mesh_.Material(m);
    material_ = m;
  }

  // A surface of revolution round the vertical line through (x, 0, z): the rings from
  // bottom to top, `sides` faces round from angle `from` to `to` (degrees, 0 at +z,
  // 90 at +x). A ring of no width closes the surface in a point; caps close the ends.
  // `stripes` gives the faces round the bone their materials in turn (else the current).
  void Lathe(float x, float z, const std::vector<Ring>& rings, int sides, bool capBottom = false,
             bool capTop = false, float from = -1, float to = -1, const std::vector<std::string>& stripes = {}) {
    LatheAlong({x, 0, z}, {0, 1, 0}, rings, sides, capBottom, capTop, from, to, stripes);
  }

  // The same round the line from `base` along `axis` (a unit vector), each ring's y its
  // distance along it; across is x, depth the axis turned a quarter toward +z.
  void LatheAlong(V3 base, V3 axis, const std::vector<Ring>& rings, int sides, bool capBottom = false,
                  bool capTop = false, float from = -1, float to = -1, const std::vector<std::string>& stripes = {}) {
    const V3 across{1, 0, 0}, deep = Normalised(Cross(across, axis));
    const bool full = from < 0;
    if (full) from = 180.0f / static_cast<float>(sides), to = from + 360.0f;
    const int first = mesh_.Vertices();
    auto angle = [&](int k) { return (from + (to - from) * static_cast<float>(k) / static_cast<float>(sides)) * kPi / 180; };
    auto at = [&](const Ring& r, int k) {
      const float a = angle(k);
      return base + axis * r.y + across * (r.ox + r.rx * std::sin(a)) + deep * (r.oz + r.rz * std::cos(a));
    };
    const float y0 = rings.front().y, y1 = rings.back().y;
    const Ring& mid = rings[rings.size() / 2];
    const V3 inside = base + axis * (0.5f * (y0 + y1)) + across * mid.ox + deep * mid.oz;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
      const Ring &lo = rings[i], &hi = rings[i + 1];
      const float v0 = (lo.y - y0) / (y1 - y0), v1 = (hi.y - y0) / (y1 - y0);
      for (int k = 0; k < sides; ++k) {
        if (!stripes.empty()) Material(stripes[static_cast<size_t>(k) % stripes.size()]);
        // u runs from the front (0) round both sides to the back (1): no seam, and a
        // picture's middle column falls on both sides of the bone.
        const float u0 = 0.5f + 0.5f * std::cos(angle(k)), u1 = 0.5f + 0.5f * std::cos(angle(k + 1));
        const V3 a = at(lo, k), b = at(lo, k + 1), c = at(hi, k + 1), d = at(hi, k);
        const V3 out = (a + b + c + d) * 0.25f - inside;
        if (hi.rx == 0 && hi.rz == 0)
          mesh_.Triangle(a, b, c, out, {u0, v0, u1, v0, 0.5f * (u0 + u1), v1});
        else if (lo.rx == 0 && lo.rz == 0)
          mesh_.Triangle(a, c, d, out, {0.5f * (u0 + u1), v0, u1, v1, u0, v1});
        else
          mesh_.Quad(a, b, c, d, out, {u0, v0, u1, v0, u1, v1, u0, v1});
      }
    }
    if (full)
      for (int end = 0; end < 2; ++end) {
        if (!(end == 0 ? capBottom : capTop)) continue;
        const Ring& r = end == 0 ? rings.front() : rings.back();
        const V3 facing = axis * (end == 0 ? -1.0f : 1.0f);
        for (int k = 1; k + 1 < sides; ++k)
          mesh_.Triangle(at(r, 0), at(r, k), at(r, k + 1), facing, {0.5f, 0, 0.5f, 1, 0.5f, 1});
      }
    Skin(first);
  }

  // A panel lying `lift` outside the body at the back (+z) or front (-z): `columns`
  // columns from x = -halfWidth to +halfWidth and a row at each height, each point at
  // the body's surface (`depth` (x, y): how far the body reaches at that place) plus
  // `lift`. The picture part spreads across x and up y.
  void Panel(float halfWidth, int columns, const std::vector<float>& heights, float lift, bool back,
             const std::function<float(float, float)>& depth, std::array<float, 4> part) {
    const int first = mesh_.Vertices();
    const float s = back ? 1.0f : -1.0f;
    auto point = [&](int c, size_t row) {
      const float x = -halfWidth + 2 * halfWidth * static_cast<float>(c) / static_cast<float>(columns);
      const float y = heights[row];
      return V3{x, y, s * (depth(x, y) + lift)};
    };
    auto uv = [&](int c, size_t row) {
      // Seen from behind the figure's left (+x) is on the viewer's left; from in front,
      // on the viewer's right.
      const float across = static_cast<float>(c) / static_cast<float>(columns);
      const float u = back ? part[2] + (part[0] - part[2]) * across : part[0] + (part[2] - part[0]) * across;
      const float up = (heights[row] - heights.front()) / (heights.back() - heights.front());
      return std::array<float, 2>{u, part[1] + (part[3] - part[1]) * up};
    };
    for (size_t row = 0; row + 1 < heights.size(); ++row)
      for (int c = 0; c < columns; ++c) {
        const auto a = uv(c, row), b = uv(c + 1, row), cc = uv(c + 1, row + 1), d = uv(c, row + 1);
        mesh_.Quad(point(c, row), point(c + 1, row), point(c + 1, row + 1), point(c, row + 1), {0, 0, s},
                   {a[0], a[1], b[0], b[1], cc[0], cc[1], d[0], d[1]});
      }
    Skin(first);
  }

  // A box of `size` centred on `at`.
  void Box(V3 at, V3 size, float pitch = 0) {
    const int first = mesh_.Vertices();
    mesh_.Box(at, size, 0, pitch);
    Skin(first);
  }

  // A curved strip facing forward (-z) round the vertical line through (0, 0, z): from
  // angle `from` to `to` (0 straight ahead, positive toward +x), between two heights.
  void FrontStrip(float z, float rx, float rz, float y0, float y1, float from, float to, int pieces) {
    const int first = mesh_.Vertices();
    for (int k = 0; k < pieces; ++k) {
      auto at = [&](int i, float y) {
        const float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(pieces)) * kPi / 180;
        return V3{rx * std::sin(a), y, z - rz * std::cos(a)};
      };
      const V3 a = at(k, y0), b = at(k + 1, y0), c = at(k + 1, y1), d = at(k, y1);
      mesh_.Quad(a, b, c, d, (a + c) * 0.5f - V3{0, 0.5f * (y0 + y1), z});
    }
    Skin(first);
  }

  const MeshText& Mesh() const { return mesh_; }
  // "skin JOINT RANGES" lines in the order the joints were first skinned.
  std::string SkinLines() const {
    std::string text;
    for (const std::string& joint : order_) {
      text += "  skin " + Quoted(joint);
      for (const auto& [a, b] : ranges_.at(joint)) text += " " + std::to_string(a) + "-" + std::to_string(b - 1);
      text += "\n";
    }
    return text;
  }

 private:
  void Skin(int first) {
    const int last = mesh_.Vertices();
    if (last == first) return;
    auto [it, fresh] = ranges_.try_emplace(joint_);
    if (fresh) order_.push_back(joint_);
    if (!it->second.empty() && it->second.back().second == first)
      it->second.back().second = last;
    else
      it->second.push_back({first, last});
  }

  std::function<std::string(const std::string&)> dress_;
  MeshText mesh_;
  std::string joint_, material_;
  std::map<std::string, std::vector<std::pair<int, int>>> ranges_;
  std::vector<std::string> order_;
};

// Where a lathed ellipse reaches in depth at x (0 outside it).
float EllipseDepth(float x, float rx, float rz) {
  const float t = x / rx;
  return t >= 1 || t <= -1 ? 0 : rz * std::sqrt(1 - t * t);
}

// The rings of a stretched sphere's cap from latitude `lat0` to its top (degrees).
std::vector<Ring> Dome(float y, float rx, float ry, float rz, float lat0, int bands, float oz = 0) {
  std::vector<Ring> rings;
  for (int i = 0; i <= bands; ++i) {
    const float lat = (lat0 + (90 - lat0) * static_cast<float>(i) / static_cast<float>(bands)) * kPi / 180;
    const float c = i == bands ? 0 : std::cos(lat);
    rings.push_back({y + ry * std::sin(lat), rx * c, rz * c, 0, oz});
  }
  return rings;
}

enum class Kind { kSkater, kFighter, kGoalie, kReferee, kSkaterShadow, kRefereeShadow };

// The rest places of the family's joints relative to their parents (the pose's layout).
const std::map<std::string, V3>& RestOffsets() {
  static const std::map<std::string, V3> offsets = {
      {"Bip01 Pelvis", {0, 30, 0}},         {"Bip01 L Thigh", {4, -2, 0}},       {"Bip01 L Calf", {0, -14, 0}},
      {"Bip01 L Foot", {0, -12, 0}},        {"Bip01 R Thigh", {-4, -2, 0}},      {"Bip01 R Calf", {0, -14, 0}},
      {"Bip01 R Foot", {0, -12, 0}},        {"Bip01 Spine", {0, 4, 0}},          {"Bip01 Head", {0, 15, 0}},
      {"Bip01 L Clavicle", {3, 13, 0}},     {"Bip01 L UpperArm", {5, 0, 0}},     {"Bip01 L Forearm", {0, -11, 0}},
      {"Bip01 L Hand", {0, -10, 0}},        {"Bip01 R Clavicle", {-3, 13, 0}},   {"Bip01 R UpperArm", {-5, 0, 0}},
      {"Bip01 R Forearm", {0, -11, 0}},     {"Bip01 R Hand", {0, -10, 0}},       {"STICK", {0, -2, 0}},
      {"GSTICK", {0, -2, 0}},               {"PUCK", {0, -22.5f, -4}}};
  return offsets;
}

std::string Side(const char* left, int side) {
  std::string name = left;
  if (side < 0) name.replace(name.find(" L "), 3, " R ");
  return name;
}

// A skater's stick in the frame of the joint that holds it: the shaft from above the
// glove down to the heel, the blade reaching forward (-z) along the ice with a slight
// hook toward the puck's side, its bottom on the ice when the figure stands.
void Stick(FigureMesh& f) {
  f.Material("stick");
  f.Box({0, -9.4f, 0.1f}, {0.9f, 26.2f, 1.2f});
  f.Box({0, -22.6f, -2.1f}, {0.45f, 1.5f, 4.4f});
  f.Box({0.25f, -22.55f, -6.0f}, {0.45f, 1.6f, 3.6f});
}

void GoalieStick(FigureMesh& f) {
  f.Material("g_stick");
  f.Box({0, -6.8f, 0}, {0.9f, 17.5f, 1.2f});
  f.Box({0, -18.6f, -0.5f}, {0.55f, 7.5f, 2.8f});
  f.Box({0, -22.6f, -3.9f}, {0.55f, 1.8f, 9.6f});
}

void Body(FigureMesh& f, Kind kind, int n) {
  const bool goalie = kind == Kind::kGoalie, referee = kind == Kind::kReferee || kind == Kind::kRefereeShadow;
  const bool shadow = kind == Kind::kSkaterShadow || kind == Kind::kRefereeShadow;
  const int small = std::max(3, n - 2);  // hands, neck and boots: fewer sides than the limbs
  const std::string pants = referee ? "ref_pants" : "pants";

  // Hips: the hockey pants (the goalie's wider), the referee's trousers. The open ends of
  // the pants, thighs and sleeves are closed, so a bent figure shows no hole.
  f.Joint("Bip01 Pelvis");
  f.Material(pants);
  if (goalie)
    f.Lathe(0, 0, {{24.5f, 7.2f, 5.0f}, {30, 7.5f, 5.2f}, {34.5f, 6.7f, 4.6f}}, n, true, true);
  else if (referee)
    f.Lathe(0, 0, {{25, 5.6f, 3.9f}, {30, 5.8f, 4.0f}, {34.5f, 5.3f, 3.7f}}, n, true, true);
  else
    f.Lathe(0, 0, {{24.5f, 6.2f, 4.4f}, {30, 6.4f, 4.6f}, {34.5f, 5.6f, 4.0f}}, n, true, true);

  for (int side = 1; side >= -1; side -= 2) {
    const float x = 4.0f * static_cast<float>(side);
    f.Joint(Side("Bip01 L Thigh", side));
    if (goalie) {
      // Leg pads from the thigh over the knee to the skate, broad in front.
      f.Material("g_pads");
      f.Lathe(x, 0, {{17, 3.6f, 3.6f, 0, -0.5f}, {28, 3.4f, 3.4f, 0, -0.2f}}, n, false, true);
      f.Joint(Side("Bip01 L Calf", side));
      f.Lathe(x, 0,
              {{1.5f, 3.4f, 4.2f, 0, -1.2f}, {9, 3.6f, 4.0f, 0, -0.9f}, {16, 4.0f, 4.3f, 0, -0.8f},
               {18.5f, 3.2f, 3.4f, 0, -0.6f}},
              n, true, true);
    } else {
      f.Material(pants);
      if (referee)
        f.Lathe(x, 0, {{16.5f, 2.3f, 2.3f}, {28, 2.7f, 2.7f}}, n, false, true);
      else
        f.Lathe(x, 0, {{16.5f, 2.7f, 2.7f}, {28, 3.0f, 3.0f}}, n, false, true);
      // The shin pad under the sock: a knee in front, narrowing to the boot.
      f.Joint(Side("Bip01 L Calf", side));
      f.Material(referee ? pants : side > 0 ? "l_sock" : "r_sock");
      f.Lathe(x, 0, {{3.5f, 1.6f, 1.7f}, {11, 2.2f, 2.3f, 0, -0.2f}, {17.5f, 2.4f, 2.5f, 0, -0.4f}}, n);
    }
    // The skate: a boot on a blade that runs past the toe and the heel.
    f.Joint(Side("Bip01 L Foot", side));
    f.Material("skates");
    f.Lathe(x, 0, {{1.2f, 1.8f, 2.8f, 0, -1.0f}, {3.2f, 1.9f, 2.6f, 0, -0.7f}, {5.2f, 1.7f, 2.0f}}, small, true);
    f.Box({x, 0.6f, -1.1f}, {0.5f, 1.2f, 8.6f});
  }

  // The trunk under the jersey, widening to the shoulder pads that round its top.
  f.Joint("Bip01 Spine");
  const std::vector<std::string> stripes = {"ref_black", "ref_white"};
  struct Trunk {
    Ring waist, chest, top;
    float padY, padX, padH, padZ;
  };
  const Trunk trunk = goalie    ? Trunk{{33.5f, 6.8f, 4.6f}, {40, 7.6f, 5.0f}, {46.5f, 8.4f, 5.2f}, 46.5f, 9.6f, 3.4f, 5.6f}
                      : referee ? Trunk{{33.5f, 5.3f, 3.6f}, {40, 5.8f, 3.8f}, {46.5f, 6.3f, 4.0f}, 46.5f, 7.0f, 2.6f, 4.3f}
                                : Trunk{{33.5f, 5.6f, 3.7f}, {40, 6.2f, 4.0f}, {46.5f, 7.0f, 4.3f}, 46.2f, 8.7f, 3.5f, 4.9f};
  const std::string body = goalie ? "g_chest" : "front";
  f.Material(referee ? "ref_black" : body);
  f.Lathe(0, 0, {trunk.waist, trunk.chest, trunk.top}, referee && !shadow ? 14 : n, false, false, -1, -1,
          referee && !shadow ? stripes : std::vector<std::string>{});
  f.Material(goalie ? "g_chest" : referee ? "ref_black" : "shoulder");
  f.Lathe(0, 0, Dome(trunk.padY, trunk.padX, trunk.padH, trunk.padZ, -25, n > 4 ? 3 : 2), n, true);
  if (!referee && !shadow) {
    // The name and number: a panel across the back, clear of the trunk and the pads.
    auto depth = [&](float x, float y) {
      const Trunk& t = trunk;
      const Ring& lo = y < t.chest.y ? t.waist : t.chest;
      const Ring& hi = y < t.chest.y ? t.chest : t.top;
      const float k = std::clamp((y - lo.y) / (hi.y - lo.y), 0.0f, 1.0f);
      float d = EllipseDepth(x, lo.rx + (hi.rx - lo.rx) * k, lo.rz + (hi.rz - lo.rz) * k);
      const float lat = (y - t.padY) / t.padH;
      if (lat > -0.43f && lat < 1) {
        const float c = std::sqrt(1 - lat * lat);
        d = std::max(d, EllipseDepth(x, t.padX * c, t.padZ * c));
      }
      return d;
    };
    f.Material("back");
    f.Panel(5.5f, n >= 8 ? 6 : 4, {34.15f, 40, 44.2f, 46.5f, 47.65f}, 0.3f, true, depth, kBackPart);
  }

  // Neck, head, face and helmet (the goalie's mask, the referee's black helmet).
  f.Joint("Bip01 Head");
  f.Material("face___neck");
  f.Lathe(0, 0, {{47.5f, 1.7f, 1.7f}, {50.5f, 1.6f, 1.6f}}, small);
  f.Lathe(0, 0, {{49.4f, 1.5f, 1.7f, 0, -0.4f}, {51, 2.4f, 2.7f, 0, -0.3f}, {53.4f, 2.5f, 2.8f, 0, -0.2f}}, n, true);
  if (!shadow && !referee) {
    f.Material("s_face");
    auto face = [](float x, float y) {
      // The head's front at that height (the picture's edges kept on the front of a
      // narrow chin).
      const float k = std::clamp((y - 49.4f) / 1.6f, 0.0f, 1.0f), rx = 1.5f + 0.9f * k;
      return EllipseDepth(std::clamp(x, -0.9f * rx, 0.9f * rx), rx, 1.7f + 1.0f * k) + 0.3f;
    };
    f.Panel(2.1f, n >= 8 ? 4 : 2, {49.8f, 51, 53.4f}, 0.12f, false, face, {0, 0, 1, 1});
  }
  const std::string helmet = goalie ? "g_mask" : referee ? "ref_black" : "s_helmet";
  f.Material(helmet);
  const float helmetY = 52.6f;
  f.Lathe(0, 0, Dome(helmetY, goalie ? 3.5f : 3.2f, 3.1f, goalie ? 3.9f : 3.6f, 0, n > 4 ? 3 : 2, 0.3f), n);
  // The helmet's sides and back reach down over the ears and the nape; the goalie's
  // mask comes round to the chin.
  const float low = goalie ? 49.2f : 50.2f;
  const int around = std::max(2, (n * 2 + 2) / 3);
  f.Lathe(0, 0, {{low, goalie ? 3.3f : 3.1f, goalie ? 3.8f : 3.5f, 0, 0.3f}, {helmetY, goalie ? 3.5f : 3.2f, goalie ? 3.9f : 3.6f, 0, 0.3f}},
          around, false, false, -125, 125);
  if (goalie) f.FrontStrip(0.3f, 3.3f, 3.8f, 49.0f, 50.4f, -55, 55, 3);

  // Arms: sleeves over the elbow pads, then the glove's cuff and the glove; fighters
  // have dropped their gloves, the goalie has a catching glove and a blocker.
  for (int side = 1; side >= -1; side -= 2) {
    const float x = 8.0f * static_cast<float>(side);
    const std::string sleeve = referee ? "ref_black" : goalie ? "g_chest" : side > 0 ? "l_arm" : "r_arm";
    const std::vector<std::string> sleeveStripes = referee && !shadow ? stripes : std::vector<std::string>{};
    const float w = goalie ? 0.6f : 0;
    f.Joint(Side("Bip01 L UpperArm", side));
    f.Material(sleeve);
    f.Lathe(x, 0, {{36.5f, 1.9f + w, 1.9f + w}, {42, 2.0f + w, 2.1f + w}, {47.0f, 2.2f + w, 2.3f + w}}, n, false, true,
            -1, -1, sleeveStripes);
    if (referee && !shadow) {
      f.Material("ref_band");
      f.Lathe(x, 0, {{42.6f, 2.15f, 2.25f}, {44.4f, 2.2f, 2.3f}}, n);
    }
    f.Joint(Side("Bip01 L Forearm", side));
    f.Material(sleeve);
    const bool gloved = kind == Kind::kSkater || kind == Kind::kSkaterShadow || goalie;
    f.Lathe(x, 0, {{gloved ? 29.5f : 27.2f, 1.7f + w, 1.7f + w}, {36.8f, 1.9f + w, 1.9f + w}}, n, false, false, -1, -1,
            sleeveStripes);
    if (kind == Kind::kSkater || kind == Kind::kSkaterShadow) {
      f.Material("s_glove");
      f.Lathe(x, 0, {{27.6f, 2.1f, 2.1f}, {29.6f, 2.3f, 2.3f}, {31.2f, 1.85f, 1.85f}}, n);
    }
    f.Joint(Side("Bip01 L Hand", side));
    if (goalie && side > 0) {
      // The catching glove: a broad mitt opening forward.
      f.Material("g_pads");
      f.Lathe(x + 0.6f, 0,
              {{21.4f, 1.4f, 2.4f, 0, -0.8f}, {24, 2.8f, 3.6f, 0, -1.0f}, {27, 2.9f, 3.4f, 0, -0.7f}, {29.2f, 2.3f, 2.4f}},
              n, true, true);
    } else if (goalie) {
      // The blocker: a board on the back of the stick hand, and the glove inside it.
      f.Material("g_pads");
      f.Lathe(x, 0, {{23.8f, 1.8f, 2.0f}, {26, 2.2f, 2.3f}, {29.2f, 2.4f, 2.4f}}, small, true);
      f.Box({x - 2.5f, 25.4f, -0.3f}, {1.2f, 7.6f, 5.4f});
    } else if (gloved) {
      f.Material("s_glove");
      f.Lathe(x, 0, {{23.3f, 1.6f, 1.8f, 0, -0.3f}, {25.4f, 2.1f, 2.2f, 0, -0.2f}, {27.7f, 2.0f, 1.9f}}, small, true);
    } else {
      f.Material("fist");
      f.Lathe(x, 0, {{23.8f, 1.4f, 1.5f, 0, -0.2f}, {25.2f, 1.7f, 1.8f, 0, -0.1f}, {27.3f, 1.6f, 1.6f}}, small, true, true);
    }
  }
  if (kind == Kind::kSkaterShadow) {
    // The shadow keeps its stick in its body: drawn in the stick joint's rest place.
    f.Joint("STICK");
    f.Material("shadow");
    f.Box({-8, 24 - 9.4f, 0.1f}, {0.9f, 26.2f, 1.2f});
    f.Box({-8, 24 - 22.6f, -3.9f}, {0.45f, 1.5f, 8.0f});
  }
}

// A player sitting on the bench, facing -z with his skates on y = 0 and his seat about
// 18 units up, in units of a 55-unit figure scaled by `scale`: the trunk leans forward
// by `lean` degrees about the hips, the arms hang forward by `arms` degrees, and (with
// `stick`) a stick stands upright in the right glove. His face shows to the ice; seen
// from behind, the helmet covers the head and the collar the neck.
MeshText SeatedBody(float scale, float lean, float arms, bool stick) {
  FigureMesh f([](const std::string& m) { return m; });
  const int n = 6;
  const V3 up{0, 1, 0}, ahead{0, 0, -1};
  // Limbs of five sides (the sitters are seen from afar), closed at the far end.
  auto tube = [&](V3 a, V3 b, float ra, float rb) {
    const V3 d = b - a;
    const float length = std::sqrt(Dot(d, d));
    f.LatheAlong(a * scale, d * (1 / length), {{0, ra * scale, ra * scale}, {length * scale, rb * scale, rb * scale}}, 5,
                 false, true);
  };
  for (int side = 1; side >= -1; side -= 2) {
    const float x = 4.0f * static_cast<float>(side);
    f.Material("pants");
    tube({x, 18, 0}, {x, 18, -12}, 2.9f, 2.6f);
    f.Material(side > 0 ? "l_sock" : "r_sock");
    tube({x, 18, -12}, {x, 3.5f, -12.5f}, 2.3f, 1.7f);
    f.Material("s_skate");
    f.LatheAlong(V3{x, 0, -13} * scale, up, {{1.2f * scale, 1.8f * scale, 2.8f * scale, 0, -1.0f * scale},
                                             {4.6f * scale, 1.8f * scale, 2.2f * scale}},
                 n, true, true);
    f.Box(V3{x, 0.6f, -14.1f} * scale, V3{0.5f, 1.2f, 8.6f} * scale);
  }
  f.Material("pants");
  f.Lathe(0, 0, {{15.5f * scale, 6.0f * scale, 4.4f * scale}, {22 * scale, 5.6f * scale, 4.0f * scale}}, n, true);
  // The trunk leans forward by `lean` about the hips.
  const float t = lean * kPi / 180;
  const V3 spine = up * std::cos(t) + ahead * std::sin(t);
  const V3 hips{0, 18, 0};
  auto along = [&](float d) { return hips + spine * d; };
  auto ring = [&](float d, float rx, float rz) { return Ring{d * scale, rx * scale, rz * scale}; };
  f.Material("front");
  f.LatheAlong(hips * scale, spine, {ring(2, 5.6f, 3.7f), ring(9, 6.2f, 4.0f), ring(15.5f, 7.0f, 4.3f)}, n);
  f.Material("shoulder");
  std::vector<Ring> pads = Dome(15.2f, 8.7f, 3.5f, 4.9f, -25, 2);
  for (Ring& r : pads) r = ring(r.y, r.rx, r.rz);
  f.LatheAlong(hips * scale, spine, pads, n, true);
  f.Material("back");
  const V3 back = along(9) + Cross({1, 0, 0}, spine) * 4.35f;
  f.Box(back * scale, V3{9.5f, 11, 0.3f} * scale, lean);
  // The collar, the head with the face picture all round it, and the helmet over its
  // top, sides and back.
  f.Material("front");
  f.LatheAlong(hips * scale, spine, {ring(16.5f, 1.8f, 1.8f), ring(19.5f, 1.7f, 1.7f)}, n);
  // The face picture covers the front half of the head, the helmet's colour the back.
  const std::vector<Ring> head = {{18.4f * scale, 1.5f * scale, 1.7f * scale, 0, -0.4f * scale},
                                  {20 * scale, 2.4f * scale, 2.7f * scale, 0, -0.3f * scale},
                                  {22.4f * scale, 2.5f * scale, 2.8f * scale, 0, -0.2f * scale}};
  f.Material("face___neck");
  f.LatheAlong(hips * scale, spine, head, 3, false, false, 90, 270);
  f.Material("s_helmet");
  f.LatheAlong(hips * scale, spine, head, 3, false, false, -90, 90);
  f.Material("s_helmet");
  std::vector<Ring> dome = Dome(21.6f, 3.2f, 3.1f, 3.6f, 0, 2, 0.3f);
  for (Ring& r : dome) r = Ring{r.y * scale, r.rx * scale, r.rz * scale, 0, r.oz * scale};
  f.LatheAlong(hips * scale, spine, dome, n);
  f.LatheAlong(hips * scale, spine,
               {{18.9f * scale, 3.1f * scale, 3.5f * scale, 0, 0.3f * scale},
                {21.6f * scale, 3.2f * scale, 3.6f * scale, 0, 0.3f * scale}},
               4, false, false, -125, 125);
  // Arms hang from the shoulders, swung forward by `arms` degrees; gloves at the ends.
  const float a = arms * kPi / 180;
  const V3 hang = up * -std::cos(a) + ahead * std::sin(a);
  for (int side = 1; side >= -1; side -= 2) {
    const V3 shoulder = along(15) + V3{8.0f * static_cast<float>(side), 0, 0};
    const V3 elbow = shoulder + hang * 9, hand = shoulder + hang * 16;
    f.Material(side > 0 ? "l_arm" : "r_arm");
    tube(shoulder, elbow, 2.1f, 1.9f);
    tube(elbow, hand, 1.9f, 1.7f);
    f.Material("s_glove");
    tube(hand - hang * 1.5f, hand + hang * 2.5f, 2.2f, 1.8f);
    if (stick && side < 0) {
      f.Material("s_stick");
      f.Box(V3{hand.x, (hand.y + 1) / 2 + 6, hand.z} * scale, V3{1, hand.y + 12, 1} * scale);
    }
  }
  return f.Mesh();
}

// The skeleton statement: the family's joints with their rest places, then the skin.
std::string Skeleton(const std::string& name, Family family, const FigureMesh& f) {
  std::string text = "skeleton " + Quoted(name) + " geometry " + Quoted(name + "_body") + " {\n";
  const std::vector<JointSpec>& joints = FamilyJoints(family);
  for (const JointSpec& j : joints) {
    const V3 p = RestOffsets().at(j.name);
    text += "  joint " + Quoted(j.name);
    if (j.parent >= 0) text += " parent " + Quoted(joints[static_cast<size_t>(j.parent)].name);
    text += " position " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\n";
  }
  return text + f.SkinLines() + "}\n";
}

void FigureStatementHandler(RecipeReader& r, ChunkWriter&, recipe::ObjectTable&) {
  const std::string name = r.Name("figure name");
  if (!r.Ok()) return;
  Options o(r, "figure", {{"kind", Options::kName}, {"sides", Options::kCount, "6"}});
  if (!r.Ok()) return;
  const int sides = o.Count("sides");
  if (sides < 3) return r.Fail("a figure needs at least 3 sides");
  const std::string& kind = o.Name("kind");
  const std::map<std::string, std::pair<Kind, Family>> bodies = {
      {"skater", {Kind::kSkater, Family::kSkater}},
      {"fighter", {Kind::kFighter, Family::kSkater}},
      {"goalie", {Kind::kGoalie, Family::kGoalie}},
      {"referee", {Kind::kReferee, Family::kReferee}},
      {"skater_shadow", {Kind::kSkaterShadow, Family::kSkater}},
      {"referee_shadow", {Kind::kRefereeShadow, Family::kReferee}}};
  if (const auto b = bodies.find(kind); b != bodies.end()) {
    const bool shadow = b->second.first == Kind::kSkaterShadow || b->second.first == Kind::kRefereeShadow;
    FigureMesh f([shadow](const std::string& m) { return shadow ? std::string("shadow") : m; });
    Body(f, b->second.first, sides);
    r.Expand("figure", f.Mesh().Text(name + "_body") + Skeleton(name, b->second.second, f));
    return;
  }
  FigureMesh f([](const std::string& m) { return m; });
  if (kind == "stick") {
    Stick(f);
  } else if (kind == "goalie_stick") {
    GoalieStick(f);
  } else if (kind == "visor") {
    // A tinted band across the eyes, just outside the helmet's front (head joint frame).
    f.Material("visor");
    f.FrontStrip(0.3f, 3.45f, 3.85f, 2.9f, 4.3f, -70, 70, std::max(2, sides / 2));
  } else if (kind == "cage") {
    // Bars over the face opening of the goalie's mask.
    f.Material("cage");
    for (int k = -2; k <= 2; ++k) {
      const float a = static_cast<float>(k) * 22.0f;
      f.FrontStrip(0.3f, 3.6f, 4.0f, 0.1f, 5.4f, a - 2.5f, a + 2.5f, 1);
    }
    for (const float y : {1.3f, 2.8f, 4.3f}) f.FrontStrip(0.3f, 3.65f, 4.05f, y, y + 0.35f, -50, 50, 3);
  } else {
    return r.Fail("unknown figure kind '" + kind +
                  "' (skater, fighter, goalie, referee, skater_shadow, referee_shadow, stick, goalie_stick, visor, cage)");
  }
  r.Expand("figure", f.Mesh().Text(name));
}

}  // namespace

MeshText SeatedFigure(float scale, float lean, float arms, bool stick) { return SeatedBody(scale, lean, arms, stick); }

void RegisterFigureStatement() { recipe::RegisterStatement("figure", FigureStatementHandler); }

}  // namespace o3d::procedural
