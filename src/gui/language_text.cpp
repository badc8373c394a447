/*
 * Loads the language's master text file and answers text lookups through the shared
 * core::LanguageTables. The constructor takes a use of those tables and the destructor gives it
 * back after freeing the master. Lookups go to the shared tables, not to master_ directly.
 */
#include "gui/language_text.h"

#include <cstring>
#include <string>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/language_tables.h"

namespace gui {

LanguageText* g_LanguageText = nullptr;

LanguageText::LanguageText() { core::LanguageTables::Create(1); }

LanguageText::~LanguageText() {
  FreeMaster();
  core::LanguageTables::Destroy();
}

// The table is unregistered before its block is freed, so the shared tables do not keep a pointer
// to released memory. Calling it with no master does nothing.
void LanguageText::FreeMaster() {
  if (!master_) return;
  if (core::LanguageTables* tables = core::LanguageTables::Get()) tables->RemoveTable(master_);
  if (core::g_CoreHeap) core::g_CoreHeap->Free(master_);
  master_ = nullptr;
  registered_ = false;
}

void LanguageText::SetLanguage(const char* directory, std::uint32_t language) {
  const std::size_t n = directory ? strnlen(directory, sizeof directory_ - 1) : 0;
  std::memcpy(directory_, directory ? directory : "", n);
  directory_[n] = '\0';
  LoadMaster(language);
}

void LanguageText::LoadMaster(std::uint32_t language) {
  core::LanguageTables* tables = core::LanguageTables::Get();
  if (!tables) return;
  // The language must be selected first, because the file name below is built from the tables' own
  // region and language.
  tables->SetLanguage(language);
  FreeMaster();
  const std::string name = core::LanguageMasterFileName(directory_, tables->region(), tables->language());
  std::uint64_t size = 0;
  master_ = core::LoadWholeFile(name.c_str(), nullptr, &size);
  if (!master_) return;
  registered_ = tables->AddTable(master_, static_cast<std::size_t>(size));
}

const char* LanguageText::GetText(std::uint32_t id) const {
  if (id == 0) return ".";
  core::LanguageTables* tables = core::LanguageTables::Get();
  return tables ? tables->Lookup(id) : "";
}

}  // namespace gui
