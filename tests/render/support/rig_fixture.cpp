/*
 * Builds small model, picture and font files from plain numbers and opens a manifest over them.
 * Boxes and palettes go through the o3d chunk writers into two .o3d files, while templates, digits
 * and faces are filled with flat colours and saved as PNG or TGA. WriteRigFixture has to run
 * first; OpenRigManifest then loads art/manifest.txt by relative path, so the data root must
 * already point at the directory that was written. The pieces are tied together by name and
 * position, so material names, region rectangles and template fills must be changed together.
 */
#include "support/rig_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "o3d/mesh_build.h"
#include "o3d/o3d_writer.h"
#include "o3d/png_writer.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/geometry.h"
#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "render/manifest.h"

namespace render_test {

namespace {

namespace fs = std::filesystem;

// WriteTemplate's fills and the region files' rectangles are in these pixels. The fills have no
// bounds check, so a rectangle must end by x = 512 and y = 256, as the shadow region does with 448
// + 64.
constexpr int kTemplateW = 512, kTemplateH = 256;

// One joint of a rig: its parent, its offset from the parent, and the box skinned to
// it (size, centre in the joint's frame, material, and materials for the back (+z) and
// front (-z) faces when they differ).
struct Bone {
  const char* name;
  // An index into the rig's own joint list. The first joint gives 0, its own index; the others
  // name a joint listed before them.
  uint32_t parent;
  std::array<float, 3> offset;
  std::array<float, 3> size;
  std::array<float, 3> at;
  const char* material;
  // Null leaves that side in the box's own material.
  const char* backFace = nullptr;
  const char* frontFace = nullptr;
};

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A failed assertion returns from this helper alone: the test is marked as failed, but the caller
// goes on to its next file. The same holds for the other helpers here that assert, which is also
// why they return void.
void WritePng(const fs::path& path, const std::vector<uint32_t>& argb, int w, int h) {
  fs::create_directories(path.parent_path());
  std::string error;
  ASSERT_TRUE(o3d::WritePngFile(path.string(), argb, w, h, o3d::PngOptions{}, &error)) << error;
}

void WriteTga(const fs::path& path, uint32_t colour, int side) {
  fs::create_directories(path.parent_path());
  opal3d::tTrueColourImage image;
  ASSERT_TRUE(image.Allocate(side, side));
  image.Fill(colour);
  opal3d::tTgaImageHandler tga;
  ASSERT_EQ(tga.Write(image, path.string().c_str()), 1);
}

// A rig's skin and skeleton: one box per joint, 24 vertices each, in joint order.
void WriteRig(o3d::ChunkWriter& w, const std::string& name, const std::vector<Bone>& bones) {
  o3d::MeshBuilder mesh;
  o3d::SkeletonRecord s;
  s.name = name;
  // The mesh below is finished under this same name, which is what ties the skeleton to its skin.
  s.geometry = name + "_skin";
  for (size_t i = 0; i < bones.size(); ++i) {
    const Bone& b = bones[i];
    // Taken before AddBox, so that first + 2 and first + 3 are the back and front of the new box
    // and not sides of an earlier joint's.
    const size_t first = mesh.faces.size();
    mesh.AddBox(b.size, b.at, b.material);
    if (b.backFace) mesh.faces[first + 2].material = mesh.Intern(b.backFace);
    if (b.frontFace) mesh.faces[first + 3].material = mesh.Intern(b.frontFace);
    o3d::JointRecord j;
    j.name = b.name;
    j.flags = opal3d::kJointSkin;
    // Six sides of four vertices make 24 a box, so joint i draws from 24 * i: the head, joint 2,
    // starts at vertex 48. This holds only while one box is added per joint, in joint order. The
    // 16-bit field has room up to joint 1365.
    j.drawFirst = static_cast<int16_t>(24 * i);
    j.drawSecond = 24;
    j.restAngles = std::array<uint16_t, 3>{0, 0, 0};
    j.restPosition = b.offset;
    j.parent = b.parent;
    s.joints.push_back(j);
  }
  o3d::MeshRecord record;
  std::string error;
  ASSERT_TRUE(o3d::FinishMesh(s.geometry, mesh, &record, &error)) << error;
  o3d::WriteGeometryChunk(w, record);
  ASSERT_TRUE(o3d::WriteSkeletonChunk(w, s, &error)) << error;
}

void WriteBox(o3d::ChunkWriter& w, const std::string& name, std::array<float, 3> size, std::array<float, 3> at,
              const char* material) {
  o3d::MeshBuilder mesh;
  mesh.AddBox(size, at, material);
  o3d::MeshRecord record;
  std::string error;
  ASSERT_TRUE(o3d::FinishMesh(name, mesh, &record, &error)) << error;
  o3d::WriteGeometryChunk(w, record);
}

o3d::ImageRecord Solid(const std::string& name, int side, uint32_t rgb) {
  o3d::ImageRecord r;
  r.name = name;
  r.width = r.height = static_cast<uint16_t>(side);
  r.paletteBits = 1;
  r.palette = {rgb, 0xFFFFFF};
  // Index 0 everywhere gives one flat colour; the white palette entry goes unused.
  r.pixels.assign(static_cast<size_t>(side) * side, 0);
  return r;
}

// A skater's four joints; goalies and referees change materials and the hand joint.
std::vector<Bone> Skater(const char* hand, const char* body, const char* pants, const char* head) {
  // Offsets add up from the pelvis at height 30: the spine joint is at 34, the head at 50 and the
  // hand at (8, 38, 0). The head box, 6 high and centred 3 above its joint, therefore covers
  // heights 50 to 56. The back, face and glove materials are fixed here, so a rig that needs
  // others changes the returned list.
  return {
      {"Bip01 Pelvis", 0, {0, 30, 0}, {10, 8, 6}, {0, 0, 0}, pants},
      {"Bip01 Spine", 0, {0, 4, 0}, {12, 14, 7}, {0, 8, 0}, body, "back"},
      {"Bip01 Head", 1, {0, 16, 0}, {6, 6, 6}, {0, 3, 0}, head, nullptr, "s_face"},
      {hand, 1, {8, 4, 0}, {3, 3, 3}, {0, 0, 0}, "s_glove"},
  };
}

void WritePlayers(const fs::path& root) {
  const std::vector<uint8_t> bytes = [] {
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    for (const char* t : {"blob", "blob_sw", "icon_off", "icon_on", "fist", "t_default"})
      o3d::WriteImageChunk(w, 0x3010, Solid(t, 8, 0x808080));
    // Holds each material name that the rigs and boxes below use; a new name there needs an entry
    // here.
    const char* materials[] = {"front",  "back",  "pants",   "s_face",    "s_helmet", "s_glove",   "skates",
                               "stick",  "fist",  "g_chest", "g_pads",    "g_mask",   "ref_black", "ref_white",
                               "shadow", "visor", "cage",    "arrow_mat", "g_stick"};
    for (const char* m : materials) {
      o3d::MaterialRecord r(m);
      r.colour = 0xFFFFFF;
      o3d::WriteMaterialChunk(w, r);
    }
    WriteRig(w, "PC_Skater_LOD_1", Skater("STICK", "front", "pants", "s_helmet"));
    WriteRig(w, "PC_Skater_LOD_2", Skater("STICK", "front", "pants", "s_helmet"));
    WriteRig(w, "PC_Goalie_LOD_1", Skater("GSTICK", "g_chest", "g_pads", "g_mask"));
    std::vector<Bone> fighter = Skater("Bip01 R Hand", "front", "pants", "s_helmet");
    // Joint 3 is the hand, which Skater gives a glove.
    fighter[3].material = "fist";
    WriteRig(w, "PC_Fighter_LOD_1", fighter);
    std::vector<Bone> referee = Skater("Bip01 R Hand", "ref_white", "ref_black", "ref_black");
    // Without the two face overrides the shirt is white all round and the head black on every
    // side.
    referee[1].backFace = nullptr;
    referee[2].frontFace = nullptr;
    WriteRig(w, "PC_Referee_LOD_1", referee);
    std::vector<Bone> shadow = Skater("STICK", "shadow", "shadow", "shadow");
    // Drops the back and face materials, which would otherwise show on the silhouette's spine and
    // head.
    for (Bone& b : shadow) b.backFace = b.frontFace = nullptr;
    WriteRig(w, "Skater_Shadow", shadow);
    // The hand is last and no joint has it as parent, so it can go without renumbering: the
    // referee's shadow has three joints and 72 vertices against the skater's four and 96.
    shadow.pop_back();
    WriteRig(w, "referee_shadow", shadow);
    WriteBox(w, "skater_stick_lod_1", {1.5f, 1.5f, 24}, {0, -2, -10}, "stick");
    WriteBox(w, "skater_stick_lod_2", {1.5f, 1.5f, 24}, {0, -2, -10}, "stick");
    WriteBox(w, "goalie_stick_lod_1", {2, 2, 24}, {0, -2, -10}, "g_stick");
    // In the head joint's frame this spans z from -4 to -3, directly against the front of the head
    // box, whose face is at z = -3.
    WriteBox(w, "Visor", {6, 2, 1}, {0, 3, -3.5f}, "visor");
    WriteBox(w, "CAGE", {6, 5, 1}, {0, 3, -3.5f}, "cage");
    WriteBox(w, "arrow", {4, 4, 8}, {0, 0, 0}, "arrow_mat");
    w.EndChunk();
    return w.Take();
  }();
  WriteBytes(root / "art/players/players.o3d", bytes);
}

// Each region a colour of its own; the skates region keyed magenta on its left half.
void WriteTemplate(const fs::path& path, uint32_t body) {
  std::vector<uint32_t> argb(static_cast<size_t>(kTemplateW) * kTemplateH, 0xFF808080);
  auto fill = [&](int x, int y, int w, int h, uint32_t c) {
    // Row j is counted from the end of the array, so region row 0 lands in array row 255.
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) argb[static_cast<size_t>(kTemplateH - 1 - j) * kTemplateW + i] = c;
  };
  fill(0, 0, 256, 256, body);          // back
  fill(256, 0, 128, 128, body);        // front, g_chest
  fill(384, 0, 128, 128, 0xFF202028);  // pants, g_pads
  fill(256, 128, 64, 64, 0xFF303030);  // s_helmet, g_mask
  fill(320, 128, 64, 64, 0xFF404040);  // s_glove
  fill(384, 128, 64, 64, 0xFF101010);  // skates
  // Must follow the full skates fill, since it paints over the left 32 of its 64 columns.
  fill(384, 128, 32, 64, 0xFFFF00FF);
  fill(448, 128, 64, 64, 0xFF000000);  // shadow
  fill(256, 192, 64, 64, 0xFF101010);  // ref_black
  fill(320, 192, 64, 64, 0xFFF0F0F0);  // ref_white
  WritePng(path, argb, kTemplateW, kTemplateH);
}

// Digits 66 x 112 on magenta: digit d is a bar with d + 1 rungs, in the digit colour
// with a black edge.
void WriteNumbers(const fs::path& path, uint32_t digit) {
  // Five columns of 66 and two rows of 112. Digit 7 falls in column 2 of the second row, at x =
  // 132, y = 112.
  constexpr int W = 330, H = 224;
  std::vector<uint32_t> argb(static_cast<size_t>(W) * H, 0xFFFF00FF);
  auto fill = [&](int x, int y, int w, int h, uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) argb[static_cast<size_t>(H - 1 - j) * W + i] = c;
  };
  for (int d = 0; d < 10; ++d) {
    const int x = (d % 5) * 66, y = (d / 5) * 112;
    // The digit colour is inset by 4 pixels in this black block, which leaves the edge.
    fill(x + 8, y + 8, 50, 96, 0xFF000000);
    fill(x + 12, y + 12, 42, 88, digit);
    // Rungs are 4 high and 8 apart, so the last one of digit 9 covers y + 88 to y + 92, still
    // inside the coloured area that ends at y + 100. Counting the rungs tells which digit was
    // drawn.
    for (int k = 0; k <= d; ++k) fill(x + 20, y + 16 + 8 * k, 26, 4, 0xFF000000);
  }
  WritePng(path, argb, W, H);
}

