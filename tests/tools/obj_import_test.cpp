// OBJ import: vertices split on normals, polygons fanned, negative indices, uv kept,
// refusals with line and column; and a textured cube from OBJ drawn on the software
// driver from all six sides (cull on), plain and with `mirror z`.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "o3d/obj_import.h"
#include "o3d/png_writer.h"
#include "o3d/recipe.h"
#include "opal3d/geometry.h"
#include "software_view.h"
#include "support/scratch_dir.h"

namespace {

o3d::MeshBuilder Import(const std::string& text, std::vector<std::string>* notes = nullptr, bool mirror = false) {
  o3d::MeshBuilder mesh;
  o3d::ObjOptions options;
  options.name = "t.obj";
  options.material = "m";
  options.mirrorZ = mirror;
  std::string error;
  EXPECT_TRUE(o3d::ImportObj(text, options, &mesh, notes, &error)) << error;
  return mesh;
}

}  // namespace

TEST(ObjImport, SplitsPositionsOnNormalsFansPolygonsAndKeepsUv) {
  std::vector<std::string> notes;
  // Position 1 is used with two normals; the pentagon uses negative indices.
  const o3d::MeshBuilder mesh = Import(
      "# two faces\nmtllib x.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 0.5 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.5 0.25\n"
      "vn 0 0 1\nvn 0 1 0\n"
      "g left\nusemtl red\ns 1\n"
      "f 1/1/1 2/2/1 3/3/1\n"
      "f 1/4/2 3/3/2 4/2/2\n"
      "o right\n"
      "f -5//1 -4//1 -3//1 -2//1 -1//1\n",
      &notes);
  ASSERT_EQ(mesh.faces.size(), 5u);  // a triangle, a triangle, the pentagon as three
  // (1,n1) (2,n1) (3,n1) (1,n2) (3,n2) (4,n2) then (4,n1) (5,n1): one vertex per pair.
  ASSERT_EQ(mesh.vertices.size(), 8u);
  EXPECT_EQ(mesh.faces[0].corners[0].vertex, 0u);
  EXPECT_EQ(mesh.faces[1].corners[0].vertex, 3u);
  EXPECT_EQ(mesh.vertices[0].position, mesh.vertices[3].position);
  EXPECT_NE(*mesh.vertices[0].normal, *mesh.vertices[3].normal);
  // uv keep the file's own order and index.
  ASSERT_EQ(mesh.uv.size(), 4u);
  EXPECT_EQ(mesh.uv[3], (std::array<float, 2>{0.5f, 0.25f}));
  EXPECT_EQ(mesh.faces[1].corners[0].uv, 3u);
  EXPECT_EQ(mesh.faces[2].corners[0].uv, o3d::kNoUv);
  // The fan: (0 1 2) (0 2 3) (0 3 4) of the pentagon's corners.
  const uint32_t fan[3][3] = {{0, 1, 2}, {0, 2, 6}, {0, 6, 7}};
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.faces[2 + t].corners[k].vertex, fan[t][k]) << t << k;
  EXPECT_EQ(mesh.NameOf(mesh.faces[0].group), "left");
  EXPECT_EQ(mesh.NameOf(mesh.faces[4].group), "right");
  EXPECT_EQ(mesh.NameOf(mesh.faces[0].material), "red");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "t.obj:2:1: 'mtllib' ignored");
  EXPECT_EQ(notes[1], "t.obj:16:1: 's' ignored");

  // mirror z: z negated and the corners reversed.
  const o3d::MeshBuilder mirrored = Import("v 0 0 1\nv 1 0 1\nv 0 1 2\nvn 0 0 1\nf 1//1 2//1 3//1\n", nullptr, true);
  EXPECT_EQ(mirrored.vertices[0].position, (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ(*mirrored.vertices[0].normal, (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ(mirrored.faces[0].corners[0].vertex, 2u);
  EXPECT_EQ(mirrored.faces[0].corners[2].vertex, 0u);
}

TEST(ObjImport, MalformedFilesAreRefusedAtTheirLineAndColumn) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "t.obj:3:1: a face needs 3 or more corners, not 2"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 4\n", "t.obj:4:7: position index 4 out of range (3 read)"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 -4\n", "t.obj:4:7: position index -4 out of range"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n", "t.obj:4:3: position index 0 out of range"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/2 2/1 3/1\n", "t.obj:5:3: uv index 2 out of range (1 read)"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1//1 2//1 3//1\n", "t.obj:4:3: normal index 1 out of range (0 read)"},
      {"v 0 zero 0\n", "t.obj:1:5: bad number 'zero'"},
      {"v 0 0\n", "t.obj:1:6: 'v' takes 3 to 4 numbers"},
      {"vn 0 0 1 1\n", "t.obj:1:10: 'vn' takes 3 numbers"},
      {"l 1 2\n", "t.obj:1:1: unsupported OBJ statement 'l'"},
      {"usemtl\n", "t.obj:1:1: missing name after 'usemtl'"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1/x 2 3\n", "t.obj:4:3: bad uv index 'x'"},
  };
  for (const auto& c : cases) {
    o3d::MeshBuilder mesh;
    o3d::ObjOptions options;
    options.name = "t.obj";
    std::string error;
    EXPECT_FALSE(o3d::ImportObj(c.text, options, &mesh, nullptr, &error)) << c.text;
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
  }
}

namespace {

// A unit cube, each face a quad with uv (0,0) (1,0) (1,1) (0,1) counter-clockwise
// around its outward normal; written with z toward the viewer when mirrored.
std::string CubeObj(bool mirrored) {
  std::string text = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                     "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                     "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                     "vn 1 0 0\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\nvn 0 0 1\nvn 0 0 -1\n"
                     "usemtl marked\n";
  // Corners of each face in order, counter-clockwise seen from outside.
  const int faces[6][4] = {{6, 2, 3, 7}, {1, 5, 8, 4}, {8, 7, 3, 4}, {1, 2, 6, 5}, {5, 6, 7, 8}, {2, 1, 4, 3}};
  for (int f = 0; f < 6; ++f) {
    // Mirrored files have z toward the viewer: their faces wind the other way.
    text += "f";
    for (int k = 0; k < 4; ++k) {
      const int corner = mirrored ? 3 - k : k;
      text += " " + std::to_string(faces[f][corner]) + "/" + std::to_string(corner + 1) + "/" + std::to_string(f + 1);
    }
    text += "\n";
  }
  if (!mirrored) return text;
  // Negate every z: the mirrored import turns it back.
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (line.rfind("v ", 0) == 0 || line.rfind("vn ", 0) == 0) {
      const size_t last = line.rfind(' ');
      std::string z = line.substr(last + 1);
      z = z[0] == '-' ? z.substr(1) : (z == "0" ? z : "-" + z);
      line = line.substr(0, last + 1) + z;
    }
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// The rotation that turns the face of outward normal n toward the eye (-z in view)
// with `up` upward on the screen, then the cube 3 units ahead; view y points down.
opal3d::Matrix Facing(const std::array<float, 3>& n, const std::array<float, 3>& up) {
  const std::array<float, 3> a = {n[1] * up[2] - n[2] * up[1], n[2] * up[0] - n[0] * up[2], n[0] * up[1] - n[1] * up[0]};
  // Basis (a, up, n) goes to (1, 0, 0), (0, -1, 0) (screen up is view -y), (0, 0, -1).
  const std::array<float, 3>* basis[3] = {&a, &up, &n};
  const float target[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  opal3d::Matrix m;
  opal3d::MatrixIdentity(&m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += (*basis[k])[i] * target[k][j];
      m.m[i * 3 + j] = s;
    }
  m.m[9] = 0;
  m.m[10] = 0;
  m.m[11] = 3;
  return m;
}

void CheckCubeFromSixSides(bool mirrored) {
  support::ScratchDir scratch;
  // The texture: red in its (0,0) quarter (bottom left), blue elsewhere.
  std::vector<uint32_t> pixels(16 * 16, 0xFF0000FF);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(y) * 16 + x] = 0xFFFF0000;
  std::string error;
  ASSERT_TRUE(o3d::WritePngFile((scratch / "marked.png").string(), pixels, 16, 16, {}, &error)) << error;
  std::ofstream(scratch / "cube.obj") << CubeObj(mirrored);
  o3d::RecipeOptions options;
  options.name = "cube.recipe";
  options.directory = scratch.str();
  options.root = scratch.str();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(o3d::BuildRecipe(std::string("texture marked png marked.png\n"
                                           "material marked colour 0xFFFFFF texture marked\n"
                                           "geometry cube obj \"cube.obj\"") +
                                   (mirrored ? " mirror z" : "") + "\n",
                               options, &bytes, &error))
      << error;

  SoftwareView view;
  ASSERT_TRUE(view.Ready());
  ASSERT_EQ(view.Load(bytes), 0u);
  auto* cube = static_cast<opal3d::tGeometry*>(opal3d::g_Inventory.Find(opal3d::INVGEO, opal3d::NameToUid("cube")));
  ASSERT_NE(cube, nullptr);
  // Each side: its normal, the picture's up, and the cube corners where uv (0,0) and
  // (1,1) lie on that face.
  struct Side {
    std::array<float, 3> normal, up, uv00, uv11;
  };
  const Side sides[] = {
      {{1, 0, 0}, {0, 1, 0}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}},
      {{-1, 0, 0}, {0, 1, 0}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}},
      {{0, 1, 0}, {0, 0, -1}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}},
      {{0, -1, 0}, {0, 0, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
      {{0, 0, 1}, {0, 1, 0}, {-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
      {{0, 0, -1}, {0, 1, 0}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}},
  };
  for (const Side& s : sides) {
    SCOPED_TRACE(testing::Message() << "normal " << s.normal[0] << " " << s.normal[1] << " " << s.normal[2]);
    const opal3d::Matrix world = Facing(s.normal, s.up);
    view.Draw(world, [&] { cube->Draw(); });
    const auto centre = SoftwareView::Project(world, s.normal[0] * 0.5f, s.normal[1] * 0.5f, s.normal[2] * 0.5f);
    const auto red = SoftwareView::Project(world, s.uv00[0], s.uv00[1], s.uv00[2]);
    const auto blue = SoftwareView::Project(world, s.uv11[0], s.uv11[1], s.uv11[2]);
    auto sample = [&](std::pair<float, float> corner) {
      return view.At(static_cast<int>(centre.first + 0.5f * (corner.first - centre.first)),
                     static_cast<int>(centre.second + 0.5f * (corner.second - centre.second)));
    };
    const SoftwareView::Rgb atRed = sample(red), atBlue = sample(blue);
    EXPECT_GT(atRed.r, 20);
    EXPECT_LT(atRed.b, 8);
    EXPECT_GT(atBlue.b, 20);
    EXPECT_LT(atBlue.r, 8);
  }
}

}  // namespace

TEST(ObjImport, TexturedCubeShowsEachOutsideFaceWithItsMarkedCorner) {
  if (!SoftwareView::Available()) GTEST_SKIP() << "the software render driver is not built";
  CheckCubeFromSixSides(false);
}

TEST(ObjImport, MirroredCubeFileShowsTheSameFaces) {
  if (!SoftwareView::Available()) GTEST_SKIP() << "the software render driver is not built";
  CheckCubeFromSixSides(true);
}
