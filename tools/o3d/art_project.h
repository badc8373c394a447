#pragma once
// The art project: every output of the art build (.o3d files from recipes, and
// loose .tga and .png pictures from recipes holding one `picture`) and the
// manifest that lists them by section, from one readable file.
//
//   # comment
//   output PATH RECIPE [NAME=VALUE ...]    # PATH under the output folder; RECIPE beside
//                                          # the project; NAME=VALUE defines ${NAME}
//   foreach NAME STEM...                   # the lines up to `end` once per stem,
//     output art/x_${NAME}.o3d x.recipe    # with ${NAME} the stem
//   end
//   [section]                              # a manifest section; each line after it
//   art/default.o3d                        # is one path, which may use $(home),
//   art/jersey/$(home)$(home_jersey).png   # $(away), $(home_jersey), $(away_jersey)
//
// The manifest (art/manifest.txt under the output folder) gets the sections in
// order, each "[name]" followed by its paths, LF line ends.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace o3d {

struct ProjectOutput {
  std::string path;    // relative to the output folder
  std::string recipe;  // relative to the project's folder
  std::map<std::string, std::string> defines;
};

struct ProjectSection {
  std::string name;
  std::vector<std::string> paths;
};

struct ArtProject {
  std::vector<ProjectOutput> outputs;
  std::vector<ProjectSection> sections;
};

// Reads a project; false with "name:line:column: message" for a malformed one:
// bad or duplicate outputs, stems other than [A-Za-z0-9_-]+, section names over 31
// characters, manifest paths that are absolute, climb with "..", hold a backslash,
// use another variable, run past 511 characters before or after expansion, or
// (without variables) name no output.
bool ParseArtProject(const std::string& text, const std::string& name, ArtProject* out, std::string* error);

// The manifest text of the project.
std::string ManifestText(const ArtProject& project);

// One file a project build wrote: its path under the output folder, its size and
// the wall time its recipe took to build and the file to write.
struct OutputTime {
  std::string path;
  uint64_t bytes = 0;
  double seconds = 0;
};

// Builds every output of the project file into outFolder and writes the manifest,
// each file through a temporary and a rename. sources gets every file read
// (project, recipes, includes, pictures, faces, pixel fonts); warnings, when given,
// gets the recipes' warnings (names their files do not define); times, when given,
// gets every file written, in order, the manifest last.
bool BuildArtProject(const std::string& projectPath, const std::string& outFolder, std::vector<std::string>* sources,
                     std::string* error, std::vector<std::string>* warnings = nullptr,
                     std::vector<OutputTime>* times = nullptr);

// The time of a build per output kind (the file's extension, lower case; the
// manifest is its own kind): a header, one line per kind in the order the kinds
// first appear with its files, bytes, seconds and slowest file, then the total.
std::string ProjectStatsText(const std::vector<OutputTime>& times);

// A Ninja depfile: target, then every source, spaces escaped.
std::string DepfileText(const std::string& target, const std::vector<std::string>& sources);

// Writes bytes to path through path + ".tmp" and a rename; creates the folders.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace o3d