// "A", "B" and "C" as 8 x 12 cells of a 32 x 16 picture (index 1 ink, 0 keyed out).
o3d::FontRecord Font(const char* name, const char* material) {
  o3d::FontRecord f;
  f.name = name;
  f.lineHeight = 12;
  if (material) f.material = material;
  f.picture.name = name;
  f.picture.width = 32;
  f.picture.height = 16;
  f.picture.paletteBits = 1;
  f.picture.palette = {0x000000, 0xFFFFFF};
  f.picture.pixels.assign(32 * 16, 0);
  for (int row = 0; row < 12; ++row)
    for (int x = 0; x < 24; ++x) {
      const int cell = x / 8, i = x % 8;
      // The three shapes differ so that a drawn letter can be recognised: A is a solid block six
      // columns wide, B two uprights under a two-row bar, and C a stripe on rows 0, 3, 6 and 9.
      const bool ink = cell == 0 ? (i > 0 && i < 7) : cell == 1 ? (i == 1 || i == 6 || row < 2) : (row % 3 == 0);
      // Rows are stored bottom first; the cells sit at the picture's top.
      f.picture.pixels[static_cast<size_t>(15 - row) * 32 + x] = ink ? 1 : 0;
    }
  for (int c = 0; c < 3; ++c) f.glyphs['A' + c] = {static_cast<uint32_t>(8 * c), 0, 8};
  // Starts at column 24, past the three cells, where no ink is set.
  f.glyphs[' '] = {24, 0, 4};
  // All ten digits share the cell of "A", so they look alike.
  for (int d = 0; d < 10; ++d) f.glyphs['0' + d] = {0, 0, 8};
  return f;
}

