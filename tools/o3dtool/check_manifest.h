#pragma once
// o3dtool check-manifest: loads the sections of an art manifest through the game's
// own manifest reader and scene loaders, on the recording driver, and reports the
// files each section loaded, the failures, and the expected objects a lookup would
// not find (and so replace by the section's default).
#include <string>
#include <utility>
#include <vector>

namespace o3dtool {

struct CheckManifestOptions {
  std::string manifest;  // path of the manifest; the data root is the folder above its folder
  std::vector<std::pair<std::string, std::string>> variables;  // --var name=value
  std::vector<std::string> sections;                           // --section (empty: every section)
  std::string expect;                                          // --expect file (empty: none)
};

// Whether a --var value may go into a manifest path: [A-Za-z0-9_-]+, at most 31.
bool IsManifestVariableValue(const std::string& text);

// Prints the report on stdout and problems on stderr; returns 0 when every file
// loaded and every expected object is there, else 2.
int CheckManifest(const CheckManifestOptions& options);

}  // namespace o3dtool
