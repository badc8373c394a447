/*
 * Exercises the recipe language in both directions, along with the chunk writer, the structure
 * check, the palette quantiser and the command line tool. Most tests turn recipe text into bytes
 * through Build, then pass those bytes to the dumper or the validator and compare text or bytes.
 * The tool tests write such bytes to a scratch directory and run the program on them, judging it
 * by its exit status and output. Files that the recipe builder would refuse are assembled with the
 * chunk writer directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "o3d/o3d_writer.h"
#include "o3d/recipe.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::ReadText;

// File names in the recipe resolve against the test source directory. A failed build is recorded
// as a test failure but does not stop the caller, which carries on with whatever bytes it got.
std::vector<uint8_t> Build(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(o3d::BuildRecipe(text, GLACIER_TEST_SOURCE_DIR, &bytes, &error)) << error;
  return bytes;
}

const std::string kGolden = std::string(GLACIER_TEST_SOURCE_DIR) + "/golden/";

}  // namespace

TEST(O3dRecipe, GoldenDumpOfTheSmallFixture) {
  auto bytes = Build(ReadText(kGolden + "small.recipe"));
  EXPECT_EQ(o3d::DumpTree(bytes), ReadText(kGolden + "small.dump"));
}

TEST(O3dRecipe, DumpRecipeRebuildsTheSameBytes) {
  std::vector<std::vector<uint8_t>> files = {
      Build(ReadText(kGolden + "small.recipe")),
      Build(ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/default.recipe")),
      // Malformed on purpose: sizes that lie, a cut header, bytes after the root.
      Build("chunk 0x3020 size 5 { }\n"),
      Build("root 0x0001 size 900\nchunk material { string \"m\" u32 0 chunk 0x3021 size 40 { u8 1 } }\n"),
      Build("chunk 0x3010 { string \"x\" u32 0 u16 1 u16 1 u16 9 }\nhex \"2030\"\ntrailing FFEE\n"),
      Build("chunk 0x3023 { f32 0.1 }\nchunk 0x3022 { u8 200 }\n"),
  };
  // A dump has to be lossless even for broken files: wrong sizes, cut headers and trailing bytes
  // must survive the trip to text and back. The float 0.1 must likewise be printed so that it
  // parses to the same four bytes.
  for (const auto& bytes : files) {
    std::string recipe = o3d::DumpRecipe(bytes);
    std::vector<uint8_t> again;
    std::string error;
    ASSERT_TRUE(o3d::BuildRecipe(recipe, ".", &again, &error)) << error << "\n" << recipe;
    EXPECT_EQ(again, bytes) << recipe;
  }
}

TEST(O3dRecipe, ErrorsNameTheLineAndColumn) {
  struct Case {
    // A std::string because the last case has a NUL inside its text; it passes the length 13,
    // where a plain C string would end after "material a".
    std::string text;
    const char* error;
  } cases[] = {
      {"texture t solid 4 4 0xFF\nbogus\n", "line 2: unknown statement 'bogus'"},
      {"texture t solid 0 4 0xFF\n", "line 1: sides must be 1 to 8192"},
      {"texture t solid 9000 4 0xFF\n", "line 1: bad width '9000'"},
      {"material m blend ONE NOPE\n", "line 1: unknown blend factor 'NOPE'"},
      {"chunk 0x3020 { u8 300 }\n", "line 1: bad u8 '300'"},
      {"chunk 0x3020 { u8 1\n", "line 2: missing '}'"},
      {"image i png missing.png\n", "line 1: cannot read PNG"},
      {"material \"unterminated\n", "line 1: unterminated string"},
      // Bad hex is refused the same in every place that takes hex.
      {"trailing zz\n", "line 1: bad hex 'zz'"},
      {"hex \"+1\"\n", "line 1: bad hex '+1'"},
      {"chunk 0x3020 { hex \" 1\" }\n", "line 1: bad hex ' 1'"},
      {"material m trailing 00\n", "line 1: unknown material option 'trailing'"},
      {std::string("material a\0b\n", 13), "line 1: name holds a NUL byte"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(o3d::BuildRecipe(c.text, "/nonexistent", &bytes, &error)) << c.text;
    // "line N: message" stands for "<recipe>:N:<column>: message".
    const std::string expected = c.error;
    const size_t colon = expected.find(": ");
    EXPECT_EQ(error.rfind("<recipe>:" + expected.substr(5, colon - 5) + ":", 0), 0u) << error;
    EXPECT_NE(error.find(expected.substr(colon)), std::string::npos) << error;
  }
}

// Keywords count only where a statement or option starts: "trailing" is a plain name here.
TEST(O3dRecipe, KeywordsCountOnlyWhereTheGrammarExpectsThem) {
  const std::vector<uint8_t> named = Build("material trailing colour 0xFF0000\n");
  const std::string tree = o3d::DumpTree(named);
  EXPECT_NE(tree.find("material size"), std::string::npos) << tree;
  EXPECT_NE(tree.find("name \"trailing\""), std::string::npos) << tree;
  EXPECT_EQ(o3d::ValidateStructure(named), "");
  // A chunk starts with a two-byte id and a four-byte little-endian size that counts the header
  // too. The last byte is widened first, since shifting a value of 128 or more by 24 would
  // overflow an int.
  const uint32_t root = named[2] | named[3] << 8 | named[4] << 16 | uint32_t(named[5]) << 24;
  EXPECT_EQ(root, named.size()) << "no bytes after the root chunk";
  // Hex digits may be quoted and of mixed case; the two bytes land at the very end, after the root
  // chunk.
  const std::vector<uint8_t> after = Build("trailing \"A0b1\"\n");
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[after.size() - 2], 0xA0);
  EXPECT_EQ(after.back(), 0xB1);
}

// Nesting is bounded: recipes and files deeper than the bound are refused with the depth,
// also far deeper ones that would exhaust the stack of a walk that recurses.
TEST(O3dRecipe, DeepNestingIsRefusedWithItsDepth) {
  // The bound itself, one past it, and a depth far beyond it. The messages searched for below
  // spell the bound out as 64.
  for (int depth : {o3d::kMaxChunkDepth, o3d::kMaxChunkDepth + 1, 20000}) {
    SCOPED_TRACE(depth);
    std::string text;
    for (int i = 0; i < depth; ++i) text += "chunk 0x3020 { string \"m\" u32 0\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    std::vector<uint8_t> bytes;
    std::string error;
    const bool built = o3d::BuildRecipe(text, ".", &bytes, &error);
    EXPECT_EQ(built, depth <= o3d::kMaxChunkDepth) << error;
    if (!built) {
      EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
    }

    // The writer is used directly because the recipe builder refuses the deeper texts, and the
    // readers need such files too. The root chunk does not count toward the depth: a root with 64
    // chunks nested inside it still passes.
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    for (int i = 0; i < depth; ++i) {
      w.BeginChunk(0x3020);
      w.String("m");
      w.U32(0);
    }
    for (int i = 0; i < depth; ++i) w.EndChunk();
    w.EndChunk();
    const std::vector<uint8_t> file = w.Take();
    const std::string fault = o3d::ValidateStructure(file);
    const std::string tree = o3d::DumpTree(file);
    // Even for a file that is too deep the recipe dump must return some text.
    EXPECT_FALSE(o3d::DumpRecipe(file).empty());
    if (depth <= o3d::kMaxChunkDepth) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find("nested deeper than 64"), std::string::npos) << fault;
      EXPECT_NE(tree.find("nested deeper than 64"), std::string::npos);
    }
  }
}

TEST(O3dQuantise, ExactPaletteTransparencyAndMedianCut) {
  // Few colours: exact, first-seen order; transparent pixels take index 255.
  auto small = o3d::Quantise("s", 0, 3, 1, {0xFF0000FF, 0x00123456, 0x80FF0000});
  // Two visible colours would fit in one bit, but index 255 for the transparent pixel needs eight.
  EXPECT_EQ(small.paletteBits, 8);
  // Palette entries drop the alpha byte, which goes to the separate alpha array: 0x80FF0000
  // becomes colour 0xFF0000 and alpha 128.
  EXPECT_EQ(small.palette[0], 0x0000FFu);
  EXPECT_EQ(small.palette[1], 0xFF0000u);
  EXPECT_EQ(small.pixels, (std::vector<uint8_t>{0, 255, 1}));
  EXPECT_EQ(small.alpha, (std::vector<uint8_t>{255, 0, 128}));
  auto opaque = o3d::Quantise("o", 0, 2, 1, {0xFF000000, 0xFFFFFFFF});
  EXPECT_EQ(opaque.paletteBits, 1);
  // With no pixel below full alpha, the array is left empty instead of being filled with 255.
  EXPECT_TRUE(opaque.alpha.empty());
  // 1024 colours: median cut to 256 entries, deterministic, close to the source.
  std::vector<uint32_t> many;
  // The largest product, 1023 * 1009 = 1032207, stays below the mask, so all 1024 colours differ.
  for (uint32_t i = 0; i < 1024; ++i) many.push_back(0xFF000000u | (i * 0x3F1u & 0xFFFFFF));
  auto a = o3d::Quantise("m", 0, 32, 32, many);
  auto b = o3d::Quantise("m", 0, 32, 32, many);
  EXPECT_EQ(a.palette, b.palette);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.palette.size(), 256u);
  // A full palette is not enough; the pixels must also make use of more than 200 of its entries.
  EXPECT_GT(std::set<uint8_t>(a.pixels.begin(), a.pixels.end()).size(), 200u);
}

TEST(O3dWriter, SizesAreFilledInAndChecksReport) {
  o3d::ChunkWriter w;
  w.BeginChunk(0x3020);
  w.BeginChunk(0x3021);
  w.U8(1);
  w.EndChunk();
  w.EndChunk();
  auto bytes = w.Take();
  // The inner chunk is a 6-byte header and one byte, 7 in all; the outer one is 6 + 7 = 13.
  // Offsets 2 and 8 are the low bytes of the two sizes.
  ASSERT_EQ(bytes.size(), 13u);
  EXPECT_EQ(bytes[2], 13);
  EXPECT_EQ(bytes[8], 7);
  o3d::ChunkWriter bad;
  bad.BeginChunk(1);
  bad.String(std::string(300, 'x'));
  EXPECT_FALSE(bad.Error().empty());
  o3d::ChunkWriter open;
  open.BeginChunk(1);
  // Taking the bytes while a chunk is open is reported through Error().
  open.Take();
  EXPECT_EQ(open.Error(), "unclosed chunk");
  EXPECT_EQ(o3d::FindSchema("material")->id, 0x3020);
  EXPECT_EQ(o3d::FindSchema(0x3013)->name, std::string("alpha"));
}

namespace {

int RunTool(const std::string& args, std::string* err) {
  return support::RunProgram(std::string(GLACIER_O3DTOOL) + " " + args, err);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// tool opens it. Binary mode keeps newline bytes unchanged.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(O3dTool, CheckAcceptsSoundFilesAndNamesTheFault) {
  support::ScratchDir scratch;
  const std::string dir = scratch.str();
  auto good = Build(ReadText(std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/default.recipe"));
  std::string err;
  WriteBytes(dir + "/check_good.o3d", good);
  EXPECT_EQ(RunTool("check " + dir + "/check_good.o3d", &err), 0) << err;

  // The root still declares the full length, so the fault is reported at the root, offset 0.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 300);
  WriteBytes(dir + "/check_cut.o3d", cut);
  EXPECT_EQ(RunTool("check " + dir + "/check_cut.o3d", &err), 2);
  EXPECT_NE(err.find("at offset 0"), std::string::npos) << err;

  auto bad = Build("texture t solid 2 2 0xFF0000\n"
                   "chunk 0x3010 { string \"x\" u32 0 u16 4 u16 4 u16 9 chunk 0x3012 { hex \"00\" } }\n");
  // The first child begins after the 6-byte root header and has its size at bytes 8 to 11. The
  // second begins where it ends: a first chunk of 100 bytes would put it at 106.
  const uint32_t second = 6 + (bad[8] | bad[9] << 8 | bad[10] << 16 | uint32_t(bad[11]) << 24);
  WriteBytes(dir + "/check_bad.o3d", bad);
  EXPECT_EQ(RunTool("check " + dir + "/check_bad.o3d", &err), 2);
  EXPECT_NE(err.find("chunk 0x3010 at offset " + std::to_string(second)), std::string::npos) << err;

  EXPECT_EQ(RunTool("dump " + dir + "/check_good.o3d", &err), 0);
  // The offset depends on default.recipe: changing the size of anything ahead of this material
  // moves it.
  EXPECT_NE(err.find("@8383 0x3020 material"), std::string::npos) << err;
}

TEST(O3dTool, CheckStatsCountsWhatTheFileHolds) {
  support::ScratchDir scratch;
  const std::string path = scratch.str() + "/stats.o3d";
  // A cube (six quads), a flat square and a tree drawing both: its triangles are the
  // meshes' together, a quad counting two.
  WriteBytes(path, Build("texture tiny checker 2 2 1 0x000000 0xFF8000\n"
                         "material white colour 0xFFFFFF texture tiny\n"
                         "geometry cube material white box 1 1 1\n"
                         "geometry square material white grid 1 1 1 1\n"
                         "nodetree tree {\n  node a geometry cube draw\n  node b geometry square draw\n}\n"));
  std::string out;
  ASSERT_EQ(RunTool("check --stats " + path, &out), 0) << out;
  EXPECT_NE(out.find("textures 1, materials 1, geometries 2 (14 triangles), node trees 1 (2 nodes), skeletons 0"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("geometry cube 12 triangles\n"), std::string::npos) << out;
  EXPECT_NE(out.find("geometry square 2 triangles\n"), std::string::npos) << out;
  EXPECT_NE(out.find("nodetree tree 2 nodes 14 triangles\n"), std::string::npos) << out;
  // Without --stats the check prints nothing; a second file name is a usage error.
  EXPECT_EQ(RunTool("check " + path, &out), 0);
  // The variable held the statistics of the previous run, so this also relies on each run
  // replacing the text.
  EXPECT_EQ(out, "");
  // A usage error exits with 2, the same status as a faulty file.
  EXPECT_EQ(RunTool("check --stats " + path + " " + path, &out), 2);
}