void WriteFonts(const fs::path& root) {
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  o3d::WriteFontChunk(w, Font("jersey_font", nullptr));
  o3d::WriteFontChunk(w, Font("14SW_BP.FON", nullptr));
  w.EndChunk();
  WriteBytes(root / "art/fonts/fonts.o3d", w.Take());
}

}  // namespace

const std::vector<std::string>& SkaterRegionNames() {
  // These are the distinct names in skater_region.txt, in order of first appearance; "back" is
  // listed there twice.
  static const std::vector<std::string> names = {"back",   "front",  "pants", "s_helmet",  "s_glove",
                                                 "skates", "shadow", "stick", "ref_black", "ref_white"};
  return names;
}

void WriteRigFixture(const fs::path& root) {
  WritePlayers(root);
  WriteFonts(root);
  const fs::path players = root / "art/players";
  // Each rectangle repeats a fill in WriteTemplate, except the stick's at (448, 192), which is not
  // painted and keeps the grey background.
  WriteText(players / "skater_region.txt",
            "0 back 0 0 256 256\n1 back 0 0 256 256\n1 front 256 0 128 128\n1 pants 384 0 128 128\n"
            "1 s_helmet 256 128 64 64\n1 s_glove 320 128 64 64\n1 skates 384 128 64 64\n"
            "1 shadow 448 128 64 64\n1 stick 448 192 64 64\n1 ref_black 256 192 64 64\n"
            "1 ref_white 320 192 64 64\n");
  WriteText(players / "goalie_region.txt", "1 g_chest 256 0 128 128\n1 g_pads 384 0 128 128\n1 g_mask 256 128 64 64\n");
  // Player and goalie templates of a side are painted alike; the region files give the areas
  // different names. The t7, home, t5 and away in the file names match the variables set in
  // OpenRigManifest.
  WriteTemplate(players / "jersey/t7homeplayer.png", RigColours::kHomeBody);
  WriteTemplate(players / "jersey/t7homegoalie.png", RigColours::kHomeBody);
  WriteTemplate(players / "jersey/t5awayplayer.png", RigColours::kAwayBody);
  WriteTemplate(players / "jersey/t5awaygoalie.png", RigColours::kAwayBody);
  WriteNumbers(players / "jersey/t7homenum.png", RigColours::kHomeDigit);
  WriteNumbers(players / "jersey/t5awaynum.png", RigColours::kAwayDigit);
  WriteTga(players / "faces/f_0042n.tga", RigColours::kFace42, 32);
  WriteTga(players / "faces/generic0n.tga", RigColours::kGenericFace, 32);
  // Has the same colour as generic0n.tga, so a drawn pixel cannot tell the two generic faces
  // apart.
  WriteTga(players / "faces/generic2n.tga", RigColours::kGenericFace, 32);
  WriteTga(players / "faces/fist0.tga", 0xFFE0B090, 16);
  WriteText(root / "art/manifest.txt", "[players]\nart/players/players.o3d\n[fonts]\nart/fonts/fonts.o3d\n");
}

std::unique_ptr<render::Manifest> OpenRigManifest() {
  auto m = std::make_unique<render::Manifest>(16);
  m->AddLoader(std::make_unique<opal3d::tTextureLoader>());
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  m->AddLoader(std::make_unique<opal3d::tGeometryLoader>());
  m->AddLoader(std::make_unique<opal3d::tSkeletonLoader>());
  auto imageFont = std::make_unique<opal3d::tImageFontLoader>();
  // Set before the loader is handed over, because the move leaves imageFont null.
  imageFont->passThrough = 1;
  m->AddLoader(std::move(imageFont));
  m->AddLoader(std::make_unique<opal3d::tFontLoader>());
  m->Load("art/manifest.txt");
  m->SetVariable("home", "t7");
  m->SetVariable("home_jersey", "home");
  m->SetVariable("away", "t5");
  m->SetVariable("away_jersey", "away");
  return m;
}

}  // namespace render_test
