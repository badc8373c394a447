// Bytes as an art manifest's text: its sections are found, and each is loaded, which
// walks its lines and expands their variables. No file is found (the data root is a
// folder that does not exist), so every path counts as failed; what is checked is that
// the walk stays inside the text and every expansion keeps its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/data_files.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "render/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    platform::SetLogQuiet(true);
    core::DataFileLocator::RecordStartup("", "/nonexistent/glacier-fuzz-data");
    opal3d::InitInventory();
    return true;
  }();
  (void)ready;
  render::Manifest manifest(4);
  manifest.SetLogMode(render::Manifest::kLogDebugger);
  manifest.SetVariable("home", "abc");
  manifest.SetVariable("away", "xyz_-0");
  manifest.SetVariable("home_jersey", std::string(31, 'j').c_str());
  manifest.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i < manifest.GetSectionCount(); ++i) {
    manifest.LoadSection(manifest.GetSectionName(i).c_str());
    for (const render::Manifest::FileResult& file : manifest.GetLastFiles()) {
      if (file.outcome == render::Manifest::FileOutcome::kLoaded) std::abort();  // nothing can be found
      const bool refused = file.outcome == render::Manifest::FileOutcome::kBadPath;
      if (!refused && file.path.size() > render::Manifest::kPathMax) std::abort();
    }
  }
  return 0;
}
