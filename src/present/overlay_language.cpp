#include "present/overlay_language.h"

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/language_tables.h"
#include "platform/log.h"

namespace present {

bool OverlayLanguage::Load(int setting) {
  Unload();
  const std::string name = core::OverlayLanguageFileName(setting);
  std::string resolved;
  std::string slashed = name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (core::DataFileLocator::ResolvePath(slashed.c_str(), resolved) != 1) resolved = name;
  std::uint64_t size = 0;
  void* file = core::LoadWholeFile(resolved.c_str(), nullptr, &size);
  if (file == nullptr) {
    platform::LogF("Overlay texts %s are missing: captions show no texts", name.c_str());
    return false;
  }
  core::LanguageTables::Create(1);
  if (!core::LanguageTables::Get()->AddTable(file, static_cast<std::size_t>(size))) {
    core::LanguageTables::Destroy();
    if (core::g_CoreHeap) core::g_CoreHeap->Free(file);
    return false;
  }
  file_ = file;
  return true;
}

void OverlayLanguage::Unload() {
  if (file_ == nullptr) return;
  if (core::LanguageTables* tables = core::LanguageTables::Get()) tables->RemoveTable(file_);
  core::LanguageTables::Destroy();
  if (core::g_CoreHeap) core::g_CoreHeap->Free(file_);
  file_ = nullptr;
}

}  // namespace present
