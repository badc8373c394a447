/*
 * Reads the language file and registers it as a table, with a non-empty file_ standing for a
 * registered table.
 */
#include "present/overlay_language.h"

#include "core/language_tables.h"
#include "platform/log.h"
#include "present/overlay_layout.h"

namespace present {

bool OverlayLanguage::Load(int setting) {
  Unload();
  const std::string name = core::OverlayLanguageFileName(setting);
  std::vector<std::uint8_t> file;
  if (!ReadOverlayDataFile(name.c_str(), &file) || file.empty()) {
    platform::LogF("Overlay texts %s are missing: captions show no texts", name.c_str());
    return false;
  }
  core::LanguageTables::Create(1);
  if (!core::LanguageTables::Get()->AddTable(file.data(), file.size())) {
    core::LanguageTables::Destroy();
    return false;
  }
  file_ = std::move(file);  // the vector's buffer moves with it: the table stays valid
  return true;
}

void OverlayLanguage::Unload() {
  // Load fills file_ only after AddTable succeeds, so an empty one means there is nothing to undo.
  // The table is removed first, while the bytes it was registered with still exist.
  if (file_.empty()) return;
  if (core::LanguageTables* tables = core::LanguageTables::Get()) tables->RemoveTable(file_.data());
  core::LanguageTables::Destroy();
  file_.clear();
  file_.shrink_to_fit();
}

}  // namespace present
