/*
 * Loads the sections of an art manifest into a running engine and reports the files that loaded or
 * failed, then the expected objects that are absent. CheckManifest reads the expect file, points
 * the data root at the manifest's tree, starts the engine and hands over to Run. Run depends on
 * that order, because it looks objects up in the engine's global inventory. The tag of a section
 * is what ties a stored object to the section that brought it in. The report goes to stdout, while
 * errors and the captured log go to stderr.
 */
#include "o3dtool/check_manifest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/data_files.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/inventory.h"
#include "opal3d/scene_loaders.h"
#include "platform/log.h"
#include "render/manifest.h"

namespace o3dtool {

namespace {

namespace fs = std::filesystem;

// One line of an expect file: an object a manifest section must put in an
// inventory section.
struct Expected {
  std::string section;
  // Resolved against the inventory when the object is checked, so a misspelt section name counts
  // as a missing object, not as a fault in the expect file.
  std::string inventory;
  std::string name;
  int line = 0;
};

// Lines "section inventory-section name" (the name is the rest of the line);
// '#' starts a comment line, empty lines are skipped. False with file:line: why.
bool ReadExpectFile(const std::string& path, std::vector<Expected>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary, so a CRLF line still ends in '\r' here. Left on, it would
    // become part of the object's name, and a blank line would not look blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    Expected e;
    e.line = number;
    // std::ws eats the blanks before the name, and getline then takes the rest with its inner
    // spaces: "rink geometry left post" gives "rink", "geometry" and "left post". With two words
    // the name stays empty and the line is refused below.
    words >> e.section >> e.inventory >> std::ws;
    std::getline(words, e.name);
    while (!e.name.empty() && (e.name.back() == ' ' || e.name.back() == '\t')) e.name.pop_back();
    if (e.name.empty()) {
      *error = path + ":" + std::to_string(number) + ": expected a section, an inventory section and a name";
      return false;
    }
    out->push_back(std::move(e));
  }
  return true;
}

const char* OutcomeText(render::Manifest::FileOutcome outcome) {
  using O = render::Manifest::FileOutcome;
  switch (outcome) {
    case O::kLoaded:
      return "loaded";
    case O::kNotFound:
      return "not found";
    case O::kNotMapped:
      return "cannot be mapped";
    case O::kNotParsed:
      return "does not parse";
    case O::kBadPath:
      return "path or variable name too long";
  }
  return "?";
}

// Whether an object of that name was stored while the section of that tag loaded.
bool HeldBySection(uint32_t inventory, const std::string& name, int32_t tag) {
  opal3d::tIndexList* list = opal3d::g_Inventory.GetSection(inventory);
  // A tag of 0 or less is refused before the cast to uint8_t below, where -1 would turn into 255
  // and could match a real tag.
  if (!list || tag <= 0) return false;
  const uint32_t uid = opal3d::NameToUid(name.c_str());
  // The scan runs inside Locked. Last() is itself a valid index, hence the <=, and an entry may be
  // null.
  return opal3d::g_Inventory.Locked([&] {
    for (int i = 0; i <= list->Last(); ++i) {
      const opal3d::tNamedEntity* e = list->At(i);
      if (e && e->GetUid() == uid && e->GetLoadTag() == static_cast<uint8_t>(tag)) return true;
    }
    return false;
  });
}

// Loads the manifest and its sections and checks the expectations; the engine and
// the data root are set up by the caller.
int Run(const CheckManifestOptions& options, const std::string& manifestName, const std::vector<Expected>& expected) {
  int result = 0;
  render::Manifest manifest(64);
  manifest.SetLogMode(render::Manifest::kLogDebugger);
  opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
  for (auto& loader : loaders.list) manifest.AddLoader(std::move(loader));
  // Loaders and variables go in before Load, so they are in place for whatever Load and
  // LoadSection read.
  for (const auto& [name, value] : options.variables) manifest.SetVariable(name.c_str(), value.c_str());

  manifest.Load(manifestName.c_str());
  if (manifest.GetStatus() == render::Manifest::kNotOpened) {
    std::fprintf(stderr, "o3dtool: %s: cannot read the manifest\n", options.manifest.c_str());
    return 2;
  }
  if (manifest.GetStatus() == render::Manifest::kParseError) {
    std::fprintf(stderr, "o3dtool: %s: a section header has no ']'; the sections before it are checked\n",
                 options.manifest.c_str());
    result = 2;
  }

  std::vector<std::string> names = options.sections;
  if (names.empty()) {
    for (size_t i = 0; i < manifest.GetSectionCount(); ++i) names.push_back(manifest.GetSectionName(i));
  }
  std::set<std::string> loaded;
  for (const std::string& name : names) {
    if (loaded.count(name)) continue;  // a second section of one name is never loaded
    manifest.LoadSection(name.c_str());
    // A section that is not found stays out of `loaded`, so its expectations are passed over below
    // instead of being reported one by one; the result is 2 already.
    if (manifest.GetStatus() == render::Manifest::kSectionNotFound) {
      std::printf("[%s]: no such section\n", name.c_str());
      result = 2;
      continue;
    }
    loaded.insert(name);
    std::printf("[%s] section %d\n", name.c_str(), manifest.GetSectionTag(name.c_str()));
    for (const render::Manifest::FileResult& file : manifest.GetLastFiles()) {
      const bool ok = file.outcome == render::Manifest::FileOutcome::kLoaded;
      std::printf("  %s %s%s%s\n", ok ? "loaded" : "failed", file.path.c_str(), ok ? "" : ": ",
                  ok ? "" : OutcomeText(file.outcome));
      if (!ok) result = 2;
    }
  }

  int checked = 0, missing = 0;
  for (const Expected& e : expected) {
    // Expectations for sections this run did not load are not counted, so one expect file for the
    // whole manifest also serves a run limited by --section.
    if (!loaded.count(e.section)) continue;
    ++checked;
    const uint32_t inventory = opal3d::g_Inventory.FindSection(e.inventory.c_str());
    // Finding the name is not enough: the object must also bear this section's tag, so one of the
    // same name stored by another section does not pass.
    if (inventory != opal3d::kNoSection && manifest.FindObject(inventory, e.name.c_str()) &&
        HeldBySection(inventory, e.name, manifest.GetSectionTag(e.section.c_str()))) {
      continue;
    }
    ++missing;
    std::printf("missing: [%s] %s %s (line %d)\n", e.section.c_str(), e.inventory.c_str(), e.name.c_str(), e.line);
  }
  if (!options.expect.empty()) std::printf("expected: %d objects checked, %d missing\n", checked, missing);
  if (missing) result = 2;
  return result;
}

}  // namespace

