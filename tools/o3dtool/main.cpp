// o3dtool: builds .o3d art files from recipes, dumps them, and checks them with
// the engine's own loaders.
//   o3dtool build <recipe> -o <file.o3d|file.tga|file.png> [-D name=value]...
//   o3dtool project <art.project> --out <folder> [--depfile <file>] [--stats]
//   o3dtool dump [--recipe] <file.o3d>
//   o3dtool check [--stats] <file.o3d>
//   o3dtool convert <in.png|in.tga> <out.png|out.tga>
//   o3dtool check-manifest <manifest.txt> [--var name=value]... [--section name]... [--expect <file>]
//   o3dtool photos <players.tsv>... --out <data folder> [--stamp <file>]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "o3d/art_project.h"
#include "o3d/png_writer.h"
#include "o3d/procedural/procedural.h"
#include "o3d/recipe.h"
#include "o3dtool/art_stats.h"
#include "o3dtool/check_manifest.h"
#include "o3dtool/player_photos.h"
#include "o3dtool/recorder_engine.h"
#include "o3dtool/sheet.h"
#include "o3dtool/team_art.h"
#include "opal3d/art_file.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "platform/log.h"

namespace {

// First in the list: remembers which top-level chunk is being offered, so a
// refusal can be reported with its id and offset. Takes nothing.
struct Tracker : opal3d::tInventoryLoader {
  uint32_t Load(opal3d::tChunkReader* chunk, uint32_t*) override {
    id = chunk->GetId();
    offset = chunk->GetStart();
    // The answer "not mine" passes the chunk on to the next loader in the list.
    return opal3d::kLoadNotMine;
  }
  // Both fields are overwritten by each chunk offered, so after a load they describe the last one;
  // they stay 0 if none was offered.
  uint32_t id = 0;
  uint32_t offset = 0;
};

// Shared by Usage(), which prints it on stderr, and by --help, which prints it on stdout.
constexpr const char* kUsage =
    "usage: o3dtool build <recipe> -o <file.o3d|file.tga|file.png> [--root <folder>] [-D name=value]...\n"
    "         (paths in the recipe may not leave the root, by default the recipe's folder)\n"
    "       o3dtool project <art.project> --out <folder> [--depfile <file>] [--stats]\n"
    "         (--stats then prints the build's time per output kind: files, bytes, seconds,\n"
    "         the slowest file)\n"
    "       o3dtool dump [--recipe] <file.o3d>\n"
    "       o3dtool check [--stats] <file.o3d>\n"
    "         (loads it with the engine's loaders; --stats then counts its textures, materials,\n"
    "         meshes with their triangles, node trees and skeletons with their nodes)\n"
    "       o3dtool convert <in.png|in.tga> <out.png|out.tga>\n"
    "       o3dtool team-art <layout.txt> --team <id> --texts <team_texts.tsv> --out <data folder>\n"
    "         [--stamp <file> --depfile <file>]\n"
    "         (one team's jerseys, back numbers, logo and scoreboard movie from its colours)\n"
    "       o3dtool photos <players.tsv>... --out <data folder> [--stamp <file>]\n"
    "         (the player card's photo of every player of the league's skaters and goalies\n"
    "         files: art/Fe/photos/c_NNNN.png, his face drawn from his id, weight and age;\n"
    "         the stamp, written last, marks the step done)\n"
    "       o3dtool sheet --out <folder> [--data <folder>]\n"
    "         (review sheets of the default figures, clips, arena and props, drawn by the\n"
    "         software driver;\n"
    "         the data folder holding art/ defaults to the one beside the tool's bin/)\n"
    "       o3dtool check-manifest <manifest.txt> [--var name=value]... [--section name]... [--expect <file>]\n"
    "         (the data root is the folder above the manifest's folder; --var names and values\n"
    "         are [A-Za-z0-9_-], 1 to 31 characters; expect lines: section inventory-section name)\n";

// A command line o3dtool does not know: the usage on stderr, exit 2.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// An empty file is a success with an empty vector, so a caller that cannot use one has to test for
// it, as Check does. When the file cannot be opened, *out is left as it was.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Build(const std::string& recipePath, const std::string& outPath, const std::map<std::string, std::string>& defines,
          const std::string& root) {
  // The options point at `warnings` and `picture` in this frame, so both must stay alive until
  // BuildRecipeFile returns.
  o3d::RecipeOptions options;
  // For "art/arm.txt" this is "art". A bare "arm.txt" has an empty parent, which becomes "."
  // below.
  const std::string folder = std::filesystem::path(recipePath).parent_path().string();
  // Paths in the recipe stay inside its own folder, or inside the art folder it belongs to.
  options.root = !root.empty() ? root : folder.empty() ? "." : folder;
  options.defines = defines;
  std::vector<std::string> warnings;
  options.warnings = &warnings;
  o3d::LoosePicture picture;
  // The output's path decides what is built. A null options.picture means an art file, and the
  // same pointer chooses the writer below.
  if (o3d::IsLoosePicturePath(outPath)) options.picture = &picture;
  std::vector<uint8_t> bytes;
  std::string error;
  const bool built = o3d::BuildRecipeFile(recipePath, options, &bytes, &error);
  // Printed before the result is looked at, so a failed build shows its warnings too.
  for (const std::string& w : warnings) std::fprintf(stderr, "o3dtool: %s\n", w.c_str());
  // The || stops at a failed build, so nothing is written then and `error` still holds the build's
  // own message.
  if (!built || (options.picture ? !o3d::WriteLoosePicture(outPath, picture, &error)
                                 : !o3d::WriteFileAtomically(outPath, bytes.data(), bytes.size(), &error))) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

int Project(const std::string& projectPath, const std::string& outFolder, const std::string& depfile, bool stats) {
  std::vector<std::string> sources;
  std::string error;
  std::vector<std::string> warnings;
  std::vector<o3d::OutputTime> times;
  // Times are gathered only for --stats; without it a null pointer is passed.
  const bool built =
      o3d::BuildArtProject(projectPath, outFolder, &sources, &error, &warnings, stats ? &times : nullptr);
  for (const std::string& w : warnings) std::fprintf(stderr, "o3dtool: %s\n", w.c_str());
  if (!built) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  // Reached only after a successful build, so a failed one leaves an earlier depfile as it was.
  if (!depfile.empty()) {
    // The manifest stands as the depfile's one target for the whole output folder, with the
    // sources the build collected as its dependencies.
    const std::string target = (std::filesystem::path(outFolder) / "art/manifest.txt").string();
    const std::string text = o3d::DepfileText(target, sources);
    if (!o3d::WriteFileAtomically(depfile, text.data(), text.size(), &error)) {
      std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
      return 2;
    }
  }
  if (stats) std::fputs(o3d::ProjectStatsText(times).c_str(), stdout);
  return 0;
}

// team-art LAYOUT --team ID --texts TSV --out DATA [--stamp FILE --depfile FILE]: the
// stamp is the build step's output, written last; the depfile names it and every source.
int TeamArt(const std::vector<std::string>& args) {
  std::map<std::string, std::string> named;
  // Options come in pairs from index 2, after the command and the layout. A repeated option
  // overwrites its own entry, which leaves the map smaller than the number of pairs.
  for (size_t i = 2; i + 1 < args.size(); i += 2) named[args[i]] = args[i + 1];
  // With 10 arguments there must be (10 - 2) / 2 = 4 entries; if --team was given twice the map
  // holds 3 and the usage is printed. count() is 0 or 1 here, so comparing the two counts demands
  // both --stamp and --depfile or neither.
  if (args.size() % 2 != 0 || !named.count("--team") || !named.count("--texts") || !named.count("--out") ||
      named.count("--stamp") != named.count("--depfile") || named.size() != (args.size() - 2) / 2)
    return Usage();
  for (const auto& [key, value] : named)
    if (key != "--team" && key != "--texts" && key != "--out" && key != "--stamp" && key != "--depfile") return Usage();
  char* end = nullptr;
  const long team = std::strtol(named["--team"].c_str(), &end, 10);
  // "12x" leaves `end` on the 'x' and is refused. An empty text leaves it on the terminator, as a
  // good number does, so it needs its own test. A number too large for long comes back as the
  // largest long and fails the range test.
  if (*end != 0 || named["--team"].empty() || team < 0 || team > 255) return Usage();
  std::vector<std::string> sources;
  std::string error;
  if (o3dtool::WriteTeamArt(args[1], named["--texts"], static_cast<int>(team), named["--out"], &sources, &error) != 0) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  if (named.count("--stamp")) {
    const std::string text = o3d::DepfileText(named["--stamp"], sources);
    // The depfile goes first: if it cannot be written, the || skips the stamp and the step does
    // not look done. The stamp is an empty file, so its presence and time are all it tells.
    if (!o3d::WriteFileAtomically(named["--depfile"], text.data(), text.size(), &error) ||
        !o3d::WriteFileAtomically(named["--stamp"], "", 0, &error)) {
      std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
      return 2;
    }
  }
  return 0;
}

// Checks the chunk structure first, then loads the bytes into a fresh engine with the loaders
// listed below. Returns 0 when both pass, else 2.
int Check(const std::string& path, bool stats) {
  std::vector<uint8_t> bytes;
  // An empty file is reported in the same words as one that cannot be opened.
  if (!ReadFile(path, &bytes) || bytes.empty()) {
    std::fprintf(stderr, "o3dtool: cannot read %s\n", path.c_str());
    return 2;
  }
  // An empty string means no fault. This runs before the engine starts, so the early returns above
  // and below need no shutdown.
  std::string fault = o3d::ValidateStructure(bytes);
  if (!fault.empty()) {
    std::fprintf(stderr, "o3dtool: %s: %s\n", path.c_str(), fault.c_str());
    return 2;
  }
  platform::SetLogQuiet(true);
  // Lives until the function returns, so the text read after the shutdown holds the shutdown's
  // messages as well.
  platform::LogCapture log;
  o3dtool::StartEngineOnRecorder();
  o3dtool::ArtLoaders art;
  Tracker tracker;
  // The tracker must stay first: a loader ahead of it could take a chunk unseen, and the error
  // would then name an earlier one. The null pointer ends the list.
  opal3d::tInventoryLoader* loaders[] = {&tracker,       &art.texture,  &art.material,  &art.geometry,
                                         &art.skeleton,  &art.nodeTree, &art.drawList,  &art.animation,
                                         &art.texCoords, &art.colours,  &art.vertex,    &art.textureFlip,
                                         &art.visibility, &art.group,
                                         &art.image,     &art.sprite,   &art.imageFont, &art.font,
                                         &art.null,      nullptr};
  uint32_t result = opal3d::LoadArtFile(loaders, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  // CountInventory reads the live inventory, so the text has to be made before ShutdownEngine. It
  // stays empty without --stats or after a refusal.
  const std::string counts = stats && result == 0 ? o3dtool::FormatArtStats(o3dtool::CountInventory()) : std::string();
  opal3d::ShutdownEngine();
  platform::SetLogQuiet(false);
  // The loaders' warnings say why a payload was refused.
  const std::string warnings = log.Text();
  // Shown after a successful load too. The text goes through "%s" so that a percent sign in it is
  // not taken as a format.
  if (!warnings.empty()) std::fprintf(stderr, "%s", warnings.c_str());
  // The tracker still holds the last chunk offered, which is where the loading stopped.
  if (result != 0) {
    std::fprintf(stderr, "o3dtool: %s: chunk 0x%04X at offset %u: the loader refused its payload\n", path.c_str(),
                 tracker.id, tracker.offset);
    return 2;
  }
  // Without --stats there is nothing to write, so a good file passes in silence.
  std::fwrite(counts.data(), 1, counts.size(), stdout);
  return 0;
}

// "tga" asks the TGA handler and any other extension asks the PNG handler; the handler itself
// decides what matches.
bool EndsWith(const std::string& path, const char* extension) {
  opal3d::tTgaImageHandler tga;
  opal3d::tPngImageHandler png;
  return std::string(extension) == "tga" ? tga.MatchesExtension(path.c_str()) : png.MatchesExtension(path.c_str());
}

// Reads a picture through the engine's readers and writes it as a 32-bit TGA
// (the engine's writer) or an RGBA PNG, by the output's extension.
int Convert(const std::string& in, const std::string& out) {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  std::string error;
  // The input is read before the output's extension is looked at, so a bad input is reported first
  // when both are wrong.
  if (!o3d::ReadPictureFile(in, &width, &height, &argb, &error)) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  if (EndsWith(out, "png")) {
    if (!o3d::WritePngFile(out, argb, width, height, o3d::PngOptions{}, &error)) {
      std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
      return 2;
    }
    return 0;
  }
  if (EndsWith(out, "tga")) {
    opal3d::tTrueColourImage image;
    // The image must have its size before the copy, which writes straight into its pixel buffer.
    image.Allocate(width, height);
    std::copy(argb.begin(), argb.end(), image.GetPixels32());
    if (!opal3d::tTgaImageHandler().Write(image, out.c_str())) {
      std::fprintf(stderr, "o3dtool: cannot write %s\n", out.c_str());
      return 2;
    }
    return 0;
  }
  std::fprintf(stderr, "o3dtool: %s: the output must end in .png or .tga\n", out.c_str());
  return 2;
}

// photos TSV... --out DATA [--stamp FILE]
int Photos(const std::vector<std::string>& args) {
  std::vector<std::string> sources;
  std::string out, stamp;
  // Sources and options may be mixed in any order; what is not an option is taken as a source.
  for (size_t i = 1; i < args.size(); ++i) {
    // An option with no value after it, or an empty one, fails this test and is then refused by
    // the next branch, because it starts with "--".
    if ((args[i] == "--out" || args[i] == "--stamp") && i + 1 < args.size() && !args[i + 1].empty()) {
      std::string& value = args[i] == "--out" ? out : stamp;
      // A value already set means the option was given twice.
      if (!value.empty()) return Usage();
      value = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return Usage();
    } else {
      sources.push_back(args[i]);
    }
  }
  if (sources.empty() || out.empty()) return Usage();
  std::string error;
  // The || chain writes the stamp only after the photos have succeeded, so a failed run does not
  // mark the step done.
  if (o3dtool::WritePlayerPhotos(sources, out, &error) != 0 ||
      (!stamp.empty() && !o3d::WriteFileAtomically(stamp, "", 0, &error))) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs ahead of the commands, so what it registers is there when build or project reads a
  // recipe.
  o3d::procedural::RegisterStatements();
  // Drops the program's name, so args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  // Also answers "o3dtool check --help". Help that was asked for goes to stdout with exit 0,
  // unlike the usage after a mistake.
  if (args[0] == "--help" || args[0] == "-h" || (args.size() == 2 && args[1] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The first four places are fixed: command, recipe, "-o" and output. Pairs of option and value
  // follow from index 4.
  if (args[0] == "build" && args.size() >= 4 && args[2] == "-o") {
    std::map<std::string, std::string> defines;
    std::string root;
    for (size_t i = 4; i < args.size(); i += 2) {
      // A second --root, or an empty one, falls through to the -D test below and ends in the
      // usage.
      if (args[i] == "--root" && i + 1 < args.size() && root.empty() && !args[i + 1].empty()) {
        root = args[i + 1];
        continue;
      }
      // The first '=' splits the pair: "-D size=3=4" defines "size" as "3=4". An option without a
      // value gives npos and is refused, as is an empty name; an empty value is allowed.
      const size_t eq = i + 1 < args.size() ? args[i + 1].find('=') : std::string::npos;
      if (args[i] != "-D" || eq == std::string::npos || eq == 0) return Usage();
      // When a name is defined twice the later value wins.
      defines[args[i + 1].substr(0, eq)] = args[i + 1].substr(eq + 1);
    }
    return Build(args[1], args[3], defines, root);
  }
  if (args[0] == "project" && args.size() >= 4 && args[2] == "--out") {
    std::string depfile;
    bool stats = false;
    // Steps by one, because --stats stands alone while --depfile takes its value with ++i. Giving
    // either twice prints the usage.
    for (size_t i = 4; i < args.size(); ++i) {
      if (args[i] == "--stats" && !stats)
        stats = true;
      else if (args[i] == "--depfile" && depfile.empty() && i + 1 < args.size() && !args[i + 1].empty())
        depfile = args[++i];
      else
        return Usage();
    }
    return Project(args[1], args[3], depfile, stats);
  }
  if (args[0] == "dump" && (args.size() == 2 || (args.size() == 3 && args[1] == "--recipe"))) {
    std::vector<uint8_t> bytes;
    // The file comes last in both forms, with or without --recipe.
    const std::string& path = args.back();
    if (!ReadFile(path, &bytes)) {
      std::fprintf(stderr, "o3dtool: cannot read %s\n", path.c_str());
      return 2;
    }
    std::string text = args.size() == 3 ? o3d::DumpRecipe(bytes) : o3d::DumpTree(bytes);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (args[0] == "check" && args.size() == 2) return Check(args[1], false);
  if (args[0] == "check" && args.size() == 3 && args[1] == "--stats") return Check(args[2], true);
  // Eight is the least that can work: the command, the layout and three required pairs. TeamArt
  // checks the rest.
  if (args[0] == "team-art" && args.size() >= 8) return TeamArt(args);
  if (args[0] == "sheet" && (args.size() == 3 || args.size() == 5) && args[1] == "--out") {
    if (args.size() == 5 && args[3] != "--data") return Usage();
    std::string data = args.size() == 5 ? args[4] : std::string();
    if (data.empty()) {
      std::error_code ec;
      // This link names the running program on Linux. For "/opt/tool/bin/o3dtool" two parents up
      // is "/opt/tool", so the data folder is "/opt/tool/data". If the link cannot be read, the
      // path is empty and the result is "data" under the working folder.
      const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      data = (exe.parent_path().parent_path() / "data").string();
    }
    return o3dtool::WriteSheets(data, args[2]);
  }
  if (args[0] == "convert" && args.size() == 3) return Convert(args[1], args[2]);
  if (args[0] == "photos") return Photos(args);
  // A first argument that starts with "--" is not taken for the manifest and falls through to the
  // usage.
  if (args[0] == "check-manifest" && args.size() >= 2 && args[1].rfind("--", 0) != 0) {
    o3dtool::CheckManifestOptions options;
    options.manifest = args[1];
    for (size_t i = 2; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) return Usage();
      const std::string& value = args[i + 1];
      if (args[i] == "--var") {
        // The first '=' splits the pair. In "team=a=b" the value would be "a=b", which is refused
        // because '=' is not an allowed character.
        const size_t eq = value.find('=');
        if (eq == std::string::npos || !o3dtool::IsManifestVariableValue(value.substr(0, eq)) ||
            !o3dtool::IsManifestVariableValue(value.substr(eq + 1))) {
          std::fprintf(stderr, "o3dtool: --var %s: name and value must be [A-Za-z0-9_-], 1 to 31 characters\n",
                       value.c_str());
          return Usage();
        }
        options.variables.emplace_back(value.substr(0, eq), value.substr(eq + 1));
      } else if (args[i] == "--section") {
        // May be given several times; the sections are loaded in this order. --expect is taken
        // once, and a second one prints the usage.
        options.sections.push_back(value);
      } else if (args[i] == "--expect" && options.expect.empty()) {
        options.expect = value;
      } else {
        return Usage();
      }
    }
    return o3dtool::CheckManifest(options);
  }
  // Reached by an unknown command, and by a known one whose arguments do not fit its form above.
  return Usage();
}
