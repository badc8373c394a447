// The art project: the manifest writer and its refusals, foreach, the depfile, the
// recipe front end (include, defines, paths kept inside the project, file:line:column
// errors, sprites), and the default project built twice to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "o3d/art_project.h"
#include "o3d/font_build.h"
#include "o3d/png_writer.h"
#include "o3d/recipe.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the o3dtool program with the arguments as one string and leaves what it printed in out. The
// result is the exit status: the tests below expect 0 for a good build and 2 for a refused one.
int RunTool(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_O3DTOOL) + " " + args, out);
}

using support::ReadText;

// Makes the parent folders first, because a stream opened for writing creates a file but not its
// folder. The unnamed stream closes at the end of its statement, so the text is on disk before a
// tool started next reads it.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The last path matches neither output line, yet the project must parse. Its variables have no
// value at build time, while a plain path without an output is an error in Refusals.
const char kSmallProject[] =
    "# two outputs\n"
    "output art/a.o3d a.recipe\n"
    "output art/sub/b.o3d b.recipe\n"
    "\n"
    "[default]\n"
    "art/a.o3d\n"
    "# a comment\n"
    "\n"
    "[players]\n"
    "art/sub/b.o3d\n"
    "art/players/jersey/$(home)$(home_jersey)num.png\n";

}  // namespace

// The manifest keeps the order of sections and paths, puts a blank line before each header and
// leaves $(home) unexpanded. The output lines and the project's own comments do not reach it.
TEST(Manifest, SmallProjectGolden) {
  o3d::ArtProject project;
  std::string error;
  ASSERT_TRUE(o3d::ParseArtProject(kSmallProject, "small.project", &project, &error)) << error;
  EXPECT_EQ(o3d::ManifestText(project),
            "# The art of each part of the scene, by section. Written by o3dtool project.\n"
            "\n[default]\nart/a.o3d\n"
            "\n[players]\nart/sub/b.o3d\nart/players/jersey/$(home)$(home_jersey)num.png\n");
}

