// tymbank: builds a sound set (qsgio.wap and its K%07x.tym banks) from a
// manifest, or prints the manifest of built files back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "core/data_files.h"
#include "textsrc/text_source.h"
#include "tymbank/sound_bank.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error. The option list repeats the
// names tested in main, so both must change together.
constexpr const char* kHelp =
    "usage: tymbank [-o DIR] [--sources DIR] [--depfile FILE] MANIFEST\n"
    "       tymbank --dump FILE... [--wav-dir DIR]\n"
    "       tymbank --help\n"
    "\n"
    "Builds a sound set from its manifest into DIR (default: the manifest's folder):\n"
    "qsgio.wap from the output line and one K%07x.tym bank per level. WAVE sources\n"
    "are found beside the manifest, or in --sources DIR (where the build renders\n"
    "them). --depfile names the WAVE files read.\n"
    "--dump prints the manifest of built files (qsgio.wap and banks); with --wav-dir\n"
    "it writes each sample there as the WAVE its line names, so the printed\n"
    "manifest, saved in that folder, builds the same bytes again.\n"
    "\n"
    "Manifest lines:\n"
    "  output channels 2 rate 22050 bits 16 flags 0\n"
    "  bank set 0xFFFFFF\n"
    "  level 0\n"
    "  sample ID SOURCE [loop] [flags 3d|hardware] [refdist F] [class N]\n"
    "                   [envelope 2 A D R S] [nonresident]\n"
    "  SOURCE: wav \"file.wav\" | tone HZ MS | click MS | noise MS | silence MS\n";

// Exit status 2 marks a bad command line; work that fails returns 1.
int Usage(const std::string& why) {
  std::fprintf(stderr, "tymbank: %s\n%s", why.c_str(), kHelp);
  return 2;
}

// Builds the whole set in memory before the first file is written, so an error in the manifest or
// a WAVE leaves existing output as it was.
int Build(const std::string& manifest_path, std::string out_dir, const std::string& sources_dir,
          const std::string& depfile) {
  namespace fs = std::filesystem;
  std::string text, error;
  if (!textsrc::ReadFile(manifest_path, &text, &error)) {
    std::fprintf(stderr, "tymbank: %s\n", error.c_str());
    return 1;
  }
  tymbank::Manifest manifest;
  std::vector<std::string> warnings;
  const bool parsed = tymbank::ParseManifest(text, manifest_path, &manifest, &warnings, &error);
  // Printed before the result is tested, so warnings show even when parsing failed.
  for (const std::string& w : warnings) std::fprintf(stderr, "tymbank: warning: %s\n", w.c_str());
  if (!parsed) {
    std::fprintf(stderr, "tymbank: %s\n", error.c_str());
    return 1;
  }
  // WAVE sources are found beside the manifest, or in the sources folder.
  std::error_code ec;
  // Made absolute first because a bare file name has no parent path; this way it gives the current
  // folder.
  const fs::path manifest_dir = fs::absolute(fs::path(manifest_path), ec).parent_path();
  const fs::path wav_root = sources_dir.empty() ? manifest_dir : fs::absolute(fs::path(sources_dir), ec);
  // The file system must be set up before BuildSoundSet, since MakeSampleData opens WAVE files by
  // name through it.
  core::DataFileLocator::RecordStartup(wav_root.string(), "");
  core::InitFileSystem();
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> sources;
  if (!tymbank::BuildSoundSet(manifest, manifest_path, &files, &sources, &error)) {
    std::fprintf(stderr, "tymbank: %s\n", error.c_str());
    return 1;
  }
  if (out_dir.empty()) out_dir = manifest_dir.string();
  // The error code is not tested here; a folder that could not be made shows up as a failed write
  // below.
  fs::create_directories(out_dir, ec);
  // The map goes by name, so the K banks come before qsgio.wap. Files written before a failure
  // stay in place.
  for (const auto& [name, bytes] : files) {
    if (!textsrc::WriteFileAtomically((fs::path(out_dir) / name).string(), bytes, &error)) {
      std::fprintf(stderr, "tymbank: %s\n", error.c_str());
      return 1;
    }
  }
  if (!depfile.empty()) {
    // The first output stands for the set; the manifest and every WAVE read are its sources.
    std::string deps = (fs::path(out_dir) / files.begin()->first).string() + ": " + manifest_path;
    // Joined to the same root that the file system was given, so the paths name the files actually
    // read.
    for (const std::string& s : sources) deps += " " + (wav_root / s).string();
    deps += "\n";
    if (!textsrc::WriteFileAtomically(depfile, deps, &error)) {
      std::fprintf(stderr, "tymbank: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string out_dir, depfile, wav_dir, sources_dir;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so that the loop does not treat the value as an
    // input.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--dump") {
      dump = true;
    } else if (arg == "-o") {
      if (!value(&out_dir)) return Usage("-o needs a folder");
    } else if (arg == "--sources") {
      if (!value(&sources_dir)) return Usage("--sources needs a folder");
    } else if (arg == "--depfile") {
      if (!value(&depfile)) return Usage("--depfile needs a file");
    } else if (arg == "--wav-dir") {
      if (!value(&wav_dir)) return Usage("--wav-dir needs a folder");
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone - lands here too, so reading from standard input is not offered.
      return Usage("unknown option " + arg);
    } else {
      inputs.push_back(arg);
    }
  }
  // Decided after the whole command line is read, so --dump may stand before or after its files.
  if (dump) {
    if (inputs.empty()) return Usage("--dump needs a file");
    std::string text, error;
    // The folder must exist before DumpFiles writes the samples into it.
    if (!wav_dir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(wav_dir, ec);
    }
    if (!tymbank::DumpFiles(inputs, wav_dir, &text, &error)) {
      std::fprintf(stderr, "tymbank: %s\n", error.c_str());
      return 1;
    }
    // Printed once all files have been read, so a failed dump leaves no partial manifest on
    // stdout.
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (inputs.size() != 1) return Usage(inputs.empty() ? "no manifest" : "one manifest at a time");
  return Build(inputs[0], out_dir, sources_dir, depfile);
}
