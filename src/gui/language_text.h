#pragma once
// LanguageText: the screen engine's texts by id. It owns the one master table of the
// engine (directory + "\master" + the language tables' file code, "Langh\masterWE.lan"
// for English), registers it with the process-wide language tables and answers
// lookups from every registered table. Created and destroyed with the engine context;
// reached through g_LanguageText.
#include <cstddef>
#include <cstdint>

namespace gui {

class LanguageText {
 public:
  // Adds a user of the language tables (region 1), so a table another user registered
  // stays registered however the engine comes and goes.
  LanguageText();
  // Unregisters and frees the master table, then drops its use of the tables.
  ~LanguageText();
  LanguageText(const LanguageText&) = delete;
  LanguageText& operator=(const LanguageText&) = delete;

  // Keeps the directory (at most 255 characters) and loads the language's master.
  void SetLanguage(const char* directory, std::uint32_t language);
  // Id 0 gives "." without a lookup; otherwise the text of the id, or the tables'
  // "--TRANSLATION MISSING--"; "" when no tables exist. Never null.
  const char* GetText(std::uint32_t id) const;
  // Selects the language, frees the previous master and loads the new one. A missing
  // file leaves no master; a file that is no language table is kept but not registered.
  void LoadMaster(std::uint32_t language);

  const char* directory() const { return directory_; }
  const void* master() const { return master_; }
  bool master_registered() const { return registered_; }

 private:
  void FreeMaster();

  char directory_[256] = {};
  void* master_ = nullptr;  // a core-heap block
  bool registered_ = false;
};

extern LanguageText* g_LanguageText;

}  // namespace gui