TEST(Manifest, Refusals) {
  const std::string outputs = "output art/a.o3d a.recipe\n";
  struct Case {
    std::string text;
    const char* error;
  };
  // Several rows sit one step past a limit: 32 characters against 31 for a section name, 512
  // against 511 for a path. The 480-letter row is just 4 + 480 + 7 = 491 characters as written,
  // and is refused because $(home) may expand to something longer. Columns count from 1: in
  // 'foreach team a.b' the stem follows 13 characters, hence 14.
  const Case cases[] = {
      {outputs + "[s]\n/art/a.o3d\n", "p:3:1: absolute path"},
      {outputs + "[s]\nart/../a.o3d\n", "p:3:1: 'art/../a.o3d' must not hold"},
      {outputs + "[s]\nart\\a.o3d\n", "p:3:1: backslash"},
      {outputs + "[s]\nart/$(team).o3d\n", "p:3:1: unknown variable 'team'"},
      {outputs + "[" + std::string(32, 's') + "]\n", "p:2:2: section names are 1 to 31 characters"},
      {outputs + "[s]\n" + std::string(512, 'a') + "\n", "p:3:1: path longer than 511"},
      {outputs + "[s]\nart/" + std::string(480, 'a') + "$(home)\n", "p:3:1: path may expand past 511"},
      {outputs + "[s]\nart/b.o3d\n", "p:3:1: 'art/b.o3d' names no output"},
      {outputs + "output art/a.o3d b.recipe\n", "p:2:8: output 'art/a.o3d' twice"},
      {"output ../a.o3d a.recipe\n", "p:1:8: '../a.o3d' must not hold"},
      {"foreach team a.b\nend\n", "p:1:14: stem 'a.b'"},
      {"foreach team a\noutput x.o3d x.recipe\n", "p:1:1: foreach without end"},
      {"[s\n", "p:1:1: section header without ']'"},
      {"bogus\n", "p:1:1: unknown statement 'bogus'"},
  };
  for (const Case& c : cases) {
    o3d::ArtProject project;
    std::string error;
    EXPECT_FALSE(o3d::ParseArtProject(c.text, "p", &project, &error)) << c.text;
    // rfind from position 0 can match just at the start, so this is a starts-with test. A row may
    // give the first part of a message and leave its ending free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(ArtProject, ForeachBuildsOnePerStemAndTheDepfileNamesEverySource) {
  support::ScratchDir scratch;
  const fs::path src = scratch / "src";
  // Two kinds of variable meet here. ${team} is replaced during the build, giving a red and a blue
  // output, and team=${team} hands the value on to the recipe. $(home) has to survive into the
  // manifest as written.
  WriteText(src / "art.project",
            "foreach team red blue\n"
            "output art/teams/${team}.o3d team.recipe team=${team}\n"
            "end\n"
            "output art/fonts.o3d fonts.recipe\n"
            "[teams]\n"
            "art/teams/$(home).o3d\n"
            "[fonts]\n"
            "art/fonts.o3d\n");
  // The picture's name uses ${team} in the recipe itself, and the material's name uses it inside
  // the included file, so the dump below can show that a define reaches both.
  WriteText(src / "team.recipe", "include \"common/materials.inc\"\nimage logo_${team} png logo.png\n");
  WriteText(src / "common/materials.inc", "material jersey_${team} colour 0x102030\n");
  WriteText(src / "fonts.recipe", "font F DejaVuSans.ttf 10 bitmap bytes 0x41-0x43\n");
  std::string error;
  // Four pixels for a 2 x 2 picture. The recipe loads it as a real source, so it must exist before
  // the tool runs and must later appear in the depfile.
  ASSERT_TRUE(o3d::WritePngFile((src / "logo.png").string(), std::vector<uint32_t>(4, 0xFF00FF00), 2, 2,
                                o3d::PngOptions{}, &error))
      << error;
  const fs::path out = scratch / "out";
  std::string text;
  ASSERT_EQ(RunTool("project " + (src / "art.project").string() + " --out " + out.string() + " --stats --depfile " +
                        (scratch / "art.d").string(),
                    &text),
            0)
      << text;
  for (const char* file : {"art/teams/red.o3d", "art/teams/blue.o3d", "art/fonts.o3d", "art/manifest.txt"})
    EXPECT_TRUE(fs::exists(out / file)) << file;
  // --stats: the three .o3d files and the manifest, with the bytes written.
  const uint64_t o3dBytes = fs::file_size(out / "art/teams/red.o3d") + fs::file_size(out / "art/teams/blue.o3d") +
                            fs::file_size(out / "art/fonts.o3d");
  // The byte count is right-aligned in 11 columns after the file count, so the padding is 11 less
  // the number of digits: a total of 4000 would get 7 spaces. The sizes are read from disk because
  // they depend on what the build wrote.
  EXPECT_NE(text.find("o3d           3 " + std::string(11 - std::to_string(o3dBytes).size(), ' ') +
                      std::to_string(o3dBytes)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("manifest      1 "), std::string::npos) << text;
  EXPECT_NE(text.find("all           4 "), std::string::npos) << text;
  std::string dump;
  // Looks inside the second stem's file. Names ending in _red here would mean that the first
  // stem's value was carried over.
  ASSERT_EQ(RunTool("dump " + (out / "art/teams/blue.o3d").string(), &dump), 0);
  EXPECT_NE(dump.find("\"jersey_blue\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"logo_blue\""), std::string::npos) << dump;
  EXPECT_NE(ReadText(out / "art/manifest.txt").find("[teams]\nart/teams/$(home).o3d\n"), std::string::npos);

  const std::string depfile = ReadText(scratch / "art.d");
  // The manifest is the target of the depfile's rule and has to come first, before the colon. It
  // stands for the whole project there, rather than each .o3d having a rule of its own.
  EXPECT_EQ(depfile.rfind((out / "art/manifest.txt").string() + ":", 0), 0u) << depfile;
  // The sources include ones that art.project does not name itself: the included file, the picture
  // and the font, which is found in the font directory. A source left out would let a build system
  // skip a rebuild after that file changed.
  for (const std::string& source :
       {(src / "art.project").string(), (src / "team.recipe").string(), (src / "common/materials.inc").string(),
        (src / "logo.png").string(), (src / "fonts.recipe").string(), o3d::FontDirectory() + "/DejaVuSans.ttf"})
    EXPECT_NE(depfile.find(source), std::string::npos) << source << "\n" << depfile;
}

TEST(ArtProject, StatsSumEachOutputKindAndNameItsSlowestFile) {
  // Times a binary fraction holds exactly, so the sums print the same in any rounding mode.
  const std::vector<o3d::OutputTime> times = {
      {"art/a.o3d", 1000, 0.5},  {"art/faces/f.TGA", 20, 0.125}, {"art/b.o3d", 3000, 1.25},
      {"art/c.png", 7, 0.375},   {"art/faces/g.tga", 40, 0.25},  {"art/manifest.txt", 90, 0.125},
  };
  // The kind comes from the extension whatever its case, so f.TGA and g.tga share a row: 20 + 40 =
  // 60 bytes, 0.125 + 0.25 = 0.375 seconds, with g.tga the slowest at 0.250. The manifest has a
  // row of its own instead of one for txt.
  EXPECT_EQ(o3d::ProjectStatsText(times),
            "kind      files       bytes  seconds  slowest\n"
            "o3d           2        4000    1.750  art/b.o3d (1.250)\n"
            "tga           2          60    0.375  art/faces/g.tga (0.250)\n"
            "png           1           7    0.375  art/c.png (0.375)\n"
            "manifest      1          90    0.125  art/manifest.txt (0.125)\n"
            "all           6        4157    2.625  art/b.o3d (1.250)\n");
  // With no outputs the total row remains, with zeros and nothing in the slowest column, since
  // there is no file to name.
  EXPECT_EQ(o3d::ProjectStatsText({}), "kind      files       bytes  seconds  slowest\nall           0           0    0.000\n");
}

TEST(ArtProject, FailedBuildsNameTheRecipeAndLeaveNothingHalfWritten) {
  support::ScratchDir scratch;
  const fs::path src = scratch / "src";
  // The first recipe is good and the second is not, so the project fails although one of its
  // outputs can be built.
  WriteText(src / "art.project", "output art/a.o3d a.recipe\noutput art/b.o3d b.recipe\n[s]\nart/a.o3d\n");
  WriteText(src / "a.recipe", "material a\n");
  WriteText(src / "b.recipe", "material b\n  image x png ../../outside.png\n");
  std::string text;
  EXPECT_EQ(RunTool("project " + (src / "art.project").string() + " --out " + (scratch / "out").string(), &text), 2);
  // The message points at the path rather than at the statement: two spaces and 'image x png '
  // take 14 columns, so the path starts at 15.
  EXPECT_NE(text.find("b.recipe:2:15: path '../../outside.png' leaves the project's folder"), std::string::npos)
      << text;
  // No manifest may appear after a failure, even though the section names just art/a.o3d, whose
  // recipe is good. The next check covers the temporary name used while the failed output is
  // written.
  EXPECT_FALSE(fs::exists(scratch / "out/art/manifest.txt"));
  EXPECT_FALSE(fs::exists(scratch / "out/art/b.o3d.tmp"));
}

TEST(ArtProject, ScoreboardPicturesOfTheWrongSizeAreRefused) {
  support::ScratchDir scratch;
  const fs::path src = scratch / "src";
  // The size is left to the defines on the output line, so one recipe serves each row of the
  // table.
  WriteText(src / "pic.recipe", "picture solid ${w} ${h} 0x000000\n");
  // The required size depends on the output's folder and name. number.tga must be 200 x 32 under
  // art/stadium/jumbo, while the same name under art/elsewhere may be 3 x 3.
  struct Case {
    const char* output;
    const char* size;
    const char* error;  // empty: written
  } cases[] = {
      {"art/stadium/jumbo/number.tga", "w=200 h=32", ""},
      {"art/stadium/jumbo/number.tga", "w=200 h=31", "needs this picture at 200 x 32, not 200 x 31"},
      {"art/stadium/jumbo/abc_sp.tga", "w=512 h=64", "needs this picture at 512 x 128, not 512 x 64"},
      {"art/stadium/jumbo/numberY.tga", "w=180 h=30", ""},
      {"art/elsewhere/number.tga", "w=3 h=3", ""},
  };
  for (const Case& c : cases) {
    // Replaces the project of the row before, but the out folder is kept. number.tga from the
    // first row may still lie there when the second is refused, so the checks use the exit status
    // and the message, not whether the file exists.
    WriteText(src / "art.project", std::string("output ") + c.output + " pic.recipe " + c.size + "\n");
    std::string text;
    const int status =
        RunTool("project " + (src / "art.project").string() + " --out " + (scratch / "out").string(), &text);
    if (*c.error) {
      EXPECT_EQ(status, 2) << c.output << " " << c.size;
      EXPECT_NE(text.find(c.error), std::string::npos) << text;
    } else {
      EXPECT_EQ(status, 0) << c.output << " " << c.size << ": " << text;
    }
  }
}

TEST(Recipe, FrontEndErrorsNameFileLineAndColumn) {
  support::ScratchDir scratch;
  WriteText(scratch / "inc/bad.inc", "material m\n  bogus\n");
  // Includes itself, so without a depth limit the reading would not end. The name is looked up
  // beside the including file: there is no deep.inc in the scratch folder itself, just in inc.
  WriteText(scratch / "inc/deep.inc", "include \"deep.inc\"\n");
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string inc = (scratch / "inc").string();
  // An error inside an included file names that file by its full path, not the 'r' of the outer
  // recipe. Columns mark the word at fault: m_${team} starts at 10. For the missing height the
  // column is 20, one past the end of the 19-character line, where the number was expected.
  const Case cases[] = {
      {"material m_${team}\n", "r:1:10: 'team' is not defined"},
      {"include \"missing.inc\"\n", "r:1:1: cannot read 'missing.inc'"},
      {"include \"../x.inc\"\n", "r:1:1: path '../x.inc' leaves the project's folder"},
      {"include \"/etc/passwd\"\n", "r:1:1: path '/etc/passwd' must be relative"},
      {"include \"inc/bad.inc\"\n", (fs::path(inc) / "bad.inc").string() + ":2:3: unknown statement 'bogus'"},
      {"include \"inc/deep.inc\"\n", "includes nested deeper than 16"},
      {"sprite s design 640\n", "r:1:20: bad design height"},
  };
  for (const Case& c : cases) {
    o3d::RecipeOptions options;
    options.name = "r";
    // Includes are looked up from directory, while root is the folder that paths may not leave.
    // Both are the scratch folder here, so a single '..' is already outside.
    options.directory = scratch.str();
    options.root = scratch.str();
    // Some other name is defined, so the first row fails because team is missing from the defines
    // and not because there are none.
    options.defines = {{"colour", "0xFF"}};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(o3d::BuildRecipe(c.text, options, &bytes, &error)) << c.text;
    // Searches the whole message, unlike the starts-with test in Refusals, because the nesting row
    // gives no file or line.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(Recipe, SpriteStatementLoadsAsASprite) {
  o3d::RecipeOptions options;
  // Fills ${w}, so the picture is 40 x 20 while the design size stays 320 x 240. The different
  // numbers let the checks below tell the two widths apart.
  options.defines = {{"w", "40"}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(
      o3d::BuildRecipe("material glass blend SRC_ALPHA INV_SRC_ALPHA\n"
                       "sprite logo design 320 240 material glass solid ${w} 20 0xFF0000\n",
                       options, &bytes, &error))
      << error;
  platform::SetLogQuiet(true);
  // The engine has to be running before the art is loaded, and is shut down at the end of the
  // test. The recorder takes the place of a real renderer.
  o3dtool::StartEngineOnRecorder();
  o3dtool::ArtLoaders art;
  // The loader list ends with a null pointer, which has to stay last.
  opal3d::tInventoryLoader* list[] = {&art.material, &art.sprite, &art.null, nullptr};
  ASSERT_EQ(opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0), 0u);
  // The inventory is searched by section and hashed name. The cast is unchecked, so the section
  // must be the one that belongs to the sprite loader.
  auto* sprite =
      static_cast<opal3d::tSprite*>(opal3d::g_Inventory.Find(art.sprite.Section(), opal3d::NameToUid("logo")));
  ASSERT_NE(sprite, nullptr);
  opal3d::SetScreenScaling(0);
  EXPECT_EQ(sprite->GetWidth(), 40);
  EXPECT_EQ(sprite->GetDesignWidth(), 320);
  uint32_t source = 0, dest = 0;
  sprite->GetMaterial()->GetShader()->GetBlendFactors(&source, &dest);
  // 6 and 7 are the engine's values for the recipe's SRC_ALPHA and INV_SRC_ALPHA, in source and
  // destination order.
  EXPECT_EQ(source, 6u);
  EXPECT_EQ(dest, 7u);
  // Screen state, engine and log setting are shared by the whole process, so they are put back for
  // the tests that run after this one.
  opal3d::ResetScreenState2D();
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
}

TEST(ArtDeterminism, DefaultProjectBuildsTwiceToTheSameBytes) {
  support::ScratchDir scratch;
  const std::string project = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/art/art.project";
  std::string text;
  // Two separate out folders, so the second build starts from nothing and cannot pass by leaving
  // the first one's files in place.
  ASSERT_EQ(RunTool("project " + project + " --out " + (scratch / "one").string(), &text), 0) << text;
  ASSERT_EQ(RunTool("project " + project + " --out " + (scratch / "two").string(), &text), 0) << text;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "one")) {
    if (!entry.is_regular_file()) continue;
    // The path relative to the first folder finds the file's twin in the second.
    const fs::path other = scratch / "two" / fs::relative(entry.path(), scratch / "one");
    EXPECT_EQ(ReadText(entry.path()), ReadText(other)) << entry.path();
    ++files;
  }
  // Guards against a loop that compared next to nothing: an empty folder would otherwise pass.
  EXPECT_GE(files, 6);
  // Line ends must be a bare newline on whichever platform builds the art, or the bytes would
  // differ between them.
  EXPECT_EQ(ReadText(scratch / "one/art/manifest.txt").find('\r'), std::string::npos);
}