bool IsManifestVariableValue(const std::string& text) {
  if (text.empty() || text.size() > render::Manifest::kNameMax) return false;
  for (char c : text) {
    // With no dot or slash allowed, a value cannot add a step such as ".." to a path. The explicit
    // ranges do not depend on the locale.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

int CheckManifest(const CheckManifestOptions& options) {
  std::vector<Expected> expected;
  std::string error;
  // Read before the engine starts, so a bad line returns early with nothing to restore.
  if (!options.expect.empty() && !ReadExpectFile(options.expect, &expected, &error)) {
    std::fprintf(stderr, "o3dtool: %s\n", error.c_str());
    return 2;
  }
  // The game reads "art/manifest.txt" under its data root: the root is the folder
  // above the manifest's folder, and art files are found only under it.
  std::error_code ec;
  // For "out/data/art/manifest.txt" the root ends in "out/data" and the name is
  // "art/manifest.txt". Making the path absolute first gives a bare "manifest.txt" the parent
  // folders this needs.
  const fs::path manifest = fs::absolute(options.manifest, ec).lexically_normal();
  const fs::path root = manifest.parent_path().parent_path();
  const std::string name = manifest.lexically_relative(root).generic_string();

  // The locator's folders are shared by the whole process, so both are kept here and put back
  // after the run.
  const std::string saved_startup = core::DataFileLocator::StartupDir();
  const std::string saved_root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", root.string());
  platform::SetLogQuiet(true);
  int result = 2;
  std::string log;
  {
    platform::LogCapture capture;
    StartEngineOnRecorder();
    result = Run(options, name, expected);
    opal3d::ShutdownEngine();
    // Taken after the shutdown, so its messages are included, and before the braces end the
    // capture.
    log = capture.Text();
  }
  platform::SetLogQuiet(false);
  core::DataFileLocator::RecordStartup(saved_startup, saved_root);
  // Flushed first so that the report comes before the log when both streams go to one place.
  std::fflush(stdout);
  if (!log.empty()) std::fputs(log.c_str(), stderr);
  return result;
}

}  // namespace o3dtool
